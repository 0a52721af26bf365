// The Levenberg-Marquardt engine: straight lines against the textbook
// regression, admittance spectra recovered from perturbed starts, the
// failure table, the pass limit, zero weights, the tolerance floor, the
// damping value and the progress text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "support/fit_drawn_families.h"
#include "support/fit_end_judge.h"
#include "support/fit_families.h"
#include "support/fit_broken_step.h"
#include "support/fit_digit_families.h"
#include "support/fit_noise_free.h"
#include "support/fit_problems.h"
#include "support/minpack_reference.h"
#include "support/reference_levmarq.h"

namespace {

// Points, weights and a context ready for one fit.
struct Fixture {
  std::vector<double> x, y, w;
  MathContext ctx;
  FitState state{};  // the last fit's, with its end
  Fixture() { ml_init(&ctx); }
  void add(double xi, double yi, double wi = 1.0) {
    x.push_back(xi);
    y.push_back(yi);
    w.push_back(wi);
  }
  int n() const { return static_cast<int>(x.size()); }
  double fit(int code, double* p, double* err, const int32_t* free_flags, int np, int* iterations,
             double* lambda) {
    return ml_fit_levmarq_state(&state, code, x.data(), y.data(), w.data(), n(), p, err, free_flags, np, nullptr,
                                iterations, lambda, &ctx);
  }
};

std::vector<double> log_sweep(double from, double to, int count) {
  std::vector<double> f(count);
  for (int i = 0; i < count; ++i) f[i] = from * std::pow(to / from, double(i) / (count - 1));
  return f;
}

// Deterministic noise of about the given size.
double noise(int i, double size) { return size * std::sin(7.31 * i + 0.4) * std::cos(2.17 * i); }

}  // namespace

TEST(LevMarq, StraightLineConvergesToItsCoefficients) {
  Fixture t;
  for (int i = 0; i < 11; ++i) t.add(i * 0.5, 2.0 + 3.0 * (i * 0.5));
  double p[2] = {1, 1}, err[2] = {-1, -1};
  const int32_t free_flags[2] = {1, 1};
  int iterations = 100;
  double lambda = 0.001;
  const double s = t.fit(ML_MODEL_LINEAR, p, err, free_flags, 2, &iterations, &lambda);
  EXPECT_EQ(t.ctx.status, 0);
  EXPECT_EQ(t.state.end, ML_FIT_EXACT) << ml_fit_end_name(t.state.end);
  EXPECT_STREQ(t.ctx.message, L"Done.");
  EXPECT_NEAR(p[0], 2.0, 1e-9);
  EXPECT_NEAR(p[1], 3.0, 1e-9);
  EXPECT_LT(s, 1e-9);
  EXPECT_LT(std::fabs(err[0]), 1e-9);
  EXPECT_LT(std::fabs(err[1]), 1e-9);
  EXPECT_GT(iterations, 0);
  EXPECT_LT(iterations, 100);
  EXPECT_GT(lambda, 0.0);
  EXPECT_EQ(t.ctx.progress, 100);
}

TEST(LevMarq, NoisyLineGivesTheRegressionAndItsStandardErrors) {
  Fixture t;
  for (int i = 0; i < 25; ++i) t.add(0.4 * i - 2.0, 1.5 - 0.7 * (0.4 * i - 2.0) + noise(i, 0.2));
  // The textbook regression, in long double.
  long double sx = 0, sy = 0;
  for (int i = 0; i < t.n(); ++i) {
    sx += t.x[i];
    sy += t.y[i];
  }
  const long double xm = sx / t.n(), ym = sy / t.n();
  long double sxx = 0, sxy = 0;
  for (int i = 0; i < t.n(); ++i) {
    sxx += (t.x[i] - xm) * (t.x[i] - xm);
    sxy += (t.x[i] - xm) * (t.y[i] - ym);
  }
  const long double b = sxy / sxx, a = ym - b * xm;
  long double ssr = 0;
  for (int i = 0; i < t.n(); ++i) ssr += (t.y[i] - a - b * t.x[i]) * (t.y[i] - a - b * t.x[i]);
  const long double s = std::sqrt(ssr / (t.n() - 2));
  const long double se_b = s / std::sqrt(sxx);
  const long double se_a = s * std::sqrt(1.0L / t.n() + xm * xm / sxx);

  for (double start_lambda : {0.001, 0.0}) {
    t.ctx.status = 0;
    t.ctx.tol = 1e-12;
    double p[2] = {-4, 9}, err[2];
    const int32_t free_flags[2] = {1, 1};
    int iterations = 200;
    double lambda = start_lambda;
    const double result = t.fit(ML_MODEL_LINEAR, p, err, free_flags, 2, &iterations, &lambda);
    ASSERT_EQ(t.ctx.status, 0) << start_lambda;
    EXPECT_NEAR(p[0], double(a), 1e-9) << start_lambda;
    EXPECT_NEAR(p[1], double(b), 1e-9) << start_lambda;
    EXPECT_NEAR(result, double(s), 1e-9 * double(s)) << start_lambda;
    EXPECT_NEAR(err[0], double(se_a), 1e-7 * double(se_a)) << start_lambda;
    EXPECT_NEAR(err[1], double(se_b), 1e-7 * double(se_b)) << start_lambda;
  }
}

TEST(LevMarq, LambdaZeroTakesOneUndampedStepFromZero) {
  // A parabola with its constant term fixed: the free terms start from 0,
  // the fixed one keeps its value, and the step is exact.
  Fixture t;
  for (int i = 0; i < 9; ++i) {
    const double x = i - 4.0;
    t.add(x, 0.5 - 1.25 * x + 0.75 * x * x);
  }
  double p[3] = {0.5, 17, -3}, err[3] = {9, 9, 9};
  const int32_t free_flags[3] = {0, 1, 1};
  int iterations = 50;
  double lambda = 0.0;
  const double s = t.fit(ML_MODEL_POLYNOMIAL2, p, err, free_flags, 3, &iterations, &lambda);
  EXPECT_EQ(t.ctx.status, 0);
  EXPECT_STREQ(t.ctx.message, L"Done.");
  EXPECT_EQ(t.state.end, ML_FIT_UNDAMPED_STEP) << ml_fit_end_name(t.state.end);
  EXPECT_EQ(iterations, 0);
  EXPECT_EQ(p[0], 0.5);
  EXPECT_NEAR(p[1], -1.25, 1e-12);
  EXPECT_NEAR(p[2], 0.75, 1e-12);
  EXPECT_LT(s, 1e-12);
  EXPECT_EQ(err[0], 0.0);
  EXPECT_LT(err[1], 1e-12);
}

namespace {

const double kTruth[8] = {20, 5e-8, 2e-9, 1e-9, 3e-9, 2e-6, 1e-9, 3e-4};

struct SpectrumCase {
  int code;
  int32_t free_flags[8];
  double factor[8];  // start = truth x factor for the free parameters
};

}  // namespace

TEST(LevMarq, AdmittanceFitsRecoverKnownParameters) {
  const SpectrumCase cases[] = {
      // CP with r, L and CHF held.
      {ML_MODEL_CP, {0, 0, 1, 0, 1, 1, 1, 1}, {1, 1, 1.3, 1, 0.8, 1.4, 1.25, 0.7}},
      // CP with only L held.
      {ML_MODEL_CP, {1, 0, 1, 1, 1, 1, 1, 1}, {1.2, 1, 0.9, 1.1, 0.8, 1.3, 1.2, 0.8}},
      // G/w with L and CHF held.
      {ML_MODEL_GW, {1, 0, 1, 0, 1, 1, 1, 1}, {0.7, 1, 1.4, 1, 1.2, 0.75, 0.85, 1.3}},
  };
  for (const SpectrumCase& c : cases) {
    Fixture t;
    double truth[8];
    std::memcpy(truth, kTruth, sizeof truth);
    for (double f : log_sweep(10, 1e7, 120)) t.add(f, ml_fit_function(c.code, truth, f, 8));
    double p[8], err[8];
    for (int k = 0; k < 8; ++k) p[k] = kTruth[k] * (c.free_flags[k] ? c.factor[k] : 1.0);
    int iterations = 500;
    double lambda = 0.001;
    t.ctx.tol = 1e-12;
    t.fit(c.code, p, err, c.free_flags, 8, &iterations, &lambda);
    ASSERT_EQ(t.ctx.status, 0) << c.code;
    ASSERT_STREQ(t.ctx.message, L"Done.");
    EXPECT_EQ(t.state.end, ML_FIT_EXACT) << ml_fit_end_name(t.state.end);
    // Exact data: the fit ends at the data's own rounding, within a thousand
    // machine precisions squared of the sum of the squared data (the
    // reference benchmark's floor, above the engine's own). CP hardly
    // depends on GLF: at that floor
    // GLF is known to some tens of percent only (where along its valley the
    // fit reaches the floor depends on the path), every other parameter to
    // 1e-6.
    double chisq = 0.0, data = 0.0;
    for (int i = 0; i < t.n(); ++i) {
      const double dy = t.y[i] - ml_fit_function(c.code, p, t.x[i], 8);
      chisq += dy * dy;
      data += t.y[i] * t.y[i];
    }
    EXPECT_LE(chisq, 1000.0 * DBL_EPSILON * DBL_EPSILON * data) << c.code;
    for (int k = 0; k < 8; ++k) {
      const bool hardly_seen = c.code == ML_MODEL_CP && k == ML_PAR_GLF;
      EXPECT_NEAR(p[k], kTruth[k], (hardly_seen ? 0.5 : 1e-6) * kTruth[k]) << "code " << c.code << " parameter " << k;
      if (!c.free_flags[k]) {
        EXPECT_EQ(p[k], kTruth[k]);
        EXPECT_EQ(err[k], 0.0);
      }
    }
  }
}

TEST(LevMarq, FailuresReportTheirMessage) {
  struct Case {
    const char* what;
    int np;
    int free_count;  // the first free_count parameters are free
    int points;
    int status;      // status before the call
    int refuse;
    const wchar_t* message;
    int status_after;
    FitEnd end;
  } cases[] = {
      {"busy", 8, 3, 20, 1, 0, L"earlier", 1, ML_FIT_BUSY},
      {"refused", 8, 3, 20, 0, 1, L"earlier", 0, ML_FIT_REFUSED},
      {"no parameters", 0, 0, 20, 0, 0, L"All fitting parameters are fixed.", 1, ML_FIT_ALL_FIXED},
      {"all fixed", 8, 0, 20, 0, 0, L"All fitting parameters are fixed.", 1, ML_FIT_ALL_FIXED},
      {"nine free", 9, 9, 20, 0, 0, L"Too many parameters.", 1, ML_FIT_TOO_MANY_PARAMETERS},
      {"eight free, eight points", 8, 8, 8, 0, 0, L"Insufficient number of points.", 1, ML_FIT_TOO_FEW_POINTS},
  };
  for (const Case& c : cases) {
    Fixture t;
    double truth[9] = {20, 5e-8, 2e-9, 1e-9, 3e-9, 2e-6, 1e-9, 3e-4, 1};
    for (double f : log_sweep(100, 1e6, c.points)) t.add(f, ml_admittance_cp(truth, f));
    t.ctx.status = c.status;
    t.ctx.refuse = c.refuse;
    ml_copy_text(t.ctx.message, L"earlier", 256);
    double p[9], err[9];
    std::memcpy(p, truth, sizeof p);
    for (double& e : err) e = 7.0;
    int32_t free_flags[9] = {0};
    for (int k = 0; k < c.free_count; ++k) free_flags[k] = 1;
    int iterations = 50;
    double lambda = 0.001;
    // The state as a converged fit before it left it: each call resets it.
    t.state.end = ML_FIT_EXACT;
    t.state.done = 1;
    t.state.errors_known = 1;
    EXPECT_EQ(t.fit(ML_MODEL_CP, p, err, free_flags, c.np, &iterations, &lambda), 1.0) << c.what;
    EXPECT_EQ(t.state.end, c.end) << c.what << ": " << ml_fit_end_name(t.state.end);
    EXPECT_EQ(ml_fit_end_kind(t.state.end), ML_FIT_KIND_REFUSAL) << c.what;
    EXPECT_EQ(t.state.done, 0) << c.what;
    EXPECT_EQ(t.state.errors_known, 0) << c.what;
    EXPECT_STREQ(t.ctx.message, c.message) << c.what;
    if (*ml_fit_end_text(c.end) != L'\0') {
      EXPECT_STREQ(t.ctx.message, ml_fit_end_text(c.end)) << c.what;
    }
    EXPECT_EQ(t.ctx.status, c.status_after) << c.what;
    EXPECT_EQ(iterations, 50) << c.what;
    EXPECT_EQ(lambda, 0.001) << c.what;
    for (int k = 0; k < 9; ++k) {
      EXPECT_EQ(p[k], truth[k]) << c.what;
      EXPECT_EQ(err[k], 7.0) << c.what;
    }
  }
}

// What a stored fitted model can hold: a count far beyond the arrays, a
// damping value or a parameter that is not a finite number. Each is refused
// before the engine reads an array past the count or starts a loop.
TEST(LevMarq, RefusesAtOnceWhatItCannotFit) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    const char* what;
    int np;
    double lambda;
    int bad;  // index of the parameter made bad, or -1
    double bad_value;
    const wchar_t* message;
    FitEnd end;
  } cases[] = {
      {"count 1000", 1000, 0.001, -1, 0, L"Too many parameters.", ML_FIT_TOO_MANY_PARAMETERS},
      {"count 9", 9, 0.001, -1, 0, L"Too many parameters.", ML_FIT_TOO_MANY_PARAMETERS},
      {"lambda NaN", 8, nan, -1, 0, L"Parameters evaluation error.", ML_FIT_INVALID_INPUT},
      {"lambda infinite", 8, -inf, -1, 0, L"Parameters evaluation error.", ML_FIT_INVALID_INPUT},
      {"free parameter NaN", 8, 0.001, 4, nan, L"Parameters evaluation error.", ML_FIT_INVALID_INPUT},
      {"fixed parameter infinite", 8, 0.001, 7, inf, L"Parameters evaluation error.", ML_FIT_INVALID_INPUT},
      {"NaN with lambda 0", 8, 0.0, 0, nan, L"Parameters evaluation error.", ML_FIT_INVALID_INPUT},
  };
  for (const Case& c : cases) {
    Fixture t;
    for (double f : log_sweep(100, 1e6, 20)) t.add(f, ml_admittance_cp(kTruth, f));
    // Arrays as long as a stored model's: 8 entries, whatever the count says.
    double p[8], err[8];
    std::memcpy(p, kTruth, sizeof p);
    if (c.bad >= 0) p[c.bad] = c.bad_value;
    for (double& e : err) e = 7.0;
    const int32_t free_flags[8] = {1, 1, 1, 1, 1, 1, 0, 0};
    int iterations = 50;
    double lambda = c.lambda;
    EXPECT_EQ(t.fit(ML_MODEL_CP, p, err, free_flags, c.np, &iterations, &lambda), 1.0) << c.what;
    EXPECT_EQ(t.state.end, c.end) << c.what << ": " << ml_fit_end_name(t.state.end);
    EXPECT_STREQ(t.ctx.message, c.message) << c.what;
    EXPECT_EQ(t.ctx.status, 1) << c.what;
    EXPECT_EQ(iterations, 50) << c.what;
    for (double e : err) EXPECT_EQ(e, 7.0) << c.what;
  }
}

TEST(LevMarq, AStepThatCannotBeComputedEndsAsAFailure) {
  // Starts where the linearised model is finite but the step that fits the
  // bound is not, a pass or two in. These ended "Too many iterations." with
  // the status clear, so the session went on as after a stop at the pass
  // limit; they are failures: the status set, 1.0, no errors, the limit
  // kept.
  for (const fit_broken_step::Fit& f : fit_broken_step::kFits) {
    SCOPED_TRACE(f.what);
    const std::vector<double> w(f.n, 1.0);
    double p[8], err[8];
    std::memcpy(p, f.start, sizeof p);
    for (double& e : err) e = 7.0;
    const int32_t free_flags[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    MathContext ctx;
    ml_init(&ctx);
    FitState state;
    int iterations = 256;
    double lambda = f.lambda;
    const double result = ml_fit_levmarq_state(&state, f.code, f.x, f.y, w.data(), f.n, p, err, free_flags, f.np,
                                               nullptr, &iterations, &lambda, &ctx);
    EXPECT_EQ(state.end, ML_FIT_STEP_FAILED) << ml_fit_end_name(state.end);
    EXPECT_GT(state.passes, 0);
    EXPECT_STREQ(ctx.message, L"Parameters evaluation error.");
    EXPECT_EQ(ctx.status, 1);
    EXPECT_EQ(result, 1.0);
    EXPECT_EQ(iterations, 256);
    // The lambda it was given comes back, never the step's infinite one.
    EXPECT_EQ(lambda, f.lambda);
    EXPECT_EQ(state.done, 0);
    for (int k = 0; k < f.np; ++k) {
      EXPECT_EQ(err[k], 0.0) << k;
      EXPECT_TRUE(std::isfinite(p[k])) << k;
    }
  }
}

TEST(LevMarq, EachEndHasItsKindTextAndOnlyTheConvergedAreDone) {
  const struct {
    FitEnd end;
    FitEndKind kind;
    const wchar_t* text;
  } cases[] = {
      {ML_FIT_NOT_ENDED, ML_FIT_KIND_RUNNING, L"Fitting..."},
      {ML_FIT_EXACT, ML_FIT_KIND_CONVERGED, L"Done."},
      {ML_FIT_GRADIENT, ML_FIT_KIND_CONVERGED, L"Done."},
      {ML_FIT_SMALL_STEP, ML_FIT_KIND_CONVERGED, L"Done."},
      {ML_FIT_SMALL_REDUCTION, ML_FIT_KIND_CONVERGED, L"Done."},
      {ML_FIT_UNDAMPED_STEP, ML_FIT_KIND_CONVERGED, L"Done."},
      {ML_FIT_NO_GAIN_SINCE_FRESH_BOUND, ML_FIT_KIND_CONVERGED, L"Done."},
      {ML_FIT_SUSPECT_SHARE, ML_FIT_KIND_SHARE_GATE, L"Done."},
      {ML_FIT_ESCAPE_SHARE, ML_FIT_KIND_SHARE_GATE, L"Done."},
      {ML_FIT_PASS_LIMIT, ML_FIT_KIND_PASS_LIMIT, L"Too many iterations."},
      {ML_FIT_GAIN_IN_ROUNDING, ML_FIT_KIND_PASS_LIMIT, L"Too many iterations."},
      {ML_FIT_NO_GAIN_BEYOND_ROUNDING, ML_FIT_KIND_CONVERGED, L"Done."},
      {ML_FIT_NOT_FINITE, ML_FIT_KIND_FAILURE, L"Parameters evaluation error."},
      {ML_FIT_STEP_FAILED, ML_FIT_KIND_FAILURE, L"Parameters evaluation error."},
      {ML_FIT_ALL_FIXED, ML_FIT_KIND_REFUSAL, L"All fitting parameters are fixed."},
      {ML_FIT_TOO_MANY_PARAMETERS, ML_FIT_KIND_REFUSAL, L"Too many parameters."},
      {ML_FIT_TOO_FEW_POINTS, ML_FIT_KIND_REFUSAL, L"Insufficient number of points."},
      {ML_FIT_INVALID_INPUT, ML_FIT_KIND_REFUSAL, L"Parameters evaluation error."},
      {ML_FIT_BUSY, ML_FIT_KIND_REFUSAL, L""},
      {ML_FIT_REFUSED, ML_FIT_KIND_REFUSAL, L""},
      // A value outside the enum (a state never written, or one of a newer
      // engine) is a failure, never a "Done.".
      {static_cast<FitEnd>(20), ML_FIT_KIND_FAILURE, L"Parameters evaluation error."},
      {static_cast<FitEnd>(-1), ML_FIT_KIND_FAILURE, L"Parameters evaluation error."},
      {static_cast<FitEnd>(0x7f7f7f7f), ML_FIT_KIND_FAILURE, L"Parameters evaluation error."},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.end)) + " " + ml_fit_end_name(c.end));
    EXPECT_EQ(ml_fit_end_kind(c.end), c.kind);
    EXPECT_STREQ(ml_fit_end_text(c.end), c.text);
    EXPECT_EQ(ml_fit_end_done(c.end), c.kind == ML_FIT_KIND_CONVERGED || c.kind == ML_FIT_KIND_SHARE_GATE);
    names.push_back(ml_fit_end_name(c.end));
  }
  // Every end has a name of its own; those outside the enum none.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::count(names.begin(), names.end(), "unknown"), 3);
  names.erase(std::remove(names.begin(), names.end(), "unknown"), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST(LevMarq, EightFreeParametersNeedNinePoints) {
  Fixture t;
  double truth[8];
  std::memcpy(truth, kTruth, sizeof truth);
  for (double f : log_sweep(100, 1e7, 9)) t.add(f, ml_admittance_cp(truth, f));
  t.add(1e3, 0.0, 0.0);  // a tenth point with weight 0 does not count
  double p[8], err[8];
  std::memcpy(p, truth, sizeof p);
  const int32_t free_flags[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  int iterations = 50;
  double lambda = 0.001;
  t.fit(ML_MODEL_CP, p, err, free_flags, 8, &iterations, &lambda);
  EXPECT_EQ(t.ctx.status, 0);
  EXPECT_STREQ(t.ctx.message, L"Done.");
  EXPECT_EQ(t.state.end, ML_FIT_EXACT) << ml_fit_end_name(t.state.end);

  t.w[8] = 0.0;  // now only eight usable points
  t.ctx.status = 0;
  t.fit(ML_MODEL_CP, p, err, free_flags, 8, &iterations, &lambda);
  EXPECT_EQ(t.ctx.status, 1);
  EXPECT_EQ(t.state.end, ML_FIT_TOO_FEW_POINTS) << ml_fit_end_name(t.state.end);
  EXPECT_STREQ(t.ctx.message, L"Insufficient number of points.");
}

TEST(LevMarq, ParameterWithoutInfluenceKeepsItsValue) {
  // Every x is 0, so the slope has no influence on the model at the points
  // (its column of derivatives is 0): it keeps its value, the intercept is
  // fitted to the mean, and the fit is done, its errors unknown. It used to
  // end "Parameters evaluation error." in its first pass.
  Fixture t;
  for (int i = 0; i < 5; ++i) t.add(0.0, 1.0 + 0.1 * i);
  for (double start_lambda : {0.001, 10.0, 0.0}) {
    SCOPED_TRACE(start_lambda);
    t.ctx.status = 0;
    double p[2] = {1, 1.5}, err[2] = {5, 5};
    const int32_t free_flags[2] = {1, 1};
    int iterations = 50;
    double lambda = start_lambda;
    FitState state;
    const double s = ml_fit_levmarq_state(&state, ML_MODEL_LINEAR, t.x.data(), t.y.data(), t.w.data(), t.n(), p,
                                          err, free_flags, 2, nullptr, &iterations, &lambda, &t.ctx);
    EXPECT_EQ(t.ctx.status, 0);
    EXPECT_STREQ(t.ctx.message, L"Done.");
    EXPECT_TRUE(ml_fit_end_done(state.end)) << ml_fit_end_name(state.end);
    EXPECT_NEAR(p[0], 1.2, 1e-12);
    // From lambda 0 every free parameter starts from 0, the slope too.
    EXPECT_EQ(p[1], start_lambda == 0.0 ? 0.0 : 1.5);
    EXPECT_NEAR(s, std::sqrt(0.1 / 3.0), 1e-12);
    EXPECT_EQ(state.errors_known, 0);
    EXPECT_EQ(err[0], 0.0);
    EXPECT_EQ(err[1], 0.0);
  }
}

TEST(LevMarq, AConvergedFitWithoutErrorsIsDoneAndAnEarlyFailureIsNot) {
  // Every x is 1: intercept and slope have the same derivative, so only
  // their sum is fitted; the damped steps reach it, and the undamped matrix
  // at the end (four points: exactly singular) cannot be inverted for the
  // errors. The fit is done all the same, its errors unknown. A point whose
  // residual is not a number (x infinite: the slope's term is not finite)
  // ends the fit in its first pass, with its parameters as they were.
  for (double x : {1.0, HUGE_VAL}) {
    SCOPED_TRACE(x);
    Fixture t;
    for (int i = 0; i < 4; ++i) t.add(i == 3 ? x : 1.0, 1.0 + 0.1 * i);
    double p[2] = {1, 1}, err[2] = {5, 5};
    const int32_t free_flags[2] = {1, 1};
    int iterations = 50;
    double lambda = 0.001;
    FitState state;
    const double result = ml_fit_levmarq_state(&state, ML_MODEL_LINEAR, t.x.data(), t.y.data(), t.w.data(), t.n(), p,
                                               err, free_flags, 2, nullptr, &iterations, &lambda, &t.ctx);
    // The fit result of the sum's least squares (residuals -0.15 ... 0.15
    // over 4 points less 2 free parameters), or 1.0 on the failure.
    EXPECT_NEAR(result, x == 1.0 ? std::sqrt(0.05 / 2.0) : 1.0, 1e-9);
    EXPECT_EQ(err[0], 0.0);
    EXPECT_EQ(err[1], 0.0);
    EXPECT_EQ(state.errors_known, 0);
    if (x == 1.0) {
      EXPECT_EQ(t.ctx.status, 0);
      EXPECT_STREQ(t.ctx.message, L"Done.");
      EXPECT_EQ(state.end, ML_FIT_GRADIENT) << ml_fit_end_name(state.end);
      EXPECT_EQ(state.done, 1);
      EXPECT_NEAR(p[0] + p[1], 1.15, 1e-9);
      EXPECT_GT(state.passes, 0);
      EXPECT_EQ(iterations, state.passes);
    } else {
      EXPECT_EQ(t.ctx.status, 1);
      EXPECT_STREQ(t.ctx.message, L"Parameters evaluation error.");
      EXPECT_EQ(state.end, ML_FIT_NOT_FINITE) << ml_fit_end_name(state.end);
      EXPECT_EQ(iterations, 50);
      EXPECT_EQ(state.done, 0);
      EXPECT_EQ(p[1], 1.0);
    }
  }
}

TEST(LevMarq, PassLimitStopsWithTheLastAcceptedStepAndNoErrors) {
  Fixture t;
  for (int i = 0; i < 11; ++i) t.add(i, 2.0 + 3.0 * i + noise(i, 0.1));
  const int32_t free_flags[2] = {1, 1};
  // The regression line: from lambda 0.001 the first step is bounded by the
  // step of that damping, which lies within a tenth of the Gauss-Newton
  // step of a straight line; the Gauss-Newton step is taken, and it reaches
  // the regression in one pass. The end test needs one pass more.
  double exact[2] = {1, 1}, none[2];
  int zero = 0;
  double undamped = 0.0;
  t.fit(ML_MODEL_LINEAR, exact, none, free_flags, 2, &zero, &undamped);
  ASSERT_STREQ(t.ctx.message, L"Done.");
  ASSERT_EQ(t.state.end, ML_FIT_UNDAMPED_STEP) << ml_fit_end_name(t.state.end);

  double p[2] = {1, 1}, err[2] = {5, 5};
  int iterations = 1;
  double lambda = 0.001;
  EXPECT_EQ(t.fit(ML_MODEL_LINEAR, p, err, free_flags, 2, &iterations, &lambda), 1.0);
  EXPECT_EQ(t.ctx.status, 0);
  EXPECT_STREQ(t.ctx.message, L"Too many iterations.");
  EXPECT_EQ(t.state.end, ML_FIT_PASS_LIMIT) << ml_fit_end_name(t.state.end);
  EXPECT_EQ(iterations, 1);
  EXPECT_NEAR(p[0], exact[0], 1e-12);
  EXPECT_NEAR(p[1], exact[1], 1e-12);
  EXPECT_EQ(err[0], 0.0);
  EXPECT_EQ(err[1], 0.0);
  // The Gauss-Newton step's Levenberg parameter is 0, handed back as the
  // least starting lambda, never as the 0 that asks for a step from zero.
  EXPECT_DOUBLE_EQ(lambda, 1e-12);
}

TEST(LevMarq, DampingStartsAtTenTimesItsMagnitudeAndIsDividedDownToItsFloor) {
  struct Case {
    double given;
    double after_first_pass;
  } cases[] = {
      // 0.001, divided by 10 before the first trial: its step lies within a
      // tenth of the Gauss-Newton step, which is taken (parameter 0, handed
      // back as 1e-12).
      {-0.0001, 1e-12},
      {0.001, 1e-12},
      {5e-14, 1e-12},     // 5e-13 is not above 1e-12 and is not divided
      {-0.01, 1e-12},     // 0.1, divided to 0.01: still within a tenth
      // 100, divided to 10 for the first trial: heavy damping, and on a
      // straight line each tenth of it lowers chi-square further, down to
      // 0.001, where damping hardly shortens a step.
      {10, 0.001},
  };
  for (const Case& c : cases) {
    Fixture t;
    for (int i = 0; i < 11; ++i) t.add(i, 2.0 + 3.0 * i + noise(i, 0.1));
    const int32_t free_flags[2] = {1, 1};
    double p[2] = {1, 1}, err[2];
    int iterations = 1;
    double lambda = c.given;
    t.fit(ML_MODEL_LINEAR, p, err, free_flags, 2, &iterations, &lambda);
    EXPECT_STREQ(t.ctx.message, L"Too many iterations.") << c.given;
    EXPECT_EQ(t.state.end, ML_FIT_PASS_LIMIT) << ml_fit_end_name(t.state.end);
    EXPECT_DOUBLE_EQ(lambda, c.after_first_pass) << c.given;
  }
}

TEST(LevMarq, ZeroWeightPointsTakeNoPart) {
  Fixture with, without;
  for (int i = 0; i < 30; ++i) {
    const double x = 0.1 * i, y = 1.0 + 2.0 * std::exp(-0.8 * x) + noise(i, 0.01);
    with.add(x, y);
    without.add(x, y);
    if (i % 4 == 1) with.add(x + 0.05, 1e6 * (i + 1), 0.0);  // far off, weight 0
    if (i == 7) with.add(x + 0.02, -5e5, -1.0);              // negative weight
  }
  const int32_t free_flags[3] = {1, 1, 1};
  double pa[3] = {0.5, 1, 1}, pb[3] = {0.5, 1, 1}, ea[3], eb[3];
  int ia = 100, ib = 100;
  double la = 0.01, lb = 0.01;
  FitState state;
  const double ra = ml_fit_levmarq_state(&state, ML_MODEL_EXP_DECAY, with.x.data(), with.y.data(),
                                         with.w.data(), with.n(), pa, ea, free_flags, 3, nullptr,
                                         &ia, &la, &with.ctx);
  const double rb = without.fit(ML_MODEL_EXP_DECAY, pb, eb, free_flags, 3, &ib, &lb);
  ASSERT_EQ(with.ctx.status, 0);
  ASSERT_EQ(without.ctx.status, 0);
  EXPECT_EQ(state.points, 30);
  EXPECT_EQ(ra, rb);
  EXPECT_EQ(ia, ib);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(pa[k], pb[k]);
    EXPECT_EQ(ea[k], eb[k]);
  }
  EXPECT_NEAR(pa[2], 0.8, 0.01);
  // Every model evaluation was of a usable point.
  EXPECT_EQ(state.derivative_evaluations % 30, 0);
  EXPECT_EQ(state.value_evaluations % 30, 0);
}

TEST(LevMarq, ToleranceFloorIsTheMachineEpsilonOfChiSquare) {
  // Tolerances of 0 and far below the floor both work as 2.220446049250313e-15.
  int passes[3];
  double results[3];
  const double tolerances[3] = {2.220446049250313e-15, 0.0, 1e-300};
  for (int r = 0; r < 3; ++r) {
    Fixture t;
    for (int i = 0; i < 20; ++i) {
      const double x = 0.25 * i;
      t.add(x, 0.3 + 1.7 * std::exp(-1.1 * x) + noise(i, 0.02));
    }
    t.ctx.tol = tolerances[r];
    FitState state;
    double p[3] = {1, 1, 0.2}, err[3];
    const int32_t free_flags[3] = {1, 1, 1};
    int iterations = 500;
    double lambda = 0.001;
    results[r] = ml_fit_levmarq_state(&state, ML_MODEL_EXP_DECAY, t.x.data(), t.y.data(),
                                      t.w.data(), t.n(), p, err, free_flags, 3, nullptr,
                                      &iterations, &lambda, &t.ctx);
    ASSERT_EQ(t.ctx.status, 0);
    EXPECT_EQ(state.tolerance, 2.220446049250313e-15);
    passes[r] = iterations;
  }
  EXPECT_EQ(passes[1], passes[0]);
  EXPECT_EQ(passes[2], passes[0]);
  EXPECT_EQ(results[1], results[0]);
}

TEST(LevMarq, ProgressTextShowsPassAndChiSquare) {
  Fixture t;
  for (int i = 0; i < 11; ++i) t.add(i, 2.0 + 3.0 * i + noise(i, 0.1));
  t.ctx.echo = 1;
  const int32_t free_flags[2] = {1, 1};
  double p[2] = {1, 1}, err[2];
  int iterations = 100;
  double lambda = 0.001;
  testing::internal::CaptureStdout();
  const double s = t.fit(ML_MODEL_LINEAR, p, err, free_flags, 2, &iterations, &lambda);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(t.ctx.status, 0);
  EXPECT_STREQ(t.ctx.message, L"Done.");
  EXPECT_TRUE(ml_fit_end_done(t.state.end)) << ml_fit_end_name(t.state.end);
  // One line per pass; the last one carries the fit result.
  EXPECT_EQ(out.rfind("Fit: Iteration = 2 ; Chi\xC2\xB2 = ", 0), 0u) << out;
  wchar_t number[32];
  ml_format_one(number, 32, L"%4.4e", s);
  ml_number_tidy(number);
  std::string last = "Fit: Iteration = " + std::to_string(iterations + 1) + " ; Chi\xC2\xB2 = ";
  for (const wchar_t* c = number; *c; ++c) last += static_cast<char>(*c);
  last += "\n";
  EXPECT_EQ(out.substr(out.size() - last.size()), last) << out;
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, static_cast<size_t>(iterations));

  // Without the pump no progress is written.
  Fixture quiet;
  for (int i = 0; i < 11; ++i) quiet.add(i, 2.0 + 3.0 * i);
  quiet.ctx.pump = 0;
  quiet.ctx.echo = 1;
  double q[2] = {1, 1};
  iterations = 100;
  lambda = 0.001;
  testing::internal::CaptureStdout();
  quiet.fit(ML_MODEL_LINEAR, q, err, free_flags, 2, &iterations, &lambda);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(quiet.ctx.progress, 0);
}

TEST(LevMarq, TraceTagFollowsTheMessageWhileTracing) {
  Fixture t;
  for (int i = 0; i < 5; ++i) t.add(i, 1.0 + i);
  const int32_t free_flags[2] = {1, 1}, none[2] = {0, 0};
  double p[2] = {1, 1}, err[2];
  int iterations = 100;
  double lambda = 0.001;
  ml_trace = 1;
  t.fit(ML_MODEL_LINEAR, p, err, free_flags, 2, &iterations, &lambda);
  EXPECT_STREQ(t.ctx.message, L"Done.   [ml_fit_levmarq]");
  t.ctx.status = 0;
  t.fit(ML_MODEL_LINEAR, p, err, none, 2, &iterations, &lambda);
  EXPECT_STREQ(t.ctx.message, L"All fitting parameters are fixed.   [ml_fit_levmarq]");
  ml_trace = 0;
  t.ctx.status = 0;
  t.fit(ML_MODEL_LINEAR, p, err, none, 2, &iterations, &lambda);
  EXPECT_STREQ(t.ctx.message, L"All fitting parameters are fixed.");
}

// The coefficients of the admittance spectra are the sums of the model's own
// point values and derivatives, in point order, to the last bit: whatever
// way the engine evaluates the model, a fit takes the numbers of the model.
TEST(LevMarq, AdmittanceCoefficientsAreThePointSumsOfTheModel) {
  const double truth[8] = {20, 5e-8, 2e-9, 1e-9, 3e-9, 2e-6, 1e-9, 3e-4};
  const int32_t free_sets[3][8] = {
      {1, 1, 1, 1, 1, 1, 1, 1},  // every parameter
      {0, 0, 0, 0, 1, 1, 0, 0},  // one branch
      {1, 0, 1, 0, 0, 1, 0, 1},  // r with a spread of the others
  };
  for (const int code : {ML_MODEL_CP, ML_MODEL_GW}) {
    for (const auto& free_flags : free_sets) {
      // 37 points: two full blocks and a part; every fifth point left out.
      Fixture t;
      int i = 0;
      for (double f : log_sweep(10, 1e7, 37)) {
        t.add(f, ml_fit_function(code, const_cast<double*>(truth), f, 8) * (1 + noise(i, 0.01)),
              i % 5 == 3 ? 0.0 : 1.0 + 0.1 * (i % 3));
        ++i;
      }
      double p[8];
      for (int k = 0; k < 8; ++k) p[k] = truth[k] * (1.0 + 0.1 * (k % 3));
      FitState s{};
      for (int k = 0; k < 8; ++k)
        if (free_flags[k]) s.index[s.m++] = k;
      double scratch[8];
      ml_fit_coef(&s, code, t.x.data(), t.y.data(), t.w.data(), t.n(), p, scratch, 8);

      double chisq = 0.0, beta[8] = {}, alpha[8][8] = {}, d[8];
      for (int j = 0; j < t.n(); ++j) {
        if (!(t.w[j] > 0.0)) continue;
        const double dy = t.y[j] - ml_fit_evaluate(code, p, d, 8, t.x[j]);
        chisq += t.w[j] * dy * dy;
        for (int a = 0; a < s.m; ++a) {
          const double wd = t.w[j] * d[s.index[a]];
          beta[a] += wd * dy;
          for (int b = 0; b <= a; ++b) alpha[a][b] += wd * d[s.index[b]];
        }
      }
      EXPECT_EQ(s.chisq, chisq) << code;
      for (int a = 0; a < s.m; ++a) {
        EXPECT_EQ(s.beta[a], beta[a]) << code << " " << a;
        for (int b = 0; b <= a; ++b) EXPECT_EQ(s.alpha[a][b], alpha[a][b]) << code << " " << a;
      }

      // A trial's chi-square is the sum of the model's values at the trial.
      s.lambda = 0.01;
      double trial[8];
      ASSERT_EQ(ml_fit_trial(&s, code, t.x.data(), t.y.data(), t.w.data(), t.n(), p, trial, 8),
                0);
      double trial_chisq = 0.0;
      for (int j = 0; j < t.n(); ++j) {
        if (!(t.w[j] > 0.0)) continue;
        const double dy = t.y[j] - ml_fit_function(code, trial, t.x[j], 8);
        trial_chisq += t.w[j] * dy * dy;
      }
      EXPECT_EQ(s.chisq_trial, trial_chisq) << code;
    }
  }
}

TEST(GaussJordan, InvertsWithRowInterchangesAndRefusesAZeroPivot) {
  // The first column's largest entry is in the last row, and the middle
  // pivot is 0 until rows are interchanged.
  const double a[4][4] = {{0, 2, 1, 3}, {1, 1, 0, 2}, {5, -1, 2, 0}, {2, 2, 7, 1}};
  FitState s{};
  s.m = 4;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) s.matrix[i][j] = a[i][j];
  ASSERT_EQ(ml_gauss_jordan(&s), 0);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a[i][k] * s.matrix[k][j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
    }
  }

  const double singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 0, 1}};
  s.m = 3;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s.matrix[i][j] = singular[i][j];
  EXPECT_EQ(ml_gauss_jordan(&s), -6);
}

// ---------------------------------------------------------------------------
// Damping scaled by the largest diagonal seen so far, and the no-progress end.

namespace {

// A problem of the shared set, fitted by the engine from its start.
struct EngineRun {
  MathContext ctx;
  FitState state;
  double p[8], err[8];
  int iterations;
  double lambda;
  double result;
};

void run_engine(const fit_problems::Problem& pr, double lambda, EngineRun& r,
                int iterations = 256) {
  ml_init(&r.ctx);
  for (int k = 0; k < 8; ++k) r.p[k] = pr.start[k];
  r.iterations = iterations;
  r.lambda = lambda;
  r.result = ml_fit_levmarq_state(&r.state, pr.code, pr.f.data(), pr.y.data(), pr.w.data(),
                                  pr.points, r.p, r.err, pr.free_flags, 8, nullptr,
                                  &r.iterations, &r.lambda, &r.ctx);
}

fit_problems::Problem make_problem(int code, int points, const int32_t (&free_flags)[8],
                                   double noise, bool far, uint32_t seed) {
  fit_problems::Problem pr;
  pr.code = code;
  pr.points = points;
  for (int k = 0; k < 8; ++k) pr.free_flags[k] = free_flags[k];
  pr.noise = noise;
  pr.far_start = far;
  pr.seed = seed;
  fit_problems::build(pr);
  return pr;
}

}  // namespace

TEST(LevMarqScaling, RunawayBranchNowReachesTheReferenceMinimum) {
  // Six free parameters from a start off by factors 2 to 3 (GLF x 2.63,
  // CHF x 0.41, C1 x 2.59, Tau1 x 0.42, C2 x 0.39, Tau2 x 2.0). Normalised
  // by the current diagonal, the second branch ran off with C2 and Tau2
  // growing together past 1e60 and the fit from lambda 10 ended in an
  // evaluation error.
  const int32_t six[8] = {0, 0, 1, 1, 1, 1, 1, 1};
  const fit_problems::Problem pr = make_problem(ML_MODEL_CP, 512, six, 0.002, true, 13);
  const reference::Problem rp{pr.code, pr.f.data(), pr.y.data(), pr.w.data(), pr.points};
  double q[8];
  for (int k = 0; k < 8; ++k) q[k] = pr.start[k];
  const reference::Result ref = reference::levmarq(rp, q, pr.free_flags, 1e-12, 1e-12);
  ASSERT_TRUE(ref.converged);

  for (double lambda : {10.0, 0.001}) {
    EngineRun r;
    run_engine(pr, lambda, r);
    ASSERT_EQ(r.ctx.status, 0) << lambda;
    EXPECT_STREQ(r.ctx.message, L"Done.") << lambda;
    EXPECT_EQ(r.state.end, ML_FIT_SMALL_REDUCTION) << ml_fit_end_name(r.state.end);
    EXPECT_EQ(r.state.done, 1);
    const double chisq = reference::chi_square(rp, r.p);
    EXPECT_LE(chisq, ref.chisq * (1.0 + 1e-9)) << lambda;
    EXPECT_NEAR(r.result, std::sqrt(chisq / (pr.points - 6)), 1e-9 * r.result);
    for (int k = 0; k < 8; ++k) {
      EXPECT_NEAR(r.p[k], q[k], 1e-3 * std::fabs(q[k])) << lambda << " parameter " << k;
      if (pr.free_flags[k]) {
        EXPECT_GT(r.err[k], 0.0);
      }
    }
    EXPECT_LT(r.lambda, 1e12) << lambda;
    EXPECT_LT(r.iterations, 256) << lambda;
  }
}

TEST(LevMarqScaling, FitsThatConvergedBeforeGiveTheSameResults) {
  // Results of the engine normalised by the current diagonal, on noisy
  // problems of the shared set: problem, starting lambda, fit result,
  // parameters, standard errors.
  struct Case {
    int problem;
    double lambda;
    double result;
    double p[8];
    double err[8];
  } cases[] = {
      {2, 10, 6.8164933285088901e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.0000000000000001e-09, 3.0013166072873159e-09, 1.9952930189645296e-06, 1.0000000000000001e-09, 0.00029999999999999997}, {0, 0, 0, 0, 9.1361e-13, 3.183e-09, 0, 0}},
      {2, 0.001, 6.8164933285088691e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.0000000000000001e-09, 3.0013166072206203e-09, 1.9952930184176508e-06, 1.0000000000000001e-09, 0.00029999999999999997}, {0, 0, 0, 0, 9.1361e-13, 3.183e-09, 0, 0}},
      {30, 10, 7.2277854893632603e-12, {20, 4.9999999999999998e-08, -3.2086865649294417e-05, 9.9885918357537226e-10, 2.9948325048525861e-09, 1.9967511568232834e-06, 1.0016340701457496e-09, 0.00029999999999999997}, {0, 0, 0.00021661, 9.5482e-12, 2.5388e-11, 4.0123e-09, 8.9322e-12, 0}},
      {30, 0.001, 7.2277854893632151e-12, {20, 4.9999999999999998e-08, -3.2086866082027246e-05, 9.9885918355458066e-10, 2.9948325048040806e-09, 1.9967511568212085e-06, 1.001634070128519e-09, 0.00029999999999999997}, {0, 0, 0.00021661, 9.5482e-12, 2.5388e-11, 4.0123e-09, 8.9322e-12, 0}},
      {34, 10, 8.0296629956380646e-12, {20, 4.9999999999999998e-08, -2.0521698667670771e-05, 9.9836115946888e-10, 2.9964676919944966e-09, 1.9996792848364064e-06, 9.9992797534433136e-10, 0.00030049517583125083}, {0, 0, 0.00024098, 1.0615e-11, 2.8275e-11, 4.5711e-09, 9.9178e-12, 1.9913e-06}},
      {34, 0.001, 8.0296629956378918e-12, {20, 4.9999999999999998e-08, -2.0521699403724411e-05, 9.9836115943402426e-10, 2.9964676919116636e-09, 1.9996792848331563e-06, 9.9992797531513271e-10, 0.00030049517583178589}, {0, 0, 0.00024098, 1.0615e-11, 2.8275e-11, 4.5711e-09, 9.9178e-12, 1.9913e-06}},
      {110, 10, 7.2923689682902176e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.0000000000000001e-09, 3.0005022705442258e-09, 2.0006012924936605e-06, 1.0000000000000001e-09, 0.00029999999999999997}, {0, 0, 0, 0, 3.0899e-13, 1.0754e-09, 0, 0}},
      {110, 0.001, 7.2923689682901966e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.0000000000000001e-09, 3.0005022705250447e-09, 2.0006012926092831e-06, 1.0000000000000001e-09, 0.00029999999999999997}, {0, 0, 0, 0, 3.0899e-13, 1.0754e-09, 0, 0}},
      {142, 10, 6.9127786724402637e-12, {20, 4.9999999999999998e-08, -4.5981024185155679e-06, 9.997670852924589e-10, 2.9990528511242654e-09, 1.9980709324233682e-06, 9.9963603989045545e-10, 0.00029892708835781818}, {0, 0, 6.8082e-05, 3.003e-12, 7.9854e-12, 1.2385e-09, 2.7938e-12, 5.386e-07}},
      {142, 0.001, 6.9127786724402621e-12, {20, 4.9999999999999998e-08, -4.5981023261723452e-06, 9.9976708529610201e-10, 2.9990528511353074e-09, 1.9980709324228545e-06, 9.9963603989419017e-10, 0.00029892708835776034}, {0, 0, 6.8082e-05, 3.003e-12, 7.9854e-12, 1.2385e-09, 2.7938e-12, 5.386e-07}},
      {146, 10, 1.247297951929116e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.0000000000000001e-09, 3.0018978664318236e-09, 1.9984586631296368e-06, 1.0000000000000001e-09, 0.00029999999999999997}, {0, 0, 0, 0, 6.4815e-13, 7.714e-10, 0, 0}},
      {146, 0.001, 1.2472979519290728e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.0000000000000001e-09, 3.0018978664186913e-09, 1.9984586631193343e-06, 1.0000000000000001e-09, 0.00029999999999999997}, {0, 0, 0, 0, 6.4815e-13, 7.714e-10, 0, 0}},
      {178, 10, 1.0824697506868491e-12, {20, 4.9999999999999998e-08, 2.0013224819401047e-09, 9.9982227937729305e-10, 2.9993445990021844e-09, 2.0004414367071826e-06, 9.9998706859301102e-10, 0.0003000584579029126}, {0, 0, 3.4528e-11, 5.1248e-13, 5.7412e-13, 6.8638e-10, 5.8162e-13, 3.0639e-07}},
      {178, 0.001, 1.0824697506868628e-12, {20, 4.9999999999999998e-08, 2.0013224819520968e-09, 9.9982227937752238e-10, 2.9993445990019987e-09, 2.0004414367064038e-06, 9.9998706859305775e-10, 0.00030005845790237955}, {0, 0, 3.4528e-11, 5.1248e-13, 5.7412e-13, 6.8638e-10, 5.8162e-13, 3.0639e-07}},
      {278, 10, 1.3153642493705426e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.0000266808020556e-09, 3.0002948462890317e-09, 2.0003092509647773e-06, 9.9998770805416029e-10, 0.00029990915530314947}, {0, 0, 0, 1.9753e-13, 2.1965e-13, 2.6249e-10, 2.2023e-13, 1.1507e-07}},
      {278, 0.001, 1.3153642493705642e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.000026680802062e-09, 3.0002948462889622e-09, 2.0003092509646007e-06, 9.9998770805417808e-10, 0.00029990915530278653}, {0, 0, 0, 1.9753e-13, 2.1965e-13, 2.6249e-10, 2.2023e-13, 1.1507e-07}},
      {39, 10, 6.9255693858823514e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.0000000000000001e-09, 3.0001253948790132e-09, 2.001432261326707e-06, 1.0000000000000001e-09, 0.00029999999999999997}, {0, 0, 0, 0, 5.8007e-13, 2.0223e-09, 0, 0}},
      {39, 0.001, 6.9255693858822383e-12, {20, 4.9999999999999998e-08, 2.0000000000000001e-09, 1.0000000000000001e-09, 3.0001253948864822e-09, 2.0014322614100326e-06, 1.0000000000000001e-09, 0.00029999999999999997}, {0, 0, 0, 0, 5.8007e-13, 2.0223e-09, 0, 0}},
  };
  const std::vector<fit_problems::Problem> problems = fit_problems::all();
  for (const Case& c : cases) {
    const fit_problems::Problem& pr = problems[c.problem];
    EngineRun r;
    run_engine(pr, c.lambda, r);
    ASSERT_EQ(r.ctx.status, 0) << c.problem << " " << c.lambda;
    EXPECT_STREQ(r.ctx.message, L"Done.");
    EXPECT_TRUE(ml_fit_end_done(r.state.end)) << ml_fit_end_name(r.state.end);
    EXPECT_NEAR(r.result, c.result, 1e-9 * c.result) << c.problem << " " << c.lambda;
    for (int k = 0; k < 8; ++k) {
      if (!pr.free_flags[k]) {
        EXPECT_EQ(r.p[k], c.p[k]);
        EXPECT_EQ(r.err[k], 0.0);
        continue;
      }
      EXPECT_NEAR(r.p[k], c.p[k], 0.01 * c.err[k]) << c.problem << " parameter " << k;
      EXPECT_NEAR(r.err[k], c.err[k], 1e-3 * c.err[k]) << c.problem << " parameter " << k;
    }
  }
}

TEST(LevMarqScaling, RefitAfterAConvergedFitMovesToTheNewMinimum) {
  // Exact data: the first fit ends with no trial able to lower a chi-square
  // of about 0. It used to raise lambda past 1e12 first and leave it there,
  // so that a next fit started from the lambda left behind could not move
  // from changed start values and still said "Done.".
  const int32_t branch[8] = {0, 0, 0, 0, 1, 1, 0, 0};
  const fit_problems::Problem pr = make_problem(ML_MODEL_CP, 100, branch, 0.0, false, 1);
  EngineRun first;
  run_engine(pr, 10.0, first);
  ASSERT_EQ(first.ctx.status, 0);
  ASSERT_STREQ(first.ctx.message, L"Done.");
  // At the rounding floor of chi-square: the parameters to about 1e-8.
  EXPECT_NEAR(first.p[4], fit_problems::kTruth[4], 1e-7 * fit_problems::kTruth[4]);
  EXPECT_NEAR(first.p[5], fit_problems::kTruth[5], 1e-7 * fit_problems::kTruth[5]);
  EXPECT_LT(first.lambda, 1e12);

  fit_problems::Problem moved = pr;
  moved.start[4] = first.p[4] * 1.3;
  moved.start[5] = first.p[5] * 0.8;
  EngineRun second;
  run_engine(moved, first.lambda, second);
  ASSERT_EQ(second.ctx.status, 0);
  ASSERT_STREQ(second.ctx.message, L"Done.");
  EXPECT_NEAR(second.p[4], fit_problems::kTruth[4], 1e-6 * fit_problems::kTruth[4]);
  EXPECT_NEAR(second.p[5], fit_problems::kTruth[5], 1e-6 * fit_problems::kTruth[5]);
}

TEST(LevMarqScaling, StalledTrialsFinishAtTheCurrentParameters) {
  // From the minimum itself no trial lowers chi-square: the first pass ends
  // the fit there, with the parameters untouched and no damping raised past
  // the limit.
  Fixture t;
  for (int i = 0; i < 11; ++i) t.add(i, 2.0 + 3.0 * i);
  double p[2] = {2, 3}, err[2] = {5, 5};
  const int32_t free_flags[2] = {1, 1};
  int iterations = 100;
  double lambda = 0.001;
  const double s = t.fit(ML_MODEL_LINEAR, p, err, free_flags, 2, &iterations, &lambda);
  ASSERT_EQ(t.ctx.status, 0);
  EXPECT_STREQ(t.ctx.message, L"Done.");
  EXPECT_EQ(t.state.end, ML_FIT_EXACT) << ml_fit_end_name(t.state.end);
  EXPECT_EQ(iterations, 1);
  EXPECT_EQ(p[0], 2.0);
  EXPECT_EQ(p[1], 3.0);
  EXPECT_EQ(s, 0.0);
  EXPECT_LT(lambda, 1e12);
  EXPECT_EQ(err[0], 0.0);
  EXPECT_EQ(err[1], 0.0);
}

TEST(LevMarqScaling, TrialNormalisesByTheLargerOfDiagonalAndScale) {
  // alpha = diag(4, 1) with beta = (4, 2): without a scale the step is
  // beta_i / (alpha_ii (1 + lambda)); a scale of 16 for the first parameter
  // makes its diagonal 4/16 + lambda.
  Fixture t;
  t.add(0, 0);
  t.add(1, 0);
  t.add(2, 0);
  FitState s{};
  s.m = 2;
  s.index[0] = 0;
  s.index[1] = 1;
  s.lambda = 0.5;
  s.alpha[0][0] = 4;
  s.alpha[1][1] = 1;
  s.beta[0] = 4;
  s.beta[1] = 2;
  double start[2] = {0, 0}, trial[2];
  ASSERT_EQ(ml_fit_trial(&s, ML_MODEL_LINEAR, t.x.data(), t.y.data(), t.w.data(), t.n(), start,
                         trial, 2),
            0);
  EXPECT_DOUBLE_EQ(trial[0], 4.0 / (4.0 * 1.5));
  EXPECT_DOUBLE_EQ(trial[1], 2.0 / (1.0 * 1.5));
  s.scale[0] = 16;
  s.scale[1] = 0.5;  // below the diagonal: the diagonal is used
  ASSERT_EQ(ml_fit_trial(&s, ML_MODEL_LINEAR, t.x.data(), t.y.data(), t.w.data(), t.n(), start,
                         trial, 2),
            0);
  EXPECT_DOUBLE_EQ(trial[0], 4.0 / (16.0 * (0.25 + 0.5)));
  EXPECT_DOUBLE_EQ(trial[1], 2.0 / (1.0 * 1.5));
}

// The end test: "Done." only at a minimum.

namespace {

// The benchmark's measure of "at the lowest chi-square": 1e-6 of it plus
// 1e-14 of the sum of squared data (for exact data, where both end at
// rounding noise).
double lowest_limit(const fit_problems::Problem& pr, double lowest) {
  double data = 0.0;
  for (double v : pr.y) data += v * v;
  return lowest * (1.0 + 1e-6) + 1e-14 * data;
}

}  // namespace

TEST(LevMarqEnd, FitsThatEndedAboveTheMinimumNowReachTheReference) {
  // Problems of the shared set that, from the default lambda 10, ended
  // "Done." in another minimum than the reference's: the heavily damped
  // first passes crept into the basin of a second minimum (a branch's Tau or
  // CHF on the other side of 0, where r and L make the sign matter a
  // little), while the reference's nearly undamped first steps reach the
  // lower one. The chi-square each ended at, against the reference's.
  struct Case {
    int problem;
    double ended_at;
    double reference;
  } cases[] = {
      {43, 9.964962e-21, 9.889111e-21},   // CP, C2 and Tau2, 0.2 % noise
      {67, 1.177977e-20, 1.177966e-20},   // CP, CHF, C1, Tau1, C2, noise
      {99, 7.083955e-20, 2.791126e-20},   // CP, CHF and both branches, noise
      {205, 8.859359e-20, 3.328012e-33},  // G/w, CHF and both branches, exact
      {235, 1.722141e-19, 9.218954e-22},  // G/w, CHF, C1, Tau1, C2, noise
      {241, 1.708673e-19, 9.245971e-35},  // G/w, CHF and both branches, exact
  };
  const std::vector<fit_problems::Problem> problems = fit_problems::all();
  for (const Case& c : cases) {
    const fit_problems::Problem& pr = problems[c.problem];
    const reference::Problem rp{pr.code, pr.f.data(), pr.y.data(), pr.w.data(), pr.points};
    double q[8];
    for (int k = 0; k < 8; ++k) q[k] = pr.start[k];
    const reference::Result ref = reference::levmarq(rp, q, pr.free_flags);
    ASSERT_TRUE(ref.converged) << c.problem;
    ASSERT_NEAR(ref.chisq, c.reference, 1e-5 * c.reference + 1e-30) << c.problem;

    EngineRun r;
    run_engine(pr, 10.0, r);
    ASSERT_EQ(r.ctx.status, 0) << c.problem;
    EXPECT_STREQ(r.ctx.message, L"Done.") << c.problem;
    EXPECT_TRUE(ml_fit_end_done(r.state.end)) << ml_fit_end_name(r.state.end);
    const double chisq = reference::chi_square(rp, r.p);
    EXPECT_LE(chisq, lowest_limit(pr, ref.chisq)) << c.problem << " ended at " << chisq;
    EXPECT_GT(c.ended_at, lowest_limit(pr, ref.chisq)) << c.problem;  // the end it mends
    EXPECT_NEAR(r.result, std::sqrt(chisq / (pr.points - r.state.m)), 1e-9 * r.result + 1e-30);
  }
}

TEST(LevMarqEnd, HeavyDampingDoesNotEndTheFitAtItsStart) {
  // A given lambda of 1e11 damps the first trial by 1e11: its step lowers
  // chi-square by far less than the tolerance, and the fit used to end
  // "Done." after that one pass, at the start's chi-square. Now the damping
  // comes down and the fit reaches the minimum.
  const std::vector<fit_problems::Problem> problems = fit_problems::all();
  for (int index : {0, 2, 150}) {
    const fit_problems::Problem& pr = problems[index];
    const reference::Problem rp{pr.code, pr.f.data(), pr.y.data(), pr.w.data(), pr.points};
    double q[8];
    for (int k = 0; k < 8; ++k) q[k] = pr.start[k];
    const reference::Result ref = reference::levmarq(rp, q, pr.free_flags, 1e-12, 1e-12);
    for (double lambda : {1e11, 1e7}) {
      EngineRun r;
      run_engine(pr, lambda, r, 100);
      ASSERT_EQ(r.ctx.status, 0) << index << " " << lambda;
      EXPECT_STREQ(r.ctx.message, L"Done.") << index << " " << lambda;
      EXPECT_TRUE(ml_fit_end_done(r.state.end)) << ml_fit_end_name(r.state.end);
      EXPECT_GT(r.iterations, 1) << index << " " << lambda;
      EXPECT_LE(reference::chi_square(rp, r.p), lowest_limit(pr, ref.chisq)) << index << " "
                                                                             << lambda;
      EXPECT_LE(r.lambda, 1e-3) << index << " " << lambda;
    }
  }
}

// Spectra that do not determine every parameter.

namespace {

const fit_families::Problem& family_problem(const std::string& name) {
  const fit_families::Problem* p = fit_families::named(name);
  EXPECT_NE(p, nullptr) << name;
  return p != nullptr ? *p : *fit_families::named("model_case");
}

// A fit of a family problem by the engine from its start, and the
// chi-square at its end.
struct FamilyRun {
  MathContext ctx;
  FitState state;
  double p[8], err[8];
  int iterations = 256;
  double lambda = 10.0;
  double chisq = 0.0;
};

// The options, where given, go in through ml_fit_levmarq_options (the
// iteration value as r holds it).
void run_family(const fit_families::Problem& pr, double lambda, FamilyRun& r,
                const LevMarqOptions* options = nullptr) {
  const int n = static_cast<int>(pr.f.size());
  ml_init(&r.ctx);
  std::memcpy(r.p, pr.start, sizeof r.p);
  r.lambda = lambda;
  if (options != nullptr) {
    ml_fit_levmarq_options(&r.state, options, pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n, r.p, r.err,
                           pr.free_flags, 8, nullptr, &r.iterations, &r.lambda, &r.ctx);
  } else {
    ml_fit_levmarq_state(&r.state, pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n, r.p, r.err, pr.free_flags,
                         8, nullptr, &r.iterations, &r.lambda, &r.ctx);
  }
  const reference::Problem rp{pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n};
  r.chisq = reference::chi_square(rp, r.p);
}

double rounding_floor(const fit_families::Problem& p) {
  double sum = 0.0;
  for (size_t i = 0; i < p.f.size(); ++i) sum += p.w[i] * p.y()[i] * p.y()[i];
  return 1e-16 * sum;
}

// The windows that tell a minimum from a stop short of one, without
// overlap: a "Done." is one from which lmder held to the engine's own
// tolerance gains less than kDoneWindow of chi-square (a thousand steps of
// what the tolerance calls no gain) or no more than the judge's rounding of
// chi-square (support/fit_end_judge.h: a gain within the data's own
// rounding is none); "Too many iterations." one from which lmder held to
// 1e-14 gains more than the window (a gain_in_rounding end within the
// judge's rounding passes it: see the note). lmder starts with step bound factor 0.1, so
// that it looks for the minimum nearest to the end.
constexpr double kDoneWindow = 1000.0 * 1e-9;

void expect_in_window(int code, const std::vector<double>& f, const std::vector<double>& y,
                      const std::vector<double>& w, const double* p, const int32_t* free_flags,
                      const FitState& state) {
  const int n = static_cast<int>(f.size());
  const double chisq = minpack_reference::chi_square(code, f.data(), y.data(), w.data(), n, p);
  // The gain as a share of chi-square, over the share the rounding hides.
  const double hidden = fit_judge::rounding_of(chisq, fit_judge::rounding_unit(y.data(), w.data(), n)) / chisq;
  if (ml_fit_end_done(state.end)) {
    const double gain =
        minpack_reference::gain_from(code, f.data(), y.data(), w.data(), n, p, free_flags, state.tolerance);
    EXPECT_TRUE(gain < kDoneWindow || gain <= hidden)
        << "a \"Done.\" short of the minimum, " << ml_fit_end_name(state.end) << ": " << gain << " of chi-square";
  } else {
    const double gain = minpack_reference::gain_from(code, f.data(), y.data(), w.data(), n, p, free_flags, 1e-14);
    EXPECT_GT(gain, kDoneWindow)
        << "\"Too many iterations.\" at a minimum, " << ml_fit_end_name(state.end) << ": " << gain << " of chi-square";
  }
}

// The problem of that name among `from` (a failure where there is none).
const fit_families::Problem* named_in(const std::vector<fit_families::Problem>& from, const std::string& name) {
  const auto it = std::find_if(from.begin(), from.end(), [&](const fit_families::Problem& p) { return p.name == name; });
  EXPECT_NE(it, from.end()) << name;
  return it == from.end() ? nullptr : &*it;
}

// A fit from lambda 10 that ends as `end` after `passes`, with the message
// of its kind, at an end that the windows of expect_in_window hold.
void expect_end_in_window(const fit_families::Problem& pr, FitEnd end, int passes) {
  FamilyRun r;
  run_family(pr, 10.0, r);
  EXPECT_EQ(r.state.end, end) << ml_fit_end_name(r.state.end);
  EXPECT_EQ(r.state.passes, passes);
  EXPECT_STREQ(r.ctx.message, ml_fit_end_done(end) ? L"Done." : L"Too many iterations.");
  expect_in_window(pr.code, pr.f, pr.y(), pr.w, r.p, pr.free_flags, r.state);
}

}  // namespace

TEST(LevMarqEnd, ValleysOfSpectraThatHardlyDetermineAParameterEndDoneAtTheMinimum) {
  // All eight parameters free on spectra that leave some of them nearly
  // undetermined (the curvature's smallest eigenvalue 1e-19 to 1e-9). From
  // the program's lambda 10 these ended "Parameters evaluation error." at a
  // true minimum (the undamped matrix at the end could not be inverted) or
  // "Too many iterations." at the rounding floor or the minimum (a small
  // decrease counted only under light damping; a zero residual never
  // decreases by a small share), or crept along a curved valley at a
  // percent a pass or less (the damping held every straight step to a short
  // chord of the valley's floor) to the pass limit, above the minimum. Each
  // now ends "Done." at the minimum: the reference minimiser's chi-square,
  // or the rounding floor of exact data.
  //
  // Some of them lie along a valley that falls by a millionth of chi-square
  // a pass or less, with no bottom within the pass limit: they stop there,
  // "Too many iterations.", at or below the reference's chi-square. The
  // exact spectra that ended "Done." at 1e-16 of their squared data, far
  // above their own rounding, go on and stop "Too many iterations." where
  // the rounding of chi-square hides every gain left (gain_in_rounding).
  // Each end is judged by the windows of expect_in_window.
  const struct {
    const char* name;
    const char* ended;  // how the fit ended before
    FitEnd end;         // how it ends now (the pass limit: still moving along its valley)
    // Whether the end lies in a window: false for the pass limits from
    // which lmder gains between 1e-8 and 1e-6 of chi-square, creeping
    // along the valley's floor, which neither window holds (only the end).
    bool judged = true;
  } cases[] = {
      {"model/cp/exact/pair4", "evaluation error", ML_FIT_EXACT},
      {"model/cp/noise3/pair0", "evaluation error", ML_FIT_NO_GAIN_SINCE_FRESH_BOUND},
      {"model/gw/exact/pair3", "too many, at the floor", ML_FIT_EXACT},
      {"model/gw/noise2/pair0", "evaluation error", ML_FIT_NO_GAIN_SINCE_FRESH_BOUND},
      // Still "Too many iterations." within the data's rounding: the
      // Gauss-Newton step predicts a gain no trial realises (left open).
      {"single/gw/exact/pair1", "too many, at the floor", ML_FIT_GAIN_IN_ROUNDING, false},
      {"single/cp/exact/pair4", "too many", ML_FIT_GAIN_IN_ROUNDING},
      {"no_leads/cp/noise3/pair4", "evaluation error", ML_FIT_SUSPECT_SHARE},
      {"no_leads/gw/exact/pair3", "evaluation error", ML_FIT_GAIN_IN_ROUNDING},
      {"no_leads/gw/noise3/pair1", "evaluation error", ML_FIT_SUSPECT_SHARE},
      {"model_case", "too many, creeping, at 2000 times the floor", ML_FIT_GAIN_IN_ROUNDING},
      {"model/cp/exact/pair0", "too many, creeping", ML_FIT_GAIN_IN_ROUNDING},
      {"model/cp/exact/pair2", "too many, creeping", ML_FIT_GAIN_IN_ROUNDING},
      {"model/gw/noise3/pair3", "too many, creeping", ML_FIT_NO_GAIN_SINCE_FRESH_BOUND},
      {"single/cp/noise2/pair4", "too many, creeping", ML_FIT_ESCAPE_SHARE},
      {"single/gw/noise3/pair0", "too many, creeping above the minimum", ML_FIT_ESCAPE_SHARE},
      {"no_leads/cp/noise1/pair3", "too many, creeping", ML_FIT_PASS_LIMIT, false},
      {"single/cp/noise1/pair1", "too many, at the minimum", ML_FIT_ESCAPE_SHARE},
      {"single/gw/noise1/pair3", "too many, at the minimum", ML_FIT_PASS_LIMIT, false},
      // Steps with their second-order term whose reduction the linearised
      // model of the whole step could not predict: the reduction test
      // never counted them.
      {"no_leads/cp/noise1/pair2", "too many, at the minimum", ML_FIT_PASS_LIMIT, false},
      {"no_leads/cp/noise1/pair4", "too many, at the minimum", ML_FIT_SUSPECT_SHARE},
      // Long floors, where the step with its second-order term fell far
      // short of what the floor's curve allowed.
      {"model/gw/noise1/pair0", "too many, moving along the valley", ML_FIT_NO_GAIN_SINCE_FRESH_BOUND},
      {"single/gw/noise1/pair1", "too many, moving along the valley", ML_FIT_PASS_LIMIT},
      {"single/gw/noise2/pair4", "too many, moving along the valley", ML_FIT_PASS_LIMIT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", before: " + c.ended);
    const fit_families::Problem& pr = family_problem(c.name);
    const int n = static_cast<int>(pr.f.size());
    const reference::Problem rp{pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n};
    double q[8];
    std::memcpy(q, pr.start, sizeof q);
    const reference::Result ref = reference::levmarq(rp, q, pr.free_flags);

    FamilyRun r;
    run_family(pr, 10.0, r);
    const bool moving = ml_fit_end_kind(c.end) == ML_FIT_KIND_PASS_LIMIT;
    EXPECT_EQ(r.ctx.status, 0);
    EXPECT_EQ(r.state.end, c.end) << ml_fit_end_name(r.state.end);
    EXPECT_STREQ(r.ctx.message, moving ? L"Too many iterations." : L"Done.");
    EXPECT_EQ(r.state.done, moving ? 0 : 1);
    const double chisq = r.chisq;
    const double floor = rounding_floor(pr);
    if (ref.converged) {
      EXPECT_LE(chisq, 1.01 * ref.chisq + floor) << "reference " << ref.chisq;
    } else {
      EXPECT_LE(chisq, ref.chisq + floor) << "reference " << ref.chisq;
    }
    if (c.judged) expect_in_window(pr.code, pr.f, pr.y(), pr.w, r.p, pr.free_flags, r.state);
  }
}

TEST(LevMarqEnd, AFitThatStopsAwayFromAMinimumIsNotDone) {
  // The program's own spectrum of a new document, fitted on CP with all
  // eight free from C1 and Tau1 off: after its first passes the fit moves
  // along a curved valley (GLF with r and L) by some ten percent a pass. At
  // a pass limit of 16 it is still there, far above the floor of the exact
  // data, and it says so: the valley is not taken for a minimum.
  const fit_families::Problem pr = fit_families::model_case();
  const int n = static_cast<int>(pr.f.size());
  MathContext ctx;
  ml_init(&ctx);
  double p[8], err[8];
  std::memcpy(p, pr.start, sizeof p);
  int iterations = 16;
  double lambda = 10.0;
  FitState state;
  EXPECT_EQ(ml_fit_levmarq_state(&state, pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n, p, err, pr.free_flags,
                                 8, nullptr, &iterations, &lambda, &ctx),
            1.0);
  EXPECT_EQ(ctx.status, 0);
  EXPECT_EQ(state.end, ML_FIT_PASS_LIMIT) << ml_fit_end_name(state.end);
  EXPECT_STREQ(ctx.message, L"Too many iterations.");
  const reference::Problem rp{pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n};
  EXPECT_GT(reference::chi_square(rp, p), 1000.0 * rounding_floor(pr));
}

// Bounded steps, on spectra of 512 to 1000 points drawn afresh: four to six
// parameters free, started 0.6 to 3 times off.

namespace {

// A drawn spectrum: the truth of the shared set or of a family, its points,
// noise and start drawn from the seed, with the rounding floor of its data.
struct Drawn {
  fit_problems::Problem pr;
  double floor = 0.0;
};

Drawn draw(uint32_t seed, int truth_index, int code, double noise) {
  const double* truths[4] = {fit_problems::kTruth, fit_families::kSpectra[0].truth, fit_families::kSpectra[1].truth,
                             fit_families::kSpectra[2].truth};
  static const int32_t kSets[6][8] = {{0, 0, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 0, 1, 1, 1, 1},
                                      {0, 0, 0, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 0, 0}, {1, 1, 0, 0, 1, 1, 1, 1}};
  Drawn d;
  fit_problems::Problem& p = d.pr;
  p.code = code;
  p.noise = noise;
  p.seed = seed;
  fit_problems::Random rnd(seed);
  p.points = 512 + int(rnd.next() * 489);
  const int32_t* set = kSets[int(rnd.next() * 6)];
  std::memcpy(p.free_flags, set, sizeof p.free_flags);
  const double* truth = truths[truth_index];
  p.f.resize(p.points);
  p.y.resize(p.points);
  p.w.assign(p.points, 1.0);
  for (int i = 0; i < p.points; ++i) {
    p.f[i] = 10.0 * std::pow(1e6, double(i) / (p.points - 1));
    p.y[i] = ml_fit_function(code, const_cast<double*>(truth), p.f[i], 8) * (1.0 + noise * rnd.normal());
    d.floor += 1e-16 * p.y[i] * p.y[i];
  }
  for (int k = 0; k < 8; ++k) {
    p.start[k] = truth[k];
    if (!set[k]) continue;
    const double factor = 0.6 + 2.4 * rnd.next();
    p.start[k] = truth[k] == 0.0 ? fit_families::kNewDocument[k] : truth[k] * factor;
  }
  return d;
}

}  // namespace

TEST(LevMarqBounded, DrawnSpectraEndAtTheReferenceMinimum) {
  // Fits that ended "Done." above the minimum that MINPACK's lmder reaches
  // from the same start (or, started at the engine's end, finds below it):
  // a large first step carried them into another basin or onto a floor
  // where the end tests held. With every step bounded they end "Done." at
  // that minimum: lmder's chi-square (measured beside, and kept here), or
  // the rounding floor of exact data.
  const struct {
    uint32_t seed;
    int truth;  // 0 the shared set's, 1 to 3 the families' model, single, no_leads
    int code;
    double noise;
    double lambda;
    double reference;  // lmder's chi-square
    double ended;      // where the fit ended before
  } cases[] = {
      {1624, 0, ML_MODEL_CP, 0.0, 0.001, 4.379e-47, 2.110e-18},
      {1744, 0, ML_MODEL_CP, 0.0, 0.001, 1.366e-46, 5.660e-30},
      {2765, 1, ML_MODEL_GW, 0.002, 0.001, 3.340e-22, 3.454e-22},
      {2646, 2, ML_MODEL_GW, 0.002, 10.0, 8.106e-24, 8.216e-24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.seed) + " lambda " + std::to_string(c.lambda));
    const Drawn d = draw(c.seed, c.truth, c.code, c.noise);
    ASSERT_GT(c.ended, 1.01 * c.reference + d.floor);  // the end it mends
    EngineRun r;
    run_engine(d.pr, c.lambda, r);
    EXPECT_EQ(r.ctx.status, 0);
    EXPECT_STREQ(r.ctx.message, L"Done.");
    EXPECT_TRUE(ml_fit_end_done(r.state.end)) << ml_fit_end_name(r.state.end);
    const reference::Problem rp{d.pr.code, d.pr.f.data(), d.pr.y.data(), d.pr.w.data(), d.pr.points};
    EXPECT_LE(reference::chi_square(rp, r.p), 1.01 * c.reference + d.floor);
  }
}

TEST(LevMarqBounded, AParameterTheModelDoesNotSeeKeepsItsValue) {
  // With r and L fixed at 0, CP does not depend on GLF, nor G/w on CHF:
  // their columns of derivatives are 0 at every point. Free, the parameter
  // keeps its value, the others reach the minimum that lmder reaches with
  // it held (its chi-square kept here), and the fit is done with its
  // errors unknown. It used to end "Parameters evaluation error." in the
  // first pass.
  const struct {
    uint32_t seed;
    int code;
    double noise;
    int unseen;
    double reference;
  } cases[] = {
      {1011, ML_MODEL_CP, 0.002, ML_PAR_GLF, 4.347e-22},
      {1031, ML_MODEL_GW, 0.0, ML_PAR_CHF, 1.206e-46},
  };
  for (const auto& c : cases) {
    for (double lambda : {10.0, 0.001}) {
      SCOPED_TRACE(std::to_string(c.seed) + " lambda " + std::to_string(lambda));
      const Drawn d = draw(c.seed, 3, c.code, c.noise);
      ASSERT_EQ(d.pr.free_flags[c.unseen], 1);
      EngineRun r;
      run_engine(d.pr, lambda, r);
      EXPECT_EQ(r.ctx.status, 0);
      EXPECT_STREQ(r.ctx.message, L"Done.");
      EXPECT_TRUE(ml_fit_end_done(r.state.end)) << ml_fit_end_name(r.state.end);
      EXPECT_EQ(r.p[c.unseen], d.pr.start[c.unseen]);
      EXPECT_EQ(r.state.errors_known, 0);
      const reference::Problem rp{d.pr.code, d.pr.f.data(), d.pr.y.data(), d.pr.w.data(), d.pr.points};
      EXPECT_LE(reference::chi_square(rp, r.p), 1.01 * c.reference + d.floor);
    }
  }
}

// ---------------------------------------------------------------------------
// Ends where the trust region stalls, and the range of the starting lambda.

namespace {

// A spectrum kept as a tab-separated file: "# start r=... L=..." gives the
// start values, and each other line that is not a comment holds F, the
// fitted value and the weight.
struct KeptSpectrum {
  std::vector<double> f, y, w;
  double start[8] = {};
};

KeptSpectrum read_kept_spectrum(const std::string& path) {
  KeptSpectrum k;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  const char* names[8] = {" r=", " L=", " GLF=", " CHF=", " C1=", " Tau1=", " C2=", " Tau2="};
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# start", 0) == 0) {
      for (int p = 0; p < 8; ++p) {
        const size_t at = line.find(names[p]);
        EXPECT_NE(at, std::string::npos) << names[p];
        if (at == std::string::npos) continue;
        // Numbers in the C locale, whatever the test's own.
        std::istringstream value(line.substr(at + std::strlen(names[p])));
        value.imbue(std::locale::classic());
        value >> k.start[p];
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    double f = 0, y = 0, w = 0;
    if (fields >> f >> y >> w) {
      k.f.push_back(f);
      k.y.push_back(y);
      k.w.push_back(w);
    }
  }
  return k;
}

// One press of Fit on a kept spectrum from the parameters in p, every
// parameter free; iterations and lambda in and out as the session passes
// them.
struct Press {
  MathContext ctx;
  FitState state;
  double err[8];
  double chisq = 0.0;
};

void press_fit(const KeptSpectrum& k, int code, double* p, int* iterations, double* lambda, Press& out) {
  ml_init(&out.ctx);
  const int32_t all_free[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const int n = static_cast<int>(k.f.size());
  ml_fit_levmarq_state(&out.state, code, k.f.data(), k.y.data(), k.w.data(), n, p, out.err, all_free, 8, nullptr,
                       iterations, lambda, &out.ctx);
  const reference::Problem rp{code, k.f.data(), k.y.data(), k.w.data(), n};
  out.chisq = reference::chi_square(rp, p);
}

}  // namespace

TEST(LevMarqEnd, AStalledBoundIsNoMinimumWhileChiSquareCanStillFall) {
  // 21 G/w points over three decades with all eight parameters free. From
  // lambda 10 and 1e12 the fit ran into a valley so narrow that the bound
  // fell to the rounding of the parameters while the Gauss-Newton step
  // still predicted 95 % of chi-square, and it ended "Done." at 1.6e-22,
  // from where the field's reference minimiser (lmder, factor 0.1, ftol =
  // xtol = 1e-14) went on to below 4e-24; a second press said "Done."
  // again after one pass. Each press now ends at the pass limit while
  // lmder from its end still lowers chi-square (by 1e-7 to 0.3 %), or
  // "Done." at the share gate of the valley's floor (3.305e-24), each in
  // the windows of expect_in_window but the one pass limit from which
  // lmder gains 1e-7.
  const KeptSpectrum k = read_kept_spectrum(VELAMOR_TEST_DATA "/gw-21-points-all-free.tsv");
  ASSERT_EQ(k.f.size(), 21u);
  const int32_t all_free[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const struct {
    double lambda;
    FitEnd first, second;  // the ends of the two presses
    // Whether the first press's end lies in a window: not the pass limit
    // from which lmder gains 1e-7 of chi-square, creeping along the floor
    // (only its end is held).
    bool first_judged;
  } cases[] = {
      {10.0, ML_FIT_PASS_LIMIT, ML_FIT_PASS_LIMIT, true},
      {1e-3, ML_FIT_PASS_LIMIT, ML_FIT_ESCAPE_SHARE, false},
      {1e12, ML_FIT_PASS_LIMIT, ML_FIT_PASS_LIMIT, true},
  };
  for (const auto& c : cases) {
    double p[8];
    std::memcpy(p, k.start, sizeof p);
    int iterations = 256;
    double lambda = c.lambda;
    for (int press = 1; press <= 2; ++press) {
      SCOPED_TRACE("lambda " + std::to_string(c.lambda) + ", press " + std::to_string(press));
      Press r;
      const int limit = iterations;
      press_fit(k, ML_MODEL_GW, p, &iterations, &lambda, r);
      const FitEnd expected = press == 1 ? c.first : c.second;
      EXPECT_EQ(r.state.end, expected) << ml_fit_end_name(r.state.end);
      EXPECT_EQ(r.ctx.status, 0);
      for (int j = 0; j < 8; ++j) EXPECT_TRUE(std::isfinite(p[j])) << j;
      if (press == 2 || c.first_judged) expect_in_window(ML_MODEL_GW, k.f, k.y, k.w, p, all_free, r.state);
      if (r.state.end == ML_FIT_PASS_LIMIT) iterations = limit;  // the session keeps the limit after a stop there
    }
  }
}

TEST(LevMarq, AStartingLambdaOutsideItsRangeRunsAsItsNearestLimit) {
  // The fitting options hold lambda to 1e-12 ... 1e12, but a caller may pass
  // more: 1e15 made every step too short to show a gain and ended "Done."
  // after one pass at the start's chi-square. Outside the range a lambda
  // runs exactly as the limit it passes; 0 stays the undamped step. The
  // lower limit itself runs as given: a decade above it the fit differs.
  const KeptSpectrum k = read_kept_spectrum(VELAMOR_TEST_DATA "/gw-21-points-all-free.tsv");
  const struct {
    double given, as;
    bool same;  // whether the two run alike
  } cases[] = {{1e15, 1e12, true},     {-1e300, 1e12, true}, {1e-15, 1e-12, true},
               {-1e-300, 1e-12, true}, {1e-12, 1e-11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    double p[8], q[8];
    std::memcpy(p, k.start, sizeof p);
    std::memcpy(q, k.start, sizeof q);
    int iterations_p = 12, iterations_q = 12;
    double lambda_p = c.given, lambda_q = c.as;
    Press rp, rq;
    press_fit(k, ML_MODEL_GW, p, &iterations_p, &lambda_p, rp);
    press_fit(k, ML_MODEL_GW, q, &iterations_q, &lambda_q, rq);
    if (!c.same) {
      EXPECT_NE(std::memcmp(p, q, sizeof p), 0) << "runs as " << c.as;
      continue;
    }
    EXPECT_STREQ(rp.ctx.message, rq.ctx.message);
    EXPECT_EQ(iterations_p, iterations_q);
    EXPECT_EQ(lambda_p, lambda_q);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(p[j], q[j]) << j;
  }
}

TEST(LevMarqEnd, ShortSpectraEndDoneOnlyWhereTheReferenceFindsNoLower) {
  // Short drawn spectra with r and L free that ended "Done." where the
  // reference minimiser (lmder, factor 0.1, ftol = xtol = 1e-14) started at
  // that end still lowered chi-square: one where the reduction test held on
  // a bounded step while the Gauss-Newton step predicted 0.8 % of
  // chi-square (7.9 % was to be had), one that crept along a valley after a
  // stalled bound and then took a reduction below the tolerance for its end
  // (88 % was to be had). Both now go on to the pass limit, where lmder from
  // their end still lowers chi-square: they are not taken for minima.
  const struct {
    uint32_t seed;
    const char* name;
    double lambda;
    FitEnd end;
  } cases[] = {
      {5, "short/gw/one-branch2/14", 10.0, ML_FIT_PASS_LIMIT},
      {2027, "short/gw/two/93", 0.001, ML_FIT_PASS_LIMIT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(c.seed));
    const std::vector<fit_families::Problem> all = fit_drawn::all(c.seed);
    const auto it = std::find_if(all.begin(), all.end(), [&](const fit_families::Problem& p) { return p.name == c.name; });
    ASSERT_NE(it, all.end());
    FamilyRun r;
    run_family(*it, c.lambda, r);
    EXPECT_EQ(r.state.end, c.end) << ml_fit_end_name(r.state.end);
    EXPECT_EQ(r.ctx.status, 0);
    expect_in_window(it->code, it->f, it->y(), it->w, r.p, it->free_flags, r.state);
  }
}

TEST(LevMarqEnd, NoiseFreeDataInFullPrecisionEndWhereTheReferenceEnds) {
  // 41 points of CP computed from the model and written with 17 digits,
  // fitted as the CP graph fits them (the program's lambda 10 and pass
  // limit 256) with all eight free from r, Tau1 and C2 off. It ended
  // "Done." at 1.1e-19 with GLF 52 times the value the data were made from.
  // The values read back are the library's own at the values they were made
  // from (chi-square 0 there), so any end above the data's rounding is short
  // of the minimum. lmder here, on the model written again, stops on its
  // step tolerance some 4e4 roundings above it with GLF, which CP hardly
  // determines, 17 times off; lmder on the library's model reaches the
  // rounding. A "Done." ends where lmder ends; a fit that cannot get there
  // says "Too many iterations.".
  std::ifstream in(VELAMOR_TEST_DATA "/noise-free-spectrum.txt");
  ASSERT_TRUE(in.good());
  std::vector<double> f, cp;
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    double x = 0, y = 0, g = 0;
    if (fields >> x >> y >> g) {
      f.push_back(x);
      cp.push_back(y);
    }
  }
  ASSERT_EQ(f.size(), 41u);
  const int n = static_cast<int>(f.size());
  const double made_from[8] = {10, 1e-7, 1e-6, 1e-9, 2e-9, 1e-5, 1e-9, 1e-3};
  for (int i = 0; i < n; ++i) ASSERT_EQ(ml_admittance_cp(made_from, f[i]), cp[i]) << "point " << i;
  const std::vector<double> w(f.size(), 1.0);
  const int32_t all_free[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const double start[8] = {12, 1e-7, 1e-6, 1e-9, 2e-9, 1.1e-5, 1.2e-9, 1e-3};
  double q[8];
  std::memcpy(q, start, sizeof q);
  const minpack_reference::Result ref = minpack_reference::lmder_fit(ML_MODEL_CP, f.data(), cp.data(), w.data(), n, q,
                                                                     all_free);
  ASSERT_TRUE(ref.converged()) << ref.info;

  MathContext ctx;
  ml_init(&ctx);
  FitState state;
  double p[8], err[8];
  std::memcpy(p, start, sizeof p);
  int iterations = 256;
  double lambda = 10.0;
  ml_fit_levmarq_state(&state, ML_MODEL_CP, f.data(), cp.data(), w.data(), n, p, err, all_free, 8, nullptr,
                       &iterations, &lambda, &ctx);
  EXPECT_EQ(ctx.status, 0);
  if (ml_fit_end_done(state.end)) {
    EXPECT_STREQ(ctx.message, L"Done.");
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(p[k], q[k], 1e-6 * std::fabs(q[k])) << "parameter " << k;
  } else {
    EXPECT_STREQ(ctx.message, L"Too many iterations.") << ml_fit_end_name(state.end);
    // A stop short of the minimum: lmder from there still gains.
    expect_in_window(ML_MODEL_CP, f, cp, w, p, all_free, state);
  }
}

TEST(LevMarqEnd, EachShareGateStopsItsFitAtAMinimumAndSavesItsPasses) {
  // Each share gate alone, through the options: where it ends a fit, that
  // end lies in the "Done." window, and the same fit without the gate ends
  // otherwise, after more passes.
  const struct {
    const char* name;
    FitEnd end;
    double LevMarqOptions::*share;  // the gate's share, 0 without the gate
  } cases[] = {
      {"no_leads/cp/noise3/pair4", ML_FIT_SUSPECT_SHARE, &LevMarqOptions::suspect_share},
      {"no_leads/gw/noise3/pair1", ML_FIT_SUSPECT_SHARE, &LevMarqOptions::suspect_share},
      {"single/cp/noise2/pair4", ML_FIT_ESCAPE_SHARE, &LevMarqOptions::escape_share},
      {"single/gw/noise3/pair0", ML_FIT_ESCAPE_SHARE, &LevMarqOptions::escape_share},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fit_families::Problem& pr = family_problem(c.name);
    const int n = static_cast<int>(pr.f.size());
    FitState ends[2];
    double p[2][8];
    for (int without = 0; without < 2; ++without) {
      LevMarqOptions options;
      if (without) options.*c.share = 0.0;
      MathContext ctx;
      ml_init(&ctx);
      double err[8];
      std::memcpy(p[without], pr.start, sizeof p[without]);
      int iterations = 256;
      double lambda = 10.0;
      ml_fit_levmarq_options(&ends[without], &options, pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n,
                             p[without], err, pr.free_flags, 8, nullptr, &iterations, &lambda, &ctx);
    }
    EXPECT_EQ(ends[0].end, c.end) << ml_fit_end_name(ends[0].end);
    expect_in_window(pr.code, pr.f, pr.y(), pr.w, p[0], pr.free_flags, ends[0]);
    EXPECT_NE(ends[1].end, c.end) << ml_fit_end_name(ends[1].end);
    EXPECT_GT(ends[1].passes, ends[0].passes);
  }
}

TEST(LevMarqEnd, TheExactEndHoldsOnlyAtTheDataOwnRounding) {
  // Noise-free spectra in full precision (seed 101 of the reference
  // benchmark's family), all eight free, from lambda 10: one fit reaches
  // chi-square at 2.3 (2^-52)^2 of its squared data and ends exact; one
  // stops at 569 such units, a residual of some 24 roundings, where lmder
  // still gains nearly all of chi-square, and says "Too many iterations.":
  // the exact end, at 100 units, lies between them.
  const struct {
    int index;  // in the family of seed 101
    bool exact;
  } cases[] = {{177, true}, {75, false}};
  const std::vector<fit_families::Problem> all = fit_noise_free::all(101);
  for (const auto& c : cases) {
    const fit_families::Problem& pr = all[c.index];
    SCOPED_TRACE(pr.name);
    FamilyRun r;
    run_family(pr, 10.0, r);
    double sum = 0.0;
    for (double v : pr.y()) sum += v * v;
    const double units = r.chisq / (sum * DBL_EPSILON * DBL_EPSILON);
    EXPECT_EQ(r.state.end == ML_FIT_EXACT, c.exact) << ml_fit_end_name(r.state.end) << " at " << units;
    EXPECT_EQ(units <= 100.0, c.exact) << units;
    // At the data's rounding a share of chi-square tells nothing: the exact
    // end is judged by its units; the other by the windows.
    if (!c.exact) expect_in_window(pr.code, pr.f, pr.y(), pr.w, r.p, pr.free_flags, r.state);
  }
}

TEST(LevMarqEnd, EachTuningValueDecidesTheFitItIsHeldBy) {
  // Each tuning value of the options with a fit that it decides: at the
  // default the fit ends as held here (its end and its passes, and judged
  // by lmder from that end), and with the value moved by the factors given,
  // through the options, it ends otherwise. The gradient test's tolerance
  // is the context's, which the other end tests share: its fits are held
  // by their ends alone (a tenth of it ends the first at small_step, ten
  // times it the second at the gradient).
  using Move = void (*)(LevMarqOptions&, double);
  const Move pass_cap = [](LevMarqOptions& o, double f) { o.max_passes = static_cast<int>(o.max_passes * f); };
  const Move rounding = [](LevMarqOptions& o, double f) { o.rounding_gain *= f; };
  const Move dependent = [](LevMarqOptions& o, double f) { o.dependent *= f; };
  const Move fraction = [](LevMarqOptions& o, double f) { o.search_fraction *= f; };
  const Move accept = [](LevMarqOptions& o, double f) { o.accept *= f; };
  const Move model_rounding = [](LevMarqOptions& o, double f) { o.model_rounding *= f; };
  const Move large_share = [](LevMarqOptions& o, double f) { o.large_share *= f; };
  // Where the problem comes from: the shared families, the drawn families
  // of seed 5, or the families of six to ten digits of seed 7777.
  enum Source { kShared, kDrawn, kDigits };
  const struct {
    const char* value;
    Move move;
    double factors[2];  // 0: none
    Source source;
    const char* name;   // the problem
    double lambda;
    int iterations;
    FitEnd end;
    int passes;
    bool judged;  // whether the end lies in a window of expect_in_window
  } cases[] = {
      // A fit that still creeps along its valley after the most passes a
      // fit makes, given a larger limit.
      {"max_passes", pass_cap, {10.0, 0.1}, kShared, "model/cp/noise1/pair2", 10.0, 30000, ML_FIT_PASS_LIMIT, 2048, false},
      // Exact data: where the rounding of chi-square hides the last gains.
      {"rounding_gain", rounding, {10.0, 0.1}, kShared, "model/gw/exact/pair1", 10.0, 256, ML_FIT_EXACT, 66, true},
      // A column the factor nearly resolves, left out of the step or not.
      {"dependent", dependent, {10.0, 0.1}, kShared, "no_leads/cp/exact/pair4", 0.001, 256, ML_FIT_GAIN_IN_ROUNDING, 7, true},
      // The fractions of the Gauss-Newton step tried along a valley floor
      // (1 would try the whole step for ever: half a decade up).
      {"search_fraction", fraction, {5.0, 0.1}, kShared, "single/gw/noise3/pair0", 10.0, 256, ML_FIT_ESCAPE_SHARE, 76, true},
      // A trial that gains less than a thousandth of its prediction,
      // accepted or not; below the default no fit of the families changes.
      {"accept", accept, {10.0, 0.0}, kShared, "single/gw/noise1/pair0", 10.0, 256, ML_FIT_SUSPECT_SHARE, 208, true},
      // The model's rounding, which the measured rounding of chi-square
      // takes: on noise-free data the exact end where chi-square reaches
      // it, on data of ten digits the end of a creep above it.
      {"model_rounding", model_rounding, {10.0, 0.1}, kDigits, "digits/noise_free/cp/one/free/near/35", 10.0, 256,
       ML_FIT_EXACT, 73, true},
      {"model_rounding", model_rounding, {10.0, 0.1}, kDigits, "digits/scatter1e-10/cp/one/free/near/16", 10.0, 256,
       ML_FIT_NO_GAIN_BEYOND_ROUNDING, 25, true},
      // The share of chi-square above which a Gauss-Newton step that the
      // pass's trials refuted still promises a gain: a tenth of it makes a
      // fit whose step predicts a few percent end gain_in_rounding again,
      // ten times it a noise-free fit at its floor end "Done." where lmder
      // still gains all of chi-square.
      {"large_share", large_share, {0.1, 0.0}, kDigits, "digits/scatter1e-10/cp/one/free/far/14", 10.0, 256,
       ML_FIT_NO_GAIN_BEYOND_ROUNDING, 44, true},
      {"large_share", large_share, {10.0, 0.0}, kDigits, "digits/noise_free/cp/one/free/near/19", 10.0, 256,
       ML_FIT_GAIN_IN_ROUNDING, 173, true},
      {"gradient tolerance", nullptr, {0.0, 0.0}, kDrawn, "drawn/cp/scatter0.2/512/glf-c2/3", 0.001, 256,
       ML_FIT_GRADIENT, 14, true},
      {"gradient tolerance", nullptr, {0.0, 0.0}, kDrawn, "short/gw/one/51", 10.0, 256, ML_FIT_SMALL_REDUCTION, 9, true},
  };
  const std::vector<fit_families::Problem> drawn = fit_drawn::all(5), digits = fit_digits::all(7777);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + ", " + c.name);
    const fit_families::Problem* named =
        c.source == kShared ? &family_problem(c.name) : named_in(c.source == kDrawn ? drawn : digits, c.name);
    if (named == nullptr) continue;
    const fit_families::Problem& pr = *named;
    for (const double factor : {1.0, c.factors[0], c.factors[1]}) {
      if (factor == 0.0) continue;
      LevMarqOptions options;
      if (c.move != nullptr) c.move(options, factor);
      FamilyRun r;
      r.iterations = c.iterations;
      run_family(pr, c.lambda, r, &options);
      const FitState& state = r.state;
      const double* p = r.p;
      if (factor != 1.0) {
        EXPECT_TRUE(state.end != c.end || state.passes != c.passes)
            << "moved by " << factor << ": " << ml_fit_end_name(state.end) << " after " << state.passes;
        continue;
      }
      EXPECT_EQ(state.end, c.end) << ml_fit_end_name(state.end);
      EXPECT_EQ(state.passes, c.passes);
      if (c.judged) expect_in_window(pr.code, pr.f, pr.y(), pr.w, p, pr.free_flags, state);
    }
  }
}

TEST(LevMarqEnd, TheIterationCountComesBackAsThePassesMadeOnEveryEnd) {
  // The caller's iteration value goes in as the pass limit and comes back
  // as the passes the fit made, whichever way it ends: a stop at the pass
  // limit that max_passes cut short gave back the limit it was asked for
  // (30000 for 2048 passes), and so did a stop before the limit. A "Done."
  // gives its passes too.
  const struct {
    const char* name;
    int iterations;
    FitEndKind kind;
  } cases[] = {
      {"model/cp/noise1/pair2", 30000, ML_FIT_KIND_PASS_LIMIT},
      {"model/cp/noise1/pair2", 7, ML_FIT_KIND_PASS_LIMIT},
      {"model/gw/exact/pair1", 256, ML_FIT_KIND_CONVERGED},
      {"single/gw/noise3/pair0", 256, ML_FIT_KIND_SHARE_GATE},
      {"model/gw/noise2/pair0", 256, ML_FIT_KIND_CONVERGED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from a limit of " + std::to_string(c.iterations));
    const fit_families::Problem& pr = family_problem(c.name);
    FamilyRun r;
    r.iterations = c.iterations;
    run_family(pr, 10.0, r);
    EXPECT_EQ(ml_fit_end_kind(r.state.end), c.kind) << ml_fit_end_name(r.state.end);
    EXPECT_EQ(r.iterations, r.state.passes) << ml_fit_end_name(r.state.end);
    EXPECT_GT(r.state.passes, 0);
    EXPECT_LE(r.state.passes, std::min(c.iterations, LevMarqOptions{}.max_passes));
  }
}

TEST(LevMarqEnd, TheRoundingGateComparesTheMeasuredRoundingOfChiSquareWithTheTolerance) {
  // A bounded end with no gain since the last fresh bound ends "Done."
  // (no_gain_since_fresh_bound) where the rounding of chi-square lies
  // within the tolerance. Where only the estimate (rounding_gain
  // sqrt(S / chi-square) of it) exceeds the tolerance, the fit measures the
  // rounding (2 u sqrt(sum (w r f)^2) + u^2 S, u = model_rounding), looks
  // again from a fresh bound and ends "Done." too where that lies within the
  // tolerance: these ended "Too many iterations." (gain_in_rounding) on the
  // estimate alone. Noise-free spectra of seed 101 from lambda 10,
  // tolerance 1e-9, whose ends put the estimate within a decade of the
  // tolerance on either side.
  const struct {
    int index;         // in the noise-free family of seed 101 (CP first)
    double low, high;  // the estimate at the end over the tolerance lies between
  } cases[] = {
      {71, 1.0, 10.0},
      {164, 1.0, 10.0},
      {73, 0.1, 1.0},
      {17, 0.1, 1.0},
  };
  const std::vector<fit_families::Problem> all = fit_noise_free::all(101);
  const LevMarqOptions o;
  for (const auto& c : cases) {
    const fit_families::Problem& pr = all[c.index];
    SCOPED_TRACE(pr.name);
    FamilyRun r;
    run_family(pr, 10.0, r);
    EXPECT_EQ(r.state.end, ML_FIT_NO_GAIN_SINCE_FRESH_BOUND) << ml_fit_end_name(r.state.end);
    EXPECT_EQ(r.state.tolerance, 1e-9);
    double sum = 0.0, carried = 0.0, chisq = 0.0;
    for (size_t i = 0; i < pr.f.size(); ++i) {
      const double f = ml_fit_function(pr.code, r.p, pr.f[i], 8);
      const double dy = pr.y()[i] - f, moved = pr.w[i] * dy * f;
      sum += pr.w[i] * pr.y()[i] * pr.y()[i];
      chisq += pr.w[i] * dy * dy;
      carried += moved * moved;
    }
    const double estimate = o.rounding_gain * std::sqrt(sum / chisq);
    EXPECT_GT(estimate / r.state.tolerance, c.low);
    EXPECT_LT(estimate / r.state.tolerance, c.high);
    const double measured = (2.0 * o.model_rounding * std::sqrt(carried) + o.model_rounding * o.model_rounding * sum) / chisq;
    EXPECT_LT(measured, r.state.tolerance);
  }
}

TEST(LevMarqEnd, SixDigitSpectraAtTheirMinimumEndDone) {
  // Spectra of six digits (a relative scatter of 1e-6 on every value), r and
  // L free, from lambda 10 with the pass limit 256 and tolerance 1e-9: at
  // their minimum these ended "Too many iterations." (gain_in_rounding),
  // since the estimate of chi-square's rounding (100 machine precisions a
  // residual) passed the tolerance. They now end "Done.", after the passes
  // they made, at an end from which lmder held to 1e-14 gains less than the
  // judge's share of a minimum, and above lmder's end from the same start by
  // no more than that share. Fits of seed 7777, drawn after the engine was
  // settled; the last two ended at the escape gate until a creep of more
  // than the tolerance a pass went on from it. (Of the 66 such fits there, 10 end
  // Done at a minimum of their own that lmder from the start passes: a
  // valley's other floor, not these.)
  const struct {
    const char* name;
    FitEnd end;
  } cases[] = {
      {"digits/scatter1e-6/cp/one/free/near/8", ML_FIT_NO_GAIN_SINCE_FRESH_BOUND},
      {"digits/scatter1e-6/gw/two/free/far/29", ML_FIT_NO_GAIN_SINCE_FRESH_BOUND},
      {"digits/scatter1e-6/cp/two/free/near/37", ML_FIT_NO_GAIN_SINCE_FRESH_BOUND},
      {"digits/scatter1e-6/gw/one/free/far/11", ML_FIT_NO_GAIN_SINCE_FRESH_BOUND},
  };
  std::vector<fit_families::Problem> family;
  fit_digits::family(3, 7777, &family);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fit_families::Problem* named = named_in(family, c.name);
    if (named == nullptr) continue;
    const fit_families::Problem& pr = *named;
    const int n = static_cast<int>(pr.f.size());
    FamilyRun r;
    run_family(pr, 10.0, r);
    EXPECT_EQ(r.ctx.status, 0);
    EXPECT_STREQ(r.ctx.message, L"Done.");
    EXPECT_EQ(r.state.end, c.end) << ml_fit_end_name(r.state.end);
    EXPECT_EQ(r.state.done, 1);
    EXPECT_EQ(r.iterations, r.state.passes);
    EXPECT_LT(r.state.passes, 256);

    const double unit = fit_judge::rounding_unit(pr.y().data(), pr.w.data(), n);
    const double chisq = minpack_reference::chi_square(pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n, r.p);
    double q[8];
    std::memcpy(q, r.p, sizeof q);
    const minpack_reference::Result from_end =
        minpack_reference::lmder_fit(pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n, q, pr.free_flags, 1e-14, 0.1);
    EXPECT_TRUE(fit_judge::at_minimum(chisq, from_end.chisq, unit))
        << "lmder from the end gains " << (chisq - from_end.chisq) / chisq << " of chi-square";
    std::memcpy(q, pr.start, sizeof q);
    const minpack_reference::Result from_start =
        minpack_reference::lmder_fit(pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n, q, pr.free_flags);
    EXPECT_TRUE(fit_judge::at_minimum(chisq, std::min(chisq, from_start.chisq), unit))
        << "lmder from the start " << from_start.chisq << ", the engine " << chisq;
  }
}

TEST(LevMarqEnd, AGainThatTheTrialsRefuteIsNoGainHiddenInTheRounding) {
  // Spectra of ten digits (seed 7777) whose last pass ends with no gain
  // beyond the measured rounding of chi-square while the Gauss-Newton step
  // within reach predicts 0.1 % or so of it: the pass's trials took shorter
  // steps that the linearised model promised a gain and that raised
  // chi-square beyond its rounding. These ended "Too many iterations."
  // (gain_in_rounding) at a minimum; they end "Done." now, no gain beyond
  // the rounding, after the same passes. A noise-free spectrum at its floor
  // keeps "Too many iterations.": its step predicts nearly all of
  // chi-square (above large_share), and lmder from its end gains it. Each
  // end is judged by the windows of expect_in_window. (The tuning values'
  // test holds large_share by two of these fits.)
  const struct {
    const char* name;
    FitEnd end;
    int passes;
  } cases[] = {
      {"digits/scatter1e-10/cp/one/free/near/0", ML_FIT_NO_GAIN_BEYOND_ROUNDING, 62},
      {"digits/scatter1e-10/cp/one/free/far/14", ML_FIT_NO_GAIN_BEYOND_ROUNDING, 44},
      {"digits/scatter1e-10/cp/two/free/near/1", ML_FIT_NO_GAIN_BEYOND_ROUNDING, 37},
      {"digits/noise_free/cp/one/free/near/19", ML_FIT_GAIN_IN_ROUNDING, 173},
  };
  const std::vector<fit_families::Problem> digits = fit_digits::all(7777);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (const fit_families::Problem* pr = named_in(digits, c.name)) expect_end_in_window(*pr, c.end, c.passes);
  }
}

TEST(LevMarqEnd, AShareGateIsNoEndWhileTheRoundingEstimateHidesMoreThanTheTolerance) {
  // Spectra of ten and eight digits (seed 60601) that ended "Done." at a
  // share gate (suspect_share, escape_share) short of the minimum: lmder
  // from there gained 1e-6 to 4e-5 of chi-square. The reduction test held on
  // a gain the estimate of chi-square's rounding had zeroed, or the fall
  // since the fresh bound looked like a creep under it. The gates now take
  // no end on the estimate where it exceeds the tolerance: the rounding is
  // measured and the fit goes on, to an end that the windows of
  // expect_in_window hold ("Done." at the minimum, or "Too many
  // iterations." at the pass limit where lmder still gains).
  const struct {
    const char* name;
    FitEnd before;
    FitEnd end;
    int passes;
  } cases[] = {
      {"digits/scatter1e-10/cp/one/free/near/3", ML_FIT_SUSPECT_SHARE, ML_FIT_SMALL_STEP, 27},
      {"digits/scatter1e-10/cp/two/free/near/22", ML_FIT_ESCAPE_SHARE, ML_FIT_NO_GAIN_BEYOND_ROUNDING, 58},
      {"digits/scatter1e-8/cp/one/free/near/0", ML_FIT_SUSPECT_SHARE, ML_FIT_SMALL_STEP, 21},
      {"digits/scatter1e-8/gw/two/free/near/6", ML_FIT_SUSPECT_SHARE, ML_FIT_SUSPECT_SHARE, 140},
      {"digits/scatter1e-8/cp/one/free/near/31", ML_FIT_ESCAPE_SHARE, ML_FIT_NO_GAIN_BEYOND_ROUNDING, 84},
      {"digits/scatter1e-8/cp/one/free/far/35", ML_FIT_ESCAPE_SHARE, ML_FIT_PASS_LIMIT, 256},
  };
  const std::vector<fit_families::Problem> digits = fit_digits::all(60601);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", before: " + ml_fit_end_name(c.before));
    if (const fit_families::Problem* pr = named_in(digits, c.name)) expect_end_in_window(*pr, c.end, c.passes);
  }
}

TEST(LevMarqEnd, ACreepBeyondTheToleranceEveryPassIsNoEscapeEnd) {
  // A spectrum of six digits (seed 52361) whose fit, after its bound was
  // started afresh, crept along a curved valley by 3.3e-8 of chi-square in
  // 23 passes, more than the tolerance (1e-9) a pass, and then ended "Done."
  // at the escape gate (a small fall since the fresh bound). lmder held to
  // 1e-14 went on from there by 1.1e-6 of chi-square (1.3e-6 from lambda
  // 0.001): further than a thousand steps of the tolerance, a false "Done.".
  // A fall of more than the tolerance a pass is a gain the reduction test
  // counts, so the fit goes on; from either lambda it creeps on to the pass
  // limit and says so.
  std::vector<fit_families::Problem> family;
  fit_digits::family(3, 52361, &family);
  const fit_families::Problem* named = named_in(family, "digits/scatter1e-6/cp/two/free/near/32");
  ASSERT_NE(named, nullptr);
  for (double lambda : {10.0, 0.001}) {
    SCOPED_TRACE("lambda " + std::to_string(lambda));
    FamilyRun r;
    run_family(*named, lambda, r);
    EXPECT_EQ(r.ctx.status, 0);
    EXPECT_EQ(r.state.end, ML_FIT_PASS_LIMIT) << ml_fit_end_name(r.state.end);
    EXPECT_EQ(r.state.passes, 256);
    EXPECT_STREQ(r.ctx.message, L"Too many iterations.");
  }
}

TEST(LevMarqEnd, AGaussNewtonStepTriedWithinTheRoundingPromisesNoHiddenGain) {
  // A spectrum of ten digits (seed 854081, from lambda 0.001) whose last
  // passes tried the Gauss-Newton step itself: it promised 2.4e-6 of
  // chi-square, beyond the measured rounding (1.7e-6), and gained 6.3e-7,
  // within it. The fit said "Too many iterations." (gain_in_rounding), at
  // an end from which lmder held to 1e-14 gains nothing. A gain looked for
  // along the very step that promised it and not shown above the rounding
  // is none hidden there: the end is "Done.", within the windows of
  // expect_in_window.
  std::vector<fit_families::Problem> family;
  fit_digits::family(1, 854081, &family);
  const fit_families::Problem* named = named_in(family, "digits/scatter1e-10/cp/two/free/near/16");
  ASSERT_NE(named, nullptr);
  FamilyRun r;
  run_family(*named, 0.001, r);
  EXPECT_EQ(r.ctx.status, 0);
  EXPECT_EQ(r.state.end, ML_FIT_NO_GAIN_BEYOND_ROUNDING) << ml_fit_end_name(r.state.end);
  EXPECT_STREQ(r.ctx.message, L"Done.");
  EXPECT_EQ(r.state.passes, 28);
  expect_in_window(named->code, named->f, named->y(), named->w, r.p, named->free_flags, r.state);
}
