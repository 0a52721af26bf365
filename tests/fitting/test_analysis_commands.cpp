// The analysis commands on the command route: Fit Spectrum with its update
// handler and its refusals, what the document keeps after a session, Fit
// Report on the model of the active graph and the four guesses at the
// right-clicked point.
#include <gtest/gtest.h>

#include "fit_fixture.h"
#include "fitting/column_resize.h"
#include "fitting/fit_texts.h"
#include "fitting/parameter_guess.h"

using namespace fit_test;

namespace {

const double kTruth[8] = {25.0, 2e-7, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};

// Wires the analysis commands to a fresh document: the lambda asks the host for its active frame
// on every call, so the target follows whichever frame ShowGraph or the test makes active. dialogs
// is declared before target, so it is built before target's constructor takes its address.
struct Commands {
  Commands() : target([this] { return d.host.ActiveChildFrame(); }, &dialogs) {}
  // Shows a graph view of the document and makes it the active frame.
  void ShowGraph(int kind) { d.host.ShowDocumentView(d.doc, kind, true); }
  FitDocument d;
  ScriptedDialogs dialogs;
  AnalysisCommands target;
};

}  // namespace

// Each step breaks one condition and checks that the command goes disabled: there must be a graph
// view, real data rather than a new document's placeholder values, no measured column marked
// empty, a visible frame, and a first curve on the capacitance plot.
TEST(FitSpectrumCommand, UpdateHandler) {
  Commands c;
  EXPECT_FALSE(Enabled(&c.target, ID_FIT_SPECTRUM));  // no graph view, placeholder data
  c.ShowGraph(kViewPlotA);
  EXPECT_FALSE(Enabled(&c.target, ID_FIT_SPECTRUM));  // placeholder data
  c.d.Calculate(kTruth);
  EXPECT_TRUE(Enabled(&c.target, ID_FIT_SPECTRUM));
  // Marking column 2 empty disables the command; the next line clears it so that only the hidden
  // frame is tested after it.
  c.d.measured(2)->empty = 0xFF;
  EXPECT_FALSE(Enabled(&c.target, ID_FIT_SPECTRUM));
  c.d.measured(2)->empty = 0;
  c.d.doc->FindView(kViewPlotA)->GetParentFrame()->ShowFrame(FrameShow::Hide);
  EXPECT_FALSE(Enabled(&c.target, ID_FIT_SPECTRUM));
  c.d.doc->FindView(kViewPlotA)->GetParentFrame()->ShowFrame(FrameShow::Normal);
  PlotRecord* plot = c.d.doc->CapacitancePlot();
  // busy is zeroed before the curve is removed, as Calculate does around pl_autoscale.
  plot->busy = 0;
  pl_curve_remove(plot, 0);
  EXPECT_FALSE(Enabled(&c.target, ID_FIT_SPECTRUM));
}

// Each case starts from a valid 100-point spectrum and breaks one size rule: too few points, too
// many, unequal measured lengths, or fit columns shorter than the data. The command must refuse
// before any dialog runs, leaving runs at 0, and log exactly one entry: kFitOpenError shown in a
// box.
TEST(FitSpectrumCommand, InvalidDataIsRefused) {
  const struct {
    const char* name;
    int lengths[3];
    int fit_length;
  } cases[] = {{"6 points", {6, 6, 6}, 100}, {"513 points", {513, 513, 513}, 100},
               {"unequal lengths", {100, 100, 90}, 100}, {"fit columns of 6", {100, 100, 100}, 6}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Commands c;
    c.d.Calculate(kTruth);
    c.ShowGraph(kViewPlotA);
    // Each measured column is resized on its own so that one can get a different length from the
    // others.
    for (int i = 0; i < 3; ++i) {
      DataColumn* one[1] = {c.d.measured(i)};
      ASSERT_TRUE(ResizeColumns(one, 1, k.lengths[i], &c.d.host.ctx));
    }
    DataColumn* fits[3] = {c.d.fit(0), c.d.fit(1), c.d.fit(2)};
    ASSERT_TRUE(ResizeColumns(fits, 3, k.fit_length, &c.d.host.ctx));
    Exec(&c.target, ID_FIT_SPECTRUM);
    EXPECT_EQ(c.dialogs.runs, 0);
    ASSERT_EQ(c.d.host.log.entries.size(), 1u);
    EXPECT_EQ(c.d.host.log.entries[0].text, kFitOpenError);
    EXPECT_EQ(c.d.host.log.entries[0].box, 1);
  }
}

// The first session fits the conductance graph, which is active because its view was shown last.
// The first two parameters start at the truth and are held; the rest start 10% high. The kept fit
// must bring tau2 within 1e-4 of the truth and fill the fit columns.
TEST(FitSpectrumCommand, ModelOfTheActiveGraphAndWhatTheDocumentKeeps) {
  Commands c;
  c.d.Calculate(kTruth);
  c.ShowGraph(kViewPlotA);
  c.ShowGraph(kViewPlotB);  // active: the conductance graph
  int graph_seen = -1;
  c.dialogs.session = [&](CZeltaDoc*, FitSession* s, FitMask*, FitOptions*) {
    graph_seen = s->graph();
    for (int i = 0; i < 8; ++i) s->fields.parameters[i] = kTruth[i] * (i < 2 ? 1.0 : 1.1);
    s->fields.fixed[0] = s->fields.fixed[1] = 1;
    s->Fit();
  };
  Exec(&c.target, ID_FIT_SPECTRUM);
  EXPECT_EQ(graph_seen, DOC_GRAPH_CONDUCTANCE);
  EXPECT_LT(RelativeError(c.d.model(1)->parameters[ML_PAR_TAU2], kTruth[ML_PAR_TAU2]), 1e-4);
  EXPECT_EQ(c.d.fit(0)->empty, 0);
  // A session without a fit restores the record, masks included.
  const double tau = c.d.model(1)->parameters[ML_PAR_TAU2];
  // This session changes tau2 and smooths the masked data but never calls Fit. Afterwards the
  // parameter and measured value 40 must be as they were, and CanRedo must stay false.
  c.dialogs.session = [&](CZeltaDoc*, FitSession* s, FitMask* mask, FitOptions*) {
    s->fields.parameters[ML_PAR_TAU2] = 1.0;
    s->ReadPage();
    mask->OnInitPage();
    mask->fields.smooth = 1;
    mask->MaskAndSmooth();
  };
  const double cp40 = c.d.measured(1)->values[40];
  Exec(&c.target, ID_FIT_SPECTRUM);
  EXPECT_EQ(c.d.model(1)->parameters[ML_PAR_TAU2], tau);
  EXPECT_EQ(c.d.measured(1)->values[40], cp40);
  EXPECT_FALSE(c.d.doc->CanRedo());
}

// For each case, Undo must bring back the curve counts, the graph texts and the fit values from
// before the fit, and Redo those from after it.
TEST(FitSpectrumCommand, UndoAndRedoTakeTheGraphsWithTheFit) {
  // What the graphs show: the curves and the texts of each graph.
  struct Shown {
    int curves_cp, curves_gw;
    std::vector<std::wstring> texts_cp, texts_gw;
    bool operator==(const Shown&) const = default;
  };
  auto shown = [](CZeltaDoc* doc) {
    Shown s{doc->CapacitancePlot()->curve_count, doc->ConductancePlot()->curve_count, {}, {}};
    for (int i = 0; i < doc->CapacitancePlot()->text_count; ++i) s.texts_cp.push_back(doc->CapacitancePlot()->text[i].text);
    for (int i = 0; i < doc->ConductancePlot()->text_count; ++i) s.texts_gw.push_back(doc->ConductancePlot()->text[i].text);
    return s;
  };
  const struct {
    const char* name;
    bool earlier_fit;    // a kept fit before, with its report
    bool report;         // the fit puts its report on the graph
    bool fix_c2;         // the fit holds C2 (its report says so)
  } cases[] = {
      {"the first fit of an imported spectrum, with its report", false, true, false},
      {"the first fit of an imported spectrum, without a report", false, false, false},
      {"a second fit that updates the report", true, true, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Commands c;
    c.d.Calculate(kTruth);
    c.ShowGraph(kViewPlotA);
    PlotRecord* g = c.d.doc->CapacitancePlot();
    for (PlotRecord* p : {g, c.d.doc->ConductancePlot()}) {
      p->client_width = 400;
      p->client_height = 300;
    }
    int graph = -1;
    auto fit = [&](bool report, bool fix_c2) {
      // report and fix_c2 are captured by value because the stored lambda outlives this call of
      // fit, and references to its parameters would dangle.
      c.dialogs.session = [&, report, fix_c2](CZeltaDoc*, FitSession* s, FitMask*, FitOptions*) {
        for (int i = 0; i < 8; ++i) s->fields.parameters[i] = kTruth[i] * (i < 2 ? 1.0 : 1.1);
        s->fields.fixed[ML_PAR_R] = s->fields.fixed[ML_PAR_L] = 1;
        s->fields.fixed[ML_PAR_C2] = fix_c2 ? 1 : 0;
        s->fields.show_report = report ? 1 : 0;
        graph = s->graph();
        s->Fit();
        // An ASSERT inside the lambda returns only from the lambda, so a failed fit is reported
        // here while Exec goes on.
        ASSERT_EQ(s->fitted, 1);
      };
      Exec(&c.target, ID_FIT_SPECTRUM);
    };
    if (k.earlier_fit) {
      fit(true, false);
    } else {
      // An imported spectrum: its graphs show the measured curves alone.
      for (PlotRecord* p : {g, c.d.doc->ConductancePlot()}) {
        p->busy = 0;
        pl_curve_remove(p, 1);
        p->busy = 0;
        ASSERT_EQ(p->curve_count, 1);
      }
    }
    const Shown before = shown(c.d.doc);
    const double fit_cp_before = c.d.fit(1)->values[10];
    fit(k.report, k.fix_c2);
    const Shown after = shown(c.d.doc);
    ASSERT_EQ(after.curves_cp, 2);
    ASSERT_EQ(after.curves_gw, 2);
    // Requiring a visible change makes sure that the Undo check below compares two different
    // states.
    ASSERT_NE(after, before);
    ASSERT_TRUE(c.d.doc->CanUndo());
    c.d.doc->Undo();
    EXPECT_EQ(shown(c.d.doc), before);
    EXPECT_EQ(c.d.fit(1)->values[10], fit_cp_before);
    ASSERT_TRUE(c.d.doc->CanRedo());
    c.d.doc->Redo();
    EXPECT_EQ(shown(c.d.doc), after);
    if (after.curves_cp > 1) {
      EXPECT_EQ(g->curve[1].y, c.d.fit(1));
    }
    EXPECT_EQ(c.d.doc->ConductancePlot()->curve[1].y, c.d.fit(2));
    // With a report there is exactly one text across both graphs; without one there is none.
    EXPECT_EQ(after.texts_cp.size() + after.texts_gw.size(), k.report ? 1u : 0u);
    // A report brought back by Redo is the fit's, with a font to draw it.
    const PlotRecord* reported = c.d.doc->Plot(graph);
    for (int i = 0; i < reported->text_count; ++i) {
      EXPECT_EQ(reported->text[i].owner, c.d.model(graph)->yid);
      EXPECT_NE(reported->text[i].font.handle, nullptr);
    }
  }
}

TEST(FitReportCommand, ShowsTheModelOfTheActiveGraph) {
  Commands c;
  c.d.Calculate(kTruth);
  const FitModel* shown = nullptr;
  const PlotRecord* plot = nullptr;
  c.dialogs.report = [&](CZeltaDoc*, const PlotRecord* p, const FitModel* m) {
    plot = p;
    shown = m;
  };
  c.ShowGraph(kViewPlotB);
  Exec(&c.target, ID_VIEW_FIT_REPORT);
  EXPECT_EQ(shown, c.d.model(1));
  EXPECT_EQ(plot, c.d.doc->ConductancePlot());
  c.ShowGraph(kViewPlotA);
  // frames[1] is made active directly, and the report must then show model 0.
  c.d.host.active = c.d.host.frames[1].get();
  Exec(&c.target, ID_VIEW_FIT_REPORT);
  EXPECT_EQ(shown, c.d.model(0));
}

// Each case gives a guess, the graph, the clicked frequency f and y value, the parameter it may
// set, and whether it should change it.
TEST(ParameterGuesses, AtTheClickedPoint) {
  struct Case {
    const char* name;
    PointGuess guess;
    int graph;
    double f, y;
    int parameter;
    bool changes;
  } cases[] = {
      {"L inside", PointGuess::L, 0, 1e4, 0, ML_PAR_L, true},
      {"L at the first frequency", PointGuess::L, 0, 100.0, 0, ML_PAR_L, false},
      {"L beyond the last frequency", PointGuess::L, 0, 2e8, 0, ML_PAR_L, false},
      {"Tau1 inside", PointGuess::Tau1, 1, 1e4, 0, ML_PAR_TAU1, true},
      {"Tau2 inside", PointGuess::Tau2, 0, 1e5, 0, ML_PAR_TAU2, true},
      {"CHF on the capacitance graph", PointGuess::CHF, 0, 1e4, 3e-10, ML_PAR_CHF, true},
      {"CHF on the conductance graph", PointGuess::CHF, 1, 1e4, 3e-10, ML_PAR_CHF, false},
      {"CHF below 1e-13", PointGuess::CHF, 0, 1e4, 1e-14, ML_PAR_CHF, false},
      {"CHF outside the left axis", PointGuess::CHF, 0, 1e4, 1e-5, ML_PAR_CHF, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FitDocument d;
    d.Calculate(kTruth, 100, 100.0, 1e8);
    PlotRecord* plot = d.doc->Plot(k.graph);
    // A left axis from 1e-12 to 1e-6 puts a click at 3e-10 inside it and one at 1e-5 outside it.
    plot->axis[PL_AXIS_LEFT].minimum = 1e-12;
    plot->axis[PL_AXIS_LEFT].maximum = 1e-6;
    FitModel* m = d.model(k.graph);
    // A fit's result before: a guess that changes a parameter leaves no
    // chi-square known; one that changes nothing keeps it.
    m->result = 4.12028e-11;
    m->result_known = 1;
    const FitModel before = *m;
    const bool changed = ApplyPointGuess(k.guess, k.graph, k.f, k.y, d.measured(0), d.measured(1), plot, m);
    EXPECT_EQ(changed, k.changes);
    EXPECT_EQ(m->parameters[k.parameter] != before.parameters[k.parameter], k.changes);
    EXPECT_EQ(m->result_known, k.changes ? 0 : 1);
    if (!k.changes) continue;
    switch (k.guess) {
      case PointGuess::L:
        // L is taken from the resonance 1/(4π²f²·CHF). At f = 1e4 the divisor is about 3.95e9
        // times CHF.
        EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_L], 1.0 / (39.47841760435743 * k.f * k.f * m->parameters[ML_PAR_CHF]));
        break;
      case PointGuess::Tau1:
      case PointGuess::Tau2:
        // A time constant is 1/(2πf); at f = 1e4 that is about 1.59e-5.
        EXPECT_DOUBLE_EQ(m->parameters[k.parameter], 1.0 / (6.283185307179586 * k.f));
        break;
      case PointGuess::CHF:
        EXPECT_EQ(m->parameters[ML_PAR_CHF], k.y);
        // C1 and C2 each get half of the first measured capacitance minus the clicked y.
        EXPECT_DOUBLE_EQ(m->parameters[ML_PAR_C1], (d.measured(1)->values[0] - k.y) * 0.5);
        EXPECT_EQ(m->parameters[ML_PAR_C2], m->parameters[ML_PAR_C1]);
        break;
    }
  }
  // L needs a positive CHF; the first valid frequency bounds the data.
  FitDocument d;
  d.Calculate(kTruth);
  // With CHF at zero, the L guess is refused.
  d.model(0)->parameters[ML_PAR_CHF] = 0.0;
  EXPECT_FALSE(ApplyPointGuess(PointGuess::L, 0, 1e4, 0, d.measured(0), d.measured(1), nullptr, d.model(0)));
  // Marking point 0 empty makes values[1] the first valid frequency. A click exactly there is
  // refused; one 1% above it is accepted.
  d.measured(0)->status[0] = ML_POINT_EMPTY;
  EXPECT_FALSE(ApplyPointGuess(PointGuess::Tau1, 0, d.measured(0)->values[1], 0, d.measured(0), d.measured(1),
                               nullptr, d.model(0)));
  EXPECT_TRUE(ApplyPointGuess(PointGuess::Tau1, 0, d.measured(0)->values[1] * 1.01, 0, d.measured(0),
                              d.measured(1), nullptr, d.model(0)));
}

TEST(ParameterGuesses, ThroughTheCommandRoute) {
  Commands c;
  c.d.Calculate(kTruth);
  c.dialogs.click_x = 1e4;
  // Without a graph view active nothing happens.
  const double tau1 = c.d.model(0)->parameters[ML_PAR_TAU1];
  // There is no active graph view yet, so the command leaves model 0 alone.
  Exec(&c.target, ID_GUESS_TAU1);
  EXPECT_EQ(c.d.model(0)->parameters[ML_PAR_TAU1], tau1);
  c.ShowGraph(kViewPlotB);
  Exec(&c.target, ID_GUESS_TAU1);
  EXPECT_EQ(c.d.model(0)->parameters[ML_PAR_TAU1], tau1);
  // Only the model of the active conductance graph takes the guess: 1/(2π·1e4).
  EXPECT_DOUBLE_EQ(c.d.model(1)->parameters[ML_PAR_TAU1], 1.0 / (6.283185307179586 * 1e4));
  // A click the view cannot convert changes nothing.
  c.dialogs.clicked = false;
  c.dialogs.click_x = 1e5;
  Exec(&c.target, ID_GUESS_TAU2);
  EXPECT_EQ(c.d.model(1)->parameters[ML_PAR_TAU2], kNewParameters[ML_PAR_TAU2]);
  EXPECT_FALSE(c.d.doc->CanRedo());
}
