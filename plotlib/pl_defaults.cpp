// Defaults of a new graph: the whole record, single axes and curve slots.
#include "plotlib/plotlib.h"

namespace {

constexpr PlotRgb kBlack{0, 0, 0};
constexpr PlotRgb kWhite{255, 255, 255};
constexpr PlotRgb kTopRight{80, 140, 200};   // titles and labels of the top and right axes
constexpr PlotRgb kAxisLine{203, 203, 190};  // axis lines and grids
constexpr PlotRgb kTicks{203, 203, 203};
constexpr PlotRgb kReference{0, 64, 64};

// Title rectangles of the four sides, in axis order.
constexpr PlotRect kAxisTitleRect[4] = {
    {0.49, 0.94, 0.51, 0.98},
    {0.01, 0.49, 0.05, 0.51},
    {0.49, 0.02, 0.51, 0.06},
    {0.95, 0.49, 0.99, 0.51},
};

void line_item_default(PlotLineItem* l) {
  l->color = kBlack;
  l->line_style = 0;
  l->width = 1;
  l->arrows = 0;
  l->style = 0;
  l->pos = PlotRect{0, 0, 0, 0};
  l->reserved48 = 0;
  l->reserved52 = 0;
}

void shape_default(PlotShape* s) {
  s->line_color = kBlack;
  s->fill_color = kWhite;
  s->shape_style = 0;
  s->width = 1;
  s->style = 0;
  s->pos = PlotRect{0, 0, 0, 0};
}

void reference_default(PlotLineItem* l) {
  l->width = 1;
  l->style = 0;
  l->color = kReference;
  l->line_style = 0x02;
  l->pos = PlotRect{0, 0, 0, 0};
}

}  // namespace

// Holds guard at 1 while the defaults are written and clears it at the end; pl_draw called
// meanwhile only sets busy and returns, without drawing.
void pl_init(PlotRecord* plot) {
  if (!pl_present(plot)) return;
  // A new record owns nothing yet: its handles are cleared, not released.
  plot->busy = 0;
  plot->guard = 1;
  // thinning_step treats 0 as 128 and clamps to 32..1024, so this default matches what a zero
  // would give.
  plot->max_points = 128;
  plot->window = nullptr;
  plot->dc = nullptr;
  plot->title.font.handle = nullptr;
  plot->curve_count = 0;
  plot->vref_count = 0;
  plot->href_count = 0;
  for (PlotCurve& c : plot->curve) {
    c.points = 0;
    c.x = c.y = c.x_error = c.y_error = nullptr;
    c.x_id = c.y_id = 0;
    // Handles are nulled before pl_axis_default and pl_curve_reset below release fonts, so those
    // releases see null rather than whatever the memory held.
    c.legend.font.handle = nullptr;
  }
  for (PlotAxis& a : plot->axis) {
    a.title.font.handle = nullptr;
    a.label_font.handle = nullptr;
  }
  for (int i = 0; i < PL_MAX_CURVES; ++i) plot->curve_slot_a[i] = plot->curve_slot_b[i] = nullptr;
  plot->format = 0x10;
  plot->text_count = 0;
  plot->line_count = 0;
  plot->rect_count = 0;
  plot->ellipse_count = 0;

  for (PlotText& t : plot->text) {
    t.font.handle = nullptr;
    pl_font_describe(&t.font, L"Tahoma", PL_TEXT_POINTS, 0, 0, kBlack);
    t.style = 0;
    t.text[0] = L'\0';
    t.length = 0;
    t.rect = PlotRect{0, 0, 0, 0};
    t.mark = 0;
  }
  for (PlotLineItem& l : plot->line) line_item_default(&l);
  for (PlotShape& s : plot->rect) shape_default(&s);
  for (PlotShape& s : plot->ellipse) shape_default(&s);

  plot->background = kWhite;
  plot->frame_color = kWhite;
  pl_font_describe(&plot->title.font, L"Tahoma", PL_TITLE_POINTS, 0, 0, kBlack);
  plot->title_shown = 0;

  // Sides 0 and 1 get black fonts, sides 2 and 3 kTopRight.
  for (int i = 0; i < 4; ++i) pl_axis_default(plot, i);

  for (PlotLineItem& l : plot->vref) reference_default(&l);
  for (PlotLineItem& l : plot->href) reference_default(&l);

  plot->window_rect = PlotRect{0, 0, 1, 1};
  plot->frame_rect = PlotRect{0.14, 0.14, 0.86, 0.86};
  plot->title_rect = PlotRect{0.14, 0.01, 0.86, 0.04};

  // Runs after frame_rect is set and while curve_count is 0, so each legend is a sixteenth of the
  // frame's height, stacked from its top: slot 0 spans 0.14 to 0.185, slot 1 0.185 to 0.23.
  for (int i = 0; i < PL_MAX_CURVES; ++i) pl_curve_reset(plot, i, 1);
  plot->current_curve = 0;
  plot->link[0][0] = L'\0';
  plot->link[1][0] = L'\0';
  plot->guard = 0;
}

// Releases the axis's two fonts before describing new ones. The range check on axis keeps the
// kAxisTitleRect lookup inside its four entries.
void pl_axis_default(PlotRecord* plot, int axis) {
  if (plot == nullptr || axis < 0 || axis > 3) return;
  PlotAxis* a = &plot->axis[axis];
  const PlotRgb side = axis < 2 ? kBlack : kTopRight;
  a->style = 0;
  pl_font_release(&a->label_font);
  pl_font_release(&a->title.font);
  pl_font_describe(&a->label_font, L"Tahoma", PL_AXIS_LABEL_POINTS, 0, 0, side);
  pl_font_describe(&a->title.font, L"Tahoma", PL_AXIS_TITLE_POINTS, 0, 0, side);
  // scale_axis may later replace this with ml_fixed_format.
  ml_copy_text(a->format, L"%.3f", PL_FORMAT_CHARS);
  a->minimum = 0.0;
  a->maximum = 1.0;
  a->log = 0;
  a->line_width = 1;
  a->line_color = kAxisLine;
  a->major_grid_color = kAxisLine;
  a->minor_grid_color = kAxisLine;
  a->major_grid_width = 1;
  a->minor_grid_width = 1;
  a->major_tick_color = kTicks;
  a->minor_tick_color = kTicks;
  a->major_tick_width = 1;
  a->minor_tick_width = 1;
  // pl_axis_int_divisions may overwrite this during auto scale.
  a->major_divisions = 5;
  a->minor_divisions = 5;
  a->major_tick_length = 8;
  a->tick_side = 1;
  a->ticks_inward = 1;
  a->reserved780 = 4;
  a->major_grid_shown = 1;
  a->major_ticks_shown = 1;
  a->title_shown = 1;
  a->labels_shown = 1;
  a->minor_grid_shown = 0;
  a->minor_ticks_shown = 0;
  a->title_rect = kAxisTitleRect[axis];
}

// Always clears columns, ids, style, axes, legend font and both slot pointers. Only defaults == 1
// goes on to reset strokes, legend font and rectangle; pl_curve_add and pl_curve_remove pass 0,
// leaving the slot's format as it was.
void pl_curve_reset(PlotRecord* plot, int slot, uint8_t defaults) {
  if (plot == nullptr || slot < 0 || slot >= PL_MAX_CURVES) return;
  PlotCurve* c = &plot->curve[slot];
  c->points = 0;
  c->x = c->y = c->x_error = c->y_error = nullptr;
  c->x_id = c->y_id = 0;
  c->style = 0;
  c->axes = 0;
  pl_font_release(&c->legend.font);
  plot->curve_slot_a[slot] = nullptr;
  plot->curve_slot_b[slot] = nullptr;
  if (defaults != 1) return;

  c->line = PlotStroke{0x11, 1, kBlack};
  c->x_bar.width = 1;
  c->x_bar.color = kBlack;
  c->y_bar.width = 1;
  c->y_bar.color = kBlack;
  // Width 3 is the half extent given to draw_marker; style 0 draws no marker.
  c->marker = PlotStroke{0, 3, kBlack};
  c->h_drop = PlotStroke{0, 1, kBlack};
  c->v_drop = PlotStroke{0, 1, kBlack};
  c->legend_shown = 1;
  pl_font_describe(&c->legend.font, L"Tahoma", PL_LEGEND_POINTS, 0, 0, kBlack);

  const PlotRect& f = plot->frame_rect;
  PlotRect& r = c->legend_rect;
  // Starts 0.02 of the window right of the frame's left edge; place_legend later recomputes x2
  // from the text width.
  r.x1 = f.x1 + 0.02;
  r.x2 = f.x1 + 0.12;
  // Reads the previous slot's rectangle, so slots must be reset in ascending order, as pl_init
  // does.
  r.y1 = slot == 0 ? f.y1 : plot->curve[slot - 1].legend_rect.y2;
  // Splits the frame's height among the curves in use. For example, a frame from 0.14 to 0.86 with
  // 4 curves gives 0.18 each; with no curves the share is 0.0625.
  r.y2 = plot->curve_count > 0 ? r.y1 + (f.y2 - f.y1) / plot->curve_count
                               : r.y1 + (f.y2 - f.y1) * 0.0625;
}
