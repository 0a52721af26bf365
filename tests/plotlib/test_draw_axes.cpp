// Frame and axes on the recording device: background bands, grid lines and
// ticks of linear and logarithmic axes, axis lines, labels and titles, and
// their hit rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "test_draw_util.h"

namespace {

constexpr DcColor kMajorGrid = 0x0000A0;
constexpr DcColor kMinorGrid = 0x00A000;
constexpr DcColor kMajorTick = 0xA00000;
constexpr DcColor kMinorTick = 0xA0A000;

// Distinct colours for every part of one axis, so a segment tells its role.
void colour_axis(PlotAxis& a) {
  a.major_grid_color = pl_rgb(0xA0, 0, 0);
  a.minor_grid_color = pl_rgb(0, 0xA0, 0);
  a.major_tick_color = pl_rgb(0, 0, 0xA0);
  a.minor_tick_color = pl_rgb(0, 0xA0, 0xA0);
}

// Only the bottom axis draws.
void only_bottom(DrawFixture& f) {
  for (int a = 1; a < 4; ++a) f->axis[a].style = 0x0F;
}

// The value of one unit in the last digit of a number text: 0.001 for
// "2.125", 1e+306 for "1.79e+308", 1 for "120000".
long double last_digit_unit(const std::wstring& text) {
  const size_t e = text.find_first_of(L"eE");
  const std::wstring mantissa = text.substr(0, e);
  const size_t point = mantissa.find(L'.');
  const long double decimals = point == std::wstring::npos ? 0 : static_cast<long double>(mantissa.size() - point - 1);
  const long double exponent = e == std::wstring::npos ? 0 : std::stold(text.substr(e + 1));
  return std::pow(10.0L, exponent - decimals);
}

std::vector<int32_t> xs_of(const std::vector<DcSegment>& segs) {
  std::vector<int32_t> out;
  for (const DcSegment& s : segs) out.push_back(s.x1);
  return out;
}

}  // namespace

TEST(PlotBackground, FillsFourBandsAndTheFrameAndSetsHitRectangles) {
  DrawFixture f;
  f->background = pl_rgb(1, 2, 3);
  f->window_rect = {0, 0, 1, 1};
  pl_draw_background(f.get());
  const std::vector<DcCall> fills = f.dc.calls(DcOp::fill_rect);
  ASSERT_EQ(fills.size(), 5u);
  const std::vector<std::vector<int32_t>> rects = {
      {0, 0, 800, 80}, {0, 560, 800, 640}, {0, 80, 100, 560}, {700, 80, 800, 560}, {100, 80, 700, 560}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::vector<int32_t>(fills[i].args.begin(), fills[i].args.begin() + 4), rects[i]);
    EXPECT_EQ(static_cast<DcColor>(fills[i].args[5]), i < 4 ? dc_rgb(1, 2, 3) : kFrameFill);
  }
  EXPECT_EQ(f->hit_window.right, 800);
  EXPECT_EQ(f->hit_frame.left, 100);
  EXPECT_EQ(f->hit_frame.top, 80);
  EXPECT_EQ(f->hit_frame.right, 700);
  EXPECT_EQ(f->hit_frame.bottom, 560);
  EXPECT_EQ(f.dc.live_brushes(), 0);
}

TEST(PlotAxisTicks, LinearBottomAxisGridAndTicksByMode) {
  struct Case {
    const char* name;
    uint8_t majors, minors;
    uint8_t major_grid, minor_grid, major_ticks, minor_ticks;
    size_t major_grid_lines, minor_grid_lines, major_ticks_n, minor_ticks_n;
  };
  const Case cases[] = {
      {"5 and 5, minor grid", 5, 5, 1, 1, 1, 0, 4, 20, 4, 0},
      {"minor grid", 4, 4, 1, 1, 1, 0, 3, 12, 3, 0},
      {"minor grid with minor ticks", 4, 4, 1, 1, 1, 1, 3, 12, 3, 12},
      {"minor ticks only, major grid ignored", 4, 4, 1, 0, 1, 1, 0, 0, 3, 12},
      {"major grid only", 4, 4, 1, 0, 1, 0, 3, 0, 3, 0},
      {"major ticks only", 4, 4, 0, 0, 1, 0, 0, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    PlotAxis& a = f->axis[PL_AXIS_BOTTOM];
    colour_axis(a);
    a.major_divisions = c.majors;
    a.minor_divisions = c.minors;
    a.major_grid_shown = c.major_grid;
    a.minor_grid_shown = c.minor_grid;
    a.major_ticks_shown = c.major_ticks;
    a.minor_ticks_shown = c.minor_ticks;
    pl_draw_axis_ticks(f.get(), PL_AXIS_BOTTOM, 1, 0, 1, 0);
    EXPECT_EQ(f->busy, 0);
    const auto major_grid = f.segments_in(kMajorGrid);
    const auto minor_grid = f.segments_in(kMinorGrid);
    const auto major_ticks = f.segments_in(kMajorTick);
    const auto minor_ticks = f.segments_in(kMinorTick);
    EXPECT_EQ(major_grid.size(), c.major_grid_lines);
    EXPECT_EQ(minor_grid.size(), c.minor_grid_lines);
    EXPECT_EQ(major_ticks.size(), c.major_ticks_n);
    EXPECT_EQ(minor_ticks.size(), c.minor_ticks_n);
    EXPECT_EQ(f.dc.live_pens(), 0);
    EXPECT_TRUE(f.dc.defaults_selected());
    if (c.majors != 4) continue;
    // Majors every 150 pixels inside the frame, never on its edges.
    for (const auto* set : {&major_grid, &major_ticks}) {
      if (set->empty()) continue;
      EXPECT_EQ(xs_of(*set), (std::vector<int32_t>{250, 400, 550}));
    }
    for (const DcSegment& s : major_grid) {
      EXPECT_EQ(s.y1, 80);
      EXPECT_EQ(s.y2, 560);
    }
    // Minors every 37.5 pixels, none on a major position or an edge.
    std::set<int32_t> minor_x;
    for (const auto& s : minor_grid) minor_x.insert(s.x1);
    for (const auto& s : minor_ticks) minor_x.insert(s.x1);
    for (int32_t x : minor_x) EXPECT_NE((x - 100) % 150, 0) << x;
    if (!minor_x.empty()) {
      EXPECT_EQ(*minor_x.begin(), 138);
      EXPECT_EQ(*minor_x.rbegin(), 663);
    }
    // Ticks 8 pixels (minor 4) up into the frame from its bottom row.
    for (const DcSegment& s : major_ticks) {
      EXPECT_EQ(s.y1, 560);
      EXPECT_EQ(s.y2, 552);
    }
    for (const DcSegment& s : minor_ticks) EXPECT_EQ(s.y2, 556);
  }
}

TEST(PlotAxisTicks, TickDirectionOfEachAxis) {
  struct Case {
    int axis;
    uint8_t inward;
    int32_t from, to;  // tick end across the axis
  };
  // Frame 100..700 x 80..560, tick length 8.
  const Case cases[] = {
      {PL_AXIS_BOTTOM, 1, 560, 552}, {PL_AXIS_BOTTOM, 0, 560, 568}, {PL_AXIS_TOP, 1, 80, 88},
      {PL_AXIS_TOP, 0, 80, 72},      {PL_AXIS_LEFT, 1, 100, 108},   {PL_AXIS_LEFT, 0, 100, 92},
      {PL_AXIS_RIGHT, 1, 700, 692},  {PL_AXIS_RIGHT, 0, 700, 708},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " inward " << int(c.inward));
    DrawFixture f;
    PlotAxis& a = f->axis[c.axis];
    colour_axis(a);
    a.major_grid_shown = 0;
    a.ticks_inward = c.inward;
    pl_draw_axis_ticks(f.get(), c.axis, 0, 1, 0, 1);
    const auto ticks = f.segments_in(kMajorTick);
    ASSERT_EQ(ticks.size(), 4u);
    const bool horizontal = c.axis == PL_AXIS_BOTTOM || c.axis == PL_AXIS_TOP;
    for (const DcSegment& s : ticks) {
      EXPECT_EQ(horizontal ? s.y1 : s.x1, c.from);
      EXPECT_EQ(horizontal ? s.y2 : s.x2, c.to);
    }
    // Vertical axes count their positions upwards from the frame bottom.
    if (!horizontal) {
      EXPECT_EQ(ticks[0].y1, 560 - 96);
    }
  }
}

TEST(PlotAxisTicks, MajorGridTicksStartAtTheFrameBottomOrLeftEdge) {
  for (uint8_t side : {1, 0}) {
    DrawFixture f;
    f->curve_count = 1;  // a curve on the top axis only: its grid shows
    PlotAxis& a = f->axis[PL_AXIS_TOP];
    colour_axis(a);
    a.tick_side = side;
    pl_draw_axis_ticks(f.get(), PL_AXIS_TOP, 0, 1, 0, 0);
    const auto ticks = f.segments_in(kMajorTick);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].y1, 560);
    EXPECT_EQ(ticks[0].y2, side == 1 ? 552 : 568);
  }
}

TEST(PlotAxisTicks, SecondaryAxisGridOnlyWithoutPrimaryCurves) {
  struct Case {
    const char* name;
    int bottom, top;
    bool grid_drawn;
  };
  const Case cases[] = {
      {"curve on the bottom axis", 1, 1, false},
      {"no curve on the top axis", 0, 0, false},
      {"curves only on the top axis", 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    f->curve_count = 1;
    PlotAxis& a = f->axis[PL_AXIS_TOP];
    colour_axis(a);
    pl_draw_axis_ticks(f.get(), PL_AXIS_TOP, c.bottom, c.top, 1, 0);
    EXPECT_EQ(!f.segments_in(kMajorGrid).empty(), c.grid_drawn);
    EXPECT_EQ(a.major_grid_shown, c.grid_drawn ? 1 : 0);
    EXPECT_EQ(a.minor_grid_shown, 0);
  }
}

TEST(PlotAxisTicks, LogarithmicAxes) {
  {
    // 1 .. 1000: three decades, minor grid at log10(2..9) of each.
    DrawFixture f;
    PlotAxis& a = f->axis[PL_AXIS_BOTTOM];
    colour_axis(a);
    a.log = 1;
    a.minimum = 1;
    a.maximum = 1000;
    a.minor_grid_shown = 1;
    a.minor_divisions = 9;
    pl_draw_axis_ticks(f.get(), PL_AXIS_BOTTOM, 1, 0, 1, 0);
    EXPECT_EQ(a.major_divisions, 3);
    EXPECT_EQ(xs_of(f.segments_in(kMajorGrid)), (std::vector<int32_t>{300, 500}));
    const auto minor = f.segments_in(kMinorGrid);
    ASSERT_EQ(minor.size(), 24u);
    for (int k = 0; k < 8; ++k) {
      // Cumulative steps log10((k + 1) / k) add up to log10(k + 2).
      const int32_t expected = 100 + static_cast<int32_t>(std::ceil(std::log10(k + 2.0) * 200 - 1e-9));
      EXPECT_NEAR(minor[static_cast<size_t>(k)].x1, expected, 1) << k;
    }
  }
  {
    // 1e-12 .. 1e12: 24 decades, every second major line, no minors.
    DrawFixture f;
    PlotAxis& a = f->axis[PL_AXIS_BOTTOM];
    colour_axis(a);
    a.log = 1;
    a.minimum = 1e-12;
    a.maximum = 1e12;
    a.minor_grid_shown = 1;
    a.minor_ticks_shown = 1;
    pl_draw_axis_ticks(f.get(), PL_AXIS_BOTTOM, 1, 0, 1, 0);
    EXPECT_EQ(a.major_divisions, 24);
    EXPECT_EQ(a.minor_grid_shown, 0);
    EXPECT_EQ(a.minor_ticks_shown, 0);
    EXPECT_EQ(f.segments_in(kMajorGrid).size(), 11u);  // positions 2, 4, ..., 22
    EXPECT_TRUE(f.segments_in(kMinorGrid).empty());
    EXPECT_EQ(f.segments_in(kMajorGrid)[0].x1, 150);
  }
}

TEST(PlotAxisTicks, TooSmallFrameFailsAndStopsTheOtherAxisOperations) {
  DrawFixture f(160, 200);  // a frame 120 pixels wide
  pl_draw_axis_ticks(f.get(), PL_AXIS_BOTTOM, 1, 0, 1, 0);
  EXPECT_STREQ(f->error, L"Invalid plot frame.");
  EXPECT_EQ(f->busy, 1);
  f.dc.clear();
  pl_draw_axis_line(f.get(), PL_AXIS_BOTTOM);
  pl_draw_axis_labels(f.get(), PL_AXIS_BOTTOM);
  EXPECT_TRUE(f.dc.calls().empty());
}

TEST(PlotAxisTicks, NothingForAHiddenOrUnusedAxisOrNoDivisions) {
  for (uint8_t style : {0x0F, 0xF0}) {
    DrawFixture f;
    f->axis[PL_AXIS_LEFT].style = style;
    pl_draw_axis_ticks(f.get(), PL_AXIS_LEFT, 1, 0, 1, 0);
    EXPECT_TRUE(f.dc.segments().empty());
    EXPECT_EQ(f->busy, 0);
  }
  DrawFixture f;
  f->axis[PL_AXIS_LEFT].major_divisions = 0;
  pl_draw_axis_ticks(f.get(), PL_AXIS_LEFT, 1, 0, 1, 0);
  EXPECT_TRUE(f.dc.segments().empty());
  EXPECT_EQ(f->busy, 0);
}

TEST(PlotAxisLine, LiesOnItsFrameEdgeAndMeetsTheOthers) {
  struct Case {
    int axis;
    int width;
    std::vector<int32_t> line;  // x1, y1, x2, y2
    size_t squares;
  };
  const Case cases[] = {
      {PL_AXIS_BOTTOM, 1, {100, 560, 701, 560}, 0}, {PL_AXIS_TOP, 1, {100, 80, 701, 80}, 0},
      {PL_AXIS_LEFT, 1, {100, 80, 100, 561}, 2},    {PL_AXIS_RIGHT, 1, {700, 80, 700, 561}, 2},
      {PL_AXIS_BOTTOM, 3, {100, 560, 700, 560}, 0}, {PL_AXIS_BOTTOM, 4, {100, 560, 700, 560}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " width " << c.width);
    DrawFixture f;
    PlotAxis& a = f->axis[c.axis];
    a.line_width = static_cast<uint8_t>(c.width);
    a.line_color = pl_rgb(9, 8, 7);
    pl_draw_axis_line(f.get(), c.axis);
    const auto segs = f.dc.segments();
    ASSERT_GE(segs.size(), 1u);
    EXPECT_EQ((std::vector<int32_t>{segs[0].x1, segs[0].y1, segs[0].x2, segs[0].y2}), c.line);
    EXPECT_EQ(segs[0].pen.width, c.width);
    EXPECT_EQ(segs[0].pen.color, dc_rgb(9, 8, 7));
    const auto squares = f.dc.calls(DcOp::rectangle);
    EXPECT_EQ(squares.size(), c.squares);
    for (const DcCall& s : squares) {
      EXPECT_EQ(s.args[2] - s.args[0], std::max(c.width, 1));
      EXPECT_EQ(s.brush.color, dc_rgb(9, 8, 7));
    }
    EXPECT_EQ(f.dc.live_pens(), 0);
  }
  // A side axis squares its ends by the wider of its own and its neighbour's width.
  DrawFixture f;
  f->axis[PL_AXIS_BOTTOM].line_width = 6;
  f->axis[PL_AXIS_LEFT].line_width = 2;
  pl_draw_axis_line(f.get(), PL_AXIS_LEFT);
  const auto squares = f.dc.calls(DcOp::rectangle);
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(squares[0].args[2] - squares[0].args[0], 2);  // top end
  EXPECT_EQ(squares[1].args, (std::vector<int32_t>{97, 557, 103, 563}));
}

TEST(PlotAxisLine, HiddenAxisHasNoLineUnusedAxisKeepsIt) {
  DrawFixture f;
  f->axis[PL_AXIS_BOTTOM].style = 0x0F;
  pl_draw_axis_line(f.get(), PL_AXIS_BOTTOM);
  EXPECT_TRUE(f.dc.segments().empty());
  f->axis[PL_AXIS_BOTTOM].style = 0xF0;
  pl_draw_axis_line(f.get(), PL_AXIS_BOTTOM);
  EXPECT_EQ(f.dc.segments().size(), 1u);
}

TEST(PlotAxisLabels, LinearLabelsAreFormattedTidiedAndPlaced) {
  DrawFixture f;
  only_bottom(f);
  PlotAxis& a = f->axis[PL_AXIS_BOTTOM];
  a.title_shown = 0;
  pl_draw_axis_labels(f.get(), PL_AXIS_BOTTOM);
  EXPECT_EQ(f->busy, 0);
  std::vector<std::wstring> texts;
  for (const DcCall& c : f.dc.calls(DcOp::draw_text)) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"0", L"0.2", L"0.4", L"0.6", L"0.8", L"1"}));
  f.dc.clear();
  a.major_divisions = 4;
  pl_draw_axis_labels(f.get(), PL_AXIS_BOTTOM);
  const auto labels = f.dc.calls(DcOp::draw_text);
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[1].text, L"0.25");
  // Centred on 100 + 150 i with half-width min(0.5 step, 0.125, 0.125) =
  // 0.09375 of the width (75 pixels), below the frame by the gap.
  const DcFontSpec desc = pl_font_spec(&a.label_font, 0);
  const int32_t gap = std::clamp(RecordingDc::metrics_for(desc).height / 2, 2, 20);
  for (size_t i = 0; i < labels.size(); ++i) {
    const DcCall& c = labels[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.args[0], 25 + 150 * static_cast<int32_t>(i));
    EXPECT_EQ(c.args[2], 175 + 150 * static_cast<int32_t>(i));
    EXPECT_EQ(c.args[1], 560 + gap);
    EXPECT_EQ(c.args[3], 560 + gap + RecordingDc::metrics_for(desc).height);
    EXPECT_EQ(static_cast<uint32_t>(c.args[4]) & (DC_DT_CENTER | DC_DT_SINGLELINE), DC_DT_CENTER | DC_DT_SINGLELINE);
    EXPECT_EQ(c.text_color, pl_rgb_value(a.label_font.color));
    EXPECT_EQ(c.bk_mode, DC_TRANSPARENT);
    EXPECT_EQ(c.font.pixel_height, desc.pixel_height);
  }
  EXPECT_EQ(f->hit_axis_labels[PL_AXIS_BOTTOM].left, 25);
  EXPECT_EQ(f->hit_axis_labels[PL_AXIS_BOTTOM].right, 775);
  EXPECT_TRUE(f.dc.defaults_selected());
  EXPECT_EQ(f.dc.text_color(), 0u);
}

TEST(PlotAxisLabels, SideLabelsHugTheFrame) {
  DrawFixture f;
  PlotAxis& l = f->axis[PL_AXIS_LEFT];
  l.title_shown = 0;
  l.major_divisions = 4;
  pl_draw_axis_labels(f.get(), PL_AXIS_LEFT);
  const auto labels = f.dc.calls(DcOp::draw_text);
  ASSERT_EQ(labels.size(), 5u);
  const DcFontSpec desc = pl_font_spec(&l.label_font, 0);
  const int32_t gap = std::clamp(RecordingDc::metrics_for(desc).height / 2, 2, 20);
  for (size_t i = 0; i < labels.size(); ++i) {
    const DcCall& c = labels[i];
    DcSize s{};
    for (wchar_t ch : c.text) s.cx += RecordingDc::char_width(desc, ch);
    EXPECT_EQ(c.args[2], 100 - gap);
    EXPECT_EQ(c.args[0], 100 - gap - s.cx);
    // Centred on the position counted upwards from the frame bottom.
    EXPECT_EQ((c.args[1] + c.args[3]) / 2, 560 - 120 * static_cast<int32_t>(i));
    EXPECT_EQ(static_cast<uint32_t>(c.args[4]) & (DC_DT_RIGHT | DC_DT_VCENTER), DC_DT_RIGHT | DC_DT_VCENTER);
  }
  EXPECT_EQ(labels[1].text, L"0.25");
}

TEST(PlotAxisLabels, LogarithmicLabelTexts) {
  struct Case {
    double minimum, maximum;
    std::vector<std::wstring> labels;
  };
  const Case cases[] = {
      {1, 1000, {L"1e00", L"1e+1", L"1e+2", L"1e+3"}},
      {1e-11, 1e-8, {L"1e-11", L"1e-10", L"1e-09", L"1e-8"}},
      {1e7, 1e10, {L"1e+7", L"1e+8", L"1e+09", L"1e+10"}},
      {1e-12, 1e12, {L"1e-12", L"1e-10", L"1e-8", L"1e-6", L"1e-4", L"1e-2", L"1e00", L"1e+2", L"1e+4", L"1e+6",
                     L"1e+8", L"1e+10", L"1e+12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minimum);
    DrawFixture f;
    PlotAxis& a = f->axis[PL_AXIS_LEFT];
    a.log = 1;
    a.minimum = c.minimum;
    a.maximum = c.maximum;
    a.title_shown = 0;
    pl_draw_axis_labels(f.get(), PL_AXIS_LEFT);
    std::vector<std::wstring> texts;
    for (const DcCall& d : f.dc.calls(DcOp::draw_text)) texts.push_back(d.text);
    EXPECT_EQ(texts, c.labels);
    // The label area reaches at least as far out as "1e+03".
    const DcFontSpec desc = pl_font_spec(&a.label_font, 0);
    int32_t w = 0;
    for (wchar_t ch : std::wstring(L"1e+03")) w += RecordingDc::char_width(desc, ch);
    const int32_t gap = std::clamp(RecordingDc::metrics_for(desc).height / 2, 2, 20);
    EXPECT_LE(f->hit_axis_labels[PL_AXIS_LEFT].left, 100 - gap - w);
  }
}

TEST(PlotAxisLabels, RefusedFormatDrawsWithTheDefault) {
  for (const wchar_t* format : {L"%s%n", L"%d", L"%.3f %f", L""}) {
    SCOPED_TRACE(testing::Message() << std::wstring(format).size());
    DrawFixture f;
    PlotAxis& a = f->axis[PL_AXIS_BOTTOM];
    ml_copy_text(a.format, format, PL_FORMAT_CHARS);
    a.minimum = 0.5;
    a.maximum = 1.5;
    a.major_divisions = 2;
    a.title_shown = 0;
    pl_draw_axis_labels(f.get(), PL_AXIS_BOTTOM);
    std::vector<std::wstring> texts;
    for (const DcCall& d : f.dc.calls(DcOp::draw_text)) texts.push_back(d.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"0.5", L"1", L"1.5"}));
  }
}

// Ranges to the ends of the reals, and ordinary ones that keep their
// labels: every label is the value of the tick it stands on, written whole
// (its box holds its text, inside the window, clear of the label before)
// and read back within a unit of its last digit; a label whose own format
// cannot be drawn whole in its room is written in the exponent format.
TEST(PlotAxisLabels, EveryRangeIsLabelledWithItsTicksOwnValuesWrittenWhole) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    int axis;
    uint8_t log;
    double minimum, maximum;
    std::vector<std::wstring> labels;  // empty: whatever the spacing leaves
    double frame_x1 = 0.125;
    const wchar_t* format = L"%.3f";
  };
  const Case cases[] = {
      // Fixed texts too wide for the margin or the spacing.
      {"1e13..2e13 left", PL_AXIS_LEFT, 0, 1e13, 2e13, {L"1e+13", L"1.2e+13", L"1.4e+13", L"1.6e+13", L"1.8e+13",
                                                        L"2e+13"}},
      {"1e250..2e250 left", PL_AXIS_LEFT, 0, 1e250, 2e250, {L"1e+250", L"1.2e+250", L"1.4e+250", L"1.6e+250",
                                                            L"1.8e+250", L"2e+250"}},
      {"1e60..2e60", PL_AXIS_BOTTOM, 0, 1e60, 2e60, {L"1e+60", L"1.2e+60", L"1.4e+60", L"1.6e+60", L"1.8e+60",
                                                     L"2e+60"}},
      // Each label on its own: the one that is too wide.
      {"0..1e13 left", PL_AXIS_LEFT, 0, 0, 1e13, {L"0", L"2000000000000", L"4000000000000", L"6000000000000",
                                                  L"8000000000000", L"1e+13"}},
      // Fixed texts that fit stay fixed.
      {"1e5..2e5 left", PL_AXIS_LEFT, 0, 1e5, 2e5, {L"100000", L"120000", L"140000", L"160000", L"180000", L"200000"}},
      // The largest real, written so that it reads back.
      {"0..max %.2e", PL_AXIS_BOTTOM, 0, 0, kMax, {L"0", L"3.6e+307", L"7.19e+307", L"1.08e+308", L"1.44e+308",
                                                   L"1.79e+308"}, 0.125, L"%.2e"},
      {"-max..max %.1e left", PL_AXIS_LEFT, 0, -kMax, kMax, {L"-1.7e+308", L"-1.1e+308", L"-3.6e+307", L"3.6e+307",
                                                          L"1.1e+308", L"1.7e+308"}, 0.125, L"%.1e"},
      // A format that cannot tell the top three ticks apart: every label
      // in the exponent text with the fewest digits that can.
      {"0..max %.0E", PL_AXIS_BOTTOM, 0, 0, kMax, {L"0", L"3.6e+307", L"7.2e+307", L"1.1e+308", L"1.4e+308",
                                                   L"1.7e+308"}, 0.125, L"%.0E"},
      // Decades beyond the reals are not labelled.
      {"log 1e290..1.5e308 left", PL_AXIS_LEFT, 1, 1e290, 1.5e308, {}},
      {"log 5e-324..1", PL_AXIS_BOTTOM, 1, 5e-324, 1, {}},
      {"0..1e308", PL_AXIS_BOTTOM, 0, 0, 1e308, {L"0", L"2e+307", L"4e+307", L"6e+307", L"8e+307", L"1e+308"}},
      {"-1e308..1e308",
       PL_AXIS_BOTTOM,
       0,
       -1e308,
       1e308,
       {L"-1e+308", L"-6e+307", L"-2e+307", L"2e+307", L"6e+307", L"1e+308"}},
      {"-1e308..1e308 left",
       PL_AXIS_LEFT,
       0,
       -1e308,
       1e308,
       {L"-1e+308", L"-6e+307", L"-2e+307", L"2e+307", L"6e+307", L"1e+308"}},
      {"1e300..2e300",
       PL_AXIS_BOTTOM,
       0,
       1e300,
       2e300,
       {L"1e+300", L"1.2e+300", L"1.4e+300", L"1.6e+300", L"1.8e+300", L"2e+300"}},
      {"log 1e2..1e308", PL_AXIS_BOTTOM, 1, 1e2, 1e308, {}},
      {"log 1e2..1e308 left", PL_AXIS_LEFT, 1, 1e2, 1e308, {}},
      {"log 1e-300..1e300", PL_AXIS_BOTTOM, 1, 1e-300, 1e300, {}},
      // A frame close to the window's left edge: the first label would be
      // cut by the window and is left out; the others are drawn whole.
      {"-1e308..1e308 narrow margin",
       PL_AXIS_BOTTOM,
       0,
       -1e308,
       1e308,
       {L"-6e+307", L"-2e+307", L"2e+307", L"6e+307", L"1e+308"},
       0.01},
      {"0..1 narrow margin", PL_AXIS_BOTTOM, 0, 0, 1, {L"0", L"0.2", L"0.4", L"0.6", L"0.8", L"1"}, 0.01},
      {"0..1", PL_AXIS_BOTTOM, 0, 0, 1, {L"0", L"0.2", L"0.4", L"0.6", L"0.8", L"1"}},
      {"-4..6", PL_AXIS_BOTTOM, 0, -4, 6, {L"-4", L"-2", L"0", L"2", L"4", L"6"}},
      {"log 1..1000 left", PL_AXIS_LEFT, 1, 1, 1000, {L"1e00", L"1e+1", L"1e+2", L"1e+3"}},
      {"log 1e-12..1e12 left",
       PL_AXIS_LEFT,
       1,
       1e-12,
       1e12,
       {L"1e-12", L"1e-10", L"1e-8", L"1e-6", L"1e-4", L"1e-2", L"1e00", L"1e+2", L"1e+4", L"1e+6", L"1e+8",
        L"1e+10", L"1e+12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    f->frame_rect.x1 = c.frame_x1;
    for (int other = 0; other < 4; ++other)
      if (other != c.axis) f->axis[other].style = 0x0F;
    PlotAxis& a = f->axis[c.axis];
    colour_axis(a);
    ml_copy_text(a.format, c.format, PL_FORMAT_CHARS);
    a.log = c.log;
    a.minimum = c.minimum;
    a.maximum = c.maximum;
    a.major_grid_shown = 0;
    a.minor_grid_shown = 0;
    a.major_ticks_shown = 1;
    a.minor_ticks_shown = 0;
    a.title_shown = 0;
    pl_draw_axes(f.get(), 1, 0, 1, 0, 0, 0);
    EXPECT_EQ(f->busy, 0);
    const bool horizontal = c.axis == PL_AXIS_BOTTOM;
    // The frame along the axis: where positions start and how far they run.
    const int32_t near = horizontal ? static_cast<int32_t>(std::ceil(c.frame_x1 * 800)) : 560;
    const int32_t far = horizontal ? 700 : 80;
    const double extent = std::abs(far - near);
    std::vector<int32_t> ticks = {near, far};
    for (const DcSegment& s : f.segments_in(kMajorTick)) ticks.push_back(horizontal ? s.x1 : s.y1);
    const DcFontSpec desc = pl_font_spec(&a.label_font, 0);
    const int32_t height = RecordingDc::metrics_for(desc).height;
    // Decades of a logarithmic range.
    const double lo = std::floor(std::log10(c.minimum)), hi = std::ceil(std::log10(c.maximum));
    std::vector<std::wstring> texts;
    int32_t previous = horizontal ? INT32_MIN : INT32_MAX;  // where the label before ends
    for (const DcCall& d : f.dc.calls(DcOp::draw_text)) {
      SCOPED_TRACE(ml_to_utf8(d.text.c_str()));
      texts.push_back(d.text);
      EXPECT_TRUE(!d.text.empty() && d.text.find_first_not_of(L"0123456789.eE+-") == std::wstring::npos)
          << "not a number written out";
      int32_t width = 0;
      for (wchar_t ch : d.text) width += RecordingDc::char_width(desc, ch);
      const int32_t l = d.args[0], t = d.args[1], r = d.args[2], b = d.args[3];
      EXPECT_GE(r - l, width) << "cut by its box";
      EXPECT_GE(b - t, height) << "cut by its box";
      EXPECT_TRUE(l >= 0 && r <= 800 && t >= 0 && b <= 640) << "cut by the window";
      const int32_t centre = horizontal ? (l + r) / 2 : (t + b) / 2;
      const int32_t along = horizontal ? width : height;
      if (horizontal) {
        EXPECT_GE(centre - along / 2, previous) << "overlaps the label before";
        previous = centre - along / 2 + along;
      } else {
        EXPECT_LE(centre - along / 2 + along, previous) << "overlaps the label below";
        previous = centre - along / 2;
      }
      int32_t off = INT32_MAX;
      for (int32_t tick : ticks) off = std::min(off, std::abs(tick - centre));
      EXPECT_LE(off, 1) << "not on a tick";
      // The value there, one pixel's worth either way (and the text's own
      // rounding).
      int overflow = 0;
      const double v = ml_strtod(d.text.c_str(), &overflow, nullptr);
      EXPECT_TRUE(std::isfinite(v) && overflow == 0) << "beyond the reals";
      if (!std::isfinite(v) || overflow != 0) continue;
      const long double u = std::abs(centre - near) / extent;
      if (c.log != 0) {
        const double e = std::log10(v);
        EXPECT_EQ(e, std::round(e)) << "a whole decade";
        EXPECT_NEAR(e, lo + u * (hi - lo), 1.5 * (hi - lo) / extent);
      } else {
        const long double mn = c.minimum, mx = c.maximum;
        EXPECT_LE(std::fabs(static_cast<long double>(v) - (mn + u * (mx - mn))),
                  1.5L * (mx - mn) / extent + last_digit_unit(d.text));
        // The tick's own value, within a unit of the text's last digit.
        const long double count = a.major_divisions;
        const long double tick = mn + std::round(u * count) * ((mx - mn) / count);
        EXPECT_LE(std::fabs(static_cast<long double>(v) - tick), last_digit_unit(d.text)) << static_cast<double>(tick);
      }
    }
    EXPECT_GE(texts.size(), 2u);
    if (!c.labels.empty()) {
      EXPECT_EQ(texts, c.labels);
    }
  }
}

TEST(PlotAxisLabels, TitleWithExponentIsRaisedInTheSmallerFont) {
  DrawFixture f;
  PlotAxis& a = f->axis[PL_AXIS_BOTTOM];
  a.labels_shown = 0;
  ml_copy_text(a.title.text, L"C^2 (F)", PL_TEXT_CHARS);
  a.title_rect = {0.4375, 0.90625, 0.5625, 0.96875};  // pixels 350..450 x 580..620
  pl_draw_axis_labels(f.get(), PL_AXIS_BOTTOM);
  const auto chars = f.dc.calls(DcOp::draw_text);
  ASSERT_EQ(chars.size(), 6u);  // "^" is not drawn
  const DcFontSpec title = pl_font_spec(&a.title.font, 0);
  const int32_t h = RecordingDc::metrics_for(title).height;
  EXPECT_EQ(chars[0].text, L"C");
  EXPECT_EQ(chars[1].text, L"2");
  EXPECT_EQ(chars[2].text, L" ");
  EXPECT_EQ(chars[0].font.pixel_height, title.pixel_height);
  EXPECT_LT(chars[1].font.pixel_height, title.pixel_height);  // 10 pt less 2
  EXPECT_EQ(chars[1].font.pixel_height, dc_muldiv(8, 96, 72));
  EXPECT_EQ(chars[2].font.pixel_height, title.pixel_height);  // the blank ends the exponent
  EXPECT_EQ(chars[1].args[1], chars[0].args[1] - h / 2);      // raised by half the height
  EXPECT_EQ(chars[2].args[1], chars[0].args[1]);
  // Boxes as wide as each character, one after the other from the box's left.
  int32_t width = 0;
  for (wchar_t ch : std::wstring(L"C^2 (F)")) width += RecordingDc::char_width(title, ch);
  const int32_t w = RecordingDc::char_width(title, L'W');
  EXPECT_EQ(chars[0].args[0], 400 - w - width / 2);
  EXPECT_EQ(chars[1].args[0], chars[0].args[2]);
  const PlotHitRect hit = f->hit_axis_title[PL_AXIS_BOTTOM];
  EXPECT_EQ(hit.left, 400 - w - width / 2);
  EXPECT_EQ(hit.right, 400 + w + width / 2);
  EXPECT_EQ(hit.top, 580);
  EXPECT_EQ(hit.bottom, 580 + h);
  EXPECT_TRUE(f.dc.defaults_selected());
}

TEST(PlotAxisLabels, SideTitleReadsUpwards) {
  DrawFixture f;
  PlotAxis& a = f->axis[PL_AXIS_LEFT];
  a.labels_shown = 0;
  a.title.font.orientation = 0;  // turned whatever the code says
  ml_copy_text(a.title.text, L"CP", PL_TEXT_CHARS);
  a.title_rect = {0.0125, 0.4375, 0.0625, 0.5625};  // 10..50 x 280..360
  pl_draw_axis_labels(f.get(), PL_AXIS_LEFT);
  const auto chars = f.dc.calls(DcOp::text_out);
  ASSERT_EQ(chars.size(), 2u);
  const DcFontSpec title = pl_font_spec(&a.title.font, 900);
  const int32_t h = RecordingDc::metrics_for(title).height;
  const int32_t cw = RecordingDc::char_width(title, L'C');
  const int32_t pw = RecordingDc::char_width(title, L'P');
  const int32_t w = RecordingDc::char_width(title, L'W');
  EXPECT_EQ(chars[0].font.escapement, 900);
  EXPECT_EQ(chars[0].text_align, DC_TA_CENTER | DC_TA_TOP);
  EXPECT_EQ(chars[0].args[0], 50 - h - 4);
  EXPECT_EQ(chars[0].args[1], 320 + (cw + pw) / 2 + w);
  EXPECT_EQ(chars[1].args[1], chars[0].args[1] - cw);
  EXPECT_EQ(f->hit_axis_title[PL_AXIS_LEFT].left, 50 - h - 4);
  EXPECT_EQ(f->hit_axis_title[PL_AXIS_LEFT].right, 50 - 4);
  EXPECT_EQ(f.dc.text_align(), DC_TA_LEFT | DC_TA_TOP);
}

// The side titles keep clear of the widest tick label at every size of
// the window (and of a printed page): measured labels first, the title
// moves outwards only when its own place would cover them.
// In the frame that pl_draw draws in (its margins grown for the labels and
// the title), a side title keeps clear of the widest tick label and lies
// inside the window, 2 pixels from its edge. Below the graph window's
// smallest size, where the frame cannot make that room and still be drawn,
// the title still lies inside.
TEST(PlotAxisLabels, SideTitlesKeepClearOfTheWidestLabel) {
  struct Size {
    int32_t w, h;
  } sizes[] = {{160, 120}, {240, 180}, {320, 240}, {480, 360}, {640, 480}, {800, 640}, {1600, 1200}};
  for (int axis : {PL_AXIS_LEFT, PL_AXIS_RIGHT})
    for (const Size& z : sizes) {
      DrawFixture f(z.w, z.h);
      PlotAxis& a = f->axis[axis];
      a.style = 0;
      a.minimum = 1e-12;
      a.maximum = 1e-8;
      ml_copy_text(a.format, L"%.2e", PL_FORMAT_CHARS);
      ml_copy_text(a.title.text, L"CP (F)", PL_TEXT_CHARS);
      a.title_shown = 1;
      a.labels_shown = 1;
      const bool roomy = z.w >= 320;
      pl_frame_fit(f.get(), &f->frame_rect);
      pl_draw_axis_labels(f.get(), axis);
      const PlotHitRect labels = f->hit_axis_labels[axis];
      const PlotHitRect title = f->hit_axis_title[axis];
      // In the smallest windows labels that the window would cut are left out.
      if (roomy) {
        ASSERT_GT(labels.right, labels.left) << z.w;
      }
      ASSERT_GT(title.right, title.left) << z.w;
      const std::string where = std::to_string(z.w) + " x " + std::to_string(z.h);
      EXPECT_GE(title.left, 2) << where << ": inside the window";
      EXPECT_LE(title.right, z.w - 2) << where << ": inside the window";
      const DcFontSpec desc = pl_font_spec(&a.label_font, 0);
      const int32_t gap = std::clamp(RecordingDc::metrics_for(desc).height / 2, 2, 20);
      const int32_t h = RecordingDc::metrics_for(pl_font_spec(&a.title.font, 900)).height;
      const PlotRect& r = a.title_rect;
      const int32_t own = static_cast<int32_t>(std::ceil(r.x2 * z.w)) - h - 4;  // the title's own place
      if (roomy) {
        if (axis == PL_AXIS_LEFT) {
          EXPECT_LE(title.right, labels.left - gap) << where << ": clear of the labels";
          EXPECT_EQ(title.left, std::max(std::min(own, labels.left - gap - h), 2)) << where;
        } else {
          EXPECT_GE(title.left, labels.right + gap) << where << ": clear of the labels";
          EXPECT_EQ(title.left, std::min(std::max(own, labels.right + gap), z.w - 2 - h)) << where;
        }
      }
      for (const DcCall& c : f.dc.calls(DcOp::text_out))
        if (c.font.escapement == 900) {
          EXPECT_EQ(c.args[0], title.left) << "every character of the title moves with it";
        }
    }
}

// pl_draw in a small client area: the frame's left and bottom margins (and
// the right one with a curve on the right axis) grow to hold the labels and
// titles of the sides in use, a side without curves keeps the record's
// margin, the legends keep their place in the frame, the bottom labels keep
// clear of each other, and the record keeps its own frame. In a large area
// the record's margins are room enough and stay.
TEST(PlotFrameFit, MarginsGrowForTheLabelsAndTitlesOfTheSidesInUse) {
  struct Case {
    const char* name;
    int w, h;
    bool right_curve;
    bool grows;
  };
  const Case cases[] = {{"small", 320, 240, false, true},
                        {"small_right", 320, 240, true, true},
                        {"large", 1600, 1200, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f(c.w, c.h);
    f->frame_rect = {0.14, 0.14, 0.86, 0.86};
    std::vector<double> x, y;
    for (int i = 0; i < 50; ++i) {
      x.push_back(100.0 * std::pow(10.0, 6.0 * i / 49));
      y.push_back(1.2e-10 + 8.6e-8 * i / 49);
    }
    f.curve(x, y);
    if (c.right_curve) f->curve[f.curve(x, y)].axes = 0x01;
    PlotAxis& bottom = f->axis[PL_AXIS_BOTTOM];
    bottom.log = 1;
    bottom.minimum = 100;
    bottom.maximum = 1e8;
    ml_copy_text(bottom.title.text, L"F (Hz)", PL_TEXT_CHARS);
    for (int a : {PL_AXIS_LEFT, PL_AXIS_RIGHT}) {
      f->axis[a].minimum = 1.2e-10;
      f->axis[a].maximum = 8.6e-8;
      ml_copy_text(f->axis[a].format, L"%.2e", PL_FORMAT_CHARS);
      ml_copy_text(f->axis[a].title.text, L"CP (F)", PL_TEXT_CHARS);
    }
    f->curve[0].legend_rect = {0.16, 0.14, 0.26, 0.2};
    const PlotRect own = f->frame_rect;
    f.check_and_draw();
    EXPECT_EQ(f->frame_rect.x1, own.x1) << "the record keeps its frame";
    EXPECT_EQ(f->frame_rect.y2, own.y2);
    EXPECT_EQ(f->frame_rect.x2, own.x2);
    const PlotHitRect fr = f->hit_frame;
    const int32_t ox1 = int32_t(std::ceil(own.x1 * c.w)), oy1 = int32_t(std::ceil(own.y1 * c.h));
    const int32_t ox2 = int32_t(std::ceil(own.x2 * c.w)), oy2 = int32_t(std::ceil(own.y2 * c.h));
    EXPECT_EQ(fr.top, oy1) << "the top margin is the record's";
    if (c.grows) {
      EXPECT_GT(fr.left, ox1);
      EXPECT_LT(fr.bottom, oy2);
    } else {
      EXPECT_EQ(fr.left, ox1);
      EXPECT_EQ(fr.bottom, oy2);
    }
    if (c.right_curve) {
      EXPECT_LT(fr.right, ox2);
    } else {
      EXPECT_EQ(fr.right, ox2) << "no curve on the right axis: its margin stays";
    }
    // Every side's title and labels inside the area and clear of each other.
    for (int a : {PL_AXIS_LEFT, PL_AXIS_BOTTOM, PL_AXIS_RIGHT}) {
      if (a == PL_AXIS_RIGHT && !c.right_curve) continue;
      const PlotHitRect t = f->hit_axis_title[a], l = f->hit_axis_labels[a];
      for (const PlotHitRect& r : {t, l}) {
        EXPECT_GE(r.left, 0) << a;
        EXPECT_LE(r.right, c.w) << a;
        EXPECT_LE(r.bottom, c.h) << a;
      }
      if (a == PL_AXIS_LEFT) {
        EXPECT_LE(t.right, l.left);
      } else if (a == PL_AXIS_RIGHT) {
        EXPECT_LE(l.right, t.left);
      } else {
        EXPECT_LE(l.bottom, t.top);
      }
    }
    // The legend moved with the frame's left edge.
    EXPECT_EQ(f->hit_legend[0].left - PL_LEGEND_HIT_INSET, int32_t(std::ceil(0.16 * c.w)) + (fr.left - ox1));
    EXPECT_EQ(f->curve[0].legend_rect.x1, 0.16) << "its rectangle stays where it was put";
    // The bottom labels, as drawn, keep clear of each other.
    std::vector<std::pair<int32_t, int32_t>> spans;  // left and right of each label's text
    for (const DcCall& call : f.dc.calls(DcOp::draw_text)) {
      if (call.args.size() < 4 || call.args[1] < fr.bottom || call.text.rfind(L"1e", 0) != 0) continue;
      int32_t w = 0;
      for (wchar_t ch : call.text) w += RecordingDc::char_width(call.font, ch);
      const int32_t centre = (call.args[0] + call.args[2]) / 2;
      spans.emplace_back(centre - w / 2, centre + w - w / 2);
    }
    ASSERT_GE(spans.size(), 2u);
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_LT(spans[i - 1].second, spans[i].first) << i;
  }
}

// A left margin too narrow for the labels grows for their own texts, or,
// where those would leave too narrow a frame, for the exponent texts they
// then fall back to: every label is drawn either way.
TEST(PlotFrameFit, MarginsGrowForTheTextsTheLabelsAreDrawnIn) {
  struct Case {
    double minimum, maximum;
    std::vector<std::wstring> labels;
  };
  const Case cases[] = {
      {1e5, 2e5, {L"100000", L"120000", L"140000", L"160000", L"180000", L"200000"}},
      {1e250, 2e250, {L"1e+250", L"1.2e+250", L"1.4e+250", L"1.6e+250", L"1.8e+250", L"2e+250"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minimum);
    DrawFixture f;
    f->frame_rect.x1 = 0.02;
    f.curve({0, 1}, {c.minimum, c.maximum});
    PlotAxis& left = f->axis[PL_AXIS_LEFT];
    left.minimum = c.minimum;
    left.maximum = c.maximum;
    left.title_shown = 0;
    f.check_and_draw();
    EXPECT_GT(f->hit_frame.left, 16) << "the margin grew";
    std::vector<std::wstring> texts;
    for (const DcCall& d : f.dc.calls(DcOp::draw_text))
      if (d.args.size() >= 4 && d.args[2] <= f->hit_frame.left) texts.push_back(d.text);
    EXPECT_EQ(texts, c.labels);
  }
}

TEST(PlotAxes, DrawsInOrderAndAsksForWholeDivisions) {
  DrawFixture f;
  PlotAxis& b = f->axis[PL_AXIS_BOTTOM];
  b.minimum = 0;
  b.maximum = 34;  // whole-number divisions grow it to 36 with 9 steps
  pl_draw_axes(f.get(), 1, 0, 1, 0, 1, 0);
  EXPECT_EQ(b.maximum, 36);
  EXPECT_EQ(b.major_divisions, 9);
  const auto calls = f.dc.calls();
  // The background comes first.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].op, DcOp::create_brush);
  EXPECT_EQ(f.dc.count(DcOp::fill_rect), 5);
  EXPECT_EQ(f.dc.live_pens(), 0);
  EXPECT_EQ(f.dc.live_brushes(), 0);
  EXPECT_TRUE(f.dc.defaults_selected());
}

TEST(PlotLabelTidy, ShortensNumbers) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
    int result;
  };
  const Case cases[] = {
      {L"1.500000e+005", L"1.5e+5", 6},
      {L"1.500000e+05", L"1.5e+5", 6},
      {L"2.000", L"2", 1},
      {L"2.500", L"2.5", 3},
      {L"100", L"100", 0},
      {L"1e+03", L"1e+03", 0},
      {L"1.0e+00", L"1", 1},
      {L"1.25e-07", L"1.25e-7", 7},
      {L"1.25E+12", L"1.25E+12", 8},
      {L"-3.100e+010", L"-3.1e+10", 8},
      {L"5.0e012", L"5e012", 5},
      {L"0.000", L"0", 1},
      {L"-0.0", L"0", 1},
      {L"1.#INF00", L"\u221E", 1},
      {L"inf", L"\u221E", 1},
      {L"-inf", L"-\u221E", 2},
      {L"-1.#IND00", L"?", 1},
      {L"-nan", L"?", 1},
      {L"7", L"7", 0},
      {L"1e999", L"1e999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::wstring(c.in).size() << " " << c.result);
    wchar_t text[80];
    ml_copy_text(text, c.in, 80);
    EXPECT_EQ(pl_label_tidy(text), c.result);
    EXPECT_STREQ(text, c.out);
  }
  wchar_t long_text[80];
  std::wstring l(65, L'0');
  l[1] = L'.';
  ml_copy_text(long_text, l.c_str(), 80);
  EXPECT_EQ(pl_label_tidy(long_text), 0);
  EXPECT_EQ(std::wstring(long_text), l);
}

namespace {

// One axis drawn alone (labels only, no title) in a client area of w x h,
// its margins fitted as the drawing fits them: the texts of its tick labels
// with the tick each stands on, in the order drawn.
struct DrawnLabel {
  std::wstring text;
  int tick;  // its step from the minimum (or the lowest decade)
};

struct SweepAxis {
  int axis;
  uint8_t log;
  double minimum, maximum;
  const wchar_t* format;
  uint8_t divisions;
};

std::vector<DrawnLabel> drawn_labels_of(const SweepAxis& s, int32_t w, int32_t h) {
  DrawFixture f(w, h);
  for (int other = 0; other < 4; ++other) {
    f->axis[other].title_shown = 0;
    if (other != s.axis) f->axis[other].labels_shown = 0;
  }
  PlotAxis& a = f->axis[s.axis];
  ml_copy_text(a.format, s.format, PL_FORMAT_CHARS);
  a.log = s.log;
  a.minimum = s.minimum;
  a.maximum = s.maximum;
  a.major_divisions = s.divisions;
  pl_frame_fit(f.get(), &f->frame_rect);
  pl_draw_axes(f.get(), 1, 0, 1, 0, 0, 0);
  const bool horizontal = s.axis == PL_AXIS_BOTTOM;
  const PlotRect& fr = f->frame_rect;
  const double near = horizontal ? std::ceil(fr.x1 * w) : std::ceil(fr.y2 * h);
  const double far = horizontal ? std::ceil(fr.x2 * w) : std::ceil(fr.y1 * h);
  // The steps of the labels: whole decades on a logarithmic axis.
  double steps = a.major_divisions;
  if (s.log != 0) steps = std::ceil(std::log10(s.maximum)) - std::floor(std::log10(s.minimum));
  std::vector<DrawnLabel> out;
  for (const DcCall& d : f.dc.calls(DcOp::draw_text)) {
    const double centre = horizontal ? (d.args[0] + d.args[2]) / 2.0 : (d.args[1] + d.args[3]) / 2.0;
    const int tick = static_cast<int>(std::lround((centre - near) / (far - near) * steps));
    out.push_back({d.text, tick});
  }
  return out;
}

std::string sweep_name(const SweepAxis& s, int32_t w) {
  std::ostringstream o;
  o.precision(17);
  o << (s.axis == PL_AXIS_BOTTOM ? "bottom " : "left ") << (s.log != 0 ? "log " : "") << s.minimum << " .. "
    << s.maximum << " " << ml_to_utf8(s.format) << " /" << int(s.divisions) << " in " << w;
  return o.str();
}

}  // namespace

// A sweep of axes, linear and logarithmic, in the Axis page's label formats
// and a few typed ones, at two sizes of the window: every linear axis shows
// at least two labels, no two neighbouring labels read alike where their
// ticks differ, and each label reads back as its tick's value within a unit
// of the last digit its text shows.
TEST(PlotAxisLabels, SweepOfAxesShowsTwoLabelsThatTellTheirTicksApart) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Range {
    uint8_t log;
    double minimum, maximum;
  };
  const Range ranges[] = {
      {0, 0, 1},           {0, -4, 6},           {0, 0, 2e-9},          {0, 1e15, 1e15 + 0.2},
      {0, 100000, 100001}, {0, 1e8, 1e8 + 10},   {0, -2.05e44, 1.087e155}, {0, -6.09e-241, 9.87e-238},
      {0, 1e6, 1e6 + 0.1}, {0, 0, 1e13},         {0, 1e13, 2e13},       {0, 0, kMax},
      {0, -kMax, kMax},    {0, 1e-300, 2e-300},  {0, 12345.678, 12345.679}, {0, 0.1, 0.1000001},
      {0, -1e-12, 1},      {0, 299792458, 299792459}, {0, -1, 0},        {0, 1e200, 1e201},
      {1, 1, 1000},        {1, 1e-12, 1e12},     {1, 0.5, 200},         {1, 1e100, 1e105},
      {1, 1e-300, 1e300},
  };
  const wchar_t* formats[] = {L"%.0f", L"%.1f", L"%.3f", L"%.6f", L"%.9f", L"%9.9f", L"%.0e",
                              L"%.2e", L"%.5e", L"%.9e", L"%3.1e", L"%+.2e", L"%.10e", L"%.0E"};
  struct Size {
    int32_t w, h;
  } const sizes[] = {{812, 612}, {480, 360}};
  int failures = 0;
  for (const Size& z : sizes)
    for (int axis : {PL_AXIS_BOTTOM, PL_AXIS_LEFT})
      for (const Range& r : ranges)
        for (const wchar_t* format : formats)
          for (uint8_t divisions : {uint8_t{5}, uint8_t{10}}) {
            if (r.log != 0 && (format != formats[0] || divisions != 5)) continue;  // decades whatever the format
            const SweepAxis s{axis, r.log, r.minimum, r.maximum, format, divisions};
            const std::vector<DrawnLabel> labels = drawn_labels_of(s, z.w, z.h);
            std::string fault;
            if (labels.size() < 2) fault = "fewer than two labels";
            // Ticks differ where they lie more than a few roundings apart
            // (1e15 + 0.04 is the double 1e15).
            const double ulps = 4 * std::numeric_limits<double>::epsilon() *
                                std::max(std::fabs(r.minimum), std::fabs(r.maximum));
            const double tick_step = r.log != 0 ? 1 : r.maximum / divisions - r.minimum / divisions;
            for (size_t i = 1; fault.empty() && i < labels.size(); ++i)
              if (labels[i].text == labels[i - 1].text &&
                  (r.log != 0 || std::fabs(labels[i].tick - labels[i - 1].tick) * tick_step > ulps))
                fault = "neighbours read alike";
            for (size_t i = 0; fault.empty() && i < labels.size(); ++i) {
              const DrawnLabel& l = labels[i];
              int overflow = 0;
              const long double v = ml_strtod(l.text.c_str(), &overflow, nullptr);
              long double tick;
              if (r.log != 0) {
                tick = std::pow(10.0L, std::floor(std::log10(static_cast<long double>(r.minimum))) + l.tick);
              } else {
                const long double mn = r.minimum, mx = r.maximum;
                tick = mn + l.tick * (mx - mn) / divisions;
              }
              // The text's rounding, and the few roundings of the tick's
              // own computation.
              const long double slack =
                  8 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(r.minimum), std::fabs(r.maximum));
              if (overflow != 0 || !(std::fabs(v - tick) <= last_digit_unit(l.text) + slack))
                fault = "label " + ml_to_utf8(l.text.c_str()) + " is not its tick's value";
            }
            if (fault.empty()) continue;
            std::string shown;
            for (const DrawnLabel& l : labels) shown.append(1, ' ').append(ml_to_utf8(l.text.c_str()));
            if (++failures <= 40) ADD_FAILURE() << sweep_name(s, z.w) << ": " << fault << ":" << shown;
          }
  EXPECT_EQ(failures, 0);
}

// The ends of a linear axis are labelled with their own values, however
// small beside the span; an interior tick that the rounding of its step
// leaves a crumb away from 0 reads 0.
TEST(PlotAxisLabels, EndTicksReadTheirOwnValues) {
  struct Case {
    double minimum, maximum;
    const wchar_t* format;
    std::vector<std::wstring> labels;
  };
  const Case cases[] = {
      {-6.09e-241, 9.87e-238, L"%+.2e",
       {L"-6.09e-241", L"+1.97e-238", L"+3.94e-238", L"+5.92e-238", L"+7.89e-238", L"+9.87e-238"}},
      {-1e-20, 1, L"%.2e", {L"-1e-20", L"2e-1", L"4e-1", L"6e-1", L"8e-1", L"1"}},
      {-0.3, 0.2, L"%.3f", {L"-0.3", L"-0.2", L"-0.1", L"0", L"0.1", L"0.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minimum);
    DrawFixture f;
    only_bottom(f);
    PlotAxis& a = f->axis[PL_AXIS_BOTTOM];
    ml_copy_text(a.format, c.format, PL_FORMAT_CHARS);
    a.minimum = c.minimum;
    a.maximum = c.maximum;
    a.title_shown = 0;
    pl_draw_axis_labels(f.get(), PL_AXIS_BOTTOM);
    std::vector<std::wstring> texts;
    for (const DcCall& d : f.dc.calls(DcOp::draw_text)) texts.push_back(d.text);
    EXPECT_EQ(texts, c.labels);
  }
}
