/*
 * Converts between client fractions and pixels, chooses pen styles and exponent fonts, and writes
 * text one character at a time with raised exponents. DrawScope records, for pen, brush, font,
 * text colour, background mode and alignment, the value in place before its first change of each.
 * It also keeps every pen, brush and font made or owned through it. Its destructor puts the
 * recorded values back, deletes the pens and brushes no longer selected and releases the fonts.
 * FittedFrame holds the fitted frame in the record for its own lifetime.
 */
#include "plotlib/pl_draw_util.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A size that is not above 0, NaN included, gives 0. Otherwise pixel / size is moved one
// representable step at a time, at most four steps down and then four up, until ceil(f * size)
// equals the pixel. A fraction that still misses after that is returned as it stands.
double pl_pixel_fraction(int32_t pixel, double size) {
  if (!(size > 0)) return 0.0;
  double f = pixel / size;
  // pixel / size * size can come out a hair above the pixel, and ceil then
  // gives the next one; step down to the largest fraction that lands on it.
  for (int i = 0; i < 4 && std::ceil(f * size) > pixel; ++i) f = std::nextafter(f, -1.0);
  for (int i = 0; i < 4 && std::ceil(f * size) < pixel; ++i) f = std::nextafter(f, 2.0);
  return f;
}

// Gives the point at share t from `from` to `to`, held to the finite doubles; NaN passes through.
// Example: from = -1e308 and to = 1e308 overflow the span, so half = 1e308, and t = 0.75 gives
// -1e308 + 7.5e307 + 7.5e307 = 5e307.
double pl_value_at(double from, double to, double t) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  const double span = to - from;
  double v;
  if (std::isfinite(span)) {
    v = from + t * span;
  } else {
    // Half the span is finite for finite ends; adding its share twice
    // keeps every partial sum within the reals wherever the result is.
    const double half = to / 2 - from / 2;
    v = from + t * half + t * half;
  }
  if (v > kLargest) return kLargest;
  if (v < -kLargest) return -kLargest;
  return v;
}

namespace pl_draw_detail {

// Only the high nibble counts. Values other than the four listed fall to solid.
DcPenStyle item_pen_style(uint8_t line_style) {
  switch (line_style & 0xF0) {
    case PL_LINE_DASH: return DC_PEN_DASH;
    case PL_LINE_DOT: return DC_PEN_DOT;
    case PL_LINE_DASHDOT: return DC_PEN_DASHDOT;
    case PL_LINE_DASHDOTDOT: return DC_PEN_DASHDOTDOT;
    default: return DC_PEN_SOLID;
  }
}

bool curve_pen_style(uint8_t line_style, DcPenStyle* style) {
  switch (line_style & 0xF0) {
    case PL_LINE_SOLID: *style = DC_PEN_SOLID; return true;
    case PL_LINE_DASH: *style = DC_PEN_DASH; return true;
    case PL_LINE_DOT: *style = DC_PEN_DOT; return true;
    case PL_LINE_DASHDOT: *style = DC_PEN_DASHDOT; return true;
    case PL_LINE_DASHDOTDOT: *style = DC_PEN_DASHDOTDOT; return true;
    default: return false;
  }
}

// Example: 10 points lose 2 and 24 points lose 5, giving exponent fonts of 8 and 19 points.
int32_t exponent_reduction(int32_t points) {
  if (points <= 8) return 1;
  if (points <= 11) return 2;
  if (points <= 15) return 3;
  if (points <= 19) return 4;
  if (points <= 31) return 5;
  return 6;
}

// The copy drops the handle and takes its size from pl_font_points less the reduction, so a
// 12-point font gives a 9-point exponent font. The caller owns the result, as pl_draw_text does
// through DrawScope::own.
DcFont* exponent_font(const PlotFont* font, int32_t escapement) {
  PlotFont small = *font;
  small.handle = nullptr;
  const int32_t points = pl_font_points(font);
  small.size = points - exponent_reduction(points);
  return pl_font_create(&small, escapement);
}

// ----- DrawScope ----------------------------------------------------------------

DrawScope::DrawScope(DcContext* dc) : dc_(dc) {}

// Selections are put back before anything is deleted, so a pen or brush is deleted only once it is
// no longer selected. Fonts, the saved old one included, are released even without a context.
DrawScope::~DrawScope() {
  if (dc_ != nullptr) {
    // Should selecting back fail, the stock object is selected instead, so
    // that nothing deleted here stays selected.
    if (old_pen_ != nullptr && dc_->select_pen(old_pen_) == nullptr) dc_->select_pen(dc_->default_pen());
    if (old_brush_ != nullptr && dc_->select_brush(old_brush_) == nullptr) dc_->select_brush(dc_->default_brush());
    if (old_font_ != nullptr && dc_->select_font(old_font_) == nullptr) dc_->select_font(dc_->default_font());
    if (saved_text_color_) dc_->set_text_color(old_text_color_);
    if (saved_bk_mode_) dc_->set_bk_mode(old_bk_mode_);
    if (saved_align_) dc_->set_text_align(old_align_);
    // An object that is still selected is kept rather than left dangling.
    for (DcPen* p : pens_)
      if (p != dc_->selected_pen()) dc_->delete_pen(p);
    for (DcBrush* b : brushes_)
      if (b != dc_->selected_brush()) dc_->delete_brush(b);
  }
  for (DcFont* f : fonts_) f->release();
}

DcPen* DrawScope::pen(DcPenStyle style, int32_t width, DcColor c) {
  DcPen* p = dc_->create_pen(style, pen_width(width), c);
  if (p != nullptr) pens_.push_back(p);
  return p;
}

DcBrush* DrawScope::brush(DcColor c) {
  DcBrush* b = dc_->create_solid_brush(c);
  if (b != nullptr) brushes_.push_back(b);
  return b;
}

DcFont* DrawScope::own(DcFont* font) {
  if (font != nullptr) fonts_.push_back(font);
  return font;
}

// A pen that is already selected returns true and records nothing. Only the first selection that
// replaces another records the one it replaced, so the destructor goes back to the state before
// the scope.
bool DrawScope::use(DcPen* pen) {
  if (pen == nullptr) return false;
  if (dc_->selected_pen() == pen) return true;
  DcPen* old = dc_->select_pen(pen);
  if (old == nullptr) return false;
  if (old_pen_ == nullptr) old_pen_ = old;
  return true;
}

bool DrawScope::use(DcBrush* brush) {
  if (brush == nullptr) return false;
  if (dc_->selected_brush() == brush) return true;
  DcBrush* old = dc_->select_brush(brush);
  if (old == nullptr) return false;
  if (old_brush_ == nullptr) old_brush_ = old;
  return true;
}

// The add_ref here is balanced by the release in the destructor's loop over fonts_.
bool DrawScope::use(DcFont* font) {
  if (font == nullptr) return false;
  if (dc_->selected_font() == font) return true;
  DcFont* old = dc_->select_font(font);
  if (old == nullptr) return false;
  if (old_font_ == nullptr) {
    // The font selected before stays alive while the scope holds it.
    old_font_ = old->add_ref();
    fonts_.push_back(old_font_);
  }
  return true;
}

void DrawScope::text_color(DcColor c) {
  const DcColor old = dc_->set_text_color(c);
  if (!saved_text_color_) {
    saved_text_color_ = true;
    old_text_color_ = old;
  }
}

void DrawScope::transparent() {
  const int32_t old = dc_->set_bk_mode(DC_TRANSPARENT);
  if (!saved_bk_mode_) {
    saved_bk_mode_ = true;
    old_bk_mode_ = old;
  }
}

void DrawScope::align(uint32_t a) {
  const uint32_t old = dc_->set_text_align(a);
  if (!saved_align_) {
    saved_align_ = true;
    old_align_ = old;
  }
}

// ----- Text one character at a time ------------------------------------------------

int32_t char_width(DcContext* dc, wchar_t ch, bool italic) {
  if (italic) {
    DcAbc abc;
    if (dc->char_abc_widths(ch, &abc)) return abc.a + abc.b + abc.c - std::min<int32_t>(abc.c, 0);
  }
  DcSize s;
  if (dc->text_extent(&ch, 1, &s)) return s.cx;
  return 0;
}

bool draw_run(DrawScope& scope, const wchar_t* text, int32_t length, int32_t x, int32_t top, int32_t line,
              DcFont* text_font, DcFont* exp_font, bool italic, bool breaks, RunResult* out, bool measure_only) {
  DcContext* dc = scope.dc();
  int32_t cx = x;
  int32_t row = top;
  int32_t right = x;
  bool raised = false;
  if (!scope.use(text_font)) return false;
  for (int32_t i = 0; i < length; ++i) {
    const wchar_t ch = text[i];
    if (breaks && ch == L'\r') continue;
    if (breaks && ch == L'\n') {
      row += line;
      cx = x;
      if (raised) {
        raised = false;
        if (!scope.use(text_font)) return false;
      }
      continue;
    }
    if (ch == L'^') {
      if (!raised) {
        raised = true;
        if (!scope.use(exp_font)) return false;
      }
      continue;
    }
    if (raised && !exponent_char(ch)) {
      raised = false;
      if (!scope.use(text_font)) return false;
    }
    const int32_t w = char_width(dc, ch, italic);
    const int32_t lift = raised ? line / 2 : 0;
    if (!measure_only) {
      DcRect box{cx, row - lift, cx + w, row + line - lift};
      dc->draw_text(&ch, 1, &box, DC_DT_BOTTOM | DC_DT_CENTER | DC_DT_SINGLELINE | DC_DT_NOPREFIX | DC_DT_NOCLIP);
    }
    cx += w;
    right = std::max(right, cx);
  }
  if (out != nullptr) {
    out->right = right;
    out->bottom = row + line;
  }
  return true;
}

// Each character is written at y and, with the caller's centred alignment, covers w pixels around
// it; y then steps by w. Only top and bottom of covered are written. Example upwards from 200 with
// widths 10 and 8: 195..205, then 186..194, ending at 182.
bool draw_turned_run(DrawScope& scope, const wchar_t* text, int32_t length, int32_t x, int32_t y, int32_t dir_y,
                     int32_t raise, DcFont* text_font, DcFont* exp_font, bool italic, int32_t* end_y,
                     PlotHitRect* covered) {
  DcContext* dc = scope.dc();
  bool raised = false;
  int32_t lo = y, hi = y;
  bool any = false;
  if (!scope.use(text_font)) return false;
  for (int32_t i = 0; i < length; ++i) {
    const wchar_t ch = text[i];
    if (ch == L'\r' || ch == L'\n') continue;
    if (ch == L'^') {
      if (!raised) {
        raised = true;
        if (!scope.use(exp_font)) return false;
      }
      continue;
    }
    if (raised && !exponent_char(ch)) {
      raised = false;
      if (!scope.use(text_font)) return false;
    }
    const int32_t w = char_width(dc, ch, italic);
    dc->text_out(raised ? x + raise : x, y, &ch, 1);
    // The character is centred on y along the text.
    const int32_t a = y - w / 2, b = y - w / 2 + w;
    lo = any ? std::min(lo, a) : a;
    hi = any ? std::max(hi, b) : b;
    any = true;
    y += dir_y * w;
  }
  if (end_y != nullptr) *end_y = y;
  if (covered != nullptr) {
    covered->top = lo;
    covered->bottom = hi;
  }
  return true;
}

// ----- Ranges and the frame ------------------------------------------------------------

bool axis_range(PlotAxis* axis, double* low, double* high) {
  double lo = axis->minimum, hi = axis->maximum;
  if (axis->log != 0) {
    uint8_t count = 0;
    pl_log_decades(axis->minimum, axis->maximum, &lo, &hi, &count);
    axis->major_divisions = count;
  }
  *low = lo;
  *high = hi;
  return std::isfinite(lo) && std::isfinite(hi) && hi > lo;
}

// The shift is measured only when the first curve's legend starts within [x1, x2) of the record's
// own frame, and it is never negative: own x1 0.1 and fitted 0.15 of W = 1000 give 150 - 100 = 50.
FittedFrame::FittedFrame(PlotRecord* plot) : plot_(plot), own_(plot->frame_rect) {
  pl_frame_fit(plot, &plot->frame_rect);
  const double W = client_w(plot);
  const double legend_x = plot->curve[0].legend_rect.x1;
  if (legend_x >= own_.x1 && legend_x < own_.x2)
    legend_shift_ = std::max(0, px(plot->frame_rect.x1, W) - px(own_.x1, W));
}

FramePx frame_px(const PlotRecord* p) {
  const double W = client_w(p), H = client_h(p);
  const PlotRect& f = p->frame_rect;
  return {px(f.x1, W), px(f.y1, H), px(f.x2 - f.x1, W), px(f.y2 - f.y1, H)};
}

}  // namespace pl_draw_detail
