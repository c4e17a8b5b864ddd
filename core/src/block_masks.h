#pragma once
// Classifies 64 bytes of notation at once into bit masks (bit i for byte i),
// the first step of the decoder's block path for runs of short fields, and
// finds in them the run of short fields that the block starts with.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "simd_level.h"

#if GLYPHMILL_X86_KERNELS
#include <immintrin.h>
#endif

namespace glyphmill::detail {

inline constexpr std::size_t kBlockSize = 64;

struct BlockMasks {
  std::uint64_t digits = 0;  // '0' to '9'
  std::uint64_t commas = 0;
  std::uint64_t blanks = 0;  // byte 32 only
};

// Each reads exactly kBlockSize bytes at `p`, and all give the same masks.
BlockMasks ClassifyBlockPortable(const unsigned char* p) noexcept;

#if GLYPHMILL_X86_KERNELS
// Built for SSE2 even where the compiler's baseline lacks it (32-bit x86),
// where it is called only once the processor is known to have it. Inline so
// that the kernels keep the masks in registers.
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

#if GLYPHMILL_AVX2_KERNELS
__attribute__((target("avx2"))) inline BlockMasks ClassifyBlockAvx2(
    const unsigned char* p) noexcept {
  const __m256i zero = _mm256_set1_epi8('0');
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i comma = _mm256_set1_epi8(',');
  const __m256i blank = _mm256_set1_epi8(' ');
  BlockMasks masks;
  for (int part = 0; part < 2; ++part) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * part));
    const __m256i above_zero = _mm256_sub_epi8(bytes, zero);
    const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(above_zero, nine), above_zero);
    const int shift = 32 * part;
    masks.digits |=
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(digit)))
        << shift;
    masks.commas |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, comma))))
                    << shift;
    masks.blanks |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, blank))))
                    << shift;
  }
  return masks;
}
#endif

// The commas that end the fields of the run of short fields the block
// starts with: fields of up to three digits (none for an empty field), each
// followed by ", ". The run ends at the first byte of another kind, a comma
// without its blank (a comma in the last byte counts as one), a blank
// without its comma, or the fourth digit in a row.
inline std::uint64_t ShortFieldCommas(const BlockMasks& masks) noexcept {
  const std::uint64_t digits = masks.digits;
  const std::uint64_t commas = masks.commas;
  const std::uint64_t blanks = masks.blanks;
  const std::uint64_t odd = ~(digits | commas | blanks) | (commas & ~(blanks >> 1)) |
                            (blanks & ~(commas << 1)) |
                            (digits & (digits << 1) & (digits << 2) & (digits << 3));
  const std::uint64_t before_odd = odd == 0 ? ~std::uint64_t{0} : (odd & (0 - odd)) - 1;
  return commas & before_odd;
}

// The bytes that the fields ending at `commas` take, their delimiters
// included: up to the blank after the last comma.
inline std::size_t ShortFieldRunLength(std::uint64_t commas) noexcept {
  return commas == 0 ? 0 : static_cast<std::size_t>(65 - std::countl_zero(commas));
}

}  // namespace glyphmill::detail
