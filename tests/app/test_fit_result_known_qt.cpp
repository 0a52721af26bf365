// What the fit report says of a model's chi-square in the running program,
// offscreen: a noise-free spectrum imported and checked at the values it was
// made from (every parameter fixed: a chi-square of exactly 0) keeps that
// chi-square through Save, Close and Open; a Guess pressed after a Fit and
// kept with OK leaves parameters that no fit belongs to, and the page and
// the report say the chi-square is not known; so does a change of the
// measured points through the datasheet's grid after a Fit (a typed cell, a
// paste, a clear, a mask), until Undo brings back the points and their
// chi-square. The report's pictures go to the test output.
#include "support/engine_service.h"  // first: the engine names a field "slots"

#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datasheet/datasheet_view.h"
#include "fitting/fit_report_dlg.h"
#include "fitting/fitter_dlg.h"
#include "fitting/fitting_app.h"
#include "graph/graph_view.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/library_state.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

using fitting::CFitter;
using fitting::CFitterReport;

// The values the noise-free spectrum was made from: r, L, GLF, CHF, C1,
// Tau1, C2, Tau2.
const double kMadeFrom[8] = {10.0, 1e-7, 1e-6, 1e-9, 2e-9, 1e-5, 1e-9, 1e-3};

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

class FitResultKnownTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void RegisterMore() override {
    fitting = fitting::RegisterFitting(app.get());
    main_size = QSize(1200, 900);
    // The calculator a typed cell goes through.
    ml_init(&engine_ctx);
    engine = std::make_unique<testing::EngineService>(&engine_ctx);
    app->SetCalculator(engine.get());
  }
  void SetUp() override {
    RunningAppTest::SetUp();
    if (HasFatalFailure()) return;
    app->Options().fit.iterations = 100;
    app->Options().fit.lambda = 0.001;
  }

  // New, the noise-free spectrum imported, its capacitance graph shown.
  CZeltaDoc* ImportNoiseFree() {
    Execute(ID_FILE_NEW);
    CZeltaDoc* doc = Active();
    if (doc == nullptr) return nullptr;
    prompter.ChooseFile(QString(VELAMOR_TEST_DATA "/noise-free-spectrum.txt").toStdWString());
    Execute(ID_DATASHEET_IMPORT_ASCII);
    Execute(ID_VIEW_GRAPH_CAPACITANCE);
    Settle();
    return doc;
  }

  // The session on the active graph: the values typed, each one's Fixed box
  // as `fixed` says, Fit, `more` (further presses), then OK. Returns the
  // result field after the Fit.
  QString FitAndOK(const double* values, uint32_t fixed, const std::function<void(CFitter*)>& more = {}) {
    QString result;
    fitting->windows->run_modal = [&](QDialog* dlg) {
      auto* sheet = qobject_cast<CFitter*>(dlg);
      ASSERT_NE(sheet, nullptr);
      sheet->show();
      fitting::CFitterModel* page = sheet->model_page;
      for (int i = 0; i < 8; ++i) {
        Type(page->parameter_edits[i], QString::number(values[i], 'e', 6));
        // Ticked as from the keyboard: the boxes without a text of their
        // own have no room of theirs to click on beside the indicator.
        if (page->fixed_checks[i]->isChecked() != ((fixed >> i & 1) != 0)) {
          page->fixed_checks[i]->setFocus();
          QTest::keyClick(page->fixed_checks[i], Qt::Key_Space);
        }
        EXPECT_EQ(page->fixed_checks[i]->isChecked(), (fixed >> i & 1) != 0) << i;
      }
      QTest::mouseClick(page->fit_button, Qt::LeftButton);
      result = page->result_edit->text();
      if (more) more(sheet);
      QTest::mouseClick(sheet->ok_button, Qt::LeftButton);
    };
    Execute(ID_FIT_SPECTRUM);
    return result;
  }

  // The text of the Fit Report, its picture saved under `picture`.
  QString Report(const char* picture) {
    QString report;
    fitting->windows->run_modal = [&](QDialog* dlg) {
      auto* r = qobject_cast<CFitterReport*>(dlg);
      ASSERT_NE(r, nullptr);
      r->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(r));
      report = r->report_edit->text();
      testing::SaveImage(r->grab().toImage(), picture);
      QTest::mouseClick(r->ok_button, Qt::LeftButton);
    };
    Execute(ID_VIEW_FIT_REPORT);
    return report;
  }

  // The document's datasheet, its frame the active one.
  datasheet::CDatasheet* ShowDatasheet(CZeltaDoc* doc) {
    Execute(ID_VIEW_DATASHEET);
    Settle();
    auto* view = dynamic_cast<datasheet::CZeltaViewDataBase*>(doc->FindView(kViewData));
    if (view == nullptr) return nullptr;
    datasheet::CDatasheet* grid = view->grid();
    for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
      if (sub->isAncestorOf(grid)) app->MainFrame()->MdiArea()->setActiveSubWindow(sub);
    Settle();
    return grid;
  }
  void ClickCell(datasheet::CDatasheet* grid, int row, int col) {
    // The main window active again after the dialogs closed, as the user
    // finds it: the keys go to the focus widget.
    app->MainFrame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->MainFrame()));
    grid->core().EnsureVisible(row, col);
    datasheet::CellRect r;
    ASSERT_TRUE(grid->layout().GetCellRect(row, col, &r));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Settle();
  }

  fitting::Fitting* fitting = nullptr;
  testing::LibraryStateGuard library_state;
  MathContext engine_ctx{};
  std::unique_ptr<testing::EngineService> engine;
};

TEST_F(FitResultKnownTest, AChiSquareOfZeroKeepsItsValueThroughSaveAndOpen) {
  CZeltaDoc* doc = ImportNoiseFree();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->Data()->data[DOC_COL_F].length, 41);
  const QString result = FitAndOK(kMadeFrom, 0xFF);
  EXPECT_TRUE(result.startsWith(QString::fromWCharArray(L"Chi\u00B2 = 0 after 0 iteration.\n"))) << result.toStdString();
  EXPECT_TRUE(result.endsWith("OK.")) << result.toStdString();
  const QString zero = QString::fromWCharArray(L"\n\nChi\u00B2 = 0\n");
  const QString before = Report("fit_result_zero_before_save");
  EXPECT_TRUE(before.endsWith(zero)) << before.toStdString();

  const std::wstring path = (QDir::homePath() + "/noise-free.vlm").toStdWString();
  prompter.ChooseFile(path);
  Execute(ID_FILE_SAVE);
  EXPECT_FALSE(doc->IsModified());
  Execute(ID_FILE_CLOSE);
  EXPECT_EQ(app->open_documents, 0);
  prompter.ChooseFile(path);
  Execute(ID_FILE_OPEN);
  CZeltaDoc* again = Active();
  ASSERT_NE(again, nullptr);
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  const QString after = Report("fit_result_zero_reopened");
  EXPECT_EQ(after, before);
  EXPECT_TRUE(prompter.Done());
}

TEST_F(FitResultKnownTest, GuessKeptAfterAFitLeavesTheChiSquareNotKnown) {
  CZeltaDoc* doc = ImportNoiseFree();
  ASSERT_NE(doc, nullptr);
  // r and L held, the others free from a little off the values.
  double start[8];
  for (int i = 0; i < 8; ++i) start[i] = kMadeFrom[i] * (i < 2 ? 1.0 : 1.1);
  const QString fitted = FitAndOK(start, 0x03);
  ASSERT_TRUE(fitted.endsWith("OK.")) << fitted.toStdString();
  const FitModel fit = doc->Data()->models[DOC_MODEL_CP];
  const QString known = Report("fit_result_after_fit");
  EXPECT_EQ(known.indexOf("not known"), -1) << known.toStdString();

  // Fit again, then Guess, then OK: the guessed values stay, without a
  // chi-square of theirs.
  QString after_guess;
  FitAndOK(start, 0x03, [&](CFitter* sheet) {
    QTest::mouseClick(sheet->model_page->guess_button, Qt::LeftButton);
    after_guess = sheet->model_page->result_edit->text();
    testing::SaveImage(sheet->grab().toImage(), "fit_result_page_after_guess");
  });
  EXPECT_EQ(after_guess, QString::fromWCharArray(L"Chi\u00B2 = not known")) << after_guess.toStdString();
  const FitModel& m = doc->Data()->models[DOC_MODEL_CP];
  EXPECT_EQ(m.result_known, 0);
  EXPECT_NE(m.parameters[ML_PAR_TAU1], fit.parameters[ML_PAR_TAU1]);  // Guess's
  const QString report = Report("fit_result_after_guess");
  EXPECT_TRUE(report.endsWith(QString::fromWCharArray(L"\n\nChi\u00B2 = not known\n"))) << report.toStdString();
  EXPECT_TRUE(prompter.Done());
}

// After a Fit, each change of the measured points through the grid leaves
// the report without a chi-square, until Undo.
TEST_F(FitResultKnownTest, ADataChangeThroughTheGridLeavesTheChiSquareNotKnownUntilUndo) {
  struct Case {
    const char* name;
    std::function<void(datasheet::CDatasheet*)> act;
  };
  const std::vector<Case> cases = {
      {"a typed cell",
       [this](datasheet::CDatasheet* grid) {
         ClickCell(grid, 11, 2);
         TypeAndEnter(grid, "3.5e-9");
       }},
      {"a paste",
       [this](datasheet::CDatasheet* grid) {
         app->Services().clipboard->SetText(L"3.5e-9\r\n3.4e-9");
         ClickCell(grid, 13, 2);
         QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
         Settle();
       }},
      {"a clear with Delete",
       [this](datasheet::CDatasheet* grid) {
         ClickCell(grid, 20, 2);
         QTest::keyClick(grid, Qt::Key_Delete);
         Settle();
       }},
      {"a mask",
       [this](datasheet::CDatasheet* grid) {
         grid->core().SetSelectedRange(5, 2, 8, 2);
         grid->OnDatasheetMask();
         Settle();
       }},
  };
  CZeltaDoc* doc = ImportNoiseFree();
  ASSERT_NE(doc, nullptr);
  double start[8];
  for (int i = 0; i < 8; ++i) start[i] = kMadeFrom[i] * (i < 2 ? 1.0 : 1.1);
  const QString fitted = FitAndOK(start, 0x03);
  ASSERT_TRUE(fitted.endsWith("OK.")) << fitted.toStdString();
  const QString known = Report("fit_result_before_cell_edit");
  ASSERT_EQ(known.indexOf("not known"), -1) << known.toStdString();
  const FitModel model = doc->Data()->models[DOC_MODEL_CP];
  datasheet::CDatasheet* grid = ShowDatasheet(doc);
  ASSERT_NE(grid, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(grid);
    EXPECT_EQ(doc->Data()->models[DOC_MODEL_CP].result_known, 0);
    const bool first = std::string(c.name) == "a typed cell";
    if (first) {
      EXPECT_DOUBLE_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_CP, 10), 3.5e-9);
    }
    const QString report = Report(first ? "fit_result_after_cell_edit" : "fit_result_after_grid_change");
    EXPECT_TRUE(report.endsWith(QString::fromWCharArray(L"\n\nChi\u00B2 = not known\n"))) << report.toStdString();
    // The parameters are the fit's still: only the chi-square is not known.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(doc->Data()->models[DOC_MODEL_CP].parameters[i], model.parameters[i]);
    Execute(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(doc->Data()->models[DOC_MODEL_CP].result_known, 1);
    EXPECT_EQ(doc->Data()->models[DOC_MODEL_CP].result, model.result);
    EXPECT_EQ(Report("fit_result_after_undo"), known);
  }
  EXPECT_TRUE(prompter.Done());
}

}  // namespace
}  // namespace velamor
