#pragma once
// What a reader knows of one language: the calls and casts that make a
// character from a code, its numbers, string literals, concatenation and
// integer operators with their precedence.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "glyphmill/notations/notation.h"

namespace glyphmill::notations {

enum class Op : std::uint8_t {
  kAdd,
  kSub,
  kMul,
  kDivExact,  // a quotient that is not whole is not a code (VB, JavaScript, PowerShell)
  kDivTrunc,  // integer division towards zero (C, C#, SQL; VB's backslash)
  kDivFloat,  // always a float, never a code (Python's /)
  kDivFloor,  // Python's //
  kModTrunc,
  kModFloor,
  kPow,
  kAnd,
  kOr,
  kXor,
  kShl,
  kShr,
  kShrUnsigned,
  kNegate,
  kPlus,
  kComplement,
  kLogicalNot,
};

struct Operator {
  std::string_view token;
  int precedence;  // higher binds tighter
  Op op;
  bool right = false;  // right-associative
};

// How a code becomes a character.
enum class CodeForm : std::uint8_t {
  kCall,  // Chr(n): one code between parentheses
  kList,  // String.fromCharCode(a, b): codes separated by commas up to `closer`
  kCast,  // [char]n, (char)n: one code in the operand that follows
};

struct CodeConstruct {
  // With the opening bracket: "chr(", "string.fromcharcode("; a blank stands
  // for any blanks, a ? for a name that is the same at each ? (chr(c) for c in [).
  std::string_view opener;
  CodeForm form;
  std::string_view closer;  // ")", "])", "}"
  Unit unit;
  std::int64_t min;
  std::int64_t max;
  bool wraps = false;             // out-of-range values wrap (ToUint16, a negative C char)
  std::string_view alt_closer{};  // a list's other closer: ") -join \"\""
  // The whole expression only: PowerShell's binary -join binds looser than +.
  bool alone = false;
};

enum class StringStyle : std::uint8_t {
  kDoubledQuote,  // VB, SQL, PowerShell '...': no escapes, the quote written twice
  kPlain,         // classic BASIC: no escapes, no quote inside
  kC,             // C and C#: backslash escapes, greedy \x
  kJs,
  kPython,
  kPowershell,  // "...": backtick escapes
};

struct StringOpener {
  std::string_view prefix;  // what precedes the quote: "", "b", "N", "@"
  char quote;
  StringStyle style;
  bool bytes = false;             // escapes give bytes, not characters (Python b"...")
  bool verbatim = false;          // C# @"...": only "" is special
  bool template_literal = false;  // JavaScript `...`: lines and ${} inside
};

struct NamedConstant {
  std::string_view name;  // lower case
  std::string_view text;
};

// What the reader makes of the whole input.
enum class Body : std::uint8_t {
  kExpression,  // code calls and literals joined by the concatenation
  kBareList,    // decimal: one list of numbers without an opener
  kHtmlText,    // text with character references in it
  kHexPairs,    // pairs of hex digits
};

struct Language {
  NotationId id = NotationId::kVb;
  Body body = Body::kExpression;
  bool ignore_case = false;
  std::span<const CodeConstruct> codes{};
  std::span<const StringOpener> strings{};
  bool one_line_strings = false;  // a scan ends a literal at its line's end (VB)
  std::span<const std::string_view> concatenation{};  // "&", "+", "||"
  bool adjacent_literals = false;                     // "ab" "cd" is one literal (C, Python)
  std::span<const Operator> binary{};
  std::span<const Operator> unary{};
  std::span<const NamedConstant> constants{};          // vbCrLf
  std::span<const std::string_view> string_casts{};    // "[string]": what follows is text
  std::span<const std::string_view> concat_calls{};    // "concat(": its arguments are joined
  std::span<const std::string_view> bytes_decoders{};  // ".decode()": bytes become text
  bool char_sum_is_number = false;  // a char plus a char is a number (C#, PowerShell)
  bool char_first_adds = false;     // a char plus anything is a sum (PowerShell)
  bool bytes_are_typed = false;     // bytes and text do not join (Python 3)
  // Numbers
  bool vb_prefixes = false;              // &H68 &O150 &B1101000
  bool c_prefixes = false;               // 0x68 0b1101000
  bool python_octal = false;             // 0o150
  bool leading_zero_octal = false;       // 0150 (C, sloppy JavaScript)
  bool leading_zero_refused = false;     // 0150 is an error (Python 3)
  bool underscores = false;              // 1_000
  bool fractions = false;                // 104.0 reads as 104
  bool char_constants = false;           // 'a' (C, C#)
  std::string_view suffixes{};           // type letters after a number: "uUlL", "&%^!#@"
  bool js_bitwise = false;               // bitwise operators on 32-bit integers
  bool quotient_rounds = false;          // a / that is not whole rounds half to even (VB's Chr)
  bool negative_power_is_float = false;  // 2 ** -1 is 0.5 (Python), not 0 or 1
  std::string_view continuation{};       // " _" (VB), "`" (PowerShell), "\\" (C, Python)
  std::string_view line_comment{};       // "//", "#", "--"
  std::array<std::string_view, 2> block_comment{};  // "/*" and "*/", "<#" and "#>"
  // Backslash escapes in string literals
  std::uint8_t x_escape_digits = 0;      // most digits of \x (at least one); 0: exactly two
  std::uint8_t octal_escape_digits = 3;  // most digits of \ooo; 0: only \0
  bool narrow_escapes = false;           // \x and octal escapes give bytes (C's char strings)
  bool utf16_escapes = false;            // \u gives a UTF-16 unit (JavaScript, C#)
};

// The reader's rules for `id` (any notation but chr$).
const Language& LanguageOf(NotationId id);

}  // namespace glyphmill::notations
