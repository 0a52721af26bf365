// Evaluation of a compiled expression against the same expression written in
// C++, and the cost of compiling it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "mathlib/mathlib.h"

namespace {

// About ten operations and function calls.
constexpr const wchar_t* kText = L"2*sin(x)+sqrt(abs(x-y))/(1+exp(-x))-max(x,y)^2+ln(3+x*x)";

double native(double x, double y) {
  return 2 * std::sin(x) + std::sqrt(std::fabs(x - y)) / (1 + std::exp(-x)) - std::pow(x < y ? y : x, 2) +
         std::log(3 + x * x);
}

void BM_RunCompiled(benchmark::State& state) {
  MathContext ctx;
  ml_init(&ctx);
  // Radians, so that sin() in the text agrees with std::sin in native().
  ml_angle_unit = ML_RADIAN;
  int count = 0;
  ExprCode* code = ml_compile(kText, L"xy", &count, &ctx);
  if (code == nullptr) {
    state.SkipWithError("expression does not compile");
    return;
  }
  double x = 0.25;
  // Only x changes inside the loop, so y is set once.
  ml_set_variable(L'y', 0.75);
  for (auto _ : state) {
    ml_set_variable(L'x', x);
    ctx.status = 0;
    benchmark::DoNotOptimize(ml_run(code, &ctx));
    // Each round moves x by 1e-6, so every run sees a new argument. Over the fixed million rounds,
    // x runs from 0.25 to about 1.25.
    x += 1e-6;
  }
  state.SetItemsProcessed(state.iterations());
  ml_code_free(code);
}
BENCHMARK(BM_RunCompiled)->Iterations(1000000);

void BM_Native(benchmark::State& state) {
  double x = 0.25;
  const double y = 0.75;
  for (auto _ : state) {
    // x advances exactly as in BM_RunCompiled, so both benchmarks evaluate the same points.
    benchmark::DoNotOptimize(native(x, y));
    x += 1e-6;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Native)->Iterations(1000000);

void BM_Compile(benchmark::State& state) {
  MathContext ctx;
  ml_init(&ctx);
  for (auto _ : state) {
    ctx.status = 0;
    int count = 0;
    ExprCode* code = ml_compile(kText, L"xy", &count, &ctx);
    // Freeing the code inside the loop makes every round pay for a full compilation.
    benchmark::DoNotOptimize(code);
    ml_code_free(code);
  }
}
BENCHMARK(BM_Compile);

}  // namespace

BENCHMARK_MAIN();
