// The AVX2 reader of a block of short fields: as the SSSE3 one, 32 bytes at
// a time.
#include "block_masks.h"
#include "short_field_kernels.h"
#include "short_field_shuffle.h"
#include "x86_kernels.h"

#if GLYPHMILL_AVX2_KERNELS

namespace glyphmill::detail {
namespace {

__attribute__((target("avx2"))) __m256i LoadAt(const unsigned char* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) __m256i BothLanes(const std::uint8_t* table) noexcept {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// Whether each byte is a digit: '0' to '9' plus 0x50 are the lowest ten
// signed bytes, -128 to -119.
__attribute__((target("avx2"))) inline __m256i IsDigit(__m256i bytes) noexcept {
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(-118), _mm256_add_epi8(bytes, _mm256_set1_epi8(0x50)));
}

// The code of a field ending at each of the 32 bytes at `q`, valid where that
// byte is a comma of a run of short fields; with `kLimits`, also whether the
// field is limited in `limited` (see kHundredsLessOneCodes).
template <bool kLimits = false>
__attribute__((target("avx2"))) inline __m256i FieldCodesAvx2(const unsigned char* q,
                                                              __m256i* limited = nullptr) noexcept {
  const __m256i ones = _mm256_subs_epu8(LoadAt(q - 1), _mm256_set1_epi8('0'));
  const __m256i hundreds_digits = LoadAt(q - 3);
  const __m256i by_hundreds =
      _mm256_shuffle_epi8(BothLanes(kHundredsCodes.data()), hundreds_digits);
  const __m256i by_tens = _mm256_shuffle_epi8(BothLanes(kTensCodes.data()), LoadAt(q - 2));
  const __m256i tens_and_ones = _mm256_adds_epu8(by_tens, ones);
  const __m256i code = _mm256_adds_epu8(by_hundreds, tens_and_ones);
  if constexpr (kLimits) {
    const __m256i less_one = _mm256_adds_epu8(
        _mm256_shuffle_epi8(BothLanes(kHundredsLessOneCodes.data()), hundreds_digits),
        tens_and_ones);
    // `less_one` is the value of a field without hundreds, below 9 when
    // limited, and at least 99 for one with hundreds, 255 when limited: less
    // 9, wrapping, the limited ones are exactly those from 246 up.
    const __m256i from_nine = _mm256_sub_epi8(less_one, _mm256_set1_epi8(9));
    *limited = _mm256_cmpeq_epi8(_mm256_max_epu8(from_nine, _mm256_set1_epi8(-10)), from_nine);
  }
  return _mm256_max_epu8(code, _mm256_set1_epi8(9));
}

// Whether each byte is above '/': a digit where the byte itself is known to
// be a digit, a comma or a blank.
__attribute__((target("avx2"))) inline __m256i AboveSlash(__m256i bytes) noexcept {
  return _mm256_cmpgt_epi8(bytes, _mm256_set1_epi8('/'));
}

struct Avx2Kernel {
  // Straight from the bytes around each one, so that nothing carries from
  // the block before. The bytes before one are tested only as above '/': a
  // byte there that is above '/' but no digit stops the run itself, earlier
  // (the three bytes before a run's first block end a field and its ", ").
  __attribute__((target("avx2"))) BlockScan Scan(const unsigned char* p,
                                                 BlockMasks& /*before*/) const noexcept {
    BlockScan scan;
    for (std::size_t part = 0; part < 2; ++part) {
      const unsigned char* q = p + 32 * part;
      const __m256i bytes = LoadAt(q);
      const __m256i before = LoadAt(q - 1);
      const __m256i comma = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(','));
      const __m256i blank = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' '));
      const __m256i digit_before = AboveSlash(before);
      const __m256i fourth_digit = _mm256_and_si256(
          digit_before, _mm256_and_si256(AboveSlash(LoadAt(q - 2)), AboveSlash(LoadAt(q - 3))));
      // A comma after a digit and before a blank, a blank after a comma.
      const __m256i field_end =
          _mm256_and_si256(_mm256_and_si256(comma, digit_before),
                           _mm256_cmpeq_epi8(LoadAt(q + 1), _mm256_set1_epi8(' ')));
      const __m256i in_run = _mm256_or_si256(
          _mm256_andnot_si256(fourth_digit, IsDigit(bytes)),
          _mm256_or_si256(field_end, _mm256_and_si256(
                                         blank, _mm256_cmpeq_epi8(before, _mm256_set1_epi8(',')))));
      const int shift = static_cast<int>(32 * part);
      scan.commas |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(comma))}
                     << shift;
      scan.breaks |= std::uint64_t{~static_cast<std::uint32_t>(_mm256_movemask_epi8(in_run))}
                     << shift;
    }
    return scan;
  }
  // `kWholeBlock`: the commas are those of a whole block of a run.
  // `kLimits`: also marks in `limited` the bytes where a field of the run
  // ending there would be limited.
  template <bool kWholeBlock, bool kLimits = false>
  [[gnu::always_inline]] __attribute__((target("avx2,popcnt"))) char* WriteCodesOf(
      const unsigned char* p, std::uint64_t commas, char* w,
      std::uint64_t* limited = nullptr) const noexcept {
    for (std::size_t part = 0; part < 2; ++part) {
      __m256i limits;
      const __m256i codes = FieldCodesAvx2<kLimits>(p + 32 * part, &limits);
      if constexpr (kLimits) {
        *limited |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(limits))}
                    << (32 * part);
      }
      const auto marked = static_cast<std::uint32_t>(commas >> (32 * part));
      w = PackMarkedCodes<kWholeBlock>(_mm256_castsi256_si128(codes), marked & 0xFFFFU, w);
      w = PackMarkedCodes<kWholeBlock>(_mm256_extracti128_si256(codes, 1), marked >> 16, w);
    }
    return w;
  }
  __attribute__((target("avx2,popcnt"))) char* WriteCodes(const unsigned char* p,
                                                          std::uint64_t commas,
                                                          char* w) const noexcept {
    return WriteCodesOf<false>(p, commas, w);
  }
  __attribute__((target("avx2,popcnt"))) char* WriteCodesAndLimits(
      const unsigned char* p, std::uint64_t commas, char* w,
      std::uint64_t& limited) const noexcept {
    return WriteCodesOf<false, true>(p, commas, w, &limited);
  }
  __attribute__((target("avx2,popcnt"))) char* WriteBlockCodesAndLimits(
      const unsigned char* p, std::uint64_t commas, char* w,
      std::uint64_t& limited) const noexcept {
    return WriteCodesOf<true, true>(p, commas, w, &limited);
  }
  __attribute__((target("avx2,popcnt"))) char* WriteBlockCodes(const unsigned char* p,
                                                               std::uint64_t commas,
                                                               char* w) const noexcept {
    return WriteCodesOf<true>(p, commas, w);
  }
};

}  // namespace

__attribute__((target("avx2,popcnt"))) char* ReadShortFieldRunAvx2(RunState& state,
                                                                   const unsigned char* end,
                                                                   char* w, const char* w_end) {
  return ReadRunBlocks(state, end, w, w_end, Avx2Kernel{});
}

__attribute__((target("avx2,popcnt"))) char* ReadShortFieldRunAvx2Counting(RunState& state,
                                                                           const unsigned char* end,
                                                                           char* w,
                                                                           const char* w_end) {
  return ReadRunBlocks<true>(state, end, w, w_end, Avx2Kernel{});
}

}  // namespace glyphmill::detail
#endif
