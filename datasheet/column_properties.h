// The rules of the column properties dialog (CColumnDlg): what it shows of a
// column (label, heading mode, notation and digit counts) and what Apply
// stores (label, number format, heading mode, and the label mirrored onto
// the paired fit column). Qt-free.
#pragma once

#include <string>

#include "mathlib/mathlib.h"

namespace velamor::datasheet {

inline constexpr int kNotationNone = -1;
inline constexpr int kNotationDecimal = 0;
inline constexpr int kNotationScientific = 1;
inline constexpr const wchar_t* kNotationDecimalText = L"Decimal 1000";
inline constexpr const wchar_t* kNotationScientificText = L"Scientific 1E3";
inline constexpr int kColumnLabelChars = 31;
inline constexpr int kMaxDigits = 9;
inline constexpr const wchar_t* kColumnDlgOpenError = L"Cannot show the properties dialog: invalid column.\r\n";

// Heading buttons of the dialog.
enum class HeadingChoice { Label, Name, Both };

// What the dialog shows of one column.
struct ColumnProperties {
  std::wstring label;
  HeadingChoice heading = HeadingChoice::Label;
  int notation = kNotationNone;
  int before = 0;  // digits before the point (the format's width)
  int after = 3;   // digits after the point (its precision)
};

// The notation of a format: the first f/F (decimal) or e/E (scientific).
int NotationOfFormat(const wchar_t* format);
// The number format of a notation and digit counts ("%.3f", "%2.0e", ...);
// two zero counts give "%.0f" or "%.0e".
std::wstring BuildColumnFormat(int before, int after, int notation);
ColumnProperties ReadColumnProperties(const DataColumn& column);

// A digit field's text as a count: read as a real first, so that 9e9 or
// 1e300 are refused like 10. False with the framework's message when it is
// not an integer within 0 .. 9.
bool ParseDigitCount(const std::wstring& text, int* value, std::wstring* message);

// Stores the properties into the column (format, label, heading mode) and
// mirrors the label onto the fit column paired with it; fit columns are
// those of the fit set (fit_count 1 to 3 of them, else no mirroring).
// False, with nothing stored, when the notation is none or a count lies
// outside 0 .. 9.
bool ApplyColumnProperties(const ColumnProperties& p, DataColumn* column, DataColumn* fit, int fit_count);

// The next column index of a spinner step (delta <= 0 back, > 0 forward),
// kept within 0 .. count - 1.
int StepColumnIndex(int current, int delta, int count);

}  // namespace velamor::datasheet
