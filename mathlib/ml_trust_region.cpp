// The trust region's linear algebra: see ml_trust_region.h.
#include "mathlib/ml_trust_region.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace ml_trust {

double norm(int n, const double* v) {
  double big = 0.0;
  for (int i = 0; i < n; ++i) big = std::fmax(big, std::fabs(v[i]));
  if (!(big > 0.0) || !std::isfinite(big)) return big;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = v[i] / big;
    sum += t * t;
  }
  return big * std::sqrt(sum);
}

// The reflection of column k of [R; rows]: its diagonal entry R[k][k] and
// the rows' entries, applied to the columns after k and to the residuals.
// The rows below k of R are 0 in column k, so they take no part.
void absorb(Factor* f, double rows[kMax][kRows], double rhs[kRows], int count) {
  const int m = f->m;
  for (int k = 0; k < m; ++k) {
    double* v = rows[k];
    double sigma = 0.0;
    for (int i = 0; i < count; ++i) sigma += v[i] * v[i];
    if (sigma == 0.0) continue;
    const double x0 = f->r[k][k];
    const double length = std::sqrt(x0 * x0 + sigma);
    const double alpha = x0 > 0.0 ? -length : length;
    const double v0 = x0 - alpha;
    const double tau = 2.0 / (v0 * v0 + sigma);
    f->r[k][k] = alpha;
    for (int j = k + 1; j < m; ++j) {
      double* c = rows[j];
      double s = v0 * f->r[k][j];
      for (int i = 0; i < count; ++i) s += v[i] * c[i];
      const double t = tau * s;
      f->r[k][j] -= t * v0;
      for (int i = 0; i < count; ++i) c[i] -= t * v[i];
    }
    double s = v0 * f->qtf[k];
    for (int i = 0; i < count; ++i) s += v[i] * rhs[i];
    const double t = tau * s;
    f->qtf[k] -= t * v0;
    for (int i = 0; i < count; ++i) rhs[i] -= t * v[i];
  }
}

namespace {

// The norm of rows `from` on of column k.
double column_norm(const double a[kMax][kMax], int m, int from, int k) {
  double v[kMax];
  for (int i = from; i < m; ++i) v[i - from] = a[i][k];
  return norm(m - from, v);
}

// Reflects rows j on of column j onto the diagonal, applied to the later
// columns and to qtf.
void reflect(double a[kMax][kMax], double qtf[kMax], int m, int j) {
  double sigma = 0.0;
  for (int i = j + 1; i < m; ++i) sigma += a[i][j] * a[i][j];
  if (sigma == 0.0) return;
  const double x0 = a[j][j];
  const double length = std::sqrt(x0 * x0 + sigma);
  const double alpha = x0 > 0.0 ? -length : length;
  const double v0 = x0 - alpha;
  const double tau = 2.0 / (v0 * v0 + sigma);
  for (int k = j + 1; k < m; ++k) {
    double s = v0 * a[j][k];
    for (int i = j + 1; i < m; ++i) s += a[i][j] * a[i][k];
    const double t = tau * s;
    a[j][k] -= t * v0;
    for (int i = j + 1; i < m; ++i) a[i][k] -= t * a[i][j];
  }
  double s = v0 * qtf[j];
  for (int i = j + 1; i < m; ++i) s += a[i][j] * qtf[i];
  const double t = tau * s;
  qtf[j] -= t * v0;
  for (int i = j + 1; i < m; ++i) qtf[i] -= t * a[i][j];
  a[j][j] = alpha;
  for (int i = j + 1; i < m; ++i) a[i][j] = 0.0;
}

// Solves min |[R; D'] z - [qtf; 0]| for the pivoted R and a diagonal
// D' (free order, entries 0 allowed), by Givens rotations that eliminate
// D' row by row into the transpose of R kept in the strict lower triangle.
// x receives z in free order and sdiag the diagonal of the triangular
// factor S of the combined matrix (S' in the lower triangle of r beside it).
// The upper triangle and diagonal of r are kept.
void qr_solve(Pivoted* p, const double scaled[kMax], double x[kMax], double sdiag[kMax]) {
  const int m = p->m;
  double (*r)[kMax] = p->r;
  double wa[kMax], diagonal[kMax];
  for (int j = 0; j < m; ++j) {
    for (int i = j; i < m; ++i) r[i][j] = r[j][i];
    diagonal[j] = r[j][j];
    wa[j] = p->qtf[j];
  }
  for (int j = 0; j < m; ++j) {
    const double d = scaled[p->ipvt[j]];
    if (d != 0.0) {
      for (int k = j; k < m; ++k) sdiag[k] = 0.0;
      sdiag[j] = d;
      double qtbpj = 0.0;
      for (int k = j; k < m; ++k) {
        if (sdiag[k] == 0.0) continue;
        double sine, cosine;
        if (std::fabs(r[k][k]) < std::fabs(sdiag[k])) {
          const double cotangent = r[k][k] / sdiag[k];
          sine = 0.5 / std::sqrt(0.25 + 0.25 * cotangent * cotangent);
          cosine = sine * cotangent;
        } else {
          const double tangent = sdiag[k] / r[k][k];
          cosine = 0.5 / std::sqrt(0.25 + 0.25 * tangent * tangent);
          sine = cosine * tangent;
        }
        r[k][k] = cosine * r[k][k] + sine * sdiag[k];
        const double t = cosine * wa[k] + sine * qtbpj;
        qtbpj = -sine * wa[k] + cosine * qtbpj;
        wa[k] = t;
        for (int i = k + 1; i < m; ++i) {
          const double u = cosine * r[i][k] + sine * sdiag[i];
          sdiag[i] = -sine * r[i][k] + cosine * sdiag[i];
          r[i][k] = u;
        }
      }
    }
    sdiag[j] = r[j][j];
    r[j][j] = diagonal[j];
  }
  int rank = m;
  for (int j = 0; j < m; ++j) {
    if (sdiag[j] == 0.0 && rank == m) rank = j;
    if (rank < m) wa[j] = 0.0;
  }
  for (int j = rank - 1; j >= 0; --j) {
    double sum = 0.0;
    for (int i = j + 1; i < rank; ++i) sum += r[i][j] * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  for (int j = 0; j < m; ++j) x[p->ipvt[j]] = wa[j];
}

}  // namespace

void pivot(const Factor& f, double dependent, Pivoted* p) {
  const int m = f.m;
  *p = Pivoted{};
  p->m = m;
  for (int i = 0; i < m; ++i) {
    p->qtf[i] = f.qtf[i];
    p->ipvt[i] = i;
    for (int j = 0; j < m; ++j) p->r[i][j] = j >= i ? f.r[i][j] : 0.0;
  }
  for (int j = 0; j < m; ++j) p->acnorm[j] = column_norm(p->r, m, 0, j);
  for (int j = 0; j < m; ++j) {
    int best = j;
    double largest = -1.0;
    for (int k = j; k < m; ++k) {
      const double c = column_norm(p->r, m, j, k);
      if (c > largest) {
        largest = c;
        best = k;
      }
    }
    if (best != j) {
      for (int i = 0; i < m; ++i) std::swap(p->r[i][j], p->r[i][best]);
      std::swap(p->ipvt[j], p->ipvt[best]);
    }
    reflect(p->r, p->qtf, m, j);
  }
  // The rank: the columns before the first whose part outside the span of
  // the columns before it is within the rounding of its own length (the
  // sine of its angle with that span below `dependent`). The Gauss-Newton
  // step leaves the rest out, as it leaves out an exactly dependent one.
  p->rank = m;
  for (int j = 0; j < m; ++j) {
    if (!(std::fabs(p->r[j][j]) > dependent * p->acnorm[p->ipvt[j]])) {
      p->rank = j;
      break;
    }
  }
}

void gradient(const Pivoted& p, double g[kMax]) {
  for (int j = 0; j < p.m; ++j) {
    double sum = 0.0;
    for (int i = 0; i <= j; ++i) sum += p.r[i][j] * p.qtf[i];
    g[p.ipvt[j]] = sum;
  }
}

void gauss_newton(const Pivoted& p, double x[kMax]) {
  const int m = p.m;
  double wa[kMax] = {};
  for (int j = 0; j < m; ++j) wa[j] = j < p.rank ? p.qtf[j] : 0.0;
  for (int k = p.rank - 1; k >= 0; --k) {
    wa[k] /= p.r[k][k];
    for (int i = 0; i < k; ++i) wa[i] -= p.r[i][k] * wa[k];
  }
  for (int j = 0; j < m; ++j) x[p.ipvt[j]] = wa[j];
}

void damped_step(Pivoted p, const double diag[kMax], double par, double x[kMax]) {
  double scaled[kMax], sdiag[kMax];
  const double root = std::sqrt(par);
  for (int j = 0; j < p.m; ++j) scaled[j] = root * diag[j];
  qr_solve(&p, scaled, x, sdiag);
}

void levenberg_step(const Pivoted& given, const double diag[kMax], double delta, double* par, double x[kMax]) {
  Pivoted p = given;
  const int m = p.m;
  double (*r)[kMax] = p.r;
  double wa1[kMax], wa2[kMax], sdiag[kMax];
  gauss_newton(p, x);
  for (int j = 0; j < m; ++j) wa2[j] = diag[j] * x[j];
  double dxnorm = norm(m, wa2);
  double fp = dxnorm - delta;
  if (fp <= 0.1 * delta) {
    *par = 0.0;
    return;
  }
  // A lower bound of the parameter from the Newton step at 0 (full rank
  // only), and an upper bound from the gradient.
  double parl = 0.0;
  if (p.rank == m) {
    for (int j = 0; j < m; ++j) wa1[j] = diag[p.ipvt[j]] * (wa2[p.ipvt[j]] / dxnorm);
    for (int j = 0; j < m; ++j) {
      double sum = 0.0;
      for (int i = 0; i < j; ++i) sum += r[i][j] * wa1[i];
      wa1[j] = (wa1[j] - sum) / r[j][j];
    }
    const double t = norm(m, wa1);
    parl = ((fp / delta) / t) / t;
  }
  for (int j = 0; j < m; ++j) {
    double sum = 0.0;
    for (int i = 0; i <= j; ++i) sum += r[i][j] * p.qtf[i];
    wa1[j] = sum / diag[p.ipvt[j]];
  }
  const double gnorm = norm(m, wa1);
  double paru = gnorm / delta;
  if (paru == 0.0) paru = DBL_MIN / std::fmin(delta, 0.1);
  double lm = std::fmin(std::fmax(*par, parl), paru);
  if (lm == 0.0) lm = gnorm / dxnorm;
  for (int iteration = 1;; ++iteration) {
    if (lm == 0.0) lm = std::fmax(DBL_MIN, 0.001 * paru);
    const double root = std::sqrt(lm);
    for (int j = 0; j < m; ++j) wa1[j] = root * diag[j];
    qr_solve(&p, wa1, x, sdiag);
    for (int j = 0; j < m; ++j) wa2[j] = diag[j] * x[j];
    dxnorm = norm(m, wa2);
    const double previous = fp;
    fp = dxnorm - delta;
    if (std::fabs(fp) <= 0.1 * delta || (parl == 0.0 && fp <= previous && previous < 0.0) || iteration == 10) break;
    // Newton's correction of the parameter.
    for (int j = 0; j < m; ++j) wa1[j] = diag[p.ipvt[j]] * (wa2[p.ipvt[j]] / dxnorm);
    for (int j = 0; j < m; ++j) {
      wa1[j] /= sdiag[j];
      for (int i = j + 1; i < m; ++i) wa1[i] -= r[i][j] * wa1[j];
    }
    const double t = norm(m, wa1);
    const double correction = ((fp / delta) / t) / t;
    if (fp > 0.0) parl = std::fmax(parl, lm);
    if (fp < 0.0) paru = std::fmin(paru, lm);
    lm = std::fmax(parl, lm + correction);
  }
  *par = lm;
}

}  // namespace ml_trust
