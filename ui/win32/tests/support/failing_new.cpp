/*
 * Replaces the program's operator new and delete with versions over malloc and free. While a
 * ScopedFailingNew has the flag raised, Allocate counts each request and throws std::bad_alloc.
 */
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace glyphmill::testing {
namespace {

// Per thread, so other threads can still allocate meanwhile.
thread_local bool failing = false;
int refused_count = 0;

}  // namespace

void* Allocate(std::size_t size) {
  if (failing) {
    ++refused_count;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, but operator new must not, so one byte is requested.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

ScopedFailingNew::ScopedFailingNew() { failing = true; }
ScopedFailingNew::~ScopedFailingNew() { failing = false; }
int ScopedFailingNew::Refused() { return refused_count; }

}  // namespace glyphmill::testing

// Replacements for the whole program; the matching deletes use free().
void* operator new(std::size_t size) { return glyphmill::testing::Allocate(size); }
void* operator new[](std::size_t size) { return glyphmill::testing::Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
