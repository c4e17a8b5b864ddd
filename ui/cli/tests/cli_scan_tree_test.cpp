// scan -r and -j on small trees, through the real binary: the walk's order
// and what it passes over, globs, links, files and folders it cannot read,
// and the same output whatever the number of threads.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace glyphmill {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;

class CliScanTree : public testing::TestFolder {
 protected:
  // t/ holds, in byte order of the names: a/x.py, a.txt, b.js, bin.dat
  // (binary), dangling.js -> gone.js, link_to_a -> a, loop -> . (t itself), node_modules/m.js,
  // u16.ps1 (UTF-16 with its mark, which holds zero bytes but is text).
  void SetUp() override {
    TestFolder::SetUp();
    fs::create_directories(dir_ / "t" / "a");
    fs::create_directories(dir_ / "t" / "node_modules");
    Write("t/a/x.py", "s = bytes([72, 105])\n");
    Write("t/a.txt", "s = Chr(72) & Chr(105)\n");
    Write("t/b.js", "x = String.fromCharCode(79, 75);\n");
    Write("t/bin.dat", std::string("s = Chr(72) & Chr(105)\n\0\x01\x02", 26));
    Write("t/node_modules/m.js", "y = String.fromCharCode(78, 79);\n");
    const std::string ps = "$s = \"\" + [char]72 + [char]105\n";
    std::string utf16 = "\xFF\xFE";
    for (const char c : ps) utf16 += std::string{c, '\0'};
    Write("t/u16.ps1", utf16);
    fs::create_directory_symlink("a", dir_ / "t" / "link_to_a");
    fs::create_directory_symlink(".", dir_ / "t" / "loop");
    fs::create_symlink("gone.js", dir_ / "t" / "dangling.js");
  }

  std::string Line(const std::string& file, const std::string& rest) const {
    return Path(file) + rest + "\n";
  }
  std::string XPy() const { return Line("t/a/x.py", ":1:5: python: \"Hi\""); }
  std::string ATxt() const { return Line("t/a.txt", ":1:5: vb: \"Hi\""); }
  std::string BJs() const { return Line("t/b.js", ":1:5: js: \"OK\""); }
  std::string MJs() const { return Line("t/node_modules/m.js", ":1:5: js: \"NO\""); }
  std::string U16() const { return Line("t/u16.ps1", ":1:6: powershell: \"Hi\""); }

  // The binary with both streams in one pipe, to see where messages fall.
  ProcessResult RunMerged(const std::vector<std::string>& args) const {
    std::string command = std::string("exec '") + GLYPHMILL_CLI_PATH + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    return testing::RunProcess({"/bin/sh", "-c", command + " 2>&1"}, "");
  }
};

TEST_F(CliScanTree, WalksInByteOrderAndPassesOverBinaryFiles) {
  const std::string expected = XPy() + ATxt() + BJs() + MJs() + U16();
  for (const std::string jobs : {"1", "2", "8"}) {
    SCOPED_TRACE(jobs);
    const ProcessResult r = testing::RunCli({"scan", "-r", "-j", jobs, Path("t")});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
  // Named one by one, the binary file is read as it always was.
  const ProcessResult named = testing::RunCli({"scan", Path("t/bin.dat")});
  EXPECT_EQ(named.out, Line("t/bin.dat", ":1:5: vb: \"Hi\""));
}

TEST_F(CliScanTree, GlobsChooseFilesByName) {
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::string expected;
  };
  const Row rows[] = {
      {"include_two", {"--include=*.js", "--include", "*.py"}, XPy() + BJs() + MJs()},
      {"exclude_folder", {"--exclude=node_modules"}, XPy() + ATxt() + BJs() + U16()},
      {"exclude_matches_folder_and_file", {"--exclude=a*"}, BJs() + MJs() + U16()},
      {"set_and_question_mark", {"--include=[ab].?s"}, BJs()},
      {"negated_set", {"--include=*.[!j]*"}, XPy() + ATxt() + U16()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"scan", "-r"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.push_back(Path("t"));
    const ProcessResult r = testing::RunCli(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, row.expected);
  }
}

TEST_F(CliScanTree, FollowsLinksToFoldersOnlyWhenAskedAndNamesALoop) {
  const ProcessResult plain = testing::RunCli({"scan", "-r", Path("t")});
  EXPECT_EQ(plain.out.find("link_to_a"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.err, "");
  const ProcessResult r = RunMerged({"scan", "-r", "--follow", "-j", "4", Path("t")});
  EXPECT_EQ(r.exit_status, 1);  // the dangling link
  EXPECT_EQ(r.out, XPy() + ATxt() + BJs() + "glyphmill-cli: scan: " + Path("t/dangling.js") +
                       ": No such file or directory\n" +
                       Line("t/link_to_a/x.py", ":1:5: python: \"Hi\"") +
                       "glyphmill-cli: scan: " + Path("t/loop") +
                       ": a symbolic link back into its own path, not followed\n" + MJs() + U16());
  // -o into the tree: the output's temporary is not read while it grows.
  const ProcessResult into = testing::RunCli({"scan", "-r", "-o", Path("t/found"), Path("t")});
  EXPECT_EQ(into.exit_status, 0) << into.err;
  EXPECT_EQ(Read(Path("t/found")), XPy() + ATxt() + BJs() + MJs() + U16());
  fs::remove(Path("t/found"));
  // Standard output into the tree: the file it writes is not read back, on
  // one thread (which opens each file in its folder) or many. Named without
  // -r, that file is refused while it has bytes to read, as cat refuses it.
  for (const std::string jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const std::string cli = std::string("'") + GLYPHMILL_CLI_PATH + "' scan -j " + jobs + " ";
    const ProcessResult redirected = testing::RunProcess(
        {"/bin/sh", "-c", cli + "-r '" + Path("t") + "' > '" + Path("t/zz.txt") + "'"});
    EXPECT_EQ(redirected.exit_status, 0) << redirected.err;
    EXPECT_EQ(Read(Path("t/zz.txt")), XPy() + ATxt() + BJs() + MJs() + U16());
    const ProcessResult named =
        testing::RunProcess({"/bin/sh", "-c",
                             cli + "'" + Path("t/zz.txt") + "' '" + Path("t/b.js") + "' >> '" +
                                 Path("t/zz.txt") + "'"});
    EXPECT_EQ(named.exit_status, 1);
    EXPECT_EQ(named.err,
              "glyphmill-cli: scan: " + Path("t/zz.txt") + ": input file is output file\n");
    EXPECT_EQ(Read(Path("t/zz.txt")), XPy() + ATxt() + BJs() + MJs() + U16() + BJs());
    fs::remove(Path("t/zz.txt"));
  }
  // A folder named on the command line is walked even through a link.
  const ProcessResult root = testing::RunCli({"scan", "-r", Path("t/link_to_a")});
  EXPECT_EQ(root.out, Line("t/link_to_a/x.py", ":1:5: python: \"Hi\""));
}

// As grep does: what cannot be read is named in its place, the rest is
// scanned, and the status says that something failed.
TEST_F(CliScanTree, NamesWhatItCannotReadInItsPlaceAndGoesOn) {
  fs::create_directory(dir_ / "t" / "locked");
  Write("t/locked/z.js", "z = String.fromCharCode(90, 90);\n");
  Write("t/b0.js", "w = String.fromCharCode(87, 87);\n");
  ASSERT_EQ(chmod(Path("t/b0.js").c_str(), 0), 0);
  ASSERT_EQ(chmod(Path("t/locked").c_str(), 0), 0);
  std::vector<std::string> args = {"scan", "-r", "-j", "8", Path("t"), Path("absent.js")};
  if (geteuid() == 0) {
    // The superuser reads anything: the run drops to nobody, who may read
    // the rest of the test's folder.
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop root";
    const ProcessResult can_run =
        testing::RunProcess({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                             GLYPHMILL_CLI_PATH, "--version"});
    if (can_run.exit_status != 0) GTEST_SKIP() << "nobody cannot run the binary where it lies";
    args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                               "--clear-groups", GLYPHMILL_CLI_PATH});
    std::string command;
    for (const std::string& arg : args) command += "'" + arg + "' ";
    const ProcessResult r = testing::RunProcess({"/bin/sh", "-c", command + "2>&1"}, "");
    args.clear();
    ASSERT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(r.out, XPy() + ATxt() + BJs() + "glyphmill-cli: scan: " + Path("t/b0.js") +
                         ": Permission denied\n" + "glyphmill-cli: scan: " + Path("t/locked") +
                         ": Permission denied\n" + MJs() + U16() + "glyphmill-cli: scan: " +
                         Path("absent.js") + ": No such file or directory\n");
    return;
  }
  const ProcessResult r = RunMerged(args);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, XPy() + ATxt() + BJs() + "glyphmill-cli: scan: " + Path("t/b0.js") +
                       ": Permission denied\n" + "glyphmill-cli: scan: " + Path("t/locked") +
                       ": Permission denied\n" + MJs() + U16() + "glyphmill-cli: scan: " +
                       Path("absent.js") + ": No such file or directory\n");
}

// A tree deeper than the process may hold folders open (ulimit -n 40, 60
// folders deep) is walked to its bottom.
TEST_F(CliScanTree, WalksATreeDeeperThanItsOpenFiles) {
  std::string deep = "deep";
  for (int i = 0; i < 60; ++i) deep += "/d";
  fs::create_directories(dir_ / deep);
  Write(deep + "/f.js", "x = String.fromCharCode(72, 105);\n");
  for (const std::string jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const ProcessResult r =
        testing::RunProcess({"/bin/sh", "-c",
                             std::string("ulimit -n 40 && exec '") + GLYPHMILL_CLI_PATH +
                                 "' scan -r -j " + jobs + " '" + Path("deep") + "'"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, Line(deep + "/f.js", ":1:5: js: \"Hi\""));
  }
}

// Many files, one with far more output than a file may hold back while it
// waits for its turn: every number of threads prints the same bytes.
TEST_F(CliScanTree, OrderHoldsForAnyNumberOfThreads) {
  fs::create_directories(dir_ / "m");
  std::string big;
  for (int i = 0; i < 30000; ++i) big += "x = String.fromCharCode(72, 105);\n";
  std::string expected;
  for (int i = 0; i < 120; ++i) {
    const std::string name = "m/f" + std::to_string(1000 + i) + ".js";
    Write(name, i == 3 ? big : "x = String.fromCharCode(72, 105);\n");
    if (i == 3) {
      for (int line = 1; line <= 30000; ++line) {
        expected += Line(name, ":" + std::to_string(line) + ":5: js: \"Hi\"");
      }
    } else {
      expected += Line(name, ":1:5: js: \"Hi\"");
    }
  }
  for (const std::string jobs : {"1", "8"}) {
    SCOPED_TRACE(jobs);
    const ProcessResult r = testing::RunCli({"scan", "-r", "-j", jobs, Path("m")});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, not " << expected.size();
  }
  // -j without -r: the files named, in their order.
  const ProcessResult named =
      testing::RunCli({"scan", "-j", "3", Path("m/f1001.js"), Path("m/f1000.js")});
  EXPECT_EQ(named.out,
            Line("m/f1001.js", ":1:5: js: \"Hi\"") + Line("m/f1000.js", ":1:5: js: \"Hi\""));
}

// The ways of sharing files out to many processes (or machines) give what
// the walk gives, file by file.
TEST_F(CliScanTree, XargsAndParallelGiveTheSameAsTheWalk) {
  const std::string list = Path("t/a/x.py") + "\n" + Path("t/a.txt") + "\n" + Path("t/b.js") +
                           "\n" + Path("t/node_modules/m.js") + "\n" + Path("t/u16.ps1") + "\n";
  Write("list", list);
  const std::string walked = testing::RunCli({"scan", "-r", Path("t")}).out;
  ASSERT_EQ(walked, XPy() + ATxt() + BJs() + MJs() + U16());
  const std::string cli = std::string("'") + GLYPHMILL_CLI_PATH + "'";
  const ProcessResult xargs = testing::RunProcess(
      {"/bin/sh", "-c", "xargs -d '\\n' -n 2 " + cli + " scan < '" + Path("list") + "'"});
  EXPECT_EQ(xargs.exit_status, 0) << xargs.err;
  EXPECT_EQ(xargs.out, walked);
  if (access("/usr/bin/parallel", X_OK) != 0) GTEST_SKIP() << "no GNU parallel";
  const ProcessResult parallel = testing::RunProcess(
      {"/bin/sh", "-c",
       "/usr/bin/parallel --will-cite -k -j 3 -n 2 " + cli + " scan < '" + Path("list") + "'"});
  EXPECT_EQ(parallel.exit_status, 0) << parallel.err;
  EXPECT_EQ(parallel.out, walked);
}

TEST_F(CliScanTree, RefusesWhatItCannotHonour) {
  for (const std::string jobs : {"0", "1025", "x"}) {
    const ProcessResult r = testing::RunCli({"scan", "-j", jobs, Path("t")});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find("--jobs takes a number from 1 to 1024, not '" + jobs + "'"),
              std::string::npos)
        << r.err;
  }
  for (const std::string option : {"--include=*.js", "--exclude=a", "--follow"}) {
    const ProcessResult r = testing::RunCli({"scan", option, Path("t/b.js")});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("choose what -r walks: give -r too"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace glyphmill
