// The table of what the fitting engine computes, fit by fit, to the bit: a
// restructuring of the engine shows itself unchanged when the tables of two
// builds are the same (apart from the end's name, which the older build may
// not have). Every line is one fit:
//
//   <name> l=<start lambda> | status message | result chi-square lambda
//   (as %a) passes iterations done errors_known | p= the eight parameters
//   | e= the errors (as %a) | end=<name of the end> | chi= from= unit= tol=
//
// chi-square is the engine's own at the end; the parameters and errors are
// those the caller receives. The last part is the judge's (all as %a): chi,
// chi-square at the parameters received by the admittance model written
// again (tests/support/admittance_formula.h); from, where lmder held to
// 1e-14 and started with step bound factor 0.1 from there stops; unit, the
// weighted sum of the squared data times the machine precision squared;
// tol, the engine's effective tolerance. Fits of models other than the
// admittance are judged on the library's model (the judge has none of its
// own for them); calls without points or parameters show "-" there.
//
//   fit_end_table families [seed ...]   every problem of the reference
//       benchmark's families (tests/support/fit_families.h with its Guess
//       starts, fit_problems.h, far512, and fit_drawn_families.h: the drawn
//       families, six512 and the short fits, and fit_noise_free.h) at each
//       seed (default 101),
//       from lambda 10 and 0.001, with the benchmark's pass limit 256;
//       and the families of six to ten digits (fit_digit_families.h);
//   fit_end_table --replay <file>       every fit a test program made, as
//       tests/capture/fit_call_capture.cpp wrote it (the target
//       fit_call_capture_<folder> built and run with
//       VELAMOR_FIT_CAPTURE=<file>), made again from the same inputs;
//   fit_end_table compare <before> <after>   two tables of the same fits
//       (two builds of the engine) side by side: per group of fits, the
//       count of each end before and after; each fit that ends at a higher
//       chi-square after than before beyond the rounding of chi-square
//       (HIGHER), and each "Done." the judge finds false (FALSE_DONE, and
//       NEW_FALSE_DONE where the fit was no false "Done." before); the
//       fits whose lines are the same to the bit; the "Too many
//       iterations." at a minimum (min_bef, min_aft: the judge gains less
//       than 1e-6 of chi-square or the rounding); the exit code is 1 where
//       any fit is flagged.
//
// The verdicts are those of tests/support/fit_end_judge.h, the reference
// benchmark's: the rounding of chi-square is the floor of 1000 eps^2 S (S
// the weighted sum of the squared data, the data's own rounding) and 2 k
// eps sqrt(S chi), what residuals that each carry k = 4 machine precisions
// of their value can change in chi-square; a "Done." is false where the
// judge gains more than 1000 times the tolerance of chi-square and more
// than the rounding (the benchmark's false_done_14). No threshold here is a
// constant of the engine.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "family_guess.h"
#include "fitting/fit_session.h"
#include "support/fit_digit_families.h"
#include "support/fit_drawn_families.h"
#include "support/fit_end_judge.h"
#include "support/fit_families.h"
#include "support/fit_noise_free.h"
#include "support/fit_problems.h"
#include "support/minpack_reference.h"

namespace {

constexpr int kPassLimit = 256;
// The judge: lmder from the end held to 1e-14, from short first steps.
constexpr double kJudgeTolerance = 1e-14;
constexpr double kJudgeFactor = 0.1;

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
  std::printf("| end=%s | ", end_name(state, 0).c_str());
  // The judge, for the admittance model with its eight parameters given.
  const bool judged = f.points && f.arrays && f.np >= 1 && f.np <= ML_FIT_MAX_PARAMETERS && f.n > 0;
  if (!judged) {
    std::printf("chi=- from=- unit=- tol=-\n");
    return;
  }
  const double chi = minpack_reference::chi_square(f.code, f.x.data(), f.y.data(), f.w.data(), f.n, p);
  double q[ML_FIT_MAX_PARAMETERS];
  std::memcpy(q, p, sizeof q);
  bool finite = std::isfinite(chi);
  for (double v : q) finite = finite && std::isfinite(v);
  double from = chi;
  if (finite) {
    from = minpack_reference::lmder_fit(f.code, f.x.data(), f.y.data(), f.w.data(), f.n, q, f.free_flags,
                                        kJudgeTolerance, kJudgeFactor)
               .chisq;
  }
  std::printf("chi=%a from=%a unit=%a tol=%a\n", chi, from, fit_judge::rounding_unit(f.y.data(), f.w.data(), f.n),
              state.tolerance);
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
    for (const fit_families::Problem& p : fit_digits::all(seed)) run_both_lambdas(fit_of(p, prefix));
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

// One line of a table, as compare reads it.
struct Line {
  std::string key;     // "<name> l=<lambda>"
  std::string group;   // the family, or the captured test's suite
  std::string engine;  // what the engine gave, without the end's name and the judge's part
  std::string end;
  bool done = false;
  bool too_many = false;  // "Too many iterations."
  bool judged = false;
  double chi = 0.0, from = 0.0, unit = 0.0, tol = 0.0;
};

std::vector<std::string> split(const std::string& s, const std::string& by) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    const size_t at = s.find(by, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + by.size();
  }
}

// The family of a fit by its name: the seed's prefix dropped, then
// digits/<scatter>, noise_free/<graph>, drawn/<graph>/<scatter>,
// short/<graph>/<kind>, or the first part (last_set, far512, model, ...);
// a captured call's group is its test suite.
std::string group_of(const std::string& name) {
  const size_t hash = name.find('#');
  if (hash != std::string::npos) return "capture/" + name.substr(0, std::min(name.find('.'), hash));
  std::vector<std::string> parts = split(name, "/");
  if (parts.size() > 1 && !parts[0].empty() &&
      std::all_of(parts[0].begin(), parts[0].end(), [](char c) { return c >= '0' && c <= '9'; }))
    parts.erase(parts.begin());
  size_t keep = 1;
  if (parts[0] == "digits" || parts[0] == "noise_free") keep = 2;
  if (parts[0] == "drawn" || parts[0] == "short") keep = 3;
  std::string group;
  for (size_t i = 0; i < std::min(keep, parts.size()); ++i) group += (i ? "/" : "") + parts[i];
  return group;
}

bool parse_line(const std::string& text, Line* line) {
  const std::vector<std::string> parts = split(text, " | ");
  if (parts.size() < 6) return false;
  line->key = parts[0];
  line->group = group_of(parts[0].substr(0, parts[0].rfind(" l=")));
  line->engine = parts[0] + " | " + parts[1] + " | " + parts[2] + " | " + parts[3] + " | " + parts[4];
  const size_t space = parts[1].find(' ');
  line->done = space != std::string::npos && parts[1].compare(space + 1, 5, "Done.") == 0;
  line->too_many = space != std::string::npos && parts[1].compare(space + 1, 20, "Too many iterations.") == 0;
  line->end = parts[5].rfind("end=", 0) == 0 ? parts[5].substr(4) : "-";
  line->judged = parts.size() > 6 && parts[6].rfind("chi=-", 0) != 0 &&
                 std::sscanf(parts[6].c_str(), "chi=%la from=%la unit=%la tol=%la", &line->chi, &line->from,
                             &line->unit, &line->tol) == 4;
  return true;
}

std::vector<Line> read_table(const char* path, bool* ok) {
  std::vector<Line> lines;
  std::ifstream in(path);
  *ok = static_cast<bool>(in);
  std::string text;
  while (std::getline(in, text)) {
    Line line;
    if (parse_line(text, &line)) lines.push_back(std::move(line));
  }
  return lines;
}

// Whether the line's "Too many iterations." is at a minimum by the judge.
bool at_minimum(const Line& l) { return l.too_many && l.judged && fit_judge::at_minimum(l.chi, l.from, l.unit); }

// Whether the judge finds the line's "Done." false.
bool false_done(const Line& l) { return l.done && l.judged && fit_judge::false_done(l.chi, l.from, l.tol, l.unit); }

struct GroupTally {
  int fits = 0, same = 0, higher = 0, false_before = 0, false_after = 0, new_false = 0;
  int minimum_before = 0, minimum_after = 0;  // "Too many iterations." at a minimum
  std::map<std::string, std::pair<int, int>> ends;  // end name: before, after
  double most_higher = 0.0;                         // the largest rise, as a share of chi-square
};

int compare(const char* before_path, const char* after_path) {
  bool ok_before = false, ok_after = false;
  const std::vector<Line> before = read_table(before_path, &ok_before);
  const std::vector<Line> after_lines = read_table(after_path, &ok_after);
  if (!ok_before || !ok_after) {
    std::fprintf(stderr, "cannot read %s\n", ok_before ? after_path : before_path);
    return 2;
  }
  std::map<std::string, const Line*> after;
  for (const Line& l : after_lines) after[l.key] = &l;
  std::map<std::string, GroupTally> groups;
  std::vector<std::string> order;
  int missing = 0, flagged = 0;
  std::set<std::string> seen;
  for (const Line& b : before) {
    const auto found = after.find(b.key);
    if (found == after.end()) {
      ++missing;
      continue;
    }
    seen.insert(b.key);
    const Line& a = *found->second;
    if (!groups.count(b.group)) order.push_back(b.group);
    GroupTally& g = groups[b.group];
    ++g.fits;
    g.same += a.engine == b.engine;
    ++g.ends[b.end].first;
    ++g.ends[a.end].second;
    const bool was_false = false_done(b), is_false = false_done(a);
    g.false_before += was_false;
    g.minimum_before += at_minimum(b);
    g.minimum_after += at_minimum(a);
    g.false_after += is_false;
    if (b.judged && a.judged) {
      if (fit_judge::higher(b.chi, a.chi, b.unit)) {
        const double rounding = fit_judge::rounding_of(std::max(a.chi, b.chi), b.unit);
        ++g.higher;
        ++flagged;
        const double share = b.chi > 0.0 ? (a.chi - b.chi) / b.chi : HUGE_VAL;
        g.most_higher = std::max(g.most_higher, share);
        std::printf("HIGHER %s  chi %.6e -> %.6e  (+%.2e of it, %.3g roundings)  %s -> %s\n", b.key.c_str(), b.chi,
                    a.chi, share, (a.chi - b.chi) / rounding, b.end.c_str(), a.end.c_str());
      }
    }
    if (is_false) {
      if (!was_false) ++g.new_false, ++flagged;
      std::printf("%s %s  chi %.6e, the judge %.6e (-%.2e of it)  %s\n", was_false ? "FALSE_DONE" : "NEW_FALSE_DONE",
                  a.key.c_str(), a.chi, a.from, (a.chi - a.from) / a.chi, a.end.c_str());
    }
  }
  int only_after = 0;
  for (const Line& a : after_lines) only_after += !seen.count(a.key);
  std::printf("\n%-28s %6s %6s %6s %9s %9s %9s %10s %8s %8s\n", "group", "fits", "same", "higher", "false_bef",
              "false_aft", "new_false", "most_rise", "min_bef", "min_aft");
  GroupTally total;
  for (const std::string& name : order) {
    const GroupTally& g = groups[name];
    std::printf("%-28s %6d %6d %6d %9d %9d %9d %10.2e %8d %8d\n", name.c_str(), g.fits, g.same, g.higher,
                g.false_before, g.false_after, g.new_false, g.most_higher, g.minimum_before, g.minimum_after);
    total.fits += g.fits;
    total.same += g.same;
    total.higher += g.higher;
    total.false_before += g.false_before;
    total.false_after += g.false_after;
    total.new_false += g.new_false;
    total.minimum_before += g.minimum_before;
    total.minimum_after += g.minimum_after;
    total.most_higher = std::max(total.most_higher, g.most_higher);
    for (const auto& [end, n] : g.ends) {
      total.ends[end].first += n.first;
      total.ends[end].second += n.second;
    }
  }
  std::printf("%-28s %6d %6d %6d %9d %9d %9d %10.2e %8d %8d\n", "all", total.fits, total.same, total.higher,
              total.false_before, total.false_after, total.new_false, total.most_higher, total.minimum_before,
              total.minimum_after);
  std::printf("\nends, before -> after\n");
  for (const std::string& name : order) {
    std::printf("%-28s", name.c_str());
    for (const auto& [end, n] : groups[name].ends) std::printf(" %s %d->%d", end.c_str(), n.first, n.second);
    std::printf("\n");
  }
  std::printf("%-28s", "all");
  for (const auto& [end, n] : total.ends) std::printf(" %s %d->%d", end.c_str(), n.first, n.second);
  std::printf("\n");
  std::printf("\n%d fits compared, %d the same to the bit; %d only before, %d only after; %d flagged\n", total.fits,
              total.same, missing, only_after, flagged);
  return flagged > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3]);
  if (argc >= 3 && std::strcmp(argv[1], "--replay") == 0) return replay(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "families") == 0) {
    std::vector<uint32_t> seeds;
    for (int i = 2; i < argc; ++i) seeds.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
    if (seeds.empty()) seeds.push_back(101);
    families(seeds);
    return 0;
  }
  std::fprintf(stderr, "usage: fit_end_table families [seed ...] | --replay <file> | compare <before> <after>\n");
  return 2;
}
