#pragma once
// A file read through SourceText in pieces, for the tests and the fuzz
// target that compare readings cut in different places.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/notations/source_text.h"

namespace glyphmill::notations::testing {

struct SourceReading {
  std::string text;  // what was read before the end or the refusal
  SourceEncoding encoding = SourceEncoding::kBytes;
  std::optional<std::uint64_t> refused_at;  // the refusal's offset
  std::string message;                      // and its words
};

// `file` fed in the pieces that `cuts` (rising offsets) make, then
// finished. With `in_place`, through SourceText::Text rather than Feed,
// with a spare string that starts out holding other text.
SourceReading ReadSourceInPieces(std::string_view file, const std::vector<std::size_t>& cuts,
                                 bool in_place = false);

}  // namespace glyphmill::notations::testing
