// Fit models: the admittance model's CP and G/w spectra with their exact
// derivatives, the sixteen generic one-variable models, the fitted-model
// record with its stored image, and the table of generic model rows.
#include <cmath>
#include <cstring>
#include <cwchar>

#include "mathlib/mathlib.h"
#include "mathlib/ml_admittance.h"

// Filled by ml_fit_init with one row per kGeneric entry, in the same order.
FitModel GenericFitModels[ML_GENERIC_MODEL_COUNT];

namespace {

constexpr double kPi = 3.141592653589793;
// The square root of pi in the Gaussian's normaliser 1/(c sqrt(pi)).
constexpr double kSqrtPi = 1.772453850905516;
// Used in the Pearson VII shape derivative, because d/de 2^(1/e) = -2^(1/e) ln 2 / e^2.
constexpr double kLn2 = 0.6931471805599453;

// ---------------------------------------------------------------------------
// Admittance model (its arithmetic: ml_admittance.h)
// ---------------------------------------------------------------------------

// The value of CP (GW false) or G/w (GW true) and, when d is given, its eight
// partial derivatives, in one pass.
template <bool GW>
double admittance(const double* p, double f, double* d) {
  using namespace ml_admittance;
  // The circuit is built once from p and f, and both the value and every partial derivative below
  // reuse it.
  const Circuit c = circuit(p, f);
  const double v = value(c, p, GW);
  if (d == nullptr) return v;
  double dC[8], dG[8];
  // Fills the per-parameter partials of both spectra, which d_branch combines with the chosen
  // spectrum's value for each branch parameter.
  partials(c, p, dC, dG);
  d[ML_PAR_R] = d_r(c, p, GW, v);
  d[ML_PAR_L] = d_L(c, p, GW, v);
  // Assumes ML_PAR_GLF through ML_PAR_TAU2 are consecutive indices inside the eight slots of dC
  // and dG.
  for (int k = ML_PAR_GLF; k <= ML_PAR_TAU2; ++k) d[k] = d_branch(c, p, GW, v, dC[k], dG[k]);
  return v;
}

// ---------------------------------------------------------------------------
// Generic models
// ---------------------------------------------------------------------------

struct GenericRow {
  const wchar_t* name;
  const wchar_t* formula;
  // The number of parameters. ml_fit_init sets that many slots to 1.0 and free, and prints the
  // number into count_text.
  int count;
};

// generic() does not read these formula strings; each model's arithmetic is written out separately
// in its switch case.
const GenericRow kGeneric[ML_GENERIC_MODEL_COUNT] = {
    {L"Linear", L"a + b*x", 2},
    {L"Polynomial 2", L"a + b*x + c*x*x", 3},
    {L"Polynomial 3", L"a + b*x + c*x*x + d*x*x*x", 4},
    {L"Polynomial 4", L"a + b*x + c*x*x + d*x*x*x + e*x*x*x*x", 5},
    {L"Gaussian", L"a + (b/(sqrt(pi/2.0)*c))*exp(-2.0*((x-d)/c)*((x-d)/c))", 4},
    {L"Lorentzian", L"a + (2.0*b/pi)*c/(4.0*(x-d)*(x-d) + c*c)", 4},
    {L"Pearson VII", L"a + b/pow((1.0 + 4.0*(pow(2.0, 1/e)-1.0)*((x-d)/c)*((x-d)/c)),e)", 5},
    {L"Exponential", L"a + b*exp(c*x)", 3},
    {L"Exponential 2", L"a + b*exp(c*x) + d*exp(e*x)", 5},
    {L"Exponential Decay", L"a + b*exp(-c*x)", 3},
    {L"Exponential Decay 2", L"a + b*exp(-c*x) + d*exp(-e*x)", 5},
    {L"Hyperbola", L"a + b*x/(c + d*x)", 4},
    {L"Logarithm", L"a + b*log(c+d*x)", 4},
    {L"Power", L"a + b*pow(x,c)", 3},
    {L"Logistic", L"a + b/(1.0 + pow(x/c,d))", 4},
    {L"Wave", L"a + b*sin(pi*(x-c)/d)", 4},
};

// Value of generic model `code` at x after its guards (which may write 1.0
// into p); when d is given and the guards leave a value to differentiate,
// its partial derivatives too.
double generic(int code, double* p, double x, double* d) {
  // p[0] is an additive offset in every model, so wherever derivatives are written, d[0] is 1.0.
  const double a = p[0];
  switch (code) {
    case ML_MODEL_LINEAR:
      if (d) { d[0] = 1.0; d[1] = x; }
      return a + p[1] * x;
    case ML_MODEL_POLYNOMIAL2:
      if (d) { d[0] = 1.0; d[1] = x; d[2] = x * x; }
      return a + p[1] * x + p[2] * x * x;
    case ML_MODEL_POLYNOMIAL3:
      if (d) { d[0] = 1.0; d[1] = x; d[2] = x * x; d[3] = x * x * x; }
      return a + p[1] * x + p[2] * x * x + p[3] * x * x * x;
    case ML_MODEL_POLYNOMIAL4:
      if (d) { d[0] = 1.0; d[1] = x; d[2] = x * x; d[3] = x * x * x; d[4] = x * x * x * x; }
      return a + p[1] * x + p[2] * x * x + p[3] * x * x * x + p[4] * x * x * x * x;
    case ML_MODEL_GAUSSIAN: {
      // A width of zero or less is replaced by 1.0 in the caller's array, so the next fit step
      // starts from the corrected width.
      if (p[2] <= 0.0) p[2] = 1.0;
      const double b = p[1], c = p[2], u = (x - p[3]) / c;
      // At x = p[3], u = 0 and e = 1, so with b = c = 1 the value is a + 1/sqrt(pi), about a +
      // 0.5642.
      const double k = 1.0 / (c * kSqrtPi), e = std::exp(-2.0 * u * u);
      if (d) {
        d[0] = 1.0;
        d[1] = k * e;
        // The width enters through k (-k/c) and through u in the exponent (+4u^2 e/c), which gives
        // the factor (4u^2 - 1)/c.
        d[2] = b * k * e * (4.0 * u * u - 1.0) / c;
        d[3] = b * k * e * 4.0 * u / c;
      }
      return a + b * k * e;
    }
    case ML_MODEL_LORENTZIAN: {
      if (p[2] <= 0.0) p[2] = 1.0;
      const double b = p[1], c = p[2], t = x - p[3];
      // Stays positive, because the guard above makes c > 0.
      const double q = 4.0 * t * t + c * c;
      if (d) {
        d[0] = 1.0;
        d[1] = (2.0 / kPi) * c / q;
        // Quotient rule on c/q with dq/dc = 2c: (q - 2c^2)/q^2 = (4t^2 - c^2)/q^2.
        d[2] = (2.0 * b / kPi) * (4.0 * t * t - c * c) / (q * q);
        // dq/dp[3] = -8t, so differentiating c/q with respect to the centre gives +8tc/q^2.
        d[3] = (2.0 * b / kPi) * c * 8.0 * t / (q * q);
      }
      return a + (2.0 * b / kPi) * c / q;
    }
    case ML_MODEL_PEARSON7: {
      if (p[2] <= 0.0) p[2] = 1.0;
      // A shape of zero or less becomes 1.0, which also keeps 1/e finite.
      if (p[4] <= 0.0) p[4] = 1.0;
      const double b = p[1], c = p[2], e = p[4], u = (x - p[3]) / c;
      // k = 2^(1/e) - 1 makes base equal 2 at |u| = 1/2. For example, e = 1 gives k = 1 and v =
      // 1/2, so c is the full width at half height.
      const double two_e = std::pow(2.0, 1.0 / e), k = two_e - 1.0;
      const double base = 1.0 + 4.0 * k * u * u;
      const double v = std::pow(base, -e);
      if (d) {
        // d/dq base^-e = -e base^(-e-1) dbase/dq
        const double g = -e * v / base;
        d[0] = 1.0;
        d[1] = v;
        d[2] = b * g * (-8.0 * k * u * u / c);
        d[3] = b * g * (-8.0 * k * u / c);
        const double dk = -two_e * kLn2 / (e * e);
        // The derivative of base^-e with respect to e is v(-ln base - e (dbase/de)/base), where
        // dbase/de = 4u^2 dk.
        d[4] = b * v * (-std::log(base) - e * 4.0 * u * u * dk / base);
      }
      return a + b * v;
    }
    case ML_MODEL_EXPONENTIAL: {
      // Only a negative rate is reset to 1.0. A zero rate is kept and gives the constant a + b.
      if (p[2] < 0.0) p[2] = 1.0;
      const double e = std::exp(p[2] * x);
      if (d) { d[0] = 1.0; d[1] = e; d[2] = p[1] * x * e; }
      return a + p[1] * e;
    }
    case ML_MODEL_EXPONENTIAL2: {
      if (p[2] < 0.0) p[2] = 1.0;
      if (p[4] < 0.0) p[4] = 1.0;
      const double e1 = std::exp(p[2] * x), e2 = std::exp(p[4] * x);
      if (d) { d[0] = 1.0; d[1] = e1; d[2] = p[1] * x * e1; d[3] = e2; d[4] = p[3] * x * e2; }
      return a + p[1] * e1 + p[3] * e2;
    }
    case ML_MODEL_EXP_DECAY: {
      // Under this guard the decay rate is never negative, so exp(-p[2] x) only falls as x grows.
      if (p[2] < 0.0) p[2] = 1.0;
      const double e = std::exp(-p[2] * x);
      if (d) { d[0] = 1.0; d[1] = e; d[2] = -p[1] * x * e; }
      return a + p[1] * e;
    }
    case ML_MODEL_EXP_DECAY2: {
      if (p[2] < 0.0) p[2] = 1.0;
      if (p[4] < 0.0) p[4] = 1.0;
      const double e1 = std::exp(-p[2] * x), e2 = std::exp(-p[4] * x);
      if (d) { d[0] = 1.0; d[1] = e1; d[2] = -p[1] * x * e1; d[3] = e2; d[4] = -p[3] * x * e2; }
      return a + p[1] * e1 + p[3] * e2;
    }
    case ML_MODEL_HYPERBOLA: {
      // d[0] is written before the zero test, so it is set even when q = 0. The other entries are
      // then left as they were.
      if (d) d[0] = 1.0;
      const double q = p[2] + p[3] * x;
      // Where p[2] + p[3] x = 0, the quotient is dropped and only the offset is returned.
      if (q == 0.0) return a;
      if (d) {
        d[1] = x / q;
        d[2] = -p[1] * x / (q * q);
        d[3] = -p[1] * x * x / (q * q);
      }
      return a + p[1] * x / q;
    }
    case ML_MODEL_LOGARITHM: {
      const double q = p[2] + p[3] * x;
      // The logarithm needs q > 0. Otherwise the value is a, and d is not written.
      if (q <= 0.0) return a;
      if (d) { d[0] = 1.0; d[1] = std::log(q); d[2] = p[1] / q; d[3] = p[1] * x / q; }
      return a + p[1] * std::log(q);
    }
    case ML_MODEL_POWER: {
      // pow(x, c) with a real c, and log(x) in its derivative, need x > 0. Otherwise the value is
      // a, and d is not written.
      if (x <= 0.0) return a;
      const double v = std::pow(x, p[2]);
      if (d) { d[0] = 1.0; d[1] = v; d[2] = p[1] * v * std::log(x); }
      return a + p[1] * v;
    }
    case ML_MODEL_LOGISTIC: {
      const double c = p[2];
      if (c == 0.0) return a;
      const double t = x / c;
      // A negative x/c returns the offset with d unwritten.
      if (t < 0.0) return a;
      // At x = 0, (x/c)^d is taken as 0, so the value is a + b and the derivatives for c and d are
      // 0.
      if (t == 0.0) {
        if (d) { d[0] = 1.0; d[1] = 1.0; d[2] = 0.0; d[3] = 0.0; }
        return a + p[1];
      }
      const double pw = std::pow(t, p[3]), q = 1.0 + pw;
      if (d) {
        d[0] = 1.0;
        d[1] = 1.0 / q;
        // d/dc of 1/(1 + (x/c)^d) is d (x/c)^d / (c q^2), scaled by b.
        d[2] = p[1] * p[3] * pw / (c * q * q);
        d[3] = -p[1] * pw * std::log(t) / (q * q);
      }
      return a + p[1] / q;
    }
    case ML_MODEL_WAVE: {
      const double dd = p[3];
      // A zero half-period returns the offset with d unwritten.
      if (dd == 0.0) return a;
      // p[3] is a half period: for example, th runs from 0 to pi as x goes from p[2] to p[2] +
      // p[3].
      const double th = kPi * (x - p[2]) / dd;
      if (d) {
        const double co = std::cos(th);
        d[0] = 1.0;
        d[1] = std::sin(th);
        d[2] = p[1] * co * (-kPi / dd);
        d[3] = p[1] * co * (-kPi * (x - p[2]) / (dd * dd));
      }
      return a + p[1] * std::sin(th);
    }
    default:
      // Any other code returns 0 and leaves d as it was.
      return 0.0;
  }
}

// The shared dispatch of the three entry points.
double evaluate(int code, double* p, double* d, int count, double x) {
  // count is used only for this bound. The generic models read their own fixed number of slots
  // from p.
  if (count > ML_FIT_MAX_PARAMETERS || p == nullptr) return 0.0;
  // The two admittance codes are tested before the generic range check.
  if (code == ML_MODEL_CP) return admittance<false>(p, x, d);
  if (code == ML_MODEL_GW) return admittance<true>(p, x, d);
  if (code >= 0 && code < ML_GENERIC_MODEL_COUNT) return generic(code, p, x, d);
  return 0.0;
}

// ---------------------------------------------------------------------------
// Stored image offsets
// ---------------------------------------------------------------------------

constexpr size_t kOffYid = 0, kOffCode = 4, kOffName = 8, kOffText = 72, kOffFormula = 136;
// Offsets give each text field two bytes per character (name 32 characters in 64 bytes, formula
// 256 in 512) and each eight-entry array 64 bytes of doubles or 32 of int32. Bytes 948 to 951 and
// 969 to 971 are left as padding.
constexpr size_t kOffCountText = 648, kOffCount = 712, kOffParameters = 720, kOffErrors = 784;
constexpr size_t kOffFree = 848, kOffReserved = 880, kOffIterations = 944, kOffLambda = 952;
constexpr size_t kOffResult = 960, kOffResultMark = 968, kOffPoints = 972;

}  // namespace

double ml_admittance_cp(const double* parameters, double f) {
  // Value only, skipping the partial-derivative pass.
  return ml_admittance::value(ml_admittance::circuit(parameters, f), parameters, false);
}

double ml_admittance_gw(const double* parameters, double f) {
  return ml_admittance::value(ml_admittance::circuit(parameters, f), parameters, true);
}

double ml_fit_function(int code, double* parameters, double x, int count) {
  return evaluate(code, parameters, nullptr, count, x);
}

void ml_fit_derivatives(int code, double* parameters, double* derivatives, int count, double x) {
  // With no derivative buffer, nothing is evaluated, so the models' guards do not rewrite
  // parameters either.
  if (derivatives == nullptr) return;
  evaluate(code, parameters, derivatives, count, x);
}

double ml_fit_evaluate(int code, double* parameters, double* derivatives, int count, double x) {
  return evaluate(code, parameters, derivatives, count, x);
}

namespace {

// One field list serves both directions: the codec either stores each member at its offset or
// loads it from there, so encode and decode cannot disagree on the layout.
template <class Codec, class Model>
void fit_model_fields(const Codec& c, Model& m) {
  c.i32(kOffYid, m.yid);
  c.i32(kOffCode, m.code);
  c.text(kOffName, m.name, 32);
  c.text(kOffText, m.text, 32);
  c.text(kOffFormula, m.formula, 256);
  c.text(kOffCountText, m.count_text, 32);
  c.i32(kOffCount, m.count);
  for (int i = 0; i < 8; ++i) {
    c.f64(kOffParameters + 8 * i, m.parameters[i]);
    c.f64(kOffErrors + 8 * i, m.errors[i]);
    c.i32(kOffFree + 4 * i, m.free_flags[i]);
    c.f64(kOffReserved + 8 * i, m.reserved_reals[i]);
  }
  c.i32(kOffIterations, m.iterations);
  c.f64(kOffLambda, m.lambda);
  c.f64(kOffResult, m.result);
  c.i32(kOffPoints, m.points);
}

// Whether a stored result is known, by the image's mark: a result known
// where it says so and is a finite number; in an image of an earlier
// version (mark 0, or any other that is not ours), a finite result other
// than the 0 and 1.0 that such versions stored where there was none.
int32_t stored_result_known(uint8_t mark, double result) {
  // A NaN or infinite result is never known, whatever the mark.
  if (!std::isfinite(result) || mark == ML_FIT_RESULT_MARK_NOT_KNOWN) return 0;
  if (mark == ML_FIT_RESULT_MARK_KNOWN) return 1;
  // For an earlier image, a result of 0.37 counts as known, while 0.0 or 1.0 does not.
  return result != 0.0 && result != 1.0 ? 1 : 0;
}

}  // namespace

void ml_fit_model_encode(const FitModel* m, uint8_t* image) {
  if (m == nullptr || image == nullptr) return;
  // Zeroing first leaves the padding and any bytes past the last field at zero.
  std::memset(image, 0, ML_FIT_MODEL_IMAGE_SIZE);
  fit_model_fields(ImageWriter{image}, *m);
  // result_known is not among the shared fields and is written only as this one-byte mark.
  ml_put_u8(image + kOffResultMark, m->result_known != 0 ? ML_FIT_RESULT_MARK_KNOWN : ML_FIT_RESULT_MARK_NOT_KNOWN);
}

void ml_fit_model_decode(FitModel* m, const uint8_t* image) {
  if (m == nullptr || image == nullptr) return;
  *m = FitModel{};
  fit_model_fields(ImageReader{image}, *m);
  m->result_known = stored_result_known(ml_get_u8(image + kOffResultMark), m->result);
}

int ml_fit_model_copy(FitModel* destination, const FitModel* source) {
  if (destination == nullptr || source == nullptr) return -1;
  // Copying an object onto itself changes nothing and returns 0.
  if (destination == source) return 0;
  FitModel& d = *destination;
  const FitModel& s = *source;
  d.yid = s.yid;
  d.code = s.code;
  ml_copy_text(d.name, s.name, 32);
  ml_copy_text(d.text, s.text, 32);
  ml_copy_text(d.formula, s.formula, 256);
  ml_copy_text(d.count_text, s.count_text, 32);
  d.count = s.count;
  for (int i = 0; i < 8; ++i) {
    d.parameters[i] = s.parameters[i];
    d.errors[i] = s.errors[i];
    d.free_flags[i] = s.free_flags[i];
    d.reserved_reals[i] = s.reserved_reals[i];
  }
  d.iterations = s.iterations;
  d.lambda = s.lambda;
  d.result = s.result;
  d.points = s.points;
  d.result_known = s.result_known;
  return 0;
}

void ml_fit_init(int* iterations, double* lambda) {
  // A null pointer falls back to 1 iteration or 1e-12 damping, and the clamped value is not
  // written back.
  int limit = iterations != nullptr ? *iterations : 1;
  double damping = lambda != nullptr ? *lambda : 1e-12;
  if (limit < 1) limit = 1;
  // For example, 5000 iterations become 2048, and 0 becomes 1.
  if (limit > 2048) limit = 2048;
  if (!(damping >= 1e-12)) damping = 1e-12;  // also takes NaN to the lower limit
  if (damping > 1e12) damping = 1e12;
  if (iterations != nullptr) *iterations = limit;
  if (lambda != nullptr) *lambda = damping;

  for (int k = 0; k < ML_GENERIC_MODEL_COUNT; ++k) {
    FitModel& row = GenericFitModels[k];
    // Resetting the row leaves parameters beyond count at 0 and their free flags off.
    row = FitModel{};
    ml_copy_text(row.name, kGeneric[k].name, 32);
    ml_copy_text(row.formula, kGeneric[k].formula, 256);
    row.count = kGeneric[k].count;
    // Prints the count in decimal, for example "4" for the Gaussian.
    std::swprintf(row.count_text, 32, L"%d", kGeneric[k].count);
    for (int i = 0; i < kGeneric[k].count; ++i) {
      row.parameters[i] = 1.0;
      row.free_flags[i] = 1;
    }
    row.iterations = limit;
    row.lambda = damping;
    // Row k is stored with code k + 1, and every row receives the same clamped iteration limit and
    // damping.
    row.code = k + 1;
  }
}
