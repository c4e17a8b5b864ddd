#pragma once
// The body of a string literal after its opening quote, in each language's
// style: doubled quotes, backslash or backtick escapes, PowerShell's $.

#include <cstddef>
#include <string_view>

#include "language.h"
#include "text_sink.h"

namespace glyphmill::notations {

// What a literal holds: a literal made only of escapes that write codes
// ("\x68\x69") counts them as codes; one with any other character
// ("caf\u00e9") counts none. Codes of a PowerShell $( ) count always.
struct StringCodes {
  std::size_t escapes = 0;
  std::size_t inserted = 0;
  bool plain = false;
  std::size_t Codes() const { return (plain ? 0 : escapes) + inserted; }
};

// Reads on from `pos` (just past the opening quote, or where the last call
// stopped) to past the closing quote; false when the piece ended first (not
// `final`), `pos` then at the first byte still to read. `scan`: the literal
// stands in a source file. `base` is the offset of text[0] in the whole
// input. Throws ReadFailure.
bool ReadStringBody(const Language& language, const StringOpener& opener, std::string_view text,
                    std::size_t& pos, bool final, bool scan, std::size_t base, TextSink& sink,
                    StringCodes& codes);

}  // namespace glyphmill::notations
