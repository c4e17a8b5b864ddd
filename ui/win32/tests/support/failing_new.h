#pragma once
// Makes operator new fail on the calling thread while an instance lives, to
// show what the program does when memory for a conversion cannot be had.

namespace glyphmill::testing {

class ScopedFailingNew {
 public:
  ScopedFailingNew();
  ~ScopedFailingNew();
  ScopedFailingNew(const ScopedFailingNew&) = delete;
  ScopedFailingNew& operator=(const ScopedFailingNew&) = delete;
  // How many allocations were refused so far.
  static int Refused();
};

}  // namespace glyphmill::testing
