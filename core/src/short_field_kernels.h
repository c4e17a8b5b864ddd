#pragma once
// The kernels of the decoder's path for runs of short fields, one for each
// vector instruction set: each reads the blocks of a run as ReadRunBlocks
// does. All give the general reader's codes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "short_field_run.h"
#include "simd_level.h"

namespace glyphmill::detail {

using ShortFieldKernel = char* (*)(RunState& state, const unsigned char* end, char* w,
                                   const char* w_end);

// Each level's kernel twice: as ReadRunBlocks, and as ReadRunBlocks<true>,
// which also counts the limited fields in state.limited.
char* ReadShortFieldRunPortable(RunState& state, const unsigned char* end, char* w,
                                const char* w_end);
char* ReadShortFieldRunPortableCounting(RunState& state, const unsigned char* end, char* w,
                                        const char* w_end);
#if GLYPHMILL_X86_KERNELS
char* ReadShortFieldRunSse2(RunState& state, const unsigned char* end, char* w, const char* w_end);
char* ReadShortFieldRunSse2Counting(RunState& state, const unsigned char* end, char* w,
                                    const char* w_end);
char* ReadShortFieldRunSsse3(RunState& state, const unsigned char* end, char* w, const char* w_end);
char* ReadShortFieldRunSsse3Counting(RunState& state, const unsigned char* end, char* w,
                                     const char* w_end);
#endif
#if GLYPHMILL_AVX2_KERNELS
char* ReadShortFieldRunAvx2(RunState& state, const unsigned char* end, char* w, const char* w_end);
char* ReadShortFieldRunAvx2Counting(RunState& state, const unsigned char* end, char* w,
                                    const char* w_end);
#endif

// The kernel for `level`, which this processor must have.
ShortFieldKernel ShortFieldKernelFor(SimdLevel level) noexcept;
// The same, counting the limited fields.
ShortFieldKernel CountingShortFieldKernelFor(SimdLevel level) noexcept;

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

}  // namespace glyphmill::detail
