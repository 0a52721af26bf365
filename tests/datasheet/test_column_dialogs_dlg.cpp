// The Column Properties and Set Column Values dialogs offscreen: fields
// typed with QTest, buttons clicked, every message answered through the
// prompt service, the formulas run through the calculator's expression-only
// mode over a new document's columns.
#include "support/engine_service.h"  // first: the engine names a field "slots"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <string>

#include "column_fixture.h"
#include "datasheet/column_properties_dlg.h"
#include "datasheet/field_numbers.h"
#include "datasheet/set_column_values_dlg.h"
#include "support/library_state.h"
#include "support/widget_test_qt.h"

using namespace velamor;
using namespace velamor::datasheet;
using column_test::ColumnDoc;

namespace {

// The PNG goes into the directory named by VELAMOR_TEST_OUTPUT, or test-output under the current
// directory when that is unset or empty, and gets "_decimal_comma" added to its name when
// VELAMOR_TEST_LOCALE is set and non-empty.
void KeepPicture(QWidget* w, const char* name) {
  const char* env = std::getenv("VELAMOR_TEST_OUTPUT");
  const QString dir =
      env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QDir::current().absoluteFilePath("test-output");
  QDir().mkpath(dir);
  const char* locale = std::getenv("VELAMOR_TEST_LOCALE");
  const QString file =
      QString("%1/%2%3.png").arg(dir, QString(name), locale != nullptr && *locale != '\0' ? "_decimal_comma" : "");
  // The widget has to be shown and exposed before grab() can capture it.
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_TRUE(w->grab().toImage().save(file, "PNG"));
}

// Selecting all and deleting first makes the typed text replace the field instead of being
// appended; typing key by key also goes through the edit's length limit, which is why 40
// characters end up as 31.
void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// The button is found by object name; the ASSERT returns only from this helper, so the caller
// keeps going after a missing button.
void Click(QWidget* dlg, const char* name) {
  auto* b = dlg->findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

// The fixture guards the library's state and gives each test a fresh document whose first column
// set is reached through Data().
class ColumnDialogsTest : public velamor::testing::WidgetTest {
 protected:
  velamor::testing::LibraryStateGuard library_state;
  ColumnDoc doc;
  DataColumn* Data() { return doc.model.Data()->data; }
};

// ----- Column Properties ------------------------------------------------------------------

TEST_F(ColumnDialogsTest, PropertiesFieldsChecksAndMessages) {
  struct Case {
    const char* what;
    const wchar_t* format;   // the column's format when the dialog opens
    int shown_notation;      // what the dialog shows
    const char* label;       // typed, or nullptr
    int notation;            // chosen, or -2 to leave
    const char* pre;         // typed, or nullptr
    const char* suf;
    const char* button;      // "apply" or "ok"
    const wchar_t* message;  // nullptr: stored
    const wchar_t* stored_format;
  } cases[] = {
      {"unchanged OK keeps %.3f", L"%.3f", kNotationDecimal, nullptr, -2, nullptr, nullptr, "ok", nullptr, L"%.3f"},
      {"both counts 0, scientific", L"%.3f", kNotationDecimal, nullptr, kNotationScientific, "0", "0", "apply",
       nullptr, L"%.0e"},
      {"both counts 0, decimal", L"%.5e", kNotationScientific, nullptr, kNotationDecimal, "0", "0", "ok", nullptr,
       L"%.0f"},
      {"width only", L"%.3f", kNotationDecimal, nullptr, kNotationScientific, "2", "0", "apply", nullptr, L"%2.0e"},
      {"width and precision", L"%.3f", kNotationDecimal, nullptr, -2, "4", "2", "apply", nullptr, L"%4.2f"},
      {"ten digits refused", L"%.3f", kNotationDecimal, "New", -2, "10", nullptr, "ok",
       L"Please enter an integer between 0 and 9.", L"%.3f"},
      {"9e9 refused as a real", L"%.3f", kNotationDecimal, "New", -2, nullptr, "9e9", "apply",
       L"Please enter an integer between 0 and 9.", L"%.3f"},
      {"not a number", L"%.3f", kNotationDecimal, "New", -2, "x", nullptr, "apply", L"Please enter an integer.",
       L"%.3f"},
      {"g format: no notation, nothing stored", L"%.3g", kNotationNone, "New", -2, nullptr, nullptr, "apply", nullptr,
       L"%.3g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Column 1 is reset to the case's format and the label "CP (F)" before each dialog opens, so
    // the cases do not depend on each other.
    DataColumn& col = Data()[1];
    ml_copy_text(col.format, c.format, 16);
    ml_copy_text(col.label, L"CP (F)", 32);
    int reselect = -1;
    CColumnDlg dlg(&doc, Data(), 3, 1, &reselect, services);
    ASSERT_TRUE(dlg.OnInitDialog());
    // Opening on column 1 sets reselect to 2, one more than the column index; stepping to column 2
    // later sets 3.
    EXPECT_EQ(reselect, 2) << "the grid marks the column shown";
    EXPECT_EQ(dlg.notation_list->count(), 2);
    EXPECT_EQ(dlg.notation_list->currentIndex(), c.shown_notation);
    EXPECT_EQ(dlg.label_edit->text(), "CP (F)");
    if (c.label != nullptr) Type(dlg.label_edit, c.label);
    if (c.notation != -2) dlg.notation_list->setCurrentIndex(c.notation);
    if (c.pre != nullptr) Type(dlg.before_edit, c.pre);
    if (c.suf != nullptr) Type(dlg.after_edit, c.suf);
    // The document's change count is saved so the test can check that a refused or empty apply
    // adds nothing and a stored one adds exactly 1.
    const int modified = doc.modified;
    // The answer is queued before the click, because the error box is raised during the click.
    if (c.message != nullptr) prompter.Answer(PromptAnswer::Ok);
    Click(&dlg, c.button);
    EXPECT_EQ(std::wstring(col.format), c.stored_format);
    if (c.message != nullptr) {
      ASSERT_FALSE(prompter.messages.empty());
      EXPECT_EQ(prompter.messages.back().text, c.message);
      EXPECT_EQ(prompter.messages.back().icon, PromptIcon::Error);
      EXPECT_EQ(dlg.result(), 0) << "the dialog stays open";
      EXPECT_EQ(std::wstring(col.label), L"CP (F)") << "nothing stored";
      EXPECT_EQ(doc.modified, modified);
    } else if (c.shown_notation == kNotationNone) {
      EXPECT_EQ(std::wstring(col.label), L"CP (F)") << "not even the label";
      EXPECT_EQ(doc.modified, modified);
    } else {
      EXPECT_EQ(doc.modified, modified + 1);
      EXPECT_EQ(ml_format_check(col.format, nullptr, nullptr), 0) << "the document file accepts it";
      // Only OK closes the dialog; Apply stores and leaves it open.
      if (std::string(c.button) == "ok") {
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
      }
    }
    EXPECT_TRUE(prompter.Done());
  }
}

// 25 characters with both name and label shown give the fit column the label plus " - Fit"; 26
// characters leave the fit column on its name; a 3-character label shown alone is mirrored too.
TEST_F(ColumnDialogsTest, PropertiesLabelHeadingAndTheFitLabel) {
  struct Case {
    int label_chars;
    const char* radio;
    uint8_t heading;
    bool fit_gets_label;
  } cases[] = {{25, "show_both", ML_HEADING_BOTH, true},
               {26, "show_name", ML_HEADING_NAME, false},
               {3, "show_label", ML_HEADING_LABEL, true}};
  DataColumn& cp = Data()[1];
  for (const Case& c : cases) {
    int reselect = -1;
    CColumnDlg dlg(&doc, Data(), 3, 1, &reselect, services);
    ASSERT_TRUE(dlg.OnInitDialog());
    Type(dlg.label_edit, QString(c.label_chars, 'L'));
    Click(&dlg, c.radio);
    Click(&dlg, "ok");
    EXPECT_EQ(std::wstring(cp.label), std::wstring(c.label_chars, L'L'));
    EXPECT_EQ(cp.heading & 0xF0, c.heading);
    const DataColumn* fit = doc.model.GetColumn(DOC_SET_FIT, 0, cp.pairid);
    ASSERT_NE(fit, nullptr);
    if (c.fit_gets_label)
      EXPECT_EQ(std::wstring(fit->label), std::wstring(c.label_chars, L'L') + L" - Fit");
    else
      EXPECT_EQ(std::wstring(fit->label), std::wstring(fit->name));
  }
  // No more than 31 characters can be typed.
  int reselect = -1;
  // This dialog opens on column 0; the 40 typed characters are cut to 31 by the edit itself.
  CColumnDlg dlg(&doc, Data(), 3, 0, &reselect, services);
  ASSERT_TRUE(dlg.OnInitDialog());
  Type(dlg.label_edit, QString(40, 'x'));
  EXPECT_EQ(dlg.label_edit->text().size(), 31);
  KeepPicture(&dlg, "column_properties_dialog");
}

TEST_F(ColumnDialogsTest, PropertiesSteppingAppliesFirstAndStopsAtTheEnds) {
  int reselect = -1;
  CColumnDlg dlg(&doc, Data(), 3, 1, &reselect, services);
  ASSERT_TRUE(dlg.OnInitDialog());
  Type(dlg.label_edit, "Changed");
  Click(&dlg, "step_forward");
  // Stepping first applies the shown column's changes, then moves to column 2 and sets reselect to
  // 3.
  EXPECT_EQ(std::wstring(Data()[1].label), L"Changed") << "the shown column's changes go first";
  EXPECT_EQ(dlg.current_column(), 2);
  EXPECT_EQ(reselect, 3);
  EXPECT_EQ(dlg.label_edit->text(), QString::fromWCharArray(Data()[2].label));
  Click(&dlg, "step_forward");
  EXPECT_EQ(dlg.current_column(), 2) << "the last column stays";
  // A refused change stays on the column and stores nothing.
  Type(dlg.label_edit, "Refused");
  // Twelve digits before the point is outside 0 to 9, so the step back raises the error, which is
  // answered here, and the dialog stays on column 2.
  Type(dlg.before_edit, "12");
  prompter.Answer(PromptAnswer::Ok);
  Click(&dlg, "step_back");
  EXPECT_EQ(dlg.current_column(), 2);
  EXPECT_EQ(reselect, 3);
  EXPECT_NE(std::wstring(Data()[2].label), L"Refused");
  // With a valid count, the first step back stores "Refused" on column 2 and moves to 1, the
  // second moves to 0, and the third stays at 0.
  Type(dlg.before_edit, "0");
  Click(&dlg, "step_back");
  Click(&dlg, "step_back");
  Click(&dlg, "step_back");
  EXPECT_EQ(dlg.current_column(), 0) << "the first column stays";
  EXPECT_EQ(std::wstring(Data()[2].label), L"Refused");
  Click(&dlg, "cancel");
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(std::wstring(Data()[1].label), L"Changed") << "Cancel keeps what was applied";
  EXPECT_TRUE(prompter.Done());
}

TEST_F(ColumnDialogsTest, PropertiesRefusesToOpenWithoutAValidColumn) {
  // Each case breaks one requirement: no document, no columns, a current index equal to or below
  // the range, or no reselect pointer; exec must then return -1 and log one message that is
  // time-stamped and shown in a box.
  struct Case {
    bool document;
    int count, current;
    bool reselect;
  } cases[] = {{false, 3, 0, true}, {true, 0, 0, true}, {true, 3, 3, true}, {true, 3, -1, true}, {true, 3, 0, false}};
  for (const Case& c : cases) {
    log.entries.clear();
    int reselect = -1;
    CColumnDlg dlg(c.document ? &doc : nullptr, Data(), c.count, c.current, c.reselect ? &reselect : nullptr,
                   services);
    EXPECT_EQ(dlg.exec(), -1);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, L"Cannot show the properties dialog: invalid column.\r\n");
    EXPECT_EQ(log.entries[0].stamp, 1);
    EXPECT_EQ(log.entries[0].box, 1);
  }
}

// ----- Set Column Values ----------------------------------------------------------------------

class FormulaDlgTest : public ColumnDialogsTest {
 protected:
  // Each test starts from Reset, so it sees fresh columns and a fresh calculator.
  void SetUp() override {
    ColumnDialogsTest::SetUp();
    Reset();
  }
  // A fresh calculator and columns of known values, every point new.
  void Reset() {
    // A new engine and calculator are built over a freshly initialised context, so variables from
    // an earlier case cannot carry over.
    ml_init(&engine_ctx);
    engine = std::make_unique<velamor::testing::EngineService>(&engine_ctx);
    calculator = std::make_unique<ServiceFormulaCalculator>(engine.get());
    updates = 0;
    for (int i = 0; i < 3; ++i) {
      Data()[i].formula[0] = L'\0';
      Data()[i].empty = 0xFF;
      columns[i] = &Data()[i];
      for (int p = 0; p < Data()[i].length; ++p) {
        // Column i holds (i+1)*1000 + p at point p: a is 1000+p, b 2000+p and c 3000+p, so a*2
        // gives 2000 at point 0.
        Data()[i].values[p] = (i + 1) * 1000 + p;
        Data()[i].status[p] = 0xFF;
      }
    }
  }
  // The update callback only counts calls; the tests expect one after a run that computed points
  // and none otherwise.
  std::unique_ptr<CFormulaDlg> Make(int target) {
    auto dlg = std::make_unique<CFormulaDlg>(columns, 3, target, doc.model.GetBusyFlag(), calculator.get(), services,
                                             [this] { ++updates; });
    EXPECT_TRUE(dlg->OnInitDialog());
    return dlg;
  }
  MathContext engine_ctx{};
  std::unique_ptr<velamor::testing::EngineService> engine;
  std::unique_ptr<ServiceFormulaCalculator> calculator;
  DataColumn* columns[3] = {};
  int updates = 0;
};

TEST_F(FormulaDlgTest, FieldsChecksAndMessages) {
  struct Case {
    const char* formula;
    const char* from;  // nullptr: as opened (0 .. 99)
    const char* to;
    const wchar_t* message;  // a message box, or nullptr
    bool closes;             // OK closes the dialog
    int first, last;         // points expected computed
    double value_at_first;   // the target's value there
  } cases[] = {
      {"a*2", nullptr, nullptr, nullptr, true, 0, 99, 2000},
      {"a", "10", "20", nullptr, true, 10, 20, 1010},
      {"7", "0", "1", nullptr, true, 0, 1, 7},
      {"A", "5", "6", nullptr, true, 5, 6, 1005},
      {"q", nullptr, nullptr, kFormulaBadExpression, false, -1, -1, 0},
      {"a*2", "5", "5", kFormulaBadRows, false, -1, -1, 0},
      {"a*2", "0", "100", kFormulaBadRows, false, -1, -1, 0},
      {"a*2", "0", "9e9", kFormulaBadRows, false, -1, -1, 0},
      {"a*2", "1.5", "9", kFormulaBadRows, false, -1, -1, 0},
      {"a*2", "x", "9", kEnterIntegerMessage, false, -1, -1, 0},
      {"", nullptr, nullptr, nullptr, false, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    Reset();
    auto dlg = Make(1);
    EXPECT_EQ(dlg->label->text(), QString::fromWCharArray(Data()[1].name) + " = ");
    EXPECT_EQ(dlg->from_edit->text(), "0");
    EXPECT_EQ(dlg->to_edit->text(), "99");
    Type(dlg->formula_edit, c.formula);
    if (c.from != nullptr) Type(dlg->from_edit, c.from);
    if (c.to != nullptr) Type(dlg->to_edit, c.to);
    if (c.message != nullptr) prompter.Answer(PromptAnswer::Ok);
    Click(dlg.get(), "ok");
    // Only a run that computed points closes the dialog; an empty formula leaves it open without a
    // message.
    EXPECT_EQ(dlg->result() == QDialog::Accepted, c.closes);
    if (c.message != nullptr) {
      ASSERT_FALSE(prompter.messages.empty());
      EXPECT_EQ(prompter.messages.back().text, c.message);
      EXPECT_EQ(prompter.messages.back().icon, PromptIcon::Error);
    }
    const DataColumn& b = Data()[1];
    for (int p = 0; p < b.length; ++p) {
      const bool computed = p >= c.first && p <= c.last;
      // Computed points must have status 0 and every other point keeps 0xFF, so nothing outside
      // from..to is touched.
      EXPECT_EQ(b.status[p], computed ? 0x00 : 0xFF) << p;
    }
    if (c.first >= 0) {
      EXPECT_DOUBLE_EQ(b.values[c.first], c.value_at_first);
      EXPECT_EQ(b.empty, 0) << "the column holds data";
      EXPECT_EQ(updates, 1);
    } else {
      EXPECT_EQ(updates, 0);
    }
    // The formula is kept once the rows were taken, whatever the run gave.
    const bool rows_taken = c.message == nullptr || c.message == std::wstring(kFormulaBadExpression);
    EXPECT_EQ(std::wstring(b.formula), rows_taken ? QString(c.formula).toStdWString() : L"");
    EXPECT_TRUE(prompter.Done());
    prompter.messages.clear();
  }
}

TEST_F(FormulaDlgTest, CommandWordsAreNotRunAndFailuresAreLogged) {
  for (const char* words : {"clear", "format long", "a=5", "reset"}) {
    Reset();
    wchar_t answer[256];
    // k is set first so the test can show that none of the command words cleared a variable.
    ASSERT_EQ(engine->calc.Evaluate(L"k=3", answer, nullptr, nullptr), 1);
    wchar_t fixed[16];
    // The 16 characters of the fixed format are copied to prove afterwards that "format long"
    // changed nothing.
    std::wmemcpy(fixed, ml_fixed_format, 16);
    log.entries.clear();
    auto dlg = Make(2);
    Type(dlg->formula_edit, words);
    Click(dlg.get(), "ok");
    EXPECT_NE(dlg->result(), QDialog::Accepted) << words << ": the dialog stays open";
    ASSERT_FALSE(log.entries.empty()) << words;
    EXPECT_EQ(log.entries.back().text.rfind(L"Cannot evaluate expression: ! ", 0), 0u) << words;
    EXPECT_EQ(log.entries.back().box, 1);
    EXPECT_EQ(Data()[2].status[0], 0xFF) << words << ": nothing computed";
    EXPECT_EQ(std::wmemcmp(fixed, ml_fixed_format, 16), 0) << words << ": no format changed";
    double k = 0;
    EXPECT_TRUE(engine->calc.Variable(L'k', &k)) << words << ": no variable cleared";
    EXPECT_EQ(k, 3.0);
    EXPECT_FALSE(log.busy);
    EXPECT_EQ(*doc.model.GetBusyFlag(), 0);
  }
}

TEST_F(FormulaDlgTest, UserVariablesSurviveAtFullPrecision) {
  const double a = 1.2345678901234567e-12, c = -9.87654321098765e+30;
  engine->calc.BindVariable(L'a', a);
  engine->calc.BindVariable(L'c', c);  // b is not set: c is still kept
  auto dlg = Make(1);
  Type(dlg->formula_edit, "a+c/1e30");
  Click(dlg.get(), "ok");
  ASSERT_EQ(dlg->result(), QDialog::Accepted);
  // At point 3, a is 1003 and c is 3003, so the result is 1003 + 3003/1e30.
  EXPECT_DOUBLE_EQ(Data()[1].values[3], 1003 + 3003 / 1e30);
  double v = 0;
  EXPECT_TRUE(engine->calc.Variable(L'a', &v));
  EXPECT_EQ(v, a);
  EXPECT_FALSE(engine->calc.Variable(L'b', &v)) << "b was not set and is not set afterwards";
  EXPECT_TRUE(engine->calc.Variable(L'c', &v));
  EXPECT_EQ(v, c);
}

TEST_F(FormulaDlgTest, ApplyDisablesItselfAndOkThenClosesWithoutComputing) {
  auto dlg = Make(1);
  EXPECT_TRUE(dlg->apply_button->isEnabled());
  EXPECT_TRUE(dlg->changed()) << "filling the fields counts as a change";
  Type(dlg->formula_edit, "a+b");
  Click(dlg.get(), "apply");
  EXPECT_FALSE(dlg->apply_button->isEnabled());
  // At point 0, a+b is 1000 + 2000.
  EXPECT_DOUBLE_EQ(Data()[1].values[0], 1000 + 2000);
  // The value is overwritten so that a second run on OK would show up.
  Data()[1].values[0] = -1;
  Click(dlg.get(), "ok");
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(Data()[1].values[0], -1) << "nothing changed since the Apply: no second run";
}

TEST_F(FormulaDlgTest, BusyRefusesRunsAndClosing) {
  auto dlg = Make(0);
  *doc.model.GetBusyFlag() = 1;
  struct Case {
    const char* button;
    const wchar_t* message;
  } cases[] = {{"ok", kFormulaCloseBusy}, {"cancel", kFormulaCloseBusy}, {"apply", kFormulaBusy}};
  for (const Case& c : cases) {
    prompter.Answer(PromptAnswer::Ok);
    Click(dlg.get(), c.button);
    EXPECT_EQ(prompter.messages.back().text, c.message) << c.button;
    EXPECT_EQ(dlg->result(), 0) << c.button;
  }
  prompter.Answer(PromptAnswer::Ok);
  dlg->show();
  dlg->close();
  EXPECT_TRUE(dlg->isVisible()) << "closing is refused too";
  EXPECT_EQ(prompter.messages.back().text, kFormulaCloseBusy);
  *doc.model.GetBusyFlag() = 0;
  // The log's busy state alone is enough to refuse Apply once the document's flag is cleared
  // again.
  log.busy = true;  // the application's operation in progress
  prompter.Answer(PromptAnswer::Ok);
  Click(dlg.get(), "apply");
  EXPECT_EQ(prompter.messages.back().text, kFormulaBusy);
  log.busy = false;
  Click(dlg.get(), "cancel");
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(Data()[0].status[0], 0xFF);
  EXPECT_TRUE(prompter.Done());
}

TEST_F(FormulaDlgTest, MenuInsertsTemplatesAndSetsTheAngleUnit) {
  auto dlg = Make(1);
  struct Case {
    int id;
    const char* before;
    const char* after;
    int caret;
  } cases[] = {{32390, "", "sqrt()", 5},  {32331, "", "pow(,)", 4}, {32401, "2*", "2*pi", 4},
               {32311, "a+", "a+sin()", 6}, {32465, "", "_c", 2}};
  for (const Case& c : cases) {
    dlg->formula_edit->setText(c.before);
    dlg->formula_edit->setCursorPosition(dlg->formula_edit->text().size());
    QAction* a = dlg->MenuAction(c.id);
    ASSERT_NE(a, nullptr) << c.id;
    a->trigger();
    EXPECT_EQ(dlg->formula_edit->text(), c.after);
    EXPECT_EQ(dlg->formula_edit->cursorPosition(), c.caret) << c.after;
  }
  // Triggering 32473 sets degrees and checks that item while 32472 is unchecked; 32474 then sets
  // grads and unchecks 32473.
  ml_angle_unit = ML_RADIAN;
  dlg->MenuAction(32473)->trigger();
  EXPECT_EQ(ml_angle_unit, ML_DEGREE);
  EXPECT_TRUE(dlg->MenuAction(32473)->isChecked());
  EXPECT_FALSE(dlg->MenuAction(32472)->isChecked());
  dlg->MenuAction(32474)->trigger();
  EXPECT_EQ(ml_angle_unit, ML_GRAD);
  EXPECT_FALSE(dlg->MenuAction(32473)->isChecked());
  dlg->formula_edit->setText("a*2");
  KeepPicture(dlg.get(), "set_column_values_dialog");
}

TEST_F(FormulaDlgTest, RefusesToOpenWithoutValidColumns) {
  struct Case {
    int count, target;
    bool busy;
    int short_column;  // a column given another length, or -1
    const wchar_t* message;
  } cases[] = {{0, 0, true, -1, kFormulaOpenError},  {4, 0, true, -1, kFormulaOpenError},
               {3, 3, true, -1, kFormulaOpenError},  {3, 0, false, -1, kFormulaOpenError},
               {3, 0, true, 2, kFormulaDimensionError}};
  for (const Case& c : cases) {
    Reset();
    log.entries.clear();
    if (c.short_column >= 0) {
      ASSERT_EQ(ml_vector_resize(columns[c.short_column], 50), 0);
    }
    CFormulaDlg dlg(columns, c.count, c.target, c.busy ? doc.model.GetBusyFlag() : nullptr, calculator.get(),
                    services, nullptr);
    EXPECT_EQ(dlg.exec(), -1);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, c.message);
    EXPECT_EQ(log.entries[0].box, 1);
  }
}

}  // namespace
