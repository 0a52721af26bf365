// How a datasheet is cut into printed pages: the page metrics in screen
// pixels (a page counts three quarters of the screen pixels that the
// printable area measures, so everything prints at four thirds of its
// screen size), the blocks of rows and columns and which block each page
// shows. No row or column is ever split across two pages. Qt-free.
#pragma once

#include <vector>

#include "datasheet/grid_layout.h"

namespace velamor::datasheet {

// Header lines, footer lines, left and right margins in characters, top and
// bottom (kept, not used), gap lines between header, body and footer.
struct PrintLayout {
  int header_lines = 2;
  int footer_lines = 2;
  int left_margin = 4;
  int right_margin = 4;
  int top = 1;
  int bottom = 1;
  int gap_lines = 1;
};

struct PrintDevice {
  int printer_dpi_x = 0;
  int printer_dpi_y = 0;
  int screen_dpi_x = 0;
  int screen_dpi_y = 0;
  int device_width = 0;   // printable area in device pixels
  int device_height = 0;
  int char_width = 0;     // average character of the print font, in page units
  int char_height = 0;
};

struct PrintPages {
  int char_width = 0;
  int char_height = 0;
  int page_width = 0;
  int page_height = 0;
  int device_width = 0;
  int device_height = 0;
  int available_height = 0;  // left for data rows
  int printable_width = 0;   // left for data columns
  int pages_across = 0;
  int rows_of_pages = 0;
  int page_count = 0;
  // First data row of each row block and first data column of each column
  // block; a block ends where the next begins (or at the count).
  std::vector<int> row_blocks;
  std::vector<int> column_blocks;
};

// The rows and columns one page prints: [first, end).
struct PageCells {
  int first_row = 0;
  int end_row = 0;
  int first_col = 0;
  int end_col = 0;
  int row_block = 0;  // 1-based
  int col_block = 0;
};

// Splits sizes into blocks that fit `room`: a block ends before the size
// that would overflow it; a size larger than the room gets a block of its
// own. Returns the first index of each block (at least one block).
std::vector<int> SplitIntoBlocks(const std::vector<int>& sizes, int first, int room);

// False (and nothing set) when a resolution is 0.
bool ComputePrintPages(const GridLayout& grid, const PrintLayout& layout, const PrintDevice& device,
                       PrintPages* pages);

// Page p (1-based) counts across first: row block ceil(p / across), column
// block ((p - 1) mod across) + 1.
PageCells CellsOfPage(const GridLayout& grid, const PrintPages& pages, int page);

}  // namespace velamor::datasheet
