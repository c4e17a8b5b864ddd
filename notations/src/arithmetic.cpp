#include "arithmetic.h"

#include <string>

#include "read_failure.h"
#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

// JavaScript numbers are exact integers up to 2^53.
constexpr std::int64_t kJsExact = std::int64_t{1} << 53;
// How deep parentheses, unary operators and right-associative powers may
// nest: far more than any code needs, and little of the stack.
constexpr int kMaxDepth = 200;

class Evaluator {
 public:
  Evaluator(const Language& language, std::string_view text, std::size_t pos, std::size_t end)
      : language_(language), text_(text.substr(0, end)), pos_(pos) {}

  std::int64_t Expression(int min_precedence) {
    const DepthGuard guard(*this);
    std::int64_t left = Prefix();
    for (;;) {
      pos_ = SkipBlanks(language_, text_, pos_);
      const Operator* op = Match(language_.binary);
      if (op == nullptr || op->precedence < min_precedence) return left;
      const std::size_t at = pos_;
      pos_ += op->token.size();
      const std::int64_t right = Expression(op->right ? op->precedence : op->precedence + 1);
      left = Apply(op->op, left, right, at);
    }
  }

  std::int64_t Prefix() {
    pos_ = SkipBlanks(language_, text_, pos_);
    if (const Operator* op = Match(language_.unary)) {
      const DepthGuard guard(*this);
      const std::size_t at = pos_;
      pos_ += op->token.size();
      return Apply(op->op, Expression(op->precedence), 0, at);
    }
    return Primary();
  }

  std::int64_t Primary() {
    pos_ = SkipBlanks(language_, text_, pos_);
    if (pos_ >= text_.size()) Fail(pos_, "a number is missing");
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      const std::int64_t value = Expression(0);
      pos_ = SkipBlanks(language_, text_, pos_);
      if (pos_ >= text_.size() || text_[pos_] != ')') Fail(pos_, "a ) is missing");
      ++pos_;
      return value;
    }
    if (IsDigit(c) || (c == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1])) ||
        (language_.vb_prefixes && c == '&')) {
      return Number();
    }
    if (language_.char_constants && c == '\'') return CharConstant();
    if (IsIdentifierChar(c)) {
      std::size_t end = pos_;
      while (end < text_.size() && (IsIdentifierChar(text_[end]) || text_[end] == '.')) ++end;
      const std::string name(text_.substr(pos_, end - pos_));
      const std::size_t after = SkipBlanks(language_, text_, end);
      if (after < text_.size() && text_[after] == '(') {
        Fail(pos_, "\"" + name + "(...)\" is a call: only constant codes can be read");
      }
      Fail(pos_, "\"" + name + "\" is a variable: only constant codes can be read");
    }
    Fail(pos_, std::string("not a number: '") + c + "'");
  }

  std::size_t Position() const { return pos_; }

  [[noreturn]] static void Fail(std::size_t pos, std::string message) {
    throw ReadFailure{pos, std::move(message)};
  }

 private:
  // Counts one level of nesting for as long as it lives.
  class DepthGuard {
   public:
    explicit DepthGuard(Evaluator& evaluator) : evaluator_(evaluator) {
      if (++evaluator_.depth_ > kMaxDepth) {
        Fail(evaluator_.pos_, "nested more than " + std::to_string(kMaxDepth) + " levels deep");
      }
    }
    ~DepthGuard() { --evaluator_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Evaluator& evaluator_;
  };

  const Operator* Match(std::span<const Operator> ops) const {
    const Operator* best = nullptr;
    for (const Operator& op : ops) {
      if (!StartsWith(text_, pos_, op.token, language_.ignore_case)) continue;
      const char last = op.token.back();
      const std::size_t after = pos_ + op.token.size();
      if (IsIdentifierChar(last) && after < text_.size() && IsIdentifierChar(text_[after])) {
        continue;  // "Mod" in "Modulo"
      }
      if (best == nullptr || op.token.size() > best->token.size()) best = &op;
    }
    return best;
  }

  std::int64_t Digits(int base, std::size_t start) {
    std::int64_t value = 0;
    std::size_t count = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (language_.underscores && c == '_' && count > 0) {
        ++pos_;
        continue;
      }
      const int digit = HexValue(c);
      if (digit < 0 || digit >= base) break;
      if (__builtin_mul_overflow(value, base, &value) ||
          __builtin_add_overflow(value, digit, &value)) {
        Fail(start, "the number is too large");
      }
      ++pos_;
      ++count;
    }
    if (count == 0) Fail(start, "a number without digits");
    return value;
  }

  std::int64_t Number() {
    const std::size_t start = pos_;
    std::int64_t value = 0;
    const char next = pos_ + 1 < text_.size() ? Lower(text_[pos_ + 1]) : '\0';
    if (text_[pos_] == '&') {
      const int base = next == 'h' ? 16 : next == 'o' ? 8 : next == 'b' ? 2 : 0;
      if (base == 0) Fail(pos_, "not a number: '&'");
      pos_ += 2;
      value = Digits(base, start);
      // Without a type letter, a hex or octal number of up to 16 bits is an
      // Integer: &HFFFF is -1.
      const bool typed = pos_ < text_.size() && text_[pos_] == '&';
      if (!typed && value >= 0x8000 && value <= 0xFFFF) value -= 0x10000;
    } else if (text_[pos_] == '0' && language_.c_prefixes && (next == 'x' || next == 'b')) {
      pos_ += 2;
      value = Digits(next == 'x' ? 16 : 2, start);
    } else if (text_[pos_] == '0' && language_.python_octal && next == 'o') {
      pos_ += 2;
      value = Digits(8, start);
    } else if (text_[pos_] == '0' && language_.leading_zero_octal && IsDigit(next)) {
      ++pos_;
      value = Digits(8, start);
    } else {
      if (text_[pos_] != '.') value = Digits(10, start);
      if (value != 0 && text_[start] == '0' && language_.leading_zero_refused) {
        Fail(start, "Python does not allow a leading zero");
      }
      Fraction(start);
    }
    std::size_t letters = 0;
    while (pos_ < text_.size() && letters < 3 &&
           language_.suffixes.find(text_[pos_]) != std::string_view::npos) {
      ++pos_;
      ++letters;
    }
    if (letters > 0 && text_[pos_ - 1] == '^' && pos_ < text_.size() &&
        (IsIdentifierChar(text_[pos_]) || text_[pos_] == '(')) {
      // 64-bit VBA's LongLong type character: 2^6 is the number 2^ and then a 6.
      std::size_t operand_end = pos_;
      while (operand_end < text_.size() && IsIdentifierChar(text_[operand_end])) ++operand_end;
      const std::string digits(text_.substr(start, pos_ - 1 - start));
      Fail(start, digits + "^ reads as a typed number in VBA; write " + digits + " ^ " +
                      std::string(text_.substr(pos_, operand_end - pos_)));
    }
    if (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) {
      Fail(start, "not a number: letters after the digits");
    }
    return value;
  }

  // A fraction or exponent after decimal digits: whole values only.
  void Fraction(std::size_t start) {
    const bool point = pos_ < text_.size() && text_[pos_] == '.';
    const bool exponent =
        pos_ < text_.size() && Lower(text_[pos_]) == 'e' && pos_ + 1 < text_.size() &&
        (IsDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '+' || text_[pos_ + 1] == '-');
    if (!point && !exponent) return;
    if (!language_.fractions) Fail(start, "a float is not a character code");
    if (point) {
      ++pos_;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) {
        if (text_[pos_] != '0') Fail(start, "not a whole number");
        ++pos_;
      }
    }
    if (pos_ < text_.size() && Lower(text_[pos_]) == 'e') {
      Fail(start, "a number with an exponent is not read");
    }
  }

  std::int64_t CharConstant() {
    const std::size_t start = pos_;
    ++pos_;
    if (pos_ >= text_.size()) Fail(start, "an unfinished character constant");
    std::int64_t value = static_cast<unsigned char>(text_[pos_]);
    if (text_[pos_] == '\\') {
      ++pos_;
      if (pos_ >= text_.size()) Fail(start, "an unfinished character constant");
      const char e = text_[pos_];
      static constexpr std::string_view kFrom = "ntrabfv0\\'\"?";
      static constexpr std::string_view kTo = "\n\t\r\a\b\f\v\0\\'\"?";
      if (e == 'x') {
        ++pos_;
        value = Digits(16, start);
        --pos_;
      } else if (e >= '0' && e <= '7') {
        value = 0;
        for (int i = 0; i < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7';
             ++i) {
          value = value * 8 + (text_[pos_++] - '0');
        }
        --pos_;
      } else if (const std::size_t k = kFrom.find(e); k != std::string_view::npos) {
        value = static_cast<unsigned char>(kTo[k]);
      } else {
        Fail(pos_, "an escape that is not read");
      }
    } else if (value >= 0x80) {
      Fail(start, "a character constant beyond ASCII");
    }
    ++pos_;
    if (pos_ >= text_.size() || text_[pos_] != '\'')
      Fail(start, "an unfinished character constant");
    ++pos_;
    return value;
  }

  std::int64_t Checked(bool overflow, std::int64_t value, std::size_t at) const {
    if (overflow || (language_.js_bitwise && (value > kJsExact || value < -kJsExact))) {
      Fail(at, "the value is too large");
    }
    return value;
  }

  static std::int32_t Int32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  std::int64_t Apply(Op op, std::int64_t a, std::int64_t b, std::size_t at) {
    // A rounded quotient stands only as the whole value (see kDivExact).
    if (inexact_at_ != std::string_view::npos) {
      Fail(inexact_at_, "the quotient is not a whole number, and is used further");
    }
    std::int64_t r = 0;
    const bool js = language_.js_bitwise;
    switch (op) {
      case Op::kAdd: {
        const bool overflow = __builtin_add_overflow(a, b, &r);
        return Checked(overflow, r, at);
      }
      case Op::kSub: {
        const bool overflow = __builtin_sub_overflow(a, b, &r);
        return Checked(overflow, r, at);
      }
      case Op::kMul: {
        const bool overflow = __builtin_mul_overflow(a, b, &r);
        return Checked(overflow, r, at);
      }
      case Op::kDivFloat:
        Fail(at, "/ gives a float, which is not a character code");
      case Op::kDivExact:
      case Op::kDivTrunc:
      case Op::kDivFloor:
      case Op::kModTrunc:
      case Op::kModFloor: {
        if (b == 0) Fail(at, "division by zero");
        if (a == INT64_MIN && b == -1) Fail(at, "the value is too large");
        const std::int64_t q = a / b;
        const std::int64_t m = a % b;
        if (op == Op::kDivExact && m != 0) {
          if (!language_.quotient_rounds) Fail(at, "the quotient is not a whole number");
          // VB's / gives a Double, which Chr takes as CLng does: rounded
          // half to even (233 / 2 is 116, 235 / 2 is 118). Read exactly only
          // as the whole argument.
          inexact_at_ = at;
          const std::int64_t sign = (a < 0) != (b < 0) ? -1 : 1;
          const std::uint64_t twice = 2 * static_cast<std::uint64_t>(m < 0 ? -m : m);
          const std::uint64_t divisor = static_cast<std::uint64_t>(b < 0 ? -b : b);
          if (twice > divisor || (twice == divisor && q % 2 != 0)) return q + sign;
          return q;
        }
        const bool floor_step = m != 0 && ((m < 0) != (b < 0));
        if (op == Op::kDivFloor) return floor_step ? q - 1 : q;
        if (op == Op::kModFloor) return floor_step ? m + b : m;
        if (op == Op::kModTrunc) return m;
        return q;
      }
      case Op::kPow: {
        // 0, 1 and -1 keep their size at any power; any other base
        // overflows within 63 steps.
        if (b < 0 && language_.negative_power_is_float) {
          Fail(at, "** with a negative power gives a float, which is not a character code");
        }
        if (a == 1) return 1;
        if (a == -1) return b % 2 == 0 ? 1 : -1;
        if (b < 0) Fail(at, "a negative power is not a whole number");
        if (a == 0) return b == 0 ? 1 : 0;
        std::int64_t result = 1;
        for (std::int64_t i = 0; i < b; ++i) {
          if (__builtin_mul_overflow(result, a, &result)) Fail(at, "the value is too large");
        }
        return Checked(false, result, at);
      }
      case Op::kAnd:
        return js ? Int32(a) & Int32(b) : a & b;
      case Op::kOr:
        return js ? Int32(a) | Int32(b) : a | b;
      case Op::kXor:
        return js ? Int32(a) ^ Int32(b) : a ^ b;
      case Op::kShl:
      case Op::kShr:
      case Op::kShrUnsigned: {
        if (js) {
          const auto count = static_cast<unsigned>(b) & 31;
          if (op == Op::kShl) return Int32(static_cast<std::uint32_t>(Int32(a)) << count);
          if (op == Op::kShr) return Int32(a) >> count;
          return static_cast<std::uint32_t>(Int32(a)) >> count;
        }
        if (b < 0 || b > 62) Fail(at, "a shift by this count is not read");
        if (op == Op::kShr) return a >> b;
        if (a < 0 || a > (INT64_MAX >> b)) Fail(at, "the value is too large");
        return a << b;
      }
      case Op::kNegate: {
        const bool overflow = __builtin_sub_overflow(std::int64_t{0}, a, &r);
        return Checked(overflow, r, at);
      }
      case Op::kPlus:
        return a;
      case Op::kComplement:
        return js ? ~Int32(a) : ~a;
      case Op::kLogicalNot:
        return a == 0 ? 1 : 0;
    }
    return 0;
  }

  const Language& language_;
  std::string_view text_;
  std::size_t pos_;
  std::size_t inexact_at_ = std::string_view::npos;  // of a rounded quotient
  int depth_ = 0;
};

}  // namespace

std::size_t CommentEnd(const Language& language, std::string_view text, std::size_t pos) {
  const std::string_view line = language.line_comment;
  if (!line.empty() && StartsWith(text, pos, line, false)) {
    const std::size_t end = text.find('\n', pos + line.size());
    return end == std::string_view::npos ? text.size() : end;
  }
  const std::string_view open = language.block_comment[0];
  if (!open.empty() && StartsWith(text, pos, open, false)) {
    const std::string_view close = language.block_comment[1];
    const std::size_t end = text.find(close, pos + open.size());
    return end == std::string_view::npos ? text.size() : end + close.size();
  }
  return std::string_view::npos;
}

bool MayOpenComment(const Language& language, std::string_view rest) {
  const std::string_view line = language.line_comment;
  const std::string_view open = language.block_comment[0];
  return !rest.empty() && ((rest.size() < line.size() && line.substr(0, rest.size()) == rest) ||
                           (rest.size() < open.size() && open.substr(0, rest.size()) == rest));
}

std::size_t SkipBlanks(const Language& language, std::string_view text, std::size_t pos) {
  const std::string_view cont = language.continuation;
  while (pos < text.size()) {
    const char c = text[pos];
    if (const std::size_t end = CommentEnd(language, text, pos); end != std::string_view::npos) {
      pos = end;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // VB's " _" continuation: a blank, an underscore, the line's end.
      if (cont == " _" && pos + 1 < text.size() && text[pos + 1] == '_') {
        std::size_t after = pos + 2;
        if (after < text.size() && text[after] == '\r') ++after;
        if (after < text.size() && text[after] == '\n') {
          pos = after + 1;
          continue;
        }
      }
      ++pos;
      continue;
    }
    if (!cont.empty() && cont != " _" && c == cont[0]) {
      std::size_t after = pos + 1;
      if (after < text.size() && text[after] == '\r') ++after;
      if (after < text.size() && text[after] == '\n') {
        pos = after + 1;
        continue;
      }
    }
    break;
  }
  return pos;
}

std::int64_t EvaluateConstant(const Language& language, std::string_view text, std::size_t begin,
                              std::size_t end) {
  Evaluator evaluator(language, text, begin, end);
  const std::int64_t value = evaluator.Expression(0);
  const std::size_t after = SkipBlanks(language, text.substr(0, end), evaluator.Position());
  if (after < end) Evaluator::Fail(after, "not an operator of this language");
  return value;
}

std::int64_t EvaluateOperand(const Language& language, std::string_view text, std::size_t begin,
                             std::size_t* end) {
  Evaluator evaluator(language, text, begin, text.size());
  const std::int64_t value = evaluator.Prefix();
  *end = evaluator.Position();
  return value;
}

}  // namespace glyphmill::notations
