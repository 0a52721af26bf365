// The "Statistics" dialog (CZeltaStats) of the datasheet's Statistics
// command: the statistics of one column (statistics_text.h holds the rules)
// in twelve read-only fields, and Copy, which puts them on the clipboard as
// two Tab-separated lines. Every message goes through the output log.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>

#include "datasheet/statistics_text.h"
#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "shell/edit_real_qt.h"

namespace velamor::datasheet {

// Controls of the dialog: the twelve value fields and the Copy button.
enum StatsControl : int {
  IDC_STATS_POINTS = 1641,
  IDC_STATS_MINIMUM = 1642,
  IDC_STATS_MAXIMUM = 1643,
  IDC_STATS_SUM = 1644,
  IDC_STATS_MEAN = 1645,
  IDC_STATS_MEDIAN = 1646,
  IDC_STATS_RMS = 1647,
  IDC_STATS_DEVIATION = 1648,
  IDC_STATS_VARIANCE = 1649,
  IDC_STATS_VARIATION = 1650,
  IDC_STATS_SKEWNESS = 1651,
  IDC_STATS_KURTOSIS = 1652,
  IDC_STATS_COPY = 1640,
};
inline constexpr int kStatsFieldCount = 12;

class CZeltaStats : public QDialog {
  Q_OBJECT
 public:
  // How a value becomes its text (the calculator's number format).
  using Formatter = std::function<std::wstring(double)>;

  CZeltaStats(const AppServices& services, MathContext* ctx, Formatter format, QWidget* parent = nullptr);

  // The set-up: the checks, the computation into the record and the fields.
  // False (the reason logged) when the dialog must not be shown.
  bool OnInitDialog();
  // Puts the header line and the values line on the clipboard.
  void OnCopy();
  // -1 without showing when the set-up fails.
  int exec() override;

  // The field of a control id (1641 .. 1652), or null.
  CReadonlyEdit* Field(int control) const;

  // Inputs set by the command.
  DataColumn* column = nullptr;
  ColumnStatistics* statistics = nullptr;
  int32_t* busy = nullptr;

  // What the fields show.
  int points = 0;
  std::array<std::wstring, kStatsValueCount> value_texts;

 private:
  void FillFields();

  AppServices services_;
  MathContext* ctx_;
  Formatter format_;
  std::array<CReadonlyEdit*, kStatsFieldCount> fields_{};  // in control order 1641 .. 1652
};

// The Statistics command on a data set's column: the document's statistics
// record of the column for the measured set, a zero-filled record of its own
// for the fit set (record null); the dialog runs modally. Nothing happens
// without a column.
void RunColumnStatistics(DataColumn* column, ColumnStatistics* record, int32_t* busy,
                         const AppServices& services, MathContext* ctx, CZeltaStats::Formatter format,
                         QWidget* parent);

}  // namespace velamor::datasheet
