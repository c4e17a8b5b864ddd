#include "glyphmill/notations/scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "arithmetic.h"
#include "expression_reader.h"
#include "glyphmill/text_place.h"
#include "language.h"
#include "scan_candidates.h"
#include "scan_vector.h"
#include "text_cursor.h"
#include "text_sink.h"

namespace glyphmill::notations {
namespace {

// Bytes past the lexer that a piece must hold: a lexer step, a call's name
// and opening look at most this far ahead.
constexpr std::size_t kMargin = 64;
// Bytes kept before the lexer: a call's name and the blanks before its
// bracket are looked for there, at most kMaxBlanks of them.
constexpr std::size_t kKeptBehind = 128;
constexpr std::size_t kMaxBlanks = 32;
// What the first reading of an unfinished expression waits for.
constexpr std::size_t kLeastRetry = 4096;
// How much of a file of unknown language picks its lexical rules.
constexpr std::size_t kSniffSize = 16384;
// Text with no code mark that a scan holds back from the lexer, at most:
// past this it is lexed all the same, to keep the memory bounded.
constexpr std::size_t kUnlexedLimit = std::size_t{1} << 20;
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
};

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return StartsWith(text, text.size() - suffix.size(), suffix, true);
}

// Lexical rules: each scanned language is lexed as one of these.
enum class Family : unsigned char { kVb, kJs, kPython, kPowershell, kSql, kCsharp, kHtml };

Family FamilyOf(NotationId id) {
  switch (id) {
    case NotationId::kJs:
      return Family::kJs;
    case NotationId::kPython:
      return Family::kPython;
    case NotationId::kPowershell:
      return Family::kPowershell;
    case NotationId::kSql:
    case NotationId::kSqlPipes:
      return Family::kSql;
    case NotationId::kCsharp:
      return Family::kCsharp;
    case NotationId::kHtml:
      return Family::kHtml;
    default:
      return Family::kVb;
  }
}

// A family's code bytes that may change the lexical state or start a
// candidate; the rest pass quickly while no string chain is open.
using ByteSet = std::array<bool, 256>;
constexpr ByteSet MakeSet(std::string_view bytes) {
  ByteSet set{};
  for (const char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}
// The same without the letters that open a string literal's prefix (Python's
// r"", SQL's N''): a letter counts only within two bytes of a quote, so a
// vector search stops at the others and the bytewise loop starts two before.
// Only while no run of literals is open, and without what changes nothing
// then: vb's line break, the braces of JavaScript and PowerShell's ) outside
// ${ } and $( ), a < that does not begin <!- <sc </s or <# (<!-- <script
// </script <#).
// Each family's set twice: with no ${ or $( open, then inside one.
const StopSet& CodeStops(Family family, bool in_template) {
  static const std::array<StopSet, 14> stops = {
      StopSet("([&\"'rR"),
      StopSet("([&\"'rR"),
      StopSet("([&\"'`/", '<', "/", "sS"),
      StopSet("([&\"'`/{}", '<', "/", "sS"),
      StopSet("([&\"'#"),
      StopSet("([&\"'#"),
      StopSet("([&\"'#@`", '<', "#"),
      StopSet("([&\"'#@`)", '<', "#"),
      StopSet("([&\"'-/"),
      StopSet("([&\"'-/"),
      StopSet("([&\"'/@$"),
      StopSet("([&\"'/@$"),
      StopSet("&([", '<', "!sS", "-cC"),
      StopSet("&([", '<', "!sS", "-cC"),
  };
  return stops[2 * static_cast<std::size_t>(family) + (in_template ? 1 : 0)];
}
// The bytes a string's run stops at: its quote, its escape, and what ends
// or opens something in it where it can (a line break in a literal of one
// line, $ where ${ or $( interpolates, < in a script for </script>). The
// scanned languages quote with " ' and `, and escape with \\ or ` or not at all.
constexpr std::string_view kStringQuotes = "\"'`";
constexpr std::string_view kStringEscapes = std::string_view("\0\\`", 3);
const StopSet& StringStopsFor(char quote, char escape, bool one_line, bool interpolates,
                              bool in_script) {
  constexpr std::size_t kKinds = kStringQuotes.size() * kStringEscapes.size();
  static const auto sets = [] {
    std::array<StopSet, 8 * kKinds> made;
    for (std::size_t q = 0; q < kStringQuotes.size(); ++q) {
      for (std::size_t e = 0; e < kStringEscapes.size(); ++e) {
        for (std::size_t how = 0; how < 8; ++how) {
          std::string stops(1, kStringQuotes[q]);
          if (e > 0) stops += kStringEscapes[e];
          if ((how & 1) != 0) stops += "\n\r";
          if ((how & 2) != 0) stops += '$';
          if ((how & 4) != 0) stops += '<';
          made[(q * kStringEscapes.size() + e) * 8 + how] = StopSet(stops);
        }
      }
    }
    return made;
  }();
  const std::size_t how = (one_line ? 1 : 0) + (interpolates ? 2 : 0) + (in_script ? 4 : 0);
  return sets[(kStringQuotes.find(quote) * kStringEscapes.size() + kStringEscapes.find(escape)) *
                  8 +
              how];
}

// The bytes a block comment's or a here-string's run stops at: its
// terminator's first byte, and < in a script.
constexpr std::string_view kTerminatorStarts = "*-#\n";
const StopSet& BlockStopsFor(char first, bool in_script) {
  static const auto sets = [] {
    std::array<StopSet, 2 * kTerminatorStarts.size()> made;
    for (std::size_t k = 0; k < kTerminatorStarts.size(); ++k) {
      const char stops[] = {kTerminatorStarts[k], '<'};
      made[2 * k] = StopSet(std::string_view(stops, 1));
      made[2 * k + 1] = StopSet(std::string_view(stops, 2));
    }
    return made;
  }();
  return sets[2 * kTerminatorStarts.find(first) + (in_script ? 1 : 0)];
}

// Of a family with prefix letters, whether `c` is one of them (the only
// letters its code stops at).
bool IsPrefixLetter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
constexpr std::array<bool, 7> kPrefixLetters = {false, false, true, false, true, false, false};
constexpr std::array<ByteSet, 7> kCodeBytes = {
    MakeSet("([&\"'rR\n"),       // vb
    MakeSet("([&\"'`/{}<"),      // js (< for </script>)
    MakeSet("([&\"'#rRbBuUfF"),  // python
    MakeSet("([&\"'#<@`)"),      // powershell
    MakeSet("([&\"'-/nN"),       // sql
    MakeSet("([&\"'/@$"),        // csharp
    MakeSet("&<(["),             // html
};

// A file's language from its first bytes: a #! line, an <html> tag, else the
// family whose words and markers are most frequent (vb on a tie).
struct Word {
  std::string_view word;  // lower case
  Family family;
};
constexpr Word kWords[] = {
    {"dim", Family::kVb},           {"sub", Family::kVb},
    {"wend", Family::kVb},          {"createobject", Family::kVb},
    {"msgbox", Family::kVb},        {"byval", Family::kVb},
    {"attribute", Family::kVb},     {"then", Family::kVb},
    {"end", Family::kVb},           {"chrw", Family::kVb},
    {"wscript", Family::kVb},       {"nothing", Family::kVb},
    {"function", Family::kJs},      {"const", Family::kJs},
    {"let", Family::kJs},           {"var", Family::kJs},
    {"fromcharcode", Family::kJs},  {"document", Family::kJs},
    {"window", Family::kJs},        {"console", Family::kJs},
    {"typeof", Family::kJs},        {"undefined", Family::kJs},
    {"require", Family::kJs},       {"def", Family::kPython},
    {"import", Family::kPython},    {"elif", Family::kPython},
    {"self", Family::kPython},      {"none", Family::kPython},
    {"lambda", Family::kPython},    {"bytes", Family::kPython},
    {"bytearray", Family::kPython}, {"print", Family::kPython},
    {"param", Family::kPowershell}, {"foreach", Family::kPowershell},
    {"iex", Family::kPowershell},   {"bxor", Family::kPowershell},
    {"host", Family::kPowershell},  {"object", Family::kPowershell},
    {"select", Family::kSql},       {"from", Family::kSql},
    {"where", Family::kSql},        {"insert", Family::kSql},
    {"exec", Family::kSql},         {"declare", Family::kSql},
    {"varchar", Family::kSql},      {"nvarchar", Family::kSql},
    {"nchar", Family::kSql},        {"table", Family::kSql},
    {"using", Family::kCsharp},     {"namespace", Family::kCsharp},
    {"public", Family::kCsharp},    {"static", Family::kCsharp},
    {"void", Family::kCsharp},      {"byte", Family::kCsharp},
};

// kWords by first letter, in their order: most names are passed over at once.
std::span<const Word> WordsStartingWith(char first) {
  static const auto buckets = [] {
    struct Buckets {
      std::array<Word, std::size(kWords)> words{};
      std::array<std::size_t, 257> begin{};  // of each byte's run in words
    } b;
    std::size_t n = 0;
    for (std::size_t c = 0; c < 256; ++c) {
      b.begin[c] = n;
      for (const Word& w : kWords) {
        if (static_cast<unsigned char>(w.word.front()) == c) b.words[n++] = w;
      }
    }
    b.begin[256] = n;
    return b;
  }();
  const auto c = static_cast<unsigned char>(first);
  return {buckets.words.data() + buckets.begin[c], buckets.begin[c + 1] - buckets.begin[c]};
}

// What Sniff counts in a file's first bytes, by byte: the bytes of names
// (letters, digits, _), the few that mark a language on their own, and line
// breaks. The others (blanks, punctuation, every byte of binary data) count
// only as a line's last byte, looked for from the line break back.
constexpr std::string_view kSniffMarkers = "'#/-$[<";

bool IsWordByte(char c) { return IsIdentifierChar(c) && c != '$'; }

// The first letters of kWords' words, and for each the lengths they come in
// (bit n: a word of n bytes): most names are passed over on these alone.
const std::array<std::uint32_t, 256>& WordLengths() {
  static const auto lengths = [] {
    std::array<std::uint32_t, 256> bits{};
    for (const Word& w : kWords) {
      bits[static_cast<unsigned char>(w.word.front())] |= std::uint32_t{1} << w.word.size();
    }
    return bits;
  }();
  return lengths;
}

// Of up to 64 bytes from `p` (`n` of them; the others count as none): which
// are name bytes, markers and line breaks, bit k for byte k.
struct SniffMasks {
  std::uint64_t word = 0;
  std::uint64_t marker = 0;
  std::uint64_t line = 0;
};
SniffMasks SniffBlock(const char* p, std::size_t n) {
  SniffMasks m;
#if defined(__SSE2__)
  if (n == 64) {
    const auto splat = [](char c) { return _mm_set1_epi8(c); };
    const auto eq = [](__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); };
    // x <= top, unsigned
    const auto at_most = [](__m128i x, char top) {
      return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(top)), x);
    };
    for (std::size_t k = 0; k < 4; ++k) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const __m128i letter =
          at_most(_mm_sub_epi8(_mm_or_si128(b, splat(0x20)), splat('a')), 'z' - 'a');
      const __m128i digit = at_most(_mm_sub_epi8(b, splat('0')), 9);
      const __m128i word = _mm_or_si128(_mm_or_si128(letter, digit), eq(b, splat('_')));
      __m128i marker = eq(b, splat(kSniffMarkers[0]));
      for (std::size_t c = 1; c < kSniffMarkers.size(); ++c) {
        marker = _mm_or_si128(marker, eq(b, splat(kSniffMarkers[c])));
      }
      const auto bits = [](__m128i v) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
      };
      m.word |= bits(word) << (16 * k);
      m.marker |= bits(marker) << (16 * k);
      m.line |= bits(eq(b, splat('\n'))) << (16 * k);
    }
    return m;
  }
#endif
  for (std::size_t k = 0; k < n; ++k) {
    const char c = p[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (IsWordByte(c)) m.word |= bit;
    if (kSniffMarkers.find(c) != std::string_view::npos) m.marker |= bit;
    if (c == '\n') m.line |= bit;
  }
  return m;
}

Family Sniff(std::string_view head) {
  if (head.starts_with("#!")) {
    const std::string_view line = head.substr(0, head.find('\n'));
    if (line.find("node") != std::string_view::npos) return Family::kJs;
    if (line.find("pwsh") != std::string_view::npos ||
        line.find("powershell") != std::string_view::npos) {
      return Family::kPowershell;
    }
    return Family::kPython;  // python, and the shells, whose comments are #
  }
  std::array<std::size_t, 7> score{};
  auto add = [&score](Family family, std::size_t n = 1) {
    score[static_cast<std::size_t>(family)] += n;
  };
  for (const std::string_view tag : {"<!doctype html", "<html"}) {
    for (std::size_t at = head.find('<'); at != std::string_view::npos;
         at = head.find('<', at + 1)) {
      if (StartsWith(head, at, tag, true)) return Family::kHtml;
    }
  }
  // The scores are sums, so each name, marker and line break is counted on
  // its own, in any order: what it needs of the line before it (whether it
  // is the line's first byte, the line's last byte) is read back over the
  // blanks before it, which a line break or the head's start ends.
  const auto blank = [](char c) { return IsBlank(c) || c == '\r'; };
  const auto after_blanks = [&](std::size_t i) {  // the byte before i and its blanks, or npos
    while (i > 0 && blank(head[i - 1])) --i;
    return i == 0 ? std::string_view::npos : i - 1;
  };
  const std::array<std::uint32_t, 256>& lengths = WordLengths();
  std::uint64_t word_before = 0;  // the last byte of the block before was a name's
  for (std::size_t block = 0; block < head.size(); block += 64) {
    const std::size_t n = std::min<std::size_t>(64, head.size() - block);
    const SniffMasks m = SniffBlock(head.data() + block, n);
    for (std::uint64_t lines = m.line; lines != 0; lines &= lines - 1) {
      const std::size_t i = block + static_cast<std::size_t>(std::countr_zero(lines));
      const std::size_t last = after_blanks(i);
      if (last != std::string_view::npos && head[last] == ':') add(Family::kPython);  // def f():
    }
    for (std::uint64_t starts = m.word & ~((m.word << 1) | word_before); starts != 0;
         starts &= starts - 1) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(starts));
      const std::size_t i = block + bit;
      const std::uint32_t fits = lengths[static_cast<unsigned char>(Lower(head[i]))];
      if (fits == 0) continue;
      std::size_t end = i + static_cast<std::size_t>(std::countr_one(m.word >> bit));
      if (end == block + 64) {
        while (end < head.size() && IsWordByte(head[end])) ++end;
      }
      if (end - i >= 32 || (fits >> (end - i) & 1) == 0) continue;
      std::array<char, 32> lower{};
      for (std::size_t k = i; k < end; ++k) lower[k - i] = Lower(head[k]);
      const std::string_view word(lower.data(), end - i);
      for (const Word& w : WordsStartingWith(lower[0])) {
        if (word == w.word) add(w.family);
      }
    }
    word_before = m.word >> 63;
    for (std::uint64_t markers = m.marker; markers != 0; markers &= markers - 1) {
      const std::size_t i = block + static_cast<std::size_t>(std::countr_zero(markers));
      const char c = head[i];
      const std::size_t before = after_blanks(i);
      const bool first = before == std::string_view::npos || head[before] == '\n';
      if (first && c == '\'') add(Family::kVb, 2);
      if (first && c == '#')
        add(head.substr(i).starts_with("#include") ? Family::kCsharp : Family::kPython);
      if (c == '/' && i + 1 < head.size() && (head[i + 1] == '/' || head[i + 1] == '*')) {
        add(Family::kJs);
        add(Family::kCsharp);
      }
      if (first && head.substr(i).starts_with("--")) add(Family::kSql, 2);
      if (c == '$' && i + 1 < head.size() && IsIdentifierChar(head[i + 1]))
        add(Family::kPowershell);
      if (head.substr(i).starts_with("[char]") || head.substr(i).starts_with("[Char]")) {
        add(Family::kPowershell, 2);
      }
      if (c == '<' && i + 1 < head.size() && (head[i + 1] == '/' || head[i + 1] == '!')) {
        add(Family::kHtml);
      }
    }
  }
  std::size_t best = 0;
  for (std::size_t f = 1; f < score.size(); ++f) {
    if (score[f] > score[best]) best = f;
  }
  return static_cast<Family>(best);
}

NotationId MainId(Family family) {
  switch (family) {
    case Family::kVb:
      return NotationId::kVb;
    case Family::kJs:
      return NotationId::kJs;
    case Family::kPython:
      return NotationId::kPython;
    case Family::kPowershell:
      return NotationId::kPowershell;
    case Family::kSql:
      return NotationId::kSql;
    case Family::kCsharp:
      return NotationId::kCsharp;
    case Family::kHtml:
      return NotationId::kHtml;
  }
  return NotationId::kVb;
}

// One reading at a candidate: whether it found an expression, and what the
// reader says of it in `expression` (its text, codes and flags; the scan
// places it).
struct Attempt {
  bool found = false;
  bool need_more = false;
  std::size_t end = 0;
  std::size_t numeric_end = 0;  // past an expression that is a number, not text
  FoundExpression expression;
};

// One reading at `start` of `text` (`final`: nothing follows it). A reading
// that failed after codes where the text was cut (`cut_at`, npos when it was
// not) still gives what it had read, as far as `cut_at`.
Attempt ReadAt(NotationId id, std::string_view text, std::size_t start, bool final,
               std::size_t cut_at) {
  Attempt attempt;
  FoundExpression& e = attempt.expression;
  ExpressionReader reader(id, ReadMode::kScan);
  TextSink sink;
  sink.SetOutput(&e.text);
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
    e.partial = reader.Partial();
  } catch (const InputFailure& failure) {
    attempt.found =
        cut_at != std::string_view::npos && reader.Codes() > 0 && failure.offset + 64 >= cut_at;
    attempt.end = cut_at;
  }
  e.notation = id;
  e.codes = reader.Codes();
  e.escape_codes = reader.EscapeCodes();
  e.escape_words = reader.EscapeWords();
  e.computed = reader.Computed();
  e.literal = reader.Literal();
  return attempt;
}

enum class Lex : unsigned char { kCode, kLineComment, kBlock, kString, kScriptTag, kRegex };

// Whether a / at `i` of JavaScript begins a regular expression rather than
// a division: it follows an operator, an opening bracket, a comma or a word
// such as return (looked for over at most kMaxBlanks blanks).
bool BeginsRegex(std::string_view text, std::size_t i, bool file_start) {
  std::size_t j = i;
  while (j > 0 && i - j < kMaxBlanks && IsSpace(text[j - 1])) --j;
  if (j == 0) return file_start;
  const char before = text[j - 1];
  // The bytes after which a / opens one, a zero byte among them.
  static constexpr ByteSet kOpensRegex = [] {
    ByteSet set = MakeSet("(,=:[!&|?{};+-*%<>~^");
    set[0] = true;
    return set;
  }();
  if (kOpensRegex[static_cast<unsigned char>(before)]) return true;
  if (!IsIdentifierChar(before)) return false;
  std::size_t k = j;
  while (k > 0 && j - k < 8 && IsIdentifierChar(text[k - 1])) --k;
  if (k > 0 && IsIdentifierChar(text[k - 1])) return false;
  const std::string_view word = text.substr(k, j - k);
  for (const std::string_view keyword : {"return", "typeof", "case", "throw", "else", "in", "of"}) {
    if (word == keyword) return true;
  }
  return false;
}
enum class Chain : unsigned char { kNone, kString, kJoin };

}  // namespace

bool Notable(const FoundExpression& found) {
  if (found.cut) return true;  // no ordinary code has an expression this long
  if (found.notation == NotationId::kHtml) {
    // Pages write < > & " ' and blanks as entities; hidden text has letters.
    std::size_t letters = 0;
    for (const char c : found.text) letters += (Lower(c) >= 'a' && Lower(c) <= 'z') ? 1 : 0;
    return found.codes >= 2 && letters >= 2;
  }
  // Code escapes alone are how ordinary code writes bytes and symbols
  // ("\x1f\x8b", "\u2229\ufe00"); text hidden in them has letters.
  if (found.codes == found.escape_codes && !found.computed) {
    return found.escape_words >= 2 || (found.literal && found.escape_words >= 1);
  }
  return found.codes >= 2 || found.computed || (found.literal && found.codes >= 1);
}

struct Scanner::Impl {
  std::vector<NotationId> preferred;  // from the file name; empty: every language
  bool decided = false;               // the lexical rules are chosen
  Family family = Family::kVb;        // the file's lexical rules
  std::string buffer;
  std::size_t buffer_offset = 0;  // file offset of buffer[0]
  std::size_t lex = 0;            // next buffer position the lexer looks at
  std::size_t floor = 0;          // buffer position an expression may start from
  std::size_t counted = 0;        // buffer position up to which places are counted
  // Of buffer[counted]: PlaceCounter over the file's first bytes (a byte
  // order mark counts for nothing), then AdvancePlace, sixteen at a time.
  PlaceCounter head_place;
  TextPlace place;
  std::size_t retry_size = 0;  // an unfinished expression is read again at this size
  // The prefilter: the lexer walks only text that a code mark (FindCodeMark)
  // follows. Every mark starting before `searched` was found, `mark` is the
  // last (npos: none in the buffer), and the lexer goes on at least to
  // `lex_to` before asking again.
  std::size_t searched = 0;
  std::size_t mark = std::string_view::npos;
  std::size_t lex_to = 0;

  // The lexer's state.
  Lex state = Lex::kCode;
  char quote = '\0';
  char escape = '\0';           // '\\', '`' or none
  bool doubles = false;         // "" stands for one quote
  bool one_line = false;        // the line's end ends the literal
  bool triple = false;          // Python """...""
  bool literal = true;          // a string literal of the readers (not a quoted name)
  bool interpolates = false;    // ${ in a JavaScript template, $( in PowerShell "..." open code
  std::string_view terminator;  // of a block comment or a here-string
  // Where the lexer's runs stopped in the last 64 bytes of each kind of run.
  StopWindow code_window;
  StopWindow string_window;
  StopWindow comment_window;
  bool in_script = false;            // html: inside <script>...</script>
  bool in_class = false;             // js: inside [...] of a regular expression
  std::array<unsigned, 8> braces{};  // { or ( depth in each open ${ or $(
  std::size_t templates = 0;
  // A run of string literals joined by concatenation that a code may go on.
  Chain chain = Chain::kNone;
  std::size_t chain_start = 0;   // file offset of the run's first literal
  std::size_t chain_last = 0;    // and of its last, when a reader cannot read the first
  std::size_t string_start = 0;  // file offset of the run of the literal being lexed
  std::size_t last_start = 0;    // and of the literal itself
  bool code_escape = false;      // the literal being lexed holds an escape that writes a code
  // File offset of a closed literal with such escapes, to be read; npos: none.
  std::size_t pending_literal = std::string_view::npos;
  std::size_t pending_last = 0;  // the literal itself, when the run is not read

  Family Lexing() const { return in_script ? Family::kJs : family; }
  void OpenString(std::size_t prefix_start, char q, char esc, bool dbl, bool single_line,
                  bool is_literal) {
    const bool joins =
        chain == Chain::kJoin || (chain == Chain::kString && Lexing() == Family::kPython);
    string_start = joins ? chain_start : buffer_offset + prefix_start;
    last_start = buffer_offset + prefix_start;
    state = Lex::kString;
    quote = q;
    escape = esc;
    doubles = dbl;
    one_line = single_line;
    triple = false;
    literal = is_literal;
    interpolates = false;
    code_escape = false;
    chain = Chain::kNone;
  }
  void CloseString() {
    state = Lex::kCode;
    if (literal && code_escape) {
      pending_literal = string_start;  // the run it ends: 'sr' + "\x63"
      pending_last = last_start;
    }
    code_escape = false;
    if (literal) {
      chain = Chain::kString;
      chain_start = string_start;
      chain_last = last_start;
    } else {
      chain = Chain::kNone;
    }
  }
  // One step of the lexer at `i` (below `limit`, the end of what a run may
  // lex); `i` ends past it.
  void Step(std::size_t& i, bool final, std::size_t limit);
  // Code inside ${...} or $(...) of a string: counts `open` and `close`, and
  // at the `close` that ends it goes back into the string; true then.
  bool Interpolated(std::size_t& i, char open, char close);
  void StepCode(std::size_t& i);
  void Advance(std::size_t to);
  // The readers tried at a candidate, best first.
  std::span<const NotationId> Readers(std::array<NotationId, 9>& room) const;
  // Reads at a candidate; false when it waits for more input.
  bool TryAt(std::size_t candidate, bool final, const Report& report);
  void Run(bool final, const Report& report);
  // Whether the text from the lexer on may still hold an expression: a code
  // mark stands at or after the first byte one could start at. Sets lex_to.
  bool MarkAhead(bool final);
};

bool Scanner::Impl::MarkAhead(bool final) {
  // An expression not yet reported starts at most kKeptBehind before the
  // lexer (a call's name and blanks), or at an open literal run.
  std::size_t from = lex > kKeptBehind ? lex - kKeptBehind : 0;
  const auto at_most = [&](std::size_t file_offset) {
    from = std::min(from, file_offset > buffer_offset ? file_offset - buffer_offset : 0);
  };
  if (chain != Chain::kNone) at_most(chain_start);
  if (state == Lex::kString) at_most(string_start);
  if (templates > 0) at_most(last_start);
  if (pending_literal != std::string_view::npos) at_most(pending_literal);
  // Past the last mark and a call's name and blanks after it, the lexer
  // looks again (lexing more never changes what is found).
  constexpr std::size_t kPastMark = kKeptBehind + 1;
  if (mark != std::string_view::npos && mark >= from) {
    lex_to = std::max(lex + 1, mark + kPastMark);
    return true;
  }
  const std::size_t start = std::max(from, searched);
  // A mark may still begin in the last bytes, cut by the piece's end: they
  // are searched again with what follows.
  const std::size_t open = final ? 0 : std::min(buffer.size(), kMarkLength - 1);
  const std::size_t found = FindLastCodeMark(buffer, start);
  searched = std::max(start, buffer.size() - open);
  if (found != std::string_view::npos) {
    mark = found;
    searched = std::max(searched, found + 1);
    lex_to = std::max(lex + 1, mark + kPastMark);
    return true;
  }
  if (!final && buffer.size() - lex > kUnlexedLimit) {
    lex_to = buffer.size();  // lexed without a mark, to let the text go
    return true;
  }
  return false;
}

void Scanner::Impl::Advance(std::size_t to) {
  if (to <= counted) return;
  std::string_view piece = std::string_view(buffer).substr(counted, to - counted);
  constexpr std::size_t kMarkSize = 3;
  const std::size_t at = buffer_offset + counted;
  if (at < kMarkSize) {
    const std::size_t head = std::min(piece.size(), kMarkSize - at);
    head_place.Advance(piece.substr(0, head));
    place = head_place.Place();
    piece.remove_prefix(head);
  }
  AdvancePlace(piece, place);
  counted = to;
}

// One token of code at `i`; `i` ends past it. At most kMargin bytes ahead
// are looked at, and at most kKeptBehind behind.
void Scanner::Impl::StepCode(std::size_t& i) {
  const std::string_view text(buffer);
  const char c = text[i];
  const char next = i + 1 < text.size() ? text[i + 1] : '\0';
  const bool word_start = i == 0 || !IsIdentifierChar(text[i - 1]);
  const Family lexing = Lexing();
  // A name may stand between a join and its bracket: "ab" & Chr(13), "" + new byte[] {.
  auto other = [&] {
    if (!IsSpace(c) && !(chain == Chain::kJoin && IsNameChar(c))) chain = Chain::kNone;
    ++i;
  };
  auto join = [&](std::size_t size) {
    chain = chain == Chain::kString ? Chain::kJoin : Chain::kNone;
    i += size;
  };
  auto comment = [&](std::size_t size) {
    state = Lex::kLineComment;
    i += size;
  };
  auto block = [&](std::size_t size, std::string_view end) {
    state = Lex::kBlock;
    terminator = end;
    i += size;
  };
  switch (lexing) {
    case Family::kVb:
      if (c == '"') {
        OpenString(i, '"', '\0', true, true, true);
        ++i;
        return;
      }
      if (c == '\'') return comment(1);
      if ((c == 'r' || c == 'R') && word_start && StartsWith(text, i, "rem", true) &&
          (i + 3 >= text.size() || IsSpace(text[i + 3]))) {
        return comment(3);
      }
      if (c == '&' || c == '+') return join(1);
      if (c == '_' && i > 0 && IsBlank(text[i - 1])) {
        std::size_t after = i + 1;
        if (after < text.size() && text[after] == '\r') ++after;
        if (after < text.size() && text[after] == '\n') {
          i = after + 1;  // a line continued: still blanks
          return;
        }
      }
      if (c == '\n') {
        chain = Chain::kNone;  // the statement ends
        ++i;
        return;
      }
      return other();
    case Family::kJs:
    case Family::kCsharp:
      if (c == '/' && next == '/') return comment(2);
      if (c == '/' && next == '*') return block(2, "*/");
      if (lexing == Family::kJs) {
        if (c == '/' && BeginsRegex(text, i, buffer_offset == 0)) {
          state = Lex::kRegex;  // /["']/g holds no string
          in_class = false;
          chain = Chain::kNone;
          ++i;
          return;
        }
        if (c == '"' || c == '\'') {
          OpenString(i, c, '\\', false, true, true);
          ++i;
          return;
        }
        if (c == '`') {
          OpenString(i, '`', '\\', false, false, true);  // a literal until ${
          interpolates = true;
          ++i;
          return;
        }
        if (Interpolated(i, '{', '}')) return;
      } else {
        // C#: "..." and '.', @"..." verbatim, $"..." interpolated.
        std::size_t q = i;
        bool verbatim = false;
        bool interpolated = false;
        while (q < i + 2 && (text[q] == '@' || text[q] == '$') && q + 1 < text.size()) {
          verbatim = verbatim || text[q] == '@';
          interpolated = interpolated || text[q] == '$';
          ++q;
        }
        if (text[q] == '"' && (q == i || word_start)) {
          OpenString(i, '"', verbatim ? '\0' : '\\', verbatim, !verbatim, !interpolated);
          i = q + 1;
          return;
        }
        if (c == '\'') {
          OpenString(i, '\'', '\\', false, true, false);
          ++i;
          return;
        }
      }
      if (c == '+') return join(1);
      if (c == '<' && in_script) return other();
      return other();
    case Family::kPython: {
      // A literal's prefix (r, b, f, u, rb, ...) and its quote, or a triple quote.
      std::size_t q = i;
      if (word_start) {
        static constexpr ByteSet kPrefix = MakeSet("rRbBuUfF");
        while (q < i + 2 && q < text.size() && kPrefix[static_cast<unsigned char>(text[q])]) ++q;
      }
      if (q < text.size() && (text[q] == '"' || text[q] == '\'') && (q == i || word_start)) {
        const char quote_char = text[q];
        const bool is_triple =
            q + 2 < text.size() && text[q + 1] == quote_char && text[q + 2] == quote_char;
        bool formatted = false;
        for (std::size_t k = i; k < q; ++k) formatted = formatted || Lower(text[k]) == 'f';
        OpenString(i, quote_char, '\\', false, !is_triple, !formatted);
        triple = is_triple;
        i = q + (is_triple ? 3 : 1);
        return;
      }
      if (c == '#') return comment(1);
      if (c == '+') return join(1);
      if (c == '\\' && (next == '\n' || next == '\r')) {
        i += 2;
        return;
      }
      return other();
    }
    case Family::kPowershell:
      if (c == '@' && (next == '"' || next == '\'')) {
        std::size_t after = i + 2;
        if (after < text.size() && text[after] == '\r') ++after;
        if (after < text.size() && text[after] == '\n') {
          chain = Chain::kNone;
          return block(after + 1 - i, next == '"' ? "\n\"@" : "\n'@");
        }
      }
      if (c == '\'') {
        OpenString(i, '\'', '\0', true, false, true);
        ++i;
        return;
      }
      if (c == '"') {
        OpenString(i, '"', '`', true, false, true);
        interpolates = true;
        ++i;
        return;
      }
      if (Interpolated(i, '(', ')')) return;
      if (c == '<' && next == '#') return block(2, "#>");
      if (c == '#') return comment(1);
      if (c == '`') {
        i += 2;  // an escaped byte, or a line continued
        return;
      }
      if (c == '+') return join(1);
      return other();
    case Family::kSql:
      if (c == '\'' || ((c == 'n' || c == 'N') && next == '\'' && word_start)) {
        OpenString(i, '\'', '\0', true, false, true);
        i += c == '\'' ? 1 : 2;
        return;
      }
      if (c == '"') {
        OpenString(i, '"', '\0', true, false, false);  // a quoted name
        ++i;
        return;
      }
      if (c == '-' && next == '-') return comment(2);
      if (c == '/' && next == '*') return block(2, "*/");
      if (c == '+') return join(1);
      if (c == '|' && next == '|') return join(2);
      return other();
    case Family::kHtml:
      if (c == '<' && StartsWith(text, i, "<!--", false)) return block(4, "-->");
      if (c == '<' && StartsWith(text, i, "<script", true) && i + 7 < text.size() &&
          (IsSpace(text[i + 7]) || text[i + 7] == '>')) {
        state = Lex::kScriptTag;
        i += 7;
        return;
      }
      return other();
  }
}

bool Scanner::Impl::Interpolated(std::size_t& i, char open, char close) {
  if (templates == 0) return false;
  const char c = buffer[i];
  if (c == open) ++braces[templates - 1];
  if (c != close) return false;
  if (braces[templates - 1] > 0) {
    --braces[templates - 1];
    return false;
  }
  --templates;
  state = Lex::kString;
  const bool js = close == '}';
  quote = js ? '`' : '"';
  escape = js ? '\\' : '`';
  doubles = !js;
  one_line = false;
  triple = false;
  literal = false;  // a string with code in it is no constant
  interpolates = true;
  chain = Chain::kNone;
  ++i;
  return true;
}

void Scanner::Impl::Step(std::size_t& i, bool final, std::size_t limit) {
  const std::string_view text(buffer);
  if (in_script && text[i] == '<' && StartsWith(text, i, "</script", true)) {
    in_script = false;
    state = Lex::kCode;
    templates = 0;
    chain = Chain::kNone;
    i += 8;
    return;
  }
  switch (state) {
    case Lex::kCode:
      StepCode(i);
      // What a quote or a comment's opener began takes its first step at
      // once, as the run's next step would.
      if (state != Lex::kCode && i < limit) Step(i, final, limit);
      return;
    case Lex::kLineComment: {
      static const StopSet line_end("\n");
      static const StopSet line_end_in_script("\n<");
      i = comment_window.Find(in_script ? line_end_in_script : line_end, text, i, text.size());
      if (i < text.size() && text[i] == '\n') state = Lex::kCode;
      // A < too near the piece's end to tell "</script" waits for more.
      if (i < text.size() && text[i] == '<' && (final || text.size() - i >= 8) &&
          !StartsWith(text, i, "</script", true)) {
        ++i;
      }
      return;
    }
    case Lex::kBlock: {
      if (StartsWith(text, i, terminator, false)) {
        i += terminator.size();
        state = Lex::kCode;
        return;
      }
      ++i;
      i = comment_window.Find(BlockStopsFor(terminator.front(), in_script), text, i, text.size());
      return;
    }
    case Lex::kRegex: {
      const char c = text[i];
      if (c == '\\') {
        i += 2;
      } else if (c == '\n' || c == '\r') {
        state = Lex::kCode;  // no regular expression after all
      } else {
        if (c == '/' && !in_class) state = Lex::kCode;
        if (c == '[') in_class = true;
        if (c == ']') in_class = false;
        ++i;
      }
      return;
    }
    case Lex::kScriptTag:
      while (i < text.size() && text[i] != '>') ++i;
      if (i < text.size()) {
        ++i;
        in_script = true;
        state = Lex::kCode;
        chain = Chain::kNone;
      }
      return;
    case Lex::kString: {
      char c = text[i];
      // Each escape's next step is taken at once: the one after the run of
      // them (but a < that may end the script is the run's to look at).
      while (escape != '\0' && c == escape) {
        // \x68 \u0068 \150 `u{68}: a literal of such escapes is an expression.
        const char e = i + 1 < text.size() ? Lower(text[i + 1]) : '\0';
        code_escape = code_escape || e == 'x' || e == 'u' || (e >= '0' && e <= '7');
        i += 2;
        if (i >= limit || (in_script && text[i] == '<')) return;
        c = text[i];
      }
      if (c == quote) {
        if (triple) {
          if (i + 2 < text.size() && text[i + 1] == quote && text[i + 2] == quote) {
            i += 3;
            CloseString();
          } else {
            ++i;
          }
          return;
        }
        if (doubles && i + 1 < text.size() && text[i + 1] == quote) {
          i += 2;
          return;
        }
        ++i;
        CloseString();
        return;
      }
      if (one_line && (c == '\n' || c == '\r')) {
        state = Lex::kCode;  // not closed on its line: no literal
        chain = Chain::kNone;
        return;
      }
      if (interpolates && c == '$' && i + 1 < text.size() &&
          text[i + 1] == (quote == '`' ? '{' : '(') && templates < braces.size()) {
        braces[templates++] = 0;
        state = Lex::kCode;
        chain = Chain::kNone;
        i += 2;
        return;
      }
      ++i;
      i = string_window.Find(StringStopsFor(quote, escape, one_line, interpolates, in_script), text,
                             i, text.size());
      return;
    }
  }
}

std::span<const NotationId> Scanner::Impl::Readers(std::array<NotationId, 9>& room) const {
  if (!preferred.empty()) {
    if (preferred.front() == NotationId::kHtml) {
      room[0] = in_script ? NotationId::kJs : NotationId::kHtml;
      return {room.data(), 1};
    }
    return preferred;
  }
  std::size_t n = 0;
  room[n++] = in_script ? NotationId::kJs : MainId(family);
  for (const NotationId id : kScannedNotations) {
    if (id != room[0]) room[n++] = id;
  }
  return {room.data(), n};
}

bool Scanner::Impl::TryAt(std::size_t candidate, bool final, const Report& report) {
  std::array<NotationId, 9> room{};
  const std::span<const NotationId> ids = Readers(room);
  // A literal run before the candidate may begin the expression: "ab" & Chr(13).
  constexpr std::size_t kNone = std::string_view::npos;
  std::array<std::size_t, 3> starts = {candidate, kNone, kNone};
  if (templates > 0 && Lexing() == Family::kPowershell && last_start >= buffer_offset + floor) {
    starts = {last_start - buffer_offset, candidate, kNone};  // "I$([char]69)X"
  } else if (chain == Chain::kJoin && chain_start >= buffer_offset + floor) {
    starts = {chain_start - buffer_offset, candidate, kNone};
    if (chain_last > chain_start) starts = {starts[0], chain_last - buffer_offset, candidate};
  }
  std::size_t numeric_end = 0;
  for (const std::size_t start : starts) {
    if (start == std::string_view::npos) break;
    // At most kMaxExpression of the expression is held: an expression that
    // still goes on there is read as if the input ended, and is cut.
    const bool can_cut = buffer.size() - start >= kMaxExpression;
    const std::string_view text =
        std::string_view(buffer).substr(0, can_cut ? start + kMaxExpression : buffer.size());
    Attempt best;
    for (const NotationId id : ids) {
      if (!MayRead(id, text, candidate)) continue;
      Attempt attempt = ReadAt(id, text, start, final && !can_cut, std::string_view::npos);
      if (attempt.need_more && can_cut) {
        attempt = ReadAt(id, text, start, true, text.size());
        attempt.expression.cut = true;
      }
      if (attempt.need_more) {
        retry_size = start + std::max(kLeastRetry, 2 * (buffer.size() - start));
        retry_size = std::min(retry_size, start + kMaxExpression);
        return false;
      }
      numeric_end = std::max(numeric_end, attempt.numeric_end);
      if (attempt.found && attempt.end > candidate && (!best.found || attempt.end > best.end)) {
        best = std::move(attempt);
      }
    }
    if (!best.found) continue;
    // Places only move forward: an expression starts past the one before.
    Advance(start);
    const TextPlace at = place;
    FoundExpression& found = best.expression;
    found.offset = buffer_offset + start;
    found.end = buffer_offset + best.end;
    found.line = at.line;
    found.column = at.column;
    Advance(best.end);
    const TextPlace after = place;
    found.end_line = after.line;
    found.end_column = after.column;
    report(found);
    floor = best.end;
    chain = Chain::kNone;
    return true;
  }
  // A number, not text ([char]104 + [char]105): none of its parts is reported.
  if (numeric_end > candidate) {
    floor = numeric_end;
    chain = Chain::kNone;
  }
  return true;
}

void Scanner::Impl::Run(bool final, const Report& report) {
  retry_size = 0;
  // The buffer grew, and may have moved, since the last run.
  code_window.Reset();
  string_window.Reset();
  comment_window.Reset();
  if (!decided) {
    if (!final && buffer.size() < kSniffSize) return;
    // Text with no mark is not lexed, and needs no rules yet: nothing has
    // left the buffer, so its head is still there when a mark comes.
    if (lex >= lex_to && !MarkAhead(final)) return;
    family = Sniff(std::string_view(buffer).substr(0, kSniffSize));
    decided = true;
  }
  const std::size_t limit =
      final ? buffer.size() : (buffer.size() > kMargin ? buffer.size() - kMargin : 0);
  const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
  const std::string_view text(buffer);
  const bool every = preferred.empty();
  // A literal of code escapes that closed is read as an expression (with the
  // run it ends); false when that waits for more input.
  const auto read_pending_literal = [&] {
    if (pending_literal == std::string_view::npos) return true;
    const std::size_t before = floor;
    const std::size_t start = pending_literal - buffer_offset;
    if (start >= floor && !TryAt(start, final, report)) return false;
    const std::size_t last = pending_last - buffer_offset;
    if (floor == before && last > start && last >= floor && !TryAt(last, final, report)) {
      return false;
    }
    pending_literal = std::string_view::npos;
    if (floor > lex) chain = Chain::kNone;
    return true;
  };
  while (lex < limit) {
    if (!read_pending_literal()) break;
    if (lex >= lex_to && !MarkAhead(final)) break;
    if (state == Lex::kCode) {
      const ByteSet& interesting = kCodeBytes[static_cast<std::size_t>(Lexing())];
      if (chain == Chain::kNone) {
        const auto lexing = static_cast<std::size_t>(Lexing());
        const std::size_t stop =
            code_window.Find(CodeStops(Lexing(), templates > 0), text, lex, limit);
        if (stop > lex + 2) lex = kPrefixLetters[lexing] ? stop - 2 : stop;
        // A prefix's letter counts only where a name begins.
        while (lex < limit &&
               (!interesting[data[lex]] || (kPrefixLetters[lexing] && IsPrefixLetter(text[lex]) &&
                                            lex > 0 && IsIdentifierChar(text[lex - 1])))) {
          ++lex;
        }
        if (lex >= limit) break;
      } else {
        // Blanks and line breaks keep a run of literals open and change
        // nothing else (but vb's line break, which ends the statement).
        const std::size_t end = std::min(limit, lex_to);
        const bool vb = Lexing() == Family::kVb;
        while (lex < end && IsSpace(text[lex]) && !(vb && text[lex] == '\n')) ++lex;
        if (lex >= end) continue;
        // Punctuation that no family joins with ends the run, and does
        // nothing else (but PowerShell's ) in $( )).
        const char after = text[lex];
        if (after == ',' || after == ';' || after == ':' || after == '=' || after == ']' ||
            (after == ')' && templates == 0)) {
          chain = Chain::kNone;
          ++lex;
          continue;
        }
      }
      const char c = text[lex];
      const bool html_text = Lexing() == Family::kHtml;
      // A page of known extension holds entities outside its scripts; a file
      // of unknown language may hold any code anywhere.
      const bool trigger = html_text && !every
                               ? c == '&'
                               : (c == '(' || c == '[' || ((every || html_text) && c == '&'));
      if (trigger && lex >= floor) {
        const std::size_t candidate = CandidateStart(text, lex);
        if (candidate != std::string_view::npos && candidate >= floor) {
          if (!TryAt(candidate, final, report)) break;
          if (floor > lex) chain = Chain::kNone;
        }
      }
      // A bracket is code like any other byte to every family's lexer (only
      // PowerShell counts them, inside $( ) of a string): a run of literals
      // ends there.
      if ((c == '(' || c == '[') && !(templates > 0 && Lexing() == Family::kPowershell)) {
        chain = Chain::kNone;
        ++lex;
        continue;
      }
    }
    Step(lex, final, limit);
  }
  if (final) {
    read_pending_literal();  // one that closed at the very end
    return;
  }
  // Keep kKeptBehind bytes before the lexer, and an open literal run.
  std::size_t keep = lex > kKeptBehind ? lex - kKeptBehind : 0;
  if (pending_literal != std::string_view::npos) {
    keep = std::min(keep, pending_literal - buffer_offset);
  }
  if (chain != Chain::kNone || state == Lex::kString) {
    const std::size_t run =
        state == Lex::kString && chain == Chain::kNone ? string_start : chain_start;
    if (run >= buffer_offset && lex + buffer_offset - run < kMaxExpression) {
      keep = std::min(keep, run - buffer_offset);
    } else if (run < buffer_offset + keep) {
      chain = Chain::kNone;  // too long to begin an expression
      literal = false;
    }
  }
  Advance(keep);
  buffer.erase(0, keep);
  buffer_offset += keep;
  lex -= keep;
  lex_to -= std::min(lex_to, keep);
  searched -= std::min(searched, keep);
  mark = mark != std::string_view::npos && mark >= keep ? mark - keep : std::string_view::npos;
  floor = floor > keep ? floor - keep : 0;
  counted -= std::min(counted, keep);
}

Scanner::Scanner(std::string_view file_name) : impl_(std::make_unique<Impl>()) {
  for (const Extension& extension : kExtensions) {
    if (EndsWithIgnoringCase(file_name, extension.suffix)) {
      impl_->preferred.push_back(extension.id);
      impl_->family = FamilyOf(extension.id);
      impl_->decided = true;
    }
  }
}

Scanner::~Scanner() = default;
Scanner::Scanner(Scanner&&) noexcept = default;
Scanner& Scanner::operator=(Scanner&&) noexcept = default;

void Scanner::Feed(std::string_view chunk, const Report& report) {
  impl_->buffer.append(chunk);
  if (impl_->buffer.size() < impl_->retry_size) return;
  impl_->Run(false, report);
}

void Scanner::Finish(const Report& report) { impl_->Run(true, report); }

std::vector<FoundExpression> ScanText(std::string_view text, std::string_view file_name) {
  std::vector<FoundExpression> found;
  Scanner scanner(file_name);
  const auto report = [&found](const FoundExpression& f) { found.push_back(f); };
  scanner.Feed(text, report);
  scanner.Finish(report);
  return found;
}

}  // namespace glyphmill::notations
