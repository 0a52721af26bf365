// The expression compiler and evaluator and the root finder, as the
// calculator, the column formulas and the solver use them. The first byte
// chooses the variable letters (all 26, or only x), the next 16 bytes the
// bracket [a, b] of the solver; the rest is the expression text.
#include <cmath>
#include <string>

#include "fuzz_input.h"
#include "mathlib/mathlib.h"

namespace {

// The equation as the solver calls it, on a context of its own.
double equation(double x) {
  MathContext scratch{};
  return ml_eval_x(&scratch, x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t mode = in.byte();
  const wchar_t* letters = (mode & 1) != 0 ? L"abcdefghijklmnopqrstuvwxyz" : L"x";
  ml_angle_unit = static_cast<AngleUnit>((mode >> 1) % 3);
  double a = in.real(), b = in.real();
  const std::wstring text = in.rest_text(ML_EXPR_MAX_TEXT + 16);

  MathContext ctx;
  ml_init(&ctx);
  ctx.maxiter = 100;
  ctx.tol = 1e-10;
  for (wchar_t c = L'a'; c <= L'z'; ++c) ml_set_variable(c, 0.5 + (c - L'a'));

  int count = 0;
  ExprCode* code = ml_compile(text.c_str(), letters, &count, &ctx);
  if (code == nullptr) return 0;
  ctx.status = 0;
  ml_run(code, &ctx);
  ctx.status = 0;
  ml_eval(&ctx, code, L"xy", 2.5, -1.25);

  // The solver: widen the bracket, then search it.
  ml_equation_code = code;
  if (!std::isfinite(a) || !std::isfinite(b)) {
    a = -1.0;
    b = 1.0;
  }
  ctx.status = 0;
  if (ml_bracket(&a, &b, &ctx) == 1) {
    ctx.status = 0;
    ml_root(equation, &ctx, a, b);
  }
  ml_equation_code = nullptr;
  ml_code_free(code);
  ml_angle_unit = ML_RADIAN;
  return 0;
}
