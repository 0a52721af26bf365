#pragma once
// Applies the locale named by VELAMOR_TEST_LOCALE to the whole process.
// Fails loudly when the locale is missing, so the decimal-comma pass can
// never silently run in the C locale.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
