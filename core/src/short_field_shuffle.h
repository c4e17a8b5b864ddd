#pragma once
// Pieces of the shuffle kernels (SSSE3 and up) for runs of short fields.

#include <array>
#include <cstdint>

#include "short_field_kernels.h"

#if GLYPHMILL_X86_KERNELS
#include <immintrin.h>

namespace glyphmill::detail {

// The commas of 16 bytes inside a run of fields of one to three digits, each
// followed by ", ", fall in one of 169 patterns (170 with none), and this
// multiplier (found by a search) sends each to a slot of its own among 1024.
inline constexpr std::uint32_t kCommaPatternMultiplier = 0x0A807A91;
inline constexpr unsigned kCommaPatternShift = 22;

inline constexpr unsigned CommaPatternSlot(unsigned mask) noexcept {
  return static_cast<std::uint32_t>(mask * kCommaPatternMultiplier) >> kCommaPatternShift;
}

// For one pattern: the shuffle that moves the bytes at its commas to the
// front (at most 6, so bytes 14 and 15 are free and hold the pattern itself).
struct CommaPattern {
  std::array<std::uint8_t, 14> picks{};
  std::uint16_t mask = 0xFFFF;  // no pattern: two commas in a row never end fields
};

inline constexpr std::array<CommaPattern, 1024> kCommaPatterns = [] {
  std::array<CommaPattern, 1024> table{};
  const auto add = [&table](unsigned mask) {
    CommaPattern& entry = table[CommaPatternSlot(mask)];
    if (entry.mask == mask) return;
    if (entry.mask != 0xFFFF) throw "two comma patterns share a slot";
    entry.mask = static_cast<std::uint16_t>(mask);
    std::size_t next = 0;
    for (unsigned bit = 0; bit < 16; ++bit) {
      if ((mask >> bit) & 1U) entry.picks[next++] = static_cast<std::uint8_t>(bit);
    }
  };
  add(0);
  // Every run of fields from each phase: the stack holds where the next
  // field starts and the commas so far.
  struct Partial {
    int start;
    unsigned mask;
  };
  std::array<Partial, 64> stack{};
  std::size_t depth = 0;
  for (int start = -5; start <= 0; ++start) stack[depth++] = {start, 0};
  while (depth > 0) {
    const Partial partial = stack[--depth];
    if (partial.start >= 16) {
      add(partial.mask);
      continue;
    }
    for (int digits = 1; digits <= 3; ++digits) {
      const int comma = partial.start + digits;
      const unsigned mask =
          partial.mask | (comma >= 0 && comma < 16 ? 1U << static_cast<unsigned>(comma) : 0U);
      stack[depth++] = {comma + 2, mask};
    }
  }
  return table;
}();

// Writes the bytes of `codes` whose bits are set in `mask` (16 bits) at `w`,
// in order, and returns the end of them; stores 16 bytes in all.
// `kPattern`: the mask is known to be one of the patterns (the commas of 16
// bytes inside a whole block of a run), so it needs no check.
template <bool kPattern>
__attribute__((target("ssse3,popcnt"))) inline char* PackMarkedCodes(__m128i codes, unsigned mask,
                                                                     char* w) noexcept {
  const CommaPattern& pattern = kCommaPatterns[CommaPatternSlot(mask)];
  if (kPattern || pattern.mask == mask) {
    const __m128i picks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&pattern));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_shuffle_epi8(codes, picks));
    return w + __builtin_popcount(mask);
  }
  // Another pattern (an empty field, the end of a run): 8 bytes at a time.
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
