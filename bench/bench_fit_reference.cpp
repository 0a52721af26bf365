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
//       and six free parameters started off by factors 2 to 3;
//   BM_Families/drawn/<graph>/<scatter>/<lambda>  the fits of
//       tests/support/fit_drawn_families.h: 60 spectra of 512 to 1000 points
//       on CP or G/w, exact or with 0.2 % or 1 % scatter, each with a truth
//       and decades of its own, four to six of GLF ... Tau2 free and every
//       one started off by a factor from 0.6 to 3;
//   BM_Families/six512/<lambda>    the 512-point CP spectrum with 0.2 %
//       scatter and the six from GLF to Tau2 free, r and L held, from 0.6
//       and 1.6 times the truth;
//   BM_Families/short/<graph>/<kind>/<lambda>  the short fits of
//       fit_drawn_families.h, 512 in all: on CP and G/w, 20 to 80 points
//       over 2 to 4 decades, 0.5 to 3 % scatter, r and L free and every
//       free parameter started off by a factor from 0.3 to 3; kind two
//       (128 fits a graph: two relaxations, all eight free), one (64: one
//       relaxation, C2 = 0 and Tau2 held) and one-branch2 (64: one
//       relaxation, the second branch free too).
//   BM_Families/digits/<scatter>/<lambda>  the fits of
//       tests/support/fit_digit_families.h, 640 a family: noise-free data
//       and data of relative scatter 1e-10, 1e-8 and 1e-6 (six to ten
//       digits), both graphs, one relaxation (C2 = 0, C2 and Tau2 held) or
//       two, r and L free or 0 and held, 21 to 201 points over 2 to 6
//       decades, every free parameter started within 10 % or 50 % of the
//       values the data were made from (the truth).
//
// VELAMOR_FIT_SEED=<n> (101 by default) draws the noise of the families of
// fit_families.h afresh, and every part of the drawn fits, six512 and the
// short fits (truth, points, decades, scatter, start): problems none of
// the engine's choices were made on. bench/fit_seeds.sh runs the families over several seeds and
// prints one table of family x seed x lambda.
//
// The judges are lmder asked from the engine's end, started with step
// bound factor 0.1 so that it looks for the minimum nearest to that end,
// and held to ftol = xtol = the engine's own tolerance (the context's, 1e-9
// by default) or to 1e-14. A "Done." is false where a judge lowers
// chi-square from it by more than fit_judge::kAllowedSteps (1000) times the engine's
// tolerance (and the rounding of chi-square): more than a thousand steps that each
// gain what the tolerance calls no change. No threshold of the judges is a
// constant of the engine. Each family reports
//   false_done_tol  "Done." that the judge held to the engine's tolerance
//                   finds false
//   false_done_14   "Done." that the judge held to 1e-14 finds false
//   false_too_many  "Too many iterations." from which the judge lowers
//                   chi-square by less than 1e-8 of it, or by no more than
//                   the rounding: the fit had reached a minimum to the
//                   engine's tolerance
//   above           fits ending more than 5 % (and the rounding) above the
//                   chi-square of lmder from the same start, where lmder's
//                   end is a bounded minimum
//   many_at_minimum "Too many iterations." from which the judge (1e-14)
//                   lowers chi-square by less than 1e-6 of it, or by no
//                   more than the rounding
//   at_minimum_falling
//                   of those, the pass-limit ends whose last 32 passes
//                   (the same fit run to 32 passes fewer) lowered
//                   chi-square by more than 32 times the tolerance: the
//                   engine shows a gain still to be had where the judge
//                   stopped (the detail's last_fall, AT_MINIMUM_FALLING)
//   at_minimum_truth_lower
//                   of those, the ends above the minimum nearest the values
//                   the data were made from by more than the same window
//                   (the detail's truth, in units of the data's rounding):
//                   the gain the judge does not find from the end is there
//   reached         fits where lmder from the same start reached the
//                   data's rounding (chi-square within the floor) or the
//                   minimum nearest the truth (within 1e-6 of the judge's
//                   chi-square from the truth, and the floor)
//   short_of_lmder  of those, the fits the engine ends "Too many
//                   iterations." or more than twice above lmder's
//                   chi-square (and above the floor)
//   bounded         fits where it is: lmder (its usual tolerances) ended on
//                   a tolerance (info 1 to 4: not at its evaluation limit,
//                   nor stopped by an evaluation), at finite parameters and
//                   chi-square, and the judge asked from there moves no free
//                   parameter by more than a factor 2 nor through 0. Along
//                   a valley that runs off to infinity, chi-square still
//                   falls by less than lmder's tolerance a step, and held
//                   to 1e-14 lmder carries the running parameter on by
//                   factors (GLF on CP: 2 to 5, or through 0); from the
//                   ends of lmder's info 1 to 4 in these families it moves
//                   each parameter by less than 0.5 %, but for some
//                   twenty along GLF's flat valley on CP (by up to 1.8)
//   done, too_many, failed   how the engine's fits ended (the message)
//   end_<name>      the fits that ended so (FitState::end, by its name),
//                   and false_<judge>_<name> the false "Done." of each end
//   not_ok          fits the session would not call "OK." (not "Done.", or
//                   a parameter outside its range)
//   fixed_ok        of those, the fits that end "Done." after the
//                   parameters the session's advice names are fixed at
//                   their start values and the fit is made again (the
//                   advice followed twice at most)
//   time_ratio      the median of engine time / lmder time, both timed in
//                   this run on the same problem
//   passes, njev    the medians of the engine's passes and of lmder's
//                   Jacobian evaluations; passes_ratio, the median of
//                   passes / njev fit by fit
// chi-square is the judge's, of the model written again from the circuit
// (tests/support/admittance_formula.h), at the engine's ends as at lmder's.
// The floor of the judges is fit_judge::kFloorMultiple (1000) times the
// machine precision squared of the weighted sum of the squared data, the
// same for every end, exact included; the rounding of chi-square at an end
// is the floor and 2 k eps sqrt(S chi), S that sum, k
// fit_judge::kResidualRounding (4): what residuals that each carry k
// machine precisions of their value can change in chi-square
// (tests/support/fit_end_judge.h). The verdicts on a drop from an end and on an end
// above lmder's count only beyond it. BM_Families/noise_free/<graph>
// (tests/support/fit_noise_free.h) are noise-free spectra in full
// precision, all eight free from near their values; params_off counts
// their "Done." whose parameters differ from lmder's from the same start
// by more than kRecoveredShare.
//
// VELAMOR_FIT_DETAIL=1 prints one line per fit: the engine's status, the
// end's name, passes and chi-square; lmder's info, njev, chi-square, how far the judge
// moves its end (moved) and whether it is bounded; where the judge from the
// engine's end stops (from_end), the share of chi-square it gains there
// (drop; drop_tol for the judge held to the engine's tolerance) and the
// verdicts FALSE_DONE_TOL, FALSE_DONE_14, FALSE_TOO_MANY and ABOVE; the time
// ratio; models, the share by which chi-square at the engine's end by the
// library's model differs from the judge's (the rounding of the two
// models); the session's word and advice; the parameters of both ends.
// VELAMOR_FIT_ONLY=<name> picks one fit by the name the line starts with
// (model/cp/noise1/pair0, last_set/17, drawn/gw/scatter1/700/branches/2,
// short/gw/one-branch2/17).
// VELAMOR_FIT_TABLE=<file> appends one row per family and lambda to the
// file (bench/fit_seeds.sh reads them), the count of each end by name, of
// the false "Done." of each end, of the "Too many iterations." at a minimum
// and of the fits short of lmder by their ends last.
//
// Measured before the trust region, on the 8-core development machine
// (Release, shared with other builds), seeds 101, 11, 501 and 901, lambda
// 10 / 0.001, summed over the seeds:
//   drawn families and six512 (1472 fits): false_done 0 / 0,
//     false_too_many 0 / 0, above 4 / 4, too_many 2 / 2, failed 0 / 0;
//     time_ratio 0.32 to 0.46 / 0.27 to 0.39 per family, the medians of
//     passes and njev 5 to 8.5. Every fit above ends "Done." at the
//     minimum of a mirrored branch (a Tau or CHF through 0 and negative,
//     or the two branches swapped with one Tau negative), which the
//     spectrum sees only through r, 9 to 1e21 times lmder's chi-square,
//     where lmder from the same start stays on the side of the truth. The
//     too_many are GLF running off on CP, where lmder stops at its
//     evaluation limit too.
//   model, single, no_leads, model_case, last_set, far512 (1736 fits):
//     false_done 0 / 3, false_too_many 5 / 9 (all in single), above 11 /
//     14, too_many 219 / 224; time_ratio 0.43 to 0.73 on model, single
//     and no_leads, 0.29 to 0.36 on model_case, 0.37 to 0.47 on last_set,
//     0.06 to 0.08 on far512.
// With the trust region (bounded steps, the step along a curved valley
// inside the bound), same machine, seeds and sums:
//   drawn families and six512: false_done 0 / 0, false_too_many 0 / 0,
//     above 5 / 0 (each an exact fit from lambda 10 that ends "Done." at
//     the minimum of a mirrored branch, as before), too_many 0 / 1;
//     time_ratio 0.57 to 0.83 / 0.46 to 0.63 per family.
//   model, single, no_leads, model_case, last_set, far512: false_done 0 /
//     0, false_too_many 3 / 5 (all in single), above 8 / 13, too_many 218
//     / 205 (valleys still moving at the pass limit); time_ratio 0.32 to
//     1.00 / 0.34 to 1.03 on model, single and no_leads.
// With the ends beyond the bound (a stalled bound, or the reduction test on
// a step the bound held back, looked at along the Gauss-Newton direction
// and from a bound started afresh before they count as a minimum), on
// seeds 97, 1234 and 60001, drawn after every choice was made, lambda 10 /
// 0.001, summed over the seeds, before -> after:
//   drawn families and six512 (1104 fits per lambda): unchanged, false_done
//     0 / 0, false_too_many 0 / 0, above 6 / 1; time_ratio 0.53 to 0.82 /
//     0.45 to 0.61 -> 0.56 to 0.82 / 0.45 to 0.62.
//   model, single, no_leads, model_case, last_set, far512 (1302): false_done
//     3 / 4 -> 3 / 3, false_too_many 4 / 5 -> 4 / 5, above 8 / 11, too_many
//     141 / 137 -> 149 / 145; time_ratio 0.14 to 1.13 / 0.13 to 1.09 -> 0.15
//     to 1.12 / 0.13 to 1.07.
//   short (1536): false_done 2 / 0 -> 2 / 1, false_too_many 3 / 3 -> 1 / 3,
//     above 28 / 28 -> 27 / 27, too_many 647 / 657 -> 666 / 679; time_ratio
//     0.50 to 1.07 / 0.50 to 1.06 -> 0.50 to 1.18 / 0.52 to 1.14.
//   Of the nine false_done left, five are fits converged to the engine's
//   tolerance: lmder held to 1e-9 and started at their end stops after one
//   Jacobian, having gained at most 2.3e-10 of chi-square, and the judge,
//   held to 1e-14, gains 1.4 to 57 % by some 700 Jacobians of short steps
//   along a valley without a bottom. The other four (single/gw/noise3,
//   seed 60001, two starts, both lambdas) end on the reduction test of a
//   bounded step while the Gauss-Newton step predicts 1.3e-4 of
//   chi-square, below the share at which the engine looks further; lmder
//   from the same start ends there too, and from there, with its first
//   bound of a tenth of the parameters, leaves along a valley (a parameter
//   moved by 1e4 times) and gains 3.7 %. Looking at every such end, down
//   to the tolerance, took no_leads to 1.16 to 1.55 times lmder's time in
//   a trial on other seeds.
// The figures above count a "Done." false only above 1 % of chi-square
// left. With the two judges and the ends by name (seeds 7919, 27183 and
// 314159, both lambdas summed, 5280 fits of the drawn families, six512 and
// the short fits; the engine's fits the same to the bit as before):
//   ends: small_reduction 1463, pass_limit 1339, no_gain_since_fresh_bound
//     841, exact 699, suspect_share 460, small_step 267, escape_share 154,
//     gradient 57. The drawn families and six512 end on the tolerance tests
//     but for 39 suspect_share and 3 no_gain_since_fresh_bound.
//   false "Done." by the judge held to the engine's tolerance: 4, all
//     suspect_share (short/cp/one-branch2 3, short/gw/one-branch2 1); by
//     the judge held to 1e-14: 29 (no_gain_since_fresh_bound 13,
//     suspect_share 15, escape_share 1), all in the short fits: valleys
//     along which lmder held to 1e-14 goes on by short steps.
//   false "Too many iterations.": 9 (short/cp 8, short/gw 1), as before.
//   time_ratio per family and seed unchanged (0.44 to 1.06 before, 0.46 to
//   1.06 after; above 1.0 only on short/gw and short/cp/one, as before).
// The families of six to ten digits, with the judges on the model written
// again, their rounding of chi-square and lmder timed on the library's
// model, on seeds 2718 and 16661 (drawn after every choice of the judges
// was made; none was made on them), both lambdas summed, 2560 fits a
// family; by the engine of this revision:
//   noise_free: ends small_step 1382, gain_in_rounding 485, exact 464,
//     pass_limit 206, no_gain_since_fresh_bound 23; many_at_minimum 174
//     (all gain_in_rounding); short_of_lmder 74 (2.9 %; gain_in_rounding
//     72); false "Done." 0 / 0; time_ratio 0.66 to 0.93.
//   scatter1e-10: small_step 1740, gain_in_rounding 544, pass_limit 137,
//     suspect_share 85, escape_share 39, no_gain_since_fresh_bound 12,
//     small_reduction 3; many_at_minimum 253 (gain_in_rounding); short 150
//     (5.9 %); false "Done." 112 / 112 (suspect_share 73, escape_share
//     39); time_ratio 0.64 to 0.89.
//   scatter1e-8: small_step 1654, suspect_share 466, gain_in_rounding 297,
//     pass_limit 97, no_gain_since_fresh_bound 24, escape_share 10,
//     gradient 6, small_reduction 6; many_at_minimum 247 (gain_in_rounding
//     242); short 143 (5.6 %); false "Done." 243 / 243 (suspect_share 237,
//     escape_share 6); time_ratio 0.65 to 0.90.
//   scatter1e-6: small_step 1332, suspect_share 449, gain_in_rounding 317,
//     gradient 240, pass_limit 161, escape_share 29, small_reduction 22,
//     no_gain_since_fresh_bound 10; many_at_minimum 331 (gain_in_rounding
//     315 of its 317); short 268 (10.5 %; gain_in_rounding 191, pass_limit
//     74); false "Done." 3 / 11; time_ratio 0.65 to 0.91.
//   The fits short of lmder have r and L free (seed 4243, scatter1e-6,
//   lambda 10: all 67).
// With the rounding of chi-square measured before any bounded end is
// taken (the trials steered by the estimate; every no-gain and share-gate
// end where the estimate exceeds the tolerance looked at again from a
// fresh bound on the measured rounding; a Gauss-Newton promise of at most
// large_share that the pass's trials refuted is none), on seeds 4242 and
// 13579 (drawn after every choice was made), both lambdas summed, 2560
// fits a family, the revision before -> this one:
//   noise_free: gain_in_rounding 504 -> 177, exact 450 -> 588, pass_limit
//     165 -> 268; many_at_minimum 194 -> 190 (gain_in_rounding 151: steps
//     that predict nearly all of chi-square, which no trial realises;
//     pass_limit 39); short 2.7 % -> 1.1 %; false "Done." 0 -> 0; time_ratio
//     0.74 to 0.76 -> 0.78 to 0.82.
//   scatter1e-10: gain_in_rounding 548 -> 1, escape_share 33 -> 336;
//     many_at_minimum 271 -> 44 (pass_limit 43); short 6.1 % -> 1.1 %;
//     false "Done." 97 -> 0; time_ratio 0.77 to 0.79 -> 0.80 to 0.81.
//   scatter1e-8: gain_in_rounding 300 -> 0, suspect_share 459 -> 317;
//     many_at_minimum 263 -> 115 (all pass_limit); short 5.6 % -> 2.7 %;
//     false "Done." 221 -> 0; time_ratio 0.75 to 0.77 -> 0.76 to 0.78.
//   scatter1e-6: gain_in_rounding 301 -> 0, no_gain_since_fresh_bound 17
//     -> 142; many_at_minimum 308 -> 97 (all pass_limit); short 9.3 % ->
//     5.2 % (pass_limit 122 of 132); false "Done." 4 -> 0; time_ratio 0.79
//     to 0.82 -> 0.80 to 0.83.
//   The pass_limit ends left at a minimum are fits still creeping along
//   their valleys when the limit stops them: on these seeds 293 of the 294
//   fell more over their last 32 passes than the judge gains from their
//   end (every one by more than 32 times the tolerance; median fall 1.6e-2,
//   1.3e-3, 2.4e-5 and 7.1e-7 of chi-square, against the judge's median
//   5.2e-5, 2.4e-6, 5.7e-8 and 2.2e-8). The judge stops there in the
//   valley the engine is still descending: on its step tolerance (info 2)
//   after a median 4 Jacobians in 92 of the 100 such fits of scatter1e-8
//   and 1e-6 on seed 4242, at its evaluation limit in the other 8.
// Once the rounding is measured, a fall since the fresh bound of more than
// the tolerance a pass no longer ends a fit at the escape gate, and a
// Gauss-Newton step the pass tried and found within the rounding promises
// no hidden gain. On seeds 926009 and 622811 (drawn after both were made),
// both lambdas summed, 2560 fits a family, the revision before -> this one:
//   noise_free: escape_share 23 -> 4, no_gain_beyond_rounding 5 -> 17;
//     many_at_minimum 230 -> 230 (pass_limit 47, all still falling;
//     gain_in_rounding 183, of which 154 lie above the minimum nearest the
//     values the data were made from and 29 within the judge's floor);
//     short 1.8 % -> 1.8 %; false "Done." 0 -> 0.
//   scatter1e-10: escape_share 313 -> 2, no_gain_beyond_rounding 41 ->
//     316, pass_limit 258 -> 262; many_at_minimum 69 -> 74 (72 still
//     falling, 2 gain_in_rounding); short 1.5 % -> 1.5 %; false 0 -> 0.
//   scatter1e-8: escape_share 204 -> 3, no_gain_beyond_rounding 37 -> 212,
//     pass_limit 196 -> 211; many_at_minimum 83 -> 98 (all still falling);
//     short 3.3 % -> 3.4 %; false 0 -> 0.
//   scatter1e-6: escape_share 160 -> 20, no_gain_since_fresh_bound 156 ->
//     288, pass_limit 243 -> 251; many_at_minimum 90 -> 98 (97 still
//     falling); short 5.6 % -> 5.8 %; false 0 -> 0.
//   The short fits other than pass-limit ends are 1.3, 0.8, 0.8 and 0.5 %
//   of each family; the time against lmder is 0.64 to 0.93 (0.66 to 0.95
//   before), each run beside the others.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "fitting/fit_advice.h"
#include "family_guess.h"
#include "fitting/fit_session.h"
#include "support/minpack_reference.h"
#include "support/fit_digit_families.h"
#include "support/fit_drawn_families.h"
#include "support/fit_end_judge.h"
#include "support/fit_families.h"
#include "support/fit_noise_free.h"
#include "support/fit_problems.h"

namespace {

using velamor::fitting::CheckFitResult;

constexpr int kPassLimit = 256;
// The judges' floor, the rounding of chi-square, the allowed steps of a
// "Done." and the share of a "Too many iterations." at a minimum are those
// of tests/support/fit_end_judge.h (fit_judge::), which the table of fit
// ends shares.
// A fit is above lmder's bounded minimum where its chi-square exceeds it by
// more than this factor (5 %: far beyond lmder's own tolerance, and no
// share of the engine's).
constexpr double kAboveFactor = 1.05;
// A "Done." of the noise-free family is off where a free parameter differs
// from lmder's end from the same start by more than this share of it.
constexpr double kRecoveredShare = 1e-6;
constexpr int kTimingWindows = 3;
constexpr uint32_t kDefaultSeed = 101;
// lmder asked from a point to judge it: held to 1e-14, from short steps.
constexpr double kJudgeTolerance = 1e-14;
constexpr double kJudgeFactor = 0.1;
// A "Too many iterations." is false where lmder from its end lowers
// chi-square by less than this share of it (or the floor): the end is a
// minimum to the engine's tolerance.
constexpr double kMinimumShare = 1e-8;
// The passes over which a pass-limit end at a judged minimum is asked
// whether the engine was still lowering chi-square (by running the same fit
// to that many passes fewer).
constexpr int kLastPasses = 32;
// lmder's end is a bounded minimum where, held to 1e-14 from there, lmder
// moves no free parameter by more than this factor.
constexpr double kRunOffFactor = 2.0;
// lmder from the start reaches the minimum of the values the data were
// made from where its chi-square lies within this share of the judge's
// from those values (or within the floor of it): far above lmder's own
// tolerance, far below any other minimum's distance.
constexpr double kReachShare = 1e-6;
// A fit stops short of lmder where it ends more than this factor above
// lmder's chi-square (and above the floor) after lmder reached that minimum.
constexpr double kShortFactor = 2.0;

enum class End { kDone, kTooMany, kFailed };

struct Case {
  std::string name;
  int code;
  std::vector<double> f, y, w;
  double start[8];
  int32_t free_flags[8];
  bool noise_free = false;  // judged also by the parameters lmder recovers
  bool has_truth = false;   // the values the data were made from are known
  double truth[8] = {};
};

// VELAMOR_FIT_SEED=<n>: the seed of the families' draws, 101 by default.
uint32_t run_seed() {
  const char* seed = std::getenv("VELAMOR_FIT_SEED");
  return seed != nullptr && *seed != '\0' ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : kDefaultSeed;
}

bool is_noise_free(const std::string& name) { return name.rfind("noise_free/", 0) == 0; }

Case case_of(const fit_families::Problem& p) {
  Case c{p.name, p.code, p.f, p.y(), p.w, {}, {}, is_noise_free(p.name)};
  std::memcpy(c.start, p.start, sizeof c.start);
  if (p.from_guess) family_guess(p, c.start);
  std::memcpy(c.free_flags, p.free_flags, sizeof c.free_flags);
  std::memcpy(c.truth, p.truth, sizeof c.truth);
  for (double t : p.truth) c.has_truth = c.has_truth || t != 0.0;
  return c;
}

// Whether a fit of this name belongs to the family and is wanted:
// VELAMOR_FIT_ONLY=<name> picks one fit.
bool wanted(const std::string& name, const std::string& family) {
  const char* only = std::getenv("VELAMOR_FIT_ONLY");
  if (only != nullptr && *only != '\0' && name != only) return false;
  return family == "all" || name.rfind(family + "/", 0) == 0 || name == family;
}

// The shared set of tests/support/fit_problems.h, or its 512-point CP
// spectrum with six free from far off.
std::vector<Case> set_cases(const std::string& family) {
  std::vector<fit_problems::Problem> set;
  if (family == "last_set") {
    set = fit_problems::all();
  } else {
    set.push_back(fit_problems::far512());
  }
  std::vector<Case> out;
  int i = 0;
  for (const auto& pr : set) {
    Case c{family + "/" + std::to_string(i++), pr.code, pr.f, pr.y, pr.w, {}, {}};
    if (!wanted(c.name, family)) continue;
    std::memcpy(c.start, pr.start, sizeof c.start);
    std::memcpy(c.free_flags, pr.free_flags, sizeof c.free_flags);
    out.push_back(std::move(c));
  }
  return out;
}

bool is_drawn(const std::string& family) {
  return family.rfind("drawn/", 0) == 0 || family == "six512" || family.rfind("short/", 0) == 0;
}

bool is_digits(const std::string& family) { return family.rfind("digits/", 0) == 0; }

std::vector<Case> family_cases(const std::string& family) {
  if (family == "last_set" || family == "far512") return set_cases(family);
  const uint32_t seed = run_seed();
  const std::vector<fit_families::Problem> problems = is_digits(family)       ? fit_digits::all(seed)
                                                      : is_noise_free(family) ? fit_noise_free::all(seed)
                                                      : is_drawn(family)    ? fit_drawn::all(seed)
                                                                            : fit_families::all(seed);
  std::vector<Case> out;
  for (const fit_families::Problem& p : problems)
    if (wanted(p.name, family)) out.push_back(case_of(p));
  return out;
}

// chi-square by the judge's model (the admittance written again), for the
// engine's ends as for lmder's.
double chi_square(const Case& c, const double* p) {
  return minpack_reference::chi_square(c.code, c.f.data(), c.y.data(), c.w.data(), static_cast<int>(c.f.size()), p);
}

// The weighted sum of the squared data times the machine precision
// squared: the unit of the data's own rounding of chi-square.
double rounding_unit(const Case& c) {
  return fit_judge::rounding_unit(c.y.data(), c.w.data(), static_cast<int>(c.f.size()));
}

struct EngineRun {
  End end = End::kFailed;
  FitEnd named = ML_FIT_NOT_ENDED;  // how it ended, by the state's name
  double tolerance = 0.0;           // the engine's effective tolerance
  double p[8];
  double chisq = 0.0;
  double seconds = 0.0;
  int passes = 0;
};

// The engine's fit from the start; timed, it is repeated until a
// millisecond has passed, three times over, and the least time per fit of
// the three is kept, so that a moment of load on the machine does not count.
EngineRun run_engine(const Case& c, const double* start, const int32_t* free_flags, double start_lambda,
                     bool timed = true, int pass_limit = kPassLimit) {
  EngineRun r;
  MathContext ctx;
  ml_init(&ctx);
  FitState state;
  double err[8];
  const int n = static_cast<int>(c.f.size());
  r.seconds = HUGE_VAL;
  for (int window = 0; window < (timed ? kTimingWindows : 1); ++window) {
    int rounds = 0;
    const auto t0 = std::chrono::steady_clock::now();
    double elapsed = 0.0;
    do {
      std::memcpy(r.p, start, sizeof r.p);
      int iterations = pass_limit;
      double lambda = start_lambda;
      ctx.status = 0;
      ml_fit_levmarq_state(&state, c.code, c.f.data(), c.y.data(), c.w.data(), n, r.p, err, free_flags, 8,
                           nullptr, &iterations, &lambda, &ctx);
      ++rounds;
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } while (timed && elapsed < 1e-3);
    r.seconds = std::min(r.seconds, elapsed / rounds);
  }
  r.passes = state.passes;
  r.named = state.end;
  r.tolerance = state.tolerance;
  // The status the fit shows, from its end.
  if (ml_fit_end_done(state.end)) r.end = End::kDone;
  else if (ml_fit_end_kind(state.end) == ML_FIT_KIND_PASS_LIMIT) r.end = End::kTooMany;
  else r.end = End::kFailed;
  r.chisq = chi_square(c, r.p);
  return r;
}

// lmder with its usual tolerances from the parameters p, which receive its
// end (by the judges' model); timed as the engine is, on the library's
// model, so that both pay the same for an evaluation and the ratio is one
// of the minimisers.
minpack_reference::Result run_minpack(const Case& c, double* p, const int32_t* free_flags) {
  const int n = static_cast<int>(c.f.size());
  double q[8];
  double best = HUGE_VAL;
  for (int window = 0; window < kTimingWindows; ++window) {
    int rounds = 0;
    double elapsed = 0.0;
    do {
      std::memcpy(q, p, sizeof q);
      elapsed += minpack_reference::lmder_fit(c.code, c.f.data(), c.y.data(), c.w.data(), n, q, free_flags,
                                              1.49012e-8, 100.0, minpack_reference::ModelSource::kLibrary)
                     .seconds;
      ++rounds;
    } while (elapsed < 1e-3);
    best = std::min(best, elapsed / rounds);
  }
  minpack_reference::Result r = minpack_reference::lmder_fit(c.code, c.f.data(), c.y.data(), c.w.data(), n, p, free_flags);
  r.seconds = best;
  return r;
}

// lmder held to the judge's tolerance (1e-14 unless given) from the
// parameters p, from short first steps; `end` (when given) receives where
// it ends.
minpack_reference::Result judge_from(const Case& c, const double* p, double* end = nullptr,
                                     double tolerance = kJudgeTolerance) {
  double r[8];
  std::memcpy(r, p, sizeof r);
  const minpack_reference::Result m = minpack_reference::lmder_fit(
      c.code, c.f.data(), c.y.data(), c.w.data(), static_cast<int>(c.f.size()), r, c.free_flags, tolerance,
      kJudgeFactor);
  if (end != nullptr) std::memcpy(end, r, sizeof r);
  return m;
}

// lmder from the same start as the engine, and whether its end is a
// bounded minimum.
struct Reference {
  minpack_reference::Result fit;
  double p[8];
  double moved = 1.0;  // the largest factor by which the judge's lmder moves a free parameter from there
  bool bounded = false;
  // lmder from the start reached the data's rounding, or the minimum
  // nearest the values the data were made from (truth_chisq, the judge's
  // chi-square from there; 0 where they are not known).
  bool reached = false;
  double truth_chisq = 0.0;
};

// The largest factor between the two values of a free parameter; infinite
// where one of them is 0 or the sign changes.
double moved_factor(const Case& c, const double* a, const double* b) {
  double most = 1.0;
  for (int k = 0; k < 8; ++k) {
    if (!c.free_flags[k] || a[k] == b[k]) continue;
    if (!(a[k] * b[k] > 0.0)) return HUGE_VAL;
    most = std::max(most, std::max(a[k] / b[k], b[k] / a[k]));
  }
  return most;
}

Reference reference_fit(const Case& c, double floor) {
  Reference ref;
  std::memcpy(ref.p, c.start, sizeof ref.p);
  ref.fit = run_minpack(c, ref.p, c.free_flags);
  if (c.has_truth) ref.truth_chisq = judge_from(c, c.truth).chisq;
  ref.reached = ref.fit.chisq <= floor ||
                (c.has_truth && ref.fit.chisq <= ref.truth_chisq * (1.0 + kReachShare) + floor);
  bool finite = std::isfinite(ref.fit.chisq);
  for (int k = 0; k < 8; ++k) finite = finite && std::isfinite(ref.p[k]);
  if (!finite) return ref;
  double further[8];
  judge_from(c, ref.p, further);
  ref.moved = moved_factor(c, ref.p, further);
  ref.bounded = ref.fit.info >= 1 && ref.fit.info <= 4 && ref.moved <= kRunOffFactor;
  return ref;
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

// The shown status judged by lmder from the engine's end, and the engine's
// end against lmder's from the same start.
struct Verdict {
  double end_chisq = 0.0;      // chi-square where the judge's lmder (1e-14) from the engine's end stops
  double end_chisq_tol = 0.0;  // and where the judge held to the engine's tolerance stops
  bool false_done_tol = false, false_done = false, false_too_many = false, above = false;
  bool at_minimum = false;  // "Too many iterations." at a minimum (fit_judge::at_minimum)
  // Of those, a pass-limit end whose last kLastPasses passes lowered
  // chi-square by more than the tolerance a pass: the engine itself shows a
  // gain beyond the tolerance still to be had, where the judge stopped.
  bool still_falling = false;
  double last_fall = 0.0;      // that fall, as a share of chi-square
  // Of those, an end above the minimum nearest the values the data were
  // made from by more than the at-minimum window: a gain the judge from the
  // end does not find is known to be there.
  bool truth_lower = false;
  bool short_of = false;    // lmder from the start reached the minimum, the engine did not
  bool params_off = false;     // noise-free: a "Done." whose parameters are not lmder's from the same start
};

// The largest share by which a free parameter of a differs from b's.
double largest_share(const Case& c, const double* a, const double* b) {
  double most = 0.0;
  for (int k = 0; k < 8; ++k)
    if (c.free_flags[k] && a[k] != b[k]) most = std::max(most, std::fabs(a[k] - b[k]) / std::fabs(b[k]));
  return most;
}

Verdict judge(const Case& c, double start_lambda, const EngineRun& e, const Reference& ref, double floor) {
  const double unit = rounding_unit(c);
  const double rounding = fit_judge::rounding_of(e.chisq, unit);
  Verdict v;
  v.end_chisq = judge_from(c, e.p).chisq;
  const double drop = e.chisq - v.end_chisq;
  if (e.end == End::kDone) {
    v.end_chisq_tol = judge_from(c, e.p, nullptr, e.tolerance).chisq;
    v.false_done_tol = fit_judge::false_done(e.chisq, v.end_chisq_tol, e.tolerance, unit);
    v.false_done = fit_judge::false_done(e.chisq, v.end_chisq, e.tolerance, unit);
  }
  if (e.end == End::kTooMany) {
    v.false_too_many = drop < kMinimumShare * e.chisq || drop <= rounding;
    v.at_minimum = fit_judge::at_minimum(e.chisq, v.end_chisq, unit);
    if (v.at_minimum && e.named == ML_FIT_PASS_LIMIT && e.passes > kLastPasses) {
      const EngineRun earlier = run_engine(c, c.start, c.free_flags, start_lambda, false, e.passes - kLastPasses);
      v.last_fall = (earlier.chisq - e.chisq) / e.chisq;
      v.still_falling = v.last_fall > kLastPasses * e.tolerance;
    }
    v.truth_lower = v.at_minimum && c.has_truth && !fit_judge::at_minimum(e.chisq, ref.truth_chisq, unit);
  }
  v.short_of = ref.reached && (e.end == End::kTooMany ||
                               (e.chisq > kShortFactor * ref.fit.chisq && e.chisq > floor));
  v.above = ref.bounded && e.chisq > kAboveFactor * ref.fit.chisq && e.chisq - ref.fit.chisq > rounding;
  v.params_off = c.noise_free && e.end == End::kDone && ref.fit.converged() &&
                 !(largest_share(c, e.p, ref.p) <= kRecoveredShare);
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
    last = run_engine(c, c.start, free_flags, start_lambda, false);
    if (last.end == End::kDone) return true;
  }
  return false;
}

struct Tally {
  int fits = 0, done = 0, too_many = 0, failed = 0, false_done_tol = 0, false_done = 0, false_too_many = 0,
      above = 0, bounded = 0, params_off = 0, at_minimum = 0, still_falling = 0, truth_lower = 0, short_of = 0, reached = 0;
  std::map<std::string, int> ends, false_tol_ends, false_ends;  // by the end's name
  std::map<std::string, int> at_minimum_ends, short_ends;           // by the end's name
  int not_ok = 0, fixed_ok = 0;
  std::vector<double> time_ratios, passes, njev, passes_ratios;
};

void count(const EngineRun& e, const Reference& ref, const Verdict& v, Tally* t) {
  ++t->fits;
  t->done += e.end == End::kDone;
  t->too_many += e.end == End::kTooMany;
  t->failed += e.end == End::kFailed;
  t->false_done_tol += v.false_done_tol;
  t->false_done += v.false_done;
  const std::string name = ml_fit_end_name(e.named);
  ++t->ends[name];
  if (v.false_done_tol) ++t->false_tol_ends[name];
  if (v.false_done) ++t->false_ends[name];
  t->false_too_many += v.false_too_many;
  t->above += v.above;
  t->params_off += v.params_off;
  t->bounded += ref.bounded;
  t->at_minimum += v.at_minimum;
  t->still_falling += v.still_falling;
  t->truth_lower += v.truth_lower;
  t->short_of += v.short_of;
  if (v.at_minimum) ++t->at_minimum_ends[name];
  if (v.short_of) ++t->short_ends[name];
  t->reached += ref.reached;
  t->time_ratios.push_back(e.seconds / ref.fit.seconds);
  t->passes.push_back(e.passes);
  t->njev.push_back(ref.fit.njev);
  t->passes_ratios.push_back(ref.fit.njev > 0 ? double(e.passes) / ref.fit.njev : HUGE_VAL);
}

// chi-square by the library's model: beside the judge's, the difference
// shows the rounding the two models' values carry at p.
double library_chi_square(const Case& c, const double* p0) {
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

// One line per fit: the engine's end, lmder's from the same start, the
// judge's lmder from the engine's end and the verdicts.
void print_detail(const Case& c, double start_lambda, const EngineRun& e, const Reference& ref, const Verdict& v,
                  double floor, bool ok, const std::string& said) {
  static const char* const kWords[] = {"done", "too_many", "failed"};
  std::printf("%-40s l=%-5g %-8s %-26s passes=%3d chi=%.3e | lmder info=%d njev=%3d chi=%.3e moved=%.3g %s"
              " | from_end=%.3e drop=%+.1e drop_tol=%+.1e last_fall=%.1e floor=%.1e%s%s%s%s%s%s%s%s | units=%.3g/%.3g/%.3g truth=%.3g off=%.1e"
              " models=%+.1e | ratio=%.2f | %s smallest=%.1e"
              " advice=%s | p=",
              c.name.c_str(), start_lambda, kWords[static_cast<int>(e.end)], ml_fit_end_name(e.named), e.passes,
              e.chisq, ref.fit.info, ref.fit.njev, ref.fit.chisq, ref.moved, ref.bounded ? "bounded" : "unbounded",
              v.end_chisq, (e.chisq - v.end_chisq) / e.chisq,
              e.end == End::kDone ? (e.chisq - v.end_chisq_tol) / e.chisq : 0.0, v.last_fall, floor,
              v.false_done_tol ? " FALSE_DONE_TOL" : "", v.false_done ? " FALSE_DONE_14" : "",
              v.false_too_many ? " FALSE_TOO_MANY" : "", v.above ? " ABOVE" : "", v.params_off ? " PARAMS_OFF" : "",
              v.at_minimum ? (v.still_falling ? " AT_MINIMUM_FALLING" : v.truth_lower ? " AT_MINIMUM_TRUTH_LOWER" : " AT_MINIMUM") : "", v.short_of ? " SHORT" : "", ref.reached ? " reached" : "",
              e.chisq / rounding_unit(c), ref.fit.chisq / rounding_unit(c), v.end_chisq / rounding_unit(c),
              ref.truth_chisq / rounding_unit(c),
              largest_share(c, e.p, ref.p), (library_chi_square(c, e.p) - e.chisq) / e.chisq,
              e.seconds / ref.fit.seconds,
              ok ? "OK" : "not_ok", advice_of(c, e, c.free_flags).smallest, said.c_str());
  for (double p : e.p) std::printf("%.4g ", p);
  std::printf("lmder_p=");
  for (double p : ref.p) std::printf("%.4g ", p);
  std::printf("\n");
}

void measure(const Case& c, double start_lambda, Tally* t, bool detail) {
  const EngineRun e = run_engine(c, c.start, c.free_flags, start_lambda);
  const double floor = fit_judge::floor_of(rounding_unit(c));
  const Reference ref = reference_fit(c, floor);
  const Verdict v = judge(c, start_lambda, e, ref, floor);
  count(e, ref, v, t);
  const bool ok = session_ok(c, e, c.free_flags);
  std::string said;
  if (!ok) {
    ++t->not_ok;
    const bool fixed = advice_followed(c, e, start_lambda, &said);
    t->fixed_ok += fixed;
    if (fixed) said += "ok";
  }
  if (detail) print_detail(c, start_lambda, e, ref, v, floor, ok, said);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// VELAMOR_FIT_TABLE=<file>: one row per family and lambda appended to the
// file, in the columns bench/fit_seeds.sh heads.
void table_row(const std::string& family, double start_lambda, const Tally& t) {
  const char* path = std::getenv("VELAMOR_FIT_TABLE");
  if (path == nullptr || *path == '\0') return;
  FILE* out = std::fopen(path, "a");
  if (out == nullptr) return;
  std::fprintf(out, "%-22s %5u %6g %5d %5d %5d %5d %5d %5d %5d %5d %5d %6d %5d %5d %6.2f %6.1f %6.1f %6.2f",
               family.c_str(), run_seed(), start_lambda, t.fits, t.done, t.too_many, t.failed, t.false_done_tol,
               t.false_done, t.false_too_many, t.above, t.bounded, t.at_minimum, t.short_of, t.reached,
               median(t.time_ratios), median(t.passes), median(t.njev), median(t.passes_ratios));
  for (const auto& [name, n] : t.ends) std::fprintf(out, " end:%s=%d", name.c_str(), n);
  for (const auto& [name, n] : t.false_tol_ends) std::fprintf(out, " false_tol:%s=%d", name.c_str(), n);
  for (const auto& [name, n] : t.false_ends) std::fprintf(out, " false_14:%s=%d", name.c_str(), n);
  for (const auto& [name, n] : t.at_minimum_ends) std::fprintf(out, " at_min:%s=%d", name.c_str(), n);
  for (const auto& [name, n] : t.short_ends) std::fprintf(out, " short:%s=%d", name.c_str(), n);
  std::fprintf(out, " params_off=%d at_min_still_falling=%d at_min_truth_lower=%d", t.params_off, t.still_falling,
               t.truth_lower);
  std::fprintf(out, "\n");
  std::fclose(out);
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
  state.counters["done"] = t.done;
  state.counters["too_many"] = t.too_many;
  state.counters["failed"] = t.failed;
  state.counters["false_done_tol"] = t.false_done_tol;
  state.counters["false_done_14"] = t.false_done;
  state.counters["false_too_many"] = t.false_too_many;
  state.counters["above"] = t.above;
  state.counters["bounded"] = t.bounded;
  state.counters["params_off"] = t.params_off;
  state.counters["many_at_minimum"] = t.at_minimum;
  state.counters["at_minimum_falling"] = t.still_falling;
  state.counters["at_minimum_truth_lower"] = t.truth_lower;
  state.counters["short_of_lmder"] = t.short_of;
  state.counters["reached"] = t.reached;
  state.counters["not_ok"] = t.not_ok;
  state.counters["fixed_ok"] = t.fixed_ok;
  state.counters["time_ratio"] = median(t.time_ratios);
  state.counters["passes"] = median(t.passes);
  state.counters["njev"] = median(t.njev);
  state.counters["passes_ratio"] = median(t.passes_ratios);
  table_row(family, start_lambda, t);
}

std::vector<std::string> families() {
  std::vector<std::string> names = {"model_case", "model", "single", "no_leads", "all", "last_set", "far512"};
  for (const std::string& name : fit_drawn::family_names()) names.push_back(name);
  for (const std::string& name : fit_noise_free::family_names()) names.push_back(name);
  for (const std::string& name : fit_digits::family_names()) names.push_back(name);
  return names;
}

const bool kRegistered = [] {
  for (const std::string& family : families())
    for (double lambda : {10.0, 0.001}) {
      const std::string name = "BM_Families/" + family + "/lambda:" + (lambda == 10.0 ? "10" : "0.001");
      benchmark::RegisterBenchmark(name.c_str(), [family, lambda](benchmark::State& s) {
        families_benchmark(s, family, lambda);
      })->Iterations(1)->Unit(benchmark::kMillisecond);
    }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
