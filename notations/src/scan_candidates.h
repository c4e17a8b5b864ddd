#pragma once
// Where a scan may find an expression: the places a code construct of some
// language begins at, and whether a language's reader may read one there.
// Both only look at the bytes; the readers decide.

#include <array>
#include <cstddef>
#include <string_view>

#include "glyphmill/notations/notation.h"

namespace glyphmill::notations {

// The notations a scan tries, best first where two read the same.
inline constexpr std::array kScannedNotations = {
    NotationId::kVb,  NotationId::kJs,     NotationId::kPython, NotationId::kPowershell,
    NotationId::kSql, NotationId::kCsharp, NotationId::kBasic,  NotationId::kHtml};

// Where a code construct that `text[i]` (a ( [ or &) belongs to starts, or
// npos: "Chr(" at its name, "new byte[] {" at "new", "[char]" at its bracket.
std::size_t CandidateStart(std::string_view text, std::size_t i);

// Whether `id`'s reader may read a code at `start`: one of its language's
// constructs opens there, and what follows could be constant (no name that
// is not an operator, no call, a call's body closed within a bound); or a
// literal, a string cast or a CONCAT( opens there, which the reader decides.
// A reading that fails costs an exception; this costs a look at the bytes.
// When the text ends before this is known, the reader decides with more input.
bool MayRead(NotationId id, std::string_view text, std::size_t start);

}  // namespace glyphmill::notations
