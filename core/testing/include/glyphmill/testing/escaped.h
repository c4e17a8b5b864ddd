#pragma once
// Bytes as plain printable ASCII, for test names and failure messages: a
// table row's text may hold control characters and bytes above 127, which
// break test reports.

#include <string>
#include <string_view>

namespace glyphmill::testing {

// `bytes` with a backslash escape for every byte outside space..'~' and for
// the backslash itself:
//   "a\tb" -> "a\\tb"   "\r\n" -> "\\r\\n"   "caf\xE9" -> "caf\\xE9"
//   "\x00" -> "\\x00"   "a\\b" -> "a\\\\b"
std::string Escaped(std::string_view bytes);

// Escaped(bytes) between double quotes: "\t65" -> "\"\\t65\"".
std::string Quoted(std::string_view bytes);

}  // namespace glyphmill::testing
