// Helpers shared by the drawing operations of the plot library (not part of
// the public header): pixel positions, pen styles, the scope that restores a
// device context and releases what a drawing made, and the character-by-
// character text with raised exponents.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "plotlib/plotlib.h"

namespace pl_draw_detail {

// ceil(fraction * size) as an integer; values that are not finite or lie
// beyond the device's reach are held at a safe bound instead of overflowing.
inline int32_t px(double fraction, double size) {
  const double v = std::ceil(fraction * size);
  if (std::isnan(v)) return 0;
  if (v > 1e8) return 100000000;
  if (v < -1e8) return -100000000;
  return static_cast<int32_t>(v);
}

// A real truncated to an integer, held within the same bounds.
inline int32_t trunc_int(double v) {
  if (std::isnan(v)) return 0;
  if (v > 1e8) return 100000000;
  if (v < -1e8) return -100000000;
  return static_cast<int32_t>(v);
}

// A fraction f of size n with ceil(f * n) == pixel, so that a position
// written back into the record lands on the same pixel when drawn again.
inline double fraction_of(int32_t pixel, double size) { return pl_pixel_fraction(pixel, size); }

// The client size, 0 when it is not a usable number.
inline double client_w(const PlotRecord* p) {
  return std::isfinite(p->client_width) && p->client_width > 0 ? p->client_width : 0.0;
}
inline double client_h(const PlotRecord* p) {
  return std::isfinite(p->client_height) && p->client_height > 0 ? p->client_height : 0.0;
}

inline DcColor color(PlotRgb c) { return pl_rgb_value(c); }

// Pen of a line item, reference line, shape or drop line: 0x20 dashed, 0x30
// dotted, 0x40 dash-dot, 0x50 dash-dot-dot, anything else solid.
DcPenStyle item_pen_style(uint8_t line_style);
// Pen of a curve line or error bar: the style of 0x10..0x50; false for any
// other high nibble (nothing is drawn).
bool curve_pen_style(uint8_t line_style, DcPenStyle* style);
// A pen width from the record: negative widths draw one pixel, and a width
// beyond 255 pixels is held there.
inline int32_t pen_width(int32_t w) { return w < 0 ? 0 : (w > 255 ? 255 : w); }

// The points an exponent font is smaller than its text font.
int32_t exponent_reduction(int32_t points);
// A font like the description's (face, weight, italic, underline) but
// smaller for exponents, turned by the escapement; null when it cannot be made.
DcFont* exponent_font(const PlotFont* font, int32_t escapement);

inline bool exponent_char(wchar_t ch) { return (ch >= L'0' && ch <= L'9') || ch == L'-' || ch == L'+'; }

// Selections and objects of one drawing. Every object selected through the
// scope is selected back, and every pen, brush and font made through it is
// released, when the scope ends: on success and on every early stop alike.
class DrawScope {
 public:
  explicit DrawScope(DcContext* dc);
  ~DrawScope();
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;

  DcContext* dc() const { return dc_; }
  // Made and owned by the scope; null when it cannot be made.
  DcPen* pen(DcPenStyle style, int32_t width, DcColor c);
  DcBrush* brush(DcColor c);
  // Takes over one reference of a font made elsewhere (null stays null).
  DcFont* own(DcFont* font);
  // Selects; false when the selection fails.
  bool use(DcPen* pen);
  bool use(DcBrush* brush);
  bool use(DcFont* font);
  // Text colour, background mode and alignment, put back when the scope ends.
  void text_color(DcColor c);
  void transparent();
  void align(uint32_t a);

 private:
  DcContext* dc_;
  DcPen* old_pen_ = nullptr;
  DcBrush* old_brush_ = nullptr;
  DcFont* old_font_ = nullptr;
  bool saved_text_color_ = false;
  DcColor old_text_color_ = 0;
  bool saved_bk_mode_ = false;
  int32_t old_bk_mode_ = 0;
  bool saved_align_ = false;
  uint32_t old_align_ = 0;
  std::vector<DcPen*> pens_;
  std::vector<DcBrush*> brushes_;
  std::vector<DcFont*> fonts_;
};

// The width of one character for character-by-character text: its extent,
// or for an italic font its ABC width widened by a negative C width.
int32_t char_width(DcContext* dc, wchar_t ch, bool italic);

// Horizontal text drawn one character at a time from (x, top): each
// character in a box as wide as itself and `line` pixels high, bottom-
// aligned and centred. "^" is not drawn: it switches to the exponent font
// and raises the boxes by line / 2 until the first character that is
// neither a digit nor "-" nor "+". With `breaks` a line feed starts a new
// line `line` pixels lower at x in the text font; a carriage return is
// skipped. With `measure_only` nothing is drawn: the fonts are selected and
// the characters measured as for the drawing. Returns false when a
// selection fails.
struct RunResult {
  int32_t right = 0;   // rightmost x reached
  int32_t bottom = 0;  // bottom of the last line
};
bool draw_run(DrawScope& scope, const wchar_t* text, int32_t length, int32_t x, int32_t top, int32_t line,
              DcFont* text_font, DcFont* exp_font, bool italic, bool breaks, RunResult* out,
              bool measure_only = false);

// Turned text written one character at a time with the alignment centred:
// from (x, y) along `dir_y` (-1 upwards, +1 downwards), each step the
// character's width; "^" switches to the exponent font and moves the
// baseline by `raise` pixels in x until the first character that is neither
// a digit nor "-" nor "+". Fills the box the characters covered (x .. x +
// `across`, over the characters) and the end position. Returns false when a
// selection fails.
bool draw_turned_run(DrawScope& scope, const wchar_t* text, int32_t length, int32_t x, int32_t y, int32_t dir_y,
                     int32_t raise, DcFont* text_font, DcFont* exp_font, bool italic, int32_t* end_y,
                     PlotHitRect* covered);

// The X and Y ranges a curve or reference line is drawn in: the axis's
// limits, or on a logarithmic axis its whole decades (which also sets the
// axis's major count to their number). False when the range is not finite
// or empty; its span may lie beyond the reals (see range_unit).
bool axis_range(PlotAxis* axis, double* low, double* high);

// The units a range is mapped onto pixels in: 1, or halves where its span
// lies beyond the reals (-1e308 .. 1e308), so that the span and every
// offset from its low end (v * unit - low * unit) are finite.
inline double range_unit(double low, double high) { return std::isfinite(high - low) ? 1.0 : 0.5; }

// For the length of a drawing the record's frame is the fitted one
// (pl_frame_fit); the record's own frame comes back when the scope ends.
class FittedFrame {
 public:
  explicit FittedFrame(PlotRecord* plot);
  ~FittedFrame() { plot_->frame_rect = own_; }
  FittedFrame(const FittedFrame&) = delete;
  FittedFrame& operator=(const FittedFrame&) = delete;
  // The pixels the legends move right by: as far as the frame's left edge
  // moved, when the legend block starts inside the record's frame, so that
  // the legends keep their place in the frame; else 0.
  int32_t legend_shift() const { return legend_shift_; }

 private:
  PlotRecord* plot_;
  PlotRect own_;
  int32_t legend_shift_ = 0;
};

// Frame pixels as the curve drawing takes them.
struct FramePx {
  int32_t fx, fy, fw, fh;
};
FramePx frame_px(const PlotRecord* p);

}  // namespace pl_draw_detail
