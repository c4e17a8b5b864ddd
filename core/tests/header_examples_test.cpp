// Exactly the examples that the public headers give, so that their
// documentation cannot drift from the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"
#include "glyphmill/read_number.h"
#include "glyphmill/testing/real_bits.h"

namespace glyphmill {
namespace {

// Rows are compared by bits, so a plain 0 stands for +0 and a result of -0 would fail.
struct Example {
  std::string input;
  Real expected;
};

TEST(HeaderExamplesTest, ReadNumber) {
  const Example examples[] = {
      {"  42", 42},
      {"\t65", 65},
      {"\r65", 0},
      {"97.5", 97.5L},
      {"-7.5e1", -75},
      {"1D2", 100},
      {"+.5", 0.5L},
      {"12345678901234567890", 12345678901234567800.0L},
      {"1,000", 1},
      {"65)", 65},
      {"1e2e3", 100},
      {"1e+", 1},
      {"1E4932", 0x1p127L},
      {"-1E99999", -0x1p127L},
      {"1E-4933", 0},
      {"&h41", 65},
      {"&41", 33},
      {"&B101", 5},
      {"&H1G", 1},
      {"&HFFFF", -1},
      {"&HFFFF%", -1},
      {"&HFFFF&", 65535},
      {"&H0FFFF", 65535},
      {"&HFFFFFFFF&", -1},
      {"&HFFFFFFFF&&", 4294967295.0L},
      {"&HFFFFFFFFFFFFFFFF?", 0},
      {"&H10000000000000000", 0},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.input);
    EXPECT_REAL_BITS_EQ(e.expected, ReadNumber(e.input));
  }
}

TEST(HeaderExamplesTest, EncodeAndDecode) {
  EXPECT_EQ(EncodeText("abc"), "CHR$(97, 98, 99)");
  EXPECT_EQ(EncodeText(""), "");
  EXPECT_EQ(EncodeText("a\r\nb"), "CHR$(97, 13, 10, 98)");
  // Capital C, H and R, the dollar sign and parentheses drop out before a number is read, so 9C7
  // joins to 97, and &H41 becomes &41, octal for 33 or '!', while the small h of &h41 stays and
  // gives 65. The small letters of chr$ also stay, so that first field reads as 0 and is raised to
  // 9, a tab. A comma without a space does not part fields: 97,98,99 is one field whose number
  // ends at 97.
  const std::pair<std::string, std::string> decodes[] = {
      {"CHR$(97, 98, 99)", "abc"}, {"97, 98, 99", "abc"},      {"CHR$(97,98,99)", "a"},
      {"CHR$(9C7)", "a"},          {"chr$(97, 98)", "\tb"},    {"CHR$(97.5)", "b"},
      {"CHR$(300)", "\xFF"},       {"CHR$(7)", "\t"},          {"CHR$(&h41)", "A"},
      {"CHR$(&H41)", "!"},         {"CHR$(97, , 98)", "a\tb"}, {"CHR$()", ""},
  };
  for (const auto& [notation, text] : decodes) {
    SCOPED_TRACE(notation);
    EXPECT_EQ(DecodeCodes(notation), text);
  }
}

// Each piece's output on its own, as the streaming examples list them.
TEST(HeaderExamplesTest, Streaming) {
  TextEncoder encoder;
  std::vector<std::string> encoded;
  for (const char* piece : {"a", "", "\r\nb"}) {
    // emplace_back returns the new empty string, so each piece's output is kept apart; the empty
    // piece must add nothing, not even a separator.
    encoder.Feed(piece, encoded.emplace_back());
  }
  encoder.Finish(encoded.emplace_back());
  EXPECT_EQ(encoded, (std::vector<std::string>{"CHR$(97", "", ", 13, 10, 98", ")"}));

  CodeDecoder decoder;
  std::vector<std::string> decoded;
  // The second piece completes 97 and gives "a". After "8)" the 98 is still pending, since more
  // digits could follow, so "b" comes only from Finish.
  for (const char* piece : {"CHR$(9", "7, 9", "8)"}) {
    decoder.Feed(piece, decoded.emplace_back());
  }
  decoder.Finish(decoded.emplace_back());
  EXPECT_EQ(decoded, (std::vector<std::string>{"", "a", "", "b"}));

  // As new after Finish: the next text opens again, the next notation
  // starts with no field pending.
  std::string again;
  encoder.Feed("z", again);
  encoder.Finish(again);
  EXPECT_EQ(again, "CHR$(122)");
  // Feed and Finish append to the string, so the encoder's text has to be cleared first.
  again.clear();
  decoder.Feed("98", again);
  decoder.Finish(again);
  EXPECT_EQ(again, "b");
}

}  // namespace
}  // namespace glyphmill
