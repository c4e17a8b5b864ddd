// The SSE2 reader of a block of short fields: codes for all 64 positions in
// vectors, then packed at the commas in vectors too, by shifts (SSE2 has no
// shuffle with a variable pattern).
#include <array>
#include <bit>
#include <cstdint>

#include "block_masks.h"
#include "short_field_kernels.h"

#if GLYPHMILL_X86_KERNELS
#include <emmintrin.h>

namespace glyphmill::detail {
namespace {

// The code of a field ending at each of the 16 bytes at `q`, valid where that
// byte is a comma of a run of short fields: saturate(10 (10 h + t) + o).
__attribute__((target("sse2"))) inline __m128i FieldCodesSse2(const unsigned char* q) noexcept {
  const __m128i zero = _mm_set1_epi8('0');
  // Digits less '0'; the delimiter's blank and comma give 0.
  const __m128i hundreds = _mm_subs_epu8(Load16(q - 3), zero);
  const __m128i tens = _mm_subs_epu8(Load16(q - 2), zero);
  const __m128i ones = _mm_subs_epu8(Load16(q - 1), zero);
  // 10 h + t (at most 99), by 16-bit shifts that move no bit into the next
  // byte: at a comma of a run, the byte below the hundreds is a digit or a
  // delimiter too.
  const __m128i by_tens =
      _mm_add_epi8(_mm_add_epi8(_mm_slli_epi16(hundreds, 3), _mm_slli_epi16(hundreds, 1)), tens);
  // From 26 on, ten times that saturates; capped there, the shifts stay in
  // their bytes.
  const __m128i capped = _mm_min_epu8(by_tens, _mm_set1_epi8(26));
  const __m128i code =
      _mm_adds_epu8(_mm_adds_epu8(_mm_slli_epi16(capped, 3), _mm_slli_epi16(capped, 1)), ones);
  return _mm_max_epu8(code, _mm_set1_epi8(9));
}

// For each byte of `bits`, the number of bits set in it and in the bytes
// below it (without a population count instruction, which SSE2 processors
// may lack).
inline std::uint64_t BitsUpToEachByte(std::uint64_t bits) noexcept {
  bits -= (bits >> 1) & 0x5555555555555555U;
  bits = (bits & 0x3333333333333333U) + ((bits >> 2) & 0x3333333333333333U);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FU;
  return bits * 0x0101010101010101U;
}

// Packing 8 bytes to those not marked as dropped, without a shuffle: each
// kept byte moves down by the number of dropped bytes below it, in three
// rounds that move by 1, 2 and 4 bytes those whose distance has that bit.
// Taking the small moves first, no byte lands on one that stays. For each
// round and each mask of dropped bytes, the bytes that move.
inline constexpr std::array<std::array<std::uint64_t, 256>, 3> kPackMoves = [] {
  std::array<std::array<std::uint64_t, 256>, 3> table{};
  for (unsigned dropped = 0; dropped < 256; ++dropped) {
    std::array<unsigned, 8> at{};
    std::array<unsigned, 8> distance{};
    unsigned below = 0;
    for (unsigned byte = 0; byte < 8; ++byte) {
      const bool drop = ((dropped >> byte) & 1U) != 0;
      at[byte] = byte;
      distance[byte] = drop ? 0 : below;
      below += drop ? 1 : 0;
    }
    for (unsigned round = 0; round < 3; ++round) {
      for (unsigned byte = 0; byte < 8; ++byte) {
        if (((distance[byte] >> round) & 1U) == 0) continue;
        table[round][dropped] |= std::uint64_t{0xFF} << (8 * at[byte]);
        at[byte] -= 1U << round;
      }
    }
  }
  return table;
}();

// The codes at the commas of 32 bytes (`low` and `high` 16 each, zero but at
// commas): one byte for each two, as two commas of a run are never next to
// each other, and zero for two bytes without a comma (codes are at least 9).
__attribute__((target("sse2"))) inline __m128i CodesByPair(__m128i low, __m128i high) noexcept {
  const __m128i low_byte = _mm_set1_epi16(0xFF);
  const __m128i even =
      _mm_packus_epi16(_mm_and_si128(low, low_byte), _mm_and_si128(high, low_byte));
  const __m128i odd = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
  return _mm_or_si128(even, odd);
}

// Packs each 8-byte half of `pairs` to its nonzero bytes.
__attribute__((target("sse2"))) inline __m128i PackNonzero(__m128i pairs) noexcept {
  const auto dropped =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(pairs, _mm_setzero_si128())));
  const unsigned low = dropped & 0xFFU;
  const unsigned high = dropped >> 8;
  const auto round = [&](int r, int bytes) {
    const __m128i moving =
        _mm_set_epi64x(static_cast<long long>(kPackMoves[static_cast<std::size_t>(r)][high]),
                       static_cast<long long>(kPackMoves[static_cast<std::size_t>(r)][low]));
    const __m128i moved = _mm_and_si128(pairs, moving);
    pairs = _mm_or_si128(_mm_andnot_si128(moving, pairs), _mm_srli_epi64(moved, bytes * 8));
  };
  round(0, 1);
  round(1, 2);
  round(2, 4);
  return pairs;
}

struct Sse2Kernel {
  __attribute__((target("sse2"))) BlockScan Scan(const unsigned char* p,
                                                 BlockMasks& before) const noexcept {
    return ScanFromMasks(ClassifyBlockSse2(p), p, before);
  }
  // Packs the codes at all commas of the block, which `commas` (those before
  // the run stops) begins: codes past those are written and then left.
  __attribute__((target("sse2"))) char* WriteCodes(const unsigned char* p, std::uint64_t commas,
                                                   char* w) const noexcept {
    const __m128i comma = _mm_set1_epi8(',');
    __m128i codes[4];
    __m128i at_commas[4];
    for (std::size_t part = 0; part < 4; ++part) {
      codes[part] = FieldCodesSse2(p + 16 * part);
      at_commas[part] = _mm_cmpeq_epi8(Load16(p + 16 * part), comma);
    }
    const std::uint64_t written = BitsUpToEachByte(commas);
    const auto offset = [written](int part) {
      return static_cast<std::size_t>(written >> (16 * part - 8)) & 0xFFU;
    };
    for (int half = 0; half < 2; ++half) {
      const __m128i packed =
          PackNonzero(CodesByPair(_mm_and_si128(codes[2 * half], at_commas[2 * half]),
                                  _mm_and_si128(codes[2 * half + 1], at_commas[2 * half + 1])));
      char* const first = half == 0 ? w : w + offset(2);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(first), packed);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(w + offset(2 * half + 1)),
                       _mm_unpackhi_epi64(packed, packed));
    }
    return w + (written >> 56);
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
