// The decoder's shortcut for fields of one to three digits against its
// general reader, over every short field. A decoder fed one byte at a time
// never takes the shortcut (it needs a field's digits and the delimiter after
// them in one piece), so the two must agree bit for bit.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"
#include "glyphmill/testing/decode_pieces.h"

namespace glyphmill {
namespace {

using testing::DecodeBytewise;

// The field three times: first, between delimiters, and last.
std::string ThreeTimes(const std::string& field) { return field + ", " + field + ", " + field; }

TEST(ShortFieldTest, EveryFieldOfOneOrTwoBytesAgreesWithTheGeneralReader) {
  for (unsigned a = 0; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    ASSERT_EQ(DecodeCodes(ThreeTimes(one)), DecodeBytewise(ThreeTimes(one))) << a;
    for (unsigned b = 0; b < 256; ++b) {
      const std::string two = one + static_cast<char>(b);
      ASSERT_EQ(DecodeCodes(ThreeTimes(two)), DecodeBytewise(ThreeTimes(two))) << a << " " << b;
    }
  }
}

TEST(ShortFieldTest, EveryFieldOfThreeBytesOfNumberCharactersAgrees) {
  const std::string alphabet = "0123456789 +-.,&eEdDhHbBoOqQ%?$C()\t\r\nx\xFF";
  for (const char a : alphabet) {
    for (const char b : alphabet) {
      for (const char c : alphabet) {
        const std::string field{a, b, c};
        ASSERT_EQ(DecodeCodes(ThreeTimes(field)), DecodeBytewise(ThreeTimes(field))) << field;
      }
    }
  }
}

TEST(ShortFieldTest, EveryCodeOfOneToThreeDigitsIsLimitedToTheRange) {
  for (unsigned value = 0; value < 1000; ++value) {
    const unsigned char expected =
        value < 9 ? 9 : (value > 255 ? 255 : static_cast<unsigned char>(value));
    for (const std::string& digits : {std::to_string(value), std::string(value < 10    ? "00"
                                                                         : value < 100 ? "0"
                                                                                       : "") +
                                                                 std::to_string(value)}) {
      SCOPED_TRACE(digits);
      EXPECT_EQ(DecodeCodes(ThreeTimes(digits)), std::string(3, static_cast<char>(expected)));
    }
  }
}

}  // namespace
}  // namespace glyphmill
