// Test entry point: the conversion FPU mode is set before any test runs.
#include <gtest/gtest.h>

#include "glyphmill/fpu_mode.h"

int main(int argc, char** argv) {
  glyphmill::SetConversionFpuMode();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
