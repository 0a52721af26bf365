// Number texts: the reader, the tidying, white-space removal, the format
// check and formatting with a format that passed it, the house style with
// the text as program-wide format, and the rounding of axis limits.
//
// Input: 8 bytes of a real, one byte of a capacity, then the text.
#include <cmath>
#include <cwchar>
#include <string>

#include "fuzz_input.h"
#include "mathlib/mathlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const double x = in.real();
  const int capacity = in.small(0, 255) + 1;
  const std::wstring text = in.rest_text(300);

  int overflow = 0;
  const wchar_t* end = nullptr;
  const double read = ml_strtod(text.c_str(), &overflow, &end);
  if (end != nullptr && (end < text.c_str() || end > text.c_str() + text.size())) __builtin_trap();

  wchar_t tidy[80];
  ml_copy_text(tidy, text.c_str(), 80);
  // Tidying a number text (one the reader takes whole) only drops
  // characters that do not count: the value read back stays the same.
  const wchar_t* whole = nullptr;
  const double before = ml_strtod(tidy, nullptr, &whole);
  const bool plain = text.size() >= 2 && text.size() <= 64 && whole == tidy + text.size();
  if (ml_number_tidy(tidy) > 0 && plain && std::isfinite(before) &&
      ml_strtod(tidy, nullptr, nullptr) != before)
    __builtin_trap();

  std::wstring spaced = text;
  ml_remove_spaces(spaced.data());

  int width = 0, precision = 0;
  if (ml_format_check(text.c_str(), &width, &precision) == 0) {
    wchar_t out[256];
    ml_format_one(out, 256, text.c_str(), x);
    ml_format_one(out, 256, text.c_str(), read);
    // The text as the program-wide formats, as the console's format
    // commands and a settings file can make it.
    MathContext ctx;
    ml_init(&ctx);
    ml_copy_text(ml_fixed_format, text.c_str(), 16);
    ml_copy_text(ml_exp_format, text.c_str(), 16);
    wchar_t used[16];
    int exponent = 0;
    std::wstring small(static_cast<size_t>(capacity), L'\0');
    ml_format_real(small.data(), capacity, used, &exponent, &ctx, x);
    ml_init(&ctx);
  }

  MathContext ctx;
  ml_init(&ctx);
  wchar_t house[256];
  ml_format_real(house, capacity, nullptr, nullptr, &ctx, x);
  ml_format_real(house, 256, nullptr, nullptr, &ctx, read);

  double down = x, up = x;
  ml_round_down(&down);
  ml_round_up(&up);
  return 0;
}
