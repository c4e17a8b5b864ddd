// The SSSE3 reader of a block of short fields: codes for all 64 positions
// from table shuffles, packed at the commas by shuffles too.
#include "block_masks.h"
#include "short_field_kernels.h"
#include "short_field_scan_sse2.h"
#include "short_field_shuffle.h"
#include "x86_kernels.h"

#if GLYPHMILL_X86_KERNELS

namespace glyphmill::detail {
namespace {

// The code of a field ending at each of the 16 bytes at `q`, valid where that
// byte is a comma of a run of short fields; with `kLimits`, also whether the
// field is limited in `limited`, as the AVX2 kernel finds it.
template <bool kLimits = false>
__attribute__((target("ssse3"))) inline __m128i FieldCodesSsse3(
    const unsigned char* q, __m128i* limited = nullptr) noexcept {
  const __m128i ones = _mm_subs_epu8(Load16(q - 1), _mm_set1_epi8('0'));
  const __m128i hundreds_digits = Load16(q - 3);
  const __m128i by_hundreds = _mm_shuffle_epi8(Load16(kHundredsCodes.data()), hundreds_digits);
  const __m128i by_tens = _mm_shuffle_epi8(Load16(kTensCodes.data()), Load16(q - 2));
  const __m128i tens_and_ones = _mm_adds_epu8(by_tens, ones);
  const __m128i code = _mm_adds_epu8(by_hundreds, tens_and_ones);
  if constexpr (kLimits) {
    const __m128i less_one = _mm_adds_epu8(
        _mm_shuffle_epi8(Load16(kHundredsLessOneCodes.data()), hundreds_digits), tens_and_ones);
    const __m128i from_nine = _mm_sub_epi8(less_one, _mm_set1_epi8(9));
    *limited = _mm_cmpeq_epi8(_mm_max_epu8(from_nine, _mm_set1_epi8(-10)), from_nine);
  }
  return _mm_max_epu8(code, _mm_set1_epi8(9));
}

struct Ssse3Kernel {
  __attribute__((target("ssse3"))) BlockScan Scan(const unsigned char* p,
                                                  BlockMasks& before) const noexcept {
    return ScanBlockSse2(p, before);
  }
  // `kWholeBlock`: the commas are those of a whole block of a run.
  // `kLimits`: also marks in `limited` the bytes where a field of the run
  // ending there would be limited.
  template <bool kWholeBlock, bool kLimits = false>
  [[gnu::always_inline]] __attribute__((target("ssse3,popcnt"))) char* WriteCodesOf(
      const unsigned char* p, std::uint64_t commas, char* w,
      std::uint64_t* limited = nullptr) const noexcept {
    for (std::size_t part = 0; part < 4; ++part) {
      const auto marked = static_cast<unsigned>(commas >> (16 * part)) & 0xFFFFU;
      __m128i limits;
      w = PackMarkedCodes<kWholeBlock>(FieldCodesSsse3<kLimits>(p + 16 * part, &limits), marked, w);
      if constexpr (kLimits) {
        *limited |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(limits))}
                    << (16 * part);
      }
    }
    return w;
  }
  __attribute__((target("ssse3,popcnt"))) char* WriteCodes(const unsigned char* p,
                                                           std::uint64_t commas,
                                                           char* w) const noexcept {
    return WriteCodesOf<false>(p, commas, w);
  }
  __attribute__((target("ssse3,popcnt"))) char* WriteCodesAndLimits(
      const unsigned char* p, std::uint64_t commas, char* w,
      std::uint64_t& limited) const noexcept {
    return WriteCodesOf<false, true>(p, commas, w, &limited);
  }
  __attribute__((target("ssse3,popcnt"))) char* WriteBlockCodesAndLimits(
      const unsigned char* p, std::uint64_t commas, char* w,
      std::uint64_t& limited) const noexcept {
    return WriteCodesOf<true, true>(p, commas, w, &limited);
  }
  __attribute__((target("ssse3,popcnt"))) char* WriteBlockCodes(const unsigned char* p,
                                                                std::uint64_t commas,
                                                                char* w) const noexcept {
    return WriteCodesOf<true>(p, commas, w);
  }
};

}  // namespace

__attribute__((target("ssse3,popcnt"))) char* ReadShortFieldRunSsse3(RunState& state,
                                                                     const unsigned char* end,
                                                                     char* w, const char* w_end) {
  return ReadRunBlocks(state, end, w, w_end, Ssse3Kernel{});
}

__attribute__((target("ssse3,popcnt"))) char* ReadShortFieldRunSsse3Counting(
    RunState& state, const unsigned char* end, char* w, const char* w_end) {
  return ReadRunBlocks<true>(state, end, w, w_end, Ssse3Kernel{});
}

}  // namespace glyphmill::detail
#endif
