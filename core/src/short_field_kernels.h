#pragma once
// Readers of one block of a run of short fields (one to three digits, or
// none, each followed by ", "), one for each vector instruction set. Each
// takes a field start with kBlockSize readable bytes at `p` and three
// readable bytes before it that end a field and its ", "; writes one code
// per field of the run that lies wholly inside the block at `out` (which has
// room for kBlockSize bytes, and moves past the codes); returns the bytes
// read, 0 when the block does not start with a short field. All give the
// general reader's codes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "simd_level.h"

namespace glyphmill::detail {

using ShortFieldBlockReader = std::size_t (*)(const unsigned char* p, char*& out);

std::size_t ReadShortFieldBlockPortable(const unsigned char* p, char*& out);
#if GLYPHMILL_X86_KERNELS
std::size_t ReadShortFieldBlockSse2(const unsigned char* p, char*& out);
std::size_t ReadShortFieldBlockSsse3(const unsigned char* p, char*& out);
#endif
#if GLYPHMILL_AVX2_KERNELS
std::size_t ReadShortFieldBlockAvx2(const unsigned char* p, char*& out);
#endif

// The reader for `level`, which this processor must have.
ShortFieldBlockReader ShortFieldBlockReaderFor(SimdLevel level) noexcept;

// For the shuffle kernels: the code of a field ending at a comma is
// saturate(hundreds[h] + tens[t] + o), at least 9, where h, t, o are the
// three bytes before the comma less '0' with saturation, so that the blank
// and the comma of the delimiter before a shorter field count as 0 digits.
// A hundreds digit of 3 or more already saturates.
inline constexpr std::array<std::uint8_t, 16> kHundredsCodes = {0,   100, 200, 255, 255,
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
