// The code page layer against glibc's iconv: round trips, Windows-1252's
// unassigned bytes, refusals with their offsets, and characters cut by chunks.
#include "glyphmill/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphmill {
namespace {

CodePage Open(std::string_view name) {
  std::string error;
  std::optional<CodePage> page = CodePage::Open(name, error);
  EXPECT_TRUE(page) << error;
  return page ? *page : *CodePage::Open("UTF-8", error);
}

TEST(CodePageOpen, RefusesUnknownNamesAndSuffixesThatAlterText) {
  for (const char* name : {"NO-SUCH-PAGE", "CP1252//TRANSLIT", "UTF-8//IGNORE"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(CodePage::Open(name, error));
    EXPECT_NE(error.find(std::string("'") + name + "'"), std::string::npos) << error;
  }
}

// iconv takes a name with nothing of a name in it as the locale's charset.
TEST(CodePageOpen, RefusesNamesWithoutALetterOrDigit) {
  const std::pair<std::string, std::string> rows[] = {
      {"", "the code page name is empty"},
      {" ", "' ' is not a code page name: it has no letter or digit"},
      {"\t\n", "'\\x09\\x0A' is not a code page name: it has no letter or digit"},
      {"!,", "'!,' is not a code page name: it has no letter or digit"},
  };
  for (const auto& [name, message] : rows) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(CodePage::Open(name, error));
    EXPECT_EQ(error, message);
  }
}

TEST(CodePageOpen, ALongNameIsCutInTheMessage) {
  std::string error;
  EXPECT_FALSE(CodePage::Open(std::string(100000, 'X'), error));
  EXPECT_EQ(error,
            "unknown code page '" + std::string(64, 'X') + "...' (iconv --list shows the names)");
  // The cut falls before a character that would straddle it.
  EXPECT_FALSE(CodePage::Open(std::string(63, 'X') + "\xC3\xA9" + std::string(100, 'X'), error));
  EXPECT_EQ(error,
            "unknown code page '" + std::string(63, 'X') + "...' (iconv --list shows the names)");
}

TEST(CodePageOpen, TellsWhetherAsciiStaysAscii) {
  const std::pair<const char*, bool> rows[] = {{"Windows-1252", true},
                                               {"ISO-8859-5", true},
                                               {"UTF-8", true},
                                               {"UTF-16LE", false},
                                               {"IBM037", false}};
  for (const auto& [name, keeps] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Open(name).KeepsAscii(), keeps);
  }
}

TEST(CodePageWindows1252, EveryByteRoundTripsUnderEachAlias) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const char* name : {"Windows-1252", "CP1252", "windows-1252", "MS-ANSI"}) {
    SCOPED_TRACE(name);
    const CodePage page = Open(name);
    std::string text, back;
    CodePageFailure failure;
    ASSERT_TRUE(page.ToText(all, text, failure)) << failure.message;
    ASSERT_TRUE(page.FromText(text, back, failure)) << failure.message;
    EXPECT_EQ(back, all);
  }
}

struct ByteRow {
  const char* name;
  std::string byte;
  std::string utf8;  // from the code chart
};

TEST(CodePageWindows1252, BytesMeanWhatWindowsMakesOfThem) {
  const ByteRow rows[] = {
      {"euro", "\x80", "\xE2\x82\xAC"},      {"unassigned 81", "\x81", "\xC2\x81"},
      {"unassigned 8D", "\x8D", "\xC2\x8D"}, {"unassigned 8F", "\x8F", "\xC2\x8F"},
      {"unassigned 90", "\x90", "\xC2\x90"}, {"unassigned 9D", "\x9D", "\xC2\x9D"},
      {"Y diaeresis", "\x9F", "\xC5\xB8"},   {"no-break space", "\xA0", "\xC2\xA0"},
      {"e acute", "\xE9", "\xC3\xA9"},       {"tab", "\t", "\t"},
  };
  const CodePage page = Open(kDefaultCodePage);
  for (const ByteRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text, bytes;
    CodePageFailure failure;
    ASSERT_TRUE(page.ToText(row.byte, text, failure)) << failure.message;
    EXPECT_EQ(text, row.utf8);
    ASSERT_TRUE(page.FromText(row.utf8, bytes, failure)) << failure.message;
    EXPECT_EQ(bytes, row.byte);
  }
}

struct RefusalRow {
  const char* name;
  const char* page;
  CodePageDirection direction;
  std::string input;
  std::uint64_t offset;
  const char* message;
};

TEST(CodePageRefusal, NamesWhatAndWhere) {
  using D = CodePageDirection;
  const RefusalRow rows[] = {
      {"euro in Latin-1", "ISO-8859-1", D::kToCodePage, "a\xE2\x82\xAC", 1,
       "character U+20AC cannot be written in ISO-8859-1"},
      {"CJK in 1252", "Windows-1252", D::kToCodePage, "ab\xE4\xB8\xAD", 2,
       "character U+4E2D cannot be written in Windows-1252"},
      {"C1 control that 1252 has not", "Windows-1252", D::kToCodePage, "\xC2\x80", 0,
       "character U+0080 cannot be written in Windows-1252"},
      {"bad UTF-8 text", "Windows-1252", D::kToCodePage, "a\xFF", 1,
       "byte 255 (0xFF) is not valid UTF-8"},
      {"surrogate in UTF-8 text", "Windows-1252", D::kToCodePage, "a\xED\xA0\x80", 1,
       "byte 237 (0xED) is not valid UTF-8"},
      {"overlong slash", "Windows-1252", D::kToCodePage, "\xC0\xAF", 0,
       "byte 192 (0xC0) is not valid UTF-8"},
      {"four-byte character in Latin-1", "ISO-8859-1", D::kToCodePage, "a\xF0\x9F\x98\x80", 1,
       "character U+1F600 cannot be written in ISO-8859-1"},
      {"text ends inside a character", "Windows-1252", D::kToCodePage, "ab\xC3", 2,
       "byte 195 (0xC3) starts a UTF-8 character that the text does not complete"},
      {"lone lead byte in UTF-8", "UTF-8", D::kFromCodePage, "\xC3z", 0,
       "byte 195 (0xC3) is not valid in UTF-8"},
      {"bytes end inside a character", "UTF-8", D::kFromCodePage, "ab\xC3", 2,
       "byte 195 (0xC3) starts a character of UTF-8 that the text does not complete"},
      {"surrogate in UTF-8", "UTF-8", D::kFromCodePage, "a\xED\xA0\x80", 1,
       "byte 237 (0xED) is not valid in UTF-8"},
      {"byte 1253 leaves unassigned", "Windows-1253", D::kFromCodePage, "a\xAA", 1,
       "byte 170 (0xAA) is not valid in Windows-1253"},
      {"composing code page", "CP1258", D::kFromCodePage, "a\xCC", 0,
       "byte 97 (0x61) does not come back as itself through CP1258 text"},
  };
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    const CodePage page = Open(row.page);
    std::string out = "old";
    CodePageFailure failure;
    const bool ok = row.direction == D::kToCodePage ? page.FromText(row.input, out, failure)
                                                    : page.ToText(row.input, out, failure);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "old");
    EXPECT_EQ(failure.offset, row.offset);
    EXPECT_EQ(failure.message, row.message);
  }
}

struct StreamRow {
  const char* name;
  const char* page;
  CodePageDirection direction;
  std::string input;
  std::string output;
};

TEST(CodePageStream, CharactersCutAtAnyPointComeOutWhole) {
  using D = CodePageDirection;
  const StreamRow rows[] = {
      {"UTF-8 to 1252", "Windows-1252", D::kToCodePage, "x\xC3\xA9\xE2\x82\xAC\xC2\x81y",
       "x\xE9\x80\x81y"},
      {"Shift_JIS to UTF-8", "SHIFT_JIS", D::kFromCodePage, "a\x82\xA0\x88\x9F",
       "a\xE3\x81\x82\xE4\xBA\x9C"},
      {"UTF-8 to UTF-16LE", "UTF-16LE", D::kToCodePage, "\xF0\x9F\x98\x80",
       std::string("\x3D\xD8\x00\xDE", 4)},
  };
  for (const StreamRow& row : rows) {
    for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
      SCOPED_TRACE(std::string(row.name) + ", cut at " + std::to_string(cut));
      CodePageStream stream = Open(row.page).Stream(row.direction);
      std::string out;
      CodePageFailure failure;
      ASSERT_TRUE(stream.Feed(std::string_view(row.input).substr(0, cut), out, failure))
          << failure.message;
      ASSERT_TRUE(stream.Feed(std::string_view(row.input).substr(cut), out, failure))
          << failure.message;
      ASSERT_TRUE(stream.Finish(out, failure)) << failure.message;
      EXPECT_EQ(out, row.output);
    }
  }
}

TEST(CodePageStream, OffsetsCountEverythingFedBefore) {
  CodePageStream stream = Open("ISO-8859-1").Stream(CodePageDirection::kToCodePage);
  std::string out;
  CodePageFailure failure;
  ASSERT_TRUE(stream.Feed("ab\xE2\x82", out, failure));
  EXPECT_FALSE(stream.Feed("\xAC", out, failure));
  EXPECT_EQ(failure.offset, 2u);
  EXPECT_EQ(out, "ab");
}

TEST(CodePageStream, InputEndingInsideACharacterFailsAtItsStart) {
  CodePageStream stream = Open("UTF-8").Stream(CodePageDirection::kFromCodePage);
  std::string out;
  CodePageFailure failure;
  ASSERT_TRUE(stream.Feed("abc", out, failure));
  ASSERT_TRUE(stream.Feed("\xE2\x82", out, failure));
  EXPECT_FALSE(stream.Finish(out, failure));
  EXPECT_EQ(failure.offset, 3u);
  EXPECT_EQ(out, "abc");
}

}  // namespace

// The examples of code_page.h.
TEST(FindByteBelowNine, FindsTheFirstByteTheCoreCannotGiveBack) {
  using namespace std::string_view_literals;
  EXPECT_EQ(FindByteBelowNine("a\x01"
                              "b"),
            1u);
  EXPECT_EQ(FindByteBelowNine("abc"), std::string_view::npos);
  EXPECT_EQ(FindByteBelowNine("\xFF\xFE"
                              "A\0"sv),
            3u);
  EXPECT_EQ(FindByteBelowNine("\t\n\x08"), 2u);
}

TEST(FindByteBelowNine, TheRefusalSaysWhyTheByteCannotComeBack) {
  EXPECT_EQ(DescribeCharacterBelowNine('\x01'),
            "character U+0001 becomes byte 1, and no notation brings a byte below 9 back (it "
            "decodes as 9)");
  EXPECT_EQ(DescribeByteBelowNine("UTF-16", '\0', 3),
            "UTF-16 writes byte 0 at offset 3 of its bytes, and no notation brings a byte below 9 "
            "back (it decodes as 9); UTF-16 and UTF-32 write such bytes for most text");
}

}  // namespace glyphmill
