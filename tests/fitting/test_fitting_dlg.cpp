// The calculation dialog, the fitting session's sheet and the fit report
// offscreen: fields typed with QTest, buttons clicked, every question
// answered through the prompt service, pictures in the test output.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <cstdlib>

#include "fit_fixture.h"
#include "fitting/calculation_dlg.h"
#include "fitting/fit_report_dlg.h"
#include "fitting/fit_texts.h"
#include "fitting/fitter_dlg.h"
#include "support/widget_test_qt.h"

using namespace fit_test;

namespace {

void KeepPicture(QWidget* w, const char* name) {
  const char* env = std::getenv("VELAMOR_TEST_OUTPUT");
  const QString dir =
      env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QDir::current().absoluteFilePath("test-output");
  QDir().mkpath(dir);
  const char* locale = std::getenv("VELAMOR_TEST_LOCALE");
  const QString file =
      QString("%1/%2%3.png").arg(dir, QString(name), locale != nullptr && *locale != '\0' ? "_decimal_comma" : "");
  EXPECT_TRUE(w->grab().toImage().save(file, "PNG"));
}

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// A check box ticked or cleared with a click on its box.
void Check(QCheckBox* box, bool on) {
  if (box->isChecked() == on) return;
  const int side = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(side / 2 + 1, box->height() / 2));
}

const double kTruth[8] = {25.0, 2e-7, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};

class FittingDialogs : public velamor::testing::WidgetTest {};

// The Fitter sheet over a session of the document, with the models of its
// mask and options pages, as the document's command builds it.
struct FitterSheet {
  FitterSheet(FitDocument& d, FitSession* session)
      : mask(d.doc, d.cols_m.data(), d.doc->DataChangedFlag(), d.doc->GetBusyFlag()),
        options(d.host.options),
        sheet(session, &mask, &options, &d.host.options, d.host.services, &d.host.ctx) {}
  // Initialised and shown at the size of the pictures; false when the
  // sheet refuses to open.
  bool Show() {
    if (!sheet.OnInitDialog()) return false;
    sheet.resize(760, 420);
    sheet.show();
    return true;
  }
  FitMask mask;
  FitOptions options;
  CFitter sheet;
};

}  // namespace

TEST_F(FittingDialogs, CalculationFieldsApplyOkAndCancel) {
  FitDocument d;
  CalcModel model(d.doc, d.measured(0), d.measured(1), d.measured(2), d.doc->GetBusyFlag());
  CCalcDlg dlg(&model, d.host.services, &d.host.ctx);
  ASSERT_TRUE(dlg.OnInitDialog(kNewParameters));
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Calculation");
  EXPECT_EQ(dlg.points_edit->text(), "100");
  EXPECT_EQ(dlg.parameter_edits[ML_PAR_R]->text(), "10");
  EXPECT_EQ(dlg.parameter_edits[ML_PAR_TAU1]->text(), "1e-6");
  EXPECT_EQ(dlg.points_edit->maxLength(), 6);
  EXPECT_TRUE(dlg.apply_button->isEnabled());
  Type(dlg.points_edit, "50");
  Type(dlg.first_edit, "10");
  Type(dlg.last_edit, "1e6");
  Type(dlg.parameter_edits[ML_PAR_CHF], "2e-9");
  Click(dlg.apply_button);
  EXPECT_FALSE(dlg.apply_button->isEnabled());
  ASSERT_EQ(d.measured(0)->length, 50);
  EXPECT_EQ(d.measured(0)->values[0], 10.0);
  EXPECT_EQ(model.applied[ML_PAR_CHF], 2e-9);
  KeepPicture(&dlg, "calculation_dialog");
  // A bad field: OK reports it and the dialog stays open.
  Type(dlg.parameter_edits[ML_PAR_TAU2], "5000");
  EXPECT_TRUE(dlg.apply_button->isEnabled());
  Click(dlg.ok_button);
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_EQ(d.host.log.entries.size(), 1u);
  EXPECT_EQ(d.host.log.entries[0].text, kCalcBadTau2);
  // A points field without an integer is asked about.
  Type(dlg.points_edit, "many");
  d.host.prompter.Answer(PromptAnswer::Ok);
  Click(dlg.apply_button);
  ASSERT_EQ(d.host.prompter.messages.size(), 1u);
  EXPECT_EQ(d.host.prompter.messages[0].text, L"Please enter an integer.");
  Type(dlg.points_edit, "50");
  Type(dlg.parameter_edits[ML_PAR_TAU2], "1e-4");
  Click(dlg.ok_button);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(model.computed, 1);
}

TEST_F(FittingDialogs, CalculationPlotOptionsAlternate) {
  FitDocument d;
  CalcModel model(d.doc, d.measured(0), d.measured(1), d.measured(2), d.doc->GetBusyFlag());
  CCalcDlg dlg(&model, d.host.services, &d.host.ctx);
  ASSERT_TRUE(dlg.OnInitDialog(kNewParameters));
  std::vector<int> opened;
  dlg.show_plot_options = [&](int graph) { opened.push_back(graph); };
  dlg.show();
  Click(dlg.plot_options_button);
  Click(dlg.plot_options_button);
  Click(dlg.plot_options_button);
  EXPECT_EQ(opened, (std::vector<int>{0, 1, 0}));
  Click(dlg.cancel_button);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(model.computed, 0);
}

TEST_F(FittingDialogs, AFitOutsideTheRangesSaysWhatToFixAndFollowingItEndsOk) {
  // Leads whose inductance the instrument's correction over-subtracted: the
  // CP spectrum of a small negative L up to 10 MHz, r and GLF held. The fit
  // finds L below its range and the result field says at which value to
  // fix it; the user types that value, ticks its Fixed box and fits again,
  // as often as the field asks, until it reads "OK.".
  FitDocument d;
  d.host.options.fit.iterations = 256;
  d.host.options.fit.lambda = 10.0;
  d.host.ctx.tol = 1e-9;
  d.Calculate(kTruth, 100, 100.0, 1e7);
  double truth[8];
  std::memcpy(truth, kTruth, sizeof truth);
  truth[ML_PAR_R] = 0.0;
  truth[ML_PAR_L] = -3e-9;
  for (int i = 0; i < 100; ++i) d.measured(1)->values[i] = ml_admittance_cp(truth, d.measured(0)->values[i]);
  auto session = d.Session(0);
  FitterSheet fitter(d, session.get());
  ASSERT_TRUE(fitter.Show());
  CFitter& sheet = fitter.sheet;
  CFitterModel* page = sheet.model_page;
  for (int i = 0; i < 8; ++i) {
    const double start = i == ML_PAR_L ? 1e-8 : i < 3 ? truth[i] : 1.2 * truth[i];
    Type(page->parameter_edits[i], QString::number(start, 'e', 6));
    Check(page->fixed_checks[i], i == ML_PAR_R || i == ML_PAR_GLF);
  }
  Click(page->fit_button);
  QString text = page->result_edit->text();
  EXPECT_TRUE(text.contains("Invalid parameters: L ")) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QString::fromWCharArray(kFixHead) + "L at 0: or give it a start value."))
      << text.toStdString();
  KeepPicture(&sheet, "fitter_parameters_fix_line");
  for (int press = 0; press < 3 && !text.endsWith("OK."); ++press) {
    const QString line = text.section('\n', -1);
    ASSERT_TRUE(line.startsWith(QString::fromWCharArray(kFixHead))) << text.toStdString();
    const QString list = line.mid(4).section(':', 0, 0).section(" (", 0, 0);
    for (const QString& item : list.split(QRegularExpression(", | and "))) {
      const QString name = item.section(" at ", 0, 0), value = item.section(" at ", 1);
      int k = 0;
      while (k < 8 && name != QString::fromWCharArray(kParameterNames[k])) ++k;
      ASSERT_LT(k, 8) << item.toStdString();
      Type(page->parameter_edits[k], value);
      Check(page->fixed_checks[k], true);
    }
    Click(page->fit_button);
    text = page->result_edit->text();
  }
  EXPECT_TRUE(text.endsWith("OK.")) << text.toStdString();
  EXPECT_EQ(page->parameter_edits[ML_PAR_L]->text(), "0");
  EXPECT_TRUE(page->fixed_checks[ML_PAR_L]->isChecked());
  KeepPicture(&sheet, "fitter_parameters_fix_followed");
}

TEST_F(FittingDialogs, APointTheFitCannotUseIsNamedAndNoFieldTurnsInfinite) {
  // A CP of -1e308 F typed into row 9 of the datasheet: Guess, then Fit.
  // The result field names the point, and every field keeps a number.
  FitDocument d;
  d.Calculate(kTruth, 40, 100.0, 1e7);
  d.measured(1)->values[8] = -1e308;
  auto session = d.Session(0);
  FitterSheet fitter(d, session.get());
  ASSERT_TRUE(fitter.Show());
  CFitterModel* page = fitter.sheet.model_page;
  Click(page->guess_button);
  Click(page->fit_button);
  EXPECT_EQ(session->fitted, 0);
  EXPECT_EQ(page->result_edit->text(),
            "Fitting error: row 9 holds CP (F) = -1e+308, a value the fit cannot use.\n"
            "Mask the point or correct its value.\n");
  for (int i = 0; i < 8; ++i) {
    const QString text = page->parameter_edits[i]->text();
    EXPECT_TRUE(std::isfinite(GetEditRealValue(page->parameter_edits[i]))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x221E)) || text.contains('?')) << text.toStdString();
  }
  KeepPicture(&fitter.sheet, "fitter_unusable_point");
}

TEST_F(FittingDialogs, FitterSheetFitsMasksAndStoresOptions) {
  FitDocument d;
  d.Calculate(kTruth);
  auto session = d.Session(0);
  FitterSheet fitter(d, session.get());
  ASSERT_TRUE(fitter.Show());
  CFitter& sheet = fitter.sheet;
  EXPECT_EQ(sheet.windowTitle(), "Fitter");
  EXPECT_EQ(sheet.tabs->tabText(0), "Fitting Parameters");
  EXPECT_EQ(sheet.tabs->tabText(1), "Mask and Smooth");
  EXPECT_EQ(sheet.tabs->tabText(2), "Fitting Options");
  CFitterModel* page = sheet.model_page;
  EXPECT_EQ(page->points_edit->text(), "100");
  // Start values near the truth with r and L held.
  for (int i = 0; i < 8; ++i) {
    Type(page->parameter_edits[i], QString::number(kTruth[i] * (i < 2 ? 1.0 : 1.2), 'e', 6));
  }
  QTest::mouseClick(page->fixed_checks[ML_PAR_R], Qt::LeftButton);
  QTest::mouseClick(page->fixed_checks[ML_PAR_L], Qt::LeftButton);
  Click(page->fit_button);
  EXPECT_EQ(session->fitted, 1);
  EXPECT_TRUE(page->result_edit->text().endsWith("OK.")) << page->result_edit->text().toStdString();
  EXPECT_EQ(page->parameter_edits[ML_PAR_TAU2]->text(), "2e-4");
  EXPECT_TRUE(page->fixed_checks[ML_PAR_R]->isChecked());
  KeepPicture(&sheet, "fitter_parameters");
  // The mask page: bounds at full precision, masked, undone.
  sheet.tabs->setCurrentIndex(1);
  CFitterMask* mp = sheet.mask_page;
  EXPECT_EQ(mp->from_edit->text(), "100");
  EXPECT_EQ(GetEditRealValue(mp->to_edit), d.measured(0)->values[99]);
  QTest::mouseClick(mp->mask_check, Qt::LeftButton);
  Type(mp->from_edit, QString::number(d.measured(0)->values[10], 'g', 17));
  Type(mp->to_edit, "1e9");
  Click(mp->mask_button);
  EXPECT_EQ(mp->status_label->text(), QString::fromWCharArray(kMaskOutside));
  EXPECT_TRUE(mp->mask_check->isChecked());
  EXPECT_EQ(d.measured(1)->status[9] & 0x0F, ML_POINT_MASKED);
  EXPECT_EQ(d.measured(1)->status[10] & 0x0F, ML_POINT_VALID);
  EXPECT_TRUE(mp->undo_button->isEnabled());
  KeepPicture(&sheet, "fitter_mask");
  Click(mp->undo_button);
  EXPECT_EQ(mp->status_label->text(), "Done.");
  EXPECT_FALSE(mp->undo_button->isEnabled());
  EXPECT_EQ(d.measured(1)->status[9] & 0x0F, ML_POINT_VALID);
  // The options page: Apply stores what was typed, corrected.
  sheet.tabs->setCurrentIndex(2);
  CFitterOptions* op = sheet.options_page;
  EXPECT_EQ(op->iterations_edit->text(), "100");
  EXPECT_FALSE(sheet.apply_button->isEnabled());
  Type(op->iterations_edit, "60");
  Type(op->tol_edit, "2");
  EXPECT_TRUE(sheet.apply_button->isEnabled());
  Click(sheet.apply_button);
  EXPECT_EQ(d.host.options.fit.iterations, 60);
  EXPECT_EQ(d.host.ctx.maxiter, 60);
  EXPECT_EQ(d.host.options.tol, d.host.ctx.tol);
  EXPECT_FALSE(sheet.apply_button->isEnabled());
  KeepPicture(&sheet, "fitter_options");
  Click(sheet.ok_button);
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_TRUE(session->Finish());
}

TEST_F(FittingDialogs, AfterTheMaskPageChangedThePointsTheParametersPageHasNoChiSquare) {
  // A Fit, then Smooth on the mask page: back on the parameters page, the
  // result field no longer gives the chi-square of points that are gone,
  // and the fields keep what they show.
  FitDocument d;
  d.Calculate(kTruth, 100, 100.0, 1e8, 1e-3);
  auto session = d.Session(0);
  FitterSheet fitter(d, session.get());
  ASSERT_TRUE(fitter.Show());
  CFitter& sheet = fitter.sheet;
  CFitterModel* page = sheet.model_page;
  for (int i = 0; i < 8; ++i) Type(page->parameter_edits[i], QString::number(kTruth[i], 'e', 6));
  QTest::mouseClick(page->fixed_checks[ML_PAR_R], Qt::LeftButton);
  QTest::mouseClick(page->fixed_checks[ML_PAR_L], Qt::LeftButton);
  Click(page->fit_button);
  ASSERT_EQ(session->fitted, 1);
  const QString fitted = page->result_edit->text();
  ASSERT_TRUE(fitted.startsWith(QString::fromWCharArray(L"Chi\u00B2 = "))) << fitted.toStdString();
  const QString tau2 = page->parameter_edits[ML_PAR_TAU2]->text();
  // Away and back without a change: the same text.
  sheet.tabs->setCurrentIndex(2);
  sheet.tabs->setCurrentIndex(0);
  EXPECT_EQ(page->result_edit->text(), fitted);
  sheet.tabs->setCurrentIndex(1);
  CFitterMask* mp = sheet.mask_page;
  QTest::mouseClick(mp->smooth_check, Qt::LeftButton);
  ASSERT_TRUE(mp->smooth_check->isChecked());
  Click(mp->mask_button);
  EXPECT_EQ(mp->status_label->text(), "Done.");
  sheet.tabs->setCurrentIndex(0);
  EXPECT_EQ(page->result_edit->text(), QString::fromWCharArray(L"Chi\u00B2 = not known"));
  EXPECT_EQ(page->parameter_edits[ML_PAR_TAU2]->text(), tau2);
  KeepPicture(&sheet, "fitter_parameters_after_smoothing");
  Click(sheet.ok_button);
  EXPECT_TRUE(session->Finish());
  EXPECT_EQ(d.model(0)->result_known, 0);
}

TEST_F(FittingDialogs, ParameterFieldsRefuseWhatIsNotAFiniteNumber) {
  enum class Leave { Fit, Guess, OtherPage, Ok };
  const struct {
    const char* name;
    int parameter;
    const char* text;
    Leave leave;
  } cases[] = {
      {"1e999, Fit", ML_PAR_C1, "1e999", Leave::Fit},
      {"empty, Fit", ML_PAR_TAU2, "", Leave::Fit},
      {"a lone sign, Guess", ML_PAR_GLF, "-", Leave::Guess},
      {"1e999, the mask page", ML_PAR_CHF, "1e999", Leave::OtherPage},
      {"empty, the options page", ML_PAR_R, "", Leave::OtherPage},
      {"1e999, OK", ML_PAR_TAU1, "1e999", Leave::Ok},
      {"empty, OK", ML_PAR_C2, "", Leave::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FitDocument d;
    d.Calculate(kTruth);
    auto session = d.Session(0);
    FitterSheet fitter(d, session.get());
    ASSERT_TRUE(fitter.Show());
    CFitter& sheet = fitter.sheet;
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    CFitterModel* page = sheet.model_page;
    for (int i = 0; i < 8; ++i) Type(page->parameter_edits[i], QString::number(kTruth[i] * (i < 2 ? 1.0 : 1.2), 'e', 6));
    QTest::mouseClick(page->fixed_checks[ML_PAR_R], Qt::LeftButton);
    QTest::mouseClick(page->fixed_checks[ML_PAR_L], Qt::LeftButton);
    CEditReal* field = page->parameter_edits[c.parameter];
    Type(field, c.text);
    const FitModel before = *d.model(0);
    auto leave = [&] {
      switch (c.leave) {
        case Leave::Fit: Click(page->fit_button); break;
        case Leave::Guess: Click(page->guess_button); break;
        case Leave::OtherPage: sheet.tabs->setCurrentIndex(c.parameter == ML_PAR_R ? 2 : 1); break;
        case Leave::Ok: Click(sheet.ok_button); break;
      }
    };
    d.host.prompter.Answer(PromptAnswer::Ok);
    leave();
    // The field's own message; the page stays, with the field in focus and
    // its text as typed; nothing reached the model.
    ASSERT_EQ(d.host.prompter.messages.size(), 1u);
    EXPECT_EQ(d.host.prompter.messages[0].text, L"Please enter a number.");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.tabs->currentIndex(), 0);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(session->fitted, 0);
    EXPECT_EQ(std::memcmp(d.model(0)->parameters, before.parameters, sizeof before.parameters), 0);
    if (c.leave == Leave::Fit) {
      KeepPicture(&sheet, c.parameter == ML_PAR_C1 ? "fitter_refused_infinite" : "fitter_refused_empty");
    }
    // A number in the field: the same step goes through without a word.
    Type(field, QString::number(kTruth[c.parameter] * (c.parameter < 2 ? 1.0 : 1.2), 'e', 6));
    leave();
    EXPECT_EQ(d.host.prompter.messages.size(), 1u);
    if (c.leave == Leave::Fit) {
      EXPECT_EQ(session->fitted, 1);
    }
    if (c.leave == Leave::OtherPage) {
      EXPECT_NE(sheet.tabs->currentIndex(), 0);
    }
    if (c.leave == Leave::Ok) {
      EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(d.host.prompter.Done());
  }
}

TEST_F(FittingDialogs, FitterRefusesAShortSpectrum) {
  FitDocument d;
  d.Calculate(kTruth, 6);
  auto session = d.Session(0);
  FitterSheet fitter(d, session.get());
  EXPECT_FALSE(fitter.sheet.OnInitDialog());
  EXPECT_EQ(fitter.sheet.exec(), -1);
}

TEST_F(FittingDialogs, FitReportShowsTheModel) {
  FitDocument d;
  CFitterReport dlg(d.doc, d.doc->CapacitancePlot(), d.model(0), d.host.services, &d.host.ctx);
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Fit Report");
  EXPECT_TRUE(dlg.report_edit->text().startsWith("Admittance Spectroscopy\n\nr (Ohms) = 10  ;  L (H) = 1e-7"))
      << dlg.report_edit->text().toStdString();
  EXPECT_TRUE(dlg.report_edit->isReadOnly());
  // A new document's model was never fitted.
  EXPECT_TRUE(dlg.report_edit->text().endsWith("\n\nChi\u00B2 = not known\n")) << dlg.report_edit->text().toStdString();
  KeepPicture(&dlg, "fit_report");
  Click(dlg.ok_button);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  CFitterReport none(d.doc, d.doc->CapacitancePlot(), nullptr, d.host.services, &d.host.ctx);
  EXPECT_FALSE(none.OnInitDialog());
  ASSERT_EQ(d.host.log.entries.size(), 1u);
  EXPECT_EQ(d.host.log.entries[0].text, kReportOpenError);
}

TEST_F(FittingDialogs, AModelWithoutAResultShowsItAsNotKnown) {
  // Given values the model gives no finite value at (C1 = C2 = 1e308 F,
  // every parameter fixed), then every point masked: the page says why
  // there is no fit and never "OK."; the report shows the chi-square as not
  // known, as it does for both models of a file an earlier version saved
  // with a result that is not a number (and a model it never fitted).
  FitDocument d;
  d.Calculate(kTruth, 40, 100.0, 1e7);
  auto session = d.Session(0);
  {
    FitterSheet fitter(d, session.get());
    ASSERT_TRUE(fitter.Show());
    CFitterModel* page = fitter.sheet.model_page;
    for (int i = 0; i < 8; ++i) {
      Type(page->parameter_edits[i], i == ML_PAR_C1 || i == ML_PAR_C2 ? QString("1e308")
                                                                      : QString::number(kTruth[i], 'e', 6));
      Check(page->fixed_checks[i], true);
    }
    Click(page->fit_button);
    QString text = page->result_edit->text();
    EXPECT_TRUE(text.startsWith("Chi\u00B2 cannot be computed at the given values.\nInvalid parameters: C1 C2 \n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("OK.")) << text.toStdString();
    EXPECT_EQ(GetEditRealValue(page->parameter_edits[ML_PAR_C1]), 1e308) << "the page keeps what was typed";
    EXPECT_EQ(session->fitted, 0);
    KeepPicture(&fitter.sheet, "fitter_given_values_not_computed");
    for (int i = 0; i < 40; ++i) d.measured(0)->status[i] = ML_POINT_MASKED;
    Type(page->parameter_edits[ML_PAR_C1], QString::number(kTruth[ML_PAR_C1], 'e', 6));
    Type(page->parameter_edits[ML_PAR_C2], QString::number(kTruth[ML_PAR_C2], 'e', 6));
    Click(page->fit_button);
    text = page->result_edit->text();
    EXPECT_EQ(text, "Fitting error: too many masked points.\n");
    EXPECT_EQ(session->fitted, 0);
  }
  auto report_of = [&](CZeltaDoc* doc, int m, const char* picture) {
    CFitterReport dlg(doc, doc->CapacitancePlot(), &doc->Data()->models[m], d.host.services, &d.host.ctx);
    EXPECT_TRUE(dlg.OnInitDialog());
    dlg.show();
    if (picture != nullptr) KeepPicture(&dlg, picture);
    return dlg.report_edit->text();
  };
  const QString not_known = "\n\nChi\u00B2 = not known\n";
  EXPECT_TRUE(report_of(d.doc, 0, nullptr).endsWith(not_known)) << report_of(d.doc, 0, nullptr).toStdString();
  // The earlier version's file, opened as the user opens it.
  d.host.prompter.ChooseFile(QString(VELAMOR_TEST_DATA "/saved-with-nonfinite-fit-result.vlm").toStdWString());
  Exec(&d.commands, ID_FILE_OPEN);
  ASSERT_EQ(d.host.Docs().size(), 2u) << ml_to_utf8(d.host.log.All().c_str());
  CZeltaDoc* opened = d.host.Docs()[1];
  for (int m = 0; m < 2; ++m) {
    const QString text = report_of(opened, m, m == 0 ? "fit_report_not_known" : nullptr);
    EXPECT_TRUE(text.endsWith(not_known)) << m << ": " << text.toStdString();
  }
}
