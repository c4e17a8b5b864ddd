// SoftExtended against the processor's x87 arithmetic: hand-picked cases at
// the edges of the format, then random operands in bulk, every power of ten
// and every decimal scaling that the field reader can ask for.
#include "glyphmill/detail/soft_extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>

#include "glyphmill/testing/real_bits.h"
#include "power_of_ten.h"

#ifndef GLYPHMILL_DIFFERENTIAL_OPERATIONS
// A build can define this to run longer or shorter. Each of the four operations gets the full
// count, and the comparison and conversion test a quarter of it, 62500 by default.
#define GLYPHMILL_DIFFERENTIAL_OPERATIONS 250000
#endif

namespace glyphmill {
namespace {

using detail::SoftExtended;

using Bits = testing::RealBits;
using testing::BitsOf;

SoftExtended SoftOf(Bits b) { return SoftExtended::FromBits(b.sign_exponent, b.significand); }

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

// Returns the raw encoding rather than a number, so that a wrong sign of zero shows up in a
// comparison: -0 and +0 are equal as values but differ in bits.
Bits Soft(Op op, Bits a, Bits b) {
  const SoftExtended x = SoftOf(a), y = SoftOf(b);
  switch (op) {
    case Op::kAdd:
      return BitsOf(x + y);
    case Op::kSubtract:
      return BitsOf(x - y);
    case Op::kMultiply:
      return BitsOf(x * y);
    case Op::kDivide:
      return BitsOf(x / y);
  }
  return {};
}

// The first member holds the sign in bit 15 and the exponent biased by 0x3FFF, the second the
// significand with its integer bit written out. Here that is 1.0 times 2^0; 0x4000 with the same
// significand is 2.
constexpr Bits kOne{0x3FFF, 0x8000000000000000};
constexpr Bits kMinNormal{0x0001, 0x8000000000000000};
// One unit of 2^-16445 below kMinNormal. Exponent fields 0 and 1 share that unit, so adding
// kMinSubnormal carries into the integer bit and gives kMinNormal without rounding.
constexpr Bits kMaxSubnormal{0x0000, 0x7FFFFFFFFFFFFFFF};
constexpr Bits kMinSubnormal{0x0000, 0x0000000000000001};
constexpr Bits kMaxFinite{0x7FFE, 0xFFFFFFFFFFFFFFFF};
constexpr Bits kInfinity{0x7FFF, 0x8000000000000000};
// The quiet NaN, sign bit set, that x87 itself produces for an invalid operation.
constexpr Bits kDefaultNan{0xFFFF, 0xC000000000000000};
constexpr Bits kZero{0x0000, 0};
constexpr Bits kNegativeZero{0x8000, 0};

// Flips only the sign bit, so it also works for zeros and infinities, where arithmetic negation
// would be one more operation to trust.
Bits Negated(Bits b) {
  return {static_cast<std::uint16_t>(b.sign_exponent ^ 0x8000), b.significand};
}

struct OpCase {
  const char* name;
  Op op;
  Bits a, b, expected;
};

// Expected values worked out by hand from the format's definition.
const OpCase kEdgeCases[] = {
    {"one plus one", Op::kAdd, kOne, kOne, {0x4000, 0x8000000000000000}},
    {"one plus half an ulp ties to even", Op::kAdd, kOne, {0x3FBF, 0x8000000000000000}, kOne},
    {"one plus just over half an ulp",
     Op::kAdd,
     kOne,
     {0x3FBF, 0x8000000000000001},
     {0x3FFF, 0x8000000000000001}},
    {"x minus x is +0", Op::kSubtract, kOne, kOne, kZero},
    {"-0 plus -0 is -0", Op::kAdd, kNegativeZero, kNegativeZero, kNegativeZero},
    {"+0 plus -0 is +0", Op::kAdd, kZero, kNegativeZero, kZero},
    {"subnormals add exactly", Op::kAdd, kMaxSubnormal, kMinSubnormal, kMinNormal},
    {"min normal minus min subnormal", Op::kSubtract, kMinNormal, kMinSubnormal, kMaxSubnormal},
    {"overflow gives infinity", Op::kAdd, kMaxFinite, kMaxFinite, kInfinity},
    {"inf minus inf is the default NaN", Op::kSubtract, kInfinity, kInfinity, kDefaultNan},
    {"min normal halved is subnormal",
     Op::kMultiply,
     kMinNormal,
     {0x3FFE, 0x8000000000000000},
     {0x0000, 0x4000000000000000}},
    {"half of min subnormal ties to zero",
     Op::kMultiply,
     kMinSubnormal,
     {0x3FFE, 0x8000000000000000},
     kZero},
    {"three halves of min subnormal ties to two",
     Op::kMultiply,
     kMinSubnormal,
     {0x3FFF, 0xC000000000000000},
     {0x0000, 2}},
    {"negative underflow keeps the sign",
     Op::kMultiply,
     Negated(kMinSubnormal),
     {0x3FFD, 0x8000000000000000},
     kNegativeZero},
    {"zero times infinity is NaN", Op::kMultiply, kZero, kInfinity, kDefaultNan},
    {"max finite times two is infinity",
     Op::kMultiply,
     kMaxFinite,
     {0x4000, 0x8000000000000000},
     kInfinity},
    {"one third", Op::kDivide, kOne, {0x4000, 0xC000000000000000}, {0x3FFD, 0xAAAAAAAAAAAAAAAB}},
    {"one by zero is infinity", Op::kDivide, kOne, kZero, kInfinity},
    {"minus one by +0 is -infinity", Op::kDivide, Negated(kOne), kZero, Negated(kInfinity)},
    {"zero by zero is NaN", Op::kDivide, kZero, kZero, kDefaultNan},
    {"one by infinity is zero", Op::kDivide, kOne, kInfinity, kZero},
    {"min subnormal by two ties to zero",
     Op::kDivide,
     kMinSubnormal,
     {0x4000, 0x8000000000000000},
     kZero},
    // Products that land in the subnormal range between two units of
    // 2^-16445: a tie goes to the even unit, and a bit below the tie that
    // shifts out of the significand (the sticky bit) still rounds up.
    {"subnormal product 2.5 units ties to 2",
     Op::kMultiply,
     {0x20C1, 0xA000000000000000},
     {0x1F01, 0x8000000000000000},
     {0x0000, 2}},
    {"subnormal product 1.5 units ties to 2",
     Op::kMultiply,
     {0x20C0, 0xC000000000000000},
     {0x1F01, 0x8000000000000000},
     {0x0000, 2}},
    {"subnormal product just above 2.5 units rounds to 3",
     Op::kMultiply,
     {0x20C1, 0xA000000000000001},
     {0x1F01, 0x8000000000000000},
     {0x0000, 3}},
};

// Everything from here on, except the hand-worked cases, compares against
// x87 long double.
#if defined(GLYPHMILL_HAVE_X87_LONG_DOUBLE)

bool IsNan(Bits b) { return (b.sign_exponent & 0x7FFF) == 0x7FFF && (b.significand << 1) != 0; }

// Equal bits, or both NaN: the reader never makes a NaN, so payloads are
// not part of the contract.
::testing::AssertionResult SameResult(Bits expected, Bits actual) {
  // The first comparison is on bits, so +0 against -0 fails here although the two are equal as
  // numbers.
  if (expected == actual || (IsNan(expected) && IsNan(actual)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "x87 gives " << expected << ", soft gives " << actual;
}

// Indexed by the value of Op, so the order must follow the enumerators. PrintTo and OpName both
// depend on it.
constexpr const char* kOpNames[] = {"Add", "Subtract", "Multiply", "Divide"};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Op.
void PrintTo(Op op, std::ostream* os) { *os << kOpNames[static_cast<int>(op)]; }

// An x87 long double keeps its value in ten bytes, little-endian: eight of significand, then two
// of sign and exponent. Copying them in keeps every encoding as it is, NaN payloads and subnormals
// included. Bytes past the tenth are padding and carry no value.
long double LongDoubleOf(Bits b) {
  long double x = 0;
  std::memcpy(&x, &b.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &b.sign_exponent, 2);
  return x;
}

// The volatile operands and result make the processor do the operation at run time. Without them
// the compiler could fold it and the test would compare against the compiler's arithmetic, not the
// x87 unit's. The result also depends on the x87 mode, which main loads before the tests run.
Bits X87(Op op, Bits a, Bits b) {
  volatile long double x = LongDoubleOf(a);
  volatile long double y = LongDoubleOf(b);
  volatile long double r = 0;
  switch (op) {
    case Op::kAdd:
      r = x + y;
      break;
    case Op::kSubtract:
      r = x - y;
      break;
    case Op::kMultiply:
      r = x * y;
      break;
    case Op::kDivide:
      r = x / y;
      break;
  }
  return BitsOf(static_cast<long double>(r));
}

#endif

// The hand-worked cases run wherever the portable type builds; where the
// processor has x87 long double, it must agree with them as well.
TEST(SoftExtendedTest, EdgeCasesOfTheFormat) {
  for (const OpCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    // Stricter than SameResult: where a NaN is expected, the portable type must give exactly
    // kDefaultNan.
    EXPECT_EQ(Soft(c.op, c.a, c.b), c.expected);
#if defined(GLYPHMILL_HAVE_X87_LONG_DOUBLE)
    EXPECT_TRUE(SameResult(X87(c.op, c.a, c.b), c.expected));
#endif
  }
}

#if defined(GLYPHMILL_HAVE_X87_LONG_DOUBLE)

// Random canonical encodings, weighted towards the cases that need care:
// zeros, infinities, subnormals, and pairs close in exponent and significand
// (cancellation, ties).
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : rng_(seed) {}

  // Draws a class by percentage: 3 zeros, 2 infinities, 1 NaN, 10 subnormals and 84 normals. Of
  // the normals, 44 spread over the whole exponent range and the other 40 sit in the three
  // narrower bands below.
  Bits Any() {
    const std::uint16_t sign = (rng_() & 1) ? 0x8000 : 0;
    const auto kind = static_cast<unsigned>(rng_() % 100);
    if (kind < 3) return {sign, 0};
    if (kind < 5) return {static_cast<std::uint16_t>(sign | 0x7FFF), 0x8000000000000000};
    // The two top bits are forced on and the random bits fill the lower 62, so each NaN made here
    // is quiet.
    if (kind < 6)
      return {static_cast<std::uint16_t>(sign | 0x7FFF), 0xC000000000000000 | (rng_() >> 2)};
    // The last shift clears the integer bit, which an exponent field of 0 needs to mean a
    // subnormal. It is separate because the total can reach 64, and one shift by 64 is undefined
    // for a 64-bit value. The result may be 0, which is one more zero.
    if (kind < 16) return {sign, rng_() >> (rng_() % 64) >> 1};  // subnormal
    const std::uint64_t significand = Significand();
    std::uint16_t biased;
    if (kind < 60) {
      // Gives 1 to 0x7FFE, the exponent fields of normal numbers; 0 and 0x7FFF are left to the
      // branches above.
      biased = static_cast<std::uint16_t>(1 + rng_() % 0x7FFE);
    } else if (kind < 80) {
      biased = static_cast<std::uint16_t>(0x3FFF - 80 + rng_() % 160);  // ordinary magnitudes
    } else if (kind < 90) {
      biased = static_cast<std::uint16_t>(1 + rng_() % 130);  // near the subnormal range
    } else {
      biased = static_cast<std::uint16_t>(0x7FFE - rng_() % 130);  // near overflow
    }
    return {static_cast<std::uint16_t>(sign | biased), significand};
  }

  // A second operand related to `a` half of the time.
  Bits Partner(Bits a) {
    // Zeros, subnormals, infinities and NaNs have no normal exponent to stay near, so their
    // partner is drawn independently.
    if ((rng_() & 1) || (a.sign_exponent & 0x7FFF) == 0x7FFF || (a.sign_exponent & 0x7FFF) == 0) {
      return Any();
    }
    // The exponents differ by -70 to 70. The significand has 64 bits, so in a sum the smaller
    // operand may overlap the larger, reach only its rounding bits, or lie wholly below them.
    const int biased = (a.sign_exponent & 0x7FFF) + static_cast<int>(rng_() % 141) - 70;
    if (biased < 1 || biased > 0x7FFE) return Any();
    std::uint64_t significand = Significand();
    if (rng_() % 3 == 0) {
      // Moves the significand by -2 to 2 units, and the sum may wrap. From 0xFFFFFFFFFFFFFFFF,
      // adding 2 gives 1, which the next line turns into 0x8000000000000001. Without the integer
      // bit, a normal exponent would make an encoding that x87 rejects as invalid.
      significand = a.significand + (rng_() % 5) - 2;  // nearly equal: cancellation
      significand |= 0x8000000000000000;
    }
    const std::uint16_t sign = (rng_() & 1) ? 0x8000 : 0;
    return {static_cast<std::uint16_t>(sign | biased), significand};
  }

 private:
  // Sets the integer bit that a normal number needs. The mask clears 0 to 63 low bits and always
  // keeps bit 63, so the shortest significand is 0x8000000000000000, a power of two.
  std::uint64_t Significand() {
    std::uint64_t s = rng_() | 0x8000000000000000;
    // Short significands give exact results and ties more often.
    if (rng_() % 4 == 0) s &= ~std::uint64_t{0} << (rng_() % 64);
    return s;
  }
  std::mt19937_64 rng_;
};

class SoftExtendedDifferential : public ::testing::TestWithParam<Op> {};

TEST_P(SoftExtendedDifferential, AgreesWithX87OnRandomOperands) {
  // Each operation has its own fixed seed, so a failure repeats on the next run with the same
  // operands.
  OperandSource source(0x5EED0000 + static_cast<unsigned>(GetParam()));
  for (long i = 0; i < GLYPHMILL_DIFFERENTIAL_OPERATIONS; ++i) {
    const Bits a = source.Any();
    const Bits b = source.Partner(a);
    ASSERT_TRUE(SameResult(X87(GetParam(), a, b), Soft(GetParam(), a, b)))
        << "operands " << a << " and " << b;
  }
}

std::string OpName(const ::testing::TestParamInfo<Op>& op) {
  return kOpNames[static_cast<int>(op.param)];
}

INSTANTIATE_TEST_SUITE_P(AllOperations, SoftExtendedDifferential,
                         ::testing::Values(Op::kAdd, Op::kSubtract, Op::kMultiply, Op::kDivide),
                         OpName);

TEST(SoftExtendedTest, ComparisonsAndConversionsAgreeWithX87) {
  OperandSource source(0xC0117);
  std::mt19937_64 rng(0xC0117);
  for (long i = 0; i < GLYPHMILL_DIFFERENTIAL_OPERATIONS / 4; ++i) {
    const Bits a = source.Any();
    const Bits b = source.Partner(a);
    const long double x = LongDoubleOf(a), y = LongDoubleOf(b);
    const SoftExtended sx = SoftOf(a), sy = SoftOf(b);
    ASSERT_EQ(x < y, sx < sy) << a << " " << b;
    ASSERT_EQ(x == y, sx == sy) << a << " " << b;
    // Tested apart from < because of NaN: with a NaN operand all three comparisons are false, so
    // >= can't be written as the negation of <.
    ASSERT_EQ(x >= y, sx >= sy) << a << " " << b;
    ASSERT_TRUE(SameResult(a, BitsOf(static_cast<long double>(sx))));
    ASSERT_TRUE(SameResult(a, BitsOf(SoftExtended(x))));

    // The random shift gives integers of every length up to 64 bits; unshifted values would nearly
    // all be close to full length.
    const std::uint64_t u = rng() >> (rng() % 64);
    const auto s = static_cast<std::int64_t>(rng());
    ASSERT_EQ(BitsOf(static_cast<long double>(u)), BitsOf(SoftExtended(u)));
    ASSERT_EQ(BitsOf(static_cast<long double>(s)), BitsOf(SoftExtended(s)));
    double d = 0;
    const std::uint64_t d_bits = rng();
    std::memcpy(&d, &d_bits, sizeof d);
    // Random bits also form infinities, subnormals and NaNs. Converting a signaling NaN quiets it,
    // so SameResult, which takes any NaN for another, is used here.
    ASSERT_TRUE(SameResult(BitsOf(static_cast<long double>(d)), BitsOf(SoftExtended(d))));
    // Truncation toward zero where the value fits.
    const long double v = static_cast<long double>(s) / 1024.0L;
    // Dividing by 1024 bounds the value by 2^53, so it fits, and leaves up to ten fraction bits to
    // drop. For s = -1536 the value is -1.5 and both sides must give -1, not -2.
    ASSERT_EQ(static_cast<std::int64_t>(v), static_cast<std::int64_t>(SoftExtended(v))) << s;
  }
}

TEST(SoftExtendedTest, ConstantsConvertAtCompileTime) {
  static constexpr SoftExtended kTenth = 0.1L;
  static constexpr SoftExtended kNegativeZeroValue = -0.0L;
  static constexpr SoftExtended kTiny = 0x1p-16445L;
  // 0.1 is 1.6 times 2^-4, and 0x3FFF - 4 is 0x3FFB. The significand's repeating C pattern is
  // rounded up in its last digit to D.
  static_assert(kTenth.Significand() == 0xCCCCCCCCCCCCCCCD && kTenth.SignExponent() == 0x3FFB);
  static_assert(kNegativeZeroValue.SignExponent() == 0x8000 && kNegativeZeroValue.IsZero());
  static_assert(kTiny.SignExponent() == 0 && kTiny.Significand() == 1);
  static_assert(SoftExtended(-1) < SoftExtended(0.5F) && SoftExtended(255U) == SoftExtended(255.0));
  static_assert(static_cast<unsigned>(SoftExtended(97.5)) == 97);
}

TEST(SoftExtendedTest, PowersOfTenAgreeWithX87ForEveryExponent) {
  // 10^4932 is the largest power of ten in the finite range of the format, so the last 18
  // exponents check what both types do beyond it.
  for (std::uint32_t m = 0; m <= 4950; ++m) {
    ASSERT_EQ(BitsOf(detail::PowerOfTen<long double>(m)),
              BitsOf(detail::PowerOfTen<SoftExtended>(m)))
        << "10^" << m;
  }
}

// Every k the reader can reach, with mantissas of every length up to 18
// digits, and the ones whose scaling rounds in the subnormal range.
TEST(SoftExtendedTest, DecimalScalingAgreesWithX87ForEveryExponent) {
  std::mt19937_64 rng(0xDEC1);
  std::vector<std::uint64_t> mantissas = {
      1, 9, 10, 97, 255, 999999999999999999, 123456789012345678};
  std::uint64_t limit = 10;
  for (int digits = 1; digits <= 18; ++digits, limit *= 10) {
    // Picks a number of exactly `digits` digits: for 3, limit is 1000 and the result is 100 + (0
    // to 899). The final limit, 10^19, still fits in 64 bits.
    for (int i = 0; i < 3; ++i) mantissas.push_back(limit / 10 + rng() % (limit - limit / 10));
  }
  long count = 0;
  for (std::int64_t k = -4950; k <= 4950; ++k) {
    for (const std::uint64_t mantissa : mantissas) {
      ASSERT_EQ(BitsOf(detail::ScaleByPowerOfTen<long double>(mantissa, k)),
                BitsOf(detail::ScaleByPowerOfTen<SoftExtended>(mantissa, k)))
          << mantissa << " 10^" << k;
      ++count;
    }
  }
  // 61 mantissas at 9901 exponents make 603961 comparisons; the count goes into the test report.
  RecordProperty("scalings_compared", std::to_string(count));
}

#else

// Keeps a visible skipped test in builds where the comparisons are compiled out, instead of a
// silent absence.
TEST(SoftExtendedTest, DifferentialNeedsX87) { GTEST_SKIP() << "long double is not x87 here"; }

#endif

}  // namespace
}  // namespace glyphmill
