// The rules of the Statistics dialog (CZeltaStats): the statistics of one
// column over its points that hold a value (masked points count, empty
// points do not), the eleven value texts and the two Tab-separated lines
// that Copy puts on the clipboard. Qt-free.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "mathlib/mathlib.h"

namespace velamor::datasheet {

inline constexpr const wchar_t* kStatsOpenError = L"Cannot show the statistics dialog: invalid column.\r\n";
inline constexpr const wchar_t* kStatsDimensionError = L"Cannot show the statistics dialog: invalid column dimension.\r\n";
inline constexpr int kStatsValueCount = 11;

// The open check: empty, or the message logged (a column of 1 to 512 points).
std::wstring CheckStatisticsColumn(const DataColumn* column, const ColumnStatistics* record);

// Computes the record from the column's points, leaving out empty points.
// The record's count is the number of points measured; with none the
// record is zeroed (count 0, not computed). False when the library failed.
bool ComputeColumnStatistics(const DataColumn& column, ColumnStatistics* record, MathContext* ctx);

// The eleven value texts in the order minimum, maximum, sum, mean, median,
// variance, standard deviation, variation coefficient, RMS, skewness,
// kurtosis, each written by the formatter.
std::array<std::wstring, kStatsValueCount> StatisticsTexts(const ColumnStatistics& record,
                                                           const std::function<std::wstring(double)>& format);

// The clipboard text: the header line and the values line, each ending CR LF.
std::wstring StatisticsClipboardText(int points, const std::array<std::wstring, kStatsValueCount>& texts);

}  // namespace velamor::datasheet
