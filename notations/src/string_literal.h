#pragma once
// The body of a string literal after its opening quote, in each language's
// style: doubled quotes, backslash or backtick escapes, PowerShell's $.

#include <cstddef>
#include <string_view>

#include "language.h"
#include "text_sink.h"

namespace glyphmill::notations {

// Reads on from `pos` (just past the opening quote, or where the last call
// stopped) to past the closing quote; false when the piece ended first (not
// `final`), `pos` then at the first byte still to read. `base` is the offset
// of text[0] in the whole input; `codes` counts the escapes that write a code
// (\x68, \u0068, `u{68}, \150). Throws ReadFailure.
bool ReadStringBody(const Language& language, const StringOpener& opener, std::string_view text,
                    std::size_t& pos, bool final, std::size_t base, TextSink& sink,
                    std::size_t& codes);

}  // namespace glyphmill::notations
