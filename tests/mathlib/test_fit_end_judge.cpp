// The verdicts of the fitting engine's judges (tests/support/fit_end_judge.h):
// the rounding of chi-square they allow, and where a "Done." is false, a
// "Too many iterations." at a minimum and a fit higher than before.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "support/fit_end_judge.h"

namespace {

TEST(FitEndJudge, TheRoundingUnitIsTheWeightedSumOfTheSquaredDataTimesEpsSquared) {
  const double y[4] = {2.0, -3.0, 100.0, 1.0};
  const double w[4] = {1.0, 2.0, 0.0, 0.5};  // the point of weight 0 takes no part
  EXPECT_DOUBLE_EQ(fit_judge::rounding_unit(y, w, 4), (4.0 + 18.0 + 0.5) * DBL_EPSILON * DBL_EPSILON);
}

// With the unit 1: the floor of 1000 alone at chi-square 0, and 2 x 4
// sqrt(chi) beside it.
TEST(FitEndJudge, TheRoundingOfChiSquareIsTheFloorAndWhatResidualsOfAFewRoundingsChange) {
  struct Row {
    double chi, rounding;
  };
  const Row rows[] = {{0.0, 1000.0}, {1.0, 1008.0}, {1e6, 1000.0 + 8e3}, {1e12, 1000.0 + 8e6}, {-5.0, 1000.0}};
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(fit_judge::rounding_of(row.chi, 1.0), row.rounding) << row.chi;
}

TEST(FitEndJudge, ADoneIsFalseOnlyWhereTheJudgeGainsBeyondTheAllowedStepsAndTheRounding) {
  // Tolerance 1e-9: the allowed steps are 1e-6 of chi-square. Data of unit
  // 1e-30: the floor 1e-27, and at chi 1e-10 the rounding is 1e-27 + 8
  // sqrt(1e-40) = 8e-20 (8e-10 of chi-square). Data of ten digits (S = 1,
  // chi-square 1e-20 of it): the rounding is 8 eps 1e-10, 1.8e-5 of
  // chi-square, above the allowed steps.
  struct Row {
    const char* what;
    double unit, chi, from;
    bool false_done;
  };
  const double tol = 1e-9, ten_digits = DBL_EPSILON * DBL_EPSILON;
  const Row rows[] = {
      {"no gain", 1e-30, 1e-10, 1e-10, false},
      {"a gain within the allowed steps", 1e-30, 1e-10, 1e-10 * (1.0 - 0.9e-6), false},
      {"a gain beyond them", 1e-30, 1e-10, 1e-10 * (1.0 - 1.1e-6), true},
      {"a large gain", 1e-30, 1e-10, 0.5e-10, true},
      {"at the data's rounding, within the floor", 1e-30, 5e-28, 1e-28, false},
      {"beyond the floor", 1e-30, 5e-27, 1e-28, true},
      {"ten digits, a gain of 2e-6 within the rounding", ten_digits, 1e-20, 1e-20 * (1.0 - 2e-6), false},
      {"ten digits, a gain of 3e-5 beyond it", ten_digits, 1e-20, 1e-20 * (1.0 - 3e-5), true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(fit_judge::false_done(row.chi, row.from, tol, row.unit), row.false_done) << row.what;
}

TEST(FitEndJudge, ATooManyIterationsIsAtAMinimumWhereTheJudgeGainsBelowAMillionthOrTheRounding) {
  struct Row {
    const char* what;
    double chi, from;
    bool at_minimum;
  };
  const double unit = 1e-30;  // rounding at chi 1e-10: 8e-20
  const Row rows[] = {
      {"no gain", 1e-10, 1e-10, true},
      {"a gain of 0.9e-6", 1e-10, 1e-10 * (1.0 - 0.9e-6), true},
      {"a gain of 1.1e-6", 1e-10, 1e-10 * (1.0 - 1.1e-6), false},
      {"a gain of a tenth", 1e-10, 0.9e-10, false},
      {"at the data's rounding", 900e-30, 0.0, true},
      {"above it", 2000e-30, 0.0, false},
  };
  for (const Row& row : rows) EXPECT_EQ(fit_judge::at_minimum(row.chi, row.from, unit), row.at_minimum) << row.what;
}

TEST(FitEndJudge, AFitIsHigherOnlyBeyondTheRoundingOfChiSquare) {
  struct Row {
    const char* what;
    double before, after;
    bool higher;
  };
  const double unit = 1e-30;  // rounding at 1e-10: 8e-20 + 1e-27
  const Row rows[] = {
      {"the same", 1e-10, 1e-10, false},
      {"lower", 1e-10, 0.5e-10, false},
      {"higher within the rounding", 1e-10, 1e-10 + 7e-20, false},
      {"higher beyond it", 1e-10, 1e-10 + 9e-20, true},
      {"from the data's rounding to another point of it", 1e-28, 9e-28, false},
      {"from the data's rounding to above it", 1e-28, 3e-27, true},
  };
  for (const Row& row : rows) EXPECT_EQ(fit_judge::higher(row.before, row.after, unit), row.higher) << row.what;
}

}  // namespace
