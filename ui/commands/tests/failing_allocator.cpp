#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_fail_from{0};  // 0: nothing fails
std::atomic<int> g_spared{0};
}  // namespace

namespace glyphmill::testing {
FailAllocationsFrom::FailAllocationsFrom(std::size_t min_size, int spared) {
  g_spared = spared;
  g_fail_from = min_size;
}
FailAllocationsFrom::~FailAllocationsFrom() { g_fail_from = 0; }
}  // namespace glyphmill::testing

void* operator new(std::size_t size) {
  const std::size_t fail_from = g_fail_from;
  if (fail_from != 0 && size >= fail_from && g_spared-- <= 0) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
