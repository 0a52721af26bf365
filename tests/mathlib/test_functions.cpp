// Built-in functions and constants: the table's fixed order, the angle units
// with their exact zeros, and the library's own functions against the C
// library and known values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "function_edges.h"
#include "mathlib/mathlib.h"

namespace {

// Restores the program-wide angle unit after each test.
class Functions : public ::testing::Test {
 protected:
  // Tests set the program-wide ml_angle_unit, so SetUp and TearDown keep one test's unit from
  // reaching the next.
  void SetUp() override { saved_ = ml_angle_unit; }
  void TearDown() override { ml_angle_unit = saved_; }

  // Looks a function up by name and passes a three-element argument array; arguments a function
  // does not take are 0. A missing name fails the test and returns NaN, so FunctionTable is never
  // indexed at -1.
  static double call(const wchar_t* name, double a = 0, double b = 0, double c = 0) {
    const int i = ml_function_index(name);
    EXPECT_GE(i, 0) << "no function";
    if (i < 0) return std::nan("");
    const double args[3] = {a, b, c};
    return FunctionTable[i].call(args);
  }

 private:
  AngleUnit saved_ = ML_RADIAN;
};

TEST_F(Functions, TableHoldsTheFiftyTwoRowsInTheirFixedOrder) {
  struct Row {
    const wchar_t* name;
    int args;
  };
  // The table's index is part of its contract: each name must sit at this position and take this
  // many arguments.
  const Row rows[ML_FUNCTION_COUNT] = {
      {L"exp", 1},  {L"ln", 1},   {L"log", 1},   {L"log2", 1},  {L"pow", 2},     {L"sin", 1},
      {L"cos", 1},  {L"tan", 1},  {L"asin", 1},  {L"acos", 1},  {L"atan", 1},    {L"sinh", 1},
      {L"cosh", 1}, {L"tanh", 1}, {L"abs", 1},   {L"sqrt", 1},  {L"ceil", 1},    {L"floor", 1},
      {L"int", 1},  {L"fmod", 2}, {L"j0", 1},    {L"j1", 1},    {L"jn", 2},      {L"y0", 1},
      {L"y1", 1},   {L"yn", 2},   {L"hypot", 2}, {L"pi", 0},    {L"min", 2},     {L"max", 2},
      {L"rand", 1}, {L"time", 0}, {L"sign", 1},  {L"_k", 0},    {L"_q", 0},      {L"_h", 0},
      {L"_c", 0},   {L"_e", 0},   {L"_n", 0},    {L"_m", 0},    {L"kB", 0},      {L"e0", 0},
      {L"NA", 0},   {L"me", 0},   {L"erf", 1},   {L"bern", 1},  {L"dbern", 2},   {L"fact", 1},
      {L"gauss", 3}, {L"lorentz", 3}, {L"gammaln", 1}, {L"beta", 2},
  };
  for (int i = 0; i < ML_FUNCTION_COUNT; ++i) {
    ASSERT_NE(FunctionTable[i].name, nullptr) << i;
    EXPECT_STREQ(FunctionTable[i].name, rows[i].name) << i;
    EXPECT_EQ(FunctionTable[i].args, rows[i].args) << i;
    EXPECT_NE(FunctionTable[i].call, nullptr) << i;
    EXPECT_EQ(ml_function_index(rows[i].name), i);
  }
  // A null name closes the table one past ML_FUNCTION_COUNT.
  EXPECT_EQ(FunctionTable[ML_FUNCTION_COUNT].name, nullptr);
}

TEST_F(Functions, NamesAreMatchedExactly) {
  // Lookup is case-sensitive and takes no prefixes or longer names; an empty or null name gives
  // -1.
  EXPECT_EQ(ml_function_index(L"Sin"), -1);
  EXPECT_EQ(ml_function_index(L"si"), -1);
  EXPECT_EQ(ml_function_index(L"sinx"), -1);
  EXPECT_EQ(ml_function_index(L"kb"), -1);
  EXPECT_EQ(ml_function_index(L""), -1);
  EXPECT_EQ(ml_function_index(nullptr), -1);
}

TEST_F(Functions, RunTimeFunctionsAgreeWithTheCLibrary) {
  ml_angle_unit = ML_RADIAN;
  struct Case {
    const wchar_t* name;
    double a, b;
    double expected;
  };
  const Case cases[] = {
      {L"exp", 1.5, 0, std::exp(1.5)},
      {L"ln", 10, 0, std::log(10.0)},
      {L"log", 1000, 0, 3.0},
      {L"log2", 8, 0, 3.0},
      {L"log2", 10, 0, std::log(10.0) / std::log(2.0)},
      {L"pow", 2, 10, 1024},
      {L"sinh", 0.7, 0, std::sinh(0.7)},
      {L"cosh", 0.7, 0, std::cosh(0.7)},
      {L"tanh", 0.7, 0, std::tanh(0.7)},
      {L"abs", -3.25, 0, 3.25},
      {L"sqrt", 2, 0, std::sqrt(2.0)},
      {L"ceil", -1.5, 0, -1},
      {L"floor", -1.5, 0, -2},
      {L"int", -1.5, 0, -2},
      {L"int", 2.9, 0, 2},
      {L"fmod", -7.5, 2, -1.5},
      {L"j0", 2.5, 0, ::j0(2.5)},
      {L"j1", 2.5, 0, ::j1(2.5)},
      {L"jn", 2.9, 3.7, ::jn(2, 3.7)},
      {L"jn", -3, 1.2, ::jn(-3, 1.2)},
      {L"y0", 2.5, 0, ::y0(2.5)},
      {L"y1", 2.5, 0, ::y1(2.5)},
      {L"yn", 3.2, 4.5, ::yn(3, 4.5)},
      {L"hypot", 3, 4, 5},
      {L"min", 2, 1, 1},
      {L"min", 1, 2, 1},
      {L"max", 2, 1, 2},
      {L"max", 1, 2, 2},
      {L"sign", 0, 0, 0},
      {L"sign", -0.1, 0, -1},
      {L"sign", 7, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(call(c.name, c.a, c.b), c.expected, 1e-14 * (1 + std::fabs(c.expected)))
        << std::wstring(c.name).size() << " " << c.a << " " << c.b;
  }
  EXPECT_TRUE(std::isnan(call(L"jn", std::nan(""), 1.0)));
  EXPECT_TRUE(std::isnan(call(L"yn", std::nan(""), 1.0)));
  for (const double order : {3.0, 200000.0, 3e9}) {
    // For yn, a negative x gives NaN at every order; an infinite x gives 0 for both jn and yn.
    EXPECT_TRUE(std::isnan(call(L"yn", order, -1.5))) << order;  // a complex value
    EXPECT_EQ(call(L"jn", order, INFINITY), 0.0) << order;
    EXPECT_EQ(call(L"yn", order, INFINITY), 0.0) << order;
  }
  // Order 100000.5 is truncated to 100000 and compared with the C library's value.
  EXPECT_NEAR(call(L"jn", 100000.5, 2e5), ::jn(100000, 2e5), 1e-14);
  EXPECT_NEAR(call(L"yn", -100000, 2e5), ::yn(-100000, 2e5), 1e-14);
  // Far below the turning point x = n the value of a large order lies
  // beyond the reals: J is 0, Y an infinity with the sign of (-1)^n Y_|n|.
  for (double order : {1e9, -1e9, 100001.0, -100001.0, 2147483647.0, 4e9, 1e300}) {
    EXPECT_EQ(call(L"jn", order, 1.5), 0.0) << order;
    EXPECT_EQ(call(L"jn", order, 0.0), 0.0) << order;
    // Y is -inf for a positive order or a negative even order and +inf for a negative odd one;
    // fmod gives 0 for -1e9, 4e9 and 1e300, which are even, and 1 for -100001.
    const double y = order < 0 && std::fmod(order, 2.0) != 0 ? INFINITY : -INFINITY;
    EXPECT_EQ(call(L"yn", order, 1.5), y) << order;
    EXPECT_EQ(call(L"yn", order, 0.0), y) << order;
  }
}

TEST_F(Functions, ConstantsHaveTheirValuesAndAliases) {
  EXPECT_EQ(call(L"pi"), 3.141592653589793);
  EXPECT_EQ(call(L"_k"), 1.38065e-23);
  EXPECT_EQ(call(L"_q"), 1.602176e-19);
  EXPECT_EQ(call(L"_h"), 6.626068e-34);
  EXPECT_EQ(call(L"_c"), 299792458.0);
  EXPECT_EQ(call(L"_e"), 8.854187e-12);
  EXPECT_EQ(call(L"_n"), 6.022141e23);
  EXPECT_EQ(call(L"_m"), 9.109382e-31);
  EXPECT_EQ(call(L"kB"), call(L"_k"));
  EXPECT_EQ(call(L"e0"), call(L"_e"));
  EXPECT_EQ(call(L"NA"), call(L"_n"));
  EXPECT_EQ(call(L"me"), call(L"_m"));
  const double now = static_cast<double>(std::time(nullptr));
  // time returns the current calendar time in seconds; 2 s allows for a second boundary between
  // the two readings.
  EXPECT_NEAR(call(L"time"), now, 2.0);
}

TEST_F(Functions, TrigonometryHasExactZerosInEveryUnit) {
  struct Case {
    AngleUnit unit;
    const wchar_t* name;
    double x;
    double expected;  // exact
  };
  const double pi = 3.141592653589793;
  // These cases need exact zeros and exact plus or minus 1, where the sine of the double pi is
  // about 1.2e-16 rather than 0.
  const Case cases[] = {
      {ML_DEGREE, L"sin", 180, 0},     {ML_DEGREE, L"sin", -540, 0},  {ML_DEGREE, L"tan", 360, 0},
      {ML_DEGREE, L"cos", 90, 0},      {ML_DEGREE, L"cos", 270, 0},   {ML_DEGREE, L"cos", -90, 0},
      {ML_DEGREE, L"cos", 180, -1},    {ML_DEGREE, L"sin", 90, 1},    {ML_DEGREE, L"cos", 0, 1},
      {ML_GRAD, L"sin", 200, 0},       {ML_GRAD, L"tan", 400, 0},     {ML_GRAD, L"cos", 100, 0},
      {ML_GRAD, L"cos", 300, 0},       {ML_GRAD, L"cos", 200, -1},    {ML_RADIAN, L"sin", pi, 0},
      {ML_RADIAN, L"sin", -2 * pi, 0}, {ML_RADIAN, L"tan", pi, 0},    {ML_RADIAN, L"cos", pi / 2, 0},
      {ML_RADIAN, L"cos", 1.5 * pi, 0}, {ML_RADIAN, L"cos", pi, -1},  {ML_RADIAN, L"sin", 0, 0},
  };
  for (const Case& c : cases) {
    ml_angle_unit = c.unit;
    EXPECT_EQ(call(c.name, c.x), c.expected) << int(c.unit) << " " << c.x;
  }
  // Away from the multiples the converted angle is used.
  ml_angle_unit = ML_DEGREE;
  // 0.017453292519943295 is pi/180, the degree conversion.
  EXPECT_NEAR(call(L"sin", 180.5), std::sin(180.5 * 0.017453292519943295), 1e-15);
  EXPECT_NE(call(L"sin", 180.5), 0.0);
  EXPECT_NEAR(call(L"cos", 60), 0.5, 1e-15);
  EXPECT_NEAR(call(L"tan", 45), 1.0, 1e-15);
  ml_angle_unit = ML_GRAD;
  EXPECT_NEAR(call(L"sin", 50), std::sqrt(0.5), 1e-15);
  ml_angle_unit = ML_RADIAN;
  EXPECT_EQ(call(L"sin", 1.0), std::sin(1.0));
  EXPECT_EQ(call(L"cos", 1.0), std::cos(1.0));
  // A multiple of 180 beyond the 32-bit range is not taken as whole.
  ml_angle_unit = ML_DEGREE;
  // 180 * 2e7 = 3.6e9 degrees; the result must equal plain sin of the converted angle, which is
  // not exactly 0.
  EXPECT_EQ(call(L"sin", 180.0 * 2e7), std::sin(180.0 * 2e7 * 0.017453292519943295));
  EXPECT_TRUE(std::isnan(call(L"sin", std::nan(""))));
}

TEST_F(Functions, InverseTrigonometryAnswersInTheAngleUnit) {
  ml_angle_unit = ML_RADIAN;
  EXPECT_EQ(call(L"asin", 1), std::asin(1.0));
  ml_angle_unit = ML_DEGREE;
  // Inverse functions convert their radian result into the current unit: asin(1) is 90 degrees or
  // 100 grads.
  EXPECT_NEAR(call(L"asin", 1), 90, 1e-12);
  EXPECT_NEAR(call(L"acos", 0.5), 60, 1e-12);
  EXPECT_NEAR(call(L"atan", 1), 45, 1e-12);
  ml_angle_unit = ML_GRAD;
  EXPECT_NEAR(call(L"asin", 1), 100, 1e-12);
  EXPECT_NEAR(call(L"atan", -1), -50, 1e-12);
}

TEST_F(Functions, ErrorFunctionMatchesTheCLibraryOnEveryBranch) {
  // The points lie on both sides of 0.46875 and 4.0, and reach 27, -30 and 1e300, where erf is
  // plus or minus 1 in double.
  const double points[] = {0.0,  1e-20, 0.1,  -0.3,  0.46874, 0.46875, -0.46875, 0.5, 1.0,   -1.7,
                           2.5,  3.99,  4.0,  4.01,  -5.5,    6.0,     10.0,     27.0, -30.0, 1e300};
  for (const double x : points) EXPECT_NEAR(ml_erf(x), std::erf(x), 2e-16 * 4) << x;
  EXPECT_EQ(ml_erf(INFINITY), 1.0);
  EXPECT_EQ(ml_erf(-INFINITY), -1.0);
  EXPECT_TRUE(std::isnan(ml_erf(std::nan(""))));
}

TEST_F(Functions, BernoulliFunctionAndItsDerivative) {
  // bern(x) = x/(e^x - 1); its limit at 0 is 1, and bern(-100) = 100/(1 - e^-100) rounds to 100.
  EXPECT_EQ(ml_bern(0), 1.0);
  EXPECT_EQ(ml_bern(100), 0.0);
  EXPECT_EQ(ml_bern(-100), 100.0);
  for (const double x : {0.001, -0.004, 0.01, 0.02, -1.0, 3.0, 79.0}) {
    EXPECT_NEAR(ml_bern(x), x / std::expm1(x), 1e-15) << x;
  }
  // Near 0, bern(x) is close to 1 - x/2, so 0.9995 at x = 0.001.
  EXPECT_NEAR(ml_bern(0.001), 0.9995, 1e-6);
  // B'(x) at 1: (e^x - 1 - x e^x) / (e^x - 1)^2
  const double e = std::exp(1.0);
  EXPECT_NEAR(ml_dbern(1.0, 1e-3), (e - 1 - e) / ((e - 1) * (e - 1)), 1e-10);
  // -0.5 is the slope of x/(e^x - 1) at 0.
  EXPECT_NEAR(call(L"dbern", 0.0, 1e-3), -0.5, 1e-10);
}

TEST_F(Functions, FactorialOfReals) {
  // fact gives 1 below 2; 3.5 goes down by ones while the factor exceeds 1: 3.5 * 2.5 * 1.5.
  EXPECT_EQ(ml_fact(0.5), 1.0);
  EXPECT_EQ(ml_fact(-3), 1.0);
  EXPECT_EQ(ml_fact(1), 1.0);
  EXPECT_EQ(ml_fact(2), 2.0);
  EXPECT_EQ(ml_fact(5), 120.0);
  EXPECT_EQ(ml_fact(3.5), 3.5 * 2.5 * 1.5);
  // fact(2048) overflows to infinity, while 2049 gives 0.
  EXPECT_EQ(ml_fact(2049), 0.0);
  EXPECT_TRUE(std::isinf(ml_fact(2048)));
}

TEST_F(Functions, ProfilesVanishForNonPositiveWidths) {
  // gauss(x, m, w) = exp(-(x - m)^2/(2 w^2)) for w > 0: gauss(1, 0, 2) = exp(-1/8). A width of
  // zero or below gives 0.
  EXPECT_EQ(ml_gauss(1, 1, 0), 0.0);
  EXPECT_EQ(ml_gauss(1, 1, -2), 0.0);
  EXPECT_EQ(ml_gauss(3, 3, 2), 1.0);
  EXPECT_NEAR(ml_gauss(2, 0, 1), std::exp(-2.0), 1e-16);
  EXPECT_EQ(ml_lorentz(0, 0, 0), 0.0);
  // lorentz(x, m, w) = w/(pi((x - m)^2 + w^2)): 1/pi at the centre for w = 1 and 0.5/pi one width
  // away.
  EXPECT_NEAR(ml_lorentz(0, 0, 1), 1 / 3.141592653589793, 1e-16);
  EXPECT_NEAR(ml_lorentz(1, 0, 1), 0.5 / 3.141592653589793, 1e-16);
  EXPECT_NEAR(call(L"gauss", 1, 0, 2), std::exp(-1.0 / 8), 1e-16);
  // A missing argument stays missing, and an infinite distance is no peak.
  for (const double m : {0.0, 1e300}) {
    // With width 1e-300, NaN x must stay NaN and infinite x must give 0 on every path.
    EXPECT_TRUE(std::isnan(ml_gauss(std::nan(""), m, 1e-300))) << m;
    EXPECT_TRUE(std::isnan(ml_lorentz(std::nan(""), m, 1e-300))) << m;
    EXPECT_EQ(ml_gauss(INFINITY, m, 1e-300), 0.0) << m;
    EXPECT_EQ(ml_lorentz(INFINITY, m, 1e-300), 0.0) << m;
  }
}

TEST_F(Functions, LogGammaAndBeta) {
  // gammaln(5) = ln 4! = ln 24; arguments of zero or below give 0.
  EXPECT_NEAR(ml_gammaln(5), std::log(24.0), 1e-10);
  for (const double x : {0.5, 1.0, 2.5, 10.0, 100.0}) EXPECT_NEAR(ml_gammaln(x), std::lgamma(x), 1e-9) << x;
  EXPECT_EQ(ml_gammaln(-1), 0.0);
  EXPECT_EQ(ml_gammaln(0), 0.0);
  // beta(2, 3) = Gamma(2)Gamma(3)/Gamma(5) = 2/24 = 1/12; beta(0.5, 0.5) = pi.
  EXPECT_NEAR(ml_beta(2, 3), 1.0 / 12, 1e-11);
  EXPECT_NEAR(call(L"beta", 0.5, 0.5), 3.141592653589793, 1e-9);
  // beta must be symmetric even when one argument is large.
  EXPECT_EQ(ml_beta(1e5, 2.5), ml_beta(2.5, 1e5));
  // A missing argument stays missing on every path.
  for (const double large : {3.0, 1e5}) {
    EXPECT_TRUE(std::isnan(ml_beta(std::nan(""), large))) << large;
    EXPECT_TRUE(std::isnan(ml_beta(large, std::nan("")))) << large;
  }
  EXPECT_TRUE(std::isnan(ml_gammaln(std::nan(""))));
}

// The error allowed at a true value v: a few ulps; for gauss, whose value is
// an exponential, a few ulps of its exponent; for the functions built on the
// Lanczos series, that series' error; for Bessel functions of a large order,
// what the C library's recurrences over that many orders keep.
double allowed_error(const std::wstring& name, double v) {
  // One ulp relative to the true value v.
  const double ulp = 2.220446049250313e-16 * std::fabs(v);
  // gauss is exp(u), so its relative error is the absolute error in u, a few ulps of |u| = |ln v|.
  if (name == L"gauss") return 4 * ulp * (1 + std::fabs(std::log(v)));
  if (name == L"lorentz" || name == L"dbern") return 4 * ulp;
  if (name == L"gammaln") return 2e-10 + 4 * ulp;
  // beta's allowance is relative to v alone.
  if (name == L"beta") return 6e-10 * std::fabs(v);
  return 1e-12 * std::fabs(v);
}

// The library's functions where their formulas leave the range of the reals
// in an intermediate step, against true values computed in 40-digit
// arithmetic (make_function_edges.py beside this file writes the table).
TEST_F(Functions, EdgesOfTheDomainsGiveTheTrueValue) {
  // Each row of kFunctionEdges gives a name, three arguments and the value expected from them.
  for (const FunctionEdge& e : kFunctionEdges) {
    const double got = call(e.name, e.a, e.b, e.c);
    const std::wstring name = e.name;
    std::ostringstream where;
    where.precision(17);
    where << std::string(name.begin(), name.end()) << "(" << e.a << ", " << e.b << ", " << e.c << ")";
    // Zero and infinity are compared exactly, since at infinity got - expected is NaN or infinite
    // and would fail any tolerance.
    if (e.expected == 0 || std::isinf(e.expected)) {
      EXPECT_EQ(got, e.expected) << where.str();
    } else {
      EXPECT_LE(std::fabs(got - e.expected), allowed_error(name, e.expected))
          << where.str() << " gives " << got << ", true " << e.expected;
    }
  }
}

TEST_F(Functions, RandomNumbersStayWithinZeroAndOne) {
  std::srand(12345);
  // Reseeding the C generator with the same seed must give the same first value again, so ml_rand
  // draws from rand.
  const double first = ml_rand(0);
  std::srand(12345);
  EXPECT_EQ(ml_rand(0), first);  // no re-seed for 0
  double lo = 1, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    // Every hundredth call passes 1, and the values must stay in 0 to 1 either way.
    const double r = call(L"rand", i % 100 == 0 ? 1.0 : 0.0);
    ASSERT_GE(r, 0.0);
    ASSERT_LE(r, 1.0);
    lo = std::fmin(lo, r);
    hi = std::fmax(hi, r);
  }
  // Over 2000 draws the values must reach below 0.1 and above 0.9.
  EXPECT_LT(lo, 0.1);
  EXPECT_GT(hi, 0.9);
}

}  // namespace
