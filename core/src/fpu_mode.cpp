// The one platform-specific file of the core: x87 control-word access.
#include "glyphmill/fpu_mode.h"

namespace glyphmill {

#if defined(__i386__) || defined(__x86_64__)

void SetConversionFpuMode() {
  std::uint16_t word = kConversionControlWord;
  __asm__ __volatile__("fldcw %0" : : "m"(word));
}

std::uint16_t ReadFpuControlWord() {
  std::uint16_t word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

#else

// Without an x87 unit the core computes with SoftExtended, which reads no
// floating-point mode, so there is nothing to set.
void SetConversionFpuMode() {}

std::uint16_t ReadFpuControlWord() { return kConversionControlWord; }

#endif

}  // namespace glyphmill
