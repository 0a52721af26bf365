// What the fit report says of a model's chi-square in the running program,
// offscreen: a noise-free spectrum imported and checked at the values it was
// made from (every parameter fixed: a chi-square of exactly 0) keeps that
// chi-square through Save, Close and Open; a Guess pressed after a Fit and
// kept with OK leaves parameters that no fit belongs to, and the page and
// the report say the chi-square is not known. The report's pictures go to
// the test output.
#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <functional>
#include <string>

#include "datasheet/datasheet_view.h"
#include "fitting/fit_report_dlg.h"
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

  fitting::Fitting* fitting = nullptr;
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

}  // namespace
}  // namespace velamor
