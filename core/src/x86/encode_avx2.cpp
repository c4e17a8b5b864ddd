// Codes of 32 bytes at a time: the digits of every byte by multiplication,
// laid out four bytes per code as the SSSE3 writer has them, and each group of
// four codes moved with ", " before each by one 32-byte shuffle chosen by
// their digit counts. Where each group starts comes from a running sum of the
// group lengths in a vector, so no store waits on the one before it.
#include <array>
#include <cstdint>

#include "x86_kernels.h"

#if GLYPHMILL_AVX2_KERNELS
#include <immintrin.h>

namespace glyphmill::detail {
namespace {

// Four codes lie in each lane as 'h t o ,' 'h t o  ' 'h t o ,' 'h t o  '
// (hundreds, tens, ones, then a comma or a blank), the same four in both
// lanes. For each pattern 27a + 9b + 3c + d of their extra digits (0 to 2
// each), the shuffle that gives ", " and the digits of each code: up to 20
// bytes, the first 16 from the low lane and the rest from the high one.
constexpr std::uint8_t kNothing = 0x80;
constexpr std::uint8_t kComma = 3;
constexpr std::uint8_t kBlank = 7;
constexpr unsigned kGroupPatterns = 81;
using GroupShuffles = std::array<std::array<std::uint8_t, 32>, kGroupPatterns>;
alignas(32) constexpr GroupShuffles kGroupShuffles = [] {
  GroupShuffles table{};
  for (unsigned pattern = 0; pattern < kGroupPatterns; ++pattern) {
    auto& shuffle = table[pattern];
    shuffle.fill(kNothing);
    std::size_t n = 0;
    for (unsigned code = 0, weight = 27; code < 4; ++code, weight /= 3) {
      const unsigned extra = pattern / weight % 3;
      shuffle[n++] = kComma;
      shuffle[n++] = kBlank;
      for (unsigned digit = 2 - extra; digit < 3; ++digit) {
        shuffle[n++] = static_cast<std::uint8_t>(4 * code + digit);
      }
    }
  }
  return table;
}();

// Codes of the eight bytes in each lane's 16-bit words `values`: the first
// four as 'h t o d' in `first`, the next four in `second`.
__attribute__((target("avx2"))) inline void LayOutCodes(__m256i values, __m256i& first,
                                                        __m256i& second) noexcept {
  // v / 10 is (v * 6554) >> 16 for v up to 255 and for its tens.
  const __m256i tenth = _mm256_set1_epi16(6554);
  const __m256i by_ten = _mm256_mulhi_epu16(values, tenth);
  const __m256i hundreds = _mm256_mulhi_epu16(by_ten, tenth);
  // h + 256 t with t = v / 10 - 10 h, as text.
  const __m256i hundreds_tens =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(hundreds, _mm256_set1_epi16(1 - 2560)),
                                        _mm256_slli_epi16(by_ten, 8)),
                       _mm256_set1_epi16('0' | '0' << 8));
  // The ones as text, then ',' after even codes and ' ' after odd ones.
  const __m256i ones_delimiters =
      _mm256_add_epi16(_mm256_sub_epi16(values, _mm256_mullo_epi16(by_ten, _mm256_set1_epi16(10))),
                       _mm256_set1_epi32('0' | ',' << 8 | '0' << 16 | ' ' << 24));
  first = _mm256_unpacklo_epi16(hundreds_tens, ones_delimiters);
  second = _mm256_unpackhi_epi16(hundreds_tens, ones_delimiters);
}

__attribute__((target("avx2"))) inline void WriteGroup(__m256i codes, std::uint32_t shuffle_at,
                                                       char* dst) noexcept {
  const auto* table = reinterpret_cast<const unsigned char*>(kGroupShuffles.data());
  const __m256i shuffle = _mm256_load_si256(reinterpret_cast<const __m256i*>(table + shuffle_at));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_shuffle_epi8(codes, shuffle));
}

}  // namespace

__attribute__((target("avx2"))) char* WriteSeparatedCodesAvx2(const unsigned char*& p,
                                                              const unsigned char* end,
                                                              char* dst) noexcept {
  const unsigned char* in = p;
  const __m256i zero = _mm256_setzero_si256();
  // Byte offsets of each group's shuffle: 32 * (27a + 9b + 3c + d).
  const __m256i pattern_weights = _mm256_set1_epi32(27 | 9 << 8 | 3 << 16 | 1 << 24);
  const __m256i minus_32 = _mm256_set1_epi16(-32);
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i minus_one = _mm256_set1_epi16(-1);
  // ends[g + 1]: where group g ends, from the start of the block.
  alignas(32) std::uint32_t ends[9] = {};
  alignas(32) std::uint32_t shuffles_at[8];
  while (end - in >= static_cast<std::ptrdiff_t>(32 + kSeparatedCodesTailAvx2)) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    // Extra digits of each code as 0, -1, -2: one from 10 up, one more from 100.
    const __m256i from_ten = _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, _mm256_set1_epi8(10)), bytes);
    const __m256i from_hundred =
        _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, _mm256_set1_epi8(100)), bytes);
    const __m256i minus_extra = _mm256_add_epi8(from_ten, from_hundred);
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(shuffles_at),
        _mm256_madd_epi16(_mm256_maddubs_epi16(pattern_weights, minus_extra), minus_32));
    // Each group is 12 bytes and its extra digits; summed up the vector, in
    // each lane and then the low lane's total into the high lane.
    __m256i sums =
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(ones, minus_extra), minus_one),
                         _mm256_set1_epi32(12));
    sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 4));
    sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 8));
    const __m256i low_total = _mm256_shuffle_epi32(sums, 0xFF);
    sums = _mm256_add_epi32(sums, _mm256_permute2x128_si256(low_total, low_total, 0x08));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(ends + 1), sums);

    // Lane 0 has bytes 0-7 and lane 1 bytes 16-23; then 8-15 and 24-31.
    __m256i groups[4];
    LayOutCodes(_mm256_unpacklo_epi8(bytes, zero), groups[0], groups[1]);
    LayOutCodes(_mm256_unpackhi_epi8(bytes, zero), groups[2], groups[3]);
    // The groups of the low lane (bytes 0-15), then of the high one.
    for (std::size_t g = 0; g < 4; ++g) {
      WriteGroup(_mm256_permute2x128_si256(groups[g], groups[g], 0x00), shuffles_at[g],
                 dst + ends[g]);
    }
    for (std::size_t g = 0; g < 4; ++g) {
      WriteGroup(_mm256_permute2x128_si256(groups[g], groups[g], 0x11), shuffles_at[g + 4],
                 dst + ends[g + 4]);
    }
    dst += ends[8];
    in += 32;
  }
  p = in;
  return WriteSeparatedCodesSsse3(p, end, dst);
}

}  // namespace glyphmill::detail

#endif
