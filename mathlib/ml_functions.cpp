// Built-in functions and physical constants that expressions call by name,
// with trigonometry in the program-wide angle unit.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "mathlib/mathlib.h"

AngleUnit ml_angle_unit = ML_RADIAN;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kGradToRad = 0.015707963267948967;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kRadToGrad = 63.66197723675813;

// True when x is a whole number inside the 32-bit integer range, with that
// number in *n.
bool whole(double x, long long* n) {
  if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
  const long long k = static_cast<long long>(x);
  if (static_cast<double>(k) != x) return false;
  *n = k;
  return true;
}

// Angle in radians for the current unit.
double to_radian(double x) {
  switch (ml_angle_unit) {
    case ML_DEGREE: return x * kDegToRad;
    case ML_GRAD: return x * kGradToRad;
    default: return x;
  }
}

double from_radian(double x) {
  switch (ml_angle_unit) {
    case ML_DEGREE: return x * kRadToDeg;
    case ML_GRAD: return x * kRadToGrad;
    default: return x;
  }
}

// Whether sine and tangent vanish at x: multiples of half a turn.
bool sine_zero(double x) {
  long long n = 0;
  switch (ml_angle_unit) {
    case ML_DEGREE: return whole(x, &n) && n % 180 == 0;
    case ML_GRAD: return whole(x, &n) && n % 200 == 0;
    default: return whole(x / kPi, &n);
  }
}

// Whether cosine vanishes at x: odd multiples of a quarter turn.
bool cosine_zero(double x) {
  long long n = 0;
  long long m = 0;
  switch (ml_angle_unit) {
    case ML_DEGREE: return whole(x, &n) && n % 90 == 0 && n % 180 != 0;
    case ML_GRAD: return whole(x, &n) && n % 100 == 0 && n % 200 != 0;
    default: return whole(x / (kPi / 2), &n) && !whole(x / kPi, &m);
  }
}

// Log-gamma by the Lanczos series; 0 for x <= 0.
double lanczos(double x) {
  if (x <= 0) return 0.0;
  static const double c[6] = {76.18009172947146,     -86.50532032941678,    24.01409824083091,
                              -1.231739572450155,    0.001208650973866179, -5.395239384953e-06};
  const double t = x + 5.5;
  double s = 1.000000000190015;
  for (int j = 0; j < 6; ++j) s += c[j] / (x + j + 1);
  const double a = 2.5066282746310007 * s;
  // Near 0 the quotient a/x leaves the reals long before its logarithm does.
  const double head = std::isinf(a / x) ? std::log(a) - std::log(x) : std::log(a / x);
  const double tail = (x + 0.5) * std::log(t);
  // Near the top of the range (x + 0.5) ln t leaves the reals a little
  // before (x + 0.5) ln t - t does.
  if (std::isinf(tail) && std::isfinite(x)) return head + (x + 0.5) * (std::log(t) - 1) - 5.0;
  return head - (t - tail);
}

// Arguments from which beta takes the difference of its log-gammas in one
// step. Their rounding, of the size a ln a times the machine precision,
// reaches the Lanczos series' own error of the value near 1e5; the switch
// comes a decade earlier, where the asymptotic difference is already
// within that error.
constexpr double kLargeBetaArgument = 1e4;

// ln Gamma(a) - ln Gamma(a + b) for a >= kLargeBetaArgument and 0 < b <= a,
// from Stirling's series of both log-gammas taken as one difference:
// b - (a - 1/2) ln(1 + u) - b ln(a + b) + c(a) - c(a + b), u = b/a, with
// c(z) = 1/(12 z) - 1/(360 z^3). b - (a - 1/2) ln(1 + u) is written as
// b (1 - ln(1 + u)/u) + ln(1 + u)/2, the bracket by its series for small u.
double log_gamma_ratio(double a, double b) {
  const double u = b / a;
  const double l = std::log1p(u);
  double g = 0.0;
  if (u <= 0.5) {
    double power = u;
    for (int k = 2; k < 80; ++k) {
      const double term = power / k;
      g += (k % 2 == 0) ? term : -term;
      if (term <= 1e-17 * g) break;
      power *= u;
    }
  } else {
    g = 1.0 - l / u;
  }
  const auto c = [](double z) { return 1.0 / (12.0 * z) - 1.0 / (360.0 * z * z * z); };
  return b * g + 0.5 * l - b * (std::log(a) + l) + (c(a) - c(a + b));
}

// The profiles' difference d = x - m and width w scaled by one power of
// two, 2^-k, so that the larger of |d| and w lies in [1, 4): their squares
// then neither overflow nor underflow where the profile's value is a real.
// A difference beyond the largest real is formed from the scaled x and m.
struct ScaledProfile {
  double d, w;
  int k;
};
ScaledProfile scaled_profile(double x, double m, double w) {
  const double d = x - m;
  if (std::isinf(d)) {
    const int k = std::ilogb(std::fmax(std::fabs(x), std::fabs(m)));
    return {std::scalbn(x, -k) - std::scalbn(m, -k), std::scalbn(w, -k), k};
  }
  const int k = std::ilogb(std::fmax(std::fabs(d), w));
  return {std::scalbn(d, -k), std::scalbn(w, -k), k};
}

bool finite_profile(double x, double m, double w) {
  return std::isfinite(x) && std::isfinite(m) && std::isfinite(w);
}

// erfc(a) for a >= 0.46875 by the rational approximations of W. J. Cody,
// scaled by exp(-a^2) computed in two parts for accuracy.
double erfc_tail(double a) {
  if (a > 26.543) return 0.0;  // below the smallest real
  double r = 0.0;
  if (a <= 4.0) {
    static const double c[9] = {5.64188496988670089e-1, 8.88314979438837594e00, 6.61191906371416295e01,
                                2.98635138197400131e02, 8.81952221241769090e02, 1.71204761263407058e03,
                                2.05107837782607147e03, 1.23033935479799725e03, 2.15311535474403846e-8};
    static const double d[8] = {1.57449261107098347e01, 1.17693950891312499e02, 5.37181101862009858e02,
                                1.62138957456669019e03, 3.29079923573345963e03, 4.36261909014324716e03,
                                3.43936767414372164e03, 1.23033935480374942e03};
    double num = c[8] * a;
    double den = a;
    for (int i = 0; i < 7; ++i) {
      num = (num + c[i]) * a;
      den = (den + d[i]) * a;
    }
    r = (num + c[7]) / (den + d[7]);
  } else {
    static const double p[6] = {3.05326634961232344e-1, 3.60344899949804439e-1, 1.25781726111229246e-1,
                                1.60837851487422766e-2, 6.58749161529837803e-4, 1.63153871373020978e-2};
    static const double q[5] = {2.56852019228982242e00, 1.87295284992346725e00, 5.27905102951428412e-1,
                                6.05183413124413191e-2, 2.33520497626869185e-3};
    const double z = 1.0 / (a * a);
    double num = p[5] * z;
    double den = z;
    for (int i = 0; i < 4; ++i) {
      num = (num + p[i]) * z;
      den = (den + q[i]) * z;
    }
    r = z * (num + p[4]) / (den + q[4]);
    r = (5.6418958354775628695e-1 - r) / a;
  }
  const double t = std::ceil(16.0 * a) / 16.0;
  const double del = (a - t) * (a + t);
  return std::exp(-t * t) * std::exp(-del) * r;
}

// Orders up to this magnitude go straight to the C library.
constexpr double kMaxBesselOrder = 100000.0;

// Whether J_n(x) lies below the smallest real (beyond_j) or Y_n(x) beyond
// the largest (beyond_y), for an order n > kMaxBesselOrder and 0 <= x: far
// below the turning point x = n, where Debye's leading terms for
// x = n sech(a), J ~ e^-E / sqrt(2 pi n tanh a) and
// Y ~ -e^E / sqrt(pi n tanh a / 2) with E = n (a - tanh a), hold to far
// better than the margin of e^5 taken here.
void bessel_beyond_range(double n, double x, bool* beyond_j, bool* beyond_y) {
  *beyond_j = *beyond_y = false;
  if (!(x < n)) return;
  const double a = std::acosh(n / x);
  const double t = std::tanh(a);
  const double e = std::isinf(a) ? a : n * (a - t);
  const double excess = e - 0.5 * std::log(2 * kPi * n * t);
  *beyond_j = excess > 745.2 + 5;
  *beyond_y = excess + std::log(2.0) > 709.8 + 5;
}

// Hankel's expansion for x far beyond n^2 (n^2 / (2 x) <= 1e-4, n >= 0):
// J = sqrt(2/(pi x)) (P cos c - Q sin c), Y = sqrt(2/(pi x)) (P sin c + Q cos c),
// c = x - (2n + 1) pi/4, P = 1 - t2 + t4 - ..., Q = t1 - t3 + ..., where
// t_k = t_(k-1) (2n - (2k - 1)) (2n + (2k - 1)) / (8 k x) falls as
// (n^2 / (2 x))^k / k!. cos c and sin c come from cos x and sin x, whose
// reduction the C library makes exactly, and (2n + 1) pi/4, a multiple of
// pi/4 whose cosine and sine are +-sqrt(1/2).
bool hankel_region(double n, double x) { return n * (n / x) <= 2e-4; }
double hankel(double n, double x, bool second) {
  double p = 1.0;
  double q = 0.0;
  double term = 1.0;
  for (int k = 1; k < 16; ++k) {
    const double odd = 2.0 * k - 1;
    term *= (2 * n - odd) / (8.0 * k) * ((2 * n + odd) / x);
    const double signed_term = (k % 4 == 0 || k % 4 == 1) ? term : -term;
    if (k % 2 == 1) {
      q += signed_term;
    } else {
      p += signed_term;
    }
    if (std::fabs(term) <= 1e-17) break;
  }
  // (2n + 1) mod 8 is 1, 3, 5 or 7: the quarter turns in (2n + 1) pi/4.
  const double eighth = std::fmod(2 * std::fmod(n, 4.0) + 1, 8.0);
  const double half = 0.7071067811865476;
  const double cos_t = (eighth == 1 || eighth == 7) ? half : -half;
  const double sin_t = (eighth == 1 || eighth == 3) ? half : -half;
  const double cos_x = std::cos(x);
  const double sin_x = std::sin(x);
  const double cos_c = cos_x * cos_t + sin_x * sin_t;
  const double sin_c = sin_x * cos_t - cos_x * sin_t;
  const double envelope = std::sqrt(2 / (kPi * x));
  return envelope * (second ? p * sin_c + q * cos_c : p * cos_c - q * sin_c);
}

// J_n(x) (second false) or Y_n(x) (second true) of the order cut to an
// integer. Orders above kMaxBesselOrder are brought to n > 0 and x >= 0 by
// J_-n = (-1)^n J_n, Y_-n = (-1)^n Y_n and J_n(-x) = (-1)^n J_n(x); far below
// the turning point the value is 0 or an infinity, far beyond n^2 Hankel's
// expansion gives it, both without a recurrence of n steps; between the two
// the C library's recurrences take them, up to the largest order it takes
// (2147483647), beyond which nothing is computed there (NaN).
double bessel(double order, double x, bool second) {
  if (std::isnan(order) || std::isnan(x)) return std::nan("");
  const double n = std::trunc(order);
  if (std::fabs(n) <= kMaxBesselOrder) {
    const int k = static_cast<int>(n);
    return second ? ::yn(k, x) : ::jn(k, x);
  }
  const double parity = std::fmod(n, 2.0) != 0 ? -1.0 : 1.0;
  const double m = std::fabs(n);
  double sign = n < 0 ? parity : 1.0;
  if (x < 0) {
    if (second) return std::nan("");
    sign *= parity;
    x = -x;
  }
  bool beyond_j = false;
  bool beyond_y = false;
  bessel_beyond_range(m, x, &beyond_j, &beyond_y);
  if (second && beyond_y) return -sign * INFINITY;
  if (!second && beyond_j) return sign * 0.0;
  if (std::isinf(x)) return sign * 0.0;
  if (hankel_region(m, x)) return sign * hankel(m, x, second);
  if (m > 2147483647.0) return std::nan("");
  const int k = static_cast<int>(m);
  return sign * (second ? ::yn(k, x) : ::jn(k, x));
}

// The Bernoulli function's five-point difference
// (B(x - 2h) - 8 B(x - h) + 8 B(x + h) - B(x + 2h)) / (12 h) where its steps
// leave the reals, |x| or |h| near the largest real. B(y) is -y below -80
// and 0 above 80, so the points below -80, with weights w at multiples c of
// h, add -x (sum of w) / (12 h) - (sum of w c) / 12; a point beyond the
// reals stays on its side as an infinity.
double wide_dbern(double x, double h) {
  static const double weight[4] = {1, -8, 8, -1};
  static const double step[4] = {-2, -1, 1, 2};
  double below = 0.0;  // sum of w
  double moment = 0.0;  // sum of w c
  double between = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double y = x + step[i] * h;
    if (y < -80) {
      below += weight[i];
      moment += weight[i] * step[i];
    } else if (y <= 80) {
      between += weight[i] * (ml_bern(y) / 12 / h);
    }
  }
  const double linear = below == 0 ? 0.0 : -(x / h) * (below / 12);
  return linear - moment / 12 + between;
}

// Table adapters: every row takes its arguments as an array.
double f_exp(const double* a) { return std::exp(a[0]); }
double f_ln(const double* a) { return std::log(a[0]); }
double f_log(const double* a) { return std::log10(a[0]); }
double f_log2(const double* a) { return std::log2(a[0]); }
double f_pow(const double* a) { return std::pow(a[0], a[1]); }
double f_sin(const double* a) { return ml_sin(a[0]); }
double f_cos(const double* a) { return ml_cos(a[0]); }
double f_tan(const double* a) { return ml_tan(a[0]); }
double f_asin(const double* a) { return ml_asin(a[0]); }
double f_acos(const double* a) { return ml_acos(a[0]); }
double f_atan(const double* a) { return ml_atan(a[0]); }
double f_sinh(const double* a) { return std::sinh(a[0]); }
double f_cosh(const double* a) { return std::cosh(a[0]); }
double f_tanh(const double* a) { return std::tanh(a[0]); }
double f_abs(const double* a) { return std::fabs(a[0]); }
double f_sqrt(const double* a) { return std::sqrt(a[0]); }
double f_ceil(const double* a) { return std::ceil(a[0]); }
double f_floor(const double* a) { return std::floor(a[0]); }
double f_fmod(const double* a) { return std::fmod(a[0], a[1]); }
double f_j0(const double* a) { return ::j0(a[0]); }
double f_j1(const double* a) { return ::j1(a[0]); }
double f_jn(const double* a) { return bessel(a[0], a[1], false); }
double f_y0(const double* a) { return ::y0(a[0]); }
double f_y1(const double* a) { return ::y1(a[0]); }
double f_yn(const double* a) { return bessel(a[0], a[1], true); }
double f_hypot(const double* a) { return std::hypot(a[0], a[1]); }
double f_pi(const double*) { return kPi; }
double f_min(const double* a) { return a[0] > a[1] ? a[1] : a[0]; }
double f_max(const double* a) { return a[0] < a[1] ? a[1] : a[0]; }
double f_rand(const double* a) { return ml_rand(a[0]); }
double f_time(const double*) { return static_cast<double>(std::time(nullptr)); }
double f_sign(const double* a) { return ml_sign(a[0]); }
double f_boltzmann(const double*) { return 1.38065e-23; }
double f_charge(const double*) { return 1.602176e-19; }
double f_planck(const double*) { return 6.626068e-34; }
double f_light(const double*) { return 299792458.0; }
double f_permittivity(const double*) { return 8.854187e-12; }
double f_avogadro(const double*) { return 6.022141e23; }
double f_electron(const double*) { return 9.109382e-31; }
double f_erf(const double* a) { return ml_erf(a[0]); }
double f_bern(const double* a) { return ml_bern(a[0]); }
double f_dbern(const double* a) { return ml_dbern(a[0], a[1]); }
double f_fact(const double* a) { return ml_fact(a[0]); }
double f_gauss(const double* a) { return ml_gauss(a[0], a[1], a[2]); }
double f_lorentz(const double* a) { return ml_lorentz(a[0], a[1], a[2]); }
double f_gammaln(const double* a) { return ml_gammaln(a[0]); }
double f_beta(const double* a) { return ml_beta(a[0], a[1]); }

}  // namespace

const FunctionEntry FunctionTable[ML_FUNCTION_COUNT + 1] = {
    {L"exp", f_exp, 1},        {L"ln", f_ln, 1},
    {L"log", f_log, 1},        {L"log2", f_log2, 1},
    {L"pow", f_pow, 2},        {L"sin", f_sin, 1},
    {L"cos", f_cos, 1},        {L"tan", f_tan, 1},
    {L"asin", f_asin, 1},      {L"acos", f_acos, 1},
    {L"atan", f_atan, 1},      {L"sinh", f_sinh, 1},
    {L"cosh", f_cosh, 1},      {L"tanh", f_tanh, 1},
    {L"abs", f_abs, 1},        {L"sqrt", f_sqrt, 1},
    {L"ceil", f_ceil, 1},      {L"floor", f_floor, 1},
    {L"int", f_floor, 1},      {L"fmod", f_fmod, 2},
    {L"j0", f_j0, 1},          {L"j1", f_j1, 1},
    {L"jn", f_jn, 2},          {L"y0", f_y0, 1},
    {L"y1", f_y1, 1},          {L"yn", f_yn, 2},
    {L"hypot", f_hypot, 2},    {L"pi", f_pi, 0},
    {L"min", f_min, 2},        {L"max", f_max, 2},
    {L"rand", f_rand, 1},      {L"time", f_time, 0},
    {L"sign", f_sign, 1},      {L"_k", f_boltzmann, 0},
    {L"_q", f_charge, 0},      {L"_h", f_planck, 0},
    {L"_c", f_light, 0},       {L"_e", f_permittivity, 0},
    {L"_n", f_avogadro, 0},    {L"_m", f_electron, 0},
    {L"kB", f_boltzmann, 0},   {L"e0", f_permittivity, 0},
    {L"NA", f_avogadro, 0},    {L"me", f_electron, 0},
    {L"erf", f_erf, 1},        {L"bern", f_bern, 1},
    {L"dbern", f_dbern, 2},    {L"fact", f_fact, 1},
    {L"gauss", f_gauss, 3},    {L"lorentz", f_lorentz, 3},
    {L"gammaln", f_gammaln, 1}, {L"beta", f_beta, 2},
    {nullptr, nullptr, 0},
};

double ml_sin(double x) { return sine_zero(x) ? 0.0 : std::sin(to_radian(x)); }
double ml_cos(double x) { return cosine_zero(x) ? 0.0 : std::cos(to_radian(x)); }
double ml_tan(double x) { return sine_zero(x) ? 0.0 : std::tan(to_radian(x)); }
double ml_asin(double x) { return from_radian(std::asin(x)); }
double ml_acos(double x) { return from_radian(std::acos(x)); }
double ml_atan(double x) { return from_radian(std::atan(x)); }

double ml_sign(double x) {
  if (x == 0) return 0.0;
  return x < 0 ? -1.0 : 1.0;
}

double ml_rand(double reseed) {
  if (reseed != 0) std::srand(static_cast<unsigned>(std::time(nullptr)));
  return static_cast<double>(std::rand()) / static_cast<double>(RAND_MAX);
}

double ml_erf(double x) {
  if (std::isnan(x)) return x;
  const double a = std::fabs(x);
  if (a < 0.46875) {
    static const double p[5] = {3.16112374387056560e00, 1.13864154151050156e02, 3.77485237685302021e02,
                                3.20937758913846947e03, 1.85777706184603153e-1};
    static const double q[4] = {2.36012909523441209e01, 2.44024637934444173e02, 1.28261652607737228e03,
                                2.84423683343917062e03};
    const double z = a > 1.11e-16 ? a * a : 0.0;
    double num = p[4] * z;
    double den = z;
    for (int i = 0; i < 3; ++i) {
      num = (num + p[i]) * z;
      den = (den + q[i]) * z;
    }
    return x * (num + p[3]) / (den + q[3]);
  }
  const double c = erfc_tail(a);
  return x > 0 ? (0.5 - c) + 0.5 : c - 1.0;
}

double ml_bern(double x) {
  if (x == 0) return 1.0;
  if (std::fabs(x) > 80) return x > 0 ? 0.0 : -x;
  if (std::fabs(x) > 0.01) return x / std::expm1(x);
  // 1 / (1 + x/2! + x^2/3! + ...)
  double term = 1.0;
  double sum = 1.0;
  for (int k = 2; k < 64; ++k) {
    term *= x / k;
    sum += term;
    if (std::fabs(term) <= 2.220446049250313e-16) break;
  }
  return 1.0 / sum;
}

double ml_dbern(double x, double h) {
  const double d = (ml_bern(x - 2 * h) - 8 * ml_bern(x - h) + 8 * ml_bern(x + h) - ml_bern(x + 2 * h)) / (12 * h);
  const bool in_range = std::isfinite(d) && std::fabs(h) <= DBL_MAX / 12;
  return in_range || !std::isfinite(x) || !std::isfinite(h) || h == 0 ? d : wide_dbern(x, h);
}

double ml_fact(double x) {
  if (x <= 1) return 1.0;
  if (x > 2048) return 0.0;
  double r = x;
  for (double f = x - 1; f > 1; f -= 1) r *= f;
  return r;
}

double ml_gauss(double x, double m, double s) {
  if (s <= 0) return 0.0;
  const double d = x - m;
  const bool in_range = std::fabs(d) <= 0x1p510 && s >= 0x1p-484 && s <= 0x1p510;
  if (in_range || !finite_profile(x, m, s)) return std::exp(-d * d / (2 * s * s));
  const ScaledProfile p = scaled_profile(x, m, s);
  return std::exp(-p.d * p.d / (2 * p.w * p.w));
}

double ml_lorentz(double x, double m, double w) {
  if (w <= 0) return 0.0;
  const double d = x - m;
  const double den = d * d + w * w;
  if ((den >= 0x1p-968 && den <= DBL_MAX) || !finite_profile(x, m, w)) return w / den / kPi;
  // w / (d^2 + w^2) is of degree -1 in d and w.
  const ScaledProfile p = scaled_profile(x, m, w);
  return std::scalbn(p.w / (p.d * p.d + p.w * p.w) / kPi, -p.k);
}

double ml_gammaln(double x) { return lanczos(x); }

double ml_beta(double a, double b) {
  const double large = a < b ? b : a;
  const double small = a < b ? a : b;
  if (large >= kLargeBetaArgument && small > 0 && std::isfinite(large)) {
    return std::exp(lanczos(small) + log_gamma_ratio(large, small));
  }
  return std::exp(lanczos(a) + lanczos(b) - lanczos(a + b));
}
