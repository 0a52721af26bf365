// Curve slots over data columns, whole-record and format copies, and the
// auto scale of the axes with its two range helpers.
#include <cmath>
#include <cstring>
#include <limits>

#include "plotlib/plotlib.h"

namespace {

bool column_usable(const DataColumn* c) { return c != nullptr && c->values != nullptr; }

// Copies a font description (not its handle).
void copy_font_description(PlotFont* to, const PlotFont* from) {
  ml_copy_text(to->face, from->face, PL_FACE_CHARS);
  to->size = from->size;
  to->style = from->style;
  to->orientation = from->orientation;
  to->color = from->color;
}

// The curve counts that index slots: anything outside 0..16 is treated as
// no slots at all, so no loop can run past the array.
int slots_in_use(const PlotRecord* p) {
  return p->curve_count < 0 || p->curve_count > PL_MAX_CURVES ? 0 : p->curve_count;
}

// Copies curve slot `source` onto slot `destination` (both in use): the
// columns, ids, styles, legend description and rectangle, with a legend font
// of the destination's own. The work of pl_curve_copy, without its protocol,
// for the operations that move slots as one step of their own.
void copy_slot(PlotRecord* p, int destination, int source) {
  PlotCurve& a = p->curve[destination];
  const PlotCurve& b = p->curve[source];
  a.points = b.points;
  a.x = b.x;
  a.y = b.y;
  a.x_error = b.x_error;
  a.y_error = b.y_error;
  a.x_id = b.x_id;
  a.y_id = b.y_id;
  a.style = b.style;
  a.axes = b.axes;
  a.line = b.line;
  a.x_bar = b.x_bar;
  a.y_bar = b.y_bar;
  a.marker = b.marker;
  a.h_drop = b.h_drop;
  a.v_drop = b.v_drop;
  a.legend_shown = b.legend_shown;
  copy_font_description(&a.legend.font, &b.legend.font);
  a.legend_rect = b.legend_rect;
  p->curve_slot_a[destination] = p->curve_slot_a[source];
  p->curve_slot_b[destination] = p->curve_slot_b[source];
  pl_font_renew(&a.legend.font);
}

}  // namespace

int pl_curve_add(PlotRecord* plot, DataColumn* x, DataColumn* y) {
  if (!pl_enter(plot)) return -1;
  PlotRecord* p = plot;

  if (!column_usable(x) || !column_usable(y) || x->length < 1 || x->length > ML_MAX_POINTS ||
      x->length != y->length || (x->kind & 0xF0) != ML_KIND_X || (y->kind & 0xF0) != ML_KIND_Y) {
    p->busy = 0;
    return -1;
  }
  if (p->curve_count < 0 || p->curve_count > PL_MAX_CURVES) return -1;

  for (int i = 0; i < p->curve_count; ++i) {
    if (p->curve[i].y_id == y->id) {
      p->curve[i].style &= 0xF0;  // shown again
      p->busy = 0;
      return i;
    }
  }
  if (p->curve_count == PL_MAX_CURVES) {
    pl_fail(p, L"Maximum number of curves reached.");
    return -1;
  }

  y->xid = x->id;
  const int slot = p->curve_count;
  pl_curve_reset(p, slot, 0);
  PlotCurve& c = p->curve[slot];
  c.legend.font.handle = pl_font_create(&c.legend.font);
  c.x = x;
  c.points = x->length;
  c.y = y;
  c.x_error = nullptr;
  c.y_error = nullptr;
  c.x_id = x->id;
  c.y_id = y->id;
  c.axes = 0;
  y->empty = 0;
  ++p->curve_count;
  p->busy = 0;
  return slot;
}

void pl_curve_remove(PlotRecord* plot, int index) {
  if (!pl_enter(plot)) return;
  PlotRecord* p = plot;
  const int n = slots_in_use(p);
  if (index >= 0 && index < n) {
    for (int k = index; k < n - 1; ++k) {
      pl_curve_reset(p, k, 0);
      copy_slot(p, k, k + 1);
    }
    pl_curve_reset(p, n - 1, 0);
    p->curve_count = n - 1;
  }
  p->busy = 0;
}

void pl_curve_remove_by_id(PlotRecord* plot, int id) {
  if (!pl_present(plot)) return;
  const int n = slots_in_use(plot);
  for (int i = 0; i < n; ++i) {
    if (plot->curve[i].y_id == id) {
      pl_curve_remove(plot, i);  // does nothing while the record is busy
      return;
    }
  }
}

void pl_curve_copy(PlotRecord* plot, int destination, int source) {
  PlotErrorText[0] = L'\0';
  if (!pl_enter(plot)) return;
  PlotRecord* p = plot;
  const int n = slots_in_use(p);
  if (destination < 0 || destination >= n || source < 0 || source >= n) {
    p->busy = 0;
    return;
  }
  copy_slot(p, destination, source);
  p->busy = 0;
}


void pl_copy(PlotRecord* destination, PlotRecord* source) {
  if (!pl_present(destination) || !pl_present(source)) return;
  PlotErrorText[0] = L'\0';
  PlotRecord* d = destination;
  d->busy = 1;
  // The destination's own fonts are its references; they go before the copy.
  pl_fonts_release(d);
  if (d != source) {
    std::memset(static_cast<void*>(d), 0, sizeof *d);
    *d = *source;
  }
  // The copy borrows nothing: handles, columns and curves belong to the source.
  d->window = nullptr;
  d->dc = nullptr;
  d->title.font.handle = nullptr;
  for (PlotAxis& a : d->axis) {
    a.title.font.handle = nullptr;
    a.label_font.handle = nullptr;
  }
  d->curve_count = 0;
  d->current_curve = 0;
  for (PlotCurve& c : d->curve) {
    c.points = 0;
    c.x = c.y = c.x_error = c.y_error = nullptr;
    c.legend.font.handle = nullptr;
  }
  for (PlotText& t : d->text) t.font.handle = nullptr;
  d->busy = 0;
}

void pl_copy_format(PlotRecord* destination, PlotRecord* source) {
  if (!pl_present(destination) || !pl_present(source)) return;
  PlotRecord* d = destination;
  const PlotRecord* s = source;
  if (d->busy != 0) return;
  PlotErrorText[0] = L'\0';
  d->busy = 1;
  if (d == s) {
    d->busy = 0;
    return;
  }

  d->background = s->background;
  d->frame_color = s->frame_color;
  copy_font_description(&d->title.font, &s->title.font);
  pl_font_renew(&d->title.font);
  d->title_shown = s->title_shown;

  for (int i = 0; i < 4; ++i) {
    PlotAxis& a = d->axis[i];
    const PlotAxis& b = s->axis[i];
    a.style = b.style;
    a.log = b.log;
    copy_font_description(&a.label_font, &b.label_font);
    pl_font_renew(&a.label_font);
    copy_font_description(&a.title.font, &b.title.font);
    pl_font_renew(&a.title.font);
    ml_copy_text(a.format, b.format, PL_FORMAT_CHARS);
    a.line_color = b.line_color;
    a.major_grid_color = b.major_grid_color;
    a.minor_grid_color = b.minor_grid_color;
    a.major_tick_color = b.major_tick_color;
    a.minor_tick_color = b.minor_tick_color;
    a.major_divisions = b.major_divisions;
    a.minor_divisions = b.minor_divisions;
    a.line_width = b.line_width;
    a.major_grid_width = b.major_grid_width;
    a.minor_grid_width = b.minor_grid_width;
    a.major_tick_width = b.major_tick_width;
    a.minor_tick_width = b.minor_tick_width;
    a.major_tick_length = b.major_tick_length;
    a.reserved780 = b.reserved780;
    a.tick_side = b.tick_side;
    a.ticks_inward = b.ticks_inward;
    a.major_grid_shown = b.major_grid_shown;
    a.minor_grid_shown = b.minor_grid_shown;
    a.major_ticks_shown = b.major_ticks_shown;
    a.minor_ticks_shown = b.minor_ticks_shown;
    a.title_shown = b.title_shown;
    a.labels_shown = b.labels_shown;
  }

  for (int i = 0; i < PL_MAX_CURVES; ++i) {
    PlotCurve& a = d->curve[i];
    const PlotCurve& b = s->curve[i];
    a.axes = b.axes;
    a.line = b.line;
    a.x_bar = b.x_bar;
    a.y_bar = b.y_bar;
    a.marker = b.marker;
    a.h_drop = b.h_drop;
    a.v_drop = b.v_drop;
    ml_copy_text(a.legend.font.face, b.legend.font.face, PL_FACE_CHARS);
    a.legend.font.size = b.legend.font.size;
    a.legend.font.style = b.legend.font.style;
    a.legend.font.orientation = b.legend.font.orientation;
    a.legend_shown = b.legend_shown;
    if ((a.line.style & 0xF0) != 0) a.legend.font.color = a.line.color;
    else if (a.marker.style != PL_MARKER_NONE) a.legend.font.color = a.marker.color;
    pl_font_renew(&a.legend.font);
  }

  for (int i = 0; i < PL_MAX_ITEMS; ++i) {
    copy_font_description(&d->text[i].font, &s->text[i].font);
    pl_font_renew(&d->text[i].font);
    d->text[i].mark = s->text[i].mark;
  }

  for (int i = 0; i < PL_MAX_ITEMS; ++i) {
    PlotLineItem& a = d->line[i];
    const PlotLineItem& b = s->line[i];
    a.color = b.color;
    a.line_style = b.line_style;
    a.width = b.width;
    a.reserved48 = b.reserved48;
    a.reserved52 = b.reserved52;
    a.arrows = b.arrows;
    for (int k = 0; k < 2; ++k) {
      PlotShape& x = k == 0 ? d->rect[i] : d->ellipse[i];
      const PlotShape& y = k == 0 ? s->rect[i] : s->ellipse[i];
      x.line_color = y.line_color;
      x.fill_color = y.fill_color;
      x.shape_style = y.shape_style;
      x.width = y.width;
    }
    for (int k = 0; k < 2; ++k) {
      PlotLineItem& x = k == 0 ? d->vref[i] : d->href[i];
      const PlotLineItem& y = k == 0 ? s->vref[i] : s->href[i];
      x.color = y.color;
      x.line_style = y.line_style;
      x.width = y.width;
    }
  }

  d->window_rect = s->window_rect;
  d->frame_rect = s->frame_rect;
  d->title_rect = s->title_rect;
  d->busy = 0;
}

// ---------------------------------------------------------------------------
// Range helpers
// ---------------------------------------------------------------------------

void pl_log_decades(double minimum, double maximum, double* lo_out, double* hi_out,
                    uint8_t* count) {
  double lo;
  if (minimum > 0) lo = std::floor(std::log10(minimum));
  else if (maximum > 0) lo = std::floor(std::log10(maximum)) - 1;
  else lo = -14;
  double hi = maximum > 0 ? std::ceil(std::log10(maximum)) : lo + 1;
  if (lo > hi) {
    const double t = lo;
    lo = hi;
    hi = t;
  }
  if (lo == hi) hi = lo + 1;
  if (lo_out != nullptr) *lo_out = lo;
  if (hi_out != nullptr) *hi_out = hi;
  if (count != nullptr) {
    // The count is a byte: a wider range keeps 255 decades instead of wrapping.
    const double n = std::trunc(hi - lo);
    *count = !(n >= 0) ? 0 : (n > 255 ? 255 : static_cast<uint8_t>(n));
  }
}

void pl_axis_int_divisions(PlotAxis* axis, uint8_t flag) {
  if (axis == nullptr || axis->log != 0) return;
  const double mn = axis->minimum;
  const double mx = axis->maximum;
  if (!std::isfinite(mn) || !std::isfinite(mx) || mn != std::floor(mn) || mx != std::floor(mx))
    return;
  const double n = std::trunc(mx - mn);
  if (!(n >= 1)) return;
  const bool f = flag == 1;
  auto divides = [n](double k) { return std::fmod(n, k) == 0.0; };
  uint8_t d;
  if (n < 5) {
    static const uint8_t with_flag[5] = {0, 1, 2, 3, 4};
    static const uint8_t without[5] = {0, 4, 4, 6, 8};
    d = f ? with_flag[static_cast<int>(n)] : without[static_cast<int>(n)];
  } else if (n < 10) {
    d = static_cast<uint8_t>(n);
  } else if (divides(17)) {
    axis->maximum += n / 17;
    d = 9;
  } else if (divides(13)) {
    axis->maximum += n / 13;
    d = 7;
  } else if (divides(11)) {
    axis->maximum += n / 11;
    d = 6;
  } else if (divides(10)) {
    d = 10;
  } else if (divides(9)) {
    d = 9;
  } else if (divides(8)) {
    d = 8;
  } else if (divides(7)) {
    d = 7;
  } else if (divides(6)) {
    d = 6;
  } else if (divides(5)) {
    d = f ? 5 : 10;
  } else if (divides(4)) {
    d = f ? 4 : 8;
  } else {
    d = 1;
  }
  axis->major_divisions = d;
}

// ---------------------------------------------------------------------------
// Auto scale
// ---------------------------------------------------------------------------

namespace {

struct AxisTally {
  bool set = false;      // the first point has set the range
  double min = 0;
  double max = 0;
  double measure = 0;    // sum over curves of their mean new extreme
  int curves = 0;
  bool whole = false;    // set by a curve whose X column asks for whole divisions
};

bool point_usable(uint8_t status) {
  const uint8_t s = status & 0x0F;
  return s != ML_POINT_MASKED && s != ML_POINT_EMPTY;
}

// Adds one value to an axis after the first; returns true when it became a
// new minimum or maximum.
bool widen(AxisTally* t, bool log, bool first_point, double v) {
  if (v < t->min) {
    if (!log || (!first_point && v > 0 && v > 0.001 * t->min)) {
      t->min = v;
      return true;
    }
    return false;
  }
  if (v > t->max) {
    t->max = v;
    return true;
  }
  return false;
}

// The limits of a logarithmic axis that the auto scale sets.
constexpr double kLogAutoscaleLow = 1e-18;
constexpr double kLogAutoscaleHigh = 1e27;

// v rounded to whole numbers and tenths when it lies just below them.
double tidy_limit(double v, bool whole_numbers) {
  const double sign = v < 0 ? -1.0 : 1.0;
  double a = std::fabs(v);
  if (whole_numbers && v != 0) {
    const double c = std::ceil(a);
    if (0 < c - a && c - a < 0.1 * a) a = c;
  }
  if (a > 1) {
    const double frac = a - std::floor(a);
    if (0 < frac && frac < 0.1) a = std::floor(a) + 0.1;
    const double up = std::ceil(a) - a;
    if (0 < up && up < 0.1) a = std::ceil(a);
  }
  return sign * a;
}


// Step 3 of the auto scale: the collected range rounded outwards.
void round_outwards(double* mn, double* mx) {
  if (*mn > 0) {
    ml_round_down(mn);
  } else {
    double m = -*mn;
    ml_round_up(&m);
    *mn = -m;
  }
  if (*mx > 0) {
    ml_round_up(mx);
  } else {
    double m = -*mx;
    ml_round_down(&m);
    *mx = -m;
  }
}

// The usual steps from the collected range to the axis's: rounded
// outwards, made symmetric across zero, held within the logarithmic limits,
// kept near the data, started at zero and tidied. It may come out empty.
void usual_range(const AxisTally& t, bool log, double measure, double* min_out, double* max_out) {
  double mn = t.min;
  double mx = t.max;
  round_outwards(&mn, &mx);

  // A range well across zero becomes symmetric. The side with the smaller
  // magnitude takes the other's, on every axis: taking the maximum's on an
  // X axis whose minimum reaches further would cut data off the left.
  if (mn < 0 && 0 < mx && 0.3 * (mx - mn) < mx && mn < -0.3 * (mx - mn)) {
    if (std::fabs(mn) <= std::fabs(mx)) mn = -mx;
    else mx = -mn;
  }

  if (log) {
    // Samples of a few femtofarads are common: the low clamp lies well
    // below them.
    if (std::fabs(mn) < kLogAutoscaleLow) mn = kLogAutoscaleLow;
    if (mx < kLogAutoscaleLow) mx = kLogAutoscaleLow;
    if (std::fabs(mn) > kLogAutoscaleHigh) mn = kLogAutoscaleHigh;
    if (mx > kLogAutoscaleHigh) mx = kLogAutoscaleHigh;
  }

  // A range wider than the largest real has no span to measure against:
  // it is kept as it is, so that no point is cut off.
  const double span = mx - mn;
  if (std::isfinite(span) && measure * 0.25 < span) {
    if (mn < t.min - 0.25 * span) mn = t.min;
    if (mx > t.max + 0.25 * span) mx = t.max;
    if (mn >= mx) {
      mn = t.min;
      mx = t.max;
    }
  }

  if (!log && std::isfinite(span)) {
    bool min_zeroed = false;
    if (mn > 0 && mx > 0) {
      if (mn < 0.1 * span) {
        mn = 0;
        min_zeroed = true;
      }
    } else if (mn < 0 && mx < 0) {
      if (std::fabs(mx) < 0.1 * span) mx = 0;
    } else if (std::fabs(mn) < 0.1 * span) {
      mn = 0;
      min_zeroed = true;
    } else if (mx < 0.1 * span) {
      mx = 0;
    }
    mn = tidy_limit(mn, !min_zeroed);
    mx = tidy_limit(mx, true);
  }
  *min_out = mn;
  *max_out = mx;
}

// The smallest half-width of a span around linear values, so that the
// axis's scale stays a finite number of pixels per unit.
constexpr double kLeastHalfSpan = 1e-300;

// A span around values that the usual steps leave without a range: values
// all equal, within the rounding of each other, or all beyond the
// logarithmic limits. A linear axis reaches a tenth of the values' size
// beyond them on either side (1 for zeros), so that they lie in its middle;
// a logarithmic one spans the whole decades around them, with a point on a
// decade inside.
void span_around(const AxisTally& t, bool log, double* min_out, double* max_out) {
  double mn, mx;
  if (log) {
    double lo = std::floor(std::log10(t.min));
    double hi = std::ceil(std::log10(t.max));
    if (std::pow(10.0, lo) >= t.min) lo -= 1;
    if (std::pow(10.0, hi) <= t.max) hi += 1;
    mn = std::pow(10.0, lo);
    mx = std::pow(10.0, hi);
    if (!(mn > 0)) mn = t.min;  // below the smallest real
  } else {
    const double c = t.min / 2 + t.max / 2;
    double d = c == 0 ? 1.0 : 0.1 * std::fabs(c);
    if (d < kLeastHalfSpan) d = kLeastHalfSpan;
    mn = std::fmin(t.min, c - d);
    mx = std::fmax(t.max, c + d);
  }
  const double most = std::numeric_limits<double>::max();
  *min_out = std::fmax(mn, -most);
  *max_out = std::fmin(mx, most);
}

// Sets one axis from its collected range: the usual steps, or a span around
// the values where those leave none.
void scale_axis(PlotAxis* a, const AxisTally& t, uint8_t whole_flag) {
  const bool log = a->log != 0;
  double mn = t.min;
  double mx = t.max;
  if (t.min < t.max) usual_range(t, log, t.measure / t.curves, &mn, &mx);
  if (!(mn < mx)) span_around(t, log, &mn, &mx);
  // Should even the span leave no range, the axis keeps the one it had.
  if (!(mn < mx)) return;

  a->minimum = mn;
  a->maximum = mx;
  pl_axis_int_divisions(a, whole_flag);

  if (!log) {
    const double amn = std::fabs(a->minimum);
    const double amx = std::fabs(a->maximum);
    if (amn > 0.001 && amn < 1000 && amx > 0.001 && amx < 1000)
      ml_copy_text(a->format, ml_fixed_format, PL_FORMAT_CHARS);
  }
}

}  // namespace

void pl_autoscale(PlotRecord* plot) {
  if (plot == nullptr || plot->curve_count < 1) return;
  PlotRecord* p = plot;
  const int n = slots_in_use(p);
  AxisTally tally[4];

  for (int i = 0; i < n; ++i) {
    const PlotCurve& c = p->curve[i];
    if (pl_is_hidden(c.style) || !column_usable(c.x) || !column_usable(c.y)) continue;
    // Never past the columns' current lengths, whatever the slot says.
    int points = c.points;
    if (points > c.x->length) points = c.x->length;
    if (points > c.y->length) points = c.y->length;
    if (points < 2) continue;

    const int xa = pl_curve_x_axis(&c);
    const int ya = pl_curve_y_axis(&c);
    AxisTally& tx = tally[xa];
    AxisTally& ty = tally[ya];
    const PlotAxis& ax = p->axis[xa];
    const PlotAxis& ay = p->axis[ya];
    const bool xlog = ax.log != 0;
    const bool ylog = ay.log != 0;
    ++tx.curves;
    ++ty.curves;
    double sum_x = 0;
    double sum_y = 0;

    for (int j = 0; j < points; ++j) {
      if (c.x->status != nullptr && !point_usable(c.x->status[j])) continue;
      if (c.y->status != nullptr && !point_usable(c.y->status[j])) continue;
      double x = c.x->values[j];
      double y = c.y->values[j];
      // A point with a value that is not finite cannot be drawn: it takes
      // no part, so that no range reaches infinity or becomes no number.
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      if (ax.absolute != 0) x = std::fabs(x);
      if (ay.absolute != 0) y = std::fabs(y);
      if ((!tx.set && xlog && !(x > 0)) || (!ty.set && ylog && !(y > 0))) continue;
      if (!tx.set) {
        tx.set = true;
        tx.min = tx.max = x;
        if (c.x->id == PL_X_ID_WHOLE_DIVISIONS) tx.whole = true;
      } else if (widen(&tx, xlog, j == 0, x)) {
        sum_x += x;
      }
      if (!ty.set) {
        ty.set = true;
        ty.min = ty.max = y;
      } else if (widen(&ty, ylog, j == 0, y)) {
        sum_y += y;
      }
    }
    tx.measure += sum_x / points;
    ty.measure += sum_y / points;
  }

  const int order[4] = {PL_AXIS_BOTTOM, PL_AXIS_TOP, PL_AXIS_LEFT, PL_AXIS_RIGHT};
  for (int axis : order) {
    const AxisTally& t = tally[axis];
    if (t.curves == 0) continue;
    // An axis whose points gave no range at all ends the auto scale.
    if (!t.set) return;
    const bool horizontal = axis == PL_AXIS_BOTTOM || axis == PL_AXIS_TOP;
    scale_axis(&p->axis[axis], t, horizontal && t.whole ? 1 : 0);
  }
}
