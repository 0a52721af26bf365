// Root finder: roots of simple equations, bounds without a sign change, the
// iteration limit, and the outward bracketing of the equation slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "mathlib/mathlib.h"

namespace {

int g_calls = 0;
std::vector<double> g_points;

double square_minus_two(double x) { return ++g_calls, x * x - 2; }
double square_plus_one(double x) { return x * x + 1; }
double minus_three(double x) { return x - 3; }
double minus_one(double x) { return x - 1; }
double cubic(double x) { return (x - 1) * (x + 2) * (x - 4); }
double cosine_minus_x(double x) { return std::cos(x) - x; }
double step(double x) { return x < 0.3 ? -1.0 : 1.0; }
double steep(double x) { return std::exp(x) - 1e6; }
double flat_then_rise(double x) { return x < 5 ? -1e-12 : (x - 5) * 1e3; }
double recording(double x) {
  g_points.push_back(x);
  return x - 0.7;
}

class Root : public ::testing::Test {
 protected:
  void SetUp() override {
    ml_init(&ctx_);
    g_calls = 0;
    g_points.clear();
  }
  void TearDown() override { ml_equation_code = nullptr; }

  MathContext ctx_{};
};

TEST_F(Root, FindsRootsOfSimpleEquations) {
  struct Case {
    MlRootFunction f;
    double a, b;
    double root;
  };
  const Case cases[] = {
      {square_minus_two, 0, 2, std::sqrt(2.0)},
      {square_minus_two, 2, 0, std::sqrt(2.0)},  // bounds in either order
      {square_minus_two, -3, -0.5, -std::sqrt(2.0)},
      {cubic, 0, 3, 1},
      {cubic, 2, 10, 4},
      {cosine_minus_x, 0, 1, 0.7390851332151607},
      {steep, 0, 20, std::log(1e6)},
      {minus_three, 5, 1, 3},
      {flat_then_rise, 0, 100, 5},
  };
  for (const Case& c : cases) {
    ctx_.status = 0;
    const double r = ml_root(c.f, &ctx_, c.a, c.b);
    EXPECT_EQ(ctx_.status, 0);
    EXPECT_NEAR(r, c.root, 1e-9) << c.a << " " << c.b;
  }
}

TEST_F(Root, BoundsOnTheRootAreReturnedAtOnce) {
  EXPECT_EQ(ml_root(minus_three, &ctx_, 3, 5), 3.0);
  EXPECT_EQ(ctx_.status, 0);
  EXPECT_EQ(ml_root(minus_three, &ctx_, 1, 3), 3.0);
  EXPECT_EQ(ctx_.status, 0);
}

TEST_F(Root, NoSignChangeFailsWithoutAMessage) {
  ml_copy_text(ctx_.message, L"kept", 256);
  EXPECT_EQ(ml_root(square_plus_one, &ctx_, -1, 1), 0.0);
  EXPECT_EQ(ctx_.status, 1);
  EXPECT_STREQ(ctx_.message, L"kept");
  // A set status returns 0.0 and leaves it set.
  EXPECT_EQ(ml_root(minus_three, &ctx_, 0, 10), 0.0);
  EXPECT_EQ(ctx_.status, 1);
}

TEST_F(Root, IterationLimitAndTolerance) {
  // A limit reached before a root is a failure with its message, whatever
  // estimate the search had come to.
  for (const int limit : {0, 2}) {
    SCOPED_TRACE(limit);
    ctx_.status = 0;
    ctx_.maxiter = limit;
    g_calls = 0;
    EXPECT_EQ(ml_root(square_minus_two, &ctx_, 0, 2), 0.0);
    EXPECT_EQ(ctx_.status, 1);
    EXPECT_STREQ(ctx_.message, L"Root not found within maxiter steps.");
    EXPECT_LE(g_calls, 7);
  }
  // At a limit reached on a root the search succeeds: 1 is the root of x - 1
  // on [0, 2], and so is 0.7 after the first step on [-4, 9].
  ctx_.status = 0;
  ctx_.maxiter = 0;
  EXPECT_EQ(ml_root(minus_one, &ctx_, 0, 2), 1.0);
  EXPECT_EQ(ctx_.status, 0);
  ctx_.maxiter = 2;
  EXPECT_NEAR(ml_root(recording, &ctx_, -4, 9), 0.7, 1e-12);
  EXPECT_EQ(ctx_.status, 0);
  ctx_.status = 0;
  // A coarse tolerance ends sooner than a fine one.
  ctx_.maxiter = 256;
  ctx_.tol = 1e-3;
  g_calls = 0;
  EXPECT_NEAR(ml_root(square_minus_two, &ctx_, 0, 2), std::sqrt(2.0), 1e-3);
  const int coarse = g_calls;
  ctx_.tol = 1e-12;
  g_calls = 0;
  EXPECT_NEAR(ml_root(square_minus_two, &ctx_, 0, 2), std::sqrt(2.0), 1e-12);
  EXPECT_LE(coarse, g_calls);
}

TEST_F(Root, EveryEstimateStaysInsideTheBracket) {
  // A discontinuous function makes interpolation useless; the search still
  // closes in on the jump by bisection.
  ctx_.status = 0;
  EXPECT_NEAR(ml_root(step, &ctx_, -10, 10), 0.3, 1e-9);
  EXPECT_EQ(ctx_.status, 0);
  ctx_.status = 0;
  (void)ml_root(recording, &ctx_, -4, 9);
  for (const double x : g_points) {
    EXPECT_GE(x, -4);
    EXPECT_LE(x, 9);
  }
}

// Random families of equations with known roots. The search must either
// fail or return a point within the tolerance of a root: over a function of
// large dynamic range an estimate that creeps from one side while the other
// end stays put is no root; between ends of one sign no root is claimed.
// Between ends that change sign the search converges at the default limit,
// at any size of the values.
std::mt19937_64 g_random;
double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(g_random() >> 11) * 0x1p-53; }

double g_rate = 1, g_root = 0;
double exponential(double x) { return std::exp(g_rate * (x - g_root)) - 1; }

std::vector<double> g_roots;
double polynomial(double x) {
  double p = 1;
  for (const double r : g_roots) p *= x - r;
  return p;
}
// The same families at tiny sizes, where the product of two values
// underflows to 0.
double tiny_exponential(double x) { return 1e-250 * exponential(x); }
double tiny_polynomial(double x) { return 1e-290 * polynomial(x); }
double tiny_line(double x) { return 1e-300 * (x - g_root); }

struct Family {
  const char* name;
  int maxiter;
  // Draws the next equation; its roots between a and b, where it changes sign.
  void (*draw)(double* a, double* b, std::vector<double>* roots);
  MlRootFunction f;
  bool all_converge;  // at this limit every search ends at a root
};

void draw_exponential(double* a, double* b, std::vector<double>* roots) {
  g_rate = uniform(0.5, 12) * (g_random() % 2 == 0 ? 1 : -1);
  g_root = uniform(-10, 10);
  *a = g_root - uniform(0.05, 12);
  *b = g_root + uniform(0.05, 12);
  if (g_random() % 2 == 0) std::swap(*a, *b);
  *roots = {g_root};
}

void draw_polynomial(double* a, double* b, std::vector<double>* roots) {
  // Degree 5 to 20, roots close together, ends far out: values of up to
  // 1e29 at the ends; only draws with an odd count of roots between the
  // ends are searched.
  g_roots.assign(static_cast<size_t>(5 + g_random() % 16), 0.0);
  for (double& r : g_roots) r = uniform(-2, 2);
  *a = uniform(-30, 30);
  *b = uniform(-30, 30);
  *roots = g_roots;
}

TEST_F(Root, RandomFamiliesEndOnlyAtRoots) {
  const Family families[] = {
      {"exp(k(x-r))-1 at 256 steps", 256, draw_exponential, exponential, true},
      {"exp(k(x-r))-1 at 64 steps", 64, draw_exponential, exponential, false},
      {"polynomials at 64 steps", 64, draw_polynomial, polynomial, false},
      {"polynomials at 256 steps", 256, draw_polynomial, polynomial, true},
      {"1e-250 (exp(k(x-r))-1) at 256 steps", 256, draw_exponential, tiny_exponential, true},
      {"1e-290 polynomials at 256 steps", 256, draw_polynomial, tiny_polynomial, true},
      {"1e-300 (x-r) at 256 steps", 256, draw_exponential, tiny_line, true},
  };
  for (const Family& family : families) {
    g_random.seed(20261217);
    ctx_.maxiter = family.maxiter;
    int searched = 0, false_roots = 0, unsolved = 0, claimed_without_change = 0;
    for (int i = 0; i < 20000; ++i) {
      double a = 0, b = 0;
      std::vector<double> roots;
      family.draw(&a, &b, &roots);
      const double fa = family.f(a), fb = family.f(b);
      if ((fa < 0 && fb < 0) || (fa > 0 && fb > 0)) {
        // Ends of one sign: no root is claimed.
        ctx_.status = 0;
        const double x = ml_root(family.f, &ctx_, a, b);
        if (ctx_.status == 0 && ++claimed_without_change <= 3)
          ADD_FAILURE() << family.name << ": [" << a << ", " << b << "] of one sign gives " << x;
        continue;
      }
      if (fa == 0 || fb == 0) continue;
      ++searched;
      ctx_.status = 0;
      const double x = ml_root(family.f, &ctx_, a, b);
      if (ctx_.status != 0) {
        ++unsolved;
        continue;
      }
      double distance = HUGE_VAL;
      for (const double r : roots) distance = std::min(distance, std::fabs(x - r));
      if (distance > 2 * ctx_.tol && ++false_roots <= 3) {
        ADD_FAILURE() << family.name << ": [" << a << ", " << b << "] gives " << x << ", " << distance
                      << " from the nearest root";
      }
    }
    EXPECT_GT(searched, 4000) << family.name;
    EXPECT_EQ(false_roots, 0) << family.name << ": of " << searched << " searches";
    EXPECT_EQ(claimed_without_change, 0) << family.name;
    if (family.all_converge) {
      EXPECT_EQ(unsolved, 0) << family.name << ": of " << searched << " searches";
    }
  }
}

double log_of(double x) { return std::log(x); }
double not_a_number_inside(double x) { return x * std::sqrt(x * x - 1); }
double pole(double x) { return 1 / x; }

// A value that is not a finite number has no sign: at a bound or at an
// estimate it ends the search with status 1.
TEST_F(Root, ValuesThatAreNotFiniteEndTheSearch) {
  struct Case {
    const char* name;
    MlRootFunction f;
    double a, b;
  } cases[] = {
      {"not a number at a bound", log_of, -0.2, 5},
      {"infinite at a bound", log_of, 0, 5},
      {"not a number inside the bracket", not_a_number_inside, -2, 2},
      {"infinite at the first estimate", pole, -1, 1},
  };
  for (const Case& c : cases) {
    ctx_.status = 0;
    EXPECT_EQ(ml_root(c.f, &ctx_, c.a, c.b), 0.0) << c.name;
    EXPECT_EQ(ctx_.status, 1) << c.name;
  }
}

// Functions whose values are tiny (or huge) throughout: the product of two
// end values underflows to 0 (or overflows), so only their signs may decide
// whether an end is a root and whether the bracket changes sign.
double g_size = 1;
double sized_line(double x) { return g_size * (x - 5); }
double sized_square(double x) { return g_size * (x * x - 2); }
double sized_no_root(double x) { return g_size * (x * x + 1); }
double sized_exponential(double x) { return -g_size * std::exp(x); }

TEST_F(Root, SmallAndLargeValuesAreComparedBySign) {
  struct Case {
    const char* name;
    double size;
    MlRootFunction f;
    double a, b;
    double root;  // NAN: no sign change, the search fails
  };
  const Case cases[] = {
      {"1e-200 (x-5) from 4 to 6", 1e-200, sized_line, 4, 6, 5},
      {"1e-200 (x-5) from 6 to 4", 1e-200, sized_line, 6, 4, 5},
      {"1e-300 (x-5) from 0 to 7", 1e-300, sized_line, 0, 7, 5},
      {"1e-310 (x-5), subnormal, from 4 to 6", 1e-310, sized_line, 4, 6, 5},
      {"1e-170 (x^2-2) from 0 to 2", 1e-170, sized_square, 0, 2, std::sqrt(2.0)},
      {"1e300 (x-5) from 4 to 6", 1e300, sized_line, 4, 6, 5},
      {"1e-200 (x-5) from 6 to 8, no root", 1e-200, sized_line, 6, 8, NAN},
      {"1e-200 (x-5) from 1 to 3, no root", 1e-200, sized_line, 1, 3, NAN},
      {"1e-200 (x^2+1) from -1 to 1, no root", 1e-200, sized_no_root, -1, 1, NAN},
      {"-1e-250 e^x from 0 to 1, no root", 1e-250, sized_exponential, 0, 1, NAN},
      {"1e200 (x^2+1) from -1 to 1, no root", 1e200, sized_no_root, -1, 1, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_size = c.size;
    ctx_.status = 0;
    const double r = ml_root(c.f, &ctx_, c.a, c.b);
    if (std::isnan(c.root)) {
      EXPECT_EQ(ctx_.status, 1) << "a root at " << r;
      EXPECT_EQ(r, 0.0);
    } else {
      EXPECT_EQ(ctx_.status, 0);
      EXPECT_NEAR(r, c.root, 2 * ctx_.tol);
    }
  }
  g_size = 1;
}

TEST_F(Root, RootXIsTheSameSearch) {
  EXPECT_NEAR(ml_root_x(square_minus_two, &ctx_, 0, 2), std::sqrt(2.0), 1e-9);
}

class Bracket : public Root {
 protected:
  // Compiles an equation in x into the equation slot.
  void equation(const wchar_t* text) {
    ctx_.status = 0;
    int count = 0;
    code_ = ml_compile(text, L"x", &count, &ctx_);
    ASSERT_NE(code_, nullptr);
    ml_equation_code = code_;
  }
  void TearDown() override {
    ml_equation_code = nullptr;
    ml_code_free(code_);
  }
  ExprCode* code_ = nullptr;
};

TEST_F(Bracket, WidensOutwardUntilTheSignChanges) {
  equation(L"x-100");
  double a = 0, b = 1;
  ctx_.status = 0;
  EXPECT_EQ(ml_bracket(&a, &b, &ctx_), 1);
  EXPECT_EQ(a, 0.0);
  EXPECT_NEAR(b, 118.81376, 1e-9);
  EXPECT_EQ(ctx_.status, 0);
}

TEST_F(Bracket, WidensTheSideWithTheSmallerValue) {
  equation(L"x+100");
  double a = 0, b = 1;
  EXPECT_EQ(ml_bracket(&a, &b, &ctx_), 1);
  EXPECT_LT(a, -100.0);
  EXPECT_EQ(b, 1.0);
}

// Tiny values widen as any others: the bracket ends where the signs differ,
// and a function without a sign change gives up.
TEST_F(Bracket, TinyValuesWidenUntilTheirSignsDiffer) {
  struct Case {
    const wchar_t* equation;
    double a, b;
    int found;
  };
  const Case cases[] = {
      {L"1E-200*(x-5)", 0, 1, 1},
      {L"1E-200*(x-5)", 9, 8, 1},
      {L"-1E-300*(x+50)", 0, 1, 1},
      {L"1E-200*(x^2+1)", 0, 1, 0},
      {L"-1E-250*(x^2+2)", -3, -2, 0},
  };
  ctx_.maxiter = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.equation)));
    equation(c.equation);
    double a = c.a, b = c.b;
    EXPECT_EQ(ml_bracket(&a, &b, &ctx_), c.found) << a << " " << b;
    if (c.found == 1) {
      ctx_.status = 0;
      const double fa = ml_eval_x(&ctx_, a), fb = ml_eval_x(&ctx_, b);
      EXPECT_TRUE((fa <= 0 && fb >= 0) || (fa >= 0 && fb <= 0)) << fa << " " << fb;
      EXPECT_TRUE(fa != 0 || fb != 0);
    }
    ml_equation_code = nullptr;
    ml_code_free(code_);
    code_ = nullptr;
  }
}

TEST_F(Bracket, GivesUpAfterTheLimitAndOnEqualBounds) {
  equation(L"x^2+1");
  double a = 0, b = 1;
  ctx_.maxiter = 5;
  EXPECT_EQ(ml_bracket(&a, &b, &ctx_), 0);
  double c = 2, d = 2;
  EXPECT_EQ(ml_bracket(&c, &d, &ctx_), 0);
  EXPECT_EQ(c, 2.0);
  EXPECT_EQ(d, 2.0);
}

TEST_F(Bracket, NeitherReadsNorWritesTheStatusWord) {
  equation(L"x-100");
  double a = 0, b = 1;
  ctx_.status = 1;  // bracketing still works
  EXPECT_EQ(ml_bracket(&a, &b, &ctx_), 1);
  EXPECT_EQ(ctx_.status, 1);
  ctx_.status = 0;
  ml_equation_code = nullptr;  // no equation: 0 everywhere, a bracket at once
  a = 0;
  b = 1;
  EXPECT_EQ(ml_bracket(&a, &b, &ctx_), 1);
  EXPECT_EQ(ctx_.status, 0);
}

TEST_F(Bracket, StopsAtAValueThatIsNotFinite) {
  // From 3 and 5 the first widening reaches ln(-0.2).
  equation(L"ln(x)");
  double a = 3, b = 5;
  EXPECT_EQ(ml_bracket(&a, &b, &ctx_), 0);
  EXPECT_NEAR(a, -0.2, 1e-12) << "the bound keeps the point where it was met";
  EXPECT_EQ(b, 5.0);
  EXPECT_EQ(ctx_.status, 0);
  // Not a number at a start bound: no widening at all.
  double c = -1, d = 5;
  EXPECT_EQ(ml_bracket(&c, &d, &ctx_), 0);
  EXPECT_EQ(c, -1.0);
  EXPECT_EQ(d, 5.0);
}

MathContext* g_shared = nullptr;
double equation_at(double x) { return ml_eval_x(g_shared, x); }

TEST_F(Bracket, EquationSolvedThroughTheSlot) {
  equation(L"x^3-2*x-5");
  double a = 0, b = 1;
  ASSERT_EQ(ml_bracket(&a, &b, &ctx_), 1);
  g_shared = &ctx_;
  ctx_.status = 0;
  const double root = ml_root(equation_at, &ctx_, a, b);
  EXPECT_EQ(ctx_.status, 0);
  EXPECT_NEAR(root, 2.0945514815423265, 1e-9);
  // The equation's variable is x of the variable table.
  ctx_.status = 0;
  EXPECT_EQ(ml_eval_x(&ctx_, 3), 16.0);
  EXPECT_EQ(ml_variable(L'x'), 3.0);
  ml_equation_code = nullptr;
  EXPECT_EQ(ml_eval_x(&ctx_, 3), 0.0);
}

}  // namespace
