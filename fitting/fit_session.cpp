// The fitting session's parameters page: Fit, Guess, Reset and the end of
// the session.
#include "fitting/fit_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "fitting/analysis_log.h"
#include "fitting/fit_advice.h"
#include "fitting/column_resize.h"
#include "fitting/fit_texts.h"
#include "shell/edit_real.h"

namespace velamor::fitting {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPiSquared = 39.47841760435743;
constexpr double kIntervalShare = 0.9;
constexpr double kReportOffset = 0.01;
constexpr double kReportSize = 0.1;
// Pixels around a report within which a curve's starting point counts as
// covered by it.
constexpr int32_t kReportClearance = 6;
constexpr double kGuessR = 100.0;
constexpr double kGuessFallbackC = 1e-9;
// CHF's range, and the points of highest frequency a CHF is guessed from.
constexpr double kMinChf = 1e-15;
constexpr double kMaxChf = 0.01;
constexpr size_t kHighFrequencyPoints = 3;
constexpr int kNumberChars = 31;
constexpr int kFitCurveSlot = 1;
// A peak of G/w rises over two points and falls over two.
constexpr int kPeakHalfWidth = 2;
// The peak scan smooths G/w over about this many decades (a relaxation
// peak spans about one), and by at least this many passes of the mean.
constexpr double kPeakSmoothing = 0.05;
constexpr int kMinPeakScanPasses = 2;
// Two model values that differ by no more than this share of the larger
// are the same to rounding.
constexpr double kRoundingShare = 16.0 * 2.220446049250313e-16;
// The fit result a model keeps where none is known: the engine's result of
// a run that gives none.
constexpr double kNoResult = DOC_NO_FIT_RESULT;

// Stores a fit result: a finite one is known; any other leaves the model
// the result it keeps where none is known.
void SetResult(FitModel* model, double result) {
  const bool known = std::isfinite(result);
  model->result = known ? result : kNoResult;
  model->result_known = known ? 1 : 0;
}

struct ResultRule {
  int parameter;
  double low;
  double high;
  bool zero_allowed;
  const wchar_t* name;
};

// Bounds inclusive, in table order.
constexpr ResultRule kResultRules[] = {
    {ML_PAR_R, 0.0, 1e9, false, L"r "},          {ML_PAR_L, 0.0, 1000.0, false, L"L "},
    {ML_PAR_GLF, 1e-15, 1000.0, false, L"GLF "}, {ML_PAR_CHF, 1e-15, 0.01, false, L"CHF "},
    {ML_PAR_C1, 1e-15, 0.01, true, L"C1 "},      {ML_PAR_TAU1, 1e-12, 1000.0, true, L"Tau1 "},
    {ML_PAR_C2, 1e-15, 0.01, false, L"C2 "},     {ML_PAR_TAU2, 1e-12, 1000.0, false, L"Tau2 "},
};

// The low ends of the result check's ranges: the model without its series
// part (r and L 0), at the least conductance, capacitances and time
// constants of those ranges (C1 and Tau1 at their low ends, not at the 0
// the check also allows). Where
// even this model's value at a frequency outweighs the measured values,
// the frequency is at fault, whatever the start.
void LeastParameters(double* parameters) {
  for (const ResultRule& r : kResultRules) parameters[r.parameter] = r.low;
}

bool Usable(uint8_t status) {
  const uint8_t low = status & 0x0F;
  return low != ML_POINT_MASKED && low != ML_POINT_EMPTY;
}

std::wstring Number(double v, MathContext* ctx) {
  wchar_t text[kNumberChars + 1] = L"";
  ml_format_real(text, kNumberChars + 1, nullptr, nullptr, ctx, v);
  return text;
}

// The words of a value as the program writes numbers (minus infinity with
// its sign, as every number text writes it).
std::wstring ValueWords(double v, MathContext* ctx) { return Number(v, ctx); }

// A quotient that is computed only when it can be: a non-zero divisor and a
// finite result; else the target keeps its value.
void SetQuotient(double* target, double numerator, double divisor) {
  if (divisor == 0.0 || !std::isfinite(divisor)) return;
  const double q = numerator / divisor;
  if (std::isfinite(q)) *target = q;
}

// A value that is stored only when it is finite; else the target keeps its
// value.
void SetFinite(double* target, double value) {
  if (std::isfinite(value)) *target = value;
}

// Whether the model's value and its derivatives at x are finite.
bool ModelFiniteAt(int code, const double* parameters, int count, double x, double* value) {
  double p[ML_FIT_MAX_PARAMETERS];
  std::memcpy(p, parameters, sizeof p);
  *value = ml_fit_function(code, p, x, count);
  if (!std::isfinite(*value)) return false;
  double d[ML_FIT_MAX_PARAMETERS] = {};
  ml_fit_derivatives(code, p, d, count, x);
  for (int k = 0; k < count; ++k)
    if (!std::isfinite(d[k])) return false;
  return true;
}

bool ColumnOk(const DataColumn* c) { return c != nullptr && c->values != nullptr && c->status != nullptr; }

// The mean of each value with up to two neighbours on each side, as many on
// both sides (fewer at the ends).
std::vector<double> FivePointMean(const std::vector<double>& v) {
  const int n = static_cast<int>(v.size());
  std::vector<double> out(v.size());
  for (int i = 0; i < n; ++i) {
    const int k = std::min(kPeakHalfWidth, std::min(i, n - 1 - i));
    double sum = 0.0;
    for (int j = i - k; j <= i + k; ++j) sum += v[j];
    out[i] = sum / (2 * k + 1);
  }
  return out;
}

// How many passes of the five-point mean the peak scan takes: at least two,
// and as many as make the smoothing as wide as kPeakSmoothing decades at
// the spectrum's mean spacing (p passes spread a point over a standard
// deviation of sqrt(2 p) points), so that closely spaced points are smoothed
// as far in frequency as sparse ones.
int PeakScanPasses(const std::vector<double>& f) {
  const int n = static_cast<int>(f.size());
  const double span = n > 1 && f.front() > 0.0 ? std::log10(f.back() / f.front()) : 0.0;
  if (!(span > 0.0) || !std::isfinite(span)) return kMinPeakScanPasses;
  const double width = kPeakSmoothing / (span / (n - 1));  // in points
  const double passes = std::ceil(width * width / 2.0);
  if (!(passes > kMinPeakScanPasses)) return kMinPeakScanPasses;
  return passes < n ? static_cast<int>(passes) : n;
}

std::vector<double> PeakScanValues(const std::vector<double>& f, const std::vector<double>& g) {
  std::vector<double> s = g;
  for (int pass = PeakScanPasses(f); pass > 0; --pass) s = FivePointMean(s);
  return s;
}

// The mean CP of the three points of highest frequency (all of them when
// there are fewer).
double HighFrequencyCapacitance(const std::vector<double>& F, const std::vector<double>& CP) {
  std::vector<int> order(F.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  const size_t count = std::min<size_t>(kHighFrequencyPoints, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), order.end(),
                    [&](int i, int j) { return F[i] > F[j]; });
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += CP[order[i]];
  return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

// The points Guess takes: those that hold finite values in all three
// columns, in row order.
void GuessPoints(const DataColumn* fc, const DataColumn* cpc, const DataColumn* gwc, std::vector<double>* F,
                 std::vector<double>* CP, std::vector<double>* G) {
  const int length = std::min(fc->length, std::min(cpc->length, gwc->length));
  for (int i = 0; i < length; ++i) {
    if (!Usable(fc->status[i]) || !Usable(cpc->status[i]) || !Usable(gwc->status[i])) continue;
    if (!std::isfinite(fc->values[i]) || !std::isfinite(cpc->values[i]) || !std::isfinite(gwc->values[i])) continue;
    F->push_back(fc->values[i]);
    CP->push_back(cpc->values[i]);
    G->push_back(gwc->values[i]);
  }
}

}  // namespace

// ---- Free rules ----------------------------------------------------------------------------

int FitIterationLimit(int settings_limit) {
  if (settings_limit < kFitMinIterations) return kFitMinIterations;
  if (settings_limit > kFitMaxIterations) return kFitMaxIterations;
  return settings_limit;
}

std::wstring PageNumberText(double value, MathContext* ctx) { return EditRealText(value, kFitPageFormat, ctx); }

bool ParameterInRange(int parameter, double value) {
  for (const ResultRule& r : kResultRules)
    if (r.parameter == parameter) return (r.zero_allowed && value == 0.0) || (value >= r.low && value <= r.high);
  return true;
}

double HeldToRange(int parameter, double value) {
  if (ParameterInRange(parameter, value)) return value;
  for (const ResultRule& r : kResultRules)
    if (r.parameter == parameter) return value > r.high ? r.high : r.low;
  return value;
}

FitCheck CheckFitResult(const FitModel* model, int iterations, bool too_many, MathContext* ctx, bool errors_known) {
  FitCheck check;
  std::wstring invalid;
  for (const ResultRule& r : kResultRules)
    if (!ParameterInRange(r.parameter, model->parameters[r.parameter])) invalid += r.name;
  check.valid = invalid.empty();
  const std::wstring count = std::to_wstring(iterations);
  const wchar_t* unit = iterations < 2 ? L" iteration." : L" iterations.";
  wchar_t chi[kNumberChars + 1] = L"";
  if (ctx != nullptr) ctx->status = 0;
  if (ml_format_one(chi, kNumberChars + 1, L"%.4e", model->result) < 0) chi[0] = L'\0';
  ml_number_tidy(chi);
  check.text = std::wstring(L"Chi\u00B2 = ") + chi + L" after " + count + unit;
  // Stopped at the pass limit, or converged where the curvature matrix gave
  // no standard errors: the status first, the chi-square it reached.
  if (too_many || !errors_known) {
    check.text = std::wstring(too_many ? kTooManyIterations : kFitDone) + L"\r\n" + check.text +
                 L" The errors are not known.";
  }
  check.text += L"\r\n";
  check.text += check.valid ? std::wstring(L"OK.") : L"Invalid parameters: " + invalid + kFitInvalidTail;
  return check;
}

double FitResultAt(const FitModel* model, const double* x, const double* y, const double* weights, int n) {
  if (model == nullptr || x == nullptr || y == nullptr || weights == nullptr) return 1.0;
  double parameters[ML_FIT_MAX_PARAMETERS];
  std::memcpy(parameters, model->parameters, sizeof parameters);
  int free_count = 0;
  for (int k = 0; k < model->count && k < ML_FIT_MAX_PARAMETERS; ++k)
    if (model->free_flags[k] != 0) ++free_count;
  double chisq = 0.0;
  int points = 0;
  for (int i = 0; i < n; ++i) {
    if (!(weights[i] > 0.0)) continue;
    const double dy = y[i] - ml_fit_function(model->code, parameters, x[i], model->count);
    chisq += weights[i] * dy * dy;
    ++points;
  }
  if (points <= free_count) return 1.0;
  return std::sqrt(chisq / (points - free_count));
}

void GuessStartValues(const DataColumn* fc, const DataColumn* cpc, const DataColumn* gwc, FitModel* model) {
  if (!ColumnOk(fc) || !ColumnOk(cpc) || !ColumnOk(gwc) || model == nullptr) return;
  std::vector<double> F, CP, G;
  GuessPoints(fc, cpc, gwc, &F, &CP, &G);
  const int n = static_cast<int>(F.size());
  if (n < 3) return;
  // The peaks are looked for in G/w smoothed: on a measured spectrum the
  // scatter puts small dips into the flat top of a relaxation peak, and no
  // five points there rise and fall in strict order. Passes of the mean over
  // the five points that the peak test spans take the scatter out; a
  // relaxation peak, which spans about a decade, stays where it was.
  const std::vector<double> S = PeakScanValues(F, G);
  const int mid = n / 2;
  int c = mid, d = n - 3, e = n - 3, peaks = 0;
  double f = F[mid], g = F[mid], a = 0.0;
  if (n - 3 > 3) {
    bool e_set = false;
    for (int i = 3; i <= n - 4 && peaks < 3; ++i) {
      if (!e_set && CP[i] <= 0.0) {
        e = i - 3;
        e_set = true;
      }
      const bool peak = S[i - 2] < S[i - 1] && S[i - 1] < S[i] && S[i] > S[i + 1] && S[i + 1] > S[i + 2];
      if (!peak) continue;
      ++peaks;
      if (peaks == 1) {
        c = i;
        f = F[i];
      } else if (peaks == 2) {
        d = i;
        g = F[i];
      } else {
        a = F[i];
      }
    }
  }
  if (peaks == 1 || peaks == 2) {
    a = 10.0 * F[mid];
  } else if (peaks == 0) {
    c = mid;
    f = F[mid];
    d = e;
    g = 10.0 * f;
    a = 100.0 * f;
  }
  // L from the first positive CP: instruments give negative capacitances
  // at the lowest frequencies.
  double cp0 = 0.0;
  for (double v : CP)
    if (v > 0.0) {
      cp0 = v;
      break;
    }
  double* p = model->parameters;
  const int32_t* free_flag = model->free_flags;
  if (free_flag[ML_PAR_TAU1]) SetQuotient(&p[ML_PAR_TAU1], 1.0, kTwoPi * f);
  // Differences of capacitances near the largest real may overflow: such a
  // guess leaves its parameter as it was.
  if (free_flag[ML_PAR_C1]) {
    if (cp0 > CP[c]) SetFinite(&p[ML_PAR_C1], 2.0 * (cp0 - CP[c]));
    else if (cp0 > CP[e]) SetFinite(&p[ML_PAR_C1], cp0 - CP[e]);
    else p[ML_PAR_C1] = kGuessFallbackC;
  }
  if (free_flag[ML_PAR_TAU2]) SetQuotient(&p[ML_PAR_TAU2], 1.0, kTwoPi * g);
  if (free_flag[ML_PAR_C2]) {
    if (CP[d] > CP[e]) SetFinite(&p[ML_PAR_C2], CP[d] - CP[e]);
    else if (CP[d] < CP[c]) SetFinite(&p[ML_PAR_C2], CP[c] - CP[d]);
    else p[ML_PAR_C2] = kGuessFallbackC;
  }
  if (free_flag[ML_PAR_R]) p[ML_PAR_R] = kGuessR;
  if (free_flag[ML_PAR_L] && cp0 > 0.0) SetQuotient(&p[ML_PAR_L], 1.0, kFourPiSquared * a * a * cp0);
  // A free CHF outside its range (left so by a failed fit, say) starts at
  // the capacitance of the highest frequencies, where the branches have
  // relaxed; one in its range stays as the user gave it.
  if (free_flag[ML_PAR_CHF] && !(p[ML_PAR_CHF] > 0.0 && p[ML_PAR_CHF] <= kMaxChf)) {
    const double high = HighFrequencyCapacitance(F, CP);
    if (high >= kMinChf && high <= kMaxChf) p[ML_PAR_CHF] = high;
  }
  if (free_flag[ML_PAR_GLF]) {
    const double glf = kTwoPi * F[0] * G[0];
    if (std::isfinite(glf)) p[ML_PAR_GLF] = glf;
  }
}

std::vector<int> UnseenParameters(const FitModel* model, const double* x, int n) {
  std::vector<int> unseen;
  if (model == nullptr || x == nullptr || model->count < 1 || model->count > ML_FIT_MAX_PARAMETERS) return unseen;
  double parameters[ML_FIT_MAX_PARAMETERS];
  std::memcpy(parameters, model->parameters, sizeof parameters);
  // The engine's diagonal: the sum of the squared derivatives, which may
  // come out 0 for derivatives too small to square.
  double diagonal[ML_FIT_MAX_PARAMETERS] = {};
  for (int i = 0; i < n; ++i) {
    double d[ML_FIT_MAX_PARAMETERS] = {};
    ml_fit_derivatives(model->code, parameters, d, model->count, x[i]);
    for (int k = 0; k < model->count; ++k) diagonal[k] += d[k] * d[k];
  }
  for (int k = 0; k < model->count; ++k)
    if (model->free_flags[k] != 0 && !(diagonal[k] > 0.0)) unseen.push_back(k);
  return unseen;
}

std::vector<int> UnmovedParameters(const FitModel* start, const FitModel* now) {
  std::vector<int> unmoved;
  if (start == nullptr || now == nullptr) return unmoved;
  for (int k = 0; k < now->count && k < ML_FIT_MAX_PARAMETERS; ++k)
    if (now->free_flags[k] != 0 && now->parameters[k] == start->parameters[k]) unmoved.push_back(k);
  return unmoved;
}

void AppendAdvice(FitCheck* check, const std::wstring& advice) {
  if (advice.empty()) return;
  const std::wstring line_end = L"\r\n";
  std::wstring& text = check->text;
  if (text.size() < line_end.size() || text.compare(text.size() - line_end.size(), line_end.size(), line_end) != 0)
    text += line_end;
  text += advice;
}

void StorePositiveForms(FitModel* model, const double* x, int n) {
  if (model == nullptr || x == nullptr || model->count != ML_FIT_MAX_PARAMETERS) return;
  if (model->code != ML_MODEL_CP && model->code != ML_MODEL_GW) return;
  const struct {
    int c, tau;
  } branches[] = {{ML_PAR_C1, ML_PAR_TAU1}, {ML_PAR_C2, ML_PAR_TAU2}};
  for (const auto& b : branches) {
    if (!(model->parameters[b.tau] < 0.0)) continue;
    double turned[ML_FIT_MAX_PARAMETERS];
    std::memcpy(turned, model->parameters, sizeof turned);
    turned[b.tau] = -turned[b.tau];
    // On G/w the branch's conductance holds C x Tau: both turn.
    if (model->code == ML_MODEL_GW && turned[b.c] != 0.0) turned[b.c] = -turned[b.c];
    double now[ML_FIT_MAX_PARAMETERS];
    std::memcpy(now, model->parameters, sizeof now);
    bool same = true;
    for (int i = 0; i < n && same; ++i) {
      const double a = ml_fit_function(model->code, now, x[i], model->count);
      const double b2 = ml_fit_function(model->code, turned, x[i], model->count);
      same = std::fabs(a - b2) <= kRoundingShare * std::max(std::fabs(a), std::fabs(b2));
    }
    if (same) std::memcpy(model->parameters, turned, sizeof turned);
  }
}

std::wstring GraphReportText(const FitModel* m, MathContext* ctx) {
  struct Part {
    const wchar_t* before;
    int parameter;
  } parts[] = {
      {L"Admittance Spectroscopy\r\nr(Ohms) = ", ML_PAR_R}, {L" ; L(H) = ", ML_PAR_L},
      {L"\r\nC1(F) = ", ML_PAR_C1},                       {L" ; Tau1(s) = ", ML_PAR_TAU1},
      {L"\r\nC2(F) = ", ML_PAR_C2},                       {L" ; Tau2(s) = ", ML_PAR_TAU2},
  };
  std::wstring text;
  for (const Part& p : parts) {
    text += p.before;
    text += Number(m->parameters[p.parameter], ctx);
    if (m->free_flags[p.parameter] == 0) text += L" (fixed)";
  }
  if (text.size() > PL_TEXT_CHARS - 2) text.resize(PL_TEXT_CHARS - 2);
  return text;
}

// ---- The session ----------------------------------------------------------------------------

FitSession::FitSession(CZeltaDoc* doc, int graph, FitModel* model, DataColumn* const* data, DataColumn* const* fit,
                       int32_t* data_changed, int32_t* busy, const double* weights)
    : doc_(doc),
      graph_(graph),
      model_(model),
      data_{data != nullptr ? data[0] : nullptr, data != nullptr ? data[1] : nullptr,
            data != nullptr ? data[2] : nullptr},
      fit_{fit != nullptr ? fit[0] : nullptr, fit != nullptr ? fit[1] : nullptr, fit != nullptr ? fit[2] : nullptr},
      data_changed_(data_changed),
      busy_(busy),
      weights_(weights) {
  NoteGraphsBefore();
}

FitSession::~FitSession() {
  if (kept_ != nullptr) FreeDocumentData(kept_.get(), doc_ != nullptr ? doc_->Context() : nullptr);
}

AppOptions& FitSession::Settings() const { return doc_->Host()->Options(); }

PlotRecord* FitSession::Graph() const { return doc_ != nullptr ? doc_->Plot(graph_) : nullptr; }

bool FitSession::OnInitSheet() const {
  if (doc_ == nullptr || data_changed_ == nullptr || busy_ == nullptr || model_ == nullptr) return false;
  for (const DataColumn* c : data_)
    if (!ColumnOk(c) || c->length < kFitMinPoints || c->length > kFitMaxPoints) return false;
  return data_[1]->length == data_[0]->length && data_[2]->length == data_[0]->length;
}

void FitSession::OnInitPage() {
  fields.points = fit_[0] != nullptr ? fit_[0]->length : 0;
  if (const PlotRecord* g = Graph()) {
    fields.from = g->axis[PL_AXIS_BOTTOM].minimum;
    fields.to = g->axis[PL_AXIS_BOTTOM].maximum;
    ShowPage();
  }
}

void FitSession::ReadPage() { *model_ = PageModel(); }

FitModel FitSession::PageModel() const {
  FitModel page = *model_;
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i) {
    page.parameters[i] = fields.parameters[i];
    page.free_flags[i] = fields.fixed[i] == 1 ? 0 : 1;
  }
  return page;
}

void FitSession::ShowPage() {
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i) {
    fields.parameters[i] = model_->parameters[i];
    fields.fixed[i] = model_->free_flags[i] == 0 ? 1 : 0;
  }
}

void FitSession::SetFromSettings() {
  model_->iterations = FitIterationLimit(Settings().fit.iterations);
  model_->lambda = Settings().fit.lambda;
}

void FitSession::Fail(const wchar_t* text) {
  // The result field says it too, in place of what a Fit before said.
  result_text = text;
  LogFailure(doc_->Host()->Services().log, text);
  *busy_ = 0;
}

void FitSession::Refuse(const std::wstring& text) {
  fitted = 0;
  Fail(text.c_str());
}

void FitSession::Fit() {
  PlotRecord* graph = Graph();
  if (graph == nullptr || doc_->CapacitancePlot() == nullptr || doc_->ConductancePlot() == nullptr) {
    LogFailure(doc_ != nullptr ? doc_->Host()->Services().log : nullptr, kFitBadGraph);
    return;
  }
  if (*busy_ == 1) return;
  *busy_ = 1;
  result_shown_ = false;
  if (fields.show_report == 0 && FindReport(graph) >= 0) fields.show_report = 1;
  // Every check comes before the first change of the document: a refused
  // Fit leaves the model, the fit columns and the modified mark alone.
  if (fields.points < kFitMinPoints || fields.points > kFitMaxPoints) return Fail(kFitBadPoints);
  const PlotAxis& bottom = graph->axis[PL_AXIS_BOTTOM];
  if (fields.from < bottom.minimum || fields.to > bottom.maximum || fields.from > kIntervalShare * fields.to) {
    fields.from = bottom.minimum;
    fields.to = bottom.maximum;
  }
  // The fit curve is a logarithmic sweep: it needs a positive start.
  if (!(fields.from > 0.0) || !(fields.to > fields.from)) return Fail(kFitBadInterval);
  const FitModel page = PageModel();
  int free_count = 0;
  for (int i = 0; i < page.count && i < ML_FIT_MAX_PARAMETERS; ++i)
    if (page.free_flags[i] != 0) ++free_count;
  std::vector<double> x, y;
  if (!UsablePoints(&x, &y)) return Refuse(kFitMemory);
  // Free parameters need three points, given values one.
  if (static_cast<int>(x.size()) < (free_count > 0 ? kFitMinUsable : 1)) return Refuse(kFitMasked);
  const std::wstring unusable = UnusablePointText(page);
  if (!unusable.empty()) return Refuse(unusable);
  if (free_count == 0) return CheckGivenValues(page, x, y);
  FitFreeParameters(page, x, y);
}

bool FitSession::ResizeFitColumns() {
  MathContext* ctx = doc_->Context();
  if (ResizeColumns(fit_, 3, fields.points, ctx)) return true;
  result_text = std::wstring(kFitError) + ctx->message;
  LogLibraryFailure(doc_->Host()->Services().log, kFitError, ctx->message);
  ctx->status = 0;
  *busy_ = 0;
  return false;
}

double FitSession::CurveFrequency(int j) const {
  const int n = fields.points;
  if (j == 0) return fields.from;
  if (j == n - 1) return fields.to;
  const double step = std::log10(fields.to / fields.from) / (n - 1);
  return fields.from * std::pow(10.0, j * step);
}

bool FitSession::FitCurveFinite(const FitModel& model) const {
  if (model.count == 0) return true;
  double p[ML_FIT_MAX_PARAMETERS];
  for (int j = 0; j < fields.points; ++j) {
    const double x = CurveFrequency(j);
    for (int code : {ML_MODEL_CP, ML_MODEL_GW}) {
      std::memcpy(p, model.parameters, sizeof p);
      if (!std::isfinite(ml_fit_function(code, p, x, model.count))) return false;
    }
  }
  return true;
}

void FitSession::ComputeFitCurve() {
  DataColumn* f = fit_[DOC_COL_F];
  DataColumn* cp = fit_[DOC_COL_CP];
  DataColumn* gw = fit_[DOC_COL_GW];
  const int n = fields.points;
  for (int j = 0; j < n; ++j) {
    const double x = CurveFrequency(j);
    f->values[j] = x;
    const bool none = model_->count == 0;
    cp->values[j] = none ? 0.0 : ml_fit_function(ML_MODEL_CP, model_->parameters, x, model_->count);
    gw->values[j] = none ? 0.0 : ml_fit_function(ML_MODEL_GW, model_->parameters, x, model_->count);
    f->status[j] = cp->status[j] = gw->status[j] = ML_POINT_VALID;
  }
  f->empty = cp->empty = gw->empty = 0;
}

bool FitSession::RunEngine(const double* x, const double* y, int n, int* iterations, EngineEnd* end) {
  MathContext* ctx = doc_->Context();
  // Every run starts from the settings, never from what a run before it
  // ended with.
  // The limit goes in; the passes the engine made come out, on a stop at
  // (or before) the limit as after a "Done.", and are the count the text
  // shows.
  int passes = FitIterationLimit(Settings().fit.iterations);
  double lambda = Settings().fit.lambda;
  ctx->status = 0;
  FitState state{};
  const double result = ml_fit_levmarq_state(&state, model_->code, x, y, weights_, n, model_->parameters,
                                             model_->errors, model_->free_flags, model_->count, model_, &passes,
                                             &lambda, ctx);
  // The engine's end, as its kind sorts it: a failure (a value or a step
  // not finite, or an end it does not name), or a refusal before the first
  // pass, fits nothing.
  const FitEndKind kind = ml_fit_end_kind(state.end);
  if (kind == ML_FIT_KIND_FAILURE || kind == ML_FIT_KIND_RUNNING || kind == ML_FIT_KIND_REFUSAL) {
    *end = kind == ML_FIT_KIND_REFUSAL ? EngineEnd::kRefused : EngineEnd::kFailed;
    return false;
  }
  *end = EngineEnd::kConverged;
  double kept = result;
  if (kind == ML_FIT_KIND_PASS_LIMIT) {
    // Stopped at the pass limit: the result it reached, no errors.
    *end = EngineEnd::kPassLimit;
    for (double& e : model_->errors) e = 0.0;
    kept = FitResultAt(model_, x, y, weights_, n);
  } else if (state.errors_known == 0) {
    // Converged, but the curvature matrix gave no standard errors: the
    // parameters and their result stay, the errors are 0.
    *end = EngineEnd::kErrorsUnknown;
  }
  // A result that is not finite is never kept (the engine ends only at
  // finite ones).
  SetResult(model_, kept);
  model_->iterations = passes;
  model_->lambda = lambda;
  *iterations = passes;
  return true;
}

std::wstring FitSession::Advice(const std::vector<int>& unseen, const double* x, int n) const {
  return AdviceAt(*model_, unseen, x, n);
}

std::wstring FitSession::AdviceAt(const FitModel& model, const std::vector<int>& unseen, const double* x,
                                  int n) const {
  // The values Guess gives, for the parameters outside their ranges (CHF
  // is guessed where it lies outside its range, and kept where not).
  FitModel guessed = model;
  for (int32_t& f : guessed.free_flags) f = 1;
  if (!ParameterInRange(ML_PAR_CHF, guessed.parameters[ML_PAR_CHF])) guessed.parameters[ML_PAR_CHF] = 0.0;
  GuessStartValues(data_[DOC_COL_F], data_[DOC_COL_CP], data_[DOC_COL_GW], &guessed);
  // What the spectrum hardly determines is judged where the user fits
  // next: the parameters outside their ranges held at their values.
  FitModel next = model;
  for (const Fix& f : FixesAfterFit(&model, {}, guessed.parameters)) {
    next.parameters[f.parameter] = f.value;
    if (!f.start) next.free_flags[f.parameter] = 0;
  }
  std::vector<int> hardly = HardlyDetermined(&next, x, weights_, n).names;
  for (int k : unseen)
    if (std::find(hardly.begin(), hardly.end(), k) == hardly.end()) hardly.push_back(k);
  return FixLine(FixesAfterFit(&model, hardly, guessed.parameters), doc_->Context());
}

bool FitSession::RunAndCheck(const double* x, const double* y, int n, FitCheck* check, std::wstring* advice) {
  FitModel start = *model_;
  int iterations = 0;
  EngineEnd end = EngineEnd::kConverged;
  advice->clear();
  if (!RunEngine(x, y, n, &iterations, &end)) {
    // A fit that failed names what the spectrum hardly determines; a
    // refusal of the parameters' count or of the points says only why.
    // Where the start's model swamps the measured values at one point, the
    // start is at fault, and the line says which values to change.
    if (end == EngineEnd::kFailed) {
      *advice = StartFaultText(start);
      if (advice->empty()) *advice = Advice(UnseenParameters(&start, x, n), x, n);
    }
    return false;
  }
  const bool too_many = end == EngineEnd::kPassLimit;
  // At the pass limit, a free parameter that never moved is named.
  const std::vector<int> unmoved = too_many ? UnmovedParameters(&start, model_) : std::vector<int>{};
  StorePositiveForms(model_, x, n);
  *check = CheckFitResult(model_, iterations, too_many, doc_->Context(), end != EngineEnd::kErrorsUnknown);
  // A fit that does not end "OK." says what to fix and at which value; so
  // does one that ends "OK." at its pass limit or without its errors, where
  // a free parameter is hardly determined (the model may not depend on it
  // at the points at all).
  if (!check->valid || end != EngineEnd::kConverged) *advice = Advice(unmoved, x, n);
  return true;
}

bool FitSession::UsablePoints(std::vector<double>* x, std::vector<double>* y) const {
  DataColumn* f = data_[DOC_COL_F];
  DataColumn* y_col = data_[graph_ == DOC_GRAPH_CONDUCTANCE ? DOC_COL_GW : DOC_COL_CP];
  try {
    x->reserve(static_cast<size_t>(f->length));
    y->reserve(static_cast<size_t>(f->length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < f->length && i < y_col->length; ++i) {
    if (!Usable(f->status[i]) || !Usable(y_col->status[i])) continue;
    x->push_back(f->values[i]);
    y->push_back(y_col->values[i]);
  }
  return true;
}

std::vector<FitSession::PointSquare> FitSession::PointSquares(const FitModel& model, const double* parameters) const {
  const int y_index = graph_ == DOC_GRAPH_CONDUCTANCE ? DOC_COL_GW : DOC_COL_CP;
  const DataColumn* f = data_[DOC_COL_F];
  const DataColumn* y_col = data_[y_index];
  const int count = std::clamp(model.count, 0, ML_FIT_MAX_PARAMETERS);
  double least[ML_FIT_MAX_PARAMETERS] = {};
  LeastParameters(least);
  std::vector<PointSquare> squares;
  squares.reserve(static_cast<size_t>(std::max(f->length, 0)));
  for (int i = 0; i < f->length && i < y_col->length; ++i) {
    if (!Usable(f->status[i]) || !Usable(y_col->status[i])) continue;
    const double x = f->values[i], y = y_col->values[i];
    PointSquare p{i, 0.0, y * y, y_index, 0.0, y_index, -1};
    double value = 0.0, lowest = 0.0;
    if (!std::isfinite(x)) p.fault = DOC_COL_F;
    else if (!std::isfinite(y)) p.fault = y_index;
    else if (count > 0 && !ModelFiniteAt(model.code, parameters, count, x, &value)) p.fault = DOC_COL_F;
    if (count > 0 && p.fault < 0) {
      double l[ML_FIT_MAX_PARAMETERS];
      std::memcpy(l, least, sizeof l);
      lowest = ml_fit_function(model.code, l, x, count);
    }
    // The larger of the measured value and the model's makes the residual:
    // where it is the model's (G/w = GLF / (2 pi F) at 1e-308 Hz), the
    // frequency is what the fit cannot use.
    p.column = std::fabs(value) > std::fabs(y) ? DOC_COL_F : y_index;
    p.square = (y - value) * (y - value);
    p.least_column = std::fabs(lowest) > std::fabs(y) ? DOC_COL_F : y_index;
    p.least_square = (y - lowest) * (y - lowest);
    if (p.fault < 0 && !std::isfinite(p.square)) p.fault = p.column;
    if (p.fault < 0 && !std::isfinite(p.least_square)) p.fault = p.least_column;
    squares.push_back(p);
  }
  return squares;
}

std::wstring FitSession::UnusablePointText(const FitModel& page) const {
  // The model at the parameters held to their ranges: where even these
  // give no finite value, derivatives or squared residual (a frequency of
  // 1e308 Hz, a CP of -1e308 F), the point is at fault, not the values the
  // user gave.
  double held[ML_FIT_MAX_PARAMETERS] = {};
  for (int k = 0; k < std::clamp(page.count, 0, ML_FIT_MAX_PARAMETERS); ++k)
    held[k] = HeldToRange(k, page.parameters[k]);
  const std::vector<PointSquare> squares = PointSquares(page, held);
  for (const PointSquare& p : squares)
    if (p.fault >= 0) return PointText(p.row, p.fault);
  return OutweighingPointText(squares);
}

int FitSession::Outweighing(const std::vector<PointSquare>& squares, double PointSquare::*which) {
  const size_t n = squares.size();
  if (n < 2) return -1;
  size_t largest = 0;
  for (size_t i = 1; i < n; ++i)
    if (squares[i].*which > squares[largest].*which) largest = i;
  // The measured values' squares count too, so that no point stands alone
  // where the model meets the others exactly.
  double others = 0.0;
  for (size_t i = 0; i < n; ++i)
    if (i != largest) others += std::max(squares[i].*which, squares[i].value_square);
  const double top = squares[largest].*which;
  return top > 0.0 && std::isfinite(top) && top + others == top ? static_cast<int>(largest) : -1;
}

std::wstring FitSession::OutweighingPointText(const std::vector<PointSquare>& squares) const {
  double sum = 0.0;
  size_t largest = 0;
  for (size_t i = 0; i < squares.size(); ++i) {
    sum += squares[i].square;
    if (squares[i].square > squares[largest].square) largest = i;
  }
  if (squares.size() >= 2 && !std::isfinite(sum)) {
    // Each square is finite, their sum is not: some square is above the
    // largest real over the number of points.
    const double share = std::numeric_limits<double>::max() / static_cast<double>(squares.size());
    for (const PointSquare& p : squares)
      if (p.square > share) return PointText(p.row, p.column);
    return PointText(squares[largest].row, squares[largest].column);
  }
  // A point that carries so much of chi-square that all the others are
  // below its rounding, the fit cannot see past; it is named where that is
  // so whatever the start: where its measured value, or the model's least
  // value at its frequency, outweighs all other measured values. Where only
  // the start's model outweighs them (a series resonance of the start on
  // the point), the fit runs, and a failure names the start.
  const int top = Outweighing(squares, &PointSquare::least_square);
  if (top >= 0) return PointText(squares[top].row, squares[top].least_column);
  return {};
}

std::wstring FitSession::StartFaultText(const FitModel& start) const {
  if (Outweighing(PointSquares(start, start.parameters), &PointSquare::square) < 0) return {};
  // A model without its series part has no series resonance: where that
  // takes the swamping away, r and L are what to change (those of them
  // that are free), else any free parameter.
  FitModel parallel = start;
  parallel.parameters[ML_PAR_R] = parallel.parameters[ML_PAR_L] = 0.0;
  const bool series = Outweighing(PointSquares(parallel, parallel.parameters), &PointSquare::square) < 0;
  std::vector<int> named, free_ones;
  for (int k = 0; k < std::clamp(start.count, 0, ML_FIT_MAX_PARAMETERS); ++k) {
    if (start.free_flags[k] == 0) continue;
    free_ones.push_back(k);
    if (!series || k == ML_PAR_R || k == ML_PAR_L) named.push_back(k);
  }
  if (named.empty()) named = free_ones;
  std::wstring text = kStartAtFault;
  for (size_t i = 0; i < named.size(); ++i) {
    if (i > 0) text += i + 1 == named.size() ? L" or " : L", ";
    text += kParameterNames[named[i]];
  }
  return text + L".";
}

std::wstring FitSession::PointText(int point, int column) const {
  wchar_t heading[DOC_HEADING_CHARS] = L"";
  doc_->GetColumnHeading(DOC_SET_DATA, column, heading, DOC_HEADING_CHARS);
  // Rows as the datasheet numbers them, from 1.
  return kFitUnusableRow + std::to_wstring(point + 1) + kFitUnusableHolds + heading + L" = " +
         ValueWords(data_[column]->values[point], doc_->Context()) + kFitUnusableTail;
}

void FitSession::CheckGivenValues(const FitModel& page, const std::vector<double>& x, const std::vector<double>& y) {
  const int n = static_cast<int>(x.size());
  FitModel given = page;
  SetResult(&given, FitResultAt(&given, x.data(), y.data(), weights_, n));
  FitCheck check = CheckFitResult(&given, 0, false, doc_->Context());
  const bool curve = FitCurveFinite(given);
  if (given.result_known == 0 || !curve) {
    // A chi-square or a fit curve that is not a number is said so, with
    // the range check, and is no fit: the document keeps what it had.
    const std::wstring ranges = check.text.substr(check.text.find(L"\r\n") + 2);
    const wchar_t* what = given.result_known == 0 ? kChiSquareUnknown : kFitCurveUnknown;
    check.text = std::wstring(what) + (check.valid ? L"" : L"\r\n" + ranges);
    if (!check.valid) AppendAdvice(&check, AdviceAt(given, {}, x.data(), n));
    result_text = check.text;
    fitted = 0;
    *busy_ = 0;
    return;
  }
  if (!check.valid) AppendAdvice(&check, AdviceAt(given, {}, x.data(), n));
  if (!ResizeFitColumns()) return;
  result_text = check.text;
  // Given values with a chi-square count as a fit.
  *model_ = given;
  result_shown_ = true;
  ComputeFitCurve();
  fitted = 1;
  ReplaceFitCurves();
  KeepFit();
  doc_->SetModifiedFlag(true);
  doc_->UpdateAllViews(nullptr);
  *busy_ = 0;
}

void FitSession::FitFreeParameters(const FitModel& page, const std::vector<double>& x, const std::vector<double>& y) {
  const int n = static_cast<int>(x.size());
  // The engine runs on the document's model: a failure puts back what it
  // held, and the fit columns are resized only after a run that ends.
  const FitModel before = *model_;
  *model_ = page;
  fitted = 0;
  FitCheck check;
  std::wstring advice;
  bool ok = RunAndCheck(x.data(), y.data(), n, &check, &advice);
  if (ok && !check.valid) SecondAttempt(x.data(), y.data(), n, &check, &advice);
  if (!ok) {
    MathContext* ctx = doc_->Context();
    // The result field says what the box says, that the fit failed and
    // then what to fix, and keeps it whole where the box may cut it.
    std::wstring message = ctx->message;
    if (!advice.empty()) message += L"\r\n" + advice;
    result_text = kFitEngineError + message;
    LogLibraryFailure(doc_->Host()->Services().log, kFitEngineError, message.c_str(), kLogIconWarning);
    ctx->status = 0;
    *busy_ = 0;
    // The page shows where the engine stopped; the document keeps its model.
    ShowPage();
    *model_ = before;
    return;
  }
  // What to fix comes last, after what the second attempt did.
  AppendAdvice(&check, advice);
  if (!ResizeFitColumns()) {
    *model_ = before;
    return;
  }
  result_text = check.text;
  Succeed();
}

void FitSession::SecondAttempt(const double* x, const double* y, int n, FitCheck* check, std::wstring* advice) {
  // A second attempt from guessed starting values; it replaces the first
  // run only when it does not end with a higher chi-square, so a press of
  // Fit never leaves a worse fit than its first run reached.
  const FitModel first = *model_;
  GuessStartValues(data_[DOC_COL_F], data_[DOC_COL_CP], data_[DOC_COL_GW], model_);
  SetFromSettings();
  FitCheck second;
  std::wstring second_advice;
  const bool ok = RunAndCheck(x, y, n, &second, &second_advice);
  if (ok && !(model_->result > first.result)) {
    *check = std::move(second);
    *advice = std::move(second_advice);
    return;
  }
  doc_->Context()->status = 0;
  *model_ = first;
  AppendAdvice(check, kSecondAttemptWorse);
}

void FitSession::Succeed() {
  ComputeFitCurve();
  fitted = 1;
  result_shown_ = true;
  ShowPage();
  ReplaceFitCurves();
  if (fields.show_report == 1) PutReportOnGraph(Graph());
  KeepFit();
  doc_->SetModifiedFlag(true);
  doc_->UpdateAllViews(nullptr);
  *busy_ = 0;
}

void FitSession::ReplaceFitCurves() {
  PlotRecord* plots[2] = {doc_->CapacitancePlot(), doc_->ConductancePlot()};
  DataColumn* y[2] = {fit_[DOC_COL_CP], fit_[DOC_COL_GW]};
  for (int g = 0; g < 2; ++g) {
    PlotRecord* p = plots[g];
    p->busy = 0;
    pl_curve_remove(p, kFitCurveSlot);
    p->busy = 0;
    pl_curve_add(p, fit_[DOC_COL_F], y[g]);
    p->busy = 0;
  }
}

int FitSession::FindReport(const PlotRecord* graph) const {
  if (graph == nullptr) return -1;
  for (int i = 0; i < graph->text_count && i < PL_MAX_ITEMS; ++i)
    if (graph->text[i].owner == model_->yid) return i;
  return -1;
}

void FitSession::PutReportOnGraph(PlotRecord* graph) {
  if (graph == nullptr || graph->text_count >= kFitMaxTexts) return;
  const std::wstring text = GraphReportText(model_, doc_->Context());
  const int existing = FindReport(graph);
  if (existing >= 0) {
    PlotText& t = graph->text[existing];
    ml_copy_text(t.text, text.c_str(), PL_TEXT_CHARS);
    t.length = static_cast<int32_t>(std::wcslen(t.text));
    return;
  }
  if (graph->client_width < kReportMinClient || graph->client_height < kReportMinClient) return;
  PlotText& t = graph->text[graph->text_count];
  ml_copy_text(t.text, text.c_str(), PL_TEXT_CHARS);
  t.length = static_cast<int32_t>(std::wcslen(t.text));
  // The report takes the colour of the fit curve it describes.
  const int colour_slot = graph->curve_count > kFitCurveSlot ? kFitCurveSlot : 0;
  t.font.color = graph->curve[colour_slot].line.color;
  t.font.orientation = 0;
  if (t.font.handle == nullptr) t.font.handle = pl_font_create(&t.font);
  t.style = static_cast<uint8_t>(t.style & 0xF0);
  t.owner = model_->yid;
  t.selected = 1;
  t.mark = 1;
  t.rect = NewReportRect(graph, t);
  ++graph->text_count;
}

PlotRect FitSession::DrawnFrame(PlotRecord* graph) const {
  PlotRect f = graph->frame_rect;
  if (legend_dc_ == nullptr) return f;
  graph->dc = legend_dc_;
  pl_frame_fit(graph, &f);
  graph->dc = nullptr;
  return f;
}

bool FitSession::LayOutLegends(PlotRecord* graph) {
  if (legend_dc_ == nullptr) return false;
  // The check the drawing starts with (it gives each curve, the new fit
  // curve too, its legend text and font), then the legends as drawn.
  graph->dc = legend_dc_;
  graph->busy = 0;
  pl_check(graph, 0);
  const bool checked = graph->busy == 0;
  if (checked) pl_layout_legends(graph);
  graph->dc = nullptr;
  graph->busy = 0;
  return checked;
}

PlotRect FitSession::NewReportRect(PlotRecord* graph, const PlotText& report) {
  const double H = graph->client_height;
  PlotRect r;
  if (LayOutLegends(graph)) {
    const PlotHitRect& box = graph->hit_legend_box;
    const int n = std::clamp(graph->curve_count, 0, PL_MAX_CURVES);
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
      if (graph->hit_legend[i].bottom > graph->hit_legend[i].top) first = i;
    if (first >= 0 && box.bottom > box.top) {
      // Below the whole legend box, left-aligned with the legends as drawn
      // (further right than their rectangles where the frame made room for
      // its labels).
      const double x1 = pl_pixel_fraction(graph->hit_legend[first].left - PL_LEGEND_HIT_INSET, graph->client_width);
      r = ClearReportRect(graph, report, x1, box.bottom / H + kReportOffset, &box);
    } else {
      const PlotRect f = DrawnFrame(graph);
      r = ClearReportRect(graph, report, f.x1 + kReportOffset, f.y1 + kReportOffset, nullptr);
    }
  } else if (graph->curve_count > 0) {
    // Nothing to measure the legends with: under the last curve's legend
    // as it was last laid out.
    const PlotRect& legend = graph->curve[graph->curve_count - 1].legend_rect;
    r.x1 = legend.x1;
    r.y1 = legend.y2 + kReportOffset;
  } else {
    r.x1 = graph->frame_rect.x1 + kReportOffset;
    r.y1 = graph->frame_rect.y1 + kReportOffset;
  }
  r.x2 = r.x1 + kReportSize;
  r.y2 = r.y1 + kReportSize;
  return r;
}

PlotRect FitSession::ClearReportRect(PlotRecord* graph, const PlotText& report, double x1, double y1,
                                     const PlotHitRect* legend_box) {
  const double W = graph->client_width, H = graph->client_height;
  const PlotRect f = DrawnFrame(graph);
  // The report's extent where it would stand, measured by drawing a copy of
  // it on the measuring context.
  auto extent_at = [&](double x, double y, PlotHitRect* extent) {
    PlotText probe = report;
    probe.rect = PlotRect{x, y, x + kReportSize, y + kReportSize};
    *extent = PlotHitRect{};
    graph->dc = legend_dc_;
    pl_draw_text(graph, &probe, extent);
    graph->dc = nullptr;
    return extent->right > extent->left;
  };
  // The start of each curve: the first tenth of the points it draws (at
  // least its first point), where a spectrum begins at the low frequencies.
  std::vector<std::pair<int32_t, int32_t>> starts;
  const int n = std::clamp(graph->curve_count, 0, PL_MAX_CURVES);
  graph->dc = legend_dc_;  // the curves as drawn in the frame the fonts leave
  for (int i = 0; i < n; ++i) {
    std::vector<std::pair<int32_t, int32_t>> drawn;
    pl_curve_pixels(
        graph, i,
        [](void* context, int32_t x, int32_t y) {
          static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->emplace_back(x, y);
          return true;
        },
        &drawn);
    const size_t count = (drawn.size() + 9) / 10;
    starts.insert(starts.end(), drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(count));
  }
  graph->dc = nullptr;
  // Clear where no curve starts under the report, its selection marks and
  // a marker's reach around it, and the report keeps off the legend box.
  auto clear = [&](const PlotHitRect& e) {
    for (const auto& [x, y] : starts)
      if (x >= e.left - kReportClearance && x < e.right + kReportClearance && y >= e.top - kReportClearance &&
          y < e.bottom + kReportClearance)
        return false;
    return legend_box == nullptr || e.left >= legend_box->right || legend_box->left >= e.right ||
           e.top >= legend_box->bottom || legend_box->top >= e.bottom;
  };
  PlotRect r;
  r.x1 = x1;
  r.y1 = y1;
  PlotHitRect first{};
  if (!extent_at(x1, y1, &first) || clear(first)) return r;
  // Else the frame's top-right corner, where a capacitance spectrum has
  // fallen, then its bottom-right corner; the first spot that is clear.
  const double width = (first.right - first.left) / W, height = (first.bottom - first.top) / H;
  const double right_x1 = f.x2 - kReportOffset - width;
  const double spots[2] = {f.y1 + kReportOffset, f.y2 - kReportOffset - height};
  if (right_x1 <= f.x1) return r;
  for (const double spot_y1 : spots) {
    PlotHitRect e{};
    if (spot_y1 > f.y1 && extent_at(right_x1, spot_y1, &e) && clear(e)) {
      r.x1 = right_x1;
      r.y1 = spot_y1;
      return r;
    }
  }
  return r;
}

void FitSession::KeepFit() {
  MathContext* ctx = doc_->Context();
  if (kept_ == nullptr) {
    kept_ = std::make_unique<DocumentData>();
    std::memset(static_cast<void*>(kept_.get()), 0, sizeof(DocumentData));
  }
  has_kept_ = CopyDocumentData(kept_.get(), doc_->Data(), ctx) == 1;
  ctx->status = 0;
}

void FitSession::Guess() {
  if (*busy_ == 1) return;
  *busy_ = 1;
  double before[ML_FIT_MAX_PARAMETERS];
  std::memcpy(before, model_->parameters, sizeof before);
  ReadPage();
  GuessStartValues(data_[DOC_COL_F], data_[DOC_COL_CP], data_[DOC_COL_GW], model_);
  SetFromSettings();
  // Kept with OK, the guessed values have no chi-square: the one of the
  // fit before belongs to other values.
  if (std::memcmp(before, model_->parameters, sizeof before) != 0) {
    ForgetModelResult(model_);
    result_text = std::wstring(L"Chi\u00B2 = ") + kChiSquareNotKnown;
    result_shown_ = false;
  }
  ShowPage();
  *busy_ = 0;
}

void FitSession::Reset() { SetFromSettings(); }

void FitSession::RefreshResultText() {
  if (!result_shown_ || model_->result_known != 0) return;
  result_text = std::wstring(L"Chi\u00B2 = ") + kChiSquareNotKnown;
  result_shown_ = false;
}

void FitSession::OnClose() {
  if (*busy_ == 1) AskYesNo(doc_->Host()->Services().prompter, kFitStopQuestion);
}

void FitSession::NoteGraphsBefore() {
  if (doc_ == nullptr || model_ == nullptr) return;
  const PlotRecord* plots[2] = {doc_->CapacitancePlot(), doc_->ConductancePlot()};
  for (int g = 0; g < 2; ++g) had_fit_curve_[g] = plots[g] != nullptr && plots[g]->curve_count > kFitCurveSlot;
  report_before_index_ = FindReport(Graph());
  if (report_before_index_ >= 0) report_before_ = Graph()->text[report_before_index_].text;
}

void FitSession::UndoGraphChanges() {
  PlotRecord* plots[2] = {doc_->CapacitancePlot(), doc_->ConductancePlot()};
  for (int g = 0; g < 2; ++g) {
    PlotRecord* p = plots[g];
    if (p == nullptr || had_fit_curve_[g] || p->curve_count <= kFitCurveSlot) continue;
    p->busy = 0;
    pl_curve_remove(p, kFitCurveSlot);
    p->busy = 0;
  }
  PlotRecord* graph = Graph();
  const int now = FindReport(graph);
  if (now < 0) return;
  PlotText& t = graph->text[now];
  if (report_before_index_ >= 0) {
    ml_copy_text(t.text, report_before_.c_str(), PL_TEXT_CHARS);
    t.length = static_cast<int32_t>(std::wcslen(t.text));
    return;
  }
  // The report this session made goes; the texts after it move down.
  pl_text_remove(graph, now);
}

bool FitSession::Finish() {
  if (fitted == 1) return true;
  if (has_kept_) {
    // A later Fit failed: the document goes back to the last successful one.
    MathContext* ctx = doc_->Context();
    CopyDocumentData(doc_->Data(), kept_.get(), ctx);
    ctx->status = 0;
    doc_->UpdateAllViews(nullptr);
    return true;
  }
  UndoGraphChanges();
  return false;
}

}  // namespace velamor::fitting
