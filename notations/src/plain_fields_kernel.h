#pragma once
// The vector kernel of ReadPlainFields, written once over a type of vector
// operations: the SSE2 one (16-byte blocks) in plain_fields.cpp, the AVX2
// one (32-byte blocks) in x86/plain_fields_avx2.cpp. A file that includes
// this defines GLYPHMILL_PLAIN_FIELDS_TARGET first as the target attribute
// its operations need (nothing for SSE2), so that they inline into the
// kernel; every function defined here is a template over those operations,
// so the levels' code never mixes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "plain_fields.h"

#if defined(__SSE2__)
#define GLYPHMILL_PLAIN_FIELDS_VECTORS 1
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GLYPHMILL_PLAIN_FIELDS_AVX2 1
#endif
#endif

#if defined(GLYPHMILL_PLAIN_FIELDS_VECTORS)

#if !defined(GLYPHMILL_PLAIN_FIELDS_TARGET)
#error "define GLYPHMILL_PLAIN_FIELDS_TARGET before including plain_fields_kernel.h"
#endif

namespace glyphmill::notations::plain_fields {

inline constexpr std::size_t kWindow = 64;

// What a window of 64 bytes at a field holds, bit i for byte i: its digits,
// its bytes equal to the separator's first three, and each byte's value as
// the last digit of a field of up to three digits, with whether that is
// above the highest code.
struct WindowScan {
  std::uint64_t digits = 0;
  std::uint64_t zeros = 0;
  std::uint64_t closes = 0;
  std::uint64_t seconds = 0;
  std::uint64_t thirds = 0;
  std::uint64_t too_high = 0;
  alignas(32) unsigned char values[kWindow];
};

struct ScanBytes {
  char close;
  char second;
  char third;
  unsigned highest;
  // Every byte of the separator is below '0', so that a saturating
  // subtraction alone gives it the value 0 (before a field's digits, and
  // as a byte whose tenfold must not carry into the next).
  bool low_tail;
};

// Scans windows Ops::kBytes bytes at a time. `Ops` has a vector type Vec
// and, on its bytes (16-bit lanes for Mullo16 and Set1x16): Load, Store
// (aligned), Set1, Set1x16, Add, Sub, Adds and Subs (unsigned saturating),
// Min and Max (unsigned), CmpEq, CmpGt (signed), And, Or, Mullo16, and
// Bits (the mask of the bytes' top bits, shifted left by a block's offset).
// The values are those of the bytes before a field's digits too: they are
// the separator's (two or more), no digits, so they add nothing.
template <class Ops>
struct VectorScanner {
  using Vec = typename Ops::Vec;

  GLYPHMILL_PLAIN_FIELDS_TARGET inline explicit VectorScanner(const ScanBytes& want)
      : close(Ops::Set1(want.close)),
        second(Ops::Set1(want.second)),
        third(Ops::Set1(want.third)),
        limit(Ops::Set1(static_cast<char>(want.highest < 255 ? want.highest + 1 : 255))),
        check_limit(want.highest < 255),
        low_tail(want.low_tail) {}

  // A byte's value as a digit, and 0 for a byte that is none; `digit` marks
  // the digits.
  GLYPHMILL_PLAIN_FIELDS_TARGET static inline Vec DigitValues(Vec bytes, Vec* digit) {
    const Vec value = Ops::Sub(bytes, Ops::Set1('0'));
    *digit = Ops::CmpEq(Ops::Min(value, Ops::Set1(9)), value);
    return Ops::And(value, *digit);
  }

  GLYPHMILL_PLAIN_FIELDS_TARGET static inline Vec BelowDigitValues(Vec bytes, bool low_tail) {
    if (low_tail) return Ops::Subs(bytes, Ops::Set1('0'));
    Vec unused;
    return DigitValues(bytes, &unused);
  }

  // `kSeparator`: also the masks of the separator's second and third bytes.
  template <bool kSeparator>
  GLYPHMILL_PLAIN_FIELDS_TARGET inline void Window(const unsigned char* p, WindowScan& scan) const {
    for (unsigned block = 0; block < kWindow; block += Ops::kBytes) {
      const unsigned char* q = p + block;
      Vec is_digit;
      const Vec bytes = Ops::Load(q);
      const Vec ones = DigitValues(bytes, &is_digit);
      const Vec tens = BelowDigitValues(Ops::Load(q - 1), low_tail);
      const Vec hundreds = BelowDigitValues(Ops::Load(q - 2), low_tail);
      // The multiplication is of 16-bit lanes, but no product leaves its
      // byte: the hundreds are at most 9, and 26 fives are 130.
      const Vec by_tens = Ops::Add(Ops::Mullo16(hundreds, Ops::Set1x16(10)), tens);
      const Vec half = Ops::Mullo16(Ops::Min(by_tens, Ops::Set1(26)), Ops::Set1x16(5));
      const Vec value = Ops::Adds(Ops::Adds(half, half), ones);
      // Above 255 (where the value saturates), or above the highest code.
      const Vec twenty_five = Ops::Set1(25);
      Vec above =
          Ops::Or(Ops::CmpGt(by_tens, twenty_five),
                  Ops::And(Ops::CmpEq(by_tens, twenty_five), Ops::CmpGt(ones, Ops::Set1(5))));
      if (check_limit) above = Ops::Or(above, Ops::CmpEq(Ops::Max(value, limit), value));
      Ops::Store(scan.values + block, value);
      scan.digits |= Ops::Bits(is_digit, block);
      scan.zeros |= Ops::Bits(Ops::CmpEq(bytes, Ops::Set1('0')), block);
      scan.closes |= Ops::Bits(Ops::CmpEq(bytes, close), block);
      if constexpr (kSeparator) {
        scan.seconds |= Ops::Bits(Ops::CmpEq(bytes, second), block);
        scan.thirds |= Ops::Bits(Ops::CmpEq(bytes, third), block);
      }
      scan.too_high |= Ops::Bits(above, block);
    }
  }

  Vec close;
  Vec second;
  Vec third;
  Vec limit;
  bool check_limit;
  bool low_tail;
};

// Adds to `run` the fields of the window at `p` that end at the bytes of
// `good` (not empty), and writes their codes: with Ops::Pack where the
// operations have it (it writes at `w` the values at the bytes of
// `picked`, in order, returns how many, and may store up to 7 bytes past
// them), else one by one.
template <class Ops>
[[gnu::always_inline]] GLYPHMILL_PLAIN_FIELDS_TARGET inline void Take(const WindowScan& scan,
                                                                      std::size_t p,
                                                                      std::uint64_t good, char* out,
                                                                      FieldRun& run) {
  if constexpr (requires { Ops::Pack(scan, good >> 1, out); }) {
    run.fields += Ops::Pack(scan, good >> 1, out + run.fields);
  } else {
    for (std::uint64_t left = good; left != 0; left &= left - 1) {
      out[run.fields++] = static_cast<char>(scan.values[std::countr_zero(left) - 1]);
    }
  }
  const auto last = static_cast<unsigned>(63 - std::countl_zero(good));
  run.end = p + last;
  const std::uint64_t digits = scan.digits & ((std::uint64_t{1} << last) - 1);
  const std::uint64_t firsts = digits & ~(digits << 1);
  run.last_start = p + static_cast<unsigned>(63 - std::countl_zero(firsts));
}

// Reads windows from `start` on. A separator of at most three bytes is
// checked by the masks; a longer one (") & Chr(", with fewer fields) is
// compared field by field.
template <bool kShort, bool kOneWord, class Ops>
[[gnu::always_inline]] GLYPHMILL_PLAIN_FIELDS_TARGET inline FieldRun ReadFields(
    std::string_view text, std::size_t start, const FieldSeparator& separator,
    const ScanBytes& want, char* out, std::size_t room) {
  FieldRun run;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t between = separator.size;
  const std::uint64_t word_0 = separator.words[0];
  const std::uint64_t word_1 = separator.words[1];
  const std::uint64_t mask_0 = separator.masks[0];
  const std::uint64_t mask_1 = separator.masks[1];
  const VectorScanner<Ops> scanner(want);
  // A window ends at most 22 fields; Pack stores 8 bytes at a time.
  constexpr std::size_t kMostFields = kWindow / 3 + 1 + 8;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  std::size_t p = start;
  while (text.size() - p >= kPlainFieldsMargin + kWindow && room - run.fields >= kMostFields) {
    WindowScan scan;
    scanner.template Window<kShort>(t + p, scan);
    const std::uint64_t digits = scan.digits;
    if ((digits & 1) == 0) break;
    // A field's faults are marked at bytes from its first digit to the
    // byte after its digits, and a fault of the separator after it one
    // byte further, so that the fields before the first fault are whole
    // and right.
    const std::uint64_t firsts = digits & ~(digits << 1);
    const std::uint64_t lasts = digits & ~(digits >> 1);
    const std::uint64_t ends = ~digits & (digits << 1);  // the byte after a field's digits
    std::uint64_t faults = (digits & (digits << 1) & (digits << 2) & (digits << 3)) |
                           (scan.zeros & firsts & (digits >> 1)) | (scan.too_high & lasts) |
                           (ends & ~scan.closes);
    std::size_t next = 0;  // the first digit of the field after the last one read
    if constexpr (kShort) {
      // Fields whose separator lies in the window, and the digit after it
      // where that does too (the next window looks at the others).
      const std::uint64_t within = ends & (kAll >> (between - 1));
      std::uint64_t separated = scan.seconds >> 1;
      if (between > 2) separated &= scan.thirds >> 2;
      separated &= (digits >> between) | ~(kAll >> between);
      faults |= (within & ~separated) << 1;
      const std::uint64_t good = within & (faults == 0 ? kAll : (faults & (0 - faults)) - 1);
      if (good == 0) break;
      Take<Ops>(scan, p, good, out, run);
      next = run.end - p + between;
      // On only when nothing before the next field is at fault.
      if (faults != 0 && static_cast<std::size_t>(std::countr_zero(faults)) < next) break;
    } else {
      // A missing digit after a separator in the window is the next
      // field's fault (the next window looks at the others).
      const std::uint64_t within = ends & (kAll >> between);
      faults |= (within & ~(digits >> between)) << 1;
      std::uint64_t good = ends & (faults == 0 ? kAll : (faults & (0 - faults)) - 1);
      if (good == 0) break;
      bool whole = good == ends;
      // The first field whose separator is not whole is the last read.
      for (std::uint64_t left = good; left != 0; left &= left - 1) {
        const auto end = static_cast<std::size_t>(std::countr_zero(left));
        out[run.fields++] = static_cast<char>(scan.values[end - 1]);
        std::uint64_t got[2];
        std::memcpy(got, t + p + end, kOneWord ? 8 : 16);
        if ((kOneWord ? (got[0] ^ word_0) & mask_0
                      : ((got[0] ^ word_0) & mask_0) | ((got[1] ^ word_1) & mask_1)) != 0) {
          good &= ((left & (0 - left)) << 1) - 1;
          whole = false;
          break;
        }
      }
      const auto last = static_cast<unsigned>(63 - std::countl_zero(good));
      run.end = p + last;
      const std::uint64_t before = digits & ((std::uint64_t{1} << last) - 1);
      run.last_start = p + static_cast<unsigned>(63 - std::countl_zero(before & ~(before << 1)));
      next = last + between;
      // On only when nothing before the next field is at fault.
      if (!whole || (faults != 0 && static_cast<std::size_t>(std::countr_zero(faults)) < next)) {
        break;
      }
    }
    p += next;
  }
  return run;
}

// One function for each kind of separator, each with its loop inlined.
template <bool kShort, bool kOneWord, class Ops>
GLYPHMILL_PLAIN_FIELDS_TARGET FieldRun ReadFieldsOf(std::string_view text, std::size_t start,
                                                    const FieldSeparator& separator,
                                                    const ScanBytes& want, char* out,
                                                    std::size_t room) {
  return ReadFields<kShort, kOneWord, Ops>(text, start, separator, want, out, room);
}

template <class Ops>
[[gnu::always_inline]] GLYPHMILL_PLAIN_FIELDS_TARGET inline FieldRun ReadFieldsWith(
    std::string_view text, std::size_t start, const FieldSeparator& separator,
    const ScanBytes& want, char* out, std::size_t room) {
  const std::size_t between = separator.size;
  if (between <= 3) return ReadFieldsOf<true, false, Ops>(text, start, separator, want, out, room);
  return between <= 8 ? ReadFieldsOf<false, true, Ops>(text, start, separator, want, out, room)
                      : ReadFieldsOf<false, false, Ops>(text, start, separator, want, out, room);
}

// The readers of each level: ReadPlainFields past its checks.
FieldRun ReadFieldsSse2(std::string_view text, std::size_t start, const FieldSeparator& separator,
                        const ScanBytes& want, char* out, std::size_t room);
#if defined(GLYPHMILL_PLAIN_FIELDS_AVX2)
FieldRun ReadFieldsAvx2(std::string_view text, std::size_t start, const FieldSeparator& separator,
                        const ScanBytes& want, char* out, std::size_t room);
#endif

}  // namespace glyphmill::notations::plain_fields

#endif
