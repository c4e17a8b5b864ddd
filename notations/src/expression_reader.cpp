#include "expression_reader.h"

#include <array>
#include <string>

#include "arithmetic.h"
#include "glyphmill/notations/decode.h"
#include "read_failure.h"
#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

[[noreturn]] void Fail(std::size_t pos, std::string message) {
  throw ReadFailure{pos, std::move(message)};
}

// How far before a piece's end a refusal may still be undone by more input.
constexpr std::size_t kLookahead = 64;
// The most input one step (a code call, a list element, a name) may span.
constexpr std::size_t kMaxStep = Decoder::kMaxStepBytes;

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

bool EndsLine(char c) { return c == '\n' || c == '\r'; }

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
    : id_(id),
      language_(LanguageOf(id)),
      mode_(mode),
      stage_(mode == ReadMode::kWhole ? Stage::kStatement : Stage::kTerm) {
  if (id == NotationId::kDecimal) {
    list_ = &language_.codes.front();
    stage_ = Stage::kList;
  }
  if (id == NotationId::kHtml || id == NotationId::kHex) stage_ = Stage::kTerm;
}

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
  if (cont.empty() || pos >= text.size()) return false;
  std::string_view rest = text.substr(pos);
  if (rest.back() == '\r') rest.remove_suffix(1);
  if (cont == " _") {
    return rest == "_" && pos > 0 && (text[pos - 1] == ' ' || text[pos - 1] == '\t');
  }
  return rest == cont;
}

std::size_t ExpressionReader::MatchOpener(std::string_view text, std::size_t pos,
                                          std::string_view opener) const {
  // A blank in the opener stands for any blanks; blanks may also come before
  // a bracket or a dot ("Chr (97)", "new byte[]{").
  for (const char o : opener) {
    if (o == ' ') {
      pos = Skip(text, pos);
      continue;
    }
    if (!IsIdentifierChar(o) && o != '$' && pos < text.size() && text[pos] != o) {
      pos = Skip(text, pos);
    }
    if (pos >= text.size()) return std::string_view::npos;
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
  switch (construct.unit) {
    case Unit::kBytes:
      sink.Byte(static_cast<unsigned char>(value));
      return;
    case Unit::kUtf16:
      sink.Utf16(static_cast<std::uint32_t>(value), base_ + pos);
      return;
    case Unit::kCodePoints:
      sink.CodePoint(static_cast<std::uint32_t>(value), base_ + pos);
      return;
  }
}

ReadResult ExpressionReader::Read(std::string_view input, std::size_t pos, bool input_final,
                                  std::size_t base, TextSink& sink) {
  base_ = base;
  term_end_ = pos;
  for (;;) {
    // A step either completes or leaves the state and the output as it found
    // them, so that a piece that ends inside it is read again from its start
    // with more input. Strings, HTML and hex go on from where they stopped
    // instead. A step sees at most kMaxStep bytes from its start, in a whole
    // input as in pieces, so that where the input is cut never changes what
    // it reads or refuses.
    const bool resumable =
        stage_ == Stage::kString || id_ == NotationId::kHtml || id_ == NotationId::kHex;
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
            if (groups_ != 0) Fail(p, "a ( is not closed");
            return {false, p};
          }
          pos = p;
          first_term_ = true;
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
          if (id_ == NotationId::kHtml) {
            if (!Html(text, pos, final, sink)) return pause(pos);
            return {false, mode_ == ReadMode::kScan ? term_end_ : pos};
          }
          if (id_ == NotationId::kHex) {
            if (!Hex(text, pos, final, sink)) return pause(pos);
            return {false, pos};
          }
          const std::size_t p = Skip(text, pos);
          if (!final && MayContinueBlanks(text, p)) return pause(p);
          if (p >= text.size()) {
            if (!final) return pause(p);
            if (mode_ == ReadMode::kScan) return {false, term_end_};
            Fail(p,
                 after_join_ ? "an expression is missing after this" : "an expression is missing");
          }
          pos = p;
          try {
            if (!Term(text, pos, final, sink)) return pause(p);
            if (ended_) return {false, term_end_};
          } catch (const ReadFailure&) {
            if (mode_ == ReadMode::kScan && after_join_) return {false, term_end_};
            throw;
          }
          break;
        }
        case Stage::kAfter: {
          // What the fast path reads is a step of its own: a pause later
          // must not read it again.
          if (const std::size_t fast = PlainChain(text, pos, final, sink); fast != pos) {
            pos = fast;
            term_end_ = pos;
            break;
          }
          term_end_ = pos;
          const std::size_t p = Skip(text, pos);
          if (!final && MayContinueBlanks(text, p)) return pause(p);
          if (p >= text.size()) {
            if (!final) return pause(p);
            if (mode_ == ReadMode::kScan) return {false, term_end_};
            if (groups_ != 0) Fail(p, "a ( is not closed");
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
          if (joiner != 0 || adjacent) {
            pos = p + joiner;
            stage_ = Stage::kTerm;
            after_join_ = true;
            break;
          }
          if (text[p] == ')' && groups_ > 0) {
            --groups_;
            pos = p + 1;
            term_end_ = pos;
            break;
          }
          if (mode_ == ReadMode::kWhole) {
            if (text[p] == ';' && groups_ == 0) {
              pos = p + 1;
              first_term_ = true;
              after_join_ = false;
              stage_ = Stage::kStatement;
              break;
            }
            if (IsIdentifierChar(text[p]) && !variable_.empty() && groups_ == 0) {
              pos = p;
              first_term_ = true;
              after_join_ = false;
              stage_ = Stage::kStatement;
              break;
            }
            Fail(p, "unexpected text after the expression");
          }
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
            const std::size_t end = MatchOpener(text, p, closer);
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
          const std::size_t end = MatchOpener(text, p, list_->closer);
          if (end == std::string_view::npos) Fail(p, "a comma or the list's end is missing");
          pos = end;
          stage_ = Stage::kAfter;
          break;
        }
        case Stage::kString:
          if (!StringBody(text, pos, final, sink)) return pause(pos);
          literal_ = true;
          stage_ = Stage::kAfter;
          break;
      }
    } catch (const ReadFailure& failure) {
      // Near the piece's end more input may still make it whole: "Chr(1) _" then a line break.
      if (!final && !resumable && failure.position + kLookahead >= text.size()) {
        return pause(start);
      }
      throw InputFailure{base + failure.position, failure.message};
    }
  }
}

ExpressionReader::Snapshot ExpressionReader::Save() const {
  return {stage_, list_, string_, first_term_, after_join_, groups_, codes_, literals_};
}

void ExpressionReader::Restore(const Snapshot& saved) {
  stage_ = saved.stage;
  list_ = saved.list;
  string_ = saved.string;
  first_term_ = saved.first_term;
  after_join_ = saved.after_join;
  groups_ = saved.groups;
  codes_ = saved.codes;
  literals_ = saved.literals;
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
    std::size_t q = pos;
    if (q < text.size() && text[q] == ' ') ++q;
    std::size_t joiner = 0;
    for (const std::string_view join : language_.concatenation) {
      if (StartsWith(text, q, join, false)) joiner = join.size();
    }
    if (joiner == 0) break;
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
    if (plain->form == CodeForm::kCast) {
      if (text[end] != ' ') break;
      --end;
    } else if (text[end] != plain->closer[0] || plain->closer.size() != 1) {
      break;
    }
    Emit(*plain, value, after, sink);
    pos = end + 1;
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
    pos = end;
  }
  return pos;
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
      pos = name_end;
      stage_ = Stage::kAfter;
      return true;
    }
    for (const NamedConstant& constant : language_.constants) {
      if (EqualsName(name, constant.name, true)) {
        sink.Bytes(constant.text);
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
      pos = end + 1;
      stage_ = Stage::kAfter;
      return true;
    }
    break;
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
    ++literals_;
    pos = q + 1;
    stage_ = Stage::kString;
    return true;
  }
  for (const CodeConstruct& construct : language_.codes) {
    const std::size_t after = MatchOpener(text, p, construct.opener);
    if (after == std::string_view::npos) continue;
    switch (construct.form) {
      case CodeForm::kList:
        list_ = &construct;
        pos = after;
        stage_ = Stage::kList;
        return true;
      case CodeForm::kCall: {
        std::size_t e = after;
        int depth = 0;
        for (; e < text.size(); ++e) {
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
        } catch (const ReadFailure&) {
          if (!final && Skip(text, after) >= text.size()) return false;
          throw;
        }
        if (end >= text.size() && !final) return false;
        Emit(construct, value, after, sink);
        computed_ = computed_ || Computes(language_, text, after, end);
        pos = end;
        stage_ = Stage::kAfter;
        return true;
      }
    }
  }
  if (text[p] == '(' && mode_ == ReadMode::kWhole) {
    ++groups_;
    first_term_ = first;
    pos = p + 1;
    return true;
  }
  if (mode_ == ReadMode::kScan && after_join_) return EndScan();
  if (name_end > p) {
    const std::size_t after = Skip(text, name_end);
    if (after < text.size() && text[after] == '(') {
      Fail(p, "not a constant: a call of " + std::string(text.substr(p, name_end - p)));
    }
    Fail(p, "not a constant: " + std::string(text.substr(p, name_end - p)));
  }
  Fail(p, "a code or a string literal is missing here");
}

bool ExpressionReader::StringBody(std::string_view text, std::size_t& pos, bool final,
                                  TextSink& sink) {
  const StringOpener& opener = *string_;
  const char quote = opener.quote;
  const bool escapes = opener.style == StringStyle::kC || opener.style == StringStyle::kJs ||
                       opener.style == StringStyle::kPython ||
                       opener.style == StringStyle::kPowershell;
  const char escape = opener.style == StringStyle::kPowershell ? '`' : '\\';
  // A VB string ends on its line; a scan must not read on into the next.
  const bool one_line = (opener.style != StringStyle::kPowershell &&
                         opener.style != StringStyle::kDoubledQuote && !opener.verbatim) ||
                        (mode_ == ReadMode::kScan && id_ == NotationId::kVb);
  for (;;) {
    std::size_t run = pos;
    while (run < text.size()) {
      const char c = text[run];
      if (c == quote || (escapes && c == escape) || (one_line && EndsLine(c)) ||
          (opener.style == StringStyle::kPowershell && c == '$')) {
        break;
      }
      if (opener.bytes && static_cast<unsigned char>(c) >= 0x80) {
        Fail(run, "a bytes literal holds ASCII characters only");
      }
      ++run;
    }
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
      if (IsIdentifierChar(next) || next == '{' || next == '(') {
        Fail(pos, "not a constant: $ in a double-quoted string inserts a variable");
      }
      sink.Byte('$');
      ++pos;
      continue;
    }
    if (!Escape(text, pos, final, sink)) return false;
  }
}

bool ExpressionReader::Escape(std::string_view text, std::size_t& pos, bool final, TextSink& sink) {
  const StringOpener& opener = *string_;
  const StringStyle style = opener.style;
  const std::size_t start = pos;
  if (pos + 1 >= text.size()) {
    if (!final) return false;
    Fail(pos, "the string literal is not closed");
  }
  const char e = text[pos + 1];
  // Reads up to `most` digits of `base` after position `from`; false when the
  // piece ended while more digits could still come.
  auto digits = [&](std::size_t from, int base, std::size_t least, std::size_t most,
                    std::uint32_t* value) -> std::size_t {
    std::size_t i = from;
    std::uint64_t v = 0;
    while (i < text.size() && i - from < most) {
      const int d = HexValue(text[i]);
      if (d < 0 || d >= base) break;
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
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
    sink.CodePoint(value, base_ + start);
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
    if (style == StringStyle::kC) {
      // C's \x takes every hex digit that follows; C#'s up to four.
      const bool csharp = id_ == NotationId::kCsharp;
      end = digits(pos + 2, 16, 1, csharp ? 4 : 64, &value);
      if (end == std::string_view::npos) return false;
      if (csharp) {
        sink.Utf16(value, base_ + start);
      } else {
        if (value > 0xFF)
          Fail(start, "\\x" + std::string(text.substr(pos + 2, end - pos - 2)) +
                          " is out of range for a byte");
        sink.Byte(static_cast<unsigned char>(value));
      }
    } else {
      end = digits(pos + 2, 16, 2, 2, &value);
      if (end == std::string_view::npos) return false;
      if (opener.bytes || id_ == NotationId::kC) {
        sink.Byte(static_cast<unsigned char>(value));
      } else if (style == StringStyle::kJs) {
        sink.Utf16(value, base_ + start);
      } else {
        sink.CodePoint(value, base_ + start);
      }
    }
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
    if (e == 'u' && (style == StringStyle::kJs || id_ == NotationId::kCsharp)) {
      sink.Utf16(value, base_ + start);
    } else {
      sink.CodePoint(value, base_ + start);
    }
    pos = end;
    return true;
  }
  if (e >= '0' && e <= '7' && style != StringStyle::kJs &&
      !(id_ == NotationId::kCsharp && e != '0')) {
    end = digits(pos + 1, 8, 1, id_ == NotationId::kCsharp ? 1 : 3, &value);
    if (end == std::string_view::npos) return false;
    if (opener.bytes || id_ == NotationId::kC) {
      if (value > 0xFF) Fail(start, "the octal escape is out of range for a byte");
      sink.Byte(static_cast<unsigned char>(value));
    } else {
      sink.CodePoint(value, base_ + start);
    }
    pos = end;
    return true;
  }
  if (style == StringStyle::kJs && e == '0') {
    if (pos + 2 >= text.size() && !final) return false;
    if (pos + 2 < text.size() && IsDigit(text[pos + 2])) Fail(start, "a legacy octal escape");
    sink.Byte(0);
    pos += 2;
    return true;
  }
  if (style == StringStyle::kPython && e == 'N') Fail(start, "\\N{...} names are not read");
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

bool ExpressionReader::Html(std::string_view text, std::size_t& pos, bool final, TextSink& sink) {
  struct Entity {
    std::string_view name;
    char text;
  };
  static constexpr Entity kEntities[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    const std::size_t run_end = amp == std::string_view::npos ? text.size() : amp;
    if (mode_ == ReadMode::kScan && run_end > pos) return true;
    sink.Bytes(text.substr(pos, run_end - pos));
    pos = run_end;
    if (pos >= text.size()) break;
    // An entity: &#97; &#x61; &amp;
    std::size_t semicolon = pos + 1;
    while (semicolon < text.size() && semicolon - pos < 12 && text[semicolon] != ';' &&
           text[semicolon] != '&')
      ++semicolon;
    if (semicolon >= text.size() && !final) return false;
    if (semicolon >= text.size() || text[semicolon] != ';') {
      if (mode_ == ReadMode::kScan) return true;
      Fail(pos, "an & that starts no entity (write &amp;)");
    }
    if (pos + 1 < text.size() && text[pos + 1] == '#') {
      const bool hex = pos + 2 < text.size() && Lower(text[pos + 2]) == 'x';
      const std::size_t from = pos + (hex ? 3 : 2);
      std::uint64_t value = 0;
      if (from == semicolon) Fail(pos, "an entity without digits");
      for (std::size_t i = from; i < semicolon; ++i) {
        const int d = HexValue(text[i]);
        if (d < 0 || d >= (hex ? 16 : 10)) Fail(pos, "not a number in the entity");
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
      }
      if (value > 0x10FFFF) Fail(pos, "the entity is beyond U+10FFFF");
      sink.CodePoint(static_cast<std::uint32_t>(value), base_ + pos);
      ++codes_;
    } else {
      bool known = false;
      if (mode_ == ReadMode::kWhole) {
        for (const Entity& entity : kEntities) {
          if (text.substr(pos + 1, semicolon - pos) == entity.name) {
            sink.Byte(static_cast<unsigned char>(entity.text));
            known = true;
          }
        }
      }
      if (!known) {
        if (mode_ == ReadMode::kScan) return true;
        Fail(pos,
             "an entity that is not read: " + std::string(text.substr(pos, semicolon + 1 - pos)));
      }
    }
    pos = semicolon + 1;
    term_end_ = pos;
  }
  return final || mode_ == ReadMode::kScan ? true : false;
}

bool ExpressionReader::Hex(std::string_view text, std::size_t& pos, bool final, TextSink& sink) {
  // Pairs of hex digits; blanks, commas, colons and 0x or \x before a pair may separate them.
  while (pos < text.size()) {
    const char c = text[pos];
    const int d = HexValue(c);
    // A 0 that may begin 0x waits for the byte after it.
    if (hex_digits_ == 0 && c == '0' && pos + 1 >= text.size() && !final) return false;
    if (d >= 0 &&
        !(hex_digits_ == 0 && c == '0' && pos + 1 < text.size() && Lower(text[pos + 1]) == 'x')) {
      hex_value_ = hex_value_ * 16 + static_cast<unsigned>(d);
      if (++hex_digits_ == 2) {
        sink.Byte(static_cast<unsigned char>(hex_value_));
        ++codes_;
        hex_digits_ = 0;
        hex_value_ = 0;
      }
      ++pos;
      continue;
    }
    if (hex_digits_ != 0) Fail(pos, "a hex byte needs two digits");
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':') {
      ++pos;
      continue;
    }
    if ((c == '0' || c == '\\') && pos + 1 < text.size() && Lower(text[pos + 1]) == 'x') {
      pos += 2;
      continue;
    }
    if ((c == '0' || c == '\\') && pos + 1 >= text.size() && !final) return false;
    Fail(pos, std::string("not a hex digit: '") + c + "'");
  }
  if (!final) return false;
  if (hex_digits_ != 0) Fail(pos - 1, "a hex byte needs two digits");
  return true;
}

}  // namespace glyphmill::notations
