#pragma once
// The six characters of "CHR$()", which the decoder drops wherever they stand.

#include <array>
#include <string_view>

namespace glyphmill::detail {

inline constexpr std::array<bool, 256> kRemoved = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("CHR$()")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

}  // namespace glyphmill::detail
