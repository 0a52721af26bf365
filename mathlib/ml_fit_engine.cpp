// The Levenberg-Marquardt engine: weighted least squares over the models of
// ml_fit_models.cpp with free and fixed parameters, end tests on the
// reduction of chi-square, the step and the gradient, and standard errors
// from the inverse curvature matrix.
//
// While a damped fit runs, each free parameter is normalised by the largest
// diagonal element of the curvature matrix seen so far in the fit, not by the
// current one: a parameter whose influence fades as it grows (a relaxation
// branch that drifts towards a bare conductance) would otherwise be damped
// less and less and run off to overflow. The lambda-0 step, the finish and
// the standard errors normalise by the current diagonal.
//
// The fit ends "Done." only at a minimum, by tests that hold whatever the
// damping and the scale of the data (see "The end tests" below): an exact
// fit, a gradient orthogonal to the residuals, a step within the tolerance
// of the parameters' scaled size, or a small reduction of chi-square that
// the linearised model also predicts to be small, counted only where the
// damping does not hold the step back. A fit that stops anywhere else ends
// "Too many iterations.": at its pass limit, or where no trial lowers
// chi-square up to the damping's limit. A converged fit whose curvature
// matrix cannot give standard errors still ends "Done." (errors_known 0).
//
// An accepted first trial under heavy damping is followed by trials at a
// tenth of its damping for as long as each lowers chi-square further, the
// best one kept: a fit from a large lambda (the program's default 10) then
// no longer creeps along the gradient for several passes. And where an
// accepted trial gains clearly less than the nearly undamped step predicts,
// that step is tried too: in a flat valley of a spectrum that hardly
// determines some parameter, the damping otherwise holds every step back.
// Where that step fails as well, the valley's floor curves away from every
// straight step, and the damped step with its second-order term, which
// follows the floor, is tried (see "Steps along a curved valley").
//
// Where the damping is light, the first trial of each pass is evaluated with
// the derivatives, so that an accepted trial hands its coefficients to the
// next pass (and to the finish) instead of the model being evaluated twice at
// the same parameters. The admittance model is evaluated over blocks of
// points, with only the free parameters' derivatives. Both leave every
// number as it was: the same sums in the same order over the same model
// values.
//
// All working storage is the fixed-size FitState and the stack; nothing is
// allocated while a fit runs.
#include <cmath>
#include <cwchar>
#include <utility>

#include "mathlib/mathlib.h"
#include "mathlib/ml_admittance.h"

namespace {

constexpr wchar_t kTag[] = L"   [ml_fit_levmarq]";
constexpr double kMinTolerance = 2.220446049250313e-15;
constexpr double kLambdaLow = 1e-12;
constexpr double kLambdaHigh = 1e12;
// Above this damping a step is much shorter than the undamped Gauss-Newton
// step of the normalised matrix (whose diagonal is at most 1, and 1
// wherever the curvature is at its largest so far): the damping is heavy,
// and an accepted trial is followed by trials at lower damping. Chosen by
// measurement over the benchmark's set of admittance fits.
constexpr double kLambdaFull = 1e-3;
// The most passes a fit makes, whatever limit it is given: the fitting
// options' own maximum. With it every loop of the engine is bounded: the
// trial loop ends once a finite damping value passes kLambdaHigh.
constexpr int kMaxPasses = 2048;

inline double alpha_at(const FitState* s, int i, int j) {
  return i >= j ? s->alpha[i][j] : s->alpha[j][i];
}

// Appends the trace tag while tracing is on.
void append_tag(MathContext* ctx) {
  if (ml_trace != 1) return;
  size_t n = std::wcslen(ctx->message);
  for (const wchar_t* p = kTag; *p && n < 255; ++p) ctx->message[n++] = *p;
  ctx->message[n] = L'\0';
}

void clear_errors(double* errors, int np) {
  if (errors == nullptr) return;
  for (int i = 0; i < np; ++i) errors[i] = 0.0;
}

double fail(MathContext* ctx, const wchar_t* text) {
  ml_fail(ctx, text, kTag, ml_trace);
  return 1.0;
}

// The progress text after a pass: the pass count plus one and the current
// chi-square (after the finish, the fit result).
void progress(MathContext* ctx, const FitState* s, double value) {
  if (!ctx->pump) return;
  ctx->progress = 100;
  wchar_t number[32];
  if (ml_format_one(number, 32, L"%4.4e", value) < 0) number[0] = L'\0';
  ml_number_tidy(number);
  wchar_t text[256];
  std::swprintf(text, 256, L"Fit: Iteration = %d ; Chi\u00B2 = %ls", s->passes + 1, number);
  ml_message(ctx, text);
  append_tag(ctx);
  if (ctx->echo) {
    ml_print(ctx->message);
    ml_print(L"\n");
  }
}

// Builds the normalised matrix with the state's lambda on its diagonal and
// inverts it in place; root receives the square root of each parameter's
// normalisation. Each parameter is normalised by the larger of its diagonal
// element and its scale; a diagonal at its scale gives exactly 1 + lambda.
int normalise_and_invert(FitState* s, double root[8]) {
  const int m = s->m;
  double diagonal[8];
  for (int i = 0; i < m; ++i) {
    const double a = s->alpha[i][i];
    if (!(a > 0.0)) return -5;
    const double norm = s->scale[i] > a ? s->scale[i] : a;
    root[i] = std::sqrt(norm);
    diagonal[i] = norm == a ? 1.0 : a / norm;
  }
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      s->matrix[i][j] =
          i == j ? diagonal[i] + s->lambda : alpha_at(s, i, j) / (root[i] * root[j]);
    }
  }
  return ml_gauss_jordan(s);
}

// The end of a fit at its final parameters: curvature matrix (unless the
// state already holds it for these parameters), its undamped normalised
// inverse, the fit result and the standard errors. Returns the fit result
// (the root of the reduced chi-square) with ok set; when the matrix cannot be
// inverted or a diagonal is not positive, ok stays false, the errors are 0
// and the fit result is returned all the same.
double finish(FitState* s, int code, const double* x, const double* y, const double* w, int n,
              double* parameters, double* errors, int np, bool coefficients_current, bool* ok) {
  s->lambda = 0.0;
  for (double& v : s->scale) v = 0.0;  // the errors take the plain diagonal
  *ok = false;
  if (!coefficients_current) ml_fit_coef(s, code, x, y, w, n, parameters, s->derivatives, np);
  double root[8];
  const double result = std::sqrt(s->chisq / (s->points - s->m));
  clear_errors(errors, np);
  if (normalise_and_invert(s, root) < 0) return result;
  for (int k = 0; k < s->m; ++k) {
    const double a = s->alpha[k][k];
    const double inv = s->matrix[k][k];
    if (!(a > 0.0) || !(inv > 0.0)) {
      clear_errors(errors, np);
      return result;
    }
    if (errors != nullptr) errors[s->index[k]] = result * std::sqrt(inv) / std::sqrt(a);
  }
  *ok = true;
  s->errors_known = 1;
  return result;
}

// The points are taken in blocks: the usable points of a block (weight above
// 0) are gathered, the model is evaluated for all of them, and then the
// block is accumulated. No call interrupts the accumulation, so its sums stay
// in registers, and the admittance model runs over the block's points as
// plain loops over arrays, which the compiler turns into vector arithmetic.
// Each sum still takes its points in order, one at a time, exactly as a
// plain loop would, and each value and derivative is the number the model
// of ml_fit_models.cpp gives for that point.
constexpr int kBlock = 16;

struct Block {
  int count;
  double x[kBlock], y[kBlock], w[kBlock];
  double f[kBlock];          // model values
  double d[8][kBlock];       // derivative of each free parameter
};

// Gathers the next usable points from i on; returns the index after them.
int gather(Block& b, const double* x, const double* y, const double* weights, int n, int i) {
  b.count = 0;
  for (; i < n && b.count < kBlock; ++i) {
    const double wt = weights[i];
    if (!(wt > 0.0)) continue;
    b.x[b.count] = x[i];
    b.y[b.count] = y[i];
    b.w[b.count] = wt;
    ++b.count;
  }
  return i;
}

// The circuit quantities of a block's points, one array per quantity.
struct CircuitBlock {
  double w[kBlock], w2[kBlock], d1[kBlock], d2[kBlock], C[kBlock], G[kBlock], R[kBlock],
      I[kBlock], D[kBlock];
  ml_admittance::Circuit at(int b) const {
    return {w[b], w2[b], d1[b], d2[b], C[b], G[b], R[b], I[b], D[b]};
  }
};

// The loops below take the model and the parameter as template arguments,
// so that each is one straight run of arithmetic over the block's arrays.
template <bool GW, bool KEEP>
void admittance_values(Block& b, const double* p, CircuitBlock* cb) {
  const int count = b.count;
  for (int k = 0; k < count; ++k) {
    const ml_admittance::Circuit c = ml_admittance::circuit(p, b.x[k]);
    b.f[k] = ml_admittance::value(c, p, GW);
    if (KEEP) {
      cb->w[k] = c.w;
      cb->w2[k] = c.w2;
      cb->d1[k] = c.d1;
      cb->d2[k] = c.d2;
      cb->C[k] = c.C;
      cb->G[k] = c.G;
      cb->R[k] = c.R;
      cb->I[k] = c.I;
      cb->D[k] = c.D;
    }
  }
}

// The derivative of parameter PAR at every point of the block into out.
template <bool GW, int PAR>
void admittance_derivative(const Block& b, const CircuitBlock& cb, const double* p, double* out) {
  const int count = b.count;
  for (int k = 0; k < count; ++k) {
    const ml_admittance::Circuit c = cb.at(k);
    if (PAR == ML_PAR_R) {
      out[k] = ml_admittance::d_r(c, p, GW, b.f[k]);
    } else if (PAR == ML_PAR_L) {
      out[k] = ml_admittance::d_L(c, p, GW, b.f[k]);
    } else {
      double dC[8], dG[8];
      ml_admittance::partials(c, p, dC, dG);
      out[k] = ml_admittance::d_branch(c, p, GW, b.f[k], dC[PAR], dG[PAR]);
    }
  }
}

template <bool GW>
void admittance_block(Block& b, const double* p, const int* index, int m, bool derivatives) {
  if (!derivatives) {
    admittance_values<GW, false>(b, p, nullptr);
    return;
  }
  CircuitBlock cb;
  admittance_values<GW, true>(b, p, &cb);
  for (int j = 0; j < m; ++j) {
    double* out = b.d[j];
    switch (index[j]) {
      case ML_PAR_R: admittance_derivative<GW, ML_PAR_R>(b, cb, p, out); break;
      case ML_PAR_L: admittance_derivative<GW, ML_PAR_L>(b, cb, p, out); break;
      case ML_PAR_GLF: admittance_derivative<GW, ML_PAR_GLF>(b, cb, p, out); break;
      case ML_PAR_CHF: admittance_derivative<GW, ML_PAR_CHF>(b, cb, p, out); break;
      case ML_PAR_C1: admittance_derivative<GW, ML_PAR_C1>(b, cb, p, out); break;
      case ML_PAR_TAU1: admittance_derivative<GW, ML_PAR_TAU1>(b, cb, p, out); break;
      case ML_PAR_C2: admittance_derivative<GW, ML_PAR_C2>(b, cb, p, out); break;
      default: admittance_derivative<GW, ML_PAR_TAU2>(b, cb, p, out); break;
    }
  }
}

// Model values (and, with derivatives, the derivatives of the m free
// parameters) at the block's points. Other models go point by point through
// the library's model, with the derivatives of all parameters into scratch
// (which may keep a previous point's entries where a model leaves some
// unwritten, as a plain loop would).
void evaluate_block(Block& b, int code, double* p, int np, const int* index, int m,
                    bool derivatives, double* scratch) {
  if (code == ML_MODEL_CP) return admittance_block<false>(b, p, index, m, derivatives);
  if (code == ML_MODEL_GW) return admittance_block<true>(b, p, index, m, derivatives);
  for (int k = 0; k < b.count; ++k) {
    b.f[k] = ml_fit_evaluate(code, p, derivatives ? scratch : nullptr, np, b.x[k]);
    if (derivatives)
      for (int j = 0; j < m; ++j) b.d[j][k] = scratch[index[j]];
  }
}

// Chi-square, beta and alpha (lower triangle) over the m free parameters.
struct Sums {
  double chisq;
  double beta[8];
  double alpha[8][8];
};

// The point loop of the coefficients for M free parameters; returns the
// number of model evaluations.
template <int M>
int64_t coef_points(const int* index, int code, const double* x, const double* y,
                    const double* weights, int n, double* parameters, double* scratch, int np,
                    Sums* out) {
  double chisq = 0.0;
  double beta[M > 0 ? M : 1] = {};
  double alpha[M > 0 ? M : 1][M > 0 ? M : 1] = {};
  Block blk;
  int64_t evaluations = 0;
  int i = 0;
  while (i < n) {
    i = gather(blk, x, y, weights, n, i);
    evaluate_block(blk, code, parameters, np, index, M, true, scratch);
    evaluations += blk.count;
    for (int b = 0; b < blk.count; ++b) {
      const double wt = blk.w[b], dy = blk.y[b] - blk.f[b];
      chisq += wt * dy * dy;
      for (int j = 0; j < M; ++j) {
        const double wd = wt * blk.d[j][b];
        beta[j] += wd * dy;
        for (int k = 0; k <= j; ++k) alpha[j][k] += wd * blk.d[k][b];
      }
    }
  }
  out->chisq = chisq;
  for (int j = 0; j < 8; ++j) {
    out->beta[j] = j < M ? beta[j] : 0.0;
    for (int k = 0; k < 8; ++k) out->alpha[j][k] = j < M && k <= j ? alpha[j][k] : 0.0;
  }
  return evaluations;
}

using CoefPoints = int64_t (*)(const int*, int, const double*, const double*, const double*, int,
                               double*, double*, int, Sums*);
const CoefPoints kCoefPoints[9] = {coef_points<0>, coef_points<1>, coef_points<2>,
                                   coef_points<3>, coef_points<4>, coef_points<5>,
                                   coef_points<6>, coef_points<7>, coef_points<8>};

// Chi-square, beta and alpha at the parameters into out; returns the number
// of model evaluations.
int64_t coefficients(const FitState* s, int code, const double* x, const double* y,
                     const double* weights, int n, double* parameters, double* scratch, int np,
                     Sums* out) {
  const int m = s->m < 0 ? 0 : (s->m > 8 ? 8 : s->m);
  int index[8];
  for (int j = 0; j < m; ++j) index[j] = s->index[j];
  for (int k = 0; k < 8; ++k) scratch[k] = 0.0;
  return kCoefPoints[m](index, code, x, y, weights, n, parameters, scratch, np, out);
}

void store(FitState* s, const Sums& sums) {
  s->chisq = sums.chisq;
  for (int j = 0; j < 8; ++j) {
    s->beta[j] = sums.beta[j];
    for (int k = 0; k < 8; ++k) s->alpha[j][k] = sums.alpha[j][k];
  }
}

// Chi-square at the parameters from the model values alone.
double chi_square(int code, const double* x, const double* y, const double* weights, int n,
                  double* parameters, int np, int64_t* evaluations) {
  double chisq = 0.0;
  Block blk;
  int i = 0;
  while (i < n) {
    i = gather(blk, x, y, weights, n, i);
    evaluate_block(blk, code, parameters, np, nullptr, 0, false, nullptr);
    *evaluations += blk.count;
    for (int b = 0; b < blk.count; ++b) {
      const double dy = blk.y[b] - blk.f[b];
      chisq += blk.w[b] * dy * dy;
    }
  }
  return chisq;
}

// Raises each free parameter's scale to its diagonal element of alpha when
// that is the largest seen so far in this fit.
void raise_scales(FitState* s) {
  for (int k = 0; k < s->m; ++k) {
    if (s->alpha[k][k] > s->scale[k]) s->scale[k] = s->alpha[k][k];
  }
}

// ---- The end tests ---------------------------------------------------------
//
// The fit ends "Done." only where one of these holds at the current
// parameters, whatever the damping and the scale of the data:
//   - chi-square at the rounding floor of the data (an exact fit);
//   - the gradient orthogonal to the residuals: no free parameter's
//     derivative has a cosine with the residuals above the tolerance;
//   - the nearly undamped step (the Gauss-Newton step of the normalised
//     matrix, damped only by kLambdaProbe) moves the parameters by no more
//     than the tolerance relative to their scaled size;
//   - a trial lowers chi-square by a share of at most the tolerance, and
//     the nearly undamped step also predicts at most that share.
// The predictions and the step come from the linearised model and cost no
// evaluation of the model.

// The damping of the nearly undamped step: about the rounding of the
// normalised matrix's entries (sums over the points of products of
// derivatives, each to about 1e-16 of the largest), so the step resolves
// every direction of parameter space that the matrix itself resolves.
constexpr double kLambdaProbe = 1e-14;
// A chi-square below this share of the weighted sum of the squared data
// is the rounding floor of a model's values: the fit is exact.
constexpr double kRoundingShare = 1e-16;

// The weighted sum of the squared data, times kRoundingShare.
double rounding_floor(const double* y, const double* weights, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    if (weights[i] > 0.0) sum += weights[i] * y[i] * y[i];
  return kRoundingShare * sum;
}

// The square roots of each free parameter's normalisation, as the trials
// normalise; false when a diagonal element is not positive.
bool normalisation_roots(const FitState* s, double root[8]) {
  for (int i = 0; i < s->m; ++i) {
    const double a = s->alpha[i][i];
    if (!(a > 0.0)) return false;
    root[i] = std::sqrt(s->scale[i] > a ? s->scale[i] : a);
  }
  return true;
}

// Solves (A + damping I) z = b for the normalised matrix A and a right-hand
// side b by elimination with partial pivoting; false when it is singular.
bool solve_damped_for(const FitState* s, const double root[8], double damping, const double b[8],
                      double z[8]) {
  const int m = s->m;
  double a[8][9];
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) a[i][j] = alpha_at(s, i, j) / (root[i] * root[j]) + (i == j ? damping : 0.0);
    a[i][m] = b[i];
  }
  for (int col = 0; col < m; ++col) {
    int pivot = col;
    for (int r = col + 1; r < m; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (!(std::fabs(a[pivot][col]) > 0.0)) return false;
    if (pivot != col)
      for (int k = col; k <= m; ++k) std::swap(a[col][k], a[pivot][k]);
    for (int r = col + 1; r < m; ++r) {
      const double f = a[r][col] / a[col][col];
      for (int k = col; k <= m; ++k) a[r][k] -= f * a[col][k];
    }
  }
  for (int i = m - 1; i >= 0; --i) {
    double v = a[i][m];
    for (int k = i + 1; k < m; ++k) v -= a[i][k] * z[k];
    z[i] = v / a[i][i];
    if (!std::isfinite(z[i])) return false;
  }
  return true;
}

// The damped step of the normalised gradient.
bool solve_damped(const FitState* s, const double root[8], double damping, double z[8]) {
  double b[8] = {};
  for (int i = 0; i < s->m; ++i) b[i] = s->beta[i] / root[i];
  return solve_damped_for(s, root, damping, b, z);
}

// The reduction of chi-square, as a share, that the linearised model
// predicts for the solution z of (A + damping I) z = b: 2 z.b - z.A z,
// which is z.b + damping z.z.
double predicted_share(const FitState* s, const double root[8], double damping, const double z[8]) {
  double zb = 0.0, zz = 0.0;
  for (int i = 0; i < s->m; ++i) {
    zb += z[i] * s->beta[i] / root[i];
    zz += z[i] * z[i];
  }
  const double predicted = zb + damping * zz;
  return s->chisq > 0.0 ? predicted / s->chisq : (predicted > 0.0 ? HUGE_VAL : 0.0);
}

// What the linearised model says of the nearly undamped step from the
// current parameters.
struct Probe {
  bool made = false;   // the step could be made
  double z[8] = {};    // the step, in normalised units (root x change)
  double reduction = HUGE_VAL;  // predicted reduction of chi-square, as a share
  bool small_step = false;      // the step is within the tolerance of the parameters' size
};

Probe probe(const FitState* s, const double* parameters) {
  Probe p;
  double root[8];
  if (!normalisation_roots(s, root) || !solve_damped(s, root, kLambdaProbe, p.z)) return p;
  p.made = true;
  p.reduction = predicted_share(s, root, kLambdaProbe, p.z);
  double zz = 0.0, size = 0.0;
  for (int i = 0; i < s->m; ++i) {
    zz += p.z[i] * p.z[i];
    const double scaled = root[i] * parameters[s->index[i]];
    size += scaled * scaled;
  }
  p.small_step = std::sqrt(zz) <= s->tolerance * std::sqrt(size);
  return p;
}

// The tests that hold at the current parameters before any trial: an exact
// fit, or a gradient orthogonal to the residuals.
bool at_minimum(const FitState* s, double floor) {
  if (!(s->chisq > floor)) return true;
  const double norm = std::sqrt(s->chisq);
  for (int i = 0; i < s->m; ++i) {
    const double a = s->alpha[i][i];
    if (!(a > 0.0)) return false;
    if (!(std::fabs(s->beta[i]) <= s->tolerance * std::sqrt(a) * norm)) return false;
  }
  return true;
}

// What the linearised model says of the trial in the state, a step from
// the current parameters: the reduction of chi-square it predicts (as a
// share; 2 d.beta - d.alpha.d for the step d), and whether the step is
// within the tolerance of the parameters' scaled size.
struct StepTest {
  double predicted = HUGE_VAL;
  bool small = false;
};

StepTest step_test(const FitState* s, const double* parameters) {
  StepTest t;
  double root[8];
  if (!normalisation_roots(s, root) || !(s->chisq > 0.0)) return t;
  double d[8], step = 0.0, size = 0.0, linear = 0.0, quadratic = 0.0;
  for (int i = 0; i < s->m; ++i) {
    const int k = s->index[i];
    d[i] = s->trial[k] - parameters[k];
    step += root[i] * d[i] * root[i] * d[i];
    size += root[i] * parameters[k] * root[i] * parameters[k];
    linear += d[i] * s->beta[i];
  }
  for (int i = 0; i < s->m; ++i)
    for (int j = 0; j < s->m; ++j) quadratic += d[i] * alpha_at(s, i, j) * d[j];
  t.predicted = (2.0 * linear - quadratic) / s->chisq;
  t.small = std::sqrt(step) <= s->tolerance * std::sqrt(size);
  return t;
}

// The trial's actual reduction of chi-square, as a share.
double actual_reduction(const FitState* s) {
  return s->chisq > 0.0 ? (s->chisq - s->chisq_trial) / s->chisq : 0.0;
}

// The end tests on a trial, as the field's reference minimiser makes them:
// its reduction of chi-square is at most the tolerance and so is the
// reduction the linearised model predicts for it (and the actual is not
// more than twice the predicted), or its step is within the tolerance of
// the parameters' size. On an accepted trial they count only where the
// damping does not hold the step back (`limited`): a lower damping was
// tried in the pass and did not lower chi-square as far, or the step
// already gains half of what the nearly undamped step predicts.
// A step with its second-order term (see along_the_valley) passes its
// own prediction: that of its first-order part, the damped step it was
// solved for, which the second-order term only keeps on the valley's floor.
bool small_reduction(const FitState* s, const double* parameters, double tolerance, double predicted = NAN) {
  StepTest t = step_test(s, parameters);
  if (!std::isnan(predicted)) t.predicted = predicted;
  const double actual = actual_reduction(s);
  return t.small || (std::fabs(actual) <= tolerance && t.predicted <= tolerance && actual <= 2.0 * t.predicted);
}

// The trial parameters: a copy of the parameters moved by the damped step
// of the normalised matrix; 0, or -5, -6 or -7 as ml_fit_trial.
int trial_step(FitState* s, const double* parameters, double* trial, int np) {
  const int m = s->m;
  if (m < 0 || m > ML_FIT_MAX_PARAMETERS || np > ML_FIT_MAX_PARAMETERS) return -7;
  double root[8];
  const int rc = normalise_and_invert(s, root);
  if (rc < 0) return rc;

  for (int i = 0; i < np; ++i) trial[i] = parameters[i];
  for (int i = 0; i < m; ++i) {
    double delta = 0.0;
    for (int j = 0; j < m; ++j) {
      if (!(s->alpha[i][i] > 0.0) || !(s->alpha[j][j] > 0.0)) return -7;
      delta += s->matrix[i][j] * s->beta[j] / (root[i] * root[j]);
    }
    trial[s->index[i]] += delta;
  }
  return 0;
}

// Whether a pass's trial number `attempt` (0 first) also makes the
// coefficients at its parameters. A pass's first trial is usually accepted,
// and then its coefficients are the next pass's, which it would otherwise
// evaluate again; a retry after a rejection is less often accepted and takes
// the values alone, which cost about a third. Under heavy damping an
// accepted first trial is usually bettered by one at lower damping (see
// lower_damping), so its coefficients would seldom serve: it takes the
// values alone too.
bool trial_makes_coefficients(int attempt, bool heavy) { return attempt == 0 && !heavy; }

// After an accepted trial under heavy damping: trials at a tenth of the
// damping, down to kLambdaFull, for as long as each lowers chi-square below
// the best so far. The best trial stays in the state's trial with its
// chi-square and its damping. A trial
// that cannot be made at a lower damping (its matrix singular) ends the
// search like one that does not lower chi-square.
void lower_damping(FitState* s, int code, const double* x, const double* y, const double* weights,
                   int n, const double* parameters, int np) {
  double best[ML_FIT_MAX_PARAMETERS];
  for (int i = 0; i < np; ++i) best[i] = s->trial[i];
  double best_chisq = s->chisq_trial;
  while (s->lambda > kLambdaFull) {
    const double damping = s->lambda;
    s->lambda = damping / 10.0;
    if (ml_fit_trial(s, code, x, y, weights, n, parameters, s->trial, np) < 0 ||
        !(s->chisq_trial < best_chisq)) {
      s->lambda = damping;
      break;
    }
    for (int i = 0; i < np; ++i) best[i] = s->trial[i];
    best_chisq = s->chisq_trial;
  }
  for (int i = 0; i < np; ++i) s->trial[i] = best[i];
  s->chisq_trial = best_chisq;
}

// A trial that also makes the coefficients at the trial parameters, into
// next: when the trial is accepted, the next pass needs exactly these and
// does not evaluate the model again. Its chi-square is the same number as a
// trial from the values alone.
int trial_with_coefficients(FitState* s, int code, const double* x, const double* y,
                            const double* weights, int n, const double* parameters, int np,
                            Sums* next) {
  const int rc = trial_step(s, parameters, s->trial, np);
  if (rc < 0) return rc;
  s->derivative_evaluations +=
      coefficients(s, code, x, y, weights, n, s->trial, s->derivatives, np, next);
  s->chisq_trial = next->chisq;
  return 0;
}

// The end of a fit that has not converged: at the pass limit, or where no
// trial lowers chi-square up to the damping's limit away from a minimum.
// The parameters are those of the last accepted step; no errors are known.
double stop_unconverged(MathContext* ctx, double* errors, int np) {
  clear_errors(errors, np);
  ml_message(ctx, L"Too many iterations.");
  append_tag(ctx);
  ctx->status = 0;
  return 1.0;
}

// The parameters moved by the step z in normalised units (root x change):
// true, with them and their chi-square as the state's trial, when they
// lower chi-square below the state's trial.
bool better_step(FitState* s, int code, const double* x, const double* y, const double* weights, int n,
                 const double* parameters, int np, const double root[8], const double z[8]) {
  double trial[ML_FIT_MAX_PARAMETERS];
  for (int i = 0; i < np; ++i) trial[i] = parameters[i];
  for (int k = 0; k < s->m; ++k) trial[s->index[k]] += z[k] / root[k];
  const double chisq = chi_square(code, x, y, weights, n, trial, np, &s->value_evaluations);
  if (!(chisq < s->chisq_trial)) return false;
  for (int i = 0; i < np; ++i) s->trial[i] = trial[i];
  s->chisq_trial = chisq;
  return true;
}

// After an accepted trial whose gain is clearly less than the nearly
// undamped step predicts (the damping holds back a direction the data
// hardly determine): that step is tried too and kept when it lowers
// chi-square further; the damping then stays that low. True when it was
// kept.
bool less_damping(FitState* s, int code, const double* x, const double* y, const double* weights, int n,
                  const double* parameters, int np, const Probe& p) {
  double root[8];
  if (!normalisation_roots(s, root) || !better_step(s, code, x, y, weights, n, parameters, np, root, p.z))
    return false;
  s->lambda = kLambdaProbe;
  return true;
}

// ---- Steps along a curved valley -------------------------------------------
//
// In the valley of a parameter that the spectrum hardly determines, the
// valley floor curves away from the straight damped step: a step long
// enough to move far along the floor leaves it, so the damping holds every
// step to a short chord, and each pass gains a share of a percent or less.
// A step with its second-order term follows the floor: the path
// x + v t + a t^2 / 2, with v the damped step and a the acceleration that
// keeps the model on its linear prediction along v, the solution of
// (alpha + lambda D) a = -J'f_vv for the model's second derivative f_vv
// along v (J the model's derivatives, D the damping's normalisation). f_vv
// comes from the model's values a share kCurvatureStep of the way along v,
// against its values and derivatives at the parameters. The acceleration
// is trusted while twice its length is at most kAccelerationShare of the
// step's, in normalised units: beyond that the terms of higher order, which
// the path leaves out, are no longer small.
constexpr double kCurvatureStep = 0.1;
constexpr double kAccelerationShare = 0.75;

// J'f_vv over the usable points for the step v of the free parameters;
// false when it is not finite.
bool curvature_gradient(FitState* s, int code, const double* x, const double* y, const double* weights,
                        int n, const double* parameters, int np, const double v[8], double g[8]) {
  const int m = s->m;
  double at[ML_FIT_MAX_PARAMETERS], along[ML_FIT_MAX_PARAMETERS];
  for (int i = 0; i < np; ++i) at[i] = along[i] = parameters[i];
  for (int k = 0; k < m; ++k) along[s->index[k]] += kCurvatureStep * v[k];
  for (int j = 0; j < m; ++j) g[j] = 0.0;
  double scratch[8] = {};
  Block here, there;
  int i = 0;
  while (i < n) {
    const int next = gather(here, x, y, weights, n, i);
    gather(there, x, y, weights, n, i);
    i = next;
    evaluate_block(here, code, at, np, s->index, m, true, scratch);
    evaluate_block(there, code, along, np, nullptr, 0, false, nullptr);
    s->derivative_evaluations += here.count;
    s->value_evaluations += there.count;
    for (int b = 0; b < here.count; ++b) {
      double jv = 0.0;
      for (int k = 0; k < m; ++k) jv += here.d[k][b] * v[k];
      const double fvv = (2.0 / kCurvatureStep) * ((there.f[b] - here.f[b]) / kCurvatureStep - jv);
      for (int j = 0; j < m; ++j) g[j] += here.w[b] * here.d[j][b] * fvv;
    }
  }
  for (int j = 0; j < m; ++j)
    if (!std::isfinite(g[j])) return false;
  return true;
}

// The damped step at `damping` with its second-order term, tried from the
// parameters: true, with the trial and its chi-square in the state, when it
// lowers chi-square below the state's trial; `predicted` then receives the
// reduction of chi-square that the linearised model predicts for the
// damped step, as a share.
bool accelerated_trial(FitState* s, int code, const double* x, const double* y, const double* weights, int n,
                       const double* parameters, int np, double damping, double* predicted) {
  const int m = s->m;
  double root[8] = {}, zv[8] = {}, za[8] = {}, v[8] = {}, g[8] = {}, b[8] = {};
  if (!normalisation_roots(s, root) || !solve_damped(s, root, damping, zv)) return false;
  for (int k = 0; k < m; ++k) v[k] = zv[k] / root[k];
  if (!curvature_gradient(s, code, x, y, weights, n, parameters, np, v, g)) return false;
  for (int k = 0; k < m; ++k) b[k] = -g[k] / root[k];
  if (!solve_damped_for(s, root, damping, b, za)) return false;
  double vv = 0.0, aa = 0.0;
  for (int k = 0; k < m; ++k) {
    vv += zv[k] * zv[k];
    aa += za[k] * za[k];
  }
  if (!(2.0 * std::sqrt(aa) <= kAccelerationShare * std::sqrt(vv))) return false;
  double path[8] = {};
  for (int k = 0; k < m; ++k) path[k] = zv[k] + 0.5 * za[k];
  if (!better_step(s, code, x, y, weights, n, parameters, np, root, path)) return false;
  // The path once more at twice its length (t = 2), kept when it lowers
  // chi-square further: along a long floor the step is often far shorter
  // than the floor's curve allows.
  for (int k = 0; k < m; ++k) path[k] = 2.0 * zv[k] + 2.0 * za[k];
  better_step(s, code, x, y, weights, n, parameters, np, root, path);
  *predicted = predicted_share(s, root, damping, zv);
  return true;
}

// Along a curved valley: the step with its second-order term at a tenth of
// the damping, else at a half decade below it, else at the damping itself
// (the longest first); the damping follows the step taken. The best step
// is the one at the least damping that still keeps to the floor, which a
// whole decade can miss. Measured over the benchmark's valleys, the half
// decade leaves fewer fits at the pass limit beside the reference
// minimiser's end than the decade alone (9 and 11 of 145 against 11 and 14;
// on fresh noise draws 81 against 85 over four runs, a small gain); a finer
// search does no better. True when one of them bettered the state's trial,
// with the predicted reduction of its damped step in `predicted`.
constexpr double kValleyDampings[] = {0.1, 0.31622776601683794, 1.0};

bool along_the_valley(FitState* s, int code, const double* x, const double* y, const double* weights, int n,
                      const double* parameters, int np, double* predicted) {
  const double damping = s->lambda;
  for (const double share : kValleyDampings) {
    const double d = damping * share;
    if (d < kLambdaProbe) continue;
    if (accelerated_trial(s, code, x, y, weights, n, parameters, np, d, predicted)) {
      s->lambda = d;
      return true;
    }
  }
  return false;
}

}  // namespace

int ml_fit_coef(FitState* s, int code, const double* x, const double* y, const double* weights,
                int n, double* parameters, double* scratch, int np) {
  Sums sums;
  s->derivative_evaluations += coefficients(s, code, x, y, weights, n, parameters, scratch, np,
                                            &sums);
  store(s, sums);
  return 0;
}

int ml_gauss_jordan(FitState* s) {
  const int m = s->m;
  if (m < 0 || m > ML_FIT_MAX_PARAMETERS) return -6;
  double(*a)[8] = s->matrix;
  int swapped[8];
  for (int col = 0; col < m; ++col) {
    int pivot = col;
    double big = std::fabs(a[col][col]);
    for (int r = col + 1; r < m; ++r) {
      if (std::fabs(a[r][col]) > big) {
        big = std::fabs(a[r][col]);
        pivot = r;
      }
    }
    swapped[col] = pivot;
    if (a[pivot][col] == 0.0) return -6;
    if (pivot != col) {
      for (int k = 0; k < m; ++k) {
        const double t = a[col][k];
        a[col][k] = a[pivot][k];
        a[pivot][k] = t;
      }
    }
    const double inv = 1.0 / a[col][col];
    a[col][col] = 1.0;
    for (int k = 0; k < m; ++k) a[col][k] *= inv;
    for (int r = 0; r < m; ++r) {
      if (r == col) continue;
      const double f = a[r][col];
      a[r][col] = 0.0;
      for (int k = 0; k < m; ++k) a[r][k] -= f * a[col][k];
    }
  }
  // The row interchanges become column interchanges of the inverse, undone
  // in reverse order.
  for (int col = m - 1; col >= 0; --col) {
    const int p = swapped[col];
    if (p == col) continue;
    for (int r = 0; r < m; ++r) {
      const double t = a[r][col];
      a[r][col] = a[r][p];
      a[r][p] = t;
    }
  }
  return 0;
}

int ml_fit_trial(FitState* s, int code, const double* x, const double* y,
                 const double* weights, int n, const double* parameters, double* trial, int np) {
  const int rc = trial_step(s, parameters, trial, np);
  if (rc < 0) return rc;
  s->chisq_trial = chi_square(code, x, y, weights, n, trial, np, &s->value_evaluations);
  return 0;
}

double ml_fit_levmarq(int code, const double* x, const double* y, const double* weights, int n,
                      double* parameters, double* errors, const int32_t* free_flags, int np,
                      FitModel* model, int* iterations, double* lambda, MathContext* ctx) {
  FitState state;
  return ml_fit_levmarq_state(&state, code, x, y, weights, n, parameters, errors, free_flags, np,
                              model, iterations, lambda, ctx);
}

double ml_fit_levmarq_state(FitState* s, int code, const double* x, const double* y,
                            const double* weights, int n, double* parameters, double* errors,
                            const int32_t* free_flags, int np, FitModel* /*model*/,
                            int* iterations, double* lambda, MathContext* ctx) {
  if (ctx == nullptr || s == nullptr) return 1.0;
  if (ctx->status != 0 || ctx->refuse == 1) return 1.0;
  ctx->status = 1;
  ml_message(ctx, L"Fitting...");

  *s = FitState{};
  s->tolerance = ctx->tol < kMinTolerance ? kMinTolerance : ctx->tol;
  if (iterations == nullptr || lambda == nullptr) return fail(ctx, L"Parameters evaluation error.");
  s->lambda = 10.0 * std::fabs(*lambda);

  if (np <= 0 || parameters == nullptr || free_flags == nullptr)
    return fail(ctx, L"All fitting parameters are fixed.");
  // The count is checked before any array is read: the models take at most
  // 8 parameters and the trial storage holds 8, so a longer array always has
  // too many. A damping value or a parameter that is not finite could only
  // end in an endless trial loop or an evaluation error: refused at once.
  if (np > ML_FIT_MAX_PARAMETERS) return fail(ctx, L"Too many parameters.");
  if (!std::isfinite(*lambda)) return fail(ctx, L"Parameters evaluation error.");
  for (int i = 0; i < np; ++i)
    if (!std::isfinite(parameters[i])) return fail(ctx, L"Parameters evaluation error.");
  for (int i = 0; i < np; ++i) {
    if (free_flags[i] != 0) s->index[s->m++] = i;
  }
  if (s->m == 0) return fail(ctx, L"All fitting parameters are fixed.");

  if (x != nullptr && y != nullptr && weights != nullptr) {
    for (int i = 0; i < n; ++i)
      if (weights[i] > 0.0) ++s->points;
  }
  if (s->m >= s->points) return fail(ctx, L"Insufficient number of points.");

  bool ok = false;
  double result = 1.0;

  if (s->lambda == 0.0) {
    // One undamped least-squares step from zero: exact for models that are
    // linear in their parameters.
    for (int k = 0; k < s->m; ++k) parameters[s->index[k]] = 0.0;
    ml_fit_coef(s, code, x, y, weights, n, parameters, s->derivatives, np);
    if (ml_fit_trial(s, code, x, y, weights, n, parameters, s->trial, np) < 0) {
      clear_errors(errors, np);
      return fail(ctx, L"Parameters evaluation error.");
    }
    for (int i = 0; i < np; ++i) parameters[i] = s->trial[i];
    result = finish(s, code, x, y, weights, n, parameters, errors, np, false, &ok);
    // A step whose errors cannot be computed still ends with its
    // parameters and result; errors_known tells the caller.
    s->done = 1;
    if (!ok) clear_errors(errors, np);
    ctx->status = 0;
    ml_message(ctx, L"Done.");
    append_tag(ctx);
    *iterations = 0;
    return result;
  }

  const int pass_limit = *iterations < kMaxPasses ? *iterations : kMaxPasses;
  const double floor = rounding_floor(y, weights, n);
  // Set while the state holds the coefficients of the current parameters.
  bool current = false;
  Sums next;
  while (!s->done) {
    if (s->passes >= pass_limit) return stop_unconverged(ctx, errors, np);
    ++s->passes;

    if (!current) ml_fit_coef(s, code, x, y, weights, n, parameters, s->derivatives, np);
    current = true;
    raise_scales(s);
    if (s->lambda > kLambdaLow) s->lambda /= 10.0;

    // An exact fit, or one whose gradient is orthogonal to its residuals,
    // ends without a trial.
    bool converged = at_minimum(s, floor);
    bool accepted = false, with_coefficients = false, probed = false, attempt_rejected = false;
    Probe linear;
    auto undamped = [&]() -> const Probe& {
      if (!probed) linear = probe(s, parameters);
      probed = true;
      return linear;
    };
    const bool heavy = s->lambda > kLambdaFull;
    for (int attempt = 0; !converged; ++attempt) {
      with_coefficients = trial_makes_coefficients(attempt, heavy);
      const int rc = with_coefficients
                         ? trial_with_coefficients(s, code, x, y, weights, n, parameters, np, &next)
                         : ml_fit_trial(s, code, x, y, weights, n, parameters, s->trial, np);
      if (rc < 0) {
        clear_errors(errors, np);
        return fail(ctx, L"Parameters evaluation error.");
      }
      if (s->chisq_trial < s->chisq) {
        if (attempt == 0 && heavy) lower_damping(s, code, x, y, weights, n, parameters, np);
        accepted = true;
        attempt_rejected = attempt > 0;
        break;
      }
      // A trial that does not lower chi-square ends the fit where it could
      // lower it by no more than the tolerance, or moves the parameters by
      // no more than that.
      if (small_reduction(s, parameters, s->tolerance)) converged = true;
      if (converged || s->lambda > kLambdaHigh) break;
      s->lambda *= 10.0;
    }
    if (accepted) {
      // Whether the damping held the step back: where the nearly undamped
      // step predicts clearly more than the trial gained, it is tried too.
      const Probe& p = undamped();
      const bool held_back = p.made && p.reduction > 2.0 * actual_reduction(s) && p.reduction > s->tolerance;
      bool limited = !held_back || attempt_rejected;
      double valley = NAN;  // the prediction of a step along a curved valley
      if (held_back && s->lambda > kLambdaProbe) {
        if (less_damping(s, code, x, y, weights, n, parameters, np, p)) {
          with_coefficients = false;
        } else {
          // The undamped step fails: the valley curves. Its floor is
          // followed by the step with its second-order term.
          limited = true;
          if (along_the_valley(s, code, x, y, weights, n, parameters, np, &valley)) with_coefficients = false;
        }
      }
      converged = (limited && small_reduction(s, parameters, s->tolerance, valley)) || (p.made && p.small_step);
    }
    *lambda = s->lambda;
    const double shown = s->chisq;
    if (accepted) {
      for (int i = 0; i < np; ++i) parameters[i] = s->trial[i];
      // The accepted trial's coefficients are those of the new parameters.
      current = with_coefficients;
      if (current) store(s, next);
    } else if (!converged) {
      // No trial lowers chi-square, up to the damping's limit, away from a
      // minimum: the fit has not converged.
      return stop_unconverged(ctx, errors, np);
    }

    if (!converged) {
      progress(ctx, s, shown);
      continue;
    }
    // A pass that kept its parameters, or whose accepted trial made its
    // coefficients, finishes on the coefficients at hand. A converged fit
    // stays converged when its standard errors cannot be computed.
    result = finish(s, code, x, y, weights, n, parameters, errors, np, current, &ok);
    s->done = 1;
    if (!ok) clear_errors(errors, np);
    ctx->status = 0;
    progress(ctx, s, result);
  }

  ml_message(ctx, L"Done.");
  append_tag(ctx);
  *iterations = s->passes;
  return result;
}
