// The rules of the three item dialogs of a graph: the text dialog (a new or
// an existing free text), the line dialog (a line item) and the rectangle
// or ellipse dialog. They edit the item of the plot record in place; the
// dialogs (plot_item_dlg.h) bind their controls to these. Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "graph/plot_edit_target.h"
#include "platform/dc.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"

namespace velamor {

// Screen rectangles and points of the dialogs (the view's client area and
// the click), right and bottom edges as the platform gives them.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Where a dialog of the given size appears: its top-left corner at the
// anchor, moved left or up so that it ends at the view's right or bottom
// edge when it would pass them (never moved for the left and top edges).
DcPoint PlaceItemDialog(const ScreenRect& view, DcPoint anchor, int32_t width, int32_t height);
// The anchor lies in the view (edges included) and the view is not empty.
bool AnchorInView(const ScreenRect& view, DcPoint anchor);

// ---- Text dialog -------------------------------------------------------------------------
inline constexpr int kTextEditLimit = 249;    // characters typed into the text edit
// UTF-16 units an item's text may hold: all the record and a file keep.
inline constexpr int kTextCapacity = kRecordTextCapacity;
inline constexpr int32_t kMinClientForText = 100;  // a new text needs a client area this big

// Orientation choices of the dialog (0°, 90°, 270°) and their codes.
enum TextOrientation : int { kText0 = 0, kText90 = 1, kText270 = 2 };
int32_t TextOrientationCode(int choice);
// The choice shown for a code: 0° for 0, 90° for 9, 270° for 0x27; -1 for
// any other code (no button set).
int TextOrientationChoice(int32_t code);

struct TextDialogState {
  int index = -1;         // the text item; -1 for a new text (the caller)
  bool existing = false;  // an existing text was loaded
  bool read_only = false; // a text placed by the fitting session (the caller)
  std::wstring text;      // the edit's text
  std::wstring shown;     // the text the edit was loaded with (an existing text)
  int orientation = kText0;
  bool applied = false;   // OK stored something
};

// The checks and the loading of the dialog's start. False: the dialog ends
// before it is shown (without a plot or document, a new text with 16 texts,
// an existing index outside the texts, an anchor outside the view, an empty
// view). A new text takes the next free slot; an existing one loads its
// whole text, shown without trailing white space.
bool TextDialogInit(PlotRecord* plot, bool has_document, const ScreenRect& view, DcPoint anchor,
                    TextDialogState* state);
// A click on an orientation button (ignored for a read-only text): the
// item's orientation code becomes the choice's. True when the code changed
// (the graph then repaints).
bool TextSetOrientation(PlotRecord* plot, TextDialogState* state, int choice);
// The colour list's pick becomes at once the colour of the text's font.
void TextSetColor(PlotRecord* plot, const TextDialogState& state, uint32_t color);
// "Font...": the item's font description for the font dialog, and the
// confirmed choice back (the old font released, a new one made). False when
// the choice could not be taken (then nothing changed).
LogFont TextFontForDialog(const PlotRecord* plot, const TextDialogState& state);
bool TextTakeFont(PlotRecord* plot, const TextDialogState& state, const LogFont& choice);

// The text's extent in pixels on the dialog's window: false when it cannot be measured.
using TextExtent = std::function<bool(const PlotText& text, int32_t* width, int32_t* height)>;

enum class TextOkOutcome {
  ReadOnly,      // nothing stored, applied
  Added,         // a new text, document modified
  Changed,       // an existing text, document modified
  Removed,       // an existing text emptied: removed, document modified
  NothingAdded,  // an empty new text
  TooSmall,      // a new text in a client area below 100 x 100: not added, not applied
};
// OK: stores the text (see the outcomes); sets state->applied except for
// TooSmall. An existing text whose edit still shows what it was loaded
// with keeps the record's text as it stands, every character and its
// trailing white space. `modified` is called whenever the document is to
// be marked.
TextOkOutcome TextDialogOk(PlotRecord* plot, TextDialogState* state, const ScreenRect& view, DcPoint anchor,
                           const TextExtent& extent, const std::function<void()>& modified);

// Removes text item `index`: its own font is released, the later texts move
// down one place (their fonts with them), the count drops by one and the
// freed last slot is cleared (empty text, length 0, zero rectangle, no font).
void RemoveTextItem(PlotRecord* plot, int index);

// ---- Line and shape dialogs ------------------------------------------------------------
inline constexpr int kItemSizeCount = 7;  // the size list holds "1" to "7"

enum ArrowChoice : int { kArrowBegin = 0, kArrowEnd = 1, kArrowBoth = 2, kArrowNone = 3 };
enum ArrowShape : int { kArrowFilled = 0, kArrowOpen = 1 };

struct LineDialogState {
  int index = -1;             // the line item (the caller)
  int arrow = kArrowNone;
  int shape = kArrowOpen;
  int size_selection = -1;    // the size list, -1 none
  int style_selection = -1;   // the style list, -1 none
  bool style_changed = false;
  uint32_t sample_color = 0;  // the style list's sample colour
  uint32_t color = 0;         // the colour list's colour (0 without a selection)
  bool color_changed = false;
  bool applied = false;
};

bool LineDialogInit(const PlotRecord* plot, LineDialogState* state);
// Apply (also the first step of OK): width, colour, style, arrowheads. The
// document is not marked modified; the caller repaints.
void LineDialogApply(PlotRecord* plot, LineDialogState* state);

struct ShapeDialogState {
  bool ellipse = false;       // the caller
  int index = -1;             // the caller
  bool filled = false;
  int size_selection = -1;
  int style_selection = -1;
  bool style_changed = false;
  uint32_t sample_color = 0;
  uint32_t line_color = 0;
  bool line_color_changed = false;
  uint32_t fill_color = 0;
  bool fill_color_changed = false;
  bool applied = false;
};

// "Ellipse Properties" or "Rectangle Properties".
const wchar_t* ShapeDialogCaption(bool ellipse);
bool ShapeDialogInit(const PlotRecord* plot, ShapeDialogState* state);
void ShapeDialogApply(PlotRecord* plot, ShapeDialogState* state);

}  // namespace velamor
