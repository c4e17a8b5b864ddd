#pragma once
// The real type of the numeric field reader: an 80-bit double-extended value
// (sign, 15-bit exponent, 64-bit significand), rounded to nearest-even.

#include <limits>

namespace glyphmill {

static_assert(std::numeric_limits<long double>::digits == 64,
              "glyphmill needs long double to be the x87 80-bit extended type "
              "(64-bit significand); this compiler's long double is not");

using Real = long double;

}  // namespace glyphmill
