// The linear algebra of the fitting engine's trust region: the weighted
// Jacobian of the residuals reduced to the triangular factor of its QR
// factorisation a block of points at a time, that factor refactored with
// column pivoting, and the Levenberg-Marquardt step that fits a bound on its
// scaled length (Moré's method: the Levenberg parameter found by a
// safeguarded Newton iteration on the step's length).
//
// Sizes are at most 8 free parameters; every array is fixed and nothing is
// allocated.
#pragma once

namespace ml_trust {

constexpr int kMax = 8;
// Rows absorbed into the factor at a time (the engine's block of points).
constexpr int kRows = 16;

// The Jacobian of the residuals f = sqrt(w) (model - y) reduced to R (upper
// triangle, columns in the free parameters' order) with Q'f.
struct Factor {
  int m = 0;
  double r[kMax][kMax] = {};
  double qtf[kMax] = {};
};

// Absorbs `count` rows (rows[j][i]: column j of row i; rhs[i]: the
// residual of row i) into the factor by Householder reflections of the
// stacked matrix [R; rows]. The rows are overwritten.
void absorb(Factor* f, double rows[kMax][kRows], double rhs[kRows], int count);

// R of J P, with P the column permutation that puts the largest remaining
// column first at every step (zero columns last), and Q'f to match. A
// column whose sine with the span of the columns before it is below
// `dependent` ends the rank.
struct Pivoted {
  int m = 0;
  double r[kMax][kMax] = {};  // upper triangle; the strict lower is scratch
  int ipvt[kMax] = {};        // the free parameter of each column
  double qtf[kMax] = {};
  double acnorm[kMax] = {};   // the Jacobian's column norms, free order
  int rank = 0;               // columns before the first numerically dependent one
};

void pivot(const Factor& f, double dependent, Pivoted* p);

// The gradient J'f of half the sum of squares, free order.
void gradient(const Pivoted& p, double g[kMax]);

// The Gauss-Newton step x (free order) that minimises |J x - f| over the
// columns of full rank, the others 0. The parameters move by -x.
void gauss_newton(const Pivoted& p, double x[kMax]);

// The step x (free order) that minimises |J x - f|^2 + par |D x|^2 for the
// scaling `diag` (D, free order, every entry above 0).
void damped_step(Pivoted p, const double diag[kMax], double par, double x[kMax]);

// Moré's Levenberg-Marquardt parameter: the step x of `par` whose scaled
// length |D x| is within a tenth of `delta`, or the Gauss-Newton step with
// par 0 where that is already within 1.1 delta. `par` goes in as the
// starting estimate and comes out as the parameter of the step.
void levenberg_step(const Pivoted& p, const double diag[kMax], double delta, double* par, double x[kMax]);

// The Euclidean norm of n entries, without overflow or harmful underflow.
double norm(int n, const double* v);

}  // namespace ml_trust
