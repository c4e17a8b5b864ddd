// Codes of 16 bytes at a time: the digits of every byte by multiplication,
// laid out four bytes per code, and each pair of codes moved together with
// ", " before each by one shuffle chosen by their digit counts.
#include <array>
#include <cstdint>

#include "x86_kernels.h"

#if GLYPHMILL_X86_KERNELS
#include <immintrin.h>

namespace glyphmill::detail {
namespace {

// A pair of codes (a, b) lies in a vector as 'h t o ,' 'h t o  ' (hundreds,
// tens, ones, then a comma after the first and a blank after the second), at
// byte 0 or 8. For each half and each pair of digit counts 3 * (a's extra
// digits) + b's (0 to 2 each), the shuffle that gives ", " a's digits ", "
// b's digits, and after the table the length that gives.
constexpr std::uint8_t kNothing = 0x80;
using PairShuffles = std::array<std::array<std::array<std::uint8_t, 16>, 9>, 2>;
constexpr PairShuffles kPairShuffles = [] {
  PairShuffles table{};
  for (unsigned half = 0; half < 2; ++half) {
    for (unsigned pattern = 0; pattern < 9; ++pattern) {
      auto& shuffle = table[half][pattern];
      shuffle.fill(kNothing);
      const auto base = static_cast<std::uint8_t>(8 * half);
      std::size_t n = 0;
      for (unsigned code = 0; code < 2; ++code) {
        const unsigned extra = code == 0 ? pattern / 3 : pattern % 3;
        const auto at = static_cast<std::uint8_t>(base + 4 * code);
        shuffle[n++] = static_cast<std::uint8_t>(base + 3);  // ','
        shuffle[n++] = static_cast<std::uint8_t>(base + 7);  // ' '
        for (unsigned digit = 2 - extra; digit < 3; ++digit) {
          shuffle[n++] = static_cast<std::uint8_t>(at + digit);
        }
      }
    }
  }
  return table;
}();
constexpr std::array<std::uint8_t, 9> kPairLengths = {6, 7, 8, 7, 8, 9, 8, 9, 10};

__attribute__((target("ssse3"))) inline __m128i Digits(__m128i values, __m128i& tens,
                                                       __m128i& ones) noexcept {
  // v / 10 is (v * 6554) >> 16 for v up to 255 and for its tens.
  const __m128i tenth = _mm_set1_epi16(6554);
  const __m128i ten = _mm_set1_epi16(10);
  const __m128i by_ten = _mm_mulhi_epu16(values, tenth);
  const __m128i hundreds = _mm_mulhi_epu16(by_ten, tenth);
  ones = _mm_sub_epi16(values, _mm_mullo_epi16(by_ten, ten));
  tens = _mm_sub_epi16(by_ten, _mm_mullo_epi16(hundreds, ten));
  return hundreds;
}

__attribute__((target("ssse3"))) inline char* WritePair(__m128i codes, unsigned half,
                                                        std::uint64_t patterns,
                                                        char* dst) noexcept {
  const auto pattern = static_cast<std::size_t>(patterns & 0xFF);
  const __m128i shuffle =
      _mm_load_si128(reinterpret_cast<const __m128i*>(kPairShuffles[half][pattern].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(codes, shuffle));
  return dst + kPairLengths[pattern];
}

}  // namespace

__attribute__((target("ssse3"))) char* WriteSeparatedCodesSsse3(const unsigned char*& p,
                                                                const unsigned char* end,
                                                                char* dst) noexcept {
  const __m128i zero = _mm_setzero_si128();
  const __m128i digit_zero = _mm_set1_epi8('0');
  // The byte after each code's digits: ',' after even codes, ' ' after odd.
  const __m128i delimiters = _mm_set1_epi16(static_cast<short>(',' | (' ' << 8)));
  const __m128i weights = _mm_set1_epi16(static_cast<short>(3 | (1 << 8)));
  while (end - p >= static_cast<std::ptrdiff_t>(16 + kSeparatedCodesTail)) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i tens_low;
    __m128i ones_low;
    __m128i tens_high;
    __m128i ones_high;
    const __m128i hundreds_low = Digits(_mm_unpacklo_epi8(bytes, zero), tens_low, ones_low);
    const __m128i hundreds_high = Digits(_mm_unpackhi_epi8(bytes, zero), tens_high, ones_high);
    const __m128i hundreds =
        _mm_add_epi8(_mm_packus_epi16(hundreds_low, hundreds_high), digit_zero);
    const __m128i tens = _mm_add_epi8(_mm_packus_epi16(tens_low, tens_high), digit_zero);
    const __m128i ones = _mm_add_epi8(_mm_packus_epi16(ones_low, ones_high), digit_zero);
    // Extra digits of each code: 1 from 10 up, 2 from 100 up (as 0, -1, -2).
    const __m128i from_ten = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(10)), bytes);
    const __m128i from_hundred = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(100)), bytes);
    const __m128i extra = _mm_sub_epi8(zero, _mm_add_epi8(from_ten, from_hundred));
    // 3 * a + b for each pair, one byte each.
    const __m128i patterns = _mm_packus_epi16(_mm_maddubs_epi16(extra, weights), zero);
    std::uint64_t pattern_bytes = 0;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&pattern_bytes), patterns);

    const __m128i hundreds_tens_low = _mm_unpacklo_epi8(hundreds, tens);
    const __m128i hundreds_tens_high = _mm_unpackhi_epi8(hundreds, tens);
    const __m128i ones_delimiters_low = _mm_unpacklo_epi8(ones, delimiters);
    const __m128i ones_delimiters_high = _mm_unpackhi_epi8(ones, delimiters);
    const __m128i codes_0_3 = _mm_unpacklo_epi16(hundreds_tens_low, ones_delimiters_low);
    const __m128i codes_4_7 = _mm_unpackhi_epi16(hundreds_tens_low, ones_delimiters_low);
    const __m128i codes_8_11 = _mm_unpacklo_epi16(hundreds_tens_high, ones_delimiters_high);
    const __m128i codes_12_15 = _mm_unpackhi_epi16(hundreds_tens_high, ones_delimiters_high);
    dst = WritePair(codes_0_3, 0, pattern_bytes, dst);
    dst = WritePair(codes_0_3, 1, pattern_bytes >> 8, dst);
    dst = WritePair(codes_4_7, 0, pattern_bytes >> 16, dst);
    dst = WritePair(codes_4_7, 1, pattern_bytes >> 24, dst);
    dst = WritePair(codes_8_11, 0, pattern_bytes >> 32, dst);
    dst = WritePair(codes_8_11, 1, pattern_bytes >> 40, dst);
    dst = WritePair(codes_12_15, 0, pattern_bytes >> 48, dst);
    dst = WritePair(codes_12_15, 1, pattern_bytes >> 56, dst);
    p += 16;
  }
  return dst;
}

}  // namespace glyphmill::detail

#endif
