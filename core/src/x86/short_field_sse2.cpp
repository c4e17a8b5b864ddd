// The SSE2 reader of a block of short fields: codes for all 64 positions in
// vectors, then packed at the commas in vectors too, by shifts (SSE2 has no
// shuffle with a variable pattern).
#include <array>
#include <bit>
#include <cstdint>

#include "block_masks.h"
#include "short_field_kernels.h"
#include "short_field_scan_sse2.h"
#include "x86_kernels.h"

#if GLYPHMILL_X86_KERNELS
#include <emmintrin.h>

namespace glyphmill::detail {
namespace {

// The value of a field ending at each of the 16 bytes at `q`, valid where
// that byte is a comma of a run of short fields: saturate(10 (10 h + t) + o),
// which is its code once raised to 9.
// pmullw multiplies 16-bit lanes, but no product here leaves its byte: at a
// comma of a run the hundreds are at most 9, and so are those of the byte
// below, a digit or a delimiter too.
// With `kLimits`, also whether the field is limited in `limited`: below 9,
// or with 10 h + t above 25, or 25 and o above 5.
template <bool kLimits = false>
__attribute__((target("sse2"))) inline __m128i FieldCodesSse2(const unsigned char* q, __m128i ten,
                                                              __m128i five,
                                                              __m128i* limited = nullptr) noexcept {
  const __m128i zero = _mm_set1_epi8('0');
  // Digits less '0'; the delimiter's blank and comma give 0.
  const __m128i hundreds = _mm_subs_epu8(Load16(q - 3), zero);
  const __m128i tens = _mm_subs_epu8(Load16(q - 2), zero);
  const __m128i ones = _mm_subs_epu8(Load16(q - 1), zero);
  const __m128i by_tens = _mm_add_epi8(_mm_mullo_epi16(hundreds, ten), tens);
  // From 26 on, ten times that saturates; capped there, five times it fits a
  // byte, and doubling that saturates.
  const __m128i half = _mm_mullo_epi16(_mm_min_epu8(by_tens, _mm_set1_epi8(26)), five);
  const __m128i value = _mm_adds_epu8(_mm_adds_epu8(half, half), ones);
  if constexpr (kLimits) {
    const __m128i twenty_five = _mm_set1_epi8(25);
    const __m128i above = _mm_or_si128(_mm_cmpgt_epi8(by_tens, twenty_five),
                                       _mm_and_si128(_mm_cmpeq_epi8(by_tens, twenty_five),
                                                     _mm_cmpgt_epi8(ones, _mm_set1_epi8(5))));
    const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(8)), value);
    *limited = _mm_or_si128(above, below);
  }
  return value;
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

// For each mask of dropped bytes, the number of the 8 bytes kept.
inline constexpr std::array<std::uint8_t, 256> kKeptBytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned dropped = 0; dropped < 256; ++dropped) {
    table[dropped] = static_cast<std::uint8_t>(8 - std::popcount(dropped));
  }
  return table;
}();

// The bytes at the commas of 32 bytes (`low` and `high` 16 each, zero but at
// commas): one byte for each two, as two commas of a run are never next to
// each other. Times 257, each 16-bit lane has the sum of its two bytes (one
// of them zero) in its high byte.
__attribute__((target("sse2"))) inline __m128i CodesByPair(__m128i low, __m128i high,
                                                           __m128i by_257) noexcept {
  return _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(low, by_257), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(high, by_257), 8));
}

// Packs each 8-byte half of `pairs` to its bytes not marked in `dropped`.
__attribute__((target("sse2"))) inline __m128i PackNonzero(__m128i pairs,
                                                           unsigned dropped) noexcept {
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

// The codes of the fields that end in 32 bytes, one byte for each two bytes
// and packed in each 8-byte half, and the pairs of bytes without a comma (a
// bit each), which the packing dropped.
struct PackedCodes {
  __m128i codes;
  unsigned dropped;
};

struct Sse2Kernel {
  // The multipliers of FieldCodesSse2 and CodesByPair, hidden from the
  // compiler: a known one it turns into shifts and adds, up to four
  // instructions for one.
  __m128i ten;
  __m128i five;
  __m128i by_257;

  __attribute__((target("sse2"))) BlockScan Scan(const unsigned char* p,
                                                 BlockMasks& before) const noexcept {
    return ScanBlockSse2(p, before);
  }

  // With `kLimits`, also marks in `limited` the bytes where a field of the
  // run ending there would be limited, from bit `shift` on.
  template <bool kLimits = false>
  [[gnu::always_inline]] __attribute__((target("sse2"))) PackedCodes PackCodes(
      const unsigned char* q, std::uint64_t* limited = nullptr, int shift = 0) const noexcept {
    const __m128i low_commas = CommasAt(q);
    const __m128i high_commas = CommasAt(q + 16);
    // From the commas, not the codes, so that the packing's tables load
    // while the codes are worked out.
    const __m128i zero = _mm_setzero_si128();
    const auto dropped = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_packs_epi16(_mm_cmpeq_epi16(low_commas, zero), _mm_cmpeq_epi16(high_commas, zero))));
    __m128i low_limits;
    __m128i high_limits;
    const __m128i pairs = CodesByPair(
        _mm_and_si128(FieldCodesSse2<kLimits>(q, ten, five, &low_limits), low_commas),
        _mm_and_si128(FieldCodesSse2<kLimits>(q + 16, ten, five, &high_limits), high_commas),
        by_257);
    if constexpr (kLimits) {
      const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(low_limits));
      const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(high_limits));
      *limited |= std::uint64_t{low | high << 16} << shift;
    }
    // Raised to 9 once packed: the packing moves bytes onto the zeros.
    return {_mm_max_epu8(PackNonzero(pairs, dropped), _mm_set1_epi8(9)), dropped};
  }

  // Packs the codes at all commas of the block, which `commas` (those before
  // the run stops) begins: codes past those are written and then left.
  template <bool kLimits = false>
  [[gnu::always_inline]] __attribute__((target("sse2"))) char* WriteCodesOf(
      const unsigned char* p, std::uint64_t commas, char* w,
      std::uint64_t* limited = nullptr) const noexcept {
    const std::uint64_t written = BitsUpToEachByte(commas);
    const auto offset = [written](int part) {
      return static_cast<std::size_t>(written >> (16 * part - 8)) & 0xFFU;
    };
    for (int half = 0; half < 2; ++half) {
      const __m128i packed = PackCodes<kLimits>(p + 32 * half, limited, 32 * half).codes;
      char* const first = half == 0 ? w : w + offset(2);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(first), packed);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(w + offset(2 * half + 1)),
                       _mm_unpackhi_epi64(packed, packed));
    }
    return w + (written >> 56);
  }

  // For a whole block of a run, where each comma has a pair of bytes of its
  // own: each 8 bytes of codes hold as many as they kept pairs.
  template <bool kLimits = false>
  [[gnu::always_inline]] __attribute__((target("sse2"))) char* WriteBlockCodesOf(
      const unsigned char* p, char* w, std::uint64_t* limited = nullptr) const noexcept {
    for (int half = 0; half < 2; ++half) {
      const PackedCodes packed = PackCodes<kLimits>(p + 32 * half, limited, 32 * half);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(w), packed.codes);
      w += kKeptBytes[packed.dropped & 0xFFU];
      _mm_storel_epi64(reinterpret_cast<__m128i*>(w),
                       _mm_unpackhi_epi64(packed.codes, packed.codes));
      w += kKeptBytes[packed.dropped >> 8];
    }
    return w;
  }

  __attribute__((target("sse2"))) char* WriteCodes(const unsigned char* p, std::uint64_t commas,
                                                   char* w) const noexcept {
    return WriteCodesOf(p, commas, w);
  }
  __attribute__((target("sse2"))) char* WriteBlockCodes(const unsigned char* p,
                                                        std::uint64_t /*commas*/,
                                                        char* w) const noexcept {
    return WriteBlockCodesOf(p, w);
  }
  __attribute__((target("sse2"))) char* WriteCodesAndLimits(const unsigned char* p,
                                                            std::uint64_t commas, char* w,
                                                            std::uint64_t& limited) const noexcept {
    return WriteCodesOf<true>(p, commas, w, &limited);
  }
  __attribute__((target("sse2"))) char* WriteBlockCodesAndLimits(
      const unsigned char* p, std::uint64_t /*commas*/, char* w,
      std::uint64_t& limited) const noexcept {
    return WriteBlockCodesOf<true>(p, w, &limited);
  }
};

// `multiplier`, unknown to the compiler.
__attribute__((target("sse2"))) inline __m128i Hidden(__m128i multiplier) noexcept {
  asm("" : "+x"(multiplier));
  return multiplier;
}

__attribute__((target("sse2"))) Sse2Kernel MakeSse2Kernel() noexcept {
  return {Hidden(_mm_set1_epi16(10)), Hidden(_mm_set1_epi16(5)), Hidden(_mm_set1_epi16(257))};
}

}  // namespace

__attribute__((target("sse2"))) char* ReadShortFieldRunSse2(RunState& state,
                                                            const unsigned char* end, char* w,
                                                            const char* w_end) {
  return ReadRunBlocks(state, end, w, w_end, MakeSse2Kernel());
}

__attribute__((target("sse2"))) char* ReadShortFieldRunSse2Counting(RunState& state,
                                                                    const unsigned char* end,
                                                                    char* w, const char* w_end) {
  return ReadRunBlocks<true>(state, end, w, w_end, MakeSse2Kernel());
}

}  // namespace glyphmill::detail
#endif
