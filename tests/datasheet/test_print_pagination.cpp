// Cutting a datasheet into printed pages.
#include <gtest/gtest.h>

#include "datasheet/print_pagination.h"

using namespace velamor::datasheet;

namespace {

// A page of 600 x 800 page units: a printer of 600 dpi with 6400 x 8533
// device pixels at a screen of 75 dpi... kept simple: printer and screen at
// the same resolution, device 800 x 1066 -> page 600 x 799.
PrintDevice Device(int dev_w = 800, int dev_h = 1066) {
  PrintDevice d;
  d.printer_dpi_x = d.printer_dpi_y = 96;
  d.screen_dpi_x = d.screen_dpi_y = 96;
  d.device_width = dev_w;
  d.device_height = dev_h;
  d.char_width = 5;
  d.char_height = 10;
  return d;
}

GridLayout Grid(int rows, int cols, int height, int width) {
  GridLayout g;
  g.SetRowCount(rows, height);
  g.SetColumnCount(cols, width);
  g.SetFixedRowCount(1, height);
  g.SetFixedColumnCount(1, width);
  return g;
}

}  // namespace

TEST(PrintPagination, PageMetrics) {
  GridLayout g = Grid(11, 4, 20, 100);
  PrintPages p;
  ASSERT_TRUE(ComputePrintPages(g, PrintLayout{}, Device(), &p));
  EXPECT_EQ(p.page_width, 800 * 96 / 96 * 3 / 4);
  EXPECT_EQ(p.page_height, 1066 * 3 / 4);
  EXPECT_EQ(p.available_height, 799 - (2 + 2 + 2) * 10 - 20);
  EXPECT_EQ(p.printable_width, 600 - 100 - 8 * 5);
  // A printer at another resolution prints the same page in page units.
  PrintDevice hi = Device(6250, 8333);
  hi.printer_dpi_x = hi.printer_dpi_y = 750;
  ASSERT_TRUE(ComputePrintPages(g, PrintLayout{}, hi, &p));
  EXPECT_EQ(p.page_width, 6250 * 96 / 750 * 3 / 4);
}

TEST(PrintPagination, ZeroResolutionKeepsTheFrameworkRange) {
  GridLayout g = Grid(11, 4, 20, 100);
  for (int which = 0; which < 4; ++which) {
    PrintDevice d = Device();
    int* dpi[] = {&d.printer_dpi_x, &d.printer_dpi_y, &d.screen_dpi_x, &d.screen_dpi_y};
    *dpi[which] = 0;
    PrintPages p;
    p.page_count = 7;
    EXPECT_FALSE(ComputePrintPages(g, PrintLayout{}, d, &p));
    EXPECT_EQ(p.page_count, 7);
  }
}

TEST(PrintPagination, PageBreaksAsATableOfSizes) {
  // available height 799 - 60 - 20 = 719, printable width 600 - 100 - 40 = 460.
  struct Case {
    int rows, cols, height, width;
    int rows_of_pages, across;
  } cases[] = {
      {11, 4, 20, 100, 1, 1},     // fits one page
      {11, 6, 20, 100, 1, 2},     // 5 columns of 100: 4 fit, the fifth goes to page 2
      {37, 5, 20, 100, 2, 1},     // 36 rows of 20 = 720 > 719: two rows of pages
      {36, 5, 20, 100, 1, 1},     // 35 rows of 20 = 700: one page
      {101, 9, 20, 100, 3, 2},    // 100 rows: 35 + 35 + 30; 8 columns: 4 + 4
      {3, 3, 1000, 100, 2, 1},    // rows higher than the page each get a page of their own
      {1, 1, 20, 100, 1, 1},      // nothing but the headings
  };
  for (const Case& c : cases) {
    GridLayout g = Grid(c.rows, c.cols, c.height, c.width);
    PrintPages p;
    ASSERT_TRUE(ComputePrintPages(g, PrintLayout{}, Device(), &p));
    EXPECT_EQ(p.rows_of_pages, c.rows_of_pages) << c.rows << "x" << c.cols;
    EXPECT_EQ(p.pages_across, c.across) << c.rows << "x" << c.cols;
    EXPECT_EQ(p.page_count, c.rows_of_pages * c.across);
    // Every data row and column is on exactly one page of its block, whole.
    int rows_seen = 0;
    int cols_seen = 0;
    for (int page = 1; page <= p.page_count; ++page) {
      const PageCells cells = CellsOfPage(g, p, page);
      int height = 0;
      for (int r = cells.first_row; r < cells.end_row; ++r) height += g.GetRowHeight(r);
      if (cells.end_row - cells.first_row > 1) {
        EXPECT_LE(height, p.available_height);
      }
      if (cells.col_block == 1) rows_seen += cells.end_row - cells.first_row;
      if (cells.row_block == 1) cols_seen += cells.end_col - cells.first_col;
    }
    EXPECT_EQ(rows_seen, c.rows - 1);
    EXPECT_EQ(cols_seen, c.cols - 1);
  }
}

TEST(PrintPagination, PagesCountAcrossFirst) {
  GridLayout g = Grid(37, 6, 20, 100);
  PrintPages p;
  ASSERT_TRUE(ComputePrintPages(g, PrintLayout{}, Device(), &p));
  ASSERT_EQ(p.page_count, 4);
  struct Expect {
    int row_block, col_block, first_row, first_col;
  } order[] = {{1, 1, 1, 1}, {1, 2, 1, 5}, {2, 1, 36, 1}, {2, 2, 36, 5}};
  for (int page = 1; page <= 4; ++page) {
    const PageCells c = CellsOfPage(g, p, page);
    EXPECT_EQ(c.row_block, order[page - 1].row_block) << page;
    EXPECT_EQ(c.col_block, order[page - 1].col_block) << page;
    EXPECT_EQ(c.first_row, order[page - 1].first_row) << page;
    EXPECT_EQ(c.first_col, order[page - 1].first_col) << page;
  }
  EXPECT_EQ(CellsOfPage(g, p, 5).end_row, 0) << "a page past the count prints nothing";
}
