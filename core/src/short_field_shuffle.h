#pragma once
// Pieces of the shuffle kernels (SSSE3 and up) for runs of short fields.

#include <cstdint>

#include "short_field_kernels.h"

#if GLYPHMILL_X86_KERNELS
#include <immintrin.h>

namespace glyphmill::detail {

// Writes the bytes of `codes` whose bits are set in `mask` (16 bits) at `w`,
// in order, and returns the end of them; stores 16 bytes in all.
__attribute__((target("ssse3,popcnt"))) inline char* PackMarkedCodes(__m128i codes, unsigned mask,
                                                                     char* w) noexcept {
  const unsigned low = mask & 0xFFU;
  const unsigned high = (mask >> 8) & 0xFFU;
  // The high half picks from the second 8 bytes.
  const __m128i picks = _mm_add_epi8(_mm_set_epi64x(static_cast<long long>(kPackMarkedBytes[high]),
                                                    static_cast<long long>(kPackMarkedBytes[low])),
                                     _mm_set_epi64x(0x0808080808080808LL, 0));
  const __m128i packed = _mm_shuffle_epi8(codes, picks);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(w), packed);
  w += __builtin_popcount(low);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(w), _mm_unpackhi_epi64(packed, packed));
  return w + __builtin_popcount(high);
}

}  // namespace glyphmill::detail
#endif
