#pragma once
// The numeric field reader as a byte-at-a-time state machine, so that a field
// can be read from a contiguous buffer (ReadNumber) or from a stream with
// removed characters and chunk boundaries anywhere in it (CodeDecoder).

#include <cstdint>

#include "glyphmill/real.h"

namespace glyphmill::detail {

class FieldReader {
 public:
  // Takes the next byte of the field.
  void Feed(unsigned char byte) noexcept;
  // True once no further byte can change the value.
  bool Done() const noexcept { return phase_ == Phase::kDone; }
  // True while only blanks (space, tab, line feed) have been fed.
  bool AtStart() const noexcept { return phase_ == Phase::kBlanks; }
  // The value of the field read so far.
  Real Value() const noexcept;
  // True once digits have been read ("0" and "&H0" too; "-", "." and "&H"
  // not): a field without them has the value 0 because it holds no number.
  bool HasNumber() const noexcept {
    return kind_ == Kind::kDecimal ? saw_digit_ : prefixed_digits_;
  }
  // Once Done: true when the byte that finished the reading is part of the
  // number, the last byte of a "%", "&&" or "???" suffix; any other byte
  // that finishes it only ends the number.
  bool TookEndingByte() const noexcept {
    return Done() && (suffix_ == Suffix::kPercent || suffix_ == Suffix::kDoubleAmpersand ||
                      question_marks_ == 3);
  }
  // Back to the start of a new field.
  void Reset() noexcept { *this = FieldReader{}; }

 private:
  enum class Phase : std::uint8_t {
    kBlanks,          // passing over leading blanks
    kBody,            // decimal digits and the first point
    kExponentLetter,  // right after E, e, D or d
    kExponentSign,    // right after the exponent's sign
    kExponentDigits,
    kBase,  // right after the ampersand
    kPrefixedDigits,
    kSuffixAmpersand,  // after "&" that follows prefixed digits
    kSuffixQuestion,   // after one or more "?"
    kDone,
  };
  enum class Kind : std::uint8_t { kNone, kDecimal, kPrefixed };
  enum class Suffix : std::uint8_t { kNone, kPercent, kAmpersand, kDoubleAmpersand, kQuestion };

  void FeedBody(unsigned char byte) noexcept;
  void FeedPrefixedDigit(unsigned char byte) noexcept;
  Real DecimalValue() const noexcept;
  Real PrefixedValue() const noexcept;

  Phase phase_ = Phase::kBlanks;
  Kind kind_ = Kind::kNone;

  // Decimal reading.
  bool negative_ = false;
  bool saw_digit_ = false;
  bool saw_point_ = false;
  bool exponent_negative_ = false;
  std::uint64_t mantissa_ = 0;            // first 18 significant digits
  std::uint64_t significant_digits_ = 0;  // n, all of them
  std::uint64_t significant_before_point_ = 0;
  std::uint64_t zeros_after_point_ = 0;  // between the point and the first significant digit
  std::int32_t exponent_ = 0;            // X, magnitude held at 9999

  // Prefixed reading.
  std::uint8_t base_ = 8;
  std::uint8_t question_marks_ = 0;
  Suffix suffix_ = Suffix::kNone;
  bool leading_zero_ = false;
  bool prefixed_digits_ = false;
  bool too_many_bits_ = false;
  std::uint64_t prefixed_value_ = 0;
};

}  // namespace glyphmill::detail
