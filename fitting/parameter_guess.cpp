// The four guesses of the graph context menu.
#include "fitting/parameter_guess.h"

#include <cmath>

#include "fitting/fit_session.h"
#include "shell/document_model.h"

namespace velamor::fitting {

namespace {

// 2π and 4π², used by the frequency guesses below.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPiSquared = 39.47841760435743;
// Open bounds for a CHF value taken from a click; values at or outside them are refused.
constexpr double kMinChf = 1e-13;
constexpr double kMaxChf = 0.001;

// Only the low four status bits are compared, so the upper bits never affect validity.
bool Valid(uint8_t status) { return (status & 0x0F) == ML_POINT_VALID; }

// The first and last valid values of a column; false when it has none.
bool FirstAndLast(const DataColumn* c, double* first, double* last) {
  if (c == nullptr || c->values == nullptr || c->status == nullptr) return false;
  // `a` ends at the first valid index and `b` at the last; with one valid point both are the same.
  int a = -1, b = -1;
  for (int i = 0; i < c->length; ++i) {
    if (!Valid(c->status[i])) continue;
    if (a < 0) a = i;
    b = i;
  }
  if (a < 0) return false;
  *first = c->values[a];
  *last = c->values[b];
  return true;
}

bool InsideData(const DataColumn* F, double f) {
  double first = 0.0, last = 0.0;
  if (!FirstAndLast(F, &first, &last)) return false;
  // The frequency must lie strictly between the end values, in ascending or descending order. A
  // click on an end value, or a column with a single valid point, never counts.
  return (f > first && f < last) || (f < first && f > last);
}

bool SetIfFinite(double* target, double value) {
  if (!std::isfinite(value)) return false;
  *target = value;
  return true;
}

bool ApplyGuess(PointGuess guess, int graph, double f, double y, const DataColumn* F, const DataColumn* CP,
                const PlotRecord* plot, FitModel* model) {
  double* p = model->parameters;
  switch (guess) {
    case PointGuess::L: {
      const double chf = p[ML_PAR_CHF];
      // Written as !(x > 0) so that NaN is refused as well. L comes from resonance, 1/(4π² f²
      // CHF): f = 1000 and CHF = 1e-9 give L ≈ 25.3.
      if (!InsideData(F, f) || !(chf > 0.0) || !(f > 0.0)) return false;
      return SetIfFinite(&p[ML_PAR_L], 1.0 / (kFourPiSquared * f * f * chf));
    }
    case PointGuess::Tau2:
    case PointGuess::Tau1: {
      if (!InsideData(F, f) || !(f > 0.0)) return false;
      // τ = 1/(2πf), so f = 1000 gives about 1.59e-4.
      return SetIfFinite(&p[guess == PointGuess::Tau1 ? ML_PAR_TAU1 : ML_PAR_TAU2], 1.0 / (kTwoPi * f));
    }
    case PointGuess::CHF: {
      if (graph != DOC_GRAPH_CAPACITANCE || plot == nullptr) return false;
      const PlotAxis& left = plot->axis[PL_AXIS_LEFT];
      // y must lie inside the left axis range and inside the CHF bounds, both exclusively.
      if (!(y > left.minimum && y < left.maximum) || !(y > kMinChf && y < kMaxChf)) return false;
      double first_cp = 0.0, last_cp = 0.0;
      if (!FirstAndLast(CP, &first_cp, &last_cp)) return false;
      // Only the first valid CP value is used. First CP 5e-9 with y = 1e-9 gives C1 = C2 = 2e-9.
      const double c = (first_cp - y) * 0.5;
      if (!std::isfinite(c)) return false;
      p[ML_PAR_CHF] = y;
      p[ML_PAR_C1] = c;
      p[ML_PAR_C2] = c;
      return true;
    }
  }
  // Reached only for a value outside the enumerators.
  return false;
}

}  // namespace

bool ApplyPointGuess(PointGuess guess, int graph, double f, double y, const DataColumn* F, const DataColumn* CP,
                     const PlotRecord* plot, FitModel* model) {
  // A null model returns false before anything is touched.
  if (model == nullptr || !ApplyGuess(guess, graph, f, y, F, CP, plot, model)) return false;
  // The guessed value has no chi-square of a fit.
  ForgetModelResult(model);
  return true;
}

}  // namespace velamor::fitting
