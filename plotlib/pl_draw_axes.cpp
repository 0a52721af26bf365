// Frame and axes: background, grid lines and ticks, axis lines, tick labels
// and axis titles, with the hit rectangles of the window, the frame, the
// titles and the label areas.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plotlib/pl_draw_util.h"
#include "plotlib/plotlib.h"

using namespace pl_draw_detail;

namespace {

bool horizontal_axis(int axis) { return axis == PL_AXIS_BOTTOM || axis == PL_AXIS_TOP; }

bool axis_drawable_style(uint8_t style) { return (style & 0xF0) != 0xF0 && (style & 0x0F) != 0x0F; }

// The smallest frame the axes are drawn in.
constexpr double kMinFrameWidth = 128, kMinFrameHeight = 96;

PlotHitRect frame_hit(const PlotRecord* p) {
  const double W = client_w(p), H = client_h(p);
  const PlotRect& f = p->frame_rect;
  return {px(f.x1, W), px(f.y1, H), px(f.x2, W), px(f.y2, H)};
}

void line(DcContext* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc->move_to(x1, y1);
  dc->line_to(x2, y2);
}

// Where one axis draws its grid lines and ticks.
struct TickGeometry {
  bool horizontal;
  PlotHitRect frame;  // frame pixels
  double W, H;
  double near;    // the fraction where positions start (left edge, or bottom edge)
  double extent;  // the frame's extent along the axis, as a fraction
  int32_t base;   // the axis's own baseline
  int32_t inward; // +1 or -1: the direction into the frame from the baseline

  // Pixel of a position t (fraction from the near edge) along the axis.
  int32_t at(double t) const { return horizontal ? px(near + t, W) : px(near - t, H); }
  void grid(DcContext* dc, double t) const {
    const int32_t v = at(t);
    if (horizontal)
      line(dc, v, frame.top, v, frame.bottom);
    else
      line(dc, frame.left, v, frame.right, v);
  }
  void tick(DcContext* dc, double t, int32_t length, int32_t from, int32_t dir) const {
    const int32_t v = at(t);
    if (horizontal)
      line(dc, v, from, v, from + dir * length);
    else
      line(dc, from, v, from + dir * length, v);
  }
};

// The major steps of a logarithmic axis: its whole decades lo .. hi and
// the decades one step spans, 1 up to 255 decades, beyond them as many as
// keep the steps within the 255 that a division count holds, so that every
// step stands on a whole decade. Step i lies i * decades / (hi - lo) of the
// frame's extent from its near edge.
struct LogSteps {
  double lo = 0, hi = 0;
  uint8_t decade_count = 0;  // the decades as the record keeps them (pl_log_decades)
  int decades = 1;           // per step
  int count = 0;             // steps
  // The last interior step, or the last step when the far edge lies
  // between two.
  int last_interior() const { return decades > 1 && count * decades < hi - lo ? count : count - 1; }
  double step(double extent) const { return decades > 1 ? extent * decades / (hi - lo) : extent / count; }
};

LogSteps log_steps(double minimum, double maximum) {
  LogSteps s;
  pl_log_decades(minimum, maximum, &s.lo, &s.hi, &s.decade_count);
  s.count = s.decade_count;
  const double span = s.hi - s.lo;
  if (span > 255) {
    s.decades = static_cast<int>(std::ceil(span / 255));
    s.count = static_cast<int>(std::floor(span / s.decades));
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------

void pl_draw_background(PlotRecord* plot) {
  if (!pl_present(plot)) return;
  const double W = client_w(plot), H = client_h(plot);
  const PlotRect& w = plot->window_rect;
  const PlotHitRect win{px(w.x1, W), px(w.y1, H), px(w.x2, W), px(w.y2, H)};
  const PlotHitRect fr = frame_hit(plot);
  plot->hit_window = win;
  plot->hit_frame = fr;
  if (plot->dc == nullptr) return;
  DrawScope scope(plot->dc);
  DcBrush* back = scope.brush(color(plot->background));
  if (back == nullptr) return;
  DcContext* dc = plot->dc;
  dc->fill_rect({win.left, win.top, win.right, fr.top}, back);
  dc->fill_rect({win.left, fr.bottom, win.right, win.bottom}, back);
  dc->fill_rect({win.left, fr.top, fr.left, fr.bottom}, back);
  dc->fill_rect({fr.right, fr.top, win.right, fr.bottom}, back);
  DcBrush* frame = scope.brush(color(plot->frame_color));
  if (frame == nullptr) return;
  dc->fill_rect({fr.left, fr.top, fr.right, fr.bottom}, frame);
}

void pl_draw_axes(PlotRecord* plot, int bottom, int top, int left, int right, int int_bottom, int int_top) {
  if (!pl_present(plot)) return;
  pl_draw_background(plot);
  static const int kTickOrder[4] = {PL_AXIS_BOTTOM, PL_AXIS_LEFT, PL_AXIS_TOP, PL_AXIS_RIGHT};
  for (int a : kTickOrder) {
    PlotAxis& ax = plot->axis[a];
    if (ax.major_grid_shown == 0 && ax.major_ticks_shown == 0) continue;
    if ((a == PL_AXIS_BOTTOM && int_bottom != 0) || (a == PL_AXIS_TOP && int_top != 0)) pl_axis_int_divisions(&ax, 1);
    pl_draw_axis_ticks(plot, a, bottom, top, left, right);
  }
  for (int a : {PL_AXIS_BOTTOM, PL_AXIS_TOP, PL_AXIS_LEFT, PL_AXIS_RIGHT}) pl_draw_axis_line(plot, a);
  for (int a : kTickOrder) {
    const PlotAxis& ax = plot->axis[a];
    if (ax.labels_shown != 0 || ax.title_shown != 0) pl_draw_axis_labels(plot, a);
  }
}

void pl_draw_axis_ticks(PlotRecord* plot, int axis, int bottom, int top, int left, int right) {
  if (!pl_present(plot)) return;
  if (axis < 0 || axis > 3) return;
  PlotAxis& ax = plot->axis[axis];
  // A secondary axis shows no grid while the primary one carries curves.
  if (axis == PL_AXIS_TOP && (plot->curve_count < 1 || bottom >= 1 || top == 0)) {
    ax.major_grid_shown = 0;
    ax.minor_grid_shown = 0;
  }
  if (axis == PL_AXIS_RIGHT && (plot->curve_count < 1 || left >= 1 || right == 0)) {
    ax.major_grid_shown = 0;
    ax.minor_grid_shown = 0;
  }
  if (plot->busy != 0 || !axis_drawable_style(ax.style)) return;
  if (ax.major_grid_shown == 0 && ax.major_ticks_shown == 0) return;
  plot->busy = 1;
  const double W = client_w(plot), H = client_h(plot);
  const PlotRect& f = plot->frame_rect;
  if (!((f.x2 - f.x1) * W >= kMinFrameWidth) || !((f.y2 - f.y1) * H >= kMinFrameHeight)) {
    pl_fail(plot, L"Invalid plot frame.");
    return;
  }
  if (plot->dc == nullptr) {
    plot->busy = 0;
    return;
  }
  DcContext* dc = plot->dc;
  DrawScope scope(dc);
  DcPen* major_grid = scope.pen(DC_PEN_SOLID, ax.major_grid_width, color(ax.major_grid_color));
  DcPen* minor_grid = scope.pen(DC_PEN_SOLID, ax.minor_grid_width, color(ax.minor_grid_color));
  DcPen* major_tick = scope.pen(DC_PEN_SOLID, ax.major_tick_width, color(ax.major_tick_color));
  DcPen* minor_tick = scope.pen(DC_PEN_SOLID, ax.minor_tick_width, color(ax.minor_tick_color));
  if (major_grid == nullptr || minor_grid == nullptr || major_tick == nullptr || minor_tick == nullptr) return;
  if (!scope.use(ax.minor_grid_shown != 0 ? minor_grid : major_grid)) return;

  bool every_second = false;
  LogSteps log;
  if (ax.log != 0) {
    log = log_steps(ax.minimum, ax.maximum);
    ax.major_divisions = log.decade_count;
    if (ax.major_divisions > 20) {
      ax.minor_grid_shown = 0;
      ax.minor_ticks_shown = 0;
      every_second = true;
    }
  }
  const int count = ax.log != 0 ? log.count : ax.major_divisions;
  TickGeometry g;
  g.horizontal = horizontal_axis(axis);
  g.frame = frame_hit(plot);
  g.W = W;
  g.H = H;
  g.near = g.horizontal ? f.x1 : f.y2;
  g.extent = g.horizontal ? f.x2 - f.x1 : f.y2 - f.y1;
  switch (axis) {
    case PL_AXIS_BOTTOM: g.base = g.frame.bottom; g.inward = -1; break;
    case PL_AXIS_TOP: g.base = g.frame.top; g.inward = 1; break;
    case PL_AXIS_LEFT: g.base = g.frame.left; g.inward = 1; break;
    default: g.base = g.frame.right; g.inward = -1; break;
  }
  // No divisions, or a frame that is not a number: nothing to draw.
  if (count < 1 || !std::isfinite(g.extent) || !(g.extent > 0)) {
    plot->busy = 0;
    return;
  }
  const double step = ax.log != 0 ? log.step(g.extent) : g.extent / count;
  // Interior major positions 1 .. last.
  const int last = ax.log != 0 ? log.last_interior() : count - 1;
  const int32_t L = ax.major_tick_length;
  const int32_t dir = ax.ticks_inward == 1 ? g.inward : -g.inward;

  // Offsets of the minor positions inside one major interval.
  std::vector<double> minor;
  const int minors = ax.minor_divisions;
  double o = 0;
  for (int k = 1; k < minors; ++k) {
    o += ax.log != 0 ? std::log10((k + 1.0) / k) * step : step / minors;
    minor.push_back(o);
  }
  const bool minor_grid_on = ax.minor_grid_shown != 0;
  const bool minor_ticks_on = ax.minor_ticks_shown != 0;
  const bool major_ticks_on = ax.major_ticks_shown != 0;
  // Minor grid lines and minor ticks of the interval starting at major i.
  auto minor_interval = [&](int i) -> bool {
    for (double m : minor) {
      const double t = i * step + m;
      if (t >= g.extent) break;
      if (minor_grid_on) {
        if (!scope.use(minor_grid)) return false;
        g.grid(dc, t);
      }
      if (minor_ticks_on) {
        if (!scope.use(minor_tick)) return false;
        g.tick(dc, t, L / 2, g.base, dir);
      }
    }
    return true;
  };

  if (minor_grid_on) {
    if (!minor_interval(0)) return;
    for (int i = 1; i <= last; ++i) {
      const double t = i * step;
      if (t >= g.extent) break;
      if (!scope.use(major_grid)) return;
      g.grid(dc, t);
      if (major_ticks_on) {
        if (!scope.use(major_tick)) return;
        g.tick(dc, t, L, g.base, dir);
      }
      if (!minor_interval(i)) return;
    }
  } else if (minor_ticks_on) {
    if (!minor_interval(0)) return;
    for (int i = 1; i <= last; ++i) {
      const double t = i * step;
      if (t >= g.extent) break;
      if (major_ticks_on) {
        if (!scope.use(major_tick)) return;
        g.tick(dc, t, L, g.base, dir);
      }
      if (!minor_interval(i)) return;
    }
  } else if (ax.major_grid_shown != 0) {
    // Ticks start at the frame's bottom (left) edge whatever the axis.
    const int32_t from = g.horizontal ? g.frame.bottom : g.frame.left;
    const int32_t into = g.horizontal ? -1 : 1;
    const int32_t side = ax.tick_side == 1 ? into : -into;
    for (int i = 1; i <= last; ++i) {
      const double t = i * step;
      if (t >= g.extent) break;
      if (every_second && i % 2 != 0) continue;
      if (!scope.use(major_grid)) return;
      g.grid(dc, t);
      if (major_ticks_on) {
        if (!scope.use(major_tick)) return;
        g.tick(dc, t, L, from, side);
      }
    }
  } else {
    if (!scope.use(major_tick)) return;
    for (int i = 1; i <= last; ++i) {
      const double t = i * step;
      if (t >= g.extent) break;
      if (every_second && i % 2 != 0) continue;
      g.tick(dc, t, L, g.base, dir);
    }
  }
  plot->busy = 0;
}

void pl_draw_axis_line(PlotRecord* plot, int axis) {
  if (!pl_present(plot)) return;
  if (axis < 0 || axis > 3) return;
  const PlotAxis& ax = plot->axis[axis];
  if (plot->busy != 0 || (ax.style & 0x0F) == 0x0F) return;
  plot->busy = 1;
  if (plot->dc == nullptr) {
    plot->busy = 0;
    return;
  }
  DcContext* dc = plot->dc;
  DrawScope scope(dc);
  const DcColor c = color(ax.line_color);
  const int32_t w = std::max<int32_t>(1, ax.line_width);
  DcPen* pen = scope.pen(DC_PEN_SOLID, ax.line_width, c);
  if (pen == nullptr || !scope.use(pen)) return;
  const PlotHitRect fr = frame_hit(plot);
  // One end of the line, squared by a small rectangle of side s.
  DcPen* thin = nullptr;
  DcBrush* fill = nullptr;
  auto square = [&](int32_t cx, int32_t cy, int32_t s) -> bool {
    if (thin == nullptr) {
      thin = scope.pen(DC_PEN_SOLID, 1, c);
      fill = scope.brush(c);
      if (thin == nullptr || fill == nullptr) return false;
    }
    if (!scope.use(thin) || !scope.use(fill)) return false;
    const int32_t l = cx - s / 2, t = cy - s / 2;
    dc->rectangle(l, t, l + s, t + s);
    return true;
  };
  const bool horizontal = horizontal_axis(axis);
  int32_t x1, y1, x2, y2;
  if (horizontal) {
    const int32_t y = axis == PL_AXIS_BOTTOM ? fr.bottom : fr.top;
    x1 = fr.left;
    x2 = fr.right;
    y1 = y2 = y;
  } else {
    const int32_t x = axis == PL_AXIS_LEFT ? fr.left : fr.right;
    y1 = fr.top;
    y2 = fr.bottom;
    x1 = x2 = x;
  }
  // A one-pixel line covers both corners; a wider one reaches half its
  // width beyond them with its round caps.
  dc->move_to(x1, y1);
  if (w == 1)
    dc->line_to(horizontal ? x2 + 1 : x2, horizontal ? y2 : y2 + 1);
  else
    dc->line_to(x2, y2);
  if (horizontal) {
    if (w % 2 == 0 && (!square(x1, y1, w) || !square(x2, y2, w))) return;
  } else {
    const int32_t top_w = std::max<int32_t>(1, plot->axis[PL_AXIS_TOP].line_width);
    const int32_t bottom_w = std::max<int32_t>(1, plot->axis[PL_AXIS_BOTTOM].line_width);
    if (!square(x1, y1, std::max(w, top_w)) || !square(x2, y2, std::max(w, bottom_w))) return;
  }
  plot->busy = 0;
}

// ---------------------------------------------------------------------------

namespace {

// A text of a finite value that reads back beyond the reals (the largest
// real under "%.2e" rounds up to "1.80e+308") is stepped one unit of its
// last digit towards zero ("1.79e+308"), which lies within the reals and
// within one unit of the text's last digit of the value. False when the text still does
// not read back as a finite number.
bool within_the_reals(wchar_t* text) {
  int overflow = 0;
  ml_strtod(text, &overflow, nullptr);
  if (overflow == 0) return true;
  const size_t n = std::wcslen(text);
  size_t end = 0;  // the mantissa ends at the exponent letter
  while (end < n && text[end] != L'e' && text[end] != L'E') ++end;
  if (end == n) return false;
  size_t k = end;
  while (k > 0) {
    wchar_t& c = text[--k];
    if (c == L'.') continue;
    if (c < L'0' || c > L'9') return false;
    if (c != L'0') {
      --c;
      break;
    }
    c = L'9';  // borrow from the digit before
  }
  ml_strtod(text, &overflow, nullptr);
  return overflow == 0;
}

// Writes v with a format into a label's field: false when the format is
// refused or its text does not fit the field. The text reads back within
// the reals (within_the_reals).
bool write_label(wchar_t* out, size_t capacity, const wchar_t* format, double v) {
  if (ml_format_one(out, capacity, format, v) < 0) return false;
  if (!within_the_reals(out)) out[0] = L'\0';
  return true;
}

// The label text of one tick value; empty where the tick lies beyond the
// reals (the decade 1e+309 above a maximum of 1.5e308) or its text would
// read back as none of its value (1e-324 reads as 0).
void label_text(const PlotAxis& ax, double v, wchar_t* out, size_t capacity) {
  if (ax.log != 0) {
    const int e = trunc_int(v);
    const int m = e < 0 ? -e : e;
    if (e == 0)
      std::swprintf(out, capacity, L"1e00");
    else if (e > 0)
      std::swprintf(out, capacity, e < 9 ? L"1e+%01d" : L"1e+%02d", m);
    else
      std::swprintf(out, capacity, e > -9 ? L"1e-%01d" : L"1e-%02d", m);
    int overflow = 0;
    if (!(ml_strtod(out, &overflow, nullptr) > 0) || overflow != 0) out[0] = L'\0';
    return;
  }
  // A format that the check refuses falls back to the default format, and
  // a value that a fixed format cannot write within the label's field (the
  // digits of 1e300) to the program-wide exponent format.
  if (!write_label(out, capacity, ax.format, v) && !write_label(out, capacity, L"%.3f", v) &&
      !write_label(out, capacity, ml_exp_format, v) && !write_label(out, capacity, L"%.5e", v))
    out[0] = L'\0';
  pl_label_tidy(out);
}

// The text of one tick value in the program-wide exponent format, which a
// label falls back to where its own text cannot be drawn whole.
void exponent_label_text(double v, wchar_t* out, size_t capacity) {
  if (!write_label(out, capacity, ml_exp_format, v) && !write_label(out, capacity, L"%.5e", v)) out[0] = L'\0';
  pl_label_tidy(out);
}

// The text of one tick value in the program-wide exponent text with
// `digits` digits after the point ("%.3e" for 3), tidied: the labels of an
// axis whose own texts cannot tell its ticks apart or be drawn whole take
// the fewest digits that can.
void exponent_digits_text(double v, int digits, wchar_t* out, size_t capacity) {
  const bool upper = std::wcschr(ml_exp_format, L'E') != nullptr;
  wchar_t format[16];
  std::swprintf(format, std::size(format), upper ? L"%%.%dE" : L"%%.%de", digits);
  if (!write_label(out, capacity, format, v)) out[0] = L'\0';
  pl_label_tidy(out);
}

void unite(PlotHitRect* acc, bool* any, const PlotHitRect& r) {
  if (!*any) {
    *acc = r;
    *any = true;
    return;
  }
  acc->left = std::min(acc->left, r.left);
  acc->top = std::min(acc->top, r.top);
  acc->right = std::max(acc->right, r.right);
  acc->bottom = std::max(acc->bottom, r.bottom);
}

int32_t text_len(const wchar_t* t, size_t capacity) {
  size_t n = 0;
  while (n < capacity && t[n] != L'\0') ++n;
  return static_cast<int32_t>(n);
}

// Titles keep this many pixels inside the window's edge.
constexpr int32_t kEdgePad = 2;

// The tick labels of an axis: the range (decade exponents on a logarithmic
// axis), the number of steps, and whether only every second one is shown.
struct LabelRun {
  double lo = 0, hi = 0;
  int count = 0;
  bool every_second = false;
  LogSteps log;  // a logarithmic axis's steps
  // The part of a frame's extent between two neighbouring labels.
  double step(const PlotAxis& ax, double extent) const { return ax.log != 0 ? log.step(extent) : extent / count; }
};

// False when the range cannot be labelled (nothing of the side is drawn).
// Any finite range can: its span may lie beyond the reals.
bool label_run(const PlotAxis& ax, LabelRun* run) {
  run->lo = ax.minimum;
  run->hi = ax.maximum;
  run->count = ax.major_divisions;
  if (ax.log != 0) {
    run->log = log_steps(ax.minimum, ax.maximum);
    run->lo = run->log.lo;
    run->hi = run->log.hi;
    run->count = run->log.count;
    run->every_second = run->log.decade_count > 20;
  }
  const double lo = run->lo, hi = run->hi;
  return lo < hi && std::isfinite(lo) && std::isfinite(hi);
}

// The value of label i, the tick's own; an interior one that is all but
// zero is shown as 0 (the rounding of lo + i * step leaves a crumb where
// the tick stands on 0), the ends are the range's own values. A span
// beyond the reals is taken in halves.
double label_value(const PlotAxis& ax, const LabelRun& run, int i) {
  const double range = run.hi - run.lo;
  double v;
  if (ax.log != 0)
    v = run.lo + static_cast<double>(i) * run.log.decades;
  else if (std::isfinite(i * range))
    v = run.lo + i * range / run.count;
  else
    v = pl_value_at(run.lo, run.hi, static_cast<double>(i) / run.count);
  const double near_zero = std::isfinite(range) ? 0.01 * range : 0.01 * run.hi - 0.01 * run.lo;
  const bool end = ax.log == 0 && (i == 0 || i == run.count);
  if (end) v = i == 0 ? run.lo : run.hi;
  if (!end && std::fabs(v) < 2.220446049250313e-16 && std::fabs(v) < near_zero) v = 0;
  return v;
}

// The labels' gap from the frame in the selected font: half the height of
// "D", 2 to 20 pixels; 4 when it cannot be measured.
int32_t label_gap(DcContext* dc) {
  DcSize d;
  if (dc->text_extent(L"D", 1, &d)) return std::clamp<int32_t>(d.cy / 2, 2, 20);
  return 4;
}

// The label texts of an axis, label i at index i: in the axis's own format
// and, where that differs, in the program-wide exponent format (empty where
// it does not). Formatting and tidying them is the dearest part of a side's
// layout, which the frame fit, the stride and the drawing all read: the
// last few sets are kept, each under everything its texts follow from.
struct LabelTexts {
  std::vector<std::wstring> own, exponent;
};

struct LabelTextSet {
  bool used = false;
  uint8_t log = 0;
  double lo = 0, hi = 0;
  int count = 0;
  std::wstring format, exp_format;
  LabelTexts texts;
};

std::wstring_view format_view(const wchar_t* format, size_t capacity) {
  size_t n = 0;
  while (n < capacity && format[n] != L'\0') ++n;
  return {format, n};
}

const LabelTexts& label_texts(const PlotAxis& ax, const LabelRun& run) {
  constexpr size_t kKept = 8;
  thread_local LabelTextSet kept[kKept];
  thread_local size_t next = 0;
  const std::wstring_view format = format_view(ax.format, PL_FORMAT_CHARS);
  const std::wstring_view exp_format = format_view(ml_exp_format, std::size(ml_exp_format));
  for (const LabelTextSet& k : kept)
    if (k.used && k.log == ax.log && k.lo == run.lo && k.hi == run.hi && k.count == run.count && k.format == format &&
        k.exp_format == exp_format)
      return k.texts;
  LabelTextSet& k = kept[next];
  next = (next + 1) % kKept;
  k.used = true;
  k.log = ax.log;
  k.lo = run.lo;
  k.hi = run.hi;
  k.count = run.count;
  k.format.assign(format);
  k.exp_format.assign(exp_format);
  const size_t n = static_cast<size_t>(run.count) + 1;
  k.texts.own.assign(n, std::wstring());
  k.texts.exponent.assign(n, std::wstring());
  for (size_t i = 0; i < n; ++i) {
    const double v = label_value(ax, run, static_cast<int>(i));
    wchar_t text[256];
    label_text(ax, v, text, 256);
    k.texts.own[i].assign(text, static_cast<size_t>(text_len(text, 256)));
    if (ax.log != 0) continue;
    exponent_label_text(v, text, 256);
    if (k.texts.own[i] != text) k.texts.exponent[i].assign(text, static_cast<size_t>(text_len(text, 256)));
  }
  return k.texts;
}

// The text of each label as it is drawn, label i at index i.
using LabelChoice = std::vector<const std::wstring*>;

// Each label in its own format's text, or, where `narrower` is set, in the
// narrower of that and its exponent text.
LabelChoice own_labels(DcContext* dc, const LabelTexts& texts, bool narrower) {
  LabelChoice chosen;
  for (size_t i = 0; i < texts.own.size(); ++i) {
    const std::wstring& own = texts.own[i];
    const std::wstring& exp = texts.exponent[i];
    DcSize a{}, b{};
    const bool exp_narrower = narrower && !exp.empty() &&
                              dc->text_extent(own.c_str(), static_cast<int32_t>(own.size()), &a) &&
                              dc->text_extent(exp.c_str(), static_cast<int32_t>(exp.size()), &b) && b.cx < a.cx;
    chosen.push_back(exp_narrower ? &exp : &own);
  }
  return chosen;
}

// The widest and the highest of the labels that can be drawn, measured in
// the selected font.
DcSize label_extent(DcContext* dc, const LabelChoice& texts, const LabelRun& run) {
  DcSize most{};
  for (int i = 0; i <= run.count; i += run.every_second ? 2 : 1) {
    const std::wstring& text = *texts[static_cast<size_t>(i)];
    DcSize e{};
    dc->text_extent(text.c_str(), static_cast<int32_t>(text.size()), &e);
    most.cx = std::max(most.cx, e.cx);
    most.cy = std::max(most.cy, e.cy);
  }
  return most;
}

// Every how many steps a label is drawn: every one, or every second one on
// an axis of more than 20 decades, and as many more as the largest label
// along the axis (`along`) needs with the labels' gap to keep clear of its
// neighbours.
int label_stride(const LabelRun& run, double step_pixels, int32_t along, int32_t gap) {
  const int base = run.every_second ? 2 : 1;
  int stride = base;
  while (stride < run.count && stride * step_pixels < along + gap) stride += base;
  return stride;
}

// A raised exponent reaches beyond a title's line: a quarter of its height
// to the left of a turned title, at most half its height above a flat one.
int32_t exponent_reach(const PlotText& title, int32_t n, int32_t height, bool horizontal) {
  if (std::wmemchr(title.text, L'^', static_cast<size_t>(n)) == nullptr) return 0;
  return horizontal ? height / 2 : height / 4;
}

// What the labels and the title of one side are drawn with.
struct SideDrawing {
  DrawScope& scope;
  PlotRecord* plot;
  int axis;
  bool horizontal;
  double W, H;
  PlotHitRect frame;   // the frame's pixels
  PlotHitRect window;  // the window's pixels
  int32_t gap;         // the labels' gap from the frame
};

// The box of tick label i with a text of extent `s`: beside its position,
// as wide (bottom, top) or as high (left, right) as the labels' share of
// the frame and its margins allow, and where that would cut the text, as
// wide or as high as the text, centred on the same position.
DcRect label_box(const SideDrawing& d, double step, int i, const DcSize& s, uint32_t* flags) {
  const PlotRect& f = d.plot->frame_rect;
  const PlotHitRect& fr = d.frame;
  DcRect box{};
  if (d.horizontal) {
    const double m = std::min({0.5 * step, f.x1, 1 - f.x2});
    const double pos = f.x1 + i * step;
    box.left = px(pos - m, d.W);
    box.right = px(pos + m, d.W);
    if (box.right - box.left < s.cx) {
      box.left = px(pos, d.W) - s.cx / 2;
      box.right = box.left + s.cx;
    }
    if (d.axis == PL_AXIS_BOTTOM) {
      box.top = fr.bottom + d.gap;
      box.bottom = box.top + s.cy;
      *flags |= DC_DT_CENTER | DC_DT_TOP;
    } else {
      box.bottom = fr.top - d.gap;
      box.top = box.bottom - s.cy;
      *flags |= DC_DT_CENTER | DC_DT_BOTTOM;
    }
  } else {
    const double m = std::min({0.5 * step, f.y1, 1 - f.y2});
    const double pos = f.y2 - i * step;
    box.top = px(pos - m, d.H);
    box.bottom = px(pos + m, d.H);
    if (box.bottom - box.top < s.cy) {
      box.top = px(pos, d.H) - s.cy / 2;
      box.bottom = box.top + s.cy;
    }
    if (d.axis == PL_AXIS_LEFT) {
      box.right = fr.left - d.gap;
      box.left = box.right - s.cx;
      *flags |= DC_DT_RIGHT | DC_DT_VCENTER;
    } else {
      box.left = fr.right + d.gap;
      box.right = box.left + s.cx;
      *flags |= DC_DT_LEFT | DC_DT_VCENTER;
    }
  }
  return box;
}

// Where a label's text lies along its axis inside its box (centred):
// begin and end in pixels, left to right or top to bottom.
struct Span {
  int32_t begin, end;
};
Span text_span(const SideDrawing& d, const DcRect& box, const DcSize& s) {
  const int32_t along = d.horizontal ? s.cx : s.cy;
  const int32_t a = d.horizontal ? box.left : box.top, b = d.horizontal ? box.right : box.bottom;
  const int32_t begin = a + (b - a - along) / 2;
  return {begin, begin + along};
}

// One label's text laid out beside its position: its extent, its box and
// drawing flags, where the text lies along the axis, and whether the text
// stays inside the window.
struct PlacedLabel {
  DcSize s{};
  DcRect box{};
  uint32_t flags = DC_DT_SINGLELINE | DC_DT_NOPREFIX;
  Span along{};
  bool inside = false;
};

PlacedLabel place_label(const SideDrawing& d, double step, int i, const std::wstring& text) {
  PlacedLabel p;
  d.scope.dc()->text_extent(text.c_str(), static_cast<int32_t>(text.size()), &p.s);
  p.box = label_box(d, step, i, p.s, &p.flags);
  // The text itself, centred along the axis (flush with the frame's side
  // across it): bottom and top labels run rightwards, side labels upwards.
  p.along = text_span(d, p.box, p.s);
  const int32_t l = d.horizontal ? p.along.begin : p.box.left, r = d.horizontal ? p.along.end : p.box.right;
  const int32_t t = d.horizontal ? p.box.top : p.along.begin, b = d.horizontal ? p.box.bottom : p.along.end;
  const PlotHitRect& w = d.window;
  p.inside = l >= w.left && r <= w.right && t >= w.top && b <= w.bottom;
  return p;
}

// Each label's text as drawn: its own format's, or where that cannot be
// drawn whole within its room (inside the window; on the bottom and top
// axes also clear of its neighbours at one step's spacing) and its
// exponent text can, that one.
LabelChoice drawn_labels(const SideDrawing& d, const LabelTexts& texts, double step) {
  const double step_pixels = step * (d.horizontal ? d.W : d.H);
  auto fits = [&](int i, const std::wstring& text) {
    const PlacedLabel p = place_label(d, step, i, text);
    return p.inside && (!d.horizontal || p.s.cx + d.gap <= step_pixels);
  };
  LabelChoice chosen;
  for (size_t i = 0; i < texts.own.size(); ++i) {
    const int k = static_cast<int>(i);
    const std::wstring& exp = texts.exponent[i];
    const bool fall_back = !exp.empty() && !fits(k, texts.own[i]) && fits(k, exp);
    chosen.push_back(fall_back ? &exp : &texts.own[i]);
  }
  return chosen;
}

// The labels that are drawn of the texts `texts`: every stride-th one (as
// many steps as the largest label along the axis needs), each drawn whole
// or not at all: one whose text would reach beyond the window or into the
// label drawn before it is left out.
std::vector<std::pair<int, PlacedLabel>> label_layout(const SideDrawing& d, const LabelRun& run,
                                                      const LabelChoice& texts, double step) {
  const DcSize most = label_extent(d.scope.dc(), texts, run);
  const int stride = label_stride(run, step * (d.horizontal ? d.W : d.H), d.horizontal ? most.cx : most.cy, d.gap);
  std::vector<std::pair<int, PlacedLabel>> laid;
  Span before{};
  for (int i = 0; i <= run.count; i += stride) {
    const std::wstring& text = *texts[static_cast<size_t>(i)];
    if (text.empty()) continue;  // a tick beyond the reals
    PlacedLabel p = place_label(d, step, i, text);
    // Clear of the label before, and inside the window.
    if (!p.inside) continue;
    if (!laid.empty() && (d.horizontal ? p.along.begin < before.end : p.along.end > before.begin)) continue;
    before = p.along;
    laid.emplace_back(i, p);
  }
  return laid;
}

// How well a set of texts labels a linear axis: the neighbouring labels
// drawn that read alike where their ticks differ, and the labels drawn.
struct LabelScore {
  int alike = 0;
  int drawn = 0;
  // At least two labels, each pair of neighbours told apart.
  bool good() const { return alike == 0 && drawn >= 2; }
  bool better_than(const LabelScore& o) const {
    if (good() != o.good()) return good();
    if (alike != o.alike) return alike < o.alike;
    return std::min(drawn, 2) > std::min(o.drawn, 2);
  }
};

LabelScore score_labels(const SideDrawing& d, const PlotAxis& ax, const LabelRun& run, const LabelChoice& texts,
                        double step) {
  const auto laid = label_layout(d, run, texts, step);
  LabelScore s;
  s.drawn = static_cast<int>(laid.size());
  for (size_t k = 1; k < laid.size(); ++k) {
    const int a = laid[k - 1].first, b = laid[k].first;
    if (*texts[static_cast<size_t>(a)] == *texts[static_cast<size_t>(b)] &&
        label_value(ax, run, a) != label_value(ax, run, b))
      ++s.alike;
  }
  return s;
}

// The most digits the exponent texts take: as many as tell any two
// distinct doubles apart.
constexpr int kMostExponentDigits = 16;

// The texts a linear axis's labels are drawn in: those of drawn_labels
// (each label in its own format, or in the exponent format where that alone
// can be drawn whole) where they show at least two labels and tell every
// pair of neighbours apart; else every label in the exponent text with the
// fewest digits that does. Where none does, the set that comes closest.
// `held` keeps the texts the result points to.
LabelChoice chosen_labels(const SideDrawing& d, const PlotAxis& ax, const LabelRun& run, double step,
                          std::vector<std::wstring>* held) {
  const LabelTexts& texts = label_texts(ax, run);
  LabelChoice best = drawn_labels(d, texts, step);
  if (ax.log != 0) return best;
  LabelScore best_score = score_labels(d, ax, run, best, step);
  if (best_score.good()) return best;
  const size_t n = static_cast<size_t>(run.count) + 1;
  std::vector<double> values(n);
  for (size_t i = 0; i < n; ++i) values[i] = label_value(ax, run, static_cast<int>(i));
  std::vector<std::wstring> kept;
  for (int digits = 0; digits <= kMostExponentDigits; ++digits) {
    std::vector<std::wstring> own(n);
    for (size_t i = 0; i < n; ++i) {
      wchar_t text[256];
      exponent_digits_text(values[i], digits, text, 256);
      own[i].assign(text, static_cast<size_t>(text_len(text, 256)));
    }
    LabelChoice choice;
    for (const std::wstring& t : own) choice.push_back(&t);
    const LabelScore score = score_labels(d, ax, run, choice, step);
    if (!score.better_than(best_score)) continue;
    best_score = score;
    *held = std::move(own);
    best.clear();
    for (const std::wstring& t : *held) best.push_back(&t);
    if (score.good()) break;
  }
  return best;
}

// The pixels one side's tick labels and title need between the frame's
// edge and the window's edge, as pl_draw_axis_labels lays them out in the
// fonts of plot->dc: the gap and the widest (bottom: highest) label, the
// gap, the title's height with its exponents' reach, and the edge's pad;
// with `narrower` each label in the narrower of its texts. 0 when the side
// draws nothing.
int32_t side_room(PlotRecord* plot, int axis, bool narrower) {
  const PlotAxis& ax = plot->axis[axis];
  if (!axis_drawable_style(ax.style) || (ax.labels_shown == 0 && ax.title_shown == 0)) return 0;
  LabelRun run;
  if (!label_run(ax, &run)) return 0;
  DcContext* dc = plot->dc;
  DrawScope scope(dc);
  DcFont* label_font = ax.label_font.handle;
  if (label_font != nullptr && !scope.use(label_font)) return 0;
  const int32_t gap = label_gap(dc);
  const bool horizontal = horizontal_axis(axis);
  int32_t room = 0;
  if (ax.labels_shown != 0 && run.count != 0 && label_font != nullptr) {
    DcSize most = label_extent(dc, own_labels(dc, label_texts(ax, run), narrower), run);
    if (ax.log == 0) {
      // The exponent texts the labels take where their own cannot tell the
      // ticks apart, chosen as the drawing chooses them in a window that
      // leaves them all the room across the axis the margin will make.
      const double W = client_w(plot), H = client_h(plot);
      const PlotRect& wr = plot->window_rect;
      PlotHitRect window{px(wr.x1, W), px(wr.y1, H), px(wr.x2, W), px(wr.y2, H)};
      constexpr int32_t kFar = 1 << 28;
      if (horizontal) {
        window.top = -kFar;
        window.bottom = kFar;
      } else {
        window.left = -kFar;
        window.right = kFar;
      }
      const SideDrawing d{scope, plot, axis, horizontal, W, H, frame_hit(plot), window, gap};
      const PlotRect& f = plot->frame_rect;
      std::vector<std::wstring> held;
      const LabelChoice chosen =
          chosen_labels(d, ax, run, run.step(ax, horizontal ? f.x2 - f.x1 : f.y2 - f.y1), &held);
      if (!held.empty()) most = label_extent(dc, chosen, run);
    }
    int32_t across = horizontal ? most.cy : most.cx;
    DcSize e{};
    if (ax.log != 0 && !horizontal && dc->text_extent(L"1e+03", 5, &e)) across = std::max(across, e.cx);
    room = gap + across;
  }
  const PlotText& title = ax.title;
  if (ax.title_shown != 0 && title.font.handle != nullptr && scope.use(title.font.handle)) {
    const int32_t n = text_len(title.text, PL_TEXT_CHARS);
    DcSize t{};
    dc->text_extent(title.text, n, &t);
    room += gap + exponent_reach(title, n, t.cy, horizontal) + t.cy;
  }
  return room > 0 ? room + kEdgePad : 0;
}

}  // namespace

void pl_frame_fit(PlotRecord* plot, PlotRect* frame) {
  if (frame == nullptr || !pl_present(plot)) return;
  *frame = plot->frame_rect;
  const double W = client_w(plot), H = client_h(plot);
  if (plot->dc == nullptr || W == 0 || H == 0) return;
  const PlotRect& w = plot->window_rect;
  const PlotHitRect win{px(w.x1, W), px(w.y1, H), px(w.x2, W), px(w.y2, H)};
  // The sides' labels in their own formats; where those leave too narrow a
  // frame, in the narrower exponent texts the labels then fall back to.
  PlotRect f = *frame;
  for (bool narrower : {false, true}) {
    f = *frame;
    if (const int32_t room = side_room(plot, PL_AXIS_LEFT, narrower); room > 0)
      f.x1 = std::max(f.x1, fraction_of(win.left + room, W));
    if (const int32_t room = side_room(plot, PL_AXIS_RIGHT, narrower); room > 0)
      f.x2 = std::min(f.x2, fraction_of(win.right - room, W));
    if ((f.x2 - f.x1) * W >= kMinFrameWidth) break;
  }
  if (const int32_t room = side_room(plot, PL_AXIS_BOTTOM, false); room > 0)
    f.y2 = std::min(f.y2, fraction_of(win.bottom - room, H));
  // Margins that would leave too small a frame to draw stay as the record
  // has them.
  if ((f.x2 - f.x1) * W >= kMinFrameWidth) {
    frame->x1 = f.x1;
    frame->x2 = f.x2;
  }
  if ((f.y2 - f.y1) * H >= kMinFrameHeight) frame->y2 = f.y2;
}

namespace {

// The tick labels, each in its box beside its position; their union is the
// axis's label area (on a logarithmic side axis at least as wide as
// "1e+03"). A label is drawn whole or not at all (label_layout).
// False when no label was drawn.
bool draw_tick_labels(const SideDrawing& d, const PlotAxis& ax, const LabelRun& run, PlotHitRect* area) {
  DcContext* dc = d.scope.dc();
  const PlotRect& f = d.plot->frame_rect;
  const PlotHitRect& fr = d.frame;
  const double step = run.step(ax, d.horizontal ? f.x2 - f.x1 : f.y2 - f.y1);
  std::vector<std::wstring> held;
  const LabelChoice texts = chosen_labels(d, ax, run, step, &held);
  bool any = false;
  for (const auto& [i, p] : label_layout(d, run, texts, step)) {
    const std::wstring& text = *texts[static_cast<size_t>(i)];
    DcRect box = p.box;
    dc->draw_text(text.c_str(), static_cast<int32_t>(text.size()), &box, p.flags);
    unite(area, &any, {p.box.left, p.box.top, p.box.right, p.box.bottom});
  }
  if (any && ax.log != 0 && !d.horizontal) {
    DcSize e{};
    if (dc->text_extent(L"1e+03", 5, &e)) {
      if (d.axis == PL_AXIS_LEFT)
        area->left = std::min(area->left, fr.left - d.gap - e.cx);
      else
        area->right = std::max(area->right, fr.right + d.gap + e.cx);
    }
  }
  return any;
}

// An axis title in the font it is drawn with: its length, its slant, its
// exponent font at the same escapement, the width of a W and the extent of
// the text, measured with `face` made current in the title's colour.
struct TitleFace {
  int32_t n = 0;
  bool italic = false;
  DcFont* exp = nullptr;
  int32_t w = 0;
  DcSize t{};
};

bool title_face(const SideDrawing& d, PlotText& title, DcFont* face, int32_t escapement, TitleFace* f) {
  f->n = text_len(title.text, PL_TEXT_CHARS);
  f->italic = (title.font.style & PL_FONT_ITALIC) != 0;
  f->exp = d.scope.own(exponent_font(&title.font, escapement));
  if (f->exp == nullptr || !d.scope.use(face)) return false;
  d.scope.text_color(color(title.font.color));
  f->w = char_width(d.scope.dc(), L'W', f->italic);
  d.scope.dc()->text_extent(title.text, f->n, &f->t);
  return true;
}

// The title of the bottom or top axis, drawn character by character from
// its box's left edge; the bottom title stands below the labels (`labels`,
// null without them), its exponents clear of them, and inside the window.
bool draw_flat_title(const SideDrawing& d, PlotText& title, const PlotHitRect& rp, const PlotHitRect* labels) {
  TitleFace f;
  if (!title_face(d, title, title.font.handle, 0, &f)) return false;
  const int32_t c = (rp.left + rp.right) / 2;
  int32_t top = rp.top;
  if (d.axis == PL_AXIS_BOTTOM) {
    if (labels != nullptr) top = std::max(top, labels->bottom + d.gap + exponent_reach(title, f.n, f.t.cy, true));
    top = std::min(top, d.window.bottom - kEdgePad - f.t.cy);
  }
  const PlotHitRect box{c - f.w - f.t.cx / 2, top, c + f.w + f.t.cx / 2, top + f.t.cy};
  if (!draw_run(d.scope, title.text, f.n, box.left, box.top, f.t.cy, title.font.handle, f.exp, f.italic, false,
                nullptr))
    return false;
  d.plot->hit_axis_title[d.axis] = box;
  return true;
}

// The title of the left or right axis, reading upwards whatever its
// orientation code, clear of the widest tick label (`labels`, null without
// them) and inside the window, whatever the size of the window or page.
bool draw_side_title(const SideDrawing& d, PlotText& title, const PlotHitRect& rp, const PlotHitRect* labels) {
  DcFont* up = d.scope.own(pl_font_create(&title.font, 900));
  TitleFace f;
  if (up == nullptr || !title_face(d, title, up, 900, &f)) return false;
  d.scope.align(DC_TA_CENTER | DC_TA_TOP);
  const int32_t mid = (rp.top + rp.bottom) / 2;
  // A raised exponent reaches a quarter of the height further left.
  const int32_t reach = exponent_reach(title, f.n, f.t.cy, false);
  int32_t x = rp.right - f.t.cy - 4;
  // Outwards of the labels by the labels' gap, and inside the window.
  if (d.axis == PL_AXIS_LEFT) {
    if (labels != nullptr) x = std::min(x, labels->left - d.gap - f.t.cy);
    x = std::max(x, d.window.left + kEdgePad + reach);
  } else {
    if (labels != nullptr) x = std::max(x, labels->right + d.gap + reach);
    x = std::min(x, d.window.right - kEdgePad - f.t.cy);
  }
  const int32_t y0 = mid + f.t.cx / 2 + f.w;
  PlotHitRect covered{};
  if (!draw_turned_run(d.scope, title.text, f.n, x, y0, -1, -(f.t.cy / 4), up, f.exp, f.italic, nullptr, &covered))
    return false;
  d.plot->hit_axis_title[d.axis] = {x - reach, covered.top, x + f.t.cy, covered.bottom};
  return true;
}

}  // namespace

void pl_draw_axis_labels(PlotRecord* plot, int axis) {
  if (!pl_present(plot)) return;
  if (axis < 0 || axis > 3) return;
  PlotAxis& ax = plot->axis[axis];
  if (plot->busy != 0 || !axis_drawable_style(ax.style)) return;
  if (ax.labels_shown == 0 && ax.title_shown == 0) return;
  LabelRun run;
  const bool labelled = label_run(ax, &run);
  if (ax.log != 0) {
    ax.major_divisions = run.log.decade_count;
    if (run.every_second) {
      ax.minor_grid_shown = 0;
      ax.minor_ticks_shown = 0;
    }
  }
  if (!labelled) return;
  plot->busy = 1;
  if (plot->dc == nullptr) {
    plot->busy = 0;
    return;
  }
  DcContext* dc = plot->dc;
  DrawScope scope(dc);
  const double W = client_w(plot), H = client_h(plot);
  const PlotRect& wr = plot->window_rect;
  DcFont* label_font = ax.label_font.handle;
  if (label_font != nullptr && !scope.use(label_font)) return;
  scope.text_color(color(ax.label_font.color));
  scope.transparent();
  if (!scope.use(dc->hollow_brush())) return;
  // The labels keep a gap from the frame, measured in their font.
  const PlotHitRect window{px(wr.x1, W), px(wr.y1, H), px(wr.x2, W), px(wr.y2, H)};
  const SideDrawing d{scope, plot, axis, horizontal_axis(axis), W, H, frame_hit(plot), window, label_gap(dc)};

  // The labels' area, measured before the title is placed.
  PlotHitRect area{};
  bool any = false;
  if (ax.labels_shown != 0 && run.count != 0 && label_font != nullptr) {
    any = draw_tick_labels(d, ax, run, &area);
    plot->hit_axis_labels[axis] = any ? area : PlotHitRect{};
  }

  PlotText& title = ax.title;
  if (ax.title_shown != 0 && title.font.handle != nullptr) {
    const PlotRect& r = ax.title_rect;
    const PlotHitRect rp{px(r.x1, W), px(r.y1, H), px(r.x2, W), px(r.y2, H)};
    const PlotHitRect* labels = any ? &area : nullptr;
    if (!(d.horizontal ? draw_flat_title(d, title, rp, labels) : draw_side_title(d, title, rp, labels))) return;
  }
  plot->busy = 0;
}

// ---------------------------------------------------------------------------

int pl_label_tidy(wchar_t* text) { return ml_tidy_text(text, nullptr); }
