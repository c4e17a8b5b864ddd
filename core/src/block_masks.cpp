#include "block_masks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define GLYPHMILL_SSE2_BLOCKS 1
#endif

namespace glyphmill::detail {

BlockMasks ClassifyBlockPortable(const unsigned char* p) noexcept {
  BlockMasks masks;
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] >= '0' && p[i] <= '9') masks.digits |= bit;
    if (p[i] == ',') masks.commas |= bit;
    if (p[i] == ' ') masks.blanks |= bit;
  }
  return masks;
}

#if GLYPHMILL_SSE2_BLOCKS
namespace {

// Built for SSE2 even where the compiler's baseline lacks it (32-bit x86);
// called only where the processor has it.
__attribute__((target("sse2"))) BlockMasks ClassifyBlockSse2(const unsigned char* p) noexcept {
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i blank = _mm_set1_epi8(' ');
  BlockMasks masks;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    // A digit is a byte whose distance above '0', wrapping, is at most 9.
    const __m128i above_zero = _mm_sub_epi8(bytes, zero);
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(above_zero, nine), above_zero);
    const int shift = 16 * part;
    auto bits = [](__m128i m) {
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(m)));
    };
    masks.digits |= bits(digit) << shift;
    masks.commas |= bits(_mm_cmpeq_epi8(bytes, comma)) << shift;
    masks.blanks |= bits(_mm_cmpeq_epi8(bytes, blank)) << shift;
  }
  return masks;
}

#if !defined(__SSE2__)
bool HasSse2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
}
#endif

}  // namespace

BlockMasks ClassifyBlock(const unsigned char* p) noexcept {
#if defined(__SSE2__)
  return ClassifyBlockSse2(p);
#else
  static const bool use_sse2 = HasSse2();
  return use_sse2 ? ClassifyBlockSse2(p) : ClassifyBlockPortable(p);
#endif
}
#else
BlockMasks ClassifyBlock(const unsigned char* p) noexcept { return ClassifyBlockPortable(p); }
#endif

}  // namespace glyphmill::detail
