// DecodeCodes on any text, against a plain reading of the rules: drop
// C H R $ ( ), split at ", ", and make one byte of each field with ReadNumber,
// rounded half to even and limited to 9..255. Properties: every byte lies in
// 9..255, one byte per field, each byte the reference's.
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/read_number.h"

namespace {

unsigned char ReferenceCode(glyphmill::Real value) {
  const long double rounded = std::nearbyint(static_cast<long double>(value));  // ties to even
  if (!(rounded > 9)) return 9;
  if (rounded > 255) return 255;
  return static_cast<unsigned char>(rounded);
}

std::string ReferenceDecode(std::string_view text) {
  std::string cleaned;
  for (const char c : text) {
    if (std::string_view("CHR$()").find(c) == std::string_view::npos) cleaned += c;
  }
  std::string out;
  if (cleaned.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t delimiter = cleaned.find(", ", start);
    const std::size_t end = delimiter == std::string::npos ? cleaned.size() : delimiter;
    out += static_cast<char>(
        ReferenceCode(glyphmill::ReadNumber(std::string_view(cleaned).substr(start, end - start))));
    if (delimiter == std::string::npos) break;
    start = delimiter + 2;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string decoded = glyphmill::DecodeCodes(text);
  for (const char c : decoded) FUZZ_CHECK(static_cast<unsigned char>(c) >= 9);
  FUZZ_CHECK(decoded == ReferenceDecode(text));
  return 0;
}
