/*
 * ComputePrintPages turns the printer's printable area into page sizes in screen pixels, takes
 * away the header, footer and gap lines and the fixed row and column, and then cuts the row
 * heights and column widths into blocks with SplitIntoBlocks. The page count is the number of row
 * blocks times the number of column blocks. CellsOfPage reads the PrintPages that
 * ComputePrintPages filled in and maps a 1-based page number back to its row and column ranges, so
 * ComputePrintPages must run first.
 */
#include "datasheet/print_pagination.h"

#include <algorithm>

namespace velamor::datasheet {

// Example with sizes {20, 30, 40, 50}, first 0 and room 60: 20 and then 50 fit; 50 + 40 overflows,
// so a block starts at 2; 40 + 50 overflows, so one starts at 3, giving {0, 2, 3}. The i >
// blocks.back() test stops an empty block when one size alone exceeds the room, and a negative
// size counts as 0.
std::vector<int> SplitIntoBlocks(const std::vector<int>& sizes, int first, int room) {
  std::vector<int> blocks{first};
  int sum = 0;
  for (int i = first; i < static_cast<int>(sizes.size()); ++i) {
    const int size = std::max(0, sizes[static_cast<size_t>(i)]);
    if (sum + size > room && i > blocks.back()) {
      blocks.push_back(i);
      sum = 0;
    }
    sum += size;
  }
  return blocks;
}

bool ComputePrintPages(const GridLayout& grid, const PrintLayout& layout, const PrintDevice& device,
                       PrintPages* pages) {
  if (pages == nullptr) return false;
  if (device.printer_dpi_x == 0 || device.printer_dpi_y == 0 || device.screen_dpi_x == 0 ||
      device.screen_dpi_y == 0)
    return false;
  PrintPages p;
  p.char_width = device.char_width;
  p.char_height = device.char_height;
  p.device_width = device.device_width;
  p.device_height = device.device_height;
  // Multiplying before dividing keeps integer precision. Example: 4800 device pixels at 600
  // printer dpi and 96 screen dpi gives 4800 * 96 / 600 = 768, and 768 * 3 / 4 = 576.
  p.page_width = device.device_width * device.screen_dpi_x / device.printer_dpi_x * 3 / 4;
  p.page_height = device.device_height * device.screen_dpi_y / device.printer_dpi_y * 3 / 4;
  p.available_height = p.page_height -
                       (layout.header_lines + layout.footer_lines + 2 * layout.gap_lines) * p.char_height -
                       grid.GetFixedRowHeight();
  p.printable_width =
      p.page_width - grid.GetFixedColumnWidth() - (layout.left_margin + layout.right_margin) * p.char_width;
  std::vector<int> heights(static_cast<size_t>(grid.row_count()));
  for (int i = 0; i < grid.row_count(); ++i) heights[static_cast<size_t>(i)] = grid.GetRowHeight(i);
  std::vector<int> widths(static_cast<size_t>(grid.column_count()));
  for (int i = 0; i < grid.column_count(); ++i) widths[static_cast<size_t>(i)] = grid.GetColumnWidth(i);
  p.row_blocks = SplitIntoBlocks(heights, grid.fixed_row_count(), p.available_height);
  p.column_blocks = SplitIntoBlocks(widths, grid.fixed_column_count(), p.printable_width);
  p.rows_of_pages = static_cast<int>(p.row_blocks.size());
  p.pages_across = static_cast<int>(p.column_blocks.size());
  p.page_count = p.rows_of_pages * p.pages_across;
  *pages = p;
  return true;
}

PageCells CellsOfPage(const GridLayout& grid, const PrintPages& pages, int page) {
  PageCells c;
  // A page out of range, or pages not computed, gives the all-zero PageCells, which is an empty
  // range.
  if (pages.pages_across <= 0 || pages.rows_of_pages <= 0 || page < 1 || page > pages.page_count) return c;
  // Example with 3 pages across: page 5 gives row block (5 + 2) / 3 = 2 and column block (4 % 3) +
  // 1 = 2.
  c.row_block = (page + pages.pages_across - 1) / pages.pages_across;
  c.col_block = (page - 1) % pages.pages_across + 1;
  const auto rb = static_cast<size_t>(c.row_block - 1);
  const auto cb = static_cast<size_t>(c.col_block - 1);
  c.first_row = pages.row_blocks[rb];
  // The last block runs to the grid's row count.
  c.end_row = rb + 1 < pages.row_blocks.size() ? pages.row_blocks[rb + 1] : grid.row_count();
  c.first_col = pages.column_blocks[cb];
  c.end_col = cb + 1 < pages.column_blocks.size() ? pages.column_blocks[cb + 1] : grid.column_count();
  return c;
}

}  // namespace velamor::datasheet
