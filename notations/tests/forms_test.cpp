// Shapes that obfuscated sources use, each read through Decode (the whole
// input is the expression) and through ScanText (the expression inside a line
// of source): the two must agree. Expected texts are what the language itself
// makes of the expression: the JavaScript rows checked with node, the Python
// rows with python3, the others worked out by hand from the languages' rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/scan.h"

namespace glyphmill::notations {
namespace {

// A line of source around an expression, and the file name that tells its language.
struct Source {
  std::string_view file;
  std::string_view before;
  std::string_view after;
};

Source SourceFor(NotationId id) {
  switch (id) {
    case NotationId::kJs:
      return {"x.js", "x = ", ";\n"};
    case NotationId::kPython:
      return {"x.py", "x = ", "\n"};
    case NotationId::kPowershell:
      return {"x.ps1", "$x = ", "\n"};
    case NotationId::kSql:
      return {"x.sql", "SELECT ", ";\n"};
    case NotationId::kCsharp:
      return {"x.cs", "var x = ", ";\n"};
    case NotationId::kHtml:
      return {"x.html", "<p>", "</p>\n"};
    default:
      return {"x.bas", "x = ", "\n"};
  }
}

struct FormRow {
  const char* name;
  NotationId id;
  std::string_view input;
  std::string_view expected;
};

const FormRow kFormRows[] = {
    // JavaScript
    {"js apply", NotationId::kJs, "String.fromCharCode.apply(null, [104, 105])", "hi"},
    {"js apply with this argument", NotationId::kJs,
     "String.fromCharCode.apply(String, [104, 105])", "hi"},
    {"js template literal of escapes", NotationId::kJs, "`\\x2f\\x63`", "/c"},
    {"js spread", NotationId::kJs, "String.fromCharCode(...[104, 105])", "hi"},
    {"js bracket member", NotationId::kJs, "String[\"fromCharCode\"](104, 105)", "hi"},
    {"js bracket member, single quotes", NotationId::kJs, "String['fromCharCode'](104, 105)", "hi"},
    {"js comments between arguments", NotationId::kJs,
     "String.fromCharCode(0x41, // A, or )\n0x42 /* B, ) */)", "AB"},
    {"js hex escapes only", NotationId::kJs, "\"\\x68\\x69\"", "hi"},
    {"js braced escape only", NotationId::kJs, "\"\\u{1F4B3}\"", "\xF0\x9F\x92\xB3"},
    // Outside strict mode (a classic script) "\127" is a legacy octal escape.
    {"js legacy octal", NotationId::kJs, "\"\\127\\110\"", "WH"},
    // PowerShell
    {"powershell char array joined", NotationId::kPowershell, "[char[]](105, 101, 120) -join ''",
     "iex"},
    {"powershell unary join", NotationId::kPowershell, "-join [char[]](105, 101, 120)", "iex"},
    {"powershell parenthesized join", NotationId::kPowershell, "-join ([char[]](0x55, 0x70))",
     "Up"},
    {"powershell array literal joined", NotationId::kPowershell, "[char[]]@(0x70, 0x2e) -join \"\"",
     "p."},
    {"powershell string join", NotationId::kPowershell,
     "[string]::Join('', [char[]](82, 117, 110))", "Run"},
    {"powershell utf8 get string", NotationId::kPowershell,
     "[System.Text.Encoding]::UTF8.GetString([byte[]](0x43, 0x3a, 0x5c))", "C:\\"},
    {"powershell string new", NotationId::kPowershell, "[String]::new([char[]](105, 101, 120))",
     "iex"},
    {"powershell get string", NotationId::kPowershell,
     "[Text.Encoding]::ASCII.GetString([byte[]](105, 101, 120))", "iex"},
    {"powershell subexpression", NotationId::kPowershell, "\"I$([char]69)X\"", "IEX"},
    {"powershell string cast first", NotationId::kPowershell, "[string][char]73 + [char]69", "IE"},
    {"powershell string first", NotationId::kPowershell, "\"\" + [char]104 + [char]105", "hi"},
    // SQL
    {"mysql char of several codes", NotationId::kSql, "CHAR(104, 105)", "hi"},
    {"mysql concat", NotationId::kSql, "CONCAT(CHAR(113, 118), 'x', CHAR(106))", "qvxj"},
    {"mysql concat of one code", NotationId::kSql, "CONCAT(CHAR(60), 'svg', CHAR(62))", "<svg>"},
    // HTML, as a browser reads references
    {"html decimal without semicolons", NotationId::kHtml, "&#106&#97", "ja"},
    {"html hex without semicolons", NotationId::kHtml, "&#x6A&#x61", "ja"},
    {"html leading zeros", NotationId::kHtml, "&#0000000000097;", "a"},
    // Python
    {"python join map", NotationId::kPython, "''.join(map(chr, [104, 105]))", "hi"},
    {"python join generator", NotationId::kPython, "''.join(chr(c) for c in [104, 105])", "hi"},
    {"python join list comprehension", NotationId::kPython,
     "\"\".join([chr(n) for n in (104, 105)])", "hi"},
    {"python bytes literal decoded", NotationId::kPython, "b'\\x68\\x69'.decode()", "hi"},
    {"python bytes decoded", NotationId::kPython, "bytes([104, 105]).decode('utf-8')", "hi"},
    {"python decoded bytes plus text", NotationId::kPython, "bytes([104]).decode() + 'i'", "hi"},
    {"python bytes plus bytes", NotationId::kPython, "b'\\x68' + bytes([105])", "hi"},
    // C#
    {"csharp new string", NotationId::kCsharp, "new string(new char[] { (char)104, (char)105 })",
     "hi"},
    {"csharp ascii get string", NotationId::kCsharp,
     "Encoding.ASCII.GetString(new byte[] { 0x47, 0x45, 0x54 })", "GET"},
    {"csharp verbatim ending in a backslash", NotationId::kCsharp, "@\"C:\\x\\\" + (char)65",
     "C:\\x\\A"},
    {"csharp string first", NotationId::kCsharp, "\"\" + (char)104 + (char)105", "hi"},
    {"csharp char then text", NotationId::kCsharp, "(char)104 + \"i\"", "hi"},
    // VB: / gives a Double, which Chr rounds half to even as CLng does.
    {"vb whole quotient", NotationId::kVb, "Chr(232 / 2)", "t"},
    {"vb half rounds down to even", NotationId::kVb, "Chr(233 / 2)", "t"},
    {"vb half rounds up to even", NotationId::kVb, "Chr(235 / 2)", "v"},
};

TEST(Forms, DecodeAndScanReadTheSame) {
  for (const FormRow& row : kFormRows) {
    SCOPED_TRACE(row.name);
    std::string read;
    try {
      read = Decode(row.input, row.id);
    } catch (const DecodeError& error) {
      ADD_FAILURE() << "refused: " << error.what();
    }
    EXPECT_EQ(read, row.expected);
    const Source source = SourceFor(row.id);
    const std::string text =
        std::string(source.before) + std::string(row.input) + std::string(source.after);
    const std::vector<FoundExpression> found = ScanText(text, source.file);
    if (found.size() != 1) {
      ADD_FAILURE() << found.size() << " found in " << text;
      continue;
    }
    EXPECT_EQ(found[0].offset, source.before.size());
    EXPECT_EQ(found[0].end, source.before.size() + row.input.size());
    EXPECT_EQ(found[0].text, row.expected);
    EXPECT_FALSE(found[0].partial);
  }
}

// A decoder fed the input in two pieces, cut anywhere, gives what the whole gives.
TEST(Forms, CutAnywhereReadsAsWhole) {
  for (const FormRow& row : kFormRows) {
    SCOPED_TRACE(row.name);
    for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
      Decoder decoder(row.id);
      std::string out;
      try {
        decoder.Feed(row.input.substr(0, cut), out);
        decoder.Feed(row.input.substr(cut), out);
        decoder.Finish(out);
      } catch (const DecodeError& error) {
        ADD_FAILURE() << "cut at " << cut << ": " << error.what();
        break;
      }
      EXPECT_EQ(out, row.expected) << "cut at " << cut;
    }
  }
}

// A literal with any character that is no code escape is ordinary text: it
// decodes, and a scan does not report it.
TEST(Forms, LiteralWithPlainCharactersIsNotReported) {
  const struct {
    NotationId id;
    std::string_view input;
    std::string_view expected;
  } rows[] = {
      {NotationId::kJs, "\"caf\\u00e9\"", "caf\xC3\xA9"},
      {NotationId::kJs, "\"\\x41\\n\"", "A\n"},
      {NotationId::kPython, "'\\x41B'", "AB"},
      {NotationId::kCsharp, "\"a\\u0062\"", "ab"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(Decode(row.input, row.id), row.expected);
    const Source source = SourceFor(row.id);
    const std::string text =
        std::string(source.before) + std::string(row.input) + std::string(source.after);
    EXPECT_TRUE(ScanText(text, source.file).empty());
  }
}

struct RefusedRow {
  const char* name;
  NotationId id;
  std::string_view input;
  std::size_t offset;
  std::string_view says;
};

// Each of these is no string in its language, or not a constant one; a scan
// reports nothing of them.
const RefusedRow kRefusedRows[] = {
    // A char plus a char adds their codes: 104 + 105 is the number 209.
    {"powershell char plus char", NotationId::kPowershell, "[char]104 + [char]105", 10,
     "adds the codes"},
    {"csharp char plus char", NotationId::kCsharp, "(char)104 + (char)105", 10, "adds the codes"},
    // PowerShell adds to a char as to a number: "i" is no number, an error there.
    {"powershell char plus text", NotationId::kPowershell, "[char]104 + 'i'", 10,
     "a char first adds the codes"},
    // The fast path of the writers' chains adds them the same way, in the
    // same words as the general steps.
    {"powershell chain of chars", NotationId::kPowershell, "[char]104 + [char]105 + [char]106", 10,
     "a char first adds the codes"},
    {"csharp char sum then text", NotationId::kCsharp, "(char)104 + (char)105 + \"\"", 10,
     "a char plus a char"},
    // Python 3 joins no bytes with str: TypeError, and a SyntaxError for literals.
    {"python bytes plus text", NotationId::kPython, "bytes([104]) + 'i'", 13,
     "bytes and text do not join"},
    {"python adjacent bytes and text", NotationId::kPython, "b'h' 'i'", 5,
     "bytes and text do not join"},
    // Binary -join binds looser than +: the + would join to its separator.
    {"powershell binary join then plus", NotationId::kPowershell,
     "[char[]](105, 120) -join '' + 'x'", 28, "-join binds looser than +"},
    {"powershell plus then binary join", NotationId::kPowershell, "'x' + [char[]](105) -join ''", 6,
     "-join binds looser than +"},
    // 64-bit VBA reads 2^ as a LongLong literal, then finds a 6 it cannot place.
    {"vb typed power", NotationId::kVb, "Chr(2^6+33)", 4, "2^ reads as a typed number in VBA"},
    {"vb quotient used further", NotationId::kVb, "Chr(233 / 2 * 2)", 8, "not a whole number"},
};

TEST(Forms, RefusedWithTheReasonAndNotFound) {
  for (const RefusedRow& row : kRefusedRows) {
    SCOPED_TRACE(row.name);
    try {
      const std::string read = Decode(row.input, row.id);
      ADD_FAILURE() << "read as " << read;
    } catch (const DecodeError& error) {
      EXPECT_EQ(error.Offset(), row.offset) << error.what();
      EXPECT_NE(std::string(error.what()).find(row.says), std::string::npos) << error.what();
    }
    // In two pieces, cut anywhere, the same refusal at the same place.
    for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
      Decoder decoder(row.id);
      std::string out;
      try {
        decoder.Feed(row.input.substr(0, cut), out);
        decoder.Feed(row.input.substr(cut), out);
        decoder.Finish(out);
        ADD_FAILURE() << "cut at " << cut << ": read as " << out;
      } catch (const DecodeError& error) {
        EXPECT_EQ(error.Offset(), row.offset) << "cut at " << cut;
      }
    }
    const Source source = SourceFor(row.id);
    const std::string text =
        std::string(source.before) + std::string(row.input) + std::string(source.after);
    const std::vector<FoundExpression> found = ScanText(text, source.file);
    for (const FoundExpression& f : found) ADD_FAILURE() << "found " << f.text;
  }
}

struct PartialRow {
  const char* name;
  NotationId id;
  std::string_view input;
  std::size_t constant;  // bytes of the constant part
  std::string_view expected;
};

// An expression that goes on with something not constant: its constant part
// is reported, marked partial, in every language alike.
const PartialRow kPartialRows[] = {
    {"js", NotationId::kJs, "String.fromCharCode(118,97,114) + String.fromCharCode(k)", 31, "var"},
    {"python", NotationId::kPython, "bytes([118]) + bytes([k])", 12, "v"},
    {"vb", NotationId::kVb, "Chr(118) & Chr(k)", 8, "v"},
    {"powershell", NotationId::kPowershell, "\"\" + [char]118 + [char]$k", 14, "v"},
    {"sql", NotationId::kSql, "CHAR(118) + CHAR(@k)", 9, "v"},
    // The text is used further: the language computes "H", not "h".
    {"js method call", NotationId::kJs, "String.fromCharCode(104).toUpperCase()", 24, "h"},
    {"python index", NotationId::kPython, "chr(104)[0]", 8, "h"},
};

TEST(Forms, ConstantPartIsReportedAsPartial) {
  for (const PartialRow& row : kPartialRows) {
    SCOPED_TRACE(row.name);
    const Source source = SourceFor(row.id);
    const std::string text =
        std::string(source.before) + std::string(row.input) + std::string(source.after);
    const std::vector<FoundExpression> found = ScanText(text, source.file);
    if (found.size() != 1) {
      ADD_FAILURE() << found.size() << " found in " << text;
      continue;
    }
    EXPECT_EQ(found[0].offset, source.before.size());
    EXPECT_EQ(found[0].end, source.before.size() + row.constant);
    EXPECT_EQ(found[0].text, row.expected);
    EXPECT_TRUE(found[0].partial);
  }
}

// The analyst samples scanned in pieces of any size give what the whole gives:
// the readers' pauses inside every shape above, on real-looking sources.
TEST(Forms, AnalystSamplesInPiecesAsWhole) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GLYPHMILL_ANALYST_SAMPLES)) {
    const std::string name = entry.path().filename().string();
    if (name == "expected.tsv" || name == "README.md") continue;
    SCOPED_TRACE(name);
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string source = content.str();
    const std::vector<FoundExpression> whole = ScanText(source, name);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{63}}) {
      Scanner scanner(name);
      std::vector<FoundExpression> found;
      const auto report = [&found](const FoundExpression& f) { found.push_back(f); };
      for (std::size_t at = 0; at < source.size(); at += piece) {
        scanner.Feed(std::string_view(source).substr(at, piece), report);
      }
      scanner.Finish(report);
      ASSERT_EQ(found.size(), whole.size()) << "pieces of " << piece;
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].offset, whole[i].offset) << "pieces of " << piece;
        EXPECT_EQ(found[i].end, whole[i].end) << "pieces of " << piece;
        EXPECT_EQ(found[i].text, whole[i].text) << "pieces of " << piece;
        EXPECT_EQ(found[i].partial, whole[i].partial) << "pieces of " << piece;
      }
    }
  }
  EXPECT_GE(files, 19U);
}

}  // namespace
}  // namespace glyphmill::notations
