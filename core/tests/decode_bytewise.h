#pragma once
// Decoding one byte at a time: the streaming decoder then never takes its
// shortcuts (they need a field and its delimiter in one piece), so it is the
// general reader's result to compare the fast paths with.

#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"

namespace glyphmill::testing {

inline std::string DecodeBytewise(std::string_view text) {
  std::string out;
  CodeDecoder decoder;
  for (const char c : text) decoder.Feed(std::string_view(&c, 1), out);
  decoder.Finish(out);
  return out;
}

}  // namespace glyphmill::testing
