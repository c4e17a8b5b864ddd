#include "language.h"

#include <array>

namespace glyphmill::notations {
namespace {

// Largest single UTF-16 unit and last Unicode code point. A construct limited to the first needs
// two codes, a surrogate pair, for a character above U+FFFF.
constexpr std::int64_t kUtf16Max = 0xFFFF;
constexpr std::int64_t kCodePointMax = 0x10FFFF;

// BASIC and VB: ^ above unary minus above * / above \ above Mod above + -;
// Not, And, Or, Xor below the comparisons.
constexpr std::array kVbBinary = {
    Operator{"^", 14, Op::kPow},        Operator{"*", 12, Op::kMul},
    Operator{"/", 12, Op::kDivExact},   Operator{"\\", 11, Op::kDivTrunc},
    Operator{"mod", 10, Op::kModTrunc}, Operator{"+", 9, Op::kAdd},
    Operator{"-", 9, Op::kSub},         Operator{"and", 5, Op::kAnd},
    Operator{"or", 4, Op::kOr},         Operator{"xor", 3, Op::kXor},
};
// Minus sits between ^ (14) and * (12), so -2^2 is -(2^2) = -4. Not sits below the arithmetic but
// above And, so Not 1 + 1 is Not 2 = -3.
constexpr std::array kVbUnary = {
    Operator{"-", 13, Op::kNegate},
    Operator{"+", 13, Op::kPlus},
    Operator{"not", 6, Op::kComplement},
};

// A spelling that begins with a shorter operator stands before it: ** before *, >>> before >>. A
// search that takes the first match relies on this order. The trailing true marks ** as grouping
// from the right: 2 ** 3 ** 2 is 2 ** 9 = 512, not 64. The two right shifts differ on negatives:
// -1 >> 28 is -1, but -1 >>> 28 is 15.
constexpr std::array kJsBinary = {
    Operator{"**", 15, Op::kPow, true},
    Operator{"*", 13, Op::kMul},
    Operator{"/", 13, Op::kDivExact},
    Operator{"%", 13, Op::kModTrunc},
    Operator{"+", 12, Op::kAdd},
    Operator{"-", 12, Op::kSub},
    Operator{">>>", 11, Op::kShrUnsigned},
    Operator{"<<", 11, Op::kShl},
    Operator{">>", 11, Op::kShr},
    Operator{"&", 8, Op::kAnd},
    Operator{"^", 7, Op::kXor},
    Operator{"|", 6, Op::kOr},
};
// Shared by JavaScript, C and C#. Level 14 is above every binary operator of C and C# but below
// the ** of JavaScript at 15.
constexpr std::array kCUnary = {
    Operator{"-", 14, Op::kNegate},
    Operator{"+", 14, Op::kPlus},
    Operator{"~", 14, Op::kComplement},
    Operator{"!", 14, Op::kLogicalNot},
};

constexpr std::array kPythonBinary = {
    Operator{"**", 15, Op::kPow, true}, Operator{"*", 13, Op::kMul},
    Operator{"//", 13, Op::kDivFloor},  Operator{"/", 13, Op::kDivFloat},
    Operator{"%", 13, Op::kModFloor},   Operator{"+", 12, Op::kAdd},
    Operator{"-", 12, Op::kSub},        Operator{"<<", 11, Op::kShl},
    Operator{">>", 11, Op::kShr},       Operator{"&", 10, Op::kAnd},
    Operator{"^", 9, Op::kXor},         Operator{"|", 8, Op::kOr},
};
constexpr std::array kCsharpUnary = {
    Operator{"-", 14, Op::kNegate},     Operator{"+", 14, Op::kPlus},
    Operator{"~", 14, Op::kComplement}, Operator{"!", 14, Op::kLogicalNot},
    Operator{"(char)", 14, Op::kPlus},  Operator{"(int)", 14, Op::kPlus},
};

// Below ** at 15, so -2 ** 2 is -(2 ** 2) = -4. Python's "not" yields a truth value, not a
// complement, and is not listed.
constexpr std::array kPythonUnary = {
    Operator{"-", 14, Op::kNegate},
    Operator{"+", 14, Op::kPlus},
    Operator{"~", 14, Op::kComplement},
};

// Used by C and C#. Shifts bind looser than +, so 1 << 2 + 1 is 1 << 3 = 8, and & binds tighter
// than ^, which binds tighter than |.
constexpr std::array kCBinary = {
    Operator{"*", 13, Op::kMul},      Operator{"/", 13, Op::kDivTrunc},
    Operator{"%", 13, Op::kModTrunc}, Operator{"+", 12, Op::kAdd},
    Operator{"-", 12, Op::kSub},      Operator{"<<", 11, Op::kShl},
    Operator{">>", 11, Op::kShr},     Operator{"&", 8, Op::kAnd},
    Operator{"^", 7, Op::kXor},       Operator{"|", 6, Op::kOr},
};

// The worded bit operators share one level and run from left to right: 6 -bor 1 -band 3 is 7 -band
// 3 = 3, where C's levels would give 7. The plain minus comes last because it is a prefix of all
// of them; found first, it would leave "band" behind as an operand.
constexpr std::array kPowershellBinary = {
    Operator{"*", 13, Op::kMul},      Operator{"/", 13, Op::kDivExact},
    Operator{"%", 13, Op::kModTrunc}, Operator{"+", 12, Op::kAdd},
    Operator{"-band", 11, Op::kAnd},  Operator{"-bor", 11, Op::kOr},
    Operator{"-bxor", 11, Op::kXor},  Operator{"-shl", 11, Op::kShl},
    Operator{"-shr", 11, Op::kShr},   Operator{"-", 12, Op::kSub},
};
// As in the binary table, -bnot must precede the minus it starts with.
constexpr std::array kPowershellUnary = {
    Operator{"-bnot", 14, Op::kComplement},
    Operator{"-", 14, Op::kNegate},
    Operator{"+", 14, Op::kPlus},
};

// T-SQL puts + - & ^ | on one level.
constexpr std::array kSqlBinary = {
    Operator{"*", 13, Op::kMul}, Operator{"/", 13, Op::kDivTrunc}, Operator{"%", 13, Op::kModTrunc},
    Operator{"+", 12, Op::kAdd}, Operator{"-", 12, Op::kSub},      Operator{"&", 12, Op::kAnd},
    Operator{"^", 12, Op::kXor}, Operator{"|", 12, Op::kOr},
};
// Above the shared level 12, so a sign or ~ applies to its operand first. On that shared level 1 |
// 2 & 2 is 3 & 2 = 2, not the 3 that C gives.
constexpr std::array kSqlUnary = {
    Operator{"-", 14, Op::kNegate},
    Operator{"+", 14, Op::kPlus},
    Operator{"~", 14, Op::kComplement},
};

constexpr std::array kBasicCodes = {
    CodeConstruct{"chr$(", CodeForm::kList, ")", Unit::kBytes, 0, 255},
    CodeConstruct{"chr(", CodeForm::kCall, ")", Unit::kBytes, 0, 255},
};
constexpr std::array kVbCodes = {
    CodeConstruct{"chr(", CodeForm::kCall, ")", Unit::kBytes, 0, 255},
    CodeConstruct{"chrw(", CodeForm::kCall, ")", Unit::kUtf16, -32768, kUtf16Max, true},
    CodeConstruct{"chr$(", CodeForm::kCall, ")", Unit::kBytes, 0, 255},
    CodeConstruct{"chrw$(", CodeForm::kCall, ")", Unit::kUtf16, -32768, kUtf16Max, true},
    CodeConstruct{"chrb(", CodeForm::kCall, ")", Unit::kBytes, 0, 255},
    CodeConstruct{"chrb$(", CodeForm::kCall, ")", Unit::kBytes, 0, 255},
};
// The writers' own form first, for the fast path.
constexpr std::array kJsCodes = {
    CodeConstruct{"String.fromCharCode(", CodeForm::kList, ")", Unit::kUtf16, INT64_MIN, INT64_MAX,
                  true},
    CodeConstruct{"String.fromCharCode.apply(null, [", CodeForm::kList, "])", Unit::kUtf16,
                  INT64_MIN, INT64_MAX, true},
    CodeConstruct{"String.fromCharCode.apply(undefined, [", CodeForm::kList, "])", Unit::kUtf16,
                  INT64_MIN, INT64_MAX, true},
    CodeConstruct{"String.fromCharCode.apply(String, [", CodeForm::kList, "])", Unit::kUtf16,
                  INT64_MIN, INT64_MAX, true},
    CodeConstruct{"String.fromCharCode.apply(this, [", CodeForm::kList, "])", Unit::kUtf16,
                  INT64_MIN, INT64_MAX, true},
    CodeConstruct{"String.fromCharCode(...[", CodeForm::kList, "])", Unit::kUtf16, INT64_MIN,
                  INT64_MAX, true},
    CodeConstruct{"String[\"fromCharCode\"](", CodeForm::kList, ")", Unit::kUtf16, INT64_MIN,
                  INT64_MAX, true},
    CodeConstruct{"String['fromCharCode'](", CodeForm::kList, ")", Unit::kUtf16, INT64_MIN,
                  INT64_MAX, true},
    CodeConstruct{"String.fromCodePoint.apply(null, [", CodeForm::kList, "])", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"String.fromCodePoint(...[", CodeForm::kList, "])", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"String.fromCodePoint(", CodeForm::kList, ")", Unit::kCodePoints, 0,
                  kCodePointMax},
};
constexpr std::array kPythonCodes = {
    CodeConstruct{"chr(", CodeForm::kCall, ")", Unit::kCodePoints, 0, kCodePointMax},
    CodeConstruct{"bytes([", CodeForm::kList, "])", Unit::kBytes, 0, 255},
    CodeConstruct{"bytes((", CodeForm::kList, "))", Unit::kBytes, 0, 255},
    CodeConstruct{"bytearray([", CodeForm::kList, "])", Unit::kBytes, 0, 255},
    // A ? stands for a name, the same at each ?.
    CodeConstruct{"''.join(map(chr, [", CodeForm::kList, "]))", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"''.join(map(chr, (", CodeForm::kList, ")))", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"\"\".join(map(chr, [", CodeForm::kList, "]))", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"\"\".join(map(chr, (", CodeForm::kList, ")))", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"''.join(chr(?) for ? in [", CodeForm::kList, "])", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"''.join(chr(?) for ? in (", CodeForm::kList, "))", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"\"\".join(chr(?) for ? in [", CodeForm::kList, "])", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"\"\".join(chr(?) for ? in (", CodeForm::kList, "))", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"''.join([chr(?) for ? in [", CodeForm::kList, "]])", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"''.join([chr(?) for ? in (", CodeForm::kList, ")])", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"\"\".join([chr(?) for ? in [", CodeForm::kList, "]])", Unit::kCodePoints, 0,
                  kCodePointMax},
    CodeConstruct{"\"\".join([chr(?) for ? in (", CodeForm::kList, ")])", Unit::kCodePoints, 0,
                  kCodePointMax},
};
constexpr std::array kCCodes = {
    CodeConstruct{"{", CodeForm::kList, "}", Unit::kBytes, -128, 255, true},
};
constexpr std::array kCsharpCodes = {
    CodeConstruct{"new byte[] {", CodeForm::kList, "}", Unit::kBytes, 0, 255},
    CodeConstruct{"new byte[]{", CodeForm::kList, "}", Unit::kBytes, 0, 255},
    CodeConstruct{"(char)", CodeForm::kCast, "", Unit::kUtf16, 0, kUtf16Max},
    CodeConstruct{"new string(new char[] {", CodeForm::kList, "})", Unit::kUtf16, 0, kUtf16Max},
    CodeConstruct{"new string(new[] {", CodeForm::kList, "})", Unit::kUtf16, 0, kUtf16Max},
    // Bytes above 127 are refused: ASCII makes a ? of them, UTF-8 may too.
    CodeConstruct{"Encoding.ASCII.GetString(new byte[] {", CodeForm::kList, "})", Unit::kBytes, 0,
                  127},
    CodeConstruct{"Encoding.UTF8.GetString(new byte[] {", CodeForm::kList, "})", Unit::kBytes, 0,
                  127},
    CodeConstruct{"System.Text.Encoding.ASCII.GetString(new byte[] {", CodeForm::kList, "})",
                  Unit::kBytes, 0, 127},
    CodeConstruct{"System.Text.Encoding.UTF8.GetString(new byte[] {", CodeForm::kList, "})",
                  Unit::kBytes, 0, 127},
};
// A char array is text once joined: [char[]](105, 101, 120) -join ''.
constexpr std::array kPowershellCodes = {
    CodeConstruct{"[char]", CodeForm::kCast, "", Unit::kUtf16, 0, kUtf16Max},
    CodeConstruct{"[char[]](", CodeForm::kList, ") -join ''", Unit::kUtf16, 0, kUtf16Max, false,
                  ") -join \"\"", true},
    CodeConstruct{"[char[]]@(", CodeForm::kList, ") -join ''", Unit::kUtf16, 0, kUtf16Max, false,
                  ") -join \"\"", true},
    CodeConstruct{"-join [char[]](", CodeForm::kList, ")", Unit::kUtf16, 0, kUtf16Max},
    CodeConstruct{"-join [char[]]@(", CodeForm::kList, ")", Unit::kUtf16, 0, kUtf16Max},
    CodeConstruct{"-join ([char[]](", CodeForm::kList, "))", Unit::kUtf16, 0, kUtf16Max},
    CodeConstruct{"[string]::new([char[]](", CodeForm::kList, "))", Unit::kUtf16, 0, kUtf16Max},
    CodeConstruct{"[string]::join('', [char[]](", CodeForm::kList, "))", Unit::kUtf16, 0,
                  kUtf16Max},
    CodeConstruct{"[string]::join(\"\", [char[]](", CodeForm::kList, "))", Unit::kUtf16, 0,
                  kUtf16Max},
    // Bytes above 127 are refused: ASCII makes a ? of them, UTF-8 may too.
    CodeConstruct{"[text.encoding]::ascii.getstring([byte[]](", CodeForm::kList, "))", Unit::kBytes,
                  0, 127},
    CodeConstruct{"[system.text.encoding]::ascii.getstring([byte[]](", CodeForm::kList, "))",
                  Unit::kBytes, 0, 127},
    CodeConstruct{"[text.encoding]::utf8.getstring([byte[]](", CodeForm::kList, "))", Unit::kBytes,
                  0, 127},
    CodeConstruct{"[system.text.encoding]::utf8.getstring([byte[]](", CodeForm::kList, "))",
                  Unit::kBytes, 0, 127},
};
constexpr std::array kSqlCodes = {
    CodeConstruct{"nchar(", CodeForm::kCall, ")", Unit::kUtf16, 0, kUtf16Max},
    // MySQL's CHAR takes several codes.
    CodeConstruct{"char(", CodeForm::kList, ")", Unit::kBytes, 0, 255},
    CodeConstruct{"chr(", CodeForm::kCall, ")", Unit::kBytes, 0, 255},
};
// Takes a code point rather than a UTF-16 unit, so one reference such as &#128512; covers a
// character that would need a surrogate pair elsewhere.
constexpr std::array kHtmlCodes = {
    CodeConstruct{"&#", CodeForm::kCall, ";", Unit::kCodePoints, 0, kCodePointMax},
};

// The decimal notation (and hex, which has its own reader): numbers 0..255
// separated by commas, to the end of the input.
constexpr std::array kDecimalCodes = {
    CodeConstruct{"", CodeForm::kList, "", Unit::kBytes, 0, 255},
};

constexpr std::array kBasicStrings = {StringOpener{"", '"', StringStyle::kPlain}};
constexpr std::array kVbStrings = {StringOpener{"", '"', StringStyle::kDoubledQuote}};
constexpr std::array kJsStrings = {
    StringOpener{"", '"', StringStyle::kJs},
    StringOpener{"", '\'', StringStyle::kJs},
    StringOpener{"", '`', StringStyle::kJs, false, false, true},
};
// The b prefix carries a trailing true because such a literal holds bytes, while the bare forms
// hold text.
constexpr std::array kPythonStrings = {
    StringOpener{"b", '"', StringStyle::kPython, true},
    StringOpener{"b", '\'', StringStyle::kPython, true},
    StringOpener{"", '"', StringStyle::kPython},
    StringOpener{"", '\'', StringStyle::kPython},
};
constexpr std::array kCStrings = {StringOpener{"", '"', StringStyle::kC}};
// After @ a backslash is an ordinary character and a quote is doubled, so this opener takes the
// doubled-quote style, and only the bare form has C escapes.
constexpr std::array kCsharpStrings = {
    StringOpener{"@", '"', StringStyle::kDoubledQuote, false, true},
    StringOpener{"", '"', StringStyle::kC},
};
// Single quotes are literal apart from the doubled quote; double quotes have the backtick escapes
// of PowerShell, so the two need different styles.
constexpr std::array kPowershellStrings = {
    StringOpener{"", '\'', StringStyle::kDoubledQuote},
    StringOpener{"", '"', StringStyle::kPowershell},
};
constexpr std::array kSqlStrings = {
    StringOpener{"n", '\'', StringStyle::kDoubledQuote},
    StringOpener{"", '\'', StringStyle::kDoubledQuote},
};

constexpr std::array<std::string_view, 1> kPlus = {"+"};
// The + is also an arithmetic operator, and position tells them apart: in chr(60+5) + "b" the
// first adds to 65 and the second joins two terms.
constexpr std::array<std::string_view, 2> kVbJoin = {"&", "+"};
constexpr std::array<std::string_view, 2> kSqlJoin = {"||", "+"};
constexpr std::array<std::string_view, 0> kNoJoin = {};

constexpr std::array kVbConstants = {
    NamedConstant{"vbcrlf", "\r\n"},   NamedConstant{"vbnewline", "\r\n"},
    NamedConstant{"vbcr", "\r"},       NamedConstant{"vblf", "\n"},
    NamedConstant{"vbtab", "\t"},      NamedConstant{"vbnullchar", std::string_view("\0", 1)},
    NamedConstant{"vbnullstring", ""}, NamedConstant{"vbback", "\b"},
    NamedConstant{"vbformfeed", "\f"}, NamedConstant{"vbverticaltab", "\v"},
};
constexpr std::array<std::string_view, 1> kPowershellStringCasts = {"[string]"};
constexpr std::array<std::string_view, 1> kSqlConcat = {"concat("};
constexpr std::array<std::string_view, 5> kPythonDecoders = {
    ".decode()", ".decode('utf-8')", ".decode(\"utf-8\")", ".decode('utf8')", ".decode(\"utf8\")"};

constexpr Language kBasic{
    .id = NotationId::kBasic,
    .ignore_case = true,
    .codes = kBasicCodes,
    .strings = kBasicStrings,
    .concatenation = kPlus,
    .binary = kVbBinary,
    .unary = kVbUnary,
    .vb_prefixes = true,
    .fractions = true,
};
constexpr Language kVb{
    .id = NotationId::kVb,
    .ignore_case = true,
    .codes = kVbCodes,
    .strings = kVbStrings,
    .one_line_strings = true,
    .concatenation = kVbJoin,
    .binary = kVbBinary,
    .unary = kVbUnary,
    .constants = kVbConstants,
    .vb_prefixes = true,
    .fractions = true,
    .suffixes = "&%^!#@",
    .quotient_rounds = true,
    .continuation = " _",
};
constexpr Language kJs{
    .id = NotationId::kJs,
    .codes = kJsCodes,
    .strings = kJsStrings,
    .concatenation = kPlus,
    .binary = kJsBinary,
    .unary = kCUnary,
    .c_prefixes = true,
    .python_octal = true,
    .leading_zero_octal = true,
    .underscores = true,
    .fractions = true,
    .js_bitwise = true,
    .line_comment = "//",
    .block_comment = {"/*", "*/"},
    .utf16_escapes = true,
};
constexpr Language kPython{
    .id = NotationId::kPython,
    .codes = kPythonCodes,
    .strings = kPythonStrings,
    .concatenation = kPlus,
    .adjacent_literals = true,
    .binary = kPythonBinary,
    .unary = kPythonUnary,
    .bytes_decoders = kPythonDecoders,
    .bytes_are_typed = true,
    .c_prefixes = true,
    .python_octal = true,
    .leading_zero_refused = true,
    .underscores = true,
    .negative_power_is_float = true,
    .continuation = "\\",
    .line_comment = "#",
};
constexpr Language kC{
    .id = NotationId::kC,
    .codes = kCCodes,
    .strings = kCStrings,
    .concatenation = kNoJoin,
    .adjacent_literals = true,
    .binary = kCBinary,
    .unary = kCUnary,
    .c_prefixes = true,
    .leading_zero_octal = true,
    .fractions = true,
    .char_constants = true,
    .suffixes = "uUlL",
    .continuation = "\\",
    .line_comment = "//",
    .block_comment = {"/*", "*/"},
    .x_escape_digits = 64,  // C's \x takes every hex digit that follows
    .narrow_escapes = true,
};
constexpr Language kCsharp{
    .id = NotationId::kCsharp,
    .codes = kCsharpCodes,
    .strings = kCsharpStrings,
    .concatenation = kPlus,
    .binary = kCBinary,
    .unary = kCsharpUnary,
    .char_sum_is_number = true,
    .c_prefixes = true,
    .underscores = true,
    .fractions = true,
    .char_constants = true,
    .suffixes = "uUlL",
    .line_comment = "//",
    .block_comment = {"/*", "*/"},
    .x_escape_digits = 4,
    .octal_escape_digits = 0,
    .utf16_escapes = true,
};
constexpr Language kPowershell{
    .id = NotationId::kPowershell,
    .ignore_case = true,
    .codes = kPowershellCodes,
    .strings = kPowershellStrings,
    .concatenation = kPlus,
    .binary = kPowershellBinary,
    .unary = kPowershellUnary,
    .string_casts = kPowershellStringCasts,
    .char_sum_is_number = true,
    .char_first_adds = true,
    .c_prefixes = true,
    .fractions = true,
    .continuation = "`",
    .line_comment = "#",
    .block_comment = {"<#", "#>"},
};
constexpr Language kSql{
    .id = NotationId::kSql,
    .ignore_case = true,
    .codes = kSqlCodes,
    .strings = kSqlStrings,
    .concatenation = kSqlJoin,
    .binary = kSqlBinary,
    .unary = kSqlUnary,
    .concat_calls = kSqlConcat,
    .c_prefixes = true,
    .fractions = true,
    .line_comment = "--",
    .block_comment = {"/*", "*/"},
};
constexpr Language kHtml{
    .id = NotationId::kHtml,
    .body = Body::kHtmlText,
    .codes = kHtmlCodes,
    .adjacent_literals = true,
};
constexpr Language kDecimal{
    .id = NotationId::kDecimal,
    .body = Body::kBareList,
    .codes = kDecimalCodes,
};
constexpr Language kHex{
    .id = NotationId::kHex,
    .body = Body::kHexPairs,
    .codes = kDecimalCodes,
};

}  // namespace

const Language& LanguageOf(NotationId id) {
  switch (id) {
    case NotationId::kBasic:
      return kBasic;
    case NotationId::kVb:
      return kVb;
    case NotationId::kJs:
      return kJs;
    case NotationId::kPython:
      return kPython;
    case NotationId::kC:
      return kC;
    case NotationId::kCsharp:
      return kCsharp;
    case NotationId::kPowershell:
      return kPowershell;
    case NotationId::kSql:
    case NotationId::kSqlPipes:
      return kSql;
    case NotationId::kDecimal:
      return kDecimal;
    case NotationId::kHex:
      return kHex;
    default:
      return kHtml;
  }
}

}  // namespace glyphmill::notations
