#include "writer_style.h"

namespace glyphmill::notations {
namespace {

void AppendHex(std::uint32_t value, int digits, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

bool Printable(std::uint32_t value) { return value >= 0x20 && value < 0x7F; }

}  // namespace

WriterStyle StyleOf(NotationId id, Unit unit, bool literals, bool width) {
  WriterStyle s;
  switch (id) {
    case NotationId::kChrDollar:
      break;
    case NotationId::kBasic:
      s = {.empty = "\"\"", .item_open = "CHR$(", .item_close = ")", .joiner = " + "};
      s.literal = LiteralKind::kRuns;
      s.coded = "\"";
      break;
    case NotationId::kVb:
      s = {.empty = "\"\"",
           .item_open = unit == Unit::kUtf16 ? "ChrW(" : "Chr(",
           .item_close = ")",
           .joiner = " & ",
           .line_end = " _"};
      s.literal = LiteralKind::kRuns;
      s.doubled_quote = true;
      if (width) {
        s.open = "s = ";
        s.statements = true;
      }
      break;
    case NotationId::kJs:
      if (literals) {
        s = {.empty = "\"\"", .joiner = " + "};
        s.literal = LiteralKind::kEscaped;
      } else {
        s = {.open = "String.fromCharCode(",
             .close = ")",
             .empty = "\"\"",
             .joiner = ", ",
             .max_call_items = 4096,
             .call_joiner = ") + String.fromCharCode("};
      }
      break;
    case NotationId::kPython:
      if (unit == Unit::kBytes) {
        if (literals) {
          s = {.empty = "b\"\"", .joiner = " "};
          s.literal = LiteralKind::kEscaped;
          s.quote_open = "b\"";
          if (width) {
            s.open = "(";
            s.close = ")";
          }
        } else {
          s = {.open = "bytes([", .close = "])", .empty = "bytes([])", .joiner = ", "};
        }
      } else if (literals) {
        s = {.empty = "\"\"", .joiner = " "};
        s.literal = LiteralKind::kEscaped;
        if (width) {
          s.open = "(";
          s.close = ")";
        }
      } else {
        s = {.empty = "\"\"", .item_open = "chr(", .item_close = ")", .joiner = " + "};
        if (width) {
          s.open = "(";
          s.close = ")";
        }
      }
      break;
    case NotationId::kC:
      if (literals) {
        s = {.empty = "\"\"", .joiner = " "};
        s.literal = LiteralKind::kEscaped;
      } else {
        s = {.open = "{", .close = "}", .empty = "{}", .joiner = ", "};
      }
      break;
    case NotationId::kCsharp:
      if (unit == Unit::kBytes) {
        s = {.open = "new byte[] { ", .close = " }", .empty = "new byte[] { }", .joiner = ", "};
      } else if (literals) {
        s = {.empty = "\"\"", .joiner = " + "};
        s.literal = LiteralKind::kEscaped;
      } else {
        s = {.open_with_code = "\"\" + ", .empty = "\"\"", .item_open = "(char)", .joiner = " + "};
      }
      break;
    case NotationId::kPowershell:
      s = {.open_with_code = "\"\" + ", .empty = "\"\"", .item_open = "[char]", .joiner = " + "};
      s.literal = LiteralKind::kRuns;
      s.quote = '\'';
      s.doubled_quote = true;
      break;
    case NotationId::kSql:
    case NotationId::kSqlPipes:
      s = {.empty = "''",
           .item_open = id == NotationId::kSql ? "CHAR(" : "CHR(",
           .item_close = ")",
           .joiner = id == NotationId::kSql ? " + " : " || "};
      s.literal = LiteralKind::kRuns;
      s.quote = '\'';
      s.doubled_quote = true;
      break;
    case NotationId::kHtml:
      s = {.item_open = "&#", .item_close = ";"};
      s.literal = LiteralKind::kRuns;
      s.quote = '\0';
      s.coded = "&<>";
      break;
    case NotationId::kDecimal:
      s = {.joiner = ", "};
      break;
    case NotationId::kHex:
      s = {.joiner = " ", .hex = true};
      break;
  }
  if (s.open_with_code.empty()) s.open_with_code = s.open;
  return s;
}

void AppendEscaped(NotationId id, Unit unit, std::uint32_t value, std::string& out) {
  switch (value) {
    case '\\':
      out += "\\\\";
      return;
    case '"':
      out += "\\\"";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '?':
      // A C compiler with trigraphs reads "??=" as "#".
      out += id == NotationId::kC ? "\\?" : "?";
      return;
    default:
      break;
  }
  if (Printable(value)) {
    out += static_cast<char>(value);
    return;
  }
  switch (id) {
    case NotationId::kC:
      // Always three octal digits: a C reader stops there, whatever follows.
      out += '\\';
      out += static_cast<char>('0' + ((value >> 6) & 7));
      out += static_cast<char>('0' + ((value >> 3) & 7));
      out += static_cast<char>('0' + (value & 7));
      return;
    case NotationId::kPython:
      if (value < 0x100) {
        out += "\\x";
        AppendHex(value, 2, out);
      } else if (value < 0x10000 || unit == Unit::kBytes) {
        out += "\\u";
        AppendHex(value, 4, out);
      } else {
        out += "\\U";
        AppendHex(value, 8, out);
      }
      return;
    default:
      // JavaScript and C# read exactly four digits after \u; C#'s \x is greedy.
      out += "\\u";
      AppendHex(value, 4, out);
      return;
  }
}

}  // namespace glyphmill::notations
