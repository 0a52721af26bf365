// The table of what the fitting engine computes, fit by fit, to the bit: a
// restructuring of the engine shows itself unchanged when the tables of two
// builds are the same (apart from the end's name, which the older build may
// not have). Every line is one fit:
//
//   <name> l=<start lambda> | status message | result chi-square lambda
//   (as %a) passes iterations done errors_known | p= the eight parameters
//   | e= the errors (as %a) | end=<name of the end>
//
// chi-square is the engine's own at the end; the parameters and errors are
// those the caller receives.
//
//   fit_end_table families [seed ...]   every problem of the reference
//       benchmark's families (tests/support/fit_families.h with its Guess
//       starts, fit_problems.h, far512, and fit_drawn_families.h: the drawn
//       families, six512 and the short fits, and fit_noise_free.h) at each
//       seed (default 101),
//       from lambda 10 and 0.001, with the benchmark's pass limit 256;
//   fit_end_table --replay <file>       every fit a test program made, as
//       tests/capture/fit_call_capture.cpp wrote it (the target
//       fit_call_capture_<folder> built and run with
//       VELAMOR_FIT_CAPTURE=<file>), made again from the same inputs.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "family_guess.h"
#include "fitting/fit_session.h"
#include "support/fit_drawn_families.h"
#include "support/fit_families.h"
#include "support/fit_noise_free.h"
#include "support/fit_problems.h"

namespace {

constexpr int kPassLimit = 256;

// The end's name where the state carries one, "-" where it does not.
template <class S>
auto end_name(const S& s, int) -> decltype(ml_fit_end_name(s.end), std::string()) {
  return ml_fit_end_name(s.end);
}
template <class S>
std::string end_name(const S&, long) {
  return "-";
}

struct Fit {
  std::string name;
  int code = 0;
  std::vector<double> x, y, w;
  bool points = true;     // x, y and w are given
  bool arrays = true;     // parameters and flags are given
  bool with_errors = true;
  int n = 0, np = 8;
  int64_t iterations = kPassLimit;
  double lambda = 10.0;
  double tol = -1.0;      // below 0: the context's default
  double p[ML_FIT_MAX_PARAMETERS] = {};
  int32_t free_flags[ML_FIT_MAX_PARAMETERS] = {};
};

void run(const Fit& f) {
  MathContext ctx;
  ml_init(&ctx);
  if (f.tol >= 0.0) ctx.tol = f.tol;
  ml_trace = 0;
  FitState state;
  double p[ML_FIT_MAX_PARAMETERS], err[ML_FIT_MAX_PARAMETERS] = {};
  int32_t flags[ML_FIT_MAX_PARAMETERS];
  std::memcpy(p, f.p, sizeof p);
  std::memcpy(flags, f.free_flags, sizeof flags);
  int iterations = static_cast<int>(f.iterations);
  double lambda = f.lambda;
  const double result = ml_fit_levmarq_state(
      &state, f.code, f.points ? f.x.data() : nullptr, f.points ? f.y.data() : nullptr,
      f.points ? f.w.data() : nullptr, f.n, f.arrays ? p : nullptr, f.with_errors ? err : nullptr,
      f.arrays ? flags : nullptr, f.np, nullptr, f.iterations == INT64_MIN ? nullptr : &iterations, &lambda, &ctx);
  char message[1024];
  std::snprintf(message, sizeof message, "%.255ls", ctx.message);
  std::printf("%s l=%a | %d %s | %a %a %a %d %d %d %d | p=", f.name.c_str(), f.lambda, ctx.status, message, result,
              state.chisq, lambda, state.passes, iterations, state.done, state.errors_known);
  for (double v : p) std::printf("%a ", v);
  std::printf("| e=");
  for (double v : err) std::printf("%a ", v);
  std::printf("| end=%s\n", end_name(state, 0).c_str());
}

Fit fit_of(const fit_families::Problem& p, const std::string& prefix) {
  Fit f;
  f.name = prefix + p.name;
  f.code = p.code;
  f.x = p.f;
  f.y = p.y();
  f.w = p.w;
  f.n = static_cast<int>(p.f.size());
  std::memcpy(f.p, p.start, sizeof f.p);
  if (p.from_guess) family_guess(p, f.p);
  std::memcpy(f.free_flags, p.free_flags, sizeof f.free_flags);
  return f;
}

Fit fit_of(const fit_problems::Problem& p, const std::string& name) {
  Fit f;
  f.name = name;
  f.code = p.code;
  f.x = p.f;
  f.y = p.y;
  f.w = p.w;
  f.n = p.points;
  std::memcpy(f.p, p.start, sizeof f.p);
  std::memcpy(f.free_flags, p.free_flags, sizeof f.free_flags);
  return f;
}

void run_both_lambdas(Fit f) {
  for (double lambda : {10.0, 0.001}) {
    f.lambda = lambda;
    run(f);
  }
}

void families(const std::vector<uint32_t>& seeds) {
  int i = 0;
  for (const fit_problems::Problem& p : fit_problems::all()) run_both_lambdas(fit_of(p, "last_set/" + std::to_string(i++)));
  run_both_lambdas(fit_of(fit_problems::far512(), "far512"));
  for (uint32_t seed : seeds) {
    const std::string prefix = std::to_string(seed) + "/";
    for (const fit_families::Problem& p : fit_families::all(seed)) run_both_lambdas(fit_of(p, prefix));
    for (const fit_families::Problem& p : fit_drawn::all(seed)) run_both_lambdas(fit_of(p, prefix));
    for (const fit_families::Problem& p : fit_noise_free::all(seed)) run_both_lambdas(fit_of(p, prefix));
  }
}

bool get_int(FILE* in, int64_t* v) { return std::fread(v, sizeof *v, 1, in) == 1; }
bool get_real(FILE* in, double* v) { return std::fread(v, sizeof *v, 1, in) == 1; }

// One captured call; false at the end of the file.
bool read_fit(FILE* in, Fit* f) {
  int64_t size, code, n, np, points, arrays, errors, given_lambda;
  if (!get_int(in, &size)) return false;
  f->name.assign(static_cast<size_t>(size), ' ');
  if (std::fread(&f->name[0], 1, f->name.size(), in) != f->name.size()) return false;
  bool ok = get_int(in, &code) && get_int(in, &n) && get_int(in, &np) && get_int(in, &points) &&
            get_int(in, &arrays) && get_int(in, &errors) && get_int(in, &f->iterations) &&
            get_real(in, &f->lambda) && get_int(in, &given_lambda) && get_real(in, &f->tol);
  if (!ok) return false;
  f->code = static_cast<int>(code);
  f->n = static_cast<int>(n);
  f->np = static_cast<int>(np);
  f->points = points != 0;
  f->arrays = arrays != 0;
  f->with_errors = errors != 0;
  f->x.clear();
  f->y.clear();
  f->w.clear();
  for (int i = 0; f->points && i < f->n; ++i) {
    double x, y, w;
    if (!get_real(in, &x) || !get_real(in, &y) || !get_real(in, &w)) return false;
    f->x.push_back(x);
    f->y.push_back(y);
    f->w.push_back(w);
  }
  for (int k = 0; k < ML_FIT_MAX_PARAMETERS; ++k) {
    f->p[k] = 0.0;
    f->free_flags[k] = 0;
  }
  for (int k = 0; f->arrays && k < f->np; ++k) {
    int64_t flag;
    if (!get_real(in, &f->p[k]) || !get_int(in, &flag)) return false;
    f->free_flags[k] = static_cast<int32_t>(flag);
  }
  return given_lambda != 0;
}

int replay(const char* path) {
  FILE* in = std::fopen(path, "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  Fit f;
  int index = 0;
  while (true) {
    const long at = std::ftell(in);
    if (!read_fit(in, &f)) {
      // A call without a lambda is refused before it fits: skipped.
      if (std::ftell(in) == at || std::feof(in)) break;
      continue;
    }
    f.name += "#" + std::to_string(index++);
    run(f);
  }
  std::fclose(in);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--replay") == 0) return replay(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "families") == 0) {
    std::vector<uint32_t> seeds;
    for (int i = 2; i < argc; ++i) seeds.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
    if (seeds.empty()) seeds.push_back(101);
    families(seeds);
    return 0;
  }
  std::fprintf(stderr, "usage: fit_end_table families [seed ...] | --replay <file>\n");
  return 2;
}
