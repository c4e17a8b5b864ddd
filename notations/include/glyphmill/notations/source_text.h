#pragma once
// A source file's bytes as the text they hold, in whichever form its editor
// saved it: a byte order mark at the very start says which. The readers and
// the scanner read UTF-8 (or any ASCII-based bytes), so this is what stands
// between them and a file saved as UTF-16.
//   EF BB BF 'C' 'h' 'r'           -> "Chr"  UTF-8 with a mark: the mark is dropped
//   FF FE 'C' 00 'h' 00            -> "Ch"   UTF-16LE (PowerShell's own default)
//   FE FF 00 'C' 00 'h'            -> "Ch"   UTF-16BE
//   FF FE 3D D8 00 DE              -> "\xF0\x9F\x98\x80" (U+1F600, a surrogate pair)
//   "Chr(72)", FF 'A', EF BB 'x'   -> unchanged, byte for byte
// UTF-16 becomes UTF-8, U+0000 included. Nothing is dropped or replaced: a
// lone surrogate, or a file that ends inside a unit (an odd last byte) or
// between the halves of a pair, is refused with the byte offset in the file.
// No other mark is looked for: FF FE 00 00 is UTF-16LE whose first character
// is U+0000.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "glyphmill/notations/notation_error.h"
#include "glyphmill/text_place.h"

namespace glyphmill::notations {

enum class SourceEncoding {
  kBytes,    // no mark: the bytes are the text
  kUtf8,     // a UTF-8 mark, dropped
  kUtf16Le,  // a UTF-16 mark; the text is the UTF-8 of its characters
  kUtf16Be,
};

// Reads one file that arrives in pieces split anywhere (inside the mark, a
// unit or a surrogate pair), holding at most three bytes back.
class SourceText {
 public:
  // Appends the text of every whole character of `chunk` to `out`. Throws
  // NotationError ("a UTF-16 low surrogate (0xDC00) without a high one
  // before it"), its offset that of the unit's first byte in the file (the
  // mark included), its line and column those of the text; what was
  // appended before it stays.
  void Feed(std::string_view chunk, std::string& out);
  // The same text without a copy where it can: `chunk` itself, past a
  // UTF-8 mark, once the first bytes said that the bytes are the text and
  // none are held back; otherwise Feed's text, written into `spare` (which
  // is cleared first). The view lasts as long as `chunk` and `spare` do.
  // A refusal throws as Feed's does, `spare` then holding the text before it.
  //   "Chr(72)"            -> a view of the chunk
  //   EF BB BF "Chr(72)"   -> a view of the chunk from its fourth byte
  //   FF FE 'C' 00         -> "C" in `spare`
  //   EF BB (more to come) -> "" (both bytes held back, as Feed holds them)
  std::string_view Text(std::string_view chunk, std::string& spare);
  // Ends the file: appends what the first bytes held back when the file is
  // shorter than a mark, and throws when it ends inside a unit or a pair.
  void Finish(std::string& out);

  // What the first bytes said; kBytes until they said it.
  SourceEncoding Encoding() const { return encoding_; }
  bool IsUtf16() const {
    return encoding_ == SourceEncoding::kUtf16Le || encoding_ == SourceEncoding::kUtf16Be;
  }

 private:
  // Takes `byte` into the first bytes; true once they tell the encoding.
  bool Decide(char byte, std::string& out);
  void TakeUnit(std::uint32_t unit, std::uint64_t offset, std::string& out);
  // The place of what `out` holds from out_start_ on, after the text before.
  TextPlace Here(const std::string& out) const;
  [[noreturn]] void Refuse(std::uint64_t offset, TextPlace place, const std::string& why) const;

  SourceEncoding encoding_ = SourceEncoding::kBytes;
  bool decided_ = false;
  std::string head_;        // first bytes while they may still be a mark
  std::uint64_t fed_ = 0;   // bytes of the file taken so far
  int odd_ = -1;            // a unit's first byte that the last chunk ended with
  std::uint32_t high_ = 0;  // a high surrogate waiting for its low half, or 0
  std::uint64_t high_at_ = 0;
  TextPlace high_place_;
  PlaceCounter counted_;       // over the text given before this Feed (UTF-16 only)
  std::size_t out_start_ = 0;  // where this Feed began appending to `out`
};

// A whole file at once; the same as one Feed and Finish.
std::string ReadSourceText(std::string_view bytes);

}  // namespace glyphmill::notations
