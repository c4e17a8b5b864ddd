#include "glyphmill/fpu_mode.h"

#include <gtest/gtest.h>

namespace glyphmill {
namespace {

TEST(FpuModeTest, EntryPointLoadedTheConversionControlWord) {
  // Bit 6 is reserved and always reads as 1.
  EXPECT_EQ(ReadFpuControlWord() | 0x40, kConversionControlWord | 0x40);
}

TEST(FpuModeTest, PrecisionIsSixtyFourBits) {
  volatile long double one = 1.0L;
  volatile long double tiny = 0x1p-63L;  // representable only with a 64-bit significand
  EXPECT_NE(one + tiny, one);
}

}  // namespace
}  // namespace glyphmill
