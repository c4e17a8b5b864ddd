#pragma once
// What the glyphmill-cli tests share: the real binary run as a child process,
// a fresh folder for each test's files, and the row of a table of runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "run_process.h"

namespace glyphmill::testing {

// glyphmill-cli (the binary this test target was built with) run with `args`,
// `input` on its standard input.
inline ProcessResult RunCli(std::vector<std::string> args, const std::string& input = {}) {
  args.insert(args.begin(), GLYPHMILL_CLI_PATH);
  return RunProcess(args, input);
}

// One run of glyphmill-cli in a table: its arguments and standard input, and
// the exit status, standard output and a part of standard error it must give.
struct CliCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out;
  std::string err_part;
};

// Rows are shown by name: their bytes would make the test names unreadable.
inline void PrintTo(const CliCase& row, std::ostream* out) { *out << row.name; }

// A fresh folder for each test, removed afterwards even when the test left it
// read-only.
class TestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // Parameterised names hold slashes; the folder must stand directly in
    // the temporary folder so that removing it leaves nothing behind.
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() /
           ("glyphmill-cli-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes `bytes` to the file `name` in the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path dir_;
};

}  // namespace glyphmill::testing
