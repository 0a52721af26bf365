// The calculation dialog's checks, sweep and closing rules.
#include "fitting/calculation.h"

#include <cmath>
#include <cstring>

#include "fitting/analysis_log.h"
#include "fitting/column_resize.h"
#include "fitting/fit_texts.h"

namespace velamor::fitting {

namespace {

// A parameter index, its inclusive bounds and the message reported when the value lies outside
// them.
struct RangeRule {
  int parameter;
  double low;
  double high;
  const wchar_t* message;
};

// Bounds inclusive, in the order they are checked.
constexpr RangeRule kParameterRules[] = {
    {ML_PAR_R, 1e-6, 1e10, kCalcBadR},       {ML_PAR_L, 1e-12, 10.0, kCalcBadL},
    {ML_PAR_GLF, 1e-12, 1e6, kCalcBadGlf},   {ML_PAR_CHF, 1e-16, 0.01, kCalcBadChf},
    {ML_PAR_C1, 1e-16, 0.01, kCalcBadC1},    {ML_PAR_TAU1, 1e-10, 1000.0, kCalcBadTau1},
    {ML_PAR_C2, 1e-16, 0.01, kCalcBadC2},    {ML_PAR_TAU2, 1e-10, 1000.0, kCalcBadTau2},
};

// The sweep's frequencies must lie within these bounds in Hz, and the last must exceed the first
// by more than a factor of kSweepRatio.
constexpr double kSweepLow = 0.001;
constexpr double kSweepHigh = 1e10;
constexpr double kSweepRatio = 1.5;

// A NaN fails both comparisons, so it lies outside every range.
bool Within(double v, double low, double high) { return v >= low && v <= high; }

// A column needs both buffers and between kCalcMinPoints and kCalcMaxPoints points.
bool ColumnUsable(const DataColumn* c) {
  return c != nullptr && c->values != nullptr && c->status != nullptr && c->length >= kCalcMinPoints &&
         c->length <= kCalcMaxPoints;
}

}  // namespace

const wchar_t* CheckCalcFields(const CalcFields& f) {
  // The point count is checked first, then the sweep, then the parameters in table order; the
  // first failure is the one reported.
  if (f.points < kCalcMinPoints || f.points > kCalcMaxPoints) return kCalcBadPoints;
  // For example, first=100 and last=150 fail, because 1.5*100=150 is not less than 150; last=151
  // passes.
  if (!Within(f.first, kSweepLow, kSweepHigh) || !Within(f.last, kSweepLow, kSweepHigh) ||
      !(kSweepRatio * f.first < f.last))
    return kCalcBadSweep;
  for (const RangeRule& r : kParameterRules)
    if (!Within(f.parameters[r.parameter], r.low, r.high)) return r.message;
  return nullptr;
}

CalcModel::CalcModel(CZeltaDoc* doc, DataColumn* f, DataColumn* cp, DataColumn* gw, int32_t* busy)
    : columns_{f, cp, gw}, busy_(busy) {
  doc_ = doc;
}

bool CalcModel::OnInitDialog(const double* parameters) {
  DataColumn* f = columns_[DOC_COL_F];
  // The three columns must all be usable and of the same length, and the document's fit_count must
  // exceed 1.
  const bool ok = doc_ != nullptr && busy_ != nullptr && parameters != nullptr && ColumnUsable(columns_[0]) &&
                  ColumnUsable(columns_[1]) && ColumnUsable(columns_[2]) &&
                  columns_[1]->length == f->length && columns_[2]->length == f->length &&
                  doc_->Data() != nullptr && doc_->Data()->fit_count > 1;
  if (!ok) {
    // A failure is logged only through the document's host; without a document or host the dialog
    // just does not run.
    if (doc_ != nullptr && doc_->Host() != nullptr) LogFailure(doc_->Host()->Services().log, kCalcOpenError);
    return false;
  }
  fields.points = f->length;
  const double before_first = fields.first;
  const double before_last = fields.last;
  // The sweep takes its ends from the column's first and last frequencies, each only when that
  // point is valid.
  if (f->status[0] == ML_POINT_VALID) fields.first = f->values[0];
  if (f->status[f->length - 1] == ML_POINT_VALID) fields.last = f->values[f->length - 1];
  // When the taken ends are not ascending (or are NaN), both go back to what the fields held
  // before. For example, a column falling from 1e6 to 100 keeps 100 and 1e8.
  if (!(fields.first < fields.last)) {
    fields.first = before_first;
    fields.last = before_last;
  }
  std::memcpy(fields.parameters, parameters, sizeof fields.parameters);
  // applied starts as the given parameters, so closing without a successful Apply hands them back
  // unchanged.
  std::memcpy(applied, parameters, sizeof applied);
  computed = 0;
  modified = 1;  // OK at once computes with the shown values
  return true;
}

bool CalcModel::Apply() {
  // The busy flag is shared through a pointer; while it is set, Apply does nothing. Every later
  // path clears it again before returning.
  if (*busy_ == 1) return false;
  *busy_ = 1;
  OutputLog* log = doc_->Host()->Services().log;
  if (const wchar_t* message = CheckCalcFields(fields)) {
    LogFailure(log, message);
    *busy_ = 0;
    return false;
  }
  const bool done = Compute();
  *busy_ = 0;
  return done;
}

bool CalcModel::Compute() {
  MathContext* ctx = doc_->Context();
  // A failed resize leaves the columns as they were; the library's message is logged and the
  // context status is cleared for the next call.
  if (!ResizeColumns(columns_, 3, fields.points, ctx)) {
    LogLibraryFailure(doc_->Host()->Services().log, kCalcError, ctx->message);
    ctx->status = 0;
    return false;
  }
  Fill();
  bool placeholder = false;
  // Any column flagged empty marks the document's placeholder data.
  for (DataColumn* c : columns_) placeholder = placeholder || c->empty != 0;
  if (placeholder) {
    // A new document's placeholder data: both graphs are shown and rescale.
    doc_->OnViewGraphCapacitance();
    doc_->OnViewGraphConductance();
    doc_->SetRescaleFlag(DOC_GRAPH_CAPACITANCE, 1);
    doc_->SetRescaleFlag(DOC_GRAPH_CONDUCTANCE, 1);
  }
  // The empty flags are cleared only after the check above, so the graphs are shown and rescaled
  // for the placeholder only once.
  for (DataColumn* c : columns_) c->empty = 0;
  std::memcpy(applied, fields.parameters, sizeof applied);
  computed = 1;
  modified = 0;
  doc_->UpdateAllViews(nullptr);
  return true;
}

void CalcModel::Fill() {
  DataColumn* f = columns_[DOC_COL_F];
  DataColumn* cp = columns_[DOC_COL_CP];
  DataColumn* gw = columns_[DOC_COL_GW];
  const int n = fields.points;
  // The points are spaced evenly in log10. For example, first=100, last=1e8 and n=100 give
  // step=6/99, so x runs from 100 to 1e8. A valid n is at least 3, so n-1 is never 0.
  const double step = std::log10(fields.last / fields.first) / (n - 1);
  for (int j = 0; j < n; ++j) {
    const double x = fields.first * std::pow(10.0, j * step);
    f->values[j] = x;
    cp->values[j] = ml_fit_function(ML_MODEL_CP, fields.parameters, x, ML_FIT_MAX_PARAMETERS);
    gw->values[j] = ml_fit_function(ML_MODEL_GW, fields.parameters, x, ML_FIT_MAX_PARAMETERS);
    // Every point is marked valid, replacing the new-point status a resize gave appended points.
    f->status[j] = cp->status[j] = gw->status[j] = ML_POINT_VALID;
  }
}

CalcClose CalcModel::OnOK() {
  // Closing while busy needs a Yes; No keeps the dialog open.
  if (*busy_ == 1 && !AskYesNo(doc_->Host()->Services().prompter, kCalcStopQuestion)) return CalcClose::StayOpen;
  // Only pending edits are computed; unmodified fields close without a new calculation.
  if (modified == 1 && !Apply()) return CalcClose::StayOpen;
  return CalcClose::CloseOk;
}

CalcClose CalcModel::OnCancel() {
  if (*busy_ == 1 && !AskYesNo(doc_->Host()->Services().prompter, kCalcStopQuestion)) return CalcClose::StayOpen;
  return CalcClose::CloseCancel;
}

// Returns the current graph and flips it, so the presses alternate 0, 1, 0, and so on.
int CalcModel::NextPlotOptions() {
  const int graph = toggle;
  toggle = toggle == 0 ? 1 : 0;
  return graph;
}

}  // namespace velamor::fitting
