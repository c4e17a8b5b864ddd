// Where the reader must be correctly rounded (at most 18 significant digits
// and |k| <= 27), it must agree bit for bit with glibc's strtold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "glyphmill/read_number.h"
#include "glyphmill/testing/real_bits.h"

namespace glyphmill {
namespace {

struct Generated {
  std::string field;
  std::string plain;  // the same number in a form strtold reads identically
};

// A random decimal field: 1..18 significant digits, optional leading zeros,
// sign, point and exponent, with k = T - n kept within [-27, 27].
Generated RandomField(std::mt19937_64& rng) {
  auto pick = [&](int lo, int hi) {
    return lo + static_cast<int>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
  };
  auto count = [&](int lo, int hi) { return static_cast<std::size_t>(pick(lo, hi)); };
  const int n = pick(1, 18);
  std::string digits(1, static_cast<char>('1' + rng() % 9));
  for (int i = 1; i < n; ++i) digits += static_cast<char>('0' + rng() % 10);

  const int k = pick(-27, 27);
  // Place the point so that P + X = T = k + n, splitting T between them.
  const int point_style = pick(0, 2);
  int position = n;  // P
  std::string body;
  if (point_style == 0) {
    body = digits;
  } else if (point_style == 1) {
    const std::size_t before = count(1, n);
    position = static_cast<int>(before);
    body = digits.substr(0, before) + "." + digits.substr(before);
  } else {
    const std::size_t zeros = count(0, 5);
    position = -static_cast<int>(zeros);
    body = "." + std::string(zeros, '0') + digits;
  }
  const int exponent = k + n - position;  // X
  std::string field = std::string(count(0, 3), '0') + body;
  if (exponent != 0 || pick(0, 3) == 0) {
    const char letters[] = "EeDd";
    field += letters[rng() % 4];
    field += (exponent < 0 ? "-" : (pick(0, 1) ? "+" : ""));
    field += std::to_string(std::abs(exponent));
  }
  const char* sign = pick(0, 2) == 0 ? "-" : (pick(0, 3) == 0 ? "+" : "");
  field = sign + field;
  std::string plain = std::string(sign) + digits + "e" + std::to_string(k);
  return {field, plain};
}

TEST(ReadNumberOracleTest, AgreesWithStrtoldWhereCorrectlyRounded) {
  std::mt19937_64 rng(20261222);
  constexpr int kCases = 200000;
  for (int i = 0; i < kCases; ++i) {
    const Generated g = RandomField(rng);
    const Real expected = std::strtold(g.plain.c_str(), nullptr);
    const Real actual = ReadNumber(g.field);
    ASSERT_EQ(testing::BitsOf(expected), testing::BitsOf(actual))
        << g.field << " (" << g.plain << "): expected " << testing::HexOf(expected) << ", got "
        << testing::HexOf(actual);
  }
}

}  // namespace
}  // namespace glyphmill
