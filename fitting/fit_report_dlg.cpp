// The fit report dialog's widgets.
#include "fitting/fit_report_dlg.h"

#include <QHBoxLayout>
#include <QTextCursor>
#include <QVBoxLayout>

#include "fitting/analysis_log.h"
#include "fitting/analysis_widgets_qt.h"
#include "fitting/fit_report.h"
#include "fitting/fit_texts.h"

namespace velamor::fitting {

// Builds only the widgets; the report text is filled in by OnInitDialog.
CFitterReport::CFitterReport(CZeltaDoc* doc, const PlotRecord* plot, const FitModel* model,
                             const AppServices& services, MathContext* ctx, QWidget* parent)
    : QDialog(parent), doc_(doc), plot_(plot), model_(model), services_(services), ctx_(ctx) {
  setWindowTitle(QString::fromWCharArray(kReportCaption));
  auto* top = new QVBoxLayout(this);
  report_edit = new CReadonlyEdit(true, this);
  report_edit->setObjectName(QStringLiteral("report"));
  report_edit->setMinimumSize(420, 150);
  top->addWidget(report_edit);
  auto* buttons = new QHBoxLayout;
  ok_button = MakeButton(QStringLiteral("&OK"), "ok", this);
  cancel_button = MakeButton(QStringLiteral("&Cancel"), "cancel", this);
  // OK is the default button, so Enter accepts.
  ok_button->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok_button);
  buttons->addWidget(cancel_button);
  top->addLayout(buttons);
  // Both buttons only close the dialog; nothing in the read-only report is stored.
  connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

bool CFitterReport::OnInitDialog() {
  // The graph and the document are required here even though the text is built from the model and
  // the context alone.
  if (doc_ == nullptr || plot_ == nullptr || model_ == nullptr) {
    LogFailure(services_.log, kReportOpenError);
    return false;
  }
  const std::wstring text = FitReportText(model_, ctx_);
  // Line ends as the edit shows them.
  report_edit->setText(QString::fromStdWString(text).remove(QLatin1Char('\r')));
  // Moving the cursor to the end scrolls the chi-square line, the report's last, into view.
  QTextCursor cursor = report_edit->textCursor();
  cursor.movePosition(QTextCursor::End);
  report_edit->setTextCursor(cursor);
  report_edit->ensureCursorVisible();
  started_ = true;
  return true;
}

// Returns -1 without showing the dialog unless OnInitDialog succeeded, so an empty report is never
// shown.
int CFitterReport::exec() {
  if (!started_) return -1;
  return QDialog::exec();
}

}  // namespace velamor::fitting
