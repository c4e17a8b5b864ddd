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

// Runs the built command-line program as a child process and compares its exit status, standard
// output and standard error with literal expectations. Table rows feed standard input through one
// parameterised body, while the later fixtures write files into the fresh folder that TestFolder
// makes and pass their paths as arguments. The expectations share one scheme: status 0 for
// success, 1 when an input cannot be read or decoded, 2 when the arguments themselves are refused.
// Positions in messages and plain findings are lines and columns counted from 1, so changing an
// input string usually means recounting them.
class CliNotation : public testing::TestFolder, public ::testing::WithParamInterface<CliCase> {};

TEST_P(CliNotation, Behaves) {
  const CliCase& c = GetParam();
  const ProcessResult r = testing::RunCli(c.args, c.input);
  // The checks are EXPECT rather than ASSERT, so one failing row still reports its status, output
  // and messages together.
  EXPECT_EQ(r.exit_status, c.status) << r.err;
  EXPECT_EQ(r.out, c.out);
  // An empty err_part needs a branch of its own: find("") succeeds at position 0 of any text, so
  // it would let unexpected messages pass. Here it means that standard error must be silent.
  if (c.err_part.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  }
}

// Two letters and two control characters. Plain vb writes all four as codes, while --literals
// joins the letters into "ab" and leaves CR and LF as Chr(13) and Chr(10).
const std::string kAbCrLf = "ab\r\n";

// Several rows hold worked values. The astral input is U+1F600: less 0x10000 it is 0xF600, which
// splits into 0xD800 + 0x3D = 55357 and 0xDC00 + 0x200 = 56832. In Windows-1252 the byte 0x80 is
// the euro sign, U+20AC, hence 8364 in js and 128 the other way in vb. With --width 12 the first
// line "{97, 98, 99," fills exactly 12 columns, so 100 moves to the next one.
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
                "no notation reads all of this input"},
        CliCase{"decode_not_constant",
                {"decode", "-n", "vb"},
                "Chr(104) & Chr(x)",
                1,
                "",
                "standard input: line 1, column 16: read as vb: \"x\" is a variable: only constant "
                "codes can be read"},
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
      // GoogleTest accepts only letters, digits and underscores in a parameterised test name, and
      // the names must be unique within the suite. The row "chr$_keeps_core_path" therefore runs
      // as "chrS_keeps_core_path"; any other punctuation in a new row's name needs handling here
      // too.
      std::string name = param_info.param.name;
      for (char& c : name) {
        if (c == '$') c = 'S';
      }
      return name;
    });

// Source files as editors save them: a UTF-8 mark, or UTF-16 with its mark
// (PowerShell's own default on Windows). chr$ reads bytes as they are.
class CliSourceText : public testing::TestFolder {
 protected:
  // `ascii` as UTF-16LE after its mark, a NUL after each byte.
  static std::string Utf16Le(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    // Each byte becomes the low half of one unit, so the input is really Latin-1: "\xE9" turns
    // into E9 00, which is U+00E9. Characters above U+00FF cannot be made this way.
    for (const char c : ascii) {
      bytes += c;
      // Appended as a char, because appending the literal "\0" would add nothing: a C string ends
      // at its first NUL.
      bytes += '\0';
    }
    return bytes;
  }
};

TEST_F(CliSourceText, Utf8MarkIsDroppedBeforeANotationReader) {
  // The mark stands in a literal of its own because a hex escape takes every hex digit that
  // follows, and the C of "Chr" would be read as part of "\xBF". In the refusal row, column 15 is
  // the x counted from the first C, so the mark takes up no column.
  const CliCase rows[] = {
      {"vb",
       {"decode", "-n", "vb"},
       "\xEF\xBB\xBF"
       "Chr(72) & Chr(105)",
       0,
       "Hi",
       ""},
      {"auto",
       {"decode", "-n", "auto"},
       "\xEF\xBB\xBF"
       "Chr(72) & Chr(105)",
       0,
       "Hi",
       "read as vb"},
      // The offset counts the mark, as the file's bytes do.
      {"refusal",
       {"decode", "-n", "vb"},
       "\xEF\xBB\xBF"
       "Chr(72) & Chr(x)",
       1,
       "",
       "glyphmill-cli: decode: standard input: line 1, column 15: read as vb: \"x\" is a variable: "
       "only constant codes can be read\n"},
      // The mark's bytes make the first field one without a number.
      {"chr$ keeps the bytes",
       {"decode", "-q"},
       "\xEF\xBB\xBF"
       "CHR$(72, 105)",
       0,
       "\ti",
       ""},
  };
  for (const CliCase& row : rows) {
    SCOPED_TRACE(row.name);
    const ProcessResult r = testing::RunCli(row.args, row.input);
    EXPECT_EQ(r.exit_status, row.status);
    EXPECT_EQ(r.out, row.out);
    // Unlike in the table test above, an empty err_part leaves standard error unchecked here,
    // since an empty string is found in any text.
    EXPECT_NE(r.err.find(row.err_part), std::string::npos) << r.err;
  }
}

TEST_F(CliSourceText, Utf16FileIsReadAsItsText) {
  const std::string script =
      Write("run.ps1", Utf16Le("# caf\xE9\r\n$s = \"\" + [char]72 + [char]105\r\n"));
  const ProcessResult scan = testing::RunCli({"scan", script});
  EXPECT_EQ(scan.exit_status, 0) << scan.err;
  EXPECT_EQ(scan.out, script + ":2:6: powershell: \"Hi\"\n");
  const std::string expression = Write("e.ps1", Utf16Le("\"\" + [char]72 + [char]105"));
  const ProcessResult decoded = testing::RunCli({"decode", "-n", "powershell", expression});
  EXPECT_EQ(decoded.exit_status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, "Hi");
  // A refusal is placed by line and column of the text.
  const std::string bad = Write("bad.ps1", Utf16Le("\"\" + [char]72 +\r\n [char]x"));
  const ProcessResult refused = testing::RunCli({"decode", "-n", "powershell", bad});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err, "glyphmill-cli: decode: " + bad +
                             ": line 2, column 8: read as powershell: \"x\" is a variable: only "
                             "constant codes can be read\n");
}

// Lines far behind the refusal are counted, not kept: 600000 lines of
// "[char]72 + `" (8.4 MB of text) after a "" that makes it text, then the
// refusal.
TEST_F(CliSourceText, RefusalFarIntoALongUtf16FileIsPlaced) {
  std::string script = "\"\" + ";
  // The backtick before the line break continues a PowerShell expression, so all the lines form
  // one expression. Each adds 14 characters, and the file takes two bytes for each of them.
  for (int i = 0; i < 600000; ++i) script += "[char]72 + `\r\n";
  const std::string file = Write("long.ps1", Utf16Le(script + "[char]x"));
  const ProcessResult r = testing::RunCli({"decode", "-n", "powershell", "-o", "/dev/null", file});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "glyphmill-cli: decode: " + file +
                       ": line 600001, column 7: read as powershell: \"x\" is a variable: only "
                       "constant codes can be read\n");
}

TEST_F(CliSourceText, BrokenUtf16IsRefusedWithItsPlace) {
  // The mark and eight units make 18 bytes, and the single "A" is a nineteenth that cannot form a
  // unit. Eight whole characters come before it, hence column 9.
  const std::string odd = Write("odd.ps1", Utf16Le("[char]72") + "A");
  const std::string lone =
      Write("lone.ps1", Utf16Le("[char]72 + ") + "\x3D\xD8" + Utf16Le("x").substr(2));
  const std::string good = Write("good.ps1", Utf16Le("\"\" + [char]72 + [char]105"));
  // The sound file comes last, so its finding on standard output proves that neither broken file
  // stopped the scan, though the status is still 1.
  const ProcessResult scan = testing::RunCli({"scan", odd, lone, good});
  EXPECT_EQ(scan.exit_status, 1);
  EXPECT_EQ(scan.out, good + ":1:1: powershell: \"Hi\"\n");
  EXPECT_EQ(scan.err,
            "glyphmill-cli: scan: " + odd +
                ": line 1, column 9: the file ends inside a UTF-16 unit (its last byte is odd)\n"
                "glyphmill-cli: scan: " +
                lone +
                ": line 1, column 12: a UTF-16 high surrogate (0xD83D) without its low half\n");
  const ProcessResult decode = testing::RunCli({"decode", "-n", "powershell", odd});
  EXPECT_EQ(decode.exit_status, 1);
  // Nothing is printed even though a complete "[char]72" stands before the broken end.
  EXPECT_EQ(decode.out, "");
  EXPECT_EQ(decode.err,
            "glyphmill-cli: decode: " + odd +
                ": line 1, column 9: the file ends inside a UTF-16 unit (its last byte is odd)\n");
}

// Adds nothing to TestFolder; the separate type gives these tests their own suite name, which also
// becomes part of the folder's name.
class CliScan : public testing::TestFolder {};

TEST_F(CliScan, PrintsEachExpressionOnOneLine) {
  // The expression runs over a line continuation and decodes to a, CR, LF and a double quote (&H22
  // is 34). The output must escape the last three to stay on one line. The last line yields no
  // finding: MyChr is another function and n is not a constant.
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
  const ProcessResult r = testing::RunCli({"scan", "--json", "--all", file});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // Columns count from 1 and offsets from 0, and both ends lie just past the expression: it starts
  // at offset 8 and is 29 characters long, so it ends at offset 37, column 38. The hex field is
  // the decoded text in UTF-8, where code 0xFF takes the two bytes c3 bf.
  EXPECT_EQ(r.out, "{\"file\":\"" + file +
                       "\",\"line\":1,\"column\":9,\"end\":{\"line\":1,\"column\":38},"
                       "\"offset\":8,\"end_offset\":37,"
                       "\"notation\":\"js\",\"text\":\"\xC3\xBF\\u000a\",\"hex\":\"c3bf0a\","
                       "\"codes\":2,\"cut\":false}\n");
}

// By default one code alone is not printed; --all prints it, --min-length
// counts characters of the text (the euro sign is one).
TEST_F(CliScan, PrintsWhatIsNotableUnlessAll) {
  const std::string file = Write("page.js",
                                 "a = String.fromCharCode(39);\n"
                                 "b = String.fromCharCode(104, 105);\n"
                                 "c = String.fromCharCode(0x20AC, 33, 33);\n");
  // The texts are 1, 2 and 3 characters long, but the last takes 5 bytes in UTF-8. A minimum of 4
  // must therefore print nothing, which a count of bytes would get wrong; it also shows that --all
  // does not override --min-length.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } rows[] = {
      {{"scan", file}, file + ":2:5: js: \"hi\"\n" + file + ":3:5: js: \"\xE2\x82\xAC!!\"\n"},
      {{"scan", "--all", file},
       file + ":1:5: js: \"'\"\n" + file + ":2:5: js: \"hi\"\n" + file +
           ":3:5: js: \"\xE2\x82\xAC!!\"\n"},
      {{"scan", "--min-length", "3", file}, file + ":3:5: js: \"\xE2\x82\xAC!!\"\n"},
      {{"scan", "--all", "--min-length=4", file}, ""},
  };
  for (const auto& row : rows) {
    const ProcessResult r = testing::RunCli(row.args);
    // Finding nothing is still success: the last row prints no line and exits with 0, unlike grep,
    // which returns 1 then.
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, row.out);
  }
  const ProcessResult bad = testing::RunCli({"scan", "--min-length", "x", file});
  EXPECT_EQ(bad.exit_status, 2);
  EXPECT_NE(bad.err.find("--min-length takes a number"), std::string::npos) << bad.err;
}

// Offsets count the bytes of the file, its UTF-8 mark too; a UTF-16 file's
// findings have none (its text is not its bytes), only lines and columns.
TEST_F(CliScan, JsonOffsetsAreBytesOfTheFile) {
  // The expression is 29 bytes long, so it spans 4 to 33 in the plain file and 7 to 36 after the
  // three bytes of the mark. The wide row gives std::string explicit lengths, as its text is full
  // of NULs, and splits its literals before digits, because "\0" followed by "1" would be read as
  // one octal escape. Changing that text means changing the 8 or the 60.
  const struct {
    const char* name;
    std::string bytes;
    std::string_view offsets;  // as the JSON line holds them, or "" for none
  } rows[] = {
      {"plain.js", "x = String.fromCharCode(104, 105);\n", "\"offset\":4,\"end_offset\":33,"},
      {"marked.js", "\xEF\xBB\xBFx = String.fromCharCode(104, 105);\n",
       "\"offset\":7,\"end_offset\":36,"},
      {"wide.js",
       std::string("\xFF\xFE"
                   "x\0=\0 \0",
                   8) +
           std::string("S\0t\0r\0i\0n\0g\0.\0f\0r\0o\0m\0C\0h\0a\0r\0C\0o\0d\0e\0(\0"
                       "1\0"
                       "0\0"
                       "4\0,\0 \0"
                       "1\0"
                       "0\0"
                       "5\0)\0;\0",
                       60),
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ProcessResult r = testing::RunCli({"scan", "--json", Write(row.name, row.bytes)});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // This must stop the test, not just record a failure: with no finding at all, the check below
    // that no offset is printed would pass on empty output.
    ASSERT_NE(r.out.find("\"text\":\"hi\""), std::string::npos) << r.out;
    if (row.offsets.empty()) {
      // The search also covers "end_offset". The printed path contains this test's name, where
      // "Offsets" has a capital O and so does not match; a test name with a lower-case "offset"
      // would break this check.
      EXPECT_EQ(r.out.find("offset"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find(row.offsets), std::string::npos) << r.out;
    }
  }
}

// A file name that is not UTF-8 cannot be told from JSON's text: its bytes
// come along as hex.
TEST_F(CliScan, JsonGivesTheBytesOfANameThatIsNotUtf8) {
  const std::string file = Write("a\xFF.js", "x = String.fromCharCode(104, 105);\n");
  const ProcessResult r = testing::RunCli({"scan", "--json", file});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  std::string hex;
  // The whole path is converted, folder included, since that is the file name the program was
  // given.
  for (const char c : file) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Without the cast, 0xFF is negative where char is signed, and the shift would index before
    // the start of kHex. As unsigned, 0xFF gives 15 and 15, so "ff".
    hex += kHex[static_cast<unsigned char>(c) >> 4];
    hex += kHex[static_cast<unsigned char>(c) & 0xF];
  }
  EXPECT_NE(r.out.find(",\"file_hex\":\"" + hex + "\","), std::string::npos) << r.out;
  // Spelled out by hand, so the name's bytes are also checked without relying on the conversion
  // loop above.
  EXPECT_NE(r.out.find("61ff2e6a73\""), std::string::npos) << hex;  // "a\xff.js" at its end
}

// A UTF-8 name that the JSON text does not hold as it is (a C1 control,
// written as two characters) comes with its bytes too; a plain one without.
TEST_F(CliScan, JsonGivesTheBytesOfANameItCannotHoldAsItIs) {
  const std::string odd = Write("a\xC2\x85.js", "x = String.fromCharCode(104, 105);\n");
  const std::string plain = Write("caf\xC3\xA9.js", "x = String.fromCharCode(104, 105);\n");
  const ProcessResult r = testing::RunCli({"scan", "--json", odd, plain});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // Each finding is one line of JSON, in the order of the arguments, so the first line break
  // separates odd from plain. If there were none, npos + 1 wraps to 0 and the next check fails on
  // an empty string.
  const std::size_t second = r.out.find('\n') + 1;
  EXPECT_NE(r.out.substr(0, second).find("c2852e6a73\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(second).find("file_hex"), std::string::npos) << r.out;
}

// As grep does: each file that cannot be read is named as the scan reaches
// it, the others are scanned, and the status says that one failed.
TEST_F(CliScan, GoesOnPastFilesItCannotRead) {
  const std::string a = Write("a.bas", "s = Chr(72) & Chr(105)\n");
  const std::string b = Write("b.js", "x = String.fromCharCode(79, 75);\n");
  // The missing file and the folder stand between two readable files, so b is reached only if both
  // failures are passed over. The options may also follow the file names.
  const ProcessResult r =
      testing::RunCli({"scan", a, Path("absent.bas"), dir_.string(), b, "-o", Path("found")});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "glyphmill-cli: scan: " + Path("absent.bas") +
                       ": No such file or directory\n"
                       "glyphmill-cli: scan: " +
                       dir_.string() + ": Is a directory\n");
  // The output file is kept with the findings of both readable files, even though the run ends
  // with status 1.
  EXPECT_EQ(Read(Path("found")), a + ":1:5: vb: \"Hi\"\n" + b + ":1:5: js: \"OK\"\n");
  // The same without -o: a failure before the first finding does not hold back standard output.
  const ProcessResult to_stdout = testing::RunCli({"scan", Path("absent.bas"), b});
  EXPECT_EQ(to_stdout.exit_status, 1);
  EXPECT_EQ(to_stdout.out, b + ":1:5: js: \"OK\"\n");
}

TEST_F(CliScan, MissingFileFails) {
  const ProcessResult r = testing::RunCli({"scan", Path("absent.js")});
  EXPECT_EQ(r.exit_status, 1);
  // Only the system's own wording is matched here; the full message, with command and path, is
  // compared in the test above.
  EXPECT_NE(r.err.find("No such file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace glyphmill
