// The rules of the fitting options page (CFitterOptions): the engine's
// maximum iterations and initial lambda and the library tolerances, checked
// and stored in the settings record and the context. Qt-free.
#pragma once

#include <cstdint>

#include "mathlib/mathlib.h"
#include "shell/settings.h"

namespace velamor::fitting {

inline constexpr int kOptionsIterationsChars = 4;
inline constexpr int kOptionsRealChars = 20;
inline constexpr int kOptionsMinIterations = 10;
inline constexpr int kOptionsMaxIterations = 512;

struct FitOptionsFields {
  int max_iterations = 0;
  double lambda = 0.0;
  double tol = 0.0;
  double reltol = 0.0;
};

class FitOptions {
 public:
  // The page's values from the settings' fitting defaults and tolerances.
  explicit FitOptions(const AppOptions& settings);
  void OnFieldChanged() { changed = 1; }
  // The sheet's OK or Apply: out-of-range values replaced, then stored in
  // the settings and the context. True when values were stored.
  bool OnApply(AppOptions* settings, MathContext* ctx);

  FitOptionsFields fields;
  int32_t changed = 0;
};

}  // namespace velamor::fitting
