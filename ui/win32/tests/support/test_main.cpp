// Test entry for the Win32 tests: the conversions load their own
// floating-point mode, so nothing is set up first.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
