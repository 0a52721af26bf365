// The pass count the fit's result text shows: the passes the engine made,
// for the noise-free spectrum of the shared fixtures fitted on the
// capacitance graph with every parameter free, as the program's options
// have it (pass limit 256, lambda 10, tolerance 1e-9).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "fit_fixture.h"

namespace {

using namespace fit_test;

struct Spectrum {
  std::vector<double> f, cp, gw;
};

Spectrum ReadNoiseFree() {
  Spectrum s;
  std::ifstream in(VELAMOR_TEST_DATA "/noise-free-spectrum.txt");
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    double f = 0, cp = 0, gw = 0;
    if (fields >> f >> cp >> gw) {
      s.f.push_back(f);
      s.cp.push_back(cp);
      s.gw.push_back(gw);
    }
  }
  return s;
}

TEST(FitPassesShown, TheNoiseFreeSpectrumsTextSaysAfterHowManyPassesTheEngineEnded) {
  const Spectrum spectrum = ReadNoiseFree();
  ASSERT_EQ(spectrum.f.size(), 41u);
  const int n = 41;
  const double start[8] = {12, 1e-7, 1e-6, 1e-9, 2e-9, 1.1e-5, 1.2e-9, 1e-3};
  for (const int limit : {256, 512}) {
    SCOPED_TRACE(limit);
    FitDocument d;
    d.host.options.fit.iterations = limit;
    d.host.options.fit.lambda = 10.0;
    d.host.ctx.tol = 1e-9;
    // The document's columns hold the fixture's points, as an import of it
    // leaves them.
    d.Calculate(start, n, 100.0, 1e6);
    for (int i = 0; i < n; ++i) {
      d.measured(0)->values[i] = spectrum.f[i];
      d.measured(1)->values[i] = spectrum.cp[i];
      d.measured(2)->values[i] = spectrum.gw[i];
    }
    std::unique_ptr<FitSession> s = d.Session(DOC_GRAPH_CAPACITANCE);
    for (int i = 0; i < 8; ++i) {
      s->fields.parameters[i] = start[i];
      s->fields.fixed[i] = 0;
    }
    s->Fit();
    ASSERT_EQ(s->fitted, 1);

    // The engine's own run of the same fit.
    MathContext ctx;
    ml_init(&ctx);
    ctx.tol = 1e-9;
    FitState state;
    double p[8], err[8];
    std::memcpy(p, start, sizeof p);
    const std::vector<double> w(n, 1.0);
    const int32_t all_free[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    int iterations = limit;
    double lambda = 10.0;
    ml_fit_levmarq_state(&state, ML_MODEL_CP, spectrum.f.data(), spectrum.cp.data(), w.data(), n, p, err, all_free,
                         8, nullptr, &iterations, &lambda, &ctx);
    ASSERT_GT(state.passes, 1);
    ASSERT_LT(state.passes, limit) << ml_fit_end_name(state.end);
    const std::wstring after = L" after " + std::to_wstring(state.passes) + L" iterations.";
    EXPECT_NE(s->result_text.find(after), std::wstring::npos) << ml_to_utf8(s->result_text.c_str());
    EXPECT_EQ(d.model(0)->iterations, state.passes);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(d.model(0)->parameters[k], p[k]) << k;
  }
}

}  // namespace
