#pragma once
// Classifies 64 bytes of notation at once into bit masks (bit i for byte i),
// the first step of the decoder's block path for runs of short fields, and
// finds in them the run of short fields that the block starts with.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace glyphmill::detail {

inline constexpr std::size_t kBlockSize = 64;

struct BlockMasks {
  std::uint64_t digits = 0;  // '0' to '9'
  std::uint64_t commas = 0;
  std::uint64_t blanks = 0;  // byte 32 only
};

// Reads exactly kBlockSize bytes at `p`.
BlockMasks ClassifyBlockPortable(const unsigned char* p) noexcept;

// WebAssembly built with its vectors has only the portable level, whose
// block loop then classifies with them: the same masks, four times fewer steps.
#if defined(__wasm_simd128__)
#define GLYPHMILL_WASM_SIMD128 1
BlockMasks ClassifyBlockSimd128(const unsigned char* p) noexcept;
#else
#define GLYPHMILL_WASM_SIMD128 0
#endif

// The bytes of a block at which a run of short fields (one to three digits,
// each followed by ", ") stops: a byte of another kind, a comma without its
// blank or without a digit before it (an empty field), a blank without its
// comma, the fourth digit in a row.
// `before` holds the masks of the block before in the same run (for the
// first block, which starts at a field, the comma of the ", " before it:
// only the last three bytes' digits and the last byte's comma are read), and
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
