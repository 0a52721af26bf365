// Root finder: outward bracketing of the calculator's equation and a root
// search that keeps a sign-changing bracket, stepping by inverse quadratic
// interpolation where that stays inside it and by bisection otherwise. A
// step that does not halve the bracket is followed by a bisection, so the
// bracket at least halves every second step and the search converges. It
// succeeds where the bracket closes (at a root, or at a jump or a pole,
// which the calculator's check then turns down) or where the value is
// within the tolerance of zero on the function's own scale.
#include <algorithm>
#include <cmath>

#include "mathlib/mathlib.h"

const ExprCode* ml_equation_code = nullptr;

namespace {

// The equation at x, evaluated on a scratch context so that the caller's
// status word is neither read nor changed. 0 while no equation is set.
double equation_at(double x) {
  if (ml_equation_code == nullptr) return 0.0;
  MathContext scratch{};
  ml_set_variable(L'x', x);
  return ml_run(ml_equation_code, &scratch);
}

// Signs are compared, never products: the product of two tiny values
// underflows to 0 and that of two huge ones overflows.
bool same_sign(double u, double v) { return (u > 0 && v > 0) || (u < 0 && v < 0); }

}  // namespace

// A value that is not a finite number has no sign to compare: the widening
// stops at it (the bound keeps the point where it was met, so the root
// search that follows fails there), and the root search ends with its
// failure.
int ml_bracket(double* a, double* b, MathContext* ctx) {
  if (a == nullptr || b == nullptr || ctx == nullptr) return 0;
  if (*a == *b) return 0;
  double fa = equation_at(*a);
  double fb = equation_at(*b);
  for (int i = 0; i < ctx->maxiter; ++i) {
    if (!std::isfinite(fa) || !std::isfinite(fb)) return 0;
    if (!same_sign(fa, fb)) return 1;
    if (std::fabs(fb) > std::fabs(fa)) {
      *a += 1.6 * (*a - *b);
      fa = equation_at(*a);
    } else {
      *b += 1.6 * (*b - *a);
      fb = equation_at(*b);
    }
  }
  return 0;
}

namespace {

constexpr wchar_t kTagRoot[] = L"   [ml_root]";
constexpr wchar_t kRootNotFound[] = L"Root not found within maxiter steps.";

// The bracket has shrunk to the tolerance, or to two neighbouring reals
// (with no real between them, no step can narrow it further).
bool bracket_closed(double lo, double hi, double tol) {
  const double mid = (lo + hi) / 2;
  return hi - lo < tol || !(lo < mid && mid < hi);
}

// The end of the search after its last step: x, the next estimate, is a
// root when its value is within the tolerance of zero; anything else is a
// failure with its message, the limit came before the root.
double at_step_limit(MlRootFunction f, MathContext* ctx, double lo, double hi, double x) {
  const double tol = ctx->tol;
  if (bracket_closed(lo, hi, tol)) return (lo + hi) / 2;
  if (ml_root_value_within(f, x, f(x), lo, hi, tol)) return x;
  ml_fail(ctx, kRootNotFound, kTagRoot, ml_trace);
  return 0.0;
}

// The search itself, on values that are finite at both bounds; a value of
// f that is not a finite number ends it with status 1.
double root_search(MlRootFunction f, MathContext* ctx, double a, double fa, double b, double fb) {
  if (same_sign(fa, fb)) {
    ctx->status = 1;
    return 0.0;
  }
  if (fa == 0 || fb == 0) return fa == 0 ? a : b;

  double lo = a, flo = fa, hi = b, fhi = fb;
  if (b < a) {
    lo = b;
    flo = fb;
    hi = a;
    fhi = fa;
  }
  const double tol = ctx->tol;
  double x = (a + b) / 2;
  for (int i = 0; i < ctx->maxiter; ++i) {
    if (bracket_closed(lo, hi, tol)) return (lo + hi) / 2;
    const double fx = f(x);
    if (!std::isfinite(fx)) {
      ctx->status = 1;
      return 0.0;
    }
    if (x - lo < tol) {
      if (!same_sign(fx, flo)) return x;
      lo = x;
      flo = fx;
      x = (x + hi) / 2;
      continue;
    }
    if (hi - x < tol) {
      if (!same_sign(fx, fhi)) return x;
      hi = x;
      fhi = fx;
      x = (x + lo) / 2;
      continue;
    }
    const double width = hi - lo;
    const bool between = (flo < fx && fx < fhi) || (fhi < fx && fx < flo);
    // The step does not depend on the values' scale: they are taken over a
    // power of two (exactly) near the larger end value, so that the products
    // of tiny values do not underflow, nor those of huge ones overflow.
    const int power = std::ilogb(std::max(std::fabs(flo), std::fabs(fhi)));
    const double slo = std::ldexp(flo, -power), shi = std::ldexp(fhi, -power), sx = std::ldexp(fx, -power);
    const double d = (slo - shi) * (slo - sx) * (shi - sx);
    if (between && d != 0) {
      const double delta = sx * ((lo - x) * shi * (shi - sx) - (hi - x) * slo * (slo - sx)) / d;
      if (lo - x < delta && delta < hi - x) {
        if (same_sign(fx, flo)) {
          lo = x;
          flo = fx;
        } else if (same_sign(fx, fhi)) {
          hi = x;
          fhi = fx;
        }
        if (fx == 0) return x;
        // Without halving the bracket the next step bisects: over a function
        // of large dynamic range the interpolated estimates creep toward the
        // root from one side while the other end stays far away.
        x = hi - lo > width / 2 ? (lo + hi) / 2 : x + delta;
        continue;
      }
    }
    // Bisection: x replaces the bound of its sign (a value of 0 replaces hi).
    if (fx != 0 && same_sign(fx, flo)) {
      lo = x;
      flo = fx;
    } else {
      hi = x;
      fhi = fx;
    }
    x = (lo + hi) / 2;
  }
  return at_step_limit(f, ctx, lo, hi, x);
}

}  // namespace

// The function's own scale at x is its change over the tolerance on either
// side: a value no larger than tol times that slope puts a Newton step from
// x within the tolerance.
bool ml_root_value_within(MlRootFunction f, double x, double fx, double lo, double hi, double tol) {
  if (fx == 0) return true;
  if (f == nullptr || !std::isfinite(fx)) return false;
  const double x1 = std::max(lo, x - tol);
  const double x2 = std::min(hi, x + tol);
  if (!(x1 < x2)) return false;
  const double change = std::fabs(f(x2) - f(x1));
  return std::isfinite(change) && std::fabs(fx) * (x2 - x1) <= tol * change;
}

double ml_root(MlRootFunction f, MathContext* ctx, double a, double b) {
  if (ctx == nullptr || f == nullptr) return 0.0;
  const double fa = f(a);
  const double fb = f(b);
  if (ctx->status != 0) return 0.0;
  ctx->status = 0;
  if (!std::isfinite(fa) || !std::isfinite(fb)) {
    ctx->status = 1;
    return 0.0;
  }
  return root_search(f, ctx, a, fa, b, fb);
}

double ml_root_x(MlRootFunction f, MathContext* ctx, double a, double b) { return ml_root(f, ctx, a, b); }
