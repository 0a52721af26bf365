// Grid geometry: sizes and limits, where cells lie, hit tests, scroll bars,
// scroll steps and EnsureVisible, without a window.
#include <gtest/gtest.h>

#include "datasheet/grid_layout.h"

using namespace velamor::datasheet;

namespace {

// 101 rows of 20 pixels (one fixed) by 4 columns (fixed 40, then 100 each)
// in an area of 300 x 200 with bars of 15 pixels.
GridLayout MakeGrid(int rows = 101, int area_w = 300, int area_h = 200) {
  GridLayout g;
  g.SetRowCount(rows, 20);
  g.SetColumnCount(4, 100);
  g.SetFixedRowCount(1, 20);
  g.SetFixedColumnCount(1, 100);
  g.SetColumnWidth(0, 40);
  g.SetArea(area_w, area_h, 15, 15);
  return g;
}

}  // namespace

TEST(GridLayout, SizesAndLimits) {
  GridLayout g = MakeGrid();
  EXPECT_EQ(g.GetRowHeight(-1), -1);
  EXPECT_EQ(g.GetRowHeight(101), -1);
  EXPECT_EQ(g.GetColumnWidth(4), -1);
  EXPECT_FALSE(g.SetRowHeight(101, 30));
  EXPECT_FALSE(g.SetColumnWidth(-1, 30));
  EXPECT_TRUE(g.SetRowHeight(5, 3));
  EXPECT_EQ(g.GetRowHeight(5), 20) << "the minimum row height applies";
  EXPECT_TRUE(g.SetColumnWidth(2, 7));
  EXPECT_EQ(g.GetColumnWidth(2), 20) << "the minimum column width applies";
  EXPECT_EQ(g.GetFixedRowHeight(), 20);
  EXPECT_EQ(g.GetFixedColumnWidth(), 40);
  EXPECT_EQ(g.GetVirtualHeight(), 101 * 20);
  EXPECT_EQ(g.GetVirtualWidth(), 40 + 100 + 20 + 100);
}

TEST(GridLayout, CountChangesKeepSizesAndRebuildTheOrder) {
  GridLayout g = MakeGrid();
  g.SetRowHeight(3, 33);
  EXPECT_TRUE(g.SetRowCount(200, 25));
  EXPECT_EQ(g.GetRowHeight(3), 33);
  EXPECT_EQ(g.GetRowHeight(150), 25) << "new rows take the given height";
  EXPECT_EQ(static_cast<int>(g.row_order().size()), 200);
  EXPECT_EQ(g.row_order()[199], 199);
  EXPECT_TRUE(g.SetRowCount(0, 25));
  EXPECT_EQ(g.fixed_row_count(), 0) << "lowering the count below the fixed count lowers that too";
  EXPECT_TRUE(g.SetFixedRowCount(2, 25));
  EXPECT_EQ(g.row_count(), 2) << "a fixed count above the count raises the count";
}

TEST(GridLayout, UpdateRowOrderInsertsAndRemoves) {
  GridLayout g;
  g.SetRowCount(4, 20);
  g.UpdateRowOrder(1, 1);
  EXPECT_EQ(g.row_order(), (std::vector<int>{0, 1, 1, 3, 4}));
  g.UpdateRowOrder(1, -1);
  EXPECT_EQ(g.row_order(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(GridLayout, ScrollBars) {
  struct Case {
    int rows, area_w, area_h;
    bool vbar, hbar;
  } cases[] = {
      {101, 300, 200, true, true},   // both needed
      {101, 600, 200, true, false},  // columns all fit: no horizontal bar
      {5, 600, 200, false, false},   // everything fits
      {5, 270, 200, false, true},    // only the columns are too wide
      {101, 30, 15, false, false},   // smaller than the fixed rows and columns: both hidden
  };
  for (const Case& c : cases) {
    GridLayout g = MakeGrid(c.rows, c.area_w, c.area_h);
    EXPECT_EQ(g.vbar_shown(), c.vbar) << c.rows << " rows in " << c.area_w << "x" << c.area_h;
    EXPECT_EQ(g.hbar_shown(), c.hbar) << c.rows << " rows in " << c.area_w << "x" << c.area_h;
  }
  GridLayout g = MakeGrid();
  EXPECT_EQ(g.vrange(), 100 * 20 - 1);
  EXPECT_EQ(g.vpage(), 200 - 20 - 15);
  EXPECT_EQ(g.hrange(), 300 - 1);
  EXPECT_EQ(g.hpage(), 300 - 40 - 15);
  EXPECT_EQ(g.client_width(), 285);
  EXPECT_EQ(g.client_height(), 185);
}

TEST(GridLayout, CellOriginsAndHitTests) {
  GridLayout g = MakeGrid();
  struct Case {
    GridPoint pt;
    CellId cell;
  } cases[] = {
      {{0, 0}, {0, 0}},        {{39, 19}, {0, 0}},     {{40, 20}, {1, 1}},   {{139, 39}, {1, 1}},
      {{140, 5}, {0, 2}},      {{284, 184}, {9, 3}},   {{-1, 5}, {-1, -1}},  {{5000, 5}, {0, -1}},
  };
  for (const Case& c : cases) {
    const CellId got = g.GetCellFromPt(c.pt);
    EXPECT_EQ(got.row, c.cell.row) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(got.col, c.cell.col) << c.pt.x << "," << c.pt.y;
  }
  CellRect r;
  ASSERT_TRUE(g.GetCellRect(2, 1, &r));
  EXPECT_EQ(r, (CellRect{40, 40, 139, 59}));
  EXPECT_FALSE(g.GetCellRect(101, 1, &r));
  // Scrolled by three rows: rows 1 to 3 are gone, the fixed row stays.
  g.SetScrollPos(true, 60);
  EXPECT_EQ(g.GetTopLeftNonFixedCell().row, 4);
  EXPECT_FALSE(g.GetCellOrigin(3, 1, nullptr));
  ASSERT_TRUE(g.GetCellRect(4, 1, &r));
  EXPECT_EQ(r.top, 20);
  ASSERT_TRUE(g.GetCellRect(0, 1, &r));
  EXPECT_EQ(r.top, 0);
}

TEST(GridLayout, Dividers) {
  GridLayout g = MakeGrid();
  struct Case {
    GridPoint pt;
    bool col_divider, row_divider;
  } cases[] = {
      {{138, 5}, true, false},   // right edge of column 1 in the heading row
      {{141, 5}, true, false},   // just right of it: left edge of column 2
      {{90, 5}, false, false},   // middle of a heading
      {{138, 50}, false, false}, // not in the heading row
      {{1, 5}, false, false},    // left edge of column 0 is no divider
      {{10, 39}, false, true},   // bottom of row 1 in the row numbers
      {{10, 21}, false, true},   // top of row 1
      {{10, 1}, false, false},   // top of row 0 is no divider
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.IsOverColumnDivider(c.pt, 3), c.col_divider) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(g.IsOverRowDivider(c.pt, 3), c.row_divider) << c.pt.x << "," << c.pt.y;
  }
}

TEST(GridLayout, VisibleRange) {
  GridLayout g = MakeGrid();
  CellRect rect;
  const CellRange r = g.GetVisibleNonFixedCellRange(&rect);
  EXPECT_EQ(r, (CellRange{1, 1, 9, 3})) << "a partly shown row and column count";
  EXPECT_EQ(rect, (CellRect{0, 0, 285, 185}));
  EXPECT_TRUE(g.IsCellVisible(9, 3));
  EXPECT_FALSE(g.IsCellVisible(10, 1));
  GridLayout wide = MakeGrid(5, 600, 200);
  wide.GetVisibleNonFixedCellRange(&rect);
  EXPECT_EQ(rect.right, 340) << "the range stops at the last column";
  EXPECT_EQ(rect.bottom, 100);
}

TEST(GridLayout, ScrollSteps) {
  GridLayout g = MakeGrid();
  struct Case {
    int start, code, thumb;
    int pos;
    ScrollRepaint repaint;
  } cases[] = {
      {0, SB_LINEDOWN, 0, 20, ScrollRepaint::Body},
      {0, SB_LINEUP, 0, 0, ScrollRepaint::None},
      {40, SB_LINEUP, 0, 20, ScrollRepaint::Body},
      {0, SB_PAGEDOWN, 0, 160, ScrollRepaint::Body},  // the eight whole rows shown
      {160, SB_PAGEUP, 0, 0, ScrollRepaint::Body},
      {0, SB_BOTTOM, 0, 100 * 20 - 165, ScrollRepaint::Whole},
      {500, SB_TOP, 0, 0, ScrollRepaint::Whole},
      {0, SB_TOP, 0, 0, ScrollRepaint::None},
      {25, SB_THUMBTRACK, 35, 35, ScrollRepaint::None},  // within one row
      {25, SB_THUMBTRACK, 45, 45, ScrollRepaint::Body},
      {100, SB_ENDSCROLL, 0, 100, ScrollRepaint::None},
  };
  for (const Case& c : cases) {
    g.SetScrollPos(true, c.start);
    EXPECT_EQ(g.VScroll(c.code, c.thumb), c.repaint) << "code " << c.code << " from " << c.start;
    EXPECT_EQ(g.vpos(), c.pos) << "code " << c.code << " from " << c.start;
  }
  // At the end of the range a line step changes nothing and repaints nothing.
  g.SetScrollPos(true, g.vmax_pos());
  const int end = g.vpos();
  EXPECT_EQ(g.VScroll(SB_LINEDOWN), ScrollRepaint::None);
  EXPECT_EQ(g.vpos(), end);
  EXPECT_EQ(g.VScroll(SB_PAGEDOWN), ScrollRepaint::None);
  // The last row is shown whole at the end.
  CellRect r;
  ASSERT_TRUE(g.GetCellRect(100, 1, &r));
  EXPECT_LT(r.bottom, g.client_height());
  // Horizontal steps by whole columns.
  g.SetScrollPos(false, 0);
  EXPECT_EQ(g.HScroll(SB_LINERIGHT), ScrollRepaint::Body);
  EXPECT_EQ(g.GetTopLeftNonFixedCell().col, 2);
}

TEST(GridLayout, ScrollingToTheEnds) {
  GridLayout g = MakeGrid(8193);
  int steps = 0;
  while (g.VScroll(SB_PAGEDOWN) != ScrollRepaint::None) ++steps;
  EXPECT_GT(steps, 100);
  EXPECT_EQ(g.vpos(), g.vmax_pos());
  EXPECT_TRUE(g.IsCellVisible(8192, 1));
  while (g.VScroll(SB_PAGEUP) != ScrollRepaint::None) {
  }
  EXPECT_EQ(g.vpos(), 0);
  EXPECT_EQ(g.GetTopLeftNonFixedCell().row, 1);
}

TEST(GridLayout, EnsureVisible) {
  struct Case {
    int row, col;
  } cases[] = {{100, 3}, {50, 1}, {1, 1}, {9, 3}, {100, 1}, {0, 3}, {30, 0}};
  GridLayout g = MakeGrid();
  for (const Case& c : cases) {
    g.EnsureVisible(c.row, c.col);
    CellRect r;
    ASSERT_TRUE(g.GetCellRect(c.row, c.col, &r)) << c.row << "," << c.col;
    EXPECT_LT(r.bottom, g.client_height()) << c.row << "," << c.col;
    EXPECT_LT(r.right, g.client_width()) << c.row << "," << c.col;
  }
  // A cell wider than the client area: the loop ends once its left edge
  // reaches the fixed columns, and never runs on.
  GridLayout narrow = MakeGrid(101, 120, 200);
  narrow.EnsureVisible(50, 3);
  EXPECT_TRUE(narrow.IsCellVisible(50, 3));
}
