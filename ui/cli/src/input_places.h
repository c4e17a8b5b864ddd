#pragma once
// Where a byte of glyphmill-cli's inputs stands, for messages: the input's
// name, line and column. The inputs arrive in chunks; a byte is found in the
// latest chunk or the one before (a converter holds back at most a few
// bytes of a character split between chunks).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/text_place.h"

namespace glyphmill::cli {

class InputPlaces {
 public:
  // The following chunks are of the input named `label` ("-": standard input).
  void Start(const std::string& label);
  void Feed(std::string_view chunk);
  // "notes.txt: line 2, column 7" for byte `offset` over all inputs.
  std::string Describe(std::uint64_t offset) const;

 private:
  struct Input {
    std::string label;
    std::uint64_t offset;  // of its first byte, over all inputs
  };
  std::vector<Input> inputs_;
  PlaceCounter counter_;  // over the current input up to the chunk before last_
  std::string before_;    // the chunk before the latest
  std::string last_;      // the latest chunk
  std::uint64_t last_offset_ = 0;
  std::uint64_t fed_ = 0;
};

}  // namespace glyphmill::cli
