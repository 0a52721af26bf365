// Small value types and codes shared by the datasheet grid's rules and its
// widget: cells, ranges, rectangles, cell state bits, mouse modes, scroll
// codes, key codes and the notifications the grid sends its owner. Qt-free.
#pragma once

#include <cstdint>

namespace velamor::datasheet {

// A grid cell: row 0 holds the column headings, column 0 the row numbers.
struct CellId {
  int row = -1;
  int col = -1;
  bool operator==(const CellId&) const = default;
};

// A block of cells, both ends inclusive. A range with a negative bound or a
// first bound past the last is not valid.
struct CellRange {
  int min_row = -1;
  int min_col = -1;
  int max_row = -1;
  int max_col = -1;
  bool IsValid() const {
    return min_row >= 0 && min_col >= 0 && max_row >= 0 && max_col >= 0 && min_row <= max_row &&
           min_col <= max_col;
  }
  bool Contains(int row, int col) const {
    return IsValid() && row >= min_row && row <= max_row && col >= min_col && col <= max_col;
  }
  bool operator==(const CellRange&) const = default;
};

struct GridPoint {
  int x = 0;
  int y = 0;
  bool operator==(const GridPoint&) const = default;
};

// A cell's rectangle in client pixels: right = left + width - 1 and
// bottom = top + height - 1, both inclusive.
struct CellRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const CellRect&) const = default;
};

// Cell state bits.
inline constexpr uint32_t GVIS_FOCUSED = 0x01;
inline constexpr uint32_t GVIS_SELECTED = 0x02;
inline constexpr uint32_t GVIS_DROPHILITED = 0x04;
inline constexpr uint32_t GVIS_READONLY = 0x08;
inline constexpr uint32_t GVIS_FIXED = 0x10;
inline constexpr uint32_t GVIS_FIXEDROW = 0x20;
inline constexpr uint32_t GVIS_FIXEDCOL = 0x40;
inline constexpr uint32_t GVIS_MODIFIED = 0x80;

// Grid-lines setting.
inline constexpr int GVL_NONE = 0;
inline constexpr int GVL_HORZ = 1;
inline constexpr int GVL_VERT = 2;
inline constexpr int GVL_BOTH = 3;

// Mouse modes.
enum MouseMode : int {
  MOUSE_NOTHING = 0,
  MOUSE_SELECT_ALL = 1,
  MOUSE_SELECT_COL = 2,
  MOUSE_SELECT_ROW = 3,
  MOUSE_SELECT_CELLS = 4,
  MOUSE_OVER_ROW_DIVIDE = 6,
  MOUSE_SIZING_ROW = 7,
  MOUSE_OVER_COL_DIVIDE = 8,
  MOUSE_SIZING_COL = 9,
  MOUSE_PREPARE_EDIT = 10,
};

// Scroll-bar request codes.
enum ScrollCode : int {
  SB_LINEUP = 0,
  SB_LINELEFT = 0,
  SB_LINEDOWN = 1,
  SB_LINERIGHT = 1,
  SB_PAGEUP = 2,
  SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_LEFT = 6,
  SB_BOTTOM = 7,
  SB_RIGHT = 7,
  SB_ENDSCROLL = 8,
};

// Key codes of the grid's keyboard rules. Characters travel apart from
// these: a typed "(" is a character, never the Down key.
enum GridKey : unsigned {
  VK_NONE = 0,
  VK_LBUTTON = 0x01,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_F2 = 0x71,
  VK_ADD = 0x6B,
  VK_CONTROL = 0x11,
  VK_SHIFT = 0x10,
  VK_KEY_A = 'A',
  VK_KEY_C = 'C',
  VK_KEY_V = 'V',
  VK_KEY_X = 'X',
};

// Notification codes the grid sends its owner.
enum GridNotify : int {
  LVN_ITEMCHANGING = -100,
  LVN_ITEMCHANGED = -101,
  LVN_ODCACHEHINT = -113,
  LVN_BEGINLABELEDITW = -175,
  LVN_ENDLABELEDITW = -176,
  NM_CLICK = -2,
  NM_DBLCLK = -3,
  NM_RCLICK = -5,
};

// Which data set a grid shows.
enum DatasheetKind : int { DATASHEET_MEASURED = 0, DATASHEET_FIT = 1 };

}  // namespace velamor::datasheet
