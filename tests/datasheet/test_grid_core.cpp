// The grid's selection, focus, keyboard rules and mouse state machine,
// driven without a window through a host that records what it is asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasheet/grid_core.h"

using namespace velamor::datasheet;

namespace {

// Records what GridCore asks of its host instead of acting on it, so each test can check which
// callbacks ran and with which arguments.
struct RecordingHost : GridHost {
  // Notification codes in call order; MovesSelectAndShiftExtends relies on this order to find the
  // last two codes.
  std::vector<int> notifications;
  std::vector<int> menus;
  struct Edit {
    int row, col;
    unsigned key;
    wchar_t ch;
  };
  std::vector<Edit> edits;
  // Plain int counters so that KeysHandedOn can reach each one through a pointer to member and
  // check that it rose by exactly one.
  int cleared = 0, copies = 0, pastes = 0, cuts = 0, select_alls = 0, autosized_columns = 0;
  std::vector<int> autosize_col, autosize_row, properties;
  // Set to false to make IsCellEditable refuse every cell, which stops the edit a second click on
  // the focus cell would start.
  bool editable = true;

  // Only the notification code is kept, and the call returns 0 every time.
  int SendNotify(int, int, int code) override {
    notifications.push_back(code);
    return 0;
  }
  void ShowContextMenu(int menu, GridPoint) override { menus.push_back(menu); }
  void BeginEdit(int row, int col, GridPoint, unsigned key, wchar_t ch) override {
    edits.push_back({row, col, key, ch});
  }
  // Row 0 and column 0 are the headings, so they are never editable whatever the flag says.
  bool IsCellEditable(int row, int col) override { return editable && row > 0 && col > 0; }
  void ClearSelectedCells() override { ++cleared; }
  void Copy() override { ++copies; }
  void Paste() override { ++pastes; }
  void Cut() override { ++cuts; }
  void SelectAll() override { ++select_alls; }
  void AutoSizeColumns() override { ++autosized_columns; }
  void AutoSizeColumn(int col) override { autosize_col.push_back(col); }
  void AutoSizeRow(int row) override { autosize_row.push_back(row); }
  void ColumnProperties(int col) override { properties.push_back(col); }
};

// A grid of `rows` rows (20 pixels, one fixed) by 4 columns (40, then 100
// each) in 300 x 200.
struct Grid {
  // The host is declared before the core, so it is built first and the &host pointer handed to the
  // core refers to a live object.
  RecordingHost host;
  GridCore core{&host};
  // The default of 101 rows is one fixed heading row plus data rows 1 to 100; the data columns are
  // 1 to 3.
  explicit Grid(int rows = 101) {
    core.SetRowCount(rows, 20);
    core.SetColumnCount(4, 100);
    core.SetFixedRowCount(1, 20);
    core.SetFixedColumnCount(1, 100);
    // This comes after SetFixedColumnCount, which set column 0 to 100, and narrows it to 40; in
    // the other order the fixed column would stay 100 wide.
    core.layout().SetColumnWidth(0, 40);
    // The 15-pixel bars leave a client area of 285 x 185, which the page and scroll figures in the
    // key and wheel tests depend on.
    core.layout().SetArea(300, 200, 15, 15);
  }
  // The centre of a cell on screen.
  GridPoint At(int row, int col) {
    // For cell (2,1) the rectangle is {40,40,139,59}, so the centre is (89,49).
    CellRect r;
    EXPECT_TRUE(core.layout().GetCellRect(row, col, &r)) << row << "," << col;
    return GridPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Button down and up at the same point with no move in between, so the core never sees a drag.
  void Click(int row, int col, GridModifiers mods = {}) {
    const GridPoint p = At(row, col);
    core.OnLButtonDown(p, mods);
    core.OnLButtonUp(p);
  }
};

}  // namespace

TEST(GridSelection, ClicksShiftClicksAndCtrlClicks) {
  Grid g(6);
  g.Click(2, 1);
  EXPECT_EQ(g.core.focus(), (CellId{2, 1}));
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{2, 1, 2, 1}));
  // Shift extends from the anchor (2,1) to (4,3): rows 2 to 4 by columns 1 to 3, which is the 9
  // cells checked next.
  g.Click(4, 3, {.shift = true});
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{2, 1, 4, 3}));
  EXPECT_EQ(g.core.selection().size(), 9u);
  EXPECT_EQ(g.core.focus(), (CellId{4, 3}));
  // Ctrl on a selected cell only moves the focus.
  g.Click(3, 2, {.ctrl = true});
  EXPECT_EQ(g.core.focus(), (CellId{3, 2}));
  EXPECT_EQ(g.core.selection().size(), 9u);
  // A plain click selects just the clicked cell.
  g.Click(5, 2);
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{5, 2, 5, 2}));
  // A click outside the cells resets everything.
  g.core.OnLButtonDown(GridPoint{100, 150}, {});
  g.core.OnLButtonUp(GridPoint{100, 150});
  EXPECT_TRUE(g.core.selection().empty());
  EXPECT_EQ(g.core.focus(), (CellId{-1, -1}));
}

TEST(GridSelection, Headings) {
  Grid g;
  // The fixed row is left out, so a column heading selects rows 1 to 100 of that column.
  g.Click(0, 2);  // column heading
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{1, 2, 100, 2}));
  EXPECT_EQ(g.core.focus(), (CellId{-1, -1})) << "a heading click removes the focus";
  // A row heading selects data columns 1 to 3 of its row, not column 0.
  g.Click(3, 0);  // row heading
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{3, 1, 3, 3}));
  g.Click(0, 0);  // corner
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{1, 1, 100, 3}));
  // ResetSelectedRange clears what the corner click selected, so the check below cannot pass on an
  // old selection.
  g.core.selection_enabled = false;
  g.core.ResetSelectedRange();
  g.Click(0, 2);
  EXPECT_FALSE(g.core.IsCellSelected(1, 2)) << "nothing is selected while selection is disabled";
}

// The expected range depends on the row count: with 300 rows only column 3, where the drag ended,
// is selected; with 200 rows the whole span from column 1 to column 3 is.
TEST(GridSelection, DraggingAcrossColumnHeadings) {
  struct Case {
    int rows;
    CellRange expected;
  } cases[] = {{300, {1, 3, 299, 3}}, {200, {1, 1, 199, 3}}};
  for (const Case& c : cases) {
    Grid g(c.rows);
    g.core.OnLButtonDown(g.At(0, 1), {});
    g.core.OnMouseMove(g.At(0, 2), true);
    g.core.OnMouseMove(g.At(0, 3), true);
    g.core.OnLButtonUp(g.At(0, 3));
    EXPECT_EQ(g.core.GetSelectedCellRange(), c.expected) << c.rows << " rows";
  }
}

TEST(GridSelection, IsColumnSelectedLooksAtTheFirst127Rows) {
  Grid g(201);
  // The grid has 200 data rows, and only rows 1 to 127 of column 2 are selected, yet the column
  // counts as selected.
  g.core.SetSelectedRange(1, 2, 127, 2);
  EXPECT_TRUE(g.core.IsColumnSelected(2));
  EXPECT_FALSE(g.core.IsColumnSelected(1));
  EXPECT_FALSE(g.core.IsColumnSelected(9));
  // A right click on a heading keeps the selection of a selected column.
  g.core.OnRButtonUp(g.At(0, 2));
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{1, 2, 127, 2}));
  EXPECT_EQ(g.host.menus.back(), MENU_COLUMN_HEADING);
  g.core.SetSelectedRange(1, 2, 127, 2);
  // Removing one cell within the first 127 rows means the column no longer counts as selected, so
  // the right click selects all 200 rows and puts the focus on its first data cell.
  g.core.selection().Erase(50, 2);
  g.core.OnRButtonUp(g.At(0, 2));
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{1, 2, 200, 2})) << "the whole column is selected";
  EXPECT_EQ(g.core.focus(), (CellId{1, 2}));
  // With only the fixed heading row there are no data rows, and IsColumnSelected still reports
  // true.
  Grid headings_only(1);
  EXPECT_TRUE(headings_only.core.IsColumnSelected(1));
}

TEST(GridSelection, RightClickMenus) {
  struct Case {
    int row, col;
    bool editable;
    int menu;
  } cases[] = {
      {0, 1, true, MENU_COLUMN_HEADING}, {0, 1, false, MENU_COLUMN_HEADING_READONLY},
      {4, 0, true, MENU_ROW_HEADING},    {4, 0, false, MENU_ROW_HEADING_READONLY},
      {4, 2, true, MENU_CELL},           {4, 2, false, MENU_CELL_READONLY},
  };
  // A fresh grid for each case keeps exactly one menu in the host's list; core.editable, not the
  // host's flag, chooses between each menu and its read-only form.
  for (const Case& c : cases) {
    Grid g;
    g.core.editable = c.editable;
    g.core.OnRButtonUp(g.At(c.row, c.col));
    ASSERT_EQ(g.host.menus.size(), 1u);
    EXPECT_EQ(g.host.menus[0], c.menu) << c.row << "," << c.col;
  }
  Grid g(6);
  g.Click(3, 3);
  // At y 150 in a 6-row grid the point is below every cell: the outside menu is shown and the
  // selection from the click is dropped.
  g.core.OnRButtonUp(GridPoint{100, 150});
  EXPECT_EQ(g.host.menus.back(), MENU_OUTSIDE);
  EXPECT_TRUE(g.core.selection().empty());
}

TEST(GridSelection, CountChangesPruneTheSelectionAndTheFocus) {
  Grid g;
  g.core.SetSelectedRange(1, 1, 100, 3);
  g.core.SetFocusCell(90, 2);
  // 51 rows leave data rows 1 to 50: the selection is cut to row 50, and the focus at row 90 no
  // longer exists, so it becomes {-1,-1}.
  g.core.SetRowCount(51, 20);
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{1, 1, 50, 3}));
  EXPECT_EQ(g.core.focus(), (CellId{-1, -1}));
  // 3 columns leave data columns 1 and 2, so the selection's right edge moves from 3 to 2.
  g.core.SetColumnCount(3, 100);
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{1, 1, 50, 2}));
  // One row is only the fixed heading row, so no selectable cell remains.
  g.core.SetRowCount(1, 20);
  EXPECT_TRUE(g.core.selection().empty());
}

TEST(GridKeys, NextCellTable) {
  struct Case {
    const char* name;
    CellId from;
    unsigned key;
    GridModifiers mods;
    CellId to;
  } cases[] = {
      {"down", {2, 1}, VK_DOWN, {}, {3, 1}},
      {"down on the last row", {100, 1}, VK_DOWN, {}, {100, 1}},
      {"up on the first row", {1, 1}, VK_UP, {}, {1, 1}},
      {"right", {2, 1}, VK_RIGHT, {}, {2, 2}},
      {"right on the last column", {2, 3}, VK_RIGHT, {}, {2, 3}},
      {"left on the first column", {2, 1}, VK_LEFT, {}, {2, 1}},
      {"tab", {2, 1}, VK_TAB, {}, {2, 2}},
      {"tab wraps", {2, 3}, VK_TAB, {}, {3, 1}},
      {"tab on the last cell", {100, 3}, VK_TAB, {}, {100, 3}},
      {"shift tab wraps back", {3, 1}, VK_TAB, {.shift = true}, {2, 3}},
      {"shift tab on the first cell", {1, 1}, VK_TAB, {.shift = true}, {1, 1}},
      {"end", {5, 1}, VK_END, {}, {5, 3}},
      {"home", {5, 3}, VK_HOME, {}, {5, 1}},
      {"ctrl end", {5, 1}, VK_END, {.ctrl = true}, {100, 3}},
      {"ctrl home", {50, 3}, VK_HOME, {.ctrl = true}, {1, 1}},
      {"page up at the top", {5, 2}, VK_PRIOR, {}, {1, 2}},
  };
  // Each case starts in a fresh grid that is scrolled to its start cell; the last check requires
  // the move to have scrolled the target cell into view.
  for (const Case& c : cases) {
    Grid g;
    g.core.EnsureVisible(c.from.row, c.from.col);
    g.core.SetFocusCell(c.from.row, c.from.col);
    EXPECT_TRUE(g.core.OnKeyDown(c.key, c.mods)) << c.name;
    EXPECT_EQ(g.core.focus(), c.to) << c.name;
    EXPECT_TRUE(g.core.layout().IsCellVisible(c.to.row, c.to.col)) << c.name;
  }
}

TEST(GridKeys, PagesMoveTheFocusByTheRowsScrolled) {
  Grid g;
  g.core.SetFocusCell(3, 1);
  // Page down from the top scrolls by the eight whole rows shown (160 pixels), so row 9 becomes
  // the top row and the focus moves from row 3 to row 11.
  g.core.OnKeyDown(VK_NEXT, {});
  const int top = g.core.layout().GetTopLeftNonFixedCell().row;
  EXPECT_EQ(top, 9);
  EXPECT_EQ(g.core.focus(), (CellId{3 + 8, 1}));
  // Already scrolled to the end: the focus goes to the last row.
  g.core.layout().SetScrollPos(true, g.core.layout().vmax_pos());
  g.core.SetFocusCell(95, 1);
  g.core.OnKeyDown(VK_NEXT, {});
  EXPECT_EQ(g.core.focus(), (CellId{100, 1}));
}

TEST(GridKeys, MovesSelectAndShiftExtends) {
  Grid g;
  g.Click(2, 1);
  // A plain arrow moves the selection to the single new cell; Shift then extends it from (3,1) to
  // (3,2).
  g.core.OnKeyDown(VK_DOWN, {});
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{3, 1, 3, 1}));
  g.core.OnKeyDown(VK_RIGHT, {.shift = true});
  EXPECT_EQ(g.core.GetSelectedCellRange(), (CellRange{3, 1, 3, 2}));
  const auto& n = g.host.notifications;
  ASSERT_GE(n.size(), 2u);
  // ITEMCHANGING must come before ITEMCHANGED for the last change.
  EXPECT_EQ(n[n.size() - 2], LVN_ITEMCHANGING);
  EXPECT_EQ(n.back(), LVN_ITEMCHANGED);
}

TEST(GridKeys, KeysHandedOn) {
  Grid g;
  g.core.SetFocusCell(2, 2);
  struct Case {
    unsigned key;
    GridModifiers mods;
    int RecordingHost::*counter;
  } cases[] = {
      {VK_KEY_C, {.ctrl = true}, &RecordingHost::copies},   {VK_INSERT, {.ctrl = true}, &RecordingHost::copies},
      {VK_KEY_V, {.ctrl = true}, &RecordingHost::pastes},   {VK_INSERT, {.shift = true}, &RecordingHost::pastes},
      {VK_KEY_X, {.ctrl = true}, &RecordingHost::cuts},     {VK_KEY_A, {.ctrl = true}, &RecordingHost::select_alls},
      {VK_DELETE, {}, &RecordingHost::cleared},             {VK_ADD, {.ctrl = true}, &RecordingHost::autosized_columns},
  };
  // All cases share one grid, so the count taken before each key shows that this key alone raised
  // its counter.
  for (const Case& c : cases) {
    const int before = g.host.*c.counter;
    g.core.OnKeyDown(c.key, c.mods);
    EXPECT_EQ(g.host.*c.counter, before + 1) << "key " << c.key;
  }
  // None of the handed-on keys moves the focus from where the test put it.
  EXPECT_EQ(g.core.focus(), (CellId{2, 2}));
  g.core.OnKeyDown(VK_F2, {});
  ASSERT_EQ(g.host.edits.size(), 1u);
  // F2 opens the editor with VK_LBUTTON as its key, the same key a second click on the focus cell
  // passes.
  EXPECT_EQ(g.host.edits[0].key, static_cast<unsigned>(VK_LBUTTON));
  // Without a focus cell the keys do nothing.
  g.core.SetFocusCell(-1, -1);
  // With no focus cell even an arrow key is not handled, and OnKeyDown returns false.
  EXPECT_FALSE(g.core.OnKeyDown(VK_DOWN, {}));
}

TEST(GridKeys, CharactersOpenTheEditor) {
  struct Case {
    wchar_t ch;
    GridModifiers mods;
    bool opens;
  } cases[] = {
      {L'2', {}, true},  {L'(', {}, true},    {L'!', {}, true},        {L'\'', {}, true},
      {27, {}, false},   {L'\t', {}, false},  {L'2', {.ctrl = true}, false},
  };
  for (const Case& c : cases) {
    Grid g;
    g.core.SetFocusCell(2, 2);
    // The return value alone tells which cases open the editor; 27, tab and any character typed
    // with Ctrl do not.
    EXPECT_EQ(g.core.OnChar(c.ch, c.mods), c.opens) << static_cast<int>(c.ch);
    if (c.opens) {
      ASSERT_EQ(g.host.edits.size(), 1u);
      EXPECT_EQ(g.host.edits[0].ch, c.ch) << "the character itself is kept";
      // A typed character reaches the editor with VK_NONE as its key, unlike F2 or a click, which
      // pass VK_LBUTTON.
      EXPECT_EQ(g.host.edits[0].key, static_cast<unsigned>(VK_NONE));
    }
  }
}

TEST(GridMouse, ClickOnTheFocusCellEditsOnButtonUp) {
  Grid g;
  // The first click only sets the focus; editing needs a second button down on the focus cell, and
  // it starts on button up, not on button down.
  g.Click(2, 2);
  EXPECT_TRUE(g.host.edits.empty());
  const GridPoint p = g.At(2, 2);
  g.core.OnLButtonDown(p, {});
  EXPECT_EQ(g.core.mouse_mode(), MOUSE_PREPARE_EDIT);
  EXPECT_TRUE(g.host.edits.empty());
  g.core.OnLButtonUp(p);
  ASSERT_EQ(g.host.edits.size(), 1u);
  EXPECT_EQ(g.host.edits[0].key, static_cast<unsigned>(VK_LBUTTON));
  // With Ctrl it does not.
  g.core.OnLButtonDown(p, {.ctrl = true});
  g.core.OnLButtonUp(p);
  EXPECT_EQ(g.host.edits.size(), 1u);
  // Nor in a grid whose cells cannot be edited.
  g.host.editable = false;
  g.core.OnLButtonDown(p, {});
  g.core.OnLButtonUp(p);
  EXPECT_EQ(g.host.edits.size(), 1u);
}

TEST(GridMouse, DraggingDividersSizes) {
  Grid g;
  // Column 1's right divider at x 139 in the heading row.
  g.core.OnMouseMove(GridPoint{139, 5}, false);
  EXPECT_EQ(g.core.mouse_mode(), MOUSE_OVER_COL_DIVIDE);
  g.core.OnLButtonDown(GridPoint{139, 5}, {});
  EXPECT_EQ(g.core.mouse_mode(), MOUSE_SIZING_COL);
  g.core.OnMouseMove(GridPoint{200, 5}, true);
  // The new width is the release x minus the column's left edge: 200 - 40 = 160.
  g.core.OnLButtonUp(GridPoint{200, 5});
  EXPECT_EQ(g.core.layout().GetColumnWidth(1), 160);
  EXPECT_EQ(g.core.mouse_mode(), MOUSE_NOTHING);
  // Dragged left of the column's left edge: the minimum width.
  g.core.OnMouseMove(GridPoint{199, 5}, false);
  g.core.OnLButtonDown(GridPoint{199, 5}, {});
  // Releasing at x 41 would leave a width of 1, which is raised to the 20-pixel minimum.
  g.core.OnLButtonUp(GridPoint{41, 5});
  EXPECT_EQ(g.core.layout().GetColumnWidth(1), 20);
  // Row 2's bottom divider at y 59 in the row numbers.
  g.core.OnMouseMove(GridPoint{10, 59}, false);
  EXPECT_EQ(g.core.mouse_mode(), MOUSE_OVER_ROW_DIVIDE);
  g.core.OnLButtonDown(GridPoint{10, 59}, {});
  // Released at y 80, the height becomes 80 - 40 = 40.
  g.core.OnLButtonUp(GridPoint{10, 80});
  EXPECT_EQ(g.core.layout().GetRowHeight(2), 40);
}

TEST(GridMouse, DoubleClicks) {
  Grid g;
  // Just below the divider between rows 2 and 3: the upper row is sized.
  const GridPoint below{10, 61};
  g.core.OnMouseMove(below, false);
  g.core.OnLButtonDown(below, {});
  g.core.OnLButtonUp(below);
  // The calls follow the order a window delivers them: down, up, then the double click.
  g.core.OnLButtonDblClk(below);
  ASSERT_EQ(g.host.autosize_row.size(), 1u);
  EXPECT_EQ(g.host.autosize_row[0], 2);
  // On a column's divider.
  const GridPoint divider{138, 5};
  g.core.OnMouseMove(divider, false);
  g.core.OnLButtonDown(divider, {});
  g.core.OnLButtonUp(divider);
  // The host only records the autosize request, so no column width changes here.
  g.core.OnLButtonDblClk(divider);
  ASSERT_EQ(g.host.autosize_col.size(), 1u);
  EXPECT_EQ(g.host.autosize_col[0], 1);
  // On a data cell: edit; on a heading: the column's properties.
  Grid h;
  const GridPoint cell = h.At(3, 2);
  h.core.OnLButtonDown(cell, {});
  h.core.OnLButtonUp(cell);
  // A double click on a data cell opens the editor on that cell's row.
  h.core.OnLButtonDblClk(cell);
  ASSERT_FALSE(h.host.edits.empty());
  EXPECT_EQ(h.host.edits.back().row, 3);
  const GridPoint heading = h.At(0, 2);
  h.core.OnLButtonDown(heading, {});
  h.core.OnLButtonUp(heading);
  // A double click on a column heading asks the host for that column's properties.
  h.core.OnLButtonDblClk(heading);
  ASSERT_EQ(h.host.properties.size(), 1u);
  EXPECT_EQ(h.host.properties[0], 2);
}

TEST(GridMouse, Wheel) {
  Grid g;
  // A notch of -120 scrolls down three lines of 20 pixels: 60.
  g.core.OnMouseWheel(-120);
  EXPECT_EQ(g.core.layout().vpos(), 60) << "three lines a notch";
  g.core.OnMouseWheel(40);
  // Two deltas of 40 add up to 80, short of a notch, so nothing scrolls yet.
  g.core.OnMouseWheel(40);
  EXPECT_EQ(g.core.layout().vpos(), 60) << "small deltas add up";
  // The third makes 120, a full notch upward, and scrolls back from 60 to 0.
  g.core.OnMouseWheel(40);
  EXPECT_EQ(g.core.layout().vpos(), 0);
  // A negative line count turns each notch into a page: 160, the eight whole rows of 20 in the
  // 165-pixel page.
  g.core.wheel_lines = -1;
  g.core.OnMouseWheel(-120);
  EXPECT_EQ(g.core.layout().vpos(), 160) << "one page a notch";
}
