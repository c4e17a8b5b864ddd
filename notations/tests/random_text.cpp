#include "random_text.h"

#include <string_view>

#include "utf8.h"

namespace glyphmill::notations::testing {
namespace {

// Characters that quote, escape or continue something in some language, and
// digits that an escape could run into.
constexpr std::string_view kTricky = "\"'\\`$&<>?;{}()[]_ \t\r\n0179afAF";

}  // namespace

std::string RandomText(std::mt19937& random, Unit unit, std::size_t max_length, unsigned min_byte) {
  std::uniform_int_distribution<std::size_t> length(0, max_length);
  std::uniform_int_distribution<int> kind(0, 9);
  const std::size_t n = length(random);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    const int k = kind(random);
    std::uint32_t c = 0;
    if (k < 4) {
      c = std::uniform_int_distribution<std::uint32_t>(0x20, 0x7E)(random);
    } else if (k < 6) {
      c = static_cast<unsigned char>(
          kTricky[std::uniform_int_distribution<std::size_t>(0, kTricky.size() - 1)(random)]);
    } else if (k < 7) {
      c = std::uniform_int_distribution<std::uint32_t>(0, 0x1F)(random);
    } else if (unit == Unit::kBytes || k < 8) {
      c = std::uniform_int_distribution<std::uint32_t>(0x7F, 0xFF)(random);
    } else if (k < 9) {
      c = std::uniform_int_distribution<std::uint32_t>(0x100, 0xFFFD)(random);
      if (c >= 0xD800 && c <= 0xDFFF) c = 0x20AC;
    } else {
      c = std::uniform_int_distribution<std::uint32_t>(0x10000, 0x10FFFF)(random);
    }
    if (unit == Unit::kBytes) {
      if (c < min_byte) c = min_byte;
      text += static_cast<char>(c);
    } else {
      AppendUtf8(c, text);
    }
  }
  return text;
}

}  // namespace glyphmill::notations::testing
