// The calculator on typical lines: a plain expression, an assignment to a
// long name that the expression also reads, and an equation solved for x.
#include <benchmark/benchmark.h>

#include "console/calculator.h"
#include "mathlib/mathlib.h"

namespace {

void RunLine(benchmark::State& state, const wchar_t* setup, const wchar_t* line) {
  MathContext ctx;
  ml_init(&ctx);
  ml_angle_unit = ML_RADIAN;
  velamor::Calculator calc(&ctx, nullptr);
  wchar_t result[velamor::kCalcResultCapacity];
  if (setup != nullptr) calc.Evaluate(setup, result, nullptr, nullptr);
  if (calc.Evaluate(line, result, nullptr, nullptr) != 1) {
    state.SkipWithError("line rejected");
    return;
  }
  for (auto _ : state) {
    double v = 0;
    benchmark::DoNotOptimize(calc.Evaluate(line, result, &v, nullptr));
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Expression(benchmark::State& state) { RunLine(state, nullptr, L"2*sin(pi/4)+sqrt(abs(-3))/(1+exp(-1.5))"); }
BENCHMARK(BM_Expression);

void BM_AssignmentWithLongName(benchmark::State& state) {
  RunLine(state, L"voltage=1.5", L"voltage = voltage*1.0000001 + 1e-3*_q");
}
BENCHMARK(BM_AssignmentWithLongName);

void BM_Equation(benchmark::State& state) {
  // Start bounds a = 1 and b = 3 come from the first line's side effects.
  MathContext ctx;
  ml_init(&ctx);
  velamor::Calculator calc(&ctx, nullptr);
  wchar_t result[velamor::kCalcResultCapacity];
  calc.Evaluate(L"a=1", result, nullptr, nullptr);
  calc.Evaluate(L"b=3", result, nullptr, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(calc.Evaluate(L"x^3-2*x-5->0", result, nullptr, nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Equation);

}  // namespace

BENCHMARK_MAIN();
