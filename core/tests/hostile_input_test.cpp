// Huge and hostile input: fields of millions of digits or zeros, exponents of
// millions of digits, texts of nothing but delimiters or removed characters,
// and every byte value where a number could start, continue or end. Their
// cost is linear; the benchmark hostile_input_bench shows it.
#include <gtest/gtest.h>

#include <string>

#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"
#include "glyphmill/read_number.h"
#include "glyphmill/testing/real_bits.h"

namespace glyphmill {
namespace {

constexpr std::size_t kMillions = 3'000'000;
const std::string kZeros(kMillions, '0');
const std::string kNines(kMillions, '9');

struct HugeField {
  const char* name;
  std::string field;
  Real value;
};

constexpr Real k2To127 = 0x1p127L;

TEST(HostileInputTest, HugeFieldsReadCorrectly) {
  const HugeField cases[] = {
      {"millions of digits overflow", "1" + kZeros, k2To127},
      {"millions of digits, negative", "-" + kNines, -k2To127},
      {"millions of leading zeros", kZeros + "65", 65},
      {"millions of zeros after the point", "0." + kZeros + "1", 0},
      {"leading zeros on both sides of the point",
       kZeros + "." + std::string(4000, '0') + "65E4002", 65},
      // Only the first 18 significant digits count: 975555555555555555 / 10^16.
      {"millions of digits after the point", "97." + std::string(kMillions, '5'),
       975555555555555555.0L / 1e16L},
      // The exponent is held at 9999 and cannot bring the value back down.
      {"millions of digits before a point", "25" + kZeros + "." + kNines + "E-3000000", k2To127},
      {"exponent of millions of nines", "1E" + kNines, k2To127},
      {"negative exponent of millions of nines", "1E-" + kNines, 0},
      {"exponent of millions of leading zeros", "1E" + kZeros + "2", 100},
      // The exponent is held at 9999, so it cannot make up for a position
      // of minus millions.
      {"held exponent against a far point", "." + kZeros + "65E" + std::to_string(kMillions + 2),
       0},
      {"millions of blanks first", std::string(kMillions, ' ') + "\t\n42", 42},
      {"prefixed with millions of zeros", "&h" + kZeros + "41", 65},
      {"prefixed with millions of digits", "&b" + std::string(kMillions, '1'), 0},
  };
  for (const HugeField& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_REAL_BITS_EQ(c.value, ReadNumber(c.field));
  }
}

TEST(HostileInputTest, HugeFieldsDecodeToOneByteEach) {
  const std::pair<std::string, std::string> cases[] = {
      {"CHR$(" + kZeros + "97, " + kNines + ", -" + kNines + ")", "a\xFF\t"},
      {"CHR$(1E" + kNines + ", 1E-" + kNines + ", 1E" + kZeros + "2)", "\xFF\td"},
      {"CHR$(97." + std::string(kMillions, '5') + ")", "b"},
  };
  for (const auto& [notation, text] : cases) EXPECT_EQ(DecodeCodes(notation), text);
}

TEST(HostileInputTest, OnlyDelimitersOrRemovedCharacters) {
  std::string delimiters;
  std::string removed;
  std::string removed_between_delimiters;
  for (std::size_t i = 0; i < kMillions / 6; ++i) {
    delimiters += ", ";
    removed += "CHR$()";
    removed_between_delimiters += ",C H";  // ", " once the C and H are gone
  }
  EXPECT_EQ(DecodeCodes(delimiters), std::string(kMillions / 6 + 1, '\t'));
  EXPECT_EQ(DecodeCodes(removed), "");
  EXPECT_EQ(DecodeCodes(removed_between_delimiters), std::string(kMillions / 6 + 1, '\t'));
  EXPECT_EQ(DecodeCodes(std::string(kMillions, ',')), "\t");
  EXPECT_EQ(DecodeCodes(std::string(kMillions, ' ')), "\t");
}

// Every byte value before, inside and after "65", worked out from the rules
// by hand: what each byte does to a number at those three places.
unsigned char ExpectedBefore(unsigned char b) {  // b + "65"
  if (b == 'C' || b == 'H' || b == 'R' || b == '$' || b == '(' || b == ')') return 'A';
  if (b == ' ' || b == '\t' || b == '\n' || b == '+') return 'A';  // passed over, or a sign
  if (b == '0') return 'A';                                        // 065
  if (b == '1') return 165;
  if (b >= '2' && b <= '9') return 255;
  if (b == '&') return '5';  // octal 65 = 53
  return 9;                  // -65, .65 (0.65 rounds to 1) and every other byte: below 9
}

unsigned char ExpectedInside(unsigned char b) {  // "6" + b + "5"
  if (b == 'C' || b == 'H' || b == 'R' || b == '$' || b == '(' || b == ')') return 'A';
  if (b >= '0' && b <= '9') return 255;                          // 605 .. 695
  if (b == 'E' || b == 'e' || b == 'D' || b == 'd') return 255;  // 6e5
  return 9;  // 6.5 rounds to 6; any other byte ends the number at 6
}

unsigned char ExpectedAfter(unsigned char b) {  // "65" + b
  if (b >= '0' && b <= '9') return 255;         // 650 .. 659
  return 'A';                                   // ends the number, or is removed
}

TEST(HostileInputTest, EveryByteValueBeforeInsideAndAfterANumber) {
  for (unsigned b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    EXPECT_EQ(DecodeCodes(std::string(1, c) + "65"),
              std::string(1, static_cast<char>(ExpectedBefore(static_cast<unsigned char>(b)))));
    EXPECT_EQ(DecodeCodes("6" + std::string(1, c) + "5"),
              std::string(1, static_cast<char>(ExpectedInside(static_cast<unsigned char>(b)))));
    EXPECT_EQ(DecodeCodes("65" + std::string(1, c)),
              std::string(1, static_cast<char>(ExpectedAfter(static_cast<unsigned char>(b)))));
  }
}

TEST(HostileInputTest, EveryByteValueSurvivesTheRoundTripInBulk) {
  std::string text;
  for (int repeat = 0; repeat < 4000; ++repeat) {
    for (unsigned b = 0; b < 256; ++b) text += static_cast<char>(b);
  }
  std::string expected = text;
  for (char& c : expected) {
    if (static_cast<unsigned char>(c) < 9) c = 9;
  }
  EXPECT_TRUE(DecodeCodes(EncodeText(text)) == expected);
}

}  // namespace
}  // namespace glyphmill
