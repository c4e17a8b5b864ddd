#pragma once
// How each notation writes: the text around the whole expression, around one
// code and between two atoms, and how it writes a string literal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "glyphmill/notations/notation.h"

namespace glyphmill::notations {

enum class LiteralKind : std::uint8_t {
  kNone,     // no mixed form
  kRuns,     // printable ASCII runs in quotes, everything else as codes
  kEscaped,  // every unit inside one literal, with the language's escapes
};

struct WriterStyle {
  std::string_view open = {};            // before the first atom
  std::string_view open_with_code = {};  // before the first atom when it is a code, if different
  std::string_view close = {};           // after the last atom
  std::string_view empty = {};           // the whole output for the empty text
  std::string_view item_open = {};       // around one code
  std::string_view item_close = {};
  std::string_view joiner = {};       // between two atoms
  std::string_view line_end = {};     // after the joiner (trimmed) at a line break
  bool hex = false;                   // codes as two hex digits
  std::size_t max_call_items = 0;     // a new call after this many codes (0: no limit)
  std::string_view call_joiner = {};  // between two calls
  LiteralKind literal = LiteralKind::kNone;
  char quote = '"';
  std::string_view quote_open = {};  // b" for Python bytes
  bool doubled_quote = false;        // a quote inside is written twice
  std::string_view coded = {};       // printable characters written as codes anyway
  bool statements = false;           // with a width: "s = ..." lines of at most kMaxContinuations
};

// The style of `id` counting in `unit`, with `width` (0 or not) and mixed or not.
WriterStyle StyleOf(NotationId id, Unit unit, bool literals, bool width);

// Appends one unit inside a kEscaped literal of `id` in `unit`, escaped so
// that the language reads it back alone whatever follows it.
void AppendEscaped(NotationId id, Unit unit, std::uint32_t value, std::string& out);

}  // namespace glyphmill::notations
