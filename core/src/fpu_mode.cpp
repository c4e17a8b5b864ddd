// The core's x87 control-word access: its one platform-specific file beside
// simd_level.cpp and the vector kernels (x86/).
#include "glyphmill/fpu_mode.h"

#include "scoped_fpu_mode.h"

namespace glyphmill {

#if defined(__i386__) || defined(__x86_64__)

namespace {

void LoadFpuControlWord(std::uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

// The fields of the control word that change results: the exception masks
// (bits 0-5), precision (8-9) and rounding (10-11). The others are reserved
// or, like infinity control (bit 12), ignored by every x87 since the 80387,
// so a caller in the x87 default of Linux (0x037F) needs no load.
constexpr std::uint16_t kModeBits = 0x0F3F;

}  // namespace

void SetConversionFpuMode() { LoadFpuControlWord(kConversionControlWord); }

std::uint16_t ReadFpuControlWord() {
  std::uint16_t word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

ScopedConversionFpuMode::ScopedConversionFpuMode() noexcept
    : caller_(ReadFpuControlWord()),
      changed_((caller_ & kModeBits) != (kConversionControlWord & kModeBits)) {
  if (changed_) LoadFpuControlWord(kConversionControlWord);
}

ScopedConversionFpuMode::~ScopedConversionFpuMode() {
  if (changed_) LoadFpuControlWord(caller_);
}

#else

// Without an x87 unit the core computes with SoftExtended, which reads no
// floating-point mode, so there is nothing to set.
void SetConversionFpuMode() {}

std::uint16_t ReadFpuControlWord() { return kConversionControlWord; }

ScopedConversionFpuMode::ScopedConversionFpuMode() noexcept
    : caller_(kConversionControlWord), changed_(false) {}

ScopedConversionFpuMode::~ScopedConversionFpuMode() = default;

#endif

}  // namespace glyphmill
