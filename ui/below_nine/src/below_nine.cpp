/*
 * Finds the first byte below 9 and words the refusal, both messages ending in the shared
 * `kNoWayBack` clause.
 */
#include "glyphmill/below_nine.h"

#include <algorithm>

namespace glyphmill {

std::size_t FindByteBelowNine(std::string_view bytes) noexcept {
  // Plain char may be signed, so without the cast byte 0xFF would compare as -1 and count as below
  // 9.
  const auto low = std::find_if(bytes.begin(), bytes.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 9; });
  return low == bytes.end() ? std::string_view::npos
                            : static_cast<std::size_t>(low - bytes.begin());
}

namespace {
constexpr const char* kNoWayBack = ", and no notation brings a byte below 9 back (it decodes as 9)";
}  // namespace

std::string DescribeCharacterBelowNine(char character) {
  // The cast makes `to_string` print a number; "U+000" leaves room for one digit, which 0 to 8
  // fit.
  const std::string code = std::to_string(static_cast<unsigned char>(character));
  return "character U+000" + code + " becomes byte " + code + kNoWayBack;
}

std::string DescribeByteBelowNine(std::string_view code_page, char byte, std::uint64_t offset) {
  return std::string(code_page) + " writes byte " +
         std::to_string(static_cast<unsigned char>(byte)) + " at offset " + std::to_string(offset) +
         " of its bytes" + kNoWayBack + "; UTF-16 and UTF-32 write such bytes for most text";
}

}  // namespace glyphmill
