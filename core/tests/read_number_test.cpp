/*
 * Checks ReadNumber against fixed fields and compares nearly all results bit for bit, so the last
 * bit of rounding and the sign of a zero both count. One parameterized test body serves every
 * table, and each table gathers the rows for one rule, so a new case is usually just a new row.
 * The plain tests at the end cover values that need a tolerance and fields long enough to be built
 * at run time.
 */
#include "glyphmill/read_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "glyphmill/testing/escaped.h"
#include "glyphmill/testing/real_bits.h"

namespace glyphmill {
namespace {

using testing::BitsOf;

struct NumberCase {
  std::string field;
  Real expected;
};

// gtest finds this through the namespace of NumberCase. Quoting escapes bytes such as tab or 0xA0,
// which would otherwise reach the test reports raw.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << testing::Quoted(c.field); }

class ReadNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTable, GivesTheExactValue) {
  EXPECT_REAL_BITS_EQ(GetParam().expected, ReadNumber(GetParam().field));
}

// The magnitude given for a field that is too large; the field's sign is kept.
constexpr Real k2To127 = 0x1p127L;

// Space, tab and newline are passed over; a carriage return, \v, \f or 0xA0 is not, and leaves the
// field without a number. The last literal is split because "\xA05" would be read as one hex
// escape.
INSTANTIATE_TEST_SUITE_P(Blanks, ReadNumberTable,
                         ::testing::Values(NumberCase{"42", 42}, NumberCase{"  42", 42},
                                           NumberCase{"\t65", 65}, NumberCase{"\n65", 65},
                                           NumberCase{"\r65", 0}, NumberCase{"\r\n99", 0},
                                           NumberCase{"   ", 0}, NumberCase{"\v5", 0},
                                           NumberCase{"\f5", 0},
                                           NumberCase{"\xA0"
                                                      "5",
                                                      0}));

// Digits after the 18th are replaced by zeros, not rounded: 1234567890123456789 ends in 780, not
// 790.
INSTANTIATE_TEST_SUITE_P(
    WorkedDecimal, ReadNumberTable,
    ::testing::Values(NumberCase{"97.5", 97.5L}, NumberCase{"-7.5e1", -75},
                      NumberCase{"00012.5", 12.5L}, NumberCase{"0.001", 1.0L / 1000.0L},
                      NumberCase{"12345678901234567890", 12345678901234567800.0L},
                      NumberCase{"1234567890123456789", 1234567890123456780.0L}));

// The value is the digits scaled by a power of ten: .000123 is 123 / 10^6, and 650E-1 is 65. The
// row for 0.1 uses a hex literal to spell out all 64 significand bits.
INSTANTIATE_TEST_SUITE_P(
    DecimalForms, ReadNumberTable,
    ::testing::Values(NumberCase{"6.5E1", 65}, NumberCase{"650E-1", 65}, NumberCase{"65E+0", 65},
                      NumberCase{"1D2", 100}, NumberCase{"1d2", 100}, NumberCase{"+.5", 0.5L},
                      NumberCase{"-.5e1", -5}, NumberCase{"5.", 5}, NumberCase{"007", 7},
                      NumberCase{"1e+02", 100}, NumberCase{"1E0002", 100},
                      NumberCase{"0.1",
                                 0xc.ccccccccccccccdp-7L},  // nearest extended, not nearest double
                      NumberCase{".000123", 123.0L / 1000000.0L}));

// The result is +0 here even after a minus sign, so "-0" must not give -0. A sign also rules out a
// prefix: "-&H41" is 0, not -65.
INSTANTIATE_TEST_SUITE_P(
    NoNumber, ReadNumberTable,
    ::testing::Values(NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{".", 0},
                      NumberCase{"-", 0}, NumberCase{"--5", 0}, NumberCase{"+-5", 0},
                      NumberCase{"- 5", 0}, NumberCase{"E5", 0}, NumberCase{".E5", 0},
                      NumberCase{"0", 0}, NumberCase{"-0", 0}, NumberCase{"000.000", 0},
                      NumberCase{"0E5", 0}, NumberCase{"-&H41", 0}, NumberCase{"-.", 0}));

// Reading stops at the first character that cannot continue the number, and what came before still
// counts. An exponent letter without digits is ignored, so "1e+" is 1, and an exponent takes no
// point, so "12e3.5" is 12 * 10^3.
INSTANTIATE_TEST_SUITE_P(
    NumberEnds, ReadNumberTable,
    ::testing::Values(NumberCase{"1 2", 1}, NumberCase{"1,000", 1}, NumberCase{"65)", 65},
                      NumberCase{"65 ", 65}, NumberCase{"1.2.3", 12.0L / 10.0L},
                      NumberCase{"12e3.5", 12000}, NumberCase{"1e2e3", 100},
                      NumberCase{"1E5x", 100000}, NumberCase{"0x41", 0}, NumberCase{"1e", 1},
                      NumberCase{"1e+", 1}, NumberCase{"1E 5", 1}, NumberCase{"1E--5", 1},
                      NumberCase{"1E+-5", 1}, NumberCase{"65%", 65}, NumberCase{"65&", 65},
                      NumberCase{"65!", 65}, NumberCase{"65#", 65}, NumberCase{"65\r\n", 65},
                      NumberCase{"6\xE9", 6}));

// The limit depends on the decimal position, the digits before the point plus the exponent. 1E4932
// (1 + 4932) and 0.1E4933 (0 + 4933) both reach 4933 and give 2^127, although 1E4932 itself would
// fit a double-extended value. A negative field whose quotient vanishes keeps its sign as -0.
INSTANTIATE_TEST_SUITE_P(
    Range, ReadNumberTable,
    ::testing::Values(
        NumberCase{"1E4932", k2To127}, NumberCase{"1e4932", k2To127},
        NumberCase{"1E99999", k2To127}, NumberCase{"-1E4932", -k2To127}, NumberCase{"1E-4933", 0},
        NumberCase{"-1E-4933", -0.0L}, NumberCase{"0.1E4933", k2To127}, NumberCase{"0.01E-4931", 0},
        // 19 digits and T = -4932: k = -4950, the power overflows and the quotient is 0.
        NumberCase{"-1234567890123456789E-4951", -0.0L}));

// A bare & means octal, so &41 is 4 * 8 + 1 = 33. A digit outside the base ends the number: &18 is
// 1 and &b2 is 0. Blanks may come before the & but not after it.
INSTANTIATE_TEST_SUITE_P(
    Prefixed, ReadNumberTable,
    ::testing::Values(NumberCase{"&H41", 65}, NumberCase{"&h41", 65}, NumberCase{"  &H41", 65},
                      NumberCase{"&41", 33}, NumberCase{"&O17", 15}, NumberCase{"&o17", 15},
                      NumberCase{"&Q17", 15}, NumberCase{"&q17", 15},
                      NumberCase{"&1234567", 342391}, NumberCase{"&B101", 5},
                      NumberCase{"&HaBc", 2748}, NumberCase{"&H1G", 1}, NumberCase{"&18", 1},
                      NumberCase{"&H41)", 65}, NumberCase{"&", 0}, NumberCase{"&H", 0},
                      NumberCase{"&q", 0}, NumberCase{"&8", 0}, NumberCase{"&b2", 0},
                      NumberCase{"&Hg", 0}, NumberCase{"& H41", 0}, NumberCase{"&H 41", 0},
                      NumberCase{"&&H41", 0}, NumberCase{"&-5", 0}, NumberCase{"&HZ", 0}));

// The sign depends on how the field is written, not only on its bits. &HFFFF is taken as 16 bits
// and gives -1, while the leading zero of &H0FFFF or a trailing & makes it 65535. At 32 bits one &
// still gives -1, and it takes && or ? to get 4294967295. With ? a full 64-bit pattern gives 0.
INSTANTIATE_TEST_SUITE_P(
    SignRules, ReadNumberTable,
    ::testing::Values(
        NumberCase{"&HFFFF", -1}, NumberCase{"&177777", -1}, NumberCase{"&H0FFFF", 65535},
        NumberCase{"&0177777", 65535}, NumberCase{"&HFFFF&", 65535}, NumberCase{"&HFFFF&&", 65535},
        NumberCase{"&HFFFF?", 65535}, NumberCase{"&HFFFF%", -1}, NumberCase{"&hFF", 255},
        NumberCase{"&H8000", -32768}, NumberCase{"&H7FFF", 32767}, NumberCase{"&H10000", 65536},
        NumberCase{"&H80000000", -2147483648.0L}, NumberCase{"&HFFFFFFFF", -1},
        NumberCase{"&HFFFFFFFF&", -1}, NumberCase{"&HFFFFFFFF&&", 4294967295.0L},
        NumberCase{"&HFFFFFFFF?", 4294967295.0L}, NumberCase{"&H0FFFFFFFF", 4294967295.0L},
        NumberCase{"&HFFFFFFFFFFFFFFFF", -1}, NumberCase{"&H8000000000000000", -0x1p63L},
        NumberCase{"&HFFFFFFFFFFFFFFFF?", 0},
        NumberCase{"&H7FFFFFFFFFFFFFFF???", 0x7FFFFFFFFFFFFFFFp0L},
        NumberCase{"&H100000000", 4294967296.0L}, NumberCase{"&HFFFF??x", 65535},
        NumberCase{"&HFFFF????", 65535}, NumberCase{"&HFFFF&x", 65535}));

// Leading zeros do not count towards the 64 bits. Octal 1777777777777777777777 is 2^64 - 1 and
// still fits, as -1; the next number needs a 65th bit and gives 0.
INSTANTIATE_TEST_SUITE_P(TooManyBits, ReadNumberTable,
                         ::testing::Values(NumberCase{"&H10000000000000000", 0},
                                           NumberCase{"&2000000000000000000000", 0},
                                           NumberCase{"&1777777777777777777777", -1},
                                           NumberCase{"&H0000000000000000041", 65},
                                           NumberCase{"&B" + std::string(64, '1'), -1},
                                           NumberCase{"&B1" + std::string(64, '0'), 0}));

// Powers this large need not be correctly rounded, hence the tolerances. The ratios are formed
// before the cast because a double cannot hold 1E4931 or 1E-4932.
TEST(ReadNumberTest, HugeValuesHaveTheExpectedMagnitude) {
  EXPECT_NEAR(static_cast<double>(ReadNumber("1E4931") / 1e4931L), 1.0, 1e-15);
  const Real tiny = ReadNumber("1E-4932");
  EXPECT_EQ(std::fpclassify(static_cast<long double>(tiny)), FP_SUBNORMAL);
  EXPECT_NEAR(static_cast<double>(tiny * 1e4932L), 1.0, 1e-3);
}

// Fields far beyond 16-bit counts are read correctly, not modulo 65,536.
TEST(ReadNumberTest, LongFieldsAreReadWhole) {
  const std::string zeros(100000, '0');
  EXPECT_REAL_BITS_EQ(Real{65}, ReadNumber(zeros + "65"));
  EXPECT_REAL_BITS_EQ(Real{65}, ReadNumber(std::string(70000, ' ') + "65"));
  // The position is -4000 + 4002 = 2, which puts both digits before the point again.
  EXPECT_REAL_BITS_EQ(Real{65}, ReadNumber("0." + std::string(4000, '0') + "65E4002"));
  // 70,000 significant digits: the count does not wrap, and the position
  // comes from the digits before the point alone.
  const std::string digits = "123456789012345678" + std::string(69982, '5');
  EXPECT_REAL_BITS_EQ(k2To127, ReadNumber(digits));
  EXPECT_REAL_BITS_EQ(123456789012345678.0L,
                      ReadNumber(digits.substr(0, 18) + "." + digits.substr(18)));
  EXPECT_REAL_BITS_EQ(123456789012345678.0L / 1e18L, ReadNumber("0." + digits));
  // A position of -5000 gives +0 despite the minus sign, unlike -1E-4933 in the Range table.
  EXPECT_REAL_BITS_EQ(Real{0}, ReadNumber("-0." + std::string(5000, '0') + "1"));
  EXPECT_REAL_BITS_EQ(Real{7}, ReadNumber("&" + zeros + "7"));
}

TEST(ReadNumberTest, ExponentIsHeldAtNineThousandNineHundredNinetyNine) {
  // X held at 9999 means 1E99999 and 1E9999 both overflow, and the negative
  // forms both underflow to 0, while a long run of leading zeros still counts.
  EXPECT_REAL_BITS_EQ(k2To127, ReadNumber("1E" + std::string(1000, '9')));
  // With X at -9999 the position is 1 - 9999 = -9998, far below the range.
  EXPECT_REAL_BITS_EQ(Real{0}, ReadNumber("1E-" + std::string(1000, '9')));
  EXPECT_REAL_BITS_EQ(Real{100}, ReadNumber("1E" + std::string(1000, '0') + "2"));
}

}  // namespace
}  // namespace glyphmill
