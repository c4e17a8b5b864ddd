// What the readers make of hand-written notation, and what they refuse.
#include <gtest/gtest.h>

#include <string>

#include "glyphmill/decode_codes.h"
#include "glyphmill/notations/decode.h"

namespace glyphmill::notations {
namespace {

struct ReadRow {
  const char* name;
  NotationId id;
  std::string_view input;
  std::string_view expected;
};

const ReadRow kReadRows[] = {
    // BASIC and VB: any case, $ and W/B forms, their numbers and operators.
    {"basic list in one call", NotationId::kBasic, "CHR$(72,105)", "Hi"},
    {"basic lower case", NotationId::kBasic, "chr$(72) + chr$(105)", "Hi"},
    {"basic &H", NotationId::kBasic, "CHR$(&H41)", "A"},
    {"vb names", NotationId::kVb, "Chr(104) & CHR$(105) & chrB(33) & ChrW$(8364)",
     "hi!\xE2\x82\xAC"},
    {"vb plus joins", NotationId::kVb, "Chr(104) + \"i\"", "hi"},
    {"vb continuation", NotationId::kVb, "Chr(104) & _\r\n   Chr(105)", "hi"},
    {"vb hex octal", NotationId::kVb, "Chr(&H68) & Chr(&O151)", "hi"},
    {"vb xor", NotationId::kVb, "Chr(&H64 Xor 12)", "h"},
    {"vb integer division", NotationId::kVb, "Chr(208 \\ 2)", "h"},
    {"vb exact division", NotationId::kVb, "Chr(208 / 2)", "h"},
    {"vb precedence", NotationId::kVb, "Chr(2 + 3 * 34)", "h"},
    {"vb power above minus", NotationId::kVb, "Chr(-2 ^ 2 + 108)", "h"},
    {"vb mod", NotationId::kVb, "Chr(1000 Mod 896)", "h"},
    {"vb not", NotationId::kVb, "Chr(Not -105)", "h"},
    {"vb long suffix", NotationId::kVb, "Chr(&H68&)", "h"},
    {"vb integer hex is negative", NotationId::kVb, "ChrW(&HFFFF) & ChrW(&H20AC)",
     "\xEF\xBF\xBF\xE2\x82\xAC"},
    {"vb surrogate pair", NotationId::kVb, "ChrW(&HD83D) & ChrW(&HDE00)", "\xF0\x9F\x98\x80"},
    {"vb fraction zero", NotationId::kVb, "Chr(104.0)", "h"},
    {"vb doubled quote", NotationId::kVb, "\"say \"\"hi\"\"\"", "say \"hi\""},
    {"vb constants", NotationId::kVb, "\"a\" & vbCrLf & vbTab", "a\r\n\t"},
    {"vb statements", NotationId::kVb, "s = Chr(104)\ns = s & Chr(105)", "hi"},
    // JavaScript
    {"js arithmetic", NotationId::kJs, "String.fromCharCode(0x30 + 56, 0b1101001)", "hi"},
    {"js octal and separators", NotationId::kJs, "String.fromCharCode(0o150, 1_05)", "hi"},
    {"js wraps to 16 bits", NotationId::kJs, "String.fromCharCode(65536 + 104)", "h"},
    {"js bitwise", NotationId::kJs, "String.fromCharCode(0x6f & ~7, 105 | 0)", "hi"},
    {"js shift", NotationId::kJs, "String.fromCharCode(13 << 3)", "h"},
    {"js escapes", NotationId::kJs, "'\\x68\\u0069' + \"\\u{1F600}\\n\"", "hi\xF0\x9F\x98\x80\n"},
    {"js pair in calls", NotationId::kJs,
     "String.fromCharCode(0xD83D) + String.fromCharCode(0xDE00)", "\xF0\x9F\x98\x80"},
    // Outside strict mode: \40 then "0", \0 then "8", \8 as "8" (node).
    {"js legacy octal runs", NotationId::kJs, "'\\400\\08\\8'",
     std::string_view(" 0\0"
                      "88",
                      5)},
    {"js template literal", NotationId::kJs, "`a\\x62\nc$`", "ab\nc$"},
    {"js code point call", NotationId::kJs, "String.fromCodePoint(128512)", "\xF0\x9F\x98\x80"},
    {"js statements", NotationId::kJs, "s = 'h'; s += String.fromCharCode(105);", "hi"},
    // Python
    {"python bytes list", NotationId::kPython, "bytes([104, 0x69])", "hi"},
    {"python adjacent", NotationId::kPython, "b'\\x68' b\"i\"", "hi"},
    {"python floor division", NotationId::kPython, "chr(-(-209 // 2))", "i"},
    {"python floor modulo", NotationId::kPython, "chr(-151 % 255)", "h"},
    {"python power", NotationId::kPython, "chr(-2**2 + 108)", "h"},
    {"python text escapes", NotationId::kPython, "'\\u20ac\\U0001F600\\150'",
     "\xE2\x82\xAC\xF0\x9F\x98\x80h"},
    {"python unknown escape kept", NotationId::kPython, "'\\q'", "\\q"},
    {"python parentheses", NotationId::kPython, "(chr(104) +\n chr(105))", "hi"},
    // C and C#
    {"c array", NotationId::kC, "{104, 0x69, 'a' - 64}", "hi!"},
    {"c negative char", NotationId::kC, "{-1}", "\xFF"},
    {"c greedy hex", NotationId::kC, "\"\\x68\" \"i\"", "hi"},
    {"c octal", NotationId::kC, "\"\\150\\151\"", "hi"},
    {"c suffix", NotationId::kC, "{104u, 105L}", "hi"},
    {"csharp array", NotationId::kCsharp, "new byte[]{ 104, 105 }", "hi"},
    {"csharp casts", NotationId::kCsharp, "\"\" + (char)104 + (char)(100 + 5)", "hi"},
    {"csharp verbatim", NotationId::kCsharp, "@\"a\\\"\"b\"", "a\\\"b"},
    {"csharp short hex", NotationId::kCsharp, "\"\\x68\\x0069\"", "hi"},
    // PowerShell
    {"powershell casts", NotationId::kPowershell, "\"\" + [char]104 + [CHAR]0x69", "hi"},
    {"powershell operators", NotationId::kPowershell, "\"\" + [char](0x64 -bxor 12)", "h"},
    {"powershell backtick", NotationId::kPowershell, "\"a`t`u{20AC}\" + 'it''s'",
     "a\t\xE2\x82\xAC"
     "it's"},
    {"powershell continuation", NotationId::kPowershell, "'' + [char]104 `\n + [char]105", "hi"},
    // SQL
    {"sql plus", NotationId::kSql, "CHAR(104) + 'i'", "hi"},
    {"sql pipes", NotationId::kSql, "chr(104) || CHR(105)", "hi"},
    {"sql nchar", NotationId::kSql, "NCHAR(8364) + N'x'",
     "\xE2\x82\xAC"
     "x"},
    {"sql integer division", NotationId::kSql, "CHAR(209 / 2)", "h"},
    {"sql-pipes reads both", NotationId::kSqlPipes, "CHAR(104) + CHR(105)", "hi"},
    // HTML, decimal, hex
    {"html", NotationId::kHtml, "a&#98;&#x63;&amp;&lt;\n", "abc&<\n"},
    {"html astral", NotationId::kHtml, "&#128512;", "\xF0\x9F\x98\x80"},
    {"decimal", NotationId::kDecimal, " 104,105 ,\n33 ", "hi!"},
    {"hex", NotationId::kHex, "68 69,0x21\\x0a 0D0A", "hi!\n\r\n"},
    // Long enough for pairs read four at a time, with other shapes among them.
    {"hex long", NotationId::kHex, "68 69 21 0a 0D 0A:41,42\t43\n44 45 46 47 48 49 4a 4B",
     "hi!\n\r\nABCDEFGHIJK"},
    {"hex long mixed", NotationId::kHex,
     "68 69 21 0a 6869 0x21 0X21 68 69 \\x21\\x0a68 69 21 0a  68", "hi!\nhi!!hi!\nhi!\nh"},
    {"empty", NotationId::kJs, "  ", ""},
};

TEST(Reader, ReadsHandWrittenVariants) {
  for (const ReadRow& row : kReadRows) {
    SCOPED_TRACE(row.name);
    std::string read;
    ASSERT_NO_THROW(read = Decode(row.input, row.id)) << row.input;
    EXPECT_EQ(read, row.expected);
  }
}

struct RefusalRow {
  const char* name;
  NotationId id;
  std::string_view input;
  std::size_t offset;
  std::string_view says;
};

const RefusalRow kRefusalRows[] = {
    {"variable", NotationId::kVb, "Chr(104) & Chr(x + 1)", 15,
     "\"x\" is a variable: only constant codes can be read"},
    {"call", NotationId::kVb, "Chr(Asc(\"h\"))", 4,
     "\"Asc(...)\" is a call: only constant codes can be read"},
    {"bare numbers", NotationId::kC, "65, 66", 0,
     "\"65\" stands alone: codes are read only inside the notation's own form"},
    {"variable term", NotationId::kJs, "String.fromCharCode(104) + name", 27,
     "\"name\" is a variable: only constant codes can be read"},
    {"inexact division", NotationId::kJs, "String.fromCharCode(209 / 2)", 24, "not a whole number"},
    {"fraction", NotationId::kVb, "Chr(104.5)", 4, "not a whole number"},
    {"python float", NotationId::kPython, "chr(104.0)", 4, "a float"},
    {"python true division", NotationId::kPython, "chr(208 / 2)", 8, "float"},
    {"vb chr range", NotationId::kVb, "Chr(256)", 4, "out of range 0..255"},
    {"python bytes range", NotationId::kPython, "bytes([104, 300])", 12, "out of range"},
    {"c greedy hex too large", NotationId::kC, "\"\\x68i\\x1234\"", 6, "out of range for a byte"},
    {"lone surrogate", NotationId::kJs, "String.fromCharCode(0xD83D, 104)", 20, "surrogate"},
    {"division by zero", NotationId::kC, "{1 / 0}", 3, "division by zero"},
    {"overflow", NotationId::kPython, "chr(2 ** 99)", 6, "too large"},
    {"unclosed call", NotationId::kVb, "Chr(104", 0, "not closed"},
    {"unclosed string", NotationId::kJs, "\"abc", 4, "not closed"},
    {"text after", NotationId::kJs, "String.fromCharCode(104).toUpperCase()", 24,
     "unexpected text"},
    {"missing term", NotationId::kVb, "Chr(104) &", 10, "missing after"},
    {"powershell expansion", NotationId::kPowershell, "\"a$name\"", 2, "inserts a variable"},
    {"js template insertion", NotationId::kJs, "`a${x}`", 2, "inserts a value"},
    {"python leading zero", NotationId::kPython, "chr(0150)", 4, "leading zero"},
    {"html bare ampersand", NotationId::kHtml, "a & b", 2, "write &amp;"},
    {"hex odd digits", NotationId::kHex, "68 6", 3, "two digits"},
    {"hex odd digits in a long run", NotationId::kHex, "68 69 21 0a 6 69 21 0a 68 69 21 0a", 13,
     "two digits"},
    {"hex prefix without its pair in a long run", NotationId::kHex,
     "68 69 21 0a 0x6 69 21 0a 68 69 21 0a", 15, "two digits"},
    {"decimal blanks", NotationId::kDecimal, "104 105", 4, "not an operator"},
    {"unknown escape in c", NotationId::kC, "\"\\q\"", 1, "not read"},
};

TEST(Reader, RefusesWithThePlaceAndTheReason) {
  for (const RefusalRow& row : kRefusalRows) {
    SCOPED_TRACE(row.name);
    try {
      const std::string read = Decode(row.input, row.id);
      ADD_FAILURE() << "read as " << read;
    } catch (const DecodeError& error) {
      EXPECT_EQ(error.Offset(), row.offset) << error.what();
      EXPECT_NE(std::string(error.what()).find(row.says), std::string::npos) << error.what();
    }
  }
}

TEST(Reader, ChrDollarIsDecodeCodes) {
  for (const std::string_view input : {"CHR$(72,105)", "CHR$(65) + CHR$(66)", "chr$(72, 105)",
                                       "CHR$(&H41)", "/etc/passwd", "CHR$(97, 98)"}) {
    EXPECT_EQ(Decode(input, NotationId::kChrDollar), DecodeCodes(input)) << input;
  }
}

// A refusal in a later piece leaves what earlier pieces gave as it was.
TEST(Reader, StreamingRefusalKeepsWhatWasRead) {
  Decoder decoder(NotationId::kVb);
  std::string out;
  decoder.Feed("Chr(104) & Chr(105) & ", out);
  decoder.Feed("Chr(y)", out);
  EXPECT_THROW(decoder.Finish(out), DecodeError);
  EXPECT_EQ(out, "hi");
}

// A piece that ends inside a line continuation is held back until the next
// one says whether the continuation is complete: cut anywhere, the reading is
// the whole text's.
TEST(Reader, ContinuationCutBetweenPiecesReadsAsWhole) {
  const struct {
    const char* name;
    NotationId id;
    std::string_view text;
    std::string expected;
  } rows[] = {
      {"powershell, nothing but a continuation", NotationId::kPowershell, "`\n", ""},
      {"powershell, continuation with CR", NotationId::kPowershell, "`\r\n", ""},
      {"powershell, before a term", NotationId::kPowershell, "\"\" + `\n[char]104", "h"},
      {"vb, before a term", NotationId::kVb, "Chr(104) & _\r\nChr(105)", "hi"},
      {"vb, after a term", NotationId::kVb, "Chr(104) _\n& Chr(105)", "hi"},
      {"c, after a term", NotationId::kC, "{104, \\\n105}", "hi"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(Decode(row.text, row.id), row.expected);
    for (std::size_t cut = 0; cut <= row.text.size(); ++cut) {
      Decoder decoder(row.id);
      std::string out;
      decoder.Feed(row.text.substr(0, cut), out);
      decoder.Feed(row.text.substr(cut), out);
      decoder.Finish(out);
      EXPECT_EQ(out, row.expected) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace glyphmill::notations
