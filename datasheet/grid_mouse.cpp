// The grid's mouse state machine: selecting by clicks and drags, sizing
// rows and columns at the heading dividers, editing on a click of the focus
// cell, automatic sizes on a divider double click, context menus, the wheel.
#include <algorithm>

#include "datasheet/grid_core.h"

namespace velamor::datasheet {

// Besides taking focus, a press outside the cells only records the point and cell. Shift keeps the
// anchor, falling back to the focus when the anchor is invalid. A press on the focus cell without
// Ctrl, when the cell is editable, only arms MOUSE_PREPARE_EDIT; OnLButtonUp starts the edit.
void GridCore::OnLButtonDown(GridPoint pt, GridModifiers mods) {
  if (host_ != nullptr) host_->TakeFocus();
  button_down_pt_ = pt;
  left_down_ = true;
  const CellId cell = layout_.GetCellFromPt(pt);
  button_down_cell_ = cell;
  if (!layout_.IsValid(cell.row, cell.col)) return;
  if (!mods.shift)
    anchor_ = cell;
  else if (!layout_.IsValid(anchor_.row, anchor_.col))
    anchor_ = focus_;
  if (host_ != nullptr) host_->EndEditing();
  if (cell == focus_ && !mods.ctrl && host_ != nullptr && host_->IsCellEditable(cell.row, cell.col)) {
    mouse_mode_ = MOUSE_PREPARE_EDIT;
    return;
  }
  const bool fixed = cell.row < layout_.fixed_row_count() || cell.col < layout_.fixed_column_count();
  // A press on a selected cell keeps the selection and moves the focus, and with Ctrl it stops
  // there. Any other press moves the focus, or clears it for heading cells, unless a hover already
  // put the mode on a divider.
  if (selection_enabled && IsCellSelected(cell.row, cell.col)) {
    SetFocusCell(cell.row, cell.col);
    if (mods.ctrl) return;
  } else if (mouse_mode_ != MOUSE_OVER_COL_DIVIDE && mouse_mode_ != MOUSE_OVER_ROW_DIVIDE) {
    if (fixed)
      SetFocusCell(-1, -1);
    else
      SetFocusCell(cell.row, cell.col);
  }
  // Checks the dividers here for a press that no mouse move preceded.
  if (mouse_mode_ == MOUSE_NOTHING) {
    if (columns_resizable && layout_.IsOverColumnDivider(pt, resize_capture_range)) {
      mouse_mode_ = MOUSE_OVER_COL_DIVIDE;
      if (host_ != nullptr) host_->SetCursorShape(GridCursor::SizeWE);
    } else if (rows_resizable && layout_.IsOverRowDivider(pt, resize_capture_range)) {
      mouse_mode_ = MOUSE_OVER_ROW_DIVIDE;
      if (host_ != nullptr) host_->SetCursorShape(GridCursor::SizeNS);
    }
  }
  if (mouse_mode_ == MOUSE_OVER_COL_DIVIDE) {
    StartSizing(pt, true);
  } else if (mouse_mode_ == MOUSE_OVER_ROW_DIVIDE) {
    StartSizing(pt, false);
  } else {
    // Heading rows take precedence, so a press in the corner cell counts as a column heading
    // click.
    if (host_ != nullptr) host_->SendNotify(cell.row, cell.col, LVN_ITEMCHANGING);
    if (cell.row < layout_.fixed_row_count()) {
      OnColumnHeadingClick(cell);
    } else if (cell.col < layout_.fixed_column_count()) {
      OnRowHeadingClick(cell);
    } else {
      mouse_mode_ = MOUSE_SELECT_CELLS;
      OnSelecting(cell);
    }
  }
  last_pt_ = pt;
}

// Starts a divider drag: which row or column is sized, and its tracking line.
void GridCore::StartSizing(GridPoint pt, bool columns) {
  // Picks the row or column whose far edge is grabbed. Within the capture range of a cell's near
  // edge, the previous one is sized: with range 4, a press at 102 in column 3 at origin 100 sizes
  // column 2. When the last column is narrower than the range and the press lies near the visible
  // right end, the last column is sized instead.
  const int cap = resize_capture_range;
  const int count = columns ? layout_.column_count() : layout_.row_count();
  int index = columns ? button_down_cell_.col : button_down_cell_.row;
  auto size_of = [&](int i) { return columns ? layout_.GetColumnWidth(i) : layout_.GetRowHeight(i); };
  CellRect visible;
  layout_.GetVisibleNonFixedCellRange(&visible);
  const int p = columns ? pt.x : pt.y;
  const bool last_narrow = size_of(count - 1) < cap;
  if (last_narrow && std::abs(p - (columns ? visible.right : visible.bottom)) < cap) index = count - 1;
  GridPoint origin;
  if (!layout_.GetCellOrigin(columns ? button_down_cell_.row : index, columns ? index : button_down_cell_.col,
                             &origin))
    return;
  int start = columns ? origin.x : origin.y;
  if (p - start < cap && !(index == count - 1 && last_narrow) && index > 0) {
    --index;
    if (!layout_.GetCellOrigin(columns ? button_down_cell_.row : index, columns ? index : button_down_cell_.col,
                               &origin))
      return;
    start = columns ? origin.x : origin.y;
  }
  sizing_index_ = index;
  sizing_origin_ = start;
  mouse_mode_ = columns ? MOUSE_SIZING_COL : MOUSE_SIZING_ROW;
  if (host_ != nullptr) host_->TrackingLine(columns, p, true);
  last_pt_ = pt;
}

void GridCore::EndSizing(GridPoint pt, bool columns) {
  // The tracking line is always removed, and a release at the press point or at (0, 0) leaves
  // sizes alone. The new size is the release position less the sized column's origin in row 0 (or
  // the row's origin in column 0), at least 1, then raised to the minimum by the setter. If that
  // origin is scrolled off, nothing changes.
  if (host_ != nullptr) host_->TrackingLine(columns, 0, false);
  if (pt == button_down_pt_ || (pt.x == 0 && pt.y == 0)) return;
  GridPoint origin;
  const bool ok = columns ? layout_.GetCellOrigin(0, sizing_index_, &origin)
                          : layout_.GetCellOrigin(sizing_index_, 0, &origin);
  if (!ok) return;
  if (columns)
    layout_.SetColumnWidth(sizing_index_, std::max(1, pt.x - origin.x));
  else
    layout_.SetRowHeight(sizing_index_, std::max(1, pt.y - origin.y));
  if (host_ != nullptr) {
    host_->ScrollBarsChanged();
    host_->InvalidateAll();
  }
}

void GridCore::OnMouseMove(GridPoint pt, bool left_down) {
  // With the button held, a drag extends the selection or moves the tracking line. Without it,
  // hovering updates the divider mode and changes the cursor only when the mode changes.
  if (left_down && left_down_ && mouse_mode_ != MOUSE_NOTHING) {
    if (!layout_.IsValid(button_down_cell_.row, button_down_cell_.col)) return;
    switch (mouse_mode_) {
      case MOUSE_SELECT_COL:
      case MOUSE_SELECT_ROW:
      case MOUSE_SELECT_CELLS: {
        const CellId cell = layout_.GetCellFromPt(pt);
        if (!layout_.IsValid(cell.row, cell.col)) return;
        if (cell != focus_) {
          OnSelecting(cell);
          const bool fixed = cell.row < layout_.fixed_row_count() || cell.col < layout_.fixed_column_count();
          // The focus follows the drag into non-fixed cells, and into heading cells only while
          // rows are being selected.
          if (!fixed || mouse_mode_ == MOUSE_SELECT_ROW) SetFocusCell(cell.row, cell.col);
        }
        break;
      }
      case MOUSE_SIZING_COL:
        if (host_ != nullptr) host_->TrackingLine(true, pt.x, true);
        break;
      case MOUSE_SIZING_ROW:
        if (host_ != nullptr) host_->TrackingLine(false, pt.y, true);
        break;
      default:
        break;
    }
  } else if (!left_down) {
    if (columns_resizable && layout_.IsOverColumnDivider(pt, resize_capture_range)) {
      if (mouse_mode_ != MOUSE_OVER_COL_DIVIDE && host_ != nullptr) host_->SetCursorShape(GridCursor::SizeWE);
      mouse_mode_ = MOUSE_OVER_COL_DIVIDE;
    } else if (rows_resizable && layout_.IsOverRowDivider(pt, resize_capture_range)) {
      if (mouse_mode_ != MOUSE_OVER_ROW_DIVIDE && host_ != nullptr) host_->SetCursorShape(GridCursor::SizeNS);
      mouse_mode_ = MOUSE_OVER_ROW_DIVIDE;
    } else if (mouse_mode_ != MOUSE_NOTHING) {
      if (host_ != nullptr) host_->SetCursorShape(GridCursor::Arrow);
      mouse_mode_ = MOUSE_NOTHING;
    }
  }
  last_pt_ = pt;
}

void GridCore::OnLButtonUp(GridPoint pt) {
  left_down_ = false;
  GridPoint rel{0, 0};
  GridPoint origin;
  // The release offset within the focus cell is passed to BeginEdit; it stays (0, 0) when the
  // focus cell has no origin.
  if (layout_.GetCellOrigin(focus_.row, focus_.col, &origin)) rel = GridPoint{pt.x - origin.x, pt.y - origin.y};
  switch (mouse_mode_) {
    case MOUSE_PREPARE_EDIT:
      mouse_mode_ = MOUSE_NOTHING;
      if (host_ != nullptr) host_->BeginEdit(focus_.row, focus_.col, rel, VK_LBUTTON, 0);
      break;
    case MOUSE_SIZING_COL:
      EndSizing(pt, true);
      break;
    case MOUSE_SIZING_ROW:
      EndSizing(pt, false);
      break;
    default:
      if (host_ != nullptr) {
        host_->SendNotify(focus_.row, focus_.col, LVN_ITEMCHANGED);
        host_->SendNotify(button_down_cell_.row, button_down_cell_.col, NM_CLICK);
      }
      break;
  }
  // Whatever the mode, the button-up ends it and restores the arrow. A press that started outside
  // the cells clears the selection, and any other posts the owner command.
  mouse_mode_ = MOUSE_NOTHING;
  if (host_ != nullptr) host_->SetCursorShape(GridCursor::Arrow);
  if (layout_.IsValid(button_down_cell_.row, button_down_cell_.col)) {
    if (host_ != nullptr) host_->PostOwnerCommand();
  } else {
    ResetSelectedRange();
  }
}

void GridCore::OnLButtonDblClk(GridPoint pt) {
  const CellId cell = layout_.GetCellFromPt(pt);
  if (!layout_.IsValid(cell.row, cell.col)) return;
  // The button-up before a double click ends a divider drag; the pointer
  // still sits on the divider.
  if (mouse_mode_ == MOUSE_NOTHING) {
    if (columns_resizable && layout_.IsOverColumnDivider(pt, resize_capture_range))
      mouse_mode_ = MOUSE_OVER_COL_DIVIDE;
    else if (rows_resizable && layout_.IsOverRowDivider(pt, resize_capture_range))
      mouse_mode_ = MOUSE_OVER_ROW_DIVIDE;
  }
  GridPoint origin;
  if (!layout_.GetCellOrigin(cell.row, cell.col, &origin)) return;
  const GridPoint rel{pt.x - origin.x, pt.y - origin.y};
  if (mouse_mode_ == MOUSE_OVER_COL_DIVIDE) {
    // A double click near a cell's left edge sizes the previous column, passing hidden columns
    // leftward, though column 0 is taken as it is. Example: with range 4, a click 2 pixels into
    // column 3 autosizes column 2 when it is shown.
    int col = rel.x < resize_capture_range ? cell.col - 1 : cell.col;
    while (col > 0 && layout_.GetColumnWidth(col) <= 0) --col;
    if (col >= 0 && host_ != nullptr) {
      host_->AutoSizeColumn(col);
      host_->InvalidateAll();
    }
  } else if (mouse_mode_ == MOUSE_OVER_ROW_DIVIDE) {
    int row = rel.y < resize_capture_range ? cell.row - 1 : cell.row;
    while (row > 0 && layout_.GetRowHeight(row) <= 0) --row;
    if (row >= 0 && host_ != nullptr) {
      host_->AutoSizeRow(row);
      host_->InvalidateAll();
    }
  } else if (mouse_mode_ == MOUSE_NOTHING && host_ != nullptr) {
    // Off the dividers, a double click in the body edits the cell when the press landed in a cell,
    // and one in a column heading opens its properties; each is reported as NM_DBLCLK.
    if (cell.row >= layout_.fixed_row_count()) {
      if (layout_.IsValid(button_down_cell_.row, button_down_cell_.col) &&
          cell.col >= layout_.fixed_column_count())
        host_->BeginEdit(cell.row, cell.col, rel, VK_LBUTTON, 0);
    } else if (cell.col >= layout_.fixed_column_count()) {
      host_->ColumnProperties(cell.col);
    }
    host_->SendNotify(cell.row, cell.col, NM_DBLCLK);
  }
}

void GridCore::OnRButtonUp(GridPoint pt) {
  if (host_ != nullptr) host_->EndEditing();
  const CellId cell = layout_.GetCellFromPt(pt);
  if (!layout_.IsValid(cell.row, cell.col)) {
    if (host_ != nullptr) host_->SendNotify(-1, -1, NM_RCLICK);
    ResetSelectedRange();
    if (host_ != nullptr) host_->ShowContextMenu(MENU_OUTSIDE, pt);
    return;
  }
  if (host_ != nullptr) host_->SendNotify(cell.row, cell.col, NM_RCLICK);
  const int fr = layout_.fixed_row_count();
  const int fc = layout_.fixed_column_count();
  const bool in_fixed_row = cell.row < fr;
  const bool in_fixed_col = cell.col < fc;
  int menu = 0;
  // A column heading right click selects the whole column below the headings, unless it is already
  // selected, and focuses its first non-fixed row. A row heading click only moves the focus to the
  // first non-fixed column. The corner cell shows no menu.
  if (in_fixed_row && !in_fixed_col) {
    if (!IsColumnSelected(cell.col)) {
      ResetSelectedRange();
      SetSelectedRange(fr, cell.col, layout_.row_count() - 1, cell.col);
    }
    SetFocusCell(fr, cell.col);
    menu = editable ? MENU_COLUMN_HEADING : MENU_COLUMN_HEADING_READONLY;
  } else if (in_fixed_col && !in_fixed_row) {
    SetFocusCell(cell.row, fc);
    menu = editable ? MENU_ROW_HEADING : MENU_ROW_HEADING_READONLY;
  } else if (!in_fixed_row && !in_fixed_col) {
    menu = editable ? MENU_CELL : MENU_CELL_READONLY;
  }
  if (menu != 0 && host_ != nullptr) host_->ShowContextMenu(menu, pt);
}

void GridCore::OnMouseWheel(int delta) {
  // Deltas accumulate into whole notches of 120, and the rest, negative too since division
  // truncates, is kept for the next event. Example: two deltas of 60 make one notch. Positive
  // notches scroll up, and wheel_lines -1 scrolls a page per notch.
  wheel_rest_ += delta;
  const int notches = wheel_rest_ / 120;
  wheel_rest_ -= notches * 120;
  if (notches == 0) return;
  if (wheel_lines == -1) {
    for (int i = 0; i < std::abs(notches); ++i) VScroll(notches > 0 ? SB_PAGEUP : SB_PAGEDOWN);
  } else {
    const int lines = wheel_lines * std::abs(notches);
    for (int i = 0; i < lines; ++i) VScroll(notches > 0 ? SB_LINEUP : SB_LINEDOWN);
  }
}

}  // namespace velamor::datasheet
