// The toolbar icons, the note window's icon and the program icon (XPM arrays drawn by icons/make_icons.py),
// by command id.
#pragma once

#include "resources/command_ids.h"

#include "resources/icons/add_ellipse.xpm"
#include "resources/icons/add_line.xpm"
#include "resources/icons/add_rectangle.xpm"
#include "resources/icons/add_text.xpm"
#include "resources/icons/auto_scale.xpm"
#include "resources/icons/console.xpm"
#include "resources/icons/copy.xpm"
#include "resources/icons/fit.xpm"
#include "resources/icons/graph_cp.xpm"
#include "resources/icons/graph_gw.xpm"
#include "resources/icons/graph_options.xpm"
#include "resources/icons/import_ascii.xpm"
#include "resources/icons/import_dialog.xpm"
#include "resources/icons/new.xpm"
#include "resources/icons/note.xpm"
#include "resources/icons/open.xpm"
#include "resources/icons/output.xpm"
#include "resources/icons/paste.xpm"
#include "resources/icons/program.xpm"
#include "resources/icons/redo.xpm"
#include "resources/icons/save.xpm"
#include "resources/icons/undo.xpm"
#include "resources/icons/zoom_in.xpm"
#include "resources/icons/zoom_out.xpm"

namespace velamor {

// Pairs a command id with its icon. The 22 entries of kToolbarIcons are exactly the nonzero ids of
// the three toolbar arrays in menus.h, in the same order: standard, datasheet, graph.
struct ToolbarIconDef {
  int id;
  // Points at the first string of an XPM array; no length is stored, and the XPM header string
  // gives the width, height and color count.
  const char* const* xpm;
};

// Internal to each file that includes this header, like the XPM arrays.
const ToolbarIconDef kToolbarIcons[] = {
    {ID_FILE_NEW, icon_new_xpm},
    {ID_FILE_OPEN, icon_open_xpm},
    {ID_FILE_SAVE, icon_save_xpm},
    {ID_EDIT_COPY, icon_copy_xpm},
    {ID_EDIT_PASTE, icon_paste_xpm},
    {ID_EDIT_UNDO, icon_undo_xpm},
    {ID_EDIT_REDO, icon_redo_xpm},
    {ID_VIEW_CONSOLE, icon_console_xpm},
    {ID_VIEW_OUTPUT, icon_output_xpm},
    {ID_VIEW_GRAPH_CAPACITANCE, icon_graph_cp_xpm},
    {ID_VIEW_GRAPH_CONDUCTANCE, icon_graph_gw_xpm},
    {ID_DATASHEET_IMPORT_ASCII, icon_import_ascii_xpm},
    {ID_DATASHEET_IMPORT_ASCII_DIALOG, icon_import_dialog_xpm},
    {ID_GRAPH_AUTO_SCALE, icon_auto_scale_xpm},
    {ID_GRAPH_ZOOM_IN, icon_zoom_in_xpm},
    {ID_GRAPH_ZOOM_OUT, icon_zoom_out_xpm},
    {ID_FIT_SPECTRUM, icon_fit_xpm},
    {ID_GRAPH_ADD_TEXT, icon_add_text_xpm},
    {ID_GRAPH_ADD_LINE, icon_add_line_xpm},
    {ID_GRAPH_ADD_RECTANGLE, icon_add_rectangle_xpm},
    {ID_GRAPH_ADD_ELLIPSE, icon_add_ellipse_xpm},
    {ID_GRAPH_OPTIONS, icon_graph_options_xpm},
};

// A const object at namespace scope has internal linkage, so each including file gets its own copy
// of this pointer and of kToolbarIcons. It stays out of kToolbarIcons because it belongs to no
// command.
const char* const* const kProgramIcon = icon_program_xpm;

}  // namespace velamor
