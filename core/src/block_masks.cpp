#include "block_masks.h"

namespace glyphmill::detail {

BlockMasks ClassifyBlockPortable(const unsigned char* p) noexcept {
  BlockMasks masks;
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] >= '0' && p[i] <= '9') masks.digits |= bit;
    if (p[i] == ',') masks.commas |= bit;
    if (p[i] == ' ') masks.blanks |= bit;
  }
  return masks;
}

}  // namespace glyphmill::detail
