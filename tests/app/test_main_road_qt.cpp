// The main road in the running program, offscreen: start, New, import an
// admittance file, the graphs, the fitting session with Guess and Fit, the
// fit curves and the report, Save, Close, reopen, and the same fitted
// parameters, errors and graphs. Every dialog is driven as a user drives
// it and every question answered through the prompt service.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <memory>

#include "datasheet/datasheet_view.h"
#include "fitting/fit_report_dlg.h"
#include "fitting/fit_texts.h"
#include "fitting/fitter_dlg.h"
#include "fitting/fitting_app.h"
#include "resources/command_ids.h"
#include "shell/app_commands.h"
#include "shell/main_frame_window.h"
#include "shell/shell_host_qt.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"
#include "support/widget_test_qt.h"

namespace velamor {
namespace {

using fitting::CFitter;
using fitting::CFitterReport;

const double kTruth[8] = {25.0, 2e-7, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};

class GraphStandIn : public QWidget, public View {
 public:
  explicit GraphStandIn(int kind) : kind_(kind) {}
  int ViewKind() const override { return kind_; }

 private:
  int kind_;
};

class MainRoadTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    QDir(QDir::homePath() + "/Velamor").removeRecursively();
    app = std::make_unique<CZeltaApp>();
    host = std::make_unique<ShellHost>(app.get());
    commands = std::make_unique<AppCommands>(host.get());
    app->SetPrompter(&prompter);
    app->SetArguments({L"velamor"});
    app->SetDocumentFactory([this] { return std::make_unique<CZeltaDoc>(host.get()); });
    for (int kind : {kViewPlotA, kViewPlotB})
      app->RegisterView(kind, [kind](Document*) {
        auto* v = new GraphStandIn(kind);
        return ViewWidget{v, v};
      });
    app->AddCommandTarget(commands.get());
    datasheet::RegisterDataViews(app.get());
    fitting = fitting::RegisterFitting(app.get());
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->MainFrame()));
    // The fits start from the settings.
    app->Options().fit.iterations = 100;
    app->Options().fit.lambda = 0.001;
  }
  void TearDown() override {
    for (Document* d : app->GetDocManager().AllDocuments()) d->SetModifiedFlag(false);
    app->ExitInstance();
    Settle();
    app.reset();
    commands.reset();
    host.reset();
    WidgetTest::TearDown();
  }
  CMainFrame* Main() { return app->MainFrame(); }
  bool Execute(int id) {
    const bool ran = Main()->Router().Execute(id);
    Settle();
    return ran;
  }
  bool Enabled(int id) { return Main()->Router().Update(id).IsEnabled(); }
  CZeltaDoc* Active() { return static_cast<CZeltaDoc*>(Main()->ActiveDocument()); }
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

  std::unique_ptr<CZeltaApp> app;
  std::unique_ptr<ShellHost> host;
  std::unique_ptr<AppCommands> commands;
  fitting::Fitting* fitting = nullptr;
};

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

TEST_F(MainRoadTest, ImportFitSaveReopen) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(Enabled(ID_FIT_SPECTRUM));  // placeholder data
  prompter.ChooseFile(WriteSpectrum("spectrum.txt", 120));
  Execute(ID_DATASHEET_IMPORT_ASCII);
  ASSERT_EQ(doc->Data()->data[DOC_COL_F].length, 120);
  Execute(ID_VIEW_GRAPH_CONDUCTANCE);
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  ASSERT_TRUE(Enabled(ID_FIT_SPECTRUM));
  for (PlotRecord* p : {doc->CapacitancePlot(), doc->ConductancePlot()}) {
    p->busy = 0;
    pl_autoscale(p);
    p->busy = 0;
  }

  // The session: Guess, the start values typed, r and L held, Fit, OK.
  QString result;
  fitting->windows->run_modal = [&](QDialog* dlg) {
    auto* sheet = qobject_cast<CFitter*>(dlg);
    ASSERT_NE(sheet, nullptr);
    sheet->show();
    fitting::CFitterModel* page = sheet->model_page;
    QTest::mouseClick(page->guess_button, Qt::LeftButton);
    for (int i = 0; i < 8; ++i) {
      Type(page->parameter_edits[i], QString::number(kTruth[i] * (i < 2 ? 1.0 : 1.15), 'e', 6));
    }
    QTest::mouseClick(page->fixed_checks[ML_PAR_R], Qt::LeftButton);
    QTest::mouseClick(page->fixed_checks[ML_PAR_L], Qt::LeftButton);
    QTest::mouseClick(page->report_check, Qt::LeftButton);
    QTest::mouseClick(page->fit_button, Qt::LeftButton);
    result = page->result_edit->text();
    QTest::mouseClick(sheet->ok_button, Qt::LeftButton);
  };
  Execute(ID_FIT_SPECTRUM);
  EXPECT_TRUE(result.endsWith("OK.")) << result.toStdString();
  const FitModel fitted = doc->Data()->models[DOC_MODEL_CP];
  for (int i = 2; i < 8; ++i) EXPECT_LT(std::fabs(fitted.parameters[i] / kTruth[i] - 1.0), 1e-5) << i;
  EXPECT_EQ(doc->CapacitancePlot()->curve_count, 2);
  EXPECT_EQ(doc->ConductancePlot()->curve_count, 2);
  EXPECT_TRUE(doc->IsModified());

  // The report of the active graph.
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
  EXPECT_TRUE(report.contains(" (fixed)"));

  // Save, close, reopen: the same fit.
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
  EXPECT_EQ(again->CapacitancePlot()->curve_count, 2);
  EXPECT_EQ(again->ConductancePlot()->curve_count, 2);
  EXPECT_TRUE(prompter.Done());
}

}  // namespace
}  // namespace velamor
