// The Statistics dialog offscreen: the checks before it is shown, the twelve
// fields over a column with masked and empty points, Copy to the clipboard
// and the record that keeps the values.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cwchar>
#include <string>

#include "datasheet/stats_dlg.h"
#include "support/owned_columns.h"
#include "support/widget_test_qt.h"

using namespace velamor;
using namespace velamor::datasheet;

namespace {

// "%.6g" in the C locale, as the program writes its numbers.
std::wstring Plain(double v) {
  // Writes v into a 32-character buffer through ml_format_one. The dialogs are given this same
  // function, so each expected text matches the shown one digit for digit.
  wchar_t text[32] = {};
  ml_format_one(text, 32, L"%.6g", v);
  return text;
}

// Each test gets an initialised math context, a record for the dialog to fill, and the busy flag
// the dialog is handed.
class StatsDlgTest : public velamor::testing::WidgetTest {
 protected:
  StatsDlgTest() { ml_init(&ctx); }
  MathContext ctx{};
  ColumnStatistics record{};
  int32_t busy = 0;
};

}  // namespace

// A missing column, record or busy pointer, or a column with no points, gives kStatsOpenError, and
// 513 points give kStatsDimensionError. In each case exec returns -1 and one entry is logged with
// stamp 1, box 1 and icon 2; the log is cleared per case so the count holds.
TEST_F(StatsDlgTest, RefusesMissingInputsAndColumnsOutsideOneTo512Points) {
  velamor::testing::OwnedColumns ok(1, 4);
  velamor::testing::OwnedColumns big(1, 513);
  DataColumn bare{};  // no points
  struct Case {
    DataColumn* column;
    ColumnStatistics* record;
    int32_t* busy;
    const wchar_t* message;
  } cases[] = {
      {nullptr, &record, &busy, kStatsOpenError}, {&ok[0], nullptr, &busy, kStatsOpenError},
      {&ok[0], &record, nullptr, kStatsOpenError}, {&bare, &record, &busy, kStatsOpenError},
      {&big[0], &record, &busy, kStatsDimensionError},
  };
  for (const Case& c : cases) {
    log.entries.clear();
    CZeltaStats dlg(services, &ctx, Plain);
    dlg.column = c.column;
    dlg.statistics = c.record;
    dlg.busy = c.busy;
    EXPECT_EQ(dlg.exec(), -1);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, c.message);
    EXPECT_EQ(log.entries[0].stamp, 1);
    EXPECT_EQ(log.entries[0].box, 1);
    EXPECT_EQ(log.entries[0].icon, 2);
  }
}

// Of the values 4, 1, 99, 3, 2 and -50, the empty point and the new one are left out, while the
// masked one counts. Over 4, 1, 3, 2 the mean is 2.5 and the squared deviations sum to 5, so the
// variance is 5 / 3 over n - 1 and the RMS is sqrt(30 / 4). The skewness is 0 by symmetry, and the
// fourth powers sum to 10.25, giving a kurtosis of 4 * 10.25 / 25 - 3.
TEST_F(StatsDlgTest, FieldsShowTheColumnWithoutItsEmptyPoints) {
  velamor::testing::OwnedColumns col(1, 6);
  col.fill(0, {4, 1, 99, 3, 2, -50});
  col[0].status[1] = 0x31;            // masked: counts
  col[0].status[2] = ML_POINT_EMPTY;  // empty: left out
  col[0].status[5] = ML_POINT_NEW;
  record.reserved = 77;
  CZeltaStats dlg(services, &ctx, Plain);
  dlg.column = &col[0];
  dlg.statistics = &record;
  dlg.busy = &busy;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.windowTitle(), "Statistics");
  // Values 4, 1, 3, 2: the record keeps them for the document.
  EXPECT_EQ(record.count, 4);
  EXPECT_EQ(record.computed, 1);
  EXPECT_EQ(record.reserved, 77);
  EXPECT_EQ(record.sum, 10.0);
  struct Field {
    int control;
    std::wstring text;
  } fields[] = {
      {IDC_STATS_POINTS, L"4"},
      {IDC_STATS_MINIMUM, L"1"},
      {IDC_STATS_MAXIMUM, L"4"},
      {IDC_STATS_SUM, L"10"},
      {IDC_STATS_MEAN, L"2.5"},
      {IDC_STATS_MEDIAN, L"2.5"},
      {IDC_STATS_VARIANCE, Plain(5.0 / 3)},
      {IDC_STATS_DEVIATION, Plain(std::sqrt(5.0 / 3))},
      {IDC_STATS_VARIATION, Plain(std::sqrt(5.0 / 3) / 2.5)},
      {IDC_STATS_RMS, Plain(std::sqrt(7.5))},
      {IDC_STATS_SKEWNESS, L"0"},
      {IDC_STATS_KURTOSIS, Plain(4 * 10.25 / 25 - 3)},
  };
  for (const Field& f : fields) {
    ASSERT_NE(dlg.Field(f.control), nullptr) << f.control;
    EXPECT_EQ(dlg.Field(f.control)->text().toStdWString(), f.text) << f.control;
    EXPECT_TRUE(dlg.Field(f.control)->isReadOnly());
  }
  // An id that is not among the twelve fields gives null.
  EXPECT_EQ(dlg.Field(1653), nullptr);

  // Opening it again measures the column's current values.
  col[0].values[0] = 8;
  // A second dialog recomputes from the current values and overwrites the record: 8 + 1 + 3 + 2 =
  // 14.
  CZeltaStats again(services, &ctx, Plain);
  again.column = &col[0];
  again.statistics = &record;
  again.busy = &busy;
  ASSERT_TRUE(again.OnInitDialog());
  EXPECT_EQ(record.sum, 14.0);
  EXPECT_EQ(again.Field(IDC_STATS_MAXIMUM)->text(), "8");
}

// Over 1, 2, 6 the mean is 3 and the median 2, with deviations of -2, -1 and 3. The squares sum to
// 14, giving a variance of 7; the cubes sum to 18 and the fourth powers to 98. So the skewness is
// sqrt(3) * 18 / 14^1.5 and the kurtosis 3 * 98 / 14² - 3. Both lines end in CR LF.
TEST_F(StatsDlgTest, CopyPutsTwoTabSeparatedLinesOnTheClipboard) {
  velamor::testing::OwnedColumns col(1, 3);
  col.fill(0, {1, 2, 6});
  CZeltaStats dlg(services, &ctx, Plain);
  dlg.column = &col[0];
  dlg.statistics = &record;
  dlg.busy = &busy;
  ASSERT_TRUE(dlg.OnInitDialog());
  QTest::mouseClick(dlg.findChild<QPushButton*>("copy"), Qt::LeftButton);
  ASSERT_TRUE(clipboard.has);
  const std::wstring expected =
      L"Points\tMin\tMax\tSum\tMean\tMedian\tVariance\tStdDev\tVarCoeff\tRMS\tSkewness\tKurtosis\r\n"
      L"3\t1\t6\t9\t3\t2\t7\t" + Plain(std::sqrt(7.0)) + L"\t" + Plain(std::sqrt(7.0) / 3) + L"\t" +
      Plain(std::sqrt(41.0 / 3)) + L"\t" + Plain(std::sqrt(3.0) * 18 / std::pow(14.0, 1.5)) + L"\t" +
      Plain(3 * 98 / 196.0 - 3) + L"\r\n";
  EXPECT_EQ(clipboard.text, expected);
  // Copy leaves the dialog open; OK closes it.
  EXPECT_EQ(dlg.result(), 0);
  QTest::mouseClick(dlg.findChild<QPushButton*>("ok"), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(StatsDlgTest, Picture) {
  velamor::testing::OwnedColumns col(1, 5);
  col.fill(0, {1e-9, 2.5e-9, 3e-9, 1.5e-9, 2e-9});
  CZeltaStats dlg(services, &ctx, Plain);
  dlg.column = &col[0];
  dlg.statistics = &record;
  dlg.busy = &busy;
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  // Waits until the window is exposed, so the grab shows the drawn dialog.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  velamor::testing::SavePicture(&dlg, "statistics_dialog");
}

// A column of 1e8 plus small deviations (0, 0, 0, 1, 3 times 2^-13, exact
// in its values): the fields show the moments of the deviations, which a
// mean rounded to the offset's digits would shift.
TEST_F(StatsDlgTest, OffsetColumnShowsTheMomentsOfItsDeviations) {
  // With h = 2^-13, 1e8 + h and 1e8 + 3h are held exactly. The mean is 1e8 + 0.8h, which shows as
  // 1e+08 at six digits. The variance is 6.8 / 4 = 1.7 times h², the sum of squared deviations
  // over n - 1.
  const double h = std::ldexp(1.0, -13);
  velamor::testing::OwnedColumns col(1, 5);
  col.fill(0, {1e8, 1e8, 1e8 + h, 1e8, 1e8 + 3 * h});
  CZeltaStats dlg(services, &ctx, Plain);
  dlg.column = &col[0];
  dlg.statistics = &record;
  dlg.busy = &busy;
  ASSERT_TRUE(dlg.OnInitDialog());
  // Deviations -0.8, -0.8, 0.2, -0.8, 2.2 times h: m2 6.8, m3 9.12, m4 24.656.
  struct Field {
    int control;
    std::wstring text;
  } fields[] = {
      {IDC_STATS_MEAN, L"1e+08"},
      {IDC_STATS_VARIANCE, Plain(1.7 * h * h)},
      {IDC_STATS_DEVIATION, Plain(std::sqrt(1.7) * h)},
      {IDC_STATS_SKEWNESS, Plain(std::sqrt(5.0) * 9.12 / (6.8 * std::sqrt(6.8)))},
      {IDC_STATS_KURTOSIS, Plain(5 * 24.656 / (6.8 * 6.8) - 3)},
  };
  for (const Field& f : fields) EXPECT_EQ(dlg.Field(f.control)->text().toStdWString(), f.text) << f.control;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  velamor::testing::SavePicture(&dlg, "statistics_dialog_offset_column");
}
