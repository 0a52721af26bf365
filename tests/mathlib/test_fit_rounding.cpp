// The rounding that the model's values carry, measured on the model itself:
// CP and G/w written again from the circuit's formula in long double, at
// the points and parameters the fits meet (the truths and starts of the
// reference benchmark's families, the drawn families and the noise-free
// spectra and the spectra of six to ten digits), against the double values
// the engine fits with: each value carries a root mean square of 0.8 to
// 1.1 machine precisions of itself, the largest some six (kModelRounding, in
// machine precisions, is twice the root mean square). The rounding the
// engine takes for chi-square is to be judged by this figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mathlib/mathlib.h"
#include "support/fit_digit_families.h"
#include "support/fit_drawn_families.h"
#include "support/fit_families.h"
#include "support/fit_noise_free.h"

namespace {

// The rounding of a model value, in machine precisions of the value, as
// measured here.
constexpr double kModelRounding = 2.0;

// CP (gw false) or G/w (gw true) in long double, from the same double
// constant of 2 pi as the model, so that only the arithmetic differs.
long double admittance_long(const double* p, double f, bool gw) {
  using L = long double;
  const L r = p[ML_PAR_R], l = p[ML_PAR_L], glf = p[ML_PAR_GLF], chf = p[ML_PAR_CHF];
  const L c1 = p[ML_PAR_C1], t1 = p[ML_PAR_TAU1], c2 = p[ML_PAR_C2], t2 = p[ML_PAR_TAU2];
  const L w = static_cast<L>(6.283185307179586) * static_cast<L>(f);
  const L w2 = w * w;
  const L d1 = 1 + w2 * t1 * t1, d2 = 1 + w2 * t2 * t2;
  const L C = chf + c1 / d1 + c2 / d2;
  const L G = glf + w2 * t1 * c1 / d1 + w2 * t2 * c2 / d2;
  const L R = 1 + r * G - w2 * l * C;
  const L I = w * (r * C + l * G);
  const L D = R * R + I * I;
  return gw ? (G + r * G * G + w2 * r * C * C) / (w * D) : (C - l * G * G - w2 * l * C * C) / D;
}

// The rounding of each value in machine precisions of the value: the
// largest, and the root of the mean square over all values.
struct Spread {
  double largest = 0.0;
  double sum_squares = 0.0;
  long count = 0;
  void add(double units) {
    largest = std::max(largest, units);
    sum_squares += units * units;
    ++count;
  }
  double rms() const { return count > 0 ? std::sqrt(sum_squares / static_cast<double>(count)) : 0.0; }
};

void measure(const fit_families::Problem& pr, Spread* spread) {
  for (const double* p : {pr.truth, pr.start}) {
    for (double f : pr.f) {
      const double v = ml_fit_function(pr.code, const_cast<double*>(p), f, 8);
      const long double exact = admittance_long(p, f, pr.code == ML_MODEL_GW);
      if (!(std::fabs(v) > 0.0) || !std::isfinite(v)) continue;
      spread->add(static_cast<double>(std::fabs(static_cast<long double>(v) - exact) / std::fabs(exact)) /
                  DBL_EPSILON);
    }
  }
}

TEST(LevMarqRounding, TheModelValuesCarryTheRoundingTheEngineTakesForThem) {
  // In every family the root mean square rounding of a value (what a sum of
  // squared residuals carries) lies within the figure, and the figure within
  // four times it; the largest rounding of a value within four times the
  // figure. A model made less precise, or a figure a decade off what the
  // values carry either way, fails here.
  const double figure = kModelRounding;
  struct Family {
    const char* name;
    std::vector<fit_families::Problem> problems;
  };
  const Family families[] = {{"families", fit_families::all()},
                             {"drawn", fit_drawn::all(101)},
                             {"noise_free", fit_noise_free::all(101)},
                             {"digits", fit_digits::all(101)}};
  for (const Family& family : families) {
    Spread spread;
    for (const auto& p : family.problems) measure(p, &spread);
    SCOPED_TRACE(family.name);
    std::printf("%s: %ld values, largest %.3g, rms %.3g machine precisions\n", family.name, spread.count,
                spread.largest, spread.rms());
    EXPECT_GT(spread.count, 1000);
    EXPECT_LE(spread.rms(), figure);
    EXPECT_LE(figure, 4.0 * spread.rms());
    EXPECT_LE(spread.largest, 4.0 * figure);
  }
}

}  // namespace
