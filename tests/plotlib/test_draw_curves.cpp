// Curves and legends on the recording device: markers, connect styles,
// thinning, breaks, drop lines, error bars, legends with the current-curve
// mark and the axis marks, and a drawing that stops cleanly wherever a pen,
// brush or selection fails.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "test_draw_util.h"

namespace {

constexpr DcColor kLine = 0x2030C0;
constexpr DcColor kMarker = 0x10A010;

// A curve on the default axes (0..1) with its legend off.
int plain_curve(DrawFixture& f, std::vector<double> x, std::vector<double> y, uint8_t line, uint8_t marker) {
  const int slot = f.curve(std::move(x), std::move(y));
  PlotCurve& c = f->curve[slot];
  c.line.style = line;
  c.line.color = pl_rgb(0xC0, 0x30, 0x20);
  c.marker.style = marker;
  c.marker.width = 3;
  c.marker.color = pl_rgb(0x10, 0xA0, 0x10);
  c.legend_shown = 0;
  return slot;
}

std::vector<int32_t> seg(const DcSegment& s) { return {s.x1, s.y1, s.x2, s.y2}; }
std::vector<int32_t> hit_tuple(const PlotHitRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

TEST(PlotCurveDraw, EachMarkerKind) {
  // One point at (0.5, 0.5): pixel (400, 320); size 3.
  struct Case {
    uint8_t marker;
    DcOp op;                     // the shape's call (line_to for strokes)
    std::vector<int32_t> args;   // its arguments; strokes: both segments one after the other
    bool filled;                 // brush in the marker colour, else the frame colour
  };
  const Case cases[] = {
      {PL_MARKER_DOT, DcOp::ellipse, {399, 319, 401, 321}, false},
      {PL_MARKER_PLUS, DcOp::line_to, {397, 320, 404, 320, 400, 317, 400, 324}, false},
      {PL_MARKER_MINUS, DcOp::line_to, {397, 320, 403, 320}, false},
      {PL_MARKER_BAR, DcOp::line_to, {400, 317, 400, 323}, false},
      {0x10, DcOp::ellipse, {397, 317, 403, 323}, false},
      {0x11, DcOp::ellipse, {397, 317, 403, 323}, true},
      {0x20, DcOp::rectangle, {397, 317, 404, 324}, false},
      {0x21, DcOp::rectangle, {397, 317, 404, 324}, true},
      {0x31, DcOp::polygon, {397, 320, 400, 323, 403, 320, 400, 317}, true},
      {0x40, DcOp::polygon, {397, 323, 403, 323, 400, 317}, false},
      {0x50, DcOp::polygon, {397, 317, 403, 317, 400, 323}, false},
      {0x60, DcOp::polygon, {397, 320, 403, 323, 403, 317}, false},
      {0x71, DcOp::polygon, {397, 317, 397, 323, 403, 320}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "marker 0x" << std::hex << int(c.marker));
    DrawFixture f;
    plain_curve(f, {0.5}, {0.5}, 0, c.marker);
    f.check_and_draw();
    std::vector<int32_t> got;
    for (const DcCall& call : f.calls_in(c.op, kMarker)) {
      if (c.op == DcOp::line_to) {
        got.insert(got.end(), call.args.begin(), call.args.end());
      } else {
        got = call.args;
        EXPECT_EQ(call.brush.color, c.filled ? kMarker : kFrameFill);
        EXPECT_FALSE(call.brush.hollow);
      }
      EXPECT_EQ(call.pen.width, 1);  // floor(3 / 2)
    }
    EXPECT_EQ(got, c.args);
    // A single point does not count for the axes: they draw only their lines.
    for (const PlotAxis& a : f->axis) EXPECT_EQ(a.style & 0xF0, 0xF0);
    EXPECT_EQ(f->busy, 0);
    EXPECT_EQ(f->guard, 0);
  }
  // Another code draws no shape, but counts as a marker for the legend colour.
  DrawFixture f;
  const int slot = plain_curve(f, {0.5}, {0.5}, 0, 0x80);
  f.check_and_draw();
  EXPECT_TRUE(f.calls_in(DcOp::polygon, kMarker).empty());
  EXPECT_TRUE(f.calls_in(DcOp::ellipse, kMarker).empty());
  EXPECT_EQ(pl_rgb_value(f->curve[slot].legend.font.color), kMarker);
}

TEST(PlotCurveDraw, EachConnectStyle) {
  // (0.25, 0.25) -> (0.75, 0.75): pixels (250, 440) and (550, 200).
  struct Case {
    uint8_t connect;
    std::vector<std::vector<int32_t>> segments;
  };
  const Case cases[] = {
      {1, {{250, 440, 550, 200}}},
      {2, {{250, 440, 550, 440}, {550, 440, 550, 200}}},
      {3, {{250, 440, 250, 200}, {250, 200, 551, 200}}},
      {4, {{250, 440, 400, 440}, {400, 440, 400, 200}, {400, 200, 551, 200}}},
      {5, {{250, 440, 250, 321}, {250, 321, 550, 321}, {550, 321, 550, 199}}},
      {6, {}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.connect));
    DrawFixture f;
    plain_curve(f, {0.25, 0.75}, {0.25, 0.75}, static_cast<uint8_t>(0x10 | c.connect), PL_MARKER_DOT);
    f.check_and_draw();
    std::vector<std::vector<int32_t>> got;
    for (const DcSegment& s : f.segments_in(kLine)) got.push_back(seg(s));
    EXPECT_EQ(got, c.segments);
    EXPECT_EQ(f.calls_in(DcOp::ellipse, kMarker).size(), 2u);
  }
}

TEST(PlotCurveDraw, LinePensFollowTheStyle) {
  const std::pair<uint8_t, DcPenStyle> styles[] = {{0x11, DC_PEN_SOLID},
                                                   {0x21, DC_PEN_DASH},
                                                   {0x31, DC_PEN_DOT},
                                                   {0x41, DC_PEN_DASHDOT},
                                                   {0x51, DC_PEN_DASHDOTDOT}};
  for (const auto& [line, style] : styles) {
    DrawFixture f;
    const int slot = plain_curve(f, {0.25, 0.75}, {0.25, 0.75}, line, 0);
    f->curve[slot].line.width = 2;
    f.check_and_draw();
    const auto segs = f.segments_in(kLine);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].pen.style, style);
    EXPECT_EQ(segs[0].pen.width, 2);
  }
}

TEST(PlotCurveDraw, ManyEvenlySpacedPointsAreThinned) {
  struct Case {
    int n, max_points;
    size_t visited;
  };
  const Case cases[] = {
      {1000, 128, 125},  // floor(999 / 128) = 7, raised to 8 for the parity of 1000
      {999, 128, 143},   // 7 keeps the parity of 999
      {100, 128, 100},   // not more than drawn per curve
      {8192, 32, 32},    // step held at 256
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    DrawFixture f;
    std::vector<double> x(static_cast<size_t>(c.n)), y(static_cast<size_t>(c.n), 0.5);
    for (int i = 0; i < c.n; ++i) x[static_cast<size_t>(i)] = double(i) / (c.n - 1);
    plain_curve(f, x, y, 0, 0x20);
    f->max_points = c.max_points;
    f.check_and_draw();
    EXPECT_EQ(f.calls_in(DcOp::rectangle, kMarker).size(), c.visited);
    // The pixel visit thins the points as the drawing does.
    EXPECT_EQ(static_cast<size_t>(pl_curve_pixels(f.get(), 0, nullptr, nullptr)), c.visited);
  }
}

TEST(PlotCurveDraw, BreaksAndSkippedPoints) {
  {
    // A masked point interrupts the line.
    DrawFixture f;
    plain_curve(f, {0.1, 0.2, 0.3, 0.4, 0.5}, {0.5, 0.5, 0.5, 0.5, 0.5}, 0x11, 0);
    f.columns[0]->status[2] = ML_POINT_MASKED;
    f.check_and_draw();
    const auto segs = f.segments_in(kLine);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].x2, DrawFixture::x_px(0.2));
    EXPECT_EQ(segs[1].x1, DrawFixture::x_px(0.4));
  }
  {
    // A non-positive value on a logarithmic axis is skipped; the line joins across it.
    DrawFixture f;
    plain_curve(f, {1, 10, -5, 1000}, {0.5, 0.5, 0.5, 0.5}, 0x11, 0);
    f->axis[PL_AXIS_BOTTOM].log = 1;
    f->axis[PL_AXIS_BOTTOM].minimum = 1;
    f->axis[PL_AXIS_BOTTOM].maximum = 1e4;
    f.check_and_draw();
    const auto segs = f.segments_in(kLine);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[1].x1, 100 + 150);  // 10 on four decades of 600 pixels
    EXPECT_EQ(segs[1].x2, 100 + 450);  // 1000
  }
  {
    // 1 % beyond the maximum: drawn at the frame edge, not joined onwards.
    DrawFixture f;
    plain_curve(f, {0.2, 0.4, 0.6}, {0.5, 1.01, 0.5}, 0x11, 0x20);
    f.check_and_draw();
    const auto segs = f.segments_in(kLine);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].y2, 80);
    EXPECT_EQ(f.calls_in(DcOp::rectangle, kMarker).size(), 3u);
  }
  {
    // 3 % beyond it: not drawn, and the next point is not joined.
    DrawFixture f;
    plain_curve(f, {0.2, 0.4, 0.6}, {0.5, 1.03, 0.5}, 0x11, 0x20);
    f.check_and_draw();
    EXPECT_TRUE(f.segments_in(kLine).empty());
    EXPECT_EQ(f.calls_in(DcOp::rectangle, kMarker).size(), 2u);
  }
  {
    // The absolute value on an axis that asks for it.
    DrawFixture f;
    plain_curve(f, {0.5}, {-0.25}, 0, 0x20);
    f->axis[PL_AXIS_LEFT].absolute = 1;
    f.check_and_draw();
    const auto sq = f.calls_in(DcOp::rectangle, kMarker);
    ASSERT_EQ(sq.size(), 1u);
    EXPECT_EQ(sq[0].args[1], DrawFixture::y_px(0.25) - 3);
  }
}

// The pixels a curve draws are where its markers land, past the points the
// drawing leaves out; the first pixel is the first marker's.
TEST(PlotCurveDraw, DrawnPixelsAreWhereTheMarkersLand) {
  struct Case {
    const char* name;
    std::vector<double> x, y;
    std::function<void(DrawFixture&)> arrange;
    bool draws;
  };
  const Case cases[] = {
      {"the first point", {0.2, 0.4, 0.6}, {0.7, 0.5, 0.3}, [](DrawFixture&) {}, true},
      {"past a masked and an empty point", {0.2, 0.4, 0.6}, {0.7, 0.5, 0.3},
       [](DrawFixture& f) {
         f.columns[0]->status[0] = ML_POINT_MASKED;
         f.columns[1]->status[1] = ML_POINT_EMPTY;
       },
       true},
      {"past a value 3 % beyond the maximum", {0.2, 0.4, 0.6}, {1.03, 0.5, 0.3}, [](DrawFixture&) {}, true},
      {"past a non-positive value on a logarithmic axis", {-1.0, 10.0, 100.0}, {0.7, 0.5, 0.3},
       [](DrawFixture& f) {
         f->axis[PL_AXIS_BOTTOM].log = 1;
         f->axis[PL_AXIS_BOTTOM].minimum = 1;
         f->axis[PL_AXIS_BOTTOM].maximum = 1e4;
       },
       true},
      {"every point masked", {0.2, 0.4}, {0.7, 0.5},
       [](DrawFixture& f) { f.columns[1]->status[0] = f.columns[1]->status[1] = ML_POINT_MASKED; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    const int slot = plain_curve(f, c.x, c.y, 0, 0x20);
    c.arrange(f);
    f.check_and_draw();
    int32_t x = -1, y = -1;
    EXPECT_EQ(pl_curve_first_pixel(f.get(), slot, &x, &y), c.draws);
    const auto squares = f.calls_in(DcOp::rectangle, kMarker);
    if (!c.draws) {
      EXPECT_TRUE(squares.empty());
      continue;
    }
    ASSERT_FALSE(squares.empty());
    EXPECT_EQ(x, squares[0].args[0] + 3);
    EXPECT_EQ(y, squares[0].args[1] + 3);
    // Every drawn pixel is visited, in the drawing's order, where its marker lands.
    std::vector<std::pair<int32_t, int32_t>> pixels;
    auto keep = [](void* context, int32_t px, int32_t py) {
      static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->emplace_back(px, py);
      return true;
    };
    EXPECT_EQ(pl_curve_pixels(f.get(), slot, keep, &pixels), static_cast<int32_t>(squares.size()));
    ASSERT_EQ(pixels.size(), squares.size());
    for (size_t i = 0; i < squares.size(); ++i) {
      EXPECT_EQ(pixels[i].first, squares[i].args[0] + 3) << i;
      EXPECT_EQ(pixels[i].second, squares[i].args[1] + 3) << i;
    }
    // A visit that stops at once has visited one pixel.
    EXPECT_EQ(pl_curve_pixels(f.get(), slot, [](void*, int32_t, int32_t) { return false; }, nullptr), 1);
  }
  DrawFixture f;
  EXPECT_FALSE(pl_curve_first_pixel(f.get(), 0, nullptr, nullptr));  // no curve in the slot
  EXPECT_EQ(pl_curve_pixels(f.get(), 0, nullptr, nullptr), 0);
}

// Axes whose span lies beyond the reals place points and reference lines
// by their values as any other range: 0 in the middle of -1e308 .. 1e308.
TEST(PlotCurveDraw, RangesToTheEndsOfTheRealsPlacePointsByTheirValues) {
  constexpr double kMax = std::numeric_limits<double>::max();
  for (double end : {1e308, kMax}) {
    SCOPED_TRACE(end);
    DrawFixture f;
    const int slot = plain_curve(f, {-end, -0.5 * end, 0, 0.5 * end, end}, {0, 0.5 * end, -end, end, -0.5 * end}, 0,
                                 0x20);
    for (int a : {PL_AXIS_BOTTOM, PL_AXIS_LEFT}) {
      f->axis[a].minimum = -end;
      f->axis[a].maximum = end;
    }
    f->vref_count = 1;
    f->vref[0].pos = {0, 0, 0, 0};  // at x = 0 over the whole height
    f->vref[0].color = pl_rgb(0x40, 0x50, 0x60);
    f.check_and_draw();
    std::vector<std::pair<int32_t, int32_t>> pixels;
    auto keep = [](void* context, int32_t px, int32_t py) {
      static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->emplace_back(px, py);
      return true;
    };
    ASSERT_EQ(pl_curve_pixels(f.get(), slot, keep, &pixels), 5);
    // Where a share of each axis lies in the frame drawn (wider labels
    // may have moved its left edge).
    const PlotHitRect fr = f->hit_frame;
    auto at_x = [&](double share) { return fr.left + share * (fr.right - fr.left); };
    auto at_y = [&](double share) { return fr.bottom - share * (fr.bottom - fr.top); };
    const double xs[] = {0, 0.25, 0.5, 0.75, 1}, ys[] = {0.5, 0.75, 0, 1, 0.25};
    for (size_t i = 0; i < pixels.size(); ++i) {
      EXPECT_NEAR(pixels[i].first, at_x(xs[i]), 1) << i;
      EXPECT_NEAR(pixels[i].second, at_y(ys[i]), 1) << i;
    }
    EXPECT_EQ(f.calls_in(DcOp::rectangle, kMarker).size(), 5u);
    const auto lines = f.segments_in(0x605040);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].x1, at_x(0.5), 1);
    EXPECT_EQ(lines[0].x2, lines[0].x1);
  }
}

TEST(PlotCurveDraw, WhatMakesACurveDrawable) {
  {
    // A line byte without a pen style and no marker: nothing at all.
    DrawFixture f;
    const int slot = plain_curve(f, {0.2, 0.6}, {0.2, 0.6}, 0x01, 0);
    f->curve[slot].legend_shown = 1;
    f.check_and_draw();
    EXPECT_TRUE(f.segments_in(kLine).empty());
    EXPECT_EQ(f->hit_legend[slot].right, 0);
  }
  {
    // No line, square markers: filled with the frame colour, legend in the marker colour.
    DrawFixture f;
    const int slot = plain_curve(f, {0.2, 0.6}, {0.2, 0.6}, 0, 0x20);
    f.check_and_draw();
    const auto sq = f.calls_in(DcOp::rectangle, kMarker);
    ASSERT_EQ(sq.size(), 2u);
    EXPECT_EQ(sq[0].brush.color, kFrameFill);
    EXPECT_EQ(pl_rgb_value(f->curve[slot].legend.font.color), kMarker);
    EXPECT_TRUE(f.segments_in(kLine).empty());
  }
}

TEST(PlotCurveDraw, DropLinesReachTheFrameEdgesOfTheCurvesAxes) {
  struct Case {
    uint8_t axes;
    int32_t h_to, v_to;
  };
  const Case cases[] = {{0x00, 100, 560}, {0x01, 700, 560}, {0x10, 100, 80}, {0x11, 700, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.axes));
    DrawFixture f;
    const int slot = plain_curve(f, {0.5}, {0.5}, 0, 0x20);
    PlotCurve& cv = f->curve[slot];
    cv.axes = c.axes;
    cv.h_drop = {0x20, 1, pl_rgb(1, 1, 1)};
    cv.v_drop = {0x07, 2, pl_rgb(2, 2, 2)};
    f.check_and_draw();
    const auto h = f.segments_in(dc_rgb(1, 1, 1));
    const auto v = f.segments_in(dc_rgb(2, 2, 2));
    ASSERT_EQ(h.size(), 1u);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(seg(h[0]), (std::vector<int32_t>{400, 320, c.h_to, 320}));
    EXPECT_EQ(seg(v[0]), (std::vector<int32_t>{400, 320, 400, c.v_to}));
    EXPECT_EQ(h[0].pen.style, DC_PEN_DASH);
    EXPECT_EQ(v[0].pen.style, DC_PEN_SOLID);  // any other style draws solid
  }
}

TEST(PlotCurveDraw, ErrorBarsWithCaps) {
  DrawFixture f;
  const int slot = plain_curve(f, {0.5}, {0.5}, 0, 0x20);
  PlotCurve& c = f->curve[slot];
  DataColumn* xe = f.column(50, 0x30, {0.1});
  DataColumn* ye = f.column(51, 0x40, {0.25});
  c.x_error = xe;
  c.y_error = ye;
  c.x_bar = {0x10, 1, pl_rgb(3, 3, 3)};
  c.y_bar = {0x30, 1, pl_rgb(4, 4, 4)};
  f.check_and_draw();
  // X: e = ceil(0.1 * 600) = 60 from a = 400 - 30; caps of half length 3.
  std::vector<std::vector<int32_t>> xs;
  for (const DcSegment& s : f.segments_in(dc_rgb(3, 3, 3))) xs.push_back(seg(s));
  EXPECT_EQ(xs, (std::vector<std::vector<int32_t>>{{370, 317, 370, 324}, {431, 317, 431, 324}, {370, 320, 431, 320}}));
  // Y: e = ceil(0.25 * 480) = 120 from b = 320 - 60, dotted.
  const auto ys = f.segments_in(dc_rgb(4, 4, 4));
  std::vector<std::vector<int32_t>> yv;
  for (const DcSegment& s : ys) yv.push_back(seg(s));
  EXPECT_EQ(yv, (std::vector<std::vector<int32_t>>{{397, 260, 404, 260}, {397, 381, 404, 381}, {400, 260, 400, 381}}));
  EXPECT_EQ(ys[0].pen.style, DC_PEN_DOT);
}

TEST(PlotLegends, StackAndMarkTheCurrentCurve) {
  DrawFixture f;
  for (int i = 0; i < 3; ++i) {
    const int slot = plain_curve(f, {0.2, 0.6}, {0.2 + 0.1 * i, 0.6}, 0x11, 0x21);
    f->curve[slot].legend_shown = 1;
  }
  f->current_curve = 1;
  f.check_and_draw();
  ASSERT_EQ(f->busy, 0);
  const PlotCurve* c = f->curve;
  EXPECT_EQ(c[1].legend_rect.y1, c[0].legend_rect.y2);
  EXPECT_EQ(c[2].legend_rect.y1, c[1].legend_rect.y2);
  EXPECT_EQ(c[1].legend_rect.x1, c[0].legend_rect.x1);
  // Legend pixels and hit rectangles.
  const DcFontSpec desc = pl_font_spec(&c[0].legend.font, 0);
  const DcTextMetrics m = RecordingDc::metrics_for(desc);
  int32_t cx = 0;
  for (wchar_t ch : std::wstring(c[0].legend.text)) cx += RecordingDc::char_width(desc, ch);
  const double W = 800, H = 640;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const PlotRect& r = c[i].legend_rect;
    EXPECT_DOUBLE_EQ(r.x2, r.x1 + (cx + 16) / W);
    EXPECT_DOUBLE_EQ(r.y2, r.y1 + m.height / H);
    const int32_t lx1 = static_cast<int32_t>(std::ceil(W * r.x1));
    const int32_t ly1 = static_cast<int32_t>(std::ceil(H * r.y1)) + 2;
    const PlotHitRect& hit = f->hit_legend[i];
    EXPECT_EQ(hit.left, lx1 + 3);
    EXPECT_EQ(hit.top, ly1);
    EXPECT_EQ(hit.right, static_cast<int32_t>(std::ceil(W * r.x2)) + 1);
    EXPECT_EQ(pl_rgb_value(c[i].legend.font.color), kLine);
  }
  // The box grows by each legend's height; 7 pixels more to the right for
  // each legend, and the mark's room for the current one.
  const PlotHitRect box = f->hit_legend_box;
  EXPECT_EQ(box.top, f->hit_legend[0].top);
  EXPECT_EQ(box.bottom - box.top, (f->hit_legend[0].bottom - f->hit_legend[0].top) * 3);
  const PlotHitRect& cur = f->hit_legend[1];
  const int32_t q = (cur.bottom - cur.top) / 4;
  EXPECT_EQ(box.right, f->hit_legend[0].right + 7 + q + 7 + 7);
  // The mark: a triangle pointing left at the current legend, filled like its markers.
  std::vector<DcCall> marks;
  for (const DcCall& p : f.dc.calls(DcOp::polygon))
    if (p.pen.color == kLine && p.pen.width == 1) marks.push_back(p);
  ASSERT_EQ(marks.size(), 1u);
  const int32_t mid = cur.top + 2 * q;
  EXPECT_EQ(marks[0].args, (std::vector<int32_t>{cur.right + 2, mid, cur.right + 2 + q, mid - q, cur.right + 2 + q, mid + q}));
  EXPECT_EQ(marks[0].brush.color, kMarker);
  // Texts left-aligned and vertically centred, 20 pixels into the legend.
  int texts = 0;
  for (const DcCall& d : f.dc.calls(DcOp::draw_text)) {
    if (d.text != std::wstring(c[0].legend.text)) continue;
    EXPECT_EQ(d.args[0], f->hit_legend[texts].left - 3 + 20);
    EXPECT_EQ(static_cast<uint32_t>(d.args[4]) & (DC_DT_VCENTER | DC_DT_SINGLELINE), DC_DT_VCENTER | DC_DT_SINGLELINE);
    ++texts;
  }
  EXPECT_EQ(texts, 3);
}

// The legends laid out without drawing land where the drawing then puts
// them, whatever the rectangles held before: a record never drawn, stale
// rectangles, a moved first legend, a legend off or a hidden curve among
// them, another font size, the mark of the current curve.
TEST(PlotLegends, LaidOutWithoutDrawingWhereTheDrawingPutsThem) {
  struct Case {
    const char* name;
    int curves;
    std::function<void(DrawFixture&)> arrange;
  };
  const Case cases[] = {
      {"one curve never drawn", 1, [](DrawFixture&) {}},
      {"three curves with stale rectangles", 3,
       [](DrawFixture& f) {
         f->curve[1].legend_rect = PlotRect{0.0, 0.0, 0.0, 0.0};
         f->curve[2].legend_rect = PlotRect{0.5, 0.9, 0.6, 0.95};
         f->hit_legend_box = PlotHitRect{1, 2, 3, 4};
       }},
      {"a moved first legend", 2, [](DrawFixture& f) { f->curve[0].legend_rect = PlotRect{0.55, 0.6, 0.7, 0.65}; }},
      {"a legend off and a hidden curve", 4,
       [](DrawFixture& f) {
         f->curve[1].legend_shown = 0;
         f->curve[2].style |= PL_HIDDEN;
       }},
      {"a larger legend font, current curve last", 3,
       [](DrawFixture& f) {
         f->curve[2].legend.font.size = 20;
         pl_font_renew(&f->curve[2].legend.font);
         f->current_curve = 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    for (int i = 0; i < c.curves; ++i) {
      const int slot = plain_curve(f, {0.2, 0.6}, {0.2 + 0.1 * i, 0.6}, 0x11, 0x21);
      f->curve[slot].legend_shown = 1;
    }
    c.arrange(f);
    f->busy = 0;
    pl_check(f.get(), 0);
    ASSERT_EQ(f->busy, 0);
    f.dc.clear();
    pl_layout_legends(f.get());
    EXPECT_EQ(f->busy, 0);
    for (const DcCall& call : f.dc.calls())
      EXPECT_TRUE(call.op == DcOp::select_font || call.op == DcOp::text_extent) << dc_op_name(call.op);
    std::vector<PlotRect> rects;
    std::vector<PlotHitRect> hits;
    for (int i = 0; i < c.curves; ++i) {
      rects.push_back(f->curve[i].legend_rect);
      hits.push_back(f->hit_legend[i]);
    }
    const PlotHitRect box = f->hit_legend_box;
    EXPECT_LT(box.top, box.bottom);
    f.dc.clear();
    pl_draw(f.get());
    ASSERT_EQ(f->busy, 0);
    for (int i = 0; i < c.curves; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rects[i].x1, f->curve[i].legend_rect.x1);
      EXPECT_EQ(rects[i].y1, f->curve[i].legend_rect.y1);
      EXPECT_EQ(rects[i].x2, f->curve[i].legend_rect.x2);
      EXPECT_EQ(rects[i].y2, f->curve[i].legend_rect.y2);
      EXPECT_EQ(hit_tuple(hits[i]), hit_tuple(f->hit_legend[i]));
    }
    EXPECT_EQ(hit_tuple(box), hit_tuple(f->hit_legend_box));
  }
  // Without a device context, or while busy, nothing is laid out.
  DrawFixture f;
  plain_curve(f, {0.2, 0.6}, {0.2, 0.6}, 0x11, 0);
  f->hit_legend_box = PlotHitRect{1, 2, 3, 4};
  f->busy = 1;
  pl_layout_legends(f.get());
  EXPECT_EQ(f->hit_legend_box.right, 3);
  f->busy = 0;
  f->dc = nullptr;
  pl_layout_legends(f.get());
  EXPECT_EQ(f->hit_legend_box.right, 3);
  EXPECT_EQ(f->busy, 0);
  pl_layout_legends(nullptr);
  EXPECT_EQ(PlotErrorFlag, 1);
}

TEST(PlotLegends, AxisMarksOnlyWhenCurvesUseDifferentAxes) {
  for (bool mixed : {false, true}) {
    SCOPED_TRACE(mixed);
    DrawFixture f;
    f->axis[PL_AXIS_BOTTOM].line_color = pl_rgb(0x11, 0, 0);
    f->axis[PL_AXIS_LEFT].line_color = pl_rgb(0x22, 0, 0);
    f->axis[PL_AXIS_RIGHT].line_color = pl_rgb(0x33, 0, 0);
    for (int i = 0; i < 2; ++i) {
      const int slot = plain_curve(f, {0.2, 0.6}, {0.2, 0.6}, 0x11, 0);
      f->curve[slot].legend_shown = 1;
    }
    if (mixed) f->curve[1].axes = 0x01;
    f.check_and_draw();
    const int32_t R = f->hit_legend_box.right;
    std::vector<DcSegment> marks;
    for (const DcSegment& s : f.dc.segments())
      if (s.x1 >= R + 2 && s.y1 >= f->hit_legend[0].top && s.y1 <= f->hit_legend[1].bottom) marks.push_back(s);
    if (!mixed) {
      EXPECT_TRUE(marks.empty());
      continue;
    }
    ASSERT_EQ(marks.size(), 4u);
    const PlotHitRect& l0 = f->hit_legend[0];
    const int32_t h0 = l0.bottom - l0.top;
    // Curve 0, bottom-left: X then Y pen.
    EXPECT_EQ(seg(marks[0]), (std::vector<int32_t>{R + 2, l0.bottom, R + h0, l0.bottom}));
    EXPECT_EQ(marks[0].pen.color, dc_rgb(0x11, 0, 0));
    EXPECT_EQ(seg(marks[1]), (std::vector<int32_t>{R + 2, l0.bottom, R + 2, l0.top + 2}));
    EXPECT_EQ(marks[1].pen.color, dc_rgb(0x22, 0, 0));
    // Curve 1, bottom-right: its Y mark on the right, in the right axis's colour.
    const PlotHitRect& l1 = f->hit_legend[1];
    const int32_t h1 = l1.bottom - l1.top;
    EXPECT_EQ(seg(marks[3]), (std::vector<int32_t>{R + h1, l1.bottom, R + h1, l1.top + 2}));
    EXPECT_EQ(marks[3].pen.color, dc_rgb(0x33, 0, 0));
  }
}

TEST(PlotDraw, ProtocolAndGuard) {
  pl_draw(nullptr);
  EXPECT_EQ(PlotErrorFlag, 1);
  EXPECT_STREQ(PlotErrorText, L"Invalid plot.");
  DrawFixture f;
  plain_curve(f, {0.2, 0.6}, {0.2, 0.6}, 0x11, 0);
  f->busy = 0;
  pl_check(f.get(), 0);
  f.dc.clear();
  f->guard = 1;
  pl_draw(f.get());
  EXPECT_EQ(f->busy, 1);
  EXPECT_TRUE(f.dc.calls().empty());
  f->guard = 0;
  pl_draw(f.get());  // busy: nothing
  EXPECT_TRUE(f.dc.calls().empty());
}

TEST(PlotDraw, StopsCleanlyWhereverAnObjectCannotBeMade) {
  auto build = [](DrawFixture& f) {
    for (int i = 0; i < 2; ++i) {
      const int slot = plain_curve(f, {0.2, 0.5, 0.6}, {0.2, 0.4, 0.6}, 0x11, static_cast<uint8_t>(0x21 + i * 0x10));
      f->curve[slot].legend_shown = 1;
      f->curve[slot].h_drop = {0x10, 1, pl_rgb(5, 5, 5)};
    }
    f->curve[1].axes = 0x11;
    f->title_shown = 1;
    ml_copy_text(f->title.text, L"Title", PL_TEXT_CHARS);
    f->axis[PL_AXIS_BOTTOM].minor_grid_shown = 1;
    f->vref_count = 1;
    f->vref[0].pos = {0.5, 0, 0, 0};
    f->rect_count = 1;
    f->rect[0].pos = {0.2, 0.2, 0.3, 0.3};
    f->rect[0].shape_style = 1;
    f->ellipse_count = 1;
    f->ellipse[0].pos = {0.4, 0.4, 0.5, 0.5};
    f->line_count = 1;
    f->line[0].pos = {0.1, 0.1, 0.3, 0.2};
    f->line[0].arrows = 0x31;
    f->text_count = 1;
    ml_copy_text(f->text[0].text, L"a^2", PL_TEXT_CHARS);
    f->text[0].rect = {0.6, 0.6, 0.7, 0.7};
  };
  DrawFixture whole;
  build(whole);
  whole.check_and_draw();
  ASSERT_EQ(whole->busy, 0);
  const int32_t n = whole.dc.fallible_calls();
  ASSERT_GT(n, 50);
  for (int32_t k = 1; k <= n; ++k) {
    SCOPED_TRACE(k);
    DrawFixture f;
    build(f);
    f->busy = 0;
    pl_check(f.get(), 0);
    ASSERT_EQ(f->busy, 0);
    f.dc.clear();
    f.dc.fail_once_at(k);
    pl_draw(f.get());
    EXPECT_EQ(f->guard, 0);
    EXPECT_EQ(f.dc.live_pens(), 0);
    EXPECT_EQ(f.dc.live_brushes(), 0);
    EXPECT_TRUE(f.dc.defaults_selected());
    EXPECT_EQ(f.dc.text_align(), DC_TA_LEFT | DC_TA_TOP);
  }
}

TEST(PlotDraw, FailedCheckStillShowsTheFrameAndItems) {
  struct Case {
    const char* name;
    bool curve;
    const wchar_t* error;
  };
  const Case cases[] = {{"no curves", false, L"Invalid number of curves."},
                        {"unequal columns", true, L"Invalid curve data."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    if (c.curve) {
      plain_curve(f, {0.2, 0.6, 0.7}, {0.2, 0.6, 0.7}, 0x11, 0);
      f.columns[1]->col.length = 2;
    }
    f->rect_count = 1;
    f->rect[0].pos = {0.2, 0.2, 0.3, 0.3};
    f->vref_count = 1;
    f->vref[0].pos = {0.5, 0, 0, 0};
    f->busy = 0;
    pl_check(f.get(), 0);
    EXPECT_EQ(f->busy, 1);
    EXPECT_STREQ(f->error, c.error);
    EXPECT_EQ(f.dc.count(DcOp::fill_rect), 5);          // background and frame
    EXPECT_EQ(f.dc.count(DcOp::rectangle), 1 + 2 + 2);  // the item and the side axes' corner squares
    EXPECT_TRUE(f.segments_in(kLine).empty());          // no curve
    bool refline = false;
    for (const DcSegment& s : f.dc.segments()) refline = refline || (s.x1 == 400 && s.pen.color == dc_rgb(0, 64, 64));
    EXPECT_TRUE(refline);
    EXPECT_EQ(f.dc.live_pens(), 0);
    EXPECT_TRUE(f.dc.defaults_selected());
  }
}
