/*
 * Implements the window-free grid behaviour: count changes that keep the selection, anchor and
 * focus inside the grid, and selection building. Every Select* path and ResetSelectedRange end in
 * SetSelectedRange, which repaints cells leaving and entering the selection. Focus moves repaint
 * the old and new cells and their headings, and scroll requests end any edit before the layout
 * moves. The host may be null, so every host call is guarded and a host-less core still keeps its
 * own state.
 */
#include "datasheet/grid_core.h"

#include <algorithm>

namespace velamor::datasheet {

void GridSelection::Prune(int rows, int cols) {
  // Erasing through the iterator that erase returns keeps the loop valid while cells are dropped.
  for (auto it = map_.begin(); it != map_.end();) {
    if (it->second.row >= rows || it->second.col >= cols)
      it = map_.erase(it);
    else
      ++it;
  }
}

// ----- Counts -------------------------------------------------------------------

bool GridCore::SetRowCount(int n, int new_height) {
  // An unchanged count succeeds at once, with no pruning or repaint.
  if (n == layout_.row_count()) return true;
  if (n < 0) return false;
  // The focus is dropped while the layout still holds the old rows, so SetFocusCell still finds
  // the old cell valid and repaints it.
  if (focus_.row >= n) SetFocusCell(-1, -1);
  if (!layout_.SetRowCount(n, new_height)) return false;
  // Cells on the removed rows leave the selection, so GetSelectedCellRange never reports a row
  // beyond the new count.
  selection_.Prune(n, layout_.column_count());
  if (anchor_.row >= n) anchor_ = CellId{};
  if (host_ != nullptr) {
    host_->ScrollBarsChanged();
    host_->InvalidateAll();
  }
  return true;
}

bool GridCore::SetColumnCount(int n, int new_width) {
  if (n == layout_.column_count()) return true;
  if (n < 0) return false;
  if (focus_.col >= n) SetFocusCell(-1, -1);
  if (!layout_.SetColumnCount(n, new_width)) return false;
  selection_.Prune(layout_.row_count(), n);
  if (anchor_.col >= n) anchor_ = CellId{};
  if (host_ != nullptr) {
    host_->ScrollBarsChanged();
    host_->InvalidateAll();
  }
  return true;
}

bool GridCore::SetFixedRowCount(int n, int new_height) {
  if (n == layout_.fixed_row_count()) return true;
  // Selection clamping depends on the fixed counts, so the selection and focus are reset when the
  // fixed rows change.
  ResetSelectedRange();
  if (!layout_.SetFixedRowCount(n, new_height)) return false;
  if (host_ != nullptr) {
    host_->ScrollBarsChanged();
    host_->InvalidateAll();
  }
  return true;
}

bool GridCore::SetFixedColumnCount(int n, int new_width) {
  if (n == layout_.fixed_column_count()) return true;
  if (!layout_.SetFixedColumnCount(n, new_width)) return false;
  ResetSelectedRange();
  if (host_ != nullptr) {
    host_->ScrollBarsChanged();
    host_->InvalidateAll();
  }
  return true;
}

// ----- Selection ------------------------------------------------------------------

void GridCore::SetSelectedRange(int min_row, int min_col, int max_row, int max_col, bool select) {
  // With select false the call changes nothing; the old selection stays.
  if (!selection_enabled || !select) return;
  const int fr = layout_.fixed_row_count();
  const int fc = layout_.fixed_column_count();
  // A row inside the fixed rows moves to the first non-fixed row, and a column likewise; -1 and
  // rows past the fixed ones are kept. With 1 fixed row, min_row 0 becomes 1.
  auto clamp_row = [fr](int r) { return r >= 0 && r < fr ? fr : r; };
  auto clamp_col = [fc](int c) { return c >= 0 && c < fc ? fc : c; };
  const CellRange block{clamp_row(min_row), clamp_col(min_col), clamp_row(max_row), clamp_col(max_col)};
  const CellRange visible = layout_.GetVisibleNonFixedCellRange();
  const CellRange headings = layout_.GetVisibleRowHeadingRange();
  auto shown = [&](int r, int c) { return visible.Contains(r, c) || headings.Contains(r, c); };
  // Only cells that leave the selection and are on screen are repainted here; cells staying in the
  // block are repainted by the insert loop.
  for (const auto& [key, cell] : selection_.cells()) {
    if (layout_.IsValid(cell.row, cell.col) && !block.Contains(cell.row, cell.col) && shown(cell.row, cell.col))
      Repaint(cell.row, cell.col);
  }
  selection_.Clear();
  if (!block.IsValid()) return;
  // The block's end is clipped to the grid, so a range past the last row or column selects only
  // the cells that exist.
  const int last_row = std::min(block.max_row, layout_.row_count() - 1);
  const int last_col = std::min(block.max_col, layout_.column_count() - 1);
  for (int r = block.min_row; r <= last_row; ++r) {
    for (int c = block.min_col; c <= last_col; ++c) {
      selection_.Insert(r, c);
      if (shown(r, c)) Repaint(r, c);
    }
  }
}

void GridCore::ResetSelectedRange() {
  SetSelectedRange(-1, -1, -1, -1);
  SetFocusCell(-1, -1);
}

CellRange GridCore::GetSelectedCellRange() const {
  // An empty selection gives a range whose minimums are the counts and maximums -1, so min lies
  // above max.
  if (selection_.empty()) return CellRange{layout_.row_count(), layout_.column_count(), -1, -1};
  CellRange r{layout_.row_count(), layout_.column_count(), -1, -1};
  for (const auto& [key, cell] : selection_.cells()) {
    r.min_row = std::min(r.min_row, cell.row);
    r.min_col = std::min(r.min_col, cell.col);
    r.max_row = std::max(r.max_row, cell.row);
    r.max_col = std::max(r.max_col, cell.col);
  }
  return r;
}

bool GridCore::IsCellSelected(int row, int col) const { return selection_enabled && selection_.Contains(row, col); }

bool GridCore::IsColumnSelected(int col) const {
  if (layout_.row_count() <= 0 || col < 0 || col >= layout_.column_count() || !selection_enabled) return false;
  // Only rows 1 up to 127 are checked, so with 300 rows a column counts as selected when rows 1 to
  // 127 are; row 0 is never checked.
  const int end = std::min(layout_.row_count(), 128);
  for (int r = 1; r < end; ++r)
    if (!selection_.Contains(r, col)) return false;
  return true;
}

void GridCore::SelectAllCells() {
  // The wait cursor covers the possibly long insert loop; afterwards the cursor for the current
  // mouse mode is restored.
  if (host_ != nullptr) host_->SetCursorShape(GridCursor::Wait);
  SetSelectedRange(layout_.fixed_row_count(), layout_.fixed_column_count(), layout_.row_count() - 1,
                   layout_.column_count() - 1);
  if (host_ != nullptr) host_->SetCursorShape(CursorForMode());
}

void GridCore::SelectCells(CellId cell) {
  if (!layout_.IsValid(cell.row, cell.col)) return;
  if (cell.row < layout_.fixed_row_count() || cell.col < layout_.fixed_column_count()) return;
  // The block spans from the anchor to the clicked cell in both directions, so dragging up or left
  // still gives min not above max.
  SetSelectedRange(std::min(anchor_.row, cell.row), std::min(anchor_.col, cell.col), std::max(anchor_.row, cell.row),
                   std::max(anchor_.col, cell.col));
}

void GridCore::SelectRows(CellId cell) {
  if (!layout_.IsValid(cell.row, cell.col) || cell.row < layout_.fixed_row_count()) return;
  SetSelectedRange(std::min(anchor_.row, cell.row), layout_.fixed_column_count(), std::max(anchor_.row, cell.row),
                   layout_.column_count() - 1);
}

void GridCore::SelectColumns(CellId cell) {
  if (!layout_.IsValid(cell.row, cell.col) || cell.col < layout_.fixed_column_count()) return;
  if (host_ != nullptr) host_->SetCursorShape(GridCursor::Wait);
  // With more than 256 rows only the clicked column is selected, not the span from the anchor.
  const int first = many_rows() ? cell.col : std::min(anchor_.col, cell.col);
  const int last = many_rows() ? cell.col : std::max(anchor_.col, cell.col);
  SetSelectedRange(layout_.fixed_row_count(), first, layout_.row_count() - 1, last);
  if (host_ != nullptr) host_->SetCursorShape(CursorForMode());
}

void GridCore::OnSelecting(CellId cell) {
  if (!selection_enabled) return;
  switch (mouse_mode_) {
    case MOUSE_SELECT_ALL:
      SelectAllCells();
      break;
    case MOUSE_SELECT_COL:
      SelectColumns(cell);
      break;
    case MOUSE_SELECT_ROW:
      SelectRows(cell);
      break;
    case MOUSE_SELECT_CELLS:
      SelectCells(cell);
      break;
    default:
      break;
  }
}

void GridCore::RedrawHeadings(int row, int col, bool row_changed, bool col_changed) {
  if (!track_focus_cell) return;
  // Repainting the fixed cells of the changed column and row lets the headings follow the focus;
  // with track_focus_cell off they are left as they are.
  if (col_changed)
    for (int r = 0; r < layout_.fixed_row_count(); ++r) Repaint(r, col);
  if (row_changed)
    for (int c = 0; c < layout_.fixed_column_count(); ++c) Repaint(row, c);
}

CellId GridCore::SetFocusCell(int row, int col) {
  const CellId old = focus_;
  // The same cell again returns at once, without repaints.
  if (old.row == row && old.col == col) return old;
  // A focus inside the fixed rows or columns moves to the first non-fixed one; -1 stays, which
  // clears the focus.
  if (row != -1 && row < layout_.fixed_row_count()) row = layout_.fixed_row_count();
  if (col != -1 && col < layout_.fixed_column_count()) col = layout_.fixed_column_count();
  focus_ = CellId{row, col};
  // The old cell is repainted only when it was inside the grid, since (-1, -1) has nothing to
  // draw.
  if (layout_.IsValid(old.row, old.col)) {
    Repaint(old.row, old.col);
    RedrawHeadings(old.row, old.col, old.row != row, old.col != col);
  }
  if (layout_.IsValid(row, col)) {
    Repaint(row, col);
    RedrawHeadings(row, col, old.row != row, old.col != col);
  }
  return old;
}

void GridCore::OnRowHeadingClick(CellId cell) {
  if (!layout_.IsValid(cell.row, cell.col) || !row_headings_select_rows) return;
  // A click on a fixed-row heading selects everything; a click on any other row heading selects
  // rows.
  mouse_mode_ = cell.row < layout_.fixed_row_count() ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
  OnSelecting(cell);
}

void GridCore::OnColumnHeadingClick(CellId cell) {
  if (!layout_.IsValid(cell.row, cell.col) || !column_headings_select_columns) return;
  mouse_mode_ = cell.col < layout_.fixed_column_count() ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
  OnSelecting(cell);
}

uint32_t GridCore::CellState(int row, int col) const {
  uint32_t state = 0;
  if (IsCellSelected(row, col)) state |= GVIS_SELECTED;
  // Fixed rows and columns both set GVIS_FIXED, plus the bit telling which kind; a corner cell
  // gets all three.
  if (row < layout_.fixed_row_count()) state |= GVIS_FIXED | GVIS_FIXEDROW;
  if (col < layout_.fixed_column_count()) state |= GVIS_FIXED | GVIS_FIXEDCOL;
  if (focus_.row == row && focus_.col == col) state |= GVIS_FOCUSED;
  return state;
}

// ----- Scrolling ---------------------------------------------------------------------

void GridCore::VScroll(int code, int thumb) {
  // Any open edit ends first, so the editor is not left over a cell that has scrolled away.
  if (host_ != nullptr) host_->EndEditing();
  const ScrollRepaint r = layout_.VScroll(code, thumb);
  if (host_ == nullptr) return;
  host_->ScrollBarsChanged();
  // The layout tells how much moved: the whole grid or only the scrolled body past the fixed rows
  // or columns.
  if (r == ScrollRepaint::Whole) host_->InvalidateAll();
  if (r == ScrollRepaint::Body) host_->InvalidateScrolled(true);
}

void GridCore::HScroll(int code, int thumb) {
  if (host_ != nullptr) host_->EndEditing();
  const ScrollRepaint r = layout_.HScroll(code, thumb);
  if (host_ == nullptr) return;
  host_->ScrollBarsChanged();
  if (r == ScrollRepaint::Whole) host_->InvalidateAll();
  if (r == ScrollRepaint::Body) host_->InvalidateScrolled(false);
}

void GridCore::EnsureVisible(int row, int col) {
  // The positions are kept to repaint only when EnsureVisible actually scrolled.
  const int v = layout_.vpos();
  const int h = layout_.hpos();
  layout_.EnsureVisible(row, col);
  if (host_ != nullptr && (v != layout_.vpos() || h != layout_.hpos())) {
    host_->ScrollBarsChanged();
    host_->InvalidateAll();
  }
}

GridCursor GridCore::CursorForMode() const {
  // The resize cursor shows both while hovering over a divider and while dragging it.
  if (mouse_mode_ == MOUSE_OVER_ROW_DIVIDE || mouse_mode_ == MOUSE_SIZING_ROW) return GridCursor::SizeNS;
  if (mouse_mode_ == MOUSE_OVER_COL_DIVIDE || mouse_mode_ == MOUSE_SIZING_COL) return GridCursor::SizeWE;
  return GridCursor::Arrow;
}

}  // namespace velamor::datasheet
