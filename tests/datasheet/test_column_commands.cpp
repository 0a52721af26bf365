// The column commands on a new document's data sets: update rules, masks,
// sorting and the row commands with their 512-point limit and undo.
#include <gtest/gtest.h>

#include <cmath>

#include "column_fixture.h"
#include "datasheet/column_commands.h"

using namespace velamor::datasheet;
using column_test::ColumnDoc;
using column_test::SizeGrid;

namespace {

// Builds a fresh column document, a grid sized to one of its data sets and the ColumnCommands
// bound to both, then checks which commands each selection enables and what masks, sorting and the
// row commands do to the model. Each Fixture is built per case, so the doc's snapshot,
// views-updated and modified counters start at zero. Grid row 0 and column 0 are headings, so grid
// row r, column c is point r-1 of column c-1. A command that changes data is expected to take one
// snapshot, which one Undo reverts.
struct Fixture {
  // doc, host and grid are declared before kind and commands, so they are constructed first and
  // the pointers handed to ColumnCommands point at live objects.
  explicit Fixture(int kind = 0, bool editable = true) : kind(kind), commands(&grid, kind, &doc) {
    // Sized once here from the model's initial length; a test that grows the model must call
    // SizeGrid again, as the append cases do.
    SizeGrid(grid, doc.model, kind);
    grid.editable = editable;
  }
  // Only the masks are written: the column's empty flag is left as it was, so a test that needs
  // the column to count as holding data also clears that flag.
  void MakeValid(int col) {
    // Runs over the column's current length, so it turns every point of the column, and only this
    // column, into a valid value.
    for (int p = 0; p < doc.Col(kind, col).length; ++p) doc.model.SetMask(kind, col, p, 0x00);
  }
  ColumnDoc doc;
  GridHost host;
  GridCore grid{&host};
  int kind;
  ColumnCommands commands;
};

}  // namespace

// A selection is given in grid cells as {min_row, min_col, max_row, max_col}. A new document has
// 100 points, so grid row 100 is the last point: a range ending there meets rule A, while a single
// cell at row 5 does not. Rule C wants whole rows, that is all three columns 1..3; two columns are
// not enough.
TEST(ColumnCommands, UpdateRules) {
  struct Case {
    const char* what;
    CellRange sel;
    bool editable;
    int id;
    bool enabled;
  } cases[] = {
      {"one middle cell: rule A off", {5, 1, 5, 1}, true, ID_DATASHEET_SORT_ASCENDING, false},
      {"whole column: rule A on", {1, 2, 100, 2}, true, ID_DATASHEET_SORT_ASCENDING, true},
      {"range to the last point", {40, 1, 100, 1}, true, ID_DATASHEET_SET_COLUMN_VALUES, true},
      {"read-only: sort off", {1, 1, 100, 1}, false, ID_DATASHEET_CREATE_SERIES, false},
      {"read-only: statistics on", {1, 1, 100, 1}, false, ID_DATASHEET_STATISTICS, true},
      {"read-only: properties on", {1, 1, 100, 1}, false, ID_DATASHEET_PROPERTIES, true},
      {"rule B editable", {5, 3, 5, 3}, true, ID_DATASHEET_MASK, true},
      {"rule B read-only", {5, 3, 5, 3}, false, ID_DATASHEET_INVERT_MASK, false},
      {"rule C whole rows", {4, 1, 6, 3}, false, ID_DATASHEET_DELETE_ROW, true},
      {"rule C two columns", {4, 1, 6, 2}, true, ID_DATASHEET_INSERT_ROW, false},
      {"append always", {-1, -1, -1, -1}, false, ID_DATASHEET_APPEND_ROWS, true},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.grid.editable = c.editable;
    // A min_row of -1 marks a case with nothing selected; Append Rows stays enabled even then, and
    // even read-only.
    if (c.sel.min_row >= 0) f.grid.SetSelectedRange(c.sel.min_row, c.sel.min_col, c.sel.max_row, c.sel.max_col);
    EXPECT_EQ(f.commands.IsEnabled(c.id), c.enabled) << c.what;
  }
}

// Rows 2..5 of grid column 2 are points 1..4 of column 1. Point 0 lies outside the block and keeps
// 0x00, and point 3 is made empty. Only the first command's counters are checked; the last
// command's single snapshot is what the final Undo pops.
TEST(ColumnCommands, MasksKeepEmptyPointsAndTakeOneSnapshot) {
  Fixture f;
  f.MakeValid(1);
  // Clearing the column's empty flag marks it as holding data, so its points can be masked; point
  // 3 then becomes the only empty point.
  f.doc.Col(0, 1).empty = 0;
  f.doc.model.SetMask(0, 1, 3, 0xFF);  // an empty point in a column holding data
  f.grid.SetSelectedRange(2, 2, 5, 2);  // points 1..4 of column 1
  ASSERT_TRUE(f.commands.ApplyMask(MaskOp::Mask, nullptr));
  EXPECT_EQ(f.doc.snapshots, 1);
  EXPECT_EQ(f.doc.views_updated, 1);
  EXPECT_EQ(f.doc.modified, 1);
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 0), 0x00);
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 1), 0x01);
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 3), 0xFF);
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 4), 0x01);
  ASSERT_TRUE(f.commands.ApplyMask(MaskOp::Unmask, nullptr));
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 1), 0x00);
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 3), 0xFF) << "unmask never makes an empty point a value";
  ASSERT_TRUE(f.commands.ApplyMask(MaskOp::Invert, nullptr));
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 2), 0x01);
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 3), 0xFF);
  // Undo pops only the invert's snapshot: point 2 goes back to its unmasked 0x00, not to the state
  // from before the Mask.
  f.doc.model.Undo();
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 2), 0x00) << "one undo reverts the whole invert";
}

// Column 0 holds values while columns 1 and 2 keep every point at 0xFF. Masking and inverting
// across all three must touch only column 0, and the placeholders' column empty flag must stay
// set.
TEST(ColumnCommands, MaskSkipsPlaceholderColumnsAndPointsPastTheEnd) {
  Fixture f;
  f.MakeValid(0);  // column 0 now holds data, columns 1 and 2 are placeholders (0xFF points)
  // Rows 1..100 and columns 1..3 cover every point of every column, so the range runs up to the
  // last point.
  f.grid.SetSelectedRange(1, 1, 100, 3);
  ASSERT_TRUE(f.commands.ApplyMask(MaskOp::Mask, nullptr));
  EXPECT_EQ(f.doc.model.GetMask(0, 0, 10), 0x01);
  EXPECT_EQ(f.doc.model.GetMask(0, 1, 10), 0xFF);
  ASSERT_TRUE(f.commands.ApplyMask(MaskOp::Invert, nullptr));
  EXPECT_EQ(f.doc.model.GetMask(0, 0, 10), 0x00);
  EXPECT_EQ(f.doc.model.GetMask(0, 2, 10), 0xFF) << "invert leaves empty points";
  EXPECT_EQ(f.doc.Col(0, 2).empty, 0xFF);
}

// Refusals must leave the undo history alone. The read-only grid refuses every changing command,
// and the fixture with no selection refuses Unmask even though it is editable.
TEST(ColumnCommands, RefusalsTakeNoSnapshot) {
  Fixture ro(0, false);
  ro.grid.SetSelectedRange(1, 1, 3, 1);
  EXPECT_FALSE(ro.commands.ApplyMask(MaskOp::Mask, nullptr));
  EXPECT_FALSE(ro.commands.Sort(true, nullptr));
  EXPECT_EQ(ro.commands.AppendRows(1, nullptr), 0);
  EXPECT_EQ(ro.commands.InsertRowAtSelection(nullptr), 0);
  EXPECT_EQ(ro.doc.snapshots, 0);
  Fixture none;
  EXPECT_FALSE(none.commands.ApplyMask(MaskOp::Unmask, nullptr));
  EXPECT_EQ(none.doc.snapshots, 0);
}

// Column 2 holds -p, so an ascending sort on it moves point 99 to the top. Because the selection
// spans all three columns, point 99's values in columns 0 and 1 (99 and 1099) move with it.
TEST(ColumnCommands, SortByFocusColumnMovesWholeSelectedColumns) {
  Fixture f;
  for (int p = 0; p < 100; ++p) {
    f.doc.model.SetValue(0, 0, p, p);
    f.doc.model.SetValue(0, 1, p, 1000 + p);
    f.doc.model.SetValue(0, 2, p, -p);
  }
  f.grid.SetSelectedRange(1, 1, 100, 3);
  // The focus cell, at grid column 3, picks the key column from within the selected block.
  f.grid.SetFocusCell(5, 3);
  GridEffects fx;
  ASSERT_TRUE(f.commands.Sort(true, &fx));
  EXPECT_TRUE(fx.repaint);
  EXPECT_EQ(f.doc.snapshots, 1);
  EXPECT_EQ(f.doc.model.GetValue(0, 2, 0), -99.0);
  EXPECT_EQ(f.doc.model.GetValue(0, 0, 0), 99.0) << "a whole selected column moves with the key";
  EXPECT_EQ(f.doc.model.GetValue(0, 1, 0), 1099.0);
}

// Each case gives a starting length, the count asked for and the count expected. 510+2 reaches
// exactly 512; 511+2 would pass it, so nothing is appended rather than part of the count. Zero
// appends nothing, and a full column takes nothing. The grid shows one more row than points, for
// the heading row, and a snapshot is taken only when rows were added.
TEST(ColumnCommands, AppendAndInsertKeepTo512Points) {
  struct Case {
    int length;
    int n;
    int appended;
  } cases[] = {{510, 2, 2}, {511, 1, 1}, {511, 2, 0}, {100, 0, 0}, {512, 1, 0}};
  for (const Case& c : cases) {
    Fixture f;
    const int extra = c.length - 100;
    // Rows are inserted near the end of the new document's 100 points to reach the case's length,
    // and the grid is then resized to match.
    for (int k = 0; k < extra; ++k) f.doc.model.InsertRow(0, 99 + k);
    SizeGrid(f.grid, f.doc.model, 0);
    EXPECT_EQ(f.commands.AppendRows(c.n, nullptr), c.appended) << c.length << "+" << c.n;
    EXPECT_EQ(f.doc.model.GetRowCount(0, 0), c.length + c.appended);
    EXPECT_EQ(f.grid.layout().row_count(), c.length + c.appended + 1);
    EXPECT_EQ(f.doc.snapshots, c.appended > 0 ? 1 : 0);
  }
  Fixture full;
  // 412 inserts bring the 100 points to 512, the limit.
  for (int k = 0; k < 412; ++k) full.doc.model.InsertRow(0, 99);
  SizeGrid(full.grid, full.doc.model, 0);
  full.grid.SetSelectedRange(3, 1, 3, 3);
  EXPECT_EQ(full.commands.InsertRowAtSelection(nullptr), 0) << "a 512-point column takes no insert";
}

TEST(ColumnCommands, AppendCountIsCheckedAsARealFirst) {
  struct Case {
    double typed;
    int n;
  } cases[] = {{1.0, 1}, {2.2, 3}, {512, 512}, {513, 0}, {0, 0}, {-3, 0}, {9e9, 0}, {1e300, 0}, {0.5, 1}};
  for (const Case& c : cases) EXPECT_EQ(ColumnCommands::AppendCountOf(c.typed), c.n) << c.typed;
  EXPECT_EQ(ColumnCommands::AppendCountOf(std::nan("")), 0);
}

// The selection at grid row 4 is point 3, so the new point goes in at index 4 (grid row 5), empty
// (0xFF) and with the selected row's height of 33. Row 6 is the old row 5 moved down and keeps the
// default 20. A focus cell below the insertion moves down one row, and the row count change asks
// for the scroll bars to be reset.
TEST(ColumnCommands, InsertRowGoesBelowTheSelectedRowWithItsHeight) {
  Fixture f;
  f.grid.layout().SetRowHeightRaw(4, 33);
  f.grid.SetSelectedRange(4, 1, 4, 3);  // point 3
  f.grid.SetFocusCell(6, 1);
  GridEffects fx;
  ASSERT_EQ(f.commands.InsertRowAtSelection(&fx), 1);
  EXPECT_EQ(f.doc.model.GetRowCount(0, 0), 101);
  EXPECT_EQ(f.doc.model.GetMask(0, 0, 4), 0xFF);
  EXPECT_EQ(f.grid.layout().GetRowHeight(5), 33);
  EXPECT_EQ(f.grid.layout().GetRowHeight(6), 20);
  EXPECT_EQ(f.grid.focus().row, 7);
  EXPECT_TRUE(fx.reset_scroll_bars);
}

// Deleting never empties the set. 98 rows leave 2, one more leaves 1, and the last point cannot be
// deleted. Undo then reverts only the second delete, giving 2 points.
TEST(ColumnCommands, DeleteRowsKeepsTheLastPoint) {
  Fixture f;
  f.grid.SetSelectedRange(1, 1, 98, 3);  // 98 of 100 points
  ASSERT_TRUE(f.commands.DeleteSelectedRows(nullptr));
  EXPECT_EQ(f.doc.model.GetRowCount(0, 0), 2);
  EXPECT_EQ(f.doc.snapshots, 1);
  f.grid.SetSelectedRange(1, 1, 1, 3);
  ASSERT_TRUE(f.commands.DeleteSelectedRows(nullptr));
  EXPECT_EQ(f.doc.model.GetRowCount(0, 0), 1);
  f.grid.SetSelectedRange(1, 1, 1, 3);
  EXPECT_FALSE(f.commands.DeleteSelectedRows(nullptr));
  f.doc.model.Undo();
  EXPECT_EQ(f.doc.model.GetRowCount(0, 0), 2);
}

// Menu 0 is the main Datasheet menu (its last item is Properties), and an unknown menu id yields
// an empty list rather than failing.
TEST(ColumnCommands, ContextMenusHoldTheirItems) {
  EXPECT_EQ(ColumnMenuItems(MENU_COLUMN_HEADING).size(), 19u);
  EXPECT_EQ(ColumnMenuItems(MENU_ROW_HEADING)[9].text, std::wstring(L"Invert M&ask"));
  EXPECT_EQ(ColumnMenuItems(MENU_CELL)[0].id, ID_DATASHEET_CELL_COPY);
  EXPECT_EQ(ColumnMenuItems(MENU_OUTSIDE).size(), 2u);
  EXPECT_EQ(ColumnMenuItems(0).back().id, ID_DATASHEET_PROPERTIES);
  EXPECT_TRUE(ColumnMenuItems(999).empty());
}
