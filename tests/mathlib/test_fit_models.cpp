// Fit models: the admittance spectra against the circuit's complex
// admittance, every analytic derivative against a complex-step reference,
// the generic models and their guards, the stored record and its table.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"

namespace {

using cd = std::complex<double>;
using cld = std::complex<long double>;

// Parameters in the order the circuit formula reads them: r, L, GLF, CHF, C1, Tau1, C2, Tau2 (p[0]
// to p[7]); it is the first row of kSets, and sample_model scales it.
const double kStart[8] = {10, 1e-7, 1e-9, 1e-9, 1e-9, 1e-6, 1e-9, 1e-4};

// Parameter sets that move the model through its regimes: a new document's
// start values, a resistive series branch, no series branch at all, an
// inductance that dominates early, relaxations far apart.
const double kSets[][8] = {
    {10, 1e-7, 1e-9, 1e-9, 1e-9, 1e-6, 1e-9, 1e-4},
    {1e4, 1e-6, 1e-6, 1e-10, 5e-10, 1e-3, 2e-9, 1e-7},
    {0, 0, 1e-8, 2e-11, 3e-9, 1e-5, 0, 0},
    {1, 1e-5, 1e-9, 1e-12, 1e-12, 1e-9, 1e-12, 1e-8},
    {50, 2e-8, 3e-12, 4.7e-10, 2.2e-8, 3e-2, 1.5e-11, 2e-10},
};

// Gives count frequencies spaced by a constant ratio (to/from)^(1/(count-1)), so log_sweep(1, 1e9,
// 19) steps by half a decade: 1, 3.16, 10, ... 1e9. It needs count of at least 2, since count - 1
// is the divisor of the exponent.
std::vector<double> log_sweep(double from, double to, int count) {
  std::vector<double> f(count);
  // i = 0 gives from exactly and i = count - 1 gives from * (to/from)^1, which is to up to
  // rounding.
  for (int i = 0; i < count; ++i) f[i] = from * std::pow(to / from, double(i) / (count - 1));
  return f;
}

// The admittance of the circuit itself, in long double complex arithmetic:
// Y = 1 / (r + jwL + 1 / (GLF + jwCHF + jwC1/(1 + jwTau1) + jwC2/(1 + jwTau2))).
cld circuit_admittance(const double* p, double f) {
  // The whole reference stays in long double, pi included, so its own rounding lies well below the
  // 1e-12 the double model is held to.
  const long double w = 2.0L * 3.141592653589793238462643383279L * f;
  const cld j(0.0L, 1.0L);
  // The shunt admittance: GLF, jwCHF and two relaxing branches jwC/(1 + jwTau); each double is
  // widened before it is multiplied, so no product is formed in double.
  const cld inner = cld(p[2]) + j * w * (long double)p[3] +
                    j * w * (long double)p[4] / (1.0L + j * w * (long double)p[5]) +
                    j * w * (long double)p[6] / (1.0L + j * w * (long double)p[7]);
  // The series r + jwL adds to the shunt's impedance 1/inner; with r = L = 0, as in the third set,
  // Y is inner itself.
  return 1.0L / (cld(p[0]) + j * w * (long double)p[1] + 1.0L / inner);
}

// The closed form of the two spectra over any number type, so that a
// complex step through it gives derivatives free of cancellation.
template <class T>
T closed_form(const T* p, double f, bool gw) {
  // Only the parameters carry the imaginary step, so w and w2 stay real doubles, and
  // 6.283185307179586 is the model's own double 2 pi.
  const double w = 6.283185307179586 * f, w2 = w * w;
  const T &r = p[0], &L = p[1], &GLF = p[2], &CHF = p[3], &C1 = p[4], &T1 = p[5], &C2 = p[6],
          &T2 = p[7];
  // jwC/(1 + jwTau) = (w^2 Tau C + jwC)/(1 + w^2 Tau^2), so the shunt is G + jwC with the C and G
  // below, each branch divided by its d.
  const T d1 = 1.0 + w2 * T1 * T1, d2 = 1.0 + w2 * T2 * T2;
  const T C = CHF + C1 / d1 + C2 / d2;
  const T G = GLF + w2 * T1 * C1 / d1 + w2 * T2 * C2 / d2;
  // Y = (G + jwC)/(R + jI) with R + jI = 1 + (r + jwL)(G + jwC); multiplied by the conjugate, the
  // terms w^2 L C G cancel, which leaves the two numerators below over D = R^2 + I^2.
  const T R = 1.0 + r * G - w2 * L * C;
  const T I = w * (r * C + L * G);
  const T D = R * R + I * I;
  // G/w = Re(Y)/w. For the start values at 1e8 Hz, w^2 L CHF is about 39, so R is about -38 and
  // the CP branch's numerator C(1 - w^2 L C) is negative, giving the -2.53e-11 the first test
  // expects.
  if (gw) return (G + r * G * G + w2 * r * C * C) / (w * D);
  return (C - L * G * G - w2 * L * C * C) / D;
}

// Complex-step derivative of the closed form with respect to parameter k.
double complex_step(const double* p, double f, bool gw, int k) {
  // Only q[k] gets the step i h, so Im(f)/h is the partial derivative in k with no subtraction,
  // and its error goes as h^2.
  cd q[8];
  for (int i = 0; i < 8; ++i) q[i] = p[i];
  // The step is scaled to |p[k]|, so it stays 1e-30 of parameters that range from 1e-12 to 1e4; a
  // zero parameter takes 1e-30 itself.
  const double h = 1e-30 * (p[k] != 0.0 ? std::fabs(p[k]) : 1.0);
  q[k] += cd(0.0, h);
  return closed_form(q, f, gw).imag() / h;
}

}  // namespace

// ---------------------------------------------------------------------------
// Admittance spectra
// ---------------------------------------------------------------------------

TEST(AdmittanceModel, StartValuesGiveTheKnownSpectrum) {
  // The expected values are given to six digits, so the tolerance at 97 is a relative 6e-6.
  struct Case {
    int code;
    double f;
    double expected;
  } cases[] = {
      {ML_MODEL_CP, 100, 2.99606e-9},
      {ML_MODEL_CP, 1e6, 1.00452e-9},
      {ML_MODEL_CP, 1e8, -2.53133e-11},
      {ML_MODEL_GW, 100, 6.48610e-11},
  };
  for (const Case& c : cases) {
    double p[8];
    // Copied because ml_fit_function takes a non-const array; the guard tests below show that it
    // may write into it.
    std::memcpy(p, kStart, sizeof p);
    const double v = ml_fit_function(c.code, p, c.f, 8);
    EXPECT_NEAR(v, c.expected, 6e-6 * std::fabs(c.expected)) << "code " << c.code << " f " << c.f;
    // Exact equality: dispatching through ml_fit_function adds no arithmetic to the direct
    // spectrum functions.
    EXPECT_EQ(v, c.code == ML_MODEL_CP ? ml_admittance_cp(p, c.f) : ml_admittance_gw(p, c.f));
  }
}

// With r = L = 0, R = 1 and I = 0, so D = 1; with C1 = C2 = 0 the nonzero Tau values drop out,
// leaving CP = CHF and G/w = GLF/w at every frequency.
TEST(AdmittanceModel, WithoutSeriesBranchOrRelaxationsCpIsChfAndGwIsGlfOverW) {
  const double p[8] = {0, 0, 3.3e-7, 4.7e-10, 0, 2e-6, 0, 5e-3};
  for (double f : log_sweep(1, 1e9, 19)) {
    EXPECT_DOUBLE_EQ(ml_admittance_cp(p, f), 4.7e-10) << f;
    EXPECT_DOUBLE_EQ(ml_admittance_gw(p, f), 3.3e-7 / (6.283185307179586 * f)) << f;
  }
}

TEST(AdmittanceModel, SpectraAgreeWithTheCircuitAdmittance) {
  // CP = Im(Y)/w and G/w = Re(Y)/w; where one of them passes through zero
  // the accuracy is that of the admittance as a whole, so the error is taken
  // relative to |Y|/w.
  for (const auto& p : kSets) {
    // 91 points over nine decades, ten per decade.
    for (double f : log_sweep(1, 1e9, 91)) {
      const cld y = circuit_admittance(p, f);
      const long double w = 2.0L * 3.141592653589793238462643383279L * f;
      // |Y|/w bounds both |Im(Y)|/w and |Re(Y)|/w, so a component near zero is held to an absolute
      // error of 1e-12 of the whole.
      const double scale = static_cast<double>(std::abs(y) / w);
      EXPECT_NEAR(ml_admittance_cp(p, f), static_cast<double>(y.imag() / w), 1e-12 * scale)
          << "r=" << p[0] << " f=" << f;
      EXPECT_NEAR(ml_admittance_gw(p, f), static_cast<double>(y.real() / w), 1e-12 * scale)
          << "r=" << p[0] << " f=" << f;
    }
  }
}

TEST(AdmittanceModel, DerivativesAgreeWithComplexStep) {
  // Each derivative is compared with its complex-step reference relative to
  // the largest magnitude that derivative takes over the sweep, so a
  // derivative passing through zero is held to the same absolute accuracy.
  const std::vector<double> sweep = log_sweep(1, 1e9, 73);
  for (const auto& set : kSets) {
    for (int code : {int(ML_MODEL_CP), int(ML_MODEL_GW)}) {
      const bool gw = code == ML_MODEL_GW;
      for (int k = 0; k < 8; ++k) {
        std::vector<double> ref(sweep.size()), got(sweep.size());
        double peak = 0.0;
        for (size_t i = 0; i < sweep.size(); ++i) {
          double p[8], d[8];
          std::memcpy(p, set, sizeof p);
          // A NaN that ml_fit_derivatives leaves unwritten makes EXPECT_NEAR fail, so a missing
          // entry cannot pass.
          for (double& v : d) v = std::nan("");
          ml_fit_derivatives(code, p, d, 8, sweep[i]);
          got[i] = d[k];
          // The reference is taken from the untouched set, so anything the library writes into p
          // cannot change it.
          ref[i] = complex_step(set, sweep[i], gw, k);
          peak = std::max(peak, std::fabs(ref[i]));
        }
        for (size_t i = 0; i < sweep.size(); ++i) {
          // Relative 1e-9 of the point's own reference plus 1e-12 of the sweep's peak magnitude
          // for that parameter.
          EXPECT_NEAR(got[i], ref[i], 1e-9 * std::fabs(ref[i]) + 1e-12 * peak)
              << "code " << code << " parameter " << k << " r=" << set[0] << " f=" << sweep[i];
        }
      }
    }
  }
}

TEST(AdmittanceModel, EvaluateGivesTheSameValueAndDerivativesInOnePass) {
  for (const auto& set : kSets) {
    for (int code : {int(ML_MODEL_CP), int(ML_MODEL_GW)}) {
      for (double f : log_sweep(1, 1e9, 10)) {
        double p[8], d1[8], d2[8];
        std::memcpy(p, set, sizeof p);
        ml_fit_derivatives(code, p, d1, 8, f);
        const double v = ml_fit_evaluate(code, p, d2, 8, f);
        // Exact equality on value and all eight derivatives: the one-pass call must match the two
        // separate calls bit for bit.
        EXPECT_EQ(v, ml_fit_function(code, p, f, 8));
        for (int k = 0; k < 8; ++k) EXPECT_EQ(d1[k], d2[k]);
      }
    }
  }
}

// Count 9 is one above the eight the models allow; the other cases keep count 8 and pass codes
// that the library gives no model, as well as -1 and 99.
TEST(FitModels, CountAboveEightOrCodesWithoutModelGiveZeroAndWriteNothing) {
  struct Case {
    int code;
    int count;
  } cases[] = {{ML_MODEL_CP, 9}, {ML_MODEL_GW, 9}, {ML_MODEL_LINEAR, 9}, {ML_MODEL_RESERVED1, 8},
               {ML_MODEL_RESERVED2, 8}, {ML_MODEL_FORMULA, 8}, {16, 8}, {-1, 8}, {99, 8}};
  for (const Case& c : cases) {
    // Nine entries, so a count of 9 stays inside the array.
    double p[9] = {10, 1e-7, 1e-9, 1e-9, 1e-9, 1e-6, 1e-9, 1e-4, 1};
    double d[9];
    // 42 marks d as unwritten; it is checked after both ml_fit_derivatives and ml_fit_evaluate
    // have run.
    for (double& v : d) v = 42.0;
    EXPECT_EQ(ml_fit_function(c.code, p, 1e3, c.count), 0.0) << c.code;
    ml_fit_derivatives(c.code, p, d, c.count, 1e3);
    EXPECT_EQ(ml_fit_evaluate(c.code, p, d, c.count, 1e3), 0.0);
    for (double v : d) EXPECT_EQ(v, 42.0) << c.code;
  }
}

// ---------------------------------------------------------------------------
// Generic models
// ---------------------------------------------------------------------------

namespace {

// The generic models' values written out once more over any number type.
template <class T>
T generic_value(int code, const T* p, double x) {
  const double pi = 3.141592653589793;
  const T &a = p[0], &b = p[1], &c = p[2], &d = p[3], &e = p[4];
  switch (code) {
    case 0: return a + b * x;
    case 1: return a + b * x + c * x * x;
    case 2: return a + b * x + c * x * x + d * x * x * x;
    case 3: return a + b * x + c * x * x + d * x * x * x + e * x * x * x * x;
    // Gaussian: at x = d the peak term is b/(c sqrt(pi)).
    case 4: return a + b / (c * std::sqrt(pi)) * exp(-2.0 * ((x - d) / c) * ((x - d) / c));
    // Lorentzian: at x = d the term is 2b/(pi c), and it halves where 4(x - d)^2 = c^2, that is at
    // |x - d| = c/2.
    case 5: return a + (2.0 * b / pi) * c / (4.0 * (x - d) * (x - d) + c * c);
    case 6: {
      // k = 2^(1/e) - 1 makes the bracket 1 + k = 2^(1/e) at |x - d| = c/2, and its -e power 1/2,
      // so the peak halves there for any e.
      const T k = pow(T(2.0), T(1.0) / e) - 1.0;
      return a + b * pow(1.0 + 4.0 * k * ((x - d) / c) * ((x - d) / c), -e);
    }
    case 7: return a + b * exp(c * x);
    case 8: return a + b * exp(c * x) + d * exp(e * x);
    case 9: return a + b * exp(-c * x);
    case 10: return a + b * exp(-c * x) + d * exp(-e * x);
    case 11: return a + b * x / (c + d * x);
    case 12: return a + b * log(c + d * x);
    case 13: return a + b * pow(T(x), c);
    case 14: return a + b / (1.0 + pow(T(x) / c, d));
    case 15: return a + b * sin(pi * (x - c) / d);
  }
  // Codes outside 0 to 15 give 0.
  return T(0.0);
}

struct GenericCase {
  int code;
  int count;
  // Entries past count are zero from the aggregate initialisation.
  double p[5];
  double x;
};

// Parameters inside every guard, so that value and derivatives are defined.
const GenericCase kGenericCases[] = {
    {0, 2, {2, 3}, 1.7},
    {1, 3, {2, -3, 0.5}, -1.3},
    {2, 4, {1, 2, -0.5, 0.25}, 2.1},
    {3, 5, {1, 2, -0.5, 0.25, -0.1}, 1.4},
    {4, 4, {0.5, 2, 1.5, 0.3}, 1.1},
    {5, 4, {0.5, 2, 1.5, 0.3}, 1.1},
    {6, 5, {0.5, 2, 1.5, 0.3, 1.7}, 1.1},
    {7, 3, {1, 2, 0.3}, 1.5},
    {8, 5, {1, 2, 0.3, -1, 0.1}, 1.5},
    {9, 3, {1, 2, 0.3}, 1.5},
    {10, 5, {1, 2, 0.3, -1, 0.1}, 1.5},
    {11, 4, {1, 2, 0.3, 0.7}, 1.5},
    {12, 4, {1, 2, 0.3, 0.7}, 1.5},
    {13, 3, {1, 2, 1.3}, 1.5},
    {14, 4, {1, 2, 0.8, 2.5}, 1.5},
    {15, 4, {1, 2, 0.3, 1.9}, 1.5},
};

}  // namespace

TEST(GenericModels, ValuesAndDerivativesFollowTheirFormulas) {
  for (const GenericCase& c : kGenericCases) {
    // Unused entries are zero, so a model that read past count would still give a defined value.
    double p[8] = {0};
    for (int i = 0; i < c.count; ++i) p[i] = c.p[i];
    const double expected = generic_value<double>(c.code, p, c.x);
    // Relative 1e-14, which allows a few roundings apart from a formula written the same way.
    EXPECT_NEAR(ml_fit_function(c.code, p, c.x, c.count), expected, 1e-14 * std::fabs(expected))
        << c.code;

    double d[8];
    for (double& v : d) v = std::nan("");
    ml_fit_derivatives(c.code, p, d, c.count, c.x);
    for (int k = 0; k < c.count; ++k) {
      cd q[8];
      for (int i = 0; i < 8; ++i) q[i] = p[i];
      // A fixed step is enough here: every parameter in kGenericCases is of order one.
      const double h = 1e-30;
      q[k] += cd(0.0, h);
      const double ref = generic_value<cd>(c.code, q, c.x).imag() / h;
      // The 1 + |ref| in the tolerance covers derivatives that are exactly or nearly zero.
      EXPECT_NEAR(d[k], ref, 1e-13 * (1.0 + std::fabs(ref))) << "code " << c.code << " k " << k;
    }
    // The NaN fill shows that nothing is written past count.
    for (int k = c.count; k < 8; ++k) EXPECT_TRUE(std::isnan(d[k])) << c.code << " wrote " << k;
  }
}

TEST(GenericModels, GaussianFactorIsOneOverCSqrtPi) {
  double p[4] = {0, 1, 1, 0};
  // With a = d = 0 and b = c = 1 at x = 0 the exponential is 1, leaving 1/sqrt(pi), and
  // 1.772453850905516 is sqrt(pi).
  EXPECT_DOUBLE_EQ(ml_fit_function(ML_MODEL_GAUSSIAN, p, 0.0, 4), 1.0 / 1.772453850905516);
}

TEST(GenericModels, GuardsWriteOneIntoTheCallersParameters) {
  struct Case {
    int code;
    int count;
    double p[5];
    double fixed[5];  // the parameters after the guard
  } cases[] = {
      {4, 4, {0.5, 2, -2, 0.3}, {0.5, 2, 1, 0.3}},
      {4, 4, {0.5, 2, 0, 0.3}, {0.5, 2, 1, 0.3}},
      {5, 4, {0.5, 2, -1, 0.3}, {0.5, 2, 1, 0.3}},
      {6, 5, {0.5, 2, -1, 0.3, 0}, {0.5, 2, 1, 0.3, 1}},
      {7, 3, {1, 2, -0.3}, {1, 2, 1}},
      {8, 5, {1, 2, -0.3, -1, -0.1}, {1, 2, 1, -1, 1}},
      {9, 3, {1, 2, -0.3}, {1, 2, 1}},
      {10, 5, {1, 2, -0.3, -1, -0.1}, {1, 2, 1, -1, 1}},
      {7, 3, {1, 2, 0}, {1, 2, 0}},  // c = 0 is allowed for the exponentials
  };
  for (const Case& c : cases) {
    // p and q start equal, so the value path and the derivative path each meet the unguarded
    // parameters.
    double p[8] = {0}, q[8] = {0}, fixed[8] = {0};
    for (int i = 0; i < c.count; ++i) {
      p[i] = q[i] = c.p[i];
      fixed[i] = c.fixed[i];
    }
    // x = 0.7 throughout; the value must be the formula at the parameters the guard leaves.
    const double v = ml_fit_function(c.code, p, 0.7, c.count);
    EXPECT_EQ(v, generic_value<double>(c.code, fixed, 0.7)) << c.code;
    double d[8];
    ml_fit_derivatives(c.code, q, d, c.count, 0.7);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(p[i], c.fixed[i]) << "code " << c.code << " parameter " << i;
      EXPECT_EQ(q[i], c.fixed[i]) << "derivatives of code " << c.code << " parameter " << i;
    }
  }
}

// Each case makes its model undefined: c + d x = 1 - 2 * 0.5 = 0 for code 11, 1 - 2 * 2 = -3 for
// code 12 at x = 2, x / c = 1 / -1 for code 14. The value is then the constant a = 5.
TEST(GenericModels, GuardsThatGiveTheConstantTermLeaveTheDerivatives) {
  struct Case {
    int code;
    double p[4];
    double x;
    double value;
    int written;  // derivatives written before the guard
  } cases[] = {
      {11, {5, 2, 1, -2}, 0.5, 5, 1},   // c + d x = 0: only the constant term's 1
      {12, {5, 2, 1, -2}, 0.5, 5, 0},   // c + d x = 0
      {12, {5, 2, 1, -2}, 2.0, 5, 0},   // c + d x < 0
      {13, {5, 2, 1.5, 0}, 0.0, 5, 0},  // x = 0
      {13, {5, 2, 1.5, 0}, -1.0, 5, 0}, // x < 0
      {14, {5, 2, 0, 2}, 1.0, 5, 0},    // c = 0
      {14, {5, 2, -1, 2}, 1.0, 5, 0},   // x / c < 0
      {15, {5, 2, 1, 0}, 1.0, 5, 0},    // d = 0
  };
  for (const Case& c : cases) {
    double p[4];
    std::memcpy(p, c.p, sizeof p);
    EXPECT_EQ(ml_fit_function(c.code, p, c.x, 4), c.value) << c.code;
    // 7 marks entries that the guarded derivative call leaves alone; code 11 is expected to write
    // only d[0] = 1.
    double d[4] = {7, 7, 7, 7};
    ml_fit_derivatives(c.code, p, d, 4, c.x);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(d[k], k < c.written ? 1.0 : 7.0) << "code " << c.code << " k " << k;
  }
}

TEST(GenericModels, LogisticAtZeroGivesBothConstants) {
  // At x = 0, pow(0/3, 2) = 0, so the value is a + b/1 = 7, the derivative in a is 1 and the
  // derivative in b is 1/(1 + 0) = 1.
  double p[4] = {5, 2, 3, 2};
  EXPECT_EQ(ml_fit_function(ML_MODEL_LOGISTIC, p, 0.0, 4), 7.0);
  double d[4] = {7, 7, 7, 7};
  ml_fit_derivatives(ML_MODEL_LOGISTIC, p, d, 4, 0.0);
  EXPECT_EQ(d[0], 1.0);
  EXPECT_EQ(d[1], 1.0);
}

// ---------------------------------------------------------------------------
// The fitted-model record
// ---------------------------------------------------------------------------

namespace {

// Every field gets a value of its own, and name holds a non-ASCII character, so a field that is
// dropped, swapped or narrowed shows in the comparisons.
FitModel sample_model() {
  FitModel m{};
  m.yid = 2;
  m.code = ML_MODEL_CP;
  // The third argument is the field's capacity in characters: 32 for name, text and count_text,
  // 256 for formula.
  ml_copy_text(m.name, L"Admittance \u00B5", 32);
  ml_copy_text(m.text, L"second", 32);
  ml_copy_text(m.formula, L"a + b*x", 256);
  ml_copy_text(m.count_text, L"8", 32);
  m.count = 8;
  for (int i = 0; i < 8; ++i) {
    m.parameters[i] = kStart[i] * (i + 1);
    m.errors[i] = 0.01 * (i + 1);
    // free_flags runs 0, 1, 1, 0, 1, 1, 0, 1, so neither an all-true nor an all-false copy passes.
    m.free_flags[i] = i % 3 != 0;
    m.reserved_reals[i] = -1.5 * i;
  }
  m.iterations = 40;
  m.lambda = 0.001;
  m.result = 1.25e-12;
  m.result_known = 1;
  m.points = 100;
  return m;
}

void expect_same(const FitModel& a, const FitModel& b) {
  EXPECT_EQ(a.yid, b.yid);
  EXPECT_EQ(a.code, b.code);
  EXPECT_STREQ(a.name, b.name);
  EXPECT_STREQ(a.text, b.text);
  EXPECT_STREQ(a.formula, b.formula);
  EXPECT_STREQ(a.count_text, b.count_text);
  EXPECT_EQ(a.count, b.count);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a.parameters[i], b.parameters[i]);
    EXPECT_EQ(a.errors[i], b.errors[i]);
    EXPECT_EQ(a.free_flags[i], b.free_flags[i]);
    EXPECT_EQ(a.reserved_reals[i], b.reserved_reals[i]);
  }
  EXPECT_EQ(a.iterations, b.iterations);
  EXPECT_EQ(a.lambda, b.lambda);
  EXPECT_EQ(a.result, b.result);
  EXPECT_EQ(a.result_known, b.result_known);
  EXPECT_EQ(a.points, b.points);
}

}  // namespace

// The layout being checked: 0 yid, 4 code, 8 name (32 UTF-16 units), 72 text, 136 formula (256
// units), 648 count_text, 712 count, 716 four zero bytes, 720 parameters, 784 errors, 848
// free_flags as 32-bit integers, 880 reserved_reals, 944 iterations, 948 four zero bytes, 952
// lambda, 960 result, 968 the mark byte and three zero bytes, 972 points, ending at 976.
TEST(FitModelRecord, ImageHasItsSizeAndFieldsAtTheirOffsets) {
  EXPECT_EQ(ML_FIT_MODEL_IMAGE_SIZE, 976u);
  const FitModel m = sample_model();
  uint8_t image[ML_FIT_MODEL_IMAGE_SIZE + 8];
  // The eight bytes past the image keep 0xEE only if encode writes no more than
  // ML_FIT_MODEL_IMAGE_SIZE.
  std::memset(image, 0xEE, sizeof image);
  ml_fit_model_encode(&m, image);
  for (size_t i = ML_FIT_MODEL_IMAGE_SIZE; i < sizeof image; ++i) EXPECT_EQ(image[i], 0xEE);

  EXPECT_EQ(ml_get_i32(image + 0), 2);
  // ML_MODEL_CP is stored as 85.
  EXPECT_EQ(ml_get_i32(image + 4), 85);
  EXPECT_EQ(ml_get_u16(image + 8), u'A');
  // "Admittance " is 11 units, so the micro sign is unit 11 and the terminator unit 12.
  EXPECT_EQ(ml_get_u16(image + 8 + 2 * 11), 0x00B5);
  EXPECT_EQ(ml_get_u16(image + 8 + 2 * 12), 0);
  EXPECT_EQ(ml_get_u16(image + 72), u's');
  EXPECT_EQ(ml_get_u16(image + 136), u'a');
  EXPECT_EQ(ml_get_u16(image + 648), u'8');
  EXPECT_EQ(ml_get_i32(image + 712), 8);
  EXPECT_EQ(ml_get_i32(image + 716), 0);
  EXPECT_EQ(ml_get_f64(image + 720), m.parameters[0]);
  EXPECT_EQ(ml_get_f64(image + 720 + 56), m.parameters[7]);
  EXPECT_EQ(ml_get_f64(image + 784), 0.01);
  EXPECT_EQ(ml_get_f64(image + 784 + 56), m.errors[7]);
  // free_flags[0] is 0 and free_flags[1] is 1; 848 + 28 holds free_flags[7].
  EXPECT_EQ(ml_get_i32(image + 848), 0);
  EXPECT_EQ(ml_get_i32(image + 852), 1);
  EXPECT_EQ(ml_get_i32(image + 848 + 28), 1);
  // reserved_reals[1] = -1.5 * 1.
  EXPECT_EQ(ml_get_f64(image + 880 + 8), -1.5);
  EXPECT_EQ(ml_get_i32(image + 944), 40);
  EXPECT_EQ(ml_get_i32(image + 948), 0);
  EXPECT_EQ(ml_get_f64(image + 952), 0.001);
  EXPECT_EQ(ml_get_f64(image + 960), 1.25e-12);
  EXPECT_EQ(image[968], ML_FIT_RESULT_MARK_KNOWN);
  EXPECT_EQ(image[969], 0);
  EXPECT_EQ(image[970], 0);
  EXPECT_EQ(image[971], 0);
  EXPECT_EQ(ml_get_i32(image + 972), 100);
}

TEST(FitModelRecord, ImageRoundTripsAndTextsStayTerminated) {
  const FitModel m = sample_model();
  uint8_t image[ML_FIT_MODEL_IMAGE_SIZE];
  ml_fit_model_encode(&m, image);
  FitModel back;
  // Filling with 0x77 makes any field that decode skips differ from the sample.
  std::memset(&back, 0x77, sizeof back);
  ml_fit_model_decode(&back, image);
  expect_same(back, m);

  // A stored text that fills its field without a terminator is cut to fit.
  for (int i = 0; i < 32; ++i) ml_put_u16(image + 8 + 2 * i, u'x');
  // Decode keeps 31 of the 32 units and terminates, so the wide string is 31 characters long.
  ml_fit_model_decode(&back, image);
  EXPECT_EQ(std::wstring(back.name), std::wstring(31, L'x'));
}

TEST(FitModelRecord, TheResultByteTellsAKnownResultApartFromNone) {
  // The byte at 968 holds whether the result is known, so that a computed
  // 0 or 1.0 reads back as itself; an image of an earlier version holds 0
  // there, and its result is known where it is finite and neither 0 nor 1.0.
  const double nan = std::nan("");
  const struct {
    uint8_t mark;
    double result;
    int32_t known;
  } cases[] = {
      {ML_FIT_RESULT_MARK_KNOWN, 0.0, 1},     {ML_FIT_RESULT_MARK_KNOWN, 1.0, 1},
      {ML_FIT_RESULT_MARK_KNOWN, 2.5e-3, 1},  {ML_FIT_RESULT_MARK_KNOWN, nan, 0},
      {ML_FIT_RESULT_MARK_KNOWN, HUGE_VAL, 0}, {ML_FIT_RESULT_MARK_NOT_KNOWN, 2.5e-3, 0},
      {ML_FIT_RESULT_MARK_NOT_KNOWN, 0.0, 0},  {ML_FIT_RESULT_MARK_EARLIER, 0.0, 0},
      {ML_FIT_RESULT_MARK_EARLIER, 1.0, 0},    {ML_FIT_RESULT_MARK_EARLIER, -HUGE_VAL, 0},
      {ML_FIT_RESULT_MARK_EARLIER, 2.5e-3, 1}, {0x5A, 2.5e-3, 1},
      {0x5A, 1.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mark " + std::to_string(c.mark) + ", result " + std::to_string(c.result));
    FitModel m = sample_model();
    m.result = c.result;
    uint8_t image[ML_FIT_MODEL_IMAGE_SIZE];
    ml_fit_model_encode(&m, image);
    // The mark is written over the encoded byte after encoding, so each case decodes the mark and
    // result it names.
    image[968] = c.mark;
    FitModel back;
    std::memset(&back, 0x77, sizeof back);
    ml_fit_model_decode(&back, image);
    // The cases show the rule: KNOWN counts only with a finite result (NaN and HUGE_VAL give 0),
    // NOT_KNOWN always gives 0, and EARLIER or an unlisted byte such as 0x5A gives known only for
    // a finite result other than 0 and 1.0.
    EXPECT_EQ(back.result_known, c.known);
    // Written again, the byte says what was read, and reads back the same.
    uint8_t again[ML_FIT_MODEL_IMAGE_SIZE];
    ml_fit_model_encode(&back, again);
    // Encoding writes only KNOWN or NOT_KNOWN, so a second decode yields the same result_known.
    EXPECT_EQ(again[968], c.known != 0 ? ML_FIT_RESULT_MARK_KNOWN : ML_FIT_RESULT_MARK_NOT_KNOWN);
    FitModel twice{};
    ml_fit_model_decode(&twice, again);
    EXPECT_EQ(twice.result_known, c.known);
  }
}

TEST(FitModelRecord, CopyTakesEveryField) {
  const FitModel m = sample_model();
  FitModel copy;
  std::memset(&copy, 0x33, sizeof copy);
  // Copy returns 0 and fills every field of a destination that starts as 0x33 bytes; a null
  // destination or source returns -1.
  EXPECT_EQ(ml_fit_model_copy(&copy, &m), 0);
  expect_same(copy, m);
  EXPECT_EQ(ml_fit_model_copy(nullptr, &m), -1);
  EXPECT_EQ(ml_fit_model_copy(&copy, nullptr), -1);
}

TEST(FitModelRecord, InitClampsTheOptionsAndFillsTheGenericRows) {
  struct Case {
    int iterations;
    double lambda;
    int want_iterations;
    double want_lambda;
  } cases[] = {
      {5000, 0.0, 2048, 1e-12}, {0, 1e20, 1, 1e12},        {-7, -1.0, 1, 1e-12},
      {100, 0.001, 100, 0.001}, {2048, 1e12, 2048, 1e12}, {1, std::nan(""), 1, 1e-12},
  };
  for (const Case& c : cases) {
    int it = c.iterations;
    double la = c.lambda;
    ml_fit_init(&it, &la);
    EXPECT_EQ(it, c.want_iterations);
    EXPECT_EQ(la, c.want_lambda);
    // Every generic row takes the clamped options too, not only the caller's variables.
    for (const FitModel& row : GenericFitModels) {
      EXPECT_EQ(row.iterations, c.want_iterations);
      EXPECT_EQ(row.lambda, c.want_lambda);
    }
  }

  const wchar_t* names[16] = {L"Linear", L"Polynomial 2", L"Polynomial 3", L"Polynomial 4",
                              L"Gaussian", L"Lorentzian", L"Pearson VII", L"Exponential",
                              L"Exponential 2", L"Exponential Decay", L"Exponential Decay 2",
                              L"Hyperbola", L"Logarithm", L"Power", L"Logistic", L"Wave"};
  const int counts[16] = {2, 3, 4, 5, 4, 4, 5, 3, 5, 3, 5, 4, 4, 3, 4, 4};
  for (int k = 0; k < 16; ++k) {
    const FitModel& row = GenericFitModels[k];
    EXPECT_STREQ(row.name, names[k]);
    // The rows' codes run from 1 to 16.
    EXPECT_EQ(row.code, k + 1);
    EXPECT_EQ(row.count, counts[k]);
    EXPECT_EQ(std::wstring(row.count_text), std::to_wstring(counts[k]));
    for (int i = 0; i < 8; ++i) {
      // Parameters in use start at 1 and are free; the rest are 0 and fixed.
      EXPECT_EQ(row.parameters[i], i < counts[k] ? 1.0 : 0.0) << k;
      EXPECT_EQ(row.free_flags[i], i < counts[k] ? 1 : 0) << k;
    }
  }
  EXPECT_STREQ(GenericFitModels[0].formula, L"a + b*x");
  EXPECT_STREQ(GenericFitModels[4].formula,
               L"a + (b/(sqrt(pi/2.0)*c))*exp(-2.0*((x-d)/c)*((x-d)/c))");
  EXPECT_STREQ(GenericFitModels[6].formula,
               L"a + b/pow((1.0 + 4.0*(pow(2.0, 1/e)-1.0)*((x-d)/c)*((x-d)/c)),e)");
  EXPECT_STREQ(GenericFitModels[15].formula, L"a + b*sin(pi*(x-c)/d)");
}
