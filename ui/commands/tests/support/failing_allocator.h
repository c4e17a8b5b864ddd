#pragma once
// Lets a test make allocations fail, as when memory runs out, to show what
// a command or a dialog does then. Linking this replaces operator new for
// the whole test program.

#include <cstddef>

namespace glyphmill::testing {

// Which threads a FailAllocationsFrom fails.
enum class FailingThreads {
  kThisThread,   // the one that made it; others (a message-box watcher) go on
  kEveryThread,  // also the workers that a front end converts on
};

// While alive, every allocation of at least `min_size` bytes made on the
// threads that `threads` names throws std::bad_alloc, except the first
// `spared` of them.
class FailAllocationsFrom {
 public:
  explicit FailAllocationsFrom(std::size_t min_size = 1, int spared = 0,
                               FailingThreads threads = FailingThreads::kThisThread);
  ~FailAllocationsFrom();
  FailAllocationsFrom(const FailAllocationsFrom&) = delete;
  FailAllocationsFrom& operator=(const FailAllocationsFrom&) = delete;

  // How many allocations were refused so far, on any thread.
  static int Refused();
};

}  // namespace glyphmill::testing
