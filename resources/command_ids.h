// Command ids of the menus, toolbars, accelerators and context menus. They
// stay one numeric enum because menus, toolbars, accelerators, command
// tables and tests all refer to the same numbers. Qt-free.
#pragma once

namespace velamor {

// Unscoped with an int base, so each enumerator converts to int without a cast; the int fields and
// arrays of menus.h and IsRecentFileCommand depend on that. Values within a group are neither
// contiguous nor ordered (ID_EXPORT_DATA 32907 is listed before ID_EXPORT_GRAPH 32906), and no two
// enumerators share a value, so an id names exactly one command.
enum CommandId : int {
  // Zero is reserved: the toolbar arrays in menus.h use 0 for a separator, and separator, popup
  // and end menu lines carry id 0, so no command may take this value.
  ID_NONE = 0,

  // ---- File -----------------------------------------------------------------
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_CLOSE = 57602,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_DIRECT = 57608,
  ID_FILE_PRINT_PREVIEW = 57609,
  // The block runs from 57616 through 57631 inclusive, 16 entries, entry i at 57616 + i for i from
  // 0 to 15; no other enumerator takes a value in between, which IsRecentFileCommand relies on to
  // tell these ids apart.
  ID_FILE_MRU_FIRST = 57616,  // recent-file entries 57616 + i
  ID_FILE_MRU_LAST = 57631,
  ID_EXPORT_DATA = 32907,
  ID_EXPORT_GRAPH = 32906,
  ID_APP_EXIT = 57665,

  // ---- Edit -----------------------------------------------------------------
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_SELECT_ALL = 57642,
  ID_EDIT_UNDO = 57643,
  ID_EDIT_REDO = 57644,

  // ---- View -----------------------------------------------------------------
  ID_VIEW_GRAPH_CAPACITANCE = 32949,
  ID_VIEW_GRAPH_CONDUCTANCE = 32951,
  ID_VIEW_DATASHEET = 32588,
  ID_VIEW_FIT_DATASHEET = 32589,
  ID_VIEW_FIT_REPORT = 32891,
  ID_VIEW_NOTE = 32585,
  ID_VIEW_OUTPUT = 32583,
  ID_VIEW_CONSOLE = 32584,
  ID_VIEW_TOOLBAR_STANDARD = 32640,
  ID_VIEW_TOOLBAR_DATA = 32914,
  ID_VIEW_TOOLBAR_GRAPH = 32641,

  // ---- Datasheet --------------------------------------------------------------
  ID_DATASHEET_INSERT_ROW = 32844,
  ID_DATASHEET_DELETE_ROW = 32845,
  ID_DATASHEET_APPEND_ROWS = 32846,
  ID_DATASHEET_IMPORT_ASCII = 32819,
  ID_DATASHEET_IMPORT_ASCII_DIALOG = 32821,
  ID_DATASHEET_SET_COLUMN_VALUES = 32853,
  ID_DATASHEET_CREATE_SERIES = 32847,
  ID_DATASHEET_SORT_ASCENDING = 32849,
  ID_DATASHEET_SORT_DESCENDING = 32850,
  ID_DATASHEET_MASK = 32837,
  ID_DATASHEET_UNMASK = 32838,
  ID_DATASHEET_INVERT_MASK = 32839,
  ID_DATASHEET_STATISTICS = 32805,
  ID_DATASHEET_PROPERTIES = 32854,
  ID_CELL_COPY = 32883,   // cell context menus
  ID_CELL_PASTE = 32884,

  // ---- Graph ----------------------------------------------------------------
  ID_GRAPH_ZOOM_IN = 32552,
  ID_GRAPH_ZOOM_OUT = 32553,
  ID_GRAPH_ADD_TEXT = 1390,
  ID_GRAPH_ADD_LINE = 32866,
  ID_GRAPH_ADD_RECTANGLE = 32867,
  ID_GRAPH_ADD_ELLIPSE = 32869,
  ID_GRAPH_AUTO_SCALE = 32511,
  ID_GRAPH_ERROR_BARS = 32905,
  ID_GRAPH_OPTIONS = 32510,
  ID_GRAPH_REMOVE_ITEM = 32877,
  ID_GRAPH_CURVE_PROPERTIES = 32890,
  ID_GRAPH_SET_CURRENT_CURVE = 1160,

  // ---- Calculation ------------------------------------------------------------
  ID_CALCULATE_ADMITTANCE = 32957,
  ID_FIT_SPECTRUM = 32604,
  ID_GUESS_TAU1 = 32965,
  ID_GUESS_TAU2 = 32964,
  ID_GUESS_CHF = 32963,
  ID_GUESS_L = 32967,

  // ---- Window -----------------------------------------------------------------
  ID_WINDOW_DUPLICATE = 32916,
  ID_WINDOW_ARRANGE = 57649,
  ID_WINDOW_CASCADE = 57650,
  ID_WINDOW_TILE = 57651,
  ID_COPY_FORMAT = 32917,
  ID_PASTE_FORMAT = 32918,

  // ---- Help -------------------------------------------------------------------
  ID_HELP_CONTENTS = 32864,
  ID_APP_ABOUT = 57664,

  // ---- Console window menu ------------------------------------------------------
  ID_CONSOLE_CUT = 32500,
  ID_CONSOLE_COPY = 32501,
  ID_CONSOLE_PASTE = 32502,
  ID_CONSOLE_SAVE_AS = 32449,
  ID_CONSOLE_OPEN = 32450,
  ID_CONSOLE_CLOSE = 32453,
  ID_CONSOLE_RESET = 32471,
  ID_CONSOLE_RADIAN = 32472,
  ID_CONSOLE_DEGREE = 32473,
  ID_CONSOLE_GRAD = 32474,
  ID_CONSOLE_FONT = 32475,
  ID_CONSOLE_FONT_COLOR = 32476,
  ID_CONSOLE_KEYPAD = 32908,
  ID_CONSOLE_HELP = 32887,
  ID_FUNC_LN = 32310,
  ID_FUNC_SIN = 32311,
  ID_FUNC_COS = 32312,
  ID_FUNC_TAN = 32313,
  ID_FUNC_ASIN = 32314,
  ID_FUNC_ACOS = 32315,
  ID_FUNC_ATAN = 32316,
  ID_FUNC_EXP = 32330,
  ID_FUNC_POW = 32331,
  ID_FUNC_SQRT = 32390,
  ID_FUNC_ABS = 32391,
  ID_FUNC_CEIL = 32393,
  ID_FUNC_INT = 32394,
  ID_CONST_PI = 32401,
  ID_CONST_Q = 32461,
  ID_CONST_M = 32462,
  ID_CONST_K = 32463,
  ID_CONST_H = 32464,
  ID_CONST_C = 32465,
  ID_CONST_E = 32466,
  ID_CONST_N = 32467,
};

// Resource ids of the menus of the main frame: no document, datasheet
// frames, graph frames.
enum MenuResource : int {
  // These values are the resource keys of kMenus in menus.h; each of 110, 111, 112, 332, 334, 323,
  // 325 and 204 has one entry there, while the two IDR_TOOLBAR_ values have none.
  IDR_MAINFRAME = 110,
  IDR_DATASHEET = 111,
  IDR_GRAPH = 112,
  IDR_TOOLBAR_DATASHEET = 207,
  IDR_TOOLBAR_GRAPH = 213,
  IDR_MENU_DATASHEET_CAPTION = 332,
  IDR_MENU_GRAPH_CAPTION = 334,
  IDR_MENU_GRAPH_ITEM = 323,
  IDR_MENU_GRAPH_CURVE = 325,
  IDR_MENU_GRAPH_CONTEXT = 204,
};

// Ids of the toolbars, the status bar and its panes.
enum BarId : int {
  // A separate enum from CommandId: ID_TOOLBAR_STANDARD (59392) identifies the bar itself, while
  // ID_VIEW_TOOLBAR_STANDARD (32640) is the menu command whose prompt says it shows or hides that
  // bar.
  ID_TOOLBAR_STANDARD = 59392,
  ID_TOOLBAR_DATASHEET = 59407,
  ID_TOOLBAR_GRAPH = 59408,
  ID_STATUS_BAR = 59393,
  ID_PANE_READOUT_1 = 1692,
  ID_PANE_READOUT_2 = 1693,
  ID_PANE_ANGLE = 1694,
  ID_PANE_CAPS = 59137,
  ID_PANE_NUM = 59138,
};

// Inclusive on both ends: 57616 and 57631 give true, 57615 and 57632 give false, and ID_EDIT_COPY
// (57634) gives false. Being constexpr, it also works in constant expressions such as
// static_assert.
inline constexpr bool IsRecentFileCommand(int id) { return id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST; }

}  // namespace velamor
