#include "glyphmill/text_place.h"

#include <cstdint>
#include <cstring>

namespace glyphmill {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

constexpr std::string_view kMark = "\xEF\xBB\xBF";

void Count(std::string_view piece, TextPlace& place) {
  if (piece.empty()) return;  // its data() may be null, which memchr must not get
  const char* data = piece.data();
  std::size_t from = 0;
  // Lines up to the last line break need only counting.
  for (;;) {
    const void* hit = std::memchr(data + from, '\n', piece.size() - from);
    if (hit == nullptr) break;
    from = static_cast<std::size_t>(static_cast<const char*>(hit) - data) + 1;
    ++place.line;
    place.column = 1;
  }
  // The rest of the last line eight bytes at a time: a continuation byte
  // has bit 7 set and bit 6 clear, which the shift brings to bit 7.
  std::size_t i = from;
  for (; piece.size() - i >= 8; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + i, sizeof word);
    const std::uint64_t continuations = word & ~(word << 1) & 0x8080808080808080U;
    // Their number: each bit 7 moved to bit 0 of its byte, all bytes summed
    // into the top one by the multiply (at most 8, so nothing carries).
    const std::uint64_t count = ((continuations >> 7) * 0x0101010101010101U) >> 56;
    place.column += 8 - static_cast<std::size_t>(count);
  }
  for (; i < piece.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(data[i]))) ++place.column;
  }
}

}  // namespace

TextPlace PlaceOf(std::string_view text, std::size_t offset) noexcept {
  const PlaceCounter counter;
  return counter.PlaceIn(text, offset);
}

std::string DescribePlace(TextPlace place) {
  return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
}

// The text's first bytes may be the mark, which counts for nothing. Of its
// bytes only the first would count (the others are continuation bytes), so
// while the mark may still be whole that one is held back.
std::size_t PlaceCounter::MarkBytes(std::string_view piece, bool* open) const noexcept {
  std::size_t matched = mark_matched_;
  std::size_t i = 0;
  *open = mark_open_;
  while (*open && matched < kMark.size() && i < piece.size()) {
    if (piece[i] != kMark[matched]) {
      *open = false;
      break;
    }
    ++matched;
    ++i;
  }
  return i;
}

void PlaceCounter::Advance(std::string_view piece) noexcept {
  bool open = false;
  const std::size_t mark = MarkBytes(piece, &open);
  if (mark_open_ && !open && mark_matched_ + mark > 0) ++place_.column;  // EF was no mark
  if (open) {
    mark_matched_ += mark;
    if (mark_matched_ == kMark.size()) open = false;  // the whole mark: it counts for nothing
  }
  mark_open_ = open && mark_matched_ < kMark.size();
  Count(piece.substr(mark), place_);
  bytes_ += piece.size();
}

TextPlace PlaceCounter::PlaceIn(std::string_view next, std::size_t offset) const noexcept {
  if (offset > next.size()) offset = next.size();
  PlaceCounter copy = *this;
  copy.Advance(next.substr(0, offset));
  TextPlace place = copy.place_;
  // A mark that is not whole by then is a character.
  if (copy.mark_open_ && copy.mark_matched_ > 0) ++place.column;
  return place;
}

TextPlace PlaceCounter::Place() const noexcept { return PlaceIn({}, 0); }

}  // namespace glyphmill
