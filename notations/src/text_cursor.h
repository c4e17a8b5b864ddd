#pragma once
// Small lexical helpers over a text and a position, shared by the readers.

#include <cstddef>
#include <string_view>

namespace glyphmill::notations {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$';
}
inline bool IsNameChar(char c) { return IsIdentifierChar(c) || c == '.'; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool IsQuote(char c) { return c == '"' || c == '\''; }
inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  const char l = Lower(c);
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return -1;
}

// True when `text` at `pos` starts with `word`, comparing in lower case when
// `ignore_case` (`word` is then lower case).
inline bool StartsWith(std::string_view text, std::size_t pos, std::string_view word,
                       bool ignore_case) {
  if (text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = ignore_case ? Lower(text[pos + i]) : text[pos + i];
    if (c != word[i]) return false;
  }
  return true;
}

// The name at `pos` where an opener has a ?: `bound` is the name that the
// opener's first ? took, empty before it, and every later ? must repeat it
// ("chr(?) for ? in"). The end of the name, or npos.
inline std::size_t MatchBoundName(std::string_view text, std::size_t pos, std::string_view& bound) {
  std::size_t end = pos;
  while (end < text.size() && IsIdentifierChar(text[end])) ++end;
  const std::string_view name = text.substr(pos, end - pos);
  if (name.empty() || (!bound.empty() && name != bound)) return std::string_view::npos;
  bound = name;
  return end;
}

}  // namespace glyphmill::notations
