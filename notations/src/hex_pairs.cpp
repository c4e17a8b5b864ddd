#include "hex_pairs.h"

#include <array>
#include <cstdint>
#include <string>

#include "read_failure.h"
#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

[[noreturn]] void Fail(std::size_t pos, std::string message) {
  throw ReadFailure{pos, std::move(message)};
}

// For each byte: its value as the first digit of a pair (times 16), as the
// second, and whether it separates pairs; kNotHex marks a byte that is no
// hex digit.
constexpr std::uint16_t kNotHex = 0x100;
struct HexTables {
  std::array<std::uint16_t, 256> high{};
  std::array<std::uint16_t, 256> low{};
  std::array<std::uint8_t, 256> separator{};
};
constexpr HexTables kTables = [] {
  HexTables tables;
  for (unsigned c = 0; c < 256; ++c) {
    const int d = c >= '0' && c <= '9'   ? static_cast<int>(c - '0')
                  : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
                  : c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10)
                                         : -1;
    tables.high[c] = d < 0 ? kNotHex : static_cast<std::uint16_t>(d << 4);
    tables.low[c] = d < 0 ? kNotHex : static_cast<std::uint16_t>(d);
    tables.separator[c] = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':';
  }
  return tables;
}();

// Reads the common shape, two digits and at most one separator, from `pos`
// while three bytes are in sight, into `sink` in batches; stops at the first
// pair of another shape (a prefix, a lone digit), which the general loop
// reads. A pair's second digit is never the x of a prefix, so "0x" stops it.
// Returns the number of pairs read.
std::size_t ReadPlainPairs(std::string_view text, std::size_t& pos, TextSink& sink) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  char batch[4096];
  std::size_t count = 0;
  std::size_t pairs = 0;
  const auto pair_at = [&](std::size_t at) {
    return static_cast<unsigned>(kTables.high[bytes[at]] | kTables.low[bytes[at + 1]]);
  };
  while (pos + 3 <= size) {
    // Four pairs a separator apart at once: with a fixed stride, no byte's
    // address waits for the byte before it.
    if (pos + 12 <= size && sizeof batch - count >= 4) {
      const unsigned a = pair_at(pos);
      const unsigned b = pair_at(pos + 3);
      const unsigned c = pair_at(pos + 6);
      const unsigned d = pair_at(pos + 9);
      const unsigned separated =
          kTables.separator[bytes[pos + 2]] & kTables.separator[bytes[pos + 5]] &
          kTables.separator[bytes[pos + 8]] & kTables.separator[bytes[pos + 11]];
      if ((a | b | c | d) < kNotHex && separated != 0) {
        batch[count] = static_cast<char>(a);
        batch[count + 1] = static_cast<char>(b);
        batch[count + 2] = static_cast<char>(c);
        batch[count + 3] = static_cast<char>(d);
        count += 4;
        pos += 12;
        if (count == sizeof batch) {
          sink.Bytes(std::string_view(batch, count));
          pairs += count;
          count = 0;
        }
        continue;
      }
    }
    const unsigned value = pair_at(pos);
    if (value >= kNotHex) break;
    batch[count++] = static_cast<char>(value);
    pos += 2 + kTables.separator[bytes[pos + 2]];
    if (count == sizeof batch) {
      sink.Bytes(std::string_view(batch, count));
      pairs += count;
      count = 0;
    }
  }
  sink.Bytes(std::string_view(batch, count));
  return pairs + count;
}

}  // namespace

bool HexPairReader::Read(std::string_view text, std::size_t& pos, bool final, TextSink& sink) {
  // Pairs of hex digits; blanks, commas, colons and 0x or \x before a pair may separate them.
  while (pos < text.size()) {
    if (digits_ == 0) {
      codes_ += ReadPlainPairs(text, pos, sink);
      if (pos >= text.size()) break;
    }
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
