// The pictures of the user manual, made by the running program offscreen
// along the main road: the main window after an import, the import dialog,
// the fitting session after a fit, the fitted graphs, the datasheet, the
// graph options and the console. They go to the test output's "manual"
// folder as small palette PNGs; scripts/manual-pictures.sh copies them
// into manual/pictures. The test checks that each window showed what the
// manual says of it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "console/console_app.h"
#include "console/console_edit_widget.h"
#include "console/console_window.h"
#include "datasheet/datasheet_view.h"
#include "datasheet/import_dlg.h"
#include "fitting/fitter_dlg.h"
#include "fitting/fitting_app.h"
#include "graph/graph_view.h"
#include "graph/plot_editor_qt.h"
#include "graph/plot_options_dlg.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

using fitting::CFitter;

// A sample with two relaxations, a series resistance and an inductance.
const double kTruth[8] = {25.0, 1e-9, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};

QString PictureDir() { return testing::TestOutputFolder() + "/manual"; }

// A picture of the manual: palette colours keep the file small. The
// decimal-comma pass makes none (the pictures are the same).
void KeepPicture(const QImage& image, const char* name) {
  ASSERT_FALSE(image.isNull()) << name;
  const char* locale = std::getenv("VELAMOR_TEST_LOCALE");
  if (locale != nullptr && *locale != '\0') return;
  QDir().mkpath(PictureDir());
  const QImage small = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  EXPECT_TRUE(small.save(PictureDir() + "/" + name + ".png", "PNG", 9)) << name;
}

class ManualPicturesTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void RegisterMore() override {
    calculator = std::make_unique<ConsoleCalculator>(app.get());
    RegisterConsole(app.get(), calculator.get());
    datasheet::RegisterImportDialogs(host.get(), app.get());
    fitting = fitting::RegisterFitting(app.get());
    RegisterGraphEditor(app.get());
  }
  void SetUp() override {
    RunningAppTest::SetUp();
    if (HasFatalFailure()) return;
    app->Options().fit.iterations = 100;
    app->Options().fit.lambda = 0.001;
  }
  // A measurement file as an instrument writes it: a header line, titles,
  // then F, CP and G.
  std::wstring WriteSpectrum(const char* name, int points) {
    const QString path = QDir::homePath() + "/" + name;
    QString text = "Bridge XY-7, sample 12, 300 K\nF (Hz)\tCP (F)\tG (S)\n";
    for (int i = 0; i < points; ++i) {
      const double f = 100.0 * std::pow(10.0, 6.0 * i / (points - 1));
      const double noise = 1.0 + 0.004 * std::sin(i * 2.7);
      text += QString::number(f, 'e', 6) + "\t" + QString::number(ml_admittance_cp(kTruth, f) * noise, 'e', 6) +
              "\t" + QString::number(ml_admittance_gw(kTruth, f) * noise * 6.283185307179586 * f, 'e', 6) + "\n";
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path.toStdWString();
  }

  QMdiSubWindow* Frame(QWidget* view) {
    for (QMdiSubWindow* w : Main()->MdiArea()->subWindowList())
      if (w->widget() == view || w->isAncestorOf(view)) return w;
    return nullptr;
  }

  std::unique_ptr<ConsoleCalculator> calculator;
  fitting::Fitting* fitting = nullptr;
};

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

TEST_F(ManualPicturesTest, TheMainRoadAsTheManualShowsIt) {
  Main()->resize(1000, 700);
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);

  // The import dialog with the file chosen and one row to skip.
  const std::wstring path = WriteSpectrum("sample12.txt", 121);
  OnNextModal([&](QWidget* modal) {
    auto* dlg = qobject_cast<datasheet::CImportDlg*>(modal);
    ASSERT_NE(dlg, nullptr);
    prompter.ChooseFile(path);
    QTest::mouseClick(dlg->findChild<QPushButton*>("import_1687"), Qt::LeftButton);
    Type(dlg->findChild<QLineEdit*>("import_1675"), "1");
    Settle();
    KeepPicture(dlg->grab().toImage(), "import-dialog");
    QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
    if (dlg->isVisible()) dlg->accept();
  });
  Execute(ID_DATASHEET_IMPORT_ASCII_DIALOG);
  ASSERT_EQ(doc->Data()->data[DOC_COL_F].length, 121);

  // The main window: the datasheet beside the capacitance graph.
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  auto* cp = dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kViewPlotA));
  QWidget* sheet = dynamic_cast<QWidget*>(doc->FindView(kViewData));
  ASSERT_NE(cp, nullptr);
  ASSERT_NE(sheet, nullptr);
  Frame(sheet)->setGeometry(0, 0, 390, 560);
  Frame(cp)->setGeometry(390, 0, 600, 560);
  Main()->MdiArea()->setActiveSubWindow(Frame(cp));
  Settle();
  KeepPicture(Main()->grab().toImage(), "main-window");
  KeepPicture(sheet->grab().toImage(), "datasheet");

  // The fitting session: Guess, r and L held, the report on the graph, Fit.
  QString result;
  fitting->windows->run_modal = [&](QDialog* dlg) {
    auto* fitter = qobject_cast<CFitter*>(dlg);
    ASSERT_NE(fitter, nullptr);
    fitter->show();
    fitting::CFitterModel* page = fitter->model_page;
    QTest::mouseClick(page->guess_button, Qt::LeftButton);
    Type(page->parameter_edits[ML_PAR_R], "25");
    Type(page->parameter_edits[ML_PAR_L], "1e-9");
    // Check boxes are clicked on their indicator, as a user does.
    for (QAbstractButton* check : {page->fixed_checks[ML_PAR_R], page->fixed_checks[ML_PAR_L], page->report_check})
      QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    EXPECT_TRUE(page->fixed_checks[ML_PAR_R]->isChecked());
    EXPECT_TRUE(page->fixed_checks[ML_PAR_L]->isChecked());
    QTest::mouseClick(page->fit_button, Qt::LeftButton);
    result = page->result_edit->text();
    KeepPicture(fitter->grab().toImage(), "fitter");
    QTest::mouseClick(fitter->ok_button, Qt::LeftButton);
  };
  Execute(ID_FIT_SPECTRUM);
  EXPECT_TRUE(result.endsWith("OK.")) << result.toStdString();
  EXPECT_TRUE(result.startsWith(QString::fromWCharArray(L"Chi\u00B2 = "))) << result.toStdString();

  Execute(ID_VIEW_GRAPH_CONDUCTANCE);
  auto* gw = dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kViewPlotB));
  ASSERT_NE(gw, nullptr);
  Frame(cp)->resize(640, 480);
  Frame(gw)->resize(640, 480);
  Settle();
  EXPECT_EQ(doc->CapacitancePlot()->curve_count, 2);
  EXPECT_EQ(doc->CapacitancePlot()->text_count, 1);
  // The report moved by the user into the empty corner below the curve.
  PlotText& report = doc->CapacitancePlot()->text[0];
  const double w = report.rect.x2 - report.rect.x1, h = report.rect.y2 - report.rect.y1;
  report.rect = PlotRect{0.17, 0.71, 0.17 + w, 0.71 + h};
  report.selected = 0;
  doc->UpdateAllViews(nullptr);
  Settle();
  KeepPicture(cp->RenderImage(), "graph-cp-fit");
  KeepPicture(gw->RenderImage(), "graph-gw-fit");

  // The graph options on the page of the left axis.
  Main()->MdiArea()->setActiveSubWindow(Frame(cp));
  Settle();
  OnNextModal([&](QWidget* modal) {
    auto* options = qobject_cast<CPlotopt*>(modal);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->windowTitle(), "Graph Options");
    options->tabs->setCurrentIndex(kOptionsAxes);
    Settle();
    KeepPicture(options->grab().toImage(), "graph-options-axes");
    options->reject();
  });
  Execute(ID_GRAPH_OPTIONS);

  // The console with the manual's examples and the answers it prints.
  Execute(ID_VIEW_CONSOLE);
  auto* console = qobject_cast<CZeltaConsole*>(Main()->ConsoleWindow());
  ASSERT_NE(console, nullptr);
  console->resize(460, 330);
  const struct {
    const char* line;
    const char* answer;
  } examples[] = {
      {"2*(3+4)", "14"},
      {"1.5e-9*1e6", "0.0015"},
      {"sqrt(2)", "1.414213562"},
      {"SQRT(2)", "1.414213562"},
      {"2E6", "2e+6"},
      {"8-3-2", "3"},
      {"2^3^2", "64"},
      {"-2^2", "4"},
      {"a=1", "1"},
      {"b=3", "3"},
      {"x^2-4->0", "x = 2   y = 0"},
      {"a=-3", "-3"},
      {"b=-1", "-1"},
      {"x^2-4->0", "x = -2   y = 0"},
      {"a=0.001", "0.001"},
      {"b=1", "1"},
      // y is what is left of 0 in the last bits: only x is compared.
      {"exp(-x/0.2)-0.5->0", "x = 0.138629436   y = ..."},
      {"x^2+1->0", "! Cannot solve equation. Try to change the initial guess (a and b)."},
      {"unit degree", "done."},
      {"sin(180)", "0"},
      {"unit radian", "done."},
      {"pi=3", "! Name reserved."},
      {"11.7*_e*1e-4/1e-6", "1.03594e-8"},
      {"q=", "! Variable not set."},
      // A long name takes the first free letter, a: a is then refused.
      {"alpha=3", "3"},
      {"alpha*2", "6"},
      {"a=5", "! Variable not set. Choose another variable name."},
      {"set ?", "alpha,b,x,y"},
      {"unset alpha", "done."},
      {"a=5", "5"},
  };
  for (const auto& e : examples) {
    QTest::keyClicks(console->Edit(), QString::fromUtf8(e.line));
    QTest::keyClick(console->Edit(), Qt::Key_Return);
    const QStringList lines = console->Edit()->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 3);
    const std::string answer = lines[lines.size() - 2].toStdString();
    const std::string expected = e.answer;
    if (expected.size() > 3 && expected.substr(expected.size() - 3) == "...")
      EXPECT_EQ(answer.substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3)) << e.line;
    else
      EXPECT_EQ(answer, expected) << e.line;
  }
  // The picture shows a few of them.
  console->Reset();
  for (const char* line : {"2*(3+4)", "a=1", "b=3", "x^2-4->0", "11.7*_e*1e-4/1e-6", "alpha=3", "alpha*2"}) {
    QTest::keyClicks(console->Edit(), QString::fromUtf8(line));
    QTest::keyClick(console->Edit(), Qt::Key_Return);
  }
  Settle();
  KeepPicture(console->grab().toImage(), "console");
  EXPECT_TRUE(prompter.Done());
}

}  // namespace
}  // namespace velamor
