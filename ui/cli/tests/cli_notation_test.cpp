// glyphmill-cli with the notation library: encode and decode in each
// notation, auto detection, the refusals, and scan of source files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_support.h"

namespace glyphmill {
namespace {

using testing::CliCase;
using testing::ProcessResult;

class CliNotation : public testing::TestFolder, public ::testing::WithParamInterface<CliCase> {};

TEST_P(CliNotation, Behaves) {
  const CliCase& c = GetParam();
  const ProcessResult r = testing::RunCli(c.args, c.input);
  EXPECT_EQ(r.exit_status, c.status) << r.err;
  EXPECT_EQ(r.out, c.out);
  if (c.err_part.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  }
}

const std::string kAbCrLf = "ab\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, CliNotation,
    ::testing::Values(
        CliCase{"encode_vb",
                {"encode", "--notation", "vb"},
                kAbCrLf,
                0,
                "Chr(97) & Chr(98) & Chr(13) & Chr(10)",
                ""},
        CliCase{"encode_vb_literals",
                {"encode", "-n", "vb", "--literals"},
                kAbCrLf,
                0,
                "\"ab\" & Chr(13) & Chr(10)",
                ""},
        CliCase{"encode_js_astral",
                {"encode", "-n", "js"},
                "\xF0\x9F\x98\x80",
                0,
                "String.fromCharCode(55357, 56832)",
                ""},
        CliCase{"encode_python_text",
                {"encode", "-n", "python", "--unit", "codepoints"},
                "\xC3\xA9",
                0,
                "chr(233)",
                ""},
        CliCase{"encode_js_codepage",
                {"encode", "-n", "js", "--codepage", "Windows-1252"},
                "\x80",
                0,
                "String.fromCharCode(8364)",
                ""},
        CliCase{"encode_vb_codepage",
                {"encode", "-n", "vb", "--codepage", "Windows-1252"},
                "\xE2\x82\xAC",
                0,
                "Chr(128)",
                ""},
        CliCase{"encode_c_width",
                {"encode", "-n", "c", "--width", "12"},
                "abcd",
                0,
                "{97, 98, 99,\n    100}",
                ""},
        CliCase{
            "chr$_keeps_core_path", {"encode", "--notation", "chr$"}, "ab", 0, "CHR$(97, 98)", ""},
        CliCase{"decode_vb", {"decode", "-n", "vb"}, "Chr(104) & Chr(&H69)", 0, "hi", ""},
        CliCase{"decode_sql_codepage",
                {"decode", "-n", "sql", "--codepage", "Windows-1252"},
                "CHAR(128)",
                0,
                "\xE2\x82\xAC",
                ""},
        CliCase{"decode_auto_says_which",
                {"decode", "--notation", "auto"},
                "String.fromCharCode(104, 105)\n",
                0,
                "hi",
                "read as js (--notation js)"},
        CliCase{"decode_auto_quiet",
                {"decode", "-n", "auto", "--quiet"},
                "CHR$(65) + CHR$(66)",
                0,
                "AB",
                ""},
        CliCase{"decode_auto_nothing",
                {"decode", "-n", "auto"},
                "/etc/passwd",
                1,
                "",
                "no notation reads this input whole"},
        CliCase{"decode_not_constant",
                {"decode", "-n", "vb"},
                "Chr(104) & Chr(x)",
                1,
                "",
                "vb reader: line 1, column 16: not a constant: x"},
        CliCase{"width_refused",
                {"encode", "--width", "40"},
                "ab",
                2,
                "",
                "chr$ has no form broken over lines; these have one: vb"},
        CliCase{"literals_refused",
                {"encode", "-n", "hex", "--literals"},
                "ab",
                2,
                "",
                "hex has no string literals"},
        CliCase{"unknown_notation",
                {"encode", "-n", "cobol"},
                "ab",
                2,
                "",
                "unknown notation 'cobol' (chr$, basic, vb"},
        CliCase{"unit_refused",
                {"encode", "-n", "js", "--unit", "bytes"},
                "ab",
                2,
                "",
                "js does not count in bytes"},
        CliCase{"bad_width",
                {"encode", "-n", "vb", "--width", "0"},
                "ab",
                2,
                "",
                "--width takes a number"},
        CliCase{"not_utf8",
                {"encode", "-n", "js"},
                "a\xFF",
                1,
                "",
                "name its encoding with --codepage"},
        CliCase{"quiet_only_decode", {"encode", "-q"}, "ab", 2, "", "does not apply to encode"}),
    [](const auto& param_info) {
      std::string name = param_info.param.name;
      for (char& c : name) {
        if (c == '$') c = 'S';
      }
      return name;
    });

class CliScan : public testing::TestFolder {};

TEST_F(CliScan, PrintsEachExpressionOnOneLine) {
  const std::string file = Write("macro.bas",
                                 "x = 1\n"
                                 "s = \"a\" & Chr(13) & _\n"
                                 "    Chr(10) & Chr(&H22)\n"
                                 "t = MyChr(65) & Chr(n)\n");
  const ProcessResult r = testing::RunCli({"scan", file});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, file + ":2:5: vb: \"a\\r\\n\\\"\"\n");
}

TEST_F(CliScan, JsonHasTheSpanAndTheBytes) {
  const std::string file = Write("page.js", "let a = String.fromCharCode(0xff, 10);\n");
  const ProcessResult r = testing::RunCli({"scan", "--json", file});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"file\":\"" + file +
                       "\",\"line\":1,\"column\":9,\"end\":{\"line\":1,\"column\":38},"
                       "\"notation\":\"js\",\"text\":\"\xC3\xBF\\u000a\",\"hex\":\"c3bf0a\"}\n");
}

TEST_F(CliScan, MissingFileFails) {
  const ProcessResult r = testing::RunCli({"scan", Path("absent.js")});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("No such file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace glyphmill
