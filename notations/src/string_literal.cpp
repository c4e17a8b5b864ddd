#include "string_literal.h"

#include <cstdint>
#include <string>

#include "expression_reader.h"
#include "read_failure.h"
#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

[[noreturn]] void Fail(std::size_t pos, std::string message) {
  throw ReadFailure{pos, std::move(message)};
}

bool EndsLine(char c) { return c == '\n' || c == '\r'; }

// One escape from the backslash or backtick at `pos`; false when the piece
// ended inside it, `pos` left at its start. It counts in `codes` as a code
// (\x68, \u0068, \150) or as a plain character (\n).
bool Escape(const Language& language, const StringOpener& opener, std::string_view text,
            std::size_t& pos, bool final, std::size_t base, TextSink& sink, StringCodes& codes) {
  const StringStyle style = opener.style;
  const std::size_t start = pos;
  if (pos + 1 >= text.size()) {
    if (!final) return false;
    Fail(pos, "the string literal is not closed");
  }
  const char e = text[pos + 1];
  // Reads up to `most` digits of `radix` after position `from`; npos when the
  // piece ended while more digits could still come.
  auto digits = [&](std::size_t from, int radix, std::size_t least, std::size_t most,
                    std::uint32_t* value) -> std::size_t {
    std::size_t i = from;
    std::uint64_t v = 0;
    while (i < text.size() && i - from < most) {
      const int d = HexValue(text[i]);
      if (d < 0 || d >= radix) break;
      v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
      if (v > 0x10FFFF * 16ULL) Fail(start, "the escape's value is too large");
      ++i;
    }
    if (i >= text.size() && i - from < most && !final) return std::string_view::npos;
    if (i - from < least) Fail(start, "an escape with too few digits");
    *value = static_cast<std::uint32_t>(v);
    return i;
  };
  std::uint32_t value = 0;
  std::size_t end = std::string_view::npos;
  // {1F600} from `from` on, as `u{...} and \u{...} write a code point.
  auto braced = [&](std::size_t from) {
    end = digits(from, 16, 1, 6, &value);
    if (end == std::string_view::npos) return false;
    if (end >= text.size() || text[end] != '}') Fail(start, "a code point in braces without }");
    sink.CodePoint(value, base + start);
    codes.Escape(value);
    pos = end + 1;
    return true;
  };
  auto simple = [&](char from) -> int {
    switch (from) {
      case 'n':
        return '\n';
      case 't':
        return '\t';
      case 'r':
        return '\r';
      case 'a':
        return style == StringStyle::kJs ? -1 : '\a';
      case 'b':
        return '\b';
      case 'f':
        return '\f';
      case 'v':
        return '\v';
      case 'e':
        return style == StringStyle::kPowershell ? 0x1B : -1;
      case '\\':
      case '\'':
      case '"':
      case '?':
      case '`':
      case '$':
        return from;
      default:
        return -1;
    }
  };
  if (style == StringStyle::kPowershell) {
    if (e != 'u') codes.plain = true;
    if (e == '0') {
      sink.Byte(0);
      pos += 2;
      return true;
    }
    if (e == 'u') {
      if (pos + 2 >= text.size() && !final) return false;
      if (pos + 2 >= text.size() || text[pos + 2] != '{') Fail(start, "`u without {");
      return braced(pos + 3);
    }
    if (e == '\n' || e == '\r') {
      sink.Byte(static_cast<unsigned char>(e));
      pos += 2;
      return true;
    }
    const int s = simple(e);
    sink.Byte(static_cast<unsigned char>(s >= 0 ? s : e));
    pos += 2;
    return true;
  }
  if (e == '\n' &&
      (style == StringStyle::kJs || style == StringStyle::kPython || style == StringStyle::kC)) {
    pos += 2;  // a line continued inside the literal
    return true;
  }
  if (e == 'x') {
    // C's \x takes every hex digit that follows, C#'s up to four, the others two.
    const std::size_t most = language.x_escape_digits;
    end = digits(pos + 2, 16, most == 0 ? 2 : 1, most == 0 ? 2 : most, &value);
    if (end == std::string_view::npos) return false;
    const Unit unit = opener.bytes || language.narrow_escapes ? Unit::kBytes
                      : language.utf16_escapes                ? Unit::kUtf16
                                                              : Unit::kCodePoints;
    if (unit == Unit::kBytes && value > 0xFF) {
      Fail(start, "\\x" + std::string(text.substr(pos + 2, end - pos - 2)) +
                      " is out of range for a byte");
    }
    sink.Code(unit, value, base + start);
    codes.Escape(value);
    pos = end;
    return true;
  }
  if ((e == 'u' || e == 'U') && !opener.bytes) {
    if (style == StringStyle::kJs && e == 'u' && pos + 2 < text.size() && text[pos + 2] == '{') {
      return braced(pos + 3);
    }
    if (style == StringStyle::kJs && e == 'U') {
      sink.Byte('U');
      pos += 2;
      return true;
    }
    end = digits(pos + 2, 16, e == 'u' ? 4 : 8, e == 'u' ? 4 : 8, &value);
    if (end == std::string_view::npos) return false;
    if (value > 0x10FFFFu) Fail(start, "the escape is beyond U+10FFFF");
    sink.Code(e == 'u' && language.utf16_escapes ? Unit::kUtf16 : Unit::kCodePoints, value,
              base + start);
    codes.Escape(value);
    pos = end;
    return true;
  }
  const std::size_t octal = language.octal_escape_digits;
  if (e >= '0' && e <= '7' && style != StringStyle::kJs && (octal != 0 || e == '0')) {
    end = digits(pos + 1, 8, 1, octal == 0 ? 1 : octal, &value);
    if (end == std::string_view::npos) return false;
    const bool narrow = opener.bytes || language.narrow_escapes;
    if (narrow && value > 0xFF) Fail(start, "the octal escape is out of range for a byte");
    sink.Code(narrow ? Unit::kBytes : Unit::kCodePoints, value, base + start);
    if (value != 0 || end - pos > 2) codes.Escape(value);  // "\0" alone is only a terminator
    pos = end;
    return true;
  }
  if (style == StringStyle::kJs && e >= '0' && e <= '7') {
    // A legacy octal escape, as a script outside strict mode reads it: \0 to
    // \377, so "\400" is " " then "0" (strict mode refuses them all).
    end = digits(pos + 1, 8, 1, e <= '3' ? 3 : 2, &value);
    if (end == std::string_view::npos) return false;
    sink.Utf16(value, base + start);
    if (value != 0 || end - pos > 2) codes.Escape(value);
    pos = end;
    return true;
  }
  if (style == StringStyle::kPython && e == 'N') Fail(start, "\\N{...} names are not read");
  codes.plain = true;
  const int s = simple(e);
  if (s >= 0 && !(style == StringStyle::kPython && (e == '?' || e == '`' || e == '$'))) {
    sink.Byte(static_cast<unsigned char>(s));
  } else if (style == StringStyle::kPython) {
    sink.Byte('\\');  // Python keeps an unknown escape as it is
    sink.Byte(static_cast<unsigned char>(e));
  } else if (style == StringStyle::kJs) {
    sink.Byte(static_cast<unsigned char>(e));  // JavaScript drops the backslash
  } else {
    Fail(start, std::string("the escape \\") + e + " is not read");
  }
  pos += 2;
  return true;
}

// The longest $( ) read, and how deep they nest.
constexpr std::size_t kMaxSubexpression = 4096;
constexpr int kMaxSubexpressionDepth = 4;

// PowerShell's "$( ... )" at `pos`: the text of the expression inside,
// read as a whole input of its own; false when the piece ends inside it.
bool Subexpression(const Language& language, std::string_view text, std::size_t& pos, bool final,
                   TextSink& sink, StringCodes& codes) {
  thread_local int depth = 0;
  const std::size_t from = pos + 2;
  std::size_t close = from;
  int open = 1;
  char quote = 0;
  for (; close < text.size(); ++close) {
    const char c = text[close];
    if (close - from > kMaxSubexpression) Fail(pos, "a $( ) this long is not read");
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (c == '(') ++open;
    if (c == ')' && --open == 0) break;
  }
  if (close >= text.size()) {
    if (!final) return false;
    Fail(pos, "the $( is not closed");
  }
  if (depth >= kMaxSubexpressionDepth) Fail(pos, "$( ) nested this deep is not read");
  std::string value;
  ++depth;
  try {
    codes.inserted += ReadWhole(language.id, text.substr(from, close - from), value);
  } catch (const InputFailure& failure) {
    --depth;
    throw ReadFailure{from + failure.offset, failure.message};
  }
  --depth;
  sink.Bytes(value);
  pos = close + 1;
  return true;
}

}  // namespace

bool ReadStringBody(const Language& language, const StringOpener& opener, std::string_view text,
                    std::size_t& pos, bool final, bool scan, std::size_t base, TextSink& sink,
                    StringCodes& codes) {
  const char quote = opener.quote;
  const bool escapes = opener.style == StringStyle::kC || opener.style == StringStyle::kJs ||
                       opener.style == StringStyle::kPython ||
                       opener.style == StringStyle::kPowershell;
  const char escape = opener.style == StringStyle::kPowershell ? '`' : '\\';
  // A VB string ends on its line; a scan must not read on into the next.
  const bool one_line =
      (opener.style != StringStyle::kPowershell && opener.style != StringStyle::kDoubledQuote &&
       !opener.verbatim && !opener.template_literal) ||
      (scan && language.one_line_strings);
  const bool dollar = opener.style == StringStyle::kPowershell || opener.template_literal;
  for (;;) {
    std::size_t run = pos;
    while (run < text.size()) {
      const char c = text[run];
      if (c == quote || (escapes && c == escape) || (one_line && EndsLine(c)) ||
          (dollar && c == '$')) {
        break;
      }
      if (opener.bytes && static_cast<unsigned char>(c) >= 0x80) {
        sink.Bytes(text.substr(pos, run - pos));  // as a piece that ended here would
        Fail(run, "a bytes literal holds ASCII characters only");
      }
      ++run;
    }
    if (run > pos) codes.plain = true;
    sink.Bytes(text.substr(pos, run - pos));
    pos = run;
    if (pos >= text.size()) {
      if (!final) return false;
      Fail(pos, "the string literal is not closed");
    }
    const char c = text[pos];
    if (EndsLine(c) && one_line) Fail(pos, "the string literal is not closed on its line");
    if (c == quote) {
      const bool doubles = opener.style == StringStyle::kDoubledQuote ||
                           opener.style == StringStyle::kPowershell || opener.verbatim;
      if (doubles) {
        if (pos + 1 >= text.size() && !final) return false;
        if (pos + 1 < text.size() && text[pos + 1] == quote) {
          sink.Byte(static_cast<unsigned char>(quote));
          codes.plain = true;
          pos += 2;
          continue;
        }
      }
      ++pos;
      return true;
    }
    if (c == '$') {
      if (pos + 1 >= text.size() && !final) return false;
      const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
      if (opener.template_literal) {
        if (next == '{')
          Fail(pos,
               "${...} inserts a value into the template literal: only constant text can be read");
      } else if (next == '(') {
        if (!Subexpression(language, text, pos, final, sink, codes)) return false;
        continue;
      } else if (IsIdentifierChar(next) || next == '{') {
        Fail(pos,
             "$ inserts a variable into the double-quoted string: only constant text can be read");
      }
      codes.plain = true;
      sink.Byte('$');
      ++pos;
      continue;
    }
    if (!Escape(language, opener, text, pos, final, base, sink, codes)) return false;
  }
}

}  // namespace glyphmill::notations
