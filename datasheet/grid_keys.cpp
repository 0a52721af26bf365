// The grid's keyboard rules: which cell a key moves the focus to, the
// scrolling that goes with it and the keys handed to other operations.
#include <algorithm>

#include "datasheet/grid_core.h"

namespace velamor::datasheet {

// The next row (vertical) or column from `from` in direction `step` whose
// size is above 0, not before the first non-fixed one; -1 when none.
int GridCore::NextVisible(bool vertical, int from, int step) const {
  // Scanning stops before the first non-fixed index, so keys never land on a fixed heading, and a
  // size of 0 or less marks a hidden row or column that is skipped. Example: with one fixed row,
  // starting from 1 with step -1 the loop begins at 0, fails the bound and returns -1.
  const int first = vertical ? layout_.fixed_row_count() : layout_.fixed_column_count();
  const int count = vertical ? layout_.row_count() : layout_.column_count();
  for (int i = from + step; i >= first && i < count; i += step) {
    const int size = vertical ? layout_.GetRowHeight(i) : layout_.GetColumnWidth(i);
    if (size > 0) return i;
  }
  return -1;
}

// Arrow and Tab keys only compute a target here, while the page keys and Home/End already scroll
// the layout and report that through the flags. Every flag is cleared first, and a key outside the
// switch returns the focus unchanged.
CellId GridCore::NextCellForKey(unsigned key, GridModifiers mods, bool* wrapped, bool* scrolled_h,
                                bool* scrolled_v) {
  *wrapped = false;
  *scrolled_h = false;
  *scrolled_v = false;
  CellId next = focus_;
  const int first_row = layout_.fixed_row_count();
  const int first_col = layout_.fixed_column_count();
  const int last_row = layout_.row_count() - 1;
  const int last_col = layout_.column_count() - 1;
  // Falls back to the current index when the search finds nothing, so an arrow at the edge keeps
  // the focus where it is.
  auto or_same = [](int found, int same) { return found >= 0 ? found : same; };
  switch (key) {
    case VK_DOWN:
      next.row = or_same(NextVisible(true, focus_.row, 1), focus_.row);
      break;
    case VK_UP:
      next.row = or_same(NextVisible(true, focus_.row, -1), focus_.row);
      break;
    case VK_RIGHT:
      next.col = or_same(NextVisible(false, focus_.col, 1), focus_.col);
      break;
    case VK_LEFT:
      next.col = or_same(NextVisible(false, focus_.col, -1), focus_.col);
      break;
    case VK_TAB:
      // Tab steps to the next visible column. Past the last one it moves to the first non-fixed
      // column of the next visible row and sets wrapped. Shift+Tab mirrors this toward the last
      // column of the previous row, and on the last row Tab changes nothing.
      if (!mods.shift) {
        const int col = NextVisible(false, focus_.col, 1);
        if (col >= 0) {
          next.col = col;
        } else {
          const int row = NextVisible(true, focus_.row, 1);
          if (row >= 0) {
            next = CellId{row, first_col};
            *wrapped = true;
          }
        }
      } else {
        const int col = NextVisible(false, focus_.col, -1);
        if (col >= 0) {
          next.col = col;
        } else {
          const int row = NextVisible(true, focus_.row, -1);
          if (row >= 0) {
            next = CellId{row, last_col};
            *wrapped = true;
          }
        }
      }
      break;
    case VK_NEXT:
    case VK_PRIOR: {
      // The focus row moves by as many rows as the top-left row moved, clamped to the row range.
      // Example: top row 5 before and 25 after a page down, so focus 8 becomes 28. When the view
      // could not scroll, the focus jumps to the last or first non-fixed row.
      const int before = layout_.GetTopLeftNonFixedCell().row;
      VScroll(key == VK_NEXT ? SB_PAGEDOWN : SB_PAGEUP);
      *scrolled_v = true;
      const int after = layout_.GetTopLeftNonFixedCell().row;
      if (after == before)
        next.row = key == VK_NEXT ? last_row : first_row;
      else if (key == VK_NEXT)
        next.row = std::min(last_row, focus_.row + (after - before));
      else
        next.row = std::max(first_row, focus_.row + (after - before));
      break;
    }
    case VK_HOME:
    case VK_END: {
      const bool home = key == VK_HOME;
      HScroll(home ? SB_LEFT : SB_RIGHT);
      *scrolled_h = true;
      if (mods.ctrl) {
        VScroll(home ? SB_TOP : SB_BOTTOM);
        *scrolled_v = true;
        next.row = home ? first_row : last_row;
      }
      next.col = home ? or_same(NextVisible(false, first_col - 1, 1), focus_.col)
                      : or_same(NextVisible(false, last_col + 1, -1), focus_.col);
      // The target row may be hidden, for example after Ctrl+Home onto a zero-height row; it then
      // moves to the nearest visible row in the key's direction.
      if (layout_.GetRowHeight(next.row) <= 0)
        next.row = home ? or_same(NextVisible(true, next.row, 1), next.row)
                        : or_same(NextVisible(true, next.row, -1), next.row);
      break;
    }
    default:
      break;
  }
  return next;
}

bool GridCore::OnKeyDown(unsigned key, GridModifiers mods) {
  if (!layout_.IsValid(focus_.row, focus_.col)) return false;
  // Ctrl shortcuts run on the host but do not end processing: Ctrl with an arrow still navigates,
  // while Ctrl+C falls to the default case and returns false.
  if (mods.ctrl && host_ != nullptr) {
    if (key == VK_INSERT || key == VK_KEY_C) host_->Copy();
    if (key == VK_KEY_A) host_->SelectAll();
    if (key == VK_KEY_V) host_->Paste();
    if (key == VK_KEY_X) host_->Cut();
    if (key == VK_ADD) {
      host_->AutoSizeColumns();
      host_->InvalidateAll();
    }
  }
  if (mods.shift && key == VK_INSERT) {
    if (host_ != nullptr) host_->Paste();
    return false;
  }
  switch (key) {
    case VK_DELETE:
      if (host_ != nullptr) host_->ClearSelectedCells();
      return true;
    case VK_F2:
      if (host_ != nullptr) host_->BeginEdit(focus_.row, focus_.col, GridPoint{-1, -1}, VK_LBUTTON, 0);
      return true;
    case VK_DOWN:
    case VK_UP:
    case VK_RIGHT:
    case VK_LEFT:
    case VK_TAB:
    case VK_NEXT:
    case VK_PRIOR:
    case VK_HOME:
    case VK_END:
      break;
    default:
      return false;
  }
  bool wrapped = false;
  bool scrolled_h = false;
  bool scrolled_v = false;
  const CellId next = NextCellForKey(key, mods, &wrapped, &scrolled_h, &scrolled_v);
  ApplyKeyMove(key, mods, next, wrapped, scrolled_h, scrolled_v);
  return true;
}

void GridCore::ApplyKeyMove(unsigned key, GridModifiers mods, CellId next, bool wrapped, bool, bool) {
  if (next == focus_) return;
  // Selection changes only while the mouse mode is MOUSE_NOTHING. The mode is switched to
  // MOUSE_SELECT_CELLS around SelectCells and its two notifications, then set back. A shifted
  // arrow keeps the earlier anchor, while Tab always moves it to the target.
  if (mouse_mode_ == MOUSE_NOTHING) {
    mouse_mode_ = MOUSE_SELECT_CELLS;
    if (!mods.shift || key == VK_TAB) anchor_ = next;
    if (host_ != nullptr) host_->SendNotify(next.row, next.col, LVN_ITEMCHANGING);
    SelectCells(next);
    if (host_ != nullptr) host_->SendNotify(next.row, next.col, LVN_ITEMCHANGED);
    mouse_mode_ = MOUSE_NOTHING;
  }
  SetFocusCell(next.row, next.col);
  if (!layout_.IsCellVisible(next.row, next.col)) {
    // After a Tab wrap the view steps one line toward the new row and jumps horizontally to the
    // start, or with Shift to the end. Other moves step one line in their own direction before
    // EnsureVisible finishes.
    if (key == VK_TAB && wrapped) {
      VScroll(mods.shift ? SB_LINEUP : SB_LINEDOWN);
      layout_.SetScrollPos(false, mods.shift ? layout_.hrange() : 0);
    } else if (key == VK_TAB || key == VK_RIGHT || key == VK_LEFT) {
      const bool back = key == VK_LEFT || (key == VK_TAB && mods.shift);
      HScroll(back ? SB_LINELEFT : SB_LINERIGHT);
    } else if (key == VK_DOWN || key == VK_UP) {
      VScroll(key == VK_UP ? SB_LINEUP : SB_LINEDOWN);
    }
    EnsureVisible(next.row, next.col);
    if (host_ != nullptr) {
      host_->ScrollBarsChanged();
      host_->InvalidateAll();
    }
  }
  EnsureVisible(next.row, next.col);
}

bool GridCore::OnChar(wchar_t ch, GridModifiers mods) {
  // Escape (27) and, when keeps_tab is set, Tab (9) never start an edit. Any other character
  // without Ctrl, while the mouse mode is MOUSE_NOTHING, starts editing the focus cell with that
  // character.
  if (mods.ctrl || mouse_mode_ != MOUSE_NOTHING || ch == 27 || (ch == 9 && keeps_tab)) return false;
  if (!layout_.IsValid(focus_.row, focus_.col) || host_ == nullptr) return false;
  host_->BeginEdit(focus_.row, focus_.col, GridPoint{-1, -1}, VK_NONE, ch);
  return true;
}

}  // namespace velamor::datasheet
