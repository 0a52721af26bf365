// The analysis windows and their registration.
#include "fitting/fitting_app.h"

#include <vector>

#include "fitting/calculation_dlg.h"
#include "fitting/fit_report_dlg.h"
#include "fitting/fitter_dlg.h"
#include "graph/graph_view.h"
#include "shell/main_frame_window.h"
#include "shell/zelta_app.h"

namespace velamor::fitting {

FittingWindows::FittingWindows(CZeltaApp* app) : app_(app) {}

// Dialogs are parented to the application's main frame.
QWidget* FittingWindows::Parent() const { return app_->MainFrame(); }

void FittingWindows::RunCalculation(CZeltaDoc* doc, CalcModel* model) {
  CCalcDlg dlg(model, app_->Services(), app_->Context(), Parent());
  // The calculation dialog starts from the document's CP model parameters; if it refuses them,
  // nothing is shown and the call returns.
  if (!dlg.OnInitDialog(doc->Data()->models[DOC_MODEL_CP].parameters)) return;
  // The capacitance graph maps to the kViewPlotA view and every other graph to kViewPlotB. Nothing
  // happens when the document has no such view or no graph hook is installed. The captured
  // pointers only need to outlive the local dialog.
  dlg.show_plot_options = [this, doc](int graph) {
    View* view = doc->FindView(graph == DOC_GRAPH_CAPACITANCE ? kViewPlotA : kViewPlotB);
    if (view != nullptr && show_plot_options) show_plot_options(view);
  };
  // A set `run_modal` hook takes the dialog instead of exec, so a caller can drive it without a
  // modal loop.
  if (run_modal) {
    run_modal(&dlg);
  } else {
    dlg.exec();
  }
}

void FittingWindows::RunFitSession(CZeltaDoc* /*doc*/, FitSession* session, FitMask* mask, FitOptions* options) {
  // The sheet edits the application's own options object, passed by pointer; the document argument
  // is not used here.
  CFitter sheet(session, mask, options, &app_->Options(), app_->Services(), app_->Context(), Parent());
  if (!sheet.OnInitDialog()) return;
  if (run_modal) {
    run_modal(&sheet);
  } else {
    sheet.exec();
  }
}

void FittingWindows::RunFitReport(CZeltaDoc* doc, const PlotRecord* plot, const FitModel* model) {
  CFitterReport dlg(doc, plot, model, app_->Services(), app_->Context(), Parent());
  if (!dlg.OnInitDialog()) return;
  if (run_modal) {
    run_modal(&dlg);
  } else {
    dlg.exec();
  }
}

bool FittingWindows::ClickedPoint(View* view, double* x, double* y) {
  // Without an installed hook there is no clicked point, so the call yields false.
  return clicked_point && clicked_point(view, x, y);
}

Fitting* RegisterFitting(CZeltaApp* app) {
  // The static vector keeps every Fitting made here alive until the program ends; each call adds
  // another one.
  static std::vector<std::unique_ptr<Fitting>> registered;
  auto fitting = std::make_unique<Fitting>();
  fitting->windows = std::make_unique<FittingWindows>(app);
  fitting->commands = std::make_unique<AnalysisCommands>(
      [app]() -> ViewFrame* {
        // Before the main frame exists, the commands see no active frame.
        CMainFrame* main = app->MainFrame();
        return main != nullptr ? main->ActiveChildFrame() : nullptr;
      },
      fitting->windows.get());
  // The graph views: the options of a view's graph (the Curve page, curve
  // 0, the left axis) and the data point of its last right-button release.
  fitting->windows->show_plot_options = [](View* view) {
    // Views that are not graph plots are ignored.
    if (auto* plot = dynamic_cast<graph::CZeltaViewPlot*>(view)) plot->ShowPlotOptions(0, 0, PL_AXIS_LEFT);
  };
  fitting->windows->clicked_point = [](View* view, double* x, double* y) {
    auto* plot = dynamic_cast<graph::CZeltaViewPlot*>(view);
    if (plot == nullptr) return false;
    const DcPoint p = plot->RightClickPoint();
    // The stored pixel of the last right-button release is converted to data coordinates, and the
    // conversion's result decides the return value.
    return plot->PixelToData(p.x, p.y, x, y);
  };
  app->AddCommandTarget(fitting->commands.get());
  // Moving the unique_ptr keeps the pointee in place, so the command target added above and the
  // returned pointer stay valid.
  registered.push_back(std::move(fitting));
  return registered.back().get();
}

}  // namespace velamor::fitting
