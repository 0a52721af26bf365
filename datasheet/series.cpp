// Series of values for a column.
#include "datasheet/series.h"

#include <cmath>
#include <vector>

#include "datasheet/column_commands.h"

namespace velamor::datasheet {

std::wstring CheckSeries(const SeriesInput& in, int* points) {
  if (points != nullptr) *points = 0;
  if (!in.to_used) return L"";
  if (!(in.from < in.to)) return kSeriesBadFromTo;
  if (!(in.increment > 0.0)) return kSeriesBadIncrement;
  if (in.increment >= in.to - in.from) return kSeriesBadIncrement;
  // Checked as a real before it becomes an integer.
  const double n = std::ceil((in.to - in.from) / in.increment) + 1.0;
  if (!std::isfinite(n) || n < 1.0 || n > kMaxColumnPoints) return kSeriesBadCount;
  if (points != nullptr) *points = static_cast<int>(n);
  return L"";
}

namespace {

// The number of points the column takes: its length, or fewer with To used;
// 0 for a column that cannot be filled.
int FilledCount(const SeriesInput& in, int points, const DataColumn* column) {
  if (column == nullptr || column->values == nullptr || column->status == nullptr) return 0;
  const int length = column->length;
  if (length < 1 || length > kMaxColumnPoints) return 0;
  return in.to_used ? (points < length ? points : length) : length;
}

// The series' first n values; false when one of them is not a finite
// number (the series overflows).
bool SeriesValues(const SeriesInput& in, int n, std::vector<double>* values) {
  values->resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double v = i == 0 ? in.from : (*values)[i - 1] * in.multiplier + in.increment;
    if (!std::isfinite(v)) return false;
    (*values)[i] = v;
  }
  return true;
}

}  // namespace

std::wstring CheckSeriesValues(const SeriesInput& in, int points, const DataColumn* column) {
  std::vector<double> values;
  return SeriesValues(in, FilledCount(in, points, column), &values) ? L"" : kSeriesOverflow;
}

bool FillSeries(const SeriesInput& in, int points, DataColumn* column) {
  if (column == nullptr || column->values == nullptr || column->status == nullptr) return false;
  const int length = column->length;
  if (length < 1 || length > kMaxColumnPoints) return false;
  // Computed whole before the first point is written.
  const int n = FilledCount(in, points, column);
  std::vector<double> values;
  if (!SeriesValues(in, n, &values)) return false;
  for (int i = 0; i < n; ++i) {
    column->values[i] = values[i];
    column->status[i] = ML_POINT_VALID;
  }
  if (n > 0) column->empty = 0;
  return true;
}

}  // namespace velamor::datasheet
