// The main road in the running program, offscreen: start, New, import an
// admittance file, the CP and G/w graphs, a guess from the graph's context
// menu, the fitting session with Guess and Fit, the fit curves and the
// report on the graph, the fit report, Save, Close, reopen, and the same
// fitted parameters, errors and graphs. Every dialog is driven as a user
// drives it, every question answered through the prompt service, and the
// graphs' pictures go to the test output.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "datasheet/datasheet_view.h"
#include "fitting/fit_report_dlg.h"
#include "fitting/fit_texts.h"
#include "fitting/fitter_dlg.h"
#include "fitting/fitting_app.h"
#include "graph/graph_view.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

using fitting::CFitter;
using fitting::CFitterReport;

const double kTruth[8] = {25.0, 2e-7, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};

graph::CZeltaViewPlot* GraphView(CZeltaDoc* doc, int kind) {
  return dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kind));
}

// Makes a view's frame the active child frame.
void Activate(CMainFrame* main, QWidget* view) {
  for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
    if (w->widget() == view || w->isAncestorOf(view)) main->MdiArea()->setActiveSubWindow(w);
}

class MainRoadTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void RegisterMore() override {
    fitting = fitting::RegisterFitting(app.get());
  }
  void SetUp() override {
    RunningAppTest::SetUp();
    if (HasFatalFailure()) return;
    // The fits start from the settings.
    app->Options().fit.iterations = 100;
    app->Options().fit.lambda = 0.001;
  }
  void TearDown() override {
    graph::CZeltaViewPlot::ContextMenuRunner() = saved_runner;
    RunningAppTest::TearDown();
  }
  std::wstring Path(const char* name) { return (QDir::homePath() + "/" + name).toStdWString(); }

  // An admittance file of the truth's spectrum: F, CP and G.
  std::wstring WriteSpectrum(const char* name, int points) {
    const std::wstring path = Path(name);
    // Numbers in the C locale, whatever the test's locale.
    QString text = "F (Hz)\tCP (F)\tG (S)\n";
    for (int i = 0; i < points; ++i) {
      const double freq = 100.0 * std::pow(10.0, 6.0 * i / (points - 1));
      text += QString::number(freq, 'e', 12) + "\t" + QString::number(ml_admittance_cp(kTruth, freq), 'e', 12) +
              "\t" + QString::number(ml_admittance_gw(kTruth, freq) * 6.283185307179586 * freq, 'e', 12) + "\n";
    }
    QFile file(QString::fromStdWString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
  }

  fitting::Fitting* fitting = nullptr;
  graph::CZeltaViewPlot::MenuRunner saved_runner = graph::CZeltaViewPlot::ContextMenuRunner();
};

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

TEST_F(MainRoadTest, ImportGraphsFitSaveReopen) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(Enabled(ID_FIT_SPECTRUM));  // placeholder data
  prompter.ChooseFile(WriteSpectrum("spectrum.txt", 120));
  Execute(ID_DATASHEET_IMPORT_ASCII);
  ASSERT_EQ(doc->Data()->data[DOC_COL_F].length, 120);

  // The two graphs.
  Execute(ID_VIEW_GRAPH_CONDUCTANCE);
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  graph::CZeltaViewPlot* cp = GraphView(doc, kViewPlotA);
  graph::CZeltaViewPlot* gw = GraphView(doc, kViewPlotB);
  ASSERT_NE(cp, nullptr);
  ASSERT_NE(gw, nullptr);
  Main()->resize(1400, 1000);
  for (QWidget* w : {static_cast<QWidget*>(cp), static_cast<QWidget*>(gw)}) {
    for (QMdiSubWindow* sub : Main()->MdiArea()->subWindowList())
      if (sub->isAncestorOf(w)) sub->resize(640, 480);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  Settle();
  testing::SaveImage(cp->RenderImage(), "main_road_cp_measured");
  testing::SaveImage(gw->RenderImage(), "main_road_gw_measured");
  ASSERT_TRUE(Enabled(ID_FIT_SPECTRUM));
  EXPECT_EQ(doc->CapacitancePlot()->curve_count, 1);

  // A guess from the capacitance graph's context menu: Tau1 at the point
  // clicked with the right button.
  Activate(Main(), cp);
  Settle();
  const PlotHitRect frame = cp->plot()->hit_frame;
  const QPoint at((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  double f = 0.0, y = 0.0;
  ASSERT_TRUE(cp->PixelToData(at.x(), at.y(), &f, &y));
  graph::CZeltaViewPlot::ContextMenuRunner() = [](QMenu* menu, const QPoint&) -> QAction* {
    std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
      for (QAction* a : m->actions()) {
        if (a->menu() != nullptr) {
          if (QAction* inner = find(a->menu())) return inner;
        } else if (a->text() == ">> Tau1" && a->isEnabled()) {
          return a;
        }
      }
      return nullptr;
    };
    return find(menu);
  };
  QTest::mousePress(cp, Qt::RightButton, {}, at);
  QTest::mouseRelease(cp, Qt::RightButton, {}, at);
  QContextMenuEvent menu_event(QContextMenuEvent::Mouse, at, cp->mapToGlobal(at));
  QApplication::sendEvent(cp, &menu_event);
  Settle();
  EXPECT_DOUBLE_EQ(doc->Data()->models[DOC_MODEL_CP].parameters[ML_PAR_TAU1], 1.0 / (6.283185307179586 * f));

  // The session on the capacitance graph: Guess, start values typed, r and
  // L held, the report on the graph, Fit, OK.
  QString result;
  fitting->windows->run_modal = [&](QDialog* dlg) {
    auto* sheet = qobject_cast<CFitter*>(dlg);
    ASSERT_NE(sheet, nullptr);
    sheet->show();
    fitting::CFitterModel* page = sheet->model_page;
    QTest::mouseClick(page->guess_button, Qt::LeftButton);
    for (int i = 0; i < 8; ++i)
      Type(page->parameter_edits[i], QString::number(kTruth[i] * (i < 2 ? 1.0 : 1.15), 'e', 6));
    // The Fixed boxes have no label of their own: the keyboard ticks them.
    QTest::keyClick(page->fixed_checks[ML_PAR_R], Qt::Key_Space);
    QTest::keyClick(page->fixed_checks[ML_PAR_L], Qt::Key_Space);
    EXPECT_TRUE(page->fixed_checks[ML_PAR_R]->isChecked());
    EXPECT_TRUE(page->fixed_checks[ML_PAR_L]->isChecked());
    QTest::mouseClick(page->report_check, Qt::LeftButton);
    QTest::mouseClick(page->fit_button, Qt::LeftButton);
    result = page->result_edit->text();
    testing::SaveImage(sheet->grab().toImage(), "main_road_fitter");
    QTest::mouseClick(sheet->ok_button, Qt::LeftButton);
  };
  Execute(ID_FIT_SPECTRUM);
  EXPECT_TRUE(result.endsWith("OK.")) << result.toStdString();
  const FitModel fitted = doc->Data()->models[DOC_MODEL_CP];
  // The exact spectrum's fit ends at the rounding floor of chi-square,
  // where CP, which hardly depends on GLF, tells GLF to some percent only.
  for (int i = 2; i < 8; ++i)
    EXPECT_LT(std::fabs(fitted.parameters[i] / kTruth[i] - 1.0), i == ML_PAR_GLF ? 0.1 : 1e-5) << i;
  EXPECT_EQ(doc->CapacitancePlot()->curve_count, 2);
  EXPECT_EQ(doc->ConductancePlot()->curve_count, 2);
  ASSERT_EQ(doc->CapacitancePlot()->text_count, 1);
  const std::wstring report_on_graph = doc->CapacitancePlot()->text[0].text;
  EXPECT_EQ(report_on_graph.substr(0, 23), L"Admittance Spectroscopy");
  EXPECT_TRUE(doc->IsModified());
  Settle();
  testing::SaveImage(cp->RenderImage(), "main_road_cp_fit");
  testing::SaveImage(gw->RenderImage(), "main_road_gw_fit");

  // The fit report of the active graph.
  QString report;
  fitting->windows->run_modal = [&](QDialog* dlg) {
    auto* r = qobject_cast<CFitterReport*>(dlg);
    ASSERT_NE(r, nullptr);
    r->show();
    report = r->report_edit->text();
    QTest::mouseClick(r->ok_button, Qt::LeftButton);
  };
  Execute(ID_VIEW_FIT_REPORT);
  EXPECT_TRUE(report.startsWith("Admittance Spectroscopy")) << report.toStdString();
  EXPECT_TRUE(report.contains("r (Ohms) = 25 (fixed)")) << report.toStdString();
  EXPECT_TRUE(report.contains("L (H) = 2e-07 (fixed)") || report.contains("L (H) = 2e-7 (fixed)")) << report.toStdString();

  // Save, close, reopen: the same fit and the same graphs.
  const std::wstring path = Path("fitted.vlm");
  prompter.ChooseFile(path);
  Execute(ID_FILE_SAVE);
  EXPECT_FALSE(doc->IsModified());
  Execute(ID_FILE_CLOSE);
  Settle();
  EXPECT_EQ(app->open_documents, 0);
  prompter.ChooseFile(path);
  Execute(ID_FILE_OPEN);
  CZeltaDoc* again = Active();
  ASSERT_NE(again, nullptr);
  const FitModel& back = again->Data()->models[DOC_MODEL_CP];
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(back.parameters[i], fitted.parameters[i]);
    EXPECT_EQ(back.errors[i], fitted.errors[i]);
    EXPECT_EQ(back.free_flags[i], fitted.free_flags[i]);
  }
  EXPECT_EQ(back.result, fitted.result);
  EXPECT_EQ(back.iterations, fitted.iterations);
  EXPECT_EQ(again->CapacitancePlot()->curve_count, 2);
  EXPECT_EQ(again->ConductancePlot()->curve_count, 2);
  ASSERT_EQ(again->CapacitancePlot()->text_count, 1);
  EXPECT_EQ(std::wstring(again->CapacitancePlot()->text[0].text), report_on_graph);
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  Execute(ID_VIEW_GRAPH_CONDUCTANCE);
  graph::CZeltaViewPlot* cp2 = GraphView(again, kViewPlotA);
  graph::CZeltaViewPlot* gw2 = GraphView(again, kViewPlotB);
  ASSERT_NE(cp2, nullptr);
  ASSERT_NE(gw2, nullptr);
  Settle();
  testing::SaveImage(cp2->RenderImage(), "main_road_cp_reopened");
  testing::SaveImage(gw2->RenderImage(), "main_road_gw_reopened");
  EXPECT_TRUE(prompter.Done());
}

}  // namespace
}  // namespace velamor
