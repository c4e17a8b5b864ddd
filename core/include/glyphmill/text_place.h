#pragma once
// Where a byte of a text stands as editors and compilers say it: line and
// column, both from 1, the column counted in characters of UTF-8 (a byte
// that is no part of valid UTF-8 counts as one). A line ends at each LF, so
// CR LF is one line break; a lone CR is a character of its line. A UTF-8
// byte order mark at the very start takes no column.
//   PlaceOf("ab\ncd", 4) -> line 2, column 2
//   PlaceOf("\xE2\x82\xAC!", 3) -> line 1, column 2      ("€" is one character)
//   PlaceOf("\xEF\xBB\xBFx", 3) -> line 1, column 1

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphmill {

struct TextPlace {
  std::size_t line = 1;
  std::size_t column = 1;
  friend bool operator==(const TextPlace&, const TextPlace&) = default;
};

// The place of byte `offset` of `text` (offset may be text.size(): the end).
TextPlace PlaceOf(std::string_view text, std::size_t offset) noexcept;

// "line 2, column 7", as every message of the front ends says it.
std::string DescribePlace(TextPlace place);

// The place after a text that arrives in pieces: Advance with each piece in
// order, Place is where the next byte stands.
class PlaceCounter {
 public:
  void Advance(std::string_view piece) noexcept;
  TextPlace Place() const noexcept;
  // Where byte `offset` of `next` stands, `next` being what follows.
  TextPlace PlaceIn(std::string_view next, std::size_t offset) const noexcept;
  std::size_t Bytes() const noexcept { return bytes_; }

 private:
  std::size_t MarkBytes(std::string_view piece, bool* open) const noexcept;

  TextPlace place_;
  std::size_t bytes_ = 0;         // advanced over so far
  std::size_t mark_matched_ = 0;  // bytes of a byte order mark at the start
  bool mark_open_ = true;         // the start may still be a mark
};

}  // namespace glyphmill
