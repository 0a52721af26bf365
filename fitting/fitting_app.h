// The analysis in the application: the windows of the analysis commands
// (calculation dialog, fitting session, fit report) and the command target
// that app/main.cpp registers with one call.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "fitting/analysis_commands.h"

namespace velamor {
class CZeltaApp;
}

namespace velamor::fitting {

// The windows of the commands. Every dialog runs through `run_modal`
// (QDialog::exec unless a test drives the dialog itself).
class FittingWindows : public AnalysisDialogs {
 public:
  explicit FittingWindows(CZeltaApp* app);

  void RunCalculation(CZeltaDoc* doc, CalcModel* model) override;
  void RunFitSession(CZeltaDoc* doc, FitSession* session, FitMask* mask, FitOptions* options) override;
  void RunFitReport(CZeltaDoc* doc, const PlotRecord* plot, const FitModel* model) override;
  bool ClickedPoint(View* view, double* x, double* y) override;

  std::function<void(QDialog*)> run_modal;
  // The graph views' part, installed once they exist: the options of a
  // view's graph, and the data point of its last right-button release.
  std::function<void(View* view)> show_plot_options;
  std::function<bool(View* view, double* x, double* y)> clicked_point;

 private:
  QWidget* Parent() const;
  CZeltaApp* app_;
};

// Everything of the analysis that the application holds.
struct Fitting {
  std::unique_ptr<FittingWindows> windows;
  std::unique_ptr<AnalysisCommands> commands;
};

// Makes the analysis windows and commands and adds the command target to
// the application's route. The application keeps them to its end.
Fitting* RegisterFitting(CZeltaApp* app);

}  // namespace velamor::fitting
