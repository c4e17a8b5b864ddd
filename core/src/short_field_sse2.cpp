// The SSE2 reader of a block of short fields: codes for all 64 positions in
// vectors, then picked out at the commas one by one (SSE2 has no shuffle
// that could pack them).
#include <bit>

#include "block_masks.h"
#include "short_field_kernels.h"

#if GLYPHMILL_X86_KERNELS
#include <emmintrin.h>

namespace glyphmill::detail {
namespace {

// The code of a field ending at each of the 16 bytes at `q`, valid where that
// byte is a comma of a run of short fields.
__attribute__((target("sse2"))) inline __m128i FieldCodesSse2(const unsigned char* q) noexcept {
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i ones_byte = Load16(q - 1);
  // Digits less '0'; the delimiter's blank and comma give 0. Capped, so that
  // the 16-bit shifts below move no bit into the next byte.
  const __m128i hundreds = _mm_min_epu8(_mm_subs_epu8(Load16(q - 3), zero), _mm_set1_epi8(3));
  const __m128i tens = _mm_min_epu8(_mm_subs_epu8(Load16(q - 2), zero), _mm_set1_epi8(9));
  const __m128i ones = _mm_subs_epu8(ones_byte, zero);
  // 100 h = 64 h + 32 h + 4 h, saturating from h = 3 on; 10 t = 8 t + 2 t.
  const __m128i by_hundreds =
      _mm_adds_epu8(_mm_adds_epu8(_mm_slli_epi16(hundreds, 6), _mm_slli_epi16(hundreds, 5)),
                    _mm_slli_epi16(hundreds, 2));
  const __m128i by_tens = _mm_add_epi8(_mm_slli_epi16(tens, 3), _mm_slli_epi16(tens, 1));
  __m128i code = _mm_adds_epu8(_mm_adds_epu8(by_hundreds, by_tens), ones);
  // An empty field (a blank before its comma) has no digits at all.
  code = _mm_and_si128(code, _mm_cmpgt_epi8(ones_byte, _mm_set1_epi8('0' - 1)));
  return _mm_max_epu8(code, _mm_set1_epi8(9));
}

struct Sse2Kernel {
  __attribute__((target("sse2"))) BlockScan Scan(const unsigned char* p,
                                                 BlockMasks& before) const noexcept {
    return ScanFromMasks(ClassifyBlockSse2(p), p, before);
  }
  __attribute__((target("sse2"))) char* WriteCodes(const unsigned char* p, std::uint64_t commas,
                                                   char* w) const noexcept {
    alignas(16) unsigned char codes[kBlockSize];
    if (commas == 0) return w;
    // Up to the part with the last comma.
    const auto parts = static_cast<std::size_t>(63 - std::countl_zero(commas)) / 16 + 1;
    for (std::size_t part = 0; part < parts; ++part) {
      _mm_store_si128(reinterpret_cast<__m128i*>(codes + 16 * part), FieldCodesSse2(p + 16 * part));
    }
    for (; commas != 0; commas &= commas - 1) {
      *w++ = static_cast<char>(codes[std::countr_zero(commas)]);
    }
    return w;
  }
};

}  // namespace

__attribute__((target("sse2"))) char* ReadShortFieldRunSse2(RunState& state,
                                                            const unsigned char* end, char* w,
                                                            const char* w_end) {
  return ReadRunBlocks(state, end, w, w_end, Sse2Kernel{});
}

}  // namespace glyphmill::detail
#endif
