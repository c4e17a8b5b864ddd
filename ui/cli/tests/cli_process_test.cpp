// glyphmill-cli as a user runs it: the real binary in a child process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "cli_test_support.h"

namespace glyphmill {
namespace {

namespace fs = std::filesystem;
using testing::CliCase;
using testing::ProcessResult;

// Drives the command-line binary in child processes to pin down its default notation, its messages
// and its handling of files. A table covers single runs through standard input and output, and a
// second table inside one test compares whole decode reports. The remaining tests prepare files in
// a folder made afresh for each test, run the binary on them, then look at the contents,
// permissions and leftovers on disk. Several check that a failed run leaves the old output file as
// it was.
class CliTest : public testing::TestFolder {
 protected:
  static ProcessResult Cli(std::vector<std::string> args, const std::string& input = {}) {
    return testing::RunCli(std::move(args), input);
  }

  // Files in the test folder other than the ones named: leftovers such as
  // temporary files.
  std::vector<std::string> OtherFiles(const std::vector<std::string>& expected) const {
    // The iterator leaves out "." and ".." but does give other hidden files, so a temporary file
    // with a leading dot is reported too. Its order is unspecified; callers compare with an empty
    // list, where order does not matter.
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end())
        others.push_back(name);
    }
    return others;
  }
};

// The base already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class CliTable : public CliTest, public ::testing::WithParamInterface<CliCase> {};

TEST_P(CliTable, Behaves) {
  const CliCase& c = GetParam();
  const ProcessResult r = Cli(c.args, c.input);
  EXPECT_EQ(r.exit_status, c.status) << r.err;
  EXPECT_EQ(r.out, c.out);
  // An empty err_part matches any text here. The check on status 0 below is what requires a
  // successful run to be silent.
  EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  if (c.status == 0) {
    EXPECT_EQ(r.err, "");
  }
}

// The row with a zero byte passes its length of 3, since a plain literal would end at the zero. In
// decode_lenient the first field still carries the lower-case chr$( and comes out as TAB; &h41 is
// 65 (A), 1E2 is 100 (d), 300 is held to 255 and -5 is raised to 9. The row passes --quiet because
// a successful run in this table must print nothing to standard error. Writing to /dev/full always
// fails with ENOSPC, which tests a failed write without filling a disk.
INSTANTIATE_TEST_SUITE_P(
    Table, CliTable,
    ::testing::Values(
        CliCase{"encode_stdin", {"encode"}, "abc", 0, "CHR$(97, 98, 99)", ""},
        CliCase{"encode_dash", {"encode", "-"}, "abc", 0, "CHR$(97, 98, 99)", ""},
        CliCase{"encode_echo_newline", {"encode"}, "abc\n", 0, "CHR$(97, 98, 99, 10)", ""},
        CliCase{"encode_empty", {"encode"}, "", 0, "", ""},
        CliCase{"encode_high_and_zero",
                {"encode"},
                std::string("\xFF\0\x80", 3),
                0,
                "CHR$(255, 0, 128)",
                ""},
        CliCase{"decode_stdin", {"decode"}, "CHR$(97, 98, 99)", 0, "abc", ""},
        CliCase{"decode_trailing_newline", {"decode"}, "CHR$(97, 98, 99)\n", 0, "abc", ""},
        CliCase{"decode_lenient",
                {"decode", "--quiet"},
                "chr$(97, &h41, 1E2, 300, -5)",
                0,
                "\tAd\xFF\t",
                ""},
        CliCase{"decode_empty", {"decode"}, "", 0, "", ""},
        CliCase{"decode_only_removed", {"decode"}, "CHR$()", 0, "", ""},
        CliCase{"missing_command", {}, "", 2, "", "missing command"},
        CliCase{"unknown_command", {"translate"}, "", 2, "", "unknown command 'translate'"},
        CliCase{"unknown_option", {"encode", "--frobnicate"}, "", 2, "", "unknown option"},
        CliCase{"o_without_file", {"encode", "-o"}, "", 2, "", "needs a file name"},
        CliCase{"quiet_encode", {"encode", "-q"}, "", 2, "", "'--quiet' does not apply to encode"},
        CliCase{"missing_file",
                {"encode", "/nonexistent/file"},
                "",
                1,
                "",
                "/nonexistent/file: No such file or directory"},
        CliCase{"directory_input", {"decode", "/"}, "", 1, "", "/: Is a directory"},
        CliCase{"full_device",
                {"encode", "-o", "/dev/full"},
                "abc",
                1,
                "",
                "/dev/full: No space left on device"},
        CliCase{"dev_null", {"encode", "-o", "/dev/null"}, "abc", 0, "", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Holds no status, because the loop expects 0 for every row.
struct ReportCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;  // exactly
};

// What a decode passed over goes to standard error, a few notes and a count
// of the rest, and the status stays 0; --quiet keeps it silent.
TEST_F(CliTest, DecodeSaysWhatItPassedOver) {
  const std::string blank_and_basic_hints =
      "glyphmill-cli: hint: put a blank after each comma: only \", \" separates two codes\n"
      "glyphmill-cli: hint: this looks like the notation basic: try --notation basic\n";
  const ReportCase rows[] = {
      {"clean", {"decode"}, "CHR$(72, 105)\n", "Hi", ""},
      {"comma without its blank",
       {"decode"},
       "CHR$(72,105)",
       "H",
       "glyphmill-cli: 1:8: ignored after the number 72: \",105\"\n" + blank_and_basic_hints},
      {"three notes and a count of the rest",
       {"decode"},
       "CHR$(1,2, 3, 4, 5, 72)",
       "\t\t\t\tH",
       "glyphmill-cli: 1:6: 1 is limited to 9 (TAB)\n"
       "glyphmill-cli: 1:7: ignored after the number 1: \",2\"\n"
       "glyphmill-cli: 1:11: 3 is limited to 9 (TAB)\n"
       "glyphmill-cli: and 2 more notes\n" +
           blank_and_basic_hints},
      {"quiet", {"decode", "--quiet"}, "CHR$(72,105)", "H", ""},
      {"quiet, short and after the file", {"decode", "-", "-q"}, "CHR$(72,105)", "H", ""},
      {"two lines, into a file",
       {"decode", "-o", "/dev/null"},
       "CHR$(72)\nCHR$(105)\n",
       "",
       "glyphmill-cli: 2:6: ignored after the number 72: \"105\\n\"\n"
       "glyphmill-cli: hint: CHR$(...) on several lines reads as one field: write one CHR$(...) "
       "with \", \" between the codes\n"},
  };
  for (const ReportCase& row : rows) {
    // The rows share one test, so the trace tells which one failed. The checks below do not stop
    // the loop, and later rows still run.
    SCOPED_TRACE(row.name);
    const ProcessResult r = Cli(row.args, row.input);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.err);
  }
}

TEST_F(CliTest, HelpAndVersion) {
  const ProcessResult help = Cli({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("Usage: glyphmill-cli encode"), std::string::npos);
  EXPECT_NE(help.out.find("printf %s"), std::string::npos);
  const ProcessResult version = Cli({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // version itself is left open.
  EXPECT_EQ(version.out.rfind("glyphmill-cli ", 0), 0U);
}

TEST_F(CliTest, FilesAreReadAsOneByteString) {
  const std::string a = Write("a", "ab");
  const std::string b = Write("b", "c");
  // The dash takes standard input at its place in the list: 97 and 98 from the first file, 9 from
  // the TAB, 99 from the last.
  EXPECT_EQ(Cli({"encode", a, "-", b}, "\t").out, "CHR$(97, 98, 9, 99)");
  // A notation split across files is decoded as if it were one.
  const std::string n1 = Write("n1", "CHR$(9");
  const std::string n2 = Write("n2", "7, 9");
  const std::string n3 = Write("n3", "8)");
  // Both cuts fall inside a number: the pieces join to CHR$(97, 98). Decoding each file alone
  // would give other codes.
  EXPECT_EQ(Cli({"decode", n1, n2, n3}).out, "ab");
}

TEST_F(CliTest, EncodeThenDecodeGivesBackEveryByteFromNine) {
  std::string all;
  // Starts at 9 because decode raises smaller codes to 9, so bytes 0 to 8 would not come back.
  for (int b = 9; b < 256; ++b) all += static_cast<char>(b);
  std::mt19937 rng(5);
  std::string random(1 << 20, '\0');
  // The remainder is 0 to 246, giving bytes 9 to 255. The fixed seed makes the text the same on
  // every run.
  for (char& c : random) c = static_cast<char>(9 + rng() % 247);
  for (const std::string& text : {all, random}) {
    const std::string file = Write("text", text);
    const ProcessResult encoded = Cli({"encode", file});
    ASSERT_EQ(encoded.exit_status, 0);
    const ProcessResult decoded = Cli({"decode"}, encoded.out);
    ASSERT_EQ(decoded.exit_status, 0);
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of raw bytes, as
    // EXPECT_EQ would try to.
    EXPECT_TRUE(decoded.out == text);
  }
}

TEST_F(CliTest, OutputFileIsReplacedWhole) {
  const std::string out = Write("out", "old contents");
  // A mode that a new file would not get by chance: the usual umask of 022 gives 0644 and a
  // private temporary file has 0600.
  chmod(out.c_str(), 0640);
  const ProcessResult r = Cli({"encode", "-o", out}, "abc");
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(Read(out), "CHR$(97, 98, 99)");
  struct stat info {};
  stat(out.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640U) << "the replaced file keeps its permissions";
  EXPECT_EQ(OtherFiles({"out"}), std::vector<std::string>{});
}

TEST_F(CliTest, NewOutputFileIsCreated) {
  const std::string out = Path("new");
  const ProcessResult r = Cli({"decode", "-o" + out}, "CHR$(72, 105)");
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(Read(out), "Hi");
}

TEST_F(CliTest, FailedReadLeavesTheOldOutputFile) {
  const std::string out = Write("out", "precious");
  // Standard input can be read and the second input cannot, so the failure comes with part of the
  // data at hand.
  const ProcessResult r = Cli({"encode", "-o", out, "-", Path("missing")}, "abc");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("missing: No such file or directory"), std::string::npos) << r.err;
  EXPECT_EQ(Read(out), "precious");
  EXPECT_EQ(OtherFiles({"out"}), std::vector<std::string>{});
}

TEST_F(CliTest, OutputIntoMissingOrReadOnlyFolderFails) {
  const ProcessResult missing = Cli({"encode", "-o", Path("nowhere/out")}, "abc");
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_NE(missing.err.find("nowhere/out"), std::string::npos);
  if (geteuid() != 0) {  // root writes into read-only folders anyway
    const std::string out = Write("out", "precious");
    // Takes away writing in the folder but not in the file, so no new file can be made beside it,
    // although opening the old one for writing would still work.
    chmod(dir_.c_str(), 0500);
    const ProcessResult ro = Cli({"encode", "-o", out}, "abc");
    EXPECT_EQ(ro.exit_status, 1);
    EXPECT_NE(ro.err.find("Permission denied"), std::string::npos) << ro.err;
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(Read(out), "precious");
  }
}

TEST_F(CliTest, ReadOnlyOutputFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const std::string out = Write("out", "precious");
  // The folder stays writable, so renaming a new file over this one would succeed; the refusal has
  // to come from the file's own mode.
  chmod(out.c_str(), 0444);
  const ProcessResult r = Cli({"encode", "-o", out}, "abc");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(Read(out), "precious");
}

TEST_F(CliTest, OutputToADirectoryFails) {
  const ProcessResult r = Cli({"encode", "-o", dir_.string()}, "abc");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;
}

TEST_F(CliTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
  const std::string target = Write("target", "old");
  const std::string link = Path("link");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(Cli({"encode", "-o", link}, "A").exit_status, 0);
  // Renaming a new file onto the link's path would leave a regular file there and the old text in
  // the target. This check and the next together rule that out.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target), "CHR$(65)");
}

}  // namespace
}  // namespace glyphmill
