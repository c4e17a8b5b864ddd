#pragma once
// Code notation back to text. Lenient: every input decodes. The characters
// C H R $ ( ) are dropped wherever they stand, the rest splits into fields at
// each ", ", and every field gives one byte from 9 to 255.

#include <string>
#include <string_view>

#include "glyphmill/field_reader.h"

namespace glyphmill {

// The text that `notation` stands for. Throws std::bad_alloc when memory for
// the result cannot be obtained.
std::string DecodeCodes(std::string_view notation);

// Decodes notation that arrives in pieces split anywhere; everything it
// appends, in order, equals DecodeCodes of the concatenated pieces.
class CodeDecoder {
 public:
  // The most bytes one Feed of `chunk_size` bytes (plus Finish) can append.
  static constexpr std::size_t MaxOutput(std::size_t chunk_size) noexcept {
    return chunk_size / 2 + 2;
  }

  void Feed(std::string_view chunk, std::string& out);
  void Finish(std::string& out);

 private:
  void EmitField(std::string& out);

  FieldReader field_;
  bool comma_pending_ = false;  // last cleaned byte was a comma
  bool any_cleaned_ = false;    // some byte other than C H R $ ( ) was seen
};

}  // namespace glyphmill
