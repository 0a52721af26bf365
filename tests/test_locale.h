#pragma once
// The environment every test program sets up for itself before its tests
// run, and the locale pass.
//
// "--velamor-locale=NAME" (the second CTest pass) runs the whole process
// under that locale, numbers included, so the tests show that the program
// reads and writes numbers the same way whatever the locale. The pass fails
// loudly when the locale is missing, so it can never silently run in C.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

inline void velamor_test_environment(int argc, char** argv) {
  setenv("TZ", "UTC", 1);
  tzset();
#ifdef VELAMOR_TEST_OUTPUT_DIR
  setenv("VELAMOR_TEST_OUTPUT", VELAMOR_TEST_OUTPUT_DIR, 0);
#endif
  const char* prefix = "--velamor-locale=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
      setenv("VELAMOR_TEST_LOCALE", argv[i] + std::strlen(prefix), 1);
  }
}

inline bool velamor_test_apply_locale() {
  const char* name = std::getenv("VELAMOR_TEST_LOCALE");
  if (name == nullptr || *name == '\0') return true;
  if (std::setlocale(LC_ALL, name) == nullptr) {
    std::fprintf(stderr, "locale %s is not installed (run scripts/setup-deps.sh)\n", name);
    return false;
  }
  if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
    std::fprintf(stderr, "locale %s has no decimal comma\n", name);
    return false;
  }
  return true;
}
