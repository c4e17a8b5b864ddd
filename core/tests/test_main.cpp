// Test entry point. The conversions load their x87 mode themselves; the tests
// load it too for their own long double arithmetic (the x87 results the
// portable type is compared with).
#include <gtest/gtest.h>

#include "glyphmill/fpu_mode.h"

int main(int argc, char** argv) {
  glyphmill::SetConversionFpuMode();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
