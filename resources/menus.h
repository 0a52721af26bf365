// The menus of the main frame (110 with no document, 111 for datasheet
// frames, 112 for graph frames), the caption menus, the toolbars, the
// accelerators and the command prompts, as data. Qt-free.
#pragma once

#include "resources/command_ids.h"

namespace velamor {

// A menu is a flat run of lines: Popup opens a submenu whose lines follow it, and End closes the
// innermost open Popup, so popups nest as in View then Toolbars. In every array below Popup and
// End lines balance, and the array's length, not an End, ends the top level, so the caption and
// context menus are plain item lists.
enum class MenuLine { Item, Separator, Popup, End, RecentFiles, WindowList };

struct MenuLineDef {
  MenuLine kind;
  // RecentFiles lines also use it, holding ID_FILE_MRU_FIRST; Separator, Popup, End and WindowList
  // lines hold 0.
  int id;               // Item: the command
  // RecentFiles lines also carry text, while Separator, End and WindowList lines hold nullptr, so
  // a reader must check kind before using it. Text after the tab is the shortcut shown beside the
  // label, a separate string from kAccelerators.
  const wchar_t* text;  // Item and Popup: "&File", "&New\tCtrl+N"
};

// Each macro fills the three fields in declaration order; macro lines without a command get id 0
// and, except Popup, a null text. All are undefined after the tables, so files including this
// header do not see them.
#define VLM_ITEM(id, text) {MenuLine::Item, id, text}
#define VLM_SEP {MenuLine::Separator, 0, nullptr}
#define VLM_POPUP(text) {MenuLine::Popup, 0, text}
#define VLM_END {MenuLine::End, 0, nullptr}

// The menu of the main frame with no document (IDR_MAINFRAME): File, View and Help only, with no
// Save, Edit or Window items. Nesting example: Popup View, Popup Toolbars, three items, then one
// End closes Toolbars and the next closes View.
inline constexpr MenuLineDef kMenuMain[] = {
    VLM_POPUP(L"&File"),
    VLM_ITEM(ID_FILE_NEW, L"&New\tCtrl+N"),
    VLM_ITEM(ID_FILE_OPEN, L"&Open...\tCtrl+O"),
    VLM_ITEM(ID_FILE_CLOSE, L"&Close"),
    VLM_SEP,
    VLM_ITEM(ID_FILE_PRINT_SETUP, L"P&rint Setup..."),
    VLM_SEP,
    {MenuLine::RecentFiles, ID_FILE_MRU_FIRST, L"Recent File"},
    VLM_SEP,
    VLM_ITEM(ID_APP_EXIT, L"E&xit"),
    VLM_END,
    VLM_POPUP(L"&View"),
    VLM_ITEM(ID_VIEW_OUTPUT, L"&Output Window"),
    VLM_ITEM(ID_VIEW_CONSOLE, L"&Console Window"),
    VLM_SEP,
    VLM_POPUP(L"&Toolbars"),
    VLM_ITEM(ID_VIEW_TOOLBAR_STANDARD, L"&Standard"),
    VLM_ITEM(ID_VIEW_TOOLBAR_DATA, L"&Datasheet"),
    VLM_ITEM(ID_VIEW_TOOLBAR_GRAPH, L"&Graph"),
    VLM_END,
    VLM_END,
    VLM_POPUP(L"&Help"),
    VLM_ITEM(ID_HELP_CONTENTS, L"&Contents (PDF)"),
    VLM_SEP,
    VLM_ITEM(ID_APP_ABOUT, L"&About Velamor"),
    VLM_END,
};

// The File menu of a document frame; `export_id` differs between 111 and 112.
#define VLM_DOC_FILE_MENU(export_id, export_text)              \
  VLM_POPUP(L"&File"), VLM_ITEM(ID_FILE_NEW, L"&New\tCtrl+N"), \
      VLM_ITEM(ID_FILE_OPEN, L"&Open...\tCtrl+O"), VLM_ITEM(ID_FILE_CLOSE, L"&Close"), VLM_SEP, \
      VLM_ITEM(ID_FILE_SAVE, L"&Save\tCtrl+S"), VLM_ITEM(ID_FILE_SAVE_AS, L"Save &As..."), VLM_SEP, \
      VLM_ITEM(export_id, export_text), VLM_SEP, VLM_ITEM(ID_FILE_PRINT, L"&Print...\tCtrl+P"), \
      VLM_ITEM(ID_FILE_PRINT_PREVIEW, L"Print Pre&view"), VLM_ITEM(ID_FILE_PRINT_SETUP, L"P&rint Setup..."), \
      VLM_SEP, {MenuLine::RecentFiles, ID_FILE_MRU_FIRST, L"Recent File"}, VLM_SEP, \
      VLM_ITEM(ID_APP_EXIT, L"E&xit"), VLM_END

// Expands to the Edit and View popups shared by both document menus. Its four Popup lines (Edit,
// View, Graph inside View, Toolbars inside View) are closed by four End lines, the last one
// closing View. Like the other VLM_DOC_ macros it has no trailing comma and expands to several
// array elements, so it sits in a braced list as one entry.
#define VLM_DOC_EDIT_VIEW_MENUS                                                                       \
  VLM_POPUP(L"&Edit"), VLM_ITEM(ID_EDIT_UNDO, L"&Undo\tCtrl+Z"), VLM_ITEM(ID_EDIT_REDO, L"&Redo\tCtrl+Y"), \
      VLM_SEP, VLM_ITEM(ID_EDIT_COPY, L"&Copy\tCtrl+C"), VLM_ITEM(ID_EDIT_PASTE, L"&Paste\tCtrl+V"), VLM_END, \
      VLM_POPUP(L"&View"), VLM_POPUP(L"&Graph"), VLM_ITEM(ID_VIEW_GRAPH_CAPACITANCE, L"&Capacitance"), \
      VLM_ITEM(ID_VIEW_GRAPH_CONDUCTANCE, L"Con&ductance"), VLM_END, \
      VLM_ITEM(ID_VIEW_DATASHEET, L"&Datasheet"), VLM_ITEM(ID_VIEW_FIT_DATASHEET, L"&Fit Datasheet"), \
      VLM_ITEM(ID_VIEW_FIT_REPORT, L"Fit &Report"), VLM_ITEM(ID_VIEW_NOTE, L"&Note..."), VLM_SEP, \
      VLM_ITEM(ID_VIEW_OUTPUT, L"&Output Window"), VLM_ITEM(ID_VIEW_CONSOLE, L"&Console Window"), VLM_SEP, \
      VLM_POPUP(L"&Toolbars"), VLM_ITEM(ID_VIEW_TOOLBAR_STANDARD, L"&Standard"), \
      VLM_ITEM(ID_VIEW_TOOLBAR_DATA, L"&Datasheet"), VLM_ITEM(ID_VIEW_TOOLBAR_GRAPH, L"&Graph"), VLM_END, VLM_END

// Identical in both document menus, so both frames offer Calculate Admittance and Fit Spectrum.
#define VLM_DOC_CALC_MENU                                                                          \
  VLM_POPUP(L"&Calculation"), VLM_ITEM(ID_CALCULATE_ADMITTANCE, L"&Calculate Admittance..."),     \
      VLM_ITEM(ID_FIT_SPECTRUM, L"&Fit Spectrum..."), VLM_END

// The same lines as the Help popup of kMenuMain, so Help reads alike in every frame.
#define VLM_DOC_HELP_MENU \
  VLM_POPUP(L"&Help"), VLM_ITEM(ID_HELP_CONTENTS, L"&Contents (PDF)"), VLM_SEP, \
      VLM_ITEM(ID_APP_ABOUT, L"&About Velamor"), VLM_END

// Menu of datasheet frames (IDR_DATASHEET). Its Datasheet popup repeats ID_EDIT_COPY and
// ID_EDIT_PASTE without shortcut text, so they trigger the same commands as the Edit popup. Its
// Window popup holds Duplicate and ends with a WindowList line before its End.
inline constexpr MenuLineDef kMenuDatasheet[] = {
    VLM_DOC_FILE_MENU(ID_EXPORT_DATA, L"&Export Data..."),
    VLM_DOC_EDIT_VIEW_MENUS,
    VLM_POPUP(L"&Datasheet"),
    VLM_ITEM(ID_EDIT_COPY, L"&Copy"),
    VLM_ITEM(ID_EDIT_PASTE, L"&Paste"),
    VLM_SEP,
    VLM_ITEM(ID_DATASHEET_INSERT_ROW, L"Insert Ro&w"),
    VLM_ITEM(ID_DATASHEET_DELETE_ROW, L"D&elete Row"),
    VLM_ITEM(ID_DATASHEET_APPEND_ROWS, L"Append &Rows..."),
    VLM_SEP,
    VLM_ITEM(ID_DATASHEET_IMPORT_ASCII, L"Import ASCII..."),
    VLM_ITEM(ID_DATASHEET_IMPORT_ASCII_DIALOG, L"Import ASCII Dialo&g..."),
    VLM_SEP,
    VLM_ITEM(ID_DATASHEET_SET_COLUMN_VALUES, L"Set Column &Values..."),
    VLM_ITEM(ID_DATASHEET_CREATE_SERIES, L"Create &Series..."),
    VLM_SEP,
    VLM_ITEM(ID_DATASHEET_SORT_ASCENDING, L"S&ort Column - Ascending"),
    VLM_ITEM(ID_DATASHEET_SORT_DESCENDING, L"Sort Co&lumn - Descending"),
    VLM_SEP,
    VLM_ITEM(ID_DATASHEET_MASK, L"&Mask"),
    VLM_ITEM(ID_DATASHEET_UNMASK, L"&Unmask"),
    VLM_ITEM(ID_DATASHEET_INVERT_MASK, L"Invert Mas&k"),
    VLM_SEP,
    VLM_ITEM(ID_DATASHEET_STATISTICS, L"St&atistics..."),
    VLM_SEP,
    VLM_ITEM(ID_DATASHEET_PROPERTIES, L"Proper&ties..."),
    VLM_END,
    VLM_DOC_CALC_MENU,
    VLM_POPUP(L"&Window"),
    VLM_ITEM(ID_WINDOW_DUPLICATE, L"&Duplicate"),
    VLM_SEP,
    VLM_ITEM(ID_WINDOW_CASCADE, L"&Cascade"),
    VLM_ITEM(ID_WINDOW_TILE, L"&Tile"),
    VLM_ITEM(ID_WINDOW_ARRANGE, L"&Arrange Icons"),
    {MenuLine::WindowList, 0, nullptr},
    VLM_END,
    VLM_DOC_HELP_MENU,
};

// Menu of graph frames (IDR_GRAPH). It differs from kMenuDatasheet in the export item of File, a
// Graph popup in place of Datasheet, and a Window popup with Copy Format and Paste Format instead
// of Duplicate.
inline constexpr MenuLineDef kMenuGraph[] = {
    VLM_DOC_FILE_MENU(ID_EXPORT_GRAPH, L"&Export Graph..."),
    VLM_DOC_EDIT_VIEW_MENUS,
    VLM_POPUP(L"&Graph"),
    VLM_ITEM(ID_GRAPH_ZOOM_IN, L"&Zoom In"),
    VLM_ITEM(ID_GRAPH_ZOOM_OUT, L"Zoom Out"),
    VLM_SEP,
    VLM_ITEM(ID_GRAPH_ADD_TEXT, L"Add &Text"),
    VLM_ITEM(ID_GRAPH_ADD_LINE, L"Add &Line"),
    VLM_ITEM(ID_GRAPH_ADD_RECTANGLE, L"Add &Rectangle"),
    VLM_ITEM(ID_GRAPH_ADD_ELLIPSE, L"Add &Ellipse"),
    VLM_SEP,
    VLM_ITEM(ID_GRAPH_AUTO_SCALE, L"A&uto Scale"),
    VLM_SEP,
    VLM_ITEM(ID_GRAPH_ERROR_BARS, L"Error &Bars..."),
    VLM_ITEM(ID_GRAPH_OPTIONS, L"Graph &Options..."),
    VLM_END,
    VLM_DOC_CALC_MENU,
    VLM_POPUP(L"&Window"),
    VLM_ITEM(ID_WINDOW_CASCADE, L"&Cascade"),
    VLM_ITEM(ID_WINDOW_TILE, L"&Tile"),
    VLM_ITEM(ID_WINDOW_ARRANGE, L"&Arrange Icons"),
    VLM_SEP,
    VLM_ITEM(ID_COPY_FORMAT, L"Copy &Format"),
    VLM_ITEM(ID_PASTE_FORMAT, L"Paste F&ormat"),
    {MenuLine::WindowList, 0, nullptr},
    VLM_END,
    VLM_DOC_HELP_MENU,
};

// Caption menus of the datasheet frame (332) and the graph frame (334).
inline constexpr MenuLineDef kMenuDatasheetCaption[] = {VLM_ITEM(ID_WINDOW_DUPLICATE, L"&Duplicate")};
// Caption menus are plain item lists with no Popup or End; the graph caption holds the two format
// items also found in the Window popup of kMenuGraph.
inline constexpr MenuLineDef kMenuGraphCaption[] = {VLM_ITEM(ID_COPY_FORMAT, L"Copy &Format"),
                                                    VLM_ITEM(ID_PASTE_FORMAT, L"Paste &Format")};

// Context menus of the graph view: an item (323), a curve's legend (325)
// and the graph (204).
inline constexpr MenuLineDef kMenuGraphItem[] = {VLM_ITEM(ID_GRAPH_REMOVE_ITEM, L"&Remove")};
// A one-line menu: MakeMenuDef gives it a count of 1, as it does for kMenuGraphItem.
inline constexpr MenuLineDef kMenuGraphCurve[] = {VLM_ITEM(ID_GRAPH_CURVE_PROPERTIES, L"&Properties")};
// Context menu of the graph (IDR_MENU_GRAPH_CONTEXT): mostly the Graph popup of kMenuGraph, plus
// View Data and a Guess popup. It has 20 lines; its single End closes the Guess popup, and the
// lines before that popup stay at the top level.
inline constexpr MenuLineDef kMenuGraphContext[] = {
    VLM_ITEM(ID_GRAPH_ZOOM_IN, L"&Zoom In"),
    VLM_ITEM(ID_GRAPH_ZOOM_OUT, L"Zoom Out"),
    VLM_SEP,
    VLM_ITEM(ID_GRAPH_ADD_TEXT, L"Add &Text"),
    VLM_ITEM(ID_GRAPH_ADD_LINE, L"Add &Line"),
    VLM_ITEM(ID_GRAPH_ADD_RECTANGLE, L"Add &Rectangle"),
    VLM_ITEM(ID_GRAPH_ADD_ELLIPSE, L"Add &Ellipse"),
    VLM_SEP,
    VLM_ITEM(ID_GRAPH_AUTO_SCALE, L"A&uto Scale"),
    VLM_SEP,
    VLM_ITEM(ID_GRAPH_OPTIONS, L"Graph &Options..."),
    VLM_SEP,
    VLM_ITEM(ID_VIEW_DATASHEET, L"View &Data"),
    VLM_SEP,
    VLM_POPUP(L"&Guess Fit Parameters"),
    VLM_ITEM(ID_GUESS_TAU1, L">> Tau1"),
    VLM_ITEM(ID_GUESS_TAU2, L">> Tau2"),
    VLM_ITEM(ID_GUESS_CHF, L"CHF"),
    VLM_ITEM(ID_GUESS_L, L">>  L"),
    VLM_END,
};

#undef VLM_DOC_FILE_MENU
#undef VLM_DOC_EDIT_VIEW_MENUS
#undef VLM_DOC_CALC_MENU
#undef VLM_DOC_HELP_MENU
#undef VLM_ITEM
#undef VLM_SEP
#undef VLM_POPUP
#undef VLM_END

// Binds a menu resource to its lines; with no sentinel line, count alone marks where the array
// stops, separators and End lines included.
struct MenuDef {
  int resource;
  const MenuLineDef* lines;
  int count;
};

// Takes the array by reference so N is deduced from its declared size: kMenuGraphCaption gives 2,
// kMenuGraphContext 20. A pointer argument does not compile here, so count cannot drift from the
// array when lines are added or removed.
template <int N>
constexpr MenuDef MakeMenuDef(int resource, const MenuLineDef (&lines)[N]) {
  return MenuDef{resource, lines, N};
}

// Eight menus, one per resource id, each id once. The arrays are inline constexpr variables, so
// the pointers stored here refer to a single object whichever file includes the header.
inline constexpr MenuDef kMenus[] = {
    MakeMenuDef(IDR_MAINFRAME, kMenuMain),
    MakeMenuDef(IDR_DATASHEET, kMenuDatasheet),
    MakeMenuDef(IDR_GRAPH, kMenuGraph),
    MakeMenuDef(IDR_MENU_DATASHEET_CAPTION, kMenuDatasheetCaption),
    MakeMenuDef(IDR_MENU_GRAPH_CAPTION, kMenuGraphCaption),
    MakeMenuDef(IDR_MENU_GRAPH_ITEM, kMenuGraphItem),
    MakeMenuDef(IDR_MENU_GRAPH_CURVE, kMenuGraphCurve),
    MakeMenuDef(IDR_MENU_GRAPH_CONTEXT, kMenuGraphContext),
};

// ---- Toolbars: button ids in order, 0 a separator -----------------------------

inline constexpr int kToolbarStandard[] = {ID_FILE_NEW,  ID_FILE_OPEN, ID_FILE_SAVE,    0, ID_EDIT_COPY,
                                           ID_EDIT_PASTE, 0,           ID_EDIT_UNDO,    ID_EDIT_REDO, 0,
                                           ID_VIEW_CONSOLE, ID_VIEW_OUTPUT};
// Zero splits buttons into groups, which is why ID_NONE is 0: this one gives two graph buttons, a
// separator, then the two import buttons. Every nonzero id in the three toolbar arrays has an icon
// in kToolbarIcons.
inline constexpr int kToolbarDatasheet[] = {ID_VIEW_GRAPH_CAPACITANCE, ID_VIEW_GRAPH_CONDUCTANCE, 0,
                                            ID_DATASHEET_IMPORT_ASCII, ID_DATASHEET_IMPORT_ASCII_DIALOG};
// Nine buttons in four groups: scaling and zoom, Fit Spectrum, the four Add tools, Graph Options.
inline constexpr int kToolbarGraph[] = {ID_GRAPH_AUTO_SCALE, ID_GRAPH_ZOOM_IN,       ID_GRAPH_ZOOM_OUT,
                                        0,                   ID_FIT_SPECTRUM,        0,
                                        ID_GRAPH_ADD_TEXT,   ID_GRAPH_ADD_LINE,      ID_GRAPH_ADD_RECTANGLE,
                                        ID_GRAPH_ADD_ELLIPSE, 0,                     ID_GRAPH_OPTIONS};

// ---- Accelerators (table 110) ---------------------------------------------------

struct AcceleratorDef {
  const char* key;  // in the portable key-sequence form ("Ctrl+N")
  int id;
};

// 18 entries, each key string once, while a command may have several keys (Ctrl+C and Ctrl+Ins for
// ID_EDIT_COPY, Ctrl+X and Shift+Del for ID_EDIT_CUT); Del maps to ID_GRAPH_REMOVE_ITEM. The menu
// labels spell the same keys in their own strings, so changing a key here leaves those labels as
// they are.
inline constexpr AcceleratorDef kAccelerators[] = {
    {"Ctrl+N", ID_FILE_NEW},        {"Ctrl+O", ID_FILE_OPEN},      {"Ctrl+S", ID_FILE_SAVE},
    {"Ctrl+P", ID_FILE_PRINT},      {"Ctrl+C", ID_EDIT_COPY},      {"Ctrl+Ins", ID_EDIT_COPY},
    {"Ctrl+V", ID_EDIT_PASTE},      {"Shift+Ins", ID_EDIT_PASTE},  {"Ctrl+X", ID_EDIT_CUT},
    {"Shift+Del", ID_EDIT_CUT},     {"Ctrl+Z", ID_EDIT_UNDO},      {"Alt+Backspace", ID_EDIT_UNDO},
    {"Ctrl+Y", ID_EDIT_REDO},       {"Del", ID_GRAPH_REMOVE_ITEM}, {"F6", ID_VIEW_DATASHEET},
    {"F7", ID_VIEW_GRAPH_CAPACITANCE}, {"F8", ID_VIEW_OUTPUT},     {"F9", ID_VIEW_CONSOLE},
};

// ---- Command prompts: "status-bar prompt\ntool tip" ------------------------------

struct PromptDef {
  int id;
  // Two parts split at the newline: the status-bar prompt before it and the tool tip after, e.g.
  // for ID_FILE_NEW "Create a new document" and "New".
  const wchar_t* text;
};

// Keyed by command id in no particular order; ids with no entry, such as ID_DATASHEET_INSERT_ROW,
// get no prompt or tool tip from this table.
inline constexpr PromptDef kCommandPrompts[] = {
    {ID_FILE_NEW, L"Create a new document\nNew"},
    {ID_FILE_OPEN, L"Open an existing document\nOpen"},
    {ID_FILE_CLOSE, L"Close the active document\nClose"},
    {ID_FILE_SAVE, L"Save the active document\nSave"},
    {ID_FILE_SAVE_AS, L"Save the active document with a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, L"Change the printer and printing options\nPage Setup"},
    {ID_FILE_PRINT, L"Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, L"Display full pages\nPrint Preview"},
    {ID_APP_EXIT, L"Quit the application; prompts to save documents\nExit"},
    {ID_EDIT_COPY, L"Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, L"Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_PASTE, L"Insert Clipboard contents\nPaste"},
    {ID_EDIT_UNDO, L"Undo the last action\nUndo"},
    {ID_EDIT_REDO, L"Redo the previously undone action\nRedo"},
    {ID_WINDOW_CASCADE, L"Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE, L"Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_ARRANGE, L"Arrange icons at the bottom of the window\nArrange Icons"},
    {ID_APP_ABOUT, L"Display program information, version number and copyright\nAbout"},
    {ID_GRAPH_ADD_TEXT, L"Add a text to the graph\nAdd Text"},
    {ID_GRAPH_OPTIONS, L"Change the options of the graph\nGraph Options"},
    {ID_GRAPH_AUTO_SCALE, L"Scale the axes to the curves\nAuto Scale"},
    {ID_GRAPH_ZOOM_IN, L"Zoom into a rectangle of the graph\nZoom In"},
    {ID_GRAPH_ZOOM_OUT, L"Go back to the scale before the last zoom\nZoom Out"},
    {ID_VIEW_OUTPUT, L"Show or hide the output window\nToggle Output Window"},
    {ID_VIEW_CONSOLE, L"Show or hide the console window\nToggle Console Window"},
    {ID_VIEW_NOTE, L"Show the note of the document\nNote"},
    {ID_VIEW_DATASHEET, L"Show or hide the datasheet\nDatasheet"},
    {ID_VIEW_FIT_DATASHEET, L"Show the fit datasheet\nFit Datasheet"},
    {ID_GUESS_TAU1, L"Guess the relaxation time Tau1 at the cursor\nGuess Tau1"},
    {ID_GUESS_TAU2, L"Guess the relaxation time Tau2 at the cursor\nGuess Tau2"},
    {ID_FIT_SPECTRUM, L"Fit the model to the measured spectrum\nFit Spectrum"},
    {ID_VIEW_TOOLBAR_STANDARD, L"Show or hide the standard toolbar\nToggle Standard Toolbar"},
    {ID_VIEW_TOOLBAR_GRAPH, L"Show or hide the graph toolbar\nToggle Graph Toolbar"},
    {ID_DATASHEET_STATISTICS, L"Statistics of the selected column\nStatistics"},
    {ID_DATASHEET_IMPORT_ASCII, L"Import measured data from an ASCII file\nImport ASCII"},
    {ID_DATASHEET_IMPORT_ASCII_DIALOG, L"Import measured data with the import options\nImport ASCII Dialog"},
    {ID_DATASHEET_MASK, L"Mask the selected points\nMask"},
    {ID_DATASHEET_UNMASK, L"Unmask the selected points\nUnmask"},
    {ID_DATASHEET_INVERT_MASK, L"Invert the mask of the selected points\nInvert Mask"},
    {ID_DATASHEET_CREATE_SERIES, L"Fill the selected column with a series\nCreate Series"},
    {ID_DATASHEET_SET_COLUMN_VALUES, L"Set the values of the selected column by a formula\nSet Column Values"},
    {ID_HELP_CONTENTS, L"Open the help of the program (PDF)\nHelp Contents"},
    {ID_GRAPH_ADD_LINE, L"Add a line to the graph\nAdd Line"},
    {ID_GRAPH_ADD_RECTANGLE, L"Add a rectangle to the graph\nAdd Rectangle"},
    {ID_GRAPH_ADD_ELLIPSE, L"Add an ellipse to the graph\nAdd Ellipse"},
    {ID_GRAPH_REMOVE_ITEM, L"Remove the selected item of the graph\nRemove"},
    {ID_EXPORT_GRAPH, L"Export the graph as a bitmap file\nExport Graph"},
    {ID_EXPORT_DATA, L"Export the data as an ASCII file\nExport Data"},
    {ID_VIEW_TOOLBAR_DATA, L"Show or hide the datasheet toolbar\nToggle Datasheet Toolbar"},
    {ID_WINDOW_DUPLICATE, L"Make a new document with a copy of the data\nDuplicate"},
    {ID_COPY_FORMAT, L"Copy the format of the capacitance graph\nCopy Format"},
    {ID_VIEW_GRAPH_CAPACITANCE, L"Show the capacitance graph\nCapacitance Graph"},
    {ID_VIEW_GRAPH_CONDUCTANCE, L"Show the conductance graph\nConductance Graph"},
    {ID_CALCULATE_ADMITTANCE, L"Calculate the model spectrum into the data\nCalculate Admittance"},
    {ID_GUESS_CHF, L"Guess CHF at the cursor\nGuess CHF"},
    {ID_GUESS_L, L"Guess the inductance L at the cursor\nGuess L"},
};

}  // namespace velamor
