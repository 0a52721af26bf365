// The fitting session as tables: intervals, masks, fixed parameters, each
// failure message, the second attempt, the pass limit, the guesses, the
// fit curves and the report on the graph, and what the document keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "fit_fixture.h"
#include "fitting/column_resize.h"
#include "fitting/fit_advice.h"
#include "fitting/fit_report.h"
#include "fitting/fit_texts.h"
#include "platform/dc_record.h"
#include "shell/edit_real.h"
#include "support/fit_broken_step.h"
#include "support/fit_families.h"
#include "support/fit_roads.h"
#include "support/fit_problems.h"
#include "support/reference_levmarq.h"

using namespace fit_test;

namespace {

const double kTruth[8] = {25.0, 2e-7, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};

// A document with the truth's spectrum and a session whose fields start
// near it, r and L held.
struct Prepared {
  explicit Prepared(int graph = DOC_GRAPH_CAPACITANCE, int points = 100) {
    d.Calculate(kTruth, points);
    s = d.Session(graph);
    for (int i = 0; i < 8; ++i) s->fields.parameters[i] = kTruth[i] * (i < 2 ? 1.0 : 1.2);
    s->fields.fixed[ML_PAR_R] = s->fields.fixed[ML_PAR_L] = 1;
  }
  FitDocument d;
  std::unique_ptr<FitSession> s;
};

void MaskPoints(DataColumn* c, int from, int to) {
  for (int i = from; i < to; ++i) c->status[i] = ML_POINT_MASKED;
}

}  // namespace

TEST(FitSessionSheet, SpectraOf7To512PointsOfOneLength) {
  const struct {
    int lengths[3];
    bool starts;
  } cases[] = {{{7, 7, 7}, true}, {{512, 512, 512}, true}, {{6, 6, 6}, false}, {{513, 513, 513}, false},
               {{100, 100, 99}, false}};
  for (const auto& c : cases) {
    FitDocument d;
    for (int i = 0; i < 3; ++i) {
      DataColumn* one[1] = {d.measured(i)};
      ASSERT_TRUE(ResizeColumns(one, 1, c.lengths[i], &d.host.ctx));
    }
    EXPECT_EQ(d.Session(0)->OnInitSheet(), c.starts) << c.lengths[0] << " " << c.lengths[2];
  }
}

TEST(FitSessionFit, EachFailureAndItsMessage) {
  struct Case {
    const char* name;
    std::function<void(Prepared&)> change;
    const wchar_t* message;
    int icon;
    int fitted_after;  // the fitted flag after a successful fit before
  } cases[] = {
      {"6 curve points", [](Prepared& p) { p.s->fields.points = 6; }, kFitBadPoints, 2, 1},
      {"513 curve points", [](Prepared& p) { p.s->fields.points = 513; }, kFitBadPoints, 2, 1},
      {"2 points left unmasked in F",
       [](Prepared& p) { MaskPoints(p.d.measured(0), 2, 100); }, kFitMasked, 2, 0},
      {"2 points left unmasked in CP",
       [](Prepared& p) { MaskPoints(p.d.measured(1), 0, 98); }, kFitMasked, 2, 0},
      {"more free parameters than points",
       [](Prepared& p) {
         MaskPoints(p.d.measured(1), 0, 96);
         for (int32_t& f : p.s->fields.fixed) f = 0;
       },
       kFitEngineError, 1, 0},
      {"an interval from 0 Hz",
       [](Prepared& p) {
         PlotRecord* g = p.d.doc->CapacitancePlot();
         g->axis[PL_AXIS_BOTTOM].minimum = 0.0;
         p.s->fields.from = 0.0;
       },
       kFitBadInterval, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepared p;
    p.s->Fit();
    ASSERT_EQ(p.s->fitted, 1);
    p.d.host.log.entries.clear();
    c.change(p);
    p.s->Fit();
    ASSERT_FALSE(p.d.host.log.entries.empty());
    const auto& e = p.d.host.log.entries[0];
    EXPECT_EQ(e.text.substr(0, std::wcslen(c.message)), c.message);
    EXPECT_EQ(e.stamp, 1);
    EXPECT_EQ(e.box, 1);
    EXPECT_EQ(e.icon, c.icon);
    if (c.message == kFitEngineError) {
      EXPECT_EQ(e.text, L"An error occurred during fitting: \r\nInsufficient number of points.");
      ASSERT_EQ(p.d.host.log.entries.size(), 2u);
      EXPECT_EQ(p.d.host.log.entries[1].text, L"\r\n");
      EXPECT_EQ(p.d.host.log.entries[1].stamp, 0);
    }
    EXPECT_EQ(p.s->fitted, c.fitted_after);
    EXPECT_EQ(*p.d.doc->GetBusyFlag(), 0);
  }
}

TEST(FitSessionFit, AStepTheEngineCannotComputeIsAFailure) {
  // A start so far off that the engine's step cannot be computed in its
  // second pass. The engine ended it "Too many iterations." with its status
  // clear, so the session wrote "after 100 iterations" as after a stop at
  // the pass limit; the fit failed, and it says so.
  const fit_broken_step::Fit& f = fit_broken_step::kFits[0];
  ASSERT_EQ(f.code, ML_MODEL_CP);
  Prepared p(DOC_GRAPH_CAPACITANCE, f.n);
  for (int i = 0; i < f.n; ++i) {
    p.d.measured(0)->values[i] = f.x[i];
    p.d.measured(1)->values[i] = f.y[i];
  }
  for (int k = 0; k < 8; ++k) {
    p.s->fields.parameters[k] = f.start[k];
    p.s->fields.fixed[k] = 0;
  }
  p.d.host.options.fit.lambda = f.lambda;
  p.s->Fit();
  EXPECT_EQ(p.s->fitted, 0);
  ASSERT_FALSE(p.d.host.log.entries.empty()) << ml_to_utf8(p.s->result_text.c_str());
  // The failure's message, and (as after every fit that ran and failed)
  // what to fix.
  const std::wstring failed = L"An error occurred during fitting: \r\nParameters evaluation error.\r\nFix ";
  EXPECT_EQ(p.d.host.log.entries[0].text.substr(0, failed.size()), failed);
  EXPECT_EQ(p.d.host.log.entries[0].icon, 1);
  // The result field starts as the box does, and keeps the text whole.
  EXPECT_EQ(p.s->result_text.substr(0, failed.size()), failed) << ml_to_utf8(p.s->result_text.c_str());
  const std::wstring& boxed = p.d.host.log.entries[0].text;
  EXPECT_EQ(p.s->result_text.substr(0, boxed.size()), boxed);
  EXPECT_EQ(p.s->result_text.find(L" after "), std::wstring::npos) << ml_to_utf8(p.s->result_text.c_str());
  EXPECT_EQ(*p.d.doc->GetBusyFlag(), 0);
}

TEST(FitSessionFit, AnEngineThatRefusesToStartFitsNothing) {
  // While the context refuses the engine, a call returns at once with the
  // status clear and the message as it was. The session read the status
  // alone and went on as after a converged run, from a state the engine
  // never wrote; it reads the engine's end, a refusal, and keeps the model.
  Prepared p;
  const FitModel before = *p.d.model(DOC_GRAPH_CAPACITANCE);
  p.d.doc->Context()->refuse = 1;
  p.s->Fit();
  p.d.doc->Context()->refuse = 0;
  EXPECT_EQ(p.s->fitted, 0);
  const FitModel& after = *p.d.model(DOC_GRAPH_CAPACITANCE);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(after.parameters[k], before.parameters[k]) << k;
  EXPECT_EQ(after.result, before.result);
  EXPECT_EQ(*p.d.doc->GetBusyFlag(), 0);
}

TEST(FitSessionFit, IntervalHeldToTheGraphsBottomAxis) {
  const struct {
    double from, to;
    bool reset;
  } cases[] = {{1e3, 1e6, false}, {1e3, 1.1e3, true}, {50.0, 1e6, true}, {1e3, 2e8, true}, {900, 1e3, false}};
  for (const auto& c : cases) {
    Prepared p;
    const PlotAxis& bottom = p.d.doc->CapacitancePlot()->axis[PL_AXIS_BOTTOM];
    p.s->fields.from = c.from;
    p.s->fields.to = c.to;
    p.s->Fit();
    ASSERT_EQ(p.s->fitted, 1);
    const double from = c.reset ? bottom.minimum : c.from;
    const double to = c.reset ? bottom.maximum : c.to;
    EXPECT_EQ(p.s->fields.from, from) << c.from << " " << c.to;
    EXPECT_EQ(p.d.fit(0)->values[0], from);
    EXPECT_EQ(p.d.fit(0)->values[p.d.fit(0)->length - 1], to);
  }
}

TEST(FitSessionFit, FitCurvesInBothGraphs) {
  Prepared p;
  p.s->fields.points = 64;
  p.s->Fit();
  ASSERT_EQ(p.s->fitted, 1);
  const FitModel* m = p.d.model(0);
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(p.d.fit(c)->length, 64);
    EXPECT_EQ(p.d.fit(c)->empty, 0);
  }
  for (int j = 0; j < 64; ++j) {
    const double f = p.d.fit(0)->values[j];
    EXPECT_EQ(p.d.fit(1)->values[j], ml_admittance_cp(m->parameters, f));
    EXPECT_EQ(p.d.fit(2)->values[j], ml_admittance_gw(m->parameters, f));
  }
  const PlotRecord* plots[2] = {p.d.doc->CapacitancePlot(), p.d.doc->ConductancePlot()};
  for (int g = 0; g < 2; ++g) {
    ASSERT_EQ(plots[g]->curve_count, 2);
    EXPECT_EQ(plots[g]->curve[1].x, p.d.fit(0));
    EXPECT_EQ(plots[g]->curve[1].y, p.d.fit(g + 1));
  }
  EXPECT_TRUE(p.d.doc->IsModified());
  // A second fit replaces the curves, it does not add more.
  p.s->Fit();
  EXPECT_EQ(plots[0]->curve_count, 2);
  EXPECT_EQ(plots[1]->curve_count, 2);
}

TEST(FitSessionFit, FixedParametersStayAndHaveNoError) {
  Prepared p;
  p.s->fields.fixed[ML_PAR_C2] = 1;
  p.s->fields.parameters[ML_PAR_C2] = kTruth[ML_PAR_C2];
  p.s->Fit();
  ASSERT_EQ(p.s->fitted, 1);
  const FitModel* m = p.d.model(0);
  for (int i : {ML_PAR_R, ML_PAR_L, ML_PAR_C2}) {
    EXPECT_EQ(m->parameters[i], kTruth[i]);
    EXPECT_EQ(m->errors[i], 0.0);
    EXPECT_EQ(m->free_flags[i], 0);
    EXPECT_EQ(p.s->fields.fixed[i], 1);
  }
  // Every parameter fixed: the curve is computed and counts as a fit.
  Prepared all;
  for (int32_t& f : all.s->fields.fixed) f = 1;
  const double before = all.s->fields.parameters[ML_PAR_CHF];
  all.s->Fit();
  EXPECT_EQ(all.s->fitted, 1);
  EXPECT_EQ(all.d.model(0)->parameters[ML_PAR_CHF], before);
  EXPECT_EQ(all.d.doc->ConductancePlot()->curve_count, 2);
  EXPECT_TRUE(all.d.host.log.entries.empty());
}

TEST(FitSessionFit, WithEveryParameterFixedTheTextChecksTheGivenValues) {
  // A line followed to the end can leave no parameter free: the result
  // field then tells of the values given, not of the fit before them.
  const struct {
    const char* name;
    double l;
    std::wstring tail;
  } cases[] = {
      {"in range", kTruth[ML_PAR_L], L"OK."},
      // L is held already: no line asks to fix it.
      {"L below its range", -8.7e-8,
       L"Invalid parameters: L \r\nTry to give initial values or fix some parameters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepared p;
    p.s->Fit();  // a fit before, whose text the field shows
    ASSERT_EQ(p.s->fitted, 1);
    for (int i = 0; i < 8; ++i) {
      p.s->fields.parameters[i] = kTruth[i] * (i == ML_PAR_C2 ? 1.1 : 1.0);
      p.s->fields.fixed[i] = 1;
    }
    p.s->fields.parameters[ML_PAR_L] = c.l;
    p.s->Fit();
    EXPECT_EQ(p.s->fitted, 1);
    // The root of chi-square over the 100 points, none free.
    const FitModel* m = p.d.model(0);
    double chisq = 0.0;
    for (int i = 0; i < 100; ++i) {
      const double dy = p.d.measured(1)->values[i] - ml_admittance_cp(m->parameters, p.d.measured(0)->values[i]);
      chisq += dy * dy;
    }
    EXPECT_LT(RelativeError(m->result, std::sqrt(chisq / 100)), 1e-12);
    wchar_t chi[32] = L"";
    ml_format_one(chi, 32, L"%.4e", m->result);
    ml_number_tidy(chi);
    EXPECT_EQ(p.s->result_text, std::wstring(L"Chi\u00B2 = ") + chi + L" after 0 iteration.\r\n" + c.tail);
  }
}

TEST(FitSessionFit, GivenValuesSayOkOnlyAfterAChiSquareOverTheUsablePoints) {
  // Every parameter fixed in range: "OK." follows the chi-square of the
  // given values over the points the fit can use (masked ones take no
  // part); with no point left there is no chi-square, and no "OK.".
  const struct {
    const char* name;
    int masked;  // CP points masked from the first
    int f_masked;  // F points masked from the last
  } cases[] = {{"every point", 0, 0}, {"three points left", 90, 7}, {"one point left", 99, 0},
               {"none left", 95, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepared p;
    MaskPoints(p.d.measured(DOC_COL_CP), 0, c.masked);
    MaskPoints(p.d.measured(DOC_COL_F), 100 - c.f_masked, 100);
    for (int i = 0; i < 8; ++i) {
      p.s->fields.parameters[i] = kTruth[i] * (i == ML_PAR_C2 ? 1.1 : 1.0);
      p.s->fields.fixed[i] = 1;
    }
    p.s->Fit();
    const int usable = 100 - c.masked - c.f_masked;
    if (usable == 0) {
      EXPECT_EQ(p.s->fitted, 0);
      EXPECT_EQ(p.s->result_text, kFitMasked);
      EXPECT_EQ(p.d.model(0)->result_known, 0);
      continue;
    }
    ASSERT_EQ(p.s->fitted, 1);
    const FitModel* m = p.d.model(0);
    double chisq = 0.0;
    for (int i = c.masked; i < 100 - c.f_masked; ++i) {
      const double dy = p.d.measured(1)->values[i] - ml_admittance_cp(m->parameters, p.d.measured(0)->values[i]);
      chisq += dy * dy;
    }
    EXPECT_EQ(m->result_known, 1);
    EXPECT_LT(RelativeError(m->result, std::sqrt(chisq / usable)), 1e-12);
    wchar_t chi[32] = L"";
    ml_format_one(chi, 32, L"%.4e", m->result);
    ml_number_tidy(chi);
    EXPECT_EQ(p.s->result_text, std::wstring(L"Chi\u00B2 = ") + chi + L" after 0 iteration.\r\nOK.");
  }
}

TEST(FitSessionFit, AStopAtThePassLimitOutOfRangeSaysWhatToFix) {
  // One pass from 20 percent off with L held below its range, as leads
  // whose correction over-subtracted their inductance give it: the text
  // gives the chi-square reached and the range check; what to fix never
  // names L, which is held already.
  Prepared p;
  p.d.host.options.fit.iterations = 1;
  p.s->fields.parameters[ML_PAR_L] = -8.7e-8;
  p.s->Fit();
  const std::wstring& t = p.s->result_text;
  EXPECT_EQ(t.rfind(std::wstring(kTooManyIterations) + L"\r\nChi\u00B2 = ", 0), 0u) << ml_to_utf8(t.c_str());
  EXPECT_NE(t.find(L"\r\nInvalid parameters: L "), std::wstring::npos) << ml_to_utf8(t.c_str());
  const std::wstring line = t.substr(t.rfind(L"\r\n") + 2);
  EXPECT_EQ(line.find(L"Fix L at"), std::wstring::npos) << ml_to_utf8(line.c_str());
  EXPECT_EQ(line.find(L" L at "), std::wstring::npos) << ml_to_utf8(line.c_str());
}

TEST(FitSessionFit, ConductanceGraphFitsGwWithItsStatusBytes) {
  // CP masked everywhere but G/w whole: the conductance fit runs.
  Prepared p(DOC_GRAPH_CONDUCTANCE);
  MaskPoints(p.d.measured(1), 0, 100);
  p.s->Fit();
  EXPECT_EQ(p.s->fitted, 1);
  EXPECT_EQ(p.d.model(1)->code, ML_MODEL_GW);
  EXPECT_LT(RelativeError(p.d.model(1)->parameters[ML_PAR_GLF], kTruth[ML_PAR_GLF]), 1e-4);
  // The same masks stop the capacitance fit.
  Prepared q(DOC_GRAPH_CAPACITANCE);
  MaskPoints(q.d.measured(1), 0, 100);
  q.s->Fit();
  EXPECT_EQ(q.s->fitted, 0);
  EXPECT_EQ(q.d.host.log.entries.at(0).text, kFitMasked);
}

TEST(FitSessionFit, EveryFitStartsFromTheSettingsLimit) {
  EXPECT_EQ(FitIterationLimit(0), 1);
  EXPECT_EQ(FitIterationLimit(40), 40);
  EXPECT_EQ(FitIterationLimit(512), 512);
  EXPECT_EQ(FitIterationLimit(2048), 512);
  Prepared p;
  p.s->Fit();
  ASSERT_EQ(p.s->fitted, 1);
  const int passes = p.d.model(0)->iterations;
  ASSERT_GT(passes, 2);
  // What a fit ended with (a pass count, a damping value) is not the next
  // fit's limit and start.
  p.d.model(0)->iterations = 1;
  p.d.model(0)->lambda = 1e12;
  for (int i = 2; i < 8; ++i) p.s->fields.parameters[i] = kTruth[i] * 1.2;
  p.s->Fit();
  EXPECT_EQ(p.s->fitted, 1);
  EXPECT_NE(p.s->result_text.find(L"OK."), std::wstring::npos);
  EXPECT_EQ(p.s->result_text.find(kTooManyIterations), std::wstring::npos);
}

TEST(FitSessionFit, PassLimitSaysSoAndKeepsTheResultItReached) {
  Prepared p;
  p.d.host.options.fit.iterations = 1;
  p.s->Fit();
  EXPECT_EQ(p.s->fitted, 1);
  const FitModel* m = p.d.model(0);
  for (double e : m->errors) EXPECT_EQ(e, 0.0);
  EXPECT_EQ(m->iterations, 1);
  // The result is the root of the reduced chi-square at the parameters the
  // fit stopped on (6 free of 100 points), not the engine's 1.0.
  double chisq = 0.0;
  for (int i = 0; i < 100; ++i) {
    const double dy = p.d.measured(1)->values[i] - ml_admittance_cp(m->parameters, p.d.measured(0)->values[i]);
    chisq += dy * dy;
  }
  const double reached = std::sqrt(chisq / (100 - 6));
  ASSERT_GT(reached, 0.0);
  EXPECT_LT(RelativeError(m->result, reached), 1e-12) << m->result << " " << reached;
  // The text says so first, then the chi-square it reached after its one
  // pass, as every run does, and then the range check.
  wchar_t chi[32] = L"";
  ml_format_one(chi, 32, L"%.4e", m->result);
  ml_number_tidy(chi);
  const std::wstring head = std::wstring(kTooManyIterations) + L"\r\nChi\u00B2 = " + chi +
                            L" after 1 iteration. The errors are not known.\r\n";
  EXPECT_EQ(p.s->result_text.substr(0, head.size()), head) << ml_to_utf8(p.s->result_text.c_str());
  const std::wstring rest = p.s->result_text.substr(std::min(head.size(), p.s->result_text.size()));
  EXPECT_TRUE(rest == L"OK." || rest.rfind(L"Invalid parameters: ", 0) == 0) << ml_to_utf8(rest.c_str());
  // One pass from 20 percent off did not reach the minimum, and the report
  // shows what it reached.
  Prepared converged;
  converged.s->Fit();
  EXPECT_GT(m->result, 10.0 * converged.d.model(0)->result);
  MathContext ctx;
  ml_init(&ctx);
  wchar_t number[32] = L"";
  ml_format_real(number, 32, nullptr, nullptr, &ctx, m->result);
  const std::wstring report = FitReportText(m, &ctx);
  EXPECT_NE(report.find(std::wstring(L"Chi\u00B2 = ") + number + L"\r\n"), std::wstring::npos)
      << ml_to_utf8(report.c_str());
}

TEST(FitSessionFit, AConvergedFitWhoseErrorsCannotBeComputedIsKept) {
  // C1 and C2 behind one time constant: the data tell only their sum, so
  // the fit converges on it while the curvature matrix is singular.
  Prepared p;
  double* start = p.s->fields.parameters;
  start[ML_PAR_TAU2] = start[ML_PAR_TAU1];
  for (int i : {ML_PAR_GLF, ML_PAR_TAU1, ML_PAR_TAU2}) p.s->fields.fixed[i] = 1;
  // The spectrum of that model, with C1 + C2 = 5.5e-9.
  double truth[8];
  std::memcpy(truth, kTruth, sizeof truth);
  truth[ML_PAR_GLF] = start[ML_PAR_GLF];
  truth[ML_PAR_TAU1] = truth[ML_PAR_TAU2] = start[ML_PAR_TAU1];
  for (int i = 0; i < 100; ++i) p.d.measured(1)->values[i] = ml_admittance_cp(truth, p.d.measured(0)->values[i]);
  p.s->Fit();
  ASSERT_EQ(p.s->fitted, 1) << ml_to_utf8(p.d.host.log.All().c_str());
  EXPECT_TRUE(p.d.host.log.entries.empty());
  const FitModel* m = p.d.model(0);
  EXPECT_LT(RelativeError(m->parameters[ML_PAR_C1] + m->parameters[ML_PAR_C2], 5.5e-9), 1e-9);
  EXPECT_LT(RelativeError(m->parameters[ML_PAR_CHF], kTruth[ML_PAR_CHF]), 1e-9);
  for (double e : m->errors) EXPECT_EQ(e, 0.0);
  EXPECT_GT(m->iterations, 0);
  EXPECT_LT(m->result, 1e-15);
  EXPECT_EQ(p.s->result_text.substr(0, 7), L"Done.\r\n") << ml_to_utf8(p.s->result_text.c_str());
  EXPECT_NE(p.s->result_text.find(L"iterations. The errors are not known.\r\nOK."), std::wstring::npos)
      << ml_to_utf8(p.s->result_text.c_str());
  EXPECT_EQ(p.d.host.ctx.status, 0);
  EXPECT_EQ(p.d.doc->CapacitancePlot()->curve_count, 2);
  // The result check runs on it: out of range, it goes to the second
  // attempt like any converged fit.
  Prepared q;
  std::memcpy(q.s->fields.parameters, p.s->fields.parameters, sizeof truth);
  for (int i = 0; i < 8; ++i) q.s->fields.fixed[i] = p.s->fields.fixed[i];
  for (int i = 0; i < 100; ++i) {
    truth[ML_PAR_CHF] = 0.02;  // above the range of CHF
    q.d.measured(1)->values[i] = ml_admittance_cp(truth, q.d.measured(0)->values[i]);
  }
  q.s->Fit();
  EXPECT_NE(q.s->result_text.find(L"Invalid parameters: CHF "), std::wstring::npos)
      << ml_to_utf8(q.s->result_text.c_str());
}

TEST(FitSessionFit, InvalidResultGetsASecondAttemptFromGuessedValues) {
  // From a start far off with C2 free, the first run ends outside the
  // ranges; the guess and the second run are what the text reports.
  Prepared p;
  p.d.host.options.fit.iterations = 2;
  p.s->fields.parameters[ML_PAR_C2] = -1e-6;
  p.s->fields.parameters[ML_PAR_TAU2] = -5.0;
  p.s->Fit();
  EXPECT_EQ(p.s->fitted, 1);
  // The guess put positive time constants in place of the negative start.
  EXPECT_GT(p.d.model(0)->parameters[ML_PAR_TAU2], 0.0);
  EXPECT_FALSE(p.s->result_text.empty());
}

TEST(FitResultCheck, RangesAndText) {
  struct Case {
    int parameter;
    double value;
    bool valid;
  } cases[] = {
      {ML_PAR_C1, 0.0, true},     {ML_PAR_TAU1, 0.0, true},  {ML_PAR_R, 0.0, true},    {ML_PAR_L, 0.0, true},
      {ML_PAR_GLF, 0.0, false},   {ML_PAR_C2, 0.0, false},   {ML_PAR_TAU2, 0.0, false}, {ML_PAR_R, 1e9, true},
      {ML_PAR_R, 1.1e9, false},   {ML_PAR_CHF, 0.011, false}, {ML_PAR_C1, 1e-16, false}, {ML_PAR_TAU1, 1001, false},
  };
  MathContext ctx;
  ml_init(&ctx);
  for (const Case& c : cases) {
    FitModel m{};
    std::memcpy(m.parameters, kTruth, sizeof m.parameters);
    m.parameters[c.parameter] = c.value;
    EXPECT_EQ(CheckFitResult(&m, 5, false, &ctx).valid, c.valid) << c.parameter << " " << c.value;
  }
  FitModel m{};
  std::memcpy(m.parameters, kTruth, sizeof m.parameters);
  m.result = 1.23456789e-12;
  EXPECT_EQ(CheckFitResult(&m, 1, false, &ctx).text, L"Chi\u00B2 = 1.2346e-12 after 1 iteration.\r\nOK.");
  m.parameters[ML_PAR_GLF] = -1;
  m.parameters[ML_PAR_TAU2] = 2000;
  EXPECT_EQ(CheckFitResult(&m, 12, false, &ctx).text,
            L"Chi\u00B2 = 1.2346e-12 after 12 iterations.\r\nInvalid parameters: GLF Tau2 \r\n"
            L"Try to give initial values or fix some parameters.");
}

TEST(FitResultCheck, EveryRunGivesItsChiSquareAndTheRangeCheck) {
  // A stop at the pass limit and a converged fit without standard errors
  // say so first, then the chi-square they reached, so that the user can
  // compare it with the next press, and the range check as after any run.
  MathContext ctx;
  ml_init(&ctx);
  const std::wstring invalid = L"Invalid parameters: L \r\nTry to give initial values or fix some parameters.";
  const struct {
    const char* name;
    int iterations;
    bool too_many, errors_known;
    double l;
    std::wstring text;
  } cases[] = {
      {"pass limit, in range", 256, true, true, 2e-7,
       L"Too many iterations.\r\nChi\u00B2 = 3.2146e-4 after 256 iterations. The errors are not known.\r\nOK."},
      {"pass limit, L out of range", 256, true, true, -233.0,
       L"Too many iterations.\r\nChi\u00B2 = 3.2146e-4 after 256 iterations. The errors are not known.\r\n" +
           invalid},
      {"a limit of one pass", 1, true, true, 2e-7,
       L"Too many iterations.\r\nChi\u00B2 = 3.2146e-4 after 1 iteration. The errors are not known.\r\nOK."},
      {"converged, errors not known", 40, false, false, -8.7e-8,
       L"Done.\r\nChi\u00B2 = 3.2146e-4 after 40 iterations. The errors are not known.\r\n" + invalid},
      {"converged", 12, false, true, 2e-7, L"Chi\u00B2 = 3.2146e-4 after 12 iterations.\r\nOK."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FitModel m{};
    std::memcpy(m.parameters, kTruth, sizeof m.parameters);
    m.parameters[ML_PAR_L] = c.l;
    m.result = 3.21456e-4;
    const FitCheck check = CheckFitResult(&m, c.iterations, c.too_many, &ctx, c.errors_known);
    EXPECT_EQ(check.text, c.text) << ml_to_utf8(check.text.c_str());
    EXPECT_EQ(check.valid, c.l >= 0.0);
  }
}

// What Guess gives the parameters in the tests of the line: r, L, GLF, CHF,
// C1, Tau1, C2, Tau2.
const double kGuessed[8] = {100.0, 2.5e-8, 6.2831853e-7, 1.98e-10, 4.4e-10, 5.3e-5, 2.2e-10, 1.02e-6};

TEST(FitFixLine, EachParameterToFixAtAValueInItsRange) {
  // Every parameter outside its range and every one the spectrum hardly
  // determines, in parameter order: at its fitted value where that lies in
  // its range, r, L and C1 (with Tau1) at 0, any other at Guess's value held
  // to its range; each value as the parameters page writes it.
  MathContext ctx;
  ml_init(&ctx);
  const double nan = std::nan("");
  const double chf = kGuessed[ML_PAR_CHF];
  const struct {
    const char* name;
    std::vector<std::pair<int, double>> values;  // changed from kTruth
    std::vector<int> fixed;                      // held by the user
    std::vector<int> hardly;
    double chf_guess;
    std::wstring line;
  } cases[] = {
      {"L below its range", {{ML_PAR_L, -8.7e-8}}, {}, {}, chf,
       L"Fix L at 0: or give it a start value."},
      {"r below its range", {{ML_PAR_R, -4700.0}}, {}, {}, chf,
       L"Fix r at 0: or give it a start value."},
      {"C1 below its range, with Tau1", {{ML_PAR_C1, -7.3e-9}}, {}, {}, chf,
       L"Fix C1 at 0 and Tau1 at 0: or give them start values."},
      {"C1 below its range, Tau1 held at 0", {{ML_PAR_C1, -7.3e-9}, {ML_PAR_TAU1, 0.0}}, {ML_PAR_TAU1}, {},
       chf, L"Fix C1 at 0: or give it a start value."},
      {"C2 below its range", {{ML_PAR_C2, -6.5e-9}}, {}, {}, chf,
       L"Fix C2 at 2.2e-10: or give it a start value."},
      {"Tau1 above its range", {{ML_PAR_TAU1, 2000.0}}, {}, {}, chf,
       L"Fix Tau1 at 5.3e-5: or give it a start value."},
      {"GLF below its range and hardly determined", {{ML_PAR_GLF, -0.0127}}, {}, {ML_PAR_GLF}, chf,
       L"Fix GLF at 6.28319e-7 (the spectrum hardly determines GLF): or give it a start value."},
      {"L out, GLF hardly determined", {{ML_PAR_L, -233.0}, {ML_PAR_GLF, 5.4766e-3}}, {}, {ML_PAR_GLF},
       chf,
       L"Fix L at 0 and GLF at 5.4766e-3 (the spectrum hardly determines GLF): or give them start values."},
      {"three, in parameter order", {{ML_PAR_R, 4700.0}, {ML_PAR_L, -1.0}}, {}, {ML_PAR_GLF, ML_PAR_R},
       chf,
       L"Fix r at 4.7e+3, L at 0 and GLF at 5e-9 (the spectrum hardly determines r and GLF): or give them start "
       L"values."},
      {"a value Guess cannot give in range", {{ML_PAR_CHF, 0.02}}, {}, {}, -1e-12,
       L"Fix CHF at 1e-15: or give it a start value."},
      {"a value Guess gives above the range", {{ML_PAR_CHF, nan}}, {}, {}, 0.5,
       L"Fix CHF at 1e-2: or give it a start value."},
      // A parameter held already is never asked to be fixed.
      {"a held parameter outside its range", {{ML_PAR_L, -1e-7}}, {ML_PAR_L}, {}, chf, L""},
      {"a held C1 outside its range, Tau1 free", {{ML_PAR_C1, -7.3e-9}}, {ML_PAR_C1}, {}, chf, L""},
      {"C1 below its range, Tau1 held", {{ML_PAR_C1, -7.3e-9}}, {ML_PAR_TAU1}, {}, chf,
       L"Fix C1 at 0: or give it a start value."},
      {"a held and a free one outside their ranges", {{ML_PAR_L, -1e-7}, {ML_PAR_C2, -6.5e-9}}, {ML_PAR_L}, {},
       chf, L"Fix C2 at 2.2e-10: or give it a start value."},
      {"nothing to fix", {}, {}, {}, chf, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FitModel m{};
    m.count = 8;
    std::memcpy(m.parameters, kTruth, sizeof m.parameters);
    for (int32_t& f : m.free_flags) f = 1;
    for (const auto& [k, v] : c.values) m.parameters[k] = v;
    for (int k : c.fixed) m.free_flags[k] = 0;
    double guessed[8];
    std::memcpy(guessed, kGuessed, sizeof guessed);
    guessed[ML_PAR_CHF] = c.chf_guess;
    const std::vector<Fix> fixes = FixesAfterFit(&m, c.hardly, guessed);
    EXPECT_EQ(FixLine(fixes, &ctx), c.line) << ml_to_utf8(FixLine(fixes, &ctx).c_str());
    // Followed, the line leaves every free parameter in its range, and
    // names no parameter that is held.
    for (const Fix& f : fixes) {
      EXPECT_NE(m.free_flags[f.parameter], 0) << kParameterNames[f.parameter];
      m.parameters[f.parameter] = f.value;
    }
    for (int k = 0; k < 8; ++k) {
      if (m.free_flags[k] != 0) {
        EXPECT_TRUE(ParameterInRange(k, m.parameters[k])) << kParameterNames[k];
      }
    }
  }
}

TEST(FitFixLine, NeverNamesEveryFreeParameterToFix) {
  // Where the fixes would take every free parameter, those only hardly
  // determined stay free; where what is outside its range is all that is
  // free, the line says to give those start values instead (Guess's value
  // held to its range). Followed as it reads, something is left to fit,
  // and every value it names lies in its parameter's range.
  MathContext ctx;
  ml_init(&ctx);
  const struct {
    const char* name;
    std::vector<std::pair<int, double>> values;  // changed from kTruth
    std::vector<int> free;                       // the others held
    std::vector<int> hardly;
    std::wstring line;
  } cases[] = {
      {"the last two free, both far outside", {{ML_PAR_C2, 0.71}, {ML_PAR_TAU2, -2.45}}, {ML_PAR_C2, ML_PAR_TAU2},
       {}, L"Give C2 the start value 2.2e-10 and Tau2 the start value 1.02e-6: fixing them would leave nothing to fit."},
      {"the last two free, both outside and hardly determined", {{ML_PAR_C2, 0.71}, {ML_PAR_TAU2, -2.45}},
       {ML_PAR_C2, ML_PAR_TAU2}, {ML_PAR_TAU2, ML_PAR_C2},
       L"Give C2 the start value 2.2e-10 and Tau2 the start value 1.02e-6: fixing them would leave nothing to fit."},
      {"the one free outside", {{ML_PAR_TAU2, -2.45}}, {ML_PAR_TAU2}, {},
       L"Give Tau2 the start value 1.02e-6: fixing it would leave nothing to fit."},
      {"C1 outside with Tau1, the only free ones", {{ML_PAR_C1, -7.3e-9}}, {ML_PAR_C1, ML_PAR_TAU1}, {},
       L"Give C1 the start value 4.4e-10 and Tau1 the start value 5.3e-5: fixing them would leave nothing to fit."},
      {"one outside, the other free one hardly determined", {{ML_PAR_C2, -6.5e-9}}, {ML_PAR_C2, ML_PAR_TAU2},
       {ML_PAR_TAU2}, L"Fix C2 at 2.2e-10: or give it a start value."},
      {"both free ones hardly determined", {}, {ML_PAR_GLF, ML_PAR_C2}, {ML_PAR_GLF, ML_PAR_C2},
       L"Fix GLF at 5e-9 (the spectrum hardly determines GLF): or give it a start value."},
      {"the one free hardly determined", {}, {ML_PAR_GLF}, {ML_PAR_GLF},
       L"Give GLF the start value 6.28319e-7: fixing it would leave nothing to fit."},
      {"two of three free outside", {{ML_PAR_C2, 0.71}, {ML_PAR_TAU2, -2.45}},
       {ML_PAR_GLF, ML_PAR_C2, ML_PAR_TAU2}, {},
       L"Fix C2 at 2.2e-10 and Tau2 at 1.02e-6: or give them start values."},
      {"nothing free", {{ML_PAR_TAU2, -2.45}}, {}, {}, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FitModel m{};
    m.count = 8;
    std::memcpy(m.parameters, kTruth, sizeof m.parameters);
    for (const auto& [k, v] : c.values) m.parameters[k] = v;
    for (int k : c.free) m.free_flags[k] = 1;
    const std::vector<Fix> fixes = FixesAfterFit(&m, c.hardly, kGuessed);
    EXPECT_EQ(FixLine(fixes, &ctx), c.line) << ml_to_utf8(FixLine(fixes, &ctx).c_str());
    // Followed: a fixed value is typed and its box ticked, a start value
    // typed into a field left free.
    for (const Fix& f : fixes) {
      EXPECT_NE(m.free_flags[f.parameter], 0) << kParameterNames[f.parameter];
      EXPECT_TRUE(ParameterInRange(f.parameter, f.value)) << kParameterNames[f.parameter];
      m.parameters[f.parameter] = f.value;
      if (!f.start) m.free_flags[f.parameter] = 0;
    }
    int still_free = 0;
    for (int32_t f : m.free_flags) still_free += f != 0 ? 1 : 0;
    EXPECT_EQ(still_free > 0, !c.free.empty());
  }
}

TEST(FitFixLine, TheManualShowsTheLineAsTheProgramWritesIt) {
  // The fitting chapter's example of the line: read back into its fixes
  // (those in the brackets hardly determined), the program writes it the
  // same, to the character.
  std::ifstream in(std::string(VELAMOR_TEST_DATA) + "/../../manual/03-fitting.md");
  ASSERT_TRUE(in.good());
  std::vector<std::wstring> examples;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Fix ", 0) == 0) examples.emplace_back(line.begin(), line.end());  // ASCII
  ASSERT_EQ(examples.size(), 1u);
  const std::wstring& example = examples[0];
  // The names in the brackets, apart by ", " or " and ".
  std::vector<std::wstring> hardly;
  const size_t open = example.find(kFixHardly);
  if (open != std::wstring::npos) {
    std::wstring names = example.substr(open + std::wcslen(kFixHardly));
    names = names.substr(0, names.find(L')'));
    for (size_t at; (at = names.find(L" and ")) != std::wstring::npos;) names.replace(at, 5, L",");
    for (size_t at; (at = names.find(L", ")) != std::wstring::npos;) names.replace(at, 2, L",");
    for (size_t from = 0;;) {
      const size_t comma = names.find(L',', from);
      hardly.push_back(names.substr(from, comma == std::wstring::npos ? std::wstring::npos : comma - from));
      if (comma == std::wstring::npos) break;
      from = comma + 1;
    }
  }
  std::vector<Fix> fixes;
  for (const auto& [k, value] : fit_roads::fixes_of(example)) {
    ASSERT_GE(k, 0) << ml_to_utf8(example.c_str());
    const bool named = std::find(hardly.begin(), hardly.end(), kParameterNames[k]) != hardly.end();
    fixes.push_back({k, EditRealValue(value), named});
  }
  MathContext ctx;
  ml_init(&ctx);
  EXPECT_EQ(FixLine(fixes, &ctx), example) << ml_to_utf8(FixLine(fixes, &ctx).c_str());
}

TEST(FitResultCheck, APassLimitNamesTheFreeParametersThatNeverMoved) {
  // A stop at the pass limit with a parameter outside its range: the line
  // names that one and each free parameter the fit never moved, at its value.
  MathContext ctx;
  ml_init(&ctx);
  FitModel start{};
  start.count = 8;
  std::memcpy(start.parameters, kTruth, sizeof start.parameters);
  for (int i = 2; i < 8; ++i) start.free_flags[i] = 1;
  const std::wstring limit =
      L"Too many iterations.\r\nChi\u00B2 = 1.5e-3 after 3 iterations. The errors are not known.\r\n";
  const std::wstring invalid = L"Invalid parameters: Tau2 \r\nTry to give initial values or fix some parameters.\r\n";
  const struct {
    const char* name;
    std::vector<int> moved;  // the free parameters the stop left elsewhere
    double tau2;             // Tau2 where the stop left it
    std::wstring text;
  } cases[] = {
      {"in range: OK", {ML_PAR_CHF, ML_PAR_C1, ML_PAR_TAU1, ML_PAR_C2, ML_PAR_TAU2}, 3e-4, limit + L"OK."},
      {"every free parameter moved", {ML_PAR_GLF, ML_PAR_CHF, ML_PAR_C1, ML_PAR_TAU1, ML_PAR_C2}, 5000.0,
       limit + invalid + L"Fix Tau2 at 1.02e-6: or give it a start value."},
      {"GLF never moved", {ML_PAR_CHF, ML_PAR_C1, ML_PAR_TAU1, ML_PAR_C2}, 5000.0,
       limit + invalid +
           L"Fix GLF at 5e-9 and Tau2 at 1.02e-6 (the spectrum hardly determines GLF): or give them start values."},
      {"GLF and C2 never moved", {ML_PAR_CHF, ML_PAR_C1, ML_PAR_TAU1}, 5000.0,
       limit + invalid +
           L"Fix GLF at 5e-9, C2 at 1.5e-9 and Tau2 at 1.02e-6 (the spectrum hardly determines GLF and C2): or give "
           L"them start values."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FitModel now = start;
    for (int i : c.moved) now.parameters[i] *= 1.5;
    now.parameters[ML_PAR_TAU2] = c.tau2;
    now.result = 1.5e-3;
    FitCheck check = CheckFitResult(&now, 3, true, &ctx);
    if (!check.valid)
      AppendAdvice(&check, FixLine(FixesAfterFit(&now, UnmovedParameters(&start, &now), kGuessed), &ctx));
    EXPECT_EQ(check.text, c.text) << ml_to_utf8(check.text.c_str());
  }
}

TEST(FitGuess, StartValuesFromTheMeasuredColumns) {
  // No peak in G/w: Tau1 from F[mid], Tau2 from ten times it.
  FitDocument d;
  const int n = 40;
  DataColumn* cols[3] = {d.measured(0), d.measured(1), d.measured(2)};
  ASSERT_TRUE(ResizeColumns(cols, 3, n, &d.host.ctx));
  for (int i = 0; i < n; ++i) {
    d.measured(0)->values[i] = 100.0 * (i + 1);
    d.measured(1)->values[i] = 3e-9 - i * 1e-11;
    d.measured(2)->values[i] = 1e-10 * (i + 1);
    for (int c = 0; c < 3; ++c) d.measured(c)->status[i] = ML_POINT_VALID;
  }
  FitModel* m = d.model(0);
  const double chf = m->parameters[ML_PAR_CHF];
  GuessStartValues(cols[0], cols[1], cols[2], m);
  const double fmid = d.measured(0)->values[n / 2];
  EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_TAU1], 1.0 / (6.283185307179586 * fmid));
  EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_TAU2], 1.0 / (6.283185307179586 * 10 * fmid));
  EXPECT_EQ(m->parameters[ML_PAR_R], 100.0);
  EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_GLF], 6.283185307179586 * 100.0 * 1e-10);
  EXPECT_EQ(m->parameters[ML_PAR_CHF], chf);
  // Three peaks: L from the third peak's frequency.
  for (int i = 0; i < n; ++i) d.measured(2)->values[i] = 1e-10;
  for (int peak : {8, 18, 28}) {
    d.measured(2)->values[peak - 1] = 2e-10;
    d.measured(2)->values[peak] = 3e-10;
    d.measured(2)->values[peak + 1] = 2e-10;
    d.measured(2)->values[peak - 2] = d.measured(2)->values[peak + 2] = 1.5e-10;
  }
  GuessStartValues(cols[0], cols[1], cols[2], m);
  const double a = d.measured(0)->values[28];
  EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_L], 1.0 / (39.47841760435743 * a * a * 3e-9));
  EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_TAU1], 1.0 / (6.283185307179586 * d.measured(0)->values[8]));
  // Masked points take no part: the first valid point gives CP0 and GLF.
  d.measured(1)->status[0] = ML_POINT_MASKED;
  GuessStartValues(cols[0], cols[1], cols[2], m);
  EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_GLF], 6.283185307179586 * 200.0 * 1e-10);
  // Without a positive CP, L cannot be guessed: it stays. Fixed
  // parameters stay.
  std::vector<double> cp(d.measured(1)->values, d.measured(1)->values + n);
  for (int i = 0; i < n; ++i) d.measured(1)->values[i] = -1e-12;
  m->parameters[ML_PAR_L] = 7e-7;
  m->free_flags[ML_PAR_TAU1] = 0;
  m->parameters[ML_PAR_TAU1] = 5.0;
  GuessStartValues(cols[0], cols[1], cols[2], m);
  EXPECT_EQ(m->parameters[ML_PAR_L], 7e-7);
  EXPECT_EQ(m->parameters[ML_PAR_TAU1], 5.0);
  std::copy(cp.begin(), cp.end(), d.measured(1)->values);
  // Too few valid points: nothing changes.
  for (int i = 0; i < n - 2; ++i) d.measured(0)->status[i] = ML_POINT_EMPTY;
  m->parameters[ML_PAR_R] = 1.0;
  GuessStartValues(cols[0], cols[1], cols[2], m);
  EXPECT_EQ(m->parameters[ML_PAR_R], 1.0);
}

TEST(FitGuess, LFromTheFirstPositiveCpAndAnInvalidChfFromTheHighestFrequencies) {
  // Instruments give negative capacitances at the lowest frequencies; a
  // failed fit can leave CHF at 0, negative or far too large. L comes from
  // the first positive CP, and a free CHF outside its range from the mean CP
  // of the three points of highest frequency; a CHF in range stays.
  const int n = 40;
  const double first_positive = 2.5e-9;  // CP of the third point
  const double kHigh = HUGE_VAL;
  const struct {
    const char* name;
    double cp0, cp1;   // CP of the first two points
    double chf;        // CHF before Guess
    bool chf_free;
    double l_from;     // the CP that L is guessed from
    double chf_after;  // kHigh: the mean of the three highest frequencies
  } cases[] = {
      {"positive CP0, valid CHF", 3e-9, 2.8e-9, 1e-9, true, 3e-9, 1e-9},
      {"negative CP0", -4e-10, 2.8e-9, 1e-9, true, 2.8e-9, 1e-9},
      {"negative CP0 and CP1", -4e-10, -1e-11, 1e-9, true, first_positive, 1e-9},
      {"zero CP0, CHF 0", 0.0, 2.8e-9, 0.0, true, 2.8e-9, kHigh},
      {"negative CHF", 3e-9, 2.8e-9, -2e-9, true, 3e-9, kHigh},
      {"CHF above 0.01", 3e-9, 2.8e-9, 0.02, true, 3e-9, kHigh},
      {"CHF at 0.01", 3e-9, 2.8e-9, 0.01, true, 3e-9, 0.01},
      {"negative CHF held fixed", 3e-9, 2.8e-9, -2e-9, false, 3e-9, -2e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FitDocument d;
    DataColumn* cols[3] = {d.measured(0), d.measured(1), d.measured(2)};
    ASSERT_TRUE(ResizeColumns(cols, 3, n, &d.host.ctx));
    for (int i = 0; i < n; ++i) {
      d.measured(0)->values[i] = 100.0 * (i + 1);
      d.measured(1)->values[i] = i == 0 ? c.cp0 : i == 1 ? c.cp1 : i == 2 ? first_positive : 2e-9 - i * 1e-11;
      d.measured(2)->values[i] = 1e-10 * (i + 1);
      for (int col = 0; col < 3; ++col) d.measured(col)->status[i] = ML_POINT_VALID;
    }
    FitModel* m = d.model(0);
    for (int i = 0; i < 8; ++i) m->free_flags[i] = 1;
    m->free_flags[ML_PAR_CHF] = c.chf_free ? 1 : 0;
    m->parameters[ML_PAR_CHF] = c.chf;
    GuessStartValues(cols[0], cols[1], cols[2], m);
    // No peak: L from a = 100 F[mid].
    const double a = 100.0 * d.measured(0)->values[n / 2];
    EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_L], 1.0 / (39.47841760435743 * a * a * c.l_from));
    const double high = (d.measured(1)->values[n - 1] + d.measured(1)->values[n - 2] + d.measured(1)->values[n - 3]) / 3;
    EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_CHF], c.chf_after == kHigh ? high : c.chf_after);
  }
}

TEST(FitGuess, BothRelaxationPeaksOfAScatteredSpectrum) {
  // Two relaxations, near 320 Hz and 32 kHz, from 20 Hz to 1 MHz with the
  // scatter of a measurement on CP and G/w. The top of each G/w peak is flat
  // enough that the scatter puts small dips into it, the more so the closer
  // the points lie; each peak still gives its Tau.
  const double truth[8] = {25.0, 2e-7, 5e-8, 2e-9, 4e-9, 5e-6, 6e-9, 5e-4};
  const struct {
    int points;
    double scatter;
    uint32_t seed;
  } cases[] = {{160, 0.005, 7},  {160, 0.005, 8},  {160, 0.005, 13}, {160, 0.005, 2026}, {160, 0.01, 1},
               {160, 0.01, 2},   {160, 0.01, 15},  {60, 0.01, 3},    {400, 0.005, 4},    {400, 0.01, 5},
               {512, 0.005, 16}, {512, 0.01, 9},   {512, 0.01, 13},  {512, 0.01, 18},    {512, 0.02, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, scatter " << c.scatter << ", seed " << c.seed);
    FitDocument d;
    d.Calculate(truth, c.points, 20.0, 1e6);
    fit_problems::Random noise(c.seed);
    for (int i = 0; i < c.points; ++i)
      for (int col : {DOC_COL_CP, DOC_COL_GW}) d.measured(col)->values[i] *= 1.0 + c.scatter * noise.normal();
    FitModel* m = d.model(DOC_GRAPH_CAPACITANCE);
    for (int i = 0; i < 8; ++i) m->free_flags[i] = 1;
    GuessStartValues(d.measured(0), d.measured(1), d.measured(2), m);
    // The slow peak comes first in frequency: Tau1; the fast one Tau2.
    EXPECT_LT(RelativeError(m->parameters[ML_PAR_TAU1], truth[ML_PAR_TAU2]), 0.5) << m->parameters[ML_PAR_TAU1];
    EXPECT_LT(RelativeError(m->parameters[ML_PAR_TAU2], truth[ML_PAR_TAU1]), 0.5) << m->parameters[ML_PAR_TAU2];
    EXPECT_GT(m->parameters[ML_PAR_C1], 0.0);
    EXPECT_GT(m->parameters[ML_PAR_C2], 0.0);
  }
}

TEST(FitSessionButtons, GuessAndResetTakeTheSettings) {
  Prepared p;
  p.d.host.options.fit.iterations = 77;
  p.d.host.options.fit.lambda = 0.5;
  p.d.model(0)->iterations = 3;
  p.s->Reset();
  EXPECT_EQ(p.d.model(0)->iterations, 77);
  EXPECT_EQ(p.d.model(0)->lambda, 0.5);
  p.d.model(0)->iterations = 3;
  p.s->Guess();
  EXPECT_EQ(p.d.model(0)->iterations, 77);
  EXPECT_EQ(p.s->fields.parameters[ML_PAR_R], kTruth[ML_PAR_R]);  // fixed: not guessed
  EXPECT_NE(p.s->fields.parameters[ML_PAR_TAU1], kTruth[ML_PAR_TAU1] * 1.2);
  // Busy: Guess does nothing; closing asks.
  *p.d.doc->GetBusyFlag() = 1;
  p.s->fields.parameters[ML_PAR_TAU1] = 9.0;
  p.s->Guess();
  EXPECT_EQ(p.s->fields.parameters[ML_PAR_TAU1], 9.0);
  p.d.host.prompter.Answer(PromptAnswer::No);
  p.s->OnClose();
  EXPECT_EQ(p.d.host.prompter.messages.at(0).text, kFitStopQuestion);
  *p.d.doc->GetBusyFlag() = 0;
}

TEST(FitReportOnGraph, MadeOnceUpdatedInPlaceAndNeverAbove16Texts) {
  Prepared p;
  PlotRecord* g = p.d.doc->CapacitancePlot();
  g->client_width = 400;
  g->client_height = 300;
  p.s->fields.show_report = 1;
  p.s->fields.fixed[ML_PAR_C2] = 1;
  p.s->Fit();
  ASSERT_EQ(g->text_count, 1);
  const PlotText& t = g->text[0];
  EXPECT_EQ(t.owner, p.d.model(0)->yid);
  EXPECT_EQ(t.mark, 1);
  EXPECT_EQ(t.selected, 1);
  EXPECT_EQ(std::wstring(t.text), GraphReportText(p.d.model(0), &p.d.host.ctx));
  EXPECT_EQ(std::wstring(t.text).substr(0, 36), L"Admittance Spectroscopy\r\nr(Ohms) = 2");
  EXPECT_NE(std::wstring(t.text).find(L" (fixed) ; Tau2(s) = "), std::wstring::npos);
  EXPECT_TRUE(t.font.color == g->curve[1].line.color);
  // A later fit with the check off finds its report and updates it.
  p.s->fields.show_report = 0;
  p.s->fields.fixed[ML_PAR_C2] = 0;
  p.s->Fit();
  EXPECT_EQ(p.s->fields.show_report, 1);
  EXPECT_EQ(g->text_count, 1);
  EXPECT_EQ(std::wstring(g->text[0].text).find(L"(fixed) ; Tau2"), std::wstring::npos);
  // A small graph gets no new report; a full one none at all.
  Prepared small;
  small.d.doc->CapacitancePlot()->client_width = 99;
  small.d.doc->CapacitancePlot()->client_height = 300;
  small.s->fields.show_report = 1;
  small.s->Fit();
  EXPECT_EQ(small.d.doc->CapacitancePlot()->text_count, 0);
  Prepared full;
  PlotRecord* fg = full.d.doc->CapacitancePlot();
  fg->client_width = fg->client_height = 400;
  fg->text_count = 16;
  full.s->fields.show_report = 1;
  full.s->Fit();
  EXPECT_EQ(fg->text_count, 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(fg->text[i].owner, 0);
}

// A graph as its view leaves it: its fonts made, its client size set; the
// session measures on a recording context, and the test draws on another.
struct ReportGraph {
  explicit ReportGraph(Prepared& p) : g(p.d.doc->CapacitancePlot()) {
    pl_fonts_create(g);
    g->client_width = 600;
    g->client_height = 450;
    p.s->SetLegendContext(&measure);
  }
  // The drawing a view makes: the check, then the whole graph.
  void Draw() {
    g->dc = &screen;
    g->busy = 0;
    pl_check(g, 0);
    ASSERT_EQ(g->busy, 0) << std::wstring(g->error).size();
    pl_draw(g);
    g->dc = nullptr;
  }
  PlotRecord* g;
  RecordingDc measure{600, 450};
  RecordingDc screen{600, 450};
};

bool Intersect(const PlotHitRect& a, const PlotHitRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The start of each curve as drawn: the first tenth of its drawn pixels,
// at least the first one.
std::vector<std::pair<int32_t, int32_t>> CurveStarts(PlotRecord* g) {
  std::vector<std::pair<int32_t, int32_t>> starts;
  for (int i = 0; i < g->curve_count; ++i) {
    std::vector<std::pair<int32_t, int32_t>> drawn;
    pl_curve_pixels(
        g, i,
        [](void* context, int32_t x, int32_t y) {
          static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->emplace_back(x, y);
          return true;
        },
        &drawn);
    drawn.resize((drawn.size() + 9) / 10);
    starts.insert(starts.end(), drawn.begin(), drawn.end());
  }
  return starts;
}

bool CoversAny(const PlotHitRect& r, const std::vector<std::pair<int32_t, int32_t>>& points) {
  for (const auto& [x, y] : points)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// A curve of the test's own columns: x and y as given.
struct OwnCurve {
  OwnCurve(int id, std::vector<double> xs, std::vector<double> ys) : xv(std::move(xs)), yv(std::move(ys)) {
    xs_status.assign(xv.size(), ML_POINT_VALID);
    ys_status.assign(yv.size(), ML_POINT_VALID);
    for (auto [c, v, st, i, kind] : {std::tuple{&x, &xv, &xs_status, id, ML_KIND_X},
                                     std::tuple{&y, &yv, &ys_status, id + 1, ML_KIND_Y}}) {
      c->id = i;
      c->kind = kind;
      c->length = static_cast<int32_t>(v->size());
      c->last = c->length - 1;
      c->values = v->data();
      c->status = st->data();
    }
  }
  DataColumn x{}, y{};
  std::vector<double> xv, yv;
  std::vector<uint8_t> xs_status, ys_status;
};

// Flat curves drawn from the right at the given shares of the left axis'
// range: high ones start under the frame's top-right corner, low ones under
// its bottom-right corner.
std::vector<std::unique_ptr<OwnCurve>> StartAtTheRight(Prepared& p, ReportGraph& r, std::vector<double> shares) {
  std::vector<std::unique_ptr<OwnCurve>> own;
  const DataColumn* f = p.d.measured(0);
  std::vector<double> backwards(f->values, f->values + f->length);
  std::reverse(backwards.begin(), backwards.end());
  const PlotAxis& left = r.g->axis[PL_AXIS_LEFT];
  for (const double share : shares) {
    const double y = left.minimum + share * (left.maximum - left.minimum);
    own.push_back(std::make_unique<OwnCurve>(901 + 2 * static_cast<int>(own.size()), backwards,
                                             std::vector<double>(backwards.size(), y)));
    r.g->busy = 0;
    const int slot = pl_curve_add(r.g, &own.back()->x, &own.back()->y);
    r.g->busy = 0;
    EXPECT_GE(slot, 0);
    if (slot >= 0) r.g->curve[slot].legend_shown = 0;
  }
  return own;
}

// A new report lies below the legend box as the drawing then lays it out,
// left-aligned with the legends: on a graph never drawn, with a moved or
// grown legend, and with more curves than the last drawing showed. Where
// it would cover the start of a curve there, it goes to the first clear
// frame corner on the right; below the legend box when none is clear.
TEST(FitReportOnGraph, PlacedBelowTheLegendBoxAsDrawn) {
  enum Where { kBelow, kTopRight, kBottomRight };
  std::vector<std::unique_ptr<OwnCurve>> own;
  const struct {
    const char* name;
    std::function<void(Prepared&, ReportGraph&)> arrange;
    int legends;
    Where where;
  } cases[] = {
      // The legends in their default place over the start of the falling CP.
      {"a graph never drawn", [](Prepared&, ReportGraph&) {}, 2, kTopRight},
      {"the top-right corner taken as well",
       [&own](Prepared& p, ReportGraph& r) {
         p.s->Fit();
         own = StartAtTheRight(p, r, {0.93});
       },
       1, kBottomRight},  // the fit curve, now after a curve without a legend, takes that curve's style

      {"every spot taken",
       [&own](Prepared& p, ReportGraph& r) {
         p.s->Fit();
         own = StartAtTheRight(p, r, {0.93, 0.07});
       },
       1, kBelow},
      {"a legend moved since the last drawing",
       [](Prepared&, ReportGraph& r) {
         r.Draw();
         r.g->curve[0].legend_rect = PlotRect{0.5, 0.45, 0.6, 0.5};
       },
       2, kBelow},
      {"a legend font grown since the last drawing",
       [](Prepared&, ReportGraph& r) {
         r.Draw();
         r.g->curve[0].legend.font.size = 26;
         pl_font_renew(&r.g->curve[0].legend.font);
       },
       2, kBelow},
      {"a third curve and a fit curve after it",
       [](Prepared& p, ReportGraph& r) {
         p.s->Fit();
         r.Draw();
         r.g->busy = 0;
         pl_curve_add(r.g, p.d.measured(0), p.d.measured(2));
         r.g->busy = 0;
       },
       3, kBelow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepared p;
    ReportGraph r(p);
    c.arrange(p, r);
    p.s->fields.show_report = 1;
    p.s->Fit();
    ASSERT_EQ(p.s->fitted, 1);
    ASSERT_EQ(r.g->text_count, 1);
    r.Draw();
    const PlotHitRect box = r.g->hit_legend_box;
    const PlotHitRect report = r.g->hit_text[0];
    const PlotHitRect frame = r.g->hit_frame;
    int legends = 0;
    for (int i = 0; i < r.g->curve_count; ++i) legends += r.g->hit_legend[i].bottom > r.g->hit_legend[i].top ? 1 : 0;
    EXPECT_EQ(legends, c.legends);
    ASSERT_LT(box.top, box.bottom);
    ASSERT_LT(report.top, report.bottom);
    EXPECT_FALSE(Intersect(report, box));
    for (int i = 0; i < r.g->curve_count; ++i) EXPECT_FALSE(Intersect(report, r.g->hit_legend[i])) << i;
    const auto starts = CurveStarts(r.g);
    // Below the legend box it covers the starts; elsewhere none of them.
    if (c.where == kBelow) {
      EXPECT_GE(report.top, box.bottom);
      // The legends start 3 pixels left of their hit rectangles; a report
      // that would reach past the client's right edge stands inside it,
      // its selection mark's far pixel on the last column.
      const int32_t W = static_cast<int32_t>(r.g->client_width);
      EXPECT_EQ(report.left, std::min(box.left - 3, W - 1 - (report.right - report.left)));
    } else {
      EXPECT_FALSE(CoversAny(report, starts));
      EXPECT_GT(report.left, box.right);
      EXPECT_LE(report.right, frame.right);
      EXPECT_LT(frame.right - report.right, report.left - frame.left);
      if (c.where == kTopRight) {
        EXPECT_LT(report.top - frame.top, frame.bottom - report.bottom);
      } else {
        EXPECT_GT(report.top - frame.top, frame.bottom - report.bottom);
        EXPECT_LE(report.bottom, frame.bottom);
      }
    }
    own.clear();
  }
}

// Without a legend drawn the report goes to the frame's top-left corner,
// or to its top-right one when the curves start under the first.
TEST(FitReportOnGraph, WithoutALegendItKeepsClearOfTheCurvesFirstPoints) {
  for (const bool curves_start_low : {false, true}) {
    SCOPED_TRACE(curves_start_low);
    Prepared p;
    ReportGraph r(p);
    // The fit curve takes the measured curve's attributes (legend off).
    r.g->curve[0].legend_shown = 0;
    r.g->curve[1].legend_shown = 0;
    if (curves_start_low) r.g->axis[PL_AXIS_LEFT].maximum *= 8;
    p.s->fields.show_report = 1;
    p.s->Fit();
    ASSERT_EQ(r.g->text_count, 1);
    r.g->curve[1].legend_shown = 0;
    r.Draw();
    EXPECT_EQ(r.g->hit_legend_box.bottom, r.g->hit_legend_box.top);
    const PlotHitRect report = r.g->hit_text[0];
    const PlotHitRect frame = r.g->hit_frame;
    ASSERT_LT(report.left, report.right);
    for (int i = 0; i < r.g->curve_count; ++i) {
      int32_t x = 0, y = 0;
      ASSERT_TRUE(pl_curve_first_pixel(r.g, i, &x, &y));
      EXPECT_FALSE(x >= report.left && x < report.right && y >= report.top && y < report.bottom) << i;
    }
    // Nearer the frame's left edge, or nearer its right edge.
    const int32_t room_left = report.left - frame.left, room_right = frame.right - report.right;
    if (curves_start_low) {
      EXPECT_LT(room_left, room_right);
    } else {
      EXPECT_GT(room_left, room_right);
      EXPECT_GE(room_right, 0);
    }
    EXPECT_GE(report.top, frame.top);
  }
}

TEST(FitSessionEnd, KeepsTheLastSuccessfulFit) {
  Prepared p;
  p.s->Fit();
  ASSERT_EQ(p.s->fitted, 1);
  const FitModel fitted_model = *p.d.model(0);
  const double fit_cp7 = p.d.fit(1)->values[7];
  // A later Fit that is refused (too many masked points) changes nothing;
  // the session ends with the last successful fit.
  MaskPoints(p.d.measured(0), 0, 99);
  p.s->fields.parameters[ML_PAR_CHF] = 7e-9;
  p.s->Fit();
  ASSERT_EQ(p.s->fitted, 0);
  EXPECT_EQ(p.d.fit(1)->values[7], fit_cp7);
  EXPECT_TRUE(p.s->Finish());
  EXPECT_EQ(p.d.model(0)->parameters[ML_PAR_CHF], fitted_model.parameters[ML_PAR_CHF]);
  EXPECT_EQ(p.d.model(0)->result, fitted_model.result);
  EXPECT_EQ(p.d.fit(1)->values[7], fit_cp7);
  EXPECT_EQ(p.d.measured(0)->status[5], ML_POINT_VALID);
  EXPECT_EQ(p.d.doc->CapacitancePlot()->curve[1].y, p.d.fit(1));
}

TEST(FitSessionEnd, WithoutAFitTheCurvesAndReportGo) {
  Prepared p;
  PlotRecord* g = p.d.doc->CapacitancePlot();
  g->client_width = g->client_height = 400;
  p.s->fields.show_report = 1;
  p.s->Fit();
  ASSERT_EQ(g->text_count, 1);
  MaskPoints(p.d.measured(1), 0, 100);
  // A new session on the same document that never fits.
  auto second = p.d.Session(0);
  second->Fit();
  EXPECT_EQ(second->fitted, 0);
  EXPECT_FALSE(second->Finish());
  // The graphs keep what the first session left: its curve and report.
  EXPECT_EQ(g->curve_count, 2);
  EXPECT_EQ(g->text_count, 1);
}

TEST(FitSessionFit, ARefusedFitChangesNothingOfTheDocument) {
  // After a fit, other curve points and another start value typed, then a
  // Fit that is refused for one reason or another: the model (its stored
  // image), the fit columns (values, status bytes, marks) and the modified
  // mark stay as the fit left them.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto fix_all = [](Prepared& p) {
    for (int32_t& f : p.s->fields.fixed) f = 1;
  };
  const struct {
    const char* name;
    std::function<void(Prepared&)> refuse;
    const wchar_t* message;  // the log's first text begins so (null: nothing logged)
    int fitted_after;
  } cases[] = {
      {"an interval from 0 Hz",
       [](Prepared& p) {
         p.d.doc->CapacitancePlot()->axis[PL_AXIS_BOTTOM].minimum = 0.0;
         p.s->fields.from = 0.0;
       },
       kFitBadInterval, 1},
      {"6 curve points", [](Prepared& p) { p.s->fields.points = 6; }, kFitBadPoints, 1},
      {"a CP that is not a number", [&](Prepared& p) { p.d.measured(DOC_COL_CP)->values[30] = nan; },
       kFitUnusableRow, 0},
      {"a CP that is not a number, every parameter fixed",
       [&](Prepared& p) {
         p.d.measured(DOC_COL_CP)->values[30] = nan;
         fix_all(p);
       },
       kFitUnusableRow, 0},
      {"2 points left unmasked", [](Prepared& p) { MaskPoints(p.d.measured(1), 0, 98); }, kFitMasked, 0},
      {"the engine refuses: more free parameters than points",
       [](Prepared& p) {
         MaskPoints(p.d.measured(1), 0, 96);
         for (int32_t& f : p.s->fields.fixed) f = 0;
       },
       kFitEngineError, 0},
      {"given values whose chi-square cannot be computed",
       [&](Prepared& p) {
         fix_all(p);
         p.s->fields.parameters[ML_PAR_C1] = p.s->fields.parameters[ML_PAR_C2] = 1e308;
       },
       nullptr, 0},
      {"given values without a point",
       [&](Prepared& p) {
         fix_all(p);
         MaskPoints(p.d.measured(0), 0, 100);
       },
       kFitMasked, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepared p;
    p.s->Fit();
    ASSERT_EQ(p.s->fitted, 1);
    p.d.doc->SetModifiedFlag(false);
    uint8_t model_before[ML_FIT_MODEL_IMAGE_SIZE];
    ml_fit_model_encode(p.d.model(0), model_before);
    const FitModel kept = *p.d.model(0);
    std::vector<double> values_before[3];
    std::vector<uint8_t> status_before[3];
    uint8_t empty_before[3];
    for (int i = 0; i < 3; ++i) {
      const DataColumn* f = p.d.fit(i);
      values_before[i].assign(f->values, f->values + f->length);
      status_before[i].assign(f->status, f->status + f->length);
      empty_before[i] = f->empty;
    }
    // Other points and other start values, then the refusal.
    p.s->fields.points = 40;
    p.s->fields.parameters[ML_PAR_CHF] = 7e-9;
    c.refuse(p);
    p.d.host.log.entries.clear();
    p.s->Fit();
    if (c.message != nullptr) {
      ASSERT_FALSE(p.d.host.log.entries.empty());
      EXPECT_EQ(p.d.host.log.entries[0].text.substr(0, std::wcslen(c.message)), c.message);
    } else {
      EXPECT_TRUE(p.d.host.log.entries.empty());
    }
    EXPECT_EQ(p.s->result_text.find(L"OK."), std::wstring::npos) << ml_to_utf8(p.s->result_text.c_str());
    EXPECT_EQ(p.s->fitted, c.fitted_after);
    // The page keeps what was typed.
    EXPECT_EQ(p.s->fields.points, c.message == kFitBadPoints ? 6 : 40);
    EXPECT_EQ(p.s->fields.parameters[ML_PAR_CHF], 7e-9);
    auto unchanged = [&](const char* when) {
      SCOPED_TRACE(when);
      for (int i = 0; i < 3; ++i) {
        const DataColumn* f = p.d.fit(i);
        ASSERT_EQ(f->length, static_cast<int>(values_before[i].size())) << "fit column " << i;
        EXPECT_TRUE(std::equal(values_before[i].begin(), values_before[i].end(), f->values)) << "fit column " << i;
        EXPECT_TRUE(std::equal(status_before[i].begin(), status_before[i].end(), f->status)) << "fit column " << i;
        EXPECT_EQ(f->empty, empty_before[i]) << "fit column " << i;
      }
      uint8_t model_now[ML_FIT_MODEL_IMAGE_SIZE];
      ml_fit_model_encode(p.d.model(0), model_now);
      EXPECT_EQ(std::memcmp(model_now, model_before, sizeof model_now), 0);
      EXPECT_EQ(p.d.model(0)->result_known, kept.result_known);
      EXPECT_EQ(p.d.doc->CapacitancePlot()->curve[1].y, p.d.fit(1));
    };
    unchanged("after the refused Fit");
    EXPECT_FALSE(p.d.doc->IsModified());
    // The session ends with the good fit: the document keeps it as it was.
    EXPECT_TRUE(p.s->Finish());
    unchanged("after the session");
  }
}

TEST(FitSessionFit, AFreeParameterTheModelDoesNotSeeIsNamed) {
  // With r = L = 0 CP does not depend on GLF, and with C1 = 0 not on Tau1
  // either; G/w does not depend on CHF. Such a parameter keeps its value,
  // the others are fitted, and the result names it. The fit used to end
  // "Parameters evaluation error." in its first pass.
  const struct {
    const char* name;
    int graph;
    std::vector<int> free;
    double c1;
    const wchar_t* line;
  } cases[] = {
      {"CP, GLF free", DOC_GRAPH_CAPACITANCE, {ML_PAR_GLF, ML_PAR_CHF, ML_PAR_C1, ML_PAR_TAU1}, 4e-9,
       L"Fix GLF at 6e-9 (the spectrum hardly determines GLF): or give it a start value."},
      {"CP, GLF free and C1 0", DOC_GRAPH_CAPACITANCE, {ML_PAR_GLF, ML_PAR_CHF, ML_PAR_TAU1, ML_PAR_C2}, 0.0,
       L"Fix GLF at 6e-9 and Tau1 at 3.6e-6 (the spectrum hardly determines GLF and Tau1): or give them start "
       L"values."},
      // GLF ends out of its range here, and the line fixes it too.
      {"G/w, CHF free", DOC_GRAPH_CONDUCTANCE, {ML_PAR_GLF, ML_PAR_CHF, ML_PAR_C1, ML_PAR_TAU1}, 4e-9,
       L" and CHF at 2.4e-9 (the spectrum hardly determines CHF): or give them start values."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepared p(c.graph);
    for (int32_t& f : p.s->fields.fixed) f = 1;
    for (int i : c.free) p.s->fields.fixed[i] = 0;
    p.s->fields.parameters[ML_PAR_R] = p.s->fields.parameters[ML_PAR_L] = 0.0;
    p.s->fields.parameters[ML_PAR_C1] = c.c1;
    double start[8];
    std::memcpy(start, p.s->fields.parameters, sizeof start);
    p.s->Fit();
    ASSERT_EQ(p.s->fitted, 1) << ml_to_utf8(p.d.host.log.All().c_str());
    const FitModel* m = p.d.model(c.graph);
    EXPECT_EQ(m->parameters[c.graph == DOC_GRAPH_CAPACITANCE ? ML_PAR_GLF : ML_PAR_CHF],
              start[c.graph == DOC_GRAPH_CAPACITANCE ? ML_PAR_GLF : ML_PAR_CHF]);
    const std::wstring& text = p.s->result_text;
    EXPECT_EQ(text.substr(0, 7), L"Done.\r\n") << ml_to_utf8(text.c_str());
    ASSERT_GE(text.size(), std::wcslen(c.line));
    EXPECT_EQ(text.substr(text.size() - std::wcslen(c.line)), c.line) << ml_to_utf8(text.c_str());
  }
}

TEST(FitSessionFit, SignsTheModelCannotSeeAreStoredPositive) {
  // With r = L = 0, CP depends on the squares of the time constants and G/w
  // on each branch's product C x Tau: an exact fit from a negative start
  // ends on the negative form, which the session stores positive.
  const double truth[8] = {0.0, 0.0, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};
  const struct {
    const char* name;
    int graph;
    int fixed;          // the one of GLF and CHF the model does not see
    int negative[2];    // parameters started negative (-1: none)
  } cases[] = {
      {"CP, Tau2", DOC_GRAPH_CAPACITANCE, ML_PAR_GLF, {ML_PAR_TAU2, -1}},
      {"CP, Tau1", DOC_GRAPH_CAPACITANCE, ML_PAR_GLF, {ML_PAR_TAU1, -1}},
      {"G/w, C2 and Tau2", DOC_GRAPH_CONDUCTANCE, ML_PAR_CHF, {ML_PAR_C2, ML_PAR_TAU2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FitDocument d;
    // The calculation takes no r or L of 0: its sweep, and the spectrum
    // computed here.
    d.Calculate(kTruth, 100);
    for (int i = 0; i < 100; ++i) {
      const double f = d.measured(0)->values[i];
      d.measured(1)->values[i] = ml_admittance_cp(truth, f);
      d.measured(2)->values[i] = ml_admittance_gw(truth, f);
    }
    auto s = d.Session(c.graph);
    double start[8];
    for (int i = 0; i < 8; ++i) start[i] = truth[i] * 1.1;
    for (int i : c.negative)
      if (i >= 0) start[i] = -start[i];
    start[c.fixed] = truth[c.fixed];
    std::memcpy(s->fields.parameters, start, sizeof start);
    const int held[] = {ML_PAR_R, ML_PAR_L, c.fixed};
    for (int i : held) s->fields.fixed[i] = 1;

    // The engine alone, from the same start and settings, ends negative.
    FitModel engine = *d.model(c.graph);
    std::memcpy(engine.parameters, start, sizeof start);
    for (int i = 0; i < 8; ++i) engine.free_flags[i] = s->fields.fixed[i] == 1 ? 0 : 1;
    std::vector<double> y(d.measured(c.graph + 1)->values, d.measured(c.graph + 1)->values + 100);
    int passes = FitIterationLimit(d.host.options.fit.iterations);
    double lambda = d.host.options.fit.lambda;
    d.host.ctx.status = 0;
    engine.result = ml_fit_levmarq(engine.code, d.measured(0)->values, y.data(), d.weights.data(), 100,
                                   engine.parameters, engine.errors, engine.free_flags, 8, &engine, &passes, &lambda,
                                   &d.host.ctx);
    ASSERT_EQ(d.host.ctx.status, 0);
    for (int i : c.negative) {
      if (i < 0) continue;
      ASSERT_LT(engine.parameters[i], 0.0) << i;
    }
    ASSERT_FALSE(CheckFitResult(&engine, passes, false, &d.host.ctx).valid);

    s->Fit();
    ASSERT_EQ(s->fitted, 1);
    const FitModel* m = d.model(c.graph);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(m->parameters[i], std::fabs(engine.parameters[i])) << i;
      EXPECT_LT(RelativeError(m->parameters[i] + 1e-300, truth[i] + 1e-300), 1e-6) << i;
    }
    // The check ran on the stored values: the first run's passes, OK.
    EXPECT_EQ(s->result_text, CheckFitResult(m, passes, false, &d.host.ctx).text);
    EXPECT_NE(s->result_text.find(L"OK."), std::wstring::npos) << ml_to_utf8(s->result_text.c_str());
  }
}

namespace {

// A document with a family's spectrum, its masked points masked in F, and
// a session over the family's graph with the family's start in the fields,
// every parameter free, at the program's settings (lambda 10, 256 passes).
struct FamilyFit {
  explicit FamilyFit(const fit_families::Problem& pr) {
    const int n = static_cast<int>(pr.f.size());
    DataColumn* cols[3] = {d.measured(0), d.measured(1), d.measured(2)};
    EXPECT_TRUE(ResizeColumns(cols, 3, n, &d.host.ctx));
    for (int i = 0; i < n; ++i) {
      d.measured(0)->values[i] = pr.f[i];
      d.measured(1)->values[i] = pr.cp[i];
      d.measured(2)->values[i] = pr.gw[i];
      for (int c = 0; c < 3; ++c) d.measured(c)->status[i] = ML_POINT_VALID;
      if (!(pr.w[i] > 0.0)) d.measured(0)->status[i] = ML_POINT_MASKED;
    }
    for (PlotRecord* p : {d.doc->CapacitancePlot(), d.doc->ConductancePlot()}) {
      p->busy = 0;
      pl_autoscale(p);
      p->busy = 0;
    }
    d.host.options.fit.iterations = 256;
    d.host.options.fit.lambda = 10.0;
    d.host.ctx.tol = 1e-9;
    graph = pr.code == ML_MODEL_GW ? DOC_GRAPH_CONDUCTANCE : DOC_GRAPH_CAPACITANCE;
    s = d.Session(graph);
    for (int i = 0; i < 8; ++i) {
      s->fields.parameters[i] = pr.start[i];
      s->fields.fixed[i] = 0;
    }
  }
  // The last line of the result text.
  std::wstring LastLine() const {
    const std::wstring& t = s->result_text;
    const size_t at = t.rfind(L"\r\n");
    return at == std::wstring::npos ? t : t.substr(at + 2);
  }
  FitDocument d;
  int graph = DOC_GRAPH_CAPACITANCE;
  std::unique_ptr<FitSession> s;
};

const fit_families::Problem& Family(const std::string& name) {
  const fit_families::Problem* p = fit_families::named(name);
  EXPECT_NE(p, nullptr) << name;
  return p != nullptr ? *p : *fit_families::named("model_case");
}

}  // namespace

TEST(FitSessionFit, AFitThatIsNotOkSaysWhatToFixAndFollowingItEndsOk) {
  // The program's own spectrum of a new document with 1 % of scatter, on
  // the CP graph, all eight free from C1 and Tau1 off by a factor 2, at the
  // program's settings: the fit runs along a valley that CP hardly
  // resolves to its pass limit, out of the ranges. The text gives the
  // chi-square it reached and ends with what to fix; each value typed as
  // written and its box ticked, the next presses end "OK.".
  const fit_families::Problem& pr = Family("model/cp/noise1/pair0");
  FamilyFit f(pr);
  f.s->Fit();
  EXPECT_EQ(f.s->result_text.rfind(std::wstring(kTooManyIterations) + L"\r\nChi\u00B2 = ", 0), 0u)
      << ml_to_utf8(f.s->result_text.c_str());
  for (int press = 0; press < 3 && f.LastLine() != L"OK."; ++press) {
    const auto fixes = fit_roads::fixes_of(f.LastLine());
    ASSERT_FALSE(fixes.empty()) << ml_to_utf8(f.s->result_text.c_str());
    for (const auto& [k, value] : fixes) {
      ASSERT_GE(k, 0) << ml_to_utf8(f.LastLine().c_str());
      f.s->fields.parameters[k] = EditRealValue(value);
      f.s->fields.fixed[k] = 1;
    }
    f.s->Fit();
  }
  EXPECT_EQ(f.LastLine(), L"OK.") << ml_to_utf8(f.s->result_text.c_str());
}

TEST(FitSessionFit, GuessThenFitEndsDoneOnlyAtAMinimum) {
  // A user's first road on measured-like spectra (1 % of scatter, every
  // parameter free): Guess, then Fit at the program's settings or with a
  // starting lambda of 0.001. Where the result says "Done.", it is at a
  // minimum: the reference minimiser held to 1e-14 and started at the
  // session's end lowers chi-square by no more than 1 % (and the rounding
  // floor). The single relaxation's G/w of the draw 901 from 0.001 used to
  // end "Done." after 102 passes at 1.6 times the chi-square of the minimum
  // along its curved valley.
  const struct {
    uint32_t draw;  // the families' first seed
    const char* name;
    double lambda;
  } cases[] = {
      {101, "model/cp/noise1/guess", 10.0},    {101, "model/gw/noise1/guess", 10.0},
      {101, "single/cp/noise1/guess", 10.0},   {101, "single/gw/noise1/guess", 10.0},
      {101, "no_leads/cp/noise1/guess", 10.0}, {101, "no_leads/gw/noise1/guess", 10.0},
      {101, "no_leads/gw/noise2/guess", 10.0}, {101, "single/cp/noise2/guess", 10.0},
      {901, "single/gw/noise3/guess", 0.001},  {901, "single/gw/noise3/guess", 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.draw) + " from " + std::to_string(c.lambda));
    const std::vector<fit_families::Problem> problems = fit_families::all(c.draw);
    const auto it = std::find_if(problems.begin(), problems.end(),
                                 [&](const fit_families::Problem& p) { return p.name == c.name; });
    ASSERT_NE(it, problems.end());
    const fit_families::Problem& pr = *it;
    FamilyFit f(pr);
    f.d.host.options.fit.lambda = c.lambda;
    f.s->Guess();
    f.s->Fit();
    ASSERT_EQ(f.s->fitted, 1) << ml_to_utf8(f.d.host.log.All().c_str());
    if (f.s->result_text.compare(0, 7, L"Done.\r\n") != 0) continue;
    const FitModel* m = f.d.model(f.graph);
    const int n = static_cast<int>(pr.f.size());
    const reference::Problem rp{pr.code, pr.f.data(), pr.y().data(), pr.w.data(), n};
    double q[8];
    std::memcpy(q, m->parameters, sizeof q);
    const double at_end = reference::chi_square(rp, q);
    reference::levmarq(rp, q, m->free_flags, 1e-14, 1e-14);
    double floor = 0.0;
    for (int i = 0; i < n; ++i) floor += pr.w[i] * pr.y()[i] * pr.y()[i];
    EXPECT_GE(reference::chi_square(rp, q), 0.99 * at_end - 1e-16 * floor) << ml_to_utf8(f.s->result_text.c_str());
  }
}

TEST(FitSessionFit, ASecondAttemptThatEndsHigherLeavesTheFirstRun) {
  // A single relaxation fitted with both branches free: the first run ends
  // at the minimum with an invalid second branch; the second attempt from
  // guessed values ends far higher. The first run's parameters, result and
  // text stay, and the text says the second attempt did not help.
  for (const char* name : {"single/cp/exact/pair1"}) {
    SCOPED_TRACE(name);
    const fit_families::Problem& pr = Family(name);
    FamilyFit f(pr);
    // The first run alone, as the session makes it.
    FitModel first = *f.d.model(f.graph);
    for (int i = 0; i < 8; ++i) {
      first.parameters[i] = pr.start[i];
      first.free_flags[i] = 1;
    }
    std::vector<double> x, y;
    for (size_t i = 0; i < pr.f.size(); ++i)
      if (pr.w[i] > 0.0) {
        x.push_back(pr.f[i]);
        y.push_back(pr.y()[i]);
      }
    const std::vector<double> w(x.size(), 1.0);
    MathContext ctx;
    ml_init(&ctx);
    int limit = 256;
    double lambda = 10.0;
    ml_fit_levmarq(first.code, x.data(), y.data(), w.data(), static_cast<int>(x.size()), first.parameters,
                   first.errors, first.free_flags, 8, nullptr, &limit, &lambda, &ctx);
    const double first_result = FitResultAt(&first, x.data(), y.data(), w.data(), static_cast<int>(x.size()));

    f.s->Fit();
    const FitModel* m = f.d.model(f.graph);
    EXPECT_LE(m->result, first_result * (1.0 + 1e-12));
    EXPECT_NE(f.s->result_text.find(L"Invalid parameters: "), std::wstring::npos) << ml_to_utf8(f.s->result_text.c_str());
    // What the second attempt did, then what to fix.
    const std::wstring worse = std::wstring(L"\r\n") + kSecondAttemptWorse + L"\r\n" + kFixHead;
    EXPECT_NE(f.s->result_text.find(worse), std::wstring::npos) << ml_to_utf8(f.s->result_text.c_str());
    EXPECT_EQ(f.LastLine().rfind(kFixHead, 0), 0u) << ml_to_utf8(f.s->result_text.c_str());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m->parameters[i], first.parameters[i]) << i;
  }
}

TEST(FitSessionFit, EachPressOfFitKeepsOrLowersChiSquare) {
  // Spectra that hardly determine a parameter, fitted with all eight free
  // and Fit pressed again and again, as a user does: the fitted model's
  // chi-square never rises.
  for (const char* name : {"single/cp/exact/pair1", "single/cp/noise1/pair2", "model/gw/noise3/pair0",
                           "no_leads/gw/noise1/guess", "model_case"}) {
    SCOPED_TRACE(name);
    FamilyFit f(Family(name));
    double last = HUGE_VAL;
    for (int press = 0; press < 3; ++press) {
      f.s->Fit();
      const double now = f.d.model(f.graph)->result;
      EXPECT_LE(now, last * (1.0 + 1e-12)) << "press " << press << ": " << ml_to_utf8(f.s->result_text.c_str());
      last = now;
    }
  }
}
