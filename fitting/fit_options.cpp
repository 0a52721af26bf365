// The fitting options' checks and where they go.
#include "fitting/fit_options.h"

#include "fitting/fit_session.h"

namespace velamor::fitting {

namespace {
bool Within(double v, double low, double high) { return v >= low && v <= high; }
}  // namespace

FitOptions::FitOptions(const AppOptions& settings) {
  fields.max_iterations = settings.fit.iterations;
  fields.lambda = settings.fit.lambda;
  fields.tol = settings.tol;
  fields.reltol = settings.reltol;
}

bool FitOptions::OnApply(AppOptions* settings, MathContext* ctx) {
  if (changed == 0 || settings == nullptr || ctx == nullptr) return false;
  if (!Within(fields.tol, kMinTolerance, kMaxTolerance)) fields.tol = ctx->tol;
  if (!Within(fields.reltol, kMinTolerance, kMaxTolerance)) fields.reltol = ctx->reltol;
  if (!Within(fields.lambda, kMinLambda, kMaxLambda)) fields.lambda = settings->fit.lambda;
  // The replacement comes from the context, which the console may have set
  // to anything: it is held to the fitting's own range too.
  if (fields.max_iterations < kOptionsMinIterations || fields.max_iterations > kOptionsMaxIterations)
    fields.max_iterations = FitIterationLimit(ctx->maxiter);
  settings->tol = fields.tol;
  settings->reltol = fields.reltol;
  settings->fit.lambda = fields.lambda;
  settings->fit.iterations = fields.max_iterations;
  ctx->tol = fields.tol;
  ctx->reltol = fields.reltol;
  ctx->maxiter = fields.max_iterations;
  int iterations = fields.max_iterations;
  double lambda = fields.lambda;
  ml_fit_init(&iterations, &lambda);
  changed = 0;
  return true;
}

}  // namespace velamor::fitting
