// Test entry: the conversions inside the test process need the same
// floating-point mode as glyphmill.exe.
#include <gtest/gtest.h>

#include "glyphmill/fpu_mode.h"

int main(int argc, char** argv) {
  glyphmill::SetConversionFpuMode();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
