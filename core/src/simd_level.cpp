#include "simd_level.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace glyphmill::detail {
namespace {

constexpr SimdLevel kLevels[] = {SimdLevel::kPortable, SimdLevel::kSse2, SimdLevel::kSsse3,
                                 SimdLevel::kAvx2};

SimdLevel DetectSimdLevel() noexcept {
#if GLYPHMILL_X86_KERNELS
  __builtin_cpu_init();
#if GLYPHMILL_AVX2_KERNELS
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return SimdLevel::kAvx2;
#endif
  if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt")) {
    return SimdLevel::kSsse3;
  }
  if (__builtin_cpu_supports("sse2")) return SimdLevel::kSse2;
#endif
  return SimdLevel::kPortable;
}

SimdLevel Lower(SimdLevel a, SimdLevel b) noexcept { return a < b ? a : b; }

SimdLevel LevelFromEnvironment(SimdLevel supported) noexcept {
  const char* name = std::getenv("GLYPHMILL_SIMD");
  if (name == nullptr) return supported;
  for (const SimdLevel level : kLevels) {
    if (std::string_view(name) == SimdLevelName(level)) return Lower(level, supported);
  }
  // Going on at the best level would pass a run of the tests meant for
  // another one under that one's name.
  std::fprintf(stderr,
               "glyphmill: GLYPHMILL_SIMD=%s names no vector level (portable, sse2, ssse3, "
               "avx2)\n",
               name);
  std::exit(EXIT_FAILURE);
}

std::atomic<SimdLevel>& Active() noexcept {
  static std::atomic<SimdLevel> level{LevelFromEnvironment(SupportedSimdLevel())};
  return level;
}

}  // namespace

SimdLevel SupportedSimdLevel() noexcept {
  static const SimdLevel supported = DetectSimdLevel();
  return supported;
}

SimdLevel ActiveSimdLevel() noexcept { return Active().load(std::memory_order_relaxed); }

SimdLevel UseSimdLevel(SimdLevel level) noexcept {
  const SimdLevel used = Lower(level, SupportedSimdLevel());
  Active().store(used, std::memory_order_relaxed);
  return used;
}

const char* SimdLevelName(SimdLevel level) noexcept {
  switch (level) {
    case SimdLevel::kPortable:
      return "portable";
    case SimdLevel::kSse2:
      return "sse2";
    case SimdLevel::kSsse3:
      return "ssse3";
    case SimdLevel::kAvx2:
      return "avx2";
  }
  return "portable";
}

}  // namespace glyphmill::detail
