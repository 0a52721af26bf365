// The drawn fits of the engine's benchmark (tests/support/fit_drawn_families.h):
// a seed gives the same fits every time, another seed new ones in every
// part, and each fit is of the kind its family says: the long drawn fits,
// six512 and the short fits with r and L free from rough starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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
    const std::vector<Problem> all = fit_drawn::all(seed);
    // Six drawn families (two graphs, three scatters) of 60 fits each.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), is_drawn), 360);
    for (const Problem& p : all) {
      if (!is_drawn(p)) continue;
      SCOPED_TRACE(p.name + " seed " + std::to_string(seed));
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

bool is_short(const Problem& p) { return p.name.rfind("short/", 0) == 0; }

// The least and the largest of the values a draw gave.
struct Reach {
  double low = HUGE_VAL, high = -HUGE_VAL;
  void add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

// A short fit's kind, from its name: short/<graph>/<kind>/<place>.
std::string kind_of(const Problem& p) {
  const size_t from = p.name.find('/', 6) + 1;
  return p.name.substr(from, p.name.find('/', from) - from);
}

TEST(FitDrawnFamilies, EachShortFitIsOfItsKind) {
  // Kind, fits per graph, relaxations in truth, and whether C2 and Tau2
  // are free.
  struct Kind {
    const char* name;
    int fits;
    int relaxations;
    bool branch2_free;
  } kinds[] = {{"two", 128, 2, true}, {"one", 64, 1, false}, {"one-branch2", 64, 1, true}};
  const double two_pi = 6.283185307179586, margin = std::sqrt(10.0), close = 1.0 + 1e-9;
  for (uint32_t seed : {101u, 901u}) {
    std::map<std::string, int> counts;
    std::map<int, double> squares, pooled;  // per graph: sums of (deviation / scatter)^2 and their points
    Reach points_reach, decades_reach, scatter_reach, factor_reach;
    for (const Problem& p : fit_drawn::all(seed)) {
      if (!is_short(p)) continue;
      SCOPED_TRACE(p.name + " seed " + std::to_string(seed));
      const std::string graph = p.name.substr(6, 2);
      const Kind* kind = nullptr;
      for (const Kind& k : kinds)
        if (kind_of(p) == k.name) kind = &k;
      ASSERT_NE(kind, nullptr);
      ++counts[graph + "/" + kind->name];
      EXPECT_EQ(p.code, graph == "gw" ? ML_MODEL_GW : ML_MODEL_CP);
      // 20 to 80 points, evenly in the logarithm over 2 to 4 decades.
      const int points = static_cast<int>(p.f.size());
      EXPECT_GE(points, 20);
      EXPECT_LE(points, 80);
      points_reach.add(points);
      const double decades = std::log10(p.f.back() / p.f.front());
      EXPECT_GE(decades, 2.0 - 1e-9);
      EXPECT_LE(decades, 4.0 + 1e-9);
      decades_reach.add(decades);
      for (int i = 1; i < points; ++i) ASSERT_NEAR(p.f[i] / p.f[i - 1], p.f[1] / p.f[0], 1e-9);
      // The truth: r and L as drawn, C2 = 0 with one relaxation; the
      // relaxations half a decade inside the spectrum, which ends below a
      // third of the series resonance.
      EXPECT_GE(p.truth[ML_PAR_R], 5.0);
      EXPECT_LE(p.truth[ML_PAR_R], 50.0);
      EXPECT_GE(p.truth[ML_PAR_L], 1e-8);
      EXPECT_LE(p.truth[ML_PAR_L], 1e-7);
      const double fast = 1.0 / (two_pi * p.truth[ML_PAR_TAU1]), slow = 1.0 / (two_pi * p.truth[ML_PAR_TAU2]);
      EXPECT_LE(p.f.back(), 1.0 / (3.0 * two_pi * std::sqrt(p.truth[ML_PAR_L] * p.truth[ML_PAR_CHF])) * close);
      EXPECT_GE(p.f.back(), fast * margin / close);
      if (kind->relaxations == 2) {
        EXPECT_GT(p.truth[ML_PAR_C2], 0.0);
        EXPECT_GE(p.truth[ML_PAR_TAU2] / p.truth[ML_PAR_TAU1], 10.0 / close);
        EXPECT_LE(p.f.front(), slow / margin * close);
      } else {
        EXPECT_EQ(p.truth[ML_PAR_C2], 0.0);
        EXPECT_LE(p.f.front(), fast / margin * close);
        EXPECT_GE(slow, p.f.front() * margin / close);
        EXPECT_LE(slow, p.f.back() / margin * close);
      }
      // r and L free, the second branch as the kind says; every free
      // parameter 0.3 to 3 times the truth (C2 of a free second branch
      // over a zero truth: 0.3 to 3 times 0.2 to 3 nF), the others at it.
      for (int k = 0; k < 8; ++k) {
        const bool branch2 = k == ML_PAR_C2 || k == ML_PAR_TAU2;
        EXPECT_EQ(p.free_flags[k] != 0, !branch2 || kind->branch2_free) << k;
        if (!p.free_flags[k]) {
          EXPECT_EQ(p.start[k], p.truth[k]) << k;
        } else if (p.truth[k] == 0.0) {
          EXPECT_EQ(k, ML_PAR_C2);
          EXPECT_GE(p.start[k], 0.3 * 2e-10 / close);
          EXPECT_LE(p.start[k], 3.0 * 3e-9 * close);
        } else {
          EXPECT_GE(p.start[k] / p.truth[k], 0.3 / close) << k;
          EXPECT_LE(p.start[k] / p.truth[k], 3.0 * close) << k;
          factor_reach.add(p.start[k] / p.truth[k]);
        }
      }
      // 0.5 to 3 % scatter: no point further off than the draw reaches
      // (2 sqrt(3) times it), and no fit without it.
      EXPECT_GE(p.noise, 0.005);
      EXPECT_LE(p.noise, 0.03);
      scatter_reach.add(p.noise);
      for (int i = 0; i < points; ++i) {
        const double e = p.y()[i] / model(p, p.f[i]) - 1.0;
        ASSERT_LE(std::fabs(e), 2.0 * std::sqrt(3.0) * p.noise * close) << i;
        squares[p.code] += e * e / (p.noise * p.noise);
      }
      pooled[p.code] += points;
      EXPECT_GT(scatter_of(p), 0.3 * p.noise);
    }
    // Over a graph's 256 fits the scatter is the one drawn to 3 %.
    for (int code : {ML_MODEL_CP, ML_MODEL_GW}) {
      EXPECT_NEAR(std::sqrt(squares[code] / pooled[code]), 1.0, 0.03) << code;
    }
    // The draws reach over the whole ranges.
    EXPECT_LE(points_reach.low, 21);
    EXPECT_GE(points_reach.high, 79);
    EXPECT_LT(decades_reach.low, 2.05);
    EXPECT_GT(decades_reach.high, 3.95);
    EXPECT_LT(scatter_reach.low, 0.0052);
    EXPECT_GT(scatter_reach.high, 0.029);
    EXPECT_LT(factor_reach.low, 0.305);
    EXPECT_GT(factor_reach.high, 2.95);
    int total = 0;
    for (const char* graph : {"cp", "gw"})
      for (const Kind& k : kinds) {
        EXPECT_EQ(counts[std::string(graph) + "/" + k.name], k.fits) << graph << "/" << k.name;
        total += k.fits;
      }
    EXPECT_EQ(total, 512);
  }
}

TEST(FitDrawnFamilies, AnotherSeedDrawsTheShortFitsAfresh) {
  const std::vector<Problem> a = fit_drawn::all(101), b = fit_drawn::all(11);
  ASSERT_EQ(a.size(), b.size());
  const long fits = std::count_if(a.begin(), a.end(), is_short);
  EXPECT_EQ(fits, 512);
  int same_points = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!is_short(a[i])) continue;
    SCOPED_TRACE(a[i].name);
    ASSERT_EQ(a[i].name, b[i].name);
    same_points += a[i].f.size() == b[i].f.size();
    EXPECT_NE(a[i].f.front(), b[i].f.front());
    EXPECT_NE(a[i].noise, b[i].noise);
    EXPECT_NE(a[i].y()[7] / model(a[i], a[i].f[7]), b[i].y()[7] / model(b[i], b[i].f[7]));
    for (int k = 0; k < 8; ++k) {
      if (a[i].truth[k] != 0.0) {
        EXPECT_NE(a[i].truth[k], b[i].truth[k]) << k;
      }
      if (a[i].free_flags[k]) {
        EXPECT_NE(a[i].start[k], b[i].start[k]) << k;
      }
    }
  }
  // 61 counts to draw from: a few fits share theirs by chance.
  EXPECT_LT(same_points, fits / 10);
}

}  // namespace
