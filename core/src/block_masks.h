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
__attribute__((target("sse2"))) inline __m128i Load16(const unsigned char* p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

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
    const __m128i bytes = Load16(p + 16 * part);
    // A digit is a byte whose distance above '0', wrapping, is at most 9.
    const __m128i above_zero = _mm_sub_epi8(bytes, zero);
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(above_zero, nine), above_zero);
    const int shift = 16 * part;
    // A mask of 16 bytes has its upper bits clear already.
    const auto mask_of = [](__m128i bytes_true) {
      return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(bytes_true))};
    };
    masks.digits |= mask_of(digit) << shift;
    masks.commas |= mask_of(_mm_cmpeq_epi8(bytes, comma)) << shift;
    masks.blanks |= mask_of(_mm_cmpeq_epi8(bytes, blank)) << shift;
  }
  return masks;
}
#endif

// The bytes of a block at which a run of short fields (one to three digits,
// each followed by ", ") stops: a byte of another kind, a comma without its
// blank or without a digit before it (an empty field), a blank without its
// comma, the fourth digit in a row.
// `before` holds the masks of the block before in the same run (for the
// first block, which starts at a field, those of the ", " before it), and
// `blank_after` whether the byte after the block is a blank.
inline std::uint64_t RunBreaks(const BlockMasks& block, const BlockMasks& before,
                               bool blank_after) noexcept {
  const std::uint64_t digits = block.digits;
  const std::uint64_t commas = block.commas;
  const std::uint64_t blanks = block.blanks;
  const std::uint64_t blank_next = (blanks >> 1) | (std::uint64_t{blank_after} << 63);
  const std::uint64_t comma_before = (commas << 1) | (before.commas >> 63);
  const std::uint64_t digits_1 = (digits << 1) | (before.digits >> 63);
  const std::uint64_t digits_2 = (digits << 2) | (before.digits >> 62);
  const std::uint64_t digits_3 = (digits << 3) | (before.digits >> 61);
  return ~(digits | commas | blanks) | (commas & ~(blank_next & digits_1)) |
         (blanks & ~comma_before) | (digits & digits_1 & digits_2 & digits_3);
}

// The commas of `commas` that come before the first of `breaks`.
inline std::uint64_t CommasBeforeBreak(std::uint64_t commas, std::uint64_t breaks) noexcept {
  return breaks == 0 ? commas : commas & ((breaks & (0 - breaks)) - 1);
}

// The bytes that the fields ending at `commas` take from the block's start,
// up to the blank after the last comma (which may be the next block's
// first byte).
inline std::size_t ShortFieldRunLength(std::uint64_t commas) noexcept {
  return commas == 0 ? 0 : static_cast<std::size_t>(65 - std::countl_zero(commas));
}

}  // namespace glyphmill::detail
