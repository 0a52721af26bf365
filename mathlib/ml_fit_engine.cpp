// The Levenberg-Marquardt engine: weighted least squares over the models of
// ml_fit_models.cpp with free and fixed parameters, end tests on the
// reduction of chi-square, the step and the gradient, and standard errors
// from the inverse curvature matrix.
//
// A damped fit is Moré's trust-region form of the method (see "The trust
// region" below): every trial step is bounded in the parameters scaled by
// their largest column norms, the bound starts from the step that the given
// lambda makes at the start parameters, shrinks where a trial gains less
// than its linearised model predicts and grows where the model predicts
// well, and the Levenberg parameter is the one whose step fits the bound.
// No step carries a parameter further than the linearised model is trusted,
// so a fit does not leap into a far flat floor of chi-square (a relaxation
// branch moved below the lowest frequency, where it acts as a constant
// conductance) and end there.
//
// A pass takes the method's steps in order (one_pass): linearise the model
// at the parameters; the convergence tests there; the trials within the
// bound; the look beyond a bounded end; the parameters moved to an
// accepted trial. Each step returns how the pass ended, and every return of
// a call is made in one place (end_fit), which takes the end's kind
// (ml_fit_end_kind: converged, share gate, pass limit, failure, refusal)
// and from it sets the result, the errors, the status and the message,
// each once. The ends, as FitState::end names them (mathlib.h):
//
//   "Done.", converged to the tolerance (the fit result returned):
//     ML_FIT_EXACT            chi-square at the data's own rounding
//                             (exact_multiple times the machine precision
//                             squared of their weighted squares);
//     ML_FIT_GRADIENT         the gradient orthogonal to the residuals: no
//                             free parameter's derivative has a cosine with
//                             them above the tolerance;
//     ML_FIT_SMALL_STEP       the Gauss-Newton step within the tolerance of
//                             the parameters' scaled size;
//     ML_FIT_SMALL_REDUCTION  the actual and the predicted reduction of an
//                             undamped (Gauss-Newton) trial within the
//                             tolerance, as the field's reference minimiser
//                             tests it;
//     ML_FIT_UNDAMPED_STEP    lambda 0: the one undamped step from zero.
//   "Done." after a bounded end (the reduction test held on a trial the
//   bound held back, or no trial within any bound the parameters resolve
//   lowered chi-square), where the fractions of the Gauss-Newton step and a
//   pass with the bound started afresh are tried first:
//     ML_FIT_NO_GAIN_SINCE_FRESH_BOUND  chi-square has not fallen beyond its
//                             rounding and the tolerance since the bound
//                             was last started afresh: a minimum to the
//                             tolerance;
//     ML_FIT_SUSPECT_SHARE    share gate: the reduction test held on a
//                             bounded trial while the Gauss-Newton step
//                             predicts at most suspect_share (0.1 %) of
//                             chi-square; the end is not looked beyond
//                             (once the rounding is measured, or where its
//                             estimate lies within the tolerance): stopped
//                             by a share heuristic;
//     ML_FIT_NO_GAIN_BEYOND_ROUNDING  as no_gain_since_fresh_bound, where
//                             the measured rounding of chi-square exceeds
//                             the tolerance: no gain beyond that rounding
//                             since the fresh bound and none the linearised
//                             model promises within reach (see "The
//                             rounding of chi-square" below);
//     ML_FIT_ESCAPE_SHARE     share gate: chi-square fell since the last
//                             fresh bound by more than the tolerance but
//                             less than escape_share (1 %), while the
//                             Gauss-Newton step predicts at most
//                             large_share (10 %): the fit creeps along a
//                             valley floor, stopped by a share heuristic.
//                             Where the rounding is measured, only a fall
//                             of at most the tolerance a pass is such a
//                             creep.
//   "Too many iterations." (1.0, status 0, no errors, the parameters of the
//   last accepted step):
//     ML_FIT_PASS_LIMIT       the pass limit (at most max_passes) reached;
//     ML_FIT_GAIN_IN_ROUNDING a bounded end from which no gain beyond the
//                             measured rounding of chi-square shows since
//                             the last fresh bound, while the Gauss-Newton
//                             step within reach of the parameters predicts
//                             one (more than large_share of chi-square, or
//                             any gain where no trial of the pass refuted
//                             the linearised model: promised a gain beyond
//                             the least and raised chi-square beyond its
//                             rounding), and the pass did not try that step
//                             itself to find chi-square moved within its
//                             rounding: the fit can tell no minimum there,
//                             and stops without claiming one.
//   "Parameters evaluation error." (1.0, status set, no errors, the lambda
//   as given), failures:
//     ML_FIT_NOT_FINITE       chi-square or the linearised model not finite
//                             at the parameters;
//     ML_FIT_STEP_FAILED      the step (its Levenberg parameter or scaled
//                             length) cannot be computed, or the undamped
//                             step of lambda 0 cannot be solved.
//   Refusals before the first pass (1.0, status set, the errors as they
//   were): ML_FIT_ALL_FIXED, ML_FIT_TOO_MANY_PARAMETERS,
//   ML_FIT_TOO_FEW_POINTS, ML_FIT_INVALID_INPUT; and, with the context and
//   its message as they were, ML_FIT_BUSY (the status set) and
//   ML_FIT_REFUSED (refuse 1). Every call resets the state first, so that
//   a state kept from an earlier fit never tells that fit's end.
//
// A starting lambda is held to lambda_low ... lambda_high (0 stays the
// undamped step). A converged fit whose curvature matrix cannot give
// standard errors still ends "Done." (errors_known 0). A free parameter the
// model does not depend on at the points (a zero column of derivatives)
// keeps its value while the others are fitted. The tuning constants are
// the fields of LevMarqOptions (mathlib.h), each with its meaning; the
// state holds the options of its fit (ml_fit_levmarq_options). The few
// constants outside it are MINPACK's fixed ones, named where they stand.
//
// Three linear solvers stand side by side, each where its own results are
// the ones the fits were measured on: Gauss-Jordan inversion of the
// normalised curvature matrix (ml_gauss_jordan: the undamped step of lambda
// 0 and the standard errors), the pivoted QR factor with Givens rotations
// for the damped steps (ml_trust_region.cpp), and elimination on J'J + par
// D'D for the acceleration along a curved valley (solve_normal). So do
// three notions of rank: the pivoted factor's (a column whose sine with the
// span before it is below `dependent` ends it: the Gauss-Newton step), the
// exact one (a zero on the factor's diagonal: the steps after a bound
// started afresh, full_rank) and the damped solve's (a zero on its
// diagonal). Merging them would change the fits' last bits.
//
// The first trial of each pass is evaluated with the derivatives, so that
// an accepted trial hands its linearised model to the next pass instead of
// the model being evaluated twice at the same parameters. The admittance
// model is evaluated over blocks of points, with only the free parameters'
// derivatives.
//
// All working storage is the fixed-size FitState and the stack; nothing is
// allocated while a fit runs.
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <utility>

#include "mathlib/mathlib.h"
#include "mathlib/ml_admittance.h"
#include "mathlib/ml_trust_region.h"

namespace {

constexpr wchar_t kTag[] = L"   [ml_fit_levmarq]";

// MINPACK's fixed constants of the trust region (lmder's update of the
// bound, as Moré's method has it), not tuning: a trial that gains at most
// kPoorRatio of the reduction predicted for it shrinks the bound; one that
// gains kGoodRatio of it or more lets the bound grow to the step's length
// over kGrowth and the Levenberg parameter fall by kGrowth.
constexpr double kPoorRatio = 0.25;
constexpr double kGoodRatio = 0.75;
constexpr double kGrowth = 0.5;

// The magnitude of a starting lambda, held to lambda_low ... lambda_high (0
// stays 0: one undamped step from zero).
double start_lambda(const LevMarqOptions& o, double lambda) {
  const double given = std::fabs(lambda);
  if (given == 0.0 || !std::isfinite(given)) return given;
  return given < o.lambda_low ? o.lambda_low : (given > o.lambda_high ? o.lambda_high : given);
}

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

// The standard errors of the free parameters from the undamped normalised
// inverse of the state's curvature matrix, in the order of the state's
// index; false when the matrix cannot be inverted or a diagonal of the
// inverse is not positive.
bool standard_errors(FitState* s, double result, double out[8]) {
  double root[8];
  // Normalised, every alpha_kk is above 0; the inverse's diagonal may not be.
  if (normalise_and_invert(s, root) < 0) return false;
  for (int k = 0; k < s->m; ++k) {
    const double inv = s->matrix[k][k];
    if (!(inv > 0.0)) return false;
    out[k] = result * std::sqrt(inv) / std::sqrt(s->alpha[k][k]);
  }
  return true;
}

// The end of a converged fit at its final parameters: curvature matrix
// (unless the state already holds it for these parameters), the fit result
// (the root of the reduced chi-square), returned, and the standard errors,
// written once: where they cannot be computed they are 0 and errors_known
// stays 0, the fit result all the same.
double finish(FitState* s, int code, const double* x, const double* y, const double* w, int n,
              double* parameters, double* errors, int np, bool coefficients_current) {
  s->lambda = 0.0;
  for (double& v : s->scale) v = 0.0;  // the errors take the plain diagonal
  if (!coefficients_current) ml_fit_coef(s, code, x, y, w, n, parameters, s->derivatives, np);
  const double result = std::sqrt(s->chisq / (s->points - s->m));
  double e[8];
  s->errors_known = standard_errors(s, result, e) ? 1 : 0;
  clear_errors(errors, np);
  if (s->errors_known && errors != nullptr)
    for (int k = 0; k < s->m; ++k) errors[s->index[k]] = e[k];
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

// ---- The trust region -------------------------------------------------------
//
// Each pass linearises the model at the current parameters: the weighted
// Jacobian of the residuals f = sqrt(w) (model - y) is reduced, a block of
// points at a time, to the triangular factor of its QR factorisation (which
// resolves every direction the Jacobian itself resolves, where the
// curvature matrix J'J squares its condition), refactored with column
// pivoting. The trials of the pass are the Levenberg-Marquardt steps whose
// scaled length fits the bound delta: |D step| <= delta, with D each free
// parameter's largest column norm seen so far in the fit (the curvature
// matrix's diagonal, as the damping normalises). The first bound is the
// length of the step that the given lambda makes at the start parameters.
// A trial is accepted when it gains at least accept of the reduction the
// linearised model predicts for it; the bound shrinks where the gain falls
// short of a quarter of the prediction and grows where it reaches three
// quarters, so no step carries a parameter further than the linearised
// model is trusted.


// ---- The rounding of chi-square ---------------------------------------------
//
// A change of chi-square within its rounding is no change. The trials are
// steered by the estimate rounding_gain sqrt(S / chi-square) (the fits were
// measured on it), but no bounded end is taken on it where it exceeds the
// tolerance: it lies some 25 times above what the model carries, and a
// gain it hides may be real (a reduction test held on a gain zeroed
// within it, a fit that seems to creep or to gain nothing). At the first
// such end (no gain since the fresh bound, a share gate) the fit goes on
// from there with the bound started afresh and the rounding measured: what
// the residuals carry when each model value moves by model_rounding of
// itself. From then on every gain, the exact end and the gates take that
// rounding. Going on lowers chi-square or leaves it, so no fit ends above
// the end the estimate would have made. Every end is so decided on the
// measured rounding, or on the tolerance alone where the estimate lies
// within it (the measured rounding lies below the estimate above the
// exact floor, so both give the same least gain there); the estimate is
// left only in the trials' zeroing of a gain and the fractions of the
// Gauss-Newton step that the search takes, up to the first bounded end.
// An end with no gain beyond the rounding since the fresh bound is a
// minimum (no_gain_since_fresh_bound where it lies within the tolerance,
// no_gain_beyond_rounding above it), unless the Gauss-Newton step within
// reach of the parameters still predicts a gain beyond it
// (gain_in_rounding: the fit stops without claiming a minimum).

// The rounding of chi-square as a share of it, where each model value f
// carries model_rounding u of itself, each independently: chi-square moves
// by 2 sum w r delta + sum w delta^2, the first term's root mean square
// 2 u sqrt(sum (w r f)^2) (`carried` the sum), the second at most u^2 S.
double rounding_share(const LevMarqOptions& o, double sum, double chisq, double carried) {
  if (!(chisq > 0.0)) return 0.0;
  const double u = o.model_rounding;
  return (2.0 * u * std::sqrt(carried) + u * u * sum) / chisq;
}

// The weighted sum of the squared data.
double data_sum(const double* y, const double* weights, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    if (weights[i] > 0.0) sum += weights[i] * y[i] * y[i];
  return sum;
}

// Chi-square and the factor of the weighted Jacobian at the parameters;
// returns the number of model evaluations.
int64_t factorise(const FitState* s, int code, const double* x, const double* y, const double* weights, int n,
                  double* parameters, int np, double* chisq_out, double* carried_out, ml_trust::Factor* factor) {
  const int m = s->m;
  *factor = ml_trust::Factor{};
  factor->m = m;
  double scratch[8] = {};
  double chisq = 0.0, carried = 0.0, rhs[kBlock];
  Block blk;
  int64_t evaluations = 0;
  int i = 0;
  while (i < n) {
    i = gather(blk, x, y, weights, n, i);
    evaluate_block(blk, code, parameters, np, s->index, m, true, scratch);
    evaluations += blk.count;
    for (int b = 0; b < blk.count; ++b) {
      const double dy = blk.y[b] - blk.f[b];
      chisq += blk.w[b] * dy * dy;
      const double moved = blk.w[b] * dy * blk.f[b];
      carried += moved * moved;
      const double root = std::sqrt(blk.w[b]);
      rhs[b] = -root * dy;
      for (int j = 0; j < m; ++j) blk.d[j][b] *= root;
    }
    ml_trust::absorb(factor, blk.d, rhs, blk.count);
  }
  *chisq_out = chisq;
  *carried_out = carried;
  return evaluations;
}

// The linearised model of one pass.
struct Linear {
  double chisq = 0.0;          // at the current parameters
  ml_trust::Pivoted qr;
  double gn[8] = {};           // the Gauss-Newton step (parameters move by -gn)
  double gn_share = 0.0;       // the reduction it predicts, as a share of chi-square
  double rounding = 0.0;       // the rounding of chi-square, as a share of it
  bool measured = false;       // the rounding is the measured one (rounding_share)
};

bool finite_factor(const ml_trust::Factor& f, double chisq) {
  if (!std::isfinite(chisq)) return false;
  for (int i = 0; i < f.m; ++i) {
    if (!std::isfinite(f.qtf[i])) return false;
    for (int j = i; j < f.m; ++j)
      if (!std::isfinite(f.r[i][j])) return false;
  }
  return true;
}

// The linearised model from a factor: false when it is not finite.
bool linearise(const ml_trust::Factor& f, double chisq, double dependent, Linear* lin) {
  if (!finite_factor(f, chisq)) return false;
  lin->chisq = chisq;
  ml_trust::pivot(f, dependent, &lin->qr);
  ml_trust::gauss_newton(lin->qr, lin->gn);
  double explained = 0.0;
  for (int i = 0; i < lin->qr.rank; ++i) explained += lin->qr.qtf[i] * lin->qr.qtf[i];
  lin->gn_share = chisq > 0.0 ? explained / chisq : 0.0;
  return true;
}

// The linearised model with every column that is not exactly dependent
// (a zero on the factor's diagonal) taken into the Gauss-Newton step.
Linear full_rank(const Linear& lin) {
  Linear full = lin;
  int rank = lin.qr.m;
  for (int j = 0; j < lin.qr.m; ++j)
    if (lin.qr.r[j][j] == 0.0) { rank = j; break; }
  if (rank == lin.qr.rank) return full;
  full.qr.rank = rank;
  ml_trust::gauss_newton(full.qr, full.gn);
  double explained = 0.0;
  for (int i = 0; i < rank; ++i) explained += full.qr.qtf[i] * full.qr.qtf[i];
  full.gn_share = lin.chisq > 0.0 ? explained / lin.chisq : 0.0;
  return full;
}

// The scaled length |D v| of a step v.
double scaled_length(int m, const double diag[8], const double v[8]) {
  double w[8];
  for (int k = 0; k < m; ++k) w[k] = diag[k] * v[k];
  return ml_trust::norm(m, w);
}

// ---- The end tests ---------------------------------------------------------
//
// The fit ends "Done." only where one of these holds (the file's head
// lists them with their names), whatever the bound and the scale of the
// data:
//   - chi-square at the rounding floor of the data (ML_FIT_EXACT);
//   - the gradient orthogonal to the residuals: no free parameter's
//     derivative has a cosine with the residuals above the tolerance
//     (ML_FIT_GRADIENT);
//   - the Gauss-Newton step moves the parameters by no more than the
//     tolerance relative to their scaled size (ML_FIT_SMALL_STEP);
//   - a trial's reduction of chi-square is at most the tolerance, and so is
//     the reduction that the linearised model predicts for it (the actual
//     no more than twice the predicted), as the field's reference
//     minimiser tests it, on the Gauss-Newton step itself
//     (ML_FIT_SMALL_REDUCTION);
//   - where the bound holds the step back and the reduction test holds on
//     it, or where no step within any bound the parameters resolve lowers
//     chi-square: by the gates of "The Gauss-Newton direction" below. A
//     short bounded step tells nothing of the steps the bound leaves out.
// The predictions come from the linearised model and cost no evaluation.

// The tests that hold at the current parameters before any trial: the one
// that holds, or ML_FIT_NOT_ENDED.
FitEnd convergence_tests(const FitState* s, const Linear& lin, const double diag[8], const double* parameters,
                         double floor) {
  if (!(lin.chisq > floor) || (lin.measured && lin.rounding >= 1.0)) return ML_FIT_EXACT;
  const int m = s->m;
  double g[8], at[8];
  ml_trust::gradient(lin.qr, g);
  const double fnorm = std::sqrt(lin.chisq);
  bool orthogonal = true;
  for (int k = 0; k < m; ++k) {
    const double c = lin.qr.acnorm[k];
    if (c == 0.0) continue;  // a parameter the model does not depend on here
    if (!(std::fabs(g[k]) <= s->tolerance * c * fnorm)) orthogonal = false;
  }
  if (orthogonal) return ML_FIT_GRADIENT;
  for (int k = 0; k < m; ++k) at[k] = parameters[s->index[k]];
  return scaled_length(m, diag, lin.gn) <= s->tolerance * scaled_length(m, diag, at) ? ML_FIT_SMALL_STEP
                                                                                       : ML_FIT_NOT_ENDED;
}

// What a trial gained against what the linearised model predicted for it.
struct Gain {
  double actual = -1.0;     // reduction of chi-square, as a share (-1: far worse)
  double predicted = 0.0;   // the linearised model's, as a share
  double directional = 0.0; // the directional derivative along the step, as a share
  double ratio = 0.0;
};

Gain gain_of(const Linear& lin, const double step[8], double par, double pnorm, double chisq_trial) {
  Gain g;
  const int m = lin.qr.m;
  const double fnorm = std::sqrt(lin.chisq);
  const double fnorm1 = std::isfinite(chisq_trial) ? std::sqrt(chisq_trial) : HUGE_VAL;
  if (0.1 * fnorm1 < fnorm) g.actual = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);
  // A change within the rounding of chi-square is no change: a trial does
  // not gain, nor the bound grow, on the noise of the sums.
  if (std::fabs(g.actual) <= lin.rounding) g.actual = 0.0;
  if (!(fnorm > 0.0)) return g;
  // |J step| from R: (R P' step)_i = sum over j >= i of r_ij step_ipvt(j).
  double jp[8] = {};
  for (int j = 0; j < m; ++j) {
    const double t = step[lin.qr.ipvt[j]];
    for (int i = 0; i <= j; ++i) jp[i] += lin.qr.r[i][j] * t;
  }
  const double t1 = ml_trust::norm(m, jp) / fnorm;
  const double t2 = std::sqrt(par) * pnorm / fnorm;
  g.predicted = t1 * t1 + t2 * t2 / 0.5;
  g.directional = -(t1 * t1 + t2 * t2);
  if (g.predicted != 0.0) g.ratio = g.actual / g.predicted;
  return g;
}

// The bound and the Levenberg parameter after a trial, as Moré's method
// updates them: shrunk where the trial gained at most a quarter of the
// prediction (more where it lost), grown where it gained three quarters or
// the step was the Gauss-Newton one.
void update_bound(const Gain& g, double pnorm, double chisq, double chisq_trial, double* delta, double* par) {
  if (g.ratio <= kPoorRatio) {
    double t = g.actual >= 0.0 ? 0.5 : 0.5 * g.directional / (g.directional + 0.5 * g.actual);
    if (!(0.01 * chisq_trial < chisq) || t < 0.1) t = 0.1;
    *delta = t * std::fmin(*delta, pnorm / 0.1);
    *par /= t;
  } else if (*par == 0.0 || g.ratio >= kGoodRatio) {
    *delta = pnorm / kGrowth;
    *par *= kGrowth;
  }
}

// The reduction test on a trial (the last but one of the list above):
// the field's reference minimiser's, on the actual and the predicted
// reduction of the trial step.
bool small_reduction(const FitState* s, const Gain& g) {
  const double tol = s->tolerance;
  return std::fabs(g.actual) <= tol && g.predicted <= tol && 0.5 * g.ratio <= 1.0;
}

// The trial parameters: a copy of the parameters moved by the damped step
// of the normalised matrix; 0, or -5, -6 or -7 as ml_fit_trial (every
// alpha_ii is above 0 once the matrix is normalised).
int trial_step(FitState* s, const double* parameters, double* trial, int np) {
  const int m = s->m;
  if (m < 0 || m > ML_FIT_MAX_PARAMETERS || np > ML_FIT_MAX_PARAMETERS) return -7;
  double root[8];
  const int rc = normalise_and_invert(s, root);
  if (rc < 0) return rc;

  for (int i = 0; i < np; ++i) trial[i] = parameters[i];
  for (int i = 0; i < m; ++i) {
    double delta = 0.0;
    for (int j = 0; j < m; ++j) delta += s->matrix[i][j] * s->beta[j] / (root[i] * root[j]);
    trial[s->index[i]] += delta;
  }
  return 0;
}

// The one undamped least-squares step of a lambda of 0, over the free
// parameters the model depends on at the points (a parameter whose
// derivative is 0 at every point keeps its value). False when the step
// cannot be made.
bool undamped_step(FitState* s, int code, const double* x, const double* y, const double* weights, int n,
                   double* parameters, int np) {
  ml_fit_coef(s, code, x, y, weights, n, parameters, s->derivatives, np);
  const int m = s->m;
  int all[8], seen = 0;
  for (int k = 0; k < m; ++k) all[k] = s->index[k];
  for (int k = 0; k < m; ++k)
    if (s->alpha[k][k] != 0.0) s->index[seen++] = all[k];
  bool made = true;
  if (seen > 0) {
    if (seen < m) {
      s->m = seen;
      ml_fit_coef(s, code, x, y, weights, n, parameters, s->derivatives, np);
    }
    made = ml_fit_trial(s, code, x, y, weights, n, parameters, s->trial, np) == 0;
    if (made)
      for (int i = 0; i < np; ++i) parameters[i] = s->trial[i];
  }
  s->m = m;
  for (int k = 0; k < m; ++k) s->index[k] = all[k];
  return made;
}

// ---- Steps along a curved valley -------------------------------------------
//
// In the valley of a parameter that the spectrum hardly determines, the
// valley floor curves away from the straight step: a step long enough to
// move far along the floor leaves it, so the bound holds every straight
// step to a short chord. A damped step with its second-order term follows
// the floor (geodesic acceleration): the path x + v + a / 2, with v the
// Levenberg-Marquardt step and a the acceleration that keeps the model on
// its linear prediction along v, the solution of (J'J + par D'D) a =
// -J'f_vv for the model's second derivative f_vv along v. f_vv comes from
// the model's values a share curvature_step of the way along v, against
// its values and derivatives at the parameters. The acceleration is
// trusted while twice its scaled length is at most acceleration_share of
// the step's: beyond that the terms of higher order, which the path leaves
// out, are no longer small. The path stays within the bound (to the tenth
// that the Levenberg parameter allows a step), and its gain is measured
// against the prediction of its straight part v.

// J'f_vv over the usable points for the step v of the free parameters;
// false when it is not finite.
bool curvature_gradient(FitState* s, int code, const double* x, const double* y, const double* weights,
                        int n, const double* parameters, int np, const double v[8], double g[8]) {
  const int m = s->m;
  double at[ML_FIT_MAX_PARAMETERS], along[ML_FIT_MAX_PARAMETERS];
  for (int i = 0; i < np; ++i) at[i] = along[i] = parameters[i];
  const double t = s->options.curvature_step;
  for (int k = 0; k < m; ++k) along[s->index[k]] += t * v[k];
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
      const double fvv = (2.0 / t) * ((there.f[b] - here.f[b]) / t - jv);
      for (int j = 0; j < m; ++j) g[j] += here.w[b] * here.d[j][b] * fvv;
    }
  }
  for (int j = 0; j < m; ++j)
    if (!std::isfinite(g[j])) return false;
  return true;
}

// Solves (J'J + par D'D) a = b, with J'J = R'R from the pivoted factor,
// by elimination with partial pivoting; false when it is singular.
bool solve_normal(const Linear& lin, const double diag[8], double par, const double b[8], double a_out[8]) {
  const int m = lin.qr.m;
  double a[8][9];
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      double sum = 0.0;
      for (int k = 0; k <= i && k <= j; ++k) sum += lin.qr.r[k][i] * lin.qr.r[k][j];
      a[lin.qr.ipvt[i]][lin.qr.ipvt[j]] = sum;
    }
  }
  for (int i = 0; i < m; ++i) {
    a[i][i] += par * diag[i] * diag[i];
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
    for (int k = i + 1; k < m; ++k) v -= a[i][k] * a_out[k];
    a_out[i] = v / a[i][i];
    if (!std::isfinite(a_out[i])) return false;
  }
  return true;
}

// The step v with its second-order term into path; false (path untouched)
// where the acceleration cannot be had or is not to be trusted.
bool accelerated_path(FitState* s, const Linear& lin, const double diag[8], double par, double delta, int code,
                      const double* x, const double* y, const double* weights, int n, const double* parameters,
                      int np, const double v[8], double path[8]) {
  const int m = s->m;
  double g[8], b[8], a[8];
  if (!curvature_gradient(s, code, x, y, weights, n, parameters, np, v, g)) return false;
  for (int k = 0; k < m; ++k) b[k] = -g[k];
  if (!solve_normal(lin, diag, par, b, a)) return false;
  if (!(2.0 * scaled_length(m, diag, a) <= s->options.acceleration_share * scaled_length(m, diag, v))) return false;
  double candidate[8];
  for (int k = 0; k < m; ++k) candidate[k] = v[k] + 0.5 * a[k];
  if (!(scaled_length(m, diag, candidate) <= s->options.path_slack * delta)) return false;
  for (int k = 0; k < m; ++k) path[k] = candidate[k];
  return true;
}

// Chi-square, beta and alpha (lower triangle) from the factor of the
// weighted Jacobian at the same parameters: alpha = J'J = R'R and beta =
// J'(y - f) = -R'Q'f.
void curvature_from_factor(FitState* s, const ml_trust::Factor& f, double chisq) {
  const int m = s->m;
  s->chisq = chisq;
  for (int j = 0; j < 8; ++j) {
    s->beta[j] = 0.0;
    for (int k = 0; k < 8; ++k) s->alpha[j][k] = 0.0;
  }
  for (int j = 0; j < m; ++j) {
    double b = 0.0;
    for (int i = 0; i <= j; ++i) b += f.r[i][j] * f.qtf[i];
    s->beta[j] = -b;
    for (int k = 0; k <= j; ++k) {
      double a = 0.0;
      for (int i = 0; i <= k; ++i) a += f.r[i][j] * f.r[i][k];
      s->alpha[j][k] = a;
    }
  }
}

// The working state of the passes beside the FitState: the linearised
// model, the bound and the scaling.
struct Passes {
  ml_trust::Factor factor;       // at the current parameters, when current
  ml_trust::Factor next;         // at the first trial of a pass
  double chisq = 0.0, next_chisq = 0.0;
  double carried = 0.0, next_carried = 0.0;  // sum of (w r f)^2 at each (rounding_share)
  bool current = false;          // `factor` is that of the current parameters
  double delta = 0.0;            // the bound on |D step|
  double par = 0.0;              // the Levenberg parameter, the next step's estimate
  double last_par = 0.0;         // the Levenberg parameter of the last step made
  double diag[8] = {};           // D
  bool accepted = false;         // the pass's trial was accepted
  bool restart = false;          // the next pass starts the bound afresh
  double escape_chisq = HUGE_VAL;  // chi-square where the bound was last started afresh
  int escape_pass = 0;             // and the pass at which it was
  bool measured = false;         // the rounding is measured from here on
  bool refuted = false;          // a trial of the pass refuted the linearised model
  bool tried_in_rounding = false;  // the pass tried the Gauss-Newton step, and
                                   // chi-square moved within its rounding
};

// Raises each free parameter's scale to its squared column norm when that
// is the largest seen so far, and sets D from the scales (1 for a parameter
// the model has not depended on yet).
void raise_scales(FitState* s, const Linear& lin, double diag[8]) {
  for (int k = 0; k < s->m; ++k) {
    const double a = lin.qr.acnorm[k] * lin.qr.acnorm[k];
    if (a > s->scale[k]) s->scale[k] = a;
    diag[k] = s->scale[k] > 0.0 ? std::sqrt(s->scale[k]) : 1.0;
  }
}

// The first bound: the scaled length of the step that the starting damping
// makes at the start parameters (the Gauss-Newton step's where that length
// is not a positive number).
double first_bound(const Linear& lin, const double diag[8], double par, double fallback) {
  const int m = lin.qr.m;
  double p0[8];
  ml_trust::damped_step(lin.qr, diag, par, p0);
  double delta = scaled_length(m, diag, p0);
  if (!(delta > 0.0) || !std::isfinite(delta)) delta = scaled_length(m, diag, lin.gn);
  return delta > 0.0 && std::isfinite(delta) ? delta : fallback;
}


// After a trial under heavy damping that the linearised model predicted
// well: the steps at a damping_decade-th of its Levenberg parameter, down
// to lambda_full, for as long as each lowers chi-square below the best so
// far and the linearised model still predicts at least MINPACK's poor
// share of its gain. The bound becomes the step's length (grown by
// MINPACK's factor where the share is good), so that the next pass starts
// from the damping that was kept.
// A fit from a large lambda (the program's default 10) then does not creep
// along the gradient for its first passes, where it may drift into the
// basin of another minimum. The best trial stays in the state's trial, and
// the bound and the parameter follow it. True when a lower one was kept.
bool lower_damping(FitState* s, Passes* ps, const Linear& lin, int code, const double* x, const double* y,
                   const double* weights, int n, const double* parameters, int np) {
  const int m = s->m;
  bool lowered = false;
  double par = ps->last_par;
  double trial[ML_FIT_MAX_PARAMETERS];
  const LevMarqOptions& o = s->options;
  while (par / o.damping_decade >= o.lambda_full) {
    par /= o.damping_decade;
    double v[8], step[8];
    ml_trust::damped_step(lin.qr, ps->diag, par, v);
    for (int k = 0; k < m; ++k) step[k] = -v[k];
    const double pnorm = scaled_length(m, ps->diag, step);
    if (!std::isfinite(pnorm)) break;
    for (int i = 0; i < np; ++i) trial[i] = parameters[i];
    for (int k = 0; k < m; ++k) trial[s->index[k]] += step[k];
    const double chisq = chi_square(code, x, y, weights, n, trial, np, &s->value_evaluations);
    const Gain g = gain_of(lin, step, par, pnorm, chisq);
    if (!(chisq < s->chisq_trial) || !(g.ratio >= kPoorRatio)) break;
    for (int i = 0; i < np; ++i) s->trial[i] = trial[i];
    s->chisq_trial = chisq;
    ps->last_par = par;
    ps->par = g.ratio >= kGoodRatio ? kGrowth * par : par;
    ps->delta = g.ratio >= kGoodRatio ? pnorm / kGrowth : pnorm;
    lowered = true;
  }
  return lowered;
}

// At a minimum whose Gauss-Newton step is within the tolerance of the
// parameters (or where the gradient vanishes), that step is still taken
// where it lowers chi-square: it costs one evaluation and brings the
// parameters to the rounding of the linearised model.
void final_step(FitState* s, Passes* ps, const Linear& lin, int code, const double* x, const double* y,
                const double* weights, int n, const double* parameters, int np) {
  for (int k = 0; k < s->m; ++k)
    if (!std::isfinite(lin.gn[k])) return;
  for (int i = 0; i < np; ++i) s->trial[i] = parameters[i];
  for (int k = 0; k < s->m; ++k) s->trial[s->index[k]] -= lin.gn[k];
  s->chisq_trial = chi_square(code, x, y, weights, n, s->trial, np, &s->value_evaluations);
  if (s->chisq_trial < lin.chisq) ps->accepted = true;
}

// ---- The Gauss-Newton direction ---------------------------------------------
//
// In a narrow curved valley the bounded steps lean across the valley
// towards the gradient, whose linearised gain the curvature of the walls
// undoes: the bound shrinks trial after trial, or the reduction test holds
// on a step far shorter than the Gauss-Newton step, while that step still
// predicts a large share of chi-square along the valley. Before such an
// end counts as a minimum, the fractions 1, 1/10, 1/100 ... of the
// Gauss-Newton step (with every column that is not exactly dependent: a
// column the factor's rounding nearly resolves may be the one direction
// along which chi-square still falls) are tried, down to where the gain
// they predict falls below the rounding of chi-square or the tolerance; the
// first that lowers chi-square beyond both (and below the pass's accepted
// trial) is taken, and the fit goes on from there.

// The least gain, as a share of chi-square, that counts against such an
// end: beyond the rounding of chi-square, and beyond the tolerance, within
// which the reduction test calls a change none.
double least_gain(const FitState* s, const Linear& lin) {
  return lin.rounding > s->tolerance ? lin.rounding : s->tolerance;
}

// True when a fraction of the Gauss-Newton step was taken into the state's
// trial.
bool gauss_newton_search(FitState* s, Passes* ps, const Linear& lin, int code, const double* x, const double* y,
                         const double* weights, int n, const double* parameters, int np) {
  const int m = s->m;
  for (int k = 0; k < m; ++k)
    if (!std::isfinite(lin.gn[k])) return false;
  const double best = ps->accepted ? s->chisq_trial : lin.chisq;
  const double least = least_gain(s, lin);
  double trial[ML_FIT_MAX_PARAMETERS];
  for (double t = 1.0; 2.0 * t * lin.gn_share > least; t *= s->options.search_fraction) {
    for (int i = 0; i < np; ++i) trial[i] = parameters[i];
    for (int k = 0; k < m; ++k) trial[s->index[k]] -= t * lin.gn[k];
    const double chisq = chi_square(code, x, y, weights, n, trial, np, &s->value_evaluations);
    if (!(chisq < best) || !(1.0 - chisq / lin.chisq > least)) continue;
    for (int i = 0; i < np; ++i) s->trial[i] = trial[i];
    s->chisq_trial = chisq;
    ps->accepted = true;
    ps->current = false;
    return true;
  }
  return false;
}

// Whether or not a fraction is taken, the next pass starts the trust
// region afresh, as the field's reference minimiser starts from there: the
// scaling from the columns at its parameters and the bound restart_bound of
// their scaled size. The bound may have shrunk to the width of a valley
// whose floor the linearised model does not follow, while a longer step
// lowers chi-square.
//
// Which ends are looked at so, and how often (the share gates): a stalled
// bound always is; where the reduction test held on a step the bound held
// back, only where the Gauss-Newton step still predicts more than
// suspect_share of chi-square (else the fit ends ML_FIT_SUSPECT_SHARE). The
// search and the fresh start are made again only where chi-square has
// fallen beyond its rounding and the tolerance since they were last made
// (else ML_FIT_NO_GAIN_SINCE_FRESH_BOUND: a pass that starts afresh and
// lowers nothing ends the fit at a minimum), and by more than escape_share
// of it unless the Gauss-Newton step predicts more than large_share (else
// ML_FIT_ESCAPE_SHARE: a fit that creeps along a valley floor by far less
// than both is at its floor to that share, and is not carried on to its
// pass limit; once the rounding is measured, only where the fall since the
// fresh bound comes to at most the tolerance a pass: a creep that gains
// more than the tolerance a pass gains what the reduction test counts).
// None of these ends is taken while the rounding is the estimate and
// exceeds the tolerance: the rounding is measured first (see
// "The rounding of chi-square").

// How a pass's trials end: a trial accepted, the reduction test held on an
// undamped trial (kConverged), the reduction test held on a step the bound
// held back (kBounded), no step within any bound the parameters resolve
// lowered chi-square (kStalled), or the step could not be made (kBroken).
// Neither bounded end shows a minimum by itself (see "The Gauss-Newton
// direction" above).
enum class PassEnd { kAccepted, kConverged, kBounded, kStalled, kBroken };

// The trials of one pass, until one is accepted, an end test holds, or the
// bound falls below what the parameters resolve. The accepted trial is the
// state's trial.
PassEnd trials(FitState* s, Passes* ps, const Linear& lin, int code, const double* x, const double* y,
               const double* weights, int n, const double* parameters, int np) {
  const int m = s->m;
  double at[8];
  for (int k = 0; k < m; ++k) at[k] = parameters[s->index[k]];
  const double xnorm = scaled_length(m, ps->diag, at);
  const LevMarqOptions& o = s->options;
  ps->refuted = false;
  ps->tried_in_rounding = false;
  // The bound's floor is MINPACK's fixed one (lmder's end "xtol is too
  // small"): the machine precision of the parameters' scaled size.
  for (int attempt = 0; attempt < o.max_trials && ps->delta > DBL_EPSILON * xnorm; ++attempt) {
    double v[8], step[8];
    ml_trust::levenberg_step(lin.qr, ps->diag, ps->delta, &ps->par, v);
    const double par = ps->par;
    ps->last_par = par;
    for (int k = 0; k < m; ++k) step[k] = -v[k];
    const double pnorm = scaled_length(m, ps->diag, step);
    if (!std::isfinite(pnorm) || !std::isfinite(par)) return PassEnd::kBroken;
    if (s->passes == 1 && attempt == 0) ps->delta = std::fmin(ps->delta, pnorm);
    // A damped step follows the valley's floor where it curves.
    double path[8];
    for (int k = 0; k < m; ++k) path[k] = step[k];
    if (par > 0.0)
      accelerated_path(s, lin, ps->diag, par, ps->delta, code, x, y, weights, n, parameters, np, step, path);
    for (int i = 0; i < np; ++i) s->trial[i] = parameters[i];
    for (int k = 0; k < m; ++k) s->trial[s->index[k]] += path[k];
    // The pass's first trial is usually accepted, and its factor is then
    // the next pass's: it is made with the values.
    const bool with_factor = attempt == 0;
    if (with_factor) {
      s->derivative_evaluations +=
          factorise(s, code, x, y, weights, n, s->trial, np, &ps->next_chisq, &ps->next_carried, &ps->next);
      s->chisq_trial = ps->next_chisq;
    } else {
      s->chisq_trial = chi_square(code, x, y, weights, n, s->trial, np, &s->value_evaluations);
    }
    const Gain g = gain_of(lin, step, par, pnorm, s->chisq_trial);
    update_bound(g, pnorm, lin.chisq, s->chisq_trial, &ps->delta, &ps->par);
    const bool small = small_reduction(s, g);
    // A trial that the linearised model promised a gain beyond the least
    // that counts, and that raised chi-square beyond its rounding instead.
    if (g.actual < 0.0 && g.predicted > least_gain(s, lin)) ps->refuted = true;
    if (par == 0.0 && g.actual == 0.0) ps->tried_in_rounding = true;
    if (g.ratio >= o.accept) {
      ps->accepted = true;
      const bool lowered = g.ratio >= kGoodRatio && par > o.lambda_full &&
                           lower_damping(s, ps, lin, code, x, y, weights, n, parameters, np);
      ps->current = with_factor && !lowered;
      if (ps->current) {
        ps->factor = ps->next;
        ps->chisq = ps->next_chisq;
        ps->carried = ps->next_carried;
      }
      if (!small || lowered) return PassEnd::kAccepted;
      return par == 0.0 ? PassEnd::kConverged : PassEnd::kBounded;
    }
    if (small) return par == 0.0 ? PassEnd::kConverged : PassEnd::kBounded;
  }
  return PassEnd::kStalled;
}

// The fresh start of the trust region at the pass's parameters.
void restart_bound(FitState* s, Passes* ps, const Linear& lin, const double* parameters) {
  const int m = s->m;
  double at[8];
  for (int k = 0; k < m; ++k) {
    const double c = lin.qr.acnorm[k];
    s->scale[k] = c * c;
    ps->diag[k] = c > 0.0 ? c : 1.0;
    at[k] = parameters[s->index[k]];
  }
  const double size = scaled_length(m, ps->diag, at);
  const double share = s->options.restart_bound;
  ps->delta = size > 0.0 && std::isfinite(size) ? share * size : share;
}

// The gate that a bounded end (kBounded or kStalled) at chi-square
// `reached` meets, or ML_FIT_NOT_ENDED where the fit is to go on beyond the
// bound.
FitEnd bounded_gate(const FitState* s, const Passes* ps, const Linear& lin, PassEnd end, double reached,
                    const double* parameters) {
  const LevMarqOptions& o = s->options;
  const bool suspect = end == PassEnd::kStalled || (end == PassEnd::kBounded && lin.gn_share > o.suspect_share);
  if (!suspect) return ML_FIT_SUSPECT_SHARE;
  const double fallen = 1.0 - reached / ps->escape_chisq;
  // The Gauss-Newton step is within reach where it moves the parameters by
  // at most 1 / restart_bound of their scaled size (ten times that size, a
  // hundred fresh bounds): the linearised model says nothing of a step many
  // times the parameters.
  double at[8];
  for (int k = 0; k < s->m; ++k) at[k] = parameters[s->index[k]];
  const bool within = scaled_length(s->m, ps->diag, lin.gn) <= scaled_length(s->m, ps->diag, at) / o.restart_bound;
  if (!(fallen > least_gain(s, lin))) {
    if (!ps->measured) return ML_FIT_NO_GAIN_SINCE_FRESH_BOUND;
    // The step's promise stands unless a trial of the pass refuted the
    // linearised model on a shorter step, where it promises at most
    // large_share: a gain the model cannot keep along its own path is no
    // gain hidden in the rounding. Nor is one the pass looked for along the
    // Gauss-Newton step itself and found within the rounding.
    const bool promised = lin.gn_share > least_gain(s, lin) &&
                          !(ps->refuted && lin.gn_share <= o.large_share) && !ps->tried_in_rounding;
    if (within && promised) return ML_FIT_GAIN_IN_ROUNDING;
    return lin.rounding > s->tolerance ? ML_FIT_NO_GAIN_BEYOND_ROUNDING : ML_FIT_NO_GAIN_SINCE_FRESH_BOUND;
  }
  if (fallen > o.escape_share || ((within || !ps->measured) && lin.gn_share > o.large_share))
    return ML_FIT_NOT_ENDED;
  // On data whose rounding had to be measured (more digits than the
  // tolerance resolves), a fall since the fresh bound of more than the
  // tolerance a pass is a creep that gains what the reduction test counts,
  // not a valley floor: the fit goes on.
  const int passes = s->passes - ps->escape_pass;
  if (ps->measured && passes > 0 && fallen / passes > s->tolerance) return ML_FIT_NOT_ENDED;
  return ML_FIT_ESCAPE_SHARE;
}

// After a bounded end (kBounded or kStalled): ML_FIT_NOT_ENDED where the fit
// goes on from a fraction of the Gauss-Newton step or into a pass with the
// bound started afresh; else the gate that ends it.
FitEnd beyond_bound(FitState* s, Passes* ps, const Linear& lin, PassEnd end, int code, const double* x,
                    const double* y, const double* weights, int n, const double* parameters, int np) {
  const double reached = ps->accepted ? s->chisq_trial : lin.chisq;
  const FitEnd gate = bounded_gate(s, ps, lin, end, reached, parameters);
  if (gate != ML_FIT_NOT_ENDED) {
    // No end is taken on the estimate where it hides more than the
    // tolerance (see "The rounding of chi-square" above): the fit measures
    // the rounding and looks again from a fresh bound.
    if (ps->measured || !(lin.rounding > s->tolerance)) return gate;
    ps->measured = true;
    ps->escape_chisq = reached;
    ps->escape_pass = s->passes;
    ps->restart = true;
    return ML_FIT_NOT_ENDED;
  }
  const bool searched = gauss_newton_search(s, ps, full_rank(lin), code, x, y, weights, n, parameters, np);
  ps->escape_chisq = searched ? s->chisq_trial : reached;
  ps->escape_pass = s->passes;
  ps->restart = true;
  return ML_FIT_NOT_ENDED;
}

// The points of a fit and what the passes know of them.
struct Data {
  int code;
  const double *x, *y, *weights;
  int n, np;
  double sum;    // the weighted sum of the squared data
  double floor;  // the rounding floor of chi-square
};

// Linearises the model at the pass's parameters into lin (the factor of
// the pass before where it was made at these parameters), raises the
// scaling, and sets the bound: the first from the starting damping, a
// fresh one where the pass before asked for it. False where chi-square or
// the linearised model is not finite.
bool linearise_pass(FitState* s, Passes* ps, const Data& d, double* parameters, Linear* lin) {
  if (!ps->current)
    s->derivative_evaluations +=
        factorise(s, d.code, d.x, d.y, d.weights, d.n, parameters, d.np, &ps->chisq, &ps->carried, &ps->factor);
  ps->current = true;
  const LevMarqOptions& o = s->options;
  if (!linearise(ps->factor, ps->chisq, o.dependent, lin)) return false;
  s->chisq = lin->chisq;
  lin->measured = ps->measured;
  lin->rounding = ps->measured ? rounding_share(o, d.sum, lin->chisq, ps->carried)
                 : (lin->chisq > 0.0 ? o.rounding_gain * std::sqrt(d.sum / lin->chisq) : 0.0);
  raise_scales(s, *lin, ps->diag);
  if (s->passes == 1) ps->delta = first_bound(*lin, ps->diag, ps->par, o.fallback_bound);
  const bool restarted = ps->restart;
  if (restarted) restart_bound(s, ps, *lin, parameters);
  ps->restart = false;
  // A pass that starts afresh steps as the reference minimiser would,
  // with every column that is not exactly dependent.
  if (restarted) *lin = full_rank(*lin);
  return true;
}

// One pass, the method's steps in order: linearise, the convergence tests
// at the parameters, the trials within the bound, the look beyond a
// bounded end, and the parameters moved to an accepted trial. Returns
// ML_FIT_NOT_ENDED while the fit goes on, else how it ended.
FitEnd one_pass(FitState* s, Passes* ps, const Data& d, double* parameters, double* lambda, Linear* lin) {
  if (!linearise_pass(s, ps, d, parameters, lin)) return ML_FIT_NOT_FINITE;
  ps->accepted = false;
  FitEnd end = convergence_tests(s, *lin, ps->diag, parameters, d.floor);
  PassEnd trial_end = PassEnd::kConverged;
  if (end != ML_FIT_NOT_ENDED)
    final_step(s, ps, *lin, d.code, d.x, d.y, d.weights, d.n, parameters, d.np);
  else
    trial_end = trials(s, ps, *lin, d.code, d.x, d.y, d.weights, d.n, parameters, d.np);
  s->lambda = ps->last_par > 0.0 ? ps->last_par : s->options.lambda_low;
  *lambda = s->lambda;
  switch (trial_end) {
    case PassEnd::kAccepted: break;
    case PassEnd::kBroken: return ML_FIT_STEP_FAILED;
    case PassEnd::kConverged:
      if (end == ML_FIT_NOT_ENDED) end = ML_FIT_SMALL_REDUCTION;
      break;
    case PassEnd::kBounded:
    case PassEnd::kStalled:
      end = beyond_bound(s, ps, *lin, trial_end, d.code, d.x, d.y, d.weights, d.n, parameters, d.np);
      break;
  }
  if (ps->accepted)
    for (int i = 0; i < d.np; ++i) parameters[i] = s->trial[i];
  return end;
}

// The damped passes, from the working lambda in the state, until a pass
// ends the fit or the pass limit is reached. Returns how the fit ended;
// at a "Done." end, *coefficients_current tells whether the state's
// curvature matrix is already that of the final parameters.
FitEnd trust_region_passes(FitState* s, const Data& d, double* parameters, int pass_limit, double* lambda,
                           MathContext* ctx, bool* coefficients_current) {
  Passes ps;
  // The working lambda is ten times the given one's magnitude (held to
  // lambda_low at least) and is divided by 10 for the first step.
  ps.par = s->lambda / 10.0;
  ps.last_par = ps.par;
  while (true) {
    if (s->passes >= pass_limit) return ML_FIT_PASS_LIMIT;
    ++s->passes;
    Linear lin;
    const FitEnd end = one_pass(s, &ps, d, parameters, lambda, &lin);
    if (end == ML_FIT_NOT_ENDED) {
      progress(ctx, s, lin.chisq);
      continue;
    }
    // Where the fit ends at the parameters of the pass's factor, the
    // curvature matrix is that factor's R'R, with no evaluation more.
    if (ml_fit_end_done(end) && !ps.accepted && ps.current) {
      curvature_from_factor(s, ps.factor, ps.chisq);
      *coefficients_current = true;
    }
    return end;
  }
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

FitEndKind ml_fit_end_kind(FitEnd end) {
  switch (end) {
    case ML_FIT_NOT_ENDED: return ML_FIT_KIND_RUNNING;
    case ML_FIT_EXACT:
    case ML_FIT_GRADIENT:
    case ML_FIT_SMALL_STEP:
    case ML_FIT_SMALL_REDUCTION:
    case ML_FIT_UNDAMPED_STEP:
    case ML_FIT_NO_GAIN_SINCE_FRESH_BOUND:
    case ML_FIT_NO_GAIN_BEYOND_ROUNDING: return ML_FIT_KIND_CONVERGED;
    case ML_FIT_SUSPECT_SHARE:
    case ML_FIT_ESCAPE_SHARE: return ML_FIT_KIND_SHARE_GATE;
    case ML_FIT_PASS_LIMIT:
    case ML_FIT_GAIN_IN_ROUNDING: return ML_FIT_KIND_PASS_LIMIT;
    case ML_FIT_NOT_FINITE:
    case ML_FIT_STEP_FAILED: return ML_FIT_KIND_FAILURE;
    case ML_FIT_ALL_FIXED:
    case ML_FIT_TOO_MANY_PARAMETERS:
    case ML_FIT_TOO_FEW_POINTS:
    case ML_FIT_INVALID_INPUT:
    case ML_FIT_BUSY:
    case ML_FIT_REFUSED: return ML_FIT_KIND_REFUSAL;
  }
  return ML_FIT_KIND_FAILURE;
}

bool ml_fit_end_done(FitEnd end) {
  const FitEndKind kind = ml_fit_end_kind(end);
  return kind == ML_FIT_KIND_CONVERGED || kind == ML_FIT_KIND_SHARE_GATE;
}

const wchar_t* ml_fit_end_text(FitEnd end) {
  switch (ml_fit_end_kind(end)) {
    case ML_FIT_KIND_RUNNING: return L"Fitting...";
    case ML_FIT_KIND_CONVERGED:
    case ML_FIT_KIND_SHARE_GATE: return L"Done.";
    case ML_FIT_KIND_PASS_LIMIT: return L"Too many iterations.";
    case ML_FIT_KIND_FAILURE: return L"Parameters evaluation error.";
    case ML_FIT_KIND_REFUSAL: break;
  }
  switch (end) {
    case ML_FIT_ALL_FIXED: return L"All fitting parameters are fixed.";
    case ML_FIT_TOO_MANY_PARAMETERS: return L"Too many parameters.";
    case ML_FIT_TOO_FEW_POINTS: return L"Insufficient number of points.";
    case ML_FIT_BUSY:
    case ML_FIT_REFUSED: return L"";
    default: return L"Parameters evaluation error.";
  }
}

const char* ml_fit_end_name(FitEnd end) {
  switch (end) {
    case ML_FIT_NOT_ENDED: return "not_ended";
    case ML_FIT_EXACT: return "exact";
    case ML_FIT_GRADIENT: return "gradient";
    case ML_FIT_SMALL_STEP: return "small_step";
    case ML_FIT_SMALL_REDUCTION: return "small_reduction";
    case ML_FIT_UNDAMPED_STEP: return "undamped_step";
    case ML_FIT_NO_GAIN_SINCE_FRESH_BOUND: return "no_gain_since_fresh_bound";
    case ML_FIT_SUSPECT_SHARE: return "suspect_share";
    case ML_FIT_ESCAPE_SHARE: return "escape_share";
    case ML_FIT_PASS_LIMIT: return "pass_limit";
    case ML_FIT_NOT_FINITE: return "not_finite";
    case ML_FIT_STEP_FAILED: return "step_failed";
    case ML_FIT_ALL_FIXED: return "all_fixed";
    case ML_FIT_TOO_MANY_PARAMETERS: return "too_many_parameters";
    case ML_FIT_TOO_FEW_POINTS: return "too_few_points";
    case ML_FIT_INVALID_INPUT: return "invalid_input";
    case ML_FIT_BUSY: return "busy";
    case ML_FIT_REFUSED: return "refused";
    case ML_FIT_GAIN_IN_ROUNDING: return "gain_in_rounding";
    case ML_FIT_NO_GAIN_BEYOND_ROUNDING: return "no_gain_beyond_rounding";
  }
  return "unknown";
}

namespace {

const LevMarqOptions kDefaultOptions{};

// The caller's arguments of one call and what the call made of them.
struct Call {
  Data d;
  double* parameters;
  double* errors;
  int* iterations;
  double* lambda;
  MathContext* ctx;
  bool coefficients_current = false;  // at a "Done.": the state's curvature is at the end
};

// The one place where a call ends: the state takes its end and, by the
// end's kind, the context its message (with the trace tag) and status,
// the caller's arrays their values. A "Done." returns the fit result, its
// standard errors (0 where they cannot be computed), the passes made and
// the last lambda; the pass limit returns 1.0 with no errors, the passes
// made and the parameters of the last accepted step; a failure returns 1.0 with the
// status set, no errors and the lambda as given; a refusal returns 1.0
// with the status set and everything else as it was, and the busy and
// refused calls leave the context as it was too.
double end_fit(FitState* s, FitEnd end, Call* c, double given_lambda) {
  s->end = end;
  const FitEndKind kind = ml_fit_end_kind(end);
  if (end == ML_FIT_BUSY || end == ML_FIT_REFUSED || c->ctx == nullptr) return 1.0;
  MathContext* ctx = c->ctx;
  const wchar_t* text = ml_fit_end_text(end);
  const Data& d = c->d;
  switch (kind) {
    case ML_FIT_KIND_CONVERGED:
    case ML_FIT_KIND_SHARE_GATE: {
      const double result = finish(s, d.code, d.x, d.y, d.weights, d.n, c->parameters, c->errors, d.np,
                                   c->coefficients_current);
      s->done = 1;
      // A fit that made passes shows its last progress text (the result)
      // before the message.
      if (s->passes > 0) progress(ctx, s, result);
      ctx->status = 0;
      ml_message(ctx, text);
      append_tag(ctx);
      *c->iterations = s->passes;
      return result;
    }
    case ML_FIT_KIND_PASS_LIMIT:
      clear_errors(c->errors, d.np);
      ctx->status = 0;
      ml_message(ctx, text);
      append_tag(ctx);
      // The passes made, as after a "Done.": the limit where it was
      // reached, fewer where the fit stopped before it, and never a limit
      // above the most passes a fit makes.
      *c->iterations = s->passes;
      return 1.0;
    case ML_FIT_KIND_FAILURE:
      clear_errors(c->errors, d.np);
      *c->lambda = given_lambda;
      return fail(ctx, text);
    default:
      return fail(ctx, text);
  }
}

// The checks before the first pass: the free parameters into the state and
// the usable points counted; the refusal's end, or ML_FIT_NOT_ENDED.
FitEnd refusal(FitState* s, const double* x, const double* y, const double* weights, int n,
               const double* parameters, const int32_t* free_flags, int np, const int* iterations,
               const double* lambda) {
  if (iterations == nullptr || lambda == nullptr) return ML_FIT_INVALID_INPUT;
  if (np <= 0 || parameters == nullptr || free_flags == nullptr) return ML_FIT_ALL_FIXED;
  // The count is checked before any array is read: the models take at most
  // 8 parameters and the trial storage holds 8, so a longer array always has
  // too many. A damping value or a parameter that is not finite could only
  // end in an endless trial loop or an evaluation error: refused at once.
  if (np > ML_FIT_MAX_PARAMETERS) return ML_FIT_TOO_MANY_PARAMETERS;
  if (!std::isfinite(*lambda)) return ML_FIT_INVALID_INPUT;
  for (int i = 0; i < np; ++i)
    if (!std::isfinite(parameters[i])) return ML_FIT_INVALID_INPUT;
  for (int i = 0; i < np; ++i) {
    if (free_flags[i] != 0) s->index[s->m++] = i;
  }
  if (s->m == 0) return ML_FIT_ALL_FIXED;
  if (x != nullptr && y != nullptr && weights != nullptr) {
    for (int i = 0; i < n; ++i)
      if (weights[i] > 0.0) ++s->points;
  }
  if (s->m >= s->points) return ML_FIT_TOO_FEW_POINTS;
  return ML_FIT_NOT_ENDED;
}

// A lambda of 0: one undamped least-squares step from zero, exact for
// models that are linear in their parameters.
FitEnd undamped_fit(FitState* s, const Data& d, double* parameters) {
  for (int k = 0; k < s->m; ++k) parameters[s->index[k]] = 0.0;
  if (!undamped_step(s, d.code, d.x, d.y, d.weights, d.n, parameters, d.np)) return ML_FIT_STEP_FAILED;
  return ML_FIT_UNDAMPED_STEP;
}

}  // namespace

double ml_fit_levmarq_state(FitState* s, int code, const double* x, const double* y,
                            const double* weights, int n, double* parameters, double* errors,
                            const int32_t* free_flags, int np, FitModel* model,
                            int* iterations, double* lambda, MathContext* ctx) {
  return ml_fit_levmarq_options(s, nullptr, code, x, y, weights, n, parameters, errors, free_flags, np, model,
                                iterations, lambda, ctx);
}

double ml_fit_levmarq_options(FitState* s, const LevMarqOptions* options, int code, const double* x,
                              const double* y, const double* weights, int n, double* parameters,
                              double* errors, const int32_t* free_flags, int np, FitModel* /*model*/,
                              int* iterations, double* lambda, MathContext* ctx) {
  FitState own;
  if (s == nullptr) s = &own;
  *s = FitState{};
  s->options = options != nullptr ? *options : kDefaultOptions;
  const LevMarqOptions& o = s->options;
  Call c{{code, x, y, weights, n, np, 0.0, 0.0}, parameters, errors, iterations, lambda, ctx};
  const double given_lambda = lambda != nullptr ? *lambda : 0.0;
  if (ctx == nullptr) return end_fit(s, ML_FIT_INVALID_INPUT, &c, given_lambda);
  if (ctx->status != 0) return end_fit(s, ML_FIT_BUSY, &c, given_lambda);
  if (ctx->refuse == 1) return end_fit(s, ML_FIT_REFUSED, &c, given_lambda);
  ctx->status = 1;
  ml_message(ctx, ml_fit_end_text(ML_FIT_NOT_ENDED));

  s->tolerance = ctx->tol < o.min_tolerance ? o.min_tolerance : ctx->tol;
  if (lambda != nullptr) s->lambda = 10.0 * start_lambda(o, *lambda);
  const FitEnd refused = refusal(s, x, y, weights, n, parameters, free_flags, np, iterations, lambda);
  if (refused != ML_FIT_NOT_ENDED) return end_fit(s, refused, &c, given_lambda);

  if (s->lambda == 0.0) return end_fit(s, undamped_fit(s, c.d, parameters), &c, given_lambda);
  c.d.sum = data_sum(y, weights, n);
  c.d.floor = o.exact_multiple * DBL_EPSILON * DBL_EPSILON * c.d.sum;
  const int pass_limit = *iterations < o.max_passes ? *iterations : o.max_passes;
  const FitEnd end = trust_region_passes(s, c.d, parameters, pass_limit, lambda, ctx, &c.coefficients_current);
  return end_fit(s, end, &c, given_lambda);
}
