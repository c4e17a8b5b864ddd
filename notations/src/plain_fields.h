#pragma once
// The readers' path for long runs of codes as the writers write them: plain
// decimal fields between copies of one separator (", " in a list,
// ") & Chr(" in a VB chain), read 64 bytes at a time with SSE2 or AVX2
// (the processor's best, or a lower level that GLYPHMILL_SIMD names). It
// takes only fields that the reader's term-by-term path would take alike,
// and stops before the first it might not; that path reads on from there,
// so results and refusals do not depend on it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace glyphmill::notations {

// What ends each field of a run and begins the next: the byte the field's
// digits must be followed by (a call's ")", a list's ","), and the whole
// text between two fields' digits (") & Chr(", ", ").
struct FieldSeparator {
  static constexpr std::size_t kRoom = 16;

  // `between` holds 2 to 16 bytes, none of them a digit; else `usable` is
  // false.
  FieldSeparator(char close_byte, std::string_view between);

  std::uint64_t words[2] = {};  // `between`, as two little-endian words
  std::uint64_t masks[2] = {};  // of its bytes in them
  std::size_t size = 0;
  char close;
  bool usable = false;
};

struct FieldRun {
  std::size_t fields = 0;      // codes written
  std::size_t end = 0;         // past the last field's digits
  std::size_t last_start = 0;  // the last field's first digit
};

// Reads fields from text[start] on, while each is one to three digits (a 0
// only alone) worth at most `highest` (at most 255) and followed by the
// separator's close, and each after the first follows the whole separator;
// writes their codes to `out`, at most `room` of them. text[start] is the
// first byte of a field, and the separator (or bytes that are no digits)
// stands in the two bytes before it. Looks only at bytes before
// text.size() - kPlainFieldsMargin; reads nothing outside `text`; takes no
// field without SSE2, or with GLYPHMILL_SIMD=portable (the term-by-term
// path reads them).
//   "12, 7, 255, 3x" and then kPlainFieldsMargin bytes, from 0, with ","
//   and ", ", highest 255 -> fields 3 (codes 12 7 255), end 10, last_start 7
//   the same with highest 254 -> fields 2 (codes 12 7), end 5, last_start 4
inline constexpr std::size_t kPlainFieldsMargin = 96;
FieldRun ReadPlainFields(std::string_view text, std::size_t start, const FieldSeparator& separator,
                         unsigned highest, char* out, std::size_t room);

}  // namespace glyphmill::notations
