#pragma once
// The vector instruction sets that the core's kernels are built for, chosen
// once at run time, so that one binary runs on every x86 processor and uses
// the best it has. Public for the libraries above the core, whose own
// vector paths follow the same level (and so the same GLYPHMILL_SIMD).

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
