// Fits that a measured spectrum poses, for tests and benchmarks of the
// fitting engine and the fitting session: spectra that do not determine
// every parameter of the admittance model. All eight parameters are free,
// as on a user's first road.
//
//   model      the program's own spectrum of a new document's parameters
//              (50 points from 100 Hz to 100 MHz, the fit masked to 1 kHz
//              ... 1 MHz), two relaxations, all eight parameters free;
//   single     one relaxation only (C2 = 0 in truth), both branches free;
//   no_leads   r = L = 0 in truth;
//
// each on CP and on G/w, without noise and with 1 percent of scatter (three
// fixed seeds), started from the truth with two parameters off by a factor
// 2 (five pairs) or from the session's Guess (the caller guesses; the
// family only marks it). The problem named `model_case` is the fit of the
// model spectrum from the truth but C1 = 2e-9 and Tau1 = 3e-6.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "support/fit_problems.h"

namespace fit_families {

// r, L, GLF, CHF, C1, Tau1, C2, Tau2 of a new document.
inline constexpr double kNewDocument[8] = {10.0, 1e-7, 1e-9, 1e-9, 1e-9, 1e-6, 1e-9, 1e-4};

enum class Kind { kModel, kSingle, kNoLeads };

struct Problem {
  std::string name;
  Kind kind = Kind::kModel;
  int code = ML_MODEL_CP;
  double noise = 0.0;
  bool from_guess = false;  // the start is the session's Guess, made by the caller
  double truth[8] = {};
  int32_t free_flags[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  // All measured columns, as the session sees them: frequency, CP and G/w.
  std::vector<double> f, cp, gw;
  std::vector<double> w;  // 1 for the points of the fit, 0 outside its mask
  double start[8] = {};

  const std::vector<double>& y() const { return code == ML_MODEL_GW ? gw : cp; }
};

struct Spectrum {
  Kind kind;
  const char* name;
  double truth[8];
  int points;
  double first, last;  // Hz
  double mask_low, mask_high;  // the fit's points lie in [mask_low, mask_high]
};

inline const Spectrum kSpectra[] = {
    {Kind::kModel, "model", {10.0, 1e-7, 1e-9, 1e-9, 1e-9, 1e-6, 1e-9, 1e-4}, 50, 100.0, 1e8, 1e3, 1e6},
    {Kind::kSingle, "single", {25.0, 2e-7, 1e-10, 2e-10, 3e-10, 5e-6, 0.0, 1e-3}, 160, 20.0, 1e6, 0.0, 1e300},
    {Kind::kNoLeads, "no_leads", {0.0, 0.0, 5e-10, 1e-10, 4e-10, 5e-4, 2e-10, 5e-6}, 160, 20.0, 1e6, 0.0, 1e300},
};

// The pairs of parameters a start puts off by a factor 2.
inline const int kPairs[5][2] = {{ML_PAR_C1, ML_PAR_TAU1}, {ML_PAR_C2, ML_PAR_TAU2}, {ML_PAR_TAU1, ML_PAR_TAU2},
                                 {ML_PAR_GLF, ML_PAR_CHF}, {ML_PAR_R, ML_PAR_L}};

inline void fill_spectrum(const Spectrum& s, int code, double noise, uint32_t seed, Problem* p) {
  p->kind = s.kind;
  p->code = code;
  p->noise = noise;
  for (int k = 0; k < 8; ++k) p->truth[k] = s.truth[k];
  fit_problems::Random rnd(seed);
  p->f.resize(s.points);
  p->cp.resize(s.points);
  p->gw.resize(s.points);
  p->w.resize(s.points);
  for (int i = 0; i < s.points; ++i) {
    const double f = s.first * std::pow(s.last / s.first, double(i) / (s.points - 1));
    p->f[i] = f;
    p->cp[i] = ml_admittance_cp(p->truth, f) * (1.0 + noise * rnd.normal());
    p->gw[i] = ml_admittance_gw(p->truth, f) * (1.0 + noise * rnd.normal());
    p->w[i] = f >= s.mask_low && f <= s.mask_high ? 1.0 : 0.0;
  }
}

// A start from the truth with the pair's parameters doubled; a parameter
// that is 0 in truth starts at a new document's value, as a user's would.
inline void pair_start(Problem* p, const int pair[2]) {
  for (int k = 0; k < 8; ++k) p->start[k] = p->truth[k] == 0.0 ? kNewDocument[k] : p->truth[k];
  for (int j = 0; j < 2; ++j) {
    const int k = pair[j];
    if (p->truth[k] != 0.0) p->start[k] = 2.0 * p->truth[k];
  }
}

inline const char* code_name(int code) { return code == ML_MODEL_GW ? "gw" : "cp"; }

// The model case of the program's own spectrum, on the capacitance graph.
inline Problem model_case() {
  Problem p;
  fill_spectrum(kSpectra[0], ML_MODEL_CP, 0.0, 0, &p);
  for (int k = 0; k < 8; ++k) p.start[k] = p.truth[k];
  p.start[ML_PAR_C1] = 2e-9;
  p.start[ML_PAR_TAU1] = 3e-6;
  p.name = "model_case";
  return p;
}

// Every problem of the families: 3 spectra x 2 graphs x 4 noise draws
// (none, 1 percent with three seeds) x 6 starts (five pairs and Guess),
// and the model case first. The noise draws take their seeds from
// first_seed on; another first seed gives fresh draws of the same kind.
inline std::vector<Problem> all(uint32_t first_seed = 101) {
  std::vector<Problem> out;
  out.push_back(model_case());
  uint32_t seed = first_seed;
  for (const Spectrum& s : kSpectra)
    for (int code : {ML_MODEL_CP, ML_MODEL_GW})
      for (int draw = 0; draw < 4; ++draw) {
        const double noise = draw == 0 ? 0.0 : 0.01;
        const uint32_t this_seed = seed++;
        for (int start = 0; start < 6; ++start) {
          Problem p;
          fill_spectrum(s, code, noise, this_seed, &p);
          p.name = std::string(s.name) + "/" + code_name(code) + "/" + (draw == 0 ? "exact" : "noise" + std::to_string(draw));
          if (start < 5) {
            pair_start(&p, kPairs[start]);
            p.name += "/pair" + std::to_string(start);
          } else {
            // A new document's values, which Guess then changes.
            for (int k = 0; k < 8; ++k) p.start[k] = kNewDocument[k];
            p.from_guess = true;
            p.name += "/guess";
          }
          out.push_back(std::move(p));
        }
      }
  return out;
}

// The problem of all() with this name; null for none.
inline const Problem* named(const std::string& name) {
  static const std::vector<Problem> problems = all();
  for (const Problem& p : problems)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace fit_families
