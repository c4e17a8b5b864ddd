#include "plain_fields.h"

#include <bit>
#include <cstring>

#include "text_cursor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glyphmill::notations {

FieldSeparator::FieldSeparator(char close_byte, std::string_view between)
    : size(between.size()), close(close_byte) {
  if (between.size() < 2 || between.size() > kRoom) return;
  for (const char c : between) {
    if (IsDigit(c)) return;
  }
  unsigned char bytes[kRoom] = {};
  unsigned char mask[kRoom] = {};
  std::memcpy(bytes, between.data(), between.size());
  std::memset(mask, 0xFF, between.size());
  std::memcpy(words, bytes, sizeof words);
  std::memcpy(masks, mask, sizeof masks);
  usable = std::endian::native == std::endian::little;
}

#if defined(__SSE2__)
namespace {

inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline std::uint64_t Bits(__m128i lanes, unsigned block) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes))) << block;
}

// A byte's value as a digit, and 0 for a byte that is none; `digit` marks
// the digits.
inline __m128i DigitValues(__m128i bytes, __m128i* digit) {
  const __m128i value = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  *digit = _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value);
  return _mm_and_si128(value, *digit);
}

// `kShort`: the separator has at most three bytes, which the masks check;
// a longer one is compared field by field.
template <bool kShort>
FieldRun ReadFields(std::string_view text, std::size_t start, const FieldSeparator& separator,
                    unsigned highest, char* out, std::size_t room) {
  FieldRun run;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t between = separator.size;
  const std::uint64_t word_0 = separator.words[0];
  const std::uint64_t word_1 = separator.words[1];
  const std::uint64_t mask_0 = separator.masks[0];
  const std::uint64_t mask_1 = separator.masks[1];
  const __m128i close = _mm_set1_epi8(separator.close);
  const __m128i second = _mm_set1_epi8(static_cast<char>(word_0 >> 8));
  const __m128i third = _mm_set1_epi8(static_cast<char>(word_0 >> 16));
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i ten = _mm_set1_epi16(10);
  const __m128i five = _mm_set1_epi16(5);
  const __m128i twenty_five = _mm_set1_epi8(25);
  const __m128i limit = _mm_set1_epi8(static_cast<char>(highest < 255 ? highest + 1 : 255));
  // A window of 64 bytes starts at a field; the fields that end in it are
  // read, and the next window starts at the first field not read.
  constexpr std::size_t kWindow = 64;
  constexpr std::size_t kMostFields = kWindow / 3 + 1;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  std::size_t p = start;
  while (text.size() - p >= kPlainFieldsMargin + kWindow && room - run.fields >= kMostFields) {
    std::uint64_t digits = 0;
    std::uint64_t zeros = 0;
    std::uint64_t closes = 0;
    std::uint64_t seconds = 0;
    std::uint64_t thirds = 0;
    std::uint64_t too_high = 0;
    alignas(16) unsigned char values[kWindow];
    for (unsigned block = 0; block < kWindow; block += 16) {
      const unsigned char* q = t + p + block;
      // Each byte's value as the last digit of a field of up to three
      // digits: the bytes before a field's digits are none (the
      // separator has two or more), so they add nothing.
      __m128i is_digit;
      __m128i unused;
      const __m128i bytes = Load(q);
      const __m128i ones = DigitValues(bytes, &is_digit);
      const __m128i tens = DigitValues(Load(q - 1), &unused);
      const __m128i hundreds = DigitValues(Load(q - 2), &unused);
      // pmullw multiplies 16-bit lanes, but no product leaves its byte: the
      // hundreds are at most 9, and 26 fives are 130.
      const __m128i by_tens = _mm_add_epi8(_mm_mullo_epi16(hundreds, ten), tens);
      const __m128i half = _mm_mullo_epi16(_mm_min_epu8(by_tens, _mm_set1_epi8(26)), five);
      const __m128i value = _mm_adds_epu8(_mm_adds_epu8(half, half), ones);
      // Above 255 (where the value saturates), or above `highest`.
      __m128i above = _mm_or_si128(_mm_cmpgt_epi8(by_tens, twenty_five),
                                   _mm_and_si128(_mm_cmpeq_epi8(by_tens, twenty_five),
                                                 _mm_cmpgt_epi8(ones, _mm_set1_epi8(5))));
      if (highest < 255) {
        above = _mm_or_si128(above, _mm_cmpeq_epi8(_mm_max_epu8(value, limit), value));
      }
      _mm_store_si128(reinterpret_cast<__m128i*>(values + block), value);
      digits |= Bits(is_digit, block);
      zeros |= Bits(_mm_cmpeq_epi8(bytes, zero), block);
      closes |= Bits(_mm_cmpeq_epi8(bytes, close), block);
      too_high |= Bits(above, block);
      if constexpr (kShort) {
        seconds |= Bits(_mm_cmpeq_epi8(bytes, second), block);
        if (between > 2) thirds |= Bits(_mm_cmpeq_epi8(bytes, third), block);
      }
    }
    if ((digits & 1) == 0) break;
    // Bit i for byte p + i. A field's faults are marked at bytes from its
    // first digit to the byte after its digits, and a fault of the
    // separator after it one byte further, so that the fields before the
    // first fault are whole and right.
    const std::uint64_t firsts = digits & ~(digits << 1);
    const std::uint64_t lasts = digits & ~(digits >> 1);
    const std::uint64_t ends = ~digits & (digits << 1);  // the byte after a field's digits
    std::uint64_t faults = (digits & (digits << 1) & (digits << 2) & (digits << 3)) |
                           (zeros & firsts & (digits >> 1)) | (too_high & lasts) | (ends & ~closes);
    std::uint64_t good;
    std::size_t next = 0;  // the first digit of the field after the last one read
    if constexpr (kShort) {
      // Fields whose separator lies in the window, and the digit after it
      // where that does too (the next window looks at the others).
      const std::uint64_t within = ends & (kAll >> (between - 1));
      std::uint64_t separated = seconds >> 1;
      if (between > 2) separated &= thirds >> 2;
      separated &= (digits >> between) | ~(kAll >> between);
      faults |= (within & ~separated) << 1;
      good = within & (faults == 0 ? kAll : (faults & (0 - faults)) - 1);
      if (good == 0) break;
      for (std::uint64_t left = good; left != 0; left &= left - 1) {
        out[run.fields++] = static_cast<char>(values[std::countr_zero(left) - 1]);
      }
      const auto last = static_cast<std::size_t>(63 - std::countl_zero(good));
      run.end = p + last;
      const std::uint64_t earlier = firsts & ((std::uint64_t{1} << last) - 1);
      run.last_start = p + static_cast<std::size_t>(63 - std::countl_zero(earlier));
      next = last + between;
      // On only when nothing before the next field is at fault.
      if (faults != 0 && static_cast<std::size_t>(std::countr_zero(faults)) < next) break;
    } else {
      good = faults == 0 ? ends : ends & ((faults & (0 - faults)) - 1);
      std::size_t field = 0;  // the first digit of the field being read
      bool whole = good == ends && good != 0;
      for (std::uint64_t left = good; left != 0; left &= left - 1) {
        const auto end = static_cast<std::size_t>(std::countr_zero(left));
        out[run.fields++] = static_cast<char>(values[end - 1]);
        run.last_start = p + field;
        run.end = p + end;
        std::uint64_t got[2];
        std::memcpy(got, t + p + end, sizeof got);
        if ((((got[0] ^ word_0) & mask_0) | ((got[1] ^ word_1) & mask_1)) != 0 ||
            !IsDigit(static_cast<char>(t[p + end + between]))) {
          whole = false;
          break;
        }
        field = end + between;
        next = field;
      }
      if (!whole) break;
    }
    p += next;
  }
  return run;
}

// For a separator of four bytes or more (") & Chr("), whose fields are
// fewer: only the digits are found by vectors, and each field is read and
// checked by itself.
FieldRun ReadSparseFields(std::string_view text, std::size_t start, const FieldSeparator& separator,
                          unsigned highest, char* out, std::size_t room) {
  FieldRun run;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t between = separator.size;
  const std::uint64_t word_0 = separator.words[0];
  const std::uint64_t word_1 = separator.words[1];
  const std::uint64_t mask_0 = separator.masks[0];
  const std::uint64_t mask_1 = separator.masks[1];
  constexpr std::size_t kWindow = 64;
  constexpr std::size_t kMostFields = kWindow / 3 + 1;
  std::size_t p = start;
  while (text.size() - p >= kPlainFieldsMargin + kWindow && room - run.fields >= kMostFields) {
    std::uint64_t digits = 0;
    std::uint64_t zeros = 0;
    for (unsigned block = 0; block < kWindow; block += 16) {
      const __m128i bytes = Load(t + p + block);
      __m128i is_digit;
      DigitValues(bytes, &is_digit);
      digits |= Bits(is_digit, block);
      zeros |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0')), block);
    }
    if ((digits & 1) == 0) break;
    const std::uint64_t firsts = digits & ~(digits << 1);
    const std::uint64_t ends = ~digits & (digits << 1);
    // A field's own faults, at bytes from its first digit to its last.
    const std::uint64_t faults =
        (digits & (digits << 1) & (digits << 2) & (digits << 3)) | (zeros & firsts & (digits >> 1));
    const std::uint64_t good = faults == 0 ? ends : ends & ((faults & (0 - faults)) - 1);
    bool whole = good == ends && good != 0;
    std::size_t field = 0;  // the first digit of the field being read
    for (std::uint64_t left = good; left != 0; left &= left - 1) {
      const auto end = static_cast<std::size_t>(std::countr_zero(left));
      // Its one to three digits, the last at byte 2 of the word.
      std::uint32_t word;
      std::memcpy(&word, t + p + end - 3, sizeof word);
      const std::uint32_t kept = 0xFFFFFFU << (8 * (3 - (end - field)));
      const std::uint32_t x = (word ^ 0x30303030U) & kept & 0xFFFFFFU;
      const unsigned value = (x & 0xFFU) * 100 + ((x >> 8) & 0xFFU) * 10 + (x >> 16);
      if (value > highest || t[p + end] != static_cast<unsigned char>(separator.close)) {
        whole = false;
        break;
      }
      out[run.fields++] = static_cast<char>(value);
      run.last_start = p + field;
      run.end = p + end;
      std::uint64_t got[2];
      std::memcpy(got, t + p + end, sizeof got);
      if ((((got[0] ^ word_0) & mask_0) | ((got[1] ^ word_1) & mask_1)) != 0 ||
          !IsDigit(static_cast<char>(t[p + end + between]))) {
        whole = false;
        break;
      }
      field = end + between;
    }
    if (!whole) break;
    p += field;
  }
  return run;
}

}  // namespace

FieldRun ReadPlainFields(std::string_view text, std::size_t start, const FieldSeparator& separator,
                         unsigned highest, char* out, std::size_t room) {
  if (!separator.usable || highest > 255 || start < 3) return {};
  return separator.size <= 3 ? ReadFields<true>(text, start, separator, highest, out, room)
                             : ReadSparseFields(text, start, separator, highest, out, room);
}

#else

FieldRun ReadPlainFields(std::string_view /*text*/, std::size_t /*start*/,
                         const FieldSeparator& /*separator*/, unsigned /*highest*/, char* /*out*/,
                         std::size_t /*room*/) {
  return {};
}

#endif

}  // namespace glyphmill::notations
