#pragma once
// The encoder's vector writers: ", " and the decimal code of each byte, built
// with shuffles for 16 or 32 bytes at a time. They give exactly the table
// writer's bytes.

#include <cstddef>

#include "simd_level.h"

namespace glyphmill::detail {

#if GLYPHMILL_X86_KERNELS
// Writes ", " and the code of the bytes from `p` in blocks of 16 while more
// than kSeparatedCodesTail bytes follow the block, and returns the end of what
// it wrote; `p` is left at the first byte not written. Each 16-byte store
// may reach up to 10 bytes past the codes written so far, which the codes of
// the bytes left for the caller then overwrite: nothing is written past the
// output of the whole input. Needs SSSE3.
inline constexpr std::size_t kSeparatedCodesTail = 4;
char* WriteSeparatedCodesSsse3(const unsigned char*& p, const unsigned char* end,
                               char* dst) noexcept;
#endif

#if GLYPHMILL_AVX2_KERNELS
// The same in blocks of 32, each 32-byte store reaching up to 20 bytes past
// the codes written so far. Needs AVX2.
inline constexpr std::size_t kSeparatedCodesTailAvx2 = 7;
char* WriteSeparatedCodesAvx2(const unsigned char*& p, const unsigned char* end,
                              char* dst) noexcept;
#endif

}  // namespace glyphmill::detail
