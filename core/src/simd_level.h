#pragma once
// The vector instruction sets that the decoder's and encoder's kernels are built for,
// chosen once at run time, so that one binary runs on every x86 processor
// and uses the best it has.

#if defined(__x86_64__) || defined(__i386__)
#define GLYPHMILL_X86_KERNELS 1
// 32-byte vectors spilled to a Windows stack are not always aligned, so the
// Windows build stops at 16-byte vectors.
#if !defined(_WIN32)
#define GLYPHMILL_AVX2_KERNELS 1
#endif
#endif

namespace glyphmill::detail {

// In rising order; each level includes the ones below it.
enum class SimdLevel { kPortable, kSse2, kSsse3, kAvx2 };

// The best level that both this build and this processor have.
SimdLevel SupportedSimdLevel() noexcept;

// The level in use: the supported one, lowered by the environment variable
// GLYPHMILL_SIMD (portable, sse2, ssse3 or avx2) when that names a lower one,
// so that every kernel can be tested on one machine. Any other value of
// GLYPHMILL_SIMD ends the process with a message on standard error.
SimdLevel ActiveSimdLevel() noexcept;

// Uses `level`, or the best supported level below it; returns the level now
// in use. For tests and benchmarks: not meant to race a running conversion.
SimdLevel UseSimdLevel(SimdLevel level) noexcept;

// "portable", "sse2", "ssse3", "avx2".
const char* SimdLevelName(SimdLevel level) noexcept;

}  // namespace glyphmill::detail
