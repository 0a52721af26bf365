// The admittance model written again, for judges that must not share code
// with what they judge: the same circuit as the math library's model, but
// worked out by another road, in complex arithmetic. The parallel part is
// the admittance
//
//   Y = GLF + j w CHF + j w C1 / (1 + j w Tau1) + j w C2 / (1 + j w Tau2),
//
// in series with r and L: Z = r + j w L + 1 / Y, and the measured
// admittance is 1 / Z, whose imaginary part over w is CP and whose real part
// over w is G/w (w = 2 pi f). The derivatives follow from the chain rule on
// the complex quantities: d(1/Z)/dp = -(1/Z)^2 dZ/dp, dZ/dr = 1, dZ/dL = j w,
// and for a parameter of Y, dZ/dp = -(dY/dp) / Y^2 with dY/dGLF = 1,
// dY/dCHF = j w, dY/dCk = j w / (1 + j w Tauk) and dY/dTauk = w^2 Ck / (1 +
// j w Tauk)^2. Nothing here calls the library's model or uses its constants.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

#include "mathlib/mathlib.h"

namespace admittance_formula {

using Complex = std::complex<double>;

// 1 / z as conj(z) / |z|^2: the values of the circuit lie far inside the
// range where |z|^2 is finite and normal, so the scaling of the library's
// complex division (several times slower) buys nothing here.
inline Complex reciprocal(Complex z) {
  const double a = z.real(), b = z.imag();
  const double norm = a * a + b * b;
  return Complex(a / norm, -b / norm);
}

// The measured admittance 1 / Z at f (hertz) for the eight parameters r, L,
// GLF, CHF, C1, Tau1, C2, Tau2; `derivatives` (when given) receives its
// eight complex derivatives.
inline Complex admittance(const double* p, double f, Complex* derivatives = nullptr) {
  const double w = 2.0 * std::numbers::pi * f;
  const Complex jw(0.0, w);
  const Complex branch1 = 1.0 + jw * p[5];
  const Complex branch2 = 1.0 + jw * p[7];
  const Complex over1 = reciprocal(branch1), over2 = reciprocal(branch2);
  const Complex y = p[2] + jw * p[3] + jw * p[4] * over1 + jw * p[6] * over2;
  const Complex over_y = reciprocal(y);
  const Complex z = p[0] + jw * p[1] + over_y;
  const Complex total = reciprocal(z);
  if (derivatives != nullptr) {
    const Complex outer = -total * total;    // d(1/Z)/dZ
    const Complex inner = -over_y * over_y;  // d(1/Y)/dY
    const Complex dy[6] = {1.0, jw, jw * over1, w * w * p[4] * over1 * over1, jw * over2,
                           w * w * p[6] * over2 * over2};
    derivatives[0] = outer;
    derivatives[1] = outer * jw;
    for (int k = 0; k < 6; ++k) derivatives[2 + k] = outer * inner * dy[k];
  }
  return total;
}

// Whether the code is one of the two admittance spectra.
inline bool is_admittance(int code) { return code == ML_MODEL_CP || code == ML_MODEL_GW; }

// The spectrum of `code` (CP or G/w) at f; `derivatives` (when given)
// receives its eight real derivatives.
inline double value(int code, const double* p, double f, double* derivatives = nullptr) {
  const double w = 2.0 * std::numbers::pi * f;
  Complex d[8];
  const Complex total = admittance(p, f, derivatives != nullptr ? d : nullptr);
  const bool cp = code == ML_MODEL_CP;
  if (derivatives != nullptr)
    for (int k = 0; k < 8; ++k) derivatives[k] = (cp ? d[k].imag() : d[k].real()) / w;
  return (cp ? total.imag() : total.real()) / w;
}

}  // namespace admittance_formula
