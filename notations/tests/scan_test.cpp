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
