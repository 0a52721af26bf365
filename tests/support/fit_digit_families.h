// Spectra of six to ten digits and noise-free ones, for the benchmarks and
// tests of the fitting engine: fits as a good bridge gives them, where a fit
// can go on to the data's own rounding and the engine must tell a minimum
// from a stop short of one. Every part of a fit follows the seed: the
// truth, the points and decades, the scatter and the start.
//
//   digits/<scatter>   scatter noise_free (the model's values in full
//       precision), scatter1e-10, scatter1e-8 or scatter1e-6 (relative, on
//       every point of both columns, normal). Each family holds 640 fits:
//       graph cp or gw x branches one (C2 = 0 in truth, C2 and Tau2 held)
//       or two (all of GLF ... Tau2 free) x leads free (r and L free) or
//       zero (r = L = 0 in truth, both held) x start near (every free
//       parameter the truth times a factor drawn evenly from 0.9 to 1.1)
//       or far (0.5 to 1.5) x 40 draws. The truth's parameters are drawn as
//       the drawn families do (support/fit_drawn_families.h: r 5 to 50
//       ohm, L 10 to 100 nH, GLF 0.3 to 5 nS, CHF 0.3 to 3 nF, C1 1 to 5
//       nF, Tau1 0.3 to 10 us, C2 0.2 to 3 nF), the spectrum has 21 to 201
//       points (evenly, each count alike) over 2 to 6 decades (evenly),
//       evenly in the logarithm; with two relaxations Tau2 is 10 to
//       10^(decades - 1) times Tau1 (evenly in the logarithm), and the
//       spectrum holds the relaxations half a decade from either end, the
//       spare decades drawn below and above, moved down whole where its top
//       would pass a third of the series resonance of L with CHF.
//
// The data are the values of support/admittance_formula.h (the model
// written again from the circuit), not the library's: the engine meets
// data it did not make. Names say family, graph, branches, leads, start
// and draw (digits/scatter1e-6/gw/two/free/far/17); the same for every
// seed, whose draws they are.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "support/admittance_formula.h"
#include "support/fit_drawn_families.h"
#include "support/fit_families.h"
#include "support/fit_problems.h"

namespace fit_digits {

using fit_families::Problem;

struct Scatter {
  const char* name;
  double share;  // relative scatter of every value
};

inline constexpr Scatter kScatters[4] = {
    {"noise_free", 0.0}, {"scatter1e-10", 1e-10}, {"scatter1e-8", 1e-8}, {"scatter1e-6", 1e-6}};

struct StartKind {
  const char* name;
  double share;  // every free parameter starts within this share of its truth
};

inline constexpr StartKind kStarts[2] = {{"near", 0.1}, {"far", 0.5}};

inline constexpr int kDraws = 40;  // per graph, branches, leads and start
inline constexpr int kFitsPerFamily = 2 * 2 * 2 * 2 * kDraws;
inline constexpr int kLeastPoints = 21, kMostPoints = 201;
inline constexpr double kLeastDecades = 2.0, kMostDecades = 6.0;

// One fit, all drawn from its own seed. two: two relaxations (else C2 = 0
// held with Tau2); leads: r and L free (else 0 and held).
inline Problem draw(int code, bool two, bool leads, const StartKind& start, double share, uint32_t seed) {
  fit_problems::Random rnd(seed);
  Problem p;
  p.code = code;
  p.noise = share;
  double* truth = p.truth;
  fit_drawn::draw_parameters(rnd, truth);
  const int points = kLeastPoints + static_cast<int>(rnd.next() * (kMostPoints - kLeastPoints + 1));
  const double decades = kLeastDecades + (kMostDecades - kLeastDecades) * rnd.next();
  if (!leads) truth[ML_PAR_R] = truth[ML_PAR_L] = 0.0;
  const double high = 1.0 / (fit_drawn::kTwoPi * truth[ML_PAR_TAU1]);
  double low = high;
  if (two) {
    truth[ML_PAR_TAU2] = truth[ML_PAR_TAU1] * std::pow(10.0, 1.0 + (decades - 2.0) * rnd.next());
    low = 1.0 / (fit_drawn::kTwoPi * truth[ML_PAR_TAU2]);
  } else {
    truth[ML_PAR_C2] = 0.0;
  }
  const double top = leads ? fit_drawn::resonance(truth) / 3.0 : HUGE_VAL;
  double first = 0.0, last = 0.0;
  fit_drawn::short_range(rnd, low, high, decades, top, &first, &last);
  p.f.resize(points);
  p.cp.resize(points);
  p.gw.resize(points);
  p.w.assign(points, 1.0);
  for (int i = 0; i < points; ++i) {
    const double f = first * std::pow(last / first, double(i) / (points - 1));
    p.f[i] = f;
    p.cp[i] = admittance_formula::value(ML_MODEL_CP, truth, f) * (1.0 + share * rnd.normal());
    p.gw[i] = admittance_formula::value(ML_MODEL_GW, truth, f) * (1.0 + share * rnd.normal());
  }
  for (int k = 0; k < 8; ++k) {
    const bool held = (!leads && (k == ML_PAR_R || k == ML_PAR_L)) || (!two && (k == ML_PAR_C2 || k == ML_PAR_TAU2));
    p.free_flags[k] = held ? 0 : 1;
    p.start[k] = held ? truth[k] : truth[k] * (1.0 - start.share + 2.0 * start.share * rnd.next());
  }
  return p;
}

// The 640 fits of the family of scatter `family` (an index of kScatters).
inline void family(int family, uint32_t seed, std::vector<Problem>* out) {
  const Scatter& s = kScatters[family];
  int index = 0;
  for (int code : {ML_MODEL_CP, ML_MODEL_GW})
    for (bool two : {false, true})
      for (bool leads : {true, false})
        for (const StartKind& start : kStarts)
          for (int i = 0; i < kDraws; ++i) {
            Problem p = draw(code, two, leads, start, s.share, fit_drawn::fit_seed(seed, 30 + family, index++));
            p.name = std::string("digits/") + s.name + "/" + fit_families::code_name(code) + "/" +
                     (two ? "two" : "one") + "/" + (leads ? "free" : "zero") + "/" + start.name + "/" +
                     std::to_string(i);
            out->push_back(std::move(p));
          }
}

// The family names, in the order all() gives them.
inline std::vector<std::string> family_names() {
  std::vector<std::string> names;
  for (const Scatter& s : kScatters) names.push_back(std::string("digits/") + s.name);
  return names;
}

// Every fit of the four families of the seed (2560).
inline std::vector<Problem> all(uint32_t seed) {
  std::vector<Problem> out;
  for (int f = 0; f < 4; ++f) family(f, seed, &out);
  return out;
}

}  // namespace fit_digits
