// The rules of the Create Series dialog (CSeriesDlg): the checks of From,
// To, Increment and the number of points, and the filling of a column with
// the series (each point the previous one times the multiplier plus the
// increment). Qt-free.
#pragma once

#include <string>

#include "mathlib/mathlib.h"

namespace velamor::datasheet {

inline constexpr const wchar_t* kSeriesOpenError = L"Cannot show the 'Create series' dialog: invalid column.\r\n";
inline constexpr const wchar_t* kSeriesBadFromTo = L"Invalid From/To values.";
inline constexpr const wchar_t* kSeriesBadIncrement = L"Invalid Increment value.";
inline constexpr const wchar_t* kSeriesBadCount = L"Invalid number of points.";
inline constexpr const wchar_t* kSeriesBadColumn = L"Invalid column.";
inline constexpr const wchar_t* kSeriesOverflow = L"Invalid series: its values would overflow.";

struct SeriesInput {
  double from = 0.0;
  bool to_used = false;
  double to = 1.0;
  double increment = 0.1;
  double multiplier = 1.0;
};

// The checks of OK with To used: an empty text, or the message that keeps
// the dialog open. The number of points goes to *points (0 without To).
std::wstring CheckSeries(const SeriesInput& in, int* points);

// The check of the values for this column: an empty text, or the message
// that refuses a series whose values would not all be finite numbers.
std::wstring CheckSeriesValues(const SeriesInput& in, int points, const DataColumn* column);

// Fills the column: N = its point count, or min(n, it) with To used; each
// filled point becomes valid and the column holds data from now on. False
// (nothing filled) when the column holds no points or more than 512, or
// when the series would overflow.
bool FillSeries(const SeriesInput& in, int points, DataColumn* column);

}  // namespace velamor::datasheet
