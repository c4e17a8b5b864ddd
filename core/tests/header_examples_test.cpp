// Exactly the examples that the public headers give, so that their
// documentation cannot drift from the code.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/decode_codes.h"
#include "glyphmill/decode_fields.h"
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
      {"10E-4933", 0},
      {"1.5E-4932", 0},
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
  // "about 1E-4932": the stepwise power of ten leaves it near, not exact.
  EXPECT_NEAR(static_cast<double>(ReadNumber("1E-4932") * 1e4932L), 1.0, 1e-3);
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

TEST(HeaderExamplesTest, EncodeIntoCallerMemory) {
  TextEncoder encoder;
  char buffer[TextEncoder::MaxOutput(3)];
  char* end = encoder.Feed("abc", buffer);
  end = encoder.Finish(end);
  EXPECT_EQ(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), "CHR$(97, 98, 99)");
}

// The fields of FieldWalker's examples, each with its text kept.
class KeepFields final : public FieldSink {
 public:
  void OnField(const FieldReading& field) override {
    fields.push_back(field);
    texts.emplace_back(field.text);
  }
  void OnPlainFields(std::string_view /*codes*/) override {}
  std::vector<FieldReading> fields;
  std::vector<std::string> texts;
};

KeepFields WalkWhole(std::string_view notation) {
  KeepFields kept;
  FieldWalker walker(kept);
  walker.Feed(notation);
  walker.Finish();
  return kept;
}

TEST(HeaderExamplesTest, FieldWalker) {
  const KeepFields comma = WalkWhole("CHR$(72,105)");
  ASSERT_EQ(comma.fields.size(), 1U);
  EXPECT_EQ(comma.texts[0], "72,105");
  EXPECT_EQ(comma.fields[0].number_size, 2U);
  EXPECT_EQ(comma.fields[0].code, 'H');
  EXPECT_TRUE(comma.fields[0].has_ignored);
  EXPECT_EQ(comma.fields[0].ignored.offset, 7U);
  EXPECT_EQ(comma.fields[0].ignored.line, 1U);
  EXPECT_EQ(comma.fields[0].ignored.column, 8U);
  EXPECT_EQ(comma.fields[0].ignored_index, 2U);

  const KeepFields lower = WalkWhole("chr$(72, 105)");
  ASSERT_EQ(lower.fields.size(), 2U);
  EXPECT_EQ(lower.texts[0], "chr72");
  EXPECT_FALSE(lower.fields[0].has_number);
  EXPECT_EQ(lower.fields[0].code, 9);
  EXPECT_EQ(lower.texts[1], "105");
  EXPECT_EQ(lower.fields[1].code, 105);

  const KeepFields limited = WalkWhole("CHR$(300)");
  ASSERT_EQ(limited.fields.size(), 1U);
  EXPECT_EQ(limited.texts[0], "300");
  EXPECT_TRUE(limited.fields[0].limited);
  EXPECT_EQ(limited.fields[0].code, 255);
}

}  // namespace
}  // namespace glyphmill
