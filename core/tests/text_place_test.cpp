// Line and column of a byte, whole and in pieces.
#include "glyphmill/text_place.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphmill {
namespace {

struct PlaceRow {
  const char* name;
  std::string_view text;
  std::size_t offset;
  TextPlace expected;
};

const PlaceRow kRows[] = {
    {"start", "abc", 0, {1, 1}},
    {"second line", "ab\ncd", 4, {2, 2}},
    {"CR LF is one break", "a\r\nb", 3, {2, 1}},
    {"lone CR stays on its line", "a\rb", 2, {1, 3}},
    {"euro sign is one character", "\xE2\x82\xAC!", 3, {1, 2}},
    {"astral character is one", "\xF0\x9F\x98\x80x", 4, {1, 2}},
    {"byte order mark takes no column", "\xEF\xBB\xBFx", 3, {1, 1}},
    {"a later mark is a character", "x\xEF\xBB\xBFy", 4, {1, 3}},
    {"stray byte is one", "\xFFz", 1, {1, 2}},
    {"tab is one", "\tz", 1, {1, 2}},
    {"end of text", "ab\n", 3, {2, 1}},
    {"past the end is the end", "ab", 9, {1, 3}},
    // Long enough for a line's rest counted eight bytes at a time.
    {"long line with characters of every length",
     "x\nab\xE2\x82\xAC\xF0\x9F\x98\x80"
     "cd\xC3\xA9"
     "efgh\xFF"
     "ij",
     22,
     {2, 15}},
};

TEST(TextPlace, LineAndColumnOfAByte) {
  for (const PlaceRow& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PlaceOf(row.text, row.offset), row.expected);
  }
  EXPECT_EQ(DescribePlace({2, 7}), "line 2, column 7");
}

TEST(TextPlace, CounterInPiecesAgreesWithTheWhole) {
  const std::string text =
      "\xEF\xBB\xBFs = \"\xE2\x82\xAC\"\r\n\tChr(x)\n\xF0\x9F\x98\x80 & y\xFF\n";
  for (std::size_t offset = 0; offset <= text.size(); ++offset) {
    for (std::size_t cut = 0; cut <= offset; ++cut) {
      PlaceCounter counter;
      // The first piece in two, so that a sequence or the mark is split too.
      counter.Advance(std::string_view(text).substr(0, cut / 2));
      counter.Advance(std::string_view(text).substr(cut / 2, cut - cut / 2));
      ASSERT_EQ(counter.PlaceIn(std::string_view(text).substr(cut), offset - cut),
                PlaceOf(text, offset))
          << "offset " << offset << " cut " << cut;
    }
  }
}

}  // namespace
}  // namespace glyphmill
