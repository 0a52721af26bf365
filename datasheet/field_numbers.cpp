// Numbers typed into the column dialogs' fields.
#include "datasheet/field_numbers.h"

#include <cmath>
#include <cwctype>

#include "mathlib/mathlib.h"

namespace velamor::datasheet {

namespace {

// Moves two indices inward past whitespace; an all-blank text gives an empty string, which the
// callers reject.
std::wstring Trimmed(const std::wstring& text) {
  size_t a = 0, b = text.size();
  while (a < b && std::iswspace(static_cast<wint_t>(text[a]))) ++a;
  while (b > a && std::iswspace(static_cast<wint_t>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

// Writes a range bound with no decimals for the range message.
std::wstring Number(double v) {
  wchar_t text[64] = {};
  ml_format_one(text, 64, L"%.0f", v);
  return text;
}

}  // namespace

bool ParseFieldReal(const std::wstring& text, double* value) {
  const std::wstring t = Trimmed(text);
  if (t.empty()) return false;
  // The number reader takes a lone character as its code less '0'; here
  // only a lone digit is a number.
  if (t.size() == 1 && !(t[0] >= L'0' && t[0] <= L'9')) return false;
  int overflow = 0;
  const wchar_t* end = nullptr;
  const double v = ml_strtod(t.c_str(), &overflow, &end);
  if (overflow || !std::isfinite(v)) return false;
  // A text longer than one character must be read to its end: a null or unmoved end pointer, or
  // anything left after the number, rejects it. A lone digit skips this check.
  if (t.size() > 1 && (end == nullptr || end == t.c_str() || *end != L'\0')) return false;
  if (value != nullptr) *value = v;
  return true;
}

bool ParseFieldInt(const std::wstring& text, double lo, double hi, long long* value, std::wstring* message) {
  double v = 0.0;
  // Comparing with floor rejects fractions such as 2.5, while a real with no fraction, such as
  // "3e2" (300), passes as an integer.
  if (!ParseFieldReal(text, &v) || v != std::floor(v)) {
    if (message != nullptr) *message = kEnterIntegerMessage;
    return false;
  }
  // The bounds are checked on the real, so the cast below only ever sees a value already within lo
  // .. hi.
  if (v < lo || v > hi) {
    if (message != nullptr) *message = L"Please enter an integer between " + Number(lo) + L" and " + Number(hi) + L".";
    return false;
  }
  if (value != nullptr) *value = static_cast<long long>(v);
  return true;
}

}  // namespace velamor::datasheet
