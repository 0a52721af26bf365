// The analysis commands of a document: Calculate Admittance, Fit Spectrum
// with its update handler, Fit Report and the four parameter guesses of the
// graph context menu. A command target on the application's route that
// acts on the active child frame's document; the dialogs are run through
// AnalysisDialogs, which the windows provide. Qt-free.
#pragma once

#include <functional>

#include "fitting/calculation.h"
#include "fitting/fit_mask.h"
#include "fitting/fit_options.h"
#include "fitting/fit_session.h"
#include "fitting/parameter_guess.h"
#include "platform/command.h"
#include "platform/document.h"
#include "shell/zelta_doc.h"

namespace velamor::fitting {

// What the commands ask of the windows.
class AnalysisDialogs {
 public:
  virtual ~AnalysisDialogs() = default;
  // Each runs its dialog modally over the model and returns when it closed.
  virtual void RunCalculation(CZeltaDoc* doc, CalcModel* model) = 0;
  virtual void RunFitSession(CZeltaDoc* doc, FitSession* session, FitMask* mask, FitOptions* options) = 0;
  virtual void RunFitReport(CZeltaDoc* doc, const PlotRecord* plot, const FitModel* model) = 0;
  // The data point (bottom-axis and left-axis values) of the graph view's
  // last right-button release; false when there is none or it lies outside
  // the graph's frame.
  virtual bool ClickedPoint(View* view, double* x, double* y) = 0;
};

class AnalysisCommands : public CommandTarget {
 public:
  using FrameSource = std::function<ViewFrame*()>;
  AnalysisCommands(FrameSource active_frame, AnalysisDialogs* dialogs);
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override;

  void OnCalculateAdmittance();
  void OnFitSpectrum();
  void OnUpdateFitSpectrum(CmdUi* ui);
  void OnViewFitReport();
  void OnUpdateDocumentCommand(CmdUi* ui);
  void OnGuessL() { Guess(PointGuess::L); }
  void OnGuessCHF() { Guess(PointGuess::CHF); }
  void OnGuessTau2() { Guess(PointGuess::Tau2); }
  void OnGuessTau1() { Guess(PointGuess::Tau1); }

 private:
  CZeltaDoc* ActiveDocument() const;
  // The graph of the active view (0 capacitance, 1 conductance), else of
  // the document's graph views; -1 with neither.
  int ActiveGraph(CZeltaDoc* doc) const;
  void Guess(PointGuess guess);

  FrameSource active_frame_;
  AnalysisDialogs* dialogs_;
};

}  // namespace velamor::fitting
