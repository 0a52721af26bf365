// The plot record: the library-wide error state, the call protocol, the one
// font rule and the codec of the stored image.
#include <algorithm>
#include <cstring>

#include "plotlib/plotlib.h"

// Shared by every record: raised only by pl_invalid_plot, and cleared at the start of each
// pl_present, so it reflects just the latest call made through pl_present.
int32_t PlotErrorFlag = 0;
wchar_t PlotErrorText[PL_ERROR_CHARS] = L"";

void pl_invalid_plot() {
  ml_copy_text(PlotErrorText, L"Invalid plot.", PL_ERROR_CHARS);
  PlotErrorFlag = 1;
}

// The flag is cleared before the null test, so a call with a record leaves PlotErrorFlag 0 even
// after an earlier call failed without one.
bool pl_present(const PlotRecord* plot) {
  PlotErrorFlag = 0;
  if (plot == nullptr) {
    pl_invalid_plot();
    return false;
  }
  return true;
}

bool pl_enter(PlotRecord* plot) {
  if (!pl_present(plot)) return false;
  // A busy record is refused without touching its error text, so the text of the failure that left
  // it busy stays readable.
  if (plot->busy != 0) return false;
  plot->busy = 1;
  return true;
}

// Without a record nothing is written, not even the global error; with one, busy is set whatever
// it was, so later pl_enter calls on this record return false until busy is cleared again.
void pl_fail(PlotRecord* plot, const wchar_t* text) {
  if (plot == nullptr) return;
  ml_copy_text(plot->error, text, PL_ERROR_CHARS);
  plot->busy = 1;
}

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

int32_t pl_font_points(const PlotFont* font) {
  // Null or below-range sizes give the minimum and larger ones the maximum: size 0 gives 1, 800
  // gives 500, 12 stays 12.
  if (font == nullptr || font->size < PL_FONT_MIN_POINTS) return PL_FONT_MIN_POINTS;
  return font->size > PL_FONT_MAX_POINTS ? PL_FONT_MAX_POINTS : font->size;
}

DcFontSpec pl_font_spec(const PlotFont* font, int32_t escapement) {
  DcFontSpec desc;
  // A null description gives a default-constructed spec with no face copied.
  if (font == nullptr) return desc;
  ml_copy_text(desc.face, font->face, PL_FACE_CHARS);
  // Points are scaled by the screen's vertical dpi over 72: 12 points at 96 dpi gives 16 pixels.
  desc.pixel_height = dc_muldiv(pl_font_points(font), dc_screen_dpi_y(), 72);
  // The whole high nibble must equal 0x10: style 0x11 (bold, italic) gives 700, but 0x20 gives
  // 400; italic and underline come from the low bits independently.
  desc.weight = (font->style & 0xF0) == PL_FONT_BOLD ? 700 : 400;
  desc.italic = (font->style & PL_FONT_ITALIC) != 0;
  desc.underline = (font->style & PL_FONT_UNDERLINE) != 0;
  // Only the argument sets the escapement; the description's orientation field is not read here.
  desc.escapement = escapement;
  return desc;
}

DcFont* pl_font_create(const PlotFont* font, int32_t escapement) {
  if (font == nullptr) return nullptr;
  return dc_create_font(pl_font_spec(font, escapement));
}

void pl_font_release(PlotFont* font) {
  if (font == nullptr || font->handle == nullptr) return;
  // Clearing after the release keeps each handle one reference and makes a second call a no-op.
  font->handle->release();
  font->handle = nullptr;
}

void pl_font_renew(PlotFont* font) {
  if (font == nullptr) return;
  pl_font_release(font);
  // The old font is released even if the new one cannot be made, leaving the handle null.
  font->handle = pl_font_create(font, 0);
}

void pl_text_remove(PlotRecord* plot, int index) {
  if (plot == nullptr) return;
  // The count is held to 0..16 so a damaged count cannot index past the array; an index outside
  // 0..n-1 removes nothing.
  const int n = std::clamp(plot->text_count, 0, PL_MAX_ITEMS);
  if (index < 0 || index >= n) return;
  // The removed text's font is released before the shift overwrites its handle.
  pl_font_release(&plot->text[index].font);
  // Whole structs are copied, so each handle moves down with its text. With n = 3 and index 0,
  // text[1] goes to 0 and text[2] to 1, and slot 2 still holds a copy of the handle now owned by
  // slot 1.
  for (int k = index; k + 1 < n; ++k) plot->text[k] = plot->text[k + 1];
  PlotText& last = plot->text[n - 1];
  // When n is 1 the loop does not run and this handle was already released and cleared above.
  last.font.handle = nullptr;  // moved to the text before it, not released
  last.text[0] = L'\0';
  last.length = 0;
  last.owner = 0;
  last.mark = 0;
  last.selected = 0;
  plot->text_count = n - 1;
}

namespace {

// A count outside 0..most yields 0 rather than being clamped, so a damaged count renews no fonts
// of that list: 17 gives 0, 5 gives 5.
int slots(int32_t count, int most) { return count < 0 || count > most ? 0 : count; }

// Renews one font; 1 when it could not be made.
int renewed(PlotFont* font) {
  pl_font_renew(font);
  return font->handle == nullptr ? 1 : 0;
}

}  // namespace

int pl_fonts_create(PlotRecord* plot) {
  if (plot == nullptr) return 0;
  // All four axes are always renewed; curve legends and texts only for the slots in use.
  int failed = renewed(&plot->title.font);
  for (PlotAxis& a : plot->axis) {
    failed += renewed(&a.title.font);
    failed += renewed(&a.label_font);
  }
  for (int i = 0; i < slots(plot->curve_count, PL_MAX_CURVES); ++i) failed += renewed(&plot->curve[i].legend.font);
  for (int i = 0; i < slots(plot->text_count, PL_MAX_ITEMS); ++i) failed += renewed(&plot->text[i].font);
  return failed;
}

void pl_fonts_release(PlotRecord* plot) {
  if (plot == nullptr) return;
  pl_font_release(&plot->title.font);
  for (PlotAxis& a : plot->axis) {
    pl_font_release(&a.title.font);
    pl_font_release(&a.label_font);
  }
  // Every slot is released regardless of the counts, so handles left beyond a lowered count are
  // released too.
  for (PlotCurve& c : plot->curve) pl_font_release(&c.legend.font);
  for (PlotText& t : plot->text) pl_font_release(&t.font);
}

void pl_font_describe(PlotFont* font, const wchar_t* face, int32_t size, int32_t orientation,
                      uint8_t style, PlotRgb color) {
  // The handle is left as it was, so an existing font no longer matches the new description until
  // pl_font_renew is called.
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

// Field lists of the stored image: each part's fields once, with their
// offsets, run by both the encoder and the decoder.

template <class Codec, class Rgb>
void rgb_fields(const Codec& c, Rgb& v) {
  // Each field call names its byte offset within the part; the same list runs for writing, with
  // const fields, and for reading, with mutable ones, so both directions share one layout.
  c.u8(0, v.r);
  c.u8(1, v.g);
  c.u8(2, v.b);
}

template <class Codec, class Rect>
void rect_fields(const Codec& c, Rect& r) {
  // Four doubles, 32 bytes.
  c.f64(0, r.x1);
  c.f64(8, r.y1);
  c.f64(16, r.x2);
  c.f64(24, r.y2);
}

template <class Codec, class Hit>
void hit_fields(const Codec& c, Hit& r) {
  // Four 32-bit values, 16 bytes, which is the 16 * i stride of the hit arrays below.
  c.i32(0, r.left);
  c.i32(4, r.top);
  c.i32(8, r.right);
  c.i32(12, r.bottom);
}

template <class Codec, class Stroke>
void stroke_fields(const Codec& c, Stroke& s) {
  // Five bytes, so a curve's six strokes sit at 720, 725, … 745.
  c.u8(0, s.style);
  c.u8(1, s.width);
  rgb_fields(c.at(2), s.color);
}

template <class Codec, class Font>
void font_fields(const Codec& c, Font& f) {
  // 32 UTF-16 characters take bytes 0..63; byte 67 is padding before the size, and bytes 77..79
  // before the handle slot, which per the header is stored as 0.
  c.text(0, f.face, PL_FACE_CHARS);
  rgb_fields(c.at(64), f.color);
  c.i32(68, f.size);
  c.i32(72, f.orientation);
  c.u8(76, f.style);
  c.pointer(80, f.handle);
}

template <class Codec, class Text>
void text_fields(const Codec& c, Text& t) {
  c.i32(0, t.owner);
  c.u8(4, t.selected);
  c.u8(5, t.style);
  // 257 UTF-16 characters from byte 6 end at 520, where the length starts.
  c.text(6, t.text, PL_TEXT_CHARS);
  c.i32(520, t.length);
  rect_fields(c.at(528), t.rect);
  // The font takes 84 bytes from 560 to 644; the mark ends the part at 648.
  font_fields(c.at(560), t.font);
  c.i32(644, t.mark);
}

template <class Codec, class Axis>
void axis_fields(const Codec& c, Axis& a) {
  c.u8(0, a.style);
  c.f64(8, a.minimum);
  c.f64(16, a.maximum);
  c.u8(24, a.absolute);
  text_fields(c.at(32), a.title);
  // The title text fills 32..679, and the 32-character format ends at 744; bytes 760, 766 and
  // 868..903 are skipped and stay 0.
  c.text(680, a.format, PL_FORMAT_CHARS);
  c.u8(744, a.log);
  c.u8(745, a.line_width);
  rgb_fields(c.at(746), a.line_color);
  c.f64(752, a.tick_step);
  c.u8(761, a.major_divisions);
  rgb_fields(c.at(762), a.major_grid_color);
  c.u8(765, a.major_grid_width);
  c.u8(767, a.minor_divisions);
  rgb_fields(c.at(768), a.minor_grid_color);
  c.u8(771, a.minor_grid_width);
  c.u8(772, a.tick_side);
  c.u8(773, a.major_tick_width);
  c.u8(774, a.major_tick_length);
  rgb_fields(c.at(775), a.major_tick_color);
  c.u8(778, a.ticks_inward);
  c.u8(779, a.minor_tick_width);
  c.u8(780, a.reserved780);
  rgb_fields(c.at(781), a.minor_tick_color);
  font_fields(c.at(784), a.label_font);
  rect_fields(c.at(904), a.title_rect);
  c.u8(936, a.major_grid_shown);
  c.u8(937, a.minor_grid_shown);
  c.u8(938, a.major_ticks_shown);
  c.u8(939, a.minor_ticks_shown);
  c.u8(940, a.title_shown);
  c.u8(941, a.labels_shown);
}

template <class Codec, class Curve>
void curve_fields(const Codec& c, Curve& v) {
  c.u8(0, v.style);
  c.i32(4, v.points);
  // Column references take 4-byte slots in the image, whatever the pointer size in memory.
  c.pointer(8, v.x);
  c.pointer(12, v.y);
  c.pointer(16, v.x_error);
  c.pointer(20, v.y_error);
  c.i32(24, v.x_id);
  c.i32(28, v.y_id);
  c.u8(32, v.axes);
  text_fields(c.at(40), v.legend);
  rect_fields(c.at(688), v.legend_rect);
  stroke_fields(c.at(720), v.line);
  stroke_fields(c.at(725), v.x_bar);
  stroke_fields(c.at(730), v.y_bar);
  stroke_fields(c.at(735), v.marker);
  stroke_fields(c.at(740), v.h_drop);
  stroke_fields(c.at(745), v.v_drop);
  c.u8(750, v.legend_shown);
}

template <class Codec, class Line>
void line_fields(const Codec& c, Line& l) {
  c.i32(0, l.reserved0);
  c.u8(4, l.style);
  rect_fields(c.at(8), l.pos);
  rgb_fields(c.at(40), l.color);
  c.u8(43, l.line_style);
  c.i32(44, l.width);
  c.i32(48, l.reserved48);
  c.i32(52, l.reserved52);
  c.u8(56, l.arrows);
  c.u8(57, l.direction);
}

template <class Codec, class Shape>
void shape_fields(const Codec& c, Shape& s) {
  c.i32(0, s.reserved0);
  c.u8(4, s.style);
  rect_fields(c.at(8), s.pos);
  rgb_fields(c.at(40), s.line_color);
  rgb_fields(c.at(43), s.fill_color);
  c.u8(46, s.shape_style);
  c.i32(48, s.width);
}

// Offsets of the record's parts.
constexpr int kTitle = 120;
// Each offset is the previous part's end plus its count field: 776 + 4 × 944 = 4552, and the two
// links of 256 UTF-16 characters end at 5576, where curve_count sits before the curves at 5584.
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
// The hit rectangles end at 34960, followed by two runs of 16 four-byte slots, 128 bytes, ending
// at kBusy.
constexpr int kCurveSlots = 34960;
constexpr int kBusy = 35088;
constexpr int kError = 35092;
// The 256-character error text at 35092 ends at 35604; max_points then ends at 35608 and 8
// reserved bytes complete the 35616-byte image.
constexpr int kMaxPoints = 35604;

// The frame, title, axes and links.
template <class Codec, class Record>
void record_head_fields(const Codec& c, Record& p) {
  c.u8(0, p.format);
  c.pointer(4, p.window);
  c.pointer(8, p.dc);
  rgb_fields(c.at(12), p.background);
  rgb_fields(c.at(15), p.frame_color);
  rect_fields(c.at(24), p.window_rect);
  rect_fields(c.at(56), p.frame_rect);
  rect_fields(c.at(88), p.title_rect);
  text_fields(c.at(kTitle), p.title);
  c.u8(768, p.title_shown);
  for (int i = 0; i < 4; ++i) axis_fields(c.at(kAxes + i * PL_AXIS_IMAGE_SIZE), p.axis[i]);
  c.text(kLinks, p.link[0], PL_LINK_CHARS);
  // The second link starts 2 × 256 bytes on, as each character takes two bytes.
  c.text(kLinks + 2 * PL_LINK_CHARS, p.link[1], PL_LINK_CHARS);
}

// The curves and the items.
template <class Codec, class Record>
void record_item_fields(const Codec& c, Record& p) {
  c.i32(5576, p.curve_count);
  c.i32(5580, p.current_curve);
  for (int i = 0; i < PL_MAX_CURVES; ++i) curve_fields(c.at(kCurves + i * PL_CURVE_IMAGE_SIZE), p.curve[i]);
  c.i32(17616, p.vref_count);
  c.i32(17620, p.href_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) {
    line_fields(c.at(kVref + i * PL_LINE_IMAGE_SIZE), p.vref[i]);
    line_fields(c.at(kHref + i * PL_LINE_IMAGE_SIZE), p.href[i]);
  }
  c.i32(19672, p.text_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) text_fields(c.at(kTexts + i * PL_TEXT_IMAGE_SIZE), p.text[i]);
  c.i32(30048, p.line_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) line_fields(c.at(kLines + i * PL_LINE_IMAGE_SIZE), p.line[i]);
  c.i32(31080, p.rect_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) shape_fields(c.at(kRects + i * PL_SHAPE_IMAGE_SIZE), p.rect[i]);
  c.i32(31984, p.ellipse_count);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) shape_fields(c.at(kEllipses + i * PL_SHAPE_IMAGE_SIZE), p.ellipse[i]);
}

// The drawing's results: steps, client size, hit rectangles, state.
template <class Codec, class Record>
void record_drawing_fields(const Codec& c, Record& p) {
  // Lies at the end of the ellipses, 31992 + 16 × 56; bytes 32889..32895 are padding before the
  // steps.
  c.u8(32888, p.guard);
  c.f64(kSteps + 0, p.steps_bottom.major);
  c.f64(kSteps + 8, p.steps_bottom.minor);
  c.f64(kSteps + 16, p.steps_top.major);
  c.f64(kSteps + 24, p.steps_top.minor);
  c.f64(kSteps + 32, p.steps_left.major);
  c.f64(kSteps + 40, p.steps_left.minor);
  c.f64(kSteps + 48, p.steps_right.major);
  c.f64(kSteps + 56, p.steps_right.minor);
  c.f64(32960, p.client_width);
  c.f64(32968, p.client_height);
  hit_fields(c.at(kHits + 0), p.hit_window);
  hit_fields(c.at(kHits + 16), p.hit_frame);
  hit_fields(c.at(kHits + 32), p.hit_title);
  for (int i = 0; i < 4; ++i) {
    hit_fields(c.at(33024 + 16 * i), p.hit_axis_title[i]);
    hit_fields(c.at(33088 + 16 * i), p.hit_axis_labels[i]);
  }
  hit_fields(c.at(33152), p.hit_legend_box);
  for (int i = 0; i < PL_MAX_CURVES; ++i) hit_fields(c.at(33168 + 16 * i), p.hit_legend[i]);
  // 33424: 512 reserved bytes.
  for (int i = 0; i < PL_MAX_ITEMS; ++i) {
    hit_fields(c.at(kHitTexts + 16 * i), p.hit_text[i]);
    hit_fields(c.at(34192 + 16 * i), p.hit_line[i]);
    hit_fields(c.at(34448 + 16 * i), p.hit_rect[i]);
    hit_fields(c.at(34704 + 16 * i), p.hit_ellipse[i]);
  }
  for (int i = 0; i < PL_MAX_CURVES; ++i) {
    c.pointer(kCurveSlots + 4 * i, p.curve_slot_a[i]);
    c.pointer(kCurveSlots + 64 + 4 * i, p.curve_slot_b[i]);
  }
  c.i32(kBusy, p.busy);
  c.text(kError, p.error, PL_ERROR_CHARS);
  c.i32(kMaxPoints, p.max_points);
  // 35608: 8 reserved bytes.
}

}  // namespace

void pl_font_encode(const PlotFont* f, uint8_t* b) {
  // Zeroing first leaves every gap and reserved byte that the field list skips at 0; the other
  // encoders do the same with their sizes.
  std::memset(b, 0, PL_FONT_IMAGE_SIZE);
  font_fields(ImageWriter{b}, *f);
}
// The part decoders write only the listed fields into the struct as it stands, without resetting
// it first.
void pl_font_decode(PlotFont* f, const uint8_t* b) { font_fields(ImageReader{b}, *f); }

void pl_text_encode(const PlotText* t, uint8_t* b) {
  std::memset(b, 0, PL_TEXT_IMAGE_SIZE);
  text_fields(ImageWriter{b}, *t);
}
void pl_text_decode(PlotText* t, const uint8_t* b) { text_fields(ImageReader{b}, *t); }

void pl_axis_encode(const PlotAxis* a, uint8_t* b) {
  std::memset(b, 0, PL_AXIS_IMAGE_SIZE);
  axis_fields(ImageWriter{b}, *a);
}
void pl_axis_decode(PlotAxis* a, const uint8_t* b) { axis_fields(ImageReader{b}, *a); }

void pl_curve_encode(const PlotCurve* c, uint8_t* b) {
  std::memset(b, 0, PL_CURVE_IMAGE_SIZE);
  curve_fields(ImageWriter{b}, *c);
}
void pl_curve_decode(PlotCurve* c, const uint8_t* b) { curve_fields(ImageReader{b}, *c); }

void pl_line_encode(const PlotLineItem* l, uint8_t* b) {
  std::memset(b, 0, PL_LINE_IMAGE_SIZE);
  line_fields(ImageWriter{b}, *l);
}
void pl_line_decode(PlotLineItem* l, const uint8_t* b) { line_fields(ImageReader{b}, *l); }

void pl_shape_encode(const PlotShape* s, uint8_t* b) {
  std::memset(b, 0, PL_SHAPE_IMAGE_SIZE);
  shape_fields(ImageWriter{b}, *s);
}
void pl_shape_decode(PlotShape* s, const uint8_t* b) { shape_fields(ImageReader{b}, *s); }

// The three lists together cover the whole image and run in the same order as in decoding.
void pl_record_encode(const PlotRecord* p, uint8_t* b) {
  std::memset(b, 0, PL_RECORD_IMAGE_SIZE);
  const ImageWriter c{b};
  record_head_fields(c, *p);
  record_item_fields(c, *p);
  record_drawing_fields(c, *p);
}

// The record is reset before reading, so any font handles it held are overwritten without release;
// release them with pl_fonts_release before decoding into a live record.
void pl_record_decode(PlotRecord* p, const uint8_t* b) {
  *p = PlotRecord{};
  const ImageReader c{b};
  record_head_fields(c, *p);
  record_item_fields(c, *p);
  record_drawing_fields(c, *p);
}
