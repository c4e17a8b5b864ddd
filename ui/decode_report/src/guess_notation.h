#pragma once
// Which other notation the start of a text is written in, from a few marks
// that no chr$ text has: "basic", "vb", "js", or empty for none of them.
//   "CHR$(65) + CHR$(66)" -> "basic"    "Chr(72) & Chr(105)" -> "vb"
//   "String.fromCharCode(72, 105)" -> "js"    "CHR$(72, 105)" -> ""

#include <string>
#include <string_view>

namespace glyphmill::detail {

std::string GuessNotation(std::string_view head);

}  // namespace glyphmill::detail
