// The scanner's vector loops against byte-by-byte answers, and the prefilter's
// promise: every opener a scan reads holds a code mark.
#include "scan_vector.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>

#include "language.h"
#include "scan_candidates.h"

namespace glyphmill::notations {
namespace {

TEST(FindCodeMark, HeaderExamplesAndEachMark) {
  constexpr std::size_t kNone = std::string_view::npos;
  struct Row {
    const char* text;
    std::size_t at;
  };
  const Row rows[] = {
      {"x = Chr(104)", 4},     {"print('\\x41')", 7}, {"def f(a): return a", kNone},
      {"CHAR(65)", 0},         {"nchar(65)", 1},      {"String.fromCharCode(1)", 11},
      {"fromCodePoint(1)", 4}, {"new byte[] {1}", 4}, {"&#72;", 0},
      {"new  [] {1}", 0},      {"new Foo()", kNone},  {"new   ", 0},
      {"\"\\u0041\"", 1},      {"\"`u{41}\"", 1},     {"'\\101'", 1},
      {"'\\8'", kNone},        {"codec", kNone},      {"ch", kNone},
      {"& #", kNone},          {"abyte", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FindCodeMark(row.text, 0), row.at);
  }
}

// The prefilter stops the lexer where no mark follows: an opener without one
// would be missed there.
TEST(FindCodeMark, EveryScannedOpenerHoldsOne) {
  for (const NotationId id : kScannedNotations) {
    for (const CodeConstruct& construct : LanguageOf(id).codes) {
      std::string opener(construct.opener);
      for (char& c : opener) {
        if (c == '?') c = 'i';
      }
      SCOPED_TRACE(opener);
      EXPECT_NE(FindCodeMark(opener, 0), std::string_view::npos);
    }
  }
}

// The marks as the header lists them, spelled out on lower-cased text.
bool OracleMarkAt(const std::string& text, std::size_t i) {
  std::string lower = text.substr(i);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* mark : {"chr", "char", "byte", "codep", "&#"}) {
    if (lower.starts_with(mark)) return true;
  }
  if (lower.size() >= 2 && (lower[0] == '\\' || lower[0] == '`') &&
      std::string_view("xu01234567").find(lower[1]) != std::string_view::npos) {
    return true;
  }
  if (!lower.starts_with("new")) return false;
  const std::size_t after = lower.find_first_not_of(" \t", 3);
  return after == std::string::npos || lower[after] == '[';
}

// Whatever the alignment and the mix of bytes, the vector search finds what
// the list of marks says.
TEST(FindCodeMark, MatchesTheListAtEveryStart) {
  std::mt19937 random(7);
  const std::string alphabet = "cChrRabByteEnNwodDpP&#\\`xXuU07[ \t;\n";
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 80, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const std::size_t from = text.empty() ? 0 : random() % (text.size() + 1);
    std::size_t expected = std::string_view::npos;
    for (std::size_t i = from; i < text.size() && expected == std::string_view::npos; ++i) {
      if (OracleMarkAt(text, i)) expected = i;
    }
    SCOPED_TRACE(text);
    EXPECT_EQ(FindCodeMark(text, from), expected);
  }
}

// Searched from the end, the last of the marks the list says: texts long
// enough for the vector blocks, whose marks lie anywhere, even in the first
// or last bytes.
TEST(FindLastCodeMark, MatchesTheListAtEveryStart) {
  EXPECT_EQ(FindLastCodeMark("Chr(104) & Chr(105)", 0), 11U);
  EXPECT_EQ(FindLastCodeMark("Chr(104) & Chr(105)", 12), std::string_view::npos);
  std::mt19937 random(11);
  const std::string alphabet = "cChrRabByteEnNwodDpP&#\\`xXuU07[ \t;\n";
  for (int round = 0; round < 5000; ++round) {
    // Mostly blanks, so that a block often holds no mark.
    std::string text(random() % 120, ' ');
    for (char& c : text) {
      if (random() % 4 == 0) c = alphabet[random() % alphabet.size()];
    }
    const std::size_t from = text.empty() ? 0 : random() % (text.size() + 1);
    std::size_t expected = std::string_view::npos;
    for (std::size_t i = from; i < text.size(); ++i) {
      if (OracleMarkAt(text, i)) expected = i;
    }
    SCOPED_TRACE(text);
    EXPECT_EQ(FindLastCodeMark(text, from), expected);
  }
}

// One mark or two in a long text, at every place: the first and the last
// found across the edges of the 16- and 32-byte blocks and the bytes looked
// at one by one at either end; in blanks, and among near misses that pass
// the vector test and fail the byte test ("cha" without its r).
TEST(FindLastCodeMark, OneOrTwoMarksAtEveryPlace) {
  constexpr std::size_t kSize = 200;
  const auto oracle = [](const std::string& text, std::size_t from, bool last) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = from; i < text.size(); ++i) {
      if (OracleMarkAt(text, i)) {
        found = i;
        if (!last) break;
      }
    }
    return found;
  };
  for (const std::string_view fill : {" ", "cha "}) {
    std::string base;
    while (base.size() < kSize) base += fill;
    base.resize(kSize);
    for (std::size_t at = 0; at + 3 <= kSize; ++at) {
      std::string text = base;
      text.replace(at, 3, "chr");
      SCOPED_TRACE(std::string(fill) + " " + std::to_string(at));
      ASSERT_EQ(oracle(text, 0, false), at);
      ASSERT_EQ(FindCodeMark(text, 0), at);
      ASSERT_EQ(FindLastCodeMark(text, 0), at);
      ASSERT_EQ(FindLastCodeMark(text, at + 1), std::string_view::npos);
      text.replace((at * 37 + 11) % (kSize - 2), 3, "&#9");
      ASSERT_EQ(FindCodeMark(text, 0), oracle(text, 0, false));
      ASSERT_EQ(FindLastCodeMark(text, 0), oracle(text, 0, true));
    }
  }
}

// AdvancePlace over random pieces of text lands where the core's
// PlaceCounter does (past the first three bytes, which may be a mark).
TEST(AdvancePlace, AgreesWithPlaceCounterPieceByPiece) {
  EXPECT_EQ(([] {
              TextPlace place;
              AdvancePlace("ab\ncaf\xC3\xA9", place);
              return place;
            }()),
            (TextPlace{2, 5}));
  std::mt19937 random(11);
  const std::string alphabet = "ab\n\n\xC3\xA9\xE2\x82\xAC \t";
  for (int round = 0; round < 500; ++round) {
    std::string text = "xyz";
    const std::size_t size = random() % 300;
    for (std::size_t k = 0; k < size; ++k) text += alphabet[random() % alphabet.size()];
    PlaceCounter counter;
    counter.Advance(std::string_view(text).substr(0, 3));
    TextPlace place = counter.Place();
    for (std::size_t at = 3; at < text.size();) {
      const std::size_t piece = std::min<std::size_t>(random() % 40, text.size() - at);
      counter.Advance(std::string_view(text).substr(at, piece));
      AdvancePlace(std::string_view(text).substr(at, piece), place);
      at += piece;
      SCOPED_TRACE(text.substr(0, at));
      ASSERT_EQ(place, counter.Place());
    }
  }
}

// One long piece: more line breaks than a lane of the vector sum holds.
TEST(AdvancePlace, AgreesWithPlaceCounterOverALongPiece) {
  std::string text = "xyz";
  for (int k = 0; k < 20000; ++k) text += (k % 3 == 0) ? "\n" : (k % 7 == 0) ? "\xC3\xA9" : "a";
  text += "tail";
  PlaceCounter counter;
  counter.Advance(text);
  PlaceCounter head;
  head.Advance(std::string_view(text).substr(0, 3));
  TextPlace place = head.Place();
  AdvancePlace(std::string_view(text).substr(3), place);
  EXPECT_EQ(place, counter.Place());
  EXPECT_EQ(place.line, 6668U);  // 1 + the 6667 multiples of 3 below 20000
  // Nothing but line breaks: every lane takes one from each block.
  TextPlace breaks;
  AdvancePlace(std::string(20000, '\n') + "ab", breaks);
  EXPECT_EQ(breaks, (TextPlace{20001, 3}));
}

TEST(StopSet, FindsTheFirstStopAtAnyAlignment) {
  // Every size of set, each stop of it at every place of a block and past,
  // in runs long enough for 32-byte blocks too.
  const std::string all = "0123456789AB";
  for (std::size_t count = 1; count <= all.size(); ++count) {
    const StopSet set(all.substr(0, count));
    for (std::size_t which = 0; which < count; ++which) {
      for (std::size_t at = 0; at < 150; ++at) {
        std::string text(160, 'z');
        text[at] = all[which];
        SCOPED_TRACE(std::to_string(count) + " " + std::to_string(at));
        ASSERT_EQ(set.Find(text, 0, text.size()), at);
      }
    }
    ASSERT_EQ(set.Find(std::string(160, 'z'), 0, 160), 160U);
  }
  const StopSet stops("\n\"'");
  for (std::size_t at = 0; at < 70; ++at) {
    std::string text(80, 'a');
    text[at] = '\'';
    SCOPED_TRACE(at);
    EXPECT_EQ(stops.Find(text, 0, text.size()), at);
    EXPECT_EQ(stops.Find(text, 0, at), at);  // the limit, when the stop lies past it
    if (at + 1 < text.size()) {
      EXPECT_EQ(stops.Find(text, at + 1, text.size()), text.size());
    }
  }
  EXPECT_EQ(StopSet("\n").Find("abc\ndef", 0, 7), 3U);
}

TEST(StopSet, GatedByteStopsWhereItsFollowerDoes) {
  std::string text = "<p><script &<!";
  text.resize(64, 'z');
  text[63] = '<';  // the last place counts, whatever follows
  const StopSet html("&", '<', "!sS");
  EXPECT_EQ(html.Mask(text.data()), (std::uint64_t{1} << 3) | (std::uint64_t{1} << 11) |
                                        (std::uint64_t{1} << 12) | (std::uint64_t{1} << 63));
  EXPECT_EQ(html.Find(text, 0, text.size()), 0U);  // Find stops at every <
  // Far from where it began too, where it compares sixteen bytes at a time.
  for (std::size_t at = 0; at < 100; ++at) {
    std::string far(120, 'z');
    far[at] = '<';
    SCOPED_TRACE(at);
    ASSERT_EQ(html.Find(far, 0, far.size()), at);
  }
}

// Mask against the bytes one by one: every size of set, and gated sets with
// and without a second follower, over random blocks whose stops fall in
// either half and on the edges of the vector blocks (16 and 32 bytes).
TEST(StopSet, MaskMatchesTheBytesOneByOne) {
  struct Row {
    const char* plain;
    char gated;  // '\0': none
    const char* after;
    const char* then;
  };
  const Row rows[] = {
      {"0", '\0', "", ""},          {"01", '\0', "", ""},          {"012", '\0', "", ""},
      {"0123", '\0', "", ""},       {"01234", '\0', "", ""},       {"012345", '\0', "", ""},
      {"0123456", '\0', "", ""},    {"01234567", '\0', "", ""},    {"012345678", '\0', "", ""},
      {"0123456789", '\0', "", ""}, {"0123456789A", '\0', "", ""}, {"0123456789AB", '\0', "", ""},
      {"&([", '<', "!sS", "-cC"},   {"([&\"'`/", '<', "/", "sS"},  {"([&\"'#@`", '<', "#", ""},
  };
  std::mt19937 random(3);
  const std::string alphabet = "0123456789ABzz<!sS-cC/#&([\"'`@";
  for (const Row& row : rows) {
    const StopSet set =
        row.gated == '\0' ? StopSet(row.plain) : StopSet(row.plain, row.gated, row.after, row.then);
    const std::string_view plain(row.plain);
    const std::string_view after(row.after);
    const std::string_view then(row.then);
    for (int round = 0; round < 300; ++round) {
      std::string text(64, 'z');
      for (char& c : text) {
        if (random() % 3 == 0) c = alphabet[random() % alphabet.size()];
      }
      std::uint64_t expected = 0;
      for (std::size_t k = 0; k < 64; ++k) {
        bool stop = false;
        if (row.gated != '\0' && text[k] == row.gated) {
          stop = (k == 63 || after.find(text[k + 1]) != std::string_view::npos) &&
                 (then.empty() || k >= 62 || then.find(text[k + 2]) != std::string_view::npos);
        } else {
          stop = plain.find(text[k]) != std::string_view::npos;
        }
        if (stop) expected |= std::uint64_t{1} << k;
      }
      SCOPED_TRACE(std::string(row.plain) + " over " + text);
      ASSERT_EQ(set.Mask(text.data()), expected);
    }
  }
}

// A lexer's searches, from places that only move forward and with two sets
// in turn, land where each set's Find does; with a gated set, on no later
// place than the first stop that matters, and on a stop.
TEST(StopWindow, AgreesWithFindOverSearchesThatMoveForward) {
  std::mt19937 random(5);
  const StopSet quotes("\"'\\");
  const StopSet code("([&\"'", '<', "!s");
  const std::string alphabet = "abc <!s(&\"'\\\n";
  for (int round = 0; round < 400; ++round) {
    std::string text(random() % 400, 'x');
    for (char& c : text) {
      if (random() % 3 == 0) c = alphabet[random() % alphabet.size()];
    }
    const std::size_t limit = text.size() - std::min<std::size_t>(text.size(), random() % 80);
    StopWindow quote_window;
    StopWindow code_window;
    std::size_t from = 0;
    while (from < text.size()) {
      SCOPED_TRACE(text + " from " + std::to_string(from));
      const bool in_code = random() % 2 == 0;
      if (in_code) {
        const std::size_t at = code_window.Find(code, text, from, limit);
        std::size_t first = limit;
        for (std::size_t k = from; k < limit && first == limit; ++k) {
          const bool gated =
              text[k] == '<' && (k + 1 >= text.size() || text[k + 1] == '!' || text[k + 1] == 's');
          if (gated || std::string_view("([&\"'").find(text[k]) != std::string_view::npos) {
            first = k;
          }
        }
        ASSERT_LE(at, first);
        ASSERT_TRUE(at == limit || code.Find(text, at, limit) == at);
      } else {
        ASSERT_EQ(quote_window.Find(quotes, text, from, limit), quotes.Find(text, from, limit));
      }
      from += 1 + random() % 20;
    }
  }
}

}  // namespace
}  // namespace glyphmill::notations
