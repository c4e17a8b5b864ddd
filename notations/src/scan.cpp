#include "glyphmill/notations/scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "expression_reader.h"
#include "text_cursor.h"
#include "text_sink.h"

namespace glyphmill::notations {
namespace {

// Bytes past the look-at point that a piece must hold, so that a call's name
// and opening are whole before it is tried.
constexpr std::size_t kMargin = 64;
// What a scan keeps of a long line before an expression, to find a literal
// that begins it.
constexpr std::size_t kMaxLineKept = 4096;
constexpr std::size_t kMaxQuotesTried = 8;

constexpr std::array kScanned = {NotationId::kVb,         NotationId::kJs,  NotationId::kPython,
                                 NotationId::kPowershell, NotationId::kSql, NotationId::kCsharp,
                                 NotationId::kBasic,      NotationId::kHtml};

struct Extension {
  std::string_view suffix;
  NotationId id;
};
constexpr std::array kExtensions = {
    Extension{".bas", NotationId::kVb},         Extension{".cls", NotationId::kVb},
    Extension{".frm", NotationId::kVb},         Extension{".vba", NotationId::kVb},
    Extension{".vbs", NotationId::kVb},         Extension{".js", NotationId::kJs},
    Extension{".mjs", NotationId::kJs},         Extension{".py", NotationId::kPython},
    Extension{".ps1", NotationId::kPowershell}, Extension{".psm1", NotationId::kPowershell},
    Extension{".sql", NotationId::kSql},        Extension{".cs", NotationId::kCsharp},
    Extension{".htm", NotationId::kHtml},       Extension{".html", NotationId::kHtml},
    Extension{".htm", NotationId::kJs},         Extension{".html", NotationId::kJs},
};

constexpr std::array<std::string_view, 19> kCallNames = {"chr",
                                                         "encoding.ascii.getstring",
                                                         "encoding.utf8.getstring",
                                                         "system.text.encoding.ascii.getstring",
                                                         "system.text.encoding.utf8.getstring",
                                                         "string.fromcharcode.apply",
                                                         "string.fromcodepoint.apply",
                                                         "concat",
                                                         "chr$",
                                                         "chrw",
                                                         "chrw$",
                                                         "chrb",
                                                         "chrb$",
                                                         "char",
                                                         "nchar",
                                                         "bytes",
                                                         "bytearray",
                                                         "string.fromcharcode",
                                                         "string.fromcodepoint"};

// The first bytes of those names, to pass over most names at once.
constexpr std::array<bool, 256> kCallNameStarts = [] {
  std::array<bool, 256> t{};
  for (const std::string_view name : kCallNames) t[static_cast<unsigned char>(name[0])] = true;
  return t;
}();

// The bytes that can end a code call's name or start one: ( [ &, and the
// backslash of an escape in a string literal.
constexpr std::array<bool, 256> kTriggers = [] {
  std::array<bool, 256> t{};
  t['('] = true;
  t['['] = true;
  t['&'] = true;
  t['\\'] = true;
  return t;
}();
// How far back on its line an escape looks for the quote that opens its literal.
constexpr std::size_t kMaxEscapeReach = 256;

// PowerShell's bracketed types that begin an expression (lower case).
constexpr std::array<std::string_view, 4> kBracketNames = {
    "[char[]]", "[string]", "[text.encoding]", "[system.text.encoding]"};

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return StartsWith(text, text.size() - suffix.size(), suffix, true);
}

bool IsNameChar(char c) { return IsIdentifierChar(c) || c == '.'; }

// Where a code construct that `text[i]` belongs to starts, or npos.
std::size_t CandidateStart(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c == '\\') {
    // An escape that writes a code (\x68 \u0068 \150): its literal starts at
    // the nearest quote before it on the line, with a prefix letter (b'', @"").
    const char e = i + 1 < text.size() ? Lower(text[i + 1]) : '\0';
    if (e != 'x' && e != 'u' && !(e >= '0' && e <= '7')) return std::string_view::npos;
    for (std::size_t j = i; j > 0 && i - j < kMaxEscapeReach; --j) {
      const char q = text[j - 1];
      if (q == '\n') break;
      if (q != '"' && q != '\'' && q != '`') continue;
      std::size_t start = j - 1;
      if (start > 0 && (text[start - 1] == '@' || IsIdentifierChar(text[start - 1])) &&
          (start == 1 || !IsNameChar(text[start - 2]))) {
        --start;
      }
      return start;
    }
    return std::string_view::npos;
  }
  if (c == '&') return i + 1 < text.size() && text[i + 1] == '#' ? i : std::string_view::npos;
  if (c == '[') {
    if (StartsWith(text, i, "[char]", true)) return i;
    for (const std::string_view name : kBracketNames) {
      if (StartsWith(text, i, name, true)) {
        // -join [char[]](...), -join ([char[]](...))
        std::size_t j = i;
        while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t')) --j;
        if (j > 0 && text[j - 1] == '(') {
          --j;
          while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t')) --j;
        }
        if (j >= 5 && StartsWith(text, j - 5, "-join", true) && j < i) {
          // Unary, not $a -join [char[]](...).
          std::size_t k = j - 5;
          while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\t')) --k;
          const char before = k > 0 ? text[k - 1] : '\n';
          if (IsIdentifierChar(before) || before == ')' || before == ']' || IsQuote(before)) {
            return i;
          }
          return j - 5;
        }
        return i;
      }
    }
    // String["fromCharCode"](...)
    if (i >= 6 && StartsWith(text, i - 6, "String", false) &&
        (i == 6 || !IsNameChar(text[i - 7]))) {
      return i - 6;
    }
    std::size_t j = i;
    while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t')) --j;
    if (j >= 8 && StartsWith(text, j - 8, "new byte", false) &&
        (j == 8 || !IsNameChar(text[j - 9]))) {
      return j - 8;
    }
    return std::string_view::npos;
  }
  if (StartsWith(text, i, "(char)", false)) return i;
  std::size_t j = i;
  while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t')) --j;
  const std::size_t end = j;
  while (j > 0 && IsNameChar(text[j - 1]) && end - j < 40) --j;
  if (j == end || (j > 0 && IsNameChar(text[j - 1]))) return std::string_view::npos;
  std::string name(text.substr(j, end - j));
  for (char& ch : name) ch = Lower(ch);
  // Most names are none of these: the first byte tells without a memcmp.
  const auto is = [&name](std::string_view known) {
    return name.size() == known.size() && name[0] == known[0] && name == known;
  };
  // ''.join(...)
  if (is(".join") && j >= 2 && IsQuote(text[j - 1]) && text[j - 2] == text[j - 1]) return j - 2;
  // new string(new char[] {...})
  if (is("string")) {
    std::size_t k = j;
    while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\t')) --k;
    if (k < j && k >= 3 && StartsWith(text, k - 3, "new", false) &&
        (k == 3 || !IsNameChar(text[k - 4]))) {
      return k - 3;
    }
  }
  if (!kCallNameStarts[static_cast<unsigned char>(name[0])]) return std::string_view::npos;
  for (const std::string_view known : kCallNames) {
    if (is(known)) return j;
  }
  return std::string_view::npos;
}

struct Attempt {
  bool found = false;
  bool need_more = false;
  std::size_t end = 0;
  bool partial = false;
  std::size_t numeric_end = 0;  // past an expression that is a number, not text
  std::string text;
};

Attempt ReadAt(NotationId id, std::string_view text, std::size_t start, bool final) {
  Attempt attempt;
  ExpressionReader reader(id, ReadMode::kScan);
  TextSink sink;
  sink.SetOutput(&attempt.text);
  try {
    const ReadResult result = reader.Read(text, start, final, 0, sink);
    if (result.need_more) {
      attempt.need_more = true;
      return attempt;
    }
    if (reader.Numeric()) {
      attempt.numeric_end = result.position;
      return attempt;
    }
    sink.Finish();
    attempt.found = reader.Codes() > 0 && result.position > start;
    attempt.end = result.position;
    attempt.partial = reader.Partial();
  } catch (const InputFailure&) {
    attempt.found = false;
  }
  return attempt;
}

}  // namespace

Scanner::Scanner(std::string_view file_name) {
  for (const Extension& extension : kExtensions) {
    if (EndsWithIgnoringCase(file_name, extension.suffix)) preferred_.push_back(extension.id);
  }
}

Scanner::~Scanner() = default;
Scanner::Scanner(Scanner&&) noexcept = default;
Scanner& Scanner::operator=(Scanner&&) noexcept = default;

void Scanner::Feed(std::string_view chunk, const Report& report) {
  buffer_.append(chunk);
  if (buffer_.size() < retry_size_) return;
  Run(false, report);
}

void Scanner::Finish(const Report& report) { Run(true, report); }

void Scanner::Advance(std::size_t to) {
  for (std::size_t i = counted_; i < to; ++i) {
    const void* hit = std::memchr(buffer_.data() + i, '\n', to - i);
    if (hit == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data());
    ++line_;
    line_start_ = buffer_offset_ + i + 1;
  }
  counted_ = std::max(counted_, to);
}

bool Scanner::TryAt(std::size_t candidate, bool final, const Report& report, bool* need_more) {
  const std::string_view text(buffer_);
  const std::span<const NotationId> ids =
      preferred_.empty() ? std::span<const NotationId>(kScanned) : preferred_;
  Attempt best;
  NotationId best_id = ids.front();
  std::size_t numeric_end = 0;
  for (const NotationId id : ids) {
    Attempt attempt = ReadAt(id, text, candidate, final);
    if (attempt.need_more) {
      *need_more = true;
      return false;
    }
    if (attempt.numeric_end > numeric_end) {
      numeric_end = attempt.numeric_end;
      if (!best.found) best_id = id;
    }
    if (attempt.found && (!best.found || attempt.end > best.end)) {
      best = std::move(attempt);
      best_id = id;
    }
  }
  if (!best.found && numeric_end <= candidate) return false;
  // A number, not text ([char]104 + [char]105): none of its parts is
  // reported, unless a literal before it makes it text ("" + [char]104 + ...).
  if (!best.found) best.end = numeric_end;
  // A string literal earlier on the line may begin the expression: "ab" & Chr(13).
  std::size_t start = candidate;
  Advance(candidate);
  const std::size_t line_begin =
      std::max(floor_, line_start_ >= buffer_offset_ ? line_start_ - buffer_offset_ : 0);
  std::size_t tried = 0;
  for (std::size_t q = line_begin; q < candidate && tried < kMaxQuotesTried; ++q) {
    if (!IsQuote(text[q])) continue;
    ++tried;
    // A prefix letter may open the literal: @"C:\x\" b'\x68'.
    const bool prefixed = q > line_begin && (text[q - 1] == '@' || IsIdentifierChar(text[q - 1])) &&
                          (q - 1 == line_begin || !IsNameChar(text[q - 2]));
    bool taken = false;
    for (const std::size_t from : {prefixed ? q - 1 : q, q}) {
      Attempt attempt = ReadAt(best_id, text, from, final);
      if (attempt.need_more) {
        *need_more = true;
        return false;
      }
      if (attempt.found && attempt.end >= best.end) {
        best = std::move(attempt);
        start = from;
        taken = true;
        break;
      }
    }
    if (taken) break;
  }
  if (!best.found) {
    floor_ = numeric_end;
    scan_ = numeric_end;
    return true;
  }
  Advance(start);
  FoundExpression found;
  found.offset = buffer_offset_ + start;
  found.end = buffer_offset_ + best.end;
  found.line = line_;
  found.column = found.offset - line_start_ + 1;
  found.notation = best_id;
  found.text = std::move(best.text);
  found.partial = best.partial;
  Advance(best.end);
  found.end_line = line_;
  found.end_column = found.end - line_start_ + 1;
  report(found);
  floor_ = best.end;
  scan_ = best.end;
  return true;
}

void Scanner::Run(bool final, const Report& report) {
  const std::size_t limit =
      final ? buffer_.size() : (buffer_.size() > kMargin ? buffer_.size() - kMargin : 0);
  retry_size_ = 0;
  while (scan_ < limit) {
    std::size_t i = scan_;
    const auto* data = reinterpret_cast<const unsigned char*>(buffer_.data());
    while (i < limit && !kTriggers[data[i]]) ++i;
    if (i >= limit) {
      scan_ = limit;
      break;
    }
    const std::size_t candidate = CandidateStart(buffer_, i);
    if (candidate == std::string_view::npos || candidate < floor_) {
      scan_ = i + 1;
      continue;
    }
    bool need_more = false;
    if (TryAt(candidate, final, report, &need_more)) continue;
    if (need_more) {
      retry_size_ = buffer_.size() * 2;
      scan_ = candidate;
      break;
    }
    scan_ = i + 1;
  }
  if (final) return;
  // Keep the line before the look-at point (for a literal that begins an
  // expression there), at most kMaxLineKept of it.
  Advance(scan_);
  std::size_t keep = line_start_ >= buffer_offset_ ? line_start_ - buffer_offset_ : 0;
  keep = std::max({keep, floor_, scan_ > kMaxLineKept ? scan_ - kMaxLineKept : 0});
  keep = std::min(keep, scan_);
  buffer_.erase(0, keep);
  buffer_offset_ += keep;
  scan_ -= keep;
  floor_ = floor_ > keep ? floor_ - keep : 0;
  counted_ -= std::min(counted_, keep);
}

std::vector<FoundExpression> ScanText(std::string_view text, std::string_view file_name) {
  std::vector<FoundExpression> found;
  Scanner scanner(file_name);
  const auto report = [&found](const FoundExpression& f) { found.push_back(f); };
  scanner.Feed(text, report);
  scanner.Finish(report);
  return found;
}

std::string EscapeForLine(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    auto hex = [&](unsigned char v) {
      out += "\\x";
      out += kHex[v >> 4];
      out += kHex[v & 0xF];
    };
    switch (b) {
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '"':
        out += "\\\"";
        ++i;
        continue;
      default:
        break;
    }
    if (b < 0x20 || b == 0x7F) {
      hex(b);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A whole UTF-8 sequence stays, unless it is a C1 control or a line separator.
    const std::size_t length = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    bool valid = length != 0 && b < 0xF5 && i + length <= bytes.size();
    std::uint32_t cp = length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      valid = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (valid) {
      const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
      valid = cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!valid) {
      hex(b);
      ++i;
      continue;
    }
    if (cp < 0xA0 || cp == 0x2028 || cp == 0x2029) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace glyphmill::notations
