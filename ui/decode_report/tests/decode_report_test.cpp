#include "glyphmill/decode_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"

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

// Everything a report says, for comparing two readings of one input.
struct Said {
  Lines lines;
  std::size_t notes = 0;
  bool operator==(const Said&) const = default;
};

Said SaidBy(const DecodeReport& report) {
  return {report.Lines(DecodeReport::kKeptNotes, HintStyle::kCommandLine), report.NoteCount()};
}

void PrintTo(const Said& said, std::ostream* os) {
  *os << said.notes << " notes: " << ::testing::PrintToString(said.lines);
}

// One byte at a time, the walker hands over every field by itself, as it
// did before it could pass runs in bulk (a short field needs five bytes in
// sight): the reference for the notes.
Said SaidBytewise(std::string_view input) {
  DecodeReport report;
  for (const char c : input) report.Feed(std::string_view(&c, 1));
  report.Finish();
  return SaidBy(report);
}

// Decoding with the report: CodeDecoder's bytes, and the notes that a
// reading field by field gives, for pieces of any size.
void ExpectDecodesAndSaysAsFieldByField(const std::string& input, std::mt19937& random) {
  DecodeReport report;
  std::string out = "kept ";
  std::string_view rest = input;
  while (!rest.empty()) {
    const std::size_t piece = std::min<std::size_t>(rest.size(), 1 + random() % 40000);
    report.Feed(rest.substr(0, piece), out);
    rest.remove_prefix(piece);
  }
  report.Finish(out);
  ASSERT_EQ(out, "kept " + DecodeCodes(input));
  EXPECT_EQ(SaidBy(report), SaidBytewise(input));
}

TEST(DecodeReportTest, DecodesAndSaysWhatAReadingFieldByFieldSays) {
  std::mt19937 random(5);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ExpectDecodesAndSaysAsFieldByField(row.input, random);
  }
  // Notation of random bytes, now and then with something odd: runs long
  // enough for the bulk path, with limited fields in them.
  const char* const odd[] = {"CHR$(&H41)", "chr$(", "72,105", "\n", "", "300", "1E3", "-1"};
  for (int round = 0; round < 12; ++round) {
    std::string bytes(20000 + random() % 30000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::string input = EncodeText(bytes);
    for (std::size_t at = random() % 20000; at < input.size(); at += 1 + random() % 20000) {
      input.insert(at, odd[random() % std::size(odd)]);
    }
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ExpectDecodesAndSaysAsFieldByField(input, random);
  }
  // Patterns of the hints on both sides of a run passed in bulk, which
  // holds neither: "chr" and "(" do not meet across it, nor "&" and "H".
  std::string fields;
  for (int i = 0; i < 40; ++i) fields += "72, ";
  std::string both = "CHR$(";
  both.append(fields).append("chr(").append(fields).append("&H41)");
  for (const std::string& input : {"chr" + fields + "(65)", "CHR$(7, &" + fields + "H41)", both}) {
    SCOPED_TRACE(input);
    ExpectDecodesAndSaysAsFieldByField(input, random);
  }
  // Limited fields past the kept notes, in a long clean run.
  std::string run;
  for (int i = 0; i < 3000; ++i) run += i % 7 == 0 ? "256, " : i % 5 == 0 ? "8, " : "65, ";
  ExpectDecodesAndSaysAsFieldByField(run + "65", random);
}

TEST(DecodeReportTest, DecodesInPiecesAndWhole) {
  DecodeReport pieces;
  std::string out;
  pieces.Feed("CHR$(72,105", out);
  pieces.Feed(")", out);
  pieces.Finish(out);
  EXPECT_EQ(out, "H");
  ASSERT_EQ(pieces.KeptNotes().size(), 1U);
  EXPECT_EQ(pieces.KeptNotes()[0].at.line, 1U);
  EXPECT_EQ(pieces.KeptNotes()[0].at.column, 8U);

  DecodeReport whole;
  EXPECT_EQ(whole.Decode("CHR$(7, 72, 105)"), "\tHi");
  EXPECT_EQ(whole.Summary(),
            "1:6: 7 is limited to 9 (TAB); hint: this looks like the notation basic");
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
