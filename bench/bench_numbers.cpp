// Writing numbers in the house style, and growing a column point by point as
// the ASCII import does.
#include <benchmark/benchmark.h>

#include "mathlib/mathlib.h"

static void BM_FormatReal(benchmark::State& state) {
  MathContext ctx;
  ml_init(&ctx);
  const double values[] = {0.0, 1.5, 12345.678, 3.14159e-12, -2.5e7, 0.00010001, 9999.99, 1e-300};
  wchar_t text[64];
  size_t i = 0;
  for (auto _ : state) {
    // The index wraps through the eight values with `& 7`, so the timing mixes zero, negatives,
    // large and tiny magnitudes; for example, i = 9 formats values[1] = 1.5.
    const int n = ml_format_real(text, 64, nullptr, nullptr, &ctx, values[i++ & 7]);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatReal);

// Each iteration builds a fresh column and grows it one value per call up to ML_MAX_POINTS, then
// deletes it.
static void BM_VectorAddTo8192(benchmark::State& state) {
  MathContext ctx;
  ml_init(&ctx);
  for (auto _ : state) {
    DataColumn c{};
    ml_vector_create(&c, 1, 1, nullptr, &ctx);
    for (int i = 1; i < ML_MAX_POINTS; ++i) {
      // The status is cleared before every add, so the value left by an earlier call does not
      // carry into the next one.
      ctx.status = 0;
      ml_vector_add(&c, i * 0.5, &ctx);
    }
    benchmark::DoNotOptimize(c.values);
    ctx.status = 0;
    ml_vector_delete(&c, &ctx);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ML_MAX_POINTS);
}
BENCHMARK(BM_VectorAddTo8192);

BENCHMARK_MAIN();
