#include "glyphmill/decode_report.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "glyphmill/decode_codes.h"

namespace glyphmill {
namespace {

using Lines = std::vector<std::string>;

struct Row {
  const char* name;
  std::string input;
  Lines lines;  // at most three notes, command-line style
};

const Row kRows[] = {
    {"clean", "CHR$(72, 105)", {}},
    {"clean with blanks and a final line break", "CHR$(  97 ,  98 )\r\n", {}},
    {"nothing but removed characters", "CHR$()", {}},
    {"empty", "", {}},
    {"comma without its blank",
     "CHR$(72,105)",
     {"1:8: ignored after the number 72: \",105\"",
      "hint: put a blank after each comma: only \", \" separates two codes",
      "hint: this looks like the notation basic: try --notation basic"}},
    {"concatenated calls",
     "CHR$(65) + CHR$(66)",
     {"1:10: ignored after the number 65: \"+ 66\"",
      "hint: this looks like the notation basic: try --notation basic"}},
    {"two lines",
     "CHR$(72, 105)\nCHR$(33)\n",
     {"2:6: ignored after the number 105: \"33\\n\"",
      "hint: CHR$(...) on several lines reads as one field: write one CHR$(...) with \", \" "
      "between the codes"}},
    {"lower-case name",
     "chr$(72, 105)",
     {"1:1: no number in \"chr72\": gives 9 (TAB)",
      "hint: write CHR$ in capitals: only upper-case C, H and R are dropped",
      "hint: this looks like the notation basic: try --notation basic"}},
    {"mixed-case name",
     "Chr$(72, 105)",
     {"1:2: no number in \"hr72\": gives 9 (TAB)",
      "hint: write CHR$ in capitals: only upper-case C, H and R are dropped",
      "hint: this looks like the notation basic: try --notation basic"}},
    {"hexadecimal with a capital H",
     "CHR$(&H41)",
     {"hint: write &h for hexadecimal: the upper-case H of &H is dropped, which leaves an octal "
      "number",
      "hint: this looks like the notation basic: try --notation basic"}},
    {"hexadecimal with a small h", "CHR$(&h41)", {}},
    {"a password file",
     "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n",
     {"1:1: no number in \"root:x:0:0:root:...\": gives 9 (TAB)"}},
    {"limited",
     "CHR$(7, 300, -1E20)",
     {"1:6: 7 is limited to 9 (TAB)", "1:9: 300 is limited to 255",
      "1:14: -1E20 is limited to 9 (TAB)"}},
    {"empty fields and a count of the rest",
     "CHR$(97, , 98, , , )",
     {"1:10: empty field: gives 9 (TAB)", "1:16: empty field: gives 9 (TAB)",
      "1:18: empty field: gives 9 (TAB)", "and 1 more note"}},
    {"controls in a quote are escaped",
     "65\x01\"\\",
     {"1:3: ignored after the number 65: \"\\x01\\\"\\\\\""}},
    {"a line break after a delimiter",
     "CHR$(72,\r\n105)",
     {"1:8: ignored after the number 72: \",\\r\\n105\"",
      "hint: put a blank after each comma: only \", \" separates two codes",
      "hint: this looks like the notation basic: try --notation basic"}},
    {"vb calls",
     "Chr(72) & Chr(105)",
     {"1:2: no number in \"hr72 & hr105\": gives 9 (TAB)",
      "hint: write CHR$ in capitals: only upper-case C, H and R are dropped",
      "hint: this looks like the notation vb: try --notation vb"}},
    {"js call",
     "String.fromCharCode(72, 105)",
     {"1:1: no number in \"String.fromharod...\": gives 9 (TAB)",
      "hint: this looks like the notation js: try --notation js"}},
};

TEST(DecodeReportTest, SaysWhatTheDecodePassedOver) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecodeReport::LinesFor(row.input, 3, HintStyle::kCommandLine), row.lines);
  }
}

// The same lines whatever pieces the input arrives in: one byte at a time
// splits every pattern that the report looks for.
TEST(DecodeReportTest, GivesTheSameLinesForAnInputInPieces) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    DecodeReport report;
    for (const char c : row.input) report.Feed(std::string_view(&c, 1));
    report.Finish();
    EXPECT_EQ(report.Lines(3, HintStyle::kCommandLine), row.lines);
  }
}

TEST(DecodeReportTest, CountsNotesBeyondTheKeptOnes) {
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "7, ";
  input += "72";
  DecodeReport report;
  report.Feed(input);
  report.Finish();
  EXPECT_EQ(report.NoteCount(), 1000U);
  EXPECT_EQ(report.KeptNotes().size(), DecodeReport::kKeptNotes);
  EXPECT_EQ(
      report.Lines(2, HintStyle::kCommandLine),
      (Lines{"1:1: 7 is limited to 9 (TAB)", "1:4: 7 is limited to 9 (TAB)", "and 998 more notes",
             "hint: this looks like the notation decimal: try --notation decimal"}));
}

TEST(DecodeReportTest, SummarisesInOneLine) {
  const struct {
    const char* name;
    std::string input;
    std::string summary;
  } rows[] = {
      {"clean", "CHR$(72, 105)", ""},
      {"one note and a hint", "CHR$(72,105)",
       "1:8: ignored after the number 72: \",105\"; hint: put a blank after each comma: only "
       "\", \" separates two codes"},
      {"notes counted, notation named in words", "CHR$(1) + CHR$(2) + CHR$(3)",
       "1:6: 1 is limited to 9 (TAB) (and 1 more); hint: this looks like the notation basic"},
      {"a hint alone", "CHR$(&H41)",
       "hint: write &h for hexadecimal: the upper-case H of &H is dropped, which leaves an octal "
       "number"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecodeReport::SummaryFor(row.input), row.summary);
  }
}

}  // namespace
}  // namespace glyphmill
