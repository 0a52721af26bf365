// Texts and small helpers shared by the calculator's source files.
#pragma once

#include <cwctype>
#include <string>

#include "console/calculator.h"

namespace velamor {

// The calculator's answer texts; each failure text here begins with "!".
inline constexpr const wchar_t* kCalcInvalid = L"! Invalid expression.";
inline constexpr const wchar_t* kCalcNotSet = L"! Variable not set.";
inline constexpr const wchar_t* kCalcReserved = L"! Name reserved.";
inline constexpr const wchar_t* kCalcBadName = L"! Variable name not valid. Choose another variable name.";
inline constexpr const wchar_t* kCalcTakenLetter = L"! Variable not set. Choose another variable name.";
inline constexpr const wchar_t* kCalcCannotSolve =
    L"! Cannot solve equation. Try to change the initial guess (a and b).";
inline constexpr const wchar_t* kCalcDone = L"done.";
inline constexpr const wchar_t* kCalcAllLetters = L"abcdefghijklmnopqrstuvwxyz";

// The NUL check comes first; iswalpha follows the current C locale.
inline bool calc_is_letter(wchar_t c) { return c != L'\0' && std::iswalpha(static_cast<wint_t>(c)) != 0; }
inline bool calc_is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }
inline bool calc_is_name_char(wchar_t c) { return calc_is_letter(c) || calc_is_digit(c) || c == L'_'; }
inline wchar_t calc_lower(wchar_t c) {
  // ASCII letters are lowered directly; every other character goes through towlower, so non-ASCII
  // pairs are compared by their lowercase forms too.
  if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

// ASCII-insensitive equality of two texts (the command words are ASCII).
inline bool calc_equal_nocase(const std::wstring& a, const std::wstring& b) {
  // Texts of different sizes never match, so no prefix or trailing-space match slips through.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (calc_lower(a[i]) != calc_lower(b[i])) return false;
  return true;
}

// A lowered copy; the argument is left as it is.
inline std::wstring calc_lower_text(const std::wstring& s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = calc_lower(c);
  return out;
}

}  // namespace velamor
