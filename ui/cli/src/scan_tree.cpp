#include "scan_tree.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "ordered_jobs.h"
#include "output.h"
#include "tree_walk.h"

namespace glyphmill::cli {

namespace {

// The processors this process may run on (under taskset, in a container's
// share), which may be fewer than the machine has.
std::size_t Processors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  }
#endif
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace

bool ScansTree(const Options& options) { return options.recursive || options.jobs.value_or(1) > 1; }

RunStatus RunScanTree(const Options& options, std::string& error) {
  std::optional<Output> output = Output::Open(options.output, error);
  if (!output) return RunStatus::kFailure;
  // With -r one worker per processor: the walk, beside them, keeps well
  // ahead of them on a fraction of one (on two processors one worker would
  // leave one of them idle).
  const std::size_t threads = options.jobs.value_or(options.recursive ? Processors() : 1U);
  std::vector<std::string> roots = options.inputs;
  if (roots.empty()) roots.emplace_back(options.recursive ? "." : "-");
  // Without -r the FILEs are read as they are, folders included (whose
  // reading fails as it does one at a time).
  std::optional<TreeWalk> walk;
  std::size_t next_input = 0;
  if (options.recursive) {
    WalkRules rules{options.includes, options.excludes, options.follow};
    // -o writes through a temporary beside its file, which the walk may
    // reach while it grows: never read it.
    if (options.output) rules.excludes.emplace_back(".*.glyphmill-??????");
    walk.emplace(roots, std::move(rules));
  }
  const auto draw = [&](WalkItem& item) {
    if (walk) {
      std::optional<WalkItem> next = walk->Next();
      if (!next) return false;
      item = std::move(*next);
      return true;
    }
    if (next_input >= roots.size()) return false;
    item = WalkItem{roots[next_input++], {}, false};
    return true;
  };
  // Standard output redirected into the tree (scan -r . > found.txt): the
  // walk passes over that file rather than read what the run is writing.
  struct stat written {};
  const bool into_file = !options.output && options.recursive &&
                         fstat(STDOUT_FILENO, &written) == 0 && S_ISREG(written.st_mode);
  const auto is_output = [&](const std::string& path) {
    struct stat read {};
    return into_file && stat(path.c_str(), &read) == 0 && read.st_dev == written.st_dev &&
           read.st_ino == written.st_ino;
  };
  std::atomic<bool> all_read = true;
  const auto work = [&](const WalkItem& item, ItemOutput& out) {
    if (!item.message.empty()) {
      out.Complain("glyphmill-cli: scan: " + item.path + ": " + item.message + "\n");
      if (item.failed) all_read = false;
      return;
    }
    if (is_output(item.path)) return;
    Options one = options;
    one.inputs = {item.path};
    const ScanSink sink{[&out](std::string_view bytes, std::string&) {
                          out.Write(bytes);
                          return out.Running();
                        },
                        [&out](const std::string& message) {
                          out.Complain("glyphmill-cli: scan: " + message + "\n");
                        },
                        [&](std::string_view head) {
                          return options.recursive && item.path != "-" && LooksBinary(head);
                        }};
    std::string scan_error;
    if (RunScan(one, scan_error, &sink) != RunStatus::kSuccess) {
      all_read = false;
      if (!scan_error.empty()) out.Complain("glyphmill-cli: scan: " + scan_error + "\n");
    }
  };
  std::string write_error;
  const OrderedWrite write = [&](bool to_error, std::string_view bytes) {
    if (to_error) {
      std::fwrite(bytes.data(), 1, bytes.size(), stderr);
      std::fflush(stderr);
      return true;
    }
    return output->Write(bytes, write_error);
  };
  if (!OrderedJobs::Run(threads, draw, work, write)) {
    error = write_error;
    return RunStatus::kFailure;
  }
  if (!output->Commit(error)) return RunStatus::kFailure;
  return all_read ? RunStatus::kSuccess : RunStatus::kFailure;
}

}  // namespace glyphmill::cli
