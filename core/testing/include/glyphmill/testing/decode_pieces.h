#pragma once
// Decoding notation in pieces, to compare with decoding it whole.

#include <cstddef>
#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"

namespace glyphmill::testing {

// One byte at a time: the streaming decoder then never takes its shortcuts
// (they need a field and its delimiter in one piece), so this is the general
// reader's result to compare the fast paths with.
inline std::string DecodeBytewise(std::string_view text) {
  std::string out;
  CodeDecoder decoder;
  for (const char c : text) decoder.Feed(std::string_view(&c, 1), out);
  decoder.Finish(out);
  return out;
}

// In two pieces, the first `split` bytes and the rest.
inline std::string DecodeInTwoPieces(std::string_view text, std::size_t split) {
  std::string out;
  CodeDecoder decoder;
  decoder.Feed(text.substr(0, split), out);
  decoder.Feed(text.substr(split), out);
  decoder.Finish(out);
  return out;
}

}  // namespace glyphmill::testing
