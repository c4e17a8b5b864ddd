// The block classifier in WebAssembly's 128-bit vectors, sixteen bytes to a
// comparison and a bitmask; builds to nothing without them (-msimd128).
#include "block_masks.h"

#if GLYPHMILL_WASM_SIMD128
#include <wasm_simd128.h>

namespace glyphmill::detail {

BlockMasks ClassifyBlockSimd128(const unsigned char* p) noexcept {
  BlockMasks masks;
  for (unsigned part = 0; part < kBlockSize / 16; ++part) {
    const v128_t bytes = wasm_v128_load(p + 16 * part);
    const unsigned shift = 16 * part;
    // A digit less '0' is below 10; every other byte wraps to 10 or more.
    const v128_t digits =
        wasm_u8x16_lt(wasm_i8x16_sub(bytes, wasm_i8x16_splat('0')), wasm_i8x16_splat(10));
    const auto mask_of = [](v128_t lanes) {
      return std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(lanes))};
    };
    masks.digits |= mask_of(digits) << shift;
    masks.commas |= mask_of(wasm_i8x16_eq(bytes, wasm_i8x16_splat(','))) << shift;
    masks.blanks |= mask_of(wasm_i8x16_eq(bytes, wasm_i8x16_splat(' '))) << shift;
  }
  return masks;
}

}  // namespace glyphmill::detail

#endif  // GLYPHMILL_WASM_SIMD128
