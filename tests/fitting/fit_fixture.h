#pragma once
// A document made by New on the windowless host of the shell tests, with
// its graph views, a spectrum computed into it by the calculation, and a
// dialog runner that plays a scripted part instead of windows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "fitting/analysis_commands.h"
#include "fitting/calculation.h"
#include "fitting/fit_session.h"
#include "resources/command_ids.h"
#include "shell/doc_host_fixture.h"

namespace fit_test {

using namespace velamor;
using namespace velamor::fitting;

// The starting values of a new document.
inline constexpr double kNewParameters[8] = {10.0, 1e-7, 1e-9, 1e-9, 1e-9, 1e-6, 1e-9, 1e-4};

inline bool Exec(CommandTarget* target, int id) { return target->OnCmdMsg(id, CmdPhase::Execute, nullptr); }
inline bool Enabled(CommandTarget* target, int id) {
  CmdUi ui(id);
  target->OnCmdMsg(id, CmdPhase::Update, &ui);
  return ui.IsEnabled();
}

// Plays the windows' part: each run calls the test's script.
class ScriptedDialogs : public AnalysisDialogs {
 public:
  std::function<void(CZeltaDoc*, CalcModel*)> calculation;
  std::function<void(CZeltaDoc*, FitSession*, FitMask*, FitOptions*)> session;
  std::function<void(CZeltaDoc*, const PlotRecord*, const FitModel*)> report;
  bool clicked = true;
  double click_x = 0.0, click_y = 0.0;
  int runs = 0;

  void RunCalculation(CZeltaDoc* doc, CalcModel* model) override {
    ++runs;
    if (model->OnInitDialog(doc->Data()->models[DOC_MODEL_CP].parameters) && calculation) calculation(doc, model);
  }
  void RunFitSession(CZeltaDoc* doc, FitSession* s, FitMask* mask, FitOptions* options) override {
    ++runs;
    if (!s->OnInitSheet()) return;
    s->OnInitPage();
    if (session) session(doc, s, mask, options);
  }
  void RunFitReport(CZeltaDoc* doc, const PlotRecord* plot, const FitModel* model) override {
    ++runs;
    if (report) report(doc, plot, model);
  }
  bool ClickedPoint(View*, double* x, double* y) override {
    *x = click_x;
    *y = click_y;
    return clicked;
  }
};

class FitDocument {
 public:
  FitDocument() : commands(&host) {
    host.options.fit.iterations = 100;
    host.options.fit.lambda = 0.001;
    host.ctx.tol = 1e-10;
    Exec(&commands, ID_FILE_NEW);
    doc = host.Docs().back();
  }

  DocumentData* data() const { return doc->Data(); }
  DataColumn* measured(int i) const { return &doc->Data()->data[i]; }
  DataColumn* fit(int i) const { return &doc->Data()->fit[i]; }
  FitModel* model(int graph) const { return &doc->Data()->models[graph]; }

  // The spectrum of the parameters over n points from f1 to f2, computed
  // by the calculation's Apply; relative noise of the given size added.
  void Calculate(const double* parameters, int n = 100, double f1 = 100.0, double f2 = 1e8, double noise = 0.0,
                 unsigned seed = 7) {
    CalcModel calc(doc, measured(0), measured(1), measured(2), doc->GetBusyFlag());
    ASSERT_TRUE(calc.OnInitDialog(parameters));
    calc.fields.points = n;
    calc.fields.first = f1;
    calc.fields.last = f2;
    ASSERT_TRUE(calc.Apply());
    if (noise > 0.0) {
      std::mt19937 gen(seed);
      std::normal_distribution<double> d(0.0, noise);
      for (int c = 1; c < 3; ++c)
        for (int i = 0; i < n; ++i) measured(c)->values[i] *= 1.0 + d(gen);
    }
    // The graph views' auto scale.
    for (PlotRecord* p : {doc->CapacitancePlot(), doc->ConductancePlot()}) {
      p->busy = 0;
      pl_autoscale(p);
      p->busy = 0;
    }
  }

  // A session over graph 0 or 1, set up as the sheet does.
  std::unique_ptr<FitSession> Session(int graph) {
    cols_m = {measured(0), measured(1), measured(2)};
    cols_f = {fit(0), fit(1), fit(2)};
    weights.assign(static_cast<size_t>(measured(0)->length), 1.0);
    auto s = std::make_unique<FitSession>(doc, graph, model(graph), cols_m.data(), cols_f.data(),
                                          doc->DataChangedFlag(), doc->GetBusyFlag(), weights.data());
    s->OnInitPage();
    return s;
  }

  doc_test::FakeHost host;
  AppCommands commands;
  CZeltaDoc* doc = nullptr;
  std::array<DataColumn*, 3> cols_m{};
  std::array<DataColumn*, 3> cols_f{};
  std::vector<double> weights;
};

inline double RelativeError(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

}  // namespace fit_test
