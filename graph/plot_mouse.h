// The graph view's mouse editing and its commands on plain events: what a
// press, a move, a release and a double click select, drag, add or open,
// the outline shown while dragging, the add and zoom modes, removing the
// selected item and the enabling of the graph commands. The view (Qt)
// turns widget events into these calls and carries out the outcome.
// Qt-free.
#pragma once

#include <cstdint>
#include <functional>

#include "graph/plot_geometry.h"
#include "plotlib/plotlib.h"

namespace velamor {

// The view's item indices, in their order.
enum PlotItemIndex : int {
  kTextDragged = 0,
  kLineMoved,
  kRectMoved,
  kEllipseMoved,
  kLegendDragged,
  kBottomTitleDragged,
  kLeftTitleDragged,
  kLineEndDragged,
  kRectCornerDragged,
  kEllipseCornerDragged,
  kWhichLineEnd,
  kWhichRectCorner,
  kWhichEllipseCorner,
  kSelectedText,
  kSelectedLine,
  kSelectedRect,
  kSelectedEllipse,
  kLegendCurve,
  kItemIndexCount
};

// The four add modes, in their order.
enum PlotAddKind : int { kAddText = 0, kAddLine, kAddRect, kAddEllipse, kAddKindCount };

// Kinds of AddItemFromRect.
enum PlotShapeKind : int { kShapeLine = 0, kShapeRect = 1, kShapeEllipse = 2 };

inline constexpr int64_t kThrottleMicros = 50000;  // mouse moves processed at most every 50 ms
inline constexpr int32_t kEndBoxHalf = 4;            // ends and corners are hit within 4 pixels
inline constexpr int32_t kDragThreshold = 4;
inline constexpr int32_t kDropMargin = 10;           // drops this close to the window edge are refused

// The outline shown while something is dragged (drawn over the graph).
struct DragOutline {
  enum Kind { None, Line, FocusRect, Ellipse } kind = None;
  DcPoint a{};
  DcPoint b{};
};

// Dialogs and pages that a mouse action asks the view to open.
enum class PlotRequest { None, NewText, EditText, EditLine, EditRect, EditEllipse, Options };

// What the view does after an event.
struct MouseOutcome {
  bool repaint = false;       // redraw the graph now
  bool modified = false;      // mark the document modified
  bool outline = false;       // the drag outline changed (redraw the outline)
  PlotRequest request = PlotRequest::None;
  int index = -1;             // the item of the request
  int page = 0;               // Options: page, curve, axis
  int curve = 0;
  int axis = 1;
};

// Cursor shapes of the view.
enum class PlotCursor { Arrow, Cross, SizeAll, SizeWE, SizeNS };

// The pages of the graph options sheet.
enum PlotOptionsPage : int { kPageCurve = 0, kPageAxes = 1, kPageLine = 2, kPageScale = 3, kPageGeneral = 4 };

// A point in a pixel rectangle by the platform's rule (right and bottom
// excluded).
inline bool InHitRect(const PlotHitRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
// The box within 4 pixels of an end at (x, y).
inline PlotHitRect EndBox(int32_t x, int32_t y) {
  return PlotHitRect{x - kEndBoxHalf, y - kEndBoxHalf, x + kEndBoxHalf, y + kEndBoxHalf};
}
// The two ends of a line item's box: top-left and bottom-right for
// direction 0, bottom-left and top-right for 1.
void LineEnds(const PlotHitRect& box, uint8_t direction, DcPoint* end0, DcPoint* end1);

// Whether a point lies on a line item drawn in its box: within 4 pixels of
// a vertical or horizontal line, within one of ten slices along a sloped one.
bool HitTestLine(const PlotHitRect& box, uint8_t direction, int32_t x, int32_t y);

// The view's editing state (its fields beyond the window).
struct PlotViewState {
  ZoomReference zoom_reference;
  int64_t throttle_stamp = 0;      // microseconds of the last processed move; 0 none
  uint32_t last_interval = 0;
  int auto_scale_request = 0;
  PlotHitRect handle_boxes[5] = {};
  DcPoint drag_anchor{};
  int frame_handle = -1;
  PlotHitRect frame_before_drag{};  // the frame's box when its handle was pressed
  int frame_selected = 0;
  int zoom_mode = 0;
  int add_mode[kAddKindCount] = {};
  int add_armed[kAddKindCount] = {};  // add-text armed, then the three rubber bands
  int index[kItemIndexCount] = {};
  PlotHitRect text_box[PL_MAX_ITEMS] = {};
  PlotHitRect line_box[PL_MAX_ITEMS] = {};
  PlotHitRect rect_box[PL_MAX_ITEMS] = {};
  PlotHitRect ellipse_box[PL_MAX_ITEMS] = {};
  PlotHitRect legend_box{};
  PlotHitRect bottom_title_box{};
  PlotHitRect left_title_box{};
  int zoom_drag = 0;
  DcPoint button_down{};
  DcPoint band_end{};
  bool captured = false;
  DragOutline outline;

  PlotViewState() { ClearIndices(); }
  void ClearIndices() {
    for (int& i : index) i = -1;
  }
  void ClearSelections() {
    index[kSelectedText] = index[kSelectedLine] = index[kSelectedRect] = index[kSelectedEllipse] = -1;
  }
  bool AnyItemSelected() const {
    return index[kSelectedText] >= 0 || index[kSelectedLine] >= 0 || index[kSelectedRect] >= 0 ||
           index[kSelectedEllipse] >= 0;
  }
  // Something is dragged with the capture held.
  bool Dragging() const;
};

// The milliseconds since the stamp, rounded up (0 without a stamp); keeps
// the interval in microseconds.
int ElapsedMs(PlotViewState* s, int64_t now_us);
// The throttle at the start of a mouse move: true when the move is processed.
bool ThrottleMove(PlotViewState* s, int64_t now_us);

// After each drawing: the view's copies of the plot's hit rectangles.
void CopyHitBoxes(PlotViewState* s, const PlotRecord* plot);

// ---- Mouse ------------------------------------------------------------------
// `now_us` is the high-resolution counter in microseconds.
MouseOutcome MousePress(PlotViewState* s, PlotRecord* plot, DcPoint p, int64_t now_us);
// A processed move with the left button held and the capture held.
MouseOutcome MouseDrag(PlotViewState* s, PlotRecord* plot, DcPoint p);
// The release; `has_document` false drops everything. Only a drop that
// moved or resized an item marks the document.
MouseOutcome MouseRelease(PlotViewState* s, PlotRecord* plot, DcPoint p, bool has_document);
// The capture ends without a release (Esc, the focus going elsewhere): the
// drag ends with it, nothing is dropped, and the boxes the feedback moved
// are put back. True when a drag was ended (the view then redraws).
bool EndCapture(PlotViewState* s, PlotRecord* plot);
// `fit_column` tells whether a column id is one of the document's fit columns.
// Without a document a legend does nothing.
MouseOutcome MouseDoubleClick(PlotViewState* s, PlotRecord* plot, DcPoint p, bool has_document,
                              const std::function<bool(int32_t id)>& is_fit_column);
// The cursor over a client point.
PlotCursor CursorAt(const PlotViewState* s, DcPoint p);
// Selects the first text, line item, rectangle or ellipse under a client
// point (for the context menu); false when none.
bool HitTestItem(PlotViewState* s, const PlotRecord* plot, DcPoint p);
// The curve whose legend lies under the point within the legend box, or -1.
int LegendCurveAt(const PlotViewState* s, const PlotRecord* plot, DcPoint p);

// Appends a line, rectangle or ellipse spanned by two client points; false
// when nothing was added.
bool AddItemFromRect(PlotRecord* plot, int32_t ax, int32_t ay, int32_t bx, int32_t by, int kind);

// ---- Commands --------------------------------------------------------------
// Zoom In: toggles zoom mode unless a zoom drag runs; switching it on ends
// the add modes and clears the item indices.
void ToggleZoomMode(PlotViewState* s);
// The four add commands.
void ToggleAddMode(PlotViewState* s, int kind);
// The item count of an add kind.
int AddKindCount(const PlotRecord* plot, int kind);
// The update of an add command: enabled with curves and fewer than 16
// items; the mode ends at 16 items or without a plot.
bool UpdateAddMode(PlotViewState* s, const PlotRecord* plot, int kind);
// Removes the first selected item (text, line, rectangle, ellipse); the
// freed slot gets the default graph's item; a removed text releases its
// font. True when an item was removed (the document is then modified).
// Selections and the frame selection are cleared in every case.
bool RemoveSelectedItem(PlotViewState* s, PlotRecord* plot, const PlotRecord* default_graph);
// The text of the item menu's first entry for the selected kind.
const wchar_t* RemoveMenuText(const PlotViewState* s);

}  // namespace velamor
