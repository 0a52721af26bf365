// The whole drawing of a checked graph: frame and axes, reference lines and
// title, every curve with its joins, markers, drop lines and error bars,
// the legends with the current curve's mark and the axis marks, then the
// items. The legends' layout and a curve's first point are also given
// without drawing, through the same steps the drawing takes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "plotlib/pl_draw_util.h"
#include "plotlib/plotlib.h"

using namespace pl_draw_detail;

namespace {

int32_t text_len(const wchar_t* t, size_t capacity) {
  size_t n = 0;
  while (n < capacity && t[n] != L'\0') ++n;
  return static_cast<int32_t>(n);
}

bool has_values(const DataColumn* c) { return c != nullptr && c->values != nullptr && c->status != nullptr; }

// The points that can be read: the curve's count, never beyond its columns.
int32_t readable_points(const PlotCurve& c) {
  if (!has_values(c.x) || !has_values(c.y)) return 0;
  return std::max(0, std::min({c.points, c.x->length, c.y->length}));
}

// Counts for its axes: both columns with values, 2 points or more, shown.
bool counts_for_axes(const PlotCurve& c) { return !pl_is_hidden(c.style) && readable_points(c) >= 2; }

bool drawable(const PlotCurve& c) {
  return !pl_is_hidden(c.style) && readable_points(c) >= 1 && (c.marker.style != 0 || (c.line.style & 0xF0) != 0);
}

void segment(DcContext* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc->move_to(x1, y1);
  dc->line_to(x2, y2);
}

// One marker at (x, y) with half extent s; shapes are filled with the
// selected brush.
void draw_marker(DcContext* dc, uint8_t m, int32_t x, int32_t y, int32_t s) {
  switch (m) {
    case PL_MARKER_DOT: dc->marker(DC_MARKER_DOT, x, y, s); return;
    case PL_MARKER_PLUS: dc->marker(DC_MARKER_PLUS, x, y, s); return;
    case PL_MARKER_MINUS: dc->marker(DC_MARKER_MINUS, x, y, s); return;
    case PL_MARKER_BAR: dc->marker(DC_MARKER_BAR, x, y, s); return;
    default: break;
  }
  if (m < 0x10) return;
  switch (m & 0xFE) {
    case PL_MARKER_CIRCLE: dc->marker(DC_MARKER_CIRCLE, x, y, s); return;
    case PL_MARKER_SQUARE: dc->marker(DC_MARKER_SQUARE, x, y, s); return;
    case PL_MARKER_DIAMOND: dc->marker(DC_MARKER_DIAMOND, x, y, s); return;
    case PL_MARKER_TRIANGLE_UP: dc->marker(DC_MARKER_TRIANGLE_UP, x, y, s); return;
    case PL_MARKER_TRIANGLE_DOWN: dc->marker(DC_MARKER_TRIANGLE_DOWN, x, y, s); return;
    case PL_MARKER_TRIANGLE_LEFT: dc->marker(DC_MARKER_TRIANGLE_LEFT, x, y, s); return;
    case PL_MARKER_TRIANGLE_RIGHT: dc->marker(DC_MARKER_TRIANGLE_RIGHT, x, y, s); return;
    default: return;
  }
}

// The join from (qx, qy) to (px, py) by the connect style; each piece
// leaves out its last pixel.
void draw_join(DcContext* dc, uint8_t connect, int32_t qx, int32_t qy, int32_t px_, int32_t py_) {
  const int32_t mx = (px_ + qx) / 2, my = (py_ + qy) / 2;
  switch (connect) {
    case PL_CONNECT_STRAIGHT:
      dc->move_to(qx, qy);
      dc->line_to(px_, py_);
      break;
    case PL_CONNECT_STEP_HV:
      dc->move_to(qx, qy);
      dc->line_to(px_, qy);
      dc->line_to(px_, py_);
      break;
    case PL_CONNECT_STEP_VH:
      dc->move_to(qx, qy);
      dc->line_to(qx, py_);
      dc->line_to(px_ + 1, py_);
      break;
    case PL_CONNECT_STEP_CENTRE_H:
      dc->move_to(qx, qy);
      dc->line_to(mx, qy);
      dc->line_to(mx, py_);
      dc->line_to(px_ + 1, py_);
      break;
    case PL_CONNECT_STEP_CENTRE_V:
      dc->move_to(qx, qy);
      dc->line_to(qx, my + 1);
      dc->line_to(px_, my + 1);
      dc->line_to(px_, py_ - 1);
      break;
    default: break;
  }
}

// The thinning step: with more points than the record draws per curve,
// every k-th point is visited, k of the same parity as the point count.
int32_t thinning_step(const PlotRecord* p, const PlotCurve& c, const PlotAxis& xa, double xspan, double kx,
                      int32_t n) {
  int32_t m = p->max_points;
  if (m == 0) m = 128;
  m = std::clamp(m, 32, 1024);
  if (n <= m) return 1;
  const double x0 = c.x->values[0], x1 = c.x->values[1];
  double estimate = n;
  if (x1 > x0) {
    double e = std::numeric_limits<double>::quiet_NaN();
    if (xa.log == 0)
      e = std::floor(xspan / (x1 * kx - x0 * kx));
    else if (x0 > 0)
      e = std::floor(xspan / std::log10(x1 / x0));
    if (std::isfinite(e)) estimate = std::min(e, 1e9);
  }
  if (!(estimate > m)) return 1;
  int32_t k = static_cast<int32_t>(std::floor(estimate / m));
  if ((k % 2) != (n % 2)) ++k;
  if (k < 2) k = 1;
  if (k > 256) k = 256;
  return k;
}

// The pixels of a curve's points: its axes' ranges (on a logarithmic axis
// its decades), the units they are mapped in (range_unit: spans and
// offsets are in those units) and pixels per unit over the frame.
struct CurveScale {
  const PlotAxis* xa = nullptr;
  const PlotAxis* ya = nullptr;
  double xlo = 0, xhi = 0, ylo = 0, yhi = 0, xspan = 0, yspan = 0, sx = 0, sy = 0;
  double kx = 1, ky = 1;
  FramePx fp{};
  bool usable = false;  // both ranges usable and the frame a number
};

// Both ranges are taken, each one setting its log axis's decade count.
CurveScale curve_scale(PlotRecord* p, const PlotCurve& c) {
  CurveScale s;
  PlotAxis& xa = p->axis[pl_curve_x_axis(&c)];
  PlotAxis& ya = p->axis[pl_curve_y_axis(&c)];
  s.xa = &xa;
  s.ya = &ya;
  const double W = client_w(p), H = client_h(p);
  const PlotRect& f = p->frame_rect;
  const bool x_range = axis_range(&xa, &s.xlo, &s.xhi);
  const bool y_range = axis_range(&ya, &s.ylo, &s.yhi);
  s.kx = range_unit(s.xlo, s.xhi);
  s.ky = range_unit(s.ylo, s.yhi);
  s.xspan = s.xhi * s.kx - s.xlo * s.kx;
  s.yspan = s.yhi * s.ky - s.ylo * s.ky;
  s.sx = (f.x2 - f.x1) * W / s.xspan;
  s.sy = (f.y2 - f.y1) * H / s.yspan;
  s.usable = x_range && y_range && std::isfinite(s.sx) && std::isfinite(s.sy);
  if (s.usable) s.fp = frame_px(p);
  return s;
}

// What becomes of one point: it breaks the line (masked, empty, not a
// number), is skipped (not positive on a logarithmic axis), lies beyond the
// margin around the ranges, or is drawn at its pixel.
enum class PointFate { kBreak, kSkip, kOutside, kDrawn };
PointFate map_point(const CurveScale& s, const PlotCurve& c, int32_t j, int32_t* ppx, int32_t* ppy, bool* y_outside) {
  const uint8_t xs_status = c.x->status[j] & 0x0F, ys_status = c.y->status[j] & 0x0F;
  if (xs_status == ML_POINT_EMPTY || xs_status == ML_POINT_MASKED || ys_status == ML_POINT_EMPTY ||
      ys_status == ML_POINT_MASKED)
    return PointFate::kBreak;
  double x = c.x->values[j];
  if (s.xa->log != 0) {
    if (!(x > 0)) return PointFate::kSkip;
    x = std::log10(x);
  }
  double y = c.y->values[j];
  if (s.ya->absolute == 1) y = std::fabs(y);
  if (s.ya->log != 0) {
    if (!(y > 0)) return PointFate::kSkip;
    y = std::log10(y);
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return PointFate::kBreak;
  *y_outside = y < s.ylo || y > s.yhi;
  // The point and the ranges in the ranges' units.
  const double xs = x * s.kx, xlo = s.xlo * s.kx, xhi = s.xhi * s.kx;
  const double ys = y * s.ky, ylo = s.ylo * s.ky, yhi = s.yhi * s.ky;
  if (xs < xlo - 0.02 * s.xspan || xs > xhi + 0.02 * s.xspan || ys < ylo - 0.02 * s.yspan || ys > yhi + 0.02 * s.yspan)
    return PointFate::kOutside;
  *ppx = s.fp.fx + std::clamp(px(xs - xlo, s.sx), 0, std::max(0, s.fp.fw));
  *ppy = s.fp.fy + std::clamp(s.fp.fh - px(ys - ylo, s.sy), 0, std::max(0, s.fp.fh));
  return PointFate::kDrawn;
}

struct LegendState {
  int32_t shift = 0;  // pixels right of the legends' rectangles (FittedFrame::legend_shift)
  int drawn = 0;
  PlotRect previous{};
  PlotHitRect box{};
  bool shown[PL_MAX_CURVES] = {};
};

// Whether the curve's legend is drawn beside a drawable curve.
bool legend_drawn(const PlotCurve& c) { return c.legend_shown == 1 && c.legend.font.handle != nullptr; }

// Selects the legend font through the scope and measures the legend text.
bool measure_legend(DrawScope& scope, const PlotCurve& c, int32_t* length, DcSize* extent) {
  if (!scope.use(c.legend.font.handle)) return false;
  *length = text_len(c.legend.text, PL_TEXT_CHARS);
  *extent = DcSize{};
  scope.dc()->text_extent(c.legend.text, *length, extent);
  return true;
}

// Where one legend goes, in pixels, and the current curve's mark beside it.
struct LegendPlace {
  int32_t lx1 = 0, lx2 = 0, ly1 = 0, ly2 = 0, ym = 0;
  PlotHitRect hit{};
  bool marked = false;
  int32_t q = 0;       // the mark's half height
  int32_t middle = 0;  // the mark's tip height
};

// The layout of the legend of curve `slot` with a text of the given extent:
// stacked under the legend laid out before it, its rectangle written back
// into the record (drawn the legends' shift further right), its hit
// rectangle recorded and the legend box grown. The
// drawing and pl_layout_legends both lay legends out through here.
LegendPlace place_legend(PlotRecord* p, int slot, const DcSize& text, LegendState* legends) {
  PlotCurve& c = p->curve[slot];
  const double W = client_w(p), H = client_h(p);
  PlotRect& lr = c.legend_rect;
  if (legends->drawn > 0) {
    lr.x1 = legends->previous.x1;
    lr.y1 = legends->previous.y2;
  }
  if (W > 0) lr.x2 = lr.x1 + (text.cx + 16) / W;
  if (H > 0) lr.y2 = lr.y1 + text.cy / H;
  LegendPlace l;
  l.lx1 = px(lr.x1, W) + legends->shift;
  l.lx2 = px(lr.x2, W) + legends->shift;
  l.ly1 = px(lr.y1, H) + 2;
  l.ly2 = px(lr.y2, H) + 2;
  l.ym = (l.ly1 + l.ly2) / 2;
  l.hit = PlotHitRect{l.lx1 + PL_LEGEND_HIT_INSET, l.ly1, l.lx2 + 1, l.ly2};
  p->hit_legend[slot] = l.hit;
  PlotHitRect& lb = legends->box;
  if (legends->drawn == 0) {
    lb = l.hit;
  } else {
    lb.bottom += l.ly2 - l.ly1;
    lb.right = std::max(lb.right, l.hit.right);
  }
  if (slot == p->current_curve) {
    l.marked = true;
    l.q = (l.hit.bottom - l.hit.top) / 4;
    l.middle = l.hit.top + 2 * l.q;
    lb.right += l.q + 7;
  } else {
    lb.right += 7;
  }
  legends->previous = lr;
  legends->shown[slot] = true;
  ++legends->drawn;
  return l;
}

// One drawable curve and then its legend. False when a pen, brush or
// selection cannot be made: the drawing stops.
bool draw_curve(PlotRecord* p, int slot, DcBrush* frame_brush, LegendState* legends) {
  DcContext* dc = p->dc;
  DrawScope scope(dc);
  PlotCurve& c = p->curve[slot];
  const CurveScale scale = curve_scale(p, c);

  // Pens and brushes of this curve; the legend takes its colour from them.
  const uint8_t line_byte = c.line.style;
  if (line_byte != 0) c.legend.font.color = c.line.color;
  DcPen* line_pen = nullptr;
  DcPenStyle style;
  if (curve_pen_style(line_byte, &style)) {
    line_pen = scope.pen(style, c.line.width, color(c.line.color));
    if (line_pen == nullptr || !scope.use(line_pen)) return false;
  }
  const uint8_t marker = c.marker.style;
  const int32_t size = c.marker.width;
  DcPen* marker_pen = nullptr;
  DcBrush* marker_brush = frame_brush;
  if (marker != 0) {
    if (line_byte == 0) c.legend.font.color = c.marker.color;
    marker_pen = scope.pen(DC_PEN_SOLID, std::max(1, size / 2), color(c.marker.color));
    if (marker_pen == nullptr) return false;
    if ((marker & PL_MARKER_FILLED) != 0) {
      marker_brush = scope.brush(color(c.marker.color));
      if (marker_brush == nullptr) return false;
    }
  }
  // Error bars: a pen of the bar's style for an error column of its kind;
  // bars of another column are drawn with a solid pen of the bar's width
  // and colour.
  auto bar_pen = [&](const DataColumn* col, uint8_t kind, const PlotStroke& bar, DcPen** out) -> bool {
    *out = nullptr;
    if (!has_values(col)) return true;
    DcPenStyle s = DC_PEN_SOLID;
    if ((col->kind & 0xF0) != kind || !curve_pen_style(bar.style, &s)) s = DC_PEN_SOLID;
    *out = scope.pen(s, bar.width, color(bar.color));
    return *out != nullptr;
  };
  DcPen* x_bar_pen = nullptr;
  DcPen* y_bar_pen = nullptr;
  if (!bar_pen(c.x_error, ML_KIND_X_ERROR, c.x_bar, &x_bar_pen) || !bar_pen(c.y_error, ML_KIND_Y_ERROR, c.y_bar, &y_bar_pen)) return false;
  DcPen* h_drop = nullptr;
  DcPen* v_drop = nullptr;
  if (c.h_drop.style != 0) {
    h_drop = scope.pen(item_pen_style(c.h_drop.style), c.h_drop.width, color(c.h_drop.color));
    if (h_drop == nullptr) return false;
  }
  if (c.v_drop.style != 0) {
    v_drop = scope.pen(item_pen_style(c.v_drop.style), c.v_drop.width, color(c.v_drop.color));
    if (v_drop == nullptr) return false;
  }

  const int32_t n = readable_points(c);
  // Axes without a usable range, or a frame that is not a number: no points.
  if (scale.usable) {
    const FramePx& fp = scale.fp;
    const int32_t k = thinning_step(p, c, *scale.xa, scale.xspan, scale.kx, n);
    const bool right = pl_curve_y_axis(&c) == PL_AXIS_RIGHT;
    const bool top = pl_curve_x_axis(&c) == PL_AXIS_TOP;
    const uint8_t connect = line_byte & 0x0F;
    const int32_t cap = marker != 0 ? size : 4;
    // Pixels per unit of the data, for the error bars.
    const double sx = scale.sx * scale.kx, sy = scale.sy * scale.ky;
    bool brk = false;
    bool have_previous = false;
    int32_t qx = 0, qy = 0;
    for (int32_t j = 0; j < n; j += k) {
      int32_t ppx = 0, ppy = 0;
      bool y_outside = false;
      const PointFate fate = map_point(scale, c, j, &ppx, &ppy, &y_outside);
      if (fate == PointFate::kBreak) {
        brk = true;
        continue;
      }
      if (fate == PointFate::kSkip) continue;
      if (fate == PointFate::kOutside) {
        brk = y_outside;
        continue;
      }
      if (line_pen != nullptr && j > 0 && have_previous && !brk) {
        if (!scope.use(line_pen)) return false;
        draw_join(dc, connect, qx, qy, ppx, ppy);
      }
      have_previous = true;
      qx = ppx;
      qy = ppy;
      if (marker != 0) {
        if (!scope.use(marker_pen) || !scope.use(marker_brush)) return false;
        draw_marker(dc, marker, ppx, ppy, size);
      }
      if (h_drop != nullptr) {
        if (!scope.use(h_drop)) return false;
        segment(dc, ppx, ppy, right ? fp.fx + fp.fw : fp.fx, ppy);
      }
      if (v_drop != nullptr) {
        if (!scope.use(v_drop)) return false;
        segment(dc, ppx, ppy, ppx, top ? fp.fy : fp.fy + fp.fh);
      }
      if (x_bar_pen != nullptr && j < c.x_error->length && std::isfinite(c.x_error->values[j])) {
        const int32_t e = px(c.x_error->values[j], sx);
        if (e > 0 && e <= fp.fw) {
          if (!scope.use(x_bar_pen)) return false;
          const int32_t a = ppx - e / 2;
          segment(dc, a, ppy - cap, a, ppy + cap + 1);
          segment(dc, a + e + 1, ppy - cap, a + e + 1, ppy + cap + 1);
          segment(dc, a, ppy, a + e + 1, ppy);
        }
      }
      if (y_bar_pen != nullptr && j < c.y_error->length && std::isfinite(c.y_error->values[j])) {
        const int32_t e = px(c.y_error->values[j], sy);
        if (e > 0 && e <= fp.fh) {
          if (!scope.use(y_bar_pen)) return false;
          const int32_t b = ppy - e / 2;
          segment(dc, ppx - cap, b, ppx + cap + 1, b);
          segment(dc, ppx - cap, b + e + 1, ppx + cap + 1, b + e + 1);
          segment(dc, ppx, b, ppx, b + e + 1);
        }
      }
      brk = y_outside;
    }
  }

  // The legend.
  if (!legend_drawn(c)) return true;
  int32_t tn = 0;
  DcSize t{};
  if (!measure_legend(scope, c, &tn, &t)) return false;
  scope.text_color(color(c.legend.font.color));
  scope.transparent();
  const LegendPlace l = place_legend(p, slot, t, legends);
  if (line_pen != nullptr) {
    if (!scope.use(line_pen)) return false;
    segment(dc, l.lx1, l.ym, l.lx1 + 16, l.ym);
  }
  if (marker != 0) {
    if (!scope.use(marker_pen) || !scope.use(marker_brush)) return false;
    draw_marker(dc, marker, l.lx1 + 8, l.ym, std::min(size, 6));
  }
  // The text box is a little narrower than the text; the text is not cut.
  DcRect box{l.lx1 + 20, l.ly1, l.lx2, l.ly2};
  dc->draw_text(c.legend.text, tn, &box, DC_DT_LEFT | DC_DT_VCENTER | DC_DT_SINGLELINE | DC_DT_NOPREFIX | DC_DT_NOCLIP);
  if (l.marked) {
    DcPen* mark = scope.pen(DC_PEN_SOLID, 1, color(c.legend.font.color));
    if (mark == nullptr || !scope.use(mark) || !scope.use(marker_brush)) return false;
    const int32_t right = l.hit.right + 2;
    const DcPoint tri[3] = {{right, l.middle}, {right + l.q, l.middle - l.q}, {right + l.q, l.middle + l.q}};
    dc->polygon(tri, 3);
  }
  return true;
}

// Corner marks beside the legend box that show each curve's axes.
bool draw_axis_marks(PlotRecord* p, const LegendState& legends) {
  DcContext* dc = p->dc;
  DrawScope scope(dc);
  const int32_t R = legends.box.right;
  const int n = std::clamp(p->curve_count, 0, PL_MAX_CURVES);
  for (int i = 0; i < n; ++i) {
    const PlotCurve& c = p->curve[i];
    if (!legends.shown[i] || !drawable(c)) continue;
    const PlotHitRect& hit = p->hit_legend[i];
    const int32_t h = hit.bottom - hit.top, t = hit.top + 2, b = hit.bottom;
    const PlotAxis& xa = p->axis[pl_curve_x_axis(&c)];
    const PlotAxis& ya = p->axis[pl_curve_y_axis(&c)];
    DcPen* xp = scope.pen(DC_PEN_SOLID, xa.line_width, color(xa.line_color));
    DcPen* yp = scope.pen(DC_PEN_SOLID, ya.line_width, color(ya.line_color));
    if (xp == nullptr || yp == nullptr) return false;
    const bool top = pl_curve_x_axis(&c) == PL_AXIS_TOP;
    const bool right = pl_curve_y_axis(&c) == PL_AXIS_RIGHT;
    auto with = [&](DcPen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
      if (!scope.use(pen)) return false;
      segment(dc, x1, y1, x2, y2);
      return true;
    };
    bool ok;
    if (!top && !right)
      ok = with(xp, R + 2, b, R + h, b) && with(yp, R + 2, b, R + 2, t);
    else if (!top && right)
      ok = with(xp, R + 2, b, R + h, b) && with(yp, R + h, b, R + h, t);
    else if (top && !right)
      ok = with(yp, R + 2, b, R + 2, t) && with(xp, R + 2, t, R + h, t);
    else
      ok = with(xp, R + 2, t, R + h, t) && with(yp, R + h, t, R + h, b);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void pl_draw(PlotRecord* plot) {
  if (!pl_present(plot)) return;
  if (plot->busy != 0) return;
  if (plot->guard != 0) {
    plot->busy = 1;
    return;
  }
  if (plot->dc == nullptr) return;
  plot->guard = 1;
  const int n = std::clamp(plot->curve_count, 0, PL_MAX_CURVES);
  int tally[4] = {0, 0, 0, 0};
  int int_bottom = 0, int_top = 0;
  for (int i = 0; i < n; ++i) {
    const PlotCurve& c = plot->curve[i];
    if (!counts_for_axes(c)) continue;
    const int xa = pl_curve_x_axis(&c);
    ++tally[xa];
    ++tally[pl_curve_y_axis(&c)];
    if (c.x->id == PL_X_ID_WHOLE_DIVISIONS) (xa == PL_AXIS_TOP ? int_top : int_bottom) = 1;
  }
  for (int a = 0; a < 4; ++a)
    plot->axis[a].style = static_cast<uint8_t>((plot->axis[a].style & 0x0F) | (tally[a] == 0 ? 0xF0 : 0x00));
  for (PlotHitRect& h : plot->hit_legend) h = {};
  plot->hit_legend_box = {};
  // The sides in use are known: the frame makes room for their labels and titles.
  const FittedFrame fitted(plot);

  pl_draw_axes(plot, tally[PL_AXIS_BOTTOM], tally[PL_AXIS_TOP], tally[PL_AXIS_LEFT], tally[PL_AXIS_RIGHT], int_bottom,
               int_top);
  pl_draw_reflines(plot, tally[PL_AXIS_BOTTOM], tally[PL_AXIS_LEFT]);
  pl_draw_title(plot);

  plot->busy = 1;
  bool ok = true;
  {
    DrawScope scope(plot->dc);
    DcBrush* frame_brush = scope.brush(color(plot->frame_color));
    ok = frame_brush != nullptr && scope.use(frame_brush);
    LegendState legends;
    legends.shift = fitted.legend_shift();
    bool other_axes = false;
    for (int i = 0; ok && i < n; ++i) {
      const PlotCurve& c = plot->curve[i];
      if (!drawable(c)) continue;
      if (c.axes != plot->curve[0].axes) other_axes = true;
      ok = draw_curve(plot, i, frame_brush, &legends);
    }
    if (ok && legends.drawn > 0) {
      plot->hit_legend_box = legends.box;
      if (other_axes) ok = draw_axis_marks(plot, legends);
    }
  }
  if (!ok) {
    // A pen, brush or selection could not be made: the context is restored,
    // what was made is released, and the busy flag stays for the caller.
    plot->guard = 0;
    return;
  }
  plot->busy = 0;
  pl_draw_rects(plot);
  pl_draw_ellipses(plot);
  pl_draw_lines(plot);
  pl_draw_texts(plot);
  plot->guard = 0;
}

void pl_layout_legends(PlotRecord* plot) {
  if (!pl_enter(plot)) return;
  if (plot->dc == nullptr || plot->guard != 0) {
    plot->busy = 0;
    return;
  }
  for (PlotHitRect& h : plot->hit_legend) h = {};
  plot->hit_legend_box = {};
  const int n = std::clamp(plot->curve_count, 0, PL_MAX_CURVES);
  const FittedFrame fitted(plot);
  LegendState legends;
  legends.shift = fitted.legend_shift();
  bool ok = true;
  for (int i = 0; ok && i < n; ++i) {
    const PlotCurve& c = plot->curve[i];
    if (!drawable(c) || !legend_drawn(c)) continue;
    DrawScope scope(plot->dc);
    int32_t length = 0;
    DcSize extent{};
    ok = measure_legend(scope, c, &length, &extent);
    if (ok) place_legend(plot, i, extent, &legends);
  }
  if (ok && legends.drawn > 0) plot->hit_legend_box = legends.box;
  plot->busy = 0;
}

int32_t pl_curve_pixels(PlotRecord* plot, int slot, PlPixelVisit visit, void* context) {
  if (!pl_present(plot) || slot < 0 || slot >= std::clamp(plot->curve_count, 0, PL_MAX_CURVES)) return 0;
  const PlotCurve& c = plot->curve[slot];
  if (!drawable(c)) return 0;
  const FittedFrame fitted(plot);
  const CurveScale scale = curve_scale(plot, c);
  if (!scale.usable) return 0;
  const int32_t n = readable_points(c);
  const int32_t k = thinning_step(plot, c, *scale.xa, scale.xspan, scale.kx, n);
  int32_t visited = 0;
  for (int32_t j = 0; j < n; j += k) {
    int32_t ppx = 0, ppy = 0;
    bool y_outside = false;
    if (map_point(scale, c, j, &ppx, &ppy, &y_outside) != PointFate::kDrawn) continue;
    ++visited;
    if (visit != nullptr && !visit(context, ppx, ppy)) break;
  }
  return visited;
}

bool pl_curve_first_pixel(PlotRecord* plot, int slot, int32_t* x, int32_t* y) {
  struct First {
    int32_t* x;
    int32_t* y;
  } first{x, y};
  auto take = [](void* context, int32_t px, int32_t py) {
    const First* f = static_cast<const First*>(context);
    if (f->x != nullptr) *f->x = px;
    if (f->y != nullptr) *f->y = py;
    return false;
  };
  return pl_curve_pixels(plot, slot, take, &first) > 0;
}
