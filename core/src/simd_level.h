#pragma once
// Which kernels this build holds; the level in use is in
// glyphmill/detail/simd_level.h.

#if defined(__x86_64__) || defined(__i386__)
#define GLYPHMILL_X86_KERNELS 1
// 32-byte vectors spilled to a Windows stack are not always aligned, so the
// Windows build stops at 16-byte vectors.
#if !defined(_WIN32)
#define GLYPHMILL_AVX2_KERNELS 1
#endif
#endif

#include "glyphmill/detail/simd_level.h"
