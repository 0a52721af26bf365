// Curve slots, whole-record and format copies, and the auto scale with its
// range helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "test_record_util.h"

namespace {

// Two curves share one X column; adding the second returns slot 1, and the checks on that slot
// show what an add fills in and what it links back into the Y column.
TEST(PlotCurveAdd, FillsSlotsInOrderAndLinksTheColumns) {
  FontTracker fonts;
  auto p = make_plot();
  TestColumn x(11, ML_KIND_X, TestColumn::ramp(5)), y(12, ML_KIND_Y, TestColumn::ramp(5));
  // Extra low bits on top of ML_KIND_Y do not make the column unfit, so the second add still
  // succeeds.
  TestColumn y2(13, ML_KIND_Y | 0x01, TestColumn::ramp(5));
  EXPECT_EQ(pl_curve_add(p.get(), x.get(), y.get()), 0);
  EXPECT_EQ(pl_curve_add(p.get(), x.get(), y2.get()), 1);
  EXPECT_EQ(p->curve_count, 2);
  EXPECT_EQ(p->busy, 0);
  const PlotCurve& c = p->curve[1];
  EXPECT_EQ(c.x, x.get());
  EXPECT_EQ(c.y, y2.get());
  EXPECT_EQ(c.x_id, 11);
  EXPECT_EQ(c.y_id, 13);
  EXPECT_EQ(c.points, 5);
  EXPECT_EQ(c.axes, 0);
  EXPECT_EQ(c.x_error, nullptr);
  // Adding a curve writes the X column's id into the Y column's xid and clears its empty flag.
  EXPECT_EQ(y2.col.xid, 11);
  EXPECT_EQ(y2.col.empty, 0);
  ASSERT_NE(c.legend.font.handle, nullptr);
  // The legend font is made 8 points high, turned into pixels with the screen's vertical dpi over
  // 72; at 96 dpi that is dc_muldiv(8, 96, 72).
  EXPECT_EQ(c.legend.font.handle->desc().pixel_height, dc_muldiv(8, dc_screen_dpi_y(), 72));
  // Each add creates one legend font, so two curves leave two fonts alive.
  EXPECT_EQ(fonts.live(), 2);
  EXPECT_STREQ(c.legend.font.face, L"Tahoma");
  release_fonts(p.get());
}

// Each case spoils one thing about otherwise fitting columns; every one must be refused without
// touching the error text, the busy flag or the curve count.
TEST(PlotCurveAdd, RefusesUnfitColumns) {
  TestColumn x(1, ML_KIND_X, TestColumn::ramp(5)), y(2, ML_KIND_Y, TestColumn::ramp(5));
  TestColumn short_y(3, ML_KIND_Y, TestColumn::ramp(4)), kind_y(4, ML_KIND_Y, TestColumn::ramp(5));
  TestColumn xkind(5, ML_KIND_Y, TestColumn::ramp(5)), ykind(6, ML_KIND_X, TestColumn::ramp(5));
  // spoil runs after the shared columns are reset, so a case changes only what its lambda changes.
  const struct Case {
    const char* name;
    std::function<void()> spoil;
    DataColumn* x;
    DataColumn* y;
  } cases[] = {
      {"no X", [] {}, nullptr, y.get()},
      {"no Y", [] {}, x.get(), nullptr},
      {"X kind 0x20", [] {}, xkind.get(), y.get()},
      {"Y kind 0x10", [] {}, x.get(), ykind.get()},
      {"unequal lengths", [] {}, x.get(), short_y.get()},
      {"X without values", [&] { x.col.values = nullptr; }, x.get(), y.get()},
      {"Y without values", [&] { y.col.values = nullptr; }, x.get(), y.get()},
      {"length 0",
       [&] {
         x.col.length = 0;
         y.col.length = 0;
       },
       x.get(), y.get()},
      {"length 8193",
       [&] {
         // A length of 8193 is refused even though X and Y agree on it.
         x.col.length = 8193;
         y.col.length = 8193;
       },
       x.get(), y.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = make_plot();
    // The lambdas change the shared x and y columns, so values and lengths are put back before
    // every case; without this, one case's damage would carry into the next.
    x.col.values = x.values.data();
    y.col.values = y.values.data();
    x.col.length = y.col.length = 5;
    c.spoil();
    // A known error text shows that refusing unfit columns sets no message, unlike the refusal for
    // full slots below.
    ml_copy_text(p->error, L"old", PL_ERROR_CHARS);
    EXPECT_EQ(pl_curve_add(p.get(), c.x, c.y), -1);
    EXPECT_EQ(p->busy, 0);
    EXPECT_STREQ(p->error, L"old");
    EXPECT_EQ(p->curve_count, 0);
  }
}

// Sixteen adds fill slots 0 to 15 in order; the seventeenth is refused with a message.
TEST(PlotCurveAdd, TheSeventeenthCurveIsRefused) {
  FontTracker fonts;
  auto p = make_plot();
  TestColumn x(1, ML_KIND_X, TestColumn::ramp(3));
  std::vector<std::unique_ptr<TestColumn>> ys;
  for (int i = 0; i < 17; ++i) ys.push_back(std::make_unique<TestColumn>(100 + i, ML_KIND_Y, TestColumn::ramp(3)));
  for (int i = 0; i < 16; ++i) ASSERT_EQ(pl_curve_add(p.get(), x.get(), ys[i]->get()), i);
  EXPECT_EQ(pl_curve_add(p.get(), x.get(), ys[16]->get()), -1);
  EXPECT_STREQ(p->error, L"Maximum number of curves reached.");
  // A refusal for full slots leaves busy at 1, and with busy set every later call refuses.
  EXPECT_EQ(p->busy, 1);
  EXPECT_EQ(p->curve_count, 16);
  // While busy every call refuses.
  p->busy = 1;
  EXPECT_EQ(pl_curve_add(p.get(), x.get(), ys[0]->get()), -1);
  release_fonts(p.get());
}

// Adding a Y column that already has a slot returns that slot instead of a new one, and makes no
// second font.
TEST(PlotCurveAdd, AHiddenCurveOfTheSameColumnIsShownAgain) {
  FontTracker fonts;
  auto p = make_plot();
  TestColumn x(1, ML_KIND_X, TestColumn::ramp(3)), y(2, ML_KIND_Y, TestColumn::ramp(3)),
      y2(3, ML_KIND_Y, TestColumn::ramp(3));
  pl_curve_add(p.get(), x.get(), y.get());
  pl_curve_add(p.get(), x.get(), y2.get());
  p->curve[1].style = 0x2F;
  EXPECT_EQ(pl_curve_add(p.get(), x.get(), y2.get()), 1);
  // The re-add clears the low four bits of the style: 0x2F becomes 0x20.
  EXPECT_EQ(p->curve[1].style, 0x20);
  EXPECT_EQ(p->curve_count, 2);
  EXPECT_EQ(fonts.made(), 2);
  EXPECT_EQ(p->busy, 0);
  release_fonts(p.get());
}

// A curve count outside the slot range is refused and also leaves busy at 1.
TEST(PlotCurveAdd, ACurveCountOutOfRangeLeavesTheRecordBusy) {
  auto p = make_plot();
  TestColumn x(1, ML_KIND_X, TestColumn::ramp(3)), y(2, ML_KIND_Y, TestColumn::ramp(3));
  p->curve_count = 40;
  EXPECT_EQ(pl_curve_add(p.get(), x.get(), y.get()), -1);
  EXPECT_EQ(p->busy, 1);
  // With no plot at all, the error goes to the globals PlotErrorFlag and PlotErrorText.
  EXPECT_EQ(pl_curve_add(nullptr, x.get(), y.get()), -1);
  EXPECT_EQ(PlotErrorFlag, 1);
  EXPECT_STREQ(PlotErrorText, L"Invalid plot.");
}

// Three curves with attributes of their own.
struct ThreeCurves {
  // Counts the fonts each test creates and releases, so live() and made() can be checked.
  FontTracker fonts;
  TestColumn x{1, ML_KIND_X, TestColumn::ramp(4)};
  TestColumn y0{10, ML_KIND_Y, TestColumn::ramp(4)};
  TestColumn y1{11, ML_KIND_Y, TestColumn::ramp(4)};
  TestColumn y2{12, ML_KIND_Y, TestColumn::ramp(4)};
  std::unique_ptr<PlotRecord> p = make_plot();
  // The attributes are set before each add, and pl_curve_add keeps them; the remove and copy tests
  // then tell the slots apart by them.
  ThreeCurves() {
    DataColumn* ys[3] = {y0.get(), y1.get(), y2.get()};
    for (int i = 0; i < 3; ++i) {
      PlotCurve& c = p->curve[i];
      // Slot i gets marker style 0x10·(i+1) and width 4+i, so slot 2 carries 0x30 and 6.
      c.marker = PlotStroke{static_cast<uint8_t>(0x10 * (i + 1)), static_cast<uint8_t>(4 + i), pl_rgb(0, 0, 200)};
      // The red part is 50·i, so slot 2's line colour is pl_rgb(100, 0, 0).
      c.line.color = pl_rgb(static_cast<uint8_t>(50 * i), 0, 0);
      c.legend.font.size = 9 + i;
      c.legend.font.style = i == 2 ? 0x12 : 0;
      // x1 is 0.1·i, so slot 2's legend box starts at 0.2.
      c.legend_rect = PlotRect{0.1 * i, 0.2, 0.1 * i + 0.05, 0.25};
      ml_copy_text(c.legend.text, i == 1 ? L"one " : L"other ", PL_TEXT_CHARS);
      pl_curve_add(p.get(), x.get(), ys[i]);
    }
    // Slot 2 alone gets its own axes value; after removing slot 1 it must show up in slot 1.
    p->curve[2].axes = 0x11;
  }
  ~ThreeCurves() { release_fonts(p.get()); }
};

// Removing slot 1 of three moves slot 2's columns, ids and attributes into slot 1.
TEST(PlotCurveRemove, RemovingTheMiddleSlotMovesTheLastDown) {
  ThreeCurves t;
  PlotRecord* p = t.p.get();
  pl_curve_remove(p, 1);
  EXPECT_EQ(p->busy, 0);
  EXPECT_EQ(p->curve_count, 2);
  const PlotCurve& c = p->curve[1];
  EXPECT_EQ(c.y, t.y2.get());
  EXPECT_EQ(c.y_id, 12);
  EXPECT_EQ(c.marker.style, 0x30);
  EXPECT_EQ(c.marker.width, 6);
  EXPECT_EQ(c.line.color, pl_rgb(100, 0, 0));
  EXPECT_EQ(c.axes, 0x11);
  EXPECT_EQ(c.legend.font.size, 11);
  EXPECT_EQ(c.legend_rect.x1, 0.2);
  // The legend text is not moved with the rest: slot 1 keeps its own "one ".
  EXPECT_STREQ(c.legend.text, L"one ");  // the next check rebuilds it
  ASSERT_NE(c.legend.font.handle, nullptr);
  // The font in slot 1 is rebuilt from the moved style 0x12, so it is underlined.
  EXPECT_TRUE(c.legend.font.handle->desc().underline);
  // The old last slot is empty and each slot in use holds one font.
  EXPECT_EQ(p->curve[2].y, nullptr);
  EXPECT_EQ(p->curve[2].legend.font.handle, nullptr);
  EXPECT_EQ(t.fonts.live(), 2);
}

// Indices -1, 3 (equal to the count) and 16 lie outside the slots in use and change nothing.
TEST(PlotCurveRemove, OutOfRangeIndexAndRemoveById) {
  ThreeCurves t;
  PlotRecord* p = t.p.get();
  for (int bad : {-1, 3, 16}) {
    pl_curve_remove(p, bad);
    EXPECT_EQ(p->curve_count, 3);
    EXPECT_EQ(p->busy, 0);
  }
  // An id that no curve has is ignored.
  pl_curve_remove_by_id(p, 99);
  EXPECT_EQ(p->curve_count, 3);
  // Removing id 10 in slot 0 shifts the others down in order: 11 into slot 0, 12 into slot 1.
  pl_curve_remove_by_id(p, 10);
  EXPECT_EQ(p->curve_count, 2);
  EXPECT_EQ(p->curve[0].y_id, 11);
  EXPECT_EQ(p->curve[1].y_id, 12);
  pl_curve_remove(p, 1);
  pl_curve_remove(p, 0);
  EXPECT_EQ(p->curve_count, 0);
  // Once every curve is gone, every legend font has been released.
  EXPECT_EQ(t.fonts.live(), 0);
  // A busy record takes no removal and is left busy.
  p->busy = 1;
  pl_curve_remove(p, 0);
  EXPECT_EQ(p->busy, 1);
}

// pl_curve_copy(p, 0, 2) copies slot 2 onto slot 0.
TEST(PlotCurveCopy, CopiesEverythingButTheLegendText) {
  ThreeCurves t;
  PlotRecord* p = t.p.get();
  // With this entry of slot 2 cleared, the copy still goes ahead.
  p->curve_slot_a[2] = nullptr;
  pl_curve_copy(p, 0, 2);
  EXPECT_EQ(p->busy, 0);
  EXPECT_EQ(p->curve[0].y, t.y2.get());
  EXPECT_EQ(p->curve[0].marker.style, 0x30);
  EXPECT_STREQ(p->curve[0].legend.text, L"other ");
  EXPECT_EQ(p->curve[0].legend.font.style, 0x12);
  // The destination slot gets a font of its own, made from the copied style 0x12, not a shared
  // handle.
  EXPECT_NE(p->curve[0].legend.font.handle, p->curve[2].legend.font.handle);
  // The old font of slot 0 is released as the new one is made, so three fonts stay alive.
  EXPECT_EQ(t.fonts.live(), 3);
  // Indices outside the slots in use change nothing.
  pl_curve_copy(p, 0, 3);
  pl_curve_copy(p, -1, 1);
  EXPECT_EQ(p->curve[0].y, t.y2.get());
  EXPECT_EQ(p->busy, 0);
}

// pl_copy takes over the whole record but leaves the copy unattached: no window, no curves in use,
// no fonts, no column pointers.
TEST(PlotCopy, TheCopyOwnsNoFontAndShowsNoCurve) {
  ThreeCurves t;
  PlotRecord* src = t.p.get();
  FakeWindow w(10, 10);
  src->window = &w;
  src->current_curve = 2;
  // Extra fonts on the title, a text item and an axis label show that none of the source's fonts
  // is handed to the copy.
  src->title.font.handle = pl_font_create(&src->title.font);
  src->text[5].font.handle = pl_font_create(&src->text[5].font);
  src->axis[1].label_font.handle = pl_font_create(&src->axis[1].label_font);
  const int src_fonts = t.fonts.live();

  auto dst = make_plot();
  dst->title.font.handle = pl_font_create(&dst->title.font);  // goes with the copy
  pl_copy(dst.get(), src);
  // The count stays at the source's total, so the destination's own title font was released and
  // none was added.
  EXPECT_EQ(t.fonts.live(), src_fonts);
  EXPECT_EQ(dst->busy, 0);
  EXPECT_EQ(dst->window, nullptr);
  EXPECT_EQ(dst->curve_count, 0);
  EXPECT_EQ(dst->current_curve, 0);
  EXPECT_EQ(dst->title.font.handle, nullptr);
  EXPECT_EQ(dst->text[5].font.handle, nullptr);
  EXPECT_EQ(dst->axis[1].label_font.handle, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dst->curve[i].points, 0);
    EXPECT_EQ(dst->curve[i].x, nullptr);
    EXPECT_EQ(dst->curve[i].y, nullptr);
    EXPECT_EQ(dst->curve[i].legend.font.handle, nullptr);
    // Ids and styles of each slot survive the copy while points and column pointers are cleared.
    EXPECT_EQ(dst->curve[i].y_id, 10 + i);  // the ids stay
    EXPECT_EQ(dst->curve[i].marker.style, src->curve[i].marker.style);
  }
  // A null destination or a null source sets the global error flag.
  pl_copy(nullptr, src);
  EXPECT_EQ(PlotErrorFlag, 1);
  pl_copy(dst.get(), nullptr);
  EXPECT_EQ(PlotErrorFlag, 1);
}

// Copying a record onto itself clears curves and fonts as above, keeping ids and styles.
TEST(PlotCopy, CopyingARecordOntoItselfDetachesIt) {
  ThreeCurves t;
  PlotRecord* p = t.p.get();
  pl_copy(p, p);
  EXPECT_EQ(p->busy, 0);
  EXPECT_EQ(p->curve_count, 0);
  EXPECT_EQ(p->curve[1].y_id, 11);
  EXPECT_EQ(p->curve[1].marker.style, 0x20);
  EXPECT_EQ(t.fonts.live(), 0);
}

// pl_copy_format takes colours, styles, divisions, formats and item placement from the source, but
// keeps the destination's texts, axis ranges and several placement boxes.
TEST(PlotCopyFormat, CopiesStyleAndRecreatesEachFontByItsOwnStyle) {
  FontTracker fonts;
  auto src = make_plot();
  auto dst = make_plot();
  src->background = pl_rgb(1, 2, 3);
  src->title.font.style = 0x02;
  src->title_shown = 1;
  ml_copy_text(src->title.text, L"source title", PL_TEXT_CHARS);
  for (int i = 0; i < 4; ++i) {
    src->axis[i].minor_divisions = static_cast<uint8_t>(6 + i);
    src->axis[i].major_divisions = static_cast<uint8_t>(2 + i);
    src->axis[i].minimum = -5;
    src->axis[i].tick_step = 0.2;
    src->axis[i].log = i == 3;
    ml_copy_text(src->axis[i].format, L"%.1e", PL_FORMAT_CHARS);
    ml_copy_text(src->axis[i].title.text, L"src", PL_TEXT_CHARS);
    src->axis[i].title_rect = PlotRect{0.3, 0.3, 0.4, 0.4};
  }
  // Different style bits per axis show that each label font is built from its own style, not from
  // one shared one.
  src->axis[0].label_font.style = 0x12;  // bold, underlined
  src->axis[1].label_font.style = 0x01;  // italic only
  src->curve[0].line = PlotStroke{0x21, 2, pl_rgb(200, 0, 0)};
  src->curve[1].line = PlotStroke{0x01, 1, pl_rgb(0, 200, 0)};
  src->curve[1].marker = PlotStroke{0x11, 4, pl_rgb(0, 0, 200)};
  // Curve 2 gets a line style of 0x00 and no marker, so neither colour can pass to its legend.
  src->curve[2].line = PlotStroke{0x00, 1, pl_rgb(9, 9, 9)};
  src->curve[2].legend_shown = 0;
  src->curve[0].legend_rect = PlotRect{0.5, 0.5, 0.6, 0.6};
  src->text[2].font.size = 24;
  src->text[2].mark = 1;
  src->line[4].color = pl_rgb(7, 7, 7);
  src->line[4].arrows = 0x31;
  src->line[4].pos = PlotRect{0.9, 0.9, 0.9, 0.9};
  src->rect[1].fill_color = pl_rgb(5, 5, 5);
  src->ellipse[1].shape_style = 0x21;
  src->href[3].width = 3;
  src->frame_rect = PlotRect{0.2, 0.2, 0.8, 0.8};

  // The destination's own title font must be released when the format copy replaces it.
  dst->title.font.style = 0x02;
  dst->title.font.handle = pl_font_create(&dst->title.font);
  dst->curve[2].legend.font.color = pl_rgb(4, 4, 4);
  ml_copy_text(dst->title.text, L"mine", PL_TEXT_CHARS);

  pl_copy_format(dst.get(), src.get());
  EXPECT_EQ(dst->busy, 0);
  EXPECT_EQ(dst->background, pl_rgb(1, 2, 3));
  EXPECT_EQ(dst->title_shown, 1);
  EXPECT_STREQ(dst->title.text, L"mine");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dst->axis[i].minor_divisions, src->axis[i].minor_divisions);
    EXPECT_EQ(dst->axis[i].major_divisions, src->axis[i].major_divisions);
    EXPECT_EQ(dst->axis[i].log, src->axis[i].log);
    EXPECT_STREQ(dst->axis[i].format, L"%.1e");
    // Minimum and tick step are kept from the destination, not taken from the source's -5 and 0.2.
    EXPECT_EQ(dst->axis[i].minimum, 0.0);     // the range stays
    EXPECT_EQ(dst->axis[i].tick_step, 0.0);
    EXPECT_STREQ(dst->axis[i].title.text, L"");
    // The axis title box is not copied, unlike frame_rect below.
    EXPECT_NE(dst->axis[i].title_rect.x1, 0.3);
    ASSERT_NE(dst->axis[i].label_font.handle, nullptr);
    ASSERT_NE(dst->axis[i].title.font.handle, nullptr);
  }
  // Each font is made from its own style bits.
  EXPECT_TRUE(dst->axis[0].label_font.handle->desc().underline);
  EXPECT_EQ(dst->axis[0].label_font.handle->desc().weight, 700);
  EXPECT_FALSE(dst->axis[1].label_font.handle->desc().underline);
  EXPECT_TRUE(dst->axis[1].label_font.handle->desc().italic);
  EXPECT_EQ(dst->axis[1].label_font.handle->desc().weight, 400);
  // Legend colours follow the line, else the marker, else stay.
  EXPECT_EQ(dst->curve[0].legend.font.color, pl_rgb(200, 0, 0));
  EXPECT_EQ(dst->curve[1].legend.font.color, pl_rgb(0, 0, 200));
  EXPECT_EQ(dst->curve[2].legend.font.color, pl_rgb(4, 4, 4));
  EXPECT_EQ(dst->curve[2].legend_shown, 0);
  EXPECT_NE(dst->curve[0].legend_rect.x1, 0.5);
  EXPECT_EQ(dst->text[2].font.size, 24);
  EXPECT_EQ(dst->text[2].mark, 1);
  EXPECT_EQ(dst->line[4].color, pl_rgb(7, 7, 7));
  EXPECT_EQ(dst->line[4].arrows, 0x31);
  // The source line's position is not copied; its colour and arrows are.
  EXPECT_EQ(dst->line[4].pos.x1, 0.0);
  EXPECT_EQ(dst->rect[1].fill_color, pl_rgb(5, 5, 5));
  EXPECT_EQ(dst->ellipse[1].shape_style, 0x21);
  EXPECT_EQ(dst->href[3].width, 3);
  EXPECT_EQ(dst->frame_rect.x1, 0.2);
  // The old title font is gone; the destination holds 1 + 8 + 16 + 16 fonts.
  EXPECT_EQ(fonts.live(), 41);
  release_fonts(dst.get());
  EXPECT_EQ(fonts.live(), 0);

  // A busy destination takes nothing.
  auto busy = make_plot();
  busy->busy = 1;
  pl_copy_format(busy.get(), src.get());
  // The background stays at the default white, and no font is made.
  EXPECT_EQ(busy->background, pl_rgb(255, 255, 255));
  EXPECT_EQ(fonts.live(), 0);
}

// Each case gives the range, the whole decade exponents around it and their count; for 0.5 to 200,
// floor(log10 0.5) = -1 and ceil(log10 200) = 3, a count of 4.
TEST(PlotLogDecades, WholeDecadesAroundTheRange) {
  const struct {
    double mn, mx;
    double lo, hi;
    int count;
  } cases[] = {
      {0.5, 200, -1, 3, 4},
      {-5, -1, -14, -13, 1},
      {0, 100, 1, 2, 1},
      {1, 1000, 0, 3, 3},
      {10, 10, 1, 2, 1},
      {100, 1, 0, 2, 2},          // reversed limits are exchanged
      {1e-300, 1e300, -300, 300, 255},  // the count saturates instead of wrapping
      {1e-5, 3e-3, -5, -2, 3},
  };
  for (const auto& c : cases) {
    // 99 in each output shows that every one of them is written.
    double lo = 99, hi = 99;
    uint8_t n = 99;
    pl_log_decades(c.mn, c.mx, &lo, &hi, &n);
    EXPECT_EQ(lo, c.lo) << c.mn << ".." << c.mx;
    EXPECT_EQ(hi, c.hi) << c.mn << ".." << c.mx;
    EXPECT_EQ(n, c.count) << c.mn << ".." << c.mx;
  }
  // Null outputs are accepted; the call has to skip writing through them.
  pl_log_decades(1, 10, nullptr, nullptr, nullptr);
}

// Each case gives the range, the flag, the maximum and the major divisions expected afterwards; 77
// marks a count left as it was.
TEST(PlotIntDivisions, WholeNumberSteps) {
  const struct {
    double mn, mx;
    uint8_t flag;
    double new_max;
    int divisions;  // 77 = unchanged
  } cases[] = {
      {0, 1, 1, 1, 1},    {0, 1, 0, 1, 4},    {0, 2, 1, 2, 2},    {0, 2, 0, 2, 4},
      {0, 3, 1, 3, 3},    {0, 3, 0, 3, 6},    {0, 4, 1, 4, 4},    {0, 4, 0, 4, 8},
      {0, 7, 0, 7, 7},    {-3, 6, 1, 6, 9},   {0, 34, 0, 36, 9},  {0, 26, 1, 28, 7},
      {0, 22, 0, 24, 6},  {0, 20, 0, 20, 10}, {0, 18, 0, 18, 9},  {0, 16, 0, 16, 8},
      {0, 14, 0, 14, 7},  {0, 12, 0, 12, 6},  {0, 15, 1, 15, 5},  {0, 15, 0, 15, 10},
      {0, 28, 1, 28, 7},  {0, 92, 1, 92, 4},  {0, 92, 0, 92, 8},  {0, 23, 0, 23, 1},
      {0.5, 3, 0, 3, 77}, {0, 2.5, 0, 2.5, 77}, {4, 4, 0, 4, 77},
  };
  for (const auto& c : cases) {
    PlotAxis a{};
    a.minimum = c.mn;
    a.maximum = c.mx;
    a.major_divisions = 77;
    pl_axis_int_divisions(&a, c.flag);
    EXPECT_EQ(a.maximum, c.new_max) << c.mn << ".." << c.mx << " flag " << int(c.flag);
    EXPECT_EQ(a.major_divisions, c.divisions) << c.mn << ".." << c.mx << " flag " << int(c.flag);
  }
  // A logarithmic axis is left unchanged whatever its range.
  PlotAxis log{};
  log.log = 1;
  log.maximum = 34;
  log.major_divisions = 77;
  pl_axis_int_divisions(&log, 0);
  EXPECT_EQ(log.major_divisions, 77);
}

// One curve of Y against X on the given axes, for the auto scale.
struct ScaleCase {
  TestColumn x;
  TestColumn y;
  ScaleCase(std::vector<double> xs, std::vector<double> ys, int xid = 1)
      : x(xid, ML_KIND_X, std::move(xs)), y(2, ML_KIND_Y, std::move(ys)) {}
};

// The left axis is scaled from Y; divisions are preset to 77 to see which cases set them.
TEST(PlotAutoscale, LinearAxesWithTheWorkedNumbers) {
  const struct {
    const char* name;
    std::vector<double> y;
    double mn, mx;
    int divisions;
    bool fixed_format;
  } cases[] = {
      {"2.3 to 97", {2.3, 50, 97, 10}, 0, 97, 1, false},
      {"-40 to 60", {-40, 60, 0, 20}, -60, 60, 10, true},
      {"-60 to 40", {-60, 40, 0, 20}, -60, 60, 10, true},
      {"20 to 50", {20, 30, 40, 50}, 20, 50, 10, true},
      {"just below zero", {-1.05, 0.3, 0.1, 0.2}, -1.1, 0.3, 77, true},
      {"small values", {0.0372, 0.05, 0.04, 0.045}, 0.0372, 0.05, 77, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FontTracker fonts;
    auto p = make_plot();
    ScaleCase s(TestColumn::ramp(static_cast<int>(c.y.size())), c.y);
    ASSERT_EQ(pl_curve_add(p.get(), s.x.get(), s.y.get()), 0);
    p->axis[PL_AXIS_LEFT].major_divisions = 77;
    pl_autoscale(p.get());
    const PlotAxis& a = p->axis[PL_AXIS_LEFT];
    EXPECT_DOUBLE_EQ(a.minimum, c.mn);
    EXPECT_DOUBLE_EQ(a.maximum, c.mx);
    EXPECT_EQ(a.major_divisions, c.divisions);
    EXPECT_STREQ(a.format, c.fixed_format ? ml_fixed_format : L"%.3f");
    EXPECT_EQ(p->busy, 0);
    release_fonts(p.get());
  }
}

// Symmetry widens the shorter side to the longer one, never the other way.
TEST(PlotAutoscale, SymmetricXRangeKeepsEveryPoint) {
  const struct {
    std::vector<double> x;
    double mn, mx;
  } cases[] = {
      {{-40, 60, 0, 10}, -60, 60},
      {{-70, 50, 0, 10}, -70, 70},  // the minimum reaches further: nothing is cut off
      {{-10, 60, 0, 10}, -10, 60},  // not across zero enough to be made symmetric
  };
  for (const auto& c : cases) {
    FontTracker fonts;
    auto p = make_plot();
    ScaleCase s(c.x, {1, 2, 3, 4});
    pl_curve_add(p.get(), s.x.get(), s.y.get());
    pl_autoscale(p.get());
    EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].minimum, c.mn) << c.x[0];
    EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].maximum, c.mx) << c.x[0];
    release_fonts(p.get());
  }
}

TEST(PlotAutoscale, LogarithmicAxisPassesOverPointsItCannotShow) {
  FontTracker fonts;
  auto p = make_plot();
  // The first point cannot set the log axis, so its Y value is passed over
  // too; 0.001 lies below a thousandth of the minimum and is ignored.
  ScaleCase s({-1, 5, 2, 0.001, 1000}, {10, 20, 30, 40, 50});
  pl_curve_add(p.get(), s.x.get(), s.y.get());
  p->axis[PL_AXIS_BOTTOM].log = 1;
  p->axis[PL_AXIS_BOTTOM].major_divisions = 77;
  pl_autoscale(p.get());
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].minimum, 2);
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].maximum, 1000);
  // A logarithmic axis keeps its divisions.
  EXPECT_EQ(p->axis[PL_AXIS_BOTTOM].major_divisions, 77);
  EXPECT_STREQ(p->axis[PL_AXIS_BOTTOM].format, L"%.3f");
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_LEFT].minimum, 20);
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_LEFT].maximum, 50);
  EXPECT_EQ(p->axis[PL_AXIS_LEFT].major_divisions, 10);
  release_fonts(p.get());
}

// Curve b's first point, X = 5, lies below the minimum 10 set by curve a and is ignored, while its
// second point still sets the maximum 30.
TEST(PlotAutoscale, LogarithmicAxisIgnoresACurvesFirstPointBelowTheMinimum) {
  FontTracker fonts;
  auto p = make_plot();
  ScaleCase a({10, 20}, {1, 2});
  ScaleCase b({5, 30}, {1, 2});
  b.y.col.id = 3;
  pl_curve_add(p.get(), a.x.get(), a.y.get());
  pl_curve_add(p.get(), b.x.get(), b.y.get());
  p->axis[PL_AXIS_BOTTOM].log = 1;
  pl_autoscale(p.get());
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].minimum, 10);
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].maximum, 30);
  release_fonts(p.get());
}

// X runs over 71 points from 0.1 to 1e6 in tenth-decade steps; Y falls six decades from 1e-9.
TEST(PlotAutoscale, LogarithmicAxesKeepFemtofaradConductances) {
  // A G/w spectrum of an insulator: 1e-9 at 0.1 Hz falling to 1e-15 at
  // 1 MHz, both axes logarithmic. Every point lies inside the new ranges.
  FontTracker fonts;
  auto p = make_plot();
  std::vector<double> f, gw;
  for (int i = 0; i <= 70; ++i) {
    f.push_back(0.1 * std::pow(10.0, i / 10.0));
    gw.push_back(1e-9 * std::pow(10.0, -6.0 * i / 70.0));
  }
  ScaleCase s(f, gw);
  pl_curve_add(p.get(), s.x.get(), s.y.get());
  p->axis[PL_AXIS_BOTTOM].log = 1;
  p->axis[PL_AXIS_LEFT].log = 1;
  pl_autoscale(p.get());
  const PlotAxis& bottom = p->axis[PL_AXIS_BOTTOM];
  const PlotAxis& left = p->axis[PL_AXIS_LEFT];
  for (size_t i = 0; i < f.size(); ++i) {
    EXPECT_LE(bottom.minimum, f[i]) << i;
    EXPECT_GE(bottom.maximum, f[i]) << i;
    EXPECT_LE(left.minimum, gw[i]) << i;
    EXPECT_GE(left.maximum, gw[i]) << i;
  }
  // Below that the clamp still holds: data reaching down to 1e-20 give an
  // axis that stops at 1e-18.
  for (int i = 0; i <= 70; ++i) s.y.col.values[i] = 1e-12 * std::pow(10.0, -8.0 * i / 70.0);
  pl_autoscale(p.get());
  EXPECT_DOUBLE_EQ(left.minimum, 1e-18);
  release_fonts(p.get());
}

// Values that the usual steps leave without a range (all equal, within the
// rounding of each other, all below the logarithmic floor or above its
// ceiling) get a span around them: the check accepts every axis the auto
// scale leaves, and every point lies inside it.
TEST(PlotAutoscale, EveryRangeItLeavesPassesTheCheckAndShowsThePoints) {
  // Cases at the ends of the double range and at the smallest denormal test the span around values
  // with no range at the limits of what a double holds.
  const double big = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    const char* name;
    std::vector<double> x;  // on the bottom axis
    bool log;
    // Where inside is false, a point may lie exactly on an end of the axis.
    bool inside;  // every point strictly inside, not on an end
  } cases[] = {
      {"equal values", {3, 3, 3}, false, true},
      {"equal zeros", {0, 0, 0}, false, true},
      {"equal negative values", {-2.5e-7, -2.5e-7}, false, true},
      {"within the rounding", {1000, 1000.0002, 1000.0004, 1000.0006}, false, true},
      {"within the rounding, negative", {-1000.0006, -1000.0004, -1000}, false, false},
      {"equal, the largest finite value", {big, big}, false, false},
      {"equal, the smallest value", {tiny, tiny}, false, true},
      {"the whole finite range", {-big, big, 0}, false, false},
      {"log, equal values", {1e-12, 1e-12, 1e-12}, true, true},
      {"log, equal values off a decade", {3e-9, 3e-9}, true, true},
      {"log, within the rounding", {1000, 1000.0002, 1000.0006}, true, true},
      {"log, below the floor", {8e-20, 4e-20, 2.7e-20, 1.6e-20}, true, true},
      {"log, reaching the floor", {1e-20, 1e-18}, true, false},
      {"log, above the ceiling", {1e30, 2e30, 5e30}, true, true},
      {"log, equal, the largest finite value", {big, big}, true, false},
      {"log, equal, the smallest value", {tiny, tiny}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FontTracker fonts;
    auto p = make_plot();
    ScaleCase s(c.x, TestColumn::ramp(static_cast<int>(c.x.size())));
    ASSERT_EQ(pl_curve_add(p.get(), s.x.get(), s.y.get()), 0);
    p->axis[PL_AXIS_BOTTOM].log = c.log ? 1 : 0;
    pl_autoscale(p.get());
    // pl_axis_check returns false for an accepted axis; all four axes must pass.
    for (int axis = 0; axis < 4; ++axis) EXPECT_FALSE(pl_axis_check(p.get(), axis)) << "axis " << axis;
    const PlotAxis& a = p->axis[PL_AXIS_BOTTOM];
    EXPECT_LT(a.minimum, a.maximum);
    if (c.log) {
      EXPECT_GT(a.minimum, 0.0);
    }
    for (double v : c.x) {
      EXPECT_LE(a.minimum, v) << a.minimum << " .. " << a.maximum;
      EXPECT_GE(a.maximum, v) << a.minimum << " .. " << a.maximum;
      if (c.inside) {
        EXPECT_LT(a.minimum, v) << a.minimum << " .. " << a.maximum;
        EXPECT_GT(a.maximum, v) << a.minimum << " .. " << a.maximum;
      }
    }
    // The left axis is scaled as well: one axis without a range of its own
    // does not end the auto scale.
    EXPECT_EQ(p->axis[PL_AXIS_LEFT].maximum, static_cast<double>(c.x.size() - 1));
    release_fonts(p.get());
  }
}

// The spans the auto scale puts around such values: a tenth of their size
// on either side of linear values, the decades around logarithmic ones.
TEST(PlotAutoscale, SpansAroundValuesWithoutARange) {
  const struct {
    const char* name;
    std::vector<double> x;
    bool log;
    double mn, mx;
  } cases[] = {
      {"equal values", {3, 3, 3}, false, 2.7, 3.3},
      {"equal zeros", {0, 0}, false, -1, 1},
      {"within the rounding", {1000, 1000.0002, 1000.0006}, false, 900.00027, 1100.00033},
      {"log, on a decade", {1e-12, 1e-12}, true, 1e-13, 1e-11},
      {"log, below the floor", {8e-20, 1.6e-20}, true, 1e-20, 1e-19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FontTracker fonts;
    auto p = make_plot();
    ScaleCase s(c.x, TestColumn::ramp(static_cast<int>(c.x.size())));
    ASSERT_EQ(pl_curve_add(p.get(), s.x.get(), s.y.get()), 0);
    p->axis[PL_AXIS_BOTTOM].log = c.log ? 1 : 0;
    pl_autoscale(p.get());
    // The tolerance is relative, 1e-12 of the expected value; for the expected 0 it is zero, so
    // that end must match exactly.
    EXPECT_NEAR(p->axis[PL_AXIS_BOTTOM].minimum, c.mn, 1e-12 * std::fabs(c.mn));
    EXPECT_NEAR(p->axis[PL_AXIS_BOTTOM].maximum, c.mx, 1e-12 * std::fabs(c.mx));
    release_fonts(p.get());
  }
}

// A masked point, a new point, and a curve whose style has the low nibble 0xF are all left out of
// the scale.
TEST(PlotAutoscale, WhichPointsAndCurvesTakePart) {
  FontTracker fonts;
  auto p = make_plot();
  ScaleCase s({0, 1, 2, 3, 4}, {-5, 1000, -10, 9, -2});
  s.y.status[1] = ML_POINT_MASKED;
  s.y.status[3] = 0xFF;  // a new point: low nibble 0xF, empty
  ScaleCase hidden({0, 100}, {0, 500});
  hidden.y.col.id = 7;
  pl_curve_add(p.get(), s.x.get(), s.y.get());
  pl_curve_add(p.get(), hidden.x.get(), hidden.y.get());
  p->curve[1].style = 0x0F;
  // absolute makes the left axis scale the size of Y instead of its sign.
  p->axis[PL_AXIS_LEFT].absolute = 1;
  pl_autoscale(p.get());
  // |Y| of the valid points: 5, 10, 2.
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_LEFT].minimum, 2);
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_LEFT].maximum, 10);
  // 2 to 10 gets 8 divisions, one per whole number.
  EXPECT_EQ(p->axis[PL_AXIS_LEFT].major_divisions, 8);
  // The hidden curve's X of 100 does not widen the bottom axis.
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].maximum, 4);
  release_fonts(p.get());
}

TEST(PlotAutoscale, TopAndRightAxesAndTheWholeNumberColumn) {
  FontTracker fonts;
  // The same curve is scaled once with an X column id of 125 and once with 1.
  for (int xid : {125, 1}) {
    auto p = make_plot();
    ScaleCase s(TestColumn::ramp(16), TestColumn::ramp(16), xid);
    pl_curve_add(p.get(), s.x.get(), s.y.get());
    // With axes 0x11 the curve is scaled on the top and right axes; the bottom and left keep their
    // default maximum of 1.
    p->curve[0].axes = 0x11;
    pl_autoscale(p.get());
    EXPECT_EQ(p->axis[PL_AXIS_TOP].maximum, 15.0);
    // An X id of 125 gives the top axis 5 divisions instead of 10.
    EXPECT_EQ(p->axis[PL_AXIS_TOP].major_divisions, xid == 125 ? 5 : 10) << xid;
    EXPECT_EQ(p->axis[PL_AXIS_RIGHT].major_divisions, 10);
    EXPECT_EQ(p->axis[PL_AXIS_BOTTOM].maximum, 1.0);  // unused axes stay
    EXPECT_EQ(p->axis[PL_AXIS_LEFT].maximum, 1.0);
    release_fonts(p.get());
  }
}

// A point with a value that is not finite on either coordinate takes no
// part: every axis comes out as if the point were masked, and finite. The
// data stay as they were.
TEST(PlotAutoscale, LeavesOutPointsThatAreNotFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> xs = {100, 1e3, 1e4, 1e5, 1e6, 1e7};
  const std::vector<double> ys = {3e-9, 2e-9, 1.5e-9, 1e-9, 8e-10, 5e-10};
  const int last = static_cast<int>(xs.size()) - 1;
  // Every mix of axis kind, coordinate, bad value and position is compared with the same data
  // where that point is masked instead.
  for (const bool log : {false, true}) {
    for (const bool on_x : {false, true}) {
      for (const double bad : {inf, -inf, nan}) {
        for (const int at : {0, 2, last}) {
          SCOPED_TRACE(std::string(log ? "log" : "linear") + (on_x ? " X" : " Y") + " value " +
                       std::to_string(bad) + " at " + std::to_string(at));
          FontTracker fonts;
          auto p = make_plot();
          auto masked = make_plot();
          ScaleCase s(xs, ys), m(xs, ys);
          (on_x ? s.x : s.y).values[static_cast<size_t>(at)] = bad;
          m.y.status[static_cast<size_t>(at)] = ML_POINT_MASKED;
          for (auto* c : {&s, &m}) {
            PlotRecord* r = c == &s ? p.get() : masked.get();
            ASSERT_EQ(pl_curve_add(r, c->x.get(), c->y.get()), 0);
            r->axis[PL_AXIS_BOTTOM].log = log ? 1 : 0;
            r->axis[PL_AXIS_LEFT].log = log ? 1 : 0;
            pl_autoscale(r);
          }
          for (int a : {PL_AXIS_BOTTOM, PL_AXIS_LEFT}) {
            SCOPED_TRACE(a == PL_AXIS_BOTTOM ? "bottom axis" : "left axis");
            EXPECT_TRUE(std::isfinite(p->axis[a].minimum));
            EXPECT_TRUE(std::isfinite(p->axis[a].maximum));
            EXPECT_EQ(p->axis[a].minimum, masked->axis[a].minimum);
            EXPECT_EQ(p->axis[a].maximum, masked->axis[a].maximum);
            EXPECT_EQ(p->axis[a].major_divisions, masked->axis[a].major_divisions);
          }
          // The auto scale must not write over the bad value or mark the point.
          const double kept = (on_x ? s.x : s.y).values[static_cast<size_t>(at)];
          EXPECT_TRUE(std::isnan(bad) ? std::isnan(kept) : kept == bad);
          EXPECT_EQ(s.y.status[static_cast<size_t>(at)], ML_POINT_VALID);
          release_fonts(p.get());
          release_fonts(masked.get());
        }
      }
    }
  }
}

TEST(PlotAutoscale, ReadsNoPointBeyondTheColumns) {
  FontTracker fonts;
  auto p = make_plot();
  ScaleCase s({0, 1, 2, 3}, {4, 5, 6, 7});
  pl_curve_add(p.get(), s.x.get(), s.y.get());
  // The slot's own point count says 4000; the scale must go by the 4 points the columns hold, so
  // the maximum is 7.
  p->curve[0].points = 4000;  // the slot is stale; the columns hold 4 points
  pl_autoscale(p.get());
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_LEFT].maximum, 7);
  // With one point the curve adds nothing, so the maximum of 1 set by hand stays.
  s.y.col.length = 1;  // fewer than 2 points: the curve takes no part
  p->axis[PL_AXIS_LEFT].maximum = 1;
  pl_autoscale(p.get());
  EXPECT_EQ(p->axis[PL_AXIS_LEFT].maximum, 1.0);
  // A null plot is accepted and does nothing the test can see.
  pl_autoscale(nullptr);
  release_fonts(p.get());
}

}  // namespace
