#pragma once
// Bit-exact comparison and printing of double-extended values in tests.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "glyphmill/real.h"

namespace glyphmill::testing {

struct RealBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  bool operator==(const RealBits&) const = default;
};

// The ten bytes that count, not the padding after them.
inline void PrintTo(const RealBits& bits, std::ostream* os) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016llx", static_cast<unsigned>(bits.sign_exponent),
                static_cast<unsigned long long>(bits.significand));
  *os << text;
}

inline RealBits BitsOf(Real value) {
  RealBits bits{};
  std::memcpy(&bits.significand, &value, 8);
  std::memcpy(&bits.sign_exponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return bits;
}

inline std::string HexOf(Real value) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", static_cast<long double>(value));
  return text;
}

}  // namespace glyphmill::testing

// Lets gtest print a Real as hex float in failure messages.
#define EXPECT_REAL_BITS_EQ(expected, actual)                                             \
  EXPECT_EQ(::glyphmill::testing::BitsOf(expected), ::glyphmill::testing::BitsOf(actual)) \
      << "expected " << ::glyphmill::testing::HexOf(expected) << ", got "                 \
      << ::glyphmill::testing::HexOf(actual)
