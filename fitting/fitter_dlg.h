// The fitting session (CFitter, caption "Fitter"): a sheet of three pages,
// the fitting parameters (CFitterModel), mask and smooth (CFitterMask) and
// the fitting options (CFitterOptions), over the rules of fit_session.h,
// fit_mask.h and fit_options.h; every question through the prompt service.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

#include "fitting/fit_mask.h"
#include "fitting/fit_options.h"
#include "fitting/fit_session.h"
#include "platform/dc_qt.h"
#include "platform/services.h"
#include "shell/edit_real_qt.h"

namespace velamor::fitting {

class CFitterModel : public QWidget {
  Q_OBJECT
 public:
  CFitterModel(FitSession* session, const AppServices& services, MathContext* ctx, QWidget* parent = nullptr);
  void OnInitDialog();
  void OnFit();
  void OnGuess();
  void OnReset();
  // The session's fields onto the widgets, and back.
  void ShowPage();
  bool ReadPage();
  // The result field only, as the session has it now (shown again when
  // the page comes back into view).
  void ShowResult();
  // Leaving the page (another page, OK): the parameter fields must hold
  // numbers; the first that does not is asked about, has the focus and
  // goes into `refused` (when given).
  bool KillActive(QLineEdit** refused = nullptr);

  QLineEdit* points_edit;
  CEditReal* from_edit;
  CEditReal* to_edit;
  CEditReal* parameter_edits[ML_FIT_MAX_PARAMETERS];
  QCheckBox* fixed_checks[ML_FIT_MAX_PARAMETERS];
  QCheckBox* report_check;
  CReadonlyEdit* result_edit;
  QPushButton* guess_button;
  QPushButton* fit_button;
  QPushButton* reset_button;

 private:
  FitSession* session_;
  AppServices services_;
  MathContext* ctx_;
};

class CFitterMask : public QWidget {
  Q_OBJECT
 public:
  CFitterMask(FitMask* mask, const AppServices& services, QWidget* parent = nullptr);
  // The page's first showing.
  void OnInitDialog();
  void OnMaskSmooth();
  void OnUndo();
  void ShowPage();
  bool ReadPage();
  bool Initialised() const { return initialised_; }

  QLineEdit* points_edit;
  QCheckBox* mask_check;
  QLineEdit* from_edit;
  QLineEdit* to_edit;
  QCheckBox* smooth_check;
  QLineEdit* order_edit;
  QPushButton* mask_button;
  QPushButton* undo_button;
  QLabel* status_label;

 private:
  FitMask* mask_;
  AppServices services_;
  bool initialised_ = false;
};

class CFitterOptions : public QWidget {
  Q_OBJECT
 public:
  CFitterOptions(FitOptions* options, const AppServices& services, MathContext* ctx, QWidget* parent = nullptr);
  void OnInitDialog();
  // The sheet's OK or Apply; false when a field could not be read.
  bool OnApply(AppOptions* settings);
  void ShowPage();
  bool ReadPage();

  QLineEdit* iterations_edit;
  CEditReal* lambda_edit;
  CEditReal* tol_edit;
  CEditReal* reltol_edit;

 signals:
  void Changed();

 private:
  FitOptions* options_;
  AppServices services_;
  MathContext* ctx_;
  bool showing_ = false;
};

class CFitter : public QDialog {
  Q_OBJECT
 public:
  CFitter(FitSession* session, FitMask* mask, FitOptions* options, AppOptions* settings, const AppServices& services,
          MathContext* ctx, QWidget* parent = nullptr);
  ~CFitter() override;
  // The sheet's checks; false when the session cannot start.
  bool OnInitDialog();
  int exec() override;

  void OnOK();
  void OnCancel();
  void OnApply();

  QTabWidget* tabs;
  CFitterModel* model_page;
  CFitterMask* mask_page;
  CFitterOptions* options_page;
  QPushButton* ok_button;
  QPushButton* cancel_button;
  QPushButton* apply_button;

 protected:
  void reject() override { OnCancel(); }

 private:
  void PageShown(int index);

  int shown_ = 0;
  bool switching_ = false;
  FitSession* session_;
  FitMask* mask_;
  AppOptions* settings_;
  bool started_ = false;
  // Lent to the session to measure the graph's legends on.
  std::unique_ptr<ImageDc> legend_dc_;
};

}  // namespace velamor::fitting
