#pragma once
// Constant integer arithmetic inside a code call, with each language's
// numbers, operators and precedence, evaluated exactly. Anything that is not a
// constant (a name, a call) or not a whole number is refused with its place.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "language.h"

namespace glyphmill::notations {

// Passes over blanks, line breaks, comments and the language's line
// continuations. A comment that the text ends inside runs to its end.
std::size_t SkipBlanks(const Language& language, std::string_view text, std::size_t pos);

// Where a comment that starts at `pos` ends (the line break after a line
// comment, past the close of a block), or npos when none starts there.
std::size_t CommentEnd(const Language& language, std::string_view text, std::size_t pos);

// True when `rest`, the end of a piece, may be the start of a comment opener
// ("/" of "//"), so that more input can make it one.
bool MayOpenComment(const Language& language, std::string_view rest);

// The value of all of text[begin, end). Throws ReadFailure.
//   vb "&H64 Xor 12" -> 104     vb "208 \ 2" -> 104    python "-2**2" -> -4
//   js "0x30 + 56" -> 104       vb "x + 1" -> refused at x: a variable
std::int64_t EvaluateConstant(const Language& language, std::string_view text, std::size_t begin,
                              std::size_t end);

// The value of the unary operand that starts at `begin` (what a cast applies
// to: "97", "(96 + 1)", "0x61"); `*end` is set past it. Throws ReadFailure.
std::int64_t EvaluateOperand(const Language& language, std::string_view text, std::size_t begin,
                             std::size_t* end);

}  // namespace glyphmill::notations
