// The families of six to ten digits of the engine's benchmark
// (tests/support/fit_digit_families.h): each fit is of the kind its name
// says, its data carry the scatter of its family and no more, a seed gives
// the same fits every time and another seed new ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/admittance_formula.h"
#include "support/fit_digit_families.h"

namespace {

using fit_families::Problem;

// The parts of a name: digits/<scatter>/<graph>/<branches>/<leads>/<start>/<draw>.
std::vector<std::string> parts(const std::string& name) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    const size_t at = name.find('/', from);
    out.push_back(name.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

double model(const Problem& p, double f) { return admittance_formula::value(p.code, p.truth, f); }

TEST(FitDigitFamilies, FourFamiliesOf640FitsEachOfEveryKind) {
  const std::vector<Problem> all = fit_digits::all(101);
  ASSERT_EQ(all.size(), 4u * 640u);
  std::set<std::string> names;
  std::map<std::string, int> per_kind;
  for (const Problem& p : all) {
    names.insert(p.name);
    const std::vector<std::string> n = parts(p.name);
    ASSERT_EQ(n.size(), 7u) << p.name;
    ++per_kind[n[1] + "/" + n[2] + "/" + n[3] + "/" + n[4] + "/" + n[5]];
  }
  EXPECT_EQ(names.size(), all.size()) << "every name once";
  // 4 scatters x 2 graphs x 2 branch kinds x 2 lead kinds x 2 starts.
  EXPECT_EQ(per_kind.size(), 64u);
  for (const auto& [kind, n] : per_kind) EXPECT_EQ(n, 40) << kind;
  EXPECT_EQ(fit_digits::family_names(),
            (std::vector<std::string>{"digits/noise_free", "digits/scatter1e-10", "digits/scatter1e-8",
                                      "digits/scatter1e-6"}));
}

TEST(FitDigitFamilies, EachFitIsOfTheKindItsNameSays) {
  const double two_pi = 6.283185307179586;
  int least_points = 1000, most_points = 0;
  double least_decades = 100.0, most_decades = 0.0;
  for (uint32_t seed : {101u, 7u}) {
    for (const Problem& p : fit_digits::all(seed)) {
      SCOPED_TRACE(p.name);
      const std::vector<std::string> n = parts(p.name);
      ASSERT_EQ(n.size(), 7u);
      EXPECT_EQ(p.code, n[2] == "gw" ? ML_MODEL_GW : ML_MODEL_CP);
      const bool two = n[3] == "two", leads = n[4] == "free";
      const double share = n[5] == "near" ? 0.1 : 0.5;
      // Points and decades, evenly in the logarithm, every point used.
      const int points = static_cast<int>(p.f.size());
      EXPECT_GE(points, 21);
      EXPECT_LE(points, 201);
      least_points = std::min(least_points, points);
      most_points = std::max(most_points, points);
      const double decades = std::log10(p.f.back() / p.f.front());
      EXPECT_GE(decades, 2.0 - 1e-9);
      EXPECT_LE(decades, 6.0 + 1e-9);
      least_decades = std::min(least_decades, decades);
      most_decades = std::max(most_decades, decades);
      EXPECT_EQ(p.w, std::vector<double>(p.f.size(), 1.0));
      for (int i = 1; i < points; ++i)
        EXPECT_NEAR(std::log10(p.f[i] / p.f[i - 1]), decades / (points - 1), 1e-12);
      // The free set and the truth of the kind.
      for (int k = 0; k < 8; ++k) {
        const bool held = (!leads && k <= ML_PAR_L) || (!two && k >= ML_PAR_C2);
        EXPECT_EQ(p.free_flags[k], held ? 0 : 1) << k;
        if (held) {
          EXPECT_EQ(p.start[k], p.truth[k]) << k;
        } else {
          EXPECT_GT(p.truth[k], 0.0) << k;
          EXPECT_GE(p.start[k] / p.truth[k], 1.0 - share - 1e-12) << k;
          EXPECT_LE(p.start[k] / p.truth[k], 1.0 + share + 1e-12) << k;
        }
      }
      if (!leads) {
        EXPECT_EQ(p.truth[ML_PAR_R], 0.0);
        EXPECT_EQ(p.truth[ML_PAR_L], 0.0);
      } else {
        EXPECT_LE(p.f.back(), fit_drawn::resonance(p.truth) / 3.0 * (1.0 + 1e-12));
      }
      if (!two) {
        EXPECT_EQ(p.truth[ML_PAR_C2], 0.0);
      }
      // The relaxations half a decade in from either end.
      const double fast = 1.0 / (two_pi * p.truth[ML_PAR_TAU1]);
      const double slow = two ? 1.0 / (two_pi * p.truth[ML_PAR_TAU2]) : fast;
      EXPECT_GE(std::log10(slow / p.f.front()), 0.5 - 1e-9);
      EXPECT_GE(std::log10(p.f.back() / fast), 0.5 - 1e-9);
      if (two) {
        EXPECT_GE(p.truth[ML_PAR_TAU2] / p.truth[ML_PAR_TAU1], 10.0 * (1.0 - 1e-12));
        EXPECT_LE(p.truth[ML_PAR_TAU2] / p.truth[ML_PAR_TAU1], std::pow(10.0, decades - 1.0) * (1.0 + 1e-9));
      }
    }
  }
  // The draws span the ranges.
  EXPECT_LE(least_points, 25);
  EXPECT_GE(most_points, 197);
  EXPECT_LT(least_decades, 2.1);
  EXPECT_GT(most_decades, 5.9);
}

// The relative scatter of both columns is the family's: the noise-free
// data are the model's values to the bit, the others carry their share.
TEST(FitDigitFamilies, TheDataCarryTheirFamilysScatter) {
  struct Row {
    const char* family;
    double share;
  };
  const Row rows[] = {{"noise_free", 0.0}, {"scatter1e-10", 1e-10}, {"scatter1e-8", 1e-8}, {"scatter1e-6", 1e-6}};
  const std::vector<Problem> all = fit_digits::all(101);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.family);
    double sum = 0.0;
    long count = 0;
    for (const Problem& p : all) {
      if (parts(p.name)[1] != row.family) continue;
      EXPECT_EQ(p.noise, row.share);
      for (size_t i = 0; i < p.f.size(); ++i) {
        const double cp = p.cp[i] / admittance_formula::value(ML_MODEL_CP, p.truth, p.f[i]) - 1.0;
        const double gw = p.gw[i] / admittance_formula::value(ML_MODEL_GW, p.truth, p.f[i]) - 1.0;
        if (row.share == 0.0) {
          ASSERT_EQ(cp, 0.0) << p.name;
          ASSERT_EQ(gw, 0.0) << p.name;
        }
        sum += cp * cp + gw * gw;
        count += 2;
      }
      // The fitted column is the graph's.
      EXPECT_EQ(&p.y(), p.code == ML_MODEL_GW ? &p.gw : &p.cp);
      EXPECT_NE(model(p, p.f[0]), 0.0);
    }
    const double rms = std::sqrt(sum / count);
    EXPECT_NEAR(rms, row.share, 0.02 * row.share);
  }
}

TEST(FitDigitFamilies, TheSameSeedGivesTheSameFitsAndAnotherNewOnes) {
  const std::vector<Problem> a = fit_digits::all(501), b = fit_digits::all(501), c = fit_digits::all(502);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), c.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].name);
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].f, b[i].f);
    EXPECT_EQ(a[i].y(), b[i].y());
    for (int k = 0; k < 8; ++k) EXPECT_EQ(a[i].start[k], b[i].start[k]);
    ASSERT_EQ(a[i].name, c[i].name);
    EXPECT_NE(a[i].f.front(), c[i].f.front());
    EXPECT_NE(a[i].truth[ML_PAR_TAU1], c[i].truth[ML_PAR_TAU1]);
    EXPECT_NE(a[i].start[ML_PAR_C1] / a[i].truth[ML_PAR_C1], c[i].start[ML_PAR_C1] / c[i].truth[ML_PAR_C1]);
  }
}

// The four families draw apart: the same place in two families is another fit.
TEST(FitDigitFamilies, TheFamiliesDrawApart) {
  const std::vector<Problem> all = fit_digits::all(101);
  for (size_t i = 0; i < 640; ++i)
    for (size_t family = 1; family < 4; ++family)
      EXPECT_NE(all[i].truth[ML_PAR_C1], all[i + 640 * family].truth[ML_PAR_C1]) << all[i].name;
}

}  // namespace
