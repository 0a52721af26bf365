// The check of a record before drawing and the detach before storing or
// after loading: repairs, the failure table and hostile stored records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/dc_record.h"
#include "test_record_util.h"

namespace {

// A device context for checks that draw what a failed check still shows.
DcContext* recording_dc() {
  // Static, so the returned pointer stays valid after the call and is shared by every failure case
  // that uses it.
  static RecordingDc dc;
  return &dc;
}

TEST(PlotInit, DefaultsOfANewGraph) {
  FontTracker fonts;
  auto p = make_plot();
  EXPECT_EQ(p->busy, 0);
  EXPECT_EQ(p->guard, 0);
  EXPECT_EQ(p->max_points, 128);
  EXPECT_EQ(p->curve_count, 0);
  EXPECT_EQ(p->current_curve, 0);
  EXPECT_EQ(p->format, 0x10);
  EXPECT_STREQ(p->title.font.face, L"Tahoma");
  EXPECT_EQ(p->title.font.size, 8);
  EXPECT_STREQ(p->text[7].font.face, L"Tahoma");
  EXPECT_EQ(p->text[7].font.size, 10);
  EXPECT_EQ(p->line[3].width, 1);
  EXPECT_EQ(p->line[3].line_style, 0);
  EXPECT_EQ(p->rect[3].fill_color, pl_rgb(255, 255, 255));
  EXPECT_EQ(p->ellipse[3].line_color, pl_rgb(0, 0, 0));
  EXPECT_EQ(p->vref[0].color, pl_rgb(0, 64, 64));
  EXPECT_EQ(p->href[15].line_style, 0x02);
  // Legends stack in sixteenths of the frame height from its top.
  for (int i = 0; i < 16; ++i) {
    // Sixteen slots of 0.045 from 0.14; curve 2, for example, spans 0.23 to 0.275.
    EXPECT_NEAR(p->curve[i].legend_rect.y1, 0.14 + i * 0.045, 1e-12) << i;
    EXPECT_NEAR(p->curve[i].legend_rect.y2, 0.14 + (i + 1) * 0.045, 1e-12) << i;
    EXPECT_EQ(p->curve[i].line.style, 0x11);
    EXPECT_EQ(p->curve[i].legend_shown, 1);
  }
  // The tracker counts fonts made while it lives, so zero shows that defaults only fill face, size
  // and colour fields.
  EXPECT_EQ(fonts.made(), 0);  // defaults describe fonts, they make none
}

TEST(PlotInit, AxisDefaultKeepsTitleAbsoluteFlagAndTickStep) {
  auto p = make_plot();
  PlotAxis& a = p->axis[PL_AXIS_TOP];
  ml_copy_text(a.title.text, L"F (Hz)", PL_TEXT_CHARS);
  a.absolute = 1;
  a.tick_step = 0.5;
  a.log = 1;
  a.minimum = 3;
  a.major_divisions = 17;
  ml_copy_text(a.format, L"%g", PL_FORMAT_CHARS);
  // The reset clears log scale, minimum, divisions and format but keeps the title text, the
  // absolute flag and the tick step.
  pl_axis_default(p.get(), PL_AXIS_TOP);
  EXPECT_STREQ(a.title.text, L"F (Hz)");
  EXPECT_EQ(a.absolute, 1);
  EXPECT_EQ(a.tick_step, 0.5);
  EXPECT_EQ(a.log, 0);
  EXPECT_EQ(a.minimum, 0.0);
  EXPECT_EQ(a.major_divisions, 5);
  EXPECT_STREQ(a.format, L"%.3f");
  EXPECT_EQ(a.title.font.color, pl_rgb(80, 140, 200));
  // An axis index of 4 and a null record are both passed; only their running without effect is
  // shown.
  pl_axis_default(p.get(), 4);  // no such axis: nothing
  pl_axis_default(nullptr, 0);
}

TEST(PlotInit, CurveResetWithoutDefaultsKeepsAttributes) {
  FontTracker fonts;
  auto p = make_plot();
  PlotCurve& c = p->curve[2];
  c.marker = PlotStroke{0x31, 5, pl_rgb(9, 9, 9)};
  c.style = 0x0F;
  c.axes = 0x11;
  c.legend.font.handle = pl_font_create(&c.legend.font);
  p->curve_slot_a[2] = p.get();
  // With the defaults flag 0 the marker stays, while style, axes, the legend font handle and the
  // curve's slot pointer are cleared. The created legend font is released, so none stays live.
  pl_curve_reset(p.get(), 2, 0);
  EXPECT_EQ(c.marker.style, 0x31);
  EXPECT_EQ(c.style, 0);
  EXPECT_EQ(c.axes, 0);
  EXPECT_EQ(c.legend.font.handle, nullptr);
  EXPECT_EQ(p->curve_slot_a[2], nullptr);
  EXPECT_EQ(fonts.live(), 0);
  // With defaults and three curves, legends take a third of the frame each.
  p->curve_count = 3;
  pl_curve_reset(p.get(), 0, 1);
  pl_curve_reset(p.get(), 1, 1);
  // Sixteen slots of 0.045 span 0.72. Shared by three curves each gets 0.24, so curve 1 runs from
  // 0.14 + 0.24 to 0.14 + 0.48.
  EXPECT_NEAR(p->curve[1].legend_rect.y1, 0.14 + 0.24, 1e-12);
  EXPECT_NEAR(p->curve[1].legend_rect.y2, 0.14 + 0.48, 1e-12);
  EXPECT_EQ(p->curve[1].marker.style, 0);
  EXPECT_EQ(p->curve[1].marker.width, 3);
}

TEST(PlotCheck, MaximumPointsAreKeptInRangeInBothModes) {
  const struct {
    int in, out;
  } cases[] = {{0, 128}, {20, 32}, {31, 32}, {32, 32}, {500, 500}, {1024, 1024}, {2000, 1024}, {-5, 32}};
  // Mode 0 is the check before drawing and mode 1 the detach. Both clamp the maximum alike, and
  // neither marks the record busy.
  for (int mode : {0, 1}) {
    for (const auto& c : cases) {
      ReadyPlot p;
      p->max_points = c.in;
      pl_check(p.get(), mode);
      EXPECT_EQ(p->max_points, c.out) << "mode " << mode << " in " << c.in;
      EXPECT_EQ(p->busy, 0) << "mode " << mode;
    }
  }
}

TEST(PlotCheck, PassesAndPreparesTheCurve) {
  ReadyPlot p(10);
  ml_copy_text(p->error, L"old text", PL_ERROR_CHARS);
  pl_check(p.get(), 0);
  EXPECT_EQ(p->busy, 0);
  // A passing check leaves an old error text as it was.
  EXPECT_STREQ(p->error, L"old text");
  // The client size, 640 by 480 here, is read from the plot's window and also sets the hit
  // window's right and bottom.
  EXPECT_EQ(p->client_width, 640.0);
  EXPECT_EQ(p->client_height, 480.0);
  EXPECT_EQ(p->hit_window.right, 640);
  EXPECT_EQ(p->hit_window.bottom, 480);
  EXPECT_EQ(p->curve[0].points, 10);
  // The legend is built from the Y column, with a trailing blank. It follows the column's heading
  // choice on each check, so switching to the name heading gives "CP ".
  EXPECT_STREQ(p->curve[0].legend.text, L"Capacitance ");
  p.y.col.heading = ML_HEADING_NAME;
  pl_check(p.get(), 0);
  EXPECT_STREQ(p->curve[0].legend.text, L"CP ");
  // Division steps in fractions of the client area.
  EXPECT_NEAR(p->steps_bottom.major, 0.144, 1e-12);
  // The minor step is the major step over the default five minor divisions: 0.144 / 5 = 0.0288.
  EXPECT_NEAR(p->steps_bottom.minor, 0.0288, 1e-12);
  EXPECT_NEAR(p->steps_left.major, 0.144, 1e-12);
}

TEST(PlotCheck, FailureTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct Case {
    const char* name;
    std::function<void(ReadyPlot&)> set_up;
    // The global flag is set to 1 before each check and expected back at 0. A null record is what
    // raises it, as the busy-record test shows.
    const wchar_t* error;  // nullptr: the old text stays
    int busy;
  } cases[] = {
      {"no device context and no window", [](ReadyPlot& p) { p->window = nullptr; }, L"Invalid plot frame.", 1},
      {"no title font",
       [](ReadyPlot& p) {
         // Releasing the title font leaves the record without one, which the check reports as an
         // invalid font.
         pl_font_release(&p->title.font);
       },
       L"Invalid font.", 1},
      {"no curves", [](ReadyPlot& p) { p->curve_count = 0; }, L"Invalid number of curves.", 1},
      {"17 curves", [](ReadyPlot& p) { p->curve_count = 17; }, L"Invalid number of curves.", 1},
      {"unequal lengths", [](ReadyPlot& p) { p.x.col.length = 9; }, L"Invalid curve data.", 1},
      {"no X column", [](ReadyPlot& p) { p->curve[0].x = nullptr; }, L"Invalid curve data.", 1},
      {"Y column without values", [](ReadyPlot& p) { p.y.col.values = nullptr; }, L"Invalid curve data.", 1},
      {"more than 8192 points",
       [](ReadyPlot& p) {
         // Both columns get 8193 values so their lengths still agree and only the 8192-point limit
         // is crossed.
         p.x.col.length = 8193;
         p.y.col.length = 8193;
       },
       L"Invalid curve data.", 1},
      {"empty axis range", [](ReadyPlot& p) { p->axis[3].maximum = p->axis[3].minimum; }, L"Invalid axis properties.", 1},
      {"reversed axis range", [](ReadyPlot& p) { p->axis[0].minimum = 2; }, L"Invalid axis properties.", 1},
      {"axis limit not a number", [nan](ReadyPlot& p) { p->axis[1].maximum = nan; }, L"Invalid axis properties.", 1},
      {"zero client width", [](ReadyPlot& p) { p.window.resize(0, 300); }, nullptr, 1},
      {"zero client height without window",
       [](ReadyPlot& p) {
         // With no window, the client size comes from the record's own fields. A zero height fails
         // without writing any error text.
         p->window = nullptr;
         p->dc = recording_dc();
         p->client_width = 300;
         p->client_height = 0;
       },
       nullptr, 1},
      {"every curve hidden", [](ReadyPlot& p) { p->curve[0].style = 0x0F; }, L"Nothing to plot.", 1},
      {"device context only", [](ReadyPlot& p) {
         // A device context and a positive size are enough to pass without a window.
         p->window = nullptr;
         p->dc = recording_dc();
         p->client_width = 300;
         p->client_height = 200;
       },
       nullptr, 0},
  };
  // Each case starts from a fresh tracker and record, so nothing a failing case leaves behind
  // reaches the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontTracker fonts;
    ReadyPlot p;
    ml_copy_text(p->error, L"old text", PL_ERROR_CHARS);
    c.set_up(p);
    PlotErrorFlag = 1;
    pl_check(p.get(), 0);
    EXPECT_EQ(PlotErrorFlag, 0);
    // A case with no error text must keep "old text", showing that a zero client size fails
    // silently.
    EXPECT_STREQ(p->error, c.error != nullptr ? c.error : L"old text");
    EXPECT_EQ(p->busy, c.busy);
  }
}

TEST(PlotCheck, InvalidCurveDataSetsPointsAndStopsPreparing) {
  ReadyPlot p(5);
  // Two more curves on their own columns, with ids 3 to 6, are added at indices 1 and 2.
  TestColumn x2(3, ML_KIND_X, TestColumn::ramp(4)), y2(4, ML_KIND_Y, TestColumn::ramp(4));
  TestColumn x3(5, ML_KIND_X, TestColumn::ramp(6)), y3(6, ML_KIND_Y, TestColumn::ramp(6));
  ml_copy_text(y3.col.label, L"third", 32);
  ASSERT_EQ(pl_curve_add(p.get(), x2.get(), y2.get()), 1);
  ASSERT_EQ(pl_curve_add(p.get(), x3.get(), y3.get()), 2);
  p->curve[1].y = nullptr;  // curve 1 fails; curve 2 is only checked, not prepared
  p->curve[2].points = 99;
  pl_check(p.get(), 0);
  EXPECT_EQ(p->busy, 1);
  EXPECT_STREQ(p->error, L"Invalid curve data.");
  // Curve 0, checked before the failure, got its 5 points, and the failing curve is left with 0.
  EXPECT_EQ(p->curve[0].points, 5);
  EXPECT_EQ(p->curve[1].points, 0);
  // Curve 2 keeps its stale 99 and an empty legend, so preparing stops at the first curve that
  // fails.
  EXPECT_EQ(p->curve[2].points, 99);
  EXPECT_STREQ(p->curve[2].legend.text, L"");
}

TEST(PlotCheck, BusyRecordIsLeftAsItIs) {
  for (int mode : {0, 1}) {
    ReadyPlot p;
    p->busy = 1;
    p->max_points = 0;
    p->curve_count = 7;
    // In both modes a busy record is skipped whole: the maximum stays 0, the bad curve count stays
    // and the window is kept.
    pl_check(p.get(), mode);
    EXPECT_EQ(p->busy, 1);
    EXPECT_EQ(p->max_points, 0);
    EXPECT_EQ(p->curve_count, 7);
    EXPECT_NE(p->window, nullptr);
  }
  // A null record cannot take an error text, so the failure goes to the global flag and text
  // instead.
  pl_check(nullptr, 0);
  EXPECT_EQ(PlotErrorFlag, 1);
  EXPECT_STREQ(PlotErrorText, L"Invalid plot.");
}

TEST(PlotCheck, ReferenceLineCountsOutsideTheRangeHideTheirLines) {
  const struct {
    int count, after;
    bool hidden;
  } cases[] = {{17, 0, true}, {0, 0, true}, {-1, 0, true}, {1, 1, false}, {16, 16, false}};
  // A count outside 1..16 is set to 0 and all sixteen vertical lines are hidden. A count in range
  // stays, its lines shown, and the horizontal lines are untouched.
  for (const auto& c : cases) {
    ReadyPlot p;
    p->vref_count = c.count;
    p->href_count = 3;
    pl_check(p.get(), 0);
    EXPECT_EQ(p->vref_count, c.after) << c.count;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pl_is_hidden(p->vref[i].style), c.hidden) << c.count;
    EXPECT_FALSE(pl_is_hidden(p->href[0].style));
  }
}

TEST(PlotCheck, ReferenceLinesAreMadeSafeBeforeACurveCountFailure) {
  ReadyPlot p;
  p->curve_count = 0;
  p->vref_count = 200;
  p->href_count = 2;
  // The reference-line repair runs before the curve-count test, so even a record that fails is
  // left with count 0 and hidden lines.
  pl_check(p.get(), 0);
  EXPECT_STREQ(p->error, L"Invalid number of curves.");
  EXPECT_EQ(p->vref_count, 0);
  EXPECT_TRUE(pl_is_hidden(p->vref[15].style));
  EXPECT_EQ(p->href_count, 2);
}

TEST(PlotCheck, ItemsAreKeptInsideTheClientArea) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x1, x2;
    double want1, want2;
  } cases[] = {
      {0.95, 1.05, 0.90, 1.00},  // pushed back from the right
      {1.2, 1.2, 0.95, 1.00},    // no width: 0.05 wide at the edge
      {-0.1, 0.2, 0.0, 0.3},     // pushed back from the left
      {-0.5, -0.4, 0.0, 0.1},
      {0.2, 1.5, 0.95, 1.0},     // 1.3 wide counts as no width
      {0.6, 0.4, 0.6, 0.4},      // inside: corners stay, even reversed
      {0.3, 0.3, 0.3, 0.3},
      {nan, 0.5, 0.0, 0.05},     // not a number counts as outside
  };
  for (const auto& c : cases) {
    PlotRect r{c.x1, 0.5, c.x2, 0.6};
    // Cases traced: 0.95..1.05 keeps its 0.1 width but moves to 0.90..1.00, and -0.1..0.2 moves to
    // 0.0..0.3. A zero width, or one over 1 such as 1.3, is placed 0.05 wide at the right edge. A
    // NaN corner instead puts it 0.05 wide at the left edge. A rectangle already inside keeps its
    // corners even when reversed.
    pl_rect_inside(&r);
    EXPECT_NEAR(r.x1, c.want1, 1e-12) << c.x1 << ".." << c.x2;
    EXPECT_NEAR(r.x2, c.want2, 1e-12) << c.x1 << ".." << c.x2;
    EXPECT_NEAR(r.y1, 0.5, 1e-12);
    // The same rule holds across.
    PlotRect t{0.5, c.x1, 0.6, c.x2};
    // The same x cases, placed on y, must give the same results.
    pl_rect_inside(&t);
    EXPECT_NEAR(t.y1, c.want1, 1e-12);
    EXPECT_NEAR(t.y2, c.want2, 1e-12);
  }
  // The check applies it to the items in use only, and to the layout.
  ReadyPlot p;
  // Only text 0 is in use, so text 1 keeps its outside x2 of 1.05 while text 0 is moved to 0.90.
  p->text_count = 1;
  p->text[0].rect = PlotRect{0.95, 0.1, 1.05, 0.2};
  p->text[1].rect = PlotRect{0.95, 0.1, 1.05, 0.2};
  p->ellipse_count = 1;
  p->ellipse[0].pos = PlotRect{-0.1, 0.1, 0.2, 0.2};
  // The frame rectangle is held to the client area too: its x2 of 1.2 becomes 1.0.
  p->frame_rect.x2 = 1.2;
  pl_check(p.get(), 0);
  EXPECT_NEAR(p->text[0].rect.x1, 0.9, 1e-12);
  EXPECT_EQ(p->text[1].rect.x2, 1.05);
  EXPECT_NEAR(p->ellipse[0].pos.x2, 0.3, 1e-12);
  EXPECT_EQ(p->frame_rect.x2, 1.0);
}

TEST(PlotCheck, LegendsShareTheTitleFontAndLineUp) {
  FontTracker fonts;
  ReadyPlot p;
  TestColumn x2(3, ML_KIND_X, TestColumn::ramp(10)), y2(4, ML_KIND_Y, TestColumn::ramp(10));
  ASSERT_EQ(pl_curve_add(p.get(), x2.get(), y2.get()), 1);
  // Curve 1's own legend font is released, so the check has to supply one.
  pl_font_release(&p->curve[1].legend.font);
  p->title.font.size = 14;
  p->title.font.style = 0x10;
  p->title.font.color = pl_rgb(1, 2, 3);
  p->curve[1].legend_rect = PlotRect{0.5, 0.4, 0.7, 0.45};
  p->curve[1].h_drop.style = 0x10;
  p->curve[0].h_drop.style = 0x10;
  p->curve[0].marker.style = PL_MARKER_CIRCLE;
  DcFont* title = p->title.font.handle;
  // Curve 0 gets a circle marker and curve 1 none, to show that only curves without a marker lose
  // their drop lines.
  pl_check(p.get(), 0);
  ASSERT_EQ(p->busy, 0);
  // The title's handle is shared rather than copied. The tracker counts two holds on it, and size,
  // style and colour come from the title font.
  EXPECT_EQ(p->curve[1].legend.font.handle, title);
  EXPECT_EQ(FontTracker::held(title), 2);
  EXPECT_EQ(p->curve[1].legend.font.size, 14);
  EXPECT_EQ(p->curve[1].legend.font.style, 0x10);
  EXPECT_EQ(p->curve[1].legend.font.color, pl_rgb(1, 2, 3));
  // Legend boxes line up on curve 0's x range, while each keeps its own top.
  EXPECT_EQ(p->curve[1].legend_rect.x1, p->curve[0].legend_rect.x1);
  EXPECT_EQ(p->curve[1].legend_rect.x2, p->curve[0].legend_rect.x2);
  EXPECT_EQ(p->curve[1].legend_rect.y1, 0.4);
  EXPECT_EQ(p->curve[1].h_drop.style, 0);    // no marker: no drop lines
  EXPECT_EQ(p->curve[0].h_drop.style, 0x10);
  // Releasing the legend's font leaves the title's.
  pl_curve_remove(p.get(), 1);
  EXPECT_EQ(FontTracker::held(title), 1);
  EXPECT_EQ(p->title.font.handle, title);
}

TEST(PlotAxisCheck, TitleRectanglesAreKeptOrPlacedAnew) {
  const struct {
    int axis;
    PlotRect in;
    bool kept;
    PlotRect placed;
  } cases[] = {
      {PL_AXIS_LEFT, {0.01, 0.49, 0.05, 0.51}, true, {}},
      {PL_AXIS_BOTTOM, {0.01, 0.49, 0.05, 0.51}, true, {}},  // 0.04 wide, 0.02 high
      {PL_AXIS_BOTTOM, {0.49, 0.94, 0.495, 0.98}, false, {0.49, 0.94, 0.51, 0.98}},
      {PL_AXIS_TOP, {0.49, 0.0, 0.51, 0.04}, false, {0.49, 0.02, 0.51, 0.06}},
      {PL_AXIS_LEFT, {0.01, 0.49, 0.05, 0.495}, false, {0.02, 0.49, 0.06, 0.51}},
      {PL_AXIS_RIGHT, {0.95, 0.49, 1.0, 0.51}, false, {0.94, 0.49, 0.98, 0.51}},
  };
  for (const auto& c : cases) {
    auto p = make_plot();
    p->axis[c.axis].title_rect = c.in;
    // False means the axis passed. Rectangles placed anew measure 0.02 along the axis from the old
    // start 0.49 and 0.04 across, placed 0.02 from their edge: 0.02..0.06 at the top and left,
    // 0.94..0.98 at the bottom and right.
    EXPECT_FALSE(pl_axis_check(p.get(), c.axis));
    const PlotRect want = c.kept ? c.in : c.placed;
    const PlotRect& got = p->axis[c.axis].title_rect;
    EXPECT_NEAR(got.x1, want.x1, 1e-12) << c.axis;
    EXPECT_NEAR(got.y1, want.y1, 1e-12) << c.axis;
    EXPECT_NEAR(got.x2, want.x2, 1e-12) << c.axis;
    EXPECT_NEAR(got.y2, want.y2, 1e-12) << c.axis;
  }
}

TEST(PlotAxisCheck, DivisionsAndShownFlags) {
  struct Want {
    int major, minor;
    int major_grid, minor_grid, minor_ticks;
  };
  const struct Case {
    const char* name;
    std::function<void(PlotAxis&)> set_up;
    Want want;
  } cases[] = {
      {"defaults", [](PlotAxis&) {}, {5, 5, 1, 0, 0}},
      {"log 1..1000",
       [](PlotAxis& a) {
         // Three decades from 1 to 1000 give 3 major divisions and 9 minor ones.
         a.log = 1;
         a.minimum = 1;
         a.maximum = 1000;
       },
       {3, 9, 1, 0, 0}},
      {"tick step 0.25", [](PlotAxis& a) { a.tick_step = 0.25; }, {4, 5, 1, 0, 0}},
      {"tick step too small", [](PlotAxis& a) { a.tick_step = 0.05; }, {5, 5, 1, 0, 0}},
      {"tick step too large", [](PlotAxis& a) { a.tick_step = 0.5; }, {5, 5, 1, 0, 0}},
      {"no major divisions",
       [](PlotAxis& a) {
         // With no major divisions the major grid is switched off, which also takes the requested
         // minor grid away.
         a.major_divisions = 0;
         a.minor_grid_shown = 1;
       },
       {0, 5, 0, 0, 0}},
      {"25 major divisions",
       [](PlotAxis& a) {
         // Major divisions are capped at 20, and with that many the minor grid is dropped.
         a.major_divisions = 25;
         a.minor_grid_shown = 1;
       },
       {20, 5, 1, 0, 0}},
      {"minor grid with few divisions", [](PlotAxis& a) { a.minor_grid_shown = 1; }, {5, 5, 1, 1, 0}},
      {"minor grid with 6 divisions",
       [](PlotAxis& a) {
         // The minor grid survives with 5 major divisions but not with 6.
         a.minor_grid_shown = 1;
         a.major_divisions = 6;
       },
       {6, 5, 1, 0, 0}},
      {"no minor divisions",
       [](PlotAxis& a) {
         // Zero minor divisions turn the minor grid off, while 12 are capped to 10 and keep it.
         a.minor_grid_shown = 1;
         a.minor_divisions = 0;
       },
       {5, 0, 1, 0, 0}},
      {"12 minor divisions",
       [](PlotAxis& a) {
         a.minor_grid_shown = 1;
         a.minor_divisions = 12;
       },
       {5, 10, 1, 1, 0}},
      {"minor grid without major grid",
       [](PlotAxis& a) {
         // The minor grid and minor ticks each need their major counterpart shown.
         a.minor_grid_shown = 1;
         a.major_grid_shown = 0;
       },
       {5, 5, 0, 0, 0}},
      {"minor ticks without major ticks",
       [](PlotAxis& a) {
         a.minor_ticks_shown = 1;
         a.major_ticks_shown = 0;
       },
       {5, 5, 1, 0, 0}},
      {"minor ticks with major ticks", [](PlotAxis& a) { a.minor_ticks_shown = 1; }, {5, 5, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = make_plot();
    PlotAxis& a = p->axis[PL_AXIS_LEFT];
    c.set_up(a);
    EXPECT_FALSE(pl_axis_check(p.get(), PL_AXIS_LEFT));
    EXPECT_EQ(a.major_divisions, c.want.major);
    EXPECT_EQ(a.minor_divisions, c.want.minor);
    EXPECT_EQ(a.major_grid_shown, c.want.major_grid);
    EXPECT_EQ(a.minor_grid_shown, c.want.minor_grid);
    EXPECT_EQ(a.minor_ticks_shown, c.want.minor_ticks);
  }
}

TEST(PlotAxisCheck, EmptyRangeAndEmptyFormat) {
  auto p = make_plot();
  p->axis[0].format[0] = L'\0';
  EXPECT_FALSE(pl_axis_check(p.get(), 0));
  // An empty format is filled with "%.3f" while the axis still passes.
  EXPECT_STREQ(p->axis[0].format, L"%.3f");
  p->axis[0].minimum = 1;
  p->axis[0].major_divisions = 40;
  // True reports failure. Minimum 1 makes the range empty, and a failed check leaves the other
  // fields as they were, so 40 divisions are not capped.
  EXPECT_TRUE(pl_axis_check(p.get(), 0));
  EXPECT_EQ(p->axis[0].major_divisions, 40);  // nothing else changes
  p->axis[0].minimum = -std::numeric_limits<double>::infinity();
  // An infinite limit fails, as do a missing axis and a null record.
  EXPECT_TRUE(pl_axis_check(p.get(), 0));
  EXPECT_TRUE(pl_axis_check(p.get(), 4));
  EXPECT_TRUE(pl_axis_check(nullptr, 0));
}

TEST(PlotDetach, ClearsHandlesReferencesAndReleasesFonts) {
  FontTracker fonts;
  ReadyPlot p;
  // The context pointer is not a real context; the detach must only clear it, never use it.
  p->dc = reinterpret_cast<DcContext*>(&p);
  for (PlotAxis& a : p->axis) {
    a.title.font.handle = pl_font_create(&a.title.font);
    a.label_font.handle = pl_font_create(&a.label_font);
  }
  p->text[4].font.handle = pl_font_create(&p->text[4].font);
  p->current_curve = 0;
  ASSERT_GT(fonts.live(), 0);
  // The detach releases every font the record made, so none stays live, and it clears window,
  // context, curve count, column pointers, ids and point counts.
  pl_check(p.get(), 1);
  EXPECT_EQ(p->busy, 0);
  EXPECT_EQ(fonts.live(), 0);
  EXPECT_EQ(p->window, nullptr);
  EXPECT_EQ(p->dc, nullptr);
  EXPECT_EQ(p->curve_count, 0);
  EXPECT_EQ(p->curve[0].x, nullptr);
  EXPECT_EQ(p->curve[0].y, nullptr);
  EXPECT_EQ(p->curve[0].x_id, 0);
  EXPECT_EQ(p->curve[0].y_id, 0);
  EXPECT_EQ(p->curve[0].points, 0);
  EXPECT_EQ(p->text[4].font.handle, nullptr);
}

// A stored record may hold any font size (1e9 and the most negative 32-bit
// value overflowed the drawing's pixel arithmetic). The detach holds every
// size to 1..500 points; a size outside becomes that font's default.
TEST(PlotDetach, FontSizesOutsideOneToFiveHundredPointsBecomeTheirDefaults) {
  // Zero, -1, 501 and the extremes of 32-bit integers all lie outside 1..500.
  const int32_t hostile[] = {0, -1, 501, 1000000000, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max()};
  for (int32_t size : hostile) {
    auto p = make_plot();
    p->title.font.size = size;
    for (PlotAxis& a : p->axis) {
      a.title.font.size = size;
      a.label_font.size = size;
    }
    for (PlotCurve& c : p->curve) c.legend.font.size = size;
    for (PlotText& t : p->text) t.font.size = size;
    pl_check(p.get(), 1);
    ASSERT_EQ(p->busy, 0) << size;
    // Defaults differ by font: 8 for the title, axis labels and legends, 10 for axis titles and
    // free texts.
    EXPECT_EQ(p->title.font.size, 8) << size;
    for (const PlotAxis& a : p->axis) {
      EXPECT_EQ(a.title.font.size, 10) << size;
      EXPECT_EQ(a.label_font.size, 8) << size;
    }
    for (const PlotCurve& c : p->curve) EXPECT_EQ(c.legend.font.size, 8) << size;
    for (const PlotText& t : p->text) EXPECT_EQ(t.font.size, 10) << size;
  }
  // The limits themselves are kept.
  for (int32_t size : {1, 500}) {
    // The limits 1 and 500 themselves are kept.
    auto p = make_plot();
    p->title.font.size = size;
    p->text[3].font.size = size;
    pl_check(p.get(), 1);
    EXPECT_EQ(p->title.font.size, size);
    EXPECT_EQ(p->text[3].font.size, size);
  }
}

TEST(PlotDetach, AStoredCopyHoldsNoHandles) {
  FontTracker fonts;
  ReadyPlot p;
  TestColumn x2(7, ML_KIND_X, TestColumn::ramp(10)), y2(8, ML_KIND_Y, TestColumn::ramp(10));
  pl_curve_add(p.get(), x2.get(), y2.get());
  p->current_curve = 1;
  p->text[0].font.handle = pl_font_create(&p->text[0].font);
  const int live = fonts.live();

  auto stored = make_zeroed_plot();
  // The detach runs on a copy, so the live font count stays as before: the source keeps its
  // handles.
  pl_copy(stored.get(), p.get());
  pl_check(stored.get(), 1);
  ASSERT_EQ(stored->busy, 0);
  ASSERT_EQ(PlotErrorFlag, 0);
  EXPECT_EQ(fonts.live(), live);  // the source keeps its fonts
  const auto b = encode(stored.get());
  ASSERT_EQ(b.size(), 35616u);
  // Offsets that must read zero in the image. Four blocks repeat every 944 bytes from 776, and
  // sixteen every 752 bytes from 5584 and every 648 from 19680.
  std::vector<int> zero = {4, 8, 120 + 640, 5576, 5580};
  for (int i = 0; i < 4; ++i) {
    zero.push_back(776 + 944 * i + 32 + 640);
    zero.push_back(776 + 944 * i + 784 + 80);
  }
  for (int i = 0; i < 16; ++i) {
    const int c = 5584 + 752 * i;
    for (int k : {4, 8, 12, 16, 20, 24, 28, 40 + 640}) zero.push_back(c + k);
    zero.push_back(19680 + 648 * i + 640);
  }
  for (int at : zero) EXPECT_EQ(ml_get_i32(b.data() + at), 0) << "offset " << at;
  // Attributes travel: curve 1's line byte is in the image.
  EXPECT_EQ(b[5584 + 752 + 720], 0x11);
}

// A stored record that a hostile or broken file could hold.
std::vector<uint8_t> hostile_image() {
  // A zero-filled image of the full record size, with fields written past their limits.
  std::vector<uint8_t> b(PL_RECORD_IMAGE_SIZE, 0);
  // Writes units copies of one 16-bit unit from byte offset at.
  auto fill_text = [&](int at, int units, wchar_t c) {
    for (int i = 0; i < units; ++i) ml_put_u16(b.data() + at + 2 * i, static_cast<uint16_t>(c));
  };
  // Eight 32-bit fields set to 200, beyond the 16 the detach allows.
  for (int at : {5576, 5580, 17616, 17620, 19672, 30048, 31080, 31984}) ml_put_i32(b.data() + at, 200);
  fill_text(120 + 6, 257, L'T');      // title without terminator
  fill_text(120 + 560, 32, L'F');     // title face without terminator
  fill_text(4552, 256, L'x');         // link expression
  fill_text(35092, 256, L'e');        // error text
  for (int i = 0; i < 4; ++i) {
    const int a = 776 + 944 * i;
    // Each axis gets a valid 0..1 range, since an empty range alone would reject the record.
    ml_put_f64(b.data() + a + 8, 0.0);
    ml_put_f64(b.data() + a + 16, 1.0);
    // Three of the formats are unusable and must come back as "%.3f"; only "%.2e" is kept.
    const wchar_t* fmt = i == 0 ? L"%s%n" : (i == 1 ? L"%.3f%n" : (i == 2 ? L"%d" : L"%.2e"));
    ml_put_text(b.data() + a + 680, fmt, 32);
    ml_put_i32(b.data() + a + 32 + 520, 1 << 30);  // title length far beyond its text
    ml_put_u8(b.data() + a + 761, 255);
    ml_put_u8(b.data() + a + 767, 255);
  }
  for (int i = 0; i < 16; ++i) {
    fill_text(19680 + 648 * i + 6, 257, L'A');
    // Each free text has a negative length and a NaN field next to 257 units of text with no
    // terminator.
    ml_put_i32(b.data() + 19680 + 648 * i + 520, -7);
    ml_put_f64(b.data() + 19680 + 648 * i + 528, std::numeric_limits<double>::quiet_NaN());
    fill_text(5584 + 752 * i + 40 + 6, 257, L'L');
    ml_put_i32(b.data() + 5584 + 752 * i + 4, 1 << 20);
  }
  ml_put_i32(b.data() + 35604, 1 << 30);
  return b;
}

TEST(PlotDetach, HostileStoredRecordIsMadeSafe) {
  FontTracker fonts;
  const auto image = hostile_image();
  auto p = make_zeroed_plot();
  // The image is decoded into a zeroed record, then detached as a loaded record would be.
  pl_record_decode(p.get(), image.data());
  pl_check(p.get(), 1);
  ASSERT_EQ(p->busy, 0);
  EXPECT_EQ(p->curve_count, 0);
  EXPECT_EQ(p->current_curve, 0);
  for (int32_t n : {p->vref_count, p->href_count, p->text_count, p->line_count, p->rect_count, p->ellipse_count})
    EXPECT_EQ(n, 16);
  EXPECT_EQ(p->max_points, 1024);
  EXPECT_STREQ(p->axis[0].format, L"%.3f");
  EXPECT_STREQ(p->axis[1].format, L"%.3f");
  EXPECT_STREQ(p->axis[2].format, L"%.3f");
  EXPECT_STREQ(p->axis[3].format, L"%.2e");
  // Texts are cut to fit with their terminator: 256 units for the title and 255 for the link
  // expression.
  EXPECT_EQ(std::wcslen(p->title.text), 256u);
  // The face field holds 31 units plus the terminator.
  EXPECT_EQ(std::wcslen(p->title.font.face), 31u);
  EXPECT_EQ(std::wcslen(p->link[0]), 255u);
  // Lengths follow the text kept. Axis 0's empty title gives 0 rather than 1 << 30, and text 3's
  // 256 kept units give 256 rather than -7.
  EXPECT_EQ(p->axis[0].title.length, 0);
  EXPECT_EQ(p->text[3].length, 256);
  // The division counts come out at the caps of 20 and 10 the axis check uses.
  EXPECT_EQ(p->axis[0].major_divisions, 20);
  EXPECT_EQ(p->axis[0].minor_divisions, 10);
  for (const PlotCurve& c : p->curve) EXPECT_EQ(c.points, 0);

  // The record is now usable: attach it, add a curve, check it for drawing.
  FakeWindow window(400, 300);
  TestColumn x(1, ML_KIND_X, TestColumn::ramp(20)), y(2, ML_KIND_Y, TestColumn::ramp(20));
  // A detached record has no window or fonts, so both must be attached before a check for drawing.
  p->window = &window;
  p->title.font.handle = pl_font_create(&p->title.font);
  // Index 0, because the detach left no curves.
  ASSERT_EQ(pl_curve_add(p.get(), x.get(), y.get()), 0);
  pl_check(p.get(), 0);
  EXPECT_EQ(p->busy, 0);
  for (int i = 0; i < 16; ++i) {
    EXPECT_GE(p->text[i].rect.x1, 0.0);
    EXPECT_LE(p->text[i].rect.x2, 1.0);
  }
  // Autoscale must work on the repaired record and set the bottom axis from the new curve's data.
  pl_autoscale(p.get());
  EXPECT_EQ(p->axis[PL_AXIS_BOTTOM].maximum, 19.0);
  // The title font made here is released by hand before the tracker ends.
  release_fonts(p.get());
}

TEST(PlotDetach, AStoredRecordWithAnEmptyAxisIsRejected) {
  auto p = make_plot();
  p->axis[2].minimum = 5;
  p->axis[2].maximum = 5;
  // The detach rejects an empty axis range just as the check before drawing does.
  pl_check(p.get(), 1);
  EXPECT_EQ(p->busy, 1);
  EXPECT_STREQ(p->error, L"Invalid axis properties.");
}

// A text that fills its field: the stored form holds only whole characters
// that fit with the terminator, and the length says what is stored, so the
// record is stored with the same bytes from its first store on. Read from
// a file (the last character beyond U+FFFF in the field's last two units,
// the length 256) or typed in memory (256 characters, the last beyond
// U+FFFF), it keeps 255 characters.
TEST(PlotDetach, ATextThatFillsItsFieldKeepsWholeCharactersAndTheirLength) {
  const wchar_t smile = static_cast<wchar_t>(0x1F600);
  const std::wstring kept(255, L'a');
  // The offset and stride of free-text blocks match those in the hostile image above.
  const int text_at = 19680 + 648 * 2;  // free text 2
  for (const bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "read from a file" : "typed in memory");
    auto p = make_plot();
    p->text_count = 3;
    if (from_file) {
      std::vector<uint8_t> image = encode(p.get());
      // 255 single-unit characters fill units 0 to 254, then one surrogate pair takes units 255
      // and 256 with no room for a terminator.
      for (int i = 0; i < 255; ++i) ml_put_u16(image.data() + text_at + 6 + 2 * i, u'a');
      ml_put_u16(image.data() + text_at + 6 + 2 * 255, 0xD83D);
      ml_put_u16(image.data() + text_at + 6 + 2 * 256, 0xDE00);
      ml_put_i32(image.data() + text_at + 520, 256);
      pl_record_decode(p.get(), image.data());
    } else {
      const std::wstring typed = kept + smile;
      // The typed copy must go through ml_copy_text's own limit first, so both paths reach the
      // detach with an overfull text.
      ml_copy_text(p->text[2].text, typed.c_str(), PL_TEXT_CHARS);
      p->text[2].length = 256;
    }
    pl_check(p.get(), 1);
    ASSERT_EQ(p->busy, 0);
    EXPECT_EQ(std::wstring(p->text[2].text), kept);
    // The split pair is dropped whole, and the length is set to the 255 characters kept.
    EXPECT_EQ(p->text[2].length, 255);
    const std::vector<uint8_t> first = encode(p.get());
    EXPECT_EQ(ml_get_i32(first.data() + text_at + 520), 255);
    auto again = make_zeroed_plot();
    pl_record_decode(again.get(), first.data());
    pl_check(again.get(), 1);
    // Decoding and detaching the first stored image again must give the same bytes, so a second
    // store changes nothing.
    EXPECT_EQ(encode(again.get()), first);
  }
}

}  // namespace
