#include "power_of_ten.h"

namespace glyphmill::detail {
namespace {

constexpr std::uint32_t kSmallPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// 10^(8 * 2^j) for j = 0..9, each the double-extended value nearest to the
// exact power (10^8 and 10^16 are exact). Ten entries reach 10^8184, more
// than the 10^4950 that the reader can ask for.
template <typename R>
struct LargePowers;

// Bit patterns printed by large_powers_of_ten.py from exact integers.
template <>
struct LargePowers<SoftExtended> {
  static constexpr SoftExtended kValues[10] = {
      SoftExtended::FromBits(0x4019, 0xBEBC200000000000),  // 1e8
      SoftExtended::FromBits(0x4034, 0x8E1BC9BF04000000),  // 1e16
      SoftExtended::FromBits(0x4069, 0x9DC5ADA82B70B59E),  // 1e32
      SoftExtended::FromBits(0x40D3, 0xC2781F49FFCFA6D5),  // 1e64
      SoftExtended::FromBits(0x41A8, 0x93BA47C980E98CE0),  // 1e128
      SoftExtended::FromBits(0x4351, 0xAA7EEBFB9DF9DE8E),  // 1e256
      SoftExtended::FromBits(0x46A3, 0xE319A0AEA60E91C7),  // 1e512
      SoftExtended::FromBits(0x4D48, 0xC976758681750C17),  // 1e1024
      SoftExtended::FromBits(0x5A92, 0x9E8B3B5DC53D5DE5),  // 1e2048
      SoftExtended::FromBits(0x7525, 0xC46052028A20979B),  // 1e4096
  };
};

#if defined(GLYPHMILL_HAVE_X87_LONG_DOUBLE)
// The compiler rounds these literals to nearest; a test checks that they
// equal the bit patterns above.
template <>
struct LargePowers<long double> {
  static constexpr long double kValues[10] = {1e8L,   1e16L,  1e32L,   1e64L,   1e128L,
                                              1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};
};
#endif

}  // namespace

template <typename R>
R PowerOfTen(std::uint32_t m) noexcept {
  const auto& large = LargePowers<R>::kValues;
  R start = R(1);
  if (m > 4096) {
    start = large[9];
    m -= 4096;
  }
  R product = static_cast<R>(kSmallPowers[m % 8]);
  std::uint32_t bits = m / 8;
  for (int j = 0; bits != 0; ++j, bits >>= 1) {
    if (bits & 1U) product *= large[j];
  }
  return start * product;
}

template <typename R>
R ScaleByPowerOfTen(std::uint64_t mantissa, std::int64_t k) noexcept {
  R value = static_cast<R>(mantissa);
  if (k > 0) value *= PowerOfTen<R>(static_cast<std::uint32_t>(k));
  if (k < 0) value /= PowerOfTen<R>(static_cast<std::uint32_t>(-k));
  return value;
}

template SoftExtended PowerOfTen<SoftExtended>(std::uint32_t) noexcept;
template SoftExtended ScaleByPowerOfTen<SoftExtended>(std::uint64_t, std::int64_t) noexcept;
#if defined(GLYPHMILL_HAVE_X87_LONG_DOUBLE)
template long double PowerOfTen<long double>(std::uint32_t) noexcept;
template long double ScaleByPowerOfTen<long double>(std::uint64_t, std::int64_t) noexcept;
#endif

}  // namespace glyphmill::detail
