// The plot record: its stored image, the one font rule and the protocol of a
// call made without a record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "test_record_util.h"

namespace {

// Reads one byte of the image; the index goes through size_t so the int offsets used by the tests
// index the vector directly.
uint8_t u8(const std::vector<uint8_t>& b, int at) { return b[static_cast<size_t>(at)]; }
int32_t i32(const std::vector<uint8_t>& b, int at) { return ml_get_i32(b.data() + at); }
double f64(const std::vector<uint8_t>& b, int at) { return ml_get_f64(b.data() + at); }
// The vector holds one more unit than is read and starts zeroed, so the returned string has a
// terminator after `units` UTF-16 units.
std::wstring text_at(const std::vector<uint8_t>& b, int at, int units) {
  std::vector<wchar_t> t(static_cast<size_t>(units) + 1);
  ml_get_text(t.data(), b.data() + at, units);
  return t.data();
}
// True only when the three bytes at `at` are the red, green and blue values in that order.
bool rgb_at(const std::vector<uint8_t>& b, int at, int r, int g, int bl) {
  return u8(b, at) == r && u8(b, at + 1) == g && u8(b, at + 2) == bl;
}

// Checks that a record fresh from pl_init encodes its defaults at fixed byte offsets.
TEST(PlotRecordImage, DefaultsSitAtTheirOffsets) {
  auto p = make_plot();
  const auto b = encode(p.get());
  // The whole image is 35616 bytes, the size of the buffer that encode allocates.
  ASSERT_EQ(b.size(), 35616u);

  EXPECT_EQ(u8(b, 0), 0x10);
  EXPECT_TRUE(rgb_at(b, 12, 255, 255, 255));
  EXPECT_TRUE(rgb_at(b, 15, 255, 255, 255));
  const struct {
    int at;
    double v;
  } reals[] = {
      {24, 0},     {32, 0},     {40, 1},     {48, 1},     // window rectangle
      {56, 0.14},  {64, 0.14},  {72, 0.86},  {80, 0.86},  // frame
      {88, 0.14},  {96, 0.01},  {104, 0.86}, {112, 0.04}, // title band
  };
  // Exact equality: each default must be stored as the very double shown, not as a value computed
  // near it.
  for (const auto& r : reals) EXPECT_EQ(f64(b, r.at), r.v) << "offset " << r.at;

  // Title: Tahoma 8 pt black, empty, not shown.
  EXPECT_EQ(text_at(b, 120 + 6, 257), L"");
  // Within a text block the font starts 560 bytes in; its face is 32 units, its colour sits at +64
  // and its size at +68.
  EXPECT_EQ(text_at(b, 120 + 560, 32), L"Tahoma");
  EXPECT_EQ(i32(b, 120 + 560 + 68), 8);
  // The title text block runs from 120, and the byte at 768 follows it; the title is not shown by
  // default.
  EXPECT_EQ(u8(b, 768), 0);

  // The four axes, each at its offset, with the side's colours and title rectangle.
  const struct {
    int at;
    int r, g, bl;
    double tx1, ty1, tx2, ty2;
  } axes[] = {
      {776, 0, 0, 0, 0.49, 0.94, 0.51, 0.98},
      {1720, 0, 0, 0, 0.01, 0.49, 0.05, 0.51},
      {2664, 80, 140, 200, 0.49, 0.02, 0.51, 0.06},
      {3608, 80, 140, 200, 0.95, 0.49, 0.99, 0.51},
  };
  // The axis blocks are 944 bytes apart (776, 1720, 2664, 3608); the bottom two and the top two
  // differ only in colour and title rectangle.
  for (const auto& a : axes) {
    SCOPED_TRACE(a.at);
    EXPECT_EQ(u8(b, a.at + 0), 0);
    EXPECT_EQ(f64(b, a.at + 8), 0.0);
    EXPECT_EQ(f64(b, a.at + 16), 1.0);
    EXPECT_EQ(text_at(b, a.at + 32 + 560, 32), L"Tahoma");
    EXPECT_EQ(i32(b, a.at + 32 + 560 + 68), 10);
    EXPECT_TRUE(rgb_at(b, a.at + 32 + 560 + 64, a.r, a.g, a.bl));
    EXPECT_EQ(text_at(b, a.at + 680, 32), L"%.3f");
    EXPECT_EQ(u8(b, a.at + 744), 0);
    EXPECT_EQ(u8(b, a.at + 745), 1);
    EXPECT_TRUE(rgb_at(b, a.at + 746, 203, 203, 190));
    EXPECT_EQ(u8(b, a.at + 761), 5);
    EXPECT_TRUE(rgb_at(b, a.at + 762, 203, 203, 190));
    EXPECT_EQ(u8(b, a.at + 767), 5);
    EXPECT_EQ(u8(b, a.at + 772), 1);
    EXPECT_EQ(u8(b, a.at + 774), 8);
    EXPECT_TRUE(rgb_at(b, a.at + 775, 203, 203, 203));
    EXPECT_EQ(u8(b, a.at + 778), 1);
    EXPECT_EQ(u8(b, a.at + 780), 4);
    EXPECT_TRUE(rgb_at(b, a.at + 781, 203, 203, 203));
    EXPECT_EQ(text_at(b, a.at + 784, 32), L"Tahoma");
    EXPECT_EQ(i32(b, a.at + 784 + 68), 8);
    EXPECT_TRUE(rgb_at(b, a.at + 784 + 64, a.r, a.g, a.bl));
    EXPECT_EQ(f64(b, a.at + 904), a.tx1);
    EXPECT_EQ(f64(b, a.at + 912), a.ty1);
    EXPECT_EQ(f64(b, a.at + 920), a.tx2);
    EXPECT_EQ(f64(b, a.at + 928), a.ty2);
    // Six one-byte flags close each axis block, at +936 to +941; reserved bytes follow at +942.
    const uint8_t shown[6] = {1, 0, 1, 0, 1, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(u8(b, a.at + 936 + k), shown[k]) << k;
  }

  EXPECT_EQ(i32(b, 5576), 0);
  EXPECT_EQ(i32(b, 5580), 0);
  // Curve slot 5: default attributes and the stacked legend rectangle.
  const int c5 = 5584 + 5 * 752;
  EXPECT_EQ(u8(b, c5 + 720), 0x11);
  EXPECT_EQ(u8(b, c5 + 721), 1);
  EXPECT_EQ(u8(b, c5 + 735), 0);
  EXPECT_EQ(u8(b, c5 + 736), 3);
  EXPECT_EQ(u8(b, c5 + 750), 1);
  EXPECT_EQ(text_at(b, c5 + 40 + 560, 32), L"Tahoma");
  EXPECT_EQ(i32(b, c5 + 40 + 560 + 68), 8);
  // The legend sits 0.16..0.26 across; slots stack down the frame height 0.86 - 0.14 = 0.72 in
  // sixteenths. Slot 5 runs from 0.14 + 5 * 0.045 = 0.365 to 0.14 + 6 * 0.045 = 0.41; EXPECT_NEAR
  // allows the rounding of that arithmetic.
  EXPECT_NEAR(f64(b, c5 + 688), 0.16, 1e-12);
  EXPECT_NEAR(f64(b, c5 + 704), 0.26, 1e-12);
  EXPECT_NEAR(f64(b, c5 + 696), 0.14 + 5 * 0.72 / 16, 1e-12);
  EXPECT_NEAR(f64(b, c5 + 712), 0.14 + 6 * 0.72 / 16, 1e-12);

  // Reference lines: colour 0, 64, 64, line style 0x02, width 1.
  for (int at : {17624, 17624 + 15 * 64, 18648, 18648 + 15 * 64}) {
    EXPECT_TRUE(rgb_at(b, at + 40, 0, 64, 64)) << at;
    EXPECT_EQ(u8(b, at + 43), 0x02) << at;
    EXPECT_EQ(i32(b, at + 44), 1) << at;
  }
  // Free text 3: Tahoma 10 pt; line item 2, rectangle 7 and ellipse 15.
  EXPECT_EQ(i32(b, 19680 + 3 * 648 + 560 + 68), 10);
  EXPECT_EQ(i32(b, 30056 + 2 * 64 + 44), 1);
  EXPECT_TRUE(rgb_at(b, 31088 + 7 * 56 + 40, 0, 0, 0));
  EXPECT_TRUE(rgb_at(b, 31088 + 7 * 56 + 43, 255, 255, 255));
  EXPECT_TRUE(rgb_at(b, 31992 + 15 * 56 + 43, 255, 255, 255));
  EXPECT_EQ(i32(b, 31992 + 15 * 56 + 48), 1);
  EXPECT_EQ(u8(b, 32888), 0);
  EXPECT_EQ(i32(b, 35088), 0);
  EXPECT_EQ(i32(b, 35604), 128);
}

// Fills every field with a value of its own so that a misplaced or missing
// field shows in the round trip.
void fill_distinct(PlotRecord* p) {
  uint8_t k = 1;
  // The counter is a uint8_t, so after 255 it wraps to 0 and the sequence repeats.
  auto next = [&k]() { return k++; };
  auto font = [&](PlotFont* f, const wchar_t* face) {
    ml_copy_text(f->face, face, PL_FACE_CHARS);
    // The three next() calls in a function argument list may run in any order; this is harmless
    // because the test compares images, not fixed values.
    f->color = pl_rgb(next(), next(), next());
    f->size = next();
    f->orientation = next();
    f->style = next();
  };
  auto text = [&](PlotText* t, const wchar_t* s) {
    t->owner = 1000 + next();
    t->selected = next();
    t->style = next();
    ml_copy_text(t->text, s, PL_TEXT_CHARS);
    t->length = static_cast<int32_t>(std::wcslen(s));
    // Braced initialisers evaluate left to right, so the four corners take consecutive counter
    // values.
    t->rect = PlotRect{next() / 256.0, next() / 256.0, next() / 256.0, next() / 256.0};
    font(&t->font, L"Arial");
    t->mark = next();
  };
  // The factors give fractional and negative doubles, so a field read as the wrong width or sign
  // does not survive the round trip.
  auto rect = [&](PlotRect* r) { *r = PlotRect{next() * 0.5, next() * 0.25, next() * 0.125, -1.0 * next()}; };
  // The unary minus promotes the uint8_t to int, giving a negative coordinate.
  auto hit = [&](PlotHitRect* h) { *h = PlotHitRect{next(), -next(), next() * 1000, next()}; };
  auto stroke = [&](PlotStroke* s) { *s = PlotStroke{next(), next(), pl_rgb(next(), next(), next())}; };
  auto line = [&](PlotLineItem* l) {
    l->reserved0 = next();
    l->style = next();
    rect(&l->pos);
    l->color = pl_rgb(next(), next(), next());
    l->line_style = next();
    l->width = next();
    l->reserved48 = next();
    l->reserved52 = next();
    l->arrows = next();
    l->direction = next();
  };
  auto shape = [&](PlotShape* s) {
    s->reserved0 = next();
    s->style = next();
    rect(&s->pos);
    s->line_color = pl_rgb(next(), next(), next());
    s->fill_color = pl_rgb(next(), next(), next());
    s->shape_style = next();
    s->width = next();
  };

  p->format = next();
  p->background = pl_rgb(next(), next(), next());
  p->frame_color = pl_rgb(next(), next(), next());
  rect(&p->window_rect);
  rect(&p->frame_rect);
  rect(&p->title_rect);
  // The double-struck letter lies outside the Basic Multilingual Plane, so the title exercises
  // surrogate pairs in the stored text.
  text(&p->title, L"Title \U0001D53C with a non-BMP letter");
  p->title_shown = next();
  for (PlotAxis& a : p->axis) {
    a.style = next();
    a.minimum = -next() * 1.5;
    a.maximum = next() * 1e7;
    a.absolute = next();
    text(&a.title, L"C^2 (F)");
    ml_copy_text(a.format, L"%.4e", PL_FORMAT_CHARS);
    a.log = next();
    a.line_width = next();
    a.line_color = pl_rgb(next(), next(), next());
    a.tick_step = next() * 0.01;
    a.major_divisions = next();
    a.major_grid_color = pl_rgb(next(), next(), next());
    a.major_grid_width = next();
    a.minor_divisions = next();
    a.minor_grid_color = pl_rgb(next(), next(), next());
    a.minor_grid_width = next();
    a.tick_side = next();
    a.major_tick_width = next();
    a.major_tick_length = next();
    a.major_tick_color = pl_rgb(next(), next(), next());
    a.ticks_inward = next();
    a.minor_tick_width = next();
    a.reserved780 = next();
    a.minor_tick_color = pl_rgb(next(), next(), next());
    font(&a.label_font, L"Courier");
    rect(&a.title_rect);
    a.major_grid_shown = next();
    a.minor_grid_shown = next();
    a.major_ticks_shown = next();
    a.minor_ticks_shown = next();
    a.title_shown = next();
    a.labels_shown = next();
  }
  ml_copy_text(p->link[0], L"x*2", PL_LINK_CHARS);
  ml_copy_text(p->link[1], L"1/y", PL_LINK_CHARS);
  // Counts are set to small fixed values rather than from the counter, so the raw-byte checks
  // below know what to expect.
  p->curve_count = 3;
  p->current_curve = 2;
  for (PlotCurve& c : p->curve) {
    c.style = next();
    c.points = next();
    c.x_id = next();
    c.y_id = next();
    c.axes = next();
    text(&c.legend, L"CP ");
    rect(&c.legend_rect);
    stroke(&c.line);
    stroke(&c.x_bar);
    stroke(&c.y_bar);
    stroke(&c.marker);
    stroke(&c.h_drop);
    stroke(&c.v_drop);
    c.legend_shown = next();
  }
  p->vref_count = 4;
  p->href_count = 5;
  for (PlotLineItem& l : p->vref) line(&l);
  for (PlotLineItem& l : p->href) line(&l);
  p->text_count = 6;
  for (PlotText& t : p->text) text(&t, L"line one\nline two");
  p->line_count = 7;
  for (PlotLineItem& l : p->line) line(&l);
  p->rect_count = 8;
  for (PlotShape& s : p->rect) shape(&s);
  p->ellipse_count = 9;
  for (PlotShape& s : p->ellipse) shape(&s);
  p->guard = next();
  for (PlotSteps* s : {&p->steps_bottom, &p->steps_top, &p->steps_left, &p->steps_right})
    *s = PlotSteps{next() / 7.0, next() / 9.0};
  p->client_width = 640;
  p->client_height = 480;
  hit(&p->hit_window);
  hit(&p->hit_frame);
  hit(&p->hit_title);
  for (int i = 0; i < 4; ++i) {
    hit(&p->hit_axis_title[i]);
    hit(&p->hit_axis_labels[i]);
  }
  hit(&p->hit_legend_box);
  for (int i = 0; i < 16; ++i) {
    hit(&p->hit_legend[i]);
    hit(&p->hit_text[i]);
    hit(&p->hit_line[i]);
    hit(&p->hit_rect[i]);
    hit(&p->hit_ellipse[i]);
  }
  // busy and the error text are set as well, to show that they are part of the image.
  p->busy = 1;
  ml_copy_text(p->error, L"Invalid curve data.", PL_ERROR_CHARS);
  p->max_points = 512;
}

// Encodes a filled record, decodes it into a zeroed one and requires the second encoding to match
// byte for byte.
TEST(PlotRecordImage, RoundTripKeepsEveryField) {
  auto p = make_zeroed_plot();
  fill_distinct(p.get());
  const auto first = encode(p.get());

  auto q = make_zeroed_plot();
  pl_record_decode(q.get(), first.data());
  EXPECT_EQ(encode(q.get()), first);

  // A few fields read back in memory, texts included.
  EXPECT_STREQ(q->title.text, L"Title \U0001D53C with a non-BMP letter");
  EXPECT_STREQ(q->text[15].text, L"line one\nline two");
  EXPECT_STREQ(q->axis[3].format, L"%.4e");
  EXPECT_STREQ(q->link[1], L"1/y");
  EXPECT_STREQ(q->error, L"Invalid curve data.");
  EXPECT_EQ(q->curve_count, 3);
  EXPECT_EQ(q->max_points, 512);
  EXPECT_EQ(q->curve[9].marker.width, p->curve[9].marker.width);
  EXPECT_EQ(q->line[4].reserved52, p->line[4].reserved52);
  EXPECT_EQ(q->axis[2].reserved780, p->axis[2].reserved780);
  EXPECT_EQ(q->hit_ellipse[15].right, p->hit_ellipse[15].right);
  // Spot checks of the raw bytes at their offsets.
  EXPECT_EQ(i32(first, 5580), 2);
  EXPECT_EQ(i32(first, 30048), 7);
  EXPECT_EQ(i32(first, 31984), 9);
  // The client width is stored as a double, 640.0, not as an integer.
  EXPECT_EQ(f64(first, 32960), 640.0);
  EXPECT_EQ(i32(first, 35088), 1);
  EXPECT_EQ(text_at(first, 35092, 256), L"Invalid curve data.");
  // The non-BMP letter takes two UTF-16 units in the image.
  EXPECT_EQ(ml_get_u16(first.data() + 120 + 6 + 2 * 6), 0xD835);
  EXPECT_EQ(ml_get_u16(first.data() + 120 + 6 + 2 * 7), 0xDD3C);
}

// Pointers and font handles are live only in memory: the image carries zero for each, and decode
// leaves them null.
TEST(PlotRecordImage, HandlesAndReferencesAreStoredAsZero) {
  FontTracker fonts;
  auto p = make_plot();
  TestColumn x(3, ML_KIND_X, TestColumn::ramp(4)), y(4, ML_KIND_Y, TestColumn::ramp(4));
  // Any non-null pointer does here; the values are only stored, never followed.
  p->window = reinterpret_cast<PlotWindow*>(p.get());
  p->dc = reinterpret_cast<DcContext*>(p.get());
  p->title.font.handle = pl_font_create(&p->title.font);
  p->axis[2].label_font.handle = pl_font_create(&p->axis[2].label_font);
  p->text[1].font.handle = pl_font_create(&p->text[1].font);
  p->curve[0].x = x.get();
  p->curve[0].y = y.get();
  p->curve[0].x_error = x.get();
  p->curve[0].y_error = y.get();
  p->curve[0].legend.font.handle = pl_font_create(&p->curve[0].legend.font);
  p->curve_slot_a[3] = p.get();
  p->curve_slot_b[15] = p.get();

  const auto b = encode(p.get());
  // Font handles lie 80 bytes into a font block: 560 + 80 within a text, and 40 + 560 + 80 within
  // a curve slot. The words at 5584 + 8..20 are the curve's column references.
  const int zero_words[] = {4, 8, 120 + 560 + 80, 2664 + 784 + 80, 19680 + 648 + 560 + 80,
                            5584 + 8, 5584 + 12, 5584 + 16, 5584 + 20, 5584 + 40 + 560 + 80,
                            34960 + 3 * 4, 35024 + 15 * 4};
  for (int at : zero_words) EXPECT_EQ(i32(b, at), 0) << "offset " << at;

  auto q = make_zeroed_plot();
  pl_record_decode(q.get(), b.data());
  EXPECT_EQ(q->window, nullptr);
  EXPECT_EQ(q->dc, nullptr);
  EXPECT_EQ(q->title.font.handle, nullptr);
  EXPECT_EQ(q->curve[0].x, nullptr);
  EXPECT_EQ(q->curve[0].legend.font.handle, nullptr);
  // The record does not release its fonts, so the test drops each reference it made before the
  // tracker goes.
  p->title.font.handle->release();
  p->axis[2].label_font.handle->release();
  p->text[1].font.handle->release();
  p->curve[0].legend.font.handle->release();
}

// encode fills its buffer with 0xCD before pl_record_encode runs, so a zero here proves the
// encoder wrote the reserved byte itself.
TEST(PlotRecordImage, ReservedBytesAreZeroWhateverTheMemoryHeld) {
  auto p = make_plot();
  const auto b = encode(p.get());
  const struct {
    int at, size;
  } reserved[] = {{1, 3},       {18, 6},       {769, 7},       {776 + 1, 7}, {776 + 25, 7},
                  {776 + 749, 3}, {776 + 868, 36}, {776 + 942, 2}, {19676, 4},  {32889, 7},
                  {33424, 512}, {35608, 8}};
  // ASSERT stops at the first byte that is not zero instead of reporting a whole run of them.
  for (const auto& r : reserved)
    for (int i = 0; i < r.size; ++i) ASSERT_EQ(u8(b, r.at + i), 0) << "offset " << r.at + i;
}

// Each stored text is filled to its full width with no terminator; decode must still leave a
// terminated string, one unit shorter than its buffer.
TEST(PlotRecordImage, UnterminatedStoredTextsReadBackTerminated) {
  std::vector<uint8_t> b(PL_RECORD_IMAGE_SIZE, 0);
  for (int i = 0; i < 257; ++i) ml_put_u16(b.data() + 120 + 6 + 2 * i, L'A');
  for (int i = 0; i < 32; ++i) ml_put_u16(b.data() + 776 + 680 + 2 * i, L'%');
  for (int i = 0; i < 256; ++i) ml_put_u16(b.data() + 35092 + 2 * i, L'e');
  auto q = make_zeroed_plot();
  pl_record_decode(q.get(), b.data());
  // 257 units written to the title come back as 256; the 32-unit format comes back as 31 and the
  // 256-unit error as 255.
  EXPECT_EQ(std::wcslen(q->title.text), 256u);
  EXPECT_EQ(std::wcslen(q->axis[0].format), 31u);
  EXPECT_EQ(std::wcslen(q->error), 255u);
}

// Pixel height is points * dpi / 72 rounded to the nearest pixel: 10.67 gives 11, 13.33 gives 13,
// 12 * 120 / 72 gives exactly 20.
TEST(PlotFontRule, PixelHeightWeightItalicUnderline) {
  const struct {
    int points;
    int dpi;
    // In these cases bit 0x01 gives italic, 0x02 underline, and a high nibble of exactly 1 gives
    // weight 700.
    uint8_t style;
    int pixels;
    int weight;
    bool italic, underline;
  } cases[] = {
      {8, 96, 0x00, 11, 400, false, false},   // 8 * 96 / 72 = 10.67
      {10, 96, 0x10, 13, 700, false, false},  // 13.33
      {9, 96, 0x11, 12, 700, true, false},
      {12, 120, 0x02, 20, 400, false, true},
      {7, 96, 0x13, 9, 700, true, true},      // 9.33
      {8, 96, 0x20, 11, 400, false, false},   // another high nibble is not bold
      {6, 96, 0x30, 8, 400, false, false},
  };
  // The screen DPI is a global, so it is saved and restored; EXPECT never ends the loop early, so
  // the restore always runs.
  const int saved = dc_screen_dpi_y_value;
  for (const auto& c : cases) {
    dc_screen_dpi_y_value = c.dpi;
    PlotFont f{};
    pl_font_describe(&f, L"Tahoma", c.points, 0, c.style, pl_rgb(1, 2, 3));
    const DcFontSpec s = pl_font_spec(&f, 0);
    EXPECT_EQ(s.pixel_height, c.pixels) << c.points << " pt at " << c.dpi;
    EXPECT_EQ(s.weight, c.weight) << int(c.style);
    EXPECT_EQ(s.italic, c.italic) << int(c.style);
    EXPECT_EQ(s.underline, c.underline) << int(c.style);
    EXPECT_STREQ(s.face, L"Tahoma");
    EXPECT_EQ(s.escapement, 0);
  }
  dc_screen_dpi_y_value = saved;
}

// Sizes are clamped to 1..500 points before scaling: 500 * 96 / 72 = 666.67 gives 667, and every
// size down to INT32_MIN gives 1.
TEST(PlotFontRule, PointsAreHeldToOneToFiveHundred) {
  const struct {
    int32_t points;
    int32_t pixels;  // at 96 pixels per inch
  } cases[] = {
      {1000000000, 667}, {std::numeric_limits<int32_t>::max(), 667}, {501, 667}, {500, 667},
      {1, 1},            {0, 1},                                     {-5, 1},    {std::numeric_limits<int32_t>::min(), 1},
  };
  const int saved = dc_screen_dpi_y_value;
  dc_screen_dpi_y_value = 96;
  for (const auto& c : cases) {
    PlotFont f{};
    pl_font_describe(&f, L"Tahoma", c.points, 0, 0, pl_rgb(0, 0, 0));
    EXPECT_EQ(pl_font_spec(&f, 0).pixel_height, c.pixels) << c.points;
  }
  dc_screen_dpi_y_value = saved;
}

// A created font is held once by the program; renewing it releases the old font and makes a new
// one with escapement 0.
TEST(PlotFontRule, CreateAndReleaseKeepTheCount) {
  FontTracker fonts;
  PlotFont f{};
  pl_font_describe(&f, L"Arial", 10, 9, 0x12, pl_rgb(0, 0, 0));
  f.handle = pl_font_create(&f, 900);
  ASSERT_NE(f.handle, nullptr);
  EXPECT_EQ(f.handle->desc().escapement, 900);
  EXPECT_TRUE(f.handle->desc().underline);
  EXPECT_EQ(FontTracker::held(f.handle), 1);
  // After the renew two fonts have been made but only the new one is still held.
  pl_font_renew(&f);  // the old one goes, a new one comes
  EXPECT_EQ(fonts.made(), 2);
  EXPECT_EQ(fonts.live(), 1);
  EXPECT_EQ(f.handle->desc().escapement, 0);
  pl_font_release(&f);
  EXPECT_EQ(f.handle, nullptr);
  EXPECT_EQ(fonts.live(), 0);
  // With the factory failing, a renew after release leaves the handle null.
  fonts.fail_from_now(true);
  pl_font_renew(&f);
  EXPECT_EQ(f.handle, nullptr);
}

// The record's fonts are made by one call and released by another, with counts deciding which
// legends and texts get fonts.
TEST(PlotFontRule, EveryFontOfARecordMadeAndReleasedAsOnePair) {
  FontTracker fonts;
  auto p = make_plot();
  p->curve_count = 2;
  p->text_count = 3;
  // Title, 4 axis titles, 4 label fonts, 2 legends in use, 3 texts in use.
  EXPECT_EQ(pl_fonts_create(p.get()), 0);
  // 1 title + 4 axis titles + 4 label fonts + 2 legends + 3 texts = 14.
  EXPECT_EQ(fonts.made(), 14);
  EXPECT_EQ(fonts.live(), 14);
  EXPECT_EQ(FontTracker::held(p->axis[PL_AXIS_LEFT].label_font.handle), 1);
  EXPECT_EQ(p->curve[2].legend.font.handle, nullptr);
  EXPECT_EQ(p->text[3].font.handle, nullptr);
  // Made again, the old fonts go: no reference is left behind.
  EXPECT_EQ(pl_fonts_create(p.get()), 0);
  // A second call makes 14 new fonts while the old 14 go, so 28 have been made and 14 are live.
  EXPECT_EQ(fonts.made(), 28);
  EXPECT_EQ(fonts.live(), 14);
  pl_fonts_release(p.get());
  EXPECT_EQ(fonts.live(), 0);
  EXPECT_EQ(p->title.font.handle, nullptr);
  // Fonts that cannot be made are counted; counts out of range make none.
  fonts.fail_from_now(true);
  // While the factory fails, the return value counts the 14 fonts that could not be made.
  EXPECT_EQ(pl_fonts_create(p.get()), 14);
  fonts.fail_from_now(false);
  p->curve_count = 99;
  p->text_count = -1;
  EXPECT_EQ(pl_fonts_create(p.get()), 0);
  // Counts of 99 and -1 are out of range, so only the 9 fixed fonts (title, axis titles, label
  // fonts) are made.
  EXPECT_EQ(fonts.live(), 9);
  pl_fonts_release(p.get());
  EXPECT_EQ(fonts.live(), 0);
  // A null record makes nothing, returns 0 and can also be released.
  EXPECT_EQ(pl_fonts_create(nullptr), 0);
  pl_fonts_release(nullptr);
}

// A call with no record sets the global error flag and text instead of touching a record.
TEST(PlotProtocol, CallsWithoutARecordReportInvalidPlot) {
  PlotErrorFlag = 0;
  PlotErrorText[0] = L'\0';
  pl_init(nullptr);
  EXPECT_EQ(PlotErrorFlag, 1);
  EXPECT_STREQ(PlotErrorText, L"Invalid plot.");
  // The next call with a record clears the flag on entry.
  auto p = make_plot();
  EXPECT_EQ(PlotErrorFlag, 0);
}

// pl_enter marks a record busy and refuses one that already is; pl_fail records the message and
// leaves busy set.
TEST(PlotProtocol, EnterRefusesABusyRecordAndFailKeepsItBusy) {
  auto p = make_plot();
  ASSERT_TRUE(pl_enter(p.get()));
  EXPECT_EQ(p->busy, 1);
  EXPECT_FALSE(pl_enter(p.get()));
  pl_fail(p.get(), L"Invalid font.");
  EXPECT_EQ(p->busy, 1);
  EXPECT_STREQ(p->error, L"Invalid font.");
}

}  // namespace
