// The grid's geometry: row and column counts, fixed rows and columns, sizes,
// the scroll positions and ranges, where each cell lies in the client area,
// hit tests and the scroll steps. The grid scrolls in whole rows and
// columns while its fixed rows and columns stay in place. Qt-free.
#pragma once

#include <cstdint>
#include <vector>

#include "datasheet/grid_types.h"

namespace velamor::datasheet {

// What a scroll request changed, so that the widget repaints only as needed.
enum class ScrollRepaint { None, Body, Whole };

class GridLayout {
 public:
  // ----- Counts -----------------------------------------------------------
  // Each returns false when the arrays cannot be allocated (the count,
  // sizes and order then keep their old values). New rows take new_height,
  // new columns new_width.
  bool SetRowCount(int n, int new_height);
  bool SetColumnCount(int n, int new_width);
  // Raises the row (column) count to n when below it.
  bool SetFixedRowCount(int n, int new_height);
  bool SetFixedColumnCount(int n, int new_width);
  int row_count() const { return rows_; }
  int column_count() const { return cols_; }
  int fixed_row_count() const { return fixed_rows_; }
  int fixed_column_count() const { return fixed_cols_; }
  bool IsValid(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }

  // ----- Sizes (pixels; -1 or false outside the counts) ---------------------
  int GetRowHeight(int row) const;
  int GetColumnWidth(int col) const;  // through the column order
  // Store max(size, the minimum).
  bool SetRowHeight(int row, int height);
  bool SetColumnWidth(int col, int width);
  // Store the size as it is (automatic sizes apply no minimum).
  bool SetRowHeightRaw(int row, int height);
  bool SetColumnWidthRaw(int col, int width);
  int GetFixedRowHeight() const;
  int GetFixedColumnWidth() const;
  int GetVirtualHeight() const;
  int GetVirtualWidth() const;
  int min_column_width = 20;
  int min_row_height = 20;
  const std::vector<int>& row_order() const { return row_order_; }
  const std::vector<int>& column_order() const { return col_order_; }
  // Every row-order entry above row grows by count; then for count > 0 the
  // value row is inserted at position row, else the entry there removed.
  void UpdateRowOrder(int row, int count);
  // Empties everything (the grid being destroyed).
  void Clear();

  // ----- Client area and scroll bars ----------------------------------------
  // The area the grid may use, bars included, and the extents of the bars.
  void SetArea(int width, int height, int vbar_width, int hbar_height);
  int area_width() const { return area_w_; }
  int area_height() const { return area_h_; }
  // The client area: the area less the bars shown.
  int client_width() const;
  int client_height() const;
  // Recomputes which bars show, their ranges and pages (after every change
  // of counts, sizes or area).
  void ResetScrollBars();
  bool vbar_shown() const { return (bars_ & 2) != 0; }
  bool hbar_shown() const { return (bars_ & 1) != 0; }
  int bars_shown() const { return bars_; }
  int vrange() const { return vrange_; }
  int hrange() const { return hrange_; }
  int vpage() const { return vpage_; }
  int hpage() const { return hpage_; }
  // Largest position a bar takes: range - page + 1, at least 0.
  int vmax_pos() const;
  int hmax_pos() const;
  int vpos() const { return vpos_; }
  int hpos() const { return hpos_; }
  // Sets a position (kept within 0..max) and clears the top-left cache.
  void SetScrollPos(bool vertical, int pos);
  // One scroll request; thumb is the tracking position for the thumb codes.
  ScrollRepaint VScroll(int code, int thumb = 0);
  ScrollRepaint HScroll(int code, int thumb = 0);

  // ----- Where cells lie ----------------------------------------------------
  // First non-fixed row and column shown at the current scroll position.
  CellId GetTopLeftNonFixedCell();
  void ClearTopLeftCache() { top_left_ = CellId{}; }
  bool GetCellOrigin(int row, int col, GridPoint* origin);
  bool GetCellRect(int row, int col, CellRect* rect);
  // The visible non-fixed cells (a partly shown row or column counts); the
  // optional rectangle runs from (0, 0) to the smaller of the client's and
  // the cells' right and bottom.
  CellRange GetVisibleNonFixedCellRange(CellRect* rect = nullptr);
  CellRange GetVisibleRowHeadingRange();
  bool IsCellVisible(int row, int col);
  // Height of the rows from row 0 up to the first one not visible; width
  // likewise (the tracking line of a divider drag).
  GridPoint GetLeadingVisibleExtent();
  // The cell under a client point; -1 in either part outside the cells.
  CellId GetCellFromPt(GridPoint pt);
  bool IsOverColumnDivider(GridPoint pt, int capture_range);
  bool IsOverRowDivider(GridPoint pt, int capture_range);

  // Scrolls with line steps until the cell is shown. Every loop stops as
  // soon as a step no longer moves the position.
  void EnsureVisible(int row, int col);

 private:
  ScrollRepaint Scroll(bool vertical, int code, int thumb);
  int SizeAt(bool vertical, int index) const {
    return vertical ? GetRowHeight(index) : GetColumnWidth(index);
  }

  int rows_ = 0;
  int cols_ = 0;
  int fixed_rows_ = 0;
  int fixed_cols_ = 0;
  std::vector<unsigned> heights_;
  std::vector<unsigned> widths_;
  std::vector<int> row_order_;
  std::vector<int> col_order_;

  int area_w_ = 0;
  int area_h_ = 0;
  int vbar_w_ = 0;
  int hbar_h_ = 0;
  int bars_ = 0;  // bit 0 horizontal, bit 1 vertical
  int vrange_ = 0;
  int hrange_ = 0;
  int vpage_ = 0;
  int hpage_ = 0;
  int vpos_ = 0;
  int hpos_ = 0;
  CellId top_left_{};
};

}  // namespace velamor::datasheet
