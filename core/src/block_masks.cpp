#include "block_masks.h"

#include <bit>
#include <cstring>

namespace glyphmill::detail {
namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101U;
constexpr std::uint64_t kHighBits = 0x80U * kEachByte;
constexpr std::uint64_t kLowBits = 0x7FU * kEachByte;

// The 8 bytes at `p` in one word, the first lowest.
std::uint64_t WordAt(const unsigned char* p) noexcept {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, sizeof word);
  } else {
    for (unsigned byte = 0; byte < 8; ++byte) word |= std::uint64_t{p[byte]} << (8 * byte);
  }
  return word;
}

// Bit 7 of each byte set where that byte of `word` is zero. The low seven
// bits are added apart from bit 7, so nothing carries into the next byte.
std::uint64_t ZeroBytes(std::uint64_t word) noexcept {
  return ~(((word & kLowBits) + kLowBits) | word) & kHighBits;
}

// Bit 7 of each byte set where that byte is a digit: its value less '0'
// (by xor, as '0' is 0x30) is below 10.
std::uint64_t DigitBytes(std::uint64_t word) noexcept {
  const std::uint64_t values = word ^ (0x30U * kEachByte);
  return ~(((values & kLowBits) + 0x76U * kEachByte) | values) & kHighBits;
}

// The bits 7 of the 8 bytes (all other bits clear) as 8 bits, the first
// byte's lowest: the multiplier moves each to its place in the top byte, and
// no two of its products meet, so nothing carries.
std::uint64_t MaskOfHighBits(std::uint64_t high) noexcept {
  return (high * 0x0002040810204081U) >> 56;
}

}  // namespace

// Eight bytes at a time in a 64-bit word, for processors without the vector
// kernels.
BlockMasks ClassifyBlockPortable(const unsigned char* p) noexcept {
  BlockMasks masks;
  for (unsigned part = 0; part < kBlockSize / 8; ++part) {
    const std::uint64_t word = WordAt(p + 8 * part);
    const unsigned shift = 8 * part;
    masks.digits |= MaskOfHighBits(DigitBytes(word)) << shift;
    masks.commas |= MaskOfHighBits(ZeroBytes(word ^ (std::uint64_t{','} * kEachByte))) << shift;
    masks.blanks |= MaskOfHighBits(ZeroBytes(word ^ (std::uint64_t{' '} * kEachByte))) << shift;
  }
  return masks;
}

}  // namespace glyphmill::detail
