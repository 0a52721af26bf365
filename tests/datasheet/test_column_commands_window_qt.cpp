// The column commands in the running program, offscreen: the datasheet's
// menu and its context menus hold every command, each command works from
// there on a new document's datasheet, the dialogs are driven in place (no
// nested event loop), and copy, cut, paste and clear round-trip through
// the clipboard as Tab-separated text.
#include "support/engine_service.h"  // first: the engine names a field "slots"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "datasheet/column_commands.h"
#include "datasheet/column_properties_dlg.h"
#include "datasheet/datasheet_view.h"
#include "datasheet/series_dlg.h"
#include "datasheet/set_column_values_dlg.h"
#include "datasheet/stats_dlg.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/library_state.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

using datasheet::CDatasheet;
using datasheet::CellRect;
using datasheet::CZeltaViewDataBase;

// Runs the whole application offscreen on a new document and works its datasheet through menus,
// context menus, mouse and keyboard, then reads the results straight from the document. Context
// menus and dialogs are replaced by hooks so nothing blocks: menu_runner hands each menu to
// Choose, which records its items and returns the action matching next_choice, and dialog_runner
// hands each dialog to Drive, which counts it and lets the test's drive callback fill it in and
// close it. A test sets next_choice or drive before the click that opens the menu or dialog. Grid
// row 0 and column 0 are headings, so grid row r, column c shows point r-1 of measured column c-1.
class ColumnWindowTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    // Without the data views, the document created by ID_FILE_NEW would have no view for
    // ViewOf(kViewData) to find, and SetUp would fail.
    datasheet::RegisterDataViews(app.get());
  }
  void RegisterMore() override {
    // engine_ctx is initialised before EngineService takes its address. engine is declared after
    // engine_ctx, so it is destroyed first and never outlives the context it points to.
    ml_init(&engine_ctx);
    engine = std::make_unique<velamor::testing::EngineService>(&engine_ctx);
    // Formulas, pasted expressions and Statistics all go through this calculator.
    app->SetCalculator(engine.get());
  }
  void SetUp() override {
    RunningAppTest::SetUp();
    // If the base SetUp failed, the application is not usable, so the rest is skipped.
    if (HasFatalFailure()) return;
    Execute(ID_FILE_NEW);
    doc = static_cast<CZeltaDoc*>(Main()->ActiveDocument());
    ASSERT_NE(doc, nullptr);
    view = ViewOf(kViewData);
    ASSERT_NE(view, nullptr);
    grid = view->grid();
    // Hands the menu to Choose instead of showing it: the returned action, or null for nothing
    // chosen, is what the view then acts on.
    view->menu_runner = [this](QMenu* menu, const QPoint&) { return Choose(menu); };
    grid->dialog_runner = [this](QDialog* dlg) { return Drive(dlg); };
  }
  // Returns null when the document has no view of that kind, or when that view is not a data view.
  CZeltaViewDataBase* ViewOf(int kind) { return dynamic_cast<CZeltaViewDataBase*>(doc->FindView(kind)); }

  // The cell's middle in the viewport.
  QPoint At(int row, int col, CDatasheet* g = nullptr) {
    g = g != nullptr ? g : grid;
    CellRect r;
    // Fails the test, rather than clicking at a wrong point, when the layout gives no rectangle
    // for the cell.
    EXPECT_TRUE(g->layout().GetCellRect(row, col, &r));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A double click as the window system sends it: press, release, double
  // click, release.
  void DoubleClick(int row, int col) {
    const QPoint p = At(row, col);
    // mouseClick sends the first press and release. The double-click event is sent synchronously
    // so that it arrives between them and the final release, in the order the window system uses.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), QPointF(grid->viewport()->mapToGlobal(p)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &dbl);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    Settle();
  }
  void Click(int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, At(row, col));
    Settle();
  }
  // A right click on a cell, the menu answered with the command `choose`
  // (0: nothing chosen); the menu's items are kept.
  void RightClick(int row, int col, int choose, CDatasheet* g = nullptr) {
    g = g != nullptr ? g : grid;
    // Set before the click because the menu arrives, and Choose reads next_choice, during the
    // click itself.
    next_choice = choose;
    QTest::mouseClick(g->viewport(), Qt::RightButton, Qt::NoModifier, At(row, col, g));
    Settle();
  }
  QAction* Choose(QMenu* menu) {
    shown_items.clear();
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions()) {
      // Separators are recorded as id 0 with empty text, the same form ColumnMenuItems uses, so
      // the recorded list can be compared with it item by item.
      const int id = a->isSeparator() ? 0 : a->data().toInt();
      shown_items.push_back({id, a->isSeparator() ? std::wstring() : a->text().toStdWString(), a->isEnabled()});
      // next_choice 0 never matches, because of the id != 0 test, so a right click with 0 only
      // records the menu.
      if (id != 0 && id == next_choice) chosen = a;
    }
    return chosen;
  }
  int Drive(QDialog* dlg) {
    ++dialogs_run;
    if (drive) drive(dlg);
    // The dialog's result is whatever the drive callback left, for example Accepted after its OK
    // button; with no callback the dialog is returned as it was made.
    return dlg->result();
  }
  // Fills measured column `col` with valid values v(p).
  template <class F>
  void Fill(int col, F v) {
    // Covers the column's own point count, so the whole column becomes valid values.
    for (int p = 0; p < doc->GetRowCount(DOC_SET_DATA, col); ++p) {
      doc->SetValue(DOC_SET_DATA, col, p, v(p));
      doc->SetMask(DOC_SET_DATA, col, p, 0x00);
    }
    // Clearing the empty flag makes the column count as holding data, which the mask and sort
    // commands require. Refresh then shows the new values.
    doc->ClearColumnEmptyFlag(DOC_SET_DATA, col);
    grid->Refresh();
  }
  double Value(int col, int p) { return doc->GetValue(DOC_SET_DATA, col, p); }
  int Mask(int col, int p) { return doc->GetMask(DOC_SET_DATA, col, p); }
  int Points() { return doc->GetRowCount(DOC_SET_DATA, 0); }
  Clipboard* SystemClipboard() { return app->Services().clipboard; }

  struct Shown {
    int id;
    std::wstring text;
    bool enabled;
  };
  velamor::testing::LibraryStateGuard library_state;
  MathContext engine_ctx{};
  std::unique_ptr<velamor::testing::EngineService> engine;
  CZeltaDoc* doc = nullptr;
  CZeltaViewDataBase* view = nullptr;
  CDatasheet* grid = nullptr;
  int next_choice = 0;
  std::vector<Shown> shown_items;
  // When empty, dialogs are returned untouched.
  std::function<void(QDialog*)> drive;
  int dialogs_run = 0;
};

void TypeInto(QLineEdit* edit, const QString& text) {
  // Select all and Delete empty the field, then the text is typed key by key so the edit reacts as
  // it does to a user.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void ClickButton(QWidget* dlg, const char* name) {
  auto* b = dlg->findChild<QAbstractButton*>(name);
  // A failed ASSERT here returns only from this helper; the calling test carries on.
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

TEST_F(ColumnWindowTest, DatasheetMenuHoldsEveryColumnCommandInOrder) {
  QMenu* menu = nullptr;
  // If more than one menu has this title, the last one is kept.
  for (QMenu* m : Main()->MenusOf(IDR_DATASHEET))
    if (m->title() == "&Datasheet") menu = m;
  ASSERT_NE(menu, nullptr);
  std::vector<int> ids;
  for (QAction* a : menu->actions()) ids.push_back(a->isSeparator() ? 0 : CommandActions::IdOf(a));
  std::vector<int> expected;
  // ColumnMenuItems(0) is the expected main menu, separators as 0, so the order must match the
  // real menu exactly.
  for (const datasheet::ColumnMenuItem& item : datasheet::ColumnMenuItems(0)) expected.push_back(item.id);
  EXPECT_EQ(ids, expected);
}

// Each case right-clicks a heading or a cell with no choice and compares the recorded menu with
// ColumnMenuItems for that place. A fit datasheet case expects the read-only menu of the same
// place.
TEST_F(ColumnWindowTest, ContextMenusByPlaceAndEditability) {
  struct Case {
    int row, col;
    bool fit;
    int menu;
  } cases[] = {{0, 2, false, datasheet::MENU_COLUMN_HEADING}, {5, 0, false, datasheet::MENU_ROW_HEADING},
               {5, 2, false, datasheet::MENU_CELL},           {0, 1, true, datasheet::MENU_COLUMN_HEADING_READONLY},
               {5, 0, true, datasheet::MENU_ROW_HEADING_READONLY}, {5, 1, true, datasheet::MENU_CELL_READONLY}};
  Execute(ID_VIEW_FIT_DATASHEET);
  CDatasheet* fit = ViewOf(kViewDataFit)->grid();
  // The fit view needs the same hook, or its menu would be shown for real.
  ViewOf(kViewDataFit)->menu_runner = view->menu_runner;
  for (const Case& c : cases) {
    RightClick(c.row, c.col, 0, c.fit ? fit : grid);
    std::vector<std::pair<int, std::wstring>> shown, expected;
    for (const Shown& s : shown_items) shown.push_back({s.id, s.text});
    for (const datasheet::ColumnMenuItem& item : datasheet::ColumnMenuItems(c.menu))
      expected.push_back({item.id, item.text != nullptr ? item.text : L""});
    EXPECT_EQ(shown, expected) << c.menu;
  }
  // Outside the cells (the frame made wider than the columns).
  dynamic_cast<QWidget*>(view->GetParentFrame())->resize(760, 400);
  Settle();
  next_choice = 0;
  QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier,
                    QPoint(grid->viewport()->width() - 2, grid->viewport()->height() - 2));
  Settle();
  ASSERT_EQ(shown_items.size(), 2u);
  EXPECT_EQ(shown_items[0].id, ID_DATASHEET_IMPORT_ASCII);
  EXPECT_EQ(shown_items[1].id, ID_DATASHEET_IMPORT_ASCII_DIALOG);
}

TEST_F(ColumnWindowTest, SortFromTheColumnHeadingMenuAndTheMainMenu) {
  Fill(0, [](int p) { return 100.0 - p; });
  // 37 and 100 share no factor, so (p*37)%100 for p in 0..99 is a shuffle of 0..99 that sorting
  // must put in order.
  Fill(1, [](int p) { return (p * 37) % 100; });
  // The heading's menu selects the column; Ascending sorts it alone.
  RightClick(0, 2, ID_DATASHEET_SORT_ASCENDING);
  for (int p = 1; p < Points(); ++p) ASSERT_LE(Value(1, p - 1), Value(1, p)) << p;
  EXPECT_EQ(Value(0, 0), 100.0) << "a column not selected stays";
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(doc->CanUndo());
  // From the main menu: Descending on the column selected by its heading.
  Click(0, 1);
  ASSERT_TRUE(Enabled(ID_DATASHEET_SORT_DESCENDING));
  Execute(ID_DATASHEET_SORT_DESCENDING);
  EXPECT_EQ(Value(0, 0), 100.0);
  Execute(ID_DATASHEET_SORT_ASCENDING);
  EXPECT_EQ(Value(0, 0), 1.0);
  Execute(ID_EDIT_UNDO);
  EXPECT_EQ(Value(0, 0), 100.0) << "one Undo reverts one sort";
  // One cell in the middle of a column: rule A disables the sorts.
  Click(5, 2);
  EXPECT_FALSE(Enabled(ID_DATASHEET_SORT_ASCENDING));
  EXPECT_FALSE(Enabled(ID_DATASHEET_SET_COLUMN_VALUES));
  EXPECT_TRUE(Enabled(ID_DATASHEET_MASK));
}

TEST_F(ColumnWindowTest, MasksFromTheCellMenuKeepEmptyPoints) {
  Fill(1, [](int p) { return p; });
  doc->SetMask(DOC_SET_DATA, 1, 4, 0xFF);  // an empty point inside the block
  // Click then Shift+Click selects grid rows 3..6 of grid column 2, that is points 2..5 of column
  // 1; point 4, inside that block, was made empty.
  Click(3, 2);
  Click(6, 2, Qt::ShiftModifier);
  RightClick(5, 2, ID_DATASHEET_MASK);
  // Only the low four bits are checked for the masked state.
  EXPECT_EQ(Mask(1, 2) & 0x0F, 1);
  EXPECT_EQ(Mask(1, 5) & 0x0F, 1);
  EXPECT_EQ(Mask(1, 4), 0xFF) << "an empty point stays empty";
  EXPECT_EQ(Mask(1, 6), 0x00) << "outside the block";
  EXPECT_EQ(Mask(1, 1), 0x00) << "outside the block";
  RightClick(5, 2, ID_DATASHEET_INVERT_MASK);
  EXPECT_EQ(Mask(1, 2) & 0x0F, 0);
  EXPECT_EQ(Mask(1, 4), 0xFF);
  // The second Invert undoes the first, so Unmask starts from masked points and must still leave
  // point 4 empty.
  RightClick(5, 2, ID_DATASHEET_INVERT_MASK);
  RightClick(5, 2, ID_DATASHEET_UNMASK);
  EXPECT_EQ(Mask(1, 2), 0x00);
  EXPECT_EQ(Mask(1, 4), 0xFF) << "Unmask never makes an empty point a value";
  // A new document's placeholder column: nothing of it becomes a value.
  Click(2, 3);
  RightClick(2, 3, ID_DATASHEET_INVERT_MASK);
  EXPECT_EQ(doc->GetMask(DOC_SET_DATA, 2, 1), 0xFF);
}

TEST_F(ColumnWindowTest, PropertiesFromADoubleClickOnTheHeading) {
  // Sets the label, scientific notation and 2 after the point, then presses OK, so one dialog run
  // must change the column and one Undo must revert it.
  drive = [](QDialog* d) {
    auto* dlg = qobject_cast<datasheet::CColumnDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    TypeInto(dlg->label_edit, "Capacity");
    dlg->notation_list->setCurrentIndex(datasheet::kNotationScientific);
    TypeInto(dlg->after_edit, "2");
    ClickButton(dlg, "ok");
  };
  const std::wstring old_label = doc->Data()->data[1].label;
  DoubleClick(0, 2);
  EXPECT_EQ(dialogs_run, 1);
  EXPECT_EQ(std::wstring(doc->Data()->data[1].label), L"Capacity");
  // Scientific notation shows as a format ending in 'e'.
  EXPECT_EQ(std::wstring(doc->Data()->data[1].format).back(), L'e');
  EXPECT_EQ(grid->column_to_reselect, -1);
  EXPECT_TRUE(doc->IsModified());
  Execute(ID_EDIT_UNDO);
  EXPECT_EQ(std::wstring(doc->Data()->data[1].label), old_label) << "one Undo reverts the dialog";
  // The fit datasheet: enabled by rule A, but it does nothing.
  Execute(ID_VIEW_FIT_DATASHEET);
  CDatasheet* fit = ViewOf(kViewDataFit)->grid();
  fit->dialog_runner = grid->dialog_runner;
  fit->core().SetSelectedRange(1, 1, fit->GetRowCount() - 1, 1);
  ASSERT_TRUE(Enabled(ID_DATASHEET_PROPERTIES));
  Execute(ID_DATASHEET_PROPERTIES);
  EXPECT_EQ(dialogs_run, 1);
}

TEST_F(ColumnWindowTest, SeriesAndColumnValuesFromTheHeadingMenu) {
  Fill(0, [](int p) { return p + 1.0; });
  drive = [](QDialog* d) {
    auto* dlg = qobject_cast<datasheet::CSeriesDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    // From 5 in steps of 2 on column 2 (grid column 3): point p is 5+2p, so point 99 is 203.
    TypeInto(dlg->from_edit, "5");
    TypeInto(dlg->increment_edit, "2");
    ClickButton(dlg, "ok");
  };
  RightClick(0, 3, ID_DATASHEET_CREATE_SERIES);
  EXPECT_EQ(Value(2, 0), 5.0);
  EXPECT_EQ(Value(2, 99), 5.0 + 2 * 99);
  EXPECT_EQ(doc->Data()->data[2].empty & 0x0F, 0) << "the column holds data";
  drive = [](QDialog* d) {
    auto* dlg = qobject_cast<datasheet::CFormulaDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    // The To field starts at the column's last point index, 99 for 100 points.
    EXPECT_EQ(dlg->to_edit->text(), "99");
    TypeInto(dlg->formula_edit, "a*c");
    ClickButton(dlg, "ok");
  };
  RightClick(0, 2, ID_DATASHEET_SET_COLUMN_VALUES);
  // The expected values match a reading column 0 (p+1) and c reading column 2 (5+2p): point 0
  // gives 1*5 and point 10 gives 11*25 = 275.
  EXPECT_EQ(Value(1, 0), 1.0 * 5.0);
  EXPECT_EQ(Value(1, 10), 11.0 * 25.0);
  EXPECT_EQ(Mask(1, 10), 0x00);
  EXPECT_EQ(std::wstring(doc->Data()->data[1].formula), L"a*c");
  Execute(ID_EDIT_UNDO);
  EXPECT_NE(Value(1, 10), 11.0 * 25.0) << "one Undo reverts the formula";
  // Cancelled, the document is marked modified all the same.
  doc->SetModifiedFlag(false);
  drive = [](QDialog* d) { ClickButton(d, "cancel"); };
  RightClick(0, 2, ID_DATASHEET_SET_COLUMN_VALUES);
  EXPECT_TRUE(doc->IsModified());
}

// With the program's calculator: a formula whose result is not a finite
// number at a point fails there, as any failed evaluation does.
TEST_F(ColumnWindowTest, ColumnValuesThatAreNotFiniteStopTheRun) {
  Fill(0, [](int p) { return p; });
  struct Case {
    const char* formula;
    int failing;
  } cases[] = {{"sqrt(9-a)", 10}, {"ln(a)", 0}, {"1/(a-4)", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    // Column 1 is emptied before each case, so any point the run wrote shows as 0x00 and the rest
    // stay 0xFF.
    for (int p = 0; p < Points(); ++p) doc->SetMask(DOC_SET_DATA, 1, p, 0xFF);
    drive = [&c](QDialog* d) {
      auto* dlg = qobject_cast<datasheet::CFormulaDlg*>(d);
      ASSERT_NE(dlg, nullptr);
      TypeInto(dlg->formula_edit, c.formula);
      ClickButton(dlg, "ok");
      // OK with a failing formula does not accept the dialog, so the callback must press Cancel to
      // end it.
      EXPECT_NE(dlg->result(), QDialog::Accepted) << "the dialog stays open";
      ClickButton(dlg, "cancel");
    };
    // The error message box is answered Ok through the prompter, which also records its text.
    prompter.Answer(PromptAnswer::Ok);
    RightClick(0, 2, ID_DATASHEET_SET_COLUMN_VALUES);
    ASSERT_FALSE(prompter.messages.empty());
    // The message must start with this text, hence find returning 0.
    EXPECT_EQ(prompter.messages.back().text.find(L"Cannot evaluate expression: ! The result is not a finite number."), 0u)
        << prompter.messages.back().text;
    if (c.failing > 0) {
      EXPECT_EQ(Mask(1, c.failing - 1), 0x00);
    }
    EXPECT_EQ(Mask(1, c.failing), 0xFF) << "the failing point is left as it was";
    EXPECT_EQ(Mask(1, Points() - 1), 0xFF);
    // Points past the failure were never written, and points before it got finite results, so no
    // stored value is NaN or infinite.
    for (int p = 0; p < Points(); ++p) EXPECT_TRUE(std::isfinite(Value(1, p))) << p;
  }
}

TEST_F(ColumnWindowTest, RowCommandsFromTheRowHeadingMenu) {
  Fill(0, [](int p) { return p; });
  drive = [](QDialog* d) {
    auto* dlg = qobject_cast<datasheet::CInputRealDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->first_label->text(), "Number of rows:");
    TypeInto(dlg->first_edit, "3");
    ClickButton(dlg, "ok");
  };
  // Three rows appended to 100 points give 103 points, 104 grid rows with the heading, and the new
  // points are empty.
  RightClick(5, 0, ID_DATASHEET_APPEND_ROWS);
  EXPECT_EQ(Points(), 103);
  EXPECT_EQ(grid->GetRowCount(), 104);
  EXPECT_EQ(Mask(0, 102), 0xFF);
  // A whole row selected by its heading: Insert below it, then Delete it.
  Click(5, 0);
  ASSERT_TRUE(Enabled(ID_DATASHEET_INSERT_ROW));
  RightClick(5, 0, ID_DATASHEET_INSERT_ROW);
  EXPECT_EQ(Points(), 104);
  EXPECT_EQ(Value(0, 4), 4.0);
  EXPECT_EQ(Mask(0, 5), 0xFF) << "the new point goes below the selected row";
  EXPECT_EQ(Value(0, 6), 5.0);
  Click(6, 0);
  // Grid row 6 is now the inserted empty point, so deleting it brings value 5 back to index 5.
  RightClick(6, 0, ID_DATASHEET_DELETE_ROW);
  EXPECT_EQ(Points(), 103);
  EXPECT_EQ(Value(0, 5), 5.0);
  EXPECT_EQ(grid->GetRowCount(), 104);
  // Never beyond 512 points.
  drive = [](QDialog* d) {
    auto* dlg = qobject_cast<datasheet::CInputRealDlg*>(d);
    TypeInto(dlg->first_edit, "500");
    ClickButton(dlg, "ok");
  };
  RightClick(5, 0, ID_DATASHEET_APPEND_ROWS);
  // 103+500 passes 512, so nothing is appended.
  EXPECT_EQ(Points(), 103);
}

TEST_F(ColumnWindowTest, StatisticsReachTheirDialogWithTheRightRecord) {
  DataColumn* seen_column = nullptr;
  ColumnStatistics* seen_record = nullptr;
  // Replaces the statistics dialog and records the column and statistics record it would be given;
  // the busy pointer must be the document's own busy flag.
  grid->statistics_dialog = [&](DataColumn* c, ColumnStatistics* s, int32_t* busy) {
    seen_column = c;
    seen_record = s;
    EXPECT_EQ(busy, doc->GetBusyFlag());
  };
  RightClick(0, 2, ID_DATASHEET_STATISTICS);
  EXPECT_EQ(seen_column, &doc->Data()->data[1]);
  // For the data set, the record passed is the document's own record for that column.
  EXPECT_EQ(seen_record, doc->GetColumnStatistics(DOC_SET_DATA, 1));
  Execute(ID_VIEW_FIT_DATASHEET);
  CDatasheet* fit = ViewOf(kViewDataFit)->grid();
  ViewOf(kViewDataFit)->menu_runner = view->menu_runner;
  fit->statistics_dialog = grid->statistics_dialog;
  seen_record = nullptr;
  RightClick(0, 1, ID_DATASHEET_STATISTICS, fit);
  EXPECT_EQ(seen_column, &doc->Data()->fit[0]);
  ASSERT_NE(seen_record, nullptr);
  // The document keeps no record for a fit column, so the command passes a separate record, which
  // must not be null.
  EXPECT_EQ(doc->GetColumnStatistics(DOC_SET_FIT, 0), nullptr) << "a throw-away record for the fit set";
}

// The Statistics command on a column of values of wide ranges: the dialog
// shows every field whose true value is finite as that value, and minus
// infinity with its sign.
TEST_F(ColumnWindowTest, StatisticsOfWideRangesShowTheirTrueValues) {
  const double inf = std::numeric_limits<double>::infinity();
  // Formats a real as the calculator does, to give the expected text for a result that has no
  // exact literal.
  auto text = [](double v) {
    wchar_t t[32] = {};
    MathContext ctx{};
    ml_init(&ctx);
    ml_format_real(t, 32, nullptr, nullptr, &ctx, v);
    return std::wstring(t);
  };
  struct Case {
    const char* what;
    std::vector<double> values;
    int control;
    std::wstring shown;
  } cases[] = {
      {"variance of 1e154, 2e154, 3e154", {1e154, 2e154, 3e154}, datasheet::IDC_STATS_VARIANCE, L"1e+308"},
      {"rms of 1e200", {1e200, 1e200, 1e200, 1e200}, datasheet::IDC_STATS_RMS, L"1e+200"},
      {"kurtosis of 1e100, 2e100, 3e100", {1e100, 2e100, 3e100}, datasheet::IDC_STATS_KURTOSIS, L"-1.5"},
      {"sum of 1e308, 1e308, -1e308", {1e308, 1e308, -1e308}, datasheet::IDC_STATS_SUM, L"1e+308"},
      {"rms near 1e-170", {1e-170, 2e-170, 3e-170, 4e-170}, datasheet::IDC_STATS_RMS, text(std::sqrt(7.5) * 1e-170)},
      {"minimum of minus infinity", {-inf, 1, 2}, datasheet::IDC_STATS_MINIMUM, L"-\u221E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.values.size());
    for (int p = 0; p < Points(); ++p) {
      doc->SetValue(DOC_SET_DATA, 1, p, p < n ? c.values[static_cast<size_t>(p)] : 0.0);
      // Points past the case's values are made empty, so the Points field must show exactly n.
      doc->SetMask(DOC_SET_DATA, 1, p, p < n ? 0x00 : 0xFF);
    }
    doc->ClearColumnEmptyFlag(DOC_SET_DATA, 1);
    grid->Refresh();
    bool seen = false;
    std::wstring shown, points;
    // The real dialog runs here. The zero-delay timer fires from the event loop while the dialog
    // is up, reads two fields and accepts it; if no modal dialog is showing then, seen stays false
    // and the test fails.
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<datasheet::CZeltaStats*>(QApplication::activeModalWidget());
      if (dlg == nullptr) return;
      seen = true;
      shown = dlg->Field(c.control)->text().toStdWString();
      points = dlg->Field(datasheet::IDC_STATS_POINTS)->text().toStdWString();
      if (c.control == datasheet::IDC_STATS_VARIANCE) velamor::testing::SavePicture(dlg, "statistics_wide_range");
      dlg->accept();
    });
    RightClick(0, 2, ID_DATASHEET_STATISTICS);
    ASSERT_TRUE(seen);
    EXPECT_EQ(points, std::to_wstring(n));
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(ColumnWindowTest, ClipboardRoundTripsTabSeparatedTextWithEmptyPoints) {
  Fill(0, [](int p) { return p + 0.5; });
  Fill(1, [](int p) { return 10.0 * p; });
  doc->SetMask(DOC_SET_DATA, 1, 1, 0xFF);  // an empty point in the block
  // Grid rows 1..3 and columns 1..2 are points 0..2 of columns 0 and 1. The empty point 1 of
  // column 1 copies as an empty field before the CRLF, and the last line has no CRLF after it.
  Click(1, 1);
  Click(3, 2, Qt::ShiftModifier);
  Execute(ID_EDIT_COPY);
  const std::wstring copied = SystemClipboard()->Text();
  EXPECT_EQ(copied, grid->CellText(1, 1) + L"\t" + grid->CellText(1, 2) + L"\r\n" + grid->CellText(2, 1) + L"\t\r\n" +
                        grid->CellText(3, 1) + L"\t" + grid->CellText(3, 2));
  // Pasted at row 11 with Ctrl+V: the same values, the empty point empty.
  Click(11, 1);
  QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(Value(0, 10), Value(0, 0));
  EXPECT_EQ(Value(1, 12), Value(1, 2));
  EXPECT_EQ(Mask(1, 11) & 0x0F, 0x0F) << "the empty field made the point empty";
  EXPECT_EQ(Mask(1, 10), 0x00);
  // Cut empties the block; one Undo brings it back.
  Click(21, 1);
  Click(22, 2, Qt::ShiftModifier);
  const double before = Value(1, 21);
  Execute(ID_EDIT_CUT);
  EXPECT_EQ(Mask(1, 21) & 0x0F, 0x0F);
  EXPECT_NE(SystemClipboard()->Text().find(L"\t"), std::wstring::npos) << "the cut block is on the clipboard";
  Execute(ID_EDIT_UNDO);
  EXPECT_EQ(Value(1, 21), before);
  EXPECT_EQ(Mask(1, 21), 0x00);
  // Clear with the Delete key.
  Click(31, 2);
  QTest::keyClick(grid, Qt::Key_Delete);
  Settle();
  EXPECT_EQ(Mask(1, 30) & 0x0F, 0x0F);
}

TEST_F(ColumnWindowTest, PastedCommandWordsChangeNothing) {
  Fill(0, [](int p) { return p + 0.5; });
  wchar_t answer[256];
  // k is set to 3 first, so later checks show that a pasted k=7 neither assigned it nor was taken
  // as a value.
  ASSERT_EQ(engine->calc.Evaluate(L"k=3", answer, nullptr, nullptr), 1);
  wchar_t fixed[16];
  // A copy of the calculator's fixed format, taken to show that the pasted format word leaves it
  // unchanged.
  std::wmemcpy(fixed, ml_fixed_format, 16);
  const int documents = static_cast<int>(app->GetDocManager().AllDocuments().size());
  // Command words in the cells, which must neither change the cells nor act on the calculator, its
  // format or the open documents.
  SystemClipboard()->SetText(L"clear\tformat long\r\nk=7\treset\r\nnew\tquit");
  Click(1, 1);
  Execute(ID_EDIT_PASTE);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(Value(0, p), p + 0.5) << p;
  double k = 0;
  EXPECT_TRUE(engine->calc.Variable(L'k', &k));
  EXPECT_EQ(k, 3.0);
  EXPECT_EQ(std::wmemcmp(fixed, ml_fixed_format, 16), 0);
  EXPECT_EQ(static_cast<int>(app->GetDocManager().AllDocuments().size()), documents);
  // Expressions are evaluated, though.
  SystemClipboard()->SetText(L"2*k\t1e3");
  Click(5, 1);
  Execute(ID_CELL_PASTE);
  // 2*k evaluates with k still 3, giving 6.
  EXPECT_EQ(Value(0, 4), 6.0);
  EXPECT_EQ(Value(1, 4), 1000.0);
  // Pasting into column 1 clears its empty flag, as typing values would.
  EXPECT_EQ(doc->Data()->data[1].empty & 0x0F, 0) << "the column reached holds data";
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  // The filter is installed on construction and removed on destruction, so only paints during the
  // counter's lifetime are counted.
  explicit PaintCounter(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintCounter() override { widget_->removeEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false lets every event, paints included, still reach the widget.
    return false;
  }

 private:
  QWidget* widget_;
};

// The copied cells pasted back onto themselves, or numbers that are the
// stored ones written otherwise, change no cell: the document stays
// unmodified, the Redo waiting stays, and the datasheet repaints nothing.
// A paste that changes a cell takes the undo step as before.
TEST_F(ColumnWindowTest, PasteThatChangesNoCellLeavesTheDocumentUnmodified) {
  Fill(0, [](int p) { return p + 0.5; });
  Fill(1, [](int p) { return 10.0 * p; });
  doc->SetMask(DOC_SET_DATA, 1, 1, 0xFF);  // an empty point in the block
  // A Delete undone leaves a Redo waiting; then the document is as saved.
  Click(40, 1);
  QTest::keyClick(grid, Qt::Key_Delete);
  Settle();
  Execute(ID_EDIT_UNDO);
  ASSERT_TRUE(Enabled(ID_EDIT_REDO));
  doc->SetModifiedFlag(false);
  // The grid's own modified flag is cleared as well, since both flags are checked after each
  // paste.
  grid->modified = false;

  Click(1, 1);
  Click(3, 2, Qt::ShiftModifier);
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  Settle();
  ASSERT_NE(SystemClipboard()->Text().find(L"\t"), std::wstring::npos);
  struct Case {
    const char* name;
    const wchar_t* text;  // none: what Ctrl+C copied
  } cases[] = {
      {"the copied cells back onto themselves", nullptr},
      {"the same numbers written otherwise", L"0.50\t0\r\n1.5e0\t\r\n+2.5\t20.000"},
  };
  const std::wstring copied = SystemClipboard()->Text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemClipboard()->SetText(c.text != nullptr ? std::wstring(c.text) : copied);
    PaintCounter counter(grid->viewport());
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(grid->modified);
    EXPECT_TRUE(Enabled(ID_EDIT_REDO)) << "no undo step was taken";
    EXPECT_EQ(counter.paints, 0) << "nothing to redraw";
    EXPECT_EQ(Value(0, 2), 2.5);
    EXPECT_EQ(Mask(1, 1) & 0x0F, 0x0F) << "the empty point stays empty";
    // The pasted block's selection is left as it was copied.
    EXPECT_EQ(grid->core().GetSelectedCellRange(), (datasheet::CellRange{1, 1, 3, 2}));
  }
  velamor::testing::SavePicture(Main(), "datasheet_paste_unchanged");

  // A paste that changes a cell: modified, one undo step, the Redo gone, repainted.
  SystemClipboard()->SetText(L"0.5\t0\r\n1.5\t7");
  PaintCounter counter(grid->viewport());
  QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
  Settle();
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(grid->modified);
  EXPECT_FALSE(Enabled(ID_EDIT_REDO));
  EXPECT_GT(counter.paints, 0);
  EXPECT_EQ(Value(1, 1), 7.0);
  velamor::testing::SavePicture(Main(), "datasheet_paste_changed");
  Execute(ID_EDIT_UNDO);
  EXPECT_EQ(Mask(1, 1) & 0x0F, 0x0F) << "one Undo brings the empty point back";
}

TEST_F(ColumnWindowTest, FitDatasheetRefusesWhatChangesIt) {
  // The fit datasheet is read-only for Cut and Append Rows: no dialog runs and the fit set keeps
  // its point count.
  Execute(ID_VIEW_FIT_DATASHEET);
  CDatasheet* fit = ViewOf(kViewDataFit)->grid();
  fit->dialog_runner = grid->dialog_runner;
  const int points = doc->GetRowCount(DOC_SET_FIT, 0);
  fit->core().SetSelectedRange(1, 1, 2, 1);
  Execute(ID_EDIT_CUT);
  Execute(ID_DATASHEET_APPEND_ROWS);
  EXPECT_EQ(dialogs_run, 0);
  EXPECT_EQ(doc->GetRowCount(DOC_SET_FIT, 0), points);
  // Delete Row works there: whole rows selected.
  fit->core().SetSelectedRange(2, 1, 3, fit->GetColumnCount() - 1);
  ASSERT_TRUE(Enabled(ID_DATASHEET_DELETE_ROW));
  Execute(ID_DATASHEET_DELETE_ROW);
  EXPECT_EQ(doc->GetRowCount(DOC_SET_FIT, 0), points - 2);
}

}  // namespace
}  // namespace velamor
