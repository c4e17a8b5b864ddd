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
// byte is a comma of a run of short fields.
__attribute__((target("ssse3"))) inline __m128i FieldCodesSsse3(const unsigned char* q) noexcept {
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i ones_byte = Load16(q - 1);
  const __m128i by_hundreds = _mm_shuffle_epi8(Load16(kHundredsCodes.data()), Load16(q - 3));
  const __m128i by_tens = _mm_shuffle_epi8(Load16(kTensCodes.data()), Load16(q - 2));
  const __m128i code =
      _mm_adds_epu8(_mm_adds_epu8(by_hundreds, by_tens), _mm_subs_epu8(ones_byte, zero));
  return _mm_max_epu8(code, _mm_set1_epi8(9));
}

struct Ssse3Kernel {
  __attribute__((target("ssse3"))) BlockScan Scan(const unsigned char* p,
                                                  BlockMasks& before) const noexcept {
    return ScanBlockSse2(p, before);
  }
  // `kWholeBlock`: the commas are those of a whole block of a run.
  template <bool kWholeBlock>
  [[gnu::always_inline]] __attribute__((target("ssse3,popcnt"))) char* WriteCodesOf(
      const unsigned char* p, std::uint64_t commas, char* w) const noexcept {
    for (std::size_t part = 0; part < 4; ++part) {
      const auto marked = static_cast<unsigned>(commas >> (16 * part)) & 0xFFFFU;
      w = PackMarkedCodes<kWholeBlock>(FieldCodesSsse3(p + 16 * part), marked, w);
    }
    return w;
  }
  __attribute__((target("ssse3,popcnt"))) char* WriteCodes(const unsigned char* p,
                                                           std::uint64_t commas,
                                                           char* w) const noexcept {
    return WriteCodesOf<false>(p, commas, w);
  }
  __attribute__((target("ssse3,popcnt"))) std::uint64_t LimitedCommas(
      const unsigned char* p, std::uint64_t commas) const noexcept {
    return LimitedCommasSse2(p, commas, _mm_set1_epi16(10));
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
