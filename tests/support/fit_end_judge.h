// The verdicts that the judges of the fitting engine give on a fit's end,
// shared by the reference benchmark (bench/bench_fit_reference.cpp) and the
// table of fit ends (bench/fit_end_table.cpp). The judge is lmder held to
// 1e-14 and started at the end with short first steps
// (support/minpack_reference.h); `from` is the chi-square where it stops.
// None of the thresholds is a constant of the engine.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace fit_judge {

// The floor, as a multiple of the data's own rounding unit eps^2 S (S the
// weighted sum of the squared data): a drop of chi-square below it is one
// of the data's rounding, which no judge can tell from a minimum. Full-
// precision data leave 0.6 to 15 such units where a fit reaches their
// rounding; 1000 lies above them.
inline constexpr double kFloorMultiple = 1000.0;
// The rounding a residual carries, in machine precisions of its value, for
// the share of chi-square that rounding can change beside the floor: a few,
// the model's own. As measured, chi-square by the library's model and by
// the judge's differ at the engine's ends of digits/scatter1e-10 (seed
// 4243) by up to 3.8e-6 of it (mean 5e-7), where 4 gives 1.8e-5; the
// judge's lmder held to 1e-14 gains 1e-6 to 2e-6 of chi-square from the
// small_step ends there, gains of rounding.
inline constexpr double kResidualRounding = 4.0;
// A "Done." is false where the judge lowers chi-square from it by more than
// this many times the engine's tolerance of chi-square (and the rounding):
// more than a thousand steps that each gain what the tolerance calls none.
inline constexpr double kAllowedSteps = 1000.0;
// A "Too many iterations." is at a minimum where the judge lowers
// chi-square from it by less than this share of it (or the rounding).
inline constexpr double kAtMinimumShare = 1e-6;

// The data's rounding unit: eps^2 times the weighted sum of the squared
// data over the points of weight above 0.
inline double rounding_unit(const double* y, const double* w, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    if (w[i] > 0.0) sum += w[i] * y[i] * y[i];
  return sum * DBL_EPSILON * DBL_EPSILON;
}

// The floor of data of rounding unit `unit`.
inline double floor_of(double unit) { return kFloorMultiple * unit; }

// The rounding of chi-square at chi: the floor, and 2 k eps sqrt(S chi),
// what residuals that each carry k = kResidualRounding machine precisions
// of their value can change in it.
inline double rounding_of(double chi, double unit) {
  return floor_of(unit) + 2.0 * kResidualRounding * std::sqrt(unit * std::max(chi, 0.0));
}

// A "Done." at chi from which the judge reaches `from`, with the engine's
// tolerance `tol`: false where the drop is beyond both the allowed steps
// and the rounding.
inline bool false_done(double chi, double from, double tol, double unit) {
  const double drop = chi - from;
  return drop > kAllowedSteps * tol * chi && drop > rounding_of(chi, unit);
}

// A "Too many iterations." at chi from which the judge reaches `from`: at a
// minimum where the drop is below kAtMinimumShare of chi or within the
// rounding.
inline bool at_minimum(double chi, double from, double unit) {
  const double drop = chi - from;
  return drop < kAtMinimumShare * chi || drop <= rounding_of(chi, unit);
}

// Whether a fit that ended at `before` ends higher at `after`, beyond the
// rounding of chi-square (at the larger of the two).
inline bool higher(double before, double after, double unit) {
  return after > before + rounding_of(std::max(before, after), unit);
}

}  // namespace fit_judge
