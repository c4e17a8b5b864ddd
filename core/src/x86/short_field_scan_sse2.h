#pragma once
// The scan of a block of short fields with SSE2, for the SSE2 and SSSE3
// kernels: which bytes are commas, and where the run stops.

#include <cstdint>

#include "block_masks.h"
#include "load.h"
#include "short_field_run.h"

#if GLYPHMILL_X86_KERNELS
#include <emmintrin.h>

namespace glyphmill::detail {

__attribute__((target("sse2"))) inline __m128i CommasAt(const unsigned char* q) noexcept {
  return _mm_cmpeq_epi8(Load16(q), _mm_set1_epi8(','));
}

// Whether each of the 16 bytes at `q` may stand where it is in a run of
// short fields, as far as the bytes beside it tell: a digit, a comma with a
// blank after it, or any byte after a comma (which the comma's own test
// checks). Empty fields and fourth digits are left to FieldLengthBreaks.
__attribute__((target("sse2"))) inline __m128i InRunBytes(const unsigned char* q) noexcept {
  // '0' to '9' plus 0x46 are the highest ten signed bytes.
  const __m128i digit =
      _mm_cmpgt_epi8(_mm_add_epi8(Load16(q), _mm_set1_epi8(0x46)), _mm_set1_epi8(0x75));
  const __m128i ended =
      _mm_and_si128(CommasAt(q), _mm_cmpeq_epi8(Load16(q + 1), _mm_set1_epi8(' ')));
  return _mm_or_si128(_mm_or_si128(digit, ended), CommasAt(q - 1));
}

// InRunBytes for the 64 bytes of the block at `p`, a bit each.
__attribute__((target("sse2"))) inline std::uint64_t InRunMask(const unsigned char* p) noexcept {
  std::uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(InRunBytes(p + 16 * part)));
    mask |= std::uint64_t{bits} << (16 * part);
  }
  return mask;
}

// The bytes at which a run stops for the length of a field, from the commas
// alone (given the other bytes in place, see InRunBytes): a comma two bytes
// after another (an empty field), and a byte with no comma in the five up to
// it (the fourth digit of a field). `before`: the last block's commas.
inline std::uint64_t FieldLengthBreaks(std::uint64_t commas, std::uint64_t before) noexcept {
  // The commas `bytes` back from each byte.
  const auto back = [commas, before](int bytes) {
    return (commas << bytes) | (before >> (64 - bytes));
  };
  const std::uint64_t near = commas | back(1) | back(2) | back(3) | back(4);
  return (commas & back(2)) | ~near;
}

// The bytes of another kind or out of place beside their neighbours come
// from a vector test, whose bits are needed only where a run stops; the
// field lengths come from the commas. `before` keeps the last block's
// commas.
__attribute__((target("sse2"))) inline BlockScan ScanBlockSse2(const unsigned char* p,
                                                               BlockMasks& before) noexcept {
  std::uint64_t commas = 0;
  __m128i in_run = _mm_set1_epi8(-1);
  for (int part = 0; part < 4; ++part) {
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(CommasAt(p + 16 * part)));
    commas |= std::uint64_t{bits} << (16 * part);
    in_run = _mm_and_si128(in_run, InRunBytes(p + 16 * part));
  }
  std::uint64_t breaks = FieldLengthBreaks(commas, before.commas);
  if (_mm_movemask_epi8(in_run) != 0xFFFF) [[unlikely]] {
    breaks |= ~InRunMask(p);
  }
  before.commas = commas;
  return {commas, breaks};
}

}  // namespace glyphmill::detail
#endif
