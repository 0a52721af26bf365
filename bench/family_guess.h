// The start that the session's Guess makes for a family problem, from the
// columns as Guess reads them (masked points take no part). Shared by the
// reference benchmark and the table of fit ends.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "fitting/fit_session.h"
#include "support/fit_families.h"

inline void family_guess(const fit_families::Problem& p, double* start) {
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
  velamor::fitting::GuessStartValues(&cols[0], &cols[1], &cols[2], &model);
  std::memcpy(start, model.parameters, sizeof model.parameters);
}
