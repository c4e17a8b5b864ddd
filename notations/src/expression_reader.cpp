#include "expression_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "arithmetic.h"
#include "glyphmill/notations/decode.h"
#include "read_failure.h"
#include "string_literal.h"
#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

// The position is relative to the text given to Read, which adds the base before the failure
// leaves the reader.
[[noreturn]] void Fail(std::size_t pos, std::string message) {
  throw ReadFailure{pos, std::move(message)};
}

// Group bytes: the kind outside the group, and whether commas join in it.
constexpr unsigned kKindBits = 3;
constexpr unsigned kConcatGroup = 4;
constexpr std::size_t kMaxGroups = 200;

// How far before a piece's end a refusal may still be undone by more input.
constexpr std::size_t kLookahead = 64;
// The most input one step (a code call, a list element, a name) may span.
constexpr std::size_t kMaxStep = Decoder::kMaxStepBytes;

// Only text is lowered, so name has to be in lower case already when ignore_case is set.
bool EqualsName(std::string_view text, std::string_view name, bool ignore_case) {
  if (text.size() != name.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((ignore_case ? Lower(text[i]) : text[i]) != name[i]) return false;
  }
  return true;
}

// Up to nine decimal digits that start neither with 0 nor run into a letter,
// a point or a digit separator: the value, with *end past them; else *end is
// left where it was.
std::int64_t PlainDecimal(std::string_view text, std::size_t* end) {
  std::size_t i = *end;
  if (i >= text.size() || !IsDigit(text[i]) ||
      (text[i] == '0' && i + 1 < text.size() &&
       (IsDigit(text[i + 1]) || IsIdentifierChar(text[i + 1])))) {
    return 0;
  }
  std::int64_t value = 0;
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i]) && i - start < 9)
    value = value * 10 + (text[i++] - '0');
  // A number that touches the end of the text is refused as well, because "10" may go on as "104"
  // in the next piece.
  if (i >= text.size() || IsIdentifierChar(text[i]) || text[i] == '.' || text[i] == '&' ||
      text[i] == '%' || text[i] == '#' || text[i] == '!' || text[i] == '@' || text[i] == '^') {
    return 0;
  }
  *end = i;
  return value;
}

// True when a list element ends at `end`: a comma or the closer follows, after
// at most one blank.
bool EndsElement(std::string_view text, std::size_t end, std::string_view closer) {
  if (end < text.size() && text[end] == ' ') ++end;
  if (end >= text.size()) return false;
  return text[end] == ',' || (!closer.empty() && text[end] == closer[0]);
}

// A scan gives up on a code's body this long, or at a call inside it ("f("),
// which no constant holds: a failed attempt then costs little.
constexpr std::size_t kScanBody = 1024;
bool CallsInside(std::string_view text, std::size_t e) {
  return text[e] == '(' && e > 0 && IsIdentifierChar(text[e - 1]);
}

// Whether text[begin, end) holds a word that is no operator: a name, which
// no constant holds ("Chr(x)", "[char]$n").
bool HoldsName(const Language& language, std::string_view text, std::size_t begin,
               std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    if (!IsIdentifierChar(text[i]) || IsDigit(text[i]) || (i > 0 && IsIdentifierChar(text[i - 1])))
      continue;
    std::size_t word_end = i;
    while (word_end < end && IsIdentifierChar(text[word_end])) ++word_end;
    if (!IsOperatorWord(language, text, i, word_end)) return true;
    i = word_end - 1;
  }
  return false;
}

// True when text[begin, end) applies a binary operator: one that follows an
// operand (a digit, a letter, a closing parenthesis). "0x44 -bxor 1", not "-1".
bool Computes(const Language& language, std::string_view text, std::size_t begin, std::size_t end) {
  text = text.substr(0, end);
  char before = '\0';  // the last byte that is not blank
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    for (const Operator& op : language.binary) {
      const bool word = IsIdentifierChar(op.token.back());
      if ((IsIdentifierChar(before) || before == ')') && StartsWith(text, i, op.token, true) &&
          (!word || i + op.token.size() >= end || !IsIdentifierChar(text[i + op.token.size()]))) {
        return true;
      }
    }
    before = c;
  }
  return false;
}

}  // namespace

ExpressionReader::ExpressionReader(NotationId id, ReadMode mode)
    : language_(LanguageOf(id)),
      mode_(mode),
      stage_(mode == ReadMode::kWhole ? Stage::kStatement : Stage::kTerm) {
  switch (language_.body) {
    case Body::kExpression:
      break;
    case Body::kBareList:
      list_ = &language_.codes.front();
      stage_ = Stage::kList;
      break;
    case Body::kHtmlText:
    case Body::kHexPairs:
      stage_ = Stage::kTerm;
      break;
  }
}

// Returns the position after the blanks. In scan mode a VB line break is passed only behind a
// continuation mark, so that an expression does not run on into the next statement.
std::size_t ExpressionReader::Skip(std::string_view text, std::size_t pos) const {
  if (mode_ == ReadMode::kScan && language_.continuation == " _") {
    // In VB a line ends the statement unless it ends in " _".
    for (;;) {
      while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
      if (pos + 1 < text.size() && text[pos] == '_' && pos > 0 && text[pos - 1] == ' ') {
        std::size_t after = pos + 1;
        if (after < text.size() && text[after] == '\r') ++after;
        if (after < text.size() && text[after] == '\n') {
          pos = after + 1;
          continue;
        }
      }
      return pos;
    }
  }
  return SkipBlanks(language_, text, pos);
}

bool ExpressionReader::MayContinueBlanks(std::string_view text, std::size_t pos) const {
  const std::string_view cont = language_.continuation;
  if (pos >= text.size()) return false;
  if (MayOpenComment(language_, text.substr(pos))) return true;
  if (cont.empty()) return false;
  std::string_view rest = text.substr(pos);
  if (rest.back() == '\r') rest.remove_suffix(1);
  if (cont == " _") {
    return rest == "_" && pos > 0 && (text[pos - 1] == ' ' || text[pos - 1] == '\t');
  }
  return rest == cont;
}

std::size_t ExpressionReader::MatchOpener(std::string_view text, std::size_t pos,
                                          std::string_view opener, bool* ran_out) const {
  // A blank in the opener stands for any blanks; blanks may also come before
  // a bracket or a dot ("Chr (97)", "new byte[]{"). A ? stands for a name,
  // the same at each ?.
  std::string_view bound;
  for (const char o : opener) {
    if (o == '?') {
      const std::size_t name = Skip(text, pos);
      pos = MatchBoundName(text, name, bound);
      if ((pos == std::string_view::npos ? name : pos) >= text.size() && ran_out != nullptr) {
        *ran_out = true;  // the name may go on
      }
      if (pos == std::string_view::npos) return pos;
      continue;
    }
    if (o == ' ') {
      pos = Skip(text, pos);
      continue;
    }
    if (!IsIdentifierChar(o) && o != '$' && pos < text.size() && text[pos] != o) {
      pos = Skip(text, pos);
    }
    if (pos >= text.size()) {
      if (ran_out != nullptr) *ran_out = true;
      return std::string_view::npos;
    }
    const char c = language_.ignore_case ? Lower(text[pos]) : text[pos];
    if (c != o) return std::string_view::npos;
    ++pos;
  }
  return pos;
}

void ExpressionReader::Emit(const CodeConstruct& construct, std::int64_t value, std::size_t pos,
                            TextSink& sink) {
  if (construct.wraps && construct.unit == Unit::kUtf16) {
    value = ((value % 0x10000) + 0x10000) % 0x10000;  // ToUint16, ChrW(-1)
  } else if (construct.wraps && value < 0) {
    value += 256;  // a negative char of a C array
  }
  if (value < construct.min || value > construct.max) {
    Fail(pos, "the code " + std::to_string(value) + " is out of range " +
                  std::to_string(construct.min) + ".." + std::to_string(construct.max));
  }
  ++codes_;
  sink.Code(construct.unit, static_cast<std::uint32_t>(value), base_ + pos);
}

ReadResult ExpressionReader::Read(std::string_view input, std::size_t pos, bool input_final,
                                  std::size_t base, TextSink& sink) {
  base_ = base;
  term_end_ = pos;
  term_mark_ = sink.Save();
  term_codes_ = codes_;
  term_escape_codes_ = escape_codes_;
  term_escape_words_ = escape_words_;
  // A scan notes where each whole term ends, to report the constant part of
  // an expression that goes on with something else.
  const auto term_ends = [&](std::size_t at) {
    term_end_ = at;
    if (mode_ == ReadMode::kScan) {
      term_mark_ = sink.Save();
      term_codes_ = codes_;
      term_escape_codes_ = escape_codes_;
      term_escape_words_ = escape_words_;
    }
  };
  for (;;) {
    // A step either completes or leaves the state and the output as it found
    // them, so that a piece that ends inside it is read again from its start
    // with more input. Strings, HTML and hex go on from where they stopped
    // instead. A step sees at most kMaxStep bytes from its start, in a whole
    // input as in pieces, so that where the input is cut never changes what
    // it reads or refuses.
    const bool resumable = stage_ == Stage::kString || language_.body == Body::kHtmlText ||
                           language_.body == Body::kHexPairs;
    const Snapshot saved = Save();
    const TextSink::Mark saved_output = sink.Save();
    const std::size_t start = pos;
    const bool cut = !resumable && input.size() - start > kMaxStep;
    const std::string_view text = cut ? input.substr(0, start + kMaxStep) : input;
    const bool final = input_final && !cut;
    auto pause = [&](std::size_t at) -> ReadResult {
      if (resumable) return {true, at};
      Restore(saved);
      sink.Restore(saved_output);
      if (cut) throw InputFailure{base + start, "one code expression longer than 1 MiB"};
      return {true, start};
    };
    try {
      switch (stage_) {
        case Stage::kStatement: {
          const std::size_t p = Skip(text, pos);
          if (!final && MayContinueBlanks(text, p)) return pause(p);
          if (p >= text.size()) {
            if (!final) return pause(p);
            if (after_join_) Fail(p, "an expression is missing after this");
            if (!groups_.empty()) Fail(p, "a ( is not closed");
            return {false, p};
          }
          pos = p;
          first_term_ = true;
          kind_ = Kind::kNone;
          alone_ = false;
          stage_ = Stage::kTerm;
          // "s = ", "s += ", "s &= ": the rest of the statement is the expression.
          std::size_t q = p;
          while (q < text.size() && IsIdentifierChar(text[q])) ++q;
          if (q == p) break;
          std::size_t r = Skip(text, q);
          if ((r + 1 >= text.size() || MayContinueBlanks(text, r)) && !final) return pause(p);
          const bool compound =
              r + 1 < text.size() && (text[r] == '+' || text[r] == '&') && text[r + 1] == '=';
          if (compound) ++r;
          if (r >= text.size() || text[r] != '=' || (r + 1 < text.size() && text[r + 1] == '=')) {
            break;
          }
          std::string name(text.substr(p, q - p));
          if (language_.ignore_case) {
            for (char& c : name) c = Lower(c);
          }
          if (!variable_.empty() && name != variable_) {
            Fail(p, "a statement assigns " + name + ", not " + variable_);
          }
          if (variable_.empty() && compound) Fail(p, name + " is added to before it has a value");
          variable_ = std::move(name);
          pos = r + 1;
          after_join_ = true;
          break;
        }
        case Stage::kTerm: {
          // HTML is text with entities in it, blanks and all.
          if (language_.body == Body::kHtmlText) {
            const bool scan = mode_ == ReadMode::kScan;
            html_.end = term_end_;
            if (!ReadHtmlText(text, pos, final, scan, base_, sink, html_)) return pause(pos);
            return {false, scan ? html_.end : pos};
          }
          if (language_.body == Body::kHexPairs) {
            if (!hex_.Read(text, pos, final, sink)) return pause(pos);
            return {false, pos};
          }
          const std::size_t p = Skip(text, pos);
          if (!final && MayContinueBlanks(text, p)) return pause(p);
          if (p >= text.size()) {
            if (!final) return pause(p);
            if (mode_ == ReadMode::kScan && groups_.empty()) return {false, term_end_};
            if (!groups_.empty()) Fail(p, "a ( is not closed");
            Fail(p,
                 after_join_ ? "an expression is missing after this" : "an expression is missing");
          }
          pos = p;
          if (!Term(text, pos, final, sink)) return pause(p);
          if (ended_ && numeric_) return {false, term_end_};
          if (ended_) {
            // A joined term that is none: the constant part before it, but
            // none from inside a call that is not constant (CONCAT(...)).
            if (!groups_.empty())
              Fail(p, "a variable or a call inside the call: only constant codes can be read");
            TakeBackToTermEnd(sink);
            return {false, term_end_};
          }
          break;
        }
        case Stage::kAfter: {
          // The term just read joins the expression, as the text .decode()
          // makes of bytes where one follows.
          if (term_kind_ != Kind::kNone) {
            const std::size_t p = Skip(text, pos);
            if (!final && p + kLookahead > text.size() && bytes_term_ &&
                !language_.bytes_decoders.empty()) {
              return pause(pos);  // a .decode() may follow
            }
            std::size_t decoded = std::string_view::npos;
            for (const std::string_view decoder : language_.bytes_decoders) {
              if (bytes_term_ && decoded == std::string_view::npos) {
                decoded = MatchOpener(text, p, decoder);
              }
            }
            if (decoded != std::string_view::npos) {
              pos = decoded;
              term_kind_ = Kind::kText;
            }
            bytes_term_ = false;
            const Kind kind = term_kind_;
            term_kind_ = Kind::kNone;
            Join(kind);
          }
          // What the fast path reads is a step of its own: a pause later
          // must not read it again.
          if (const std::size_t fast = PlainChain(text, pos, final, sink); fast != pos) {
            pos = fast;
            term_ends(pos);
            break;
          }
          term_ends(pos);
          const std::size_t p = Skip(text, pos);
          if (!final && MayContinueBlanks(text, p)) return pause(p);
          // What follows tells whether the expression goes on (a joiner, an
          // adjacent b"..."): wait until enough of it is there.
          if (!final && text.size() - p < kLookahead) return pause(p);
          if (p >= text.size()) {
            if (!final) return pause(p);
            if (!groups_.empty()) Fail(p, "a ( is not closed");
            if (mode_ == ReadMode::kScan) return {false, term_end_};
            stage_ = Stage::kStatement;
            return {false, p};
          }
          std::size_t joiner = 0;
          for (const std::string_view join : language_.concatenation) {
            if (StartsWith(text, p, join, false) &&
                (p + join.size() >= text.size() || text[p + join.size()] != '=')) {
              joiner = join.size();
              break;
            }
          }
          bool adjacent = false;
          for (const StringOpener& opener : language_.strings) {
            const std::size_t q = p + opener.prefix.size();
            adjacent =
                adjacent || (language_.adjacent_literals && q < text.size() &&
                             text[q] == opener.quote && StartsWith(text, p, opener.prefix, true));
          }
          const unsigned group = groups_.empty() ? 0 : static_cast<unsigned char>(groups_.back());
          const bool comma_joins = (group & kConcatGroup) != 0;
          // PowerShell adds to a char first as to a number, whatever follows.
          if (joiner != 0 && kind_ == Kind::kChar && language_.char_first_adds) {
            if (mode_ == ReadMode::kWhole) {
              throw InputFailure{base_ + p,
                                 "a char first adds the codes in powershell (a number, "
                                 "not text); begin with \"\" + to join them as text"};
            }
            numeric_ = true;
          }
          if (joiner != 0 && alone_) {
            // The + joins to the separator: no constant part is the text.
            if (mode_ == ReadMode::kScan) {
              numeric_ = true;
              return {false, p};
            }
            Fail(p, "-join binds looser than + in powershell: put the -join in parentheses");
          }
          if (joiner != 0 || adjacent || (comma_joins && text[p] == ',')) {
            joiner_offset_ = base_ + p;
            pos = p + (joiner != 0 ? joiner : adjacent ? 0 : 1);
            stage_ = Stage::kTerm;
            after_join_ = true;
            break;
          }
          if (text[p] == ')' && !groups_.empty()) {
            // The group is one term of the expression outside it.
            const Kind inner = comma_joins ? Kind::kText : kind_;
            kind_ = static_cast<Kind>(group & kKindBits);
            groups_.pop_back();
            Join(inner);
            pos = p + 1;
            term_ends(pos);
            break;
          }
          if (mode_ == ReadMode::kWhole) {
            if (text[p] == ';' && groups_.empty()) {
              pos = p + 1;
              first_term_ = true;
              after_join_ = false;
              stage_ = Stage::kStatement;
              break;
            }
            if (IsIdentifierChar(text[p]) && !variable_.empty() && groups_.empty()) {
              pos = p;
              first_term_ = true;
              after_join_ = false;
              stage_ = Stage::kStatement;
              break;
            }
            Fail(p, "unexpected text after the expression");
          }
          // String.fromCharCode(104).toUpperCase(), "abc"[0]: the text is
          // used further, so it is only the constant part.
          if (text[p] == '[' ||
              (text[p] == '.' && p + 1 < text.size() && IsIdentifierChar(text[p + 1]))) {
            partial_ = true;
          }
          // Inside a joining call (CONCAT(CHAR(113), junk): no expression
          // of its own; the codes within are.
          if (!groups_.empty()) Fail(p, "the call is not closed");
          return {false, term_end_};
        }
        case Stage::kList: {
          const std::size_t p = Skip(text, pos);
          const std::string_view closer = list_->closer;
          if (p >= text.size()) {
            if (!final) return pause(p);
            if (closer.empty()) return {false, p};
            Fail(p, "the list is not closed with " + std::string(closer));
          }
          if (!closer.empty()) {
            const std::size_t end = MatchCloser(text, p);
            if (end != std::string_view::npos) {
              pos = end;
              stage_ = Stage::kAfter;
              break;
            }
          }
          {
            std::size_t end = p;
            const std::int64_t value = PlainDecimal(text, &end);
            if (end > p && EndsElement(text, end, closer)) {
              Emit(*list_, value, p, sink);
              pos = end;
              stage_ = Stage::kListSeparator;
              break;
            }
          }
          // The element runs to a comma or the closer outside parentheses.
          int depth = 0;
          std::size_t e = p;
          for (; e < text.size(); ++e) {
            if (const std::size_t end = CommentEnd(language_, text, e);
                end != std::string_view::npos) {
              e = end - 1;
              continue;
            }
            const char c = text[e];
            if (mode_ == ReadMode::kScan && CallsInside(text, e))
              Fail(p, "a call in a list element");
            if (c == '(') ++depth;
            if (c == ')' && depth > 0) {
              --depth;
              continue;
            }
            if (depth == 0 && (c == ',' || (!closer.empty() && c == closer[0]))) break;
            if (mode_ == ReadMode::kScan && e - p > kScanBody) Fail(p, "a list element this long");
          }
          if (e >= text.size() && !final) return pause(p);
          if (e >= text.size() && !closer.empty()) {
            Fail(p, "the list is not closed with " + std::string(closer));
          }
          Emit(*list_, EvaluateConstant(language_, text, p, e), p, sink);
          computed_ = computed_ || Computes(language_, text, p, e);
          pos = e;
          stage_ = Stage::kListSeparator;
          break;
        }
        case Stage::kListSeparator: {
          if (const std::size_t fast = PlainList(text, pos, final, sink); fast != pos) {
            pos = fast;
            break;
          }
          const std::size_t p = Skip(text, pos);
          if (p >= text.size()) {
            if (!final) return pause(p);
            if (list_->closer.empty()) return {false, p};
            Fail(p, "the list is not closed with " + std::string(list_->closer));
          }
          if (text[p] == ',') {
            pos = p + 1;
            stage_ = Stage::kList;
            break;
          }
          const std::size_t end = MatchCloser(text, p);
          if (end == std::string_view::npos) Fail(p, "a comma or the list's end is missing");
          pos = end;
          stage_ = Stage::kAfter;
          break;
        }
        case Stage::kString:
          if (!ReadStringBody(language_, *string_, text, pos, final, mode_ == ReadMode::kScan,
                              base_, sink, string_codes_)) {
            return pause(pos);
          }
          codes_ += string_codes_.Codes();
          escape_codes_ += string_codes_.Codes() - string_codes_.inserted;
          escape_words_ += string_codes_.WordCodes();
          // A literal of code escapes is codes; one with text joins them.
          if (string_codes_.plain || string_codes_.Codes() == 0) literal_ = true;
          stage_ = Stage::kAfter;
          break;
      }
    } catch (const ReadFailure& failure) {
      // Near the piece's end more input may still make it whole: "Chr(1) _" then a line break.
      if (!final && !resumable && failure.position + kLookahead >= text.size()) {
        return pause(start);
      }
      // A scan reports the constant part before the step that failed, but
      // not from inside a call that is not constant (CONCAT(CHAR(113),
      // (SELECT ...))): the codes within are expressions of their own.
      if (mode_ == ReadMode::kScan && numeric_) return {false, term_end_};
      if (mode_ == ReadMode::kScan && term_codes_ > 0 && groups_.empty() &&
          failure.position < text.size()) {
        // Its constant part, without what the failed step gave.
        TakeBackToTermEnd(sink);
        return {false, term_end_};
      }
      throw InputFailure{base + failure.position, failure.message};
    }
  }
}

void ExpressionReader::TakeBackToTermEnd(TextSink& sink) {
  sink.Restore(term_mark_);
  codes_ = term_codes_;
  escape_codes_ = term_escape_codes_;
  escape_words_ = term_escape_words_;
  partial_ = true;
}

ExpressionReader::Snapshot ExpressionReader::Save() const {
  return {stage_,     list_,       string_, first_term_, after_join_, groups_,       kind_,
          term_kind_, bytes_term_, alone_,  codes_,      literals_,   escape_codes_, escape_words_};
}

void ExpressionReader::Restore(const Snapshot& saved) {
  stage_ = saved.stage;
  list_ = saved.list;
  string_ = saved.string;
  first_term_ = saved.first_term;
  after_join_ = saved.after_join;
  groups_ = saved.groups;
  kind_ = saved.kind;
  term_kind_ = saved.term_kind;
  alone_ = saved.alone;
  bytes_term_ = saved.bytes_term;
  codes_ = saved.codes;
  literals_ = saved.literals;
  escape_codes_ = saved.escape_codes;
  escape_words_ = saved.escape_words;
}

bool IsOperatorWord(const Language& language, std::string_view text, std::size_t i,
                    std::size_t end) {
  if (language.vb_prefixes && i > 0 && text[i - 1] == '&') return true;
  const std::size_t from = i > 0 && text[i - 1] == '-' ? i - 1 : i;
  for (const std::span<const Operator> ops : {language.binary, language.unary}) {
    for (const Operator& op : ops) {
      if (op.token.size() == end - from && StartsWith(text, from, op.token, true)) return true;
    }
  }
  return false;
}

// Returns the number of codes read, not of characters. String literals, named entities and plain
// HTML text add nothing, so 0 means the text held no numeric code at all.
std::size_t ReadWhole(NotationId id, std::string_view text, std::string& out) {
  ExpressionReader reader(id, ReadMode::kWhole);
  TextSink sink;
  sink.SetOutput(&out);
  reader.Read(text, 0, true, 0, sink);
  sink.Finish();
  return reader.Codes();
}

std::size_t ExpressionReader::PlainChain(std::string_view text, std::size_t pos, bool final,
                                         TextSink& sink) {
  // " & Chr(104)" over and over, as the writers write it, without the
  // general steps; anything else is left to them.
  if (language_.concatenation.empty() || mode_ == ReadMode::kScan) return pos;
  while (final || text.size() - pos > kLookahead) {
    // The general steps refuse a joiner after a char first (PowerShell) and
    // after a -join before they read what follows it, and with that message.
    if ((kind_ == Kind::kChar && language_.char_first_adds) || alone_) break;
    std::size_t q = pos;
    if (q < text.size() && text[q] == ' ') ++q;
    std::size_t joiner = 0;
    for (const std::string_view join : language_.concatenation) {
      if (StartsWith(text, q, join, false)) joiner = join.size();
    }
    if (joiner == 0) break;
    const std::size_t joiner_at = q;
    q += joiner;
    if (q < text.size() && text[q] == ' ') ++q;
    const CodeConstruct* plain = nullptr;
    for (const CodeConstruct& construct : language_.codes) {
      if (StartsWith(text, q, construct.opener, language_.ignore_case)) {
        plain = &construct;
        break;
      }
    }
    if (plain == nullptr) break;
    const std::size_t after = q + plain->opener.size();
    std::size_t end = after;
    const std::int64_t value = PlainDecimal(text, &end);
    if (end == after || end >= text.size()) break;
    const bool cast = plain->form == CodeForm::kCast;
    if (cast) {
      if (text[end] != ' ') break;
      --end;
    } else if (text[end] != plain->closer[0] || plain->closer.size() != 1) {
      break;
    }
    joiner_offset_ = base_ + joiner_at;
    Emit(*plain, value, after, sink);
    const Kind kind = KindOf(*plain);
    Join(kind);
    const std::size_t start = pos;
    pos = end + 1;
    // The terms after it that repeat its text up to the digits are read alike.
    if (after - start <= PlainRun::kRoom && JoinChangesNothing(kind) && Unshadowed(*plain)) {
      const PlainRun run(text.substr(start, after - start), *plain, cast ? ' ' : plain->closer[0],
                         !cast, joiner_at - start);
      pos = ReadPlainRun(run, text, pos, sink);
    }
  }
  return pos;
}

bool ExpressionReader::JoinChangesNothing(Kind kind) const {
  if (kind_ == Kind::kNone || (kind_ == Kind::kChar && kind == Kind::kText)) return false;
  if (kind_ == Kind::kChar &&
      (kind == Kind::kChar ? language_.char_sum_is_number : language_.char_first_adds)) {
    return false;
  }
  return (kind_ == Kind::kBytes) == (kind == Kind::kBytes);
}

bool ExpressionReader::Unshadowed(const CodeConstruct& plain) const {
  // An opener before it in the list that begins with it could take the
  // same text with more after it; the others fail within its text.
  for (const CodeConstruct& construct : language_.codes) {
    if (&construct == &plain) return true;
    if (construct.opener.size() > plain.opener.size() &&
        construct.opener.substr(0, plain.opener.size()) == plain.opener) {
      return false;
    }
  }
  return true;
}

ExpressionReader::PlainRun::PlainRun(std::string_view lead, const CodeConstruct& code, char closer,
                                     bool takes_closer, std::size_t joiner_at)
    : between(closer, takes_closer ? std::string(1, closer).append(lead) : std::string(lead)),
      size(lead.size()),
      joiner(joiner_at),
      construct(&code),
      close(closer),
      takes_close(takes_closer) {
  std::memcpy(text.data(), lead.data(), lead.size());
  std::memset(mask.data(), 0xFF, lead.size());
}

std::size_t ExpressionReader::ReadPlainRun(const PlainRun& run, std::string_view text,
                                           std::size_t pos, TextSink& sink) {
  // Each term: the run's text, one to three digits that do not start with a
  // 0 before another digit, and the byte after them (a call's closer, taken;
  // a cast's blank or a list's comma, left for the next).
  // Whatever else (a fourth digit, a code out of range, a blank more) ends
  // the run where it stands, for the general steps to read or refuse.
  if (std::endian::native != std::endian::little || sink.WaitingHigh()) return pos;
  const CodeConstruct& construct = *run.construct;
  const bool bytes = construct.unit == Unit::kBytes;
  std::uint64_t lead[2];
  std::uint64_t mask[2];
  std::memcpy(lead, run.text.data(), sizeof lead);
  std::memcpy(mask, run.mask.data(), sizeof mask);
  const char* const t = text.data();
  std::array<char, 4096> out;
  std::size_t filled = 0;
  std::size_t joiner_at = std::string_view::npos;  // of the last term read
  // The path of long runs takes only codes that this loop takes too.
  const bool long_runs = run.between.usable && construct.min <= 0;
  const auto highest =
      static_cast<unsigned>(std::min<std::int64_t>(construct.max, bytes ? 255 : 127));
  // Past kLookahead from the end, every byte read below is inside text.
  while (text.size() - pos > kLookahead) {
    std::uint64_t got[2];
    std::memcpy(got, t + pos, sizeof got);
    if ((((got[0] ^ lead[0]) & mask[0]) | ((got[1] ^ lead[1]) & mask[1])) != 0) break;
    const std::size_t d = pos + run.size;
    if (long_runs && text.size() - d > kPlainFieldsMargin) {
      if (out.size() - filled < 256) {
        sink.Bytes(std::string_view(out.data(), filled));
        filled = 0;
      }
      const FieldRun fields =
          ReadPlainFields(text, d, run.between, highest, out.data() + filled, out.size() - filled);
      if (fields.fields != 0) {
        filled += fields.fields;
        codes_ += fields.fields;
        joiner_at = fields.last_start - run.size + run.joiner;
        pos = fields.end + (run.takes_close ? 1 : 0);
        continue;
      }
    }
    // Eight bytes from the first digit: each digit becomes its value, and
    // the first byte that is none sets its high bit (bytes after it may
    // carry wrongly; they are not looked at).
    std::uint64_t word;
    std::memcpy(&word, t + d, sizeof word);
    const std::uint64_t x = word ^ 0x3030303030303030u;
    const std::uint64_t none = ((x + 0x7676767676767676u) | x) & 0x8080808080808080u;
    const int digits = none == 0 ? 8 : std::countr_zero(none) / 8;
    if (digits == 0 || digits > 3) break;
    const int shift = 8 * digits;
    const std::uint64_t kept = (x & ((std::uint64_t{1} << shift) - 1)) << (24 - shift);
    const auto value = static_cast<unsigned>((kept & 0xFF) * 100 + ((kept >> 8) & 0xFF) * 10 +
                                             ((kept >> 16) & 0xFF));
    const auto after = static_cast<char>((word >> shift) & 0xFF);
    const auto code = static_cast<std::int64_t>(value);
    if (((x & 0xFF) == 0 && digits > 1) || after != run.close || code < construct.min ||
        code > construct.max || (!bytes && value >= 0x80)) {
      break;
    }
    joiner_at = pos + run.joiner;
    out[filled++] = static_cast<char>(value);
    if (filled == out.size()) {
      sink.Bytes(std::string_view(out.data(), filled));
      filled = 0;
    }
    ++codes_;
    pos = d + static_cast<std::size_t>(digits) + (run.takes_close ? 1 : 0);
  }
  sink.Bytes(std::string_view(out.data(), filled));
  if (run.joiner != std::string_view::npos && joiner_at != std::string_view::npos) {
    joiner_offset_ = base_ + joiner_at;
  }
  return pos;
}

std::size_t ExpressionReader::PlainList(std::string_view text, std::size_t pos, bool final,
                                        TextSink& sink) {
  // ", 104" over and over, as the writer writes it.
  while (final || text.size() - pos > kLookahead) {
    std::size_t q = pos;
    if (q >= text.size() || text[q] != ',') break;
    ++q;
    if (q < text.size() && text[q] == ' ') ++q;
    std::size_t end = q;
    const std::int64_t value = PlainDecimal(text, &end);
    if (end == q || !EndsElement(text, end, list_->closer)) {
      break;
    }
    Emit(*list_, value, q, sink);
    const std::size_t start = pos;
    pos = end;
    // The elements after it with the same separator are read alike.
    if (end < text.size() && text[end] == ',') {
      const PlainRun run(text.substr(start, q - start), *list_, ',', false, std::string_view::npos);
      pos = ReadPlainRun(run, text, pos, sink);
    }
  }
  return pos;
}

std::size_t ExpressionReader::MatchCloser(std::string_view text, std::size_t pos) const {
  const std::size_t end = MatchOpener(text, pos, list_->closer);
  if (end != std::string_view::npos || list_->alt_closer.empty()) return end;
  return MatchOpener(text, pos, list_->alt_closer);
}

void ExpressionReader::OpenGroup(bool concat, std::size_t at) {
  if (groups_.size() >= kMaxGroups) {
    Fail(at, "parentheses nested deeper than " + std::to_string(kMaxGroups));
  }
  groups_.push_back(static_cast<char>(static_cast<unsigned>(kind_) | (concat ? kConcatGroup : 0)));
  kind_ = Kind::kNone;
}

ExpressionReader::Kind ExpressionReader::KindOf(const CodeConstruct& construct) const {
  if (construct.form == CodeForm::kCast) return Kind::kChar;
  return construct.unit == Unit::kBytes && language_.bytes_are_typed ? Kind::kBytes : Kind::kText;
}

void ExpressionReader::Join(Kind kind) {
  // PowerShell adds to a char first as to a number; C# only a char to a char.
  const bool adds = kind_ == Kind::kChar && (kind == Kind::kChar ? language_.char_sum_is_number
                                                                 : language_.char_first_adds);
  if (adds) {
    if (mode_ == ReadMode::kWhole) {
      // At the joiner, which an earlier piece may have held.
      throw InputFailure{joiner_offset_,
                         std::string(kind == Kind::kChar ? "a char plus a char" : "a char first") +
                             " adds the codes in " + std::string(NotationName(language_.id)) +
                             " (a number, not text); begin with \"\" + to join them as text"};
    }
    numeric_ = true;
    return;
  }
  if ((kind_ == Kind::kBytes) != (kind == Kind::kBytes) && kind_ != Kind::kNone) {
    if (mode_ == ReadMode::kWhole) {
      throw InputFailure{joiner_offset_, "bytes and text do not join in " +
                                             std::string(NotationName(language_.id)) +
                                             " (add .decode())"};
    }
    numeric_ = true;
    return;
  }
  if (kind_ == Kind::kNone || (kind_ == Kind::kChar && kind == Kind::kText)) {
    kind_ = kind;  // a char and then text is text (C#)
  }
}

bool ExpressionReader::Term(std::string_view text, std::size_t& pos, bool final, TextSink& sink) {
  const std::size_t p = pos;
  // Most terms are decided by their first few bytes: wait for them.
  if (!final && text.size() - p < kLookahead) return false;
  const bool first = first_term_;
  first_term_ = false;
  // What a name ends up as, to tell a variable from a code call.
  std::size_t name_end = p;
  while (name_end < text.size() && IsIdentifierChar(text[name_end])) ++name_end;
  if (name_end == text.size() && !final) return false;
  if (name_end > p && (!variable_.empty() || !language_.constants.empty())) {
    const std::string_view name = text.substr(p, name_end - p);
    if (first && EqualsName(name, variable_, language_.ignore_case)) {
      term_kind_ = Kind::kText;
      pos = name_end;
      stage_ = Stage::kAfter;
      return true;
    }
    for (const NamedConstant& constant : language_.constants) {
      if (EqualsName(name, constant.name, true)) {
        sink.Bytes(constant.text);
        term_kind_ = Kind::kText;
        literal_ = true;
        pos = name_end;
        stage_ = Stage::kAfter;
        return true;
      }
    }
  }
  // The common case first: a call of plain decimal digits, "Chr(104)".
  for (const CodeConstruct& construct : language_.codes) {
    if (construct.form != CodeForm::kCall ||
        !StartsWith(text, p, construct.opener, language_.ignore_case)) {
      continue;
    }
    const std::size_t after = p + construct.opener.size();
    std::size_t end = after;
    const std::int64_t value = PlainDecimal(text, &end);
    if (end > after && end < text.size() && text[end] == construct.closer[0]) {
      Emit(construct, value, after, sink);
      term_kind_ = KindOf(construct);
      bytes_term_ = construct.unit == Unit::kBytes;
      pos = end + 1;
      stage_ = Stage::kAfter;
      return true;
    }
    break;
  }
  // Code constructs before literals: the '' of ''.join(map(chr, [...])).
  // The longest opener wins: String.fromCharCode(...[ over String.fromCharCode(.
  const CodeConstruct* matched = nullptr;
  std::size_t opened = std::string_view::npos;
  // An opener that the piece ends inside (blanks in it run on to its end,
  // "[char" and tabs) may still match, or a longer one: wait for more.
  bool ran_out = false;
  for (const CodeConstruct& construct : language_.codes) {
    const std::size_t end = MatchOpener(text, p, construct.opener, &ran_out);
    if (end != std::string_view::npos && (matched == nullptr || end > opened)) {
      matched = &construct;
      opened = end;
    }
  }
  if (ran_out && !final) return false;
  if (matched != nullptr) {
    const CodeConstruct& construct = *matched;
    const std::size_t after = opened;
    switch (construct.form) {
      case CodeForm::kList:
        if (construct.alone) {
          // After a + here, or before this scan's start ('x' + [char[]](105) -join '').
          std::size_t before = p;
          while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
          if (after_join_ || (before > 0 && text[before - 1] == '+')) {
            Fail(p, "-join binds looser than + in powershell: put the -join in parentheses");
          }
        }
        alone_ = construct.alone;
        term_kind_ = KindOf(construct);
        bytes_term_ = construct.unit == Unit::kBytes;
        list_ = &construct;
        pos = after;
        stage_ = Stage::kList;
        return true;
      case CodeForm::kCall: {
        std::size_t e = after;
        int depth = 0;
        for (; e < text.size(); ++e) {
          if (const std::size_t end = CommentEnd(language_, text, e);
              end != std::string_view::npos) {
            e = end - 1;
            continue;
          }
          if (mode_ == ReadMode::kScan && (CallsInside(text, e) || e - after > kScanBody)) {
            if (after_join_) return EndScan();
            Fail(p, "a code call this long, or with a call inside");
          }
          if (text[e] == '(') ++depth;
          if (text[e] == construct.closer[0] && depth == 0) break;
          if (text[e] == ')' && depth > 0) --depth;
        }
        if (e >= text.size()) {
          if (!final) return false;
          Fail(p, "the call is not closed with " + std::string(construct.closer));
        }
        if (mode_ == ReadMode::kScan && after_join_ && HoldsName(language_, text, after, e)) {
          return EndScan();
        }
        Emit(construct, EvaluateConstant(language_, text, after, e), after, sink);
        term_kind_ = KindOf(construct);
        bytes_term_ = construct.unit == Unit::kBytes;
        computed_ = computed_ || Computes(language_, text, after, e);
        pos = e + 1;
        stage_ = Stage::kAfter;
        return true;
      }
      case CodeForm::kCast: {
        std::size_t end = after;
        std::int64_t value = 0;
        if (mode_ == ReadMode::kScan && after_join_ && after < text.size() &&
            (text[after] == '$' || HoldsName(language_, text, after, after + 1))) {
          return EndScan();  // [char]$n, [char]x
        }
        try {
          value = EvaluateOperand(language_, text, after, &end);
        } catch (const ReadFailure& failure) {
          // A name that runs to the piece's end may go on, or be a call
          // whose ( is still to come: its message too.
          std::size_t operand_end = failure.position;
          while (operand_end < text.size() &&
                 (IsIdentifierChar(text[operand_end]) || text[operand_end] == '.')) {
            ++operand_end;
          }
          if (!final &&
              (Skip(text, after) >= text.size() || Skip(text, operand_end) >= text.size())) {
            return false;
          }
          throw;
        }
        if (end >= text.size() && !final) return false;
        Emit(construct, value, after, sink);
        term_kind_ = Kind::kChar;
        computed_ = computed_ || Computes(language_, text, after, end);
        pos = end;
        stage_ = Stage::kAfter;
        return true;
      }
    }
  }
  // [string][char]73: what follows is text.
  for (const std::string_view cast : language_.string_casts) {
    if (!StartsWith(text, p, cast, language_.ignore_case)) continue;
    Join(Kind::kText);
    first_term_ = first;
    pos = p + cast.size();
    return true;
  }
  for (const std::string_view call : language_.concat_calls) {
    const std::size_t after = MatchOpener(text, p, call, &ran_out);
    if (ran_out && !final) return false;
    if (after == std::string_view::npos) continue;
    OpenGroup(true, p);
    first_term_ = first;
    pos = after;
    return true;
  }
  for (const StringOpener& opener : language_.strings) {
    if (!StartsWith(text, p, opener.prefix, true)) continue;
    const std::size_t q = p + opener.prefix.size();
    if (q >= text.size()) {
      if (!final) return false;
      continue;
    }
    if (text[q] != opener.quote) continue;
    string_ = &opener;
    string_codes_ = {};
    ++literals_;
    term_kind_ = opener.bytes && language_.bytes_are_typed ? Kind::kBytes : Kind::kText;
    bytes_term_ = opener.bytes;
    pos = q + 1;
    stage_ = Stage::kString;
    return true;
  }
  if (text[p] == '(' && mode_ == ReadMode::kWhole) {
    OpenGroup(false, p);
    first_term_ = first;
    pos = p + 1;
    return true;
  }
  if (mode_ == ReadMode::kScan && after_join_) return EndScan();
  if (name_end > p && IsDigit(text[p])) {
    // A number where a term must begin: the notation's form, not a name, is missing.
    Fail(p, "\"" + std::string(text.substr(p, name_end - p)) +
                "\" stands alone: codes are read only inside the notation's own form");
  }
  if (name_end > p) {
    const std::size_t after = Skip(text, name_end);
    if (after >= text.size() && !final) return false;  // a ( may follow: "a call of"
    if (after < text.size() && text[after] == '(') {
      Fail(p, "\"" + std::string(text.substr(p, name_end - p)) +
                  "(...)\" is a call: only constant codes can be read");
    }
    Fail(p, "\"" + std::string(text.substr(p, name_end - p)) +
                "\" is a variable: only constant codes can be read");
  }
  Fail(p, "a code or a string literal is missing here");
}

}  // namespace glyphmill::notations
