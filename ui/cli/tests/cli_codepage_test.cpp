// glyphmill-cli --codepage, run as the real binary: UTF-8 text on the text
// side, code page bytes in the notation, refusals with their places.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli_test_support.h"

namespace glyphmill {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;

using testing::RunCli;

struct CodePageCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out;
  std::string err;  // the whole message; empty on success
};

// Rows are shown by name: their bytes would make the test names unreadable.
void PrintTo(const CodePageCase& row, std::ostream* out) { *out << row.name; }

class CliCodePage : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CliCodePage, Behaves) {
  const CodePageCase& c = GetParam();
  const ProcessResult r = RunCli(c.args, c.input);
  EXPECT_EQ(r.exit_status, c.status) << r.err;
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
  if (c.status == 0) {
    EXPECT_EQ(r.out, c.out);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliCodePage,
    ::testing::Values(
        CodePageCase{
            "bytes_as_they_are_by_default", {"encode"}, "\xC3\xA9", 0, "CHR$(195, 169)", ""},
        CodePageCase{"raw_decode_by_default", {"decode"}, "CHR$(233)", 0, "\xE9", ""},
        CodePageCase{"encode_1252",
                     {"encode", "--codepage", "Windows-1252"},
                     "\xC3\xA9\xE2\x82\xAC",
                     0,
                     "CHR$(233, 128)",
                     ""},
        CodePageCase{"encode_1252_unassigned",
                     {"encode", "--codepage=CP1252"},
                     "\xC2\x81\xC2\x9D",
                     0,
                     "CHR$(129, 157)",
                     ""},
        CodePageCase{"decode_1252",
                     {"decode", "--codepage", "Windows-1252"},
                     "CHR$(233, 128, 129)",
                     0,
                     "\xC3\xA9\xE2\x82\xAC\xC2\x81",
                     ""},
        CodePageCase{"decode_1251",
                     {"decode", "--codepage", "Windows-1251"},
                     "CHR$(207, 240, 232)",
                     0,
                     "\xD0\x9F\xD1\x80\xD0\xB8",
                     ""},
        CodePageCase{"encode_utf8",
                     {"encode", "--codepage", "UTF-8"},
                     "\xE4\xB8\xAD",
                     0,
                     "CHR$(228, 184, 173)",
                     ""},
        CodePageCase{"empty_input", {"encode", "--codepage", "UTF-8"}, "", 0, "", ""},
        CodePageCase{
            "euro_not_in_latin1",
            {"encode", "--codepage", "ISO-8859-1"},
            "ab\xE2\x82\xAC",
            1,
            "",
            "glyphmill-cli: standard input: line 1, column 3: character U+20AC cannot be written "
            "in ISO-8859-1\n"},
        CodePageCase{"input_not_utf8",
                     {"encode", "--codepage", "Windows-1252"},
                     "a\xFF",
                     1,
                     "",
                     "glyphmill-cli: standard input: line 1, column 2: byte 255 (0xFF) is not "
                     "valid UTF-8\n"},
        CodePageCase{
            "input_ends_inside_a_character",
            {"encode", "--codepage", "Windows-1252"},
            "ab\xC3",
            1,
            "",
            "glyphmill-cli: standard input: line 1, column 3: byte 195 (0xC3) starts a UTF-8 "
            "character that the "
            "text does not complete\n"},
        CodePageCase{
            "lone_195_in_utf8",
            {"decode", "--codepage", "UTF-8"},
            "CHR$(195, 97)",
            1,
            "",
            "glyphmill-cli: code 1 of the notation: byte 195 (0xC3) is not valid in UTF-8\n"},
        CodePageCase{"decoded_text_ends_inside_a_character",
                     {"decode", "--codepage", "UTF-8"},
                     "CHR$(97, 226, 130)",
                     1,
                     "",
                     "glyphmill-cli: code 2 of the notation: byte 226 (0xE2) starts a character of "
                     "UTF-8 that the "
                     "text does not complete\n"},
        // Bytes below 9 on the code page side would decode as 9.
        CodePageCase{"utf16_ascii_refused",
                     {"encode", "--codepage", "UTF-16"},
                     "A",
                     1,
                     "",
                     "glyphmill-cli: UTF-16 writes byte 0 at offset 3 of its bytes, and no "
                     "notation brings a byte below 9 back (it decodes as 9); UTF-16 and UTF-32 "
                     "write such bytes for most text\n"},
        CodePageCase{"utf32_byte_order_mark_refused",
                     {"encode", "--codepage", "UTF-32"},
                     "\xE2\x82\xAC",
                     1,
                     "",
                     "glyphmill-cli: UTF-32 writes byte 0 at offset 2 of its bytes, and no "
                     "notation brings a byte below 9 back (it decodes as 9); UTF-16 and UTF-32 "
                     "write such bytes for most text\n"},
        CodePageCase{"utf16_without_low_bytes",
                     {"encode", "--codepage", "UTF-16"},
                     "\xE2\x82\xAC",
                     0,
                     "CHR$(255, 254, 172, 32)",
                     ""},
        CodePageCase{
            "control_character_refused",
            {"encode", "--codepage", "Windows-1252"},
            "ab\x01",
            1,
            "",
            "glyphmill-cli: standard input: line 1, column 3: character U+0001 becomes byte 1, "
            "and no notation brings a byte below 9 back (it decodes as 9)\n"},
        CodePageCase{"tab_passes", {"encode", "--codepage", "UTF-8"}, "\t", 0, "CHR$(9)", ""},
        CodePageCase{"unknown_code_page",
                     {"encode", "--codepage", "NO-SUCH"},
                     "a",
                     2,
                     "",
                     "glyphmill-cli: unknown code page 'NO-SUCH' (iconv --list shows the names)\n"},
        CodePageCase{"suffix_that_would_drop_text",
                     {"encode", "--codepage", "ASCII//IGNORE"},
                     "a",
                     2,
                     "",
                     "glyphmill-cli: 'ASCII//IGNORE' is not a code page name\n"},
        CodePageCase{"blank_code_page_is_not_the_locale",
                     {"decode", "--codepage", " "},
                     "CHR$(72)",
                     2,
                     "",
                     "glyphmill-cli: ' ' is not a code page name: it has no letter or digit\n"},
        CodePageCase{"blank_code_page_with_a_notation",
                     {"decode", "-n", "vb", "--codepage="},
                     "Chr(72)",
                     2,
                     "",
                     "glyphmill-cli: decode: the code page name is empty\n"},
        CodePageCase{"codepage_without_name",
                     {"encode", "--codepage"},
                     "a",
                     2,
                     "",
                     "glyphmill-cli: option '--codepage' needs a code page name\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

using CliCodePageFiles = testing::TestFolder;

TEST_F(CliCodePageFiles, ACharacterMayStraddleTwoFiles) {
  const std::string a = Write("a", "x\xC3");
  const std::string b = Write("b", "\xA9y");
  const ProcessResult r = RunCli({"encode", "--codepage", "Windows-1252", a, b});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "CHR$(120, 233, 121)");
}

TEST_F(CliCodePageFiles, TheMessageNamesTheFileAndThePlaceInIt) {
  const std::string a = Write("a", "abc");
  const std::string b = Write("b", "d\xE2\x82\xAC");
  const ProcessResult r = RunCli({"encode", "--codepage", "ISO-8859-1", a, b});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "glyphmill-cli: " + b +
                       ": line 1, column 2: character U+20AC cannot be written in ISO-8859-1\n");
}

TEST_F(CliCodePageFiles, ALowByteFarIntoTheTextIsFoundAtItsOffset) {
  // 100,000 euro signs (two UTF-16 bytes each, none below 9) after the byte
  // order mark, then "A": its 0 byte is at 2 + 200,000 + 1, many reads in.
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += "\xE2\x82\xAC";
  const ProcessResult r = RunCli({"encode", "--codepage", "UTF-16", Write("t", text + "A")});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("UTF-16 writes byte 0 at offset 200003 of its bytes"), std::string::npos)
      << r.err;
}

TEST_F(CliCodePageFiles, FailureLeavesTheOldOutputFile) {
  const std::string out = Write("out", "precious");
  const ProcessResult r = RunCli({"decode", "--codepage", "UTF-8", "-o", out}, "CHR$(97, 98, 195)");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(Read(out), "precious");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

// Inputs far larger than one read, so that characters fall across the reads
// whatever their size.
TEST_F(CliCodePageFiles, CharactersCutBetweenReadsConvertWhole) {
  std::string text = "a";
  std::string codes = "97";
  for (int i = 0; i < 60'000; ++i) {
    text += i % 2 == 0 ? "\xC3\xA9" : "\xE2\x82\xAC";  // é, €
    codes += i % 2 == 0 ? ", 233" : ", 128";
  }
  const std::string file = Write("text", text);
  const ProcessResult encoded = RunCli({"encode", "--codepage", "Windows-1252", file});
  ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
  EXPECT_TRUE(encoded.out == "CHR$(" + codes + ")");
  const ProcessResult decoded = RunCli({"decode", "--codepage", "Windows-1252"}, encoded.out);
  ASSERT_EQ(decoded.exit_status, 0) << decoded.err;
  EXPECT_TRUE(decoded.out == text);
}

}  // namespace
}  // namespace glyphmill
