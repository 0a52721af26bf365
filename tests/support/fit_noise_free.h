// Noise-free spectra written in full precision, as a user checks a fitting
// program with: the model's own values at drawn parameters, every one of
// the eight free and started near them. A fit of such data can go on to
// the data's own rounding, so each end shows whether the engine stopped
// short of the minimum.
//
//   noise_free/<graph>   graph cp or gw, 200 fits each: 41 points, ten a
//       decade from 100 Hz to 1 MHz (the shared fixture
//       noise-free-spectrum.txt's points); each parameter drawn evenly in
//       the logarithm, r 3 to 30 ohm, L 30 to 300 nH, GLF 0.3 to 3 uS, CHF
//       0.3 to 3 nF, C1 0.6 to 6 nF, Tau1 3 to 30 us, C2 0.3 to 3 nF and
//       Tau2 30 to 300 times Tau1; the start is each parameter times a
//       factor drawn evenly in the logarithm from 0.7 to 1.3.
//
// The names say family and place (noise_free/gw/17); the same for every
// seed, whose draws they are.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "support/fit_drawn_families.h"
#include "support/fit_families.h"
#include "support/fit_problems.h"

namespace fit_noise_free {

using fit_families::Problem;

inline constexpr int kFits = 200;  // per graph
inline constexpr int kPoints = 41;

inline Problem draw(int code, int index, uint32_t seed) {
  Problem p;
  p.code = code;
  p.name = std::string("noise_free/") + fit_families::code_name(code) + "/" + std::to_string(index);
  fit_problems::Random rnd(fit_drawn::fit_seed(seed, code == ML_MODEL_GW ? 21 : 20, index));
  double* t = p.truth;
  t[ML_PAR_R] = fit_drawn::log_uniform(rnd, 3.0, 30.0);
  t[ML_PAR_L] = fit_drawn::log_uniform(rnd, 3e-8, 3e-7);
  t[ML_PAR_GLF] = fit_drawn::log_uniform(rnd, 3e-7, 3e-6);
  t[ML_PAR_CHF] = fit_drawn::log_uniform(rnd, 3e-10, 3e-9);
  t[ML_PAR_C1] = fit_drawn::log_uniform(rnd, 6e-10, 6e-9);
  t[ML_PAR_TAU1] = fit_drawn::log_uniform(rnd, 3e-6, 3e-5);
  t[ML_PAR_C2] = fit_drawn::log_uniform(rnd, 3e-10, 3e-9);
  t[ML_PAR_TAU2] = t[ML_PAR_TAU1] * fit_drawn::log_uniform(rnd, 30.0, 300.0);
  p.f.resize(kPoints);
  p.cp.resize(kPoints);
  p.gw.resize(kPoints);
  p.w.assign(kPoints, 1.0);
  for (int i = 0; i < kPoints; ++i) {
    const double f = 100.0 * std::pow(10.0, i / 10.0);
    p.f[i] = f;
    p.cp[i] = ml_admittance_cp(t, f);
    p.gw[i] = ml_admittance_gw(t, f);
  }
  for (int k = 0; k < 8; ++k) p.start[k] = t[k] * fit_drawn::log_uniform(rnd, 0.7, 1.3);
  return p;
}

inline std::vector<std::string> family_names() { return {"noise_free/cp", "noise_free/gw"}; }

// Every noise-free fit of the seed: CP's, then G/w's.
inline std::vector<Problem> all(uint32_t seed) {
  std::vector<Problem> out;
  for (int code : {ML_MODEL_CP, ML_MODEL_GW})
    for (int i = 0; i < kFits; ++i) out.push_back(draw(code, i, seed));
  return out;
}

}  // namespace fit_noise_free
