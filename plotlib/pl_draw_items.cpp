// Items of a graph: the title, reference lines in data units, free texts
// with exponents and turned texts, line items with arrowheads, rectangles
// and ellipses, with their hit rectangles; and the partial drawing that a
// failed check leaves on screen.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "plotlib/pl_draw_util.h"
#include "plotlib/plotlib.h"

using namespace pl_draw_detail;

namespace {

// Stops at the first NUL or at capacity, whichever comes first, so an unterminated buffer yields
// capacity.
int32_t text_len(const wchar_t* t, size_t capacity) {
  size_t n = 0;
  while (n < capacity && t[n] != L'\0') ++n;
  return static_cast<int32_t>(n);
}

bool inside01(double v) { return v >= 0 && v <= 1; }

bool finite_rect(const PlotRect& r) {
  return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2);
}

// Entry of an item operation: the library protocol, and nothing to draw on
// without a device context.
bool enter(PlotRecord* plot) {
  if (!pl_enter(plot)) return false;
  // Without a device context, busy is cleared here, so callers just return.
  if (plot->dc == nullptr) {
    plot->busy = 0;
    return false;
  }
  return true;
}

// A fitting report whose box (its characters and selection marks) would
// reach past the client area's right or bottom edge moves left and up by no
// more than it must, never past the client's left and top edges; one inside
// stays where it is.
bool keep_report_inside(DrawScope& scope, const PlotText* text, int32_t n, int32_t line, DcFont* exp, bool italic,
                        double W, double H, int32_t* x, int32_t* y) {
  RunResult run;
  // Measured only (the last argument), so nothing is drawn. Line breaks count, and the run's right
  // and bottom give the box's far edges.
  if (!draw_run(scope, text->text, n, *x, *y, line, text->font.handle, exp, italic, true, &run, true)) return false;
  const bool marks = text->selected == 1;
  // The marks reach 4 pixels left of the text and draw their far corner's
  // pixel 4 pixels beyond its right edge and on its bottom row.
  const int32_t left = *x - (marks ? 4 : 0), top = *y;
  const int32_t right = marks ? run.right + 5 : run.right, bottom = marks ? run.bottom + 1 : run.bottom;
  // Each shift is the smaller in size of the overflow past the far edge and the room left to the
  // near edge, both at most 0, so the box never moves right or down. Example: W = 400, left 10,
  // right 430 gives max(-30, -10) = -10; with left 50 it gives the full -30.
  const int32_t w = trunc_int(W), h = trunc_int(H);
  *x += std::max(std::min(w - right, 0), std::min(-left, 0));
  *y += std::max(std::min(h - bottom, 0), std::min(-top, 0));
  return true;
}

}  // namespace

// Draws the title over the window rectangle and records its box as the hit rectangle, or empties
// that rectangle when the title is not shown.
void pl_draw_title(PlotRecord* plot) {
  if (!enter(plot)) return;
  PlotText& title = plot->title;
  if (title.font.handle == nullptr) {
    plot->busy = 0;
    return;
  }
  DcContext* dc = plot->dc;
  DrawScope scope(dc);
  if (!scope.use(title.font.handle)) return;
  scope.text_color(color(title.font.color));
  scope.transparent();
  if (plot->title_shown == 1) {
    const double W = client_w(plot), H = client_h(plot);
    const PlotRect& w = plot->window_rect;
    DcRect box{px(w.x1, W), px(w.y1, H), px(w.x2, W), px(w.y1 + 0.05, H)};
    const int32_t n = text_len(title.text, PL_TEXT_CHARS);
    DcSize t{}, ww{};
    // When both extents can be measured, the box narrows to the text plus one W width on each
    // side, around the window's centre, and is one W high. Example: centre 200 with text 100 wide
    // and W 10 wide gives left 140 and right 260.
    if (dc->text_extent(title.text, n, &t) && dc->text_extent(L"W", 1, &ww)) {
      const int32_t c = (box.left + box.right) / 2;
      box.left = c - t.cx / 2 - ww.cx;
      box.right = c + t.cx / 2 + ww.cx;
      box.bottom = box.top + ww.cy;
    }
    dc->draw_text(title.text, n, &box, DC_DT_CENTER | DC_DT_SINGLELINE | DC_DT_NOPREFIX);
    plot->hit_title = {box.left, box.top, box.right, box.bottom};
  } else {
    plot->hit_title = {};
  }
  plot->busy = 0;
}

// Vertical and horizontal reference lines in data units. A tally above 0 picks the bottom axis for
// x or the left axis for y; otherwise the top or right axis is used.
void pl_draw_reflines(PlotRecord* plot, int bottom_tally, int left_tally) {
  if (!enter(plot)) return;
  const int nv = std::clamp(plot->vref_count, 0, PL_MAX_ITEMS);
  const int nh = std::clamp(plot->href_count, 0, PL_MAX_ITEMS);
  bool visible = false;
  for (int i = 0; i < nv; ++i) visible = visible || !pl_is_hidden(plot->vref[i].style);
  for (int i = 0; i < nh; ++i) visible = visible || !pl_is_hidden(plot->href[i].style);
  // With no visible line, busy is cleared before axis_range runs, so log axes keep their
  // major_divisions.
  if (!visible) {
    plot->busy = 0;
    return;
  }
  PlotAxis& xa = plot->axis[bottom_tally > 0 ? PL_AXIS_BOTTOM : PL_AXIS_TOP];
  PlotAxis& ya = plot->axis[left_tally > 0 ? PL_AXIS_LEFT : PL_AXIS_RIGHT];
  double xlo, xhi, ylo, yhi;
  const bool xr = axis_range(&xa, &xlo, &xhi);
  const bool yr = axis_range(&ya, &ylo, &yhi);
  const double W = client_w(plot), H = client_h(plot);
  const PlotRect& f = plot->frame_rect;
  // Offsets in the ranges' units (range_unit), pixels per unit.
  const double kx = range_unit(xlo, xhi), ky = range_unit(ylo, yhi);
  // Pixels per unit are the frame's share of the client over the span. Example: a frame of
  // 0.1..0.9 at W = 500 over 0..100 gives 400 / 100 = 4.
  const double sx = (f.x2 - f.x1) * W / (xhi * kx - xlo * kx);
  const double sy = (f.y2 - f.y1) * H / (yhi * ky - ylo * ky);
  // Both terms are scaled before subtracting, so a span beyond the reals still gives finite
  // offsets.
  auto off_x = [&](double v) { return v * kx - xlo * kx; };
  auto off_y = [&](double v) { return v * ky - ylo * ky; };
  // Axes without a usable range, or a frame that is not a number: nothing.
  if (!xr || !yr || !std::isfinite(sx) || !std::isfinite(sy)) {
    plot->busy = 0;
    return;
  }
  const FramePx fp = frame_px(plot);
  DcContext* dc = plot->dc;
  DrawScope scope(dc);
  auto in = [](double v, const PlotAxis& a) { return v >= a.minimum && v <= a.maximum; };
  // On a logarithmic axis, values at or below 0 and NaN are refused; others become their base-10
  // logarithm, which must be finite.
  auto to_axis = [](double v, const PlotAxis& a, double* out) {
    if (a.log != 0) {
      if (!(v > 0)) return false;
      v = std::log10(v);
    }
    *out = v;
    return std::isfinite(v);
  };
  // Each line makes its own pen, and all of them are released at the end. A pen that cannot be
  // made or selected stops the drawing.
  auto pen_for = [&](const PlotLineItem& l) -> bool {
    DcPen* pen = scope.pen(item_pen_style(l.line_style), l.width, color(l.color));
    return pen != nullptr && scope.use(pen);
  };
  for (int i = 0; i < nv; ++i) {
    PlotLineItem& l = plot->vref[i];
    if (pl_is_hidden(l.style)) continue;
    if (!pen_for(l)) return;
    // Equal y ends stand for the full height and are written back as the axis limits. Reversed
    // ends are swapped in the record, so both changes persist.
    if (l.pos.y1 == l.pos.y2) {
      l.pos.y1 = ya.minimum;
      l.pos.y2 = ya.maximum;
    } else if (l.pos.y1 > l.pos.y2) {
      std::swap(l.pos.y1, l.pos.y2);
    }
    double x, y1 = 0, y2 = 0;
    if (!in(l.pos.x1, xa) || !to_axis(l.pos.x1, xa, &x)) continue;
    bool ends = std::isfinite(l.pos.y1) && std::isfinite(l.pos.y2);
    // On a logarithmic y axis, a non-positive end skips the whole line instead of falling back to
    // full height.
    if (ya.log != 0 && !(l.pos.y1 > 0 && l.pos.y2 > 0)) continue;
    ends = ends && to_axis(l.pos.y1, ya, &y1) && to_axis(l.pos.y2, ya, &y2);
    // Kept between 1 and fw - 1, off the frame's border pixels. The max keeps the clamp's bounds
    // ordered when the frame is under 2 pixels wide.
    const int32_t p = std::clamp(px(off_x(x), sx), 1, std::max(1, fp.fw - 1));
    int32_t a, b;
    // Only ordered ends that both lie within the axis limits are drawn as given; otherwise the
    // line runs from the frame's bottom row up to the range's high end. Rows grow downwards: fh =
    // 300 with offset 20 and sy = 3 gives 240.
    if (ends && l.pos.y1 < l.pos.y2 && in(l.pos.y1, ya) && in(l.pos.y2, ya)) {
      a = fp.fh - px(off_y(y1), sy);
      b = fp.fh - px(off_y(y2), sy);
    } else {
      a = fp.fh - 1;
      b = fp.fh - px(off_y(yhi), sy);
    }
    a = std::clamp(a, 1, std::max(1, fp.fh - 1));
    b = std::clamp(b, 1, std::max(1, fp.fh - 1));
    dc->move_to(fp.fx + p, fp.fy + a);
    dc->line_to(fp.fx + p, fp.fy + b);
  }
  for (int i = 0; i < nh; ++i) {
    PlotLineItem& l = plot->href[i];
    if (pl_is_hidden(l.style)) continue;
    if (!pen_for(l)) return;
    if (l.pos.x1 == l.pos.x2) {
      l.pos.x1 = xa.minimum;
      l.pos.x2 = xa.maximum;
    } else if (l.pos.x1 > l.pos.x2) {
      std::swap(l.pos.x1, l.pos.x2);
    }
    double y, x1 = 0, x2 = 0;
    if (!in(l.pos.y1, ya) || !to_axis(l.pos.y1, ya, &y)) continue;
    bool ends = std::isfinite(l.pos.x1) && std::isfinite(l.pos.x2);
    if (xa.log != 0 && !(l.pos.x1 > 0 && l.pos.x2 > 0)) continue;
    ends = ends && to_axis(l.pos.x1, xa, &x1) && to_axis(l.pos.x2, xa, &x2);
    const int32_t p = std::clamp(fp.fh - px(off_y(y), sy), 1, std::max(1, fp.fh - 1));
    int32_t a, b;
    if (ends && l.pos.x1 < l.pos.x2 && in(l.pos.x1, xa) && in(l.pos.x2, xa)) {
      a = px(off_x(x1), sx);
      b = px(off_x(x2), sx);
    } else {
      a = 1;
      b = px(off_x(xhi), sx);
    }
    a = std::clamp(a, 1, std::max(1, fp.fw - 1));
    b = std::clamp(b, 1, std::max(1, fp.fw - 1));
    dc->move_to(fp.fx + a, fp.fy + p);
    dc->line_to(fp.fx + b, fp.fy + p);
  }
  plot->busy = 0;
}

// Draws one free text and rewrites its rectangle to the space it used. Unlike the other
// operations, it neither calls pl_enter nor touches busy.
void pl_draw_text(PlotRecord* plot, PlotText* text, PlotHitRect* hit) {
  if (!pl_present(plot)) return;
  if (text == nullptr || plot->dc == nullptr) return;
  const PlotRect& r = text->rect;
  if (text->font.handle == nullptr || pl_is_hidden(text->style)) return;
  // The rectangle must be finite, within 0..1 and not empty, though only a corner or an edge of it
  // places the text.
  if (!finite_rect(r) || !inside01(r.x1) || !inside01(r.y1) || !inside01(r.x2) || !inside01(r.y2)) return;
  if (r.y1 >= r.y2 || r.x1 >= r.x2) return;
  const int32_t n = text_len(text->text, PL_TEXT_CHARS);
  if (n == 0) return;
  DcContext* dc = plot->dc;
  DrawScope scope(dc);
  const double W = client_w(plot), H = client_h(plot);
  const bool italic = (text->font.style & PL_FONT_ITALIC) != 0;
  if (!scope.use(text->font.handle)) return;
  DcFont* exp = scope.own(exponent_font(&text->font, 0));
  if (exp == nullptr) return;
  scope.text_color(color(text->font.color));
  scope.transparent();
  text->length = n;
  PlotHitRect extent{};
  if (text->font.orientation == 0) {
    int32_t x = px(r.x1, W), y = px(r.y1, H);
    DcSize wsize{};
    dc->text_extent(L"W", 1, &wsize);
    const int32_t h = wsize.cy;
    // A report (mark 1) is first moved to fit the client, so the drawing and the hit rectangle use
    // the moved position.
    if (text->mark == 1 && !keep_report_inside(scope, text, n, h, exp, italic, W, H, &x, &y)) return;
    RunResult run;
    if (!draw_run(scope, text->text, n, x, y, h, text->font.handle, exp, italic, true, &run)) return;
    int32_t right = run.right;
    // Selected text gets two L-shaped corner marks, 14 pixels each way: top-left, 4 pixels left of
    // the text, and bottom-right, 4 pixels past its right edge, where the hit rectangle then ends.
    if (text->selected == 1) {
      DcPen* mark = scope.pen(DC_PEN_SOLID, 1, dc_rgb(120, 140, 180));
      if (mark == nullptr || !scope.use(mark)) return;
      dc->move_to(x - 4, y);
      dc->line_to(x + 10, y);
      dc->move_to(x - 4, y);
      dc->line_to(x - 4, y + 14);
      const int32_t rr = run.right + 4, bb = run.bottom;
      dc->move_to(rr, bb);
      dc->line_to(rr - 14, bb);
      dc->move_to(rr, bb);
      dc->line_to(rr, bb - 14);
      right = rr;
    }
    extent = {x, y, right, run.bottom};
  } else {
    // Turned text: upwards for code 9, downwards otherwise; no line breaks.
    const bool up = text->font.orientation == 9;
    const int32_t esc = up ? 900 : 2700;
    DcFont* tf = scope.own(pl_font_create(&text->font, esc));
    DcFont* te = scope.own(exponent_font(&text->font, esc));
    if (tf == nullptr || te == nullptr || !scope.use(tf)) return;
    scope.align(DC_TA_CENTER | DC_TA_TOP);
    DcSize wsize{};
    dc->text_extent(L"W", 1, &wsize);
    const int32_t h = wsize.cy;
    const int32_t x = px(r.x1, W);
    const int32_t y0 = up ? px(r.y2, H) : px(r.y1, H);
    // The characters' cells lie across x .. x + h: text reading upwards
    // hangs right of its reference point, text reading downwards left of
    // it, so the latter is written from x + h.
    const int32_t ref = up ? x : x + h;
    int32_t end = y0;
    // Exponents shift a quarter line in x: to the left for upward text and to the right for
    // downward text.
    if (!draw_turned_run(scope, text->text, n, ref, y0, up ? -1 : 1, up ? -(h / 4) : h / 4, tf, te, italic, &end,
                         nullptr))
      return;
    // The box spans x to x + h across the text and runs from start to end along it, ordered so
    // that top lies above bottom.
    extent = up ? PlotHitRect{x, end, x + h, y0} : PlotHitRect{x, y0, x + h, end};
  }
  if (hit != nullptr) *hit = extent;
  // The rectangle describes the space the text needs, anchored at its left
  // or starting edge; each fraction lands on the same pixel when drawn again.
  text->rect = {fraction_of(extent.left, W), fraction_of(extent.top, H), fraction_of(extent.right, W),
                fraction_of(extent.bottom, H)};
}

// Draws each text with its hit slot. A count outside 1..PL_MAX_ITEMS draws none; busy is cleared
// either way.
void pl_draw_texts(PlotRecord* plot) {
  if (!enter(plot)) return;
  const int n = plot->text_count;
  if (n >= 1 && n <= PL_MAX_ITEMS)
    for (int i = 0; i < n; ++i) pl_draw_text(plot, &plot->text[i], &plot->hit_text[i]);
  plot->busy = 0;
}

// The high nibble of arrows says where the heads go (1 start, 2 end, 3 both) and the low nibble
// says how they look (1 filled triangle, 2 open V). Any other value draws nothing, and busy is not
// touched.
void pl_draw_arrowheads(PlotRecord* plot, int index) {
  if (!pl_present(plot)) return;
  if (index < 0 || index >= PL_MAX_ITEMS || plot->dc == nullptr) return;
  const PlotLineItem& l = plot->line[index];
  const uint8_t where = l.arrows >> 4;
  const uint8_t kind = l.arrows & 0x0F;
  if ((where & 3) == 0 || (kind != 1 && kind != 2)) return;
  if (!finite_rect(l.pos)) return;
  const double W = client_w(plot), H = client_h(plot);
  const int32_t ax = px(l.pos.x1, W), ay = px(l.pos.y1, H), bx = px(l.pos.x2, W), by = px(l.pos.y2, H);
  // th is the direction from the end to the start in pixels, so (c, s) points from the end towards
  // the start.
  const double th = std::atan2(static_cast<double>(ay - by), static_cast<double>(ax - bx));
  const double c = std::cos(th), s = std::sin(th);
  // Width 2 gives 12 pixels; width 5 gives 24.
  const double L = std::min<double>(6.0 * l.width, 24.0);
  DcContext* dc = plot->dc;
  DrawScope scope(dc);
  DcPen* pen = scope.pen(item_pen_style(l.line_style), l.width, color(l.color));
  if (pen == nullptr || !scope.use(pen)) return;
  DcBrush* fill = nullptr;
  if (kind == 1) {
    fill = scope.brush(color(l.color));
    if (fill == nullptr || !scope.use(fill)) return;
  }
  auto head = [&](DcPoint tip, DcPoint p1, DcPoint p2) {
    if (kind == 2) {
      const DcPoint strokes[3] = {p1, tip, p2};
      dc->polyline(strokes, 3);
    } else {
      const DcPoint tri[3] = {tip, p1, p2};
      dc->polygon(tri, 3);
    }
  };
  // The base lies L back towards the end and is L wide. Example: start (100, 50), end (200, 50)
  // and L = 12 give c = -1, s = 0 and base corners (112, 56) and (112, 44).
  if (where == 1 || where == 3)
    head({ax, ay}, {ax + trunc_int(-L * c + L / 2 * s), ay + trunc_int(-L * s - L / 2 * c)},
         {ax + trunc_int(-L * c - L / 2 * s), ay + trunc_int(-L * s + L / 2 * c)});
  // The same shape with the signs turned, its base lying back towards the start.
  if (where == 2 || where == 3)
    head({bx, by}, {bx + trunc_int(L * c - L / 2 * s), by + trunc_int(L * s + L / 2 * c)},
         {bx + trunc_int(L * c + L / 2 * s), by + trunc_int(L * s - L / 2 * c)});
}

// Draws the line items, first normalising each position in the record, then drawing the line and
// its heads and recording its hit rectangle and direction.
void pl_draw_lines(PlotRecord* plot) {
  if (!enter(plot)) return;
  const int n = plot->line_count;
  if (n < 1 || n > PL_MAX_ITEMS) {
    plot->busy = 0;
    return;
  }
  const double W = client_w(plot), H = client_h(plot);
  DcContext* dc = plot->dc;
  for (int i = 0; i < n; ++i) {
    PlotLineItem& l = plot->line[i];
    if (pl_is_hidden(l.style)) continue;
    PlotRect& p = l.pos;
    if (!finite_rect(p)) continue;
    // Ends are ordered left to right. The swap also moves a single head between start and end (3 -
    // where), while both or none stays as it is, and the kind is kept.
    if (p.x1 > p.x2) {
      std::swap(p.x1, p.x2);
      std::swap(p.y1, p.y2);
      const uint8_t where = l.arrows >> 4;
      if (where == 1 || where == 2) l.arrows = static_cast<uint8_t>(((3 - where) << 4) | (l.arrows & 0x0F));
    }
    const double dx = p.x2 - p.x1, dy = p.y2 - p.y1;
    if ((dx == 0 && dy == 0) || dx > 1 || dy > 1) continue;
    // A line past an edge is moved back whole, keeping dx: x1 = -0.2 and x2 = 0.3 become 0 and
    // 0.5.
    if (p.x1 < 0 || p.x2 < 0) {
      p.x1 = 0;
      p.x2 = dx;
    }
    if (p.x1 > 1 || p.x2 > 1) {
      p.x2 = 1;
      p.x1 = 1 - dx;
    }
    // The direction stored by the last pass picks which y end is pinned: nonzero pins y2 to 0 or
    // y1 to 1, and 0 pins y1 to 0 or y2 to 1, keeping dy. With 0, y1 = -0.1 and y2 = 0.2 become 0
    // and 0.3.
    if (l.direction != 0) {
      if (p.y1 < 0 || p.y2 < 0) {
        p.y2 = 0;
        p.y1 = -dy;
      }
      if (p.y1 > 1 || p.y2 > 1) {
        p.y1 = 1;
        p.y2 = 1 + dy;
      }
    } else {
      if (p.y1 < 0 || p.y2 < 0) {
        p.y1 = 0;
        p.y2 = dy;
      }
      if (p.y1 > 1 || p.y2 > 1) {
        p.y2 = 1;
        p.y1 = 1 - dy;
      }
    }
    const int32_t x1 = px(p.x1, W), y1 = px(p.y1, H), x2 = px(p.x2, W), y2 = px(p.y2, H);
    {
      // Each line's scope ends before its heads are drawn, since the heads select their own pen
      // and brush.
      DrawScope scope(dc);
      DcPen* pen = scope.pen(item_pen_style(l.line_style), l.width, color(l.color));
      if (pen == nullptr || !scope.use(pen)) return;
      dc->move_to(x1, y1);
      dc->line_to(x2, y2);
    }
    plot->hit_line[i] = {x1, std::min(y1, y2), x2, std::max(y1, y2)};
    l.direction = y2 < y1 ? 1 : 0;
    if (l.arrows != 0) pl_draw_arrowheads(plot, i);
  }
  plot->busy = 0;
}

namespace {

// Rectangles (ellipse false) or ellipses.
void draw_shapes(PlotRecord* plot, PlotShape* shapes, int count, PlotHitRect* hits, bool ellipse) {
  if (!enter(plot)) return;
  if (count < 1 || count > PL_MAX_ITEMS) {
    plot->busy = 0;
    return;
  }
  const double W = client_w(plot), H = client_h(plot);
  DcContext* dc = plot->dc;
  for (int i = 0; i < count; ++i) {
    PlotShape& s = shapes[i];
    if (pl_is_hidden(s.style)) continue;
    PlotRect& p = s.pos;
    if (!finite_rect(p)) continue;
    // Corners are sorted in the record, then a shape past an edge is moved back whole, keeping its
    // size. The hit rectangle is stored before the pen and brush are made.
    if (p.x1 > p.x2) std::swap(p.x1, p.x2);
    if (p.y1 > p.y2) std::swap(p.y1, p.y2);
    const double dx = p.x2 - p.x1, dy = p.y2 - p.y1;
    if ((dx == 0 && dy == 0) || dx > 1 || dy > 1) continue;
    if (p.x1 < 0) {
      p.x1 = 0;
      p.x2 = dx;
    }
    if (p.x2 > 1) {
      p.x2 = 1;
      p.x1 = 1 - dx;
    }
    if (p.y1 < 0) {
      p.y1 = 0;
      p.y2 = dy;
    }
    if (p.y2 > 1) {
      p.y2 = 1;
      p.y1 = 1 - dy;
    }
    const PlotHitRect r{px(p.x1, W), px(p.y1, H), px(p.x2, W), px(p.y2, H)};
    hits[i] = r;
    DrawScope scope(dc);
    DcPen* pen = scope.pen(item_pen_style(s.shape_style), s.width, color(s.line_color));
    // Bit 0 of shape_style fills with fill_color. Otherwise the context's hollow brush is used,
    // which the scope selects but does not own.
    DcBrush* brush = (s.shape_style & 0x01) != 0 ? scope.brush(color(s.fill_color)) : dc->hollow_brush();
    if (pen == nullptr || brush == nullptr || !scope.use(pen) || !scope.use(brush)) return;
    // The ellipse takes the hit rectangle as it is; the rectangle gets one pixel more at right and
    // bottom.
    if (ellipse)
      dc->ellipse(r.left, r.top, r.right, r.bottom);
    else
      dc->rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
  }
  plot->busy = 0;
}

}  // namespace

// A null record only goes to pl_enter, because draw_shapes' arguments read its fields.
void pl_draw_rects(PlotRecord* plot) {
  if (plot == nullptr) {
    pl_enter(plot);
    return;
  }
  draw_shapes(plot, plot->rect, plot->rect_count, plot->hit_rect, false);
}

void pl_draw_ellipses(PlotRecord* plot) {
  if (plot == nullptr) {
    pl_enter(plot);
    return;
  }
  draw_shapes(plot, plot->ellipse, plot->ellipse_count, plot->hit_ellipse, true);
}

// Draws what can be drawn of a graph inside the fitted frame, axes first and texts last, each over
// the ones before. A null tallies array counts as four zeros.
void pl_draw_partial(PlotRecord* plot, const int tallies[4]) {
  if (!pl_present(plot)) return;
  const int t[4] = {tallies != nullptr ? tallies[0] : 0, tallies != nullptr ? tallies[1] : 0,
                    tallies != nullptr ? tallies[2] : 0, tallies != nullptr ? tallies[3] : 0};
  // Nothing can be seen of a client area without width or height.
  if (client_w(plot) == 0 || client_h(plot) == 0) {
    plot->busy = 1;
    return;
  }
  // busy stays 0 while the parts run and is set to 1 only after the last one, as on the empty
  // path.
  plot->busy = 0;
  const FittedFrame fitted(plot);
  pl_draw_axes(plot, t[PL_AXIS_BOTTOM], t[PL_AXIS_TOP], t[PL_AXIS_LEFT], t[PL_AXIS_RIGHT], 0, 0);
  pl_draw_reflines(plot, t[PL_AXIS_BOTTOM], t[PL_AXIS_LEFT]);
  pl_draw_title(plot);
  pl_draw_rects(plot);
  pl_draw_ellipses(plot);
  pl_draw_lines(plot);
  pl_draw_texts(plot);
  plot->busy = 1;
}
