// Numbers typed into the fields of the column dialogs: read in the C
// locale as reals, so a count or range is checked as a real before it
// becomes an integer (9e9 or 1e300 never wrap). Qt-free.
#pragma once

#include <string>

namespace velamor::datasheet {

inline constexpr const wchar_t* kEnterNumberMessage = L"Please enter a number.";
inline constexpr const wchar_t* kEnterIntegerMessage = L"Please enter an integer.";

// The field's whole text (blanks around it allowed) as a finite real; false
// for an empty text, text after the number, a lone sign or point, or an
// out-of-range number.
bool ParseFieldReal(const std::wstring& text, double* value);
// An integer within lo .. hi, read as a real first; false when it is not
// one, with message "Please enter an integer." or "Please enter an integer
// between lo and hi.".
bool ParseFieldInt(const std::wstring& text, double lo, double hi, long long* value, std::wstring* message);

}  // namespace velamor::datasheet
