#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Per thread, so that a failure made for one thread never hits another.
thread_local bool t_failing = false;
thread_local std::size_t t_fail_from = 0;
thread_local int t_spared = 0;
// For every thread at once; 0 while nothing fails.
std::atomic<std::size_t> g_fail_from{0};
std::atomic<int> g_spared{0};
std::atomic<int> g_refused{0};

bool Refuses(std::size_t size) {
  if (t_failing && size >= t_fail_from && t_spared-- <= 0) return true;
  const std::size_t every_thread_from = g_fail_from;
  return every_thread_from != 0 && size >= every_thread_from && g_spared-- <= 0;
}

void* Allocate(std::size_t size) {
  if (Refuses(size)) {
    ++g_refused;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

namespace glyphmill::testing {

FailAllocationsFrom::FailAllocationsFrom(std::size_t min_size, int spared, FailingThreads threads) {
  if (threads == FailingThreads::kEveryThread) {
    g_spared = spared;
    g_fail_from = min_size == 0 ? 1 : min_size;
    return;
  }
  t_fail_from = min_size;
  t_spared = spared;
  t_failing = true;
}
FailAllocationsFrom::~FailAllocationsFrom() {
  t_failing = false;
  g_fail_from = 0;
}
int FailAllocationsFrom::Refused() { return g_refused; }

}  // namespace glyphmill::testing

// Replacements for the whole program; the matching deletes use free().
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
