#pragma once
// Classifies 64 bytes of notation at once into bit masks (bit i for byte i),
// the first step of the decoder's block path for runs of short fields.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define GLYPHMILL_SSE2_BLOCKS 1
#endif

namespace glyphmill::detail {

inline constexpr std::size_t kBlockSize = 64;

struct BlockMasks {
  std::uint64_t digits = 0;  // '0' to '9'
  std::uint64_t commas = 0;
  std::uint64_t blanks = 0;  // byte 32 only
};

// Both read exactly kBlockSize bytes at `p` and give the same masks;
// ClassifyBlock uses SSE2 where the processor has it.
BlockMasks ClassifyBlockPortable(const unsigned char* p) noexcept;
#if defined(__SSE2__)
inline BlockMasks ClassifyBlock(const unsigned char* p) noexcept;
#else
BlockMasks ClassifyBlock(const unsigned char* p) noexcept;
#endif

#if GLYPHMILL_SSE2_BLOCKS
// Built for SSE2 even where the compiler's baseline lacks it (32-bit x86),
// where it is called only once the processor is known to have it. Inline so
// that the decoder's loop keeps the masks in registers.
__attribute__((target("sse2"))) inline BlockMasks ClassifyBlockSse2(
    const unsigned char* p) noexcept {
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
    masks.digits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(digit)))
                    << shift;
    masks.commas |= static_cast<std::uint64_t>(
                        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma))))
                    << shift;
    masks.blanks |= static_cast<std::uint64_t>(
                        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank))))
                    << shift;
  }
  return masks;
}
#endif

#if defined(__SSE2__)
inline BlockMasks ClassifyBlock(const unsigned char* p) noexcept { return ClassifyBlockSse2(p); }
#endif

}  // namespace glyphmill::detail
