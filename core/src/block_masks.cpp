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

#if !defined(__SSE2__)
#if GLYPHMILL_SSE2_BLOCKS
namespace {
bool HasSse2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
}
}  // namespace

BlockMasks ClassifyBlock(const unsigned char* p) noexcept {
  static const bool use_sse2 = HasSse2();
  return use_sse2 ? ClassifyBlockSse2(p) : ClassifyBlockPortable(p);
}
#else
BlockMasks ClassifyBlock(const unsigned char* p) noexcept { return ClassifyBlockPortable(p); }
#endif
#endif

}  // namespace glyphmill::detail
