#pragma once
// Which notation a text is written in.

#include <optional>
#include <string_view>

#include "glyphmill/notations/notation.h"

namespace glyphmill::notations {

// The notation whose reader reads all of `input` (blanks and line breaks
// around it allowed) as the writer of that notation means it, or none when no
// reader does. kChrDollar only when DecodeCodes already reads the input as
// written: EncodeText of its result gives the input back.
//   "CHR$(72, 105)" -> kChrDollar        "CHR$(72,105)" -> kBasic
//   "CHR$(65) + CHR$(66)" -> kBasic      "CHR$(&H41)" -> kBasic
//   "chr$(72, 105)" -> kBasic            "Chr(72) & Chr(105)" -> kVb
//   "String.fromCharCode(72, 105)" -> kJs
//   "72, 105" -> kDecimal                "48 69" -> kHex
//   "/etc/passwd" -> none                "" -> none
// Where two readers read the input alike, the earlier in NotationId wins.
// Does not throw except std::bad_alloc; reads the whole input.
std::optional<NotationId> DetectNotation(std::string_view input);

}  // namespace glyphmill::notations
