// The Statistics dialog.
#include "datasheet/stats_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace velamor::datasheet {

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// The fields as the template lays them out, three rows of four: the static
// text above each field and the field's control.
struct FieldPlace {
  const char* label;
  int control;
};
// Each layout row takes two grid rows: the labels in grid row 2r and the fields in 2r+1.
constexpr FieldPlace kLayout[3][4] = {
    {{"Points", IDC_STATS_POINTS}, {"Minimum", IDC_STATS_MINIMUM}, {"Maximum", IDC_STATS_MAXIMUM}, {"Sum", IDC_STATS_SUM}},
    {{"Mean", IDC_STATS_MEAN}, {"Median", IDC_STATS_MEDIAN}, {"Variance", IDC_STATS_VARIANCE},
     {"Std Deviation", IDC_STATS_DEVIATION}},
    {{"Var. Coeff.", IDC_STATS_VARIATION}, {"RMS", IDC_STATS_RMS}, {"Skewness", IDC_STATS_SKEWNESS},
     {"Kurtosis", IDC_STATS_KURTOSIS}},
};

// The control of each value text, in the order of the texts (minimum,
// maximum, sum, mean, median, variance, deviation, variation, RMS,
// skewness, kurtosis).
constexpr int kTextControls[kStatsValueCount] = {
    IDC_STATS_MINIMUM, IDC_STATS_MAXIMUM,   IDC_STATS_SUM,       IDC_STATS_MEAN,
    IDC_STATS_MEDIAN,  IDC_STATS_VARIANCE,  IDC_STATS_DEVIATION, IDC_STATS_VARIATION,
    IDC_STATS_RMS,     IDC_STATS_SKEWNESS,  IDC_STATS_KURTOSIS};

}  // namespace

CZeltaStats::CZeltaStats(const AppServices& services, MathContext* ctx, Formatter format, QWidget* parent)
    : QDialog(parent), services_(services), ctx_(ctx), format_(std::move(format)) {
  setWindowTitle(QStringLiteral("Statistics"));
  setObjectName(QStringLiteral("CZeltaStats"));
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      const FieldPlace& f = kLayout[row][col];
      auto* edit = new CReadonlyEdit(false, this);
      edit->setObjectName(QString("stats_%1").arg(f.control));
      edit->setMinimumWidth(110);
      // Slots are indexed by control minus IDC_STATS_POINTS. The twelve layout controls run
      // 1641..1652, so each slot 0..11 is filled exactly once.
      fields_[static_cast<size_t>(f.control - IDC_STATS_POINTS)] = edit;
      grid->addWidget(new QLabel(QString::fromLatin1(f.label), this), 2 * row, col);
      grid->addWidget(edit, 2 * row + 1, col);
    }
  }
  outer->addLayout(grid);
  // The buttons in the template's order: Copy, then OK.
  auto* buttons = new QHBoxLayout;
  auto* copy = new QPushButton(QStringLiteral("&Copy"), this);
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  buttons->addStretch(1);
  buttons->addWidget(copy);
  buttons->addWidget(ok);
  copy->setObjectName(QStringLiteral("copy"));
  ok->setObjectName(QStringLiteral("ok"));
  copy->setAutoDefault(false);
  ok->setDefault(true);
  connect(copy, &QPushButton::clicked, this, [this] { OnCopy(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  outer->addLayout(buttons);
}

CReadonlyEdit* CZeltaStats::Field(int control) const {
  const int i = control - IDC_STATS_POINTS;
  // Ids outside the twelve fields, such as IDC_STATS_COPY (1640), give null.
  return i >= 0 && i < kStatsFieldCount ? fields_[static_cast<size_t>(i)] : nullptr;
}

bool CZeltaStats::OnInitDialog() {
  // busy is only required to be non-null here; its value is never read.
  std::wstring error = busy == nullptr ? kStatsOpenError : CheckStatisticsColumn(column, statistics);
  if (!error.empty()) {
    if (services_.log != nullptr) services_.log->OutputMessage(error.c_str(), 1, 1, 2, -1);
    return false;
  }
  MathContext local;
  // Without a caller's context, a local one is initialized and used for this computation only.
  if (ctx_ == nullptr) ml_init(&local);
  MathContext* ctx = ctx_ != nullptr ? ctx_ : &local;
  ctx->status = 0;
  // The computation's result is not checked; the fields show whatever the record holds. With no
  // values the record is zeroed, so points is 0.
  ComputeColumnStatistics(*column, statistics, ctx);
  points = statistics->count;
  value_texts = StatisticsTexts(*statistics, format_);
  FillFields();
  return true;
}

void CZeltaStats::FillFields() {
  // The unchecked Field calls rely on the constructor having filled all twelve slots.
  Field(IDC_STATS_POINTS)->setText(QString::number(points));
  for (int i = 0; i < kStatsValueCount; ++i) Field(kTextControls[i])->setText(Q(value_texts[static_cast<size_t>(i)]));
}

void CZeltaStats::OnCopy() {
  // Without a clipboard service, Copy does nothing.
  if (services_.clipboard == nullptr) return;
  services_.clipboard->SetText(StatisticsClipboardText(points, value_texts));
}

int CZeltaStats::exec() {
  if (!OnInitDialog()) return -1;
  return QDialog::exec();
}

void RunColumnStatistics(DataColumn* column, ColumnStatistics* record, int32_t* busy, const AppServices& services,
                         MathContext* ctx, CZeltaStats::Formatter format, QWidget* parent) {
  if (column == nullptr) return;
  // The fit set keeps no statistics: its record lives for this command only.
  ColumnStatistics own;
  // own is zeroed and stays on the stack through the modal exec, so the dialog's pointer to it is
  // valid while the dialog is shown.
  std::memset(&own, 0, sizeof own);
  CZeltaStats dlg(services, ctx, std::move(format), parent);
  dlg.column = column;
  dlg.statistics = record != nullptr ? record : &own;
  dlg.busy = busy;
  // The exec result is ignored; a refused set-up has already been logged.
  dlg.exec();
}

}  // namespace velamor::datasheet
