// The text of the fit report dialog (CFitterReport). Qt-free.
#pragma once

#include <string>

#include "mathlib/mathlib.h"

namespace velamor::fitting {

inline constexpr int kReportChars = 1024;

// The full result of a fitted model: every parameter (" (fixed)" behind a
// held one) and the fit result.
std::wstring FitReportText(const FitModel* model, MathContext* ctx);

}  // namespace velamor::fitting
