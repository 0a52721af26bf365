// What a spectrum hardly determines: the free parameters of a fitted model
// along which the measured points' chi-square hardly changes. The fitting
// session names them after a fit that does not end "OK.", so the user knows
// which parameter to fix or to start elsewhere. Qt-free.
#pragma once

#include <string>
#include <vector>

#include "mathlib/mathlib.h"

namespace velamor::fitting {

// An eigenvalue of the normalised curvature matrix (each free parameter
// scaled by its own curvature, so that the diagonal is 1) below this marks
// a direction that the points hardly determine: along it, a change that
// moves the model by a share s of its sensitivity to each parameter moves
// chi-square by less than 1e-6 s^2 of that. Chosen by measurement on the
// benchmark's fits of measured-looking spectra: those that end "OK." have
// their smallest eigenvalue above 1e-4, or below 1e-10 where a parameter
// is left undetermined; of those that do not, 121 of 161 lie below 1e-8,
// 3 more between 1e-8 and 1e-6, and the rest above 1e-4 (fits whose
// parameters are determined and only out of range).
inline constexpr double kHardlyDeterminedEigenvalue = 1e-6;
// The most directions, and names per direction, the advice gives.
inline constexpr int kAdviceDirections = 2;

struct Undetermined {
  // Per direction, smallest eigenvalue first: the parameter with the
  // largest component of the direction, and the second largest where it
  // takes a real part in it (-1 otherwise).
  std::vector<int> names;
  std::vector<int> partners;
  std::vector<double> eigenvalues;
  // The smallest eigenvalue of the normalised matrix (0 with a free
  // parameter the model does not depend on at all).
  double smallest = 0.0;
};

// The directions the points (weights above 0) hardly determine at the
// model's parameters, at most kAdviceDirections of them.
Undetermined HardlyDetermined(const FitModel* model, const double* x, const double* weights, int n);

// The line that names them: "The spectrum hardly determines GLF (with
// CHF): fix it or give it a start value." ("... GLF (with CHF) and r: fix
// them or give them start values." for two); empty for none.
std::wstring UndeterminedAdvice(const Undetermined& u);

// The eigenvalues (ascending) and eigenvectors (columns of `vectors`) of
// the symmetric m x m matrix a (m at most 8), by cyclic Jacobi rotations.
void SymmetricEigen(const double a[8][8], int m, double values[8], double vectors[8][8]);

}  // namespace velamor::fitting
