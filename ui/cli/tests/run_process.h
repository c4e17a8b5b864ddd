#pragma once
// Runs a program as a real child process with given standard input and
// collects its exit status and output.

#include <string>
#include <vector>

namespace glyphmill::testing {

struct ProcessResult {
  int exit_status = -1;  // -1 when the child did not exit normally
  int signal = 0;        // the signal that ended it, if any
  std::string out;
  std::string err;
};

// `words` as the null-ended array that exec and posix_spawn take; it points
// into `words`, which must outlive it.
std::vector<char*> ArgumentArray(const std::vector<std::string>& words);

// `stdin_bytes` is written to the child's standard input, which is then closed.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdin_bytes = {});

}  // namespace glyphmill::testing
