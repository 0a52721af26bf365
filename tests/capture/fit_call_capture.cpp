// Every call of the fitting engine that a test program makes, written to
// the file named by VELAMOR_FIT_CAPTURE with its inputs, so that the same
// fits can be made again by another build of the engine and compared
// (bench/fit_end_table.cpp --replay). Linked with
// -Wl,--wrap of the two entries of the engine (their C++ names): each call
// goes on to the engine unchanged.
//
// A record: the test's name, then code, n, np, the given pass limit,
// lambda and tolerance (each present or not), the points, the parameters
// and the free flags, as raw little-endian numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mathlib/mathlib.h"

// The engine's own entries under the names the linker gives them beside
// the wrappers (the C++ names of ml_fit_levmarq and ml_fit_levmarq_state).
double real_levmarq(int code, const double* x, const double* y, const double* weights, int n, double* parameters,
                    double* errors, const int32_t* free_flags, int np, FitModel* model, int* iterations,
                    double* lambda, MathContext* ctx) __asm__("__real__Z14ml_fit_levmarqiPKdS0_S0_iPdS1_PKiiP8FitModelPiS1_P11MathContext");
double real_levmarq_state(FitState* state, int code, const double* x, const double* y, const double* weights,
                          int n, double* parameters, double* errors, const int32_t* free_flags, int np,
                          FitModel* model, int* iterations, double* lambda, MathContext* ctx)
    __asm__("__real__Z20ml_fit_levmarq_stateP8FitStateiPKdS2_S2_iPdS3_PKiiP8FitModelPiS3_P11MathContext");
double wrap_levmarq(int code, const double* x, const double* y, const double* weights, int n, double* parameters,
                    double* errors, const int32_t* free_flags, int np, FitModel* model, int* iterations,
                    double* lambda, MathContext* ctx) __asm__("__wrap__Z14ml_fit_levmarqiPKdS0_S0_iPdS1_PKiiP8FitModelPiS1_P11MathContext");
double wrap_levmarq_state(FitState* state, int code, const double* x, const double* y, const double* weights,
                          int n, double* parameters, double* errors, const int32_t* free_flags, int np,
                          FitModel* model, int* iterations, double* lambda, MathContext* ctx)
    __asm__("__wrap__Z20ml_fit_levmarq_stateP8FitStateiPKdS2_S2_iPdS3_PKiiP8FitModelPiS3_P11MathContext");

namespace {

FILE* capture_file() {
  static FILE* out = [] {
    const char* path = std::getenv("VELAMOR_FIT_CAPTURE");
    return path != nullptr && *path != '\0' ? std::fopen(path, "ab") : nullptr;
  }();
  return out;
}

void put_int(FILE* out, int64_t v) { std::fwrite(&v, sizeof v, 1, out); }
void put_real(FILE* out, double v) { std::fwrite(&v, sizeof v, 1, out); }

// Records the call's inputs; only calls that the engine would run (a
// context without a status, not refusing).
void record(int code, const double* x, const double* y, const double* weights, int n, const double* parameters,
            const double* errors, const int32_t* free_flags, int np, const int* iterations, const double* lambda,
            const MathContext* ctx) {
  FILE* out = capture_file();
  if (out == nullptr || ctx == nullptr || ctx->status != 0 || ctx->refuse == 1) return;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name =
      info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : std::string("none");
  put_int(out, static_cast<int64_t>(name.size()));
  std::fwrite(name.data(), 1, name.size(), out);
  const bool points = x != nullptr && y != nullptr && weights != nullptr && n > 0;
  const bool arrays = parameters != nullptr && free_flags != nullptr && np > 0 && np <= ML_FIT_MAX_PARAMETERS;
  put_int(out, code);
  put_int(out, n);
  put_int(out, np);
  put_int(out, points);
  put_int(out, arrays);
  put_int(out, errors != nullptr);
  put_int(out, iterations != nullptr ? *iterations : INT64_MIN);
  put_real(out, lambda != nullptr ? *lambda : 0.0);
  put_int(out, lambda != nullptr);
  put_real(out, ctx->tol);
  if (points)
    for (int i = 0; i < n; ++i) {
      put_real(out, x[i]);
      put_real(out, y[i]);
      put_real(out, weights[i]);
    }
  if (arrays)
    for (int k = 0; k < np; ++k) {
      put_real(out, parameters[k]);
      put_int(out, free_flags[k]);
    }
  std::fflush(out);
}

}  // namespace

double wrap_levmarq(int code, const double* x, const double* y, const double* weights, int n, double* parameters,
                    double* errors, const int32_t* free_flags, int np, FitModel* model, int* iterations,
                    double* lambda, MathContext* ctx) {
  record(code, x, y, weights, n, parameters, errors, free_flags, np, iterations, lambda, ctx);
  return real_levmarq(code, x, y, weights, n, parameters, errors, free_flags, np, model, iterations, lambda,
                      ctx);
}

double wrap_levmarq_state(FitState* state, int code, const double* x, const double* y, const double* weights,
                          int n, double* parameters, double* errors, const int32_t* free_flags, int np,
                          FitModel* model, int* iterations, double* lambda, MathContext* ctx) {
  record(code, x, y, weights, n, parameters, errors, free_flags, np, iterations, lambda, ctx);
  return real_levmarq_state(state, code, x, y, weights, n, parameters, errors, free_flags, np, model,
                            iterations, lambda, ctx);
}
