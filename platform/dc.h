// Qt-free drawing interface that the plot library draws through. The Qt
// implementation and the recording implementation for tests live in the
// platform layer; this header holds only what needs no window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

// Description of a font as the drawing code asks for it: the face, the em
// height in pixels (positive) at the screen's resolution, the weight on the
// 0..1000 scale, italic, underline and the escapement in tenths of a degree
// (counter-clockwise; 900 reads upwards, 2700 downwards).
struct DcFontSpec {
  wchar_t face[32] = L"";
  int32_t pixel_height = 0;
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  int32_t escapement = 0;
};

// A reference-counted font object. A copied handle takes a reference with
// add_ref(); release() drops one and destroys the font with the last one, so
// a borrowed or copied handle never dangles.
class DcFont {
 public:
  explicit DcFont(const DcFontSpec& desc) : desc_(desc) {}
  DcFont(const DcFont&) = delete;
  DcFont& operator=(const DcFont&) = delete;

  DcFont* add_ref() {
    ++refs_;
    return this;
  }
  void release() {
    if (--refs_ == 0) delete this;
  }
  int32_t refs() const { return refs_; }
  const DcFontSpec& desc() const { return desc_; }

 private:
  ~DcFont() = default;
  DcFontSpec desc_;
  int32_t refs_ = 1;
};

// The screen's vertical pixels per inch, which font sizes in points are
// converted with. The platform layer installs the real value at start-up;
// 96 stands until then (and in tests without a screen).
inline int32_t dc_screen_dpi_y_value = 96;
inline int32_t dc_screen_dpi_y() { return dc_screen_dpi_y_value; }

// Creates a font with one reference. Fonts can fail to be made (the caller
// then stops early); a factory installed for tests can make that happen.
using DcFontFactory = DcFont* (*)(const DcFontSpec&);
inline DcFontFactory dc_font_factory = nullptr;
inline DcFont* dc_create_font(const DcFontSpec& desc) {
  return dc_font_factory != nullptr ? dc_font_factory(desc) : new DcFont(desc);
}

// GDI's MulDiv: a * b / c in 64 bits, rounded half away from zero; -1 for c == 0.
inline int32_t dc_muldiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  const int64_t q = c;
  const bool negative = (p < 0) != (q < 0);
  const int64_t ap = p < 0 ? -p : p;
  const int64_t aq = q < 0 ? -q : q;
  const int64_t r = (ap + aq / 2) / aq;
  return static_cast<int32_t>(negative ? -r : r);
}

// ===========================================================================
// Device context
// ===========================================================================
//
// The drawing interface keeps the rules of the classic Windows device
// context, which the drawing code is written against:
// - coordinates are integer pixels; a rectangle (left, top, right, bottom)
//   covers [left, right) x [top, bottom): its right and bottom edges are left
//   out;
// - a line leaves out its last pixel; a polyline only its final point;
// - a new context holds a black 1-pixel pen, a white solid brush, a default
//   font, black text on an opaque white background, text aligned at its
//   top-left corner and the even-odd polygon fill;
// - selecting an object returns the one selected before, which the caller
//   selects back when done; a selection that fails returns null;
// - making a pen or brush can fail (null), and callers then stop early.
// The Qt implementation paints through a QPainter (platform/dc_qt.h); the
// recording one logs every call for tests (platform/dc_record.h).

// A colour value: red + 256 * green + 65536 * blue.
using DcColor = uint32_t;
constexpr DcColor dc_rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr uint32_t dc_red(DcColor c) { return c & 0xFFu; }
constexpr uint32_t dc_green(DcColor c) { return (c >> 8) & 0xFFu; }
constexpr uint32_t dc_blue(DcColor c) { return (c >> 16) & 0xFFu; }

struct DcPoint {
  int32_t x = 0;
  int32_t y = 0;
};
struct DcSize {
  int32_t cx = 0;
  int32_t cy = 0;
};
// Right and bottom are left out (see above).
struct DcRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

enum DcPenStyle : int32_t {
  DC_PEN_SOLID = 0,
  DC_PEN_DASH = 1,       // a styled pen wider than 1 pixel draws solid
  DC_PEN_DOT = 2,
  DC_PEN_DASHDOT = 3,
  DC_PEN_DASHDOTDOT = 4,
  DC_PEN_NULL = 5,
};

// Pens and brushes are plain descriptions made by a device context, which is
// where making one can fail. Delete them through the context that made them.
struct DcPen {
  DcPenStyle style = DC_PEN_SOLID;
  int32_t width = 1;  // 0 and 1 both draw one pixel
  DcColor color = 0;
};
struct DcBrush {
  bool hollow = false;  // a hollow brush fills nothing
  DcColor color = 0xFFFFFF;
};

// Background modes.
inline constexpr int32_t DC_TRANSPARENT = 1;
inline constexpr int32_t DC_OPAQUE = 2;

// Text alignment of text_out (horizontal | vertical).
inline constexpr uint32_t DC_TA_LEFT = 0;
inline constexpr uint32_t DC_TA_RIGHT = 2;
inline constexpr uint32_t DC_TA_CENTER = 6;
inline constexpr uint32_t DC_TA_TOP = 0;
inline constexpr uint32_t DC_TA_BOTTOM = 8;
inline constexpr uint32_t DC_TA_BASELINE = 24;
inline constexpr uint32_t DC_TA_HORIZONTAL_MASK = 6;
inline constexpr uint32_t DC_TA_VERTICAL_MASK = 24;

// Flags of draw_text. Vertical centring and bottom alignment act only on a
// single line. Without DC_DT_NOPREFIX "&" underlines the next character and
// "&&" shows one "&".
inline constexpr uint32_t DC_DT_LEFT = 0x0;
inline constexpr uint32_t DC_DT_TOP = 0x0;
inline constexpr uint32_t DC_DT_CENTER = 0x1;
inline constexpr uint32_t DC_DT_RIGHT = 0x2;
inline constexpr uint32_t DC_DT_VCENTER = 0x4;
inline constexpr uint32_t DC_DT_BOTTOM = 0x8;
inline constexpr uint32_t DC_DT_WORDBREAK = 0x10;
inline constexpr uint32_t DC_DT_SINGLELINE = 0x20;
inline constexpr uint32_t DC_DT_NOCLIP = 0x100;
inline constexpr uint32_t DC_DT_CALCRECT = 0x400;
inline constexpr uint32_t DC_DT_NOPREFIX = 0x800;

// Polygon fill modes.
inline constexpr int32_t DC_ALTERNATE = 1;
inline constexpr int32_t DC_WINDING = 2;

// Marker shapes of DcContext::marker.
enum DcMarker : int32_t {
  DC_MARKER_DOT = 0,        // the ellipse in (x - 1, y - 1, x + 1, y + 1)
  DC_MARKER_PLUS = 1,       // (x - s, y)-(x + s + 1, y) and (x, y - s)-(x, y + s + 1)
  DC_MARKER_MINUS = 2,      // (x - s, y)-(x + s, y)
  DC_MARKER_BAR = 3,        // (x, y - s)-(x, y + s)
  DC_MARKER_CIRCLE = 4,     // the ellipse in (x - s, y - s, x + s, y + s)
  DC_MARKER_SQUARE = 5,     // the rectangle (x - s, y - s, x + s + 1, y + s + 1)
  DC_MARKER_DIAMOND = 6,    // (x - s, y), (x, y + s), (x + s, y), (x, y - s)
  DC_MARKER_TRIANGLE_UP = 7,     // (x - s, y + s), (x + s, y + s), (x, y - s)
  DC_MARKER_TRIANGLE_DOWN = 8,   // (x - s, y - s), (x + s, y - s), (x, y + s)
  DC_MARKER_TRIANGLE_LEFT = 9,   // (x - s, y), (x + s, y + s), (x + s, y - s)
  DC_MARKER_TRIANGLE_RIGHT = 10, // (x - s, y - s), (x - s, y + s), (x + s, y)
};
inline constexpr int32_t DC_MARKER_KINDS = 11;

// Metrics of the selected font, in pixels.
struct DcTextMetrics {
  int32_t height = 0;  // ascent + descent
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internal_leading = 0;
  int32_t external_leading = 0;
  int32_t ave_char_width = 0;
  int32_t max_char_width = 0;
};

// A character's widths: a before the glyph, b the glyph, c after it (a
// negative c is an overhang, as italic glyphs have).
struct DcAbc {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
};

// The device context. The base class keeps the selection state (pen, brush,
// font, colours, alignment, current position); an implementation draws.
class DcContext {
 public:
  // The stock font is made directly: stock objects cannot fail.
  DcContext() : default_font_(new DcFont(default_font_spec())) { font_ = default_font_->add_ref(); }
  DcContext(const DcContext&) = delete;
  DcContext& operator=(const DcContext&) = delete;
  virtual ~DcContext() {
    if (deselected_font_ != nullptr) deselected_font_->release();
    if (font_ != nullptr) font_->release();
    if (default_font_ != nullptr) default_font_->release();
  }

  // The font a new context holds.
  static DcFontSpec default_font_spec() {
    DcFontSpec s;
    const wchar_t face[] = L"DejaVu Sans";
    for (size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i) s.face[i] = face[i];
    s.pixel_height = 13;
    s.weight = 700;
    return s;
  }

  // ----- Objects ------------------------------------------------------------
  // Null when the object cannot be made.
  virtual DcPen* create_pen(DcPenStyle style, int32_t width, DcColor color) {
    return new DcPen{style, width, color};
  }
  virtual DcBrush* create_solid_brush(DcColor color) { return new DcBrush{false, color}; }
  // Deleting null does nothing; the stock objects are never deleted.
  virtual void delete_pen(DcPen* pen) {
    if (pen != nullptr && !is_stock(pen)) delete pen;
  }
  virtual void delete_brush(DcBrush* brush) {
    if (brush != nullptr && !is_stock(brush)) delete brush;
  }
  // Stock objects, owned by the context.
  DcBrush* hollow_brush() { return &hollow_brush_; }
  DcPen* null_pen() { return &null_pen_; }
  DcPen* default_pen() { return &default_pen_; }
  DcBrush* default_brush() { return &default_brush_; }
  DcFont* default_font() { return default_font_; }

  // ----- Selection ----------------------------------------------------------
  // Each returns the object selected before, or null when the selection
  // fails (then the selection is unchanged). Selecting null fails. The
  // drawing uses a copy of the pen and brush, and the context holds a
  // reference to the selected font (and to the one selected before, until
  // the next font selection), so releasing a selected font is safe.
  virtual DcPen* select_pen(DcPen* pen) {
    if (pen == nullptr) return nullptr;
    DcPen* old = pen_;
    pen_ = pen;
    pen_value_ = *pen;
    state_changed();
    return old;
  }
  virtual DcBrush* select_brush(DcBrush* brush) {
    if (brush == nullptr) return nullptr;
    DcBrush* old = brush_;
    brush_ = brush;
    brush_value_ = *brush;
    state_changed();
    return old;
  }
  virtual DcFont* select_font(DcFont* font) {
    if (font == nullptr || font_ == nullptr) return nullptr;
    DcFont* old = font_;
    font_ = font->add_ref();
    font_spec_ = font->desc();
    font_changed();
    // The caller gets back the font selected before. The context keeps its
    // reference on it until the next font selection, so the pointer handed
    // back is valid at least that long even when nobody else holds the font.
    if (deselected_font_ != nullptr) deselected_font_->release();
    deselected_font_ = old;
    return old;
  }
  const DcPen& pen() const { return pen_value_; }
  const DcBrush& brush() const { return brush_value_; }
  const DcFontSpec& font_spec() const { return font_spec_; }
  DcPen* selected_pen() const { return pen_; }
  DcBrush* selected_brush() const { return brush_; }
  DcFont* selected_font() const { return font_; }

  // ----- Attributes (each returns the previous value) -------------------------
  virtual DcColor set_text_color(DcColor c) {
    DcColor old = text_color_;
    text_color_ = c;
    return old;
  }
  virtual DcColor set_bk_color(DcColor c) {
    DcColor old = bk_color_;
    bk_color_ = c;
    state_changed();
    return old;
  }
  virtual int32_t set_bk_mode(int32_t mode) {
    int32_t old = bk_mode_;
    if (mode == DC_TRANSPARENT || mode == DC_OPAQUE) bk_mode_ = mode;
    state_changed();
    return old;
  }
  virtual uint32_t set_text_align(uint32_t align) {
    uint32_t old = text_align_;
    text_align_ = align;
    return old;
  }
  virtual int32_t set_poly_fill_mode(int32_t mode) {
    int32_t old = fill_mode_;
    if (mode == DC_ALTERNATE || mode == DC_WINDING) fill_mode_ = mode;
    return old;
  }
  DcColor text_color() const { return text_color_; }
  DcColor bk_color() const { return bk_color_; }
  int32_t bk_mode() const { return bk_mode_; }
  uint32_t text_align() const { return text_align_; }
  int32_t poly_fill_mode() const { return fill_mode_; }

  // ----- Lines and shapes -----------------------------------------------------
  // Moves the current position; returns the previous one.
  virtual DcPoint move_to(int32_t x, int32_t y) {
    DcPoint old = pos_;
    pos_ = {x, y};
    return old;
  }
  // A line from the current position to (x, y), last pixel left out; the
  // current position becomes (x, y).
  virtual void line_to(int32_t x, int32_t y) = 0;
  // Lines through the points; only the final point is left out.
  virtual void polyline(const DcPoint* points, int32_t count) = 0;
  // A closed outline with the pen, filled with the brush.
  virtual void polygon(const DcPoint* points, int32_t count) = 0;
  // Outline with the pen and interior with the brush, inside [l,r) x [t,b).
  virtual void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  // The ellipse inscribed in [l,r) x [t,b), outlined and filled likewise.
  virtual void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  // Fills [l,r) x [t,b) with the brush; no outline, selection unchanged.
  virtual void fill_rect(const DcRect& rect, const DcBrush* brush) = 0;
  // One marker centred on (x, y) with half extent s, outlined with the pen
  // and filled with the brush. By default it is drawn shape by shape with
  // the calls above (the line markers move the current position as their
  // lines do); an implementation may draw the same pixels another way.
  virtual void marker(DcMarker kind, int32_t x, int32_t y, int32_t s) { draw_marker_shape(kind, x, y, s); }
  DcPoint current_position() const { return pos_; }

  // ----- Text -----------------------------------------------------------------
  // Writes count characters (count < 0: up to the terminator) at (x, y) by
  // the text alignment, in the selected font (turned by its escapement) and
  // the text colour.
  virtual bool text_out(int32_t x, int32_t y, const wchar_t* text, int32_t count) = 0;
  // Formats the text in the rectangle by the flags; with DC_DT_CALCRECT only
  // measures, widening or heightening the rectangle to what the text needs.
  // Returns the height of the text, 0 on failure.
  virtual int32_t draw_text(const wchar_t* text, int32_t count, DcRect* rect, uint32_t flags) = 0;
  // Width and height of one line of text in the selected font (no kerning,
  // so the extents of single characters add up to the text's).
  virtual bool text_extent(const wchar_t* text, int32_t count, DcSize* size) = 0;
  virtual bool char_abc_widths(wchar_t ch, DcAbc* abc) = 0;
  virtual bool text_metrics(DcTextMetrics* metrics) = 0;

  // ----- Clipping and coordinates ----------------------------------------------
  // Narrows the clip region to the rectangle (in logical coordinates).
  virtual void intersect_clip_rect(const DcRect& rect) = 0;
  // Replaces the clip region by the rectangle; null removes clipping.
  virtual void select_clip_rect(const DcRect* rect) = 0;
  // The smallest rectangle around what can be drawn on now.
  virtual DcRect clip_box() = 0;
  // Logical (x, y) lands on the device's (0, 0); returns the previous origin.
  virtual DcPoint set_window_org(int32_t x, int32_t y) {
    DcPoint old = window_org_;
    window_org_ = {x, y};
    state_changed();
    return old;
  }
  DcPoint window_org() const { return window_org_; }
  // True when the context draws on a printer.
  virtual bool is_printing() const { return false; }

 protected:
  // The marker drawn with the shape calls.
  void draw_marker_shape(DcMarker kind, int32_t x, int32_t y, int32_t s) {
    switch (kind) {
      case DC_MARKER_DOT: ellipse(x - 1, y - 1, x + 1, y + 1); return;
      case DC_MARKER_PLUS:
        move_to(x - s, y);
        line_to(x + s + 1, y);
        move_to(x, y - s);
        line_to(x, y + s + 1);
        return;
      case DC_MARKER_MINUS:
        move_to(x - s, y);
        line_to(x + s, y);
        return;
      case DC_MARKER_BAR:
        move_to(x, y - s);
        line_to(x, y + s);
        return;
      case DC_MARKER_CIRCLE: ellipse(x - s, y - s, x + s, y + s); return;
      case DC_MARKER_SQUARE: rectangle(x - s, y - s, x + s + 1, y + s + 1); return;
      case DC_MARKER_DIAMOND: {
        const DcPoint p[4] = {{x - s, y}, {x, y + s}, {x + s, y}, {x, y - s}};
        polygon(p, 4);
        return;
      }
      case DC_MARKER_TRIANGLE_UP: {
        const DcPoint p[3] = {{x - s, y + s}, {x + s, y + s}, {x, y - s}};
        polygon(p, 3);
        return;
      }
      case DC_MARKER_TRIANGLE_DOWN: {
        const DcPoint p[3] = {{x - s, y - s}, {x + s, y - s}, {x, y + s}};
        polygon(p, 3);
        return;
      }
      case DC_MARKER_TRIANGLE_LEFT: {
        const DcPoint p[3] = {{x - s, y}, {x + s, y + s}, {x + s, y - s}};
        polygon(p, 3);
        return;
      }
      case DC_MARKER_TRIANGLE_RIGHT: {
        const DcPoint p[3] = {{x - s, y - s}, {x - s, y + s}, {x + s, y}};
        polygon(p, 3);
        return;
      }
    }
  }
  // Called after a change of the pen, brush or background; the font has its own.
  virtual void state_changed() {}
  virtual void font_changed() {}
  bool is_stock(const DcPen* p) const { return p == &null_pen_ || p == &default_pen_; }
  bool is_stock(const DcBrush* b) const { return b == &hollow_brush_ || b == &default_brush_; }

  DcPen default_pen_{DC_PEN_SOLID, 1, 0};
  DcPen null_pen_{DC_PEN_NULL, 1, 0};
  DcBrush default_brush_{false, 0xFFFFFF};
  DcBrush hollow_brush_{true, 0};
  DcFont* default_font_ = nullptr;

  DcPen* pen_ = &default_pen_;
  DcPen pen_value_{DC_PEN_SOLID, 1, 0};
  DcBrush* brush_ = &default_brush_;
  DcBrush brush_value_{false, 0xFFFFFF};
  DcFont* font_ = nullptr;
  DcFont* deselected_font_ = nullptr;
  DcFontSpec font_spec_ = default_font_spec();
  DcColor text_color_ = 0;
  DcColor bk_color_ = 0xFFFFFF;
  int32_t bk_mode_ = DC_OPAQUE;
  uint32_t text_align_ = DC_TA_LEFT | DC_TA_TOP;
  int32_t fill_mode_ = DC_ALTERNATE;
  DcPoint pos_{};
  DcPoint window_org_{};
};
