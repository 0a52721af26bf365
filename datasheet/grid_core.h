// The grid's behaviour without a window: its geometry, its selection and
// focus cell, the keyboard rules and the mouse state machine. The widget
// (CDatasheet) owns one core, turns Qt events into its calls and carries out
// what the core asks of it through GridHost (repaint, notify, edit, menus).
// Qt-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "datasheet/grid_layout.h"
#include "datasheet/grid_types.h"

namespace velamor::datasheet {

// The selected cells, keyed (column << 16) | (row & 0xFFFF).
class GridSelection {
 public:
  static uint32_t Key(int row, int col) {
    return (static_cast<uint32_t>(col) << 16) | (static_cast<uint32_t>(row) & 0xFFFFu);
  }
  bool Contains(int row, int col) const { return map_.count(Key(row, col)) != 0; }
  void Insert(int row, int col) { map_[Key(row, col)] = CellId{row, col}; }
  void Erase(int row, int col) { map_.erase(Key(row, col)); }
  void Clear() { map_.clear(); }
  bool empty() const { return map_.empty(); }
  size_t size() const { return map_.size(); }
  const std::map<uint32_t, CellId>& cells() const { return map_; }
  // Drops cells at or beyond the counts.
  void Prune(int rows, int cols);

 private:
  std::map<uint32_t, CellId> map_;
};

// Cursor shapes the grid asks for.
enum class GridCursor { Arrow, SizeWE, SizeNS, Wait };

// Context menus of the grid.
inline constexpr int MENU_COLUMN_HEADING = 301;
inline constexpr int MENU_COLUMN_HEADING_READONLY = 329;
inline constexpr int MENU_ROW_HEADING = 307;
inline constexpr int MENU_ROW_HEADING_READONLY = 330;
inline constexpr int MENU_CELL = 308;
inline constexpr int MENU_CELL_READONLY = 327;
inline constexpr int MENU_OUTSIDE = 335;

// What the core asks of the window around it. Every operation has a
// harmless default, so a test host overrides only what it watches.
class GridHost {
 public:
  virtual ~GridHost() = default;
  // Draw one cell again (at once or at the next paint).
  virtual void RedrawCell(int /*row*/, int /*col*/) {}
  virtual void InvalidateAll() {}
  // After a scroll step: the part below the fixed rows (vertical) or right
  // of the fixed columns (horizontal) moved.
  virtual void InvalidateScrolled(bool /*vertical*/) {}
  // The scroll bars' ranges, pages or positions changed.
  virtual void ScrollBarsChanged() {}
  virtual int SendNotify(int /*row*/, int /*col*/, int /*code*/) { return 0; }
  virtual void PostOwnerCommand() {}
  virtual void SetCursorShape(GridCursor /*cursor*/) {}
  virtual void TakeFocus() {}
  virtual void BeginEdit(int /*row*/, int /*col*/, GridPoint /*pt*/, unsigned /*key*/, wchar_t /*ch*/) {}
  virtual void EndEditing() {}
  virtual bool IsCellEditable(int /*row*/, int /*col*/) { return false; }
  virtual void ClearSelectedCells() {}
  virtual void Copy() {}
  virtual void Cut() {}
  virtual void Paste() {}
  virtual void SelectAll() {}
  virtual void AutoSizeColumns() {}
  virtual void AutoSizeColumn(int /*col*/) {}
  virtual void AutoSizeRow(int /*row*/) {}
  virtual void ColumnProperties(int /*col*/) {}
  virtual void ShowContextMenu(int /*menu*/, GridPoint /*pt*/) {}
  // The tracking line of a divider drag moved (or went, for shown false).
  virtual void TrackingLine(bool /*vertical_line*/, int /*at*/, bool /*shown*/) {}
};

// Modifier keys held with a key or click.
struct GridModifiers {
  bool shift = false;
  bool ctrl = false;
};

class GridCore {
 public:
  explicit GridCore(GridHost* host) : host_(host) {}
  GridLayout& layout() { return layout_; }
  const GridLayout& layout() const { return layout_; }
  GridSelection& selection() { return selection_; }

  // ----- Flags (see the grid's fields) -----------------------------------------
  bool editable = true;
  bool selection_enabled = true;
  bool row_headings_select_rows = true;
  bool column_headings_select_columns = true;
  bool keeps_tab = true;
  bool track_focus_cell = true;
  bool rows_resizable = true;
  bool columns_resizable = true;
  int resize_capture_range = 3;
  int wheel_lines = 3;  // -1: one page per notch
  bool many_rows() const { return layout_.row_count() > 256; }

  // ----- Counts: the selection and the focus follow ---------------------------------
  // Count changes prune the selection and drop a focus that no longer
  // exists, so no stale cell is ever selected.
  bool SetRowCount(int n, int new_height);
  bool SetColumnCount(int n, int new_width);
  bool SetFixedRowCount(int n, int new_height);
  bool SetFixedColumnCount(int n, int new_width);

  // ----- Selection and focus ------------------------------------------------------
  void SetSelectedRange(int min_row, int min_col, int max_row, int max_col, bool select = true);
  void ResetSelectedRange();
  CellRange GetSelectedCellRange() const;
  bool IsCellSelected(int row, int col) const;
  bool IsColumnSelected(int col) const;
  void SelectAllCells();
  void SelectCells(CellId cell);
  void SelectRows(CellId cell);
  void SelectColumns(CellId cell);
  void OnSelecting(CellId cell);
  CellId SetFocusCell(int row, int col);
  CellId focus() const { return focus_; }
  CellId anchor() const { return anchor_; }
  void set_anchor(CellId cell) { anchor_ = cell; }
  void OnRowHeadingClick(CellId cell);
  void OnColumnHeadingClick(CellId cell);
  // The state bits the grid gives a cell from its selection and focus.
  uint32_t CellState(int row, int col) const;

  // ----- Scrolling ----------------------------------------------------------------
  // A scroll request as the scroll bars and keys send it: ends an edit,
  // scrolls, and repaints what moved.
  void VScroll(int code, int thumb = 0);
  void HScroll(int code, int thumb = 0);
  void EnsureVisible(int row, int col);

  // ----- Keyboard -------------------------------------------------------------------
  // A key press (not a character). Returns false when the key is left to
  // the default handling only.
  bool OnKeyDown(unsigned key, GridModifiers mods);
  // The next cell for a movement key, and the scrolling it causes (PgUp,
  // PgDn, Home, End scroll first). wrapped tells a Tab that went to the
  // next or previous row.
  CellId NextCellForKey(unsigned key, GridModifiers mods, bool* wrapped, bool* scrolled_h, bool* scrolled_v);
  // A typed character; true when it opened the editor.
  bool OnChar(wchar_t ch, GridModifiers mods);

  // ----- Mouse ----------------------------------------------------------------------
  void OnLButtonDown(GridPoint pt, GridModifiers mods);
  void OnMouseMove(GridPoint pt, bool left_down);
  void OnLButtonUp(GridPoint pt);
  void OnLButtonDblClk(GridPoint pt);
  void OnRButtonUp(GridPoint pt);
  // Wheel notches arrive as deltas of 120; small touchpad deltas add up.
  void OnMouseWheel(int delta);
  int mouse_mode() const { return mouse_mode_; }
  bool left_button_down() const { return left_down_; }
  CellId cell_at_button_down() const { return button_down_cell_; }
  // The cursor shape for the current mouse mode.
  GridCursor CursorForMode() const;

 private:
  void Repaint(int row, int col) {
    if (host_ != nullptr) host_->RedrawCell(row, col);
  }
  void RedrawHeadings(int row, int col, bool row_changed, bool col_changed);
  void ApplyKeyMove(unsigned key, GridModifiers mods, CellId next, bool wrapped, bool scrolled_h, bool scrolled_v);
  void StartSizing(GridPoint pt, bool columns);
  void EndSizing(GridPoint pt, bool columns);
  int NextVisible(bool vertical, int from, int step) const;

  GridHost* host_;
  GridLayout layout_;
  GridSelection selection_;
  CellId focus_{};
  CellId anchor_{};
  CellId button_down_cell_{};
  GridPoint button_down_pt_{};
  GridPoint last_pt_{};
  int mouse_mode_ = MOUSE_NOTHING;
  bool left_down_ = false;
  int sizing_index_ = -1;
  int sizing_origin_ = 0;
  int wheel_rest_ = 0;
};

}  // namespace velamor::datasheet
