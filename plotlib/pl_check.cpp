// The check of a record: before drawing (mode 0) it measures the client
// area, validates and prepares the curves, keeps items inside and computes
// the division steps; in mode 1 it detaches a record before it is stored or
// after it has been read, so that nothing the file held can do harm.
#include <cmath>
#include <cwchar>

#include "plotlib/plotlib.h"

namespace {

// Terminates a text within its field.
void terminate(wchar_t* text, int capacity) { text[capacity - 1] = L'\0'; }

int clamp_count(int32_t n) { return n < 0 ? 0 : (n > PL_MAX_ITEMS ? PL_MAX_ITEMS : n); }

// A stored font size outside the range every font is made in becomes the
// default size of that kind of font.
void hold_font_size(PlotFont* font, int32_t default_points) {
  if (font->size < PL_FONT_MIN_POINTS || font->size > PL_FONT_MAX_POINTS) font->size = default_points;
}

// A text keeps what its stored field holds of it, whole characters only,
// and its length says how many that is: the record stores the same bytes
// from its first store on.
void detach_text(PlotText* t, int32_t default_points) {
  pl_font_release(&t->font);
  hold_font_size(&t->font, default_points);
  terminate(t->text, PL_TEXT_CHARS);
  ml_fit_text(t->text, PL_TEXT_CHARS);
  terminate(t->font.face, PL_FACE_CHARS);
  t->length = static_cast<int32_t>(std::wcslen(t->text));
}

// Mode 1: no handle, reference or count that only means something in memory
// survives, and every text and format is one the program can use safely.
void detach(PlotRecord* p) {
  p->window = nullptr;
  p->dc = nullptr;
  detach_text(&p->title, PL_TITLE_POINTS);
  for (PlotAxis& a : p->axis) {
    detach_text(&a.title, PL_AXIS_TITLE_POINTS);
    pl_font_release(&a.label_font);
    hold_font_size(&a.label_font, PL_AXIS_LABEL_POINTS);
    terminate(a.label_font.face, PL_FACE_CHARS);
    terminate(a.format, PL_FORMAT_CHARS);
    if (a.format[0] != L'\0' && ml_format_check(a.format, nullptr, nullptr) != 0)
      ml_copy_text(a.format, L"%.3f", PL_FORMAT_CHARS);
  }
  p->curve_count = 0;
  p->current_curve = 0;
  for (int i = 0; i < PL_MAX_CURVES; ++i) {
    PlotCurve& c = p->curve[i];
    c.points = 0;
    c.x = c.y = c.x_error = c.y_error = nullptr;
    c.x_id = c.y_id = 0;
    detach_text(&c.legend, PL_LEGEND_POINTS);
    p->curve_slot_a[i] = p->curve_slot_b[i] = nullptr;
  }
  for (PlotText& t : p->text) detach_text(&t, PL_TEXT_POINTS);
  for (wchar_t* link : p->link) terminate(link, PL_LINK_CHARS);
  terminate(p->error, PL_ERROR_CHARS);
  p->vref_count = clamp_count(p->vref_count);
  p->href_count = clamp_count(p->href_count);
  p->text_count = clamp_count(p->text_count);
  p->line_count = clamp_count(p->line_count);
  p->rect_count = clamp_count(p->rect_count);
  p->ellipse_count = clamp_count(p->ellipse_count);
}

// The partial drawing after a failed check: background and axes with the
// given tallies, reference lines, title and items, so the user still sees
// the graph's frame. The busy flag is clear while it draws and set after.
void partial_drawing(PlotRecord* p, const int tallies[4]) { pl_draw_partial(p, tallies); }

// A column a curve can be drawn from.
bool has_values(const DataColumn* c) { return c != nullptr && c->values != nullptr; }

void legend_from_heading(PlotText* legend, const DataColumn* y) {
  const wchar_t* heading = (y->heading & 0xF0) == ML_HEADING_NAME ? y->name : y->label;
  wchar_t buf[PL_TEXT_CHARS];
  // Column texts are terminated within their fields by their own owner; a
  // bounded scan keeps this safe even when one is not.
  const size_t cap = (y->heading & 0xF0) == ML_HEADING_NAME ? 16 : 32;
  size_t n = 0;
  while (n + 1 < cap && heading[n] != L'\0') {
    buf[n] = heading[n];
    ++n;
  }
  buf[n++] = L' ';
  buf[n] = L'\0';
  ml_copy_text(legend->text, buf, PL_TEXT_CHARS);
}

double step(double extent, uint8_t divisions) { return divisions == 0 ? 0.0 : extent / divisions; }

}  // namespace

void pl_rect_inside(PlotRect* r) {
  if (r == nullptr) return;
  auto keep = [](double* a, double* b) {
    double w = *b - *a;
    if (!(w > 0.001 && w < 1.0)) w = 0.05;
    // Written so that a coordinate that is not a number counts as outside.
    if (!(*a >= 0.0)) {
      *a = 0.0;
      *b = w;
    } else if (*a > 1.0) {
      *b = 1.0;
      *a = 1.0 - w;
    }
    if (!(*b >= 0.0)) {
      *a = 0.0;
      *b = w;
    }
    if (*b > 1.0) {
      *b = 1.0;
      *a = 1.0 - w;
    }
  };
  keep(&r->x1, &r->x2);
  keep(&r->y1, &r->y2);
}

bool pl_axis_check(PlotRecord* plot, int axis) {
  if (plot == nullptr || axis < 0 || axis > 3) return true;
  PlotAxis* a = &plot->axis[axis];
  const bool horizontal = axis == PL_AXIS_BOTTOM || axis == PL_AXIS_TOP;

  PlotRect& t = a->title_rect;
  const bool inside = t.x1 > 0 && t.x1 < 1 && t.y1 > 0 && t.y1 < 1 && t.x2 > 0 && t.x2 < 1 &&
                      t.y2 > 0 && t.y2 < 1;
  const double w = t.x2 - t.x1;
  const double h = t.y2 - t.y1;
  const bool extent = horizontal ? (w > 0.01 && h > 0.001) : (w > 0.001 && h > 0.01);
  if (!inside || !extent) {
    const PlotRect& f = plot->frame_rect;
    const PlotRect& win = plot->window_rect;
    if (horizontal) {
      const double c = (f.x1 + f.x2) / 2;
      t.x1 = c - 0.01;
      t.x2 = c + 0.01;
      if (axis == PL_AXIS_BOTTOM) {
        t.y2 = win.y2 - 0.02;
        t.y1 = t.y2 - 0.04;
      } else {
        t.y1 = win.y1 + 0.02;
        t.y2 = t.y1 + 0.04;
      }
    } else {
      const double c = (f.y1 + f.y2) / 2;
      t.y1 = c - 0.01;
      t.y2 = c + 0.01;
      if (axis == PL_AXIS_LEFT) {
        t.x1 = win.x1 + 0.02;
        t.x2 = t.x1 + 0.04;
      } else {
        t.x2 = win.x2 - 0.02;
        t.x1 = t.x2 - 0.04;
      }
    }
  }

  // An empty range, and one that is not a number or not finite, cannot be drawn.
  if (!(a->minimum < a->maximum) || !std::isfinite(a->minimum) || !std::isfinite(a->maximum))
    return true;

  if (a->major_divisions < 1) {
    a->major_grid_shown = 0;
    a->minor_grid_shown = 0;
  } else if (a->major_divisions > 20) {
    a->major_divisions = 20;
    a->minor_grid_shown = 0;
  }
  if (a->minor_divisions < 1) a->minor_grid_shown = 0;
  else if (a->minor_divisions > 10) a->minor_divisions = 10;

  const double span = a->maximum - a->minimum;
  const double s = a->tick_step;
  if (0.05 * span < s && s < 0.5 * span) a->major_divisions = static_cast<uint8_t>(std::floor(span / s));

  if (a->log != 0) pl_log_decades(a->minimum, a->maximum, nullptr, nullptr, &a->major_divisions);

  if (a->major_grid_shown == 0 || a->major_divisions > 5) a->minor_grid_shown = 0;
  if (a->log != 0) a->minor_divisions = 9;
  if (a->major_ticks_shown == 0) a->minor_ticks_shown = 0;
  if (a->format[0] == L'\0') ml_copy_text(a->format, L"%.3f", PL_FORMAT_CHARS);
  return false;
}

void pl_check(PlotRecord* plot, int mode) {
  if (!pl_enter(plot)) return;
  PlotRecord* p = plot;

  if (p->max_points == 0) p->max_points = 128;
  else if (p->max_points < 32) p->max_points = 32;
  else if (p->max_points > 1024) p->max_points = 1024;

  int tallies[4] = {0, 0, 0, 0};  // prepared curves per axis, in axis order
  int visible = 0;
  bool error_mark = false;

  if (mode == 1) {
    detach(p);
  } else {
    if (p->dc == nullptr && p->window == nullptr) {
      pl_fail(p, L"Invalid plot frame.");
      return;
    }
    if (p->window != nullptr) {
      const PlotHitRect r = p->window->client_rect();
      p->client_width = static_cast<double>(r.right) - r.left;
      p->client_height = static_cast<double>(r.bottom) - r.top;
    }
    if (p->title.font.handle == nullptr) {
      pl_fail(p, L"Invalid font.");
      return;
    }
    // Reference-line counts are made valid before anything can draw them.
    if (p->vref_count < 1 || p->vref_count > PL_MAX_ITEMS) {
      p->vref_count = 0;
      for (PlotLineItem& l : p->vref) l.style |= PL_HIDDEN;
    }
    if (p->href_count < 1 || p->href_count > PL_MAX_ITEMS) {
      p->href_count = 0;
      for (PlotLineItem& l : p->href) l.style |= PL_HIDDEN;
    }
    if (p->curve_count < 1 || p->curve_count > PL_MAX_CURVES) {
      ml_copy_text(p->error, L"Invalid number of curves.", PL_ERROR_CHARS);
      partial_drawing(p, tallies);
      return;
    }

    for (int i = 0; i < p->curve_count; ++i) {
      PlotCurve& c = p->curve[i];
      if (pl_is_hidden(c.style)) continue;
      ++visible;
      bool valid = true;
      if (!has_values(c.x)) valid = false;
      if (!has_values(c.y)) valid = false;
      if (!valid) {
        c.points = 0;
        ml_copy_text(p->error, L"Invalid curve data.", PL_ERROR_CHARS);
        error_mark = true;
        continue;
      }
      if (error_mark) continue;
      c.points = c.y->length;
      legend_from_heading(&c.legend, c.y);
      if (c.points < 1 || c.points > ML_MAX_POINTS || c.points != c.x->length) {
        ml_copy_text(p->error, L"Invalid curve data.", PL_ERROR_CHARS);
        error_mark = true;
        continue;
      }
      ++tallies[pl_curve_x_axis(&c)];
      ++tallies[pl_curve_y_axis(&c)];
    }
  }

  bool empty_axis = false;
  for (int i = 0; i < 4; ++i) empty_axis = pl_axis_check(p, i) || empty_axis;
  if (empty_axis) {
    pl_fail(p, L"Invalid axis properties.");
    return;
  }
  if (mode == 1) {
    p->busy = 0;
    return;
  }

  if (p->client_width == 0.0 || p->client_height == 0.0) {
    partial_drawing(p, tallies);
    return;
  }

  if (p->window != nullptr) p->hit_window = p->window->client_rect();
  else p->hit_window = PlotHitRect{0, 0, 0, 0};

  for (int i = 0; i < clamp_count(p->text_count); ++i) pl_rect_inside(&p->text[i].rect);
  for (int i = 0; i < clamp_count(p->rect_count); ++i) pl_rect_inside(&p->rect[i].pos);
  for (int i = 0; i < clamp_count(p->ellipse_count); ++i) pl_rect_inside(&p->ellipse[i].pos);
  for (int i = 0; i < clamp_count(p->line_count); ++i) pl_rect_inside(&p->line[i].pos);
  pl_rect_inside(&p->window_rect);
  pl_rect_inside(&p->frame_rect);
  pl_rect_inside(&p->title_rect);
  pl_rect_inside(&p->curve[0].legend_rect);

  for (int i = 0; i < p->curve_count; ++i) {
    PlotCurve& c = p->curve[i];
    if (i > 0) {
      c.legend_rect.x1 = p->curve[0].legend_rect.x1;
      c.legend_rect.x2 = p->curve[0].legend_rect.x2;
    }
    if (c.legend.font.handle == nullptr) {
      // The legend shares the title's font: one more reference on it.
      if (p->title.font.handle != nullptr) c.legend.font.handle = p->title.font.handle->add_ref();
      c.legend.font.color = p->title.font.color;
      c.legend.font.size = p->title.font.size;
      ml_copy_text(c.legend.font.face, p->title.font.face, PL_FACE_CHARS);
      c.legend.font.style = p->title.font.style;
    }
    if (c.marker.style == PL_MARKER_NONE) {
      c.h_drop.style = 0;
      c.v_drop.style = 0;
    }
  }

  const PlotRect& f = p->frame_rect;
  p->steps_bottom.major = step(f.x2 - f.x1, p->axis[PL_AXIS_BOTTOM].major_divisions);
  p->steps_bottom.minor = step(p->steps_bottom.major, p->axis[PL_AXIS_BOTTOM].minor_divisions);
  p->steps_top.major = step(f.x2 - f.x1, p->axis[PL_AXIS_TOP].major_divisions);
  p->steps_top.minor = step(p->steps_top.major, p->axis[PL_AXIS_TOP].minor_divisions);
  p->steps_left.major = step(f.y2 - f.y1, p->axis[PL_AXIS_LEFT].major_divisions);
  p->steps_left.minor = step(p->steps_left.major, p->axis[PL_AXIS_LEFT].minor_divisions);
  p->steps_right.major = step(f.y2 - f.y1, p->axis[PL_AXIS_RIGHT].major_divisions);
  p->steps_right.minor = step(p->steps_right.major, p->axis[PL_AXIS_RIGHT].minor_divisions);

  if (visible == 0) {
    ml_copy_text(p->error, L"Nothing to plot.", PL_ERROR_CHARS);
    partial_drawing(p, tallies);
    return;
  }
  if (error_mark) {
    partial_drawing(p, tallies);
    return;
  }
  p->busy = 0;
}
