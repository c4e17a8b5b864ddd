// A Decoder fed hand-written notation in pieces gives what the whole input
// gives, the text and any refusal alike, wherever the pieces are cut: inside
// blank runs, continuations, comments, literals and escapes, and in the fast
// paths that read long chains of plain codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "glyphmill/notations/decode.h"
#include "glyphmill/text_place.h"

namespace glyphmill::notations {
namespace {

struct Outcome {
  std::string text;
  bool refused = false;
  std::size_t offset = 0;
  TextPlace place;
  std::string message;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.text == b.text && a.refused == b.refused && a.offset == b.offset && a.place == b.place &&
         a.message == b.message;
}

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << (outcome.refused ? "refused at " + std::to_string(outcome.offset) + ": " + outcome.message
                          : "read " + std::to_string(outcome.text.size()) + " bytes");
}

// The text read before a refusal is part of the outcome: it must not depend
// on the cuts either.
Outcome InPieces(NotationId id, std::string_view input, const std::vector<std::size_t>& cuts) {
  Outcome outcome;
  Decoder decoder(id);
  try {
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
      decoder.Feed(input.substr(from, cut - from), outcome.text);
      from = cut;
    }
    decoder.Feed(input.substr(from), outcome.text);
    decoder.Finish(outcome.text);
  } catch (const DecodeError& error) {
    outcome.refused = true;
    outcome.offset = error.Offset();
    outcome.place = error.Place();
    outcome.message = error.what();
  }
  return outcome;
}

Outcome Whole(NotationId id, std::string_view input) { return InPieces(id, input, {}); }

// "Chr(97) & Chr(98) ..." with runs of blanks between the parts: long enough
// for the fast path, with blanks where it hands over to the general steps.
std::string VbChainWithBlanks(std::size_t codes, std::mt19937& random) {
  std::string chain;
  for (std::size_t i = 0; i < codes; ++i) {
    if (i > 0) {
      chain += std::string(random() % 4 == 0 ? random() % 90 + 2 : 1, ' ');
      chain += "&";
      chain += std::string(random() % 5 == 0 ? random() % 70 + 2 : 1, ' ');
    }
    chain += "Chr(" + std::to_string(97 + i % 26) + ")";
  }
  return chain;
}

struct CutRow {
  const char* name;
  NotationId id;
  std::string input;
};

// `count` codes of one, two and three digits, each after `before` and
// before `after` (the first without `before`): "Chr(0) & Chr(37) & ...".
// Long enough for the readers' path of long runs.
std::string PlainRun(std::string_view before, std::string_view after, int count,
                     std::string_view first_before = "", int top = 256) {
  std::string run;
  for (int i = 0; i < count; ++i) {
    run += i == 0 ? first_before : before;
    run += std::to_string(i * 37 % top);
    run += after;
  }
  return run;
}

std::vector<CutRow> LongRunRows() {
  const std::string list = PlainRun(", ", "", 150);
  const std::string vb = PlainRun(" & Chr(", ")", 100, "Chr(");
  return {
      {"decimal run, a code above 255", NotationId::kDecimal, list + ", 256, " + list},
      {"decimal run, four digits", NotationId::kDecimal, list + ", 1000, " + list},
      {"decimal run, a 0 first", NotationId::kDecimal, list + ", 07, 0, " + list},
      {"decimal run, signed and hex", NotationId::kDecimal, list + ", -5, +5, 0x41, " + list},
      {"decimal run, other blanks", NotationId::kDecimal,
       list + ",  5,6 ,7,\t8 , 9" + list.substr(3)},
      {"decimal run, CR LF", NotationId::kDecimal, list + ",\r\n" + list + "\r\n"},
      {"c run, comment and continuation", NotationId::kC,
       "{" + list + ", /* c */ 1, \\\n 2, " + list + "}"},
      {"c run, a negative char", NotationId::kC, "{" + list + ", -1, " + list + "}"},
      {"python run, comment line", NotationId::kPython,
       "bytes([" + list + ", # c\n 3, " + list + "])"},
      {"python run, a code above 255", NotationId::kPython,
       "bytes([" + list + ", 300, " + list + "])"},
      {"csharp ascii run, a code above 127", NotationId::kCsharp,
       "Encoding.ASCII.GetString(new byte[] {" + PlainRun(", ", "", 150, "", 128) + ", 128})"},
      {"vb run, continuation and a 0 first", NotationId::kVb,
       vb + " & _\r\n Chr(5) & Chr(07) & " + vb},
      {"vb run, a code above 255", NotationId::kVb, vb + " & Chr(256) & " + vb},
      {"vb run, other case and blanks", NotationId::kVb,
       vb + " & chr(5) & Chr( 6) &  Chr(7) & Chr(8 ) & " + vb},
      {"vb run, a variable", NotationId::kVb, vb + " & Chr(x) & " + vb},
      {"csharp cast run", NotationId::kCsharp,
       "\"\" + " + PlainRun(" + (char)", "", 100, "(char)") + " + (char)1000 + (char)65"},
  };
}

std::vector<CutRow> HandWrittenRows() {
  std::mt19937 random(7);
  std::string powershell;
  for (int i = 0; i < 30; ++i) {
    powershell += (i == 0 ? "\"\"" : "") + std::string(random() % 3 == 0 ? 40 : 1, ' ') + "+ " +
                  "[char]" + std::to_string(65 + i % 26);
  }
  std::string list = "String.fromCharCode(104";
  for (int i = 0; i < 40; ++i) list += std::string(i % 7 == 0 ? 30 : 0, ' ') + ", 105";
  list += ")";
  return {
      {"vb chain with blank runs", NotationId::kVb, VbChainWithBlanks(60, random)},
      {"vb chain, blank run at the end", NotationId::kVb,
       "Chr(72) & Chr(105) & Chr(33)" + std::string(100, ' ') + "& Chr(33)"},
      {"vb continuations and statements", NotationId::kVb,
       "s = Chr(104) & _\r\n    \"i\" & vbCrLf\r\ns = s & Chr(&H21) & _\n Chr(33)"},
      {"vb refused after a long chain", NotationId::kVb,
       VbChainWithBlanks(20, random) + " & Chr(x)"},
      {"powershell chain with blank runs", NotationId::kPowershell, powershell},
      {"powershell backtick continuation", NotationId::kPowershell,
       "\"a`t\" + `\r\n [char]104 + 'it''s'"},
      {"js list with blank runs", NotationId::kJs, list},
      {"js escapes and statements", NotationId::kJs,
       "s = '\\x68\\u0069'; s += \"\\u{1F600}\" + String.fromCharCode(0xD83D, 0xDE00);"},
      {"js lone surrogate refused", NotationId::kJs, "String.fromCharCode(104, 105, 0xD83D) + 'x'"},
      {"python adjacent literals and calls", NotationId::kPython,
       "(b'\\x68' b\"i\"\n + bytes([0x21, 33,\n   10]))"},
      {"c array with continuation", NotationId::kC, "{104, \\\n  105,   33 ,\n 'a' - 64}"},
      {"csharp verbatim and casts", NotationId::kCsharp,
       "@\"C:\\x\"\"y\" + (char)104 + (char)(100 + 5)"},
      {"sql chain", NotationId::kSql, "CHAR(104)   +   'i'   + CHAR(33) + N'x'"},
      {"html entities and text", NotationId::kHtml, "a&#98;   &#x63;&amp;&lt;\r\nz&#128512;"},
      {"decimal list with blanks", NotationId::kDecimal, " 104,105 ,\n33 ,   10,13"},
      {"hex pairs and prefixes", NotationId::kHex, "68 69,0x21\\x0a 0D0A"},
      {"hex odd digit refused", NotationId::kHex, "68 69 6"},
      {"hex long run with other shapes", NotationId::kHex,
       "68 69 21 0a 0D 0A:41,42 6869 0x21 0X21 68 69 \\x21\\x0a68 69 21 0a 0x 1"},
      {"unclosed string refused", NotationId::kVb, "Chr(104) & \"abc"},
      {"refusal on a later line", NotationId::kVb,
       "s = \"\xE2\x82\xAC\" & _\r\n    Chr(104) & _\r\n  Chr(x)"},
      {"lone surrogate after blank lines", NotationId::kJs,
       "String.fromCharCode(0xD83D)\n\n\n" + std::string(200, ' ') + "+ 'x'"},
      // Openers and calls whose blanks run past the reader's lookahead.
      {"csharp opener with a long blank run", NotationId::kCsharp,
       "new string(new char[]" + std::string(100, '\t') + "{ (char)104, (char)105 })"},
      {"powershell call after blank lines in a cast", NotationId::kPowershell,
       "\"\" + [char] (1 + name" + std::string(100, '\n') + "(2))"},
      {"powershell chain of chars refused", NotationId::kPowershell,
       "[char]65 + [char]66 + [char]67" + std::string(80, ' ')},
      // Refused at the + before the second char, however much follows it.
      {"powershell char first in a group", NotationId::kPowershell,
       "\"\" + ([char]69 + [char]70 + [char]71" + std::string(100, ' ') + "+ [char]72)"},
      {"powershell blanks inside a cast", NotationId::kPowershell,
       "\"\" + [char" + std::string(90, '\t') + "]65 + [char" + std::string(70, ' ') + "]66"},
      {"powershell blanks inside a cast, refused", NotationId::kPowershell,
       "\"\" + [char" + std::string(94, '\t') + "]9999999h9a"},
      {"python blanks inside a call", NotationId::kPython,
       "chr" + std::string(80, ' ') + "(104) + chr(105)"},
      {"powershell -join then a char", NotationId::kPowershell,
       "[char[]](104, 105) -join '' + [char]65 + [char]66" + std::string(100, ' ') + "+ [char]67"},
  };
}

std::vector<CutRow> AllRows() {
  std::vector<CutRow> rows = HandWrittenRows();
  for (CutRow& row : LongRunRows()) rows.push_back(std::move(row));
  return rows;
}

TEST(ReaderCuts, EveryCutIntoTwoPiecesReadsAsTheWhole) {
  for (const CutRow& row : AllRows()) {
    SCOPED_TRACE(row.name);
    const Outcome whole = Whole(row.id, row.input);
    for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
      ASSERT_EQ(InPieces(row.id, row.input, {cut}), whole) << "cut at " << cut;
    }
  }
}

// Inside a long run, a refusal stands at the term that is refused.
TEST(ReaderCuts, LongRunsAreRefusedAtTheTerm) {
  const std::string list = PlainRun(", ", "", 150);
  const std::string vb = PlainRun(" & Chr(", ")", 100, "Chr(");
  const struct {
    NotationId id;
    std::string input;
    std::size_t offset;
  } rows[] = {
      {NotationId::kDecimal, list + ", 256, " + list, list.size() + 2},
      {NotationId::kPython, "bytes([" + list + ", 300, 1])", 7 + list.size() + 2},
      {NotationId::kCsharp,
       "Encoding.ASCII.GetString(new byte[] {" + PlainRun(", ", "", 150, "", 128) + ", 128})",
       37 + PlainRun(", ", "", 150, "", 128).size() + 2},
      {NotationId::kVb, vb + " & Chr(256) & " + vb, vb.size() + 7},
      {NotationId::kVb, vb + " & Chr(x) & " + vb, vb.size() + 7},
      // Lines and a character of two bytes before the run: the place counts
      // the run's columns after the last line feed.
      {NotationId::kDecimal, list + ",\r\n" + list + ", 256", 2 * list.size() + 5},
      {NotationId::kPython, "bytes([# \xC3\xA9\n" + list + ", 300])", 12 + list.size() + 2},
  };
  for (const auto& row : rows) {
    const Outcome whole = Whole(row.id, row.input);
    ASSERT_TRUE(whole.refused) << row.input.substr(0, 80);
    EXPECT_EQ(whole.offset, row.offset) << whole.message;
    EXPECT_EQ(whole.place, PlaceOf(row.input, whole.offset));
  }
}

// A refusal is placed by line and column of the whole input, whatever the
// cuts (the rows above check the cuts; these the place itself).
TEST(ReaderCuts, RefusalsArePlacedByLineAndColumn) {
  const struct {
    NotationId id;
    std::string input;
    TextPlace place;
  } rows[] = {
      {NotationId::kVb, "s = \"\xE2\x82\xAC\" & _\r\n    Chr(104) & _\r\n  Chr(x)", {3, 7}},
      {NotationId::kJs,
       "String.fromCharCode(0xD83D)\n\n\n" + std::string(200, ' ') + "+ 'x'",
       {1, 21}},
  };
  for (const auto& row : rows) {
    const Outcome whole = Whole(row.id, row.input);
    ASSERT_TRUE(whole.refused) << row.input;
    EXPECT_EQ(whole.place, row.place) << row.input << ": " << whole.message;
    EXPECT_EQ(whole.place, PlaceOf(row.input, whole.offset));
  }
}

TEST(ReaderCuts, RandomPiecesReadAsTheWhole) {
  std::mt19937 random(11);
  for (const CutRow& row : AllRows()) {
    SCOPED_TRACE(row.name);
    const Outcome whole = Whole(row.id, row.input);
    for (int trial = 0; trial < 200; ++trial) {
      std::vector<std::size_t> cuts;
      for (std::size_t at = random() % 9; at < row.input.size(); at += random() % 9 + 1) {
        cuts.push_back(at);
      }
      ASSERT_EQ(InPieces(row.id, row.input, cuts), whole) << "trial " << trial;
    }
  }
}

// The shapes that wrote text twice: the fast path read a run of codes, then
// the step paused on a blank run at the piece's end and was read again.
TEST(ReaderCuts, LongChainsReadOnceInThirtyTwoKibPieces) {
  std::mt19937 random(3);
  const std::string chain = VbChainWithBlanks(5000, random);
  const Outcome whole = Whole(NotationId::kVb, chain);
  ASSERT_FALSE(whole.refused) << whole.message;
  ASSERT_EQ(whole.text.size(), 5000U);
  for (const std::size_t piece : {std::size_t{32768}, std::size_t{4096}, std::size_t{97}}) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = piece; at < chain.size(); at += piece) cuts.push_back(at);
    EXPECT_EQ(InPieces(NotationId::kVb, chain, cuts), whole) << "pieces of " << piece;
  }
  // A blank run across the piece boundary.
  std::string across = "Chr(97)";
  while (across.size() < 32700) across += " & Chr(98)";
  across += std::string(200, ' ') + "& Chr(99)";
  const Outcome read = InPieces(NotationId::kVb, across, {32768});
  EXPECT_EQ(read, Whole(NotationId::kVb, across));
  EXPECT_EQ(read.text.size(),
            static_cast<std::size_t>(std::count(across.begin(), across.end(), 'C')));
}

}  // namespace
}  // namespace glyphmill::notations
