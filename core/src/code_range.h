#pragma once
// Rounding a field's value to a character code: nearest integer with ties to
// even, then limited to 9..255.

#include "glyphmill/real.h"

namespace glyphmill {

inline constexpr unsigned kLowestCode = 9;
inline constexpr unsigned kHighestCode = 255;

inline unsigned char CodeOfValue(Real value) noexcept {
  static constexpr Real kHighest = Real(kHighestCode);
  static constexpr Real kLowest = Real(kLowestCode);
  static constexpr Real kHalf = Real(0.5);
  if (value >= kHighest) return static_cast<unsigned char>(kHighestCode);
  if (!(value > kLowest)) return static_cast<unsigned char>(kLowestCode);
  // 9 < value < 255: value - whole needs no more significand bits than value
  // has, so it is exact at 64-bit precision, the conversion mode. At 53 bits
  // it would round (9.49999999999999999 would become 9.5, then code 10):
  // callers hold ScopedConversionFpuMode.
  const auto whole = static_cast<unsigned>(value);
  const Real fraction = value - static_cast<Real>(whole);
  unsigned code = whole;
  if (fraction > kHalf || (fraction == kHalf && (whole & 1U) != 0)) ++code;
  return static_cast<unsigned char>(code);
}

// The code of a field of one to three plain digits, without the reader.
constexpr unsigned char CodeOfSmallInteger(unsigned value) noexcept {
  if (value < kLowestCode) return static_cast<unsigned char>(kLowestCode);
  if (value > kHighestCode) return static_cast<unsigned char>(kHighestCode);
  return static_cast<unsigned char>(value);
}

}  // namespace glyphmill
