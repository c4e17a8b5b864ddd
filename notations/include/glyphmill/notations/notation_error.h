#pragma once
// The one refusal of the notation library, for input a reader cannot read
// and text a writer cannot write: where it stands and why, in plain words.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "glyphmill/text_place.h"

namespace glyphmill::notations {

class NotationError : public std::runtime_error {
 public:
  // `reason` is what what() says; the place is not part of it.
  NotationError(std::size_t offset, TextPlace place, const std::string& reason)
      : std::runtime_error(reason), offset_(offset), place_(place) {}

  // The 0-based byte offset in the whole input, and its line and column.
  std::size_t Offset() const noexcept { return offset_; }
  TextPlace Place() const noexcept { return place_; }
  // "line 1, column 15: \"x\" is a variable: only constant codes can be read", as every front end
  // shows it.
  std::string Describe() const { return DescribePlace(place_) + ": " + what(); }

 private:
  std::size_t offset_;
  TextPlace place_;
};

}  // namespace glyphmill::notations
