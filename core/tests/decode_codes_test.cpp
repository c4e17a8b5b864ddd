/*
 * Checks the decoder from three sides: tables of notation with the text expected, round trips
 * through EncodeText, and decodes in pieces that must equal the decode in one go. The tables share
 * a single parameterized test body, so a new row needs no new code. The random tests seed their
 * generators with constants, so each run meets the same inputs and a failure repeats.
 */
#include "glyphmill/decode_codes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "glyphmill/encode_text.h"
#include "glyphmill/testing/decode_pieces.h"
#include "glyphmill/testing/escaped.h"

namespace glyphmill {
namespace {

struct DecodeCase {
  std::string notation;
  std::string expected;
};

// gtest finds this through the argument's namespace. The notation is escaped because some rows
// hold line breaks and tabs.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << testing::Quoted(c.notation); }

class DecodeCodesTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCodesTable, GivesTheText) {
  EXPECT_EQ(DecodeCodes(GetParam().notation), GetParam().expected);
}

// A field ends at a comma with its blank: without blanks, 97,98,99 is one field whose number stops
// at 97, hence "a". Lower-case chr stays in the field, which then has no number and gives code 9,
// a tab.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DecodeCodesTable,
    ::testing::Values(DecodeCase{"CHR$(97, 98, 99)", "abc"}, DecodeCase{"CHR$(72, 105)", "Hi"},
                      DecodeCase{"CHR$(97,98,99)", "a"}, DecodeCase{"chr$(97, 98, 99)", "\tbc"},
                      DecodeCase{"CHR$(7)", "\t"}, DecodeCase{"CHR$(300)", "\xFF"},
                      DecodeCase{"CHR$(97.5)", "b"}, DecodeCase{"CHR$(  97 ,  98 )", "ab"},
                      DecodeCase{"CHR$(97, , 98)", "a\tb"}, DecodeCase{"CHR$()", ""}));

// The capitals C, H and R and the signs $, ( and ) drop out before numbers are read, so digits on
// both sides join: 9C7 is 97, and CHR$(97)CHR$(98) is 9798, limited to 255. &H41 loses its H and
// reads as octal, 4 * 8 + 1 = 33, the '!'; &h41 keeps its prefix and is 65.
INSTANTIATE_TEST_SUITE_P(
    Removed, DecodeCodesTable,
    ::testing::Values(DecodeCase{"", ""}, DecodeCase{")(", ""}, DecodeCase{"   ", "\t"},
                      DecodeCase{"CHR$( )", "\t"}, DecodeCase{"Chr$(97, 98)", "\tb"},
                      DecodeCase{"CHR$(9C7)", "a"}, DecodeCase{"CHR$(97)CHR$(98)", "\xFF"},
                      DecodeCase{"CHR$(97), CHR$(98)", "ab"},
                      DecodeCase{"CHR$(97) + CHR$(98)", "a"}, DecodeCase{"97, 98, 99", "abc"},
                      DecodeCase{"9,C 8", "\t\t"},  // ", " forms only once C is gone
                      DecodeCase{"97,C 98", "ab"}, DecodeCase{"&H41", "!"}, DecodeCase{"&h41", "A"},
                      DecodeCase{"CHR$(1E2)", "d"}));

// Halves round to the even neighbour, then the result is limited to 9 to 255: 8.5 becomes 8 and is
// raised to 9, while 9.5 becomes 10. 4294967393 is 2^32 + 97, which would come out as "a" if it
// wrapped at 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Range, DecodeCodesTable,
    ::testing::Values(DecodeCase{"CHR$(0)", "\t"}, DecodeCase{"CHR$(-65)", "\t"},
                      DecodeCase{"CHR$(255)", "\xFF"}, DecodeCase{"CHR$(256)", "\xFF"},
                      DecodeCase{"CHR$(4294967393)", "\xFF"}, DecodeCase{"CHR$(1E20)", "\xFF"},
                      DecodeCase{"CHR$(-1E20)", "\t"}, DecodeCase{"CHR$(1E9999)", "\xFF"},
                      DecodeCase{"CHR$(-1E9999)", "\t"}, DecodeCase{"CHR$(98.5)", "b"},
                      DecodeCase{"CHR$(8.5)", "\t"}, DecodeCase{"CHR$(9.5)", "\n"},
                      DecodeCase{"CHR$(254.5)", "\xFE"}, DecodeCase{"CHR$(255.5)", "\xFF"},
                      DecodeCase{"CHR$(97.4)", "a"}, DecodeCase{"CHR$(97.6)", "b"},
                      DecodeCase{"CHR$(-0.5)", "\t"}, DecodeCase{"CHR$(&HFFFF)", "\t"},
                      DecodeCase{"CHR$(&hFF)", "\xFF"},
                      // Below 97.5 at 64-bit precision, but 97.5 itself at 53-bit precision.
                      DecodeCase{"CHR$(97.49999999999999999)", "a"}));

// A delimiter opens a field even with nothing after it: ", , " holds two delimiters and gives
// three tabs. A tab or line break after the comma does not complete a delimiter.
INSTANTIATE_TEST_SUITE_P(
    Fields, DecodeCodesTable,
    ::testing::Values(
        DecodeCase{"CHR$(97, )", "a\t"}, DecodeCase{", 97", "\ta"}, DecodeCase{", ", "\t\t"},
        DecodeCase{",", "\t"}, DecodeCase{",,", "\t"}, DecodeCase{", , ", "\t\t\t"},
        DecodeCase{"97,, 98", "ab"},  // the first comma is ordinary: fields "97," and "98"
        DecodeCase{"CHR$(97, 98,\r\n99)", "ab"}, DecodeCase{"CHR$(97, \r\n98)", "a\t"},
        DecodeCase{"CHR$(97)\r\nCHR$(98)", "a"}, DecodeCase{"97,  98", "ab"},
        DecodeCase{"1000, 2, 33", "\xFF\t!"}, DecodeCase{"007, 65", "\tA"},
        DecodeCase{"97, 98", "ab"}, DecodeCase{"97,\t98", "a"}));

TEST(DecodeCodesTest, EverySingleByteComesBack) {
  for (unsigned code = 0; code < 256; ++code) {
    const std::string text(1, static_cast<char>(code));
    const std::string expected(1, static_cast<char>(code < 9 ? 9 : code));
    EXPECT_EQ(DecodeCodes(EncodeText(text)), expected) << "byte " << code;
  }
}

TEST(DecodeCodesTest, RandomTextsComeBackWithLowBytesRaisedToTab) {
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 80, '\0');
    for (char& c : text) c = static_cast<char>(rng());
    std::string expected = text;
    for (char& c : expected) {
      if (static_cast<unsigned char>(c) < 9) c = '\t';
    }
    ASSERT_EQ(DecodeCodes(EncodeText(text)), expected);
  }
}

// Noise made of the characters that matter to the decoder, so that chunk
// boundaries fall inside delimiters, numbers, exponents and removed runs.
std::string RandomNotation(std::mt19937& rng) {
  static constexpr std::string_view kAlphabet = "0123456789, , , CHR$()&HhBO.eE+-%?\r\n\t x";
  std::string s(rng() % 40, '\0');
  for (char& c : s) c = kAlphabet[rng() % kAlphabet.size()];
  return s;
}

TEST(CodeDecoderTest, EverySplitPointGivesTheWholeResult) {
  std::mt19937 rng(7);
  for (int round = 0; round < 1500; ++round) {
    const std::string notation = RandomNotation(rng);
    const std::string whole = DecodeCodes(notation);
    // Both ends are included, so an empty first and an empty second piece occur too.
    for (std::size_t split = 0; split <= notation.size(); ++split) {
      ASSERT_EQ(testing::DecodeInTwoPieces(notation, split), whole)
          << testing::Quoted(notation) << " split at " << split;
    }
  }
}

TEST(CodeDecoderTest, ByteAtATimeGivesTheWholeResult) {
  std::mt19937 rng(8);
  for (int round = 0; round < 1500; ++round) {
    const std::string notation = RandomNotation(rng);
    ASSERT_EQ(testing::DecodeBytewise(notation), DecodeCodes(notation)) << '"' << notation << '"';
  }
}

TEST(CodeDecoderTest, OutputStaysWithinTheStatedBound) {
  std::mt19937 rng(9);
  for (int round = 0; round < 3000; ++round) {
    const std::string notation = RandomNotation(rng);
    CodeDecoder decoder;
    std::string out;
    decoder.Feed(notation, out);
    decoder.Finish(out);
    // Covers what Finish adds as well. Half the input length would not do as a bound: the four
    // bytes ", , " give three.
    ASSERT_LE(out.size(), CodeDecoder::MaxOutput(notation.size()));
  }
}

}  // namespace
}  // namespace glyphmill
