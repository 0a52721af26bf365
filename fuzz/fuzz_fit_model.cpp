// The fitted-model decoder as the fitting session uses a stored model: the
// 976-byte record is decoded and copied, its model evaluated, and the
// engine run from its code, parameters, free flags, count, iteration limit
// and damping value over points of its own spectrum. The byte after the
// record gives the number of points (1..64), the reals after it disturb
// the measured values.
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "mathlib/mathlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  uint8_t image[ML_FIT_MODEL_IMAGE_SIZE] = {};
  in.take(image, sizeof image);
  FitModel model{};
  ml_fit_model_decode(&model, image);
  FitModel copy{};
  ml_fit_model_copy(&copy, &model);
  uint8_t again[ML_FIT_MODEL_IMAGE_SIZE], third[ML_FIT_MODEL_IMAGE_SIZE];
  ml_fit_model_encode(&model, again);
  ml_fit_model_encode(&copy, third);
  if (std::memcmp(again, third, sizeof again) != 0) __builtin_trap();

  // Frequencies as a measurement has them, 100 Hz to 10 MHz.
  const int n = in.small(1, 64);
  std::vector<double> x(n), y(n), w(n, 1.0);
  for (int i = 0; i < n; ++i) {
    x[i] = n == 1 ? 1e3 : 100.0 * std::pow(1e5, static_cast<double>(i) / (n - 1));
    double p[8];
    std::memcpy(p, model.parameters, sizeof p);
    y[i] = ml_fit_function(model.code, p, x[i], model.count);
    if (in.left() >= 8) {
      const double d = in.real();
      if (std::isfinite(d)) y[i] *= 1.0 + std::remainder(d, 0.01);
    }
    if (in.left() > 0 && in.byte() == 0) w[i] = 0.0;
  }
  double derivatives[8];
  double p[8];
  std::memcpy(p, model.parameters, sizeof p);
  ml_fit_derivatives(model.code, p, derivatives, model.count, x[0]);

  MathContext ctx;
  ml_init(&ctx);
  ctx.pump = 1;  // the progress text is written as in the program
  int iterations = model.iterations;
  double lambda = model.lambda;
  ml_fit_levmarq(model.code, x.data(), y.data(), w.data(), n, model.parameters, model.errors,
                 model.free_flags, model.count, &model, &iterations, &lambda, &ctx);
  return 0;
}
