#pragma once
// Text to code notation: "abc" gives "CHR$(97, 98, 99)", the empty text gives
// the empty text.

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphmill {

// The exact length of EncodeText(text).
std::size_t EncodedLength(std::string_view text) noexcept;

// The code notation of `text`: "CHR$(", the decimal code of every byte
// joined by ", ", and ")"; the empty text gives the empty text.
//   "abc" -> "CHR$(97, 98, 99)"   "" -> ""   "a\r\nb" -> "CHR$(97, 13, 10, 98)"
// Built in one allocation of the exact length. Throws std::bad_alloc when
// that memory cannot be obtained.
std::string EncodeText(std::string_view text);

// Encodes a text that arrives in pieces; the concatenation of everything it
// appends equals EncodeText of the concatenated pieces:
//   Feed("a"), Feed(""), Feed("\r\nb"), Finish -> "CHR$(97" "" ", 13, 10, 98" ")"
// After Finish the encoder is as new and starts the next text.
class TextEncoder {
 public:
  // The most bytes one Feed of `chunk_size` bytes and the Finish after it
  // can append: "CHR$(" and a three-digit code, ", " and a three-digit code
  // for each further byte, and ")".
  static constexpr std::size_t MaxOutput(std::size_t chunk_size) noexcept {
    return 5 * chunk_size + 4;
  }

  // Appends the notation of `chunk` to `out`, the opening "CHR$(" with the
  // first byte of the text; an empty chunk appends nothing. Throws
  // std::bad_alloc when `out` cannot grow; start again with a new encoder.
  void Feed(std::string_view chunk, std::string& out);
  // Appends the closing parenthesis (nothing when no byte was fed) and makes
  // the encoder ready for a new text.
  void Finish(std::string& out);

  // The same into memory the caller holds, which nothing fills first: writes
  // the notation of `chunk` at `out` and returns the end of what it wrote.
  // `out` must have room for MaxOutput(chunk.size()) bytes (the Finish after
  // it included) and must not overlap `chunk`; no byte past the returned end
  // is touched. The two kinds of call may be mixed on one encoder.
  //   char buffer[TextEncoder::MaxOutput(3)];
  //   char* end = encoder.Feed("abc", buffer);
  //   end = encoder.Finish(end);  // [buffer, end) holds "CHR$(97, 98, 99)"
  char* Feed(std::string_view chunk, char* out) noexcept;
  // Writes the closing parenthesis at `out` (nothing when no byte was fed),
  // which needs room for one byte; returns the end.
  char* Finish(char* out) noexcept;

 private:
  bool started_ = false;
};

}  // namespace glyphmill
