// Velamor plot library: the flat plot record of one graph, its defaults and
// checks, curve slots, copies, auto scale and drawing on a device context.
#pragma once

#include "mathlib/mathlib.h"
#include "platform/dc.h"

// ===========================================================================
// Plot record
// ===========================================================================
//
// One graph is one flat record: layout, colours, title, four axes, 16 curve
// slots over data columns, reference lines, free texts, line items,
// rectangles and ellipses, and the working state of the last drawing pass.
// In memory the fields are natural C++ fields in their stored order; handles
// are real pointers. The stored image (35616 bytes) is produced only by
// pl_record_encode and read only by pl_record_decode.
//
// Every font handle in a record is one reference of its own: whoever clears
// a handle that is set releases it first (pl_font_release).

class DcContext;  // the device context the drawing draws on (platform/dc.h)

inline constexpr int PL_RECORD_IMAGE_SIZE = 35616;
inline constexpr int PL_TEXT_IMAGE_SIZE = 648;
inline constexpr int PL_FONT_IMAGE_SIZE = 84;
inline constexpr int PL_AXIS_IMAGE_SIZE = 944;
inline constexpr int PL_CURVE_IMAGE_SIZE = 752;
inline constexpr int PL_LINE_IMAGE_SIZE = 64;
inline constexpr int PL_SHAPE_IMAGE_SIZE = 56;

inline constexpr int PL_MAX_CURVES = 16;  // curve slots
// A curve whose X column has this id asks for whole-number divisions on its
// x axis (auto scale and tick labels).
inline constexpr int PL_X_ID_WHOLE_DIVISIONS = 125;

// What drawing writes into the record it is given (everything else it only
// reads): `busy` and the error text by the status protocol; `guard`; the
// high nibble of each axis's `style` (0xF0 while no curve uses the axis);
// and every hit rectangle
// (`hit_window`, `hit_frame`, `hit_title`, `hit_axis_title`,
// `hit_axis_labels`, `hit_legend_box`, `hit_legend`, `hit_text`, `hit_line`,
// `hit_rect`, `hit_ellipse`), which the mouse editing of a graph reads back.
inline constexpr int PL_MAX_ITEMS = 16;   // texts, line items, rectangles, ellipses, reference lines
inline constexpr int PL_TEXT_CHARS = 257; // a text item's text, terminator included
inline constexpr int PL_FACE_CHARS = 32;  // a font's face name, terminator included
inline constexpr int PL_FORMAT_CHARS = 32;
inline constexpr int PL_LINK_CHARS = 256;
inline constexpr int PL_ERROR_CHARS = 256;

// Axis order everywhere: bottom, left, top, right.
inline constexpr int PL_AXIS_BOTTOM = 0;
inline constexpr int PL_AXIS_LEFT = 1;
inline constexpr int PL_AXIS_TOP = 2;
inline constexpr int PL_AXIS_RIGHT = 3;

// A style byte whose low nibble is 0xF marks its item hidden.
inline constexpr uint8_t PL_HIDDEN = 0x0F;
inline bool pl_is_hidden(uint8_t style) { return (style & 0x0F) == PL_HIDDEN; }

// High nibble of a line byte: the pen. For curve lines and error bars any
// other value draws nothing; for line items, reference lines and shapes any
// other value (0 included) draws solid; a drop line draws solid for any other
// non-zero value.
enum PlotLineStyle : uint8_t {
  PL_LINE_SOLID = 0x10,
  PL_LINE_DASH = 0x20,
  PL_LINE_DOT = 0x30,
  PL_LINE_DASHDOT = 0x40,
  PL_LINE_DASHDOTDOT = 0x50,
};

// Low nibble of a curve's line byte: how consecutive points are joined; any
// other value draws no joins.
enum PlotConnectStyle : uint8_t {
  PL_CONNECT_STRAIGHT = 1,
  PL_CONNECT_STEP_HV = 2,        // horizontal first, then vertical
  PL_CONNECT_STEP_VH = 3,        // vertical first, then horizontal
  PL_CONNECT_STEP_CENTRE_H = 4,  // horizontal to the middle x, vertical, horizontal
  PL_CONNECT_STEP_CENTRE_V = 5,  // vertical to the middle y, horizontal, vertical
};

// Curve marker byte. On the shape codes (0x10 and up) bit 0 set fills the
// shape with the marker colour, clear with the frame colour. Any other
// non-zero code draws no shape but still counts as a marker.
enum PlotMarker : uint8_t {
  PL_MARKER_NONE = 0,
  PL_MARKER_DOT = 2,
  PL_MARKER_PLUS = 4,
  PL_MARKER_MINUS = 6,
  PL_MARKER_BAR = 8,
  PL_MARKER_CIRCLE = 0x10,
  PL_MARKER_SQUARE = 0x20,
  PL_MARKER_DIAMOND = 0x30,
  PL_MARKER_TRIANGLE_UP = 0x40,
  PL_MARKER_TRIANGLE_DOWN = 0x50,
  PL_MARKER_TRIANGLE_LEFT = 0x60,
  PL_MARKER_TRIANGLE_RIGHT = 0x70,
  PL_MARKER_FILLED = 0x01,
};

// A colour, stored as the three bytes R, G, B.
struct PlotRgb {
  uint8_t r;
  uint8_t g;
  uint8_t b;
};
// The colour value R + 256 G + 65536 B.
inline uint32_t pl_rgb_value(PlotRgb c) {
  return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
         static_cast<uint32_t>(c.b) << 16;
}
inline PlotRgb pl_rgb(uint8_t r, uint8_t g, uint8_t b) { return PlotRgb{r, g, b}; }
inline bool operator==(PlotRgb a, PlotRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// x1, y1, x2, y2: fractions of the client area (y grows downwards), or data
// units for reference lines.
struct PlotRect {
  double x1;
  double y1;
  double x2;
  double y2;
};

// left, top, right, bottom in client pixels (right and bottom excluded).
struct PlotHitRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// A font description and the font made from it (84 bytes stored).
struct PlotFont {
  wchar_t face[PL_FACE_CHARS];  // "Tahoma" by default
  PlotRgb color;                // text colour
  int32_t size;                 // points
  int32_t orientation;          // 0 horizontal, 9 reading upwards, other reading downwards
  uint8_t style;                // high nibble 0x10 bold; bit 0 italic; bit 1 underline
  DcFont* handle;               // one reference, or null; stored 0
};

// Font sizes in points: the range every font is made in, and the default of
// each kind of font (a stored size outside the range becomes its default).
inline constexpr int32_t PL_FONT_MIN_POINTS = 1;
inline constexpr int32_t PL_FONT_MAX_POINTS = 500;
inline constexpr int32_t PL_TITLE_POINTS = 8;
inline constexpr int32_t PL_AXIS_TITLE_POINTS = 10;
inline constexpr int32_t PL_AXIS_LABEL_POINTS = 8;
inline constexpr int32_t PL_LEGEND_POINTS = 8;
inline constexpr int32_t PL_TEXT_POINTS = 10;
// A legend's hit rectangle starts this many pixels right of the legend.
inline constexpr int32_t PL_LEGEND_HIT_INSET = 3;

inline constexpr uint8_t PL_FONT_BOLD = 0x10;
inline constexpr uint8_t PL_FONT_ITALIC = 0x01;
inline constexpr uint8_t PL_FONT_UNDERLINE = 0x02;

// The title, an axis title, a curve legend or a free text (648 bytes stored).
struct PlotText {
  int32_t owner;                // 0 for a user's text; an id for texts a tool placed
  uint8_t selected;             // 1 = draw the selection corner marks
  uint8_t style;                // low nibble 0xF = hidden
  wchar_t text[PL_TEXT_CHARS];  // a line feed starts a new line
  int32_t length;               // characters; written by the drawing and the editors
  PlotRect rect;                // fractions of the client area (free texts)
  PlotFont font;
  int32_t mark;                 // 1 on the fitting report's text
};

// One axis (944 bytes stored).
struct PlotAxis {
  uint8_t style;               // low nibble 0xF hidden; high nibble 0xF unused by every drawn curve
  double minimum;
  double maximum;
  uint8_t absolute;            // a Y axis plots absolute values
  PlotText title;              // its own rect is not used
  wchar_t format[PL_FORMAT_CHARS];  // tick-label number format
  uint8_t log;                 // 1 = decades
  uint8_t line_width;
  PlotRgb line_color;
  double tick_step;            // data units; 0 = use the division count
  uint8_t major_divisions;     // 1..20 (log axes: the decades)
  PlotRgb major_grid_color;
  uint8_t major_grid_width;
  uint8_t minor_divisions;     // per major division, 1..10 (log axes: 9)
  PlotRgb minor_grid_color;
  uint8_t minor_grid_width;
  uint8_t tick_side;           // 1 = ticks from the frame edge inwards with major grid only
  uint8_t major_tick_width;
  uint8_t major_tick_length;   // pixels; minor ticks are half as long
  PlotRgb major_tick_color;
  uint8_t ticks_inward;        // 1 = into the frame
  uint8_t minor_tick_width;
  uint8_t reserved780;         // 4; copied by the format copy, never read
  PlotRgb minor_tick_color;
  PlotFont label_font;
  PlotRect title_rect;         // fractions of the client area
  uint8_t major_grid_shown;
  uint8_t minor_grid_shown;
  uint8_t major_ticks_shown;
  uint8_t minor_ticks_shown;
  uint8_t title_shown;
  uint8_t labels_shown;
};

// Style, width (or size) and colour of one drawn part of a curve.
struct PlotStroke {
  uint8_t style;
  uint8_t width;
  PlotRgb color;
};

// One curve slot (752 bytes stored).
struct PlotCurve {
  uint8_t style;             // low nibble 0xF = hidden
  int32_t points;            // the columns' length
  DataColumn* x;             // stored 0
  DataColumn* y;             // stored 0
  DataColumn* x_error;       // stored 0; never set by the application
  DataColumn* y_error;       // stored 0; never set by the application
  int32_t x_id;              // stored 0
  int32_t y_id;              // stored 0
  uint8_t axes;              // high nibble 0 bottom, 0x10 top; low nibble 0 left, 1 right
  PlotText legend;
  PlotRect legend_rect;
  // The 31 attribute bytes: six strokes and the legend-shown byte.
  PlotStroke line;           // style: high nibble PlotLineStyle, low nibble PlotConnectStyle
  PlotStroke x_bar;          // style: high nibble PlotLineStyle, 0 = none
  PlotStroke y_bar;
  PlotStroke marker;         // style: PlotMarker; width: half the marker's extent in pixels
  PlotStroke h_drop;         // to the frame edge of the Y axis; style 0 = none
  PlotStroke v_drop;         // to the frame edge of the X axis
  uint8_t legend_shown;
};

// The axes a curve is drawn on: bottom or top, left or right.
inline int pl_curve_x_axis(const PlotCurve* c) {
  return (c->axes & 0xF0) == 0x10 ? PL_AXIS_TOP : PL_AXIS_BOTTOM;
}
inline int pl_curve_y_axis(const PlotCurve* c) {
  return (c->axes & 0x0F) == 0x01 ? PL_AXIS_RIGHT : PL_AXIS_LEFT;
}

// A line item or a reference line (64 bytes stored).
struct PlotLineItem {
  int32_t reserved0;         // copied, not read
  uint8_t style;             // low nibble 0xF = hidden
  PlotRect pos;              // line items: end points; vertical reference: x1, y1..y2; horizontal: y1, x1..x2
  PlotRgb color;
  uint8_t line_style;        // PlotLineStyle in the high nibble
  int32_t width;             // pixels
  int32_t reserved48;        // copied by the format copy, 0
  int32_t reserved52;
  uint8_t arrows;            // high nibble 1 start, 2 end, 3 both; low nibble 1 filled, 2 open
  uint8_t direction;         // 1 when the right end lies higher on the screen
};

// A rectangle or an ellipse (56 bytes stored).
struct PlotShape {
  int32_t reserved0;         // copied, not read
  uint8_t style;             // low nibble 0xF = hidden
  PlotRect pos;
  PlotRgb line_color;
  PlotRgb fill_color;
  uint8_t shape_style;       // high nibble PlotLineStyle; bit 0 = filled
  int32_t width;             // pixels
};

// The window whose client area a plot is drawn on; the graph view provides it.
class PlotWindow {
 public:
  virtual PlotHitRect client_rect() const = 0;

 protected:
  ~PlotWindow() = default;
};

// Division steps as fractions of the client width (bottom, top) or height.
struct PlotSteps {
  double major;
  double minor;
};

// The whole graph. Create it zeroed (PlotRecord r{};) and fill it with pl_init.
struct PlotRecord {
  uint8_t format;                      // 0x10; written, never read
  PlotWindow* window;                  // stored 0
  DcContext* dc;                       // stored 0
  PlotRgb background;                  // window outside the frame
  PlotRgb frame_color;                 // frame fill
  PlotRect window_rect;                // the plot's part of the client area
  PlotRect frame_rect;                 // the data area
  PlotRect title_rect;                 // title band; kept inside, never drawn
  PlotText title;
  uint8_t title_shown;
  PlotAxis axis[4];                    // bottom, left, top, right
  wchar_t link[2][PL_LINK_CHARS];      // link expressions of the bottom and left axes
  int32_t curve_count;                 // 0..16; stored 0
  int32_t current_curve;               // stored 0
  PlotCurve curve[PL_MAX_CURVES];
  int32_t vref_count;
  int32_t href_count;
  PlotLineItem vref[PL_MAX_ITEMS];     // vertical reference lines
  PlotLineItem href[PL_MAX_ITEMS];     // horizontal reference lines
  int32_t text_count;
  PlotText text[PL_MAX_ITEMS];
  int32_t line_count;
  PlotLineItem line[PL_MAX_ITEMS];
  int32_t rect_count;
  PlotShape rect[PL_MAX_ITEMS];
  int32_t ellipse_count;
  PlotShape ellipse[PL_MAX_ITEMS];
  uint8_t guard;                       // 1 while pl_init or pl_draw runs
  PlotSteps steps_bottom;              // written by pl_check, read by nothing
  PlotSteps steps_top;
  PlotSteps steps_left;
  PlotSteps steps_right;
  double client_width;                 // pixels
  double client_height;
  PlotHitRect hit_window;
  PlotHitRect hit_frame;
  PlotHitRect hit_title;
  PlotHitRect hit_axis_title[4];       // axis order
  PlotHitRect hit_axis_labels[4];
  PlotHitRect hit_legend_box;
  PlotHitRect hit_legend[PL_MAX_CURVES];
  PlotHitRect hit_text[PL_MAX_ITEMS];
  PlotHitRect hit_line[PL_MAX_ITEMS];
  PlotHitRect hit_rect[PL_MAX_ITEMS];
  PlotHitRect hit_ellipse[PL_MAX_ITEMS];
  void* curve_slot_a[PL_MAX_CURVES];   // reserved per-curve slots; always null, stored 0
  void* curve_slot_b[PL_MAX_CURVES];
  int32_t busy;                        // the protocol's busy flag
  wchar_t error[PL_ERROR_CHARS];       // error text of the last failed call
  int32_t max_points;                  // points drawn per curve, 32..1024 (0 means 128)
};

// The failure of a call made without a plot record.
extern int32_t PlotErrorFlag;
extern wchar_t PlotErrorText[PL_ERROR_CHARS];

// The entry of every public operation: clears PlotErrorFlag and, without a
// record, writes "Invalid plot." and sets the flag. Returns whether the
// record is there; busy or not is the caller's matter.
bool pl_present(const PlotRecord* plot);
// The library protocol, shared by every public operation that keeps it.
// Clears PlotErrorFlag; without a record writes "Invalid plot." and sets the
// flag; returns false when the record is missing or busy, else marks it busy.
bool pl_enter(PlotRecord* plot);
// Ends a call with a failure: the message goes to the record's error text and
// the busy flag stays set.
void pl_fail(PlotRecord* plot, const wchar_t* text);
// Records a call made without a record ("Invalid plot." and the flag).
void pl_invalid_plot();

// The one font rule: em height MulDiv(points, screen dpiY, 72) pixels, weight
// 700 when the style's high nibble is 0x10 else 400, italic from bit 0,
// underline from bit 1, a Swiss (sans-serif) face by name; the points are
// held to PL_FONT_MIN_POINTS..PL_FONT_MAX_POINTS. `escapement` is in
// tenths of a degree, 0 for horizontal text. Returns the new font with one
// reference, or null when it cannot be made.
DcFontSpec pl_font_spec(const PlotFont* font, int32_t escapement);
// The points a description's font is made in: its size held to the range.
int32_t pl_font_points(const PlotFont* font);
DcFont* pl_font_create(const PlotFont* font, int32_t escapement = 0);
// Releases the description's font, if any, and clears the handle.
void pl_font_release(PlotFont* font);
// Releases the old font and makes a new one from the description (escapement 0).
void pl_font_renew(PlotFont* font);
// Removes free text `index` and releases its font; the texts after it move
// down with their fonts. The freed last slot keeps its font description for
// the next text placed there, with no handle, no text, no owner and no marks.
void pl_text_remove(PlotRecord* plot, int index);
// Makes every font of a record from its description, in place of any it
// held: the title, the axis titles and labels, the legends of the curves in
// use and the texts in use. Returns how many could not be made (their
// handles stay null). The owner of the record calls it once the record is
// described and pl_fonts_release before the record goes.
int pl_fonts_create(PlotRecord* plot);
// Releases every font a record holds, in every slot, and clears each handle.
void pl_fonts_release(PlotRecord* plot);
// Sets a description's face, size, orientation, style and colour.
void pl_font_describe(PlotFont* font, const wchar_t* face, int32_t size, int32_t orientation,
                      uint8_t style, PlotRgb color);

// Stored image: exactly PL_RECORD_IMAGE_SIZE bytes, little-endian, texts in
// UTF-16LE, handles and references as 0, reserved bytes as 0.
void pl_record_encode(const PlotRecord* plot, uint8_t* image);
// Fills the record from an image; every handle and reference becomes null.
// A stored record must still pass pl_check in mode 1 before it is used.
void pl_record_decode(PlotRecord* plot, const uint8_t* image);
// The parts on their own (used by the record codec and its tests).
void pl_font_encode(const PlotFont* font, uint8_t* image);
void pl_font_decode(PlotFont* font, const uint8_t* image);
void pl_text_encode(const PlotText* text, uint8_t* image);
void pl_text_decode(PlotText* text, const uint8_t* image);
void pl_axis_encode(const PlotAxis* axis, uint8_t* image);
void pl_axis_decode(PlotAxis* axis, const uint8_t* image);
void pl_curve_encode(const PlotCurve* curve, uint8_t* image);
void pl_curve_decode(PlotCurve* curve, const uint8_t* image);
void pl_line_encode(const PlotLineItem* line, uint8_t* image);
void pl_line_decode(PlotLineItem* line, const uint8_t* image);
void pl_shape_encode(const PlotShape* shape, uint8_t* image);
void pl_shape_decode(PlotShape* shape, const uint8_t* image);


// ===========================================================================
// Defaults and checks
// ===========================================================================

// Fills a record that the caller has zeroed with the defaults of a new graph.
void pl_init(PlotRecord* plot);
// Resets axis 0 bottom, 1 left, 2 top or 3 right to its defaults; keeps its
// title text, absolute-value flag and tick step. Other values do nothing.
void pl_axis_default(PlotRecord* plot, int axis);
// Clears slot 0..15 (columns, ids, style and axes bytes, legend font); with
// `defaults` 1 also gives it the default attributes and legend rectangle.
void pl_curve_reset(PlotRecord* plot, int slot, uint8_t defaults);
// Mode 0: the check before drawing; mode 1: detach before storing or after
// loading. The outcome is the busy flag (0 = passed) and the error text.
void pl_check(PlotRecord* plot, int mode);
// Repairs an axis's title rectangle and divisions; true when its range is
// empty (or the arguments are invalid).
bool pl_axis_check(PlotRecord* plot, int axis);
// Keeps one rectangle inside 0..1 in both directions; corners of a rectangle
// that lies inside stay as they are.
void pl_rect_inside(PlotRect* rect);


// ===========================================================================
// Curve slots, copies and auto scale
// ===========================================================================

// Adds a curve of Y against X; returns its slot, or -1. A hidden curve of the
// same Y column is shown again instead.
int pl_curve_add(PlotRecord* plot, DataColumn* x, DataColumn* y);
// Removes a slot; the slots after it move down by one.
void pl_curve_remove(PlotRecord* plot, int index);
// Removes the first slot in use whose Y column has this id.
void pl_curve_remove_by_id(PlotRecord* plot, int id);
// Copies slot `source` onto slot `destination` (not the legend text).
void pl_curve_copy(PlotRecord* plot, int destination, int source);
// Copies a whole record; the copy owns no font and shows no curve.
void pl_copy(PlotRecord* destination, PlotRecord* source);
// Copies the style of one record onto another and re-creates its fonts.
void pl_copy_format(PlotRecord* destination, PlotRecord* source);
// Sets the axis ranges from the data of the curves that use them; points
// that are masked, empty or hold a value that is not finite take no part.
// Every range it sets passes the check: values that would leave none (all
// equal, within the rounding of each other, beyond the logarithmic limits)
// get a span around them.
void pl_autoscale(PlotRecord* plot);
// Whole decades around minimum..maximum: the lowest and highest exponents
// and their count (at most 255). Any output may be null.
void pl_log_decades(double minimum, double maximum, double* lo, double* hi, uint8_t* count);
// Whole-number divisions of a linear axis over whole-number limits; may grow
// the maximum so that the steps come out whole.
void pl_axis_int_divisions(PlotAxis* axis, uint8_t flag);


// ===========================================================================
// Drawing
// ===========================================================================
//
// Every drawing operation draws on the record's device context (plot->dc)
// in client pixels: a fraction f of a side of n pixels is ceil(f * n). An
// axis span of 0, a division count of 0 or a value that is not finite draws
// nothing for that element.

// The whole graph: axes, reference lines, title, curves with their legends,
// then rectangles, ellipses, line items and texts. Call it after pl_check in
// mode 0 has left the busy flag 0.
void pl_draw(PlotRecord* plot);
// The legends laid out as pl_draw lays them out, measured on plot->dc in
// the legend fonts, and nothing drawn: each shown legend's rectangle, the
// legend hit rectangles and the legend box. Call it after pl_check in mode
// 0 has left the busy flag 0, as pl_draw; it leaves the flag 0.
void pl_layout_legends(PlotRecord* plot);
// Visits, in drawing order, the client pixel of each point that pl_draw
// draws of curve `slot` (the visited points that are not masked, empty,
// skipped or beyond the axes' margin, thinned as the drawing thins them),
// until `visit` returns false; `visit` may be null. Gives the number of
// pixels visited. Like pl_draw it sets a logarithmic axis's major count,
// and with a device context it maps into the frame pl_draw draws in.
typedef bool (*PlPixelVisit)(void* context, int32_t x, int32_t y);
int32_t pl_curve_pixels(PlotRecord* plot, int slot, PlPixelVisit visit, void* context);
// The client pixel of the first point that pl_draw draws of curve `slot`
// (the first visited point that is not masked, empty, skipped or beyond
// the axes' margin); false when the curve draws no point. Either output
// may be null. Like pl_draw it sets a logarithmic axis's major count.
bool pl_curve_first_pixel(PlotRecord* plot, int slot, int32_t* x, int32_t* y);

// The frame a drawing on plot->dc uses: the record's frame with its left,
// bottom and right margins grown where the device's fonts need more room
// between the frame and the window's edge for a drawn side's tick labels
// and title (the record's margins are the least); the record's frame when
// there is no device context, and for margins that would leave no drawable
// frame. pl_draw and the partial drawing draw in it, and the frame's hit
// rectangle is its pixels; the record keeps its own frame.
void pl_frame_fit(PlotRecord* plot, PlotRect* frame);

// A fraction of a side of `size` pixels that is drawn on `pixel` again
// (ceil(fraction * size) == pixel), for a pixel position written back into
// a record; 0 for a size that is not positive.
double pl_pixel_fraction(int32_t pixel, double size);

// The value a share t of the way from `from` to `to`, from + t (to - from),
// for finite ends and t within -1..1, without forming a difference that
// overflows (the span of -1e308 .. 1e308 is beyond the reals, its middle is
// 0); a result beyond the finite reals is held at the largest finite value
// of its sign. Where to - from is finite the result is that expression's.
double pl_value_at(double from, double to, double t);

// Background and frame, grids and ticks, axis lines, labels and titles.
// Tallies: the curves that count for the bottom, top, left and right axes;
// the integer flags (bottom, top) ask for whole-number divisions.
void pl_draw_axes(PlotRecord* plot, int bottom, int top, int left, int right, int int_bottom, int int_top);
// The background around the frame and the frame fill; the window and frame
// hit rectangles.
void pl_draw_background(PlotRecord* plot);
// Grid lines and ticks of axis 0 bottom, 1 left, 2 top or 3 right.
void pl_draw_axis_ticks(PlotRecord* plot, int axis, int bottom, int top, int left, int right);
// The axis line along its frame edge.
void pl_draw_axis_line(PlotRecord* plot, int axis);
// Tick labels and title of one axis, with their hit rectangles.
void pl_draw_axis_labels(PlotRecord* plot, int axis);
// Shortens a formatted number of 2..64 characters in place ("1.500000e+005"
// becomes "1.5e+5", "2.000" becomes "2") by the math library's tidying
// (ml_tidy_text); returns the new length, 1 for an infinity, not-a-number
// or zero replaced by its one character (2 for minus infinity, "-" and the
// sign), or 0 when it left the text as it was.
int pl_label_tidy(wchar_t* text);

// The title, when shown, and its hit rectangle.
void pl_draw_title(PlotRecord* plot);
// The visible reference lines, in the units of the bottom (else top) and
// left (else right) axis by the curve tallies.
void pl_draw_reflines(PlotRecord* plot, int bottom_tally, int left_tally);
// The first text-count free texts.
void pl_draw_texts(PlotRecord* plot);
// One text with raised exponents ("^") or turned; its extent becomes the
// hit rectangle and, in fractions, the text's rectangle.
void pl_draw_text(PlotRecord* plot, PlotText* text, PlotHitRect* hit);
// The visible line items, kept inside the client area, with arrowheads.
void pl_draw_lines(PlotRecord* plot);
// The arrowheads of line item 0..15.
void pl_draw_arrowheads(PlotRecord* plot, int index);
// The visible rectangles and ellipses, kept inside the client area.
void pl_draw_rects(PlotRecord* plot);
void pl_draw_ellipses(PlotRecord* plot);
// What a failed check still shows: background and axes with the tallies in
// axis order (bottom, left, top, right) and no integer flags, reference
// lines, title, rectangles, ellipses, line items and texts. Clears the busy
// flag while it draws and sets it again.
void pl_draw_partial(PlotRecord* plot, const int tallies[4]);
