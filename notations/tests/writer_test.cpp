// What each writer writes, worked out by hand, and the options it refuses.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "glyphmill/encode_text.h"
#include "glyphmill/notations/encode.h"

namespace glyphmill::notations {
namespace {

struct WriterRow {
  const char* name;
  EncodeOptions options;
  std::string_view text;
  std::string_view expected;
};

EncodeOptions Opt(NotationId id, std::optional<Unit> unit = {}, bool literals = false,
                  std::size_t width = 0) {
  EncodeOptions options;
  options.notation = id;
  options.unit = unit;
  options.literals = literals;
  options.width = width;
  return options;
}

constexpr std::string_view kAbCrLf = "ab\r\n";

const WriterRow kWriterRows[] = {
    {"chr$", Opt(NotationId::kChrDollar), kAbCrLf, "CHR$(97, 98, 13, 10)"},
    {"basic", Opt(NotationId::kBasic), kAbCrLf, "CHR$(97) + CHR$(98) + CHR$(13) + CHR$(10)"},
    {"basic mixed", Opt(NotationId::kBasic, {}, true), kAbCrLf, "\"ab\" + CHR$(13) + CHR$(10)"},
    {"basic mixed quote", Opt(NotationId::kBasic, {}, true), "a\"b", "\"a\" + CHR$(34) + \"b\""},
    {"vb", Opt(NotationId::kVb), kAbCrLf, "Chr(97) & Chr(98) & Chr(13) & Chr(10)"},
    {"vb mixed", Opt(NotationId::kVb, {}, true), kAbCrLf, "\"ab\" & Chr(13) & Chr(10)"},
    {"vb mixed quote", Opt(NotationId::kVb, {}, true), "say \"hi\"", "\"say \"\"hi\"\"\""},
    {"vb utf16 astral", Opt(NotationId::kVb, Unit::kUtf16), "\xE2\x82\xAC\xF0\x9F\x98\x80",
     "ChrW(8364) & ChrW(55357) & ChrW(56832)"},
    {"vb bytes of UTF-8", Opt(NotationId::kVb), "\xC3\xA9", "Chr(195) & Chr(169)"},
    {"js", Opt(NotationId::kJs), kAbCrLf, "String.fromCharCode(97, 98, 13, 10)"},
    {"js mixed", Opt(NotationId::kJs, {}, true), kAbCrLf, "\"ab\\r\\n\""},
    {"js astral", Opt(NotationId::kJs), "\xF0\x9F\x98\x80", "String.fromCharCode(55357, 56832)"},
    {"js mixed astral", Opt(NotationId::kJs, {}, true), "\xF0\x9F\x98\x80", "\"\\ud83d\\ude00\""},
    {"python bytes", Opt(NotationId::kPython), kAbCrLf, "bytes([97, 98, 13, 10])"},
    {"python bytes mixed", Opt(NotationId::kPython, {}, true), kAbCrLf, "b\"ab\\r\\n\""},
    {"python text", Opt(NotationId::kPython, Unit::kCodePoints), "a\xC3\xA9", "chr(97) + chr(233)"},
    {"python text mixed", Opt(NotationId::kPython, Unit::kCodePoints, true),
     "a\xC3\xA9\xF0\x9F\x98\x80\x01", "\"a\\xe9\\U0001f600\\x01\""},
    {"c", Opt(NotationId::kC), kAbCrLf, "{97, 98, 13, 10}"},
    {"c mixed", Opt(NotationId::kC, {}, true), kAbCrLf, "\"ab\\r\\n\""},
    // Octal escapes are always three digits: a following digit cannot join them.
    {"c mixed digit after escape", Opt(NotationId::kC, {}, true),
     "\x01"
     "2",
     "\"\\0012\""},
    {"c mixed trigraph", Opt(NotationId::kC, {}, true), "?\?=", "\"\\?\\?=\""},
    {"csharp bytes", Opt(NotationId::kCsharp), kAbCrLf, "new byte[] { 97, 98, 13, 10 }"},
    {"csharp chars", Opt(NotationId::kCsharp, Unit::kUtf16), "ab", "\"\" + (char)97 + (char)98"},
    {"csharp mixed", Opt(NotationId::kCsharp, Unit::kUtf16, true),
     "ab\r\n\x01"
     "2",
     "\"ab\\r\\n\\u00012\""},
    {"powershell", Opt(NotationId::kPowershell), "ab", "\"\" + [char]97 + [char]98"},
    {"powershell mixed", Opt(NotationId::kPowershell, {}, true), "it's$x\r",
     "'it''s$x' + [char]13"},
    {"sql", Opt(NotationId::kSql), "ab", "CHAR(97) + CHAR(98)"},
    {"sql mixed", Opt(NotationId::kSql, {}, true), "O'k\n", "'O''k' + CHAR(10)"},
    {"sql-pipes", Opt(NotationId::kSqlPipes), "ab", "CHR(97) || CHR(98)"},
    {"html", Opt(NotationId::kHtml), kAbCrLf, "&#97;&#98;&#13;&#10;"},
    {"html mixed", Opt(NotationId::kHtml, {}, true), "a<b&c\n", "a&#60;b&#38;c&#10;"},
    {"decimal", Opt(NotationId::kDecimal), kAbCrLf, "97, 98, 13, 10"},
    {"hex", Opt(NotationId::kHex), kAbCrLf, "61 62 0d 0a"},
    {"vb empty", Opt(NotationId::kVb), "", "\"\""},
    {"python empty", Opt(NotationId::kPython), "", "bytes([])"},
    {"chr$ empty", Opt(NotationId::kChrDollar), "", ""},
    {"vb width", Opt(NotationId::kVb, {}, false, 20), "abc",
     "s = Chr(97) & _\n    Chr(98) & _\n    Chr(99)"},
    {"js width", Opt(NotationId::kJs, {}, false, 30), "abcdefgh",
     "String.fromCharCode(97, 98,\n    99, 100, 101, 102, 103,\n    104)"},
    {"python mixed width", Opt(NotationId::kPython, {}, true, 12), "abcdefghij",
     "(b\"abcdefgh\"\n    b\"ij\")"},
    {"c mixed width", Opt(NotationId::kC, {}, true, 10), "abcdefghij", "\"abcdefgh\"\n    \"ij\""},
};

TEST(Writer, WritesEachNotation) {
  for (const WriterRow& row : kWriterRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Encode(row.text, row.options), row.expected);
  }
}

TEST(Writer, ChrDollarIsEncodeText) {
  const std::string text("\x00\x09 abc\xFF\r\n", 9);
  EXPECT_EQ(Encode(text, Opt(NotationId::kChrDollar)), EncodeText(text));
}

// A VB statement holds at most 24 continuations: a long text goes on in
// statements that add to the one before.
TEST(Writer, VbWidthStartsNewStatementsBeforeTwentyFiveLines) {
  const std::string written = Encode(std::string(400, 'a'), Opt(NotationId::kVb, {}, false, 40));
  std::size_t continued = 0;
  std::size_t statements = 0;
  std::size_t start = 0;
  while (start <= written.size()) {
    std::size_t end = written.find('\n', start);
    if (end == std::string::npos) end = written.size();
    const std::string_view line = std::string_view(written).substr(start, end - start);
    if (line.starts_with("s = ")) {
      ++statements;
      continued = 0;
    }
    if (line.ends_with(" _")) {
      ++continued;
      EXPECT_LE(continued, 24u);
    }
    EXPECT_LE(line.size(), 40u);
    start = end + 1;
  }
  EXPECT_GE(statements, 2u);
  EXPECT_EQ(written.substr(0, 4), "s = ");
  EXPECT_NE(written.find("\ns = s & Chr(97)"), std::string::npos);
}

TEST(Writer, JsStartsANewCallBeforeEnginesArgumentLimits) {
  const std::string written = Encode(std::string(5000, 'a'), Opt(NotationId::kJs));
  EXPECT_NE(written.find(") + String.fromCharCode(97"), std::string::npos);
}

struct RefusalRow {
  const char* name;
  EncodeOptions options;
  std::string_view says;
};

const RefusalRow kRefusalRows[] = {
    {"chr$ width", Opt(NotationId::kChrDollar, {}, false, 40), "these have one: vb, js, python"},
    {"html width", Opt(NotationId::kHtml, {}, false, 40), "html has no form broken over lines"},
    {"basic width", Opt(NotationId::kBasic, {}, false, 40), "basic has no form"},
    {"hex literals", Opt(NotationId::kHex, {}, true), "hex has no string literals"},
    {"chr$ literals", Opt(NotationId::kChrDollar, {}, true), "these have: basic, vb"},
    {"js bytes", Opt(NotationId::kJs, Unit::kBytes),
     "js does not count in bytes; it counts in utf16"},
    {"csharp byte literals", Opt(NotationId::kCsharp, {}, true), "add --unit utf16"},
    {"vb too wide", Opt(NotationId::kVb, {}, false, 2000), "at most 1000"},
};

TEST(Writer, RefusesWhatANotationHasNoFormFor) {
  for (const RefusalRow& row : kRefusalRows) {
    SCOPED_TRACE(row.name);
    const std::string problem = CheckEncodeOptions(row.options);
    EXPECT_NE(problem.find(row.says), std::string::npos) << problem;
    EXPECT_THROW(Encoder{row.options}, std::invalid_argument);
  }
}

struct BadTextRow {
  const char* name;
  std::string_view text;
  std::size_t offset;
};

TEST(Writer, RefusesTextThatIsNotUtf8ForACharacterUnit) {
  const BadTextRow rows[] = {
      {"stray continuation byte", "ab\x80", 2},
      {"overlong", "\xC0\xAF", 0},
      {"surrogate", "x\xED\xA0\x80", 3},
      {"cut short",
       "a\xE2\x82"
       "b",
       3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 3},
  };
  for (const BadTextRow& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      Encode(row.text, Opt(NotationId::kJs));
      ADD_FAILURE() << "no refusal";
    } catch (const EncodeError& error) {
      EXPECT_EQ(error.Offset(), row.offset) << error.what();
    }
  }
  // Bytes notations take any bytes.
  EXPECT_EQ(Encode("\x80", Opt(NotationId::kVb)), "Chr(128)");
  EXPECT_THROW(Encode("a\xE2", Opt(NotationId::kJs)), EncodeError);
}

}  // namespace
}  // namespace glyphmill::notations
