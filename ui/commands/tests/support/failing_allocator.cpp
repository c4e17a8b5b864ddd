#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Per thread, so that a failure made for one thread never hits another.
thread_local bool t_failing = false;
thread_local std::size_t t_fail_from = 0;
thread_local int t_spared = 0;
std::atomic<int> g_refused{0};

void* Allocate(std::size_t size) {
  if (t_failing && size >= t_fail_from && t_spared-- <= 0) {
    ++g_refused;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

namespace glyphmill::testing {

FailAllocationsFrom::FailAllocationsFrom(std::size_t min_size, int spared) {
  t_fail_from = min_size;
  t_spared = spared;
  t_failing = true;
}
FailAllocationsFrom::~FailAllocationsFrom() { t_failing = false; }
int FailAllocationsFrom::Refused() { return g_refused; }

}  // namespace glyphmill::testing

// Replacements for the whole program; the matching deletes use free().
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
