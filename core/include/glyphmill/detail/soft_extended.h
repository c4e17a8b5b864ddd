#pragma once
// A double-extended real computed in software: sign, 15-bit exponent and
// 64-bit significand with an explicit integer bit, stored in the same byte
// order as the x87 80-bit format. Every operation rounds once to nearest with
// ties to even, exactly as an x87 unit with all exceptions masked and 64-bit
// precision does: results too large give infinity, results too small give a
// subnormal value or zero. Invalid operations (0 * inf, inf - inf, 0 / 0)
// give the x87 default NaN; NaN payloads are not propagated.
//
// Nothing here reads or depends on the processor's floating-point mode.

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

#include "glyphmill/detail/bit_cast.h"

namespace glyphmill::detail {

class SoftExtended;

inline constexpr int kExtendedBias = 16383;
inline constexpr std::uint16_t kMaxBiasedExponent = 0x7FFF;  // infinity and NaN
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// Rounds (hi * 2^64 + lo) * 2^(exponent - 127) to the format, to nearest with
// ties to even; any value of hi and lo is allowed.
constexpr SoftExtended RoundToExtended(bool negative, std::int32_t exponent, std::uint64_t hi,
                                       std::uint64_t lo) noexcept;

class SoftExtended {
 public:
  constexpr SoftExtended() noexcept = default;  // +0

  // Every integer of at most 64 bits is exact.
  template <std::integral T>
  constexpr SoftExtended(T value) noexcept {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_signed_v<T>) {
      const bool negative = value < 0;
      const std::uint64_t magnitude =
          negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
      *this = FromUnsigned(negative, magnitude);
    } else {
      *this = FromUnsigned(false, static_cast<std::uint64_t>(value));
    }
  }
  // float and double values, subnormals included, are exact.
  constexpr SoftExtended(float value) noexcept  // NOLINT(google-explicit-constructor)
      : SoftExtended(static_cast<double>(value)) {}
  constexpr SoftExtended(double value) noexcept;  // NOLINT(google-explicit-constructor)
  // Exact where long double is the x87 format or IEEE double; a wider long
  // double is rounded once to nearest-even.
  constexpr SoftExtended(long double value) noexcept;  // NOLINT(google-explicit-constructor)

  static constexpr SoftExtended FromBits(std::uint16_t sign_exponent,
                                         std::uint64_t significand) noexcept {
    SoftExtended x;
    x.significand_ = significand;
    x.sign_exponent_ = sign_exponent;
    return x;
  }
  constexpr std::uint16_t SignExponent() const noexcept { return sign_exponent_; }
  constexpr std::uint64_t Significand() const noexcept { return significand_; }

  constexpr bool IsNegative() const noexcept { return (sign_exponent_ & 0x8000) != 0; }
  constexpr std::uint16_t BiasedExponent() const noexcept { return sign_exponent_ & 0x7FFF; }
  constexpr bool IsNan() const noexcept {
    return BiasedExponent() == kMaxBiasedExponent && (significand_ << 1) != 0;
  }
  constexpr bool IsInfinite() const noexcept {
    return BiasedExponent() == kMaxBiasedExponent && (significand_ << 1) == 0;
  }
  constexpr bool IsZero() const noexcept { return BiasedExponent() == 0 && significand_ == 0; }
  constexpr bool IsSubnormal() const noexcept { return BiasedExponent() == 0 && significand_ != 0; }

  // The value as long double: exact where long double is the x87 format.
  explicit operator long double() const noexcept;
  explicit operator double() const noexcept {
    return static_cast<double>(static_cast<long double>(*this));
  }
  // Truncates toward zero, like the built-in conversion; values outside the
  // range of T, and NaN, give T's limit of the value's sign.
  template <std::integral T>
  explicit constexpr operator T() const noexcept {
    const std::uint64_t magnitude = TruncatedMagnitude();
    if constexpr (std::is_signed_v<T>) {
      using U = std::make_unsigned_t<T>;
      constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
      if (IsNegative())
        return magnitude > kMax ? std::numeric_limits<T>::min()
                                : static_cast<T>(-static_cast<T>(static_cast<U>(magnitude)));
      return magnitude > kMax ? std::numeric_limits<T>::max() : static_cast<T>(magnitude);
    } else {
      if (IsNegative()) return T{0};
      constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
      return magnitude > kMax ? std::numeric_limits<T>::max() : static_cast<T>(magnitude);
    }
  }

  friend constexpr SoftExtended operator-(SoftExtended x) noexcept {
    x.sign_exponent_ ^= 0x8000;
    return x;
  }
  friend SoftExtended operator+(SoftExtended a, SoftExtended b) noexcept;
  friend SoftExtended operator-(SoftExtended a, SoftExtended b) noexcept { return a + -b; }
  friend SoftExtended operator*(SoftExtended a, SoftExtended b) noexcept;
  friend SoftExtended operator/(SoftExtended a, SoftExtended b) noexcept;
  SoftExtended& operator+=(SoftExtended other) noexcept { return *this = *this + other; }
  SoftExtended& operator-=(SoftExtended other) noexcept { return *this = *this - other; }
  SoftExtended& operator*=(SoftExtended other) noexcept { return *this = *this * other; }
  SoftExtended& operator/=(SoftExtended other) noexcept { return *this = *this / other; }

  // IEEE comparison: NaN is unordered, -0 equals +0.
  friend constexpr bool operator==(SoftExtended a, SoftExtended b) noexcept {
    return (a <=> b) == std::partial_ordering::equivalent;
  }
  friend constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) noexcept {
    if (a.IsNan() || b.IsNan()) return std::partial_ordering::unordered;
    if (a.IsZero() && b.IsZero()) return std::partial_ordering::equivalent;
    if (a.IsNegative() != b.IsNegative()) {
      return a.IsNegative() ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    // Same sign: the encodings order like the magnitudes, exponent first.
    if (a.BiasedExponent() == b.BiasedExponent() && a.significand_ == b.significand_) {
      return std::partial_ordering::equivalent;
    }
    const bool a_larger = a.BiasedExponent() != b.BiasedExponent()
                              ? a.BiasedExponent() > b.BiasedExponent()
                              : a.significand_ > b.significand_;
    return a_larger != a.IsNegative() ? std::partial_ordering::greater
                                      : std::partial_ordering::less;
  }

 private:
  static constexpr SoftExtended FromUnsigned(bool negative, std::uint64_t magnitude) noexcept {
    return RoundToExtended(negative, 63, magnitude, 0);
  }
  constexpr std::uint64_t TruncatedMagnitude() const noexcept {
    if (IsNan() || IsInfinite()) return UINT64_MAX;
    const int exponent = BiasedExponent() - kExtendedBias;  // of the integer bit
    if (exponent < 0) return 0;
    if (exponent > 63) return UINT64_MAX;
    return significand_ >> (63 - exponent);
  }

  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

constexpr SoftExtended RoundToExtended(bool negative, std::int32_t exponent, std::uint64_t hi,
                                       std::uint64_t lo) noexcept {
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (hi == 0 && lo == 0) return SoftExtended::FromBits(sign, 0);
  // Normalise so that bit 63 of hi is set; the exponent is then that of bit 127.
  if (hi == 0) {
    hi = lo;
    lo = 0;
    exponent -= 64;
  }
  if (const int shift = std::countl_zero(hi); shift != 0) {
    hi = (hi << shift) | (lo >> (64 - shift));
    lo <<= shift;
    exponent -= shift;
  }
  std::int32_t biased = exponent + kExtendedBias;
  if (biased <= 0) {
    // Subnormal: shift right to the fixed scale of biased exponent 1, keeping
    // every bit shifted out as a sticky bit in lo.
    const std::int32_t shift = 1 - biased;
    biased = 0;
    if (shift >= 128) {
      lo = 1;
      hi = 0;
    } else if (shift >= 64) {
      const bool sticky = lo != 0 || (shift > 64 && (hi << (128 - shift)) != 0);
      lo = (shift == 64 ? hi : hi >> (shift - 64)) | (sticky ? 1 : 0);
      hi = 0;
    } else {
      const bool sticky = (lo << (64 - shift)) != 0;
      lo = (lo >> shift) | (hi << (64 - shift)) | (sticky ? 1 : 0);
      hi >>= shift;
    }
  }
  const bool round_up = lo > kIntegerBit || (lo == kIntegerBit && (hi & 1) != 0);
  if (round_up && ++hi == 0) {
    hi = kIntegerBit;
    ++biased;
  }
  // A subnormal that rounds up to the integer bit is the smallest normal.
  if (biased == 0 && (hi & kIntegerBit) != 0) biased = 1;
  if (biased >= kMaxBiasedExponent) {
    return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | kMaxBiasedExponent),
                                  kIntegerBit);
  }
  return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | biased), hi);
}

// 2^k for k a power of two up to 8192; infinity where long double is narrower.
constexpr long double LongDoublePowerOfTwo(int k) noexcept {
  long double p = 2;
  for (int i = 1; i < k; i *= 2) p *= p;
  return p;
}

constexpr SoftExtended::SoftExtended(double value) noexcept {
  const auto bits = detail::BitCast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    *this = fraction == 0
                ? FromBits(negative ? 0xFFFF : 0x7FFF, kIntegerBit)
                : FromBits(negative ? 0xFFFF : 0x7FFF, fraction << 11 | 0xC000000000000000);
    return;
  }
  // value = fraction' * 2^(e - 52), with the implicit bit for normal numbers.
  const std::uint64_t significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const std::int32_t e = (biased == 0 ? 1 : biased) - 1023;
  *this = RoundToExtended(negative, e - 52 + 63, significand, 0);
}

constexpr SoftExtended::SoftExtended(long double value) noexcept {
  if (value != value) {
    *this = FromBits(0xFFFF, 0xC000000000000000);
    return;
  }
  // double keeps the sign of zero and of infinity, and its bits are readable
  // in a constant expression.
  const bool negative = (detail::BitCast<std::uint64_t>(static_cast<double>(value)) >> 63) != 0;
  long double m = negative ? -value : value;
  if (m == 0) {
    *this = FromBits(negative ? 0x8000 : 0, 0);
    return;
  }
  if (m > std::numeric_limits<long double>::max()) {
    *this = FromBits(negative ? 0xFFFF : 0x7FFF, kIntegerBit);
    return;
  }
  // Scale m into [1, 2) by exact powers of two: m * 2^e is the value.
  std::int32_t e = 0;
  for (int k = 8192; k >= 1; k /= 2) {
    const long double p = LongDoublePowerOfTwo(k);
    if (m >= p) {
      m /= p;
      e += k;
    }
  }
  for (int k = 8192; k >= 1; k /= 2) {
    const long double p = LongDoublePowerOfTwo(k);
    if (m * p < 2) {
      m *= p;
      e -= k;
    }
  }
  // The first 64 bits of the significand, then the next 64 for rounding.
  const long double scaled = m * 9223372036854775808.0L;  // 2^63
  const auto hi = static_cast<std::uint64_t>(scaled);
  const long double rest = (scaled - static_cast<long double>(hi)) * 18446744073709551616.0L;
  const auto lo = static_cast<std::uint64_t>(rest);
  const bool sticky = rest != static_cast<long double>(lo);
  *this = RoundToExtended(negative, e, hi, lo | (sticky ? 1 : 0));
}

}  // namespace glyphmill::detail
