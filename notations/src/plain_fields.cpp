#include "plain_fields.h"

#include <array>
#include <bit>
#include <cstring>

#include "glyphmill/detail/simd_level.h"
#include "text_cursor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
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

constexpr std::size_t kWindow = 64;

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

inline __m128i BelowDigitValues(__m128i bytes, bool low_tail) {
  if (low_tail) return _mm_subs_epu8(bytes, _mm_set1_epi8('0'));
  __m128i unused;
  return DigitValues(bytes, &unused);
}

// Scans windows 16 bytes at a time. The values are those of the bytes
// before a field's digits too: they are the separator's (two or more), no
// digits, so they add nothing.
struct Sse2Scanner {
  inline explicit Sse2Scanner(const ScanBytes& want)
      : close(_mm_set1_epi8(want.close)),
        second(_mm_set1_epi8(want.second)),
        third(_mm_set1_epi8(want.third)),
        limit(_mm_set1_epi8(static_cast<char>(want.highest < 255 ? want.highest + 1 : 255))),
        check_limit(want.highest < 255),
        low_tail(want.low_tail) {}

  // `kSeparator`: also the masks of the separator's second and third bytes.
  template <bool kSeparator>
  inline void Window(const unsigned char* p, WindowScan& scan) const {
    for (unsigned block = 0; block < kWindow; block += 16) {
      const unsigned char* q = p + block;
      __m128i is_digit;
      const __m128i bytes = Load(q);
      const __m128i ones = DigitValues(bytes, &is_digit);
      const __m128i tens = BelowDigitValues(Load(q - 1), low_tail);
      const __m128i hundreds = BelowDigitValues(Load(q - 2), low_tail);
      // pmullw multiplies 16-bit lanes, but no product leaves its byte: the
      // hundreds are at most 9, and 26 fives are 130.
      const __m128i by_tens = _mm_add_epi8(_mm_mullo_epi16(hundreds, _mm_set1_epi16(10)), tens);
      const __m128i half =
          _mm_mullo_epi16(_mm_min_epu8(by_tens, _mm_set1_epi8(26)), _mm_set1_epi16(5));
      const __m128i value = _mm_adds_epu8(_mm_adds_epu8(half, half), ones);
      // Above 255 (where the value saturates), or above the highest code.
      const __m128i twenty_five = _mm_set1_epi8(25);
      __m128i above = _mm_or_si128(_mm_cmpgt_epi8(by_tens, twenty_five),
                                   _mm_and_si128(_mm_cmpeq_epi8(by_tens, twenty_five),
                                                 _mm_cmpgt_epi8(ones, _mm_set1_epi8(5))));
      if (check_limit) {
        above = _mm_or_si128(above, _mm_cmpeq_epi8(_mm_max_epu8(value, limit), value));
      }
      _mm_store_si128(reinterpret_cast<__m128i*>(scan.values + block), value);
      scan.digits |= Bits(is_digit, block);
      scan.zeros |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0')), block);
      scan.closes |= Bits(_mm_cmpeq_epi8(bytes, close), block);
      if constexpr (kSeparator) {
        scan.seconds |= Bits(_mm_cmpeq_epi8(bytes, second), block);
        scan.thirds |= Bits(_mm_cmpeq_epi8(bytes, third), block);
      }
      scan.too_high |= Bits(above, block);
    }
  }

  __m128i close;
  __m128i second;
  __m128i third;
  __m128i limit;
  bool check_limit;
  bool low_tail;
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GLYPHMILL_PLAIN_FIELDS_AVX2 1
// The same 32 bytes at a time, for processors with AVX2.
__attribute__((target("avx2"))) inline __m256i Load32(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline std::uint64_t Bits32(__m256i lanes, unsigned block) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes)))
         << block;
}
__attribute__((target("avx2"))) inline __m256i DigitValues32(__m256i bytes, __m256i* digit) {
  const __m256i value = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  *digit = _mm256_cmpeq_epi8(_mm256_min_epu8(value, _mm256_set1_epi8(9)), value);
  return _mm256_and_si256(value, *digit);
}
__attribute__((target("avx2"))) inline __m256i BelowDigitValues32(__m256i bytes, bool low_tail) {
  if (low_tail) return _mm256_subs_epu8(bytes, _mm256_set1_epi8('0'));
  __m256i unused;
  return DigitValues32(bytes, &unused);
}

// For each set of marked bytes among 8, the shuffle that brings them to
// the front in order.
inline constexpr std::array<std::uint64_t, 256> kPackOrder = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned marked = 0; marked < 256; ++marked) {
    unsigned at = 0;
    for (unsigned byte = 0; byte < 8; ++byte) {
      if (((marked >> byte) & 1U) != 0) table[marked] |= std::uint64_t{byte} << (8 * at++);
    }
  }
  return table;
}();

struct Avx2Scanner {
  __attribute__((target("avx2"))) inline explicit Avx2Scanner(const ScanBytes& want)
      : close(_mm256_set1_epi8(want.close)),
        second(_mm256_set1_epi8(want.second)),
        third(_mm256_set1_epi8(want.third)),
        limit(_mm256_set1_epi8(static_cast<char>(want.highest < 255 ? want.highest + 1 : 255))),
        check_limit(want.highest < 255),
        low_tail(want.low_tail) {}

  template <bool kSeparator>
  __attribute__((target("avx2"))) inline void Window(const unsigned char* p,
                                                     WindowScan& scan) const {
    for (unsigned block = 0; block < kWindow; block += 32) {
      const unsigned char* q = p + block;
      __m256i is_digit;
      const __m256i bytes = Load32(q);
      const __m256i ones = DigitValues32(bytes, &is_digit);
      const __m256i tens = BelowDigitValues32(Load32(q - 1), low_tail);
      const __m256i hundreds = BelowDigitValues32(Load32(q - 2), low_tail);
      const __m256i by_tens =
          _mm256_add_epi8(_mm256_mullo_epi16(hundreds, _mm256_set1_epi16(10)), tens);
      const __m256i half =
          _mm256_mullo_epi16(_mm256_min_epu8(by_tens, _mm256_set1_epi8(26)), _mm256_set1_epi16(5));
      const __m256i value = _mm256_adds_epu8(_mm256_adds_epu8(half, half), ones);
      const __m256i twenty_five = _mm256_set1_epi8(25);
      __m256i above =
          _mm256_or_si256(_mm256_cmpgt_epi8(by_tens, twenty_five),
                          _mm256_and_si256(_mm256_cmpeq_epi8(by_tens, twenty_five),
                                           _mm256_cmpgt_epi8(ones, _mm256_set1_epi8(5))));
      if (check_limit) {
        above = _mm256_or_si256(above, _mm256_cmpeq_epi8(_mm256_max_epu8(value, limit), value));
      }
      _mm256_store_si256(reinterpret_cast<__m256i*>(scan.values + block), value);
      scan.digits |= Bits32(is_digit, block);
      scan.zeros |= Bits32(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('0')), block);
      scan.closes |= Bits32(_mm256_cmpeq_epi8(bytes, close), block);
      if constexpr (kSeparator) {
        scan.seconds |= Bits32(_mm256_cmpeq_epi8(bytes, second), block);
        scan.thirds |= Bits32(_mm256_cmpeq_epi8(bytes, third), block);
      }
      scan.too_high |= Bits32(above, block);
    }
  }

  // Writes at `w` the values at the bytes of `picked`, in order, and
  // returns how many; stores 8 bytes at a time, up to 7 past them.
  __attribute__((target("avx2,popcnt"))) inline std::size_t Pack(const WindowScan& scan,
                                                                 std::uint64_t picked,
                                                                 char* w) const {
    char* const from = w;
    for (unsigned group = 0; group < kWindow; group += 8) {
      const auto marked = static_cast<unsigned>((picked >> group) & 0xFF);
      const __m128i values = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(scan.values + group));
      const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPackOrder[marked]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(w), _mm_shuffle_epi8(values, order));
      w += std::popcount(marked);
    }
    return static_cast<std::size_t>(w - from);
  }

  __m256i close;
  __m256i second;
  __m256i third;
  __m256i limit;
  bool check_limit;
  bool low_tail;
};
#endif

// Reads windows from `start` on. A separator of at most three bytes is
// checked by the masks; a longer one (") & Chr(", with fewer fields) is
// compared field by field.
// Adds to `run` the fields of the window at `p` that end at the bytes of
// `good` (not empty), and writes their codes.
template <class Scanner>
[[gnu::always_inline]] inline void Take(const Scanner& scanner, const WindowScan& scan,
                                        std::size_t p, std::uint64_t good, char* out,
                                        FieldRun& run) {
  if constexpr (requires { scanner.Pack(scan, good >> 1, out); }) {
    run.fields += scanner.Pack(scan, good >> 1, out + run.fields);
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

template <bool kShort, bool kOneWord, class Scanner>
[[gnu::always_inline]] inline FieldRun ReadFields(std::string_view text, std::size_t start,
                                                  const FieldSeparator& separator,
                                                  const ScanBytes& want, char* out,
                                                  std::size_t room) {
  FieldRun run;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t between = separator.size;
  const std::uint64_t word_0 = separator.words[0];
  const std::uint64_t word_1 = separator.words[1];
  const std::uint64_t mask_0 = separator.masks[0];
  const std::uint64_t mask_1 = separator.masks[1];
  const Scanner scanner(want);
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
      Take(scanner, scan, p, good, out, run);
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

template <bool kShort, bool kOneWord = false>
FieldRun ReadFieldsSse2(std::string_view text, std::size_t start, const FieldSeparator& separator,
                        const ScanBytes& want, char* out, std::size_t room) {
  return ReadFields<kShort, kOneWord, Sse2Scanner>(text, start, separator, want, out, room);
}

#if defined(GLYPHMILL_PLAIN_FIELDS_AVX2)
template <bool kShort, bool kOneWord = false>
__attribute__((target("avx2"))) FieldRun ReadFieldsAvx2(std::string_view text, std::size_t start,
                                                        const FieldSeparator& separator,
                                                        const ScanBytes& want, char* out,
                                                        std::size_t room) {
  return ReadFields<kShort, kOneWord, Avx2Scanner>(text, start, separator, want, out, room);
}
#endif

enum class Level : unsigned char { kNone, kSse2, kAvx2 };

// The core's level in use (the processor's best, or a lower one that
// GLYPHMILL_SIMD names), so that the tests run each path.
Level ActiveLevel() {
  static const Level level = [] {
    switch (glyphmill::detail::ActiveSimdLevel()) {
      case glyphmill::detail::SimdLevel::kPortable:
        return Level::kNone;
      case glyphmill::detail::SimdLevel::kSse2:
      case glyphmill::detail::SimdLevel::kSsse3:
        return Level::kSse2;
      case glyphmill::detail::SimdLevel::kAvx2:
        break;
    }
#if defined(GLYPHMILL_PLAIN_FIELDS_AVX2)
    if (__builtin_cpu_supports("popcnt")) return Level::kAvx2;
#endif
    return Level::kSse2;
  }();
  return level;
}

}  // namespace

FieldRun ReadPlainFields(std::string_view text, std::size_t start, const FieldSeparator& separator,
                         unsigned highest, char* out, std::size_t room) {
  if (!separator.usable || highest > 255 || start < 3) return {};
  const std::size_t between = separator.size;
  const auto byte_at = [&](std::size_t i) {
    return static_cast<unsigned char>((separator.words[i / 8] >> (8 * (i % 8))) & 0xFF);
  };
  bool low = true;
  for (std::size_t i = 0; i < between; ++i) low = low && byte_at(i) < '0';
  const ScanBytes want{separator.close, static_cast<char>(byte_at(1)),
                       static_cast<char>(byte_at(2)), highest, low};
  const bool short_separator = between <= 3;
  const Level level = ActiveLevel();
  if (level == Level::kNone) return {};
#if defined(GLYPHMILL_PLAIN_FIELDS_AVX2)
  if (level == Level::kAvx2) {
    if (short_separator) return ReadFieldsAvx2<true>(text, start, separator, want, out, room);
    return between <= 8 ? ReadFieldsAvx2<false, true>(text, start, separator, want, out, room)
                        : ReadFieldsAvx2<false>(text, start, separator, want, out, room);
  }
#endif
  if (short_separator) return ReadFieldsSse2<true>(text, start, separator, want, out, room);
  return between <= 8 ? ReadFieldsSse2<false, true>(text, start, separator, want, out, room)
                      : ReadFieldsSse2<false>(text, start, separator, want, out, room);
}

#else

FieldRun ReadPlainFields(std::string_view /*text*/, std::size_t /*start*/,
                         const FieldSeparator& /*separator*/, unsigned /*highest*/, char* /*out*/,
                         std::size_t /*room*/) {
  return {};
}

#endif

}  // namespace glyphmill::notations
