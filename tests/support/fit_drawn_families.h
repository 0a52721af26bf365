// Fits drawn afresh from a seed, for the benchmarks of the fitting engine:
// long spectra with the relaxation and limit parameters free and started
// off by several factors at once, and short ones with every parameter but
// a held second branch free from rough starts, so that no figure rests
// only on problems the engine's choices were made on. Every part of a
// problem follows the seed: the truth, the spectrum's points and decades,
// the scatter and the start; a new seed gives new problems of the same
// kind, the same seed the same ones.
//
//   drawn/<graph>/<scatter>   graph cp or gw; scatter exact (none), 0.2 or
//       1 (percent, relative, on every point). Each family holds 3 spectrum
//       sizes (512, 700 and 1000 points) x 5 sets of four to six free
//       parameters (r and L held at the truth) x 4 starts: 60 fits. Each fit
//       has a truth of its own, each parameter drawn evenly in the logarithm:
//       r 5 to 50 ohm, L 10 to 100 nH, GLF 0.3 to 5 nS, CHF 0.3 to 3 nF, C1
//       1 to 5 nF, Tau1 0.3 to 10 us, C2 0.2 to 3 nF and Tau2 10 to 1000
//       times Tau1 (two relaxations, one to three decades apart). Its
//       spectrum runs, evenly in the logarithm, from 1/10 to 1/100 of the
//       slower relaxation's frequency to 10 to 100 times the faster one's
//       (at most a third of the series resonance of L with CHF). Every free
//       parameter of the start is the truth times a factor drawn from 0.6
//       to 3, evenly in the logarithm;
//   six512    the 512-point CP spectrum of the shared set
//       (tests/support/fit_problems.h: 10 Hz to 10 MHz) with 0.2 % scatter
//       and the six from GLF to Tau2 free, r and L held: from the truth with
//       each free parameter times 0.6 or 1.6, in the four patterns all 0.6,
//       all 1.6, 0.6 and 1.6 alternating from GLF, 1.6 and 0.6 alternating,
//       and in four patterns of the two factors drawn from the seed.
//
//   short/<graph>/<kind>   graph cp or gw; fits as a user meets them:
//       short spectra, r and L free, rough starts. Each fit draws its
//       parameters as the drawn families do, 20 to 80 points (evenly, each
//       count alike), 2 to 4 decades (evenly) and a scatter of 0.5 to 3 %
//       (evenly in the logarithm, relative, on every point of both
//       columns). The kinds, per graph:
//         two          (128 fits) two relaxations, Tau2 10 to 10^(decades
//                      - 1) times Tau1, evenly in the logarithm; all eight
//                      parameters free;
//         one          (64) one relaxation (C2 = 0), C2 and Tau2 held: the
//                      six from r to Tau1 free;
//         one-branch2  (64) one relaxation (C2 = 0), the second branch
//                      free too: all eight free.
//       The spectrum runs evenly in the logarithm and holds the relaxations
//       at least half a decade from either end, the spare decades drawn
//       evenly below and above; where its top would pass a third of the
//       series resonance, the whole spectrum moves down to end there (it
//       still holds them: that third is at least 3 MHz, half a decade
//       above the faster relaxation at most 1.7 MHz). Every free parameter starts at the
//       truth times a factor drawn from 0.3 to 3, evenly in the logarithm,
//       the others at the truth. With one relaxation, Tau2 (held, or where
//       the free second branch starts before its factor) is a relaxation
//       drawn evenly in the logarithm over the spectrum but its outer half
//       decades, and the free branch's C2 starts at the drawn C2 (0.2 to
//       3 nF) times its factor. 512 fits in all.
//
// The names say family, size, free set and start (drawn/gw/scatter1/700/
// branches/2, six512/alternate), or family, graph, kind and place
// (short/gw/one-branch2/17); they are the same for every seed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "support/fit_families.h"
#include "support/fit_problems.h"

namespace fit_drawn {

using fit_families::Problem;

inline constexpr int kSizes[3] = {512, 700, 1000};
inline constexpr int kStarts = 4;

struct FreeSet {
  const char* name;
  int32_t flags[8];
};

// Four to six of GLF ... Tau2; r and L held.
inline constexpr FreeSet kFreeSets[5] = {
    {"glf-tau2", {0, 0, 1, 1, 1, 1, 1, 1}},
    {"chf-tau2", {0, 0, 0, 1, 1, 1, 1, 1}},
    {"glf-c2", {0, 0, 1, 1, 1, 1, 1, 0}},
    {"branches", {0, 0, 0, 0, 1, 1, 1, 1}},
    {"limits-branch2", {0, 0, 1, 1, 0, 0, 1, 1}},
};

struct Scatter {
  const char* name;
  double share;
};

inline constexpr Scatter kScatters[3] = {{"exact", 0.0}, {"scatter0.2", 0.002}, {"scatter1", 0.01}};

inline double log_uniform(fit_problems::Random& rnd, double low, double high) {
  return low * std::pow(high / low, rnd.next());
}

inline constexpr double kTwoPi = 6.283185307179586;

// The series resonance of L with CHF, in Hz.
inline double resonance(const double* truth) {
  return 1.0 / (kTwoPi * std::sqrt(truth[ML_PAR_L] * truth[ML_PAR_CHF]));
}

// The eight parameters of a truth of two relaxations.
inline void draw_parameters(fit_problems::Random& rnd, double* truth) {
  truth[ML_PAR_R] = log_uniform(rnd, 5.0, 50.0);
  truth[ML_PAR_L] = log_uniform(rnd, 1e-8, 1e-7);
  truth[ML_PAR_GLF] = log_uniform(rnd, 3e-10, 5e-9);
  truth[ML_PAR_CHF] = log_uniform(rnd, 3e-10, 3e-9);
  truth[ML_PAR_C1] = log_uniform(rnd, 1e-9, 5e-9);
  truth[ML_PAR_TAU1] = log_uniform(rnd, 3e-7, 1e-5);
  truth[ML_PAR_C2] = log_uniform(rnd, 2e-10, 3e-9);
  truth[ML_PAR_TAU2] = truth[ML_PAR_TAU1] * log_uniform(rnd, 10.0, 1000.0);
}

// A truth of two relaxations and its spectrum's frequency range.
inline void draw_truth(fit_problems::Random& rnd, double* truth, double* first, double* last) {
  draw_parameters(rnd, truth);
  *first = 1.0 / (kTwoPi * truth[ML_PAR_TAU2]) / log_uniform(rnd, 10.0, 100.0);
  *last = std::min(log_uniform(rnd, 10.0, 100.0) / (kTwoPi * truth[ML_PAR_TAU1]), resonance(truth) / 3.0);
}

// The columns of a truth: frequency, CP and G/w, each with its own scatter;
// every point takes part.
inline void fill(Problem* p, int points, double first, double last, double share, fit_problems::Random& rnd) {
  p->noise = share;
  p->f.resize(points);
  p->cp.resize(points);
  p->gw.resize(points);
  p->w.assign(points, 1.0);
  for (int i = 0; i < points; ++i) {
    const double f = first * std::pow(last / first, double(i) / (points - 1));
    p->f[i] = f;
    p->cp[i] = ml_admittance_cp(p->truth, f) * (1.0 + share * rnd.normal());
    p->gw[i] = ml_admittance_gw(p->truth, f) * (1.0 + share * rnd.normal());
  }
}

// A seed of its own for each fit, from the run's seed and the fit's place,
// mixed, so that neighbouring seeds and places give unrelated draws.
inline uint32_t fit_seed(uint32_t seed, int family, int index) {
  uint32_t h = seed;
  for (uint32_t part : {static_cast<uint32_t>(family), static_cast<uint32_t>(index)}) {
    h = (h ^ (h >> 16)) * 0x85ebca6bu;
    h = (h ^ (h >> 13)) * 0xc2b2ae35u;
    h ^= part * 0x9e3779b9u + (h >> 16);
  }
  return h;
}

// The 60 fits of one drawn family.
inline void drawn_family(int code, int scatter, uint32_t seed, std::vector<Problem>* out) {
  const int family = (code == ML_MODEL_GW ? 3 : 0) + scatter;
  const std::string name =
      std::string("drawn/") + fit_families::code_name(code) + "/" + kScatters[scatter].name + "/";
  int index = 0;
  for (int points : kSizes)
    for (const FreeSet& set : kFreeSets)
      for (int start = 0; start < kStarts; ++start) {
        fit_problems::Random rnd(fit_seed(seed, family, index++));
        Problem p;
        p.code = code;
        double first = 0.0, last = 0.0;
        draw_truth(rnd, p.truth, &first, &last);
        fill(&p, points, first, last, kScatters[scatter].share, rnd);
        for (int k = 0; k < 8; ++k) {
          p.free_flags[k] = set.flags[k];
          p.start[k] = p.truth[k] * (set.flags[k] ? log_uniform(rnd, 0.6, 3.0) : 1.0);
        }
        p.name = name + std::to_string(points) + "/" + set.name + "/" + std::to_string(start);
        out->push_back(std::move(p));
      }
}

// The 512-point CP spectrum with 0.2 % scatter and six free, from 0.6 and
// 1.6 times the truth.
inline void six512_family(uint32_t seed, std::vector<Problem>* out) {
  struct Pattern {
    const char* name;
    int bits;  // bit j set: the j-th free parameter from GLF starts at 1.6 times the truth, else 0.6
  };
  fit_problems::Random rnd(fit_seed(seed, 6, 0));
  Pattern patterns[8] = {{"low", 0}, {"high", 63}, {"alternate", 0b101010}, {"alternate_high", 0b010101}};
  static const char* const kDrawn[4] = {"drawn0", "drawn1", "drawn2", "drawn3"};
  for (int j = 0; j < 4; ++j) patterns[4 + j] = {kDrawn[j], static_cast<int>(rnd.next() * 64.0)};
  Problem base;
  base.code = ML_MODEL_CP;
  for (int k = 0; k < 8; ++k) base.truth[k] = fit_problems::kTruth[k];
  fill(&base, 512, 10.0, 1e7, 0.002, rnd);
  for (const Pattern& pattern : patterns) {
    Problem p = base;
    for (int k = 0; k < 8; ++k) {
      p.free_flags[k] = k >= ML_PAR_GLF;
      const bool high = k >= ML_PAR_GLF && (pattern.bits >> (k - ML_PAR_GLF)) & 1;
      p.start[k] = p.truth[k] * (k < ML_PAR_GLF ? 1.0 : high ? 1.6 : 0.6);
    }
    p.name = std::string("six512/") + pattern.name;
    out->push_back(std::move(p));
  }
}

// The kinds of the short fits: which relaxations the truth has and
// whether the second branch is free.
enum class ShortKind { kTwo, kOne, kOneBranch2 };

struct ShortKindOf {
  const char* name;
  ShortKind kind;
  int fits;  // per graph
};

inline constexpr ShortKindOf kShortKinds[3] = {
    {"two", ShortKind::kTwo, 128}, {"one", ShortKind::kOne, 64}, {"one-branch2", ShortKind::kOneBranch2, 64}};

// Decades a relaxation keeps from either end of a short spectrum.
inline constexpr double kShortMargin = 0.5;

// The range of a short spectrum of `decades` decades that holds the
// relaxation frequencies low <= high kShortMargin from its ends, the spare
// decades drawn below and above; moved down whole where its top would pass
// a third of the series resonance.
inline void short_range(fit_problems::Random& rnd, double low, double high, double decades, double top,
                        double* first, double* last) {
  const double spare = std::max(0.0, decades - std::log10(high / low) - 2.0 * kShortMargin);
  *first = low / std::pow(10.0, kShortMargin + spare * rnd.next());
  *last = *first * std::pow(10.0, decades);
  if (*last > top) {
    *last = top;
    *first = top / std::pow(10.0, decades);
  }
}

// One short fit of the kind, all drawn from its own seed.
inline Problem short_fit(int code, ShortKind kind, uint32_t seed) {
  fit_problems::Random rnd(seed);
  Problem p;
  p.code = code;
  double* truth = p.truth;
  draw_parameters(rnd, truth);
  const int points = 20 + static_cast<int>(rnd.next() * 61.0);
  const double decades = 2.0 + 2.0 * rnd.next();
  const double share = log_uniform(rnd, 0.005, 0.03);
  const double c2 = truth[ML_PAR_C2];
  const double high = 1.0 / (kTwoPi * truth[ML_PAR_TAU1]);
  if (kind == ShortKind::kTwo)
    truth[ML_PAR_TAU2] = truth[ML_PAR_TAU1] * std::pow(10.0, 1.0 + (decades - 2.0) * rnd.next());
  else
    truth[ML_PAR_C2] = 0.0;
  const double low = kind == ShortKind::kTwo ? 1.0 / (kTwoPi * truth[ML_PAR_TAU2]) : high;
  double first = 0.0, last = 0.0;
  short_range(rnd, low, high, decades, resonance(truth) / 3.0, &first, &last);
  if (kind != ShortKind::kTwo) {
    const double inner = std::pow(10.0, kShortMargin);
    truth[ML_PAR_TAU2] = 1.0 / (kTwoPi * log_uniform(rnd, first * inner, last / inner));
  }
  fill(&p, points, first, last, share, rnd);
  for (int k = 0; k < 8; ++k) {
    p.free_flags[k] = kind != ShortKind::kOne || (k != ML_PAR_C2 && k != ML_PAR_TAU2);
    const double from = k == ML_PAR_C2 && kind == ShortKind::kOneBranch2 ? c2 : truth[k];
    p.start[k] = p.free_flags[k] ? from * log_uniform(rnd, 0.3, 3.0) : truth[k];
  }
  return p;
}

// The 512 short fits: per graph, the kinds in the order of kShortKinds.
inline void short_families(uint32_t seed, std::vector<Problem>* out) {
  for (int code : {ML_MODEL_CP, ML_MODEL_GW})
    for (int j = 0; j < 3; ++j) {
      const ShortKindOf& kind = kShortKinds[j];
      const int family = 7 + (code == ML_MODEL_GW ? 3 : 0) + j;
      const std::string name = std::string("short/") + fit_families::code_name(code) + "/" + kind.name + "/";
      for (int index = 0; index < kind.fits; ++index) {
        Problem p = short_fit(code, kind.kind, fit_seed(seed, family, index));
        p.name = name + std::to_string(index);
        out->push_back(std::move(p));
      }
    }
}

// The family names, in the order all() gives them.
inline std::vector<std::string> family_names() {
  std::vector<std::string> names;
  for (int code : {ML_MODEL_CP, ML_MODEL_GW})
    for (const Scatter& s : kScatters) names.push_back(std::string("drawn/") + fit_families::code_name(code) + "/" + s.name);
  names.push_back("six512");
  for (int code : {ML_MODEL_CP, ML_MODEL_GW})
    for (const ShortKindOf& kind : kShortKinds)
      names.push_back(std::string("short/") + fit_families::code_name(code) + "/" + kind.name);
  return names;
}

// Every drawn fit of the seed: the six drawn families (360 fits), six512
// (8), then the short fits (512).
inline std::vector<Problem> all(uint32_t seed) {
  std::vector<Problem> out;
  for (int code : {ML_MODEL_CP, ML_MODEL_GW})
    for (int scatter = 0; scatter < 3; ++scatter) drawn_family(code, scatter, seed, &out);
  six512_family(seed, &out);
  short_families(seed, &out);
  return out;
}

}  // namespace fit_drawn
