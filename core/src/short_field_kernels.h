#pragma once
// The kernels of the decoder's path for runs of short fields: each reads the
// blocks of a run as ReadRunBlocks does, and all give the general reader's
// codes. The kernel table (kernels.h) holds one of each kind per level.

#include "short_field_run.h"

namespace glyphmill::detail {

using ShortFieldKernel = char* (*)(RunState& state, const unsigned char* end, char* w,
                                   const char* w_end);

// The kernels of processors without vectors: as ReadRunBlocks, and
// counting the limited fields as ReadRunBlocks<true>.
char* ReadShortFieldRunPortable(RunState& state, const unsigned char* end, char* w,
                                const char* w_end);
char* ReadShortFieldRunPortableCounting(RunState& state, const unsigned char* end, char* w,
                                        const char* w_end);

}  // namespace glyphmill::detail
