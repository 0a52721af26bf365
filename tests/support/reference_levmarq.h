// A reference Levenberg-Marquardt minimiser for tests and benchmarks of the
// fitting engine: weighted least squares over the library's models, the
// damping of Nielsen (gain-ratio control) on normal equations scaled by the
// largest column norm seen so far (Moré's scaling), solved by Cholesky
// factorisation, stopping on a relative reduction of chi-square or a
// relative step below the tolerances. It is written plainly and independently
// of the engine so that the two can be compared on the same problems.
#pragma once

#include <cmath>
#include <cstdint>

#include "mathlib/mathlib.h"

namespace reference {

struct Result {
  bool converged = false;  // stopped on a tolerance, not on a limit or a failure
  double chisq = 0.0;      // chi-square at the returned parameters
  int iterations = 0;      // trials made
  int64_t derivative_evaluations = 0;  // model values with derivatives
  int64_t value_evaluations = 0;       // model values alone
};

struct Problem {
  int code;
  const double* x;
  const double* y;
  const double* w;
  int n;
};

inline double chi_square(const Problem& pr, double* p) {
  double sum = 0.0;
  for (int i = 0; i < pr.n; ++i) {
    if (!(pr.w[i] > 0.0)) continue;
    const double dy = pr.y[i] - ml_fit_evaluate(pr.code, p, nullptr, 8, pr.x[i]);
    sum += pr.w[i] * dy * dy;
  }
  return sum;
}

// Chi-square, gradient g = J^T W r and normal matrix a = J^T W J over the
// free parameters.
inline double normal_equations(const Problem& pr, double* p, const int* index, int m,
                               double g[8], double a[8][8]) {
  for (int j = 0; j < m; ++j) {
    g[j] = 0.0;
    for (int k = 0; k < m; ++k) a[j][k] = 0.0;
  }
  double sum = 0.0, d[8] = {};
  for (int i = 0; i < pr.n; ++i) {
    const double wt = pr.w[i];
    if (!(wt > 0.0)) continue;
    const double r = pr.y[i] - ml_fit_evaluate(pr.code, p, d, 8, pr.x[i]);
    sum += wt * r * r;
    for (int j = 0; j < m; ++j) {
      g[j] += wt * d[index[j]] * r;
      for (int k = 0; k <= j; ++k) a[j][k] += wt * d[index[j]] * d[index[k]];
    }
  }
  for (int j = 0; j < m; ++j)
    for (int k = j + 1; k < m; ++k) a[j][k] = a[k][j];
  return sum;
}

// Solves b z = rhs for a symmetric positive definite b by Cholesky; false
// when b is not positive definite.
inline bool cholesky_solve(double b[8][8], int m, const double* rhs, double* z) {
  double l[8][8] = {};
  for (int j = 0; j < m; ++j) {
    double diag = b[j][j];
    for (int k = 0; k < j; ++k) diag -= l[j][k] * l[j][k];
    if (!(diag > 0.0)) return false;
    l[j][j] = std::sqrt(diag);
    for (int i = j + 1; i < m; ++i) {
      double v = b[i][j];
      for (int k = 0; k < j; ++k) v -= l[i][k] * l[j][k];
      l[i][j] = v / l[j][j];
    }
  }
  double t[8];
  for (int i = 0; i < m; ++i) {
    double v = rhs[i];
    for (int k = 0; k < i; ++k) v -= l[i][k] * t[k];
    t[i] = v / l[i][i];
  }
  for (int i = m - 1; i >= 0; --i) {
    double v = t[i];
    for (int k = i + 1; k < m; ++k) v -= l[k][i] * z[k];
    z[i] = v / l[i][i];
  }
  return true;
}

// Minimises chi-square over the free parameters of p (8 entries) in place.
inline Result levmarq(const Problem& pr, double* p, const int32_t* free_flags,
                      double ftol = 1.49e-8, double xtol = 1.49e-8, int max_trials = 2000) {
  Result res;
  int index[8], m = 0;
  for (int k = 0; k < 8; ++k)
    if (free_flags[k]) index[m++] = k;
  double g[8], a[8][8], scale[8] = {};
  double chisq = normal_equations(pr, p, index, m, g, a);
  res.derivative_evaluations += pr.n;
  for (int k = 0; k < m; ++k) scale[k] = std::sqrt(a[k][k]) > 0.0 ? std::sqrt(a[k][k]) : 1.0;
  double mu = 1e-3, nu = 2.0;
  while (res.iterations < max_trials) {
    ++res.iterations;
    double b[8][8], rhs[8], z[8], h[8];
    for (int j = 0; j < m; ++j) {
      for (int k = 0; k < m; ++k) b[j][k] = a[j][k] / (scale[j] * scale[k]);
      b[j][j] += mu;
      rhs[j] = g[j] / scale[j];
    }
    if (!cholesky_solve(b, m, rhs, z)) {
      mu *= nu;
      nu *= 2.0;
      if (!(mu < 1e300)) break;
      continue;
    }
    double step = 0.0, size = 0.0, predicted = 0.0;
    for (int k = 0; k < m; ++k) {
      h[k] = z[k] / scale[k];
      step += z[k] * z[k];
      size += scale[k] * p[index[k]] * scale[k] * p[index[k]];
      predicted += h[k] * (mu * scale[k] * scale[k] * h[k] + g[k]);
    }
    if (std::sqrt(step) <= xtol * (std::sqrt(size) + xtol)) {
      res.converged = true;
      break;
    }
    double trial[8];
    for (int k = 0; k < 8; ++k) trial[k] = p[k];
    for (int k = 0; k < m; ++k) trial[index[k]] += h[k];
    const double chisq_trial = chi_square(pr, trial);
    res.value_evaluations += pr.n;
    const double rho = std::isfinite(chisq_trial) && predicted > 0.0
                           ? (chisq - chisq_trial) / predicted
                           : -1.0;
    if (rho > 0.0) {
      const double reduction = chisq - chisq_trial;
      for (int k = 0; k < 8; ++k) p[k] = trial[k];
      const double before = chisq;
      chisq = normal_equations(pr, p, index, m, g, a);
      res.derivative_evaluations += pr.n;
      for (int k = 0; k < m; ++k) scale[k] = std::fmax(scale[k], std::sqrt(a[k][k]));
      const double c = 2.0 * rho - 1.0;
      mu *= std::fmax(1.0 / 3.0, 1.0 - c * c * c);
      nu = 2.0;
      if (reduction <= ftol * before && predicted <= ftol * before) {
        res.converged = true;
        break;
      }
    } else {
      mu *= nu;
      nu *= 2.0;
      if (!(mu < 1e300)) break;
    }
  }
  res.chisq = chisq;
  return res;
}

}  // namespace reference
