#include "scan_tree.h"

#include <fcntl.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "ordered_jobs.h"
#include "output.h"
#include "scan_run.h"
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

// One item's findings and messages, held until the item's turn.
class ItemTarget final : public ScanTarget {
 public:
  explicit ItemTarget(ItemOutput& out) : out_(out) {}
  bool Write(std::string_view bytes) override {
    out_.Write(bytes);
    return out_.Running();
  }
  void Complain(const std::string& message) override {
    std::string line = "glyphmill-cli: scan: ";
    line += message;
    line += '\n';
    out_.Complain(line);
  }

 private:
  ItemOutput& out_;
};

}  // namespace

bool ScansTree(const Options& options) { return options.recursive || options.jobs.value_or(1) > 1; }

RunStatus RunScanTree(const Options& options, std::string& error) {
  std::optional<Output> output = Output::Open(options.output, error);
  if (!output) return RunStatus::kFailure;
  // With -r one worker per processor, the walk beside them: on two
  // processors one worker would leave one of them idle, and on fifteen
  // fewer workers did not shorten a run that the walk's own pace bounds.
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
  // The item is written in place: its strings keep their room from the
  // item drawn into the same slot before.
  const auto draw = [&](WalkItem& item) {
    if (walk) {
      if (!walk->Next(item)) return false;
      // The folder stays open only until the walk's next step: with one
      // thread the item is read before that, else it is opened by its path.
      if (threads > 1) {
        item.folder = AT_FDCWD;
        item.name_at = 0;
      }
      return true;
    }
    if (next_input >= roots.size()) return false;
    item.path.assign(roots[next_input++]);
    item.message.clear();
    item.failed = false;
    item.folder = AT_FDCWD;
    item.name_at = 0;
    return true;
  };
  // One FileScan a thread, each with its own buffers. Standard output
  // redirected into the tree (scan -r . > found.txt): the walk passes over
  // that file rather than read what the run is writing (FileScan's walking).
  std::vector<FileScan> scans;
  scans.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) scans.emplace_back(options, options.recursive);
  std::atomic<bool> all_read = true;
  const auto work = [&](const WalkItem& item, ItemOutput& out, std::size_t worker) {
    if (!item.message.empty()) {
      out.Complain("glyphmill-cli: scan: " + item.path + ": " + item.message + "\n");
      if (item.failed) all_read = false;
      return;
    }
    ItemTarget target(out);
    FileScan& scan = scans[worker];
    const FileScan::Result result = scan.Scan(item.path, target, item.folder, item.name_at);
    if (result != FileScan::Result::kRead || !scan.Flush(target)) all_read = false;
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
