// Exactly the examples that the public headers give, so that they cannot rot.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/encode.h"
#include "glyphmill/notations/scan.h"

namespace glyphmill::notations {
namespace {

struct DecodeExample {
  NotationId id;
  std::string_view input;
  std::string_view expected;  // empty with a refusal
  std::string_view refusal;
};

TEST(HeaderExamples, Decode) {
  const DecodeExample rows[] = {
      {NotationId::kVb, "Chr(104) & CHR$(105) & chrw(&H20AC)", "hi\xE2\x82\xAC", ""},
      {NotationId::kVb, "Chr(&H64 Xor 12)", "h", ""},
      {NotationId::kVb, "\"a\" & vbCrLf", "a\r\n", ""},
      {NotationId::kVb, "Chr(x)", "", "is a variable"},
      {NotationId::kJs, "String.fromCharCode(0x30 + 56, 105)", "hi", ""},
      {NotationId::kJs, "\"\\u{1F600}\"", "\xF0\x9F\x98\x80", ""},
      {NotationId::kPython, "bytes([104, 0x69])", "hi", ""},
      {NotationId::kPython, "b\"\\x68i\"", "hi", ""},
      {NotationId::kPython, "chr(104.0)", "", "a float"},
      {NotationId::kC, "{104, 105}", "hi", ""},
      {NotationId::kC, "\"\\x68\" \"i\"", "hi", ""},
      {NotationId::kC, "\"\\x1234\"", "", "out of range for a byte"},
      {NotationId::kSql, "CHAR(104) + 'i'", "hi", ""},
      {NotationId::kSql, "CHR(104) || CHR(105)", "hi", ""},
      {NotationId::kHtml, "a&#98;&amp;", "ab&", ""},
      {NotationId::kHtml, "&#106&#97", "ja", ""},
      {NotationId::kHtml, "&#00097;", "a", ""},
      {NotationId::kVb, "Chr(233 / 2)", "t", ""},
      {NotationId::kVb, "Chr(2^6)", "", "2^ reads as a typed number in VBA"},
      {NotationId::kJs, "String.fromCharCode.apply(null, [104, 105])", "hi", ""},
      {NotationId::kJs, "String[\"fromCharCode\"](104)", "h", ""},
      {NotationId::kJs, "\"\\127\"", "W", ""},
      {NotationId::kPython, "''.join(map(chr, [104, 105]))", "hi", ""},
      {NotationId::kPython, "bytes([104]).decode()", "h", ""},
      {NotationId::kPython, "bytes([104]) + 'i'", "", "bytes and text do not join"},
      {NotationId::kCsharp, "\"\" + (char)104 + (char)105", "hi", ""},
      {NotationId::kCsharp, "(char)104 + (char)105", "", "adds the codes"},
      {NotationId::kPowershell, "[char[]](105, 101, 120) -join ''", "iex", ""},
      {NotationId::kPowershell, "\"I$([char]69)X\"", "IEX", ""},
      {NotationId::kPowershell, "[string][char]73 + [char]69", "IE", ""},
      {NotationId::kPowershell, "[char]73 + [char]69", "", "adds the codes"},
      {NotationId::kSql, "CONCAT(CHAR(104, 105), '!')", "hi!", ""},
      {NotationId::kHex, "68 69", "hi", ""},
      {NotationId::kDecimal, "104, 105", "hi", ""},
  };
  for (const DecodeExample& row : rows) {
    SCOPED_TRACE(row.input);
    if (row.refusal.empty()) {
      EXPECT_EQ(Decode(row.input, row.id), row.expected);
      continue;
    }
    try {
      Decode(row.input, row.id);
      ADD_FAILURE() << "not refused";
    } catch (const DecodeError& error) {
      EXPECT_NE(std::string(error.what()).find(row.refusal), std::string::npos) << error.what();
    }
  }
}

TEST(HeaderExamples, Encode) {
  EncodeOptions vb;
  vb.notation = NotationId::kVb;
  EXPECT_EQ(Encode("ab\r\n", vb), "Chr(97) & Chr(98) & Chr(13) & Chr(10)");
  EncodeOptions js;
  js.notation = NotationId::kJs;
  EXPECT_EQ(Encode("a\xF0\x9F\x98\x80", js), "String.fromCharCode(97, 55357, 56832)");
  js.literals = true;
  EXPECT_EQ(Encode("ab\r\n", js), "\"ab\\r\\n\"");
  EncodeOptions c;
  c.notation = NotationId::kC;
  c.literals = true;
  EXPECT_EQ(Encode("\x01"
                   "2",
                   c),
            "\"\\0012\"");
  EXPECT_EQ(Encoder(vb).WholeLength("hi"), std::optional<std::size_t>(19));
  vb.literals = true;
  EXPECT_EQ(Encoder(vb).WholeLength("hi"), std::nullopt);
}

TEST(HeaderExamples, Scan) {
  const std::vector<FoundExpression> found =
      ScanText("x = Chr(104) & \"i\" & _\n    Chr(33)\ny = MyChr(104) & Chr(x)\n", "a.bas");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "hi!");
  const std::vector<FoundExpression> partial = ScanText("x = Chr(104) & Chr(x)\n", "a.bas");
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(partial[0].text, "h");
  EXPECT_TRUE(partial[0].partial);
  EXPECT_TRUE(ScanText("$x = [char]104 + [char]105\n", "a.ps1").empty());
  const struct {
    const char* name;
    std::string_view source;
    std::string_view text;  // empty: nothing found
    std::size_t column;
  } rows[] = {
      {"a.bas", "Chr(104) & \"i\" & _\n Chr(33)", "hi!", 1},
      {"a.bas", "x = \"ab\" & Chr(13)", "ab\r", 5},
      {"a.bas", "Debug.Print \"Use Chr(65) & Chr(66)\"", "", 0},
      {"a.js", "// String.fromCharCode(104, 105)", "", 0},
      {"a.html", "<p>&#72;&#105;</p>", "Hi", 4},
      {"a.bas", "MyChr(104), Chr(x)", "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    const std::vector<FoundExpression> scanned = ScanText(row.source, row.name);
    ASSERT_EQ(scanned.size(), row.text.empty() ? 0U : 1U);
    if (row.text.empty()) continue;
    EXPECT_EQ(scanned[0].text, row.text);
    EXPECT_EQ(scanned[0].line, 1U);
    EXPECT_EQ(scanned[0].column, row.column);
  }
}

TEST(HeaderExamples, Notable) {
  const struct {
    const char* name;
    std::string_view source;
    bool notable;
  } rows[] = {
      {"a.bas", "Chr(104) & Chr(105)", true},
      {"a.bas", "\"ab\" & Chr(13)", true},
      {"a.bas", "Chr(&H64 Xor 12)", true},
      {"a.html", "&#72;&#105;", true},
      {"a.html", "&#39;", false},
      {"a.html", "&#38;&#38;", false},
      {"a.py", "bytes([255])", false},
      {"a.bas", "Chr(34)", false},
      {"a.html", "&#160;&#160;", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    const std::vector<FoundExpression> found = ScanText(row.source, row.name);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(Notable(found[0]), row.notable);
  }
}

}  // namespace
}  // namespace glyphmill::notations
