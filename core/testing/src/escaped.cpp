/*
 * Sorts each byte into one of four short escapes, printable ASCII kept as it is, or \x with two
 * hex digits.
 */
#include "glyphmill/testing/escaped.h"

namespace glyphmill::testing {

std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Unsigned, so that byte 0xE9 is 233 even where char is signed; its halves, 14 and 9, then
    // index kHex as E and 9.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (byte >= 0x20 && byte <= 0x7E) {
          out += c;
        } else {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        }
    }
  }
  return out;
}

std::string Quoted(std::string_view bytes) { return '"' + Escaped(bytes) + '"'; }

}  // namespace glyphmill::testing
