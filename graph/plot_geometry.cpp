#include "graph/plot_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/placement.h"

namespace velamor {

namespace {

constexpr double kMinLinearSpan = 1e-31;
constexpr double kZoomOutShare = 0.2;
constexpr double kLinearZoomLimit = 10.0;
constexpr double kLogZoomLimit = 1000.0;
constexpr int32_t kZoomMinPixels = 10;
constexpr int32_t kMinFramePixels = 120;
constexpr double kFrameMarginShare = 0.04;
// The widest ranges a zoom chooses: the finite reals (pl_value_at holds the
// ends there), and on a logarithmic axis the whole decades within them
// (10^309 is beyond the reals, and the axis's decades would reach it from
// any maximum above 1e308). An end that already lies beyond them stays.
constexpr double kLogLowest = 1e-307;
constexpr double kLogHighest = 1e308;

bool IsLog(const PlotAxis& a) { return a.log == 1; }

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// 10^e on a logarithmic axis, held within the positive reals: the decades
// around a range reach 10^309 above a maximum in the decade of 1e308 and
// 10^-324 below a minimum in that of 5e-324, where a point still reads a
// number of the axis.
double DecadeValue(double e) {
  return Clamp(std::pow(10.0, e), std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max());
}

// Half the span of a range: finite for finite ends, where the span itself
// may lie beyond the reals (-1e308 .. 1e308).
double HalfSpan(double mn, double mx) { return mx / 2 - mn / 2; }

// New range of one axis by the zoom-out rule; false when the axis cannot
// be widened (under one decade or a vanishing span).
bool WidenAxis(const PlotAxis& a, double* mn, double* mx) {
  if (IsLog(a)) {
    const DecadeBounds d = LogDecadeBounds(a.minimum, a.maximum);
    const double span = d.high - d.low;
    if (span < 1.0) return false;
    *mn = std::max(std::pow(10.0, d.low - kZoomOutShare * span), kLogLowest);
    *mx = std::min(std::pow(10.0, d.high + kZoomOutShare * span), kLogHighest);
    return true;
  }
  if (HalfSpan(a.minimum, a.maximum) < kMinLinearSpan / 2) return false;
  // min - 0.2 s and max + 0.2 s, held within the reals.
  *mn = pl_value_at(a.minimum, a.maximum, -kZoomOutShare);
  *mx = pl_value_at(a.maximum, a.minimum, -kZoomOutShare);
  return true;
}

// New range of one axis narrowed by the fractions cut off at its low and
// high ends.
bool NarrowAxis(const PlotAxis& a, double cut_low, double cut_high, double* mn, double* mx) {
  if (IsLog(a)) {
    const DecadeBounds d = LogDecadeBounds(a.minimum, a.maximum);
    const double span = d.high - d.low;
    if (span < 1.0) return false;
    *mn = DecadeValue(d.low + span * cut_low);
    *mx = DecadeValue(d.high - span * cut_high);
    return true;
  }
  if (HalfSpan(a.minimum, a.maximum) < kMinLinearSpan / 2) return false;
  *mn = pl_value_at(a.minimum, a.maximum, cut_low);
  *mx = pl_value_at(a.maximum, a.minimum, cut_high);
  return true;
}

// The ends of a narrowed range rounded outwards to whole multiples of the
// power of ten at or below its span (1e6 + 0.025 .. 1e6 + 0.075 gives
// 1e6 + 0.02 .. 1e6 + 0.08), held within the range the axis had: where the
// limit rounding would close the range, as it does where a large end's
// upward rounding snaps to the whole number below it.
void RoundAtSpan(const PlotAxis& a, double* mn, double* mx) {
  const double span = *mx - *mn;
  if (!(span > 0) || !std::isfinite(span)) return;
  const double q = std::pow(10.0, std::floor(std::log10(span)));
  const double lo = std::floor(*mn / q) * q, hi = std::ceil(*mx / q) * q;
  if (std::isfinite(lo) && lo <= *mn) *mn = lo;
  if (std::isfinite(hi) && hi >= *mx) *mx = hi;
  *mn = std::max(*mn, a.minimum);
  *mx = std::min(*mx, a.maximum);
}

// Stores a narrowed range, rounded and made symmetric like every zoom's;
// where the rounding would close it, rounded at its own span instead; where
// no range the document accepts is left, the axis keeps the range it had.
// False when the axis keeps it.
bool StoreRange(PlotAxis* a, double mn, double mx) {
  double rmn = mn, rmx = mx;
  RoundAndSymmetrize(&rmn, &rmx);
  if (!AxisRangeAccepted(rmn, rmx)) {
    rmn = mn;
    rmx = mx;
    RoundAtSpan(*a, &rmn, &rmx);
  }
  if (!AxisRangeAccepted(rmn, rmx)) return false;
  const bool changed = rmn != a->minimum || rmx != a->maximum;
  a->minimum = rmn;
  a->maximum = rmx;
  return changed;
}

// A widened range, rounded and made symmetric like every zoom's, with
// neither end inside the axis's range before: an end beyond the widest
// range a zoom chooses stays, and so does one that the upward rounding
// would snap back to the whole number below it (1e6 + 0.12 to 1e6). A
// logarithmic minimum that is not positive has no place on the axis and
// gives way to the decade the axis shows.
void StoreWidened(PlotAxis* a, double mn, double mx) {
  RoundAndSymmetrize(&mn, &mx);
  if (a->minimum < mn && (!IsLog(*a) || a->minimum > 0.0)) mn = a->minimum;
  if (a->maximum > mx) mx = a->maximum;
  a->minimum = mn;
  a->maximum = mx;
}

bool BeyondZoomLimit(const PlotAxis& a, double ref_min, double ref_max) {
  const double limit = IsLog(a) ? kLogZoomLimit : kLinearZoomLimit;
  return HalfSpan(a.minimum, a.maximum) > HalfSpan(ref_min, ref_max) * limit;
}


}  // namespace

DecadeBounds LogDecadeBounds(double minimum, double maximum, DecadeTest test) {
  const bool nonzero = test == DecadeTest::NonZero;
  const bool min_ok = nonzero ? minimum != 0.0 : minimum > 0.0;
  const bool max_ok = nonzero ? maximum != 0.0 : maximum > 0.0;
  DecadeBounds d;
  if (min_ok)
    d.low = std::floor(std::log10(minimum));
  else if (max_ok)
    d.low = std::floor(std::log10(maximum)) - 1.0;
  else
    d.low = -14.0;
  if (max_ok) {
    const double lg = std::log10(maximum);
    d.high = std::floor(lg);
    if (lg != d.high) d.high += 1.0;
  } else {
    d.high = d.low + 1.0;
  }
  if (d.low > d.high) std::swap(d.low, d.high);
  if (d.low == d.high) d.high = d.low + 1.0;
  return d;
}

bool AxisRangeAccepted(double minimum, double maximum) {
  return std::isfinite(minimum) && std::isfinite(maximum) && minimum < maximum;
}

void AutoScalePlot(PlotRecord* plot, ZoomReference* reference) {
  if (plot == nullptr) return;
  plot->busy = 0;
  pl_autoscale(plot);
  if (reference == nullptr) return;
  reference->set = true;
  reference->bottom_min = plot->axis[PL_AXIS_BOTTOM].minimum;
  reference->bottom_max = plot->axis[PL_AXIS_BOTTOM].maximum;
  reference->left_min = plot->axis[PL_AXIS_LEFT].minimum;
  reference->left_max = plot->axis[PL_AXIS_LEFT].maximum;
}

void RoundAndSymmetrize(double* minimum, double* maximum) {
  ml_round_down(minimum);
  ml_round_up(maximum);
  // 0.3 of the span, taken from its half, which is finite.
  const double share = 0.6 * HalfSpan(*minimum, *maximum);
  if (*minimum < 0.0 && 0.0 < *maximum && *maximum > share && *minimum < -share) {
    const double m = std::max(-*minimum, *maximum);
    *minimum = -m;
    *maximum = m;
  }
  if (*minimum > *maximum) std::swap(*minimum, *maximum);
}

bool ZoomOutPlot(PlotRecord* plot, const ZoomReference& ref) {
  if (plot == nullptr) return false;
  PlotAxis& b = plot->axis[PL_AXIS_BOTTOM];
  PlotAxis& l = plot->axis[PL_AXIS_LEFT];
  if (ref.set &&
      (BeyondZoomLimit(b, ref.bottom_min, ref.bottom_max) || BeyondZoomLimit(l, ref.left_min, ref.left_max)))
    return false;
  double bmin = 0, bmax = 0, lmin = 0, lmax = 0;
  if (!WidenAxis(b, &bmin, &bmax)) return false;
  const double before[4] = {b.minimum, b.maximum, l.minimum, l.maximum};
  StoreWidened(&b, bmin, bmax);
  if (WidenAxis(l, &lmin, &lmax)) StoreWidened(&l, lmin, lmax);
  // At the widest range Zoom Out stops.
  return b.minimum != before[0] || b.maximum != before[1] || l.minimum != before[2] || l.maximum != before[3];
}

bool ZoomPlotToRect(PlotRecord* plot, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (plot == nullptr) return false;
  const int32_t xa = std::min(x1, x2), xb = std::max(x1, x2);
  const int32_t ya = std::min(y1, y2), yb = std::max(y1, y2);
  const PlotHitRect& f = plot->hit_frame;
  const double fw = f.right - f.left;
  const double fh = f.bottom - f.top;
  if (fw < 1 || fh < 1) return false;
  const double left = xa - f.left, right = xb - f.left;
  const double top = ya - f.top, bottom = yb - f.top;
  if (!(right > left + kZoomMinPixels && bottom > top + kZoomMinPixels)) return false;
  const double fl = Clamp(left, 1.0, fw) / fw;
  const double fr = Clamp(fw - right, 1.0, fw) / fw;
  const double ft = Clamp(top, 1.0, fh) / fh;
  const double fb = Clamp(fh - bottom, 1.0, fh) / fh;
  PlotAxis& b = plot->axis[PL_AXIS_BOTTOM];
  PlotAxis& l = plot->axis[PL_AXIS_LEFT];
  double bmin = 0, bmax = 0, lmin = 0, lmax = 0;
  if (!NarrowAxis(b, fl, fr, &bmin, &bmax)) return false;
  bool changed = StoreRange(&b, bmin, bmax);
  // Screen y grows downwards: the bottom margin cuts the low end.
  if (NarrowAxis(l, fb, ft, &lmin, &lmax) && StoreRange(&l, lmin, lmax)) changed = true;
  return changed;
}

bool PixelToData(const PlotRecord* plot, int32_t x, int32_t y, double* data_x, double* data_y) {
  if (plot == nullptr) return false;
  const PlotHitRect& f = plot->hit_frame;
  if (!(f.left <= x && x <= f.right && f.top <= y && y <= f.bottom)) return false;
  const double fw = f.right - f.left, fh = f.bottom - f.top;
  const double dx = x - f.left, dy = y - f.top;
  if (fw < 1 || fh < 1 || dx < 1) return false;
  const double fx = dx / fw, fy = dy / fh;
  const PlotAxis& b = plot->axis[PL_AXIS_BOTTOM];
  const PlotAxis& l = plot->axis[PL_AXIS_LEFT];
  if ((IsLog(b) && !(b.minimum > 0.0)) || (IsLog(l) && !(l.minimum > 0.0))) return false;
  double vx, vy;
  if (IsLog(b)) {
    const DecadeBounds d = LogDecadeBounds(b.minimum, b.maximum, DecadeTest::NonZero);
    vx = DecadeValue(d.low + fx * (d.high - d.low));
  } else {
    vx = pl_value_at(b.minimum, b.maximum, fx);
  }
  if (IsLog(l)) {
    const DecadeBounds d = LogDecadeBounds(l.minimum, l.maximum, DecadeTest::NonZero);
    vy = DecadeValue(d.high - fy * (d.high - d.low));
  } else {
    vy = pl_value_at(l.maximum, l.minimum, fy);
  }
  if (data_x) *data_x = vx;
  if (data_y) *data_y = vy;
  return true;
}

void FitClientToBox(double* cw, double* ch, int32_t width, int32_t height) {
  if (width == 0 || height == 0) return;
  if (*cw == 0 || *ch == 0) {
    *cw = width;
    *ch = height;
    return;
  }
  const double scale = std::min(width / *cw, height / *ch);
  *cw *= scale;
  *ch *= scale;
}

bool ComputePrintMetrics(const PrintDevice& d, const PrintLayout& layout, PrintMetrics* m) {
  if (d.printer_dpi_x == 0 || d.printer_dpi_y == 0 || d.screen_dpi_x == 0 || d.screen_dpi_y == 0) return false;
  m->char_width = d.letters_width / 52;
  m->char_height = d.letters_height;
  m->device_width = d.device_width;
  m->device_height = d.device_height;
  m->page_width = d.device_width * d.screen_dpi_x / d.printer_dpi_x * 3 / 4;
  m->page_height = d.device_height * d.screen_dpi_y / d.printer_dpi_y * 3 / 4;
  m->printable_width = m->page_width - (layout.left_margin + layout.right_margin) * m->char_width;
  m->printable_height =
      m->page_height - (layout.header_lines + layout.footer_lines + 2 * layout.gap_lines) * m->char_height;
  return true;
}

ClientBox CascadeFramePlacement(int32_t c[4], const ClientBox& main) {
  const bool usable = c[0] < c[2] && c[1] < c[3] && c[3] - c[1] >= kChildFrameMinHeight &&
                      c[2] - c[0] >= kChildFrameMinWidth;
  if (!usable) {
    c[0] = main.left + 20;
    c[1] = main.top + 20;
    c[2] = c[0] + kGraphFrameFirstWidth;
    c[3] = c[1] + kGraphFrameFirstHeight;
  }
  // The rectangle's size, or what the client area holds; never below the
  // frame's minimum. The frame then moves back inside the client area.
  const int32_t w = std::max(std::min(c[2] - c[0], main.right - main.left), kChildFrameMinWidth);
  const int32_t h = std::max(std::min(c[3] - c[1], main.bottom - main.top), kChildFrameMinHeight);
  const WinRect placed =
      KeepInside(WinRect{c[0] + 60, c[1] + 60, c[0] + 60 + w, c[1] + 60 + h},
                 WinRect{main.left, main.top, main.right, main.bottom});
  for (int i = 0; i < 4; ++i) c[i] += 20;
  return ClientBox{placed.left, placed.top, placed.right, placed.bottom};
}

double FrameHandleHalfSize(const PlotHitRect& f) {
  const double s = ((f.right - f.left) + (f.bottom - f.top)) * 0.5 * 0.007;
  return Clamp(s, 4.0, 8.0);
}

void FrameHandleBoxes(const PlotHitRect& f, PlotHitRect boxes[5]) {
  const double s = FrameHandleHalfSize(f);
  const double cx = (f.left + f.right) / 2.0, cy = (f.top + f.bottom) / 2.0;
  const double centres[5][2] = {{cx, double(f.bottom)}, {double(f.left), cy}, {cx, double(f.top)},
                                {double(f.right), cy}, {cx, cy}};
  for (int i = 0; i < 5; ++i) {
    boxes[i].left = static_cast<int32_t>(centres[i][0] - s);
    boxes[i].top = static_cast<int32_t>(centres[i][1] - s);
    boxes[i].right = static_cast<int32_t>(centres[i][0] + s);
    boxes[i].bottom = static_cast<int32_t>(centres[i][1] + s);
  }
}

namespace {

// The centre handle moves the whole frame; true when a window limit stopped it.
bool MoveFrame(PlotHitRect* f, const PlotHitRect& w, int32_t mx, int32_t my, int32_t dx, int32_t dy) {
  bool limited = false;
  const int32_t width = f->right - f->left, height = f->bottom - f->top;
  int32_t l = f->left + dx;
  if (l < w.left + mx) l = w.left + mx, limited = true;
  int32_t r = l + width;
  if (r > w.right - mx) r = w.right - mx, l = r - width, limited = true;
  int32_t t = f->top + dy;
  if (t < w.top + my) t = w.top + my, limited = true;
  int32_t b = t + height;
  if (b > w.bottom - my) b = w.bottom - my, t = b - height, limited = true;
  *f = PlotHitRect{l, t, r, b};
  return limited;
}

void MoveAxisTitles(PlotRecord* plot, const PlotHitRect& w, int32_t dx, int32_t dy) {
  const double ww = w.right - w.left, wh = w.bottom - w.top;
  if (ww <= 0 || wh <= 0) return;
  const int order[4] = {PL_AXIS_LEFT, PL_AXIS_BOTTOM, PL_AXIS_RIGHT, PL_AXIS_TOP};
  for (int a : order) {
    PlotRect& r = plot->axis[a].title_rect;
    const double width = r.x2 - r.x1, height = r.y2 - r.y1;
    const double x1 = r.x1 + dx / ww, y1 = r.y1 + dy / wh;
    const double values[4] = {x1, y1, x1 + width, y1 + height};
    double* fields[4] = {&r.x1, &r.y1, &r.x2, &r.y2};
    for (int i = 0; i < 4; ++i)
      if (values[i] >= 0.0 && values[i] <= 1.0) *fields[i] = values[i];
  }
}

}  // namespace

void DragFrameHandle(PlotRecord* plot, int handle, int32_t dx, int32_t dy) {
  PlotHitRect& f = plot->hit_frame;
  const PlotHitRect& w = plot->hit_window;
  const int32_t mx = static_cast<int32_t>(kFrameMarginShare * (w.right - w.left));
  const int32_t my = static_cast<int32_t>(kFrameMarginShare * (w.bottom - w.top));
  switch (handle) {
    case 0:
      f.bottom = std::min(std::max(f.bottom + dy, f.top + kMinFramePixels), w.bottom - my);
      break;
    case 1: {
      int32_t l = f.left + dx;
      if (l > f.right - kMinFramePixels)
        l = f.right - kMinFramePixels;
      else if (l < w.left + mx)
        l = w.left + mx;
      f.left = l;
      break;
    }
    case 2: {
      int32_t t = f.top + dy;
      if (t > f.bottom - kMinFramePixels)
        t = f.bottom - kMinFramePixels;
      else if (t < w.top + my)
        t = w.top + my;
      f.top = t;
      break;
    }
    case 3: {
      int32_t r = f.right + dx;
      if (r < f.left + kMinFramePixels)
        r = f.left + kMinFramePixels;
      else if (r > w.right - mx)
        r = w.right - mx;
      f.right = r;
      break;
    }
    case 4:
      if (!MoveFrame(&f, w, mx, my, dx, dy)) MoveAxisTitles(plot, w, dx, dy);
      break;
    default: break;
  }
}

void ApplyFrameHandle(PlotRecord* plot, int handle) {
  const PlotHitRect& f = plot->hit_frame;
  const double ww = plot->hit_window.right - plot->hit_window.left;
  const double wh = plot->hit_window.bottom - plot->hit_window.top;
  if (ww <= 0 || wh <= 0) return;
  PlotRect& r = plot->frame_rect;
  switch (handle) {
    case 0: r.y2 = pl_pixel_fraction(f.bottom, wh); break;
    case 1: r.x1 = pl_pixel_fraction(f.left, ww); break;
    case 2: r.y1 = pl_pixel_fraction(f.top, wh); break;
    case 3: r.x2 = pl_pixel_fraction(f.right, ww); break;
    case 4:
      r.x1 = f.left / ww;
      r.x2 = f.right / ww;
      r.y1 = f.top / wh;
      r.y2 = f.bottom / wh;
      break;
    default: break;
  }
}

}  // namespace velamor
