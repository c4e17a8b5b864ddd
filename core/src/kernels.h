#pragma once
// Every vector kernel of the core, in one table per vector level: what the
// decoder and the encoder call goes through the table of the level in force,
// and nothing else chooses a kernel by level.

#include "short_field_kernels.h"
#include "simd_level.h"

namespace glyphmill::detail {

// Writes ", " and the code of each byte from `p` in blocks, while enough
// bytes follow, and returns the end of what it wrote; leaves `p` at the
// first byte not written, for the table writer. Its stores may reach past
// what it wrote, never past what the whole input's codes take.
using SeparatedCodesKernel = char* (*)(const unsigned char*& p, const unsigned char* end,
                                       char* dst) noexcept;

struct Kernels {
  SimdLevel level;
  // The decoder's reader of runs of short fields, as ReadRunBlocks.
  ShortFieldKernel read_short_field_run;
  // The same, counting the limited fields in state.limited.
  ShortFieldKernel count_short_field_run;
  // The encoder's vector writer; null for a level without one.
  SeparatedCodesKernel write_separated_codes;
};

// The kernels of `level`, which this build and processor must have (see
// SupportedSimdLevel).
const Kernels& KernelsFor(SimdLevel level) noexcept;

// The kernels of ActiveSimdLevel().
inline const Kernels& ActiveKernels() noexcept { return KernelsFor(ActiveSimdLevel()); }

}  // namespace glyphmill::detail
