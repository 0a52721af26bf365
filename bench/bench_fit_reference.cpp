// The fitting engine beside MINPACK's lmder (bench/minpack_reference.h), side
// by side in one run, on the same points, weights, free parameters and
// starts, from the program's starting lambda 10 and from 0.001:
//
//   BM_Families/<family>/<lambda>  the fits of tests/support/fit_families.h:
//       model, single and no_leads (each on CP and G/w, exact and with 1 %
//       scatter, from five starts off by a factor 2 on two parameters and
//       from Guess), and the model case on its own;
//   BM_Families/last_set/<lambda>  the 288 fits of tests/support/fit_problems.h;
//   BM_Families/far512/<lambda>    the 512-point CP spectrum with 0.2 % noise
//       and six free parameters started off by factors 2 to 3.
//
// Each reports:
//   fits           fits in the family
//   false_status   fits whose shown status is false: a "Done." from which
//                  lmder, started at the engine's end, lowers chi-square by
//                  more than 1 % and by more than the rounding floor; a "Too
//                  many iterations." or a failure where lmder from the same
//                  start converges and the engine's chi-square is at the
//                  floor or within 1 % of lmder's (either way: an engine
//                  far below lmder's "converged" end shows lmder stopped
//                  short)
//   false_at_tol   of those, the ones that stay false when lmder is held to
//                  the engine's own tolerance (1e-9, not its usual 1.49e-8)
//   false_at_min   of those, the ones whose end is at a minimum to the
//                  engine's tolerance: lmder held to 1e-14 from the engine's
//                  end lowers chi-square by no more than ten times it
//   above          fits ending more than 1 % (and the floor) above lmder's
//                  chi-square where lmder converged
//   done, too_many, failed   how the engine's fits ended
//   not_ok         fits the session would not call "OK." (not "Done.", or a
//                  parameter outside its range)
//   fixed_ok       of those, the fits that end "Done." or "OK." after the
//                  parameters the session's advice names are fixed at their
//                  start values and the fit is made again (the advice
//                  followed twice at most)
//   time_ratio     the median over the family of engine time / lmder time
// The rounding floor is 1e-16 times the weighted sum of the squared data:
// a chi-square below it is that of an exact fit.
//
// Set VELAMOR_FIT_DETAIL=1 to print one line per fit (VELAMOR_FIT_ONLY=<name>
// picks one fit of the families); "deep" there is the share by which lmder
// held to 1e-14 lowers chi-square from the engine's end. VELAMOR_FIT_SEED=<n>
// draws the families' noise afresh, for problems the engine was not
// measured on.
//
// Measured on the 8-core development machine (Release, shared with other
// builds), all 145 fits of the families, lambda 10 / 0.001:
//   before the end tests (a small decrease counted only under light
//   damping, no step or gradient test, the errors' matrix a failure):
//     false_status 41 / 47, above 16 / 15, failed 24 / 24, done 47 / 38,
//     too_many 74 / 83, time_ratio 0.37 / 0.43
//   with the end tests: false_status 17 / 22, above 15 / 14, failed 0 / 0,
//     done 78 / 74, too_many 67 / 71, fixed_ok 110 of 122 / 112 of 125,
//     time_ratio 0.41 / 0.39
//   now, with the steps along a curved valley: false_status 6 / 9
//     (false_at_tol 4 / 7, false_at_min 0 / 0), above 4 / 3, failed 0 / 0,
//     done 99 / 92, too_many 46 / 53, fixed_ok 111 of 116 / 116 of 122,
//     time_ratio 0.47 / 0.49
//   fresh noise draws, on which nothing above was chosen (lambda 10 /
//     0.001): VELAMOR_FIT_SEED=501: false_status 27 / 30 before the steps
//     along a curved valley, 17 / 16 now; above 9 / 11 before, 6 / 4 now;
//     done 75 / 71 before, 92 / 93 now. VELAMOR_FIT_SEED=901: false_status
//     27 / 28 before, 23 / 25 now; above 7 / 9 before, 3 / 4 now; done
//     62 / 59 before, 72 / 74 now.
//   model_case: "Done." at the floor, time_ratio 0.32 (before: "Too many
//     iterations." after 256 passes at 1.7e-29, 2000 times the floor); last_set (288 fits):
//     false_status 0, above 1 (one exact fit ends "Done." at 2.6e-28
//     where lmder reaches 2.8e-46 from the same start, and lmder from the
//     engine's end finds nothing lower), time_ratio 0.47 / 0.37; far512:
//     7 passes, time_ratio 0.07 to 0.08.
// What is left: fits that move along a long valley of a parameter the
// spectrum hardly determines (mostly r, running off to hundreds or
// thousands of ohms), by 1e-9 to 1e-6 of chi-square a pass, to the pass
// limit. lmder's reduction test ends them sooner, because its trust region
// has shrunk the step until it gains no more than the tolerance; lmder
// held to 1e-14 from the engine's end still lowers chi-square by 2e-8 to
// 1e-3 in every one, so none is at a minimum to the engine's tolerance,
// and the result text names the parameter to fix. Of the 7 fits above
// lmder, one is still moving along such a valley 1.3 % above, one exact
// fit creeps at 4e-26, and five start from Guess and end in another valley
// of a spectrum with several minima; from the engine's end lmder reaches
// the lower minimum in two of the seven.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "fitting/fit_advice.h"
#include "fitting/fit_session.h"
#include "minpack_reference.h"
#include "support/fit_families.h"
#include "support/fit_problems.h"

namespace {

using velamor::fitting::CheckFitResult;
using velamor::fitting::GuessStartValues;

constexpr int kPassLimit = 256;
constexpr double kFloorShare = 1e-16;
constexpr int kTimingWindows = 3;
// The engine's tolerance: the context's default.
constexpr double kEngineTolerance = 1e-9;

enum class End { kDone, kTooMany, kFailed };

struct Case {
  std::string name;
  int code;
  std::vector<double> f, y, w;
  double start[8];
  int32_t free_flags[8];
};

// The columns of a family's problem, as Guess reads them: masked points
// take no part.
void guess(const fit_families::Problem& p, double* start) {
  const int n = static_cast<int>(p.f.size());
  std::vector<uint8_t> status(n);
  for (int i = 0; i < n; ++i) status[i] = p.w[i] > 0.0 ? ML_POINT_VALID : ML_POINT_MASKED;
  std::vector<double> f = p.f, cp = p.cp, gw = p.gw;
  DataColumn cols[3] = {};
  double* values[3] = {f.data(), cp.data(), gw.data()};
  for (int c = 0; c < 3; ++c) {
    cols[c].length = n;
    cols[c].values = values[c];
    cols[c].status = status.data();
  }
  FitModel model{};
  model.code = p.code;
  model.count = 8;
  std::memcpy(model.parameters, start, sizeof model.parameters);
  std::memcpy(model.free_flags, p.free_flags, sizeof model.free_flags);
  GuessStartValues(&cols[0], &cols[1], &cols[2], &model);
  std::memcpy(start, model.parameters, sizeof model.parameters);
}

std::vector<Case> family_cases(const std::string& family) {
  std::vector<Case> out;
  if (family == "last_set" || family == "far512") {
    std::vector<fit_problems::Problem> set;
    if (family == "last_set") {
      set = fit_problems::all();
    } else {
      fit_problems::Problem pr;
      pr.code = ML_MODEL_CP;
      pr.points = 512;
      const int32_t free_flags[8] = {0, 0, 1, 1, 1, 1, 1, 1};
      std::memcpy(pr.free_flags, free_flags, sizeof free_flags);
      pr.noise = 0.002;
      pr.far_start = true;
      pr.seed = 13;
      fit_problems::build(pr);
      set.push_back(pr);
    }
    int i = 0;
    for (const auto& pr : set) {
      Case c{family + "/" + std::to_string(i++), pr.code, pr.f, pr.y, pr.w, {}, {}};
      std::memcpy(c.start, pr.start, sizeof c.start);
      std::memcpy(c.free_flags, pr.free_flags, sizeof c.free_flags);
      out.push_back(std::move(c));
    }
    return out;
  }
  // VELAMOR_FIT_SEED=<n> draws the noise of the families afresh from seed
  // n (101 by default): the same kinds of problem, not the ones measured.
  const char* seed = std::getenv("VELAMOR_FIT_SEED");
  const uint32_t first_seed = seed != nullptr ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 101;
  for (const fit_families::Problem& p : fit_families::all(first_seed)) {
        const char* only = std::getenv("VELAMOR_FIT_ONLY");
    if (only != nullptr && p.name != only) continue;
    const bool wanted = family == "all" || p.name.rfind(family + "/", 0) == 0 || p.name == family;
    if (!wanted) continue;
    Case c{p.name, p.code, p.f, p.y(), p.w, {}, {}};
    std::memcpy(c.start, p.start, sizeof c.start);
    if (p.from_guess) guess(p, c.start);
    std::memcpy(c.free_flags, p.free_flags, sizeof c.free_flags);
    out.push_back(std::move(c));
  }
  return out;
}

double chi_square(const Case& c, const double* p0) {
  double p[8];
  std::memcpy(p, p0, sizeof p);
  double sum = 0.0;
  for (size_t i = 0; i < c.f.size(); ++i) {
    if (!(c.w[i] > 0.0)) continue;
    const double dy = c.y[i] - ml_fit_function(c.code, p, c.f[i], 8);
    sum += c.w[i] * dy * dy;
  }
  return sum;
}

double floor_of(const Case& c) {
  double sum = 0.0;
  for (size_t i = 0; i < c.f.size(); ++i)
    if (c.w[i] > 0.0) sum += c.w[i] * c.y[i] * c.y[i];
  return kFloorShare * sum;
}

struct EngineRun {
  End end = End::kFailed;
  double p[8];
  double chisq = 0.0;
  double seconds = 0.0;
  int passes = 0;
};

EngineRun run_engine(const Case& c, const double* start, const int32_t* free_flags, double start_lambda) {
  EngineRun r;
  MathContext ctx;
  ml_init(&ctx);
  FitState state;
  double err[8];
  const int n = static_cast<int>(c.f.size());
  // Repeated until a millisecond has passed, three times over; the least
  // time per fit of the three, so that a moment of load on the machine
  // does not count.
  r.seconds = HUGE_VAL;
  for (int window = 0; window < kTimingWindows; ++window) {
    int rounds = 0;
    const auto t0 = std::chrono::steady_clock::now();
    double elapsed = 0.0;
    do {
      std::memcpy(r.p, start, sizeof r.p);
      int iterations = kPassLimit;
      double lambda = start_lambda;
      ctx.status = 0;
      ml_fit_levmarq_state(&state, c.code, c.f.data(), c.y.data(), c.w.data(), n, r.p, err, free_flags, 8,
                           nullptr, &iterations, &lambda, &ctx);
      ++rounds;
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } while (elapsed < 1e-3);
    r.seconds = std::min(r.seconds, elapsed / rounds);
  }
  r.passes = state.passes;
  // The status the fit shows: its message.
  if (std::wcsncmp(ctx.message, L"Done.", 5) == 0 && ctx.status == 0) r.end = End::kDone;
  else if (std::wcsncmp(ctx.message, L"Too many iterations.", 20) == 0) r.end = End::kTooMany;
  else r.end = End::kFailed;
  r.chisq = chi_square(c, r.p);
  return r;
}

minpack_reference::Result run_minpack(const Case& c, double* p, const int32_t* free_flags) {
  const int n = static_cast<int>(c.f.size());
  double q[8];
  minpack_reference::Result r;
  double best = HUGE_VAL;
  for (int window = 0; window < kTimingWindows; ++window) {
    int rounds = 0;
    double elapsed = 0.0;
    do {
      std::memcpy(q, p, sizeof q);
      r = minpack_reference::lmder_fit(c.code, c.f.data(), c.y.data(), c.w.data(), n, q, free_flags);
      elapsed += r.seconds;
      ++rounds;
    } while (elapsed < 1e-3);
    best = std::min(best, elapsed / rounds);
  }
  r.seconds = best;
  std::memcpy(p, q, sizeof q);
  return r;
}

// The model record of a case at the parameters p, as the session holds it.
FitModel model_of(const Case& c, const double* p, const int32_t* free_flags) {
  FitModel model{};
  model.code = c.code;
  model.count = 8;
  std::memcpy(model.parameters, p, sizeof model.parameters);
  std::memcpy(model.free_flags, free_flags, sizeof model.free_flags);
  return model;
}

// The session's word for an engine run: "OK." for a converged fit with
// every parameter in its range.
bool session_ok(const Case& c, const EngineRun& r, const int32_t* free_flags) {
  if (r.end != End::kDone) return false;
  FitModel model = model_of(c, r.p, free_flags);
  return CheckFitResult(&model, r.passes, false, nullptr).valid;
}

// What the session's advice says after a fit that is not "OK.".
velamor::fitting::Undetermined advice_of(const Case& c, const EngineRun& r, const int32_t* free_flags) {
  FitModel model = model_of(c, r.p, free_flags);
  return velamor::fitting::HardlyDetermined(&model, c.f.data(), c.w.data(), static_cast<int>(c.f.size()));
}

// lmder held to `tol` from the parameters p (a copy).
minpack_reference::Result lmder_from(const Case& c, const double* p, double tol) {
  double r[8];
  std::memcpy(r, p, sizeof r);
  return minpack_reference::lmder_fit(c.code, c.f.data(), c.y.data(), c.w.data(), static_cast<int>(c.f.size()), r,
                                      c.free_flags, tol);
}

struct Tally {
  int fits = 0, false_status = 0, false_at_tolerance = 0, false_at_minimum = 0, above = 0;
  int done = 0, too_many = 0, failed = 0, not_ok = 0, fixed_ok = 0;
  std::vector<double> ratios;
};

// Whether a chi-square lies within 1 % of the reference's, either way: an
// engine far below lmder's "converged" end shows that lmder stopped short.
bool within_percent(double chisq, double reference) {
  return chisq <= 1.01 * reference && chisq >= reference / 1.01;
}

// The shown status judged against lmder: whether it is false, and the two
// closer looks at a false "Too many iterations.". lmder's usual tolerance
// (1.49e-8) is looser than the engine's (1e-9): held to the engine's
// tolerance from the same start, does lmder converge too? And is the
// engine's end at a minimum to its tolerance: does lmder, held to 1e-14
// from there (`deepest`), lower chi-square by no more than ten times it?
struct Verdict {
  bool false_status = false, false_at_tolerance = false, false_at_minimum = false;
};

Verdict judge(const Case& c, const EngineRun& e, const minpack_reference::Result& m, double floor, double deepest) {
  Verdict v;
  if (e.end == End::kDone) {
    double from_end[8];
    std::memcpy(from_end, e.p, sizeof from_end);
    const minpack_reference::Result again = run_minpack(c, from_end, c.free_flags);
    v.false_status = again.chisq < e.chisq / 1.01 && e.chisq - again.chisq > floor;
  } else if (m.converged()) {
    v.false_status = e.chisq <= floor || within_percent(e.chisq, m.chisq);
  }
  v.false_at_tolerance = v.false_at_minimum = v.false_status;
  if (v.false_status && e.end != End::kDone) {
    const minpack_reference::Result held = lmder_from(c, c.start, kEngineTolerance);
    v.false_at_tolerance = held.converged() && (e.chisq <= floor || within_percent(e.chisq, held.chisq));
    v.false_at_minimum = e.chisq <= floor || e.chisq - deepest <= 10.0 * kEngineTolerance * e.chisq;
  }
  return v;
}

// The advice followed after a fit that is not "OK.": the named parameters
// fixed at their start values, the fit made again from the same start; at
// most twice. True when a fit then ends "Done."; `said` receives the
// parameters named, round by round.
bool advice_followed(const Case& c, const EngineRun& e, double start_lambda, std::string* said) {
  int32_t free_flags[8];
  std::memcpy(free_flags, c.free_flags, sizeof free_flags);
  EngineRun last = e;
  for (int round = 0; round < 2; ++round) {
    const std::vector<int> names = advice_of(c, last, free_flags).names;
    if (names.empty()) return false;
    for (int k : names) {
      free_flags[k] = 0;
      *said += std::to_string(k);
    }
    *said += ";";
    last = run_engine(c, c.start, free_flags, start_lambda);
    if (last.end == End::kDone) return true;
  }
  return false;
}

void measure(const Case& c, double start_lambda, Tally* t, bool detail) {
  const EngineRun e = run_engine(c, c.start, c.free_flags, start_lambda);
  double q[8];
  std::memcpy(q, c.start, sizeof q);
  const minpack_reference::Result m = run_minpack(c, q, c.free_flags);
  const double floor = floor_of(c);
  // lmder held to 1e-14 from the engine's end, where a verdict or the
  // detail line asks for it.
  const bool needs_deepest = detail || (e.end != End::kDone && m.converged());
  const double deepest = needs_deepest ? lmder_from(c, e.p, 1e-14).chisq : e.chisq;
  const Verdict v = judge(c, e, m, floor, deepest);
  const bool above = m.converged() && e.chisq > 1.01 * m.chisq && e.chisq - m.chisq > floor;
  ++t->fits;
  t->false_status += v.false_status;
  t->false_at_tolerance += v.false_at_tolerance;
  t->false_at_minimum += v.false_at_minimum;
  t->above += above;
  t->done += e.end == End::kDone;
  t->too_many += e.end == End::kTooMany;
  t->failed += e.end == End::kFailed;
  t->ratios.push_back(e.seconds / m.seconds);
  const bool ok = session_ok(c, e, c.free_flags);
  std::string said;
  if (!ok) {
    ++t->not_ok;
    const bool fixed = advice_followed(c, e, start_lambda, &said);
    t->fixed_ok += fixed;
    if (fixed) said += "ok";
  }
  if (!detail) return;
  std::printf("%s smallest=%.1e deep=%+.1e ", ok ? "OK" : "not_ok", advice_of(c, e, c.free_flags).smallest,
              (e.chisq - deepest) / e.chisq);
  const char* word[] = {"done", "too_many", "failed"};
  std::printf("%-28s l=%-6g %-8s passes=%3d chi=%.3e mp_info=%d nfev=%d mp_chi=%.3e floor=%.1e ratio=%.2f%s%s%s%s "
              "advice=%s p=",
              c.name.c_str(), start_lambda, word[static_cast<int>(e.end)], e.passes, e.chisq, m.info, m.nfev, m.chisq,
              floor, e.seconds / m.seconds, v.false_status ? " FALSE" : "",
              v.false_status && !v.false_at_tolerance ? "(lmder held to 1e-9 does not converge)" : "",
              v.false_status && !v.false_at_minimum ? "(not at a minimum)" : "", above ? " ABOVE" : "", said.c_str());
  for (double p : e.p) std::printf("%.3g ", p);
  std::printf("\n");
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void families_benchmark(benchmark::State& state, const std::string& family, double start_lambda) {
  const std::vector<Case> cases = family_cases(family);
  const bool detail = std::getenv("VELAMOR_FIT_DETAIL") != nullptr;
  Tally t;
  for (auto _ : state) {
    t = Tally{};
    for (const Case& c : cases) measure(c, start_lambda, &t, detail);
  }
  state.counters["fits"] = t.fits;
  state.counters["false_status"] = t.false_status;
  state.counters["false_at_tol"] = t.false_at_tolerance;
  state.counters["false_at_min"] = t.false_at_minimum;
  state.counters["above"] = t.above;
  state.counters["done"] = t.done;
  state.counters["too_many"] = t.too_many;
  state.counters["failed"] = t.failed;
  state.counters["not_ok"] = t.not_ok;
  state.counters["fixed_ok"] = t.fixed_ok;
  state.counters["time_ratio"] = median(t.ratios);
}

const char* const kFamilies[] = {"model_case", "model", "single", "no_leads", "all", "last_set", "far512"};

const bool kRegistered = [] {
  for (const char* family : kFamilies)
    for (double lambda : {10.0, 0.001}) {
      const std::string name = std::string("BM_Families/") + family + "/lambda:" + (lambda == 10.0 ? "10" : "0.001");
      benchmark::RegisterBenchmark(name.c_str(), [family, lambda](benchmark::State& s) {
        families_benchmark(s, family, lambda);
      })->Iterations(1)->Unit(benchmark::kMillisecond);
    }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
