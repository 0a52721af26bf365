// The calculation dialog (CCalcDlg, caption "Calculation") over the rules
// of calculation.h: the sweep and the eight parameters, Apply, OK, Cancel
// and Plot Options; every question through the prompt service.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "fitting/calculation.h"
#include "platform/services.h"
#include "shell/edit_real_qt.h"

namespace velamor::fitting {

class CCalcDlg : public QDialog {
  Q_OBJECT
 public:
  CCalcDlg(CalcModel* model, const AppServices& services, MathContext* ctx, QWidget* parent = nullptr);
  // The set-up: false (logged) when the dialog cannot run.
  bool OnInitDialog(const double* parameters);
  int exec() override;

  void OnApply();
  void OnOK();
  void OnCancel();
  void OnPlotOptions();

  // Opens the options of graph 0 or 1 of the document, when its view exists.
  std::function<void(int graph)> show_plot_options;

  QLineEdit* points_edit;
  CEditReal* first_edit;
  CEditReal* last_edit;
  CEditReal* parameter_edits[ML_FIT_MAX_PARAMETERS];
  QPushButton* apply_button;
  QPushButton* ok_button;
  QPushButton* cancel_button;
  QPushButton* plot_options_button;

 protected:
  void reject() override { OnCancel(); }

 private:
  void ShowFields();
  bool ReadFields();
  void FieldChanged();

  CalcModel* model_;
  AppServices services_;
  MathContext* ctx_;
  const double* parameters_ = nullptr;
};

}  // namespace velamor::fitting
