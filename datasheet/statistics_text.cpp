// Column statistics as the Statistics dialog shows and copies them.
#include "datasheet/statistics_text.h"

#include <cstring>
#include <vector>

#include "datasheet/column_commands.h"

namespace velamor::datasheet {

std::wstring CheckStatisticsColumn(const DataColumn* column, const ColumnStatistics* record) {
  if (column == nullptr || record == nullptr || column->values == nullptr || column->status == nullptr)
    return kStatsOpenError;
  // A column may hold 1 to kMaxColumnPoints points; anything else gets the dimension message.
  if (column->length < 1 || column->length > kMaxColumnPoints) return kStatsDimensionError;
  return L"";
}

bool ComputeColumnStatistics(const DataColumn& column, ColumnStatistics* record, MathContext* ctx) {
  std::vector<double> values;
  values.reserve(static_cast<size_t>(column.length));
  for (int i = 0; i < column.length; ++i)
    if ((column.status[i] & 0x0F) != ML_POINT_EMPTY) values.push_back(column.values[i]);
  const int32_t reserved = record->reserved;
  if (values.empty()) {
    std::memset(record, 0, sizeof(*record));
    // The zeroed record keeps its reserved field, which the memset would otherwise clear.
    record->reserved = reserved;
    return true;
  }
  // The context status is cleared before and after the library call. The count is written before
  // and after it, so the record ends holding the number of values passed.
  ctx->status = 0;
  record->count = static_cast<int32_t>(values.size());
  const bool ok = ml_stats(values.data(), static_cast<int>(values.size()), record, ctx) != nullptr;
  ctx->status = 0;
  record->count = static_cast<int32_t>(values.size());
  // computed is set only on success; the empty case above leaves it 0.
  if (ok) record->computed = 1;
  return ok;
}

std::array<std::wstring, kStatsValueCount> StatisticsTexts(const ColumnStatistics& r,
                                                           const std::function<std::wstring(double)>& format) {
  const double v[kStatsValueCount] = {r.minimum,  r.maximum,   r.sum, r.mean,     r.median,  r.variance,
                                      r.deviation, r.variation, r.rms, r.skewness, r.kurtosis};
  std::array<std::wstring, kStatsValueCount> texts;
  // Each text is cut to 31 characters.
  for (int i = 0; i < kStatsValueCount; ++i) texts[static_cast<size_t>(i)] = format(v[i]).substr(0, 31);
  return texts;
}

std::wstring StatisticsClipboardText(int points, const std::array<std::wstring, kStatsValueCount>& texts) {
  // The header names twelve columns: the point count, then the eleven texts in StatisticsTexts
  // order.
  std::wstring s = L"Points\tMin\tMax\tSum\tMean\tMedian\tVariance\tStdDev\tVarCoeff\tRMS\tSkewness\tKurtosis\r\n";
  s += std::to_wstring(points);
  for (const std::wstring& t : texts) s += L"\t" + t;
  s += L"\r\n";
  return s;
}

}  // namespace velamor::datasheet
