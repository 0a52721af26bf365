// The admittance model written again for the judges of the fitting engine
// (tests/support/admittance_formula.h): it gives the model's known values,
// agrees with the library's model where both are right, and its
// derivatives are those of its own values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "support/admittance_formula.h"
#include "support/fit_drawn_families.h"
#include "support/fit_problems.h"

namespace {

constexpr double kNewDocument[8] = {10.0, 1e-7, 1e-9, 1e-9, 1e-9, 1e-6, 1e-9, 1e-4};

TEST(AdmittanceFormula, GivesTheModelsKnownValues) {
  struct Row {
    const char* what;
    int code;
    double f, expected;
  };
  const Row rows[] = {
      {"CP at 100 Hz", ML_MODEL_CP, 100.0, 2.99606e-9},
      {"CP at 1 MHz", ML_MODEL_CP, 1e6, 1.00452e-9},
      {"CP at 100 MHz (the inductance dominates)", ML_MODEL_CP, 1e8, -2.53133e-11},
      {"G/w at 100 Hz", ML_MODEL_GW, 100.0, 6.48610e-11},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_NEAR(admittance_formula::value(row.code, kNewDocument, row.f), row.expected, 6e-6 * std::fabs(row.expected));
  }
}

TEST(AdmittanceFormula, WithoutLeadsAndBranchesIsTheParallelPartAlone) {
  const double p[8] = {0.0, 0.0, 2e-9, 3e-10, 0.0, 1e-6, 0.0, 1e-4};
  for (double f : {10.0, 1e3, 1e5, 1e7}) {
    SCOPED_TRACE(f);
    const double w = 2.0 * 3.141592653589793 * f;
    EXPECT_NEAR(admittance_formula::value(ML_MODEL_CP, p, f), 3e-10, 1e-15 * 3e-10);
    EXPECT_NEAR(admittance_formula::value(ML_MODEL_GW, p, f), 2e-9 / w, 1e-15 * 2e-9 / w);
  }
}

// Parameters drawn as the benchmark's families draw them, and frequencies
// over their spectra below a third of the series resonance.
struct Point {
  double p[8];
  double f;
};

std::vector<Point> drawn_points() {
  std::vector<Point> out;
  fit_problems::Random rnd(2027);
  for (int i = 0; i < 200; ++i) {
    Point pt;
    fit_drawn::draw_parameters(rnd, pt.p);
    if (i % 4 == 1) pt.p[ML_PAR_R] = pt.p[ML_PAR_L] = 0.0;
    if (i % 4 == 2) pt.p[ML_PAR_C2] = 0.0;
    const double top = std::min(fit_drawn::resonance(pt.p) / 3.0, 1e8);
    pt.f = top / std::pow(10.0, 7.0 * rnd.next());
    out.push_back(pt);
  }
  return out;
}

TEST(AdmittanceFormula, AgreesWithTheLibrarysModelToRounding) {
  for (const Point& pt : drawn_points()) {
    for (int code : {ML_MODEL_CP, ML_MODEL_GW}) {
      double q[8];
      std::copy(pt.p, pt.p + 8, q);
      const double library = ml_fit_function(code, q, pt.f, 8);
      const double formula = admittance_formula::value(code, pt.p, pt.f);
      EXPECT_NEAR(formula, library, 1e-12 * std::fabs(library)) << code << " at " << pt.f;
    }
  }
}

// Each derivative against a central difference of the formula's own values
// and against the library's derivative.
TEST(AdmittanceFormula, DerivativesAreThoseOfItsValues) {
  for (const Point& pt : drawn_points()) {
    for (int code : {ML_MODEL_CP, ML_MODEL_GW}) {
      double d[8], library[8], q[8];
      admittance_formula::value(code, pt.p, pt.f, d);
      std::copy(pt.p, pt.p + 8, q);
      ml_fit_evaluate(code, q, library, 8, pt.f);
      const double v = std::fabs(admittance_formula::value(code, pt.p, pt.f));
      for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(std::to_string(code) + " parameter " + std::to_string(k) + " at " + std::to_string(pt.f));
        // A parameter at 0 (r, L or C2) steps by a size of its kind.
        const double scale = pt.p[k] != 0.0 ? std::fabs(pt.p[k]) : kNewDocument[k];
        const double h = 1e-5 * scale;
        double up[8], down[8];
        std::copy(pt.p, pt.p + 8, up);
        std::copy(pt.p, pt.p + 8, down);
        up[k] += h;
        down[k] -= h;
        const double difference =
            (admittance_formula::value(code, up, pt.f) - admittance_formula::value(code, down, pt.f)) / (2.0 * h);
        // Both measured against the change the parameter's scale makes in
        // the value: the difference's truncation stays below 1e-6 of it,
        // its rounding (some machine precisions of the value over the
        // step's 2e-5) below 1e-9 of the value.
        const double size = std::fabs(d[k]) * scale;
        EXPECT_NEAR(d[k] * scale, difference * scale, 1e-6 * size + 1e-9 * v);
        EXPECT_NEAR(d[k] * scale, library[k] * scale, 1e-9 * size + 1e-12 * v);
      }
    }
  }
}

}  // namespace
