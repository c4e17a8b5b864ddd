#pragma once
// The real type of the numeric field reader: an 80-bit double-extended value
// (sign, 15-bit exponent, 64-bit significand), rounded to nearest-even.
//
// Where long double is the x87 extended type, Real is long double and the
// processor does the arithmetic, in the mode of fpu_mode.h, which the
// conversions load for themselves.
// Elsewhere (AArch64, say), or when GLYPHMILL_PORTABLE_REAL is defined, Real
// is SoftExtended, which gives the same bits on every platform. The core
// builds with GCC and Clang only (it uses their builtins).

#include <cfloat>
#include <limits>

#if defined(GLYPHMILL_PORTABLE_REAL) || LDBL_MANT_DIG != 64 || LDBL_MAX_EXP != 16384
#define GLYPHMILL_REAL_IS_SOFT 1
#include "glyphmill/detail/soft_extended.h"
#endif

namespace glyphmill {

#if defined(GLYPHMILL_REAL_IS_SOFT)

using Real = detail::SoftExtended;

#else

static_assert(std::numeric_limits<long double>::digits == 64,
              "glyphmill needs long double to be the x87 80-bit extended type "
              "(64-bit significand); this compiler's long double is not");

using Real = long double;

#endif

}  // namespace glyphmill
