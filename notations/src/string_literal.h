#pragma once
// The body of a string literal after its opening quote, in each language's
// style: doubled quotes, backslash or backtick escapes, PowerShell's $.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "language.h"
#include "text_sink.h"

namespace glyphmill::notations {

// What a literal holds: a literal made only of escapes that write codes
// ("\x68\x69") counts them as codes; one with any other character
// ("caf\u00e9") counts none. Codes of a PowerShell $( ) count always.
struct StringCodes {
  std::size_t escapes = 0;
  std::size_t words = 0;  // of them, escapes of an ASCII letter or digit: "\x68" is one
  std::size_t inserted = 0;
  bool plain = false;
  std::size_t Codes() const { return (plain ? 0 : escapes) + inserted; }
  std::size_t WordCodes() const { return plain ? 0 : words; }
  void Escape(std::uint32_t value) {
    ++escapes;
    const bool word = (value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') ||
                      (value >= 'a' && value <= 'z');
    words += word ? 1 : 0;
  }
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
