#include "power_of_ten.h"

namespace glyphmill {
namespace {

constexpr std::uint32_t kSmallPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// 10^(8 * 2^j), each the double-extended value nearest to the exact power.
constexpr Real kLargePowers[10] = {1e8L, 1e16L, 1e32L, 1e64L, 1e128L,
                                   1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};

}  // namespace

Real PowerOfTen(std::uint32_t m) noexcept {
  Real start = 1.0L;
  if (m > 4096) {
    start = kLargePowers[9];
    m -= 4096;
  }
  Real product = static_cast<Real>(kSmallPowers[m % 8]);
  std::uint32_t bits = m / 8;
  for (int j = 0; bits != 0; ++j, bits >>= 1) {
    if (bits & 1U) product *= kLargePowers[j];
  }
  return start * product;
}

}  // namespace glyphmill
