// Test entry for the libraries. With VELAMOR_TEST_LOCALE set, the whole
// process runs under that locale (numbers included), so the tests show that
// the libraries read and write numbers the same way whatever the locale.
#include <gtest/gtest.h>

#include "test_locale.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!velamor_test_apply_locale()) return 2;
  return RUN_ALL_TESTS();
}
