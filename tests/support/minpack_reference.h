// The field's reference minimiser beside the engine: MINPACK's lmder (the
// C translation of the Debian package libcminpack-dev) with its usual
// tolerances, ftol = xtol = 1.49012e-8 (the square root of the machine
// precision) and gtol = 0, internal scaling by the Jacobian's column norms
// (mode 1), step bound factor 100 and at most 100 (m + 1) evaluations. A
// tolerance and a step bound factor of the caller's take the place of the
// usual ones: a factor of 0.1 keeps lmder's first steps short, so that from
// a given point it looks for the minimum nearest to it. The residuals are
// sqrt(w) (y - f) over the points of weight above 0, and the Jacobian is the
// model's derivatives of the free parameters. The admittance spectra (CP and
// G/w) and their derivatives are those of support/admittance_formula.h,
// written again from the circuit, so that the judge shares no code with the
// engine it judges; the library's model serves the other codes, and the
// runs that time lmder beside the engine (ModelSource::kLibrary), so that
// both minimisers pay the same for an evaluation.
#pragma once

#include <cminpack.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mathlib/mathlib.h"
#include "support/admittance_formula.h"

namespace minpack_reference {

// Which model lmder fits: the admittance written again (the judges'), or
// the library's own (for timing only).
enum class ModelSource { kFormula, kLibrary };

// The model's value at x, and its eight derivatives into d when given.
inline double model_value(int code, const double* p, double x, double* d = nullptr,
                          ModelSource source = ModelSource::kFormula) {
  if (source == ModelSource::kFormula && admittance_formula::is_admittance(code))
    return admittance_formula::value(code, p, x, d);
  double q[8];
  for (int k = 0; k < 8; ++k) q[k] = p[k];
  return d != nullptr ? ml_fit_evaluate(code, q, d, 8, x) : ml_fit_function(code, q, x, 8);
}

// chi-square of the points of weight above 0 at p, by the judge's model.
inline double chi_square(int code, const double* x, const double* y, const double* w, int n, const double* p) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!(w[i] > 0.0)) continue;
    const double dy = y[i] - model_value(code, p, x[i]);
    sum += w[i] * dy * dy;
  }
  return sum;
}

struct Result {
  int info = 0;            // lmder's info: 1 to 4 a tolerance, 5 the evaluation limit
  double chisq = 0.0;      // chi-square at the returned parameters
  int nfev = 0;            // evaluations of the residuals
  int njev = 0;            // evaluations of the Jacobian
  double seconds = 0.0;
  // Stopped on one of its tolerances (or could not reduce chi-square any
  // further to rounding: info 6 to 8).
  bool converged() const { return (info >= 1 && info <= 4) || (info >= 6 && info <= 8); }
};

struct Fit {
  int code;
  std::vector<double> x, y, root_w;  // the usable points only
  int index[8];
  int m = 0;
  double p[8];
  ModelSource source = ModelSource::kFormula;
};

inline int residuals(void* data, int points, int m, const double* q, double* fvec, double* fjac, int ldfjac,
                     int iflag) {
  Fit* fit = static_cast<Fit*>(data);
  double p[8];
  for (int k = 0; k < 8; ++k) p[k] = fit->p[k];
  for (int j = 0; j < m; ++j) p[fit->index[j]] = q[j];
  double d[8];
  for (int i = 0; i < points; ++i) {
    if (iflag == 1) {
      fvec[i] = fit->root_w[i] * (fit->y[i] - model_value(fit->code, p, fit->x[i], nullptr, fit->source));
    } else if (iflag == 2) {
      model_value(fit->code, p, fit->x[i], d, fit->source);
      for (int j = 0; j < m; ++j) fjac[i + j * ldfjac] = -fit->root_w[i] * d[fit->index[j]];
    }
  }
  for (int i = 0; i < points && iflag == 1; ++i)
    if (!std::isfinite(fvec[i])) return -1;
  return 0;
}

// Fits the free parameters of p (8 entries) in place; ftol = xtol = tol.
// chi-square is the judges' (the formula's) whatever model lmder fits.
inline Result lmder_fit(int code, const double* x, const double* y, const double* w, int n, double* p,
                        const int32_t* free_flags, double tol = 1.49012e-8, double factor = 100.0,
                        ModelSource source = ModelSource::kFormula) {
  Fit fit;
  fit.code = code;
  fit.source = source;
  for (int i = 0; i < n; ++i) {
    if (!(w[i] > 0.0)) continue;
    fit.x.push_back(x[i]);
    fit.y.push_back(y[i]);
    fit.root_w.push_back(std::sqrt(w[i]));
  }
  for (int k = 0; k < 8; ++k) {
    fit.p[k] = p[k];
    if (free_flags[k]) fit.index[fit.m++] = k;
  }
  const int points = static_cast<int>(fit.x.size());
  const int m = fit.m;
  Result r;
  if (m == 0 || points < m) return r;
  std::vector<double> q(m), fvec(points), fjac(points * m), diag(m), qtf(m), wa1(m), wa2(m), wa3(m), wa4(points);
  std::vector<int> ipvt(m);
  for (int j = 0; j < m; ++j) q[j] = p[fit.index[j]];
  const auto start = std::chrono::steady_clock::now();
  r.info = lmder(residuals, &fit, points, m, q.data(), fvec.data(), fjac.data(), points, tol, tol, 0.0,
                 100 * (m + 1), diag.data(), 1, factor, 0, &r.nfev, &r.njev, ipvt.data(), qtf.data(), wa1.data(),
                 wa2.data(), wa3.data(), wa4.data());
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int j = 0; j < m; ++j) p[fit.index[j]] = q[j];
  r.chisq = chi_square(code, x, y, w, n, p);
  return r;
}

// The share of chi-square that lmder held to `tol` (ftol = xtol) and
// started with step bound factor 0.1 at p gains from there: how far p is
// from the minimum nearest to it. p is not changed.
inline double gain_from(int code, const double* x, const double* y, const double* w, int n, const double* p,
                        const int32_t* free_flags, double tol) {
  double q[8];
  for (int k = 0; k < 8; ++k) q[k] = p[k];
  const double at = chi_square(code, x, y, w, n, q);
  const Result r = lmder_fit(code, x, y, w, n, q, free_flags, tol, 0.1);
  return at > 0.0 ? (at - r.chisq) / at : 0.0;
}

}  // namespace minpack_reference
