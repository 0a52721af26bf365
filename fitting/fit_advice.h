// What a spectrum hardly determines: the free parameters of a fitted model
// along which the measured points' chi-square hardly changes; and the line
// the fitting session writes after a fit that does not end "OK.", which
// names them and the parameters outside their ranges, each with a value in
// its range to fix it at, so that following it brings every parameter into
// its range; where fixing them would leave nothing free, it names start
// values to give instead, so that following it always leaves something to
// fit. Qt-free.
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

// One parameter the line after a fit tells the user to fix, and the value
// to fix it at (inside the parameter's range).
struct Fix {
  int parameter;
  double value;
  bool hardly;         // named because the spectrum hardly determines it
  bool start = false;  // to be given this start value and left free, not fixed
};

// What to fix after a fit that does not end "OK.", in parameter order: each
// parameter of `hardly` (free ones the spectrum hardly determines) and each
// free parameter outside its range; a parameter held already is never
// named (nor Tau1 with a C1 that is held). A parameter goes to its value where that
// lies in its range; r, L and C1 outside theirs go to 0 (C1 with Tau1,
// which the model no longer sees then); any other to its value in
// `guessed` (Guess's value), held to its range.
// The fixes never take every free parameter: where they would, the ones
// only hardly determined stay free (all but the best determined of them
// where no other is named); where the parameters outside their ranges, or
// the one free parameter, are all that is free, each is to be given a
// start value instead (`start`: Guess's value held to its range), so that
// the line followed leaves something to fit.
std::vector<Fix> FixesAfterFit(const FitModel* model, const std::vector<int>& hardly, const double* guessed);

// The line that says them, each value as the parameters page writes it:
// "Fix L at 0 and GLF at 5.4766e-3 (the spectrum hardly determines GLF):
// or give them start values." ("Fix GLF at 5.4766e-3 (...): or give it a
// start value." for one); for start values "Give C2 the start value
// 2.2e-10 and Tau2 the start value 1.02e-6: fixing them would leave nothing
// to fit."; empty for none.
std::wstring FixLine(const std::vector<Fix>& fixes, MathContext* ctx);

// The eigenvalues (ascending) and eigenvectors (columns of `vectors`) of
// the symmetric m x m matrix a (m at most 8), by cyclic Jacobi rotations.
void SymmetricEigen(const double a[8][8], int m, double values[8], double vectors[8][8]);

}  // namespace velamor::fitting
