// The drawn fits of the engine's benchmark (tests/support/fit_drawn_families.h):
// a seed gives the same fits every time, another seed new ones in every
// part, and each fit is of the kind its family says.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "support/fit_drawn_families.h"

namespace {

using fit_families::Problem;

double model(const Problem& p, double f) {
  return p.code == ML_MODEL_GW ? ml_admittance_gw(p.truth, f) : ml_admittance_cp(p.truth, f);
}

// The root mean square of the relative scatter of the fitted column.
double scatter_of(const Problem& p) {
  double sum = 0.0;
  for (size_t i = 0; i < p.f.size(); ++i) {
    const double e = p.y()[i] / model(p, p.f[i]) - 1.0;
    sum += e * e;
  }
  return std::sqrt(sum / p.f.size());
}

int free_count(const Problem& p) {
  int m = 0;
  for (int k = 0; k < 8; ++k) m += p.free_flags[k] != 0;
  return m;
}

bool is_drawn(const Problem& p) { return p.name.rfind("drawn/", 0) == 0; }

TEST(FitDrawnFamilies, TheSameSeedGivesTheSameFits) {
  const std::vector<Problem> a = fit_drawn::all(501), b = fit_drawn::all(501);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].name);
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].f, b[i].f);
    EXPECT_EQ(a[i].y(), b[i].y());
    for (int k = 0; k < 8; ++k) EXPECT_EQ(a[i].start[k], b[i].start[k]);
  }
}

TEST(FitDrawnFamilies, AnotherSeedDrawsTruthSpectrumScatterAndStartAfresh) {
  const std::vector<Problem> a = fit_drawn::all(101), b = fit_drawn::all(11);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].name);
    ASSERT_EQ(a[i].name, b[i].name);
    if (a[i].noise > 0.0) {
      EXPECT_NE(a[i].y()[7] / model(a[i], a[i].f[7]), b[i].y()[7] / model(b[i], b[i].f[7]));
    }
    if (!is_drawn(a[i])) continue;
    EXPECT_NE(a[i].f.front(), b[i].f.front());
    for (int k = 0; k < 8; ++k) {
      EXPECT_NE(a[i].truth[k], b[i].truth[k]) << k;
      if (a[i].free_flags[k]) {
        EXPECT_NE(a[i].start[k] / a[i].truth[k], b[i].start[k] / b[i].truth[k]) << k;
      }
    }
  }
}

TEST(FitDrawnFamilies, EachDrawnFitIsOfItsFamilysKind) {
  const double two_pi = 6.283185307179586;
  for (uint32_t seed : {101u, 901u}) {
    int count = 0;
    for (const Problem& p : fit_drawn::all(seed)) {
      if (!is_drawn(p)) continue;
      SCOPED_TRACE(p.name + " seed " + std::to_string(seed));
      ++count;
      const int points = static_cast<int>(p.f.size());
      EXPECT_TRUE(points == 512 || points == 700 || points == 1000);
      EXPECT_EQ(p.code, p.name.rfind("drawn/gw/", 0) == 0 ? ML_MODEL_GW : ML_MODEL_CP);
      EXPECT_GE(free_count(p), 4);
      EXPECT_LE(free_count(p), 6);
      EXPECT_FALSE(p.free_flags[ML_PAR_R] || p.free_flags[ML_PAR_L]);
      for (int k = 0; k < 8; ++k) {
        const double factor = p.start[k] / p.truth[k];
        if (p.free_flags[k]) {
          EXPECT_GE(factor, 0.6) << k;
          EXPECT_LE(factor, 3.0) << k;
        } else {
          EXPECT_EQ(factor, 1.0) << k;
        }
      }
      // Both relaxations lie inside the spectrum, and it ends below the
      // series resonance.
      EXPECT_LT(p.f.front(), 0.1 / (two_pi * p.truth[ML_PAR_TAU2]) * 1.0000001);
      EXPECT_GT(p.f.back(), 1.0 / (two_pi * p.truth[ML_PAR_TAU1]));
      EXPECT_LE(p.f.back(), 1.0 / (3.0 * two_pi * std::sqrt(p.truth[ML_PAR_L] * p.truth[ML_PAR_CHF])) * 1.0000001);
      for (int i = 1; i < points; ++i) ASSERT_GT(p.f[i], p.f[i - 1]);
      // The scatter the name says, to a tenth of it over 512 points or more.
      EXPECT_NEAR(scatter_of(p), p.noise, 0.1 * p.noise + 1e-12);
      const double named = p.name.find("/scatter0.2/") != std::string::npos ? 0.002
                           : p.name.find("/scatter1/") != std::string::npos ? 0.01
                                                                               : 0.0;
      EXPECT_EQ(p.noise, named);
    }
    EXPECT_EQ(count, 360);
  }
}

TEST(FitDrawnFamilies, Six512StartsGlfToTau2AtPointSixOrOnePointSixTimesTheTruth) {
  // Pattern name and the factors of GLF ... Tau2; the drawn patterns take
  // 0.6 or 1.6 as the seed says.
  struct Case {
    const char* name;
    double factors[6];
  } cases[] = {
      {"six512/low", {0.6, 0.6, 0.6, 0.6, 0.6, 0.6}},
      {"six512/high", {1.6, 1.6, 1.6, 1.6, 1.6, 1.6}},
      {"six512/alternate", {0.6, 1.6, 0.6, 1.6, 0.6, 1.6}},
      {"six512/alternate_high", {1.6, 0.6, 1.6, 0.6, 1.6, 0.6}},
  };
  std::set<std::string> names;
  for (const Problem& p : fit_drawn::all(11)) {
    if (p.name.rfind("six512/", 0) != 0) continue;
    SCOPED_TRACE(p.name);
    names.insert(p.name);
    ASSERT_EQ(p.f.size(), 512u);
    EXPECT_EQ(p.code, ML_MODEL_CP);
    EXPECT_DOUBLE_EQ(p.f.front(), 10.0);
    EXPECT_DOUBLE_EQ(p.f.back(), 1e7);
    EXPECT_NEAR(scatter_of(p), 0.002, 0.0002);
    EXPECT_EQ(p.start[ML_PAR_R], fit_problems::kTruth[ML_PAR_R]);
    EXPECT_EQ(p.start[ML_PAR_L], fit_problems::kTruth[ML_PAR_L]);
    EXPECT_EQ(free_count(p), 6);
    for (int j = 0; j < 6; ++j) {
      const double factor = p.start[ML_PAR_GLF + j] / fit_problems::kTruth[ML_PAR_GLF + j];
      EXPECT_TRUE(std::fabs(factor - 0.6) < 1e-12 || std::fabs(factor - 1.6) < 1e-12) << j;
      for (const Case& c : cases) {
        if (p.name == c.name) {
          EXPECT_NEAR(factor, c.factors[j], 1e-12) << j;
        }
      }
    }
  }
  EXPECT_EQ(names.size(), 8u);
  for (const Case& c : cases) EXPECT_EQ(names.count(c.name), 1u) << c.name;
}

}  // namespace
