// The fit report dialog (CFitterReport, caption "Fit Report"): the full
// result of a fitted model in a read-only text.
#pragma once

#include <QDialog>
#include <QPushButton>

#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"
#include "shell/edit_real_qt.h"

namespace velamor {
class CZeltaDoc;
}

namespace velamor::fitting {

class CFitterReport : public QDialog {
  Q_OBJECT
 public:
  CFitterReport(CZeltaDoc* doc, const PlotRecord* plot, const FitModel* model, const AppServices& services,
                MathContext* ctx, QWidget* parent = nullptr);
  // False (logged) without the document, the graph or the model.
  bool OnInitDialog();
  int exec() override;

  CReadonlyEdit* report_edit;
  QPushButton* ok_button;
  QPushButton* cancel_button;

 private:
  CZeltaDoc* doc_;
  const PlotRecord* plot_;
  const FitModel* model_;
  AppServices services_;
  MathContext* ctx_;
  bool started_ = false;
};

}  // namespace velamor::fitting
