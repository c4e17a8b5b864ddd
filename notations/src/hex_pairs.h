#pragma once
// Bytes written as pairs of hex digits: "68 69", "68:69", "0x68,0x69", "\x68\x69".

#include <cstddef>
#include <string_view>

#include "text_sink.h"

namespace glyphmill::notations {

class HexPairReader {
 public:
  // Reads on from `pos`; false when the piece ended (not `final`), `pos` at
  // the first byte still to read. Throws ReadFailure.
  bool Read(std::string_view text, std::size_t& pos, bool final, TextSink& sink);
  std::size_t Codes() const { return codes_; }

 private:
  std::size_t digits_ = 0;  // of the byte being read
  unsigned value_ = 0;
  std::size_t codes_ = 0;
};

}  // namespace glyphmill::notations
