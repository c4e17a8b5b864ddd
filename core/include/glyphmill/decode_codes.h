#pragma once
// Code notation back to text. Lenient: every input decodes.

#include <string>
#include <string_view>

#include "glyphmill/detail/field_reader.h"

namespace glyphmill {

// The text that `notation` stands for. The characters C H R $ ( ) are dropped
// wherever they stand (upper case only), the rest splits into fields at each
// ", " (comma and exactly one blank), and every field gives one byte: its
// number (see ReadNumber) rounded half to even and limited to 9..255; a field
// without a number gives 9 (TAB).
//   "CHR$(97, 98, 99)" -> "abc"     "97, 98, 99" -> "abc"
//   "CHR$(97,98,99)" -> "a"         (one field; only its first number counts)
//   "CHR$(9C7)" -> "a"              "chr$(97, 98)" -> TAB "b"
//   "CHR$(97.5)" -> "b"             "CHR$(300)" -> byte 255   "CHR$(7)" -> TAB
//   "CHR$(&h41)" -> "A"             "CHR$(&H41)" -> "!" (H is dropped: octal 41)
//   "CHR$(97, , 98)" -> "a" TAB "b" "CHR$()" -> ""
// Throws std::bad_alloc when memory for the result cannot be obtained, and
// leaves `notation` untouched.
std::string DecodeCodes(std::string_view notation);

// Decodes notation that arrives in pieces split anywhere (inside a number,
// between the comma and blank of a delimiter); everything it appends, in
// order, equals DecodeCodes of the concatenated pieces:
//   Feed("CHR$(9"), Feed("7, 9"), Feed("8)"), Finish -> "" "a" "" "b"
// After Finish the decoder is as new and starts the next notation.
class CodeDecoder {
 public:
  // The most bytes one Feed of `chunk_size` bytes (plus Finish) can append.
  static constexpr std::size_t MaxOutput(std::size_t chunk_size) noexcept {
    return chunk_size / 2 + 2;
  }

  // Appends the byte of every field that `chunk` completes; a field still
  // open at its end is kept for the next Feed or Finish. Throws
  // std::bad_alloc when `out` cannot grow; start again with a new decoder.
  void Feed(std::string_view chunk, std::string& out);
  // Appends the byte of the last field (nothing when only C H R $ ( ) or
  // nothing at all was fed) and makes the decoder ready for new notation.
  void Finish(std::string& out);

 private:
  // The code of the field read so far; starts the next field.
  unsigned char TakeField();

  detail::FieldReader field_;
  bool comma_pending_ = false;  // last cleaned byte was a comma
  bool any_cleaned_ = false;    // some byte other than C H R $ ( ) was seen
};

}  // namespace glyphmill
