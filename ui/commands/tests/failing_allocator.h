#pragma once
// Lets a test make large allocations fail, as when memory runs out.

#include <cstddef>

namespace glyphmill::testing {

// While alive, every allocation of at least `min_size` bytes throws
// std::bad_alloc, except the first `spared` of them.
class FailAllocationsFrom {
 public:
  explicit FailAllocationsFrom(std::size_t min_size, int spared = 0);
  ~FailAllocationsFrom();
  FailAllocationsFrom(const FailAllocationsFrom&) = delete;
  FailAllocationsFrom& operator=(const FailAllocationsFrom&) = delete;
};

}  // namespace glyphmill::testing
