#include "scan_candidates.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "arithmetic.h"
#include "expression_reader.h"
#include "glyphmill/notations/scan.h"
#include "language.h"
#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

// Blanks between a name and its bracket are looked for, at most this many.
constexpr std::size_t kMaxBlanks = 32;

constexpr std::size_t kLongestCallName = 40;

// The names before "(" that may begin an expression, in lower case: those of
// every scanned language's code openers and joining calls ("chr", "chrw$",
// "string.fromcharcode", "bytes", "concat"). Openers that do not start with
// a name ("new string(", "''.join(", "[char]") are found their own way.
struct CallNames {
  std::vector<std::string> names;
  std::array<bool, 256> starts{};  // their first bytes, to pass over most names at once
  // The last two bytes of a name before "(" that may begin something, in
  // lower case, bit b of ends[a] for "ab": the names', and those of ".join"
  // and "string" (''.join(, new string(). Most brackets are passed over on
  // these alone.
  std::array<std::array<std::uint64_t, 4>, 256> ends{};
  bool one_byte = false;  // a name of one byte: the filter is not used
  bool Ends(char a, char b) const {
    const auto low = static_cast<unsigned char>(Lower(b));
    return ((ends[static_cast<unsigned char>(Lower(a))][low >> 6] >> (low & 63)) & 1) != 0;
  }
};

const CallNames& KnownCallNames();

// PowerShell's bracketed types that begin an expression (lower case).
constexpr std::array<std::string_view, 4> kBracketNames = {
    "[char[]]", "[string]", "[text.encoding]", "[system.text.encoding]"};

const CallNames& KnownCallNames() {
  static const CallNames known = [] {
    CallNames names;
    const auto add = [&names](std::string_view opener) {
      const std::size_t paren = opener.find('(');
      if (paren == 0 || paren == std::string_view::npos || paren > kLongestCallName) return;
      std::string name(opener.substr(0, paren));
      for (char& c : name) c = Lower(c);
      if (!std::all_of(name.begin(), name.end(), IsNameChar)) return;
      if (std::find(names.names.begin(), names.names.end(), name) != names.names.end()) return;
      names.starts[static_cast<unsigned char>(name[0])] = true;
      names.names.push_back(std::move(name));
    };
    for (const NotationId id : kScannedNotations) {
      const Language& language = LanguageOf(id);
      for (const CodeConstruct& construct : language.codes) add(construct.opener);
      for (const std::string_view call : language.concat_calls) add(call);
    }
    const auto end_with = [&names](std::string_view name) {
      if (name.size() < 2) {
        names.one_byte = true;
        return;
      }
      const auto a = static_cast<unsigned char>(name[name.size() - 2]);
      const auto b = static_cast<unsigned char>(name.back());
      names.ends[a][b >> 6] |= std::uint64_t{1} << (b & 63);
    };
    end_with(".join");
    end_with("string");
    for (const std::string& name : names.names) end_with(name);
    return names;
  }();
  return known;
}

// Back from `i` over at most kMaxBlanks blanks.
std::size_t BackOverBlanks(std::string_view text, std::size_t i) {
  std::size_t j = i;
  while (j > 0 && i - j < kMaxBlanks && IsBlank(text[j - 1])) --j;
  return j > 0 && IsBlank(text[j - 1]) ? std::string_view::npos : j;
}

}  // namespace

std::size_t CandidateStart(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c == '&') return i + 1 < text.size() && text[i + 1] == '#' ? i : std::string_view::npos;
  // What stands right before the bracket rules out most: a name must end
  // there, or blanks, or a bracketed name open at it.
  const char left = i > 0 ? text[i - 1] : '\0';
  if (!IsBlank(left) && !KnownCallNames().one_byte) {
    const auto at = [&](std::size_t k) { return k < text.size() ? Lower(text[k]) : '\0'; };
    const char a = at(i + 1);
    const char b = at(i + 2);
    if (c == '[') {
      // [char] [char[]] [string] [text.encoding] [system.text.encoding];
      // String[; new byte [.
      if (!(a == 'c' && b == 'h') && !(a == 's' && (b == 't' || b == 'y')) &&
          !(a == 't' && b == 'e') && !(left == 'g' && i >= 6 && text[i - 6] == 'S') &&
          !(left == 'e' && i >= 4 && text[i - 4] == 'b')) {
        return std::string_view::npos;
      }
    } else if (!(a == 'c' && b == 'h') && (i < 2 || !KnownCallNames().Ends(text[i - 2], left))) {
      return std::string_view::npos;  // not (char), and no name that may begin something
    }
  }
  if (c == '[') {
    if (StartsWith(text, i, "[char]", true)) return i;
    for (const std::string_view name : kBracketNames) {
      if (!StartsWith(text, i, name, true)) continue;
      // -join [char[]](...), -join ([char[]](...)); not $a -join [char[]](...).
      std::size_t k = i;
      while (k > 0 && IsBlank(text[k - 1]) && i - k < kMaxBlanks) --k;
      if (k > 0 && text[k - 1] == '(') {
        --k;
        while (k > 0 && IsBlank(text[k - 1]) && i - k < kMaxBlanks) --k;
      }
      if (k >= 5 && k < i && StartsWith(text, k - 5, "-join", true)) {
        std::size_t b = k - 5;
        while (b > 0 && IsBlank(text[b - 1]) && k - b < kMaxBlanks) --b;
        const char before = b > 0 ? text[b - 1] : '\n';
        if (!IsIdentifierChar(before) && before != ')' && before != ']' && !IsQuote(before)) {
          return k - 5;
        }
      }
      return i;
    }
    // String["fromCharCode"](...)
    if (i >= 6 && StartsWith(text, i - 6, "String", false) &&
        (i == 6 || !IsNameChar(text[i - 7]))) {
      return i - 6;
    }
    const std::size_t j = BackOverBlanks(text, i);
    if (j != std::string_view::npos && j >= 8 && StartsWith(text, j - 8, "new byte", false) &&
        (j == 8 || !IsNameChar(text[j - 9]))) {
      return j - 8;
    }
    return std::string_view::npos;
  }
  if (StartsWith(text, i, "(char)", false)) return i;
  std::size_t j = BackOverBlanks(text, i);
  if (j == std::string_view::npos) return j;
  const std::size_t end = j;
  while (j > 0 && IsNameChar(text[j - 1]) && end - j < kLongestCallName) --j;
  if (j == end || (j > 0 && IsNameChar(text[j - 1]))) return std::string_view::npos;
  std::array<char, kLongestCallName> name{};
  for (std::size_t k = j; k < end; ++k) name[k - j] = Lower(text[k]);
  const std::string_view lower(name.data(), end - j);
  // ''.join(...)
  if (lower == ".join" && j >= 2 && IsQuote(text[j - 1]) && text[j - 2] == text[j - 1]) {
    return j - 2;
  }
  // new string(new char[] {...})
  if (lower == "string") {
    std::size_t k = j;
    while (k > 0 && IsBlank(text[k - 1]) && j - k < kMaxBlanks) --k;
    if (k < j && k >= 3 && StartsWith(text, k - 3, "new", false) &&
        (k == 3 || !IsNameChar(text[k - 4]))) {
      return k - 3;
    }
  }
  const CallNames& known_names = KnownCallNames();
  if (!known_names.starts[static_cast<unsigned char>(lower[0])]) return std::string_view::npos;
  for (const std::string_view known : known_names.names) {
    if (lower.size() == known.size() && lower == known) return j;
  }
  return std::string_view::npos;
}

namespace {

// How far a code's body is looked at, as the reader does in a scan.
constexpr std::size_t kScanBody = 1024;

// Where `opener` ends when it stands at `pos`, with blanks where the reader
// allows them (and a name at each ?), or npos.
std::size_t Opened(const Language& language, std::string_view text, std::size_t pos,
                   std::string_view opener) {
  std::string_view bound;
  for (const char o : opener) {
    if (o == '?') {
      while (pos < text.size() && IsBlank(text[pos])) ++pos;
      pos = MatchBoundName(text, pos, bound);
      if (pos == std::string_view::npos) return pos;
      continue;
    }
    if (o == ' ' || (!IsIdentifierChar(o) && o != '$' && pos < text.size() && text[pos] != o)) {
      while (pos < text.size() && IsBlank(text[pos])) ++pos;
      if (o == ' ') continue;
    }
    if (pos >= text.size()) return std::string_view::npos;
    if ((language.ignore_case ? Lower(text[pos]) : text[pos]) != o) return std::string_view::npos;
    ++pos;
  }
  return pos;
}

// Whether the body of `construct`, opened at `after`, could be constant.
bool MayBeConstant(const Language& language, const CodeConstruct& construct, std::string_view text,
                   std::size_t after) {
  std::size_t i = after;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i >= text.size()) return true;
  const char first = text[i];
  if (!IsDigit(first) && std::strchr("(-+~&'.", first) == nullptr &&
      !(construct.form == CodeForm::kList && first == construct.closer[0])) {
    return false;
  }
  if (construct.form == CodeForm::kCast) return true;
  const std::size_t bound = construct.form == CodeForm::kList ? kMaxExpression : kScanBody;
  std::size_t depth = 0;
  for (; i < text.size(); ++i) {
    if (const std::size_t end = CommentEnd(language, text, i); end != std::string_view::npos) {
      i = end - 1;
      continue;
    }
    const char c = text[i];
    if (i - after > bound) return false;
    if (c == '(') {
      // A cast such as C#'s (char) is an operator of the body.
      bool cast = false;
      for (const Operator& op : language.unary) {
        if (op.token.front() == '(' && StartsWith(text, i, op.token, language.ignore_case)) {
          i += op.token.size() - 1;
          cast = true;
          break;
        }
      }
      if (cast) continue;
      if (IsIdentifierChar(text[i - 1])) return false;  // a call
      ++depth;
      continue;
    }
    if (c == ')' && depth > 0) {
      --depth;
      continue;
    }
    if (depth == 0 && c == construct.closer[0]) return true;
    if (c == '"' || c == ';' || c == '{' || c == '}' || c == '[') return false;
    if (IsIdentifierChar(c) && !IsDigit(c) && !IsIdentifierChar(text[i - 1])) {
      std::size_t end = i;
      while (end < text.size() && IsIdentifierChar(text[end])) ++end;
      if (end >= text.size()) return true;
      if (!IsOperatorWord(language, text, i, end)) return false;
      i = end - 1;
    }
  }
  return true;
}

// The bytes that may begin something of `id`'s a scan reads (a construct's
// opener, a literal, a string cast, CONCAT), in lower case where the
// language ignores case: most candidates are passed over on their first byte.
const std::array<bool, 256>& StartBytes(NotationId id) {
  static const auto tables_by_id = [] {
    std::array<std::array<bool, 256>, 16> tables{};
    for (const NotationId each : AllNotations()) {
      if (each == NotationId::kChrDollar) continue;
      const Language& language = LanguageOf(each);
      std::array<bool, 256>& set = tables[static_cast<std::size_t>(each)];
      const auto add = [&set](char c) {
        set[static_cast<unsigned char>(c)] = true;
        set[static_cast<unsigned char>(Lower(c))] = true;
        if (c >= 'a' && c <= 'z') set[static_cast<unsigned char>(c - 'a' + 'A')] = true;
      };
      for (const CodeConstruct& construct : language.codes) add(construct.opener.front());
      for (const StringOpener& opener : language.strings) {
        add(opener.prefix.empty() ? opener.quote : opener.prefix.front());
      }
      for (const std::string_view cast : language.string_casts) add(cast.front());
      for (const std::string_view call : language.concat_calls) add(call.front());
    }
    return tables;
  }();
  return tables_by_id[static_cast<std::size_t>(id)];
}

}  // namespace

bool MayRead(NotationId id, std::string_view text, std::size_t start) {
  if (start < text.size() && !IsBlank(text[start]) &&
      !StartBytes(id)[static_cast<unsigned char>(text[start])]) {
    return false;
  }
  const Language& language = LanguageOf(id);
  for (const StringOpener& opener : language.strings) {
    const std::size_t quote = start + opener.prefix.size();
    if (quote < text.size() && text[quote] == opener.quote &&
        StartsWith(text, start, opener.prefix, true)) {
      return true;
    }
  }
  for (const std::span<const std::string_view> openers :
       {language.string_casts, language.concat_calls}) {
    for (const std::string_view opener : openers) {
      if (Opened(language, text, start, opener) != std::string_view::npos) return true;
    }
  }
  for (const CodeConstruct& construct : language.codes) {
    const std::size_t after = Opened(language, text, start, construct.opener);
    if (after == std::string_view::npos) continue;
    if (id == NotationId::kHtml) {
      // &#97; &#x61; &#97 (a browser ends a reference at its first non-digit)
      std::size_t i = after;
      const bool hex = i < text.size() && Lower(text[i]) == 'x';
      if (hex) ++i;
      return i >= text.size() || (hex ? HexValue(text[i]) >= 0 : IsDigit(text[i]));
    }
    if (MayBeConstant(language, construct, text, after)) return true;
  }
  return false;
}

}  // namespace glyphmill::notations
