// A set of realistic admittance fits for tests and benchmarks of the fitting
// engine: CP and G/w spectra of 100 to 1000 points from 10 Hz to 10 MHz,
// 2 to 6 free parameters, no noise or 0.2 percent of noise, and starts off by
// about 10 percent or by a factor 2 to 3. Everything is generated from fixed
// seeds, so each problem is the same on every run.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "mathlib/mathlib.h"

namespace fit_problems {

// r, L, GLF, CHF, C1, Tau1, C2, Tau2
inline constexpr double kTruth[8] = {20, 5e-8, 2e-9, 1e-9, 3e-9, 2e-6, 1e-9, 3e-4};

struct Problem {
  int code = ML_MODEL_CP;
  int points = 0;
  int32_t free_flags[8] = {};
  double noise = 0.0;      // relative size of the scatter
  bool far_start = false;  // start off by a factor 2 to 3, else by about 10 percent
  uint32_t seed = 0;
  std::vector<double> f, y, w;
  double start[8] = {};
};

// A small deterministic generator (xorshift), uniform in [0, 1).
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 1u) {}
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state >> 8) * (1.0 / 16777216.0);
  }
  // Roughly normal: the sum of four uniforms, centred and scaled to unit variance.
  double normal() { return (next() + next() + next() + next() - 2.0) * std::sqrt(3.0); }
};

inline void build(Problem& p) {
  double truth[8];
  for (int k = 0; k < 8; ++k) truth[k] = kTruth[k];
  Random rnd(p.seed);
  p.f.resize(p.points);
  p.y.resize(p.points);
  p.w.assign(p.points, 1.0);
  for (int i = 0; i < p.points; ++i) {
    p.f[i] = 10.0 * std::pow(1e6, double(i) / (p.points - 1));
    p.y[i] = ml_fit_function(p.code, truth, p.f[i], 8) * (1.0 + p.noise * rnd.normal());
  }
  for (int k = 0; k < 8; ++k) {
    double factor = 1.0;
    if (p.free_flags[k]) {
      if (p.far_start) {
        factor = 2.0 + rnd.next();
        if (rnd.next() < 0.5) factor = 1.0 / factor;
      } else {
        factor = 1.0 + (rnd.next() < 0.5 ? -0.1 : 0.1) * (0.5 + rnd.next());
      }
    }
    p.start[k] = truth[k] * factor;
  }
}

// 2 spectra x 4 point counts x 9 sets of free parameters x 2 noise levels x
// 2 kinds of start = 288 problems.
inline std::vector<Problem> all() {
  static const int kPoints[4] = {100, 256, 512, 1000};
  static const int32_t kFreeSets[9][8] = {
      {0, 0, 0, 0, 1, 1, 0, 0},  // C1, Tau1
      {0, 0, 0, 0, 0, 0, 1, 1},  // C2, Tau2
      {0, 0, 0, 1, 1, 1, 0, 0},  // CHF, C1, Tau1
      {0, 0, 1, 0, 0, 0, 1, 1},  // GLF, C2, Tau2
      {0, 0, 0, 1, 1, 1, 1, 0},  // CHF, C1, Tau1, C2
      {0, 0, 0, 0, 1, 1, 1, 1},  // both branches
      {0, 0, 0, 1, 1, 1, 1, 1},  // CHF and both branches
      {0, 0, 1, 1, 1, 1, 1, 0},  // GLF, CHF, C1, Tau1, C2
      {0, 0, 1, 1, 1, 1, 1, 1},  // GLF, CHF and both branches
  };
  std::vector<Problem> out;
  uint32_t seed = 1;
  for (int code : {ML_MODEL_CP, ML_MODEL_GW})
    for (int points : kPoints)
      for (const auto& set : kFreeSets)
        for (double noise : {0.0, 0.002})
          for (bool far : {false, true}) {
            Problem p;
            p.code = code;
            p.points = points;
            for (int k = 0; k < 8; ++k) p.free_flags[k] = set[k];
            p.noise = noise;
            p.far_start = far;
            p.seed = seed++;
            build(p);
            out.push_back(std::move(p));
          }
  return out;
}

// The 512-point CP spectrum with 0.2 percent of noise and six free
// parameters (GLF, CHF and both branches) started off by factors 2 to 3.
inline Problem far512() {
  Problem p;
  p.code = ML_MODEL_CP;
  p.points = 512;
  const int32_t free_flags[8] = {0, 0, 1, 1, 1, 1, 1, 1};
  for (int k = 0; k < 8; ++k) p.free_flags[k] = free_flags[k];
  p.noise = 0.002;
  p.far_start = true;
  p.seed = 13;
  build(p);
  return p;
}

}  // namespace fit_problems
