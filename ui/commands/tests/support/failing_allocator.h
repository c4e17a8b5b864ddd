#pragma once
// Lets a test make allocations fail, as when memory runs out, to show what
// a command or a dialog does then. Linking this replaces operator new for
// the whole test program.

#include <cstddef>

namespace glyphmill::testing {

// While alive, every allocation of at least `min_size` bytes made on the
// thread that created it throws std::bad_alloc, except the first `spared`
// of them. Other threads (one that watches for a message box, say)
// allocate as usual.
class FailAllocationsFrom {
 public:
  explicit FailAllocationsFrom(std::size_t min_size = 1, int spared = 0);
  ~FailAllocationsFrom();
  FailAllocationsFrom(const FailAllocationsFrom&) = delete;
  FailAllocationsFrom& operator=(const FailAllocationsFrom&) = delete;

  // How many allocations were refused so far, on any thread.
  static int Refused();
};

}  // namespace glyphmill::testing
