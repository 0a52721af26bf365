/*
 * Keeps per-row heights and per-column widths in pixels, and from them and the given area derives
 * which scroll bars show, with their ranges and pages. It also maps scroll positions to cells and
 * cells to client pixels. Scroll positions count pixels into the non-fixed rows and columns;
 * GetTopLeftNonFixedCell turns them into the first shown row and column and caches that in
 * top_left_, which the count, size and position setters reset. After counts or sizes change,
 * ResetScrollBars has to run before the scroll queries are current (the non-raw setters call it),
 * and every cell position query starts from the top-left cell.
 */
#include "datasheet/grid_layout.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace velamor::datasheet {

namespace {

// Resizes a size array and its order together; on failure both stay as they were.
bool ResizeSizes(std::vector<unsigned>* sizes, std::vector<int>* order, int n, int new_size) {
  // Reserving both arrays first puts every allocation that can fail ahead of the swaps, so a
  // failure leaves the caller's arrays untouched. The first min(old, n) sizes are kept and new
  // ones get new_size, with a negative value stored as 0. The order is rebuilt as 0..n-1, dropping
  // any earlier reordering. Example: sizes {30, 40}, n 4, new_size 25 gives {30, 40, 25, 25} and
  // order {0, 1, 2, 3}.
  std::vector<unsigned> new_sizes;
  std::vector<int> new_order;
  try {
    new_sizes.reserve(static_cast<size_t>(n));
    new_order.reserve(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  const size_t keep = std::min(sizes->size(), static_cast<size_t>(n));
  new_sizes.assign(sizes->begin(), sizes->begin() + static_cast<std::ptrdiff_t>(keep));
  new_sizes.resize(static_cast<size_t>(n), static_cast<unsigned>(std::max(0, new_size)));
  for (int i = 0; i < n; ++i) new_order.push_back(i);
  sizes->swap(new_sizes);
  order->swap(new_order);
  return true;
}

}  // namespace

// ----- Counts -------------------------------------------------------------

bool GridLayout::SetRowCount(int n, int new_height) {
  // An unchanged count returns at once without touching the scroll bars; a failed resize still
  // leaves the top-left cache cleared.
  if (n == rows_) return true;
  if (n < 0) return false;
  top_left_ = CellId{};
  if (!ResizeSizes(&heights_, &row_order_, n, new_height)) return false;
  rows_ = n;
  if (fixed_rows_ > n) fixed_rows_ = n;
  ResetScrollBars();
  return true;
}

bool GridLayout::SetColumnCount(int n, int new_width) {
  if (n == cols_) return true;
  if (n < 0) return false;
  top_left_ = CellId{};
  if (!ResizeSizes(&widths_, &col_order_, n, new_width)) return false;
  cols_ = n;
  if (fixed_cols_ > n) fixed_cols_ = n;
  ResetScrollBars();
  return true;
}

bool GridLayout::SetFixedRowCount(int n, int new_height) {
  if (n == fixed_rows_) return true;
  if (n < 0) return false;
  top_left_ = CellId{};
  // A fixed count above the total first grows the total, with the new rows taking new_height; if
  // that fails the fixed count stays as it was.
  if (rows_ < n && !SetRowCount(n, new_height)) return false;
  fixed_rows_ = n;
  ResetScrollBars();
  return true;
}

bool GridLayout::SetFixedColumnCount(int n, int new_width) {
  if (n == fixed_cols_) return true;
  if (n < 0) return false;
  top_left_ = CellId{};
  if (cols_ < n && !SetColumnCount(n, new_width)) return false;
  fixed_cols_ = n;
  ResetScrollBars();
  return true;
}

void GridLayout::Clear() {
  heights_.clear();
  widths_.clear();
  row_order_.clear();
  col_order_.clear();
  rows_ = cols_ = fixed_rows_ = fixed_cols_ = 0;
  vpos_ = hpos_ = 0;
  top_left_ = CellId{};
  ResetScrollBars();
}

void GridLayout::UpdateRowOrder(int row, int count) {
  // Renumbering runs before the bounds check, so an out-of-range row still shifts the entries; a
  // removal at position size() removes nothing.
  for (int& entry : row_order_)
    if (entry > row) entry += count;
  if (row < 0 || row > static_cast<int>(row_order_.size())) return;
  if (count > 0) {
    row_order_.insert(row_order_.begin() + row, row);
  } else if (row < static_cast<int>(row_order_.size())) {
    row_order_.erase(row_order_.begin() + row);
  }
}

// ----- Sizes --------------------------------------------------------------

int GridLayout::GetRowHeight(int row) const {
  if (row < 0 || row >= rows_) return -1;
  return static_cast<int>(heights_[static_cast<size_t>(row)]);
}

int GridLayout::GetColumnWidth(int col) const {
  if (col < 0 || col >= cols_) return -1;
  // A column with an order entry reads the width at its mapped index, otherwise at its own index.
  // A mapped index outside the widths gives -1, as for an invalid column. Heights, by contrast,
  // are read by row index directly.
  const int index = col < static_cast<int>(col_order_.size()) ? col_order_[static_cast<size_t>(col)] : col;
  if (index < 0 || index >= static_cast<int>(widths_.size())) return -1;
  return static_cast<int>(widths_[static_cast<size_t>(index)]);
}

bool GridLayout::SetRowHeightRaw(int row, int height) {
  if (row < 0 || row >= rows_) return false;
  // Negative heights are stored as 0, which the key and scroll code treat as hidden. The raw
  // setters do not recompute the scroll bars; the caller has to.
  heights_[static_cast<size_t>(row)] = static_cast<unsigned>(std::max(0, height));
  top_left_ = CellId{};
  return true;
}

bool GridLayout::SetColumnWidthRaw(int col, int width) {
  if (col < 0 || col >= cols_) return false;
  const int index = col < static_cast<int>(col_order_.size()) ? col_order_[static_cast<size_t>(col)] : col;
  if (index < 0 || index >= static_cast<int>(widths_.size())) return false;
  widths_[static_cast<size_t>(index)] = static_cast<unsigned>(std::max(0, width));
  top_left_ = CellId{};
  return true;
}

bool GridLayout::SetRowHeight(int row, int height) {
  if (!SetRowHeightRaw(row, std::max(height, min_row_height))) return false;
  ResetScrollBars();
  return true;
}

bool GridLayout::SetColumnWidth(int col, int width) {
  if (!SetColumnWidthRaw(col, std::max(width, min_column_width))) return false;
  ResetScrollBars();
  return true;
}

int GridLayout::GetFixedRowHeight() const {
  int sum = 0;
  for (int i = 0; i < fixed_rows_; ++i) sum += GetRowHeight(i);
  return sum;
}

int GridLayout::GetFixedColumnWidth() const {
  int sum = 0;
  for (int i = 0; i < fixed_cols_; ++i) sum += GetColumnWidth(i);
  return sum;
}

int GridLayout::GetVirtualHeight() const {
  int sum = 0;
  for (int i = 0; i < rows_; ++i) sum += GetRowHeight(i);
  return sum;
}

int GridLayout::GetVirtualWidth() const {
  int sum = 0;
  for (int i = 0; i < cols_; ++i) sum += GetColumnWidth(i);
  return sum;
}

// ----- Client area and scroll bars ------------------------------------------

void GridLayout::SetArea(int width, int height, int vbar_width, int hbar_height) {
  area_w_ = std::max(0, width);
  area_h_ = std::max(0, height);
  vbar_w_ = std::max(0, vbar_width);
  hbar_h_ = std::max(0, hbar_height);
  ResetScrollBars();
}

int GridLayout::client_width() const { return std::max(0, area_w_ - (vbar_shown() ? vbar_w_ : 0)); }
int GridLayout::client_height() const { return std::max(0, area_h_ - (hbar_shown() ? hbar_h_ : 0)); }

void GridLayout::ResetScrollBars() {
  top_left_ = CellId{};
  if (area_w_ <= 0 || area_h_ <= 0) return;
  const int fixed_w = GetFixedColumnWidth();
  const int fixed_h = GetFixedRowHeight();
  int avail_w = area_w_ - fixed_w;
  int avail_h = area_h_ - fixed_h;
  // When the fixed rows or columns fill the area, no bar shows and both positions return to 0.
  if (avail_w <= 0 || avail_h <= 0) {
    bars_ = 0;
    vpos_ = hpos_ = 0;
    return;
  }
  const int need_h = GetVirtualHeight() - fixed_h;
  const int need_w = GetVirtualWidth() - fixed_w;
  bool vbar = false;
  // Each bar takes room from the other direction, so the checks run in order. Example: area 200 by
  // 100, fixed 20 by 20, content 300 by 90, bars 16 and 15 thick. need_h 70 fits in 80, but need_w
  // 280 does not fit in 180, so the height drops to 65. That brings in the vertical bar, which
  // leaves a width of 164.
  if (avail_h < need_h) {
    vbar = true;
    avail_w -= vbar_w_;
  }
  if (avail_w < need_w) {
    avail_h -= hbar_h_;
    // The horizontal bar can make the vertical one needed after all.
    if (!vbar && avail_h < need_h) {
      vbar = true;
      avail_w -= vbar_w_;
    }
  }
  bars_ = 0;
  if (avail_h < need_h) {
    bars_ |= 2;
    // The range is the non-fixed extent less one and the page is the room left, so vmax_pos equals
    // need_h - avail_h; in the example 69 - 65 + 1 = 5.
    vrange_ = need_h - 1;
  } else {
    vrange_ = 0;
  }
  if (avail_w < need_w) {
    bars_ |= 1;
    hrange_ = need_w - 1;
  } else {
    hrange_ = 0;
  }
  hpage_ = hrange_ == 0 ? 0 : std::max(0, avail_w);
  vpage_ = vrange_ == 0 ? 0 : std::max(0, avail_h);
  vpos_ = std::clamp(vpos_, 0, vmax_pos());
  hpos_ = std::clamp(hpos_, 0, hmax_pos());
}

int GridLayout::vmax_pos() const { return vrange_ <= 0 ? 0 : std::max(0, vrange_ - vpage_ + 1); }
int GridLayout::hmax_pos() const { return hrange_ <= 0 ? 0 : std::max(0, hrange_ - hpage_ + 1); }

void GridLayout::SetScrollPos(bool vertical, int pos) {
  if (vertical)
    vpos_ = std::clamp(pos, 0, vmax_pos());
  else
    hpos_ = std::clamp(pos, 0, hmax_pos());
  top_left_ = CellId{};
}

ScrollRepaint GridLayout::VScroll(int code, int thumb) { return Scroll(true, code, thumb); }
ScrollRepaint GridLayout::HScroll(int code, int thumb) { return Scroll(false, code, thumb); }

// Line and page steps move by whole row or column sizes counted from the top-left cell. The result
// is None whenever the position did not change, Body for line and page steps, and Whole for top
// and bottom.
ScrollRepaint GridLayout::Scroll(bool vertical, int code, int thumb) {
  const int old_pos = vertical ? vpos_ : hpos_;
  const int range = vertical ? vrange_ : hrange_;
  const CellId tl = GetTopLeftNonFixedCell();
  const int first = vertical ? fixed_rows_ : fixed_cols_;
  const int count = vertical ? rows_ : cols_;
  const int top = vertical ? tl.row : tl.col;
  const int avail = vertical ? client_height() - GetFixedRowHeight() : client_width() - GetFixedColumnWidth();
  int pos = old_pos;
  ScrollRepaint repaint = ScrollRepaint::Body;
  switch (code) {
    case SB_LINEDOWN: {
      if (pos >= range || count == 0) return ScrollRepaint::None;
      int i = top;
      while (i < count - 1 && SizeAt(vertical, i) <= 0) ++i;
      pos += std::max(0, SizeAt(vertical, std::min(i, count - 1)));
      break;
    }
    case SB_LINEUP: {
      if (pos <= 0 || top <= first) return ScrollRepaint::None;
      int i = top - 1;
      while (i > first && SizeAt(vertical, i) <= 0) --i;
      pos = std::max(0, pos - std::max(0, SizeAt(vertical, i)));
      break;
    }
    case SB_PAGEDOWN: {
      // A page moves by the rows that were shown whole, so that the one
      // cut at the bottom becomes the first and positions stay on row
      // boundaries.
      if (pos >= range) return ScrollRepaint::None;
      int sum = 0;
      // Example: with room 100 and rows of 30 from the top, three fit, so the position advances 90
      // and the fourth row, cut at the bottom before, becomes the top. A top row taller than the
      // room still advances by its own size.
      for (int i = top; i < count && sum + SizeAt(vertical, i) <= avail; ++i) sum += SizeAt(vertical, i);
      if (sum == 0 && top < count) sum = SizeAt(vertical, top);
      pos = std::min(range, pos + std::max(sum, 1));
      break;
    }
    case SB_PAGEUP: {
      if (pos <= 0) return ScrollRepaint::None;
      int sum = 0;
      int i = top - 1;
      for (; i >= first && sum + SizeAt(vertical, i) <= avail; --i) sum += SizeAt(vertical, i);
      if (sum == 0 && i >= first) sum = SizeAt(vertical, i);
      pos = std::max(0, pos - std::max(sum, 1));
      break;
    }
    case SB_TOP:
      if (pos <= 0) return ScrollRepaint::None;
      pos = 0;
      repaint = ScrollRepaint::Whole;
      break;
    case SB_BOTTOM:
      if (pos >= range) return ScrollRepaint::None;
      pos = range;
      repaint = ScrollRepaint::Whole;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The thumb sets the position directly, so it may stop inside a row; a repaint is reported
      // only when that changes the top-left cell.
      SetScrollPos(vertical, thumb);
      const CellId now = GetTopLeftNonFixedCell();
      return now == tl ? ScrollRepaint::None : ScrollRepaint::Body;
    }
    default:
      return ScrollRepaint::None;
  }
  SetScrollPos(vertical, pos);
  if ((vertical ? vpos_ : hpos_) == old_pos) return ScrollRepaint::None;
  return repaint;
}

// ----- Where cells lie --------------------------------------------------------

CellId GridLayout::GetTopLeftNonFixedCell() {
  if (top_left_.row >= 0 && top_left_.col >= 0) return top_left_;
  // Adds sizes from the first non-fixed index until the sum reaches the position and returns the
  // next index, so a partly scrolled row or column is skipped. Example with no fixed columns and
  // widths 30, 40, 50: hpos 30 gives column 1 and hpos 35 gives column 2. When non-fixed ones
  // exist, the result stays at or below count - 1.
  auto walk = [this](bool vertical, int start, int count, int pos) {
    int i = start;
    if (pos <= 0) return i;
    int sum = 0;
    while (i < count) {
      sum += SizeAt(vertical, i);
      if (i + 1 >= count) break;
      ++i;
      if (sum >= pos) break;
    }
    return i;
  };
  top_left_.col = walk(false, fixed_cols_, cols_, hpos_);
  top_left_.row = walk(true, fixed_rows_, rows_, vpos_);
  return top_left_;
}

// Fails for valid non-fixed cells scrolled off before the top-left one. Fixed cells are measured
// from 0, and others from the fixed extent plus the shown cells before them. Cells past the right
// or bottom edge still get an origin outside the client area.
bool GridLayout::GetCellOrigin(int row, int col, GridPoint* origin) {
  if (!IsValid(row, col)) return false;
  const CellId tl = GetTopLeftNonFixedCell();
  if (col >= fixed_cols_ && col < tl.col) return false;
  if (row >= fixed_rows_ && row < tl.row) return false;
  GridPoint p;
  if (col < fixed_cols_) {
    for (int i = 0; i < col; ++i) p.x += GetColumnWidth(i);
  } else {
    p.x = GetFixedColumnWidth();
    for (int i = tl.col; i < col; ++i) p.x += GetColumnWidth(i);
  }
  if (row < fixed_rows_) {
    for (int i = 0; i < row; ++i) p.y += GetRowHeight(i);
  } else {
    p.y = GetFixedRowHeight();
    for (int i = tl.row; i < row; ++i) p.y += GetRowHeight(i);
  }
  if (origin != nullptr) *origin = p;
  return true;
}

bool GridLayout::GetCellRect(int row, int col, CellRect* rect) {
  GridPoint p;
  if (!GetCellOrigin(row, col, &p)) return false;
  if (rect != nullptr) {
    rect->left = p.x;
    rect->top = p.y;
    // Right and bottom are inclusive: a width of 30 at x 10 gives right 39.
    rect->right = p.x + GetColumnWidth(col) - 1;
    rect->bottom = p.y + GetRowHeight(row) - 1;
  }
  return true;
}

CellRange GridLayout::GetVisibleNonFixedCellRange(CellRect* rect) {
  const CellId tl = GetTopLeftNonFixedCell();
  const int cw = client_width();
  const int ch = client_height();
  int bottom = GetFixedRowHeight();
  int i = tl.row;
  for (; i < rows_; ++i) {
    bottom += GetRowHeight(i);
    // The first row whose bottom reaches the client height ends the range, so a partly shown row
    // counts; when all rows fit, the index is clamped to rows_ - 1.
    if (bottom >= ch) break;
  }
  const int max_row = std::min(i, rows_ - 1);
  int right = GetFixedColumnWidth();
  int j = tl.col;
  for (; j < cols_; ++j) {
    right += GetColumnWidth(j);
    if (right >= cw) break;
  }
  const int max_col = std::min(j, cols_ - 1);
  if (rect != nullptr) *rect = CellRect{0, 0, std::min(cw, right), std::min(ch, bottom)};
  return CellRange{tl.row, tl.col, max_row, max_col};
}

CellRange GridLayout::GetVisibleRowHeadingRange() {
  CellRange r = GetVisibleNonFixedCellRange();
  const int cw = client_width();
  int right = 0;
  // The range covers the fixed columns plus the top-left column, unless a fixed column already
  // reaches the client width, which then ends it.
  int last = std::min(GetTopLeftNonFixedCell().col, cols_ - 1);
  for (int i = 0; i < fixed_cols_; ++i) {
    right += GetColumnWidth(i);
    if (right >= cw) {
      last = i;
      break;
    }
  }
  r.min_col = 0;
  r.max_col = last;
  return r;
}

bool GridLayout::IsCellVisible(int row, int col) {
  GridPoint p;
  if (!GetCellOrigin(row, col, &p)) return false;
  // Only the origin is tested, so a cell cut at the right or bottom edge counts as visible.
  return p.x < client_width() && p.y < client_height();
}

GridPoint GridLayout::GetLeadingVisibleExtent() {
  GridPoint e;
  for (int i = 0; i < rows_ && IsCellVisible(i, 0); ++i) e.y += GetRowHeight(i);
  for (int i = 0; i < cols_ && IsCellVisible(0, i); ++i) e.x += GetColumnWidth(i);
  return e;
}

CellId GridLayout::GetCellFromPt(GridPoint pt) {
  CellId cell;
  if (pt.x < 0 || pt.y < 0) return cell;
  const CellId tl = GetTopLeftNonFixedCell();
  const int fixed_w = GetFixedColumnWidth();
  const int fixed_h = GetFixedRowHeight();
  int x = 0;
  int col = 0;
  // Points right of the fixed extent are measured from the top-left column. Example: fixed width
  // 40, top-left column 5 and widths of 50. For x 100 the sum reaches 90 after column 5, then 140
  // in column 6, which is the result.
  if (pt.x >= fixed_w) {
    x = fixed_w;
    col = tl.col;
  }
  for (; col < cols_; ++col) {
    x += GetColumnWidth(col);
    if (x > pt.x) break;
  }
  cell.col = col < cols_ ? col : -1;
  int y = 0;
  int row = 0;
  if (pt.y >= fixed_h) {
    y = fixed_h;
    row = tl.row;
  }
  for (; row < rows_; ++row) {
    y += GetRowHeight(row);
    if (y > pt.y) break;
  }
  cell.row = row < rows_ ? row : -1;
  return cell;
}

bool GridLayout::IsOverColumnDivider(GridPoint pt, int capture_range) {
  if (pt.y >= GetFixedRowHeight()) return false;
  const CellId cell = GetCellFromPt(pt);
  GridPoint origin;
  if (!GetCellOrigin(cell.row, cell.col, &origin)) return false;
  // Only points in the heading rows are tested. The left edge of any column but 0, and the right
  // edge of every column, count within capture_range. Example: origin 100, width 50, range 4, so x
  // 147 is 3 from the right edge and matches.
  if (pt.x - origin.x < capture_range && cell.col != 0) return true;
  return origin.x + GetColumnWidth(cell.col) - pt.x < capture_range;
}

bool GridLayout::IsOverRowDivider(GridPoint pt, int capture_range) {
  if (pt.x >= GetFixedColumnWidth()) return false;
  const CellId cell = GetCellFromPt(pt);
  GridPoint origin;
  if (!GetCellOrigin(cell.row, cell.col, &origin)) return false;
  if (pt.y - origin.y < capture_range && cell.row != 0) return true;
  return origin.y + GetRowHeight(cell.row) - pt.y < capture_range;
}

// The visible range is taken once, before scrolling, and the line loops step once per shown row or
// column between it and the target. The last two loops keep scrolling a cell cut at the edge while
// a bar is shown and the cell is not already the leftmost or topmost non-fixed one, which a
// further step would scroll away.
void GridLayout::EnsureVisible(int row, int col) {
  const CellRange vr = GetVisibleNonFixedCellRange();
  auto step = [this](bool vertical, int code) {
    const int before = vertical ? vpos_ : hpos_;
    Scroll(vertical, code, 0);
    return (vertical ? vpos_ : hpos_) != before;
  };
  if (col >= fixed_cols_ && col < cols_) {
    for (int i = vr.max_col + 1; i <= col; ++i)
      if (GetColumnWidth(i) > 0 && !step(false, SB_LINERIGHT)) break;
    for (int i = col; i < vr.min_col; ++i)
      if (GetColumnWidth(i) > 0 && !step(false, SB_LINELEFT)) break;
  }
  if (row >= fixed_rows_ && row < rows_) {
    for (int i = vr.max_row + 1; i <= row; ++i)
      if (GetRowHeight(i) > 0 && !step(true, SB_LINEDOWN)) break;
    for (int i = row; i < vr.min_row; ++i)
      if (GetRowHeight(i) > 0 && !step(true, SB_LINEUP)) break;
  }
  const int fixed_w = GetFixedColumnWidth();
  const int fixed_h = GetFixedRowHeight();
  CellRect rect;
  while (GetCellRect(row, col, &rect) && rect.right >= client_width() && rect.left > fixed_w && hbar_shown()) {
    if (!step(false, SB_LINERIGHT)) break;
  }
  while (GetCellRect(row, col, &rect) && rect.bottom >= client_height() && rect.top > fixed_h && vbar_shown()) {
    if (!step(true, SB_LINEDOWN)) break;
  }
}

}  // namespace velamor::datasheet
