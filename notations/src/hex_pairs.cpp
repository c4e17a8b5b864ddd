#include "hex_pairs.h"

#include <string>

#include "read_failure.h"
#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

[[noreturn]] void Fail(std::size_t pos, std::string message) {
  throw ReadFailure{pos, std::move(message)};
}

}  // namespace

bool HexPairReader::Read(std::string_view text, std::size_t& pos, bool final, TextSink& sink) {
  // Pairs of hex digits; blanks, commas, colons and 0x or \x before a pair may separate them.
  while (pos < text.size()) {
    const char c = text[pos];
    const int d = HexValue(c);
    // A 0 that may begin 0x waits for the byte after it.
    if (digits_ == 0 && c == '0' && pos + 1 >= text.size() && !final) return false;
    if (d >= 0 &&
        !(digits_ == 0 && c == '0' && pos + 1 < text.size() && Lower(text[pos + 1]) == 'x')) {
      value_ = value_ * 16 + static_cast<unsigned>(d);
      if (++digits_ == 2) {
        sink.Byte(static_cast<unsigned char>(value_));
        ++codes_;
        digits_ = 0;
        value_ = 0;
      }
      ++pos;
      continue;
    }
    if (digits_ != 0) Fail(pos, "a hex byte needs two digits");
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':') {
      ++pos;
      continue;
    }
    if ((c == '0' || c == '\\') && pos + 1 < text.size() && Lower(text[pos + 1]) == 'x') {
      pos += 2;
      continue;
    }
    if ((c == '0' || c == '\\') && pos + 1 >= text.size() && !final) return false;
    Fail(pos, std::string("not a hex digit: '") + c + "'");
  }
  if (!final) return false;
  if (digits_ != 0) Fail(pos - 1, "a hex byte needs two digits");
  return true;
}

}  // namespace glyphmill::notations
