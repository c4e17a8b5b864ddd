#include "guess_notation.h"

#include <cstddef>

namespace glyphmill::detail {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

bool StartsWithCall(std::string_view text, std::string_view name, bool any_case) {
  if (text.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (any_case ? lower != name[i] : c != name[i]) return false;
  }
  return true;
}

// "Chr", "ChrW", "ChrB" or "Chr$" in any case, then "(".
bool StartsWithVbCall(std::string_view text) {
  if (!StartsWithCall(text, "chr", true)) return false;
  std::size_t at = 3;
  if (at < text.size() && std::string_view("wWbB$").find(text[at]) != std::string_view::npos) ++at;
  return at < text.size() && text[at] == '(';
}

}  // namespace

std::string GuessNotation(std::string_view head) {
  if (head.find("fromCharCode(") != std::string_view::npos) return "js";
  for (std::size_t close = head.find(')'); close != std::string_view::npos;
       close = head.find(')', close + 1)) {
    const std::size_t op = SkipBlanks(head, close + 1);
    if (op >= head.size()) break;
    const std::string_view next = head.substr(SkipBlanks(head, op + 1));
    if (head[op] == '+' && StartsWithCall(next, "CHR$(", false)) return "basic";
    if (head[op] == '&' && StartsWithVbCall(next)) return "vb";
  }
  return {};
}

}  // namespace glyphmill::detail
