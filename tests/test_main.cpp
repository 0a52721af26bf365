// Test entry for the libraries (see test_locale.h for the environment and
// the decimal-comma pass).
#include <gtest/gtest.h>

#include "test_locale.h"

// Leak checking stays off: Qt keeps allocations alive until exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  velamor_test_environment(argc, argv);
  if (!velamor_test_apply_locale()) return 2;
  return RUN_ALL_TESTS();
}
