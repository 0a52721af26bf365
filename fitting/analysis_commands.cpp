// The analysis commands: undo snapshots, the dialogs, and what the
// document keeps when they end.
#include "fitting/analysis_commands.h"

#include <cstring>
#include <new>
#include <vector>

#include "fitting/analysis_log.h"
#include "fitting/fit_texts.h"
#include "resources/command_ids.h"

namespace velamor::fitting {

namespace {

// True only when there are at least three columns and each of the first three has values and a
// status array, a length from kFitMinPoints to kFitMaxPoints, and the same length as the first;
// lengths 50, 50 and 49 fail.
bool SpectrumColumns(const DataColumn* cols, int count) {
  if (count < 3) return false;
  for (int i = 0; i < 3; ++i) {
    const DataColumn& c = cols[i];
    if (c.values == nullptr || c.status == nullptr || c.length < kFitMinPoints || c.length > kFitMaxPoints)
      return false;
  }
  return cols[1].length == cols[0].length && cols[2].length == cols[0].length;
}

// Null when the document has no host, and that null is what LogFailure then receives.
OutputLog* LogOf(CZeltaDoc* doc) { return doc->Host() != nullptr ? doc->Host()->Services().log : nullptr; }

}  // namespace

// The frame is asked for through active_frame_ each time a command runs, so no frame or view is
// kept between commands.
AnalysisCommands::AnalysisCommands(FrameSource active_frame, AnalysisDialogs* dialogs)
    : active_frame_(std::move(active_frame)), dialogs_(dialogs) {}

// Null when there is no frame source, no frame, or the frame's active document is not a CZeltaDoc.
CZeltaDoc* AnalysisCommands::ActiveDocument() const {
  ViewFrame* frame = active_frame_ ? active_frame_() : nullptr;
  return frame != nullptr ? dynamic_cast<CZeltaDoc*>(frame->GetActiveDocument()) : nullptr;
}

// The active view's kind decides first. Without a plot view active, the first graph with a view
// open in the document wins, capacitance before conductance. It returns -1 when neither has one.
int AnalysisCommands::ActiveGraph(CZeltaDoc* doc) const {
  ViewFrame* frame = active_frame_ ? active_frame_() : nullptr;
  const View* view = frame != nullptr ? frame->GetActiveView() : nullptr;
  if (view != nullptr && view->ViewKind() == kViewPlotA) return DOC_GRAPH_CAPACITANCE;
  if (view != nullptr && view->ViewKind() == kViewPlotB) return DOC_GRAPH_CONDUCTANCE;
  if (doc->GetActiveGraphView(DOC_GRAPH_CAPACITANCE) != nullptr) return DOC_GRAPH_CAPACITANCE;
  if (doc->GetActiveGraphView(DOC_GRAPH_CONDUCTANCE) != nullptr) return DOC_GRAPH_CONDUCTANCE;
  return -1;
}

// Every command that uses this handler is enabled whenever a CZeltaDoc is active, whatever its
// data holds.
void AnalysisCommands::OnUpdateDocumentCommand(CmdUi* ui) { ui->Enable(ActiveDocument() != nullptr); }

// ---- Calculate Admittance --------------------------------------------------------------

void AnalysisCommands::OnCalculateAdmittance() {
  CZeltaDoc* doc = ActiveDocument();
  if (doc == nullptr || dialogs_ == nullptr) return;
  DocumentData* data = doc->Data();
  // With fewer than three data columns only the error is logged; no snapshot is taken and the
  // document stays as it was.
  if (data == nullptr || data->data_count < 3) {
    LogFailure(LogOf(doc), kCalcOpenError);
    return;
  }
  CalcModel model(doc, &data->data[DOC_COL_F], &data->data[DOC_COL_CP], &data->data[DOC_COL_GW],
                  doc->GetBusyFlag());
  // The snapshot comes before the dialog, so a calculation that is not applied can be rolled back
  // to it.
  doc->SaveUndoState();
  if (doc->calculated == 0) {
    // The graphs rescale after the first calculation.
    doc->SetRescaleFlag(DOC_GRAPH_CAPACITANCE, 1);
    doc->SetRescaleFlag(DOC_GRAPH_CONDUCTANCE, 1);
  }
  dialogs_->RunCalculation(doc, &model);
  if (model.computed == 1) {
    // The copy takes sizeof model.applied bytes, so the Cp model's parameters must hold at least
    // that many.
    std::memcpy(data->models[DOC_MODEL_CP].parameters, model.applied, sizeof model.applied);
    // No fit belongs to the calculated spectrum's parameters, nor to the
    // measured points it replaced: each model whose points changed since
    // the snapshot loses its result.
    ForgetModelResult(&data->models[DOC_MODEL_CP]);
    ForgetResultsChangedSince(data, doc->UndoRecord());
    doc->calculated = 1;
    // A calculated spectrum replaced the measured data: closing asks first.
    doc->SetModifiedFlag(true);
  } else {
    // The snapshot taken before the dialog is restored, then snapshotted again, so the undo record
    // again matches the data.
    doc->Undo();
    doc->SaveUndoState();
  }
}

// ---- Fit Spectrum -----------------------------------------------------------------------------

void AnalysisCommands::OnUpdateFitSpectrum(CmdUi* ui) {
  CZeltaDoc* doc = ActiveDocument();
  bool on = false;
  if (doc != nullptr && doc->Data() != nullptr) {
    // The capacitance plot is used when it exists, else the conductance plot, with its own view
    // kind. The command is on only when that plot has a curve and its view is shown, and any empty
    // data column (up to DOC_DATA_COLUMNS) turns it off.
    const bool capacitance = doc->CapacitancePlot() != nullptr;
    const PlotRecord* plot = capacitance ? doc->CapacitancePlot() : doc->ConductancePlot();
    const View* view = doc->FindView(capacitance ? kViewPlotA : kViewPlotB);
    on = plot != nullptr && plot->curve_count >= 1 && view != nullptr && view->IsShown();
    for (int i = 0; i < doc->Data()->data_count && i < DOC_DATA_COLUMNS; ++i)
      if (doc->Data()->data[i].empty != 0) on = false;
  }
  ui->Enable(on);
}

void AnalysisCommands::OnFitSpectrum() {
  CZeltaDoc* doc = ActiveDocument();
  if (doc == nullptr || dialogs_ == nullptr) return;
  const int graph = ActiveGraph(doc);
  // With no graph view the command does nothing and logs nothing.
  if (graph < 0) return;
  PlotRecord* plot = doc->Plot(graph);
  if (plot == nullptr || plot->curve_count < 1) return;
  DocumentData* data = doc->Data();
  // Measured and fit sets must both pass SpectrumColumns, and the graph index must be below
  // fit_count - 1: with fit_count 3 only graphs 0 and 1 are allowed.
  if (data == nullptr || !SpectrumColumns(data->data, data->data_count) ||
      !SpectrumColumns(data->fit, data->fit_count) || graph >= data->fit_count - 1) {
    LogFailure(LogOf(doc), kFitOpenError);
    return;
  }
  // One weight of 1.0 for each measured point. A failed allocation is logged before any snapshot,
  // so nothing needs undoing.
  std::vector<double> weights;
  try {
    weights.assign(static_cast<size_t>(data->data[DOC_COL_F].length), 1.0);
  } catch (const std::bad_alloc&) {
    LogFailure(LogOf(doc), kFitOpenMemory);
    return;
  }
  DataColumn* measured[3] = {&data->data[0], &data->data[1], &data->data[2]};
  DataColumn* fit[3] = {&data->fit[0], &data->fit[1], &data->fit[2]};
  // The snapshot precedes the session so that a session whose Finish returns false can be rolled
  // back.
  doc->SaveUndoState();
  FitSession session(doc, graph, &data->models[graph], measured, fit, doc->DataChangedFlag(), doc->GetBusyFlag(),
                     weights.data());
  FitMask mask(doc, measured, doc->DataChangedFlag(), doc->GetBusyFlag());
  FitOptions options(doc->Host()->Options());
  dialogs_->RunFitSession(doc, &session, &mask, &options);
  if (!session.Finish()) {
    // The state before the fit comes back and is snapshotted again, as after a calculation that is
    // not applied.
    doc->Undo();
    doc->SaveUndoState();
  }
}

// ---- Fit Report -------------------------------------------------------------------------------

void AnalysisCommands::OnViewFitReport() {
  CZeltaDoc* doc = ActiveDocument();
  if (doc == nullptr || dialogs_ == nullptr || doc->Data() == nullptr) return;
  int graph = ActiveGraph(doc);
  // Without an active graph view the report falls back to the capacitance graph.
  if (graph < 0) graph = DOC_GRAPH_CAPACITANCE;
  const PlotRecord* plot = doc->Plot(graph);
  if (plot == nullptr || plot->curve_count < 1) return;
  // A graph index not below fit_count - 1 gives the report the plot without a model.
  const FitModel* model = graph < doc->Data()->fit_count - 1 ? &doc->Data()->models[graph] : nullptr;
  dialogs_->RunFitReport(doc, plot, model);
}

// ---- Parameter guesses --------------------------------------------------------------------------

void AnalysisCommands::Guess(PointGuess guess) {
  ViewFrame* frame = active_frame_ ? active_frame_() : nullptr;
  View* view = frame != nullptr ? frame->GetActiveView() : nullptr;
  // Guesses use the active view's own document, not the frame's active document, and only the two
  // plot view kinds pick a graph.
  auto* doc = view != nullptr ? dynamic_cast<CZeltaDoc*>(view->GetDocument()) : nullptr;
  if (doc == nullptr || dialogs_ == nullptr || doc->Data() == nullptr) return;
  int graph = -1;
  if (view->ViewKind() == kViewPlotA) graph = DOC_GRAPH_CAPACITANCE;
  if (view->ViewKind() == kViewPlotB) graph = DOC_GRAPH_CONDUCTANCE;
  if (graph < 0 || graph >= doc->Data()->fit_count - 1) return;
  double f = 0.0, y = 0.0;
  // Nothing changes unless the dialogs report a clicked point; its frequency and value go to the
  // guess.
  if (!dialogs_->ClickedPoint(view, &f, &y)) return;
  DocumentData* data = doc->Data();
  ApplyPointGuess(guess, graph, f, y, &data->data[DOC_COL_F], &data->data[DOC_COL_CP], doc->Plot(graph),
                  &data->models[graph]);
}

// ---- Commands -----------------------------------------------------------------------------------

bool AnalysisCommands::OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
  // Each command id has a handler and an update handler. Calculate, report and the four guesses
  // share the plain document check; only Fit Spectrum has its own update rule.
  static const CommandEntry<AnalysisCommands> table[] = {
      OnCommand(ID_CALCULATE_ADMITTANCE, &AnalysisCommands::OnCalculateAdmittance),
      OnUpdate(ID_CALCULATE_ADMITTANCE, &AnalysisCommands::OnUpdateDocumentCommand),
      OnCommand(ID_FIT_SPECTRUM, &AnalysisCommands::OnFitSpectrum),
      OnUpdate(ID_FIT_SPECTRUM, &AnalysisCommands::OnUpdateFitSpectrum),
      OnCommand(ID_VIEW_FIT_REPORT, &AnalysisCommands::OnViewFitReport),
      OnUpdate(ID_VIEW_FIT_REPORT, &AnalysisCommands::OnUpdateDocumentCommand),
      OnCommand(ID_GUESS_L, &AnalysisCommands::OnGuessL),
      OnUpdate(ID_GUESS_L, &AnalysisCommands::OnUpdateDocumentCommand),
      OnCommand(ID_GUESS_CHF, &AnalysisCommands::OnGuessCHF),
      OnUpdate(ID_GUESS_CHF, &AnalysisCommands::OnUpdateDocumentCommand),
      OnCommand(ID_GUESS_TAU2, &AnalysisCommands::OnGuessTau2),
      OnUpdate(ID_GUESS_TAU2, &AnalysisCommands::OnUpdateDocumentCommand),
      OnCommand(ID_GUESS_TAU1, &AnalysisCommands::OnGuessTau1),
      OnUpdate(ID_GUESS_TAU1, &AnalysisCommands::OnUpdateDocumentCommand),
  };
  return DispatchCommand(this, table, id, phase, ui);
}

}  // namespace velamor::fitting
