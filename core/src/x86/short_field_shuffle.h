#pragma once
// Pieces of the shuffle kernels (SSSE3 and up) for runs of short fields.

#include <array>
#include <cstddef>
#include <cstdint>

#include "short_field_kernels.h"
#include "x86_kernels.h"

#if GLYPHMILL_X86_KERNELS
#include <immintrin.h>

namespace glyphmill::detail {

// For the shuffle kernels: the code of a field ending at a comma is
// saturate(hundreds[h] + tens[t] + o), at least 9, where h and t are the low
// four bits of the third and second bytes before the comma (a shuffle reads
// no more of its index) and o is the byte before it less '0'. The blank
// (0x20) and the comma (0x2C) of the delimiter before a shorter field pick
// entries 0 and 12, which count as no digits. A hundreds digit of 3 or more
// already saturates.
inline constexpr std::array<std::uint8_t, 16> kHundredsCodes = {0,   100, 200, 255, 255,
                                                                255, 255, 255, 255, 255};
// With one less in each entry from 1 on (0 for no digit), the same sum
// saturates exactly for the fields worth above 255: it is their value less
// one, or saturated already.
inline constexpr std::array<std::uint8_t, 16> kHundredsLessOneCodes = {0,   99,  199, 255, 255,
                                                                       255, 255, 255, 255, 255};
inline constexpr std::array<std::uint8_t, 16> kTensCodes = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};

// For every 8-bit mask, the positions of its set bits in rising order, one
// byte each, as a shuffle that moves the marked bytes of 8 to the front.
inline constexpr std::array<std::uint64_t, 256> kPackMarkedBytes = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned next = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((mask >> bit) & 1U) table[mask] |= std::uint64_t{bit} << (8 * next++);
    }
  }
  return table;
}();

// The commas of 16 bytes inside a run of fields of one to three digits, each
// followed by ", ", fall in one of 169 patterns (170 with none), and this
// multiplier (found by a search) sends each to a slot of its own among 2048,
// with no other pattern in the slots next to it.
inline constexpr std::uint32_t kCommaPatternMultiplier = 0x63A28425;
inline constexpr unsigned kCommaPatternShift = 21;
inline constexpr std::size_t kCommaPatternSlots = std::size_t{1} << (32 - kCommaPatternShift);

inline constexpr unsigned CommaPatternSlot(unsigned mask) noexcept {
  return static_cast<std::uint32_t>(mask * kCommaPatternMultiplier) >> kCommaPatternShift;
}

// For each pattern, 16 bytes from 8 times its slot on (so that the address
// takes the slot at an index scale, without a shift): the shuffle that moves
// the bytes at its commas to the front (at most 6) and, in bytes 14 and 15,
// the pattern itself. Patterns sit two slots apart at least, so they do not
// overlap. Every other byte is 0xFF: a shuffle gives 0 for it, and a slot
// without a pattern reads as the pattern 0xFFFF, which no run has.
inline constexpr std::size_t kCommaPatternMaskAt = 14;

inline constexpr unsigned CommaPatternMask(const std::uint8_t* entry) noexcept {
  return entry[kCommaPatternMaskAt] | (unsigned{entry[kCommaPatternMaskAt + 1]} << 8);
}

inline constexpr auto kCommaPatterns = [] {
  std::array<std::uint8_t, 8 * kCommaPatternSlots + 8> table{};
  for (std::uint8_t& byte : table) byte = 0xFF;
  std::array<bool, kCommaPatternSlots + 1> used{};
  const auto add = [&](unsigned mask) {
    const unsigned slot = CommaPatternSlot(mask);
    std::uint8_t* const entry = table.data() + 8 * slot;
    if (used[slot] && CommaPatternMask(entry) == mask) {
      return;
    }
    if (used[slot] || used[slot + 1] || (slot > 0 && used[slot - 1])) {
      throw "two comma patterns overlap";
    }
    used[slot] = true;
    std::size_t next = 0;
    for (unsigned bit = 0; bit < 16; ++bit) {
      if ((mask >> bit) & 1U) entry[next++] = static_cast<std::uint8_t>(bit);
    }
    entry[kCommaPatternMaskAt] = static_cast<std::uint8_t>(mask);
    entry[kCommaPatternMaskAt + 1] = static_cast<std::uint8_t>(mask >> 8);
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
  const std::uint8_t* const pattern =
      kCommaPatterns.data() + std::size_t{8} * CommaPatternSlot(mask);
  if (kPattern || CommaPatternMask(pattern) == mask) {
    const __m128i picks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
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
