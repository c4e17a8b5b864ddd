#pragma once
// Classifies 64 bytes of notation at once into bit masks (bit i for byte i),
// the first step of the decoder's block path for runs of short fields.

#include <cstddef>
#include <cstdint>

namespace glyphmill::detail {

inline constexpr std::size_t kBlockSize = 64;

struct BlockMasks {
  std::uint64_t digits = 0;  // '0' to '9'
  std::uint64_t commas = 0;
  std::uint64_t blanks = 0;  // byte 32 only
};

// Both read exactly kBlockSize bytes at `p` and give the same masks;
// ClassifyBlock uses SSE2 where the processor has it.
BlockMasks ClassifyBlockPortable(const unsigned char* p) noexcept;
BlockMasks ClassifyBlock(const unsigned char* p) noexcept;

}  // namespace glyphmill::detail
