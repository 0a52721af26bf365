// Series of values for a column.
#include "datasheet/series.h"

#include <cmath>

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

bool FillSeries(const SeriesInput& in, int points, DataColumn* column) {
  if (column == nullptr || column->values == nullptr || column->status == nullptr) return false;
  const int length = column->length;
  if (length < 1 || length > kMaxColumnPoints) return false;
  const int n = in.to_used ? (points < length ? points : length) : length;
  for (int i = 0; i < n; ++i) {
    column->values[i] = i == 0 ? in.from : column->values[i - 1] * in.multiplier + in.increment;
    column->status[i] = ML_POINT_VALID;
  }
  if (n > 0) column->empty = 0;
  return true;
}

}  // namespace velamor::datasheet
