#include "glyphmill/conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace glyphmill::conversion {
namespace {

namespace gn = glyphmill::notations;

// ----- the plan -----

struct EncodePlanRow {
  const char* name;
  const char* notation;
  std::optional<std::string> unit;
  bool literals;
  std::optional<std::size_t> width;
  bool planned;
  bool core;
  const char* error;  // how it starts
};

// Which path an encode takes, as both front ends must take it.
TEST(PlanEncode, TheCoreWritesOnlyChrDollarWithNothingElseNamed) {
  const EncodePlanRow rows[] = {
      {"chr$", "chr$", std::nullopt, false, std::nullopt, true, true, ""},
      // The name in any case is the same notation, and the same path.
      {"CHR$", "CHR$", std::nullopt, false, std::nullopt, true, true, ""},
      // A named unit, even chr$'s own, goes through the notation library.
      {"chr$ bytes", "chr$", "bytes", false, std::nullopt, true, false, ""},
      {"chr$ width", "chr$", std::nullopt, false, 40, false, false,
       "--width: chr$ has no form broken over lines"},
      {"vb width", "vb", std::nullopt, false, 40, true, false, ""},
      {"vb", "vb", std::nullopt, false, std::nullopt, true, false, ""},
      {"unknown notation", "cobol", std::nullopt, false, std::nullopt, false, false,
       "unknown notation 'cobol' (chr$, basic, vb, js, python, c, csharp, powershell, sql, "
       "sql-pipes, html, decimal, hex)"},
      {"auto is no encode", "auto", std::nullopt, false, std::nullopt, false, false,
       "unknown notation 'auto' (chr$, basic, vb, js, python, c, csharp, powershell, sql, "
       "sql-pipes, html, decimal, hex)"},
      // The notation is named before the unit is looked at.
      {"unknown unit", "vb", "words", false, std::nullopt, false, false,
       "unknown unit 'words' (bytes, utf16 or codepoints)"},
      {"unit the notation lacks", "js", "bytes", false, std::nullopt, false, false, ""},
  };
  for (const EncodePlanRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::string error;
    const std::optional<EncodePlan> plan =
        PlanEncode(row.notation, row.unit, row.literals, row.width, error);
    ASSERT_EQ(plan.has_value(), row.planned) << error;
    if (plan) {
      EXPECT_EQ(plan->core, row.core);
      EXPECT_EQ(plan->options.width, row.width.value_or(0));
    } else {
      EXPECT_EQ(error.rfind(row.error, 0), 0U) << error;
    }
  }
}

TEST(PlanDecode, ChrDollarReadsTheBytesAndEveryOtherNotationTheText) {
  std::string error;
  for (const char* name : {"chr$", "Chr$"}) {
    SCOPED_TRACE(name);
    const std::optional<DecodePlan> plan = PlanDecode(name, error);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->core);
    EXPECT_EQ(plan->notation, gn::NotationId::kChrDollar);
  }
  const std::optional<DecodePlan> vb = PlanDecode("VB", error);
  ASSERT_TRUE(vb);
  EXPECT_FALSE(vb->core);
  EXPECT_EQ(vb->notation, gn::NotationId::kVb);
  const std::optional<DecodePlan> automatic = PlanDecode("auto", error);
  ASSERT_TRUE(automatic);
  EXPECT_FALSE(automatic->core);
  EXPECT_FALSE(automatic->notation);
  EXPECT_FALSE(PlanDecode("cobol", error));
  EXPECT_EQ(error,
            "unknown notation 'cobol' (chr$, basic, vb, js, python, c, csharp, powershell, sql, "
            "sql-pipes, html, decimal, hex, or auto)");
}

// ----- the text side -----

CodePage OpenPage(const char* name) {
  std::string error;
  std::optional<CodePage> page = CodePage::Open(name, error);
  EXPECT_TRUE(page) << error;
  return std::move(*page);
}

EncodePlan Plan(gn::NotationId id, std::optional<gn::Unit> unit) {
  std::string error;
  std::optional<EncodePlan> plan = PlanEncode(id, unit, false, std::nullopt, error);
  EXPECT_TRUE(plan) << error;
  return *plan;
}

// The code page's bytes are on the side of a notation that counts bytes;
// a notation that counts characters has UTF-8 text on its side.
TEST(TextStream, TheCodePageTurnsByTheNotationsUnit) {
  const CodePage page = OpenPage("Windows-1252");
  struct Row {
    const char* name;
    gn::NotationId id;
    std::optional<gn::Unit> unit;
    CodePageDirection encode;
    CodePageDirection decode;
  };
  const Row rows[] = {
      {"chr$", gn::NotationId::kChrDollar, std::nullopt, CodePageDirection::kToCodePage,
       CodePageDirection::kFromCodePage},
      {"vb", gn::NotationId::kVb, std::nullopt, CodePageDirection::kToCodePage,
       CodePageDirection::kFromCodePage},
      {"vb utf16", gn::NotationId::kVb, gn::Unit::kUtf16, CodePageDirection::kFromCodePage,
       CodePageDirection::kToCodePage},
      {"js", gn::NotationId::kJs, std::nullopt, CodePageDirection::kFromCodePage,
       CodePageDirection::kToCodePage},
      {"html", gn::NotationId::kHtml, std::nullopt, CodePageDirection::kFromCodePage,
       CodePageDirection::kToCodePage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EncodeTextStream(page, Plan(row.id, row.unit)).Direction(), row.encode);
    if (!row.unit) {
      EXPECT_EQ(DecodeTextStream(page, row.id).Direction(), row.decode);
    }
  }
  // "é" is one byte in Windows-1252: to it when encoding chr$, from it
  // when decoding one.
  std::string out;
  TextFailure failure;
  TextStream to = EncodeTextStream(page, EncodePlan());
  ASSERT_TRUE(to.Feed("\xC3\xA9", out, failure) && to.Finish(out, failure)) << failure.message;
  EXPECT_EQ(out, "\xE9");
  out.clear();
  TextStream from = DecodeTextStream(page, gn::NotationId::kChrDollar);
  ASSERT_TRUE(from.Feed("\xE9", out, failure) && from.Finish(out, failure)) << failure.message;
  EXPECT_EQ(out, "\xC3\xA9");
}

// The text side of the core's chr$ encode through a code page, fed piece
// by piece.
struct CoreEncode {
  explicit CoreEncode(const char* page_name)
      : page(OpenPage(page_name)), stream(EncodeTextStream(page, EncodePlan())) {}
  bool Feed(std::string_view in) { return stream.Feed(in, out, failure); }

  CodePage page;
  TextStream stream;
  std::string out;
  TextFailure failure;
};

// Only the core's chr$ refuses a byte below 9, which its reader turns into
// 9; the notation library's chr$ (a unit named) and the other notations
// write such bytes back exactly.
TEST(TextStream, OnlyTheCoresChrDollarRefusesBytesBelowNine) {
  CoreEncode core("Windows-1252");
  ASSERT_TRUE(core.Feed("ab"));
  EXPECT_FALSE(core.Feed("c\x02"));
  EXPECT_EQ(core.failure.offset, 3U);  // over all that was fed
  EXPECT_FALSE(core.failure.written);
  EXPECT_EQ(core.failure.message,
            "character U+0002 becomes byte 2, and no notation brings a byte below 9 back (it "
            "decodes as 9)");
  EXPECT_EQ(core.out, "ab");
  for (const gn::NotationId id : {gn::NotationId::kChrDollar, gn::NotationId::kVb}) {
    SCOPED_TRACE(std::string(gn::NotationName(id)));
    TextStream library = EncodeTextStream(core.page, Plan(id, gn::Unit::kBytes));
    std::string out;
    TextFailure failure;
    ASSERT_TRUE(library.Feed("c\x02", out, failure) && library.Finish(out, failure));
    EXPECT_EQ(out, "c\x02");
  }
}

// A byte below 9 that the code page writes itself (UTF-16's 0 of an ASCII
// letter) is placed among the code page's bytes of every Feed so far.
TEST(TextStream, ABelowNineByteThatTheCodePageWritesIsPlacedInItsBytes) {
  CoreEncode core("UTF-16LE");
  ASSERT_TRUE(core.Feed("\xE2\x82\xAC"));              // U+20AC: AC 20
  ASSERT_TRUE(core.Feed("\xE2\x82"));                  // half of it waits
  EXPECT_FALSE(core.Feed(std::string("\xAC") + 'a'));  // AC 20 61 00
  EXPECT_TRUE(core.failure.written);
  EXPECT_EQ(core.failure.message,
            "UTF-16LE writes byte 0 at offset 5 of its bytes, and no notation brings a byte below "
            "9 back (it decodes as 9); UTF-16 and UTF-32 write such bytes for most text");
}

// ----- the reading -----

std::string Utf16Le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// `text` after a UTF-8 mark.
std::string Utf8(const std::string& text) { return "\xEF\xBB\xBF" + text; }

std::string ReadAll(DecodeReader& reader, const std::vector<std::string>& inputs) {
  std::string out;
  for (const std::string& input : inputs) {
    reader.StartInput(out);
    // Cut in two, through the mark of the first.
    reader.Feed(std::string_view(input).substr(0, 1), out);
    reader.Feed(std::string_view(input).substr(1), out);
  }
  reader.Finish(out);
  return out;
}

// Each input is a file of its own, saved in its own form: its mark is
// looked for at its own start.
TEST(DecodeReader, EachInputsMarkIsReadAtItsStart) {
  DecodeReader reader(DecodePlan{gn::NotationId::kDecimal, false}, true);
  const std::string out = ReadAll(reader, {Utf16Le("72, "), Utf8("105,\n"), Utf16Le("33")});
  EXPECT_EQ(out, "Hi!");
  // The text read: "72, " "105,\n" "33", none of the marks.
  EXPECT_EQ(reader.TextRead().Bytes(), 11U);
  EXPECT_EQ(reader.TextRead().Place().line, 2U);
  EXPECT_EQ(reader.TextRead().Place().column, 3U);
  DecodeReader automatic(DecodePlan{std::nullopt, false});
  EXPECT_EQ(ReadAll(automatic, {Utf8("Chr(72) & "), Utf16Le("Chr(105)")}), "Hi");
  EXPECT_EQ(automatic.Notation(), gn::NotationId::kVb);
}

// The core's chr$ reads the bytes as they are, a mark too.
TEST(DecodeReader, ChrDollarReadsTheBytesAsTheyAre) {
  DecodeReader reader{DecodePlan()};
  EXPECT_FALSE(reader.ReadsText());
  EXPECT_EQ(ReadAll(reader, {Utf8("CHR$(72, 105)")}), "\ti");
}

// A text that cannot be read is a SourceError; what the reader refuses is
// not.
TEST(DecodeReader, ARefusalOfTheTextIsASourceError) {
  {
    DecodeReader reader(DecodePlan{gn::NotationId::kDecimal, false});
    std::string out;
    reader.Feed(Utf16Le("72") + "A", out);
    EXPECT_THROW(reader.Finish(out), SourceError);
  }
  {
    DecodeReader reader(DecodePlan{gn::NotationId::kDecimal, false});
    std::string out;
    reader.Feed(Utf16Le("72") + "A", out);
    EXPECT_THROW(reader.StartInput(out), SourceError);
  }
  DecodeReader reader(DecodePlan{gn::NotationId::kVb, false});
  std::string out;
  try {
    reader.Feed("Chr(72) & Chr(x)", out);
    reader.Finish(out);
    FAIL() << "Chr(x) was read";
  } catch (const SourceError&) {
    FAIL() << "a reader's refusal came as the text's";
  } catch (const gn::DecodeError& e) {
    EXPECT_EQ(e.Offset(), 14U);
  }
}

}  // namespace
}  // namespace glyphmill::conversion
