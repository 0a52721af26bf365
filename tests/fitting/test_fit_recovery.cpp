// Fitting a spectrum that the calculation computed from known parameters
// gives those parameters back, with and without noise.
#include <gtest/gtest.h>

#include "fit_fixture.h"

using namespace fit_test;

namespace {

struct RecoveryCase {
  const char* name;
  int graph;
  double noise;
  double tolerance;  // relative, on every free parameter
};

}  // namespace

TEST(FitRecovery, KnownParametersComeBack) {
  const double truth[8] = {25.0, 2e-7, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};
  const RecoveryCase cases[] = {
      {"capacitance, exact", DOC_GRAPH_CAPACITANCE, 0.0, 1e-4},
      {"conductance, exact", DOC_GRAPH_CONDUCTANCE, 0.0, 1e-4},
      {"capacitance, 0.1 % noise", DOC_GRAPH_CAPACITANCE, 1e-3, 0.05},
      {"conductance, 0.1 % noise", DOC_GRAPH_CONDUCTANCE, 1e-3, 0.05},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    FitDocument d;
    d.Calculate(truth, 200, 100.0, 1e8, c.noise);
    auto s = d.Session(c.graph);
    // Start 30 % off every value; r and L held at the truth.
    for (int i = 0; i < 8; ++i) s->fields.parameters[i] = truth[i] * (i < 2 ? 1.0 : 1.3);
    s->fields.fixed[ML_PAR_R] = s->fields.fixed[ML_PAR_L] = 1;
    if (c.graph == DOC_GRAPH_CAPACITANCE) s->fields.fixed[ML_PAR_GLF] = 1, s->fields.parameters[ML_PAR_GLF] = truth[2];
    s->fields.points = 100;
    s->Fit();
    EXPECT_EQ(s->fitted, 1) << ml_to_utf8(s->result_text.c_str());
    EXPECT_NE(s->result_text.find(L"OK."), std::wstring::npos) << ml_to_utf8(s->result_text.c_str());
    for (int i = 0; i < 8; ++i)
      EXPECT_LT(RelativeError(d.model(c.graph)->parameters[i], truth[i]), c.tolerance) << "parameter " << i;
    EXPECT_GT(d.model(c.graph)->iterations, 1);
    EXPECT_TRUE(d.host.log.entries.empty());
  }
}
