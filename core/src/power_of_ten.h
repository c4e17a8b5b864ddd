#pragma once
// Decimal scaling shared by every real type: R is long double (x87) or
// SoftExtended, and both give the same bits.

#include <cfloat>
#include <cstdint>

#include "glyphmill/detail/soft_extended.h"

namespace glyphmill::detail {

// 10^m for 0 <= m <= 4950, built from the small and large power tables with
// one rounding after each multiplication; infinity once m exceeds 4932.
template <typename R>
R PowerOfTen(std::uint32_t m) noexcept;

// mantissa * 10^k for k > 0, mantissa / 10^-k for k < 0, the mantissa itself
// for k = 0; the product or quotient is rounded once. Precondition:
// -4950 <= k <= 4950.
template <typename R>
R ScaleByPowerOfTen(std::uint64_t mantissa, std::int64_t k) noexcept;

extern template SoftExtended PowerOfTen<SoftExtended>(std::uint32_t) noexcept;
extern template SoftExtended ScaleByPowerOfTen<SoftExtended>(std::uint64_t, std::int64_t) noexcept;

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define GLYPHMILL_HAVE_X87_LONG_DOUBLE 1
extern template long double PowerOfTen<long double>(std::uint32_t) noexcept;
extern template long double ScaleByPowerOfTen<long double>(std::uint64_t, std::int64_t) noexcept;
#endif

}  // namespace glyphmill::detail
