// Expressions found in sample sources the project wrote: a VBA module, a
// VBScript, a JavaScript file, a PowerShell script and a SQL script, with
// expressions split over lines, mixed with literals, with arithmetic, and
// near-misses (Chr inside another name, a call with a variable).
#include "glyphmill/notations/scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glyphmill/notations/decode.h"
#include "glyphmill/text_place.h"

namespace glyphmill::notations {
namespace {

struct Expected {
  const char* file;
  std::size_t line;
  std::size_t column;
  NotationId notation;
  std::string_view text;
};

// Lines and columns counted by hand in the sample files.
const Expected kExpected[] = {
    {"module.bas", 6, 11, NotationId::kVb, "http://ex.com"},
    {"module.bas", 8, 13, NotationId::kVb, "cmd /c"},
    {"module.bas", 12, 9, NotationId::kVb, "hi\xE2\x82\xAC"},
    {"dropper.vbs", 2, 7, NotationId::kVb, "powershell"},
    {"dropper.vbs", 3, 13, NotationId::kVb, " -e"},
    {"page.js", 1, 11, NotationId::kJs, "http"},
    {"page.js", 2, 11, NotationId::kJs, "eval"},
    {"page.js", 7, 11, NotationId::kJs, "\xF0\x9F\x98\x80!"},
    // Lines 1 and 4 add chars, which PowerShell adds as numbers: no text.
    {"run.ps1", 2, 6, NotationId::kPowershell, "IEX"},
    {"load.sql", 1, 8, NotationId::kSql, "SELECT"},
    {"load.sql", 2, 6, NotationId::kSql, "DROP"},
    {"load.sql", 3, 8, NotationId::kSql, "hi"},
};

std::string Read(const std::string& name) {
  std::ifstream in(std::string(GLYPHMILL_SCAN_SAMPLES) + "/" + name, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(Scan, FindsTheSamplesExpressionsAndNothingElse) {
  for (const char* file : {"module.bas", "dropper.vbs", "page.js", "run.ps1", "load.sql"}) {
    SCOPED_TRACE(file);
    const std::string source = Read(file);
    ASSERT_FALSE(source.empty());
    std::vector<const Expected*> expected;
    for (const Expected& e : kExpected) {
      if (std::string_view(e.file) == file) expected.push_back(&e);
    }
    for (const std::string_view name : {std::string_view(file), std::string_view("sample.txt")}) {
      SCOPED_TRACE(name);  // by extension, and with every language tried
      const std::vector<FoundExpression> found = ScanText(source, name);
      ASSERT_EQ(found.size(), expected.size());
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].line, expected[i]->line);
        EXPECT_EQ(found[i].column, expected[i]->column);
        EXPECT_EQ(found[i].notation, expected[i]->notation);
        EXPECT_EQ(found[i].text, expected[i]->text);
      }
    }
  }
}

// A found expression's span read on its own gives the same text, and pieces
// of any size find what the whole finds.
TEST(Scan, PiecesFindWhatTheWholeFinds) {
  for (const char* file : {"module.bas", "page.js", "run.ps1"}) {
    SCOPED_TRACE(file);
    const std::string source = Read(file);
    const std::vector<FoundExpression> whole = ScanText(source, file);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{17}, std::size_t{100}}) {
      Scanner scanner(file);
      std::vector<FoundExpression> found;
      const auto report = [&found](const FoundExpression& f) { found.push_back(f); };
      for (std::size_t at = 0; at < source.size(); at += piece) {
        scanner.Feed(std::string_view(source).substr(at, piece), report);
      }
      scanner.Finish(report);
      ASSERT_EQ(found.size(), whole.size()) << piece;
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].offset, whole[i].offset);
        EXPECT_EQ(found[i].end, whole[i].end);
        EXPECT_EQ(found[i].text, whole[i].text);
      }
    }
  }
}

TEST(Scan, SourceWithoutExpressionsFindsNothing) {
  std::string source;
  for (int i = 0; i < 2000; ++i) source += "if (x[i] && f(y)) { z = Chr(n) & chrx(1); } // (a)\n";
  EXPECT_TRUE(ScanText(source).empty());
}

struct Found {
  std::size_t offset;
  std::string_view text;
};

struct LexicalCase {
  const char* name;
  std::string_view source;
  std::vector<Found> found;  // offsets counted by hand
};

// Code inside a string literal or a comment is text, in every language; a
// literal joined to a code begins the expression.
const LexicalCase kLexicalCases[] = {
    {"a.bas",
     "Debug.Print \"Use Chr(65) & Chr(66)\"\n"
     "' Chr(65) & Chr(66)\n"
     "Rem Chr(65) & Chr(66)\n"
     "x = \"ab\" & Chr(13)\n",
     {{82, "ab\r"}}},
    // A VB string ends on its line: the quote on line 1 does not hide line 2.
    {"a.bas", "s = \"open\ny = Chr(104) & Chr(105)\n", {{14, "hi"}}},
    {"a.bas", "s = \"\"\"\"\"\"\"\" Chr(104) & Chr(105)\n", {{13, "hi"}}},
    {"a.js",
     "var s = \"String.fromCharCode(104, 105)\"; // String.fromCharCode(104, 105)\n"
     "/* String.fromCharCode(104, 105) */ t = 'a\\'String.fromCharCode(104)';\n"
     "u = `String.fromCharCode(104) ${String.fromCharCode(104, 105)}`;\n"
     "v = \"a\" + \"b\" + String.fromCharCode(99);\n",
     {{177, "hi"}, {214, "abc"}}},
    // A regular expression holds no string; a division is no regular expression.
    {"a.js",
     "s = t.replace(/[\"/']/g, '') + String.fromCharCode(104, 105);\n"
     "x = a / 2 + \"b\" + String.fromCharCode(99); y = 'a' / 1;\n",
     {{30, "hi"}, {73, "bc"}}},
    {"a.py",
     "x = \"chr(104) + chr(105)\"  # chr(104) + chr(105)\n"
     "\"\"\"\nchr(104) + chr(105) \" ' \n\"\"\"\n"
     "y = rb'\\'chr(104)' + b\"ab\" + bytes([13, 10])\n",
     {{103, "ab\r\n"}}},
    {"a.ps1",
     "# [char]72 + [char]105\n"
     "<# [char]72 +\n[char]105 #>\n"
     "$s = @\"\n[char]72 + [char]105\n\"@\n"
     "$a = 'it''s [char]72' + [char]72 + [char]105\n",
     {{87, "it's [char]72Hi"}}},
    // Code inside $(...) of a double-quoted string is code; a ( in it nests.
    // PowerShell adds to a char first as to a number: neither sum is text.
    {"a.ps1", "$c = \"I$([char]69 + ('x')) [char]1\" + [char]72 + [char]105\n", {}},
    {"a.ps1",
     "$c = \"I$('' + [char]69) [char]1\" + '' + [char]72 + [char]105\n",
     {{9, "E"}, {35, "Hi"}}},
    {"a.sql",
     "-- CHAR(72) + CHAR(105)\n"
     "/* CHAR(72) + CHAR(105) */ SELECT 'CHAR(72)', N'x' + CHAR(72) + CHAR(105);\n",
     {{70, "xHi"}}},
    // A verbatim string may end in a backslash.
    {"a.cs",
     "var p = @\"C:\\x\\\" + (char)104 + \"i\"; // (char)104 + (char)105\n"
     "var q = \"\\\"(char)104\";\n",
     {{8, "C:\\x\\hi"}}},
    // Line breaks of two bytes: a line continued, a comment's end, a
    // literal over lines.
    {"a.bas", "x = \"ab\" & _\r\nChr(13)\r\n", {{4, "ab\r"}}},
    {"a.js", "// String.fromCharCode(1)\r\nx = String.fromCharCode(104, 105);\r\n", {{31, "hi"}}},
    {"a.py",
     "\"\"\"a\r\nchr(104) + chr(105)\r\n\"\"\"\r\ny = chr(104) + chr(105)\r\n",
     {{36, "hi"}}},
    {"a.html",
     "<p>&#72;&#105;</p><!-- &#72;&#105; -->\n"
     "<script type=\"text/javascript\">var a = String.fromCharCode(104, 105); "
     "// String.fromCharCode(1)\n</script><b>&#72;&#105;</b>\n",
     {{3, "Hi"}, {78, "hi"}, {147, "Hi"}}},
    // A run of escapes, each taken with the next byte: a literal of codes,
    // and a script's end right after an escape in its string.
    {"a.js", "x = \"\\x68\\x69\" + y;\n", {{4, "hi"}}},
    {"a.html", "<script>var s = 'a\\n</script><b>&#72;&#105;</b>\n", {{32, "Hi"}}},
};

std::vector<FoundExpression> ScanInPieces(std::string_view source, std::string_view name,
                                          std::size_t piece) {
  Scanner scanner(name);
  std::vector<FoundExpression> found;
  const auto report = [&found](const FoundExpression& f) { found.push_back(f); };
  for (std::size_t at = 0; at < source.size(); at += piece) {
    scanner.Feed(source.substr(at, piece), report);
  }
  scanner.Finish(report);
  return found;
}

TEST(Scan, CodeInStringsAndCommentsIsText) {
  for (const LexicalCase& c : kLexicalCases) {
    SCOPED_TRACE(std::string(c.name) + ": " + std::string(c.source));
    for (const std::size_t piece : {c.source.size(), std::size_t{1}, std::size_t{7}}) {
      const std::vector<FoundExpression> found = ScanInPieces(c.source, c.name, piece);
      ASSERT_EQ(found.size(), c.found.size()) << piece;
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].offset, c.found[i].offset);
        EXPECT_EQ(found[i].text, c.found[i].text);
      }
    }
  }
}

// The lexer's runs stop in 64-byte windows: shifted by every amount, each
// quote, comment marker, escape and < of the cases above lands at every
// place of a window and of a piece, and the same is found, as far along.
// Padded with a run of two-byte characters too, which take one column each.
TEST(Scan, CasesShiftedOverEveryPlaceOfAWindow) {
  for (const LexicalCase& c : kLexicalCases) {
    for (const std::string_view unit : {std::string_view(" "), std::string_view("\xC3\xA9")}) {
      for (std::size_t shift = 0; shift < 130; ++shift) {
        std::string source;
        for (std::size_t k = 0; k < shift; ++k) source += unit;
        source += c.source;
        SCOPED_TRACE(std::string(c.name) + " shifted " + std::to_string(shift) + ": " +
                     std::string(c.source));
        for (const std::size_t piece : {source.size(), std::size_t{64}, std::size_t{61}}) {
          const std::vector<FoundExpression> found = ScanInPieces(source, c.name, piece);
          ASSERT_EQ(found.size(), c.found.size()) << piece;
          for (std::size_t i = 0; i < found.size(); ++i) {
            const std::size_t offset = c.found[i].offset + shift * unit.size();
            EXPECT_EQ(found[i].offset, offset);
            EXPECT_EQ(found[i].text, c.found[i].text);
            const TextPlace at = PlaceOf(source, offset);
            EXPECT_EQ(found[i].line, at.line);
            EXPECT_EQ(found[i].column, at.column);
          }
        }
      }
    }
  }
}

// Without a known extension the file's own words choose its language, which
// wins a tie; every language's expressions are still found.
TEST(Scan, UnknownExtensionTakesTheFilesLanguage) {
  const struct {
    std::string_view source;
    NotationId notation;
    std::string_view text;
  } rows[] = {
      {"import os\n\ndef f():\n    # chr(1) + chr(2)\n    return chr(104) + chr(105)\n",
       NotationId::kPython, "hi"},
      {"#!/usr/bin/env python3\nx = chr(104) + chr(105)\n", NotationId::kPython, "hi"},
      {"Dim s As String\ns = Chr(104) + Chr(105) ' Chr(1) & Chr(2)\n", NotationId::kVb, "hi"},
      {"const s = String.fromCharCode(104, 105); // String.fromCharCode(1)\n", NotationId::kJs,
       "hi"},
      {"<!DOCTYPE html>\n<p>&#72;&#105;</p><script>x = String.fromCharCode(104, 105)</script>",
       NotationId::kHtml, "Hi"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    const std::vector<FoundExpression> found = ScanText(row.source, "notes.txt");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().notation, row.notation);
    EXPECT_EQ(found.front().text, row.text);
    const std::vector<FoundExpression> pieces = ScanInPieces(row.source, "notes.txt", 5);
    ASSERT_EQ(pieces.size(), found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(pieces[i].offset, found[i].offset);
      EXPECT_EQ(pieces[i].notation, found[i].notation);
    }
  }
  // One sign alone decides: a line ending in ':' before blanks and CR, a
  // name that a 64-byte block's end cuts, a '#' first on its line after
  // blanks; a '#' after code is no such sign, and vb wins the tie.
  const struct {
    std::string source;
    NotationId notation;
  } signs[] = {
      {"if x:  \r\n    s = chr(104) + chr(105)\n", NotationId::kPython},
      {std::string(61, ' ') + "lambda = chr(104) + chr(105)\n", NotationId::kPython},
      {" \t# x\ns = chr(104) + chr(105)\n", NotationId::kPython},
      {"s = chr(104) + chr(105) # x\n", NotationId::kVb},
  };
  for (const auto& row : signs) {
    SCOPED_TRACE(row.source);
    const std::vector<FoundExpression> found = ScanText(row.source, "notes.txt");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].notation, row.notation);
    EXPECT_EQ(found[0].text, "hi");
  }
  // The script of an HTML page is read as JavaScript.
  const std::vector<FoundExpression> page = ScanText(rows[4].source, "notes.txt");
  ASSERT_EQ(page.size(), 2U);
  EXPECT_EQ(page[1].notation, NotationId::kJs);
  EXPECT_EQ(page[1].text, "hi");
  // Outside its scripts such a page may still hold any language's code.
  const std::vector<FoundExpression> pre =
      ScanText("<html><pre>x = Chr(104) & Chr(105)</pre></html>", "notes.txt");
  ASSERT_EQ(pre.size(), 1U);
  EXPECT_EQ(pre[0].notation, NotationId::kVb);
  EXPECT_EQ(pre[0].text, "hi");
}

// What an analyst reads, and what ordinary code writes as one code.
TEST(Scan, NotableIsTextBuiltFromCodes) {
  const struct {
    const char* name;
    std::string_view source;
    bool notable;
  } rows[] = {
      {"a.bas", "x = Chr(104) & Chr(105)", true},
      {"a.bas", "x = \"say \" & Chr(34)", true},
      {"a.bas", "x = \"ab\" & Chr(13)", true},
      {"a.bas", "x = Chr(13) & Chr(10)", true},
      {"a.bas", "x = Chr(&H64 Xor 12)", true},
      {"a.bas", "x = Chr(34)", false},
      {"a.bas", "x = Chr(&H22)", false},
      {"a.ps1", "$x = [char](0x44 -bxor 1)", true},
      {"a.ps1", "$x = [char]27", false},
      {"a.js", "x = String.fromCharCode(104, 105)", true},
      {"a.js", "x = String.fromCharCode(0x20)", false},
      {"a.js", "x = String.fromCharCode(-1 >>> 16)", true},
      {"a.py", "x = bytes([255])", false},
      {"a.py", "x = chr(100 + 4)", true},
      {"a.html", "it&#39;s", false},
      {"a.html", "&#72;&#105;", true},
      {"a.html", "&#38;&#38;&#60;&#62;", false},
      {"a.html", "&#37;&#52;&#48;", false},
      // Escapes alone: letters hidden in them, not bytes or symbols.
      {"a.js", "x = \"\\x68\\x69\"", true},
      {"a.js", "x = 'sr' + \"\\x63\"", true},
      {"a.py", "x = b'\\x1f\\x8b'", false},
      {"a.py", "x = '\\u03c3\\u03c4'", false},
      {"a.py", "x = '\\ufeff'", false},
      {"a.ps1", "$x = \"I$([char]69)X\"", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    const std::vector<FoundExpression> found = ScanText(row.source, row.name);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(Notable(found[0]), row.notable);
  }
}

// Past kMaxExpression an expression is reported as far as it was read, cut;
// one that never closes costs no more than that, in pieces or whole.
TEST(Scan, ExpressionPastTheLimitIsCut) {
  std::string chain = "x = Chr(104)";
  while (chain.size() < kMaxExpression + 100) chain += " & Chr(105)";
  chain += "\ny = Chr(104) & Chr(105)\n";
  std::string list = "a = String.fromCharCode(104";
  while (list.size() < 2 * kMaxExpression) list += ", 105";
  const struct {
    const char* name;
    const std::string& source;
  } rows[] = {{"a.bas", chain}, {"a.js", list}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::size_t piece : {row.source.size(), std::size_t{65536}, std::size_t{1000}}) {
      const std::vector<FoundExpression> found = ScanInPieces(row.source, row.name, piece);
      ASSERT_GE(found.size(), 1U) << piece;
      EXPECT_TRUE(found[0].cut);
      EXPECT_TRUE(Notable(found[0]));
      EXPECT_EQ(found[0].offset, 4U);
      EXPECT_LE(found[0].end - found[0].offset, kMaxExpression);
      EXPECT_GT(found[0].end - found[0].offset, kMaxExpression - 64);
      EXPECT_EQ(found[0].text.substr(0, 3), "hii");
      EXPECT_EQ(found[0].text.size(), found[0].codes);
      if (row.source == chain) {
        // The chain goes on after the cut; the last line is whole.
        EXPECT_FALSE(found.back().cut);
        EXPECT_EQ(found.back().text, "hi");
        EXPECT_EQ(found.back().line, 2U);
      } else {
        EXPECT_EQ(found.size(), 1U);
      }
    }
  }
}

// A literal that never closes: the code before it is reported, cut, and
// printed by default; the scan holds no more than the limit of it.
TEST(Scan, UnclosedLiteralAfterACodeIsCut) {
  for (const char* name : {"a.ps1", "a.bas", "a.txt"}) {
    SCOPED_TRACE(name);
    std::string source =
        std::string_view(name) == "a.ps1" ? "$x = '' + [char]97 + 'b" : "x = Chr(97) & \"b";
    source.resize(3 * kMaxExpression, 'b');
    for (const std::size_t piece : {source.size(), std::size_t{4096}}) {
      const std::vector<FoundExpression> found = ScanInPieces(source, name, piece);
      ASSERT_EQ(found.size(), 1U);
      EXPECT_EQ(found[0].offset, std::string_view(name) == "a.ps1" ? 5U : 4U);
      EXPECT_TRUE(found[0].cut);
      EXPECT_TRUE(Notable(found[0]));
      EXPECT_EQ(found[0].text.substr(0, 3), "abb");
      EXPECT_LE(found[0].end - found[0].offset, kMaxExpression);
    }
  }
}

// Hostile bodies are refused without reading on: a cast of 200000 nested
// parentheses, a call that never closes, calls inside calls.
TEST(Scan, DeepOrUnclosedBodiesAreNoExpression) {
  const std::string deep = "$a = [char]" + std::string(200000, '(') + "72" +
                           std::string(200000, ')') + "\n$b = '' + [char]72 + [char]105\n";
  std::vector<FoundExpression> found = ScanText(deep, "a.ps1");
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].text, "Hi");
  std::string calls;
  for (int i = 0; i < 1000; ++i) calls += "Chr(Chr(";
  calls += "\nx = Chr(104) & Chr(105)\n";
  found = ScanText(calls, "a.bas");
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].text, "hi");
}

// Columns count characters, as editors do: "€" is one, a mark at the very
// start none; a finding's end is placed the same way.
TEST(Scan, ColumnsCountCharacters) {
  const struct {
    const char* name;
    std::string_view source;
    std::size_t column;
    std::size_t end_column;
  } rows[] = {
      {"after a literal of euro signs",
       "y = \"\xE2\x82\xAC\xE2\x82\xAC\" + z: w = Chr(72) & Chr(105)\n", 19, 37},
      {"after a byte order mark", "\xEF\xBB\xBFw = Chr(72) & Chr(105)\n", 5, 23},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<FoundExpression> found = ScanText(row.source, "a.vbs");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].text, "Hi");
    EXPECT_EQ(found[0].column, row.column);
    EXPECT_EQ(found[0].end_column, row.end_column);
  }
}

// A joining call that never closes is no expression; the codes inside it
// are, each placed where it starts, and each reads alone as it was found.
TEST(Scan, UnclosedJoiningCallLeavesItsCodes) {
  const std::string_view source = "SELECT CONCAT(CHAR(113,118)\xCE\xB6 x, CHAR(32)";
  const std::vector<FoundExpression> found = ScanText(source, "a.sql");
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].text, "qv");
  EXPECT_EQ(found[0].column, 15U);
  EXPECT_EQ(found[1].text, " ");
  for (const FoundExpression& f : found) {
    EXPECT_EQ(Decode(source.substr(f.offset, f.end - f.offset), f.notation), f.text);
  }
}

TEST(Scan, EscapeForLineKeepsOneLine) {
  const struct {
    std::string_view bytes;
    std::string_view line;
  } rows[] = {
      {"a\r\n\t\"\\", "a\\r\\n\\t\\\"\\\\"},
      {std::string_view("\x00\x1b\x7f", 3), "\\x00\\x1b\\x7f"},
      {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
      {"\xFF\xC3", "\\xff\\xc3"},
      {"\xC2\x85\xE2\x80\xA8", "\\u0085\\u2028"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
  };
  for (const auto& row : rows) EXPECT_EQ(EscapeForLine(row.bytes), row.line);
}

}  // namespace
}  // namespace glyphmill::notations
