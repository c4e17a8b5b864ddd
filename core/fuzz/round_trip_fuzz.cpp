// Encode then decode. Properties: every byte string comes back unchanged,
// except that bytes 0 to 8 come back as 9; the notation has the length that
// EncodedLength gives and the documented bounds 3n + 4 .. 5n + 4.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string notation = glyphmill::EncodeText(text);
  FUZZ_CHECK(notation.size() == glyphmill::EncodedLength(text));
  FUZZ_CHECK(size == 0 ? notation.empty()
                       : notation.size() >= 3 * size + 4 && notation.size() <= 5 * size + 4);
  std::string expected(text);
  for (char& c : expected) {
    if (static_cast<unsigned char>(c) < 9) c = 9;
  }
  FUZZ_CHECK(glyphmill::DecodeCodes(notation) == expected);
  return 0;
}
