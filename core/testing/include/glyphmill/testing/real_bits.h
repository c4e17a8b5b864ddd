#pragma once
// Bit-exact comparison and printing of double-extended values in tests.

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "glyphmill/detail/soft_extended.h"
#include "glyphmill/real.h"

namespace glyphmill::testing {

// The ten bytes of the 80-bit format that carry the value.
struct RealBits {
  std::uint16_t sign_exponent;
  std::uint64_t significand;
  bool operator==(const RealBits&) const = default;
};

// As "SEXP:SIGNIFICAND" in hex, e.g. one is 3FFF:8000000000000000.
inline std::ostream& operator<<(std::ostream& os, const RealBits& bits) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(bits.sign_exponent),
                static_cast<unsigned long long>(bits.significand));
  return os << text;
}

inline RealBits BitsOf(detail::SoftExtended value) {
  return {value.SignExponent(), value.Significand()};
}

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
inline RealBits BitsOf(long double value) {
  RealBits bits{};
  std::memcpy(&bits.significand, &value, 8);
  std::memcpy(&bits.sign_exponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return bits;
}
#endif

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
