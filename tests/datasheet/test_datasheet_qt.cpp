// The grid widget offscreen, driven with mouse and key events as a user
// drives it: painting, selection, keys at the edges, scrolling, in-place
// editing with Enter, Tab, Esc and focus loss, refused expressions, printing
// to PDF and a picture of the datasheet.
// The calculator names a field "slots", which Qt defines as a macro: it goes first.
#include "console/calculator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "datasheet/datasheet_widget.h"
#include "platform/dc_qt.h"
#include "datasheet/in_edit_widget.h"
#include "support/pdf_pages.h"
#include "support/test_cell_source.h"
#include "support/widget_test_qt.h"

using namespace velamor::datasheet;
using velamor::testing::TestCellSource;

namespace {

// Builds a calculator on a fresh MathContext behind a cell evaluator, fills a TestCellSource with
// three 100-point columns, and shows a CDatasheet over it sized to one grid row per point plus the
// heading row. Grid cell (row, col) shows point row - 1 of column col - 1. The tests expect column
// c's point i to hold 1000 × c + i: column 0's point 1 is 1.0 and column 1's point 3 is 1003.
class DatasheetTest : public velamor::testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The context is initialised before the Calculator is given its address.
    ml_init(&ctx);
    calculator = std::make_unique<velamor::Calculator>(&ctx, nullptr);
    evaluator = std::make_unique<CalculatorCellEvaluator>(calculator.get());
    doc.sets[0] = TestCellSource::Columns(3, 100, L"M");
    doc.sets[0][0].heading = L"F (Hz)";
    doc.sets[0][1].heading = L"CP (F)";
    doc.sets[0][2].heading = L"G/w (F)";
    // Point 3 of column 1 is grid cell (4, 2).
    doc.sets[0][1].status[3] = 0x01;  // masked
    // Point 4 of column 2 is grid cell (5, 3).
    doc.sets[0][2].status[4] = 0xFF;  // empty
    grid = std::make_unique<CDatasheet>();
    grid->SetServices(services);
    grid->SetCellSource(&doc);
    grid->SetEvaluator(evaluator.get());
    grid->SetKind(DATASHEET_MEASURED);
    // 101 rows: the heading row and the 100 points. 4 columns: the row-number column and the three
    // data columns.
    Size(doc.PointCount(0) + 1, 4);
    // The columns take 50 + 3 × 110 = 380 pixels and fit the 420 width, while 100 rows overflow
    // 300, so only the vertical bar shows.
    grid->resize(420, 300);
    grid->show();
    // Grabs and mouse events need a painted, exposed widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
  }
  void TearDown() override {
    // The grid is destroyed first, so that Settle runs the events its destruction queues before
    // the base fixture tears down.
    grid.reset();
    Settle();
    WidgetTest::TearDown();
  }
  void Size(int rows, int cols) {
    grid->SetRowCount(rows);
    grid->SetColumnCount(cols);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    // Column 0 is 50 wide and the others 110. The pixel positions in the divider and
    // outside-colour tests are computed from these widths.
    for (int c = 0; c < cols; ++c) grid->SetColumnWidth(c, c == 0 ? 50 : 110);
  }
  QPoint At(int row, int col) {
    CellRect r;
    EXPECT_TRUE(grid->layout().GetCellRect(row, col, &r)) << row << "," << col;
    // The centre of the cell's rectangle in viewport coordinates. A cell out of view fails the
    // expectation, and the message names its row and column.
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Click(int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, At(row, col));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Keys go to whichever widget has focus, so once the in-place editor opens they reach it
    // rather than the grid.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : grid.get();
    QTest::keyClick(target, key, mods);
    Settle();
  }
  void Type(const QString& text) {
    for (QChar c : text) {
      // Focus is read again for each character because the first one may open the editor, which
      // must receive the rest.
      QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : grid.get();
      QTest::keyClicks(target, QString(c));
    }
    Settle();
  }
  CellId Focus() { return grid->core().focus(); }

  MathContext ctx{};
  std::unique_ptr<velamor::Calculator> calculator;
  std::unique_ptr<CalculatorCellEvaluator> evaluator;
  TestCellSource doc;
  std::unique_ptr<CDatasheet> grid;
};

QString OutputDir() {
  const QByteArray dir = qgetenv("VELAMOR_TEST_OUTPUT");
  // The output folder comes from VELAMOR_TEST_OUTPUT when it is set, otherwise from the system
  // temp folder. It is created so that later saves can write there.
  const QString path = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
  QDir().mkpath(path);
  return path;
}

int PdfPages(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray data = f.readAll();
  // Counts page objects by "/Type /Page" followed by a newline, space or slash, which leaves out
  // "/Type /Pages". An unreadable file gives -1.
  return static_cast<int>(data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page/") -
                          0);
}

}  // namespace

TEST_F(DatasheetTest, PaintsHeadingsValuesAndTheOutsideArea) {
  const QImage picture = grid->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(OutputDir() + "/datasheet.png"));
  // Right of the last column the outside colour shows; the grid has no
  // horizontal bar since its columns fit.
  EXPECT_FALSE(grid->layout().hbar_shown());
  EXPECT_TRUE(grid->layout().vbar_shown());
  // The last column ends at 380, so x 385 at height 40 lies in the outside area.
  const int right = 50 + 3 * 110;
  EXPECT_EQ(dc_color_of(picture.pixelColor(right + 5, 40)), grid->cells().outside_color);
  // Some pixel of the masked cell is pure red, and none of its neighbour's.
  auto has_red = [&](int row, int col) {
    CellRect r;
    grid->layout().GetCellRect(row, col, &r);
    // Scans every pixel of the rectangle, both edges included.
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x)
        if (picture.pixelColor(x, y) == QColor(255, 0, 0)) return true;
    return false;
  };
  // (4, 2) holds the masked point 3 of column 1; (5, 2) holds its unmasked point 4.
  EXPECT_TRUE(has_red(4, 2));
  EXPECT_FALSE(has_red(5, 2));
  EXPECT_EQ(grid->CellText(0, 1), L"F (Hz)");
  // The empty point 4 of column 2 shows no text.
  EXPECT_EQ(grid->CellText(5, 3), L"");
  // The fixed first column shows the row number.
  EXPECT_EQ(grid->CellText(7, 0), L"7");
}

// A value that is not finite shows as the sign the program writes for it,
// minus infinity with its minus, whatever the column's number format.
TEST_F(DatasheetTest, InfinitiesKeepTheirSignInEveryFormat) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const wchar_t* format;
    double value;
    const wchar_t* text;
  } cases[] = {
      {L"%.5e", -inf, L"-\u221E"}, {L"%.9f", -inf, L"-\u221E"}, {L"%12.3f", -inf, L"-\u221E"},
      {L"%d", -inf, L"-\u221E"},   {L"%.5e", inf, L"\u221E"},   {L"%.9f", inf, L"\u221E"},
      {L"%.5e", -std::nan(""), L"?"}, {L"%.5e", -1e300, L"-1e+300"},
  };
  // Each case replaces column 0's format and point 1, which is cell (2, 1), and refreshes. NaN
  // shows as "?" and a finite -1e300 is not shown as an infinity.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.format) + L" " + std::to_wstring(c.value));
    doc.sets[0][0].format = c.format;
    doc.sets[0][0].values[1] = c.value;
    grid->Refresh();
    EXPECT_EQ(grid->CellText(2, 1), c.text);
  }
  // Puts one infinity of each sign on screen for the saved picture.
  doc.sets[0][0].format = L"%.5e";
  doc.sets[0][0].values[1] = -inf;
  doc.sets[0][1].values[1] = inf;
  grid->Refresh();
  velamor::testing::SavePicture(grid.get(), "datasheet_infinities");
}

TEST_F(DatasheetTest, ClicksShiftClicksCtrlClicksAndHeadings) {
  Click(2, 1);
  EXPECT_EQ(Focus(), (CellId{2, 1}));
  Click(5, 3, Qt::ShiftModifier);
  // The shift-click spans rows 2 to 5 and columns 1 to 3: 4 × 3 = 12 cells.
  EXPECT_EQ(grid->core().GetSelectedCellRange(), (CellRange{2, 1, 5, 3}));
  Click(3, 2, Qt::ControlModifier);
  EXPECT_EQ(Focus(), (CellId{3, 2}));
  // The count stays 12, so the ctrl-click on (3, 2), already inside the range, neither adds a cell
  // nor drops one.
  EXPECT_EQ(grid->core().selection().size(), 12u);
  Click(0, 2);
  // A heading click selects all 100 points of that column.
  EXPECT_EQ(grid->core().GetSelectedCellRange(), (CellRange{1, 2, 100, 2}));
  Click(6, 0);
  // A row-number click selects the row's three data columns; the corner click at 493 selects every
  // non-fixed cell.
  EXPECT_EQ(grid->core().GetSelectedCellRange(), (CellRange{6, 1, 6, 3}));
  Click(0, 0);
  EXPECT_EQ(grid->core().GetSelectedCellRange(), (CellRange{1, 1, 100, 3}));
}

TEST_F(DatasheetTest, KeysAtTheEdgesAndPages) {
  Click(1, 3);
  Key(Qt::Key_Right);
  EXPECT_EQ(Focus(), (CellId{1, 3})) << "right at the last column stays";
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focus(), (CellId{2, 1})) << "tab wraps to the next row";
  Key(Qt::Key_Backtab);
  EXPECT_EQ(Focus(), (CellId{1, 3})) << "shift tab wraps back";
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Focus(), (CellId{100, 3}));
  EXPECT_TRUE(grid->layout().IsCellVisible(100, 3));
  // Ctrl+End scrolls as far as the bar goes so that the last cell shows.
  EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focus(), (CellId{100, 3})) << "tab on the last cell does nothing";
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Focus(), (CellId{100, 3}));
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Focus(), (CellId{1, 1}));
  EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
  Key(Qt::Key_PageDown);
  const int top = grid->layout().GetTopLeftNonFixedCell().row;
  EXPECT_GT(top, 1);
  // PageDown from the top moves the focus to the row that is now first in view; Down then Up
  // brings it back there.
  EXPECT_EQ(Focus().row, 1 + top - 1);
  Key(Qt::Key_Down);
  Key(Qt::Key_Up);
  EXPECT_EQ(Focus().row, top);
}

TEST_F(DatasheetTest, ScrollBarsStepWholeRows) {
  QScrollBar* bar = grid->verticalScrollBar();
  const int h = grid->GetRowHeight(1);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // All rows share one height, so a single step moves the bar by exactly one row and the top row
  // becomes 2.
  EXPECT_EQ(bar->value(), h);
  EXPECT_EQ(grid->layout().GetTopLeftNonFixedCell().row, 2);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_TRUE(grid->layout().IsCellVisible(100, 1));
  const int end = bar->value();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // At the maximum a further step leaves the value where it was.
  EXPECT_EQ(bar->value(), end);
  // Clicks the fixed corner cell before scrolling from code.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  grid->core().EnsureVisible(10, 1);
  EXPECT_TRUE(grid->layout().IsCellVisible(10, 1));
  // The bar's value follows the layout's vertical position after EnsureVisible.
  EXPECT_EQ(bar->value(), grid->layout().vpos());
}

TEST_F(DatasheetTest, TypingADigitAndEnter) {
  Click(2, 1);
  Type("2");
  ASSERT_NE(grid->editor(), nullptr);
  EXPECT_EQ(grid->editor()->text(), "2") << "the digit replaces the text";
  Key(Qt::Key_Return);
  EXPECT_EQ(grid->editor(), nullptr);
  // Enter evaluates the text and stores it into point 1 of column 0, taking one undo snapshot.
  EXPECT_EQ(doc.sets[0][0].values[1], 2.0);
  EXPECT_EQ(grid->CellText(2, 1), L"2");
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.undo_snapshots, 1);
  EXPECT_EQ(Focus(), (CellId{2, 1})) << "Enter leaves the focus where it is";
}

TEST_F(DatasheetTest, AnExpressionAndTabMovesOn) {
  Click(3, 1);
  Type("2*pi");
  Key(Qt::Key_Tab);
  // 2π is 6.28318…, and the stored value is 6.283.
  EXPECT_NEAR(doc.sets[0][0].values[2], 6.283, 1e-12) << "rounded to the column's format";
  EXPECT_EQ(Focus(), (CellId{3, 2}));
  ASSERT_NE(grid->editor(), nullptr) << "the next cell's editor opens";
  EXPECT_EQ(grid->editor()->row(), 3);
  EXPECT_EQ(grid->editor()->col(), 2);
  // The next cell's editor opens with all of its text selected.
  EXPECT_EQ(grid->editor()->selectedText(), grid->editor()->text());
  Key(Qt::Key_Escape);
  EXPECT_EQ(grid->editor(), nullptr);
  // The single snapshot is the one the Tab's store took.
  EXPECT_EQ(doc.undo_snapshots, 1) << "Esc stores nothing";
}

TEST_F(DatasheetTest, CharactersThatShareKeyCodesAreKept) {
  Click(2, 2);
  Type("(");
  ASSERT_NE(grid->editor(), nullptr);
  EXPECT_EQ(grid->editor()->text(), "(");
  Type("1+2)*3");
  Key(Qt::Key_Return);
  // (1+2)*3 = 9 is stored only if every typed character reached the editor as itself.
  EXPECT_EQ(doc.sets[0][1].values[1], 9.0);
}

TEST_F(DatasheetTest, RefusedExpressionIsReportedAndStoresNothing) {
  Click(2, 1);
  Type("2*");
  Key(Qt::Key_Return);
  // "2*" is refused: point 1 keeps its value, no snapshot is taken and the source stays
  // unmodified.
  EXPECT_EQ(doc.sets[0][0].values[1], 1.0);
  EXPECT_EQ(doc.undo_snapshots, 0);
  EXPECT_FALSE(doc.modified);
  ASSERT_FALSE(log.panes.empty());
  EXPECT_FALSE(log.panes[0].empty()) << "the status bar tells why";
  // Typed into whichever widget has focus after the refusal.
  Type("1/0");
  Key(Qt::Key_Return);
  EXPECT_EQ(doc.sets[0][0].values[1], 1.0) << "infinity is not stored";
}

TEST_F(DatasheetTest, FocusLossStoresAndClickOnTheFocusCellEdits) {
  Click(4, 1);
  // The second click on the focus cell opens its editor.
  Click(4, 1);
  ASSERT_NE(grid->editor(), nullptr) << "a click on the focus cell opens the editor";
  EXPECT_EQ(grid->editor()->cursorPosition(), grid->editor()->text().size()) << "caret at the end";
  grid->editor()->setText("42");
  // Focus moves to another cell, and the edit is stored into point 3 of column 0, row 4.
  Click(6, 2);
  Settle();
  EXPECT_EQ(grid->editor(), nullptr);
  EXPECT_EQ(doc.sets[0][0].values[3], 42.0);
  EXPECT_EQ(Focus(), (CellId{6, 2}));
}

TEST_F(DatasheetTest, MaskedPointsCannotBeEditedAndEmptyOnesBecomeValid) {
  Click(4, 2);
  Type("5");
  // The masked point at (4, 2) opens no editor.
  EXPECT_EQ(grid->editor(), nullptr);
  Click(5, 3);
  Type("5");
  Key(Qt::Key_Return);
  // Storing into the empty point at (5, 3) clears its status to 0.
  EXPECT_EQ(doc.sets[0][2].status[4], 0);
  EXPECT_EQ(doc.sets[0][2].values[4], 5.0);
  // With editing off, typing opens no editor.
  grid->SetEditable(false);
  Click(6, 3);
  Type("7");
  EXPECT_EQ(grid->editor(), nullptr) << "the fit grid is read-only";
}

TEST_F(DatasheetTest, DeleteMakesEmptyPoints) {
  Click(2, 1);
  // The range covers points 1 to 3 of columns 0 and 1, the masked point 3 of column 1 among them.
  Click(4, 2, Qt::ShiftModifier);
  Key(Qt::Key_Delete);
  // The low four status bits are set for each point the Delete emptied.
  EXPECT_EQ(doc.sets[0][0].status[1] & 0x0F, 0x0F);
  EXPECT_EQ(doc.sets[0][1].status[2] & 0x0F, 0x0F);
  EXPECT_EQ(doc.sets[0][1].status[3], 0x01) << "the masked point stays as it was";
  EXPECT_EQ(doc.sets[0][1].values[3], 1003.0);
  // The whole range takes a single snapshot.
  EXPECT_EQ(doc.undo_snapshots, 1);
  EXPECT_TRUE(doc.modified);
  EXPECT_TRUE(grid->modified);
  EXPECT_EQ(grid->CellText(2, 1), L"");
}

// A Delete that empties no cell (they are empty or masked already) takes
// no undo snapshot and leaves the document and the grid unmodified.
TEST_F(DatasheetTest, DeleteThatChangesNoCellChangesNothing) {
  struct Case {
    const char* name;
    std::vector<CellId> cells;
  } cases[] = {{"an empty point", {{5, 3}}}, {"a masked point", {{4, 2}}}, {"both", {{4, 2}, {5, 3}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters, flags and selection are reset for each case, and the selection is built
    // through the core directly rather than with clicks.
    doc.undo_snapshots = 0;
    doc.modified = false;
    grid->modified = false;
    grid->core().ResetSelectedRange();
    for (const CellId& cell : c.cells) grid->core().selection().Insert(cell.row, cell.col);
    grid->core().SetFocusCell(c.cells[0].row, c.cells[0].col);
    // Gives the grid focus so that Key sends Delete to it.
    grid->setFocus();
    Key(Qt::Key_Delete);
    EXPECT_EQ(doc.undo_snapshots, 0);
    EXPECT_FALSE(doc.modified);
    EXPECT_FALSE(grid->modified);
    EXPECT_EQ(doc.sets[0][1].status[3], 0x01);
  }
}

// The editor's own context menu keeps the edit open: its Paste goes into
// the text being typed, and the edit ends only afterwards.
TEST_F(DatasheetTest, TheEditorStaysOpenWhileItsContextMenuIsShown) {
  Click(2, 1);
  Type("12");
  ASSERT_NE(grid->editor(), nullptr);
  QApplication::clipboard()->setText(QStringLiteral("*3"));
  // The QPointer becomes null if the editor is deleted, so the check in the timer never touches a
  // destroyed editor.
  QPointer<CInEdit> editor = grid->editor();
  bool open_during_menu = false;
  bool menu_seen = false;
  // The zero-delay timer runs once events are processed while the menu is the active popup. If no
  // menu shows, it returns and menu_seen stays false.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    menu_seen = true;
    open_during_menu = editor != nullptr && !editor->ended() && editor->isVisible();
    EXPECT_EQ(doc.sets[0][0].values[1], 1.0) << "nothing stored while the menu is shown";
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
      if (a->objectName() == QStringLiteral("edit-paste") || a->text().startsWith(QStringLiteral("&Paste"))) paste = a;
    ASSERT_NE(paste, nullptr);
    // The menu is closed before Paste is triggered.
    menu->close();
    paste->trigger();
  });
  const QPoint inside = editor->rect().center();
  // The event is sent straight to the editor at its centre, with both its local and global
  // positions.
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, editor->mapToGlobal(inside));
  QApplication::sendEvent(editor, &event);
  Settle();
  EXPECT_TRUE(menu_seen);
  EXPECT_TRUE(open_during_menu);
  ASSERT_NE(grid->editor(), nullptr) << "the edit goes on after the menu";
  // "12" with "*3" pasted after it becomes "12*3", which the Enter at 694 stores as 36.
  EXPECT_EQ(grid->editor()->text(), QStringLiteral("12*3"));
  // Enter in the editor (the offscreen platform leaves the activation with
  // the closed menu, so the key goes to the editor itself).
  QTest::keyClick(grid->editor(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(grid->editor(), nullptr);
  EXPECT_EQ(doc.sets[0][0].values[1], 36.0);
  EXPECT_EQ(doc.undo_snapshots, 1);
}

TEST_F(DatasheetTest, ArrowsInAnEditorOpenedByTheMouseMoveTheCaret) {
  Click(2, 1);
  // F2 opens the editor without typing.
  Key(Qt::Key_F2);
  ASSERT_NE(grid->editor(), nullptr);
  Key(Qt::Key_Left);
  ASSERT_NE(grid->editor(), nullptr) << "the arrow moves the caret";
  Key(Qt::Key_Down);
  ASSERT_NE(grid->editor(), nullptr);
  // The Left and Down arrows move the caret, and the focus cell stays where it was.
  EXPECT_EQ(Focus(), (CellId{2, 1}));
  grid->EndEditing();
  Settle();
  grid->setFocus();
  // Typing into the refocused grid opens an editor; its Down stores 7 and then moves on.
  Type("7");
  Key(Qt::Key_Down);
  EXPECT_EQ(doc.sets[0][0].values[1], 7.0);
  EXPECT_EQ(Focus(), (CellId{3, 1}));
  ASSERT_NE(grid->editor(), nullptr) << "an editor opened by typing moves on";
  EXPECT_EQ(grid->editor()->row(), 3);
}

TEST_F(DatasheetTest, DividerDragAndDoubleClick) {
  // The divider right of column 1 in the heading row.
  const int x = 50 + 110 - 1;
  const QPoint divider(x, 5);
  QTest::mouseMove(grid->viewport(), divider);
  QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
  QTest::mouseMove(grid->viewport(), QPoint(x + 40, 5));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 40, 5));
  // The release at 199 gives 199 - 50 = 149.
  EXPECT_EQ(grid->GetColumnWidth(1), x + 40 - 50) << "the point's distance from the column's left edge";
  // The new divider sits at 50 + 149 - 1 = 198.
  const QPoint moved(50 + grid->GetColumnWidth(1) - 1, 5);
  QTest::mouseMove(grid->viewport(), moved);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, moved);
  EXPECT_LT(grid->GetColumnWidth(1), 149) << "a double click sizes the column to its cells";
  EXPECT_GT(grid->GetColumnWidth(1), 20);
}

TEST_F(DatasheetTest, PrintsToPdfOnlyAfterTheSetUpCompleted) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(300);
  const QString cancelled = dir.filePath("cancelled.pdf");
  printer.setOutputFileName(cancelled);
  // This prompter choice cancels the print set-up.
  prompter.ChoosePrint(0, 0, false);
  EXPECT_FALSE(grid->Print(&printer, L"Admittance 1"));
  EXPECT_FALSE(QFile::exists(cancelled)) << "nothing is printed without the set-up";
  const QString path = dir.filePath("datasheet.pdf");
  printer.setOutputFileName(path);
  prompter.ChoosePrint();
  ASSERT_TRUE(grid->Print(&printer, L"Admittance 1"));
  ASSERT_EQ(prompter.prints.size(), 1u);
  const int pages = grid->print_pages().page_count;
  // The dialog's highest page equals the grid's page count.
  EXPECT_EQ(prompter.prints[0].max_page, pages);
  EXPECT_GE(pages, 2) << "100 rows need more than one page";
  EXPECT_EQ(PdfPages(path), pages);
  QFile::copy(path, OutputDir() + "/datasheet.pdf");
  // A range prints only those pages.
  const QString two = dir.filePath("two.pdf");
  printer.setOutputFileName(two);
  // PrintJob(2, 2) prints page 2 alone.
  ASSERT_TRUE(grid->PrintJob(&printer, 2, 2));
  EXPECT_EQ(PdfPages(two), 1);
}

// A print that cannot be made says so in the log, with a box: the system's
// reason and the whole path of the file, or that there is no print system.
TEST_F(DatasheetTest, APrintThatCannotBeMadeSaysWhy) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Each byte of strerror's message is widened into a wide character.
  auto reason = [](int error) {
    const char* r = std::strerror(error);
    return std::wstring(r, r + std::strlen(r));
  };
  const std::wstring folder = dir.path().toStdWString();
  const std::wstring too_long = folder + L"/" + std::wstring(300, L'd') + L".pdf";
  struct Case {
    std::wstring file;
    std::wstring says;
  };
  // A missing folder, the folder itself, a 300-character name, and an empty file name, which is
  // expected to report that no print system is available.
  const Case cases[] = {
      {L"/nonexistent-folder/sheet.pdf", reason(ENOENT) + L": /nonexistent-folder/sheet.pdf"},
      {folder, reason(EISDIR) + L": " + folder},
      {too_long, reason(ENAMETOOLONG) + L": " + too_long},
      {L"", L"No print system is available."},
  };
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(300);
  for (const Case& c : cases) {
    // A narrow copy of the path for failure messages.
    const std::string where(c.file.begin(), c.file.end());
    printer.setOutputFileName(QString::fromStdWString(c.file));
    log.entries.clear();
    prompter.ChoosePrint();
    EXPECT_FALSE(grid->Print(&printer, L"Admittance 1")) << where;
    ASSERT_EQ(log.entries.size(), 1u) << where;
    // Each failure writes exactly one entry: the prefix, the reason and the path, and "\r\n".
    EXPECT_EQ(log.entries[0].text, L"Cannot print datasheet: " + c.says + L"\r\n") << where;
    EXPECT_EQ(log.entries[0].box, 1) << where;
    EXPECT_EQ(log.entries[0].icon, static_cast<int>(velamor::LogIcon::Error)) << where;
  }
  // A cancelled print dialog and a print that is made say nothing.
  log.entries.clear();
  printer.setOutputFileName(dir.filePath("made.pdf"));
  prompter.ChoosePrint(0, 0, false);
  // A cancelled set-up returns false but writes nothing to the log.
  EXPECT_FALSE(grid->Print(&printer, L"Admittance 1"));
  prompter.ChoosePrint();
  EXPECT_TRUE(grid->Print(&printer, L"Admittance 1"));
  EXPECT_TRUE(log.entries.empty());
}

using velamor::testing::kPapers;
using velamor::testing::Paper;

std::vector<velamor::testing::PdfWord> LeftToRight(std::vector<velamor::testing::PdfWord> words) {
  // Sorts the words by their left edge; the vector is taken by value, so the caller's copy keeps
  // its order.
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
  return words;
}

// Prints every page of the grid to a PDF on the paper and reads it back.
std::vector<velamor::testing::PdfPage> PrintedPages(CDatasheet* grid, const Paper& paper, const QString& name) {
  QPrinter printer(QPrinter::HighResolution);
  const QString pdf = velamor::testing::OutputFile(name, ".pdf");
  // UsePaper sets the printer's paper and the output file; the pages are read back as words after
  // printing.
  velamor::testing::UsePaper(&printer, paper, pdf);
  EXPECT_TRUE(grid->PrintJob(&printer)) << name.toStdString();
  velamor::testing::KeepPdfPictures(pdf, name);
  return velamor::testing::PdfPageWords(pdf);
}

// On every page and paper the header's title and date, and the footer's
// page number and credit line, stay on the paper and clear of each other:
// the date and the page number whole, the title and the credit line
// shortened with "..." where their room is too small.
TEST_F(DatasheetTest, PrintedHeaderAndFooterStayOnThePaperAndApart) {
  const QString credit = QString::fromWCharArray(kPrintCredit);
  const QString titles[] = {"run1 : Datasheet",
                            "Sample B7 annealed at 300 K, forward bias 0.5 V, guard ring on, second cool-down after the "
                            "long relaxation, repeated : Datasheet"};
  // The date reads as three words: the date, "-" and the time.
  static const QRegularExpression date_re(R"(^\d\d\d\d/\d\d/\d\d - \d\d:\d\d:\d\d$)");
  static const QRegularExpression page_re(R"(^Page \d+ of \d+$)");
  for (const Paper& paper : kPapers) {
    for (int t = 0; t < 2; ++t) {
      grid->setWindowTitle(titles[t]);
      const QString name = QString("datasheet_bands_%1_%2").arg(paper.name).arg(t == 0 ? "short" : "long");
      const auto pages = PrintedPages(grid.get(), paper, name);
      ASSERT_EQ(static_cast<int>(pages.size()), grid->print_pages().page_count)
          << name.toStdString() << ": pdftotext (poppler-utils) reads every page";
      for (size_t k = 0; k < pages.size(); ++k) {
        const std::string where = name.toStdString() + " page " + std::to_string(k + 1);
        const auto header = LeftToRight(velamor::testing::FirstLine(pages[k]));
        const auto footer = LeftToRight(velamor::testing::LastLine(pages[k]));
        ASSERT_GE(header.size(), 4u) << where;
        ASSERT_GE(footer.size(), 4u) << where;
        // In the header, the last three words are the date and everything before them is the
        // title; n - 4 is the title's last word.
        const size_t n = header.size();
        EXPECT_TRUE(date_re.match(velamor::testing::Joined(header, n - 3)).hasMatch())
            << where << ": the date whole: " << velamor::testing::Joined(header, n - 3).toStdString();
        const QString title = velamor::testing::Joined(header, 0, n - 3);
        EXPECT_TRUE(velamor::testing::WholeOrShortened(title, titles[t])) << where << ": " << title.toStdString();
        if (t == 0) {
          EXPECT_EQ(title, titles[t]) << where << ": a short title is never shortened";
        }
        EXPECT_LT(header[n - 4].right, header[n - 3].left) << where << ": the title ends before the date";
        // The footer's first four words are "Page k of n", and whatever follows is the credit
        // line.
        const QString number = velamor::testing::Joined(footer, 0, 4);
        EXPECT_TRUE(page_re.match(number).hasMatch()) << where << ": " << number.toStdString();
        EXPECT_EQ(number, QString("Page %1 of %2").arg(k + 1).arg(pages.size())) << where;
        const QString shown_credit = velamor::testing::Joined(footer, 4);
        EXPECT_TRUE(velamor::testing::WholeOrShortened(shown_credit, credit)) << where << ": " << shown_credit.toStdString();
        // A credit line shortened to nothing leaves only the four page words.
        if (footer.size() > 4) {
          EXPECT_LT(footer[3].right, footer[4].left) << where << ": the page number ends before the credit line";
        }
        // Every header and footer word lies between 0 and the page width.
        for (const auto* line : {&header, &footer})
          for (const velamor::testing::PdfWord& w : *line) {
            EXPECT_GE(w.left, 0.0) << where << ": " << w.text.toStdString();
            EXPECT_LE(w.right, pages[k].width) << where << ": " << w.text.toStdString();
          }
      }
    }
  }
}

// A column wider than the printable width is left out: its page prints
// the other columns (the row headings), no page shows any of its cells or
// grid lines, nothing is drawn in the paper's right margin, and every
// printed word lies on the paper; the columns beside it print.
TEST_F(DatasheetTest, AColumnWiderThanThePageIsLeftOut) {
  // 4000 pixels is wider than the printable width on each paper in kPapers.
  grid->SetColumnWidth(2, 4000);  // "CP (F)", values 1000 .. 1099
  for (const Paper& paper : kPapers) {
    const QString name = QString("datasheet_wide_column_%1").arg(paper.name);
    const auto pages = PrintedPages(grid.get(), paper, name);
    ASSERT_EQ(static_cast<int>(pages.size()), grid->print_pages().page_count) << name.toStdString();
    // The strip along the paper's right edge, 3 % of its width, is blank
    // on every page: the header and footer rules end at the right margin.
    const std::vector<QImage> pictures = velamor::testing::PdfPagePictures(velamor::testing::OutputFile(name, ".pdf"));
    ASSERT_EQ(pictures.size(), pages.size()) << name.toStdString();
    for (size_t k = 0; k < pictures.size(); ++k) {
      const QImage& page = pictures[k];
      int marked = 0;
      for (int y = 0; y < page.height(); ++y)
        for (int x = page.width() - page.width() * 3 / 100; x < page.width(); ++x)
          if (qGray(page.pixel(x, y)) < 200) ++marked;
      EXPECT_EQ(marked, 0) << name.toStdString() << " page " << k + 1 << ": nothing drawn past the right margin";
    }
    int f_headings = 0, gw_headings = 0, row_numbers = 0;
    for (size_t k = 0; k < pages.size(); ++k) {
      const std::string where = name.toStdString() + " page " + std::to_string(k + 1);
      for (const velamor::testing::PdfWord& w : pages[k].words) {
        EXPECT_GE(w.left, 0.0) << where << ": " << w.text.toStdString();
        EXPECT_LE(w.right, pages[k].width) << where << ": " << w.text.toStdString();
        // The heading "CP (F)" prints as the words "CP" and "(F)".
        EXPECT_NE(w.text, "CP") << where << ": the wide column's heading";
        bool number = false;
        const double v = w.text.toDouble(&number);
        EXPECT_FALSE(number && v >= 1000 && v < 1100) << where << ": a value of the wide column: " << w.text.toStdString();
        if (w.text == "F") ++f_headings;
        if (w.text == "G/w") ++gw_headings;
        // Counts whole numbers from 1 to 100 printed on any page.
        if (number && v >= 1 && v <= 100 && v == std::floor(v)) ++row_numbers;
      }
    }
    EXPECT_GT(f_headings, 0) << name.toStdString() << ": the column before it prints";
    EXPECT_GT(gw_headings, 0) << name.toStdString() << ": the column after it prints";
    EXPECT_GT(row_numbers, 0) << name.toStdString();
  }
}

TEST_F(DatasheetTest, PrintedTitleIsTheNearestWindowTitle) {
  QWidget frame;
  frame.setWindowTitle("run1 : Datasheet");
  // PrintTitle takes the title of the nearest ancestor window.
  grid->setParent(&frame);
  EXPECT_EQ(grid->PrintTitle(), L"run1 : Datasheet");
  // The grid is detached before the local frame is destroyed, since a QWidget deletes its children
  // and the grid belongs to the unique_ptr.
  grid->setParent(nullptr);
}
