// The decoder's shortcut for fields of one to three digits against the
// general field reader: a decoder fed one byte at a time never takes the
// shortcut (it needs the digits and the delimiter in one piece), so its
// result must equal the whole-buffer one, bit for bit. The input is turned
// into a list of short fields so that the shortcut is taken often.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/testing/decode_pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Bytes with the top bit set become a delimiter, others stand for
  // themselves: most fields come out short.
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] & 0x80) {
      text += ", ";
    } else {
      text += static_cast<char>(data[i]);
    }
  }
  FUZZ_CHECK(glyphmill::DecodeCodes(text) == glyphmill::testing::DecodeBytewise(text));
  return 0;
}
