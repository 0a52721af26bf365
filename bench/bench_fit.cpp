// The admittance model and the fitting engine on a 512-point spectrum.
//
// BM_FitCp512 fits CP (code 85) with six free parameters from a perturbed
// start and reports, beside the time per fit:
//   passes        passes the engine made
//   deriv_evals   model evaluations with all eight derivatives (coefficients)
//   value_evals   model evaluations of the value alone (trials)
//   deriv_ns      time of one evaluation with derivatives, measured alone
//   value_ns      time of one value evaluation, measured alone
//   ratio         fit time / (deriv_evals x deriv_ns + value_evals x value_ns):
//                 how far the fit's time is that of its model evaluations. The
//                 replay evaluates point by point with all eight derivatives;
//                 the engine evaluates the admittance model over blocks of
//                 points with the free parameters' derivatives only, so the
//                 ratio can be below 1 (about 0.65 to 1.0 here).
// The evaluation times come from replaying the fit's evaluations right after
// each fit, so that fit and replay see the same load on the machine.
//   allocs        heap allocations made during one fit
//
// BM_FitSet/<lambda> runs the 288 problems of tests/support/fit_problems.h
// (CP and G/w, 100 to 1000 points, 2 to 6 free parameters, no noise and 0.2
// percent, starts off by about 10 percent and by a factor 2 to 3) through the
// engine from the given starting lambda, and through the reference minimiser
// of tests/support/reference_levmarq.h with the usual tolerances of 1.49e-8
// on chi-square and step, or with the engine's own 1e-9. It reports:
//   engine_done   fits the engine finished with "Done."
//   engine_low    engine fits at the lowest chi-square found by either
//   ref_conv      reference fits that stopped on a tolerance
//   ref_low       reference fits at the lowest chi-square
//   above_low     problems where the reference reaches the lowest chi-square
//                 and the engine ends above it (or does not end "Done.")
//   lost          problems the reference converged on and the engine failed
//   time_ratio    engine time / reference time over the whole set
//   deriv_ratio   engine / reference model evaluations with derivatives
//   value_ratio   engine / reference model evaluations of values alone
// "At the lowest" allows 1e-6 of it plus 1e-14 of the sum of squared data
// (a residual of 1e-7 of the data for exact data, where both end at noise).
//
// BM_FitCp512Far/<lambda> fits one 512-point CP spectrum with 0.2 percent of
// noise and six free parameters started off by factors 2 to 3, by the engine
// and by the reference in turn, and reports the engine's passes, the
// reference's trials, above_low (1 when the engine ends above the lower of
// the two chi-squares) and time_ratio.
//
// Measured on the 8-core development machine (Release, shared with other
// builds, so the ratios move by about 0.1 from run to run):
//   BM_FitSet lambda 10:    above_low 0, engine_low 288 of 288, lost 0,
//                           time_ratio 0.55 to 0.73
//   BM_FitSet lambda 0.001: above_low 0, engine_low 288 of 288, lost 0,
//                           time_ratio 0.50 to 0.74
//   BM_FitCp512Far lambda 10: 7 passes, time_ratio 0.39 to 0.54
//   BM_FitCp512Far lambda 0.001: 7 passes, time_ratio 0.36 to 0.47
// Before a pass under heavy damping (lambda above 0.001) went on to lower
// damping, from lambda 10 6 problems ended "Done." above the lowest
// chi-square, in the basin of a second, higher minimum (time_ratio 0.64 to
// 0.77), and the far start took 16 passes (time_ratio 0.91 to 1.12); from
// 0.001 nothing changed. The engine evaluates the model with derivatives
// about 1.15 to 1.25 times as often as the reference; its time is below the
// reference's because each evaluation costs less (the admittance model over
// blocks of points, the free parameters' derivatives only) and because an
// accepted trial's evaluation also serves as the next pass's coefficients
// where the damping is light. Under heavy damping the trials take the values
// alone (value_ratio about 1 from lambda 10, 0.15 from 0.001).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "mathlib/mathlib.h"
#include "support/fit_problems.h"
#include "support/reference_levmarq.h"

// Every heap allocation of the program is counted, so that a fit can show it
// makes none.
static std::atomic<long> g_allocations{0};

// The replacements below take from and give back to malloc. GCC cannot
// see that the operator new they pair with is this one, not the library's,
// and warns of a mismatch where one is inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kPoints = 512;
const double kTruth[8] = {20, 5e-8, 2e-9, 1e-9, 3e-9, 2e-6, 1e-9, 3e-4};
const double kFactor[8] = {1, 1, 1.3, 0.9, 0.8, 1.4, 1.25, 0.7};
const int32_t kFree[8] = {0, 0, 1, 1, 1, 1, 1, 1};

struct Spectrum {
  std::vector<double> f, y, w;
  explicit Spectrum(int code) : f(kPoints), y(kPoints), w(kPoints, 1.0) {
    double p[8];
    std::memcpy(p, kTruth, sizeof p);
    for (int i = 0; i < kPoints; ++i) {
      f[i] = 10.0 * std::pow(1e6, double(i) / (kPoints - 1));
      // A measurement's scatter of about 1e-4 of the value.
      const double scatter = 1e-4 * std::sin(7.31 * i + 0.4) * std::cos(2.17 * i);
      y[i] = ml_fit_function(code, p, f[i], 8) * (1.0 + scatter);
    }
  }
};

void start_parameters(double* p) {
  for (int k = 0; k < 8; ++k) p[k] = kTruth[k] * (kFree[k] ? kFactor[k] : 1.0);
}

// Replays the model evaluations of one fit without the engine: as many
// evaluations with derivatives and of the value alone, over the same points.
double replay(int code, const Spectrum& s, const double* p0, int64_t with_derivatives,
              int64_t values) {
  double p[8], d[8];
  std::memcpy(p, p0, sizeof p);
  double sum = 0.0;
  int i = 0;
  for (int64_t k = 0; k < with_derivatives; ++k) {
    sum += ml_fit_evaluate(code, p, d, 8, s.f[i]);
    sum += d[k & 7];
    if (++i == kPoints) i = 0;
  }
  for (int64_t k = 0; k < values; ++k) {
    sum += ml_fit_evaluate(code, p, nullptr, 8, s.f[i]);
    if (++i == kPoints) i = 0;
  }
  return sum;
}

// Each round times one fit and then the replay of its model evaluations, so
// that both see the same conditions on the machine.
void fit_benchmark(benchmark::State& state, int code) {
  const Spectrum s(code);
  MathContext ctx;
  ml_init(&ctx);
  FitState fs;
  double p[8], err[8];
  int iterations = 0;
  double lambda = 0.0, fit_ns = 0.0, model_ns = 0.0, deriv_ns = 0.0, value_ns = 0.0;
  long allocations = 0;
  int64_t fits = 0;
  for (auto _ : state) {
    start_parameters(p);
    iterations = 256;
    lambda = 0.001;
    ctx.status = 0;
    const long before = g_allocations.load(std::memory_order_relaxed);
    const auto t0 = std::chrono::steady_clock::now();
    const double result = ml_fit_levmarq_state(&fs, code, s.f.data(), s.y.data(), s.w.data(),
                                               kPoints, p, err, kFree, 8, nullptr, &iterations,
                                               &lambda, &ctx);
    const auto t1 = std::chrono::steady_clock::now();
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(p);

    state.PauseTiming();
    const auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(replay(code, s, p, fs.derivative_evaluations, 0));
    const auto t3 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(replay(code, s, p, 0, fs.value_evaluations));
    const auto t4 = std::chrono::steady_clock::now();
    state.ResumeTiming();

    fit_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    const double dn = std::chrono::duration<double, std::nano>(t3 - t2).count();
    const double vn = std::chrono::duration<double, std::nano>(t4 - t3).count();
    model_ns += dn + vn;
    deriv_ns += dn / static_cast<double>(fs.derivative_evaluations);
    // A fit whose every trial was accepted with its coefficients makes no
    // evaluation of values alone.
    if (fs.value_evaluations > 0) value_ns += vn / static_cast<double>(fs.value_evaluations);
    ++fits;
  }
  if (ctx.status != 0 || fs.done != 1) {
    state.SkipWithError("the fit did not converge");
    return;
  }
  const double count = static_cast<double>(fits);
  state.counters["passes"] = fs.passes;
  state.counters["deriv_evals"] = static_cast<double>(fs.derivative_evaluations);
  state.counters["value_evals"] = static_cast<double>(fs.value_evaluations);
  state.counters["deriv_ns"] = deriv_ns / count;
  state.counters["value_ns"] = value_ns / count;
  state.counters["ratio"] = fit_ns / model_ns;
  state.counters["allocs"] = static_cast<double>(allocations) / count;
}

}  // namespace

static void BM_FitCp512(benchmark::State& state) { fit_benchmark(state, ML_MODEL_CP); }
BENCHMARK(BM_FitCp512)->Unit(benchmark::kMicrosecond);

static void BM_FitGw512(benchmark::State& state) { fit_benchmark(state, ML_MODEL_GW); }
BENCHMARK(BM_FitGw512)->Unit(benchmark::kMicrosecond);

// The model with all eight derivatives, one spectrum of 512 points.
static void BM_CpWithDerivatives512(benchmark::State& state) {
  const Spectrum s(ML_MODEL_CP);
  double p[8], d[8];
  std::memcpy(p, kTruth, sizeof p);
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < kPoints; ++i) {
      sum += ml_fit_evaluate(ML_MODEL_CP, p, d, 8, s.f[i]);
      sum += d[i & 7];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints);
}
BENCHMARK(BM_CpWithDerivatives512);

// The model's value alone, as the engine's trials and the fit curve use it.
static void BM_CpValue512(benchmark::State& state) {
  const Spectrum s(ML_MODEL_CP);
  double p[8];
  std::memcpy(p, kTruth, sizeof p);
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < kPoints; ++i) sum += ml_fit_function(ML_MODEL_CP, p, s.f[i], 8);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints);
}
BENCHMARK(BM_CpValue512);

namespace {

void fit_set_benchmark(benchmark::State& state, double start_lambda, double ref_tolerance) {
  const std::vector<fit_problems::Problem> problems = fit_problems::all();
  const size_t count = problems.size();
  std::vector<double> engine_chisq(count), ref_chisq(count);
  std::vector<char> engine_done(count), ref_converged(count);
  double engine_ns = 0.0, ref_ns = 0.0;
  int64_t engine_deriv = 0, engine_value = 0, ref_deriv = 0, ref_value = 0;
  MathContext ctx;
  ml_init(&ctx);
  FitState fs;
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      const fit_problems::Problem& pr = problems[i];
      const reference::Problem rp{pr.code, pr.f.data(), pr.y.data(), pr.w.data(), pr.points};
      double p[8], err[8], q[8];
      std::memcpy(p, pr.start, sizeof p);
      std::memcpy(q, pr.start, sizeof q);
      int iterations = 256;
      double lambda = start_lambda;
      ctx.status = 0;
      const auto t0 = std::chrono::steady_clock::now();
      ml_fit_levmarq_state(&fs, pr.code, pr.f.data(), pr.y.data(), pr.w.data(), pr.points, p, err,
                           pr.free_flags, 8, nullptr, &iterations, &lambda, &ctx);
      const auto t1 = std::chrono::steady_clock::now();
      const reference::Result ref =
          reference::levmarq(rp, q, pr.free_flags, ref_tolerance, ref_tolerance);
      const auto t2 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(q);
      engine_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
      ref_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
      engine_done[i] = ctx.status == 0 && std::wcscmp(ctx.message, L"Done.") == 0;
      state.PauseTiming();
      engine_chisq[i] = reference::chi_square(rp, p);
      state.ResumeTiming();
      ref_chisq[i] = ref.chisq;
      ref_converged[i] = ref.converged;
      engine_deriv += fs.derivative_evaluations;
      engine_value += fs.value_evaluations;
      ref_deriv += ref.derivative_evaluations;
      ref_value += ref.value_evaluations;
    }
  }
  int done = 0, engine_low = 0, ref_conv = 0, ref_low = 0, lost = 0, above_low = 0;
  for (size_t i = 0; i < count; ++i) {
    const fit_problems::Problem& pr = problems[i];
    double data = 0.0;
    for (double v : pr.y) data += v * v;
    const double e = engine_done[i] ? engine_chisq[i] : HUGE_VAL;
    const double low = std::fmin(e, ref_chisq[i]);
    const double limit = low * (1.0 + 1e-6) + 1e-14 * data;
    done += engine_done[i];
    engine_low += e <= limit;
    ref_conv += ref_converged[i];
    ref_low += ref_chisq[i] <= limit;
    lost += ref_converged[i] && !engine_done[i];
    above_low += ref_chisq[i] <= limit && !(e <= limit);
  }
  state.counters["above_low"] = above_low;
  state.counters["engine_done"] = done;
  state.counters["engine_low"] = engine_low;
  state.counters["ref_conv"] = ref_conv;
  state.counters["ref_low"] = ref_low;
  state.counters["lost"] = lost;
  state.counters["time_ratio"] = engine_ns / ref_ns;
  state.counters["deriv_ratio"] = static_cast<double>(engine_deriv) / static_cast<double>(ref_deriv);
  state.counters["value_ratio"] = static_cast<double>(engine_value) / static_cast<double>(ref_value);
}

}  // namespace

// lambda: 0 the program's default starting lambda 10, 1 a start from 0.001;
// ref_tol: 0 the reference's usual 1.49e-8, 1 the engine's own tolerance
// (the context's default 1e-9).
static void BM_FitSet(benchmark::State& state) {
  fit_set_benchmark(state, state.range(0) == 0 ? 10.0 : 0.001,
                    state.range(1) == 0 ? 1.49e-8 : 1e-9);
}
BENCHMARK(BM_FitSet)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"lambda", "ref_tol"})
    ->Unit(benchmark::kMillisecond);

namespace {

// The 512-point CP spectrum with 0.2 percent of noise and six free
// parameters (GLF, CHF and both branches) started off by factors 2 to 3:
// the engine and the reference fit it by turns, from the same start.
void far_start_benchmark(benchmark::State& state, double start_lambda) {
  fit_problems::Problem pr;
  pr.code = ML_MODEL_CP;
  pr.points = kPoints;
  for (int k = 0; k < 8; ++k) pr.free_flags[k] = kFree[k];
  pr.noise = 0.002;
  pr.far_start = true;
  pr.seed = 13;
  fit_problems::build(pr);
  const reference::Problem rp{pr.code, pr.f.data(), pr.y.data(), pr.w.data(), pr.points};
  MathContext ctx;
  ml_init(&ctx);
  FitState fs;
  double p[8], err[8], q[8], engine_ns = 0.0, ref_ns = 0.0;
  bool done = false;
  reference::Result ref;
  for (auto _ : state) {
    std::memcpy(p, pr.start, sizeof p);
    std::memcpy(q, pr.start, sizeof q);
    int iterations = 256;
    double lambda = start_lambda;
    ctx.status = 0;
    const auto t0 = std::chrono::steady_clock::now();
    ml_fit_levmarq_state(&fs, pr.code, pr.f.data(), pr.y.data(), pr.w.data(), pr.points, p, err,
                         pr.free_flags, 8, nullptr, &iterations, &lambda, &ctx);
    const auto t1 = std::chrono::steady_clock::now();
    ref = reference::levmarq(rp, q, pr.free_flags);
    const auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(q);
    engine_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    ref_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    done = ctx.status == 0 && std::wcscmp(ctx.message, L"Done.") == 0;
  }
  const double chisq = reference::chi_square(rp, p);
  state.counters["passes"] = fs.passes;
  state.counters["ref_trials"] = ref.iterations;
  state.counters["above_low"] = !(done && chisq <= std::fmin(chisq, ref.chisq) * (1.0 + 1e-6));
  state.counters["time_ratio"] = engine_ns / ref_ns;
}

}  // namespace

// lambda: 0 the program's default starting lambda 10, 1 a start from 0.001.
static void BM_FitCp512Far(benchmark::State& state) {
  far_start_benchmark(state, state.range(0) == 0 ? 10.0 : 0.001);
}
BENCHMARK(BM_FitCp512Far)->Arg(0)->Arg(1)->ArgName("lambda")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
