/*
 * A number is taken in one byte at a time by a state machine, and its value is computed only on
 * request. Feed skips leading blanks, lets the first other byte choose between a decimal and an
 * ampersand-prefixed number, and gathers digits, exponent and suffix as integers and flags. Value
 * turns these into a Real, so rounding happens there alone. The first byte that does not fit ends
 * the number, and what came before it still counts.
 */
#include "glyphmill/detail/field_reader.h"

#include <algorithm>

#include "power_of_ten.h"

namespace glyphmill::detail {
namespace {

constexpr std::uint64_t kMantissaDigits = 18;
constexpr std::int32_t kExponentLimit = 9999;
// Where the value is 0.ddd * 10^T, a T of 4933 or more counts as overflow and one of -4933 or less
// as zero.
constexpr std::int64_t kOverflowPower = 4933;
// 2^127, held as a single-precision constant.
constexpr float kOverflowValue = 170141183460469231731687303715884105728.0F;

bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

bool IsExponentLetter(unsigned char byte) {
  return byte == 'E' || byte == 'e' || byte == 'D' || byte == 'd';
}

// The value of a digit of a prefixed number, 36 for anything else.
unsigned DigitValue(unsigned char byte) {
  if (IsDigit(byte)) return byte - '0';
  if (byte >= 'A' && byte <= 'Z') return byte - 'A' + 10U;
  if (byte >= 'a' && byte <= 'z') return byte - 'a' + 10U;
  return 36;
}

// The base that a base letter selects, 0 for any other byte.
std::uint8_t BaseOfLetter(unsigned char byte) {
  switch (byte) {
    case 'B':
    case 'b':
      return 2;
    case 'H':
    case 'h':
      return 16;
    case 'O':
    case 'o':
    case 'Q':
    case 'q':
      return 8;
    default:
      return 0;
  }
}

}  // namespace

void FieldReader::Feed(unsigned char byte) noexcept {
  switch (phase_) {
    case Phase::kBlanks:
      if (byte == ' ' || byte == '\t' || byte == '\n') return;
      if (byte == '&') {
        kind_ = Kind::kPrefixed;
        phase_ = Phase::kBase;
        return;
      }
      kind_ = Kind::kDecimal;
      phase_ = Phase::kBody;
      if (byte == '+' || byte == '-') {
        negative_ = byte == '-';
        return;
      }
      FeedBody(byte);
      return;
    case Phase::kBody:
      FeedBody(byte);
      return;
    // A sign counts only straight after the letter; once past it, a sign ends the field like any
    // other non-digit.
    case Phase::kExponentLetter:
      if (byte == '+' || byte == '-') {
        exponent_negative_ = byte == '-';
        phase_ = Phase::kExponentSign;
        return;
      }
      [[fallthrough]];
    case Phase::kExponentSign:
    case Phase::kExponentDigits:
      if (!IsDigit(byte)) {
        phase_ = Phase::kDone;
        return;
      }
      phase_ = Phase::kExponentDigits;
      exponent_ = exponent_ * 10 + (byte - '0');
      // Clamping after each digit keeps a long exponent from overflowing the integer.
      if (exponent_ > kExponentLimit) exponent_ = kExponentLimit;
      return;
    case Phase::kBase:
      phase_ = Phase::kPrefixedDigits;
      if (std::uint8_t base = BaseOfLetter(byte); base != 0) {
        base_ = base;
        return;
      }
      FeedPrefixedDigit(byte);
      return;
    case Phase::kPrefixedDigits:
      FeedPrefixedDigit(byte);
      return;
    case Phase::kSuffixAmpersand:
      if (byte == '&') suffix_ = Suffix::kDoubleAmpersand;
      phase_ = Phase::kDone;
      return;
    case Phase::kSuffixQuestion:
      // One to three question marks read alike; the third ends the field.
      if (byte == '?' && ++question_marks_ < 3) return;
      phase_ = Phase::kDone;
      return;
    case Phase::kDone:
      return;
  }
}

void FieldReader::FeedBody(unsigned char byte) noexcept {
  if (IsDigit(byte)) {
    saw_digit_ = true;
    const unsigned digit = byte - '0';
    // Leading zeros are not significant, but those after the point move it: 0.05 leaves one such
    // zero and mantissa 5.
    if (digit == 0 && significant_digits_ == 0) {
      if (saw_point_) ++zeros_after_point_;
      return;
    }
    ++significant_digits_;
    // Digits past the eighteenth are dropped so that the mantissa fits 64 bits, yet they are still
    // counted, which keeps the magnitude right.
    if (significant_digits_ <= kMantissaDigits) mantissa_ = mantissa_ * 10 + digit;
    if (!saw_point_) ++significant_before_point_;
    return;
  }
  if (byte == '.' && !saw_point_) {
    saw_point_ = true;
    return;
  }
  phase_ = (saw_digit_ && IsExponentLetter(byte)) ? Phase::kExponentLetter : Phase::kDone;
}

void FieldReader::FeedPrefixedDigit(unsigned char byte) noexcept {
  const unsigned digit = DigitValue(byte);
  if (digit < base_) {
    if (!prefixed_digits_) leading_zero_ = byte == '0';
    prefixed_digits_ = true;
    // Tests before multiplying whether the new value would pass 64 bits; the flag stays set, and
    // PrefixedValue then gives 0 whatever the wrapped value.
    if (prefixed_value_ > (UINT64_MAX - digit) / base_) too_many_bits_ = true;
    prefixed_value_ = prefixed_value_ * base_ + digit;
    return;
  }
  phase_ = Phase::kDone;
  if (!prefixed_digits_) return;
  if (byte == '%') {
    suffix_ = Suffix::kPercent;
  } else if (byte == '&') {
    suffix_ = Suffix::kAmpersand;
    phase_ = Phase::kSuffixAmpersand;
  } else if (byte == '?') {
    suffix_ = Suffix::kQuestion;
    question_marks_ = 1;
    phase_ = Phase::kSuffixQuestion;
  }
}

Real FieldReader::Value() const noexcept {
  switch (kind_) {
    case Kind::kDecimal:
      return DecimalValue();
    case Kind::kPrefixed:
      return PrefixedValue();
    case Kind::kNone:
      break;
  }
  return Real(0);
}

// For 12.5 the mantissa is 125, position 2 and k = 2 - 3 = -1, giving 125 / 10; for 0.05 position
// is -1 and k is -2.
Real FieldReader::DecimalValue() const noexcept {
  if (!saw_digit_ || significant_digits_ == 0) return Real(0);

  const std::int64_t n = static_cast<std::int64_t>(significant_digits_);
  std::int64_t position = n;  // P
  if (saw_point_) {
    position = significant_before_point_ > 0 ? static_cast<std::int64_t>(significant_before_point_)
                                             : -static_cast<std::int64_t>(zeros_after_point_);
  }
  const std::int64_t power = position + (exponent_negative_ ? -exponent_ : exponent_);  // T
  if (power <= -kOverflowPower) return Real(0);

  Real value;
  if (power >= kOverflowPower) {
    value = static_cast<Real>(kOverflowValue);
  } else {
    const std::int64_t used = std::min(n, static_cast<std::int64_t>(kMantissaDigits));
    // The two cutoffs on power keep k between -4950 and 4931, within the precondition of
    // ScaleByPowerOfTen.
    const std::int64_t k = power - used;
    value = detail::ScaleByPowerOfTen<Real>(mantissa_, k);
  }
  return negative_ ? -value : value;
}

// Without a leading zero or suffix, the digits are a signed pattern of the narrowest of 16, 32 or
// 64 bits that holds them: &HFFFF is -1, but &HFFFF& and &H0FFFF are 65535. From 65536 up a single
// & changes nothing, so &HFFFFFFFF& is -1, while && gives 4294967295.
Real FieldReader::PrefixedValue() const noexcept {
  if (!prefixed_digits_ || too_many_bits_) return Real(0);
  const std::uint64_t v = prefixed_value_;
  constexpr std::uint64_t k2To63 = std::uint64_t{1} << 63;
  if (suffix_ == Suffix::kQuestion) return v < k2To63 ? static_cast<Real>(v) : Real(0);
  if (leading_zero_ || v >= (std::uint64_t{1} << 32)) {
    return static_cast<Real>(static_cast<std::int64_t>(v));
  }
  if (suffix_ == Suffix::kDoubleAmpersand) return static_cast<Real>(v);
  if (v >= (std::uint64_t{1} << 16)) {
    return static_cast<Real>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
  }
  if (suffix_ == Suffix::kAmpersand) return static_cast<Real>(v);
  return static_cast<Real>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
}

}  // namespace glyphmill::detail
