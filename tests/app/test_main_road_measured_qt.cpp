// The main road on spectra that look measured: 160 or 512 points from 20 Hz
// to 1 MHz, two relaxations, the series resistance and inductance of the leads,
// and a scatter of half a percent or one percent on CP and G. In the running
// program the file is imported, the graphs shown, and the fitting session
// opened on one graph: r and L typed in and held (the leads are known),
// Guess, Fit, OK; on the capacitance graph GLF is held after Guess, since CP
// hardly depends on it. The fit must end "OK." with both relaxation times
// found, at a chi-square no more than 1 percent above that of an independent
// minimiser started from the values Guess gave, on the same points, weights
// and free parameters.
#include <gtest/gtest.h>

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "datasheet/datasheet_view.h"
#include "fitting/fitter_dlg.h"
#include "fitting/fitting_app.h"
#include "graph/graph_view.h"
#include "resources/command_ids.h"
#include "support/fit_problems.h"
#include "support/reference_levmarq.h"
#include "support/running_app_qt.h"
#include "support/scratch_dir.h"

namespace velamor {
namespace {

using fitting::CFitter;

constexpr double kTwoPi = 6.283185307179586;
// r, L, GLF, CHF, C1, Tau1, C2, Tau2: a fast branch near 32 kHz and a slow
// one near 320 Hz over a small leakage.
constexpr double kTruth[8] = {25.0, 2e-7, 5e-8, 2e-9, 4e-9, 5e-6, 6e-9, 5e-4};

struct GraphCase {
  const char* name;
  int graph;      // DOC_GRAPH_CAPACITANCE or DOC_GRAPH_CONDUCTANCE
  int view_kind;  // its graph view
  int column;     // the measured column it fits
  int held;       // a parameter the graph hardly shows, held after Guess; -1 for none
};

struct Spectrum {
  const char* name;
  int points;
  double scatter;  // relative size of the scatter
  uint32_t seed;
};

void PrintTo(const GraphCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const Spectrum& s, std::ostream* os) { *os << s.name; }

const GraphCase kGraphs[] = {
    {"cp", DOC_GRAPH_CAPACITANCE, kViewPlotA, DOC_COL_CP, ML_PAR_GLF},
    {"gw", DOC_GRAPH_CONDUCTANCE, kViewPlotB, DOC_COL_GW, -1},
};
const Spectrum kSpectra[] = {{"half_percent", 160, 0.005, 2026},
                             {"half_percent_b", 160, 0.005, 7},
                             {"one_percent", 160, 0.01, 2},
                             {"dense_one_percent", 512, 0.01, 9}};

class MainRoadMeasuredTest : public testing::RunningAppTest,
                             public ::testing::WithParamInterface<std::tuple<GraphCase, Spectrum>> {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void RegisterMore() override {
    fitting = fitting::RegisterFitting(app.get());
    main_size = QSize(1400, 1000);
  }

  // F, CP and G with the scatter of a measurement: each value times
  // (1 + scatter x a roughly normal number from a fixed seed).
  std::wstring WriteMeasuredSpectrum(const Spectrum& spectrum) {
    fit_problems::Random noise(spectrum.seed);
    QString text = "F (Hz)\tCP (F)\tG (S)\n";
    for (int i = 0; i < spectrum.points; ++i) {
      const double f = 20.0 * std::pow(5e4, double(i) / (spectrum.points - 1));
      const double cp = ml_admittance_cp(kTruth, f) * (1.0 + spectrum.scatter * noise.normal());
      const double g = ml_admittance_gw(kTruth, f) * kTwoPi * f * (1.0 + spectrum.scatter * noise.normal());
      text += QString::number(f, 'e', 9) + "\t" + QString::number(cp, 'e', 9) + "\t" + QString::number(g, 'e', 9) +
              "\n";
    }
    const std::wstring path = dir.wpath("measured.txt");
    QFile file(QString::fromStdWString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
  }

  graph::CZeltaViewPlot* GraphView(CZeltaDoc* doc, int kind) {
    return dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kind));
  }
  void Activate(QWidget* view) {
    for (QMdiSubWindow* w : Main()->MdiArea()->subWindowList())
      if (w->widget() == view || w->isAncestorOf(view)) Main()->MdiArea()->setActiveSubWindow(w);
    Settle();
  }

  testing::ScratchDir dir{"velamor-measured"};
  fitting::Fitting* fitting = nullptr;
};

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// A check box set with the space bar, as from the keyboard.
void SetChecked(QCheckBox* box, bool on) {
  if (box->isChecked() == on) return;
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(box->isChecked(), on);
}

TEST_P(MainRoadMeasuredTest, GuessAndFitReachTheReferenceMinimum) {
  const GraphCase& c = std::get<0>(GetParam());
  const Spectrum& spectrum = std::get<1>(GetParam());
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  prompter.ChooseFile(WriteMeasuredSpectrum(spectrum));
  Execute(ID_DATASHEET_IMPORT_ASCII);
  const int n = spectrum.points;
  ASSERT_EQ(doc->Data()->data[DOC_COL_F].length, n);

  Execute(ID_VIEW_GRAPH_CONDUCTANCE);
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  graph::CZeltaViewPlot* view = GraphView(doc, c.view_kind);
  ASSERT_NE(view, nullptr);
  for (QMdiSubWindow* sub : Main()->MdiArea()->subWindowList())
    if (sub->isAncestorOf(view)) sub->resize(640, 480);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  Activate(view);
  ASSERT_TRUE(Enabled(ID_FIT_SPECTRUM));

  // The session as a user runs it on such a spectrum: the leads' r and L
  // typed in and held, the rest free for Guess, then Fit.
  const std::string picture = std::string(c.name) + "_" + spectrum.name;
  FitModel start{};
  QString result;
  bool ran = false;
  fitting->windows->run_modal = [&](QDialog* dlg) {
    auto* sheet = qobject_cast<CFitter*>(dlg);
    ASSERT_NE(sheet, nullptr);
    sheet->show();
    ran = true;
    fitting::CFitterModel* page = sheet->model_page;
    Type(page->parameter_edits[ML_PAR_R], "25");
    Type(page->parameter_edits[ML_PAR_L], "2e-7");
    for (int i = 0; i < 8; ++i) SetChecked(page->fixed_checks[i], i == ML_PAR_R || i == ML_PAR_L);
    SetChecked(page->report_check, true);
    QTest::mouseClick(page->guess_button, Qt::LeftButton);
    start = doc->Data()->models[c.graph];
    if (c.held >= 0) {
      SetChecked(page->fixed_checks[c.held], true);
      start.free_flags[c.held] = 0;
    }
    QTest::mouseClick(page->fit_button, Qt::LeftButton);
    result = page->result_edit->text();
    testing::SavePicture(sheet, ("main_road_measured_fitter_" + picture).c_str());
    QTest::mouseClick(sheet->ok_button, Qt::LeftButton);
  };
  Execute(ID_FIT_SPECTRUM);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(result.endsWith("OK.")) << result.toStdString();
  const FitModel fitted = doc->Data()->models[c.graph];
  EXPECT_EQ(fitted.parameters[ML_PAR_R], 25.0);
  EXPECT_EQ(fitted.parameters[ML_PAR_L], 2e-7);
  EXPECT_EQ(doc->Plot(c.graph)->curve_count, 2);
  // Both relaxation times, in either branch.
  double taus[2] = {fitted.parameters[ML_PAR_TAU1], fitted.parameters[ML_PAR_TAU2]};
  std::sort(taus, taus + 2);
  EXPECT_NEAR(taus[0] / kTruth[ML_PAR_TAU1], 1.0, 0.05) << taus[0];
  EXPECT_NEAR(taus[1] / kTruth[ML_PAR_TAU2], 1.0, 0.05) << taus[1];
  Settle();
  testing::SaveImage(view->RenderImage(), ("main_road_measured_fit_" + picture).c_str());

  // The reference from the same start on the same points.
  const DataColumn& F = doc->Data()->data[DOC_COL_F];
  const DataColumn& Y = doc->Data()->data[c.column];
  const std::vector<double> weights(n, 1.0);
  const reference::Problem problem{start.code, F.values, Y.values, weights.data(), n};
  double reference_parameters[8];
  for (int k = 0; k < 8; ++k) reference_parameters[k] = start.parameters[k];
  const reference::Result ref = reference::levmarq(problem, reference_parameters, start.free_flags);
  double program_parameters[8];
  for (int k = 0; k < 8; ++k) program_parameters[k] = fitted.parameters[k];
  const double program_chisq = reference::chi_square(problem, program_parameters);
  RecordProperty("program_chisq", QString::number(program_chisq, 'e', 7).toStdString());
  RecordProperty("program_passes", fitted.iterations);
  RecordProperty("reference_chisq", QString::number(ref.chisq, 'e', 7).toStdString());
  RecordProperty("reference_trials", ref.iterations);
  EXPECT_TRUE(ref.converged);
  EXPECT_LE(program_chisq, 1.01 * ref.chisq) << result.toStdString() << "\nreference " << ref.chisq;
  EXPECT_TRUE(prompter.Done());
}

INSTANTIATE_TEST_SUITE_P(GraphsAndSpectra, MainRoadMeasuredTest,
                         ::testing::Combine(::testing::ValuesIn(kGraphs), ::testing::ValuesIn(kSpectra)),
                         [](const ::testing::TestParamInfo<std::tuple<GraphCase, Spectrum>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace velamor
