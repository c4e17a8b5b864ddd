#include "glyphmill/detail/soft_extended.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace glyphmill::detail {
namespace {

using detail::kExtendedBias;
using detail::kIntegerBit;
using detail::kMaxBiasedExponent;
using detail::RoundToExtended;

// The x87 default NaN ("real indefinite"), the result of every invalid operation.
constexpr SoftExtended kDefaultNan = SoftExtended::FromBits(0xFFFF, 0xC000000000000000);

SoftExtended Infinity(bool negative) {
  return SoftExtended::FromBits(negative ? 0xFFFF : 0x7FFF, kIntegerBit);
}

SoftExtended Zero(bool negative) { return SoftExtended::FromBits(negative ? 0x8000 : 0, 0); }

// A finite value as significand * 2^(exponent - 63); subnormals keep their
// unnormalised significand at the scale of biased exponent 1.
struct Unpacked {
  std::uint64_t significand;
  std::int32_t exponent;
};

Unpacked Unpack(SoftExtended x) {
  const std::int32_t biased = x.BiasedExponent() == 0 ? 1 : x.BiasedExponent();
  return {x.Significand(), biased - kExtendedBias};
}

// Like Unpack, with the significand shifted until its bit 63 is set.
// Precondition: x is finite and not zero.
Unpacked UnpackNormalised(SoftExtended x) {
  Unpacked u = Unpack(x);
  const int shift = std::countl_zero(u.significand);
  u.significand <<= shift;
  u.exponent -= shift;
  return u;
}

// 128-bit value as two halves.
struct Wide {
  std::uint64_t hi;
  std::uint64_t lo;
};

Wide Multiply64(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_lo = a & 0xFFFFFFFF, a_hi = a >> 32;
  const std::uint64_t b_lo = b & 0xFFFFFFFF, b_hi = b >> 32;
  const std::uint64_t lo_lo = a_lo * b_lo;
  const std::uint64_t hi_lo = a_hi * b_lo;
  const std::uint64_t lo_hi = a_lo * b_hi;
  const std::uint64_t hi_hi = a_hi * b_hi;
  const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFF) + (lo_hi & 0xFFFFFFFF);
  return {hi_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32),
          (middle << 32) | (lo_lo & 0xFFFFFFFF)};
}

// Shifts right by `shift` bits, folding every bit shifted out into bit 0.
Wide ShiftRightSticky(Wide v, std::uint32_t shift) {
  if (shift == 0) return v;
  if (shift >= 128) return {0, (v.hi | v.lo) != 0 ? 1U : 0U};
  if (shift >= 64) {
    const std::uint32_t s = shift - 64;
    const bool sticky = v.lo != 0 || (s != 0 && (v.hi << (64 - s)) != 0);
    return {0, (s == 0 ? v.hi : v.hi >> s) | (sticky ? 1U : 0U)};
  }
  const bool sticky = (v.lo << (64 - shift)) != 0;
  return {v.hi >> shift, (v.lo >> shift) | (v.hi << (64 - shift)) | (sticky ? 1U : 0U)};
}

// 2^127 * a / b for significands a and b in [2^63, 2^64), truncated to 128
// bits with any remainder folded into bit 0. The quotient a / b lies in
// (1/2, 2), so bit 127 of the result weighs 2^0.
Wide DivideSignificands(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Uint128;
  // Two steps of 128-by-64 division, each giving 64 quotient bits. When
  // a >= b the first step starts one bit lower, so that its quotient fits.
  const bool at_least_one = a >= b;
  const Uint128 numerator = static_cast<Uint128>(a) << (at_least_one ? 63 : 64);
  const auto hi = static_cast<std::uint64_t>(numerator / b);
  const auto remainder = static_cast<std::uint64_t>(numerator % b);
  const Uint128 next = static_cast<Uint128>(remainder) << 64;
  auto lo = static_cast<std::uint64_t>(next / b);
  if (next % b != 0) lo |= 1;
  if (at_least_one) return {hi, lo};
  // 2^128 * a / b: halve it, keeping the bit shifted out as sticky; 63 guard
  // bits remain, far more than rounding needs.
  return {hi >> 1, (hi << 63) | (lo >> 1) | (lo & 1)};
#else
  // Long division, one quotient bit at a time.
  std::uint64_t remainder = a;
  bool remainder_carry = false;  // bit 64 of the remainder
  Wide quotient{0, 0};
  for (int i = 0; i < 128; ++i) {
    const bool bit = remainder_carry || remainder >= b;
    if (bit) remainder -= b;
    quotient.hi = (quotient.hi << 1) | (quotient.lo >> 63);
    quotient.lo = (quotient.lo << 1) | (bit ? 1U : 0U);
    remainder_carry = (remainder & kIntegerBit) != 0;
    remainder <<= 1;
  }
  if (remainder != 0 || remainder_carry) quotient.lo |= 1;
  return quotient;
#endif
}

}  // namespace

SoftExtended operator+(SoftExtended a, SoftExtended b) noexcept {
  if (a.IsNan() || b.IsNan()) return kDefaultNan;
  if (a.IsInfinite() || b.IsInfinite()) {
    if (a.IsInfinite() && b.IsInfinite() && a.IsNegative() != b.IsNegative()) return kDefaultNan;
    return a.IsInfinite() ? a : b;
  }
  if (a.IsZero() && b.IsZero()) return Zero(a.IsNegative() && b.IsNegative());
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;

  // Let a be the larger in magnitude.
  if (std::pair(a.BiasedExponent(), a.Significand()) <
      std::pair(b.BiasedExponent(), b.Significand())) {
    std::swap(a, b);
  }
  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  const Wide big{ua.significand, 0};
  const Wide small =
      ShiftRightSticky({ub.significand, 0}, static_cast<std::uint32_t>(ua.exponent - ub.exponent));
  // big and small are scaled so that bit 127 weighs 2^ua.exponent.
  if (a.IsNegative() == b.IsNegative()) {
    Wide sum{big.hi + small.hi, big.lo + small.lo};
    bool carry = sum.hi < big.hi;
    if (sum.lo < big.lo && ++sum.hi == 0) carry = true;
    std::int32_t exponent = ua.exponent;
    if (carry) {  // out of bit 127
      sum = ShiftRightSticky(sum, 1);
      sum.hi |= kIntegerBit;
      ++exponent;
    }
    return RoundToExtended(a.IsNegative(), exponent, sum.hi, sum.lo);
  }
  Wide difference{big.hi - small.hi, big.lo - small.lo};
  if (big.lo < small.lo) --difference.hi;
  // An exact zero difference is +0 when rounding to nearest.
  return RoundToExtended(difference.hi == 0 && difference.lo == 0 ? false : a.IsNegative(),
                         ua.exponent, difference.hi, difference.lo);
}

SoftExtended operator*(SoftExtended a, SoftExtended b) noexcept {
  const bool negative = a.IsNegative() != b.IsNegative();
  if (a.IsNan() || b.IsNan()) return kDefaultNan;
  if (a.IsInfinite() || b.IsInfinite()) {
    if (a.IsZero() || b.IsZero()) return kDefaultNan;
    return Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return Zero(negative);
  const Unpacked ua = UnpackNormalised(a);
  const Unpacked ub = UnpackNormalised(b);
  // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128):
  // bit 126 weighs 2^(ea + eb).
  const Wide product = Multiply64(ua.significand, ub.significand);
  return RoundToExtended(negative, ua.exponent + ub.exponent + 1, product.hi, product.lo);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) noexcept {
  const bool negative = a.IsNegative() != b.IsNegative();
  if (a.IsNan() || b.IsNan()) return kDefaultNan;
  if (a.IsInfinite()) return b.IsInfinite() ? kDefaultNan : Infinity(negative);
  if (b.IsInfinite()) return Zero(negative);
  if (b.IsZero()) return a.IsZero() ? kDefaultNan : Infinity(negative);
  if (a.IsZero()) return Zero(negative);
  const Unpacked ua = UnpackNormalised(a);
  const Unpacked ub = UnpackNormalised(b);
  const Wide quotient = DivideSignificands(ua.significand, ub.significand);
  return RoundToExtended(negative, ua.exponent - ub.exponent, quotient.hi, quotient.lo);
}

SoftExtended::operator long double() const noexcept {
  if constexpr (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384) {
    long double x = 0;
    std::memcpy(&x, &significand_, sizeof significand_);
    std::memcpy(reinterpret_cast<char*>(&x) + sizeof significand_, &sign_exponent_,
                sizeof sign_exponent_);
    return x;
  } else {
    if (IsNan()) return std::numeric_limits<long double>::quiet_NaN();
    const long double sign = IsNegative() ? -1.0L : 1.0L;
    if (IsInfinite()) return sign * std::numeric_limits<long double>::infinity();
    const Unpacked u = Unpack(*this);
    return sign * std::ldexp(static_cast<long double>(u.significand), u.exponent - 63);
  }
}

}  // namespace glyphmill::detail
