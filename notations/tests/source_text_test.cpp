// Source files as their editors save them: a UTF-8 mark dropped, UTF-16 with
// its mark turned into UTF-8, everything else byte for byte; refusals with
// the offset in the file; the same text whatever pieces the file comes in.
#include "glyphmill/notations/source_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "source_reading.h"

namespace glyphmill::notations {
namespace {

// One file that must be accepted, with the text and encoding its reading must give. The contents
// are std::string because UTF-16 puts zero bytes inside them; a literal with a zero in it needs
// the s suffix, or the string would end at the first one.
struct TextRow {
  const char* name;
  std::string file;
  std::string text;
  SourceEncoding encoding;
};

using std::string_literals::operator""s;

// Some literals are split to end an escape: a C right after "\xBF" would be taken as another hex
// digit, and a 7 right after "\0" would make an octal escape. The little-endian pair 3D D8 00 DE
// is 0xD83D 0xDE00, so 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which is F0 9F 98 80 in UTF-8.
const TextRow kTexts[] = {
    {"empty", "", "", SourceEncoding::kBytes},
    {"plain", "Chr(72) & Chr(105)", "Chr(72) & Chr(105)", SourceEncoding::kBytes},
    {"UTF-8 mark",
     "\xEF\xBB\xBF"
     "Chr(72) & Chr(105)",
     "Chr(72) & Chr(105)", SourceEncoding::kUtf8},
    {"UTF-8 mark alone", "\xEF\xBB\xBF", "", SourceEncoding::kUtf8},
    {"only the first UTF-8 mark", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx",
     SourceEncoding::kUtf8},
    {"mark further in", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF", SourceEncoding::kBytes},
    {"two bytes of the UTF-8 mark", "\xEF\xBB", "\xEF\xBB", SourceEncoding::kBytes},
    {"UTF-8 mark gone wrong", "\xEF\xBB\x41\xFF", "\xEF\xBB\x41\xFF", SourceEncoding::kBytes},
    {"one byte", "\xFF", "\xFF", SourceEncoding::kBytes},
    {"FF then text", "\xFF\x41", "\xFF\x41", SourceEncoding::kBytes},
    {"FE then text", "\xFE\x41", "\xFE\x41", SourceEncoding::kBytes},
    {"UTF-16LE mark alone", "\xFF\xFE", "", SourceEncoding::kUtf16Le},
    {"UTF-16LE",
     "\xFF\xFE"
     "C\0h\0r\0(\0"
     "7\0"
     "2\0)\0"s,
     "Chr(72)", SourceEncoding::kUtf16Le},
    {"UTF-16BE", "\xFE\xFF\0C\0h"s, "Ch", SourceEncoding::kUtf16Be},
    {"two-byte and three-byte characters", "\xFF\xFE\xE9\0\xAC\x20"s, "\xC3\xA9\xE2\x82\xAC",
     SourceEncoding::kUtf16Le},
    {"surrogate pair LE", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80",
     SourceEncoding::kUtf16Le},
    {"surrogate pair BE", "\xFE\xFF\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80",
     SourceEncoding::kUtf16Be},
    {"highest pair", "\xFF\xFE\xFF\xDB\xFF\xDF", "\xF4\x8F\xBF\xBF", SourceEncoding::kUtf16Le},
    {"U+0000 and line breaks", "\xFF\xFE\0\0A\0\r\0\n\0"s, "\0A\r\n"s, SourceEncoding::kUtf16Le},
    {"a second mark is a character", "\xFF\xFE\xFF\xFE", "\xEF\xBB\xBF", SourceEncoding::kUtf16Le},
    {"BE mark read as LE text", "\xFF\xFE\xFE\xFF", "\xEF\xBF\xBE", SourceEncoding::kUtf16Le},
};

// One file that must be refused. The offset counts bytes from the start of the file, mark
// included, and points at the first byte of the unit at fault.
struct RefusalRow {
  const char* name;
  std::string file;
  std::uint64_t offset;
  std::string message;
};

// In "odd last byte after text" the mark takes bytes 0 and 1 and the letter A bytes 2 and 3, so
// the lone B is at 4. In "high surrogate then another" the refusal stays at 2, on the first
// surrogate, although the second one has its low half.
const RefusalRow kRefusals[] = {
    {"odd last byte",
     "\xFF\xFE"
     "A",
     2, "the file ends inside a UTF-16 unit (its last byte is odd)"},
    {"odd last byte after text",
     "\xFF\xFE"
     "A\0B"s,
     4, "the file ends inside a UTF-16 unit (its last byte is odd)"},
    {"ends after a high surrogate",
     "\xFF\xFE"
     "A\0\x3D\xD8"s,
     4, "the file ends after a UTF-16 high surrogate (0xD83D), without its low half"},
    {"high surrogate then a letter",
     "\xFF\xFE\x3D\xD8"
     "A\0"s,
     2, "a UTF-16 high surrogate (0xD83D) without its low half"},
    {"high surrogate then another", "\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE"s, 2,
     "a UTF-16 high surrogate (0xD83D) without its low half"},
    {"low surrogate alone",
     "\xFF\xFE"
     "A\0\x00\xDC"s,
     4, "a UTF-16 low surrogate (0xDC00) without a high one before it"},
    {"low surrogate alone, BE", "\xFE\xFF\xDF\xFF", 2,
     "a UTF-16 low surrogate (0xDFFF) without a high one before it"},
};

// The file fed in the pieces that `cuts` (ascending offsets) make, then
// finished; the refusal's offset and message, if any. With `in_place`,
// through Text rather than Feed.
using Reading = glyphmill::notations::testing::SourceReading;

Reading ReadInPieces(const std::string& file, const std::vector<std::size_t>& cuts,
                     bool in_place = false) {
  return glyphmill::notations::testing::ReadSourceInPieces(file, cuts, in_place);
}

TEST(SourceText, ReadsEachFormWhole) {
  for (const TextRow& row : kTexts) {
    SCOPED_TRACE(row.name);
    const Reading whole = ReadInPieces(row.file, {});
    EXPECT_FALSE(whole.refused_at) << whole.message;
    EXPECT_EQ(whole.text, row.text);
    EXPECT_EQ(whole.encoding, row.encoding);
    // The one-call reader has to agree with the reading in pieces.
    EXPECT_EQ(ReadSourceText(row.file), row.text);
  }
}

TEST(SourceText, RefusesWithTheOffsetInTheFile) {
  for (const RefusalRow& row : kRefusals) {
    SCOPED_TRACE(row.name);
    const Reading whole = ReadInPieces(row.file, {});
    // ASSERT rather than EXPECT, because the next check dereferences the optional; a row that is
    // not refused ends the whole test here.
    ASSERT_TRUE(whole.refused_at);
    EXPECT_EQ(*whole.refused_at, row.offset);
    EXPECT_EQ(whole.message, row.message);
  }
}

// Every row cut at one point and at every two points (empty pieces too)
// reads as it does whole, refusals at the same byte.
TEST(SourceText, EveryCutGivesTheWholeReading) {
  std::vector<std::pair<const char*, std::string>> files;
  for (const TextRow& row : kTexts) files.emplace_back(row.name, row.file);
  for (const RefusalRow& row : kRefusals) files.emplace_back(row.name, row.file);
  for (const auto& [name, file] : files) {
    const Reading whole = ReadInPieces(file, {});
    // Starting b at a keeps the cuts ascending. Equal cuts make an empty middle piece, and a cut
    // at 0 or at file.size() an empty first or last one; a 4-byte file gives 15 pairs.
    for (std::size_t a = 0; a <= file.size(); ++a) {
      for (std::size_t b = a; b <= file.size(); ++b) {
        SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(a) + " and " +
                     std::to_string(b));
        // Text leaves what Feed leaves, refused or not.
        EXPECT_EQ(ReadInPieces(file, {a, b}, true).text, ReadInPieces(file, {a, b}).text);
        for (const bool in_place : {false, true}) {
          const Reading pieces = ReadInPieces(file, {a, b}, in_place);
          // Only a prefix is compared, since a refused file read in pieces may hand out more text
          // than the whole reading did; accepted files are compared in full below.
          EXPECT_EQ(pieces.text.substr(0, whole.text.size()), whole.text) << in_place;
          EXPECT_EQ(pieces.refused_at, whole.refused_at) << in_place;
          EXPECT_EQ(pieces.message, whole.message) << in_place;
          EXPECT_EQ(pieces.encoding, whole.encoding) << in_place;
          if (!whole.refused_at) {
            EXPECT_EQ(pieces.text, whole.text) << in_place;
          }
        }
      }
    }
  }
}

// Text hands back the file's own bytes where they are the text, and
// Feed's text where they are not.
TEST(SourceText, TextIsTheChunkItselfWhereItCanBe) {
  struct Row {
    const char* name;
    std::string file;
    std::size_t skipped;  // bytes of the chunk before the view, or npos: not in place
  };
  // npos cannot be a real count of skipped bytes, so it can mark the rows whose text has to land
  // in the spare string.
  constexpr std::size_t kCopied = std::string_view::npos;
  const Row rows[] = {
      {"plain", "Chr(72)", 0},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "Chr(72)",
       3},
      {"no mark after all",
       "\xEF\xBB"
       "A",
       0},
      {"one byte", "A", 0},
      {"UTF-16LE",
       "\xFF\xFE"
       "C\0"s,
       kCopied},
      {"UTF-16BE", "\xFE\xFF\0C"s, kCopied},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SourceText source;
    std::string spare;
    const std::string_view text = source.Text(row.file, spare);
    EXPECT_EQ(std::string(text), ReadSourceText(row.file));
    if (row.skipped == kCopied) {
      EXPECT_EQ(text.data(), spare.data());
    } else {
      // Comparing addresses, not characters, is what shows that nothing was copied; after a UTF-8
      // mark the view starts 3 bytes into the file.
      EXPECT_EQ(text.data(), row.file.data() + row.skipped);
    }
    // Once decided, a plain file's next chunk is itself too.
    if (row.skipped != kCopied) {
      const std::string next = "more";
      EXPECT_EQ(source.Text(next, spare).data(), next.data());
    }
  }
}

// Random characters of every size written as UTF-16 by hand, in random
// pieces: the UTF-8 of the same characters.
TEST(SourceText, RandomTextInRandomPieces) {
  // The seed is fixed and the standard defines this generator's sequence, so a failing round fails
  // again on the next run.
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const bool little = round % 2 == 0;
    std::string file = little ? "\xFF\xFE" : "\xFE\xFF";
    std::string expected;
    // `unit` must fit in 16 bits. 0xD83D is written as 3D D8 in a little-endian file and as D8 3D
    // in a big-endian one.
    const auto add_unit = [&](std::uint32_t unit) {
      const char low = static_cast<char>(unit & 0xFF);
      const char high = static_cast<char>(unit >> 8);
      file += little ? low : high;
      file += little ? high : low;
    };
    const std::size_t length = random() % 300;
    for (std::size_t i = 0; i < length; ++i) {
      // Mostly ASCII, as source is, and every other size often.
      std::uint32_t c = 0;
      const auto draw = [&random](std::uint32_t below) {
        return static_cast<std::uint32_t>(random() % below);
      };
      // Draws 3 and 4 both reach the default, so ASCII comes up two times in five and each longer
      // size once.
      switch (draw(5)) {
        case 0:
          c = 0x80 + draw(0x780);
          break;
        case 1:
          // The range is shortened by the 0x800 surrogates, so this gives 0x800 to 0xF7FF; values
          // from 0xD800 then move up to 0xE000 to 0xFFFF, and no lone surrogate is written.
          c = 0x800 + draw(0x10000 - 0x800 - 0x800);
          if (c >= 0xD800) c += 0x800;  // past the surrogates
          break;
        case 2:
          c = 0x10000 + draw(0x100000);
          break;
        default:
          c = draw(0x80);
      }
      if (c < 0x10000) {
        add_unit(c);
      } else {
        // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
        // 0x200, give 0xDE00.
        add_unit(0xD800 + ((c - 0x10000) >> 10));
        add_unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
      if (c < 0x80) {
        expected += static_cast<char>(c);
      } else if (c < 0x800) {
        expected += static_cast<char>(0xC0 | c >> 6);
        expected += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        // U+20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
        expected += static_cast<char>(0xE0 | c >> 12);
        expected += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        expected += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        expected += static_cast<char>(0xF0 | c >> 18);
        expected += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        expected += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        expected += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    std::vector<std::size_t> cuts;
    // Steps run from 0 to 6 bytes. A step of 0 repeats an offset and makes an empty piece, and odd
    // steps cut inside a unit or between the halves of a pair's bytes.
    for (std::size_t at = 0; at < file.size(); at += random() % 7) cuts.push_back(at);
    SCOPED_TRACE("round " + std::to_string(round));
    const Reading pieces = ReadInPieces(file, cuts);
    ASSERT_FALSE(pieces.refused_at) << pieces.message;
    // A plain comparison, so a failure names the round without printing both long strings, as
    // EXPECT_EQ would.
    EXPECT_TRUE(pieces.text == expected);
  }
}

}  // namespace
}  // namespace glyphmill::notations
