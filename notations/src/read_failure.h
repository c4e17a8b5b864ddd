#pragma once
// A reader's refusal inside the library: where, and why.

#include <cstddef>
#include <string>

namespace glyphmill::notations {

struct ReadFailure {
  std::size_t position;  // in the text being read
  std::string message;
};

}  // namespace glyphmill::notations
