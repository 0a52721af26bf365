// The seam between a graph view and the graph editor: the view asks for the
// graph options sheet on a chosen page, curve and axis, or for the dialog of
// one text, line, rectangle or ellipse; the editor installs the functions
// that run them. Until it does (and in tests of the view alone) the hooks
// are empty and asking does nothing. Qt-free: the dialog's parent travels
// as a forward-declared widget pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "plotlib/plotlib.h"

class QWidget;

namespace velamor {

class Document;

// What a graph view offers the dialogs that edit its graph.
class PlotEditSite {
 public:
  virtual ~PlotEditSite() = default;
  // The document's plot record the view shows (never a copy); null
  // without one.
  virtual PlotRecord* EditedPlot() = 0;
  // The view's document, or null.
  virtual Document* EditedDocument() = 0;
  // 0 the capacitance graph, 1 the conductance graph.
  virtual int GraphKind() const = 0;
  // Marks the document modified.
  virtual void MarkModified() = 0;
  // Redraws the view at once (the dialogs write straight into the record).
  virtual void Redraw() = 0;
  // The widget a dialog is owned by.
  virtual QWidget* DialogParent() = 0;
};

// The pages of the graph options sheet, in the sheet's order.
enum PlotOptionsPageCode : int {
  kOptionsCurve = 0,
  kOptionsAxes = 1,
  kOptionsLine = 2,
  kOptionsScale = 3,
  kOptionsGeneral = 4,
};

// One run of the graph options sheet: the page it opens on (the view
// already turned a Curve page without curves into the Axes page), the
// current curve of the Curve page and the chosen axis (0 bottom, 1 left,
// 2 top, 3 right; another value chooses none).
struct PlotOptionsCall {
  int page = kOptionsCurve;
  int curve = 0;
  int axis = 1;
};

// The item dialogs.
enum class PlotItemDialogKind { NewText, Text, Line, Rectangle, Ellipse };

// One run of an item dialog. Rectangles are in screen coordinates, right
// and bottom excluded.
struct PlotItemCall {
  PlotItemDialogKind kind = PlotItemDialogKind::Text;
  int index = -1;                 // the item; -1 for a new text
  std::wstring label;             // the text dialog's label ("Text:")
  PlotHitRect view_screen{};      // the view's client area
  int32_t anchor_x = 0;           // where the dialog is to appear
  int32_t anchor_y = 0;
  bool read_only = false;         // a text that a tool placed (owner id above 0)
};

struct PlotEditorHooks {
  // Runs the sheet modally; false when it could not be made (the view then
  // reports it). Empty: nothing happens.
  std::function<bool(PlotEditSite& site, const PlotOptionsCall& call)> show_options;
  // Runs an item dialog modally; true when it applied a change. Empty:
  // nothing happens.
  std::function<bool(PlotEditSite& site, const PlotItemCall& call)> show_item;
};

// The one set of hooks of the program (app/main.cpp or the editor's
// registration fills it; tests may replace it and put it back).
inline PlotEditorHooks& GraphEditorHooks() {
  static PlotEditorHooks hooks;
  return hooks;
}

}  // namespace velamor
