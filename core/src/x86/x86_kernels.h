#pragma once
// The x86 kernels of every level, which the kernel table holds: the
// decoder's readers of runs of short fields (see ReadRunBlocks) and the
// encoder's vector writers. Each needs the instruction set in its name.

#include <cstddef>

#include "short_field_run.h"
#include "simd_level.h"

#if GLYPHMILL_X86_KERNELS

namespace glyphmill::detail {

// The readers, each twice: as ReadRunBlocks, and counting the limited
// fields as ReadRunBlocks<true>.
char* ReadShortFieldRunSse2(RunState& state, const unsigned char* end, char* w, const char* w_end);
char* ReadShortFieldRunSse2Counting(RunState& state, const unsigned char* end, char* w,
                                    const char* w_end);
char* ReadShortFieldRunSsse3(RunState& state, const unsigned char* end, char* w, const char* w_end);
char* ReadShortFieldRunSsse3Counting(RunState& state, const unsigned char* end, char* w,
                                     const char* w_end);

// Writes ", " and the code of the bytes from `p` in blocks of 16 while more
// than kSeparatedCodesTail bytes follow the block, and returns the end of what
// it wrote; `p` is left at the first byte not written. Each 16-byte store
// may reach up to 10 bytes past the codes written so far, which the codes of
// the bytes left for the caller then overwrite: nothing is written past the
// output of the whole input. They give exactly the table writer's bytes.
inline constexpr std::size_t kSeparatedCodesTail = 4;
char* WriteSeparatedCodesSsse3(const unsigned char*& p, const unsigned char* end,
                               char* dst) noexcept;

#if GLYPHMILL_AVX2_KERNELS
char* ReadShortFieldRunAvx2(RunState& state, const unsigned char* end, char* w, const char* w_end);
char* ReadShortFieldRunAvx2Counting(RunState& state, const unsigned char* end, char* w,
                                    const char* w_end);

// The same in blocks of 32, each 32-byte store reaching up to 20 bytes past
// the codes written so far, then what is left in blocks of 16 as the SSSE3
// writer does.
inline constexpr std::size_t kSeparatedCodesTailAvx2 = 7;
char* WriteSeparatedCodesAvx2(const unsigned char*& p, const unsigned char* end,
                              char* dst) noexcept;
#endif

}  // namespace glyphmill::detail

#endif
