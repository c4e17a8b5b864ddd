#pragma once
// The unaligned 16-byte load that the SSE2 and SSSE3 kernels share.

#include "simd_level.h"

#if GLYPHMILL_X86_KERNELS
#include <emmintrin.h>

namespace glyphmill::detail {

__attribute__((target("sse2"))) inline __m128i Load16(const unsigned char* p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace glyphmill::detail
#endif
