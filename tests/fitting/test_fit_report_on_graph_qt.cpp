// The report a fit writes onto its graph, in the running program offscreen:
// a spectrum imported, the capacitance graph shown and its legend dragged
// elsewhere with the mouse, then a fit through the real sheet with the
// report asked for. The graph view's own drawing decides: the report lies
// below the legend box, left-aligned with it. The picture goes to the test
// output.
#include <gtest/gtest.h>

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

#include "datasheet/datasheet_view.h"
#include "fitting/fitter_dlg.h"
#include "fitting/fitting_app.h"
#include "graph/graph_view.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

const double kTruth[8] = {25.0, 2e-7, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void Move(QWidget* v, QPoint p, Qt::MouseButtons held) {
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(v->mapToGlobal(p)), Qt::NoButton, held, Qt::NoModifier);
  QApplication::sendEvent(v, &e);
}

void Drag(QWidget* v, QPoint from, QPoint to) {
  QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, from);
  Move(v, (from + to) / 2, Qt::LeftButton);
  Move(v, to, Qt::LeftButton);
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, to);
}

QPoint Centre(const PlotHitRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

bool Intersect(const PlotHitRect& a, const PlotHitRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class FitReportOnGraphTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void RegisterMore() override { fitting = fitting::RegisterFitting(app.get()); }
  void SetUp() override {
    main_size = QSize(1100, 820);
    RunningAppTest::SetUp();
    if (HasFatalFailure()) return;
    app->Options().fit.iterations = 100;
    app->Options().fit.lambda = 0.001;
  }
  void TearDown() override {
    if (fitting != nullptr) fitting->windows->run_modal = nullptr;
    RunningAppTest::TearDown();
  }

  // An admittance file of the truth's spectrum: F, CP and G.
  std::wstring WriteSpectrum(const char* name, int points) {
    const QString path = QDir::homePath() + "/" + name;
    QString text = "F (Hz)\tCP (F)\tG (S)\n";
    for (int i = 0; i < points; ++i) {
      const double f = 100.0 * std::pow(10.0, 6.0 * i / (points - 1));
      text += QString::number(f, 'e', 12) + "\t" + QString::number(ml_admittance_cp(kTruth, f), 'e', 12) + "\t" +
              QString::number(ml_admittance_gw(kTruth, f) * 6.283185307179586 * f, 'e', 12) + "\n";
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path.toStdWString();
  }

  fitting::Fitting* fitting = nullptr;
  int64_t now_us = 1000000;
};

TEST_F(FitReportOnGraphTest, ANewReportLiesBelowTheLegendBoxTheViewDraws) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  prompter.ChooseFile(WriteSpectrum("spectrum.txt", 120));
  Execute(ID_DATASHEET_IMPORT_ASCII);
  ASSERT_EQ(doc->Data()->data[DOC_COL_F].length, 120);
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  auto* cp = dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kViewPlotA));
  ASSERT_NE(cp, nullptr);
  for (QMdiSubWindow* sub : Main()->MdiArea()->subWindowList())
    if (sub->isAncestorOf(cp)) {
      sub->resize(640, 480);
      Main()->MdiArea()->setActiveSubWindow(sub);
    }
  ASSERT_TRUE(QTest::qWaitForWindowExposed(cp));
  Settle();
  PlotRecord* plot = cp->plot();
  ASSERT_EQ(plot->curve_count, 1);

  // The user drags the legend to the right and down, into the open space.
  cp->SetMicrosClock([this] { return now_us += 60000; });
  const PlotHitRect before = plot->hit_legend_box;
  ASSERT_LT(before.top, before.bottom);
  Drag(cp, Centre(before), Centre(before) + QPoint(230, 150));
  Settle();
  ASSERT_GT(plot->hit_legend_box.left, before.left + 200);

  // The fit on that graph through the sheet, with the report on the graph.
  QString result;
  fitting->windows->run_modal = [&](QDialog* dlg) {
    auto* sheet = qobject_cast<fitting::CFitter*>(dlg);
    ASSERT_NE(sheet, nullptr);
    sheet->show();
    fitting::CFitterModel* page = sheet->model_page;
    for (int i = 0; i < 8; ++i)
      Type(page->parameter_edits[i], QString::number(kTruth[i] * (i < 2 ? 1.0 : 1.15), 'e', 6));
    // Check boxes are clicked on their indicator, as a user does.
    for (QAbstractButton* check : {page->fixed_checks[ML_PAR_R], page->fixed_checks[ML_PAR_L], page->report_check})
      QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    ASSERT_TRUE(page->report_check->isChecked());
    QTest::mouseClick(page->fit_button, Qt::LeftButton);
    result = page->result_edit->text();
    QTest::mouseClick(sheet->ok_button, Qt::LeftButton);
  };
  Execute(ID_FIT_SPECTRUM);
  ASSERT_TRUE(result.endsWith("OK.")) << result.toStdString();
  ASSERT_EQ(plot->curve_count, 2);
  ASSERT_EQ(plot->text_count, 1);
  cp->Repaint();
  Settle();
  testing::SavePicture(cp, "fit_report_below_legend");

  // What the view drew: both legends in the box, the report under it.
  const PlotHitRect box = plot->hit_legend_box;
  const PlotHitRect report = plot->hit_text[0];
  ASSERT_LT(plot->hit_legend[1].top, plot->hit_legend[1].bottom);
  EXPECT_EQ(box.bottom, plot->hit_legend[1].bottom);
  ASSERT_LT(report.top, report.bottom);
  EXPECT_FALSE(Intersect(report, box));
  EXPECT_GE(report.top, box.bottom);
  EXPECT_EQ(report.left, box.left - 3);
  EXPECT_LE(report.bottom, cp->height());
}

}  // namespace
}  // namespace velamor
