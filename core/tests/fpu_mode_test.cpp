// Conversions give the same bits whatever x87 mode the caller left, and
// leave that mode as they found it.
#include "glyphmill/fpu_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"
#include "glyphmill/decode_fields.h"
#include "glyphmill/read_number.h"
#include "glyphmill/testing/real_bits.h"

namespace glyphmill {
namespace {

struct CallerMode {
  const char* name;
  std::uint16_t control_word;
};

void PrintTo(const CallerMode& mode, std::ostream* os) { *os << mode.name; }

// The conversion word (0x133F) with one field changed: the precision control
// (bits 8-9) or the rounding control (bits 10-11).
constexpr CallerMode kCallerModes[] = {
    {"Precision53Bits", 0x123F},
    {"Precision24Bits", 0x103F},
    {"RoundTowardZero", 0x1F3F},
};

struct NumberRow {
  const char* field;
  Real expected;  // the compiler's correctly rounded literal
};

constexpr NumberRow kNumbers[] = {
    {"0.1", 0.1L},  // significand 0xCCCCCCCCCCCCCCCD: rounded up, so toward zero differs
    {"12345678901234567890", 12345678901234567800.0L},  // 18 digits, more than 53 bits
    {"9.49999999999999999", 9.49999999999999999L},
    {"-7.5e1", -75.0L},
    {"3.14159265358979323", 3.14159265358979323L},
    {"1e-20", 1e-20L},
};

class WrongCallerModeTest : public ::testing::TestWithParam<CallerMode> {
 protected:
  void SetUp() override {
#if defined(__i386__) || defined(__x86_64__)
    const std::uint16_t word = GetParam().control_word;
    __asm__ __volatile__("fldcw %0" : : "m"(word));
#else
    GTEST_SKIP() << "no x87 control word here";
#endif
  }
  void TearDown() override { SetConversionFpuMode(); }

  // Bit 6 is reserved and reads as 1 whatever was loaded.
  static void ExpectCallerModeKept(const char* after) {
    EXPECT_EQ(ReadFpuControlWord() | 0x40, GetParam().control_word | 0x40) << "after " << after;
  }
};

TEST_P(WrongCallerModeTest, ReadNumberGivesTheCorrectlyRoundedBits) {
  for (const NumberRow& row : kNumbers) {
    SCOPED_TRACE(row.field);
    const Real value = ReadNumber(row.field);
    ExpectCallerModeKept("ReadNumber");
    EXPECT_REAL_BITS_EQ(row.expected, value);
  }
}

TEST_P(WrongCallerModeTest, DecodingRoundsTheExactFraction) {
  // 9.49999999999999999 lies below 9.5 by less than 2^-53 of it: at 53-bit
  // or 24-bit precision value - 9 would round to 0.5 and the tie to 10.
  constexpr std::string_view kNotation = "CHR$(9.49999999999999999, 97.5, 98.5)";
  const std::string expected = "\tbb";

  EXPECT_EQ(DecodeCodes(kNotation), expected);
  ExpectCallerModeKept("DecodeCodes");

  std::string out;
  CodeDecoder decoder;
  decoder.Feed(kNotation.substr(0, 12), out);  // ends inside the first number
  ExpectCallerModeKept("Feed");
  decoder.Feed(kNotation.substr(12), out);
  decoder.Finish(out);
  ExpectCallerModeKept("Finish");
  EXPECT_EQ(out, expected);
}

TEST_P(WrongCallerModeTest, FieldWalkerGivesTheDecodersCodes) {
  class Codes final : public FieldSink {
   public:
    void OnField(const FieldReading& field) override { codes += static_cast<char>(field.code); }
    void OnPlainFields(std::string_view run) override { codes += run; }
    std::string codes;
  } sink;
  FieldWalker walker(sink);
  walker.Feed("CHR$(9.49999999999999999, 97.5, 98.5)");
  ExpectCallerModeKept("Feed");
  walker.Finish();
  ExpectCallerModeKept("Finish");
  EXPECT_EQ(sink.codes, "\tbb");
}

INSTANTIATE_TEST_SUITE_P(CallerModes, WrongCallerModeTest, ::testing::ValuesIn(kCallerModes),
                         [](const ::testing::TestParamInfo<CallerMode>& mode) {
                           return std::string(mode.param.name);
                         });

}  // namespace
}  // namespace glyphmill
