// The admittance model's arithmetic, shared by the point-by-point model of
// ml_fit_models.cpp and the block evaluation of the fitting engine: both
// run these same expressions in the same order, so a value or derivative is
// the same number whichever of the two computes it.
//
// Series r and L in front of G and C in parallel, where
//   C = CHF + C1/d1 + C2/d2,  G = GLF + w2 Tau1 C1/d1 + w2 Tau2 C2/d2,
//   dk = 1 + w2 Tauk^2.
// CP = (C - L G^2 - w2 L C^2) / D and G/w = (G + r G^2 + w2 r C^2) / (w D),
// with R = 1 + r G - w2 L C, I = w (r C + L G), D = R^2 + I^2.
#pragma once

#include "mathlib/mathlib.h"

namespace ml_admittance {

constexpr double kTwoPi = 6.283185307179586;

struct Circuit {
  double w, w2, d1, d2, C, G, R, I, D;
};

inline Circuit circuit(const double* p, double f) {
  Circuit c;
  const double r = p[ML_PAR_R], L = p[ML_PAR_L];
  const double T1 = p[ML_PAR_TAU1], T2 = p[ML_PAR_TAU2];
  c.w = kTwoPi * f;
  c.w2 = c.w * c.w;
  c.d1 = 1.0 + c.w2 * T1 * T1;
  c.d2 = 1.0 + c.w2 * T2 * T2;
  c.C = p[ML_PAR_CHF] + p[ML_PAR_C1] / c.d1 + p[ML_PAR_C2] / c.d2;
  c.G = p[ML_PAR_GLF] + c.w2 * T1 * p[ML_PAR_C1] / c.d1 + c.w2 * T2 * p[ML_PAR_C2] / c.d2;
  c.R = 1.0 + r * c.G - c.w2 * L * c.C;
  c.I = c.w * (r * c.C + L * c.G);
  c.D = c.R * c.R + c.I * c.I;
  return c;
}

inline double cp_numerator(const Circuit& c, double L) {
  return c.C - L * c.G * c.G - c.w2 * L * c.C * c.C;
}

inline double gw_numerator(const Circuit& c, double r) {
  return c.G + r * c.G * c.G + c.w2 * r * c.C * c.C;
}

// CP (gw false) or G/w (gw true).
inline double value(const Circuit& c, const double* p, bool gw) {
  return gw ? gw_numerator(c, p[ML_PAR_R]) / (c.w * c.D) : cp_numerator(c, p[ML_PAR_L]) / c.D;
}

// dC/dp and dG/dp of the parameters GLF .. Tau2 (r and L do not enter C, G),
// indexed by parameter.
inline void partials(const Circuit& c, const double* p, double dC[8], double dG[8]) {
  const double C1 = p[ML_PAR_C1], T1 = p[ML_PAR_TAU1];
  const double C2 = p[ML_PAR_C2], T2 = p[ML_PAR_TAU2];
  const double w2 = c.w2, dd1 = c.d1 * c.d1, dd2 = c.d2 * c.d2;
  dC[ML_PAR_R] = 0.0;
  dC[ML_PAR_L] = 0.0;
  dC[ML_PAR_GLF] = 0.0;
  dC[ML_PAR_CHF] = 1.0;
  dC[ML_PAR_C1] = 1.0 / c.d1;
  dC[ML_PAR_TAU1] = -2.0 * C1 * w2 * T1 / dd1;
  dC[ML_PAR_C2] = 1.0 / c.d2;
  dC[ML_PAR_TAU2] = -2.0 * C2 * w2 * T2 / dd2;
  dG[ML_PAR_R] = 0.0;
  dG[ML_PAR_L] = 0.0;
  dG[ML_PAR_GLF] = 1.0;
  dG[ML_PAR_CHF] = 0.0;
  dG[ML_PAR_C1] = w2 * T1 / c.d1;
  dG[ML_PAR_TAU1] = C1 * w2 * (1.0 - w2 * T1 * T1) / dd1;
  dG[ML_PAR_C2] = w2 * T2 / c.d2;
  dG[ML_PAR_TAU2] = C2 * w2 * (1.0 - w2 * T2 * T2) / dd2;
}

// The partial derivatives by r and by L, from the value v.
// r and L: dR = G dr - w2 C dL, dI = w (C dr + G dL).
inline double d_r(const Circuit& c, const double* p, bool gw, double v) {
  (void)p;
  const double dD_r = 2.0 * c.R * c.G + 2.0 * c.I * (c.w * c.C);
  // CP's numerator does not hold r; G/w = M / (w D) with dM/dr = G^2 + w2 C^2.
  return gw ? ((c.G * c.G + c.w2 * c.C * c.C) / c.w - v * dD_r) / c.D : (0.0 - v * dD_r) / c.D;
}

inline double d_L(const Circuit& c, const double* p, bool gw, double v) {
  (void)p;
  const double dD_L = 2.0 * c.R * (-c.w2 * c.C) + 2.0 * c.I * (c.w * c.G);
  // CP's numerator N has dN/dL = -(G^2) - w2 C^2; G/w's numerator has no L.
  return gw ? (0.0 - v * dD_L) / c.D : ((-(c.G * c.G) - c.w2 * (c.C * c.C)) - v * dD_L) / c.D;
}

// The partial derivative by parameter k (GLF .. Tau2) with its dC and dG.
// CP: dN = dC - (2 L G dG + G^2 dL) - w2 (2 L C dC + C^2 dL);
// G/w: dM = dG + 2 r G dG + G^2 dr + w2 (2 r C dC + C^2 dr), and
// d(G/w) = (dM / w - (G/w) dD) / D.
inline double d_branch(const Circuit& c, const double* p, bool gw, double v, double dC,
                       double dG) {
  const double r = p[ML_PAR_R], L = p[ML_PAR_L];
  const double dR = r * dG - c.w2 * L * dC;
  const double dI = c.w * (r * dC + L * dG);
  const double dD = 2.0 * c.R * dR + 2.0 * c.I * dI;
  if (gw) {
    const double dM = dG + 2.0 * r * c.G * dG + c.w2 * 2.0 * r * c.C * dC;
    return (dM / c.w - v * dD) / c.D;
  }
  const double dN = dC - 2.0 * L * c.G * dG - c.w2 * 2.0 * L * c.C * dC;
  return (dN - v * dD) / c.D;
}

}  // namespace ml_admittance
