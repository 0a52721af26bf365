// The plot record: the library-wide error state, the call protocol, the one
// font rule and the codec of the stored image.
#include <cstring>

#include "plotlib/plotlib.h"

int32_t PlotErrorFlag = 0;
wchar_t PlotErrorText[PL_ERROR_CHARS] = L"";

void pl_invalid_plot() {
  ml_copy_text(PlotErrorText, L"Invalid plot.", PL_ERROR_CHARS);
  PlotErrorFlag = 1;
}

bool pl_enter(PlotRecord* plot) {
  PlotErrorFlag = 0;
  if (plot == nullptr) {
    pl_invalid_plot();
    return false;
  }
  if (plot->busy != 0) return false;
  plot->busy = 1;
  return true;
}

void pl_fail(PlotRecord* plot, const wchar_t* text) {
  if (plot == nullptr) return;
  ml_copy_text(plot->error, text, PL_ERROR_CHARS);
  plot->busy = 1;
}

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

int32_t pl_font_points(const PlotFont* font) {
  if (font == nullptr || font->size < PL_FONT_MIN_POINTS) return PL_FONT_MIN_POINTS;
  return font->size > PL_FONT_MAX_POINTS ? PL_FONT_MAX_POINTS : font->size;
}

DcFontSpec pl_font_spec(const PlotFont* font, int32_t escapement) {
  DcFontSpec desc;
  if (font == nullptr) return desc;
  ml_copy_text(desc.face, font->face, PL_FACE_CHARS);
  desc.pixel_height = dc_muldiv(pl_font_points(font), dc_screen_dpi_y(), 72);
  desc.weight = (font->style & 0xF0) == PL_FONT_BOLD ? 700 : 400;
  desc.italic = (font->style & PL_FONT_ITALIC) != 0;
  desc.underline = (font->style & PL_FONT_UNDERLINE) != 0;
  desc.escapement = escapement;
  return desc;
}

DcFont* pl_font_create(const PlotFont* font, int32_t escapement) {
  if (font == nullptr) return nullptr;
  return dc_create_font(pl_font_spec(font, escapement));
}

void pl_font_release(PlotFont* font) {
  if (font == nullptr || font->handle == nullptr) return;
  font->handle->release();
  font->handle = nullptr;
}

void pl_font_renew(PlotFont* font) {
  if (font == nullptr) return;
  pl_font_release(font);
  font->handle = pl_font_create(font, 0);
}

void pl_font_describe(PlotFont* font, const wchar_t* face, int32_t size, int32_t orientation,
                      uint8_t style, PlotRgb color) {
  if (font == nullptr) return;
  ml_copy_text(font->face, face, PL_FACE_CHARS);
  font->size = size;
  font->orientation = orientation;
  font->style = style;
  font->color = color;
}

// ---------------------------------------------------------------------------
// Stored image
// ---------------------------------------------------------------------------

namespace {

void put_rgb(uint8_t* p, PlotRgb c) {
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}
PlotRgb get_rgb(const uint8_t* p) { return PlotRgb{p[0], p[1], p[2]}; }

void put_rect(uint8_t* p, const PlotRect& r) {
  ml_put_f64(p + 0, r.x1);
  ml_put_f64(p + 8, r.y1);
  ml_put_f64(p + 16, r.x2);
  ml_put_f64(p + 24, r.y2);
}
PlotRect get_rect(const uint8_t* p) {
  return PlotRect{ml_get_f64(p + 0), ml_get_f64(p + 8), ml_get_f64(p + 16), ml_get_f64(p + 24)};
}

void put_hit(uint8_t* p, const PlotHitRect& r) {
  ml_put_i32(p + 0, r.left);
  ml_put_i32(p + 4, r.top);
  ml_put_i32(p + 8, r.right);
  ml_put_i32(p + 12, r.bottom);
}
PlotHitRect get_hit(const uint8_t* p) {
  return PlotHitRect{ml_get_i32(p + 0), ml_get_i32(p + 4), ml_get_i32(p + 8), ml_get_i32(p + 12)};
}

void put_stroke(uint8_t* p, const PlotStroke& s) {
  p[0] = s.style;
  p[1] = s.width;
  put_rgb(p + 2, s.color);
}
PlotStroke get_stroke(const uint8_t* p) { return PlotStroke{p[0], p[1], get_rgb(p + 2)}; }

// Offsets of the record's parts.
constexpr int kTitle = 120;
constexpr int kAxes = 776;
constexpr int kLinks = 4552;
constexpr int kCurves = 5584;
constexpr int kVref = 17624;
constexpr int kHref = 18648;
constexpr int kTexts = 19680;
constexpr int kLines = 30056;
constexpr int kRects = 31088;
constexpr int kEllipses = 31992;
constexpr int kSteps = 32896;
constexpr int kHits = 32976;
constexpr int kHitTexts = 33936;
constexpr int kBusy = 35088;
constexpr int kError = 35092;
constexpr int kMaxPoints = 35604;

}  // namespace

void pl_font_encode(const PlotFont* f, uint8_t* b) {
  std::memset(b, 0, PL_FONT_IMAGE_SIZE);
  ml_put_text(b + 0, f->face, PL_FACE_CHARS);
  put_rgb(b + 64, f->color);
  ml_put_i32(b + 68, f->size);
  ml_put_i32(b + 72, f->orientation);
  ml_put_u8(b + 76, f->style);
  // 80: the font handle, 0 in the image.
}

void pl_font_decode(PlotFont* f, const uint8_t* b) {
  ml_get_text(f->face, b + 0, PL_FACE_CHARS);
  f->color = get_rgb(b + 64);
  f->size = ml_get_i32(b + 68);
  f->orientation = ml_get_i32(b + 72);
  f->style = ml_get_u8(b + 76);
  f->handle = nullptr;
}

void pl_text_encode(const PlotText* t, uint8_t* b) {
  std::memset(b, 0, PL_TEXT_IMAGE_SIZE);
  ml_put_i32(b + 0, t->owner);
  ml_put_u8(b + 4, t->selected);
  ml_put_u8(b + 5, t->style);
  ml_put_text(b + 6, t->text, PL_TEXT_CHARS);
  ml_put_i32(b + 520, t->length);
  put_rect(b + 528, t->rect);
  pl_font_encode(&t->font, b + 560);
  ml_put_i32(b + 644, t->mark);
}

void pl_text_decode(PlotText* t, const uint8_t* b) {
  t->owner = ml_get_i32(b + 0);
  t->selected = ml_get_u8(b + 4);
  t->style = ml_get_u8(b + 5);
  ml_get_text(t->text, b + 6, PL_TEXT_CHARS);
  t->length = ml_get_i32(b + 520);
  t->rect = get_rect(b + 528);
  pl_font_decode(&t->font, b + 560);
  t->mark = ml_get_i32(b + 644);
}

void pl_axis_encode(const PlotAxis* a, uint8_t* b) {
  std::memset(b, 0, PL_AXIS_IMAGE_SIZE);
  ml_put_u8(b + 0, a->style);
  ml_put_f64(b + 8, a->minimum);
  ml_put_f64(b + 16, a->maximum);
  ml_put_u8(b + 24, a->absolute);
  pl_text_encode(&a->title, b + 32);
  ml_put_text(b + 680, a->format, PL_FORMAT_CHARS);
  ml_put_u8(b + 744, a->log);
  ml_put_u8(b + 745, a->line_width);
  put_rgb(b + 746, a->line_color);
  ml_put_f64(b + 752, a->tick_step);
  ml_put_u8(b + 761, a->major_divisions);
  put_rgb(b + 762, a->major_grid_color);
  ml_put_u8(b + 765, a->major_grid_width);
  ml_put_u8(b + 767, a->minor_divisions);
  put_rgb(b + 768, a->minor_grid_color);
  ml_put_u8(b + 771, a->minor_grid_width);
  ml_put_u8(b + 772, a->tick_side);
  ml_put_u8(b + 773, a->major_tick_width);
  ml_put_u8(b + 774, a->major_tick_length);
  put_rgb(b + 775, a->major_tick_color);
  ml_put_u8(b + 778, a->ticks_inward);
  ml_put_u8(b + 779, a->minor_tick_width);
  ml_put_u8(b + 780, a->reserved780);
  put_rgb(b + 781, a->minor_tick_color);
  pl_font_encode(&a->label_font, b + 784);
  put_rect(b + 904, a->title_rect);
  ml_put_u8(b + 936, a->major_grid_shown);
  ml_put_u8(b + 937, a->minor_grid_shown);
  ml_put_u8(b + 938, a->major_ticks_shown);
  ml_put_u8(b + 939, a->minor_ticks_shown);
  ml_put_u8(b + 940, a->title_shown);
  ml_put_u8(b + 941, a->labels_shown);
}

void pl_axis_decode(PlotAxis* a, const uint8_t* b) {
  a->style = ml_get_u8(b + 0);
  a->minimum = ml_get_f64(b + 8);
  a->maximum = ml_get_f64(b + 16);
  a->absolute = ml_get_u8(b + 24);
  pl_text_decode(&a->title, b + 32);
  ml_get_text(a->format, b + 680, PL_FORMAT_CHARS);
  a->log = ml_get_u8(b + 744);
  a->line_width = ml_get_u8(b + 745);
  a->line_color = get_rgb(b + 746);
  a->tick_step = ml_get_f64(b + 752);
  a->major_divisions = ml_get_u8(b + 761);
  a->major_grid_color = get_rgb(b + 762);
  a->major_grid_width = ml_get_u8(b + 765);
  a->minor_divisions = ml_get_u8(b + 767);
  a->minor_grid_color = get_rgb(b + 768);
  a->minor_grid_width = ml_get_u8(b + 771);
  a->tick_side = ml_get_u8(b + 772);
  a->major_tick_width = ml_get_u8(b + 773);
  a->major_tick_length = ml_get_u8(b + 774);
  a->major_tick_color = get_rgb(b + 775);
  a->ticks_inward = ml_get_u8(b + 778);
  a->minor_tick_width = ml_get_u8(b + 779);
  a->reserved780 = ml_get_u8(b + 780);
  a->minor_tick_color = get_rgb(b + 781);
  pl_font_decode(&a->label_font, b + 784);
  a->title_rect = get_rect(b + 904);
  a->major_grid_shown = ml_get_u8(b + 936);
  a->minor_grid_shown = ml_get_u8(b + 937);
  a->major_ticks_shown = ml_get_u8(b + 938);
  a->minor_ticks_shown = ml_get_u8(b + 939);
  a->title_shown = ml_get_u8(b + 940);
  a->labels_shown = ml_get_u8(b + 941);
}

void pl_curve_encode(const PlotCurve* c, uint8_t* b) {
  std::memset(b, 0, PL_CURVE_IMAGE_SIZE);
  ml_put_u8(b + 0, c->style);
  ml_put_i32(b + 4, c->points);
  // 8, 12, 16, 20: the column references, 0 in the image.
  ml_put_i32(b + 24, c->x_id);
  ml_put_i32(b + 28, c->y_id);
  ml_put_u8(b + 32, c->axes);
  pl_text_encode(&c->legend, b + 40);
  put_rect(b + 688, c->legend_rect);
  put_stroke(b + 720, c->line);
  put_stroke(b + 725, c->x_bar);
  put_stroke(b + 730, c->y_bar);
  put_stroke(b + 735, c->marker);
  put_stroke(b + 740, c->h_drop);
  put_stroke(b + 745, c->v_drop);
  ml_put_u8(b + 750, c->legend_shown);
}

void pl_curve_decode(PlotCurve* c, const uint8_t* b) {
  c->style = ml_get_u8(b + 0);
  c->points = ml_get_i32(b + 4);
  c->x = c->y = c->x_error = c->y_error = nullptr;
  c->x_id = ml_get_i32(b + 24);
  c->y_id = ml_get_i32(b + 28);
  c->axes = ml_get_u8(b + 32);
  pl_text_decode(&c->legend, b + 40);
  c->legend_rect = get_rect(b + 688);
  c->line = get_stroke(b + 720);
  c->x_bar = get_stroke(b + 725);
  c->y_bar = get_stroke(b + 730);
  c->marker = get_stroke(b + 735);
  c->h_drop = get_stroke(b + 740);
  c->v_drop = get_stroke(b + 745);
  c->legend_shown = ml_get_u8(b + 750);
}

void pl_line_encode(const PlotLineItem* l, uint8_t* b) {
  std::memset(b, 0, PL_LINE_IMAGE_SIZE);
  ml_put_i32(b + 0, l->reserved0);
  ml_put_u8(b + 4, l->style);
  put_rect(b + 8, l->pos);
  put_rgb(b + 40, l->color);
  ml_put_u8(b + 43, l->line_style);
  ml_put_i32(b + 44, l->width);
  ml_put_i32(b + 48, l->reserved48);
  ml_put_i32(b + 52, l->reserved52);
  ml_put_u8(b + 56, l->arrows);
  ml_put_u8(b + 57, l->direction);
}

void pl_line_decode(PlotLineItem* l, const uint8_t* b) {
  l->reserved0 = ml_get_i32(b + 0);
  l->style = ml_get_u8(b + 4);
  l->pos = get_rect(b + 8);
  l->color = get_rgb(b + 40);
  l->line_style = ml_get_u8(b + 43);
  l->width = ml_get_i32(b + 44);
  l->reserved48 = ml_get_i32(b + 48);
  l->reserved52 = ml_get_i32(b + 52);
  l->arrows = ml_get_u8(b + 56);
  l->direction = ml_get_u8(b + 57);
}

void pl_shape_encode(const PlotShape* s, uint8_t* b) {
  std::memset(b, 0, PL_SHAPE_IMAGE_SIZE);
  ml_put_i32(b + 0, s->reserved0);
  ml_put_u8(b + 4, s->style);
  put_rect(b + 8, s->pos);
  put_rgb(b + 40, s->line_color);
  put_rgb(b + 43, s->fill_color);
  ml_put_u8(b + 46, s->shape_style);
  ml_put_i32(b + 48, s->width);
}

void pl_shape_decode(PlotShape* s, const uint8_t* b) {
  s->reserved0 = ml_get_i32(b + 0);
  s->style = ml_get_u8(b + 4);
  s->pos = get_rect(b + 8);
  s->line_color = get_rgb(b + 40);
  s->fill_color = get_rgb(b + 43);
  s->shape_style = ml_get_u8(b + 46);
  s->width = ml_get_i32(b + 48);
}

void pl_record_encode(const PlotRecord* p, uint8_t* b) {
  std::memset(b, 0, PL_RECORD_IMAGE_SIZE);
  ml_put_u8(b + 0, p->format);
  // 4 and 8: window and device context, 0 in the image.
  put_rgb(b + 12, p->background);
  put_rgb(b + 15, p->frame_color);
  put_rect(b + 24, p->window_rect);
  put_rect(b + 56, p->frame_rect);
  put_rect(b + 88, p->title_rect);
  pl_text_encode(&p->title, b + kTitle);
  ml_put_u8(b + 768, p->title_shown);
  for (int i = 0; i < 4; ++i) pl_axis_encode(&p->axis[i], b + kAxes + i * PL_AXIS_IMAGE_SIZE);
  ml_put_text(b + kLinks, p->link[0], PL_LINK_CHARS);
  ml_put_text(b + kLinks + 2 * PL_LINK_CHARS, p->link[1], PL_LINK_CHARS);
  ml_put_i32(b + 5576, p->curve_count);
  ml_put_i32(b + 5580, p->current_curve);
  for (int i = 0; i < PL_MAX_CURVES; ++i)
    pl_curve_encode(&p->curve[i], b + kCurves + i * PL_CURVE_IMAGE_SIZE);
  ml_put_i32(b + 17616, p->vref_count);
  ml_put_i32(b + 17620, p->href_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) {
    pl_line_encode(&p->vref[i], b + kVref + i * PL_LINE_IMAGE_SIZE);
    pl_line_encode(&p->href[i], b + kHref + i * PL_LINE_IMAGE_SIZE);
  }
  ml_put_i32(b + 19672, p->text_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) pl_text_encode(&p->text[i], b + kTexts + i * PL_TEXT_IMAGE_SIZE);
  ml_put_i32(b + 30048, p->line_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) pl_line_encode(&p->line[i], b + kLines + i * PL_LINE_IMAGE_SIZE);
  ml_put_i32(b + 31080, p->rect_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) pl_shape_encode(&p->rect[i], b + kRects + i * PL_SHAPE_IMAGE_SIZE);
  ml_put_i32(b + 31984, p->ellipse_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i)
    pl_shape_encode(&p->ellipse[i], b + kEllipses + i * PL_SHAPE_IMAGE_SIZE);
  ml_put_u8(b + 32888, p->guard);
  const PlotSteps* steps[4] = {&p->steps_bottom, &p->steps_top, &p->steps_left, &p->steps_right};
  for (int i = 0; i < 4; ++i) {
    ml_put_f64(b + kSteps + 16 * i, steps[i]->major);
    ml_put_f64(b + kSteps + 16 * i + 8, steps[i]->minor);
  }
  ml_put_f64(b + 32960, p->client_width);
  ml_put_f64(b + 32968, p->client_height);
  put_hit(b + kHits + 0, p->hit_window);
  put_hit(b + kHits + 16, p->hit_frame);
  put_hit(b + kHits + 32, p->hit_title);
  for (int i = 0; i < 4; ++i) {
    put_hit(b + 33024 + 16 * i, p->hit_axis_title[i]);
    put_hit(b + 33088 + 16 * i, p->hit_axis_labels[i]);
  }
  put_hit(b + 33152, p->hit_legend_box);
  for (int i = 0; i < PL_MAX_CURVES; ++i) put_hit(b + 33168 + 16 * i, p->hit_legend[i]);
  // 33424: 512 reserved bytes.
  for (int i = 0; i < PL_MAX_ITEMS; ++i) {
    put_hit(b + kHitTexts + 16 * i, p->hit_text[i]);
    put_hit(b + 34192 + 16 * i, p->hit_line[i]);
    put_hit(b + 34448 + 16 * i, p->hit_rect[i]);
    put_hit(b + 34704 + 16 * i, p->hit_ellipse[i]);
  }
  // 34960 and 35024: the reserved per-curve handles, 0 in the image.
  ml_put_i32(b + kBusy, p->busy);
  ml_put_text(b + kError, p->error, PL_ERROR_CHARS);
  ml_put_i32(b + kMaxPoints, p->max_points);
  // 35608: 8 reserved bytes.
}

void pl_record_decode(PlotRecord* p, const uint8_t* b) {
  *p = PlotRecord{};
  p->format = ml_get_u8(b + 0);
  p->background = get_rgb(b + 12);
  p->frame_color = get_rgb(b + 15);
  p->window_rect = get_rect(b + 24);
  p->frame_rect = get_rect(b + 56);
  p->title_rect = get_rect(b + 88);
  pl_text_decode(&p->title, b + kTitle);
  p->title_shown = ml_get_u8(b + 768);
  for (int i = 0; i < 4; ++i) pl_axis_decode(&p->axis[i], b + kAxes + i * PL_AXIS_IMAGE_SIZE);
  ml_get_text(p->link[0], b + kLinks, PL_LINK_CHARS);
  ml_get_text(p->link[1], b + kLinks + 2 * PL_LINK_CHARS, PL_LINK_CHARS);
  p->curve_count = ml_get_i32(b + 5576);
  p->current_curve = ml_get_i32(b + 5580);
  for (int i = 0; i < PL_MAX_CURVES; ++i)
    pl_curve_decode(&p->curve[i], b + kCurves + i * PL_CURVE_IMAGE_SIZE);
  p->vref_count = ml_get_i32(b + 17616);
  p->href_count = ml_get_i32(b + 17620);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) {
    pl_line_decode(&p->vref[i], b + kVref + i * PL_LINE_IMAGE_SIZE);
    pl_line_decode(&p->href[i], b + kHref + i * PL_LINE_IMAGE_SIZE);
  }
  p->text_count = ml_get_i32(b + 19672);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) pl_text_decode(&p->text[i], b + kTexts + i * PL_TEXT_IMAGE_SIZE);
  p->line_count = ml_get_i32(b + 30048);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) pl_line_decode(&p->line[i], b + kLines + i * PL_LINE_IMAGE_SIZE);
  p->rect_count = ml_get_i32(b + 31080);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) pl_shape_decode(&p->rect[i], b + kRects + i * PL_SHAPE_IMAGE_SIZE);
  p->ellipse_count = ml_get_i32(b + 31984);
  for (int i = 0; i < PL_MAX_ITEMS; ++i)
    pl_shape_decode(&p->ellipse[i], b + kEllipses + i * PL_SHAPE_IMAGE_SIZE);
  p->guard = ml_get_u8(b + 32888);
  PlotSteps* steps[4] = {&p->steps_bottom, &p->steps_top, &p->steps_left, &p->steps_right};
  for (int i = 0; i < 4; ++i) {
    steps[i]->major = ml_get_f64(b + kSteps + 16 * i);
    steps[i]->minor = ml_get_f64(b + kSteps + 16 * i + 8);
  }
  p->client_width = ml_get_f64(b + 32960);
  p->client_height = ml_get_f64(b + 32968);
  p->hit_window = get_hit(b + kHits + 0);
  p->hit_frame = get_hit(b + kHits + 16);
  p->hit_title = get_hit(b + kHits + 32);
  for (int i = 0; i < 4; ++i) {
    p->hit_axis_title[i] = get_hit(b + 33024 + 16 * i);
    p->hit_axis_labels[i] = get_hit(b + 33088 + 16 * i);
  }
  p->hit_legend_box = get_hit(b + 33152);
  for (int i = 0; i < PL_MAX_CURVES; ++i) p->hit_legend[i] = get_hit(b + 33168 + 16 * i);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) {
    p->hit_text[i] = get_hit(b + kHitTexts + 16 * i);
    p->hit_line[i] = get_hit(b + 34192 + 16 * i);
    p->hit_rect[i] = get_hit(b + 34448 + 16 * i);
    p->hit_ellipse[i] = get_hit(b + 34704 + 16 * i);
  }
  p->busy = ml_get_i32(b + kBusy);
  ml_get_text(p->error, b + kError, PL_ERROR_CHARS);
  p->max_points = ml_get_i32(b + kMaxPoints);
}
