// The Levenberg-Marquardt engine: weighted least squares over the models of
// ml_fit_models.cpp with free and fixed parameters, a convergence test on the
// relative change of chi-square and standard errors from the inverse
// curvature matrix.
//
// While a damped fit runs, each free parameter is normalised by the largest
// diagonal element of the curvature matrix seen so far in the fit, not by the
// current one: a parameter whose influence fades as it grows (a relaxation
// branch that drifts towards a bare conductance) would otherwise be damped
// less and less and run off to overflow. The lambda-0 step, the finish and
// the standard errors normalise by the current diagonal. A rejected trial
// that moves no parameter by more than the tolerance ends the fit as
// converged, rather than raising the damping past its limit first.
//
// All working storage is the fixed-size FitState; nothing is allocated while
// a fit runs.
#include <cmath>
#include <cwchar>

#include "mathlib/mathlib.h"

namespace {

constexpr wchar_t kTag[] = L"   [ml_fit_levmarq]";
constexpr double kMinTolerance = 2.220446049250313e-15;
constexpr double kLambdaLow = 1e-12;
constexpr double kLambdaHigh = 1e12;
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
// inverted or a diagonal is not positive, ok stays false and 1.0 is returned.
double finish(FitState* s, int code, const double* x, const double* y, const double* w, int n,
              double* parameters, double* errors, int np, bool coefficients_current, bool* ok) {
  s->lambda = 0.0;
  for (double& v : s->scale) v = 0.0;  // the errors take the plain diagonal
  *ok = false;
  if (!coefficients_current) ml_fit_coef(s, code, x, y, w, n, parameters, s->derivatives, np);
  double root[8];
  if (normalise_and_invert(s, root) < 0) return 1.0;
  const double result = std::sqrt(s->chisq / (s->points - s->m));
  clear_errors(errors, np);
  for (int k = 0; k < s->m; ++k) {
    const double a = s->alpha[k][k];
    const double inv = s->matrix[k][k];
    if (!(a > 0.0) || !(inv > 0.0)) return 1.0;
    if (errors != nullptr) errors[s->index[k]] = result * std::sqrt(inv) / std::sqrt(a);
  }
  *ok = true;
  return result;
}

// The point loop of the coefficients for M free parameters. The model is
// evaluated for a block of points first and the block is then accumulated:
// no call interrupts the accumulation, so its sums stay in registers instead
// of going through memory at every point. Each sum still takes its points in
// order, one at a time, exactly as a plain loop would.
constexpr int kBlock = 16;

template <int M>
int64_t coef_points(const int* index, int code, const double* x, const double* y,
                    const double* weights, int n, double* parameters, double* scratch, int np,
                    double* chisq_out, double* beta_out, double (*alpha_out)[8]) {
  double chisq = 0.0;
  double beta[M > 0 ? M : 1] = {};
  double alpha[M > 0 ? M : 1][M > 0 ? M : 1] = {};
  double bw[kBlock], bdy[kBlock], bd[kBlock][M > 0 ? M : 1];
  int64_t evaluations = 0;
  int i = 0;
  while (i < n) {
    int filled = 0;
    for (; i < n && filled < kBlock; ++i) {
      const double wt = weights[i];
      if (!(wt > 0.0)) continue;
      const double f = ml_fit_evaluate(code, parameters, scratch, np, x[i]);
      bw[filled] = wt;
      bdy[filled] = y[i] - f;
      for (int j = 0; j < M; ++j) bd[filled][j] = scratch[index[j]];
      ++filled;
    }
    evaluations += filled;
    for (int b = 0; b < filled; ++b) {
      const double wt = bw[b], dy = bdy[b];
      chisq += wt * dy * dy;
      for (int j = 0; j < M; ++j) {
        const double wd = wt * bd[b][j];
        beta[j] += wd * dy;
        for (int k = 0; k <= j; ++k) alpha[j][k] += wd * bd[b][k];
      }
    }
  }
  *chisq_out = chisq;
  for (int j = 0; j < 8; ++j) {
    beta_out[j] = j < M ? beta[j] : 0.0;
    for (int k = 0; k < 8; ++k) alpha_out[j][k] = j < M && k <= j ? alpha[j][k] : 0.0;
  }
  return evaluations;
}

// Raises each free parameter's scale to its diagonal element of alpha when
// that is the largest seen so far in this fit.
void raise_scales(FitState* s) {
  for (int k = 0; k < s->m; ++k) {
    if (s->alpha[k][k] > s->scale[k]) s->scale[k] = s->alpha[k][k];
  }
}

// True when the trial moves no free parameter by more than the tolerance
// relative to its value: a rejected step that small means the parameters
// sit at the minimum as far as the tolerance can tell.
bool step_within_tolerance(const FitState* s, const double* parameters) {
  for (int k = 0; k < s->m; ++k) {
    const int i = s->index[k];
    if (!(std::fabs(s->trial[i] - parameters[i]) <= s->tolerance * std::fabs(parameters[i])))
      return false;
  }
  return true;
}

using CoefPoints = int64_t (*)(const int*, int, const double*, const double*, const double*, int,
                               double*, double*, int, double*, double*, double (*)[8]);
const CoefPoints kCoefPoints[9] = {coef_points<0>, coef_points<1>, coef_points<2>,
                                   coef_points<3>, coef_points<4>, coef_points<5>,
                                   coef_points<6>, coef_points<7>, coef_points<8>};

}  // namespace

int ml_fit_coef(FitState* s, int code, const double* x, const double* y, const double* weights,
                int n, double* parameters, double* scratch, int np) {
  const int m = s->m < 0 ? 0 : (s->m > 8 ? 8 : s->m);
  int index[8];
  for (int j = 0; j < m; ++j) index[j] = s->index[j];
  for (int k = 0; k < 8; ++k) scratch[k] = 0.0;
  double chisq = 0.0, beta[8], alpha[8][8];
  s->derivative_evaluations += kCoefPoints[m](index, code, x, y, weights, n, parameters, scratch,
                                              np, &chisq, beta, alpha);
  s->chisq = chisq;
  for (int j = 0; j < 8; ++j) {
    s->beta[j] = beta[j];
    for (int k = 0; k < 8; ++k) s->alpha[j][k] = alpha[j][k];
  }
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

  double chisq = 0.0;
  int64_t evaluations = 0;
  for (int i = 0; i < n; ++i) {
    const double wt = weights[i];
    if (!(wt > 0.0)) continue;
    const double dy = y[i] - ml_fit_evaluate(code, trial, nullptr, np, x[i]);
    ++evaluations;
    chisq += wt * dy * dy;
  }
  s->value_evaluations += evaluations;
  s->chisq_trial = chisq;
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
    if (!ok) {
      clear_errors(errors, np);
      return fail(ctx, L"Parameters evaluation error.");
    }
    s->done = 1;
    ctx->status = 0;
    ml_message(ctx, L"Done.");
    append_tag(ctx);
    *iterations = 0;
    return result;
  }

  const int pass_limit = *iterations < kMaxPasses ? *iterations : kMaxPasses;
  while (!s->done) {
    if (s->passes >= pass_limit) {
      // Stopped at the pass limit: the parameters are those of the last
      // accepted step; no standard errors are known.
      clear_errors(errors, np);
      ml_message(ctx, L"Too many iterations.");
      append_tag(ctx);
      ctx->status = 0;
      return 1.0;
    }
    ++s->passes;

    ml_fit_coef(s, code, x, y, weights, n, parameters, s->derivatives, np);
    raise_scales(s);
    if (s->lambda > kLambdaLow) s->lambda /= 10.0;

    bool stalled = false;
    for (;;) {
      if (ml_fit_trial(s, code, x, y, weights, n, parameters, s->trial, np) < 0) {
        clear_errors(errors, np);
        return fail(ctx, L"Parameters evaluation error.");
      }
      if (s->chisq_trial < s->chisq) break;
      if (step_within_tolerance(s, parameters)) {
        stalled = true;
        break;
      }
      if (s->lambda > kLambdaHigh) break;
      s->lambda *= 10.0;
    }

    if (!stalled && s->lambda <= kLambdaHigh) {
      for (int i = 0; i < np; ++i) parameters[i] = s->trial[i];
    }
    *lambda = s->lambda;

    double shown = s->chisq;
    if (stalled || s->chisq_trial * s->tolerance >= std::fabs(s->chisq - s->chisq_trial) ||
        s->lambda > kLambdaHigh) {
      // A stalled pass kept the parameters its coefficients were made at.
      result = finish(s, code, x, y, weights, n, parameters, errors, np, stalled, &ok);
      if (!ok) {
        clear_errors(errors, np);
        return fail(ctx, L"Parameters evaluation error.");
      }
      ctx->status = 0;
      s->done = 1;
      shown = result;
    }
    progress(ctx, s, shown);
  }

  ml_message(ctx, L"Done.");
  append_tag(ctx);
  *iterations = s->passes;
  return result;
}
