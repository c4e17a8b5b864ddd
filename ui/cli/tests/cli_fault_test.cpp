// glyphmill-cli under faults, as a real child process: full devices, a reader
// that goes away, read errors, files and folders that vanish or refuse
// writes, signals in the middle of a run. Every fault must give a message and
// a non-zero status, and must leave a previous output file as it was.
// Last, the streaming reader against the whole-buffer functions at every
// split point.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_support.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"

extern char** environ;

namespace glyphmill {
namespace {

namespace fs = std::filesystem;

const std::string kCli = GLYPHMILL_CLI_PATH;

// A child glyphmill-cli with the given standard input and output; its
// standard error goes to a file that Finish reads.
class Child {
 public:
  // The child starts with the signals in `ignored` ignored, as a parent
  // under nohup or trap '' INT leaves them, and the others as default.
  Child(const std::vector<std::string>& args, int stdin_fd, int stdout_fd, const fs::path& err_file,
        const std::vector<int>& ignored = {}) {
    err_file_ = err_file;
    const int err_fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    std::vector<std::string> all{kCli};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = testing::ArgumentArray(all);
    // The child starts with default signal handling whatever the test's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    // An ignored disposition passes through exec; the test ignores these
    // only while it spawns.
    std::vector<struct sigaction> before(ignored.size());
    for (std::size_t i = 0; i < ignored.size(); ++i) {
      sigdelset(&defaults, ignored[i]);
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigaction(ignored[i], &ignore, &before[i]);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    spawned_ = posix_spawn(&pid_, kCli.c_str(), &actions, &attributes, argv.data(), environ) == 0;
    for (std::size_t i = 0; i < ignored.size(); ++i) sigaction(ignored[i], &before[i], nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(err_fd);
  }

  bool Spawned() const { return spawned_; }
  pid_t Pid() const { return pid_; }

  struct Outcome {
    int exit_status = -1;  // -1 unless it exited
    int signal = 0;
    std::string err;
  };

  Outcome Finish() {
    Outcome outcome;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    std::ifstream in(err_file_);
    outcome.err.assign(std::istreambuf_iterator<char>(in), {});
    return outcome;
  }

 private:
  pid_t pid_ = -1;
  bool spawned_ = false;
  fs::path err_file_;
};

class CliFaultTest : public testing::TestFolder {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    TestFolder::SetUp();
    fs::create_directories(dir_ / "work");
  }

  // Files for the child live in work/; its standard error goes beside it.
  fs::path Work(const std::string& name) const { return dir_ / "work" / name; }

  static void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "work"))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the child to the end with /dev/null or `stdin_path` as input.
  Child::Outcome Run(const std::vector<std::string>& args, int stdout_fd,
                     const std::string& stdin_path = "/dev/null") const {
    const int in = open(stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
    Child child(args, in, stdout_fd, dir_ / "stderr");
    close(in);
    EXPECT_TRUE(child.Spawned());
    return child.Finish();
  }

  // Runs glyphmill-cli with the failing system calls preloaded and
  // `assignment` (NAME=VALUE) in its environment to choose the failure.
  static testing::ProcessResult RunFailing(const std::string& assignment,
                                           const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/env",
                                  std::string("LD_PRELOAD=") + GLYPHMILL_FAILING_CALLS_PATH,
                                  assignment, kCli};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::RunProcess(argv);
  }

  // Waits (bounded, for a loaded machine) until the child has created its
  // temporary file in work/; returns its name.
  std::string AwaitTemporaryFile() const {
    for (int i = 0; i < 2000; ++i) {
      for (const std::string& name : WorkFiles()) {
        if (name.find(".glyphmill-") != std::string::npos) return name;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
  }
};

TEST_F(CliFaultTest, FullStandardOutputFails) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  WriteFile(Work("in"), "abc");
  for (const char* direction : {"encode", "decode"}) {
    SCOPED_TRACE(direction);
    const Child::Outcome r = Run({direction, Work("in")}, full);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("standard output: No space left on device"), std::string::npos) << r.err;
  }
  // Help and version text too must not claim success when they could not be written.
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const Child::Outcome r = Run({option}, full);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("standard output: No space left on device"), std::string::npos) << r.err;
  }
  close(full);
}

TEST_F(CliFaultTest, ReaderThatClosesEarlyEndsTheRunSilently) {
  // Far more output than a pipe holds, so the child is still writing when
  // the reader goes. Like cat, it dies of SIGPIPE without a word, also when
  // its parent had SIGPIPE ignored.
  WriteFile(Work("in"), std::string(4 << 20, 'x'));
  for (const bool inherit_ignored : {false, true}) {
    SCOPED_TRACE(inherit_ignored ? "SIGPIPE ignored by the parent" : "SIGPIPE as default");
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Child child({"encode", Work("in")}, null_in, pipe_fds[1], dir_ / "stderr",
                inherit_ignored ? std::vector<int>{SIGPIPE} : std::vector<int>{});
    close(null_in);
    close(pipe_fds[1]);
    ASSERT_TRUE(child.Spawned());
    char first[5];
    ASSERT_GT(read(pipe_fds[0], first, sizeof first), 0);
    close(pipe_fds[0]);
    const Child::Outcome r = child.Finish();
    EXPECT_EQ(r.signal, SIGPIPE) << "exit status " << r.exit_status;
    EXPECT_EQ(r.err, "");
  }
}

// Each row fails while writing to -o out; the previous out must stay.
struct OutputFault {
  const char* name;
  std::vector<std::string> inputs;  // "@" stands for the work folder
  std::string output;               // "@" likewise
  std::string err_part;
};

TEST_F(CliFaultTest, FailuresLeaveThePreviousOutputFile) {
  WriteFile(Work("in"), "CHR$(72, 105)");
  const OutputFault faults[] = {
      {"read error after open", {"/proc/self/mem"}, "@/out", "/proc/self/mem: Input/output error"},
      {"input is a folder", {"@"}, "@/out", "Is a directory"},
      {"input missing after a good one",
       {"@/in", "@/gone"},
       "@/out",
       "gone: No such file or directory"},
      {"output folder missing",
       {"@/in"},
       "@/missing/out",
       "missing/out: No such file or directory"},
      // sysfs refuses new files even to root, unlike a folder without write
      // permission.
      {"read-only folder, also as root",
       {"@/in"},
       "/sys/glyphmill-out",
       "/sys/glyphmill-out: Permission denied"},
      {"output is a folder", {"@/in"}, "@", "Is a directory"},
  };
  const auto place = [&](std::string s) {
    if (const std::size_t at = s.find('@'); at != std::string::npos)
      s.replace(at, 1, (dir_ / "work").string());
    return s;
  };
  for (const OutputFault& f : faults) {
    SCOPED_TRACE(f.name);
    WriteFile(Work("out"), "precious");
    std::vector<std::string> args{"decode", "-o", place(f.output)};
    for (const std::string& input : f.inputs) args.push_back(place(input));
    const Child::Outcome r = Run(args, STDOUT_FILENO);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find(f.err_part), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    EXPECT_EQ(Read(Work("out")), "precious");
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"in", "out"}));
  }
}

TEST_F(CliFaultTest, FailedSyncIsReported) {
  // The data's sync fails: nothing is renamed. The folder's sync fails: the
  // new file is in place, but the run does not claim it is safe on disk.
  struct SyncFault {
    const char* which;
    const char* err_part;
    const char* out_after;
  };
  const SyncFault faults[] = {
      {"file", "out: Input/output error", "precious"},
      {"folder", "out is replaced, but its folder was not synced: Input/output error", "Hi"},
  };
  WriteFile(Work("in"), "CHR$(72, 105)");
  for (const SyncFault& f : faults) {
    SCOPED_TRACE(f.which);
    WriteFile(Work("out"), "precious");
    const testing::ProcessResult r = RunFailing(std::string("GLYPHMILL_FAIL_FSYNC=") + f.which,
                                                {"decode", "-o", Work("out"), Work("in")});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find(f.err_part), std::string::npos) << r.err;
    EXPECT_EQ(Read(Work("out")), f.out_after);
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"in", "out"}));
  }
}

TEST_F(CliFaultTest, ConverterThatCannotBeOpenedIsReportedAsItFailed) {
  // iconv_open is called twice to check the name, then once for the stream.
  struct OpenFault {
    const char* call;
    int status;
  };
  for (const OpenFault& f : {OpenFault{"1", 2}, OpenFault{"3", 1}}) {
    SCOPED_TRACE(f.call);
    const testing::ProcessResult r =
        RunFailing(std::string("GLYPHMILL_FAIL_ICONV_OPEN=") + f.call,
                   {"encode", "--codepage", "CP1252", "-o", Work("out")});
    EXPECT_EQ(r.exit_status, f.status);
    EXPECT_EQ(r.err, "glyphmill-cli: iconv from UTF-8 to CP1252: Too many open files\n");
    EXPECT_FALSE(fs::exists(Work("out")));
  }
}

TEST_F(CliFaultTest, TemporaryFileRemovedDuringTheRunFails) {
  WriteFile(Work("out"), "precious");
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  Child child({"encode", "-o", Work("out")}, pipe_fds[0], STDOUT_FILENO, dir_ / "stderr");
  close(pipe_fds[0]);
  ASSERT_TRUE(child.Spawned());
  ASSERT_EQ(write(pipe_fds[1], "abc", 3), 3);
  const std::string temporary = AwaitTemporaryFile();
  ASSERT_FALSE(temporary.empty());
  fs::remove(Work(temporary));  // a cleaner sweeps the folder
  close(pipe_fds[1]);
  const Child::Outcome r = child.Finish();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find(Work("out").string() + ": No such file or directory"), std::string::npos)
      << r.err;
  EXPECT_EQ(Read(Work("out")), "precious");
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"out"});
}

TEST_F(CliFaultTest, SignalDuringOutputLeavesThePreviousFileAndNoTemporary) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    WriteFile(Work("out"), "precious");
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    Child child({"decode", "-o", Work("out")}, pipe_fds[0], STDOUT_FILENO, dir_ / "stderr");
    close(pipe_fds[0]);
    ASSERT_TRUE(child.Spawned());
    // Some input already converted and written, the rest still to come.
    const std::string part = "CHR$(" + std::string(300000, '7') + ", 98, ";
    ASSERT_EQ(write(pipe_fds[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    ASSERT_FALSE(AwaitTemporaryFile().empty());
    kill(child.Pid(), sig);
    const Child::Outcome r = child.Finish();
    close(pipe_fds[1]);
    EXPECT_EQ(r.signal, sig);
    EXPECT_EQ(Read(Work("out")), "precious");
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"out"});
  }
}

TEST_F(CliFaultTest, SignalIgnoredByTheParentStaysIgnored) {
  // nohup glyphmill-cli encode -o out & and then a hangup; a shell's
  // trap '' INT and then Ctrl+C: the run goes on and its result is kept.
  for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    WriteFile(Work("out"), "precious");
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    Child child({"encode", "-o", Work("out")}, pipe_fds[0], STDOUT_FILENO, dir_ / "stderr", {sig});
    close(pipe_fds[0]);
    ASSERT_TRUE(child.Spawned());
    ASSERT_EQ(write(pipe_fds[1], "ab", 2), 2);
    // The temporary file comes after the signal handling is set up.
    ASSERT_FALSE(AwaitTemporaryFile().empty());
    kill(child.Pid(), sig);
    ASSERT_EQ(write(pipe_fds[1], "c", 1), 1);
    close(pipe_fds[1]);
    const Child::Outcome r = child.Finish();
    EXPECT_EQ(r.exit_status, 0) << "signal " << r.signal << ": " << r.err;
    EXPECT_EQ(Read(Work("out")), "CHR$(97, 98, 99)");
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"out"});
  }
}

// Standard output appended to an input (f >> f) would read back what the run
// writes until the disk is full: refused before anything is written, for
// every command, also when the input is standard input.
TEST_F(CliFaultTest, InputThatIsTheOutputFileIsRefused) {
  struct SelfCase {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the file
    const char* contents;
    bool from_stdin;  // < f >> f
    std::string err;  // "@" likewise
  };
  const SelfCase rows[] = {
      {"encode", {"encode", "@"}, "abc", false, "glyphmill-cli: @: input file is output file\n"},
      {"encode, second of two inputs",
       {"encode", Work("other").string(), "@"},
       "abc",
       false,
       "glyphmill-cli: @: input file is output file\n"},
      {"decode",
       {"decode", "@"},
       "CHR$(72)",
       false,
       "glyphmill-cli: @: input file is output file\n"},
      {"decode as vb",
       {"decode", "-n", "vb", "@"},
       "Chr(72)",
       false,
       "glyphmill-cli: decode: @: input file is output file\n"},
      {"decode as auto",
       {"decode", "-n", "auto", "@"},
       "Chr(72)",
       false,
       "glyphmill-cli: decode: @: input file is output file\n"},
      {"encode as js",
       {"encode", "-n", "js", "@"},
       "abc",
       false,
       "glyphmill-cli: encode: @: input file is output file\n"},
      {"scan",
       {"scan", "@"},
       "x = Chr(72)\n",
       false,
       "glyphmill-cli: scan: @: input file is output file\n"},
      {"standard input",
       {"encode"},
       "abc",
       true,
       "glyphmill-cli: standard input: input file is output file\n"},
  };
  const auto place = [&](std::string s) {
    if (const std::size_t at = s.find('@'); at != std::string::npos)
      s.replace(at, 1, Work("f").string());
    return s;
  };
  WriteFile(Work("other"), "xyz");
  // Should the refusal go, a run that reads itself back ends at 1 MiB
  // (SIGXFSZ) instead of at a full disk.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit bounded = before;
  bounded.rlim_cur = std::min<rlim_t>(before.rlim_max, rlim_t{1} << 20);
  setrlimit(RLIMIT_FSIZE, &bounded);
  for (const SelfCase& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(Work("f"), row.contents);
    std::vector<std::string> args;
    for (const std::string& arg : row.args) args.push_back(place(arg));
    const int out = open(Work("f").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const Child::Outcome r =
        Run(args, out, row.from_stdin ? Work("f").string() : std::string("/dev/null"));
    close(out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, place(row.err));
    EXPECT_EQ(Read(Work("f")), row.contents) << "nothing is written";
  }
  setrlimit(RLIMIT_FSIZE, &before);
}

TEST_F(CliFaultTest, OutputFileThatCannotBeReadBackIsNoConflict) {
  // f > f has emptied the file before the run: there is nothing to read back.
  WriteFile(Work("f"), "abc");
  const int out = open(Work("f").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  const Child::Outcome emptied = Run({"encode", Work("f")}, out);
  close(out);
  EXPECT_EQ(emptied.exit_status, 0) << emptied.err;
  EXPECT_EQ(Read(Work("f")), "");
  // -o f writes a new file that replaces f once f was read whole.
  WriteFile(Work("f"), "abc");
  const Child::Outcome replaced = Run({"encode", "-o", Work("f"), Work("f")}, STDOUT_FILENO);
  EXPECT_EQ(replaced.exit_status, 0) << replaced.err;
  EXPECT_EQ(Read(Work("f")), "CHR$(97, 98, 99)");
}

// The CLI reads its files one after another as one byte string, each in its
// own reads, so two files cut a text at an exact place. Every cut of these
// texts must give the whole-buffer result, in both directions.
TEST_F(CliFaultTest, EverySplitPointGivesTheWholeResult) {
  const std::string texts[] = {
      "CHR$(97, 98, 99)",
      "CHR$(1e+2, 6.5E1, -7.5e1, 1E4932, &h41, &H41, &HFFFF&&, 255.5)",
      "CHR$(9C7)CHR$(97), CHR$(98), ,  97 ,\r\n99)",
      "1, 22, 333, 4444, 0.5, , 08, 1E-4933, 12345678901234567890123",
      "CH, R$ (, )(, ,  , ,,, 1e, 1e+, &, &b, &&5",
  };
  const int null_out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int runs = 0;
  for (const std::string& text : texts) {
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      SCOPED_TRACE(text.substr(0, cut) + " | " + text.substr(cut));
      WriteFile(Work("a"), text.substr(0, cut));
      WriteFile(Work("b"), text.substr(cut));
      for (const char* direction : {"decode", "encode"}) {
        const bool decode = direction[0] == 'd';
        ASSERT_EQ(Run({direction, "-o", Work("out"), Work("a"), Work("b")}, null_out).exit_status,
                  0);
        ASSERT_EQ(Read(Work("out")), decode ? DecodeCodes(text) : EncodeText(text)) << direction;
        ++runs;
      }
    }
  }
  close(null_out);
  RecordProperty("process_runs", runs);
}

// Inputs larger than one read, so that the CLI's own reads cut fields,
// delimiters and exponents wherever they happen to fall.
TEST_F(CliFaultTest, InputsOfManyReadsGiveTheWholeResult) {
  std::string text;
  const char* const fields[] = {"97", " 1e+2", "CHR$(6C5)", "&h41", "12345678901234567890",
                                "",   "-0.5"};
  for (std::size_t i = 0; text.size() < 3'000'000; ++i) {
    text += fields[i % 7];
    text += (i % 11 == 0) ? "," : ", ";
  }
  WriteFile(Work("in"), text);
  const int null_out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(Run({"decode", "-o", Work("out"), Work("in")}, null_out).exit_status, 0);
  EXPECT_TRUE(Read(Work("out")) == DecodeCodes(text));
  ASSERT_EQ(Run({"encode", "-o", Work("out"), "-"}, null_out, Work("in")).exit_status, 0);
  EXPECT_TRUE(Read(Work("out")) == EncodeText(text));
  close(null_out);
}

}  // namespace
}  // namespace glyphmill
