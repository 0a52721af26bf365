// Items on the recording device: title, reference lines, free texts with
// exponents and turned texts, line items with arrowheads, rectangles and
// ellipses, with their hit rectangles and what the drawing writes back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_draw_util.h"

namespace {

constexpr DcColor kItem = 0x123456;

std::vector<int32_t> seg(const DcSegment& s) { return {s.x1, s.y1, s.x2, s.y2}; }

PlotLineItem& line_item(DrawFixture& f, PlotRect pos, int width, uint8_t arrows) {
  PlotLineItem& l = f->line[f->line_count++];
  l.pos = pos;
  l.width = width;
  l.arrows = arrows;
  l.color = pl_rgb(0x56, 0x34, 0x12);
  return l;
}

}  // namespace

// Arrowhead length is six times the line width, capped at 24: width 5 would give 30 but expects
// 24. The high nibble of arrows picks the ends (0x10 the start, 0x20 the end), and the low nibble
// picks the kind. Low nibble 1 is expected as filled polygons; 2 is expected as open polylines.
TEST(PlotLines, ArrowheadsAsLongAsSixWidthsAtMost24) {
  struct Case {
    int width;
    uint8_t arrows;
    int32_t length;
  };
  // Width 3 with arrows 0x22 expects an open head only at the end point, 18 pixels long.
  const Case cases[] = {{1, 0x31, 6}, {2, 0x31, 12}, {5, 0x31, 24}, {2, 0x12, 12}, {3, 0x22, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " arrows " << int(c.arrows));
    DrawFixture f;
    // Pixels (200, 320) to (600, 320).
    line_item(f, {0.25, 0.5, 0.75, 0.5}, c.width, c.arrows);
    pl_draw_lines(f.get());
    EXPECT_EQ(f->busy, 0);
    // The base half-width is half the length: L 18 gives h 9, so the end head's corners are at
    // (582, 311) and (582, 329).
    const int32_t L = c.length, h = L / 2;
    std::vector<std::vector<int32_t>> heads;
    // The start head points left, with its tip at the line's first pixel and its base L to the
    // right.
    if (c.arrows & 0x10) heads.push_back({200, 320, 200 + L, 320 + h, 200 + L, 320 - h});
    if (c.arrows & 0x20) heads.push_back({600, 320, 600 - L, 320 - h, 600 - L, 320 + h});
    // Tips exact; base corners L back and L / 2 aside (offsets truncated, so
    // a hair of rounding may take a pixel off).
    auto near = [](const std::vector<int32_t>& got, const std::vector<int32_t>& want) {
      ASSERT_EQ(got.size(), want.size());
      EXPECT_EQ(got[0], want[0]);
      EXPECT_EQ(got[1], want[1]);
      for (size_t i = 2; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1) << i;
    };
    // Only the filled kind is checked for brush colour and pen width; open heads are compared by
    // their points alone.
    if ((c.arrows & 0x0F) == 1) {
      const auto polys = f.dc.calls(DcOp::polygon);
      ASSERT_EQ(polys.size(), heads.size());
      for (size_t i = 0; i < heads.size(); ++i) {
        near(polys[i].args, heads[i]);
        EXPECT_EQ(polys[i].brush.color, kItem);
        EXPECT_EQ(polys[i].pen.width, c.width);
      }
    } else {
      const auto strokes = f.dc.calls(DcOp::polyline);
      ASSERT_EQ(strokes.size(), heads.size());
      for (size_t i = 0; i < heads.size(); ++i) {
        const auto& hd = heads[i];
        const auto& a = strokes[i].args;
        // A stroked head lists corner, tip, corner, so it is reordered tip first to match the
        // polygon layout in heads.
        near({a[2], a[3], a[0], a[1], a[4], a[5]}, hd);
      }
    }
    // Every pen and brush made for the heads must have been deleted again.
    EXPECT_EQ(f.dc.live_pens(), 0);
    EXPECT_EQ(f.dc.live_brushes(), 0);
  }
}

// For a slanted line, the head's base lies L back along the line and L / 2 to each side. The
// expected corners here are truncated exactly as written, with no one-pixel tolerance.
TEST(PlotLines, SlopedArrowheadPointsAlongTheLine) {
  DrawFixture f;
  line_item(f, {0.25, 0.25, 0.75, 0.75}, 2, 0x21);  // (200, 160) to (600, 480)
  pl_draw_lines(f.get());
  const auto polys = f.dc.calls(DcOp::polygon);
  ASSERT_EQ(polys.size(), 1u);
  // This is the angle from the end point back toward the start, here along (-400, -320).
  const double th = std::atan2(160.0 - 480.0, 200.0 - 600.0);
  const double c = std::cos(th), s = std::sin(th), L = 12;
  EXPECT_EQ(polys[0].args, (std::vector<int32_t>{600, 480, 600 + int32_t(L * c - L / 2 * s), 480 + int32_t(L * s + L / 2 * c),
                                                 600 + int32_t(L * c + L / 2 * s), 480 + int32_t(L * s - L / 2 * c)}));
}

// Ends are stored with x1 <= x2; swapping them also swaps the two arrow bits, so 0x11 becomes
// 0x21. A line partly outside the unit square is shifted back in at its full length. A point, or a
// line longer than the frame, is neither drawn nor moved.
TEST(PlotLines, StoredLeftToRightAndKeptInside) {
  struct Case {
    const char* name;
    PlotRect pos;
    uint8_t direction, arrows;
    PlotRect stored;
    uint8_t arrows_after, direction_after;
    bool drawn;
  };
  const Case cases[] = {
      {"right to left", {0.75, 0.25, 0.25, 0.5}, 0, 0x11, {0.25, 0.5, 0.75, 0.25}, 0x21, 1, true},
      {"both ends stay", {0.75, 0.25, 0.25, 0.5}, 0, 0x31, {0.25, 0.5, 0.75, 0.25}, 0x31, 1, true},
      {"beyond the left", {-0.25, 0.25, 0.25, 0.5}, 0, 0, {0, 0.25, 0.5, 0.5}, 0, 0, true},
      {"beyond the right", {0.75, 0.25, 1.25, 0.5}, 0, 0, {0.5, 0.25, 1, 0.5}, 0, 0, true},
      {"below, falling", {0.25, 0.75, 0.5, 1.25}, 0, 0, {0.25, 0.5, 0.5, 1}, 0, 0, true},
      {"above, rising", {0.25, 0.25, 0.5, -0.25}, 1, 0, {0.25, 0.5, 0.5, 0}, 0, 1, true},
      {"a point", {0.5, 0.5, 0.5, 0.5}, 0, 0, {0.5, 0.5, 0.5, 0.5}, 0, 0, false},
      {"too long", {0, 0.5, 1.5, 0.5}, 0, 0, {0, 0.5, 1.5, 0.5}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    PlotLineItem& l = line_item(f, c.pos, 1, c.arrows);
    l.direction = c.direction;
    pl_draw_lines(f.get());
    EXPECT_DOUBLE_EQ(l.pos.x1, c.stored.x1);
    EXPECT_DOUBLE_EQ(l.pos.y1, c.stored.y1);
    EXPECT_DOUBLE_EQ(l.pos.x2, c.stored.x2);
    EXPECT_DOUBLE_EQ(l.pos.y2, c.stored.y2);
    EXPECT_EQ(l.arrows, c.arrows_after);
    const auto segs = f.dc.segments();
    EXPECT_EQ(!segs.empty(), c.drawn);
    // Undrawn lines write no direction or hit rectangle worth checking, so the pixel checks stop
    // here.
    if (!c.drawn) continue;
    EXPECT_EQ(l.direction, c.direction_after);
    // Pixels are the ceiling of fraction times client size: "below, falling" stores y2 = 1, which
    // gives 640, and x1 = 0.25 gives 200.
    const int32_t x1 = int32_t(std::ceil(800 * c.stored.x1)), y1 = int32_t(std::ceil(640 * c.stored.y1));
    const int32_t x2 = int32_t(std::ceil(800 * c.stored.x2)), y2 = int32_t(std::ceil(640 * c.stored.y2));
    EXPECT_EQ(seg(segs[0]), (std::vector<int32_t>{x1, y1, x2, y2}));
    // The hit rectangle keeps the stored x order but sorts y, since a stored line may rise or
    // fall.
    const PlotHitRect& hit = f->hit_line[0];
    EXPECT_EQ((std::vector<int32_t>{hit.left, hit.top, hit.right, hit.bottom}),
              (std::vector<int32_t>{x1, std::min(y1, y2), x2, std::max(y1, y2)}));
  }
}

// Both shapes share one position, 200..400 by 160..240. The rectangle call reaches 401 and 241,
// one past the ellipse, while both hit rectangles stop at 400 and 240.
TEST(PlotShapes, RectanglesCoverOneMorePixelThanEllipses) {
  DrawFixture f;
  f->rect_count = 1;
  f->rect[0].pos = {0.25, 0.25, 0.5, 0.375};
  f->rect[0].shape_style = 0x21;  // dashed, filled
  f->rect[0].fill_color = pl_rgb(255, 255, 255);
  f->rect[0].line_color = pl_rgb(0x56, 0x34, 0x12);
  f->ellipse_count = 1;
  f->ellipse[0].pos = {0.25, 0.25, 0.5, 0.375};
  pl_draw_rects(f.get());
  pl_draw_ellipses(f.get());
  const auto r = f.dc.calls(DcOp::rectangle);
  const auto e = f.dc.calls(DcOp::ellipse);
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(r[0].args, (std::vector<int32_t>{200, 160, 401, 241}));
  EXPECT_EQ(e[0].args, (std::vector<int32_t>{200, 160, 400, 240}));
  EXPECT_EQ(r[0].pen.style, DC_PEN_DASH);
  EXPECT_EQ(r[0].pen.color, kItem);
  EXPECT_FALSE(r[0].brush.hollow);  // a filled white rectangle covers what lies under it
  EXPECT_EQ(r[0].brush.color, dc_rgb(255, 255, 255));
  EXPECT_TRUE(e[0].brush.hollow);   // an unfilled one shows it
  EXPECT_EQ(e[0].pen.style, DC_PEN_SOLID);  // style 0 draws solid
  // The rectangle's hit rectangle uses the covered pixels (400), not the extra one passed to the
  // device.
  EXPECT_EQ(f->hit_rect[0].right, 400);
  EXPECT_EQ(f->hit_ellipse[0].bottom, 240);
  EXPECT_EQ(f.dc.live_brushes(), 0);
}

// Reversed corners are put in order. A shape hanging over an edge is moved back inside at its
// size: x -0.125..0.125 becomes 0..0.25, and y 0.875..1.25 becomes 0.625..1. A zero-sized shape,
// or one taller than the frame, stays as given and is not drawn.
TEST(PlotShapes, OrderedAndMovedBackInside) {
  struct Case {
    PlotRect pos, stored;
    bool drawn;
  };
  const Case cases[] = {
      {{0.5, 0.5, 0.25, 0.25}, {0.25, 0.25, 0.5, 0.5}, true},
      {{-0.125, 0.25, 0.125, 0.5}, {0, 0.25, 0.25, 0.5}, true},
      {{0.875, 0.875, 1.125, 1.25}, {0.75, 0.625, 1, 1}, true},
      {{0.5, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}, false},
      {{0.5, -0.5, 0.6, 0.75}, {0.5, -0.5, 0.6, 0.75}, false},
  };
  for (const Case& c : cases) {
    DrawFixture f;
    f->ellipse_count = 2;
    f->ellipse[1].pos = c.pos;
    // With ellipse 0 hidden, any ellipse call recorded can only come from ellipse 1.
    f->ellipse[0].style = 0x0F;  // hidden
    pl_draw_ellipses(f.get());
    const PlotRect& p = f->ellipse[1].pos;
    EXPECT_DOUBLE_EQ(p.x1, c.stored.x1);
    EXPECT_DOUBLE_EQ(p.y1, c.stored.y1);
    EXPECT_DOUBLE_EQ(p.x2, c.stored.x2);
    EXPECT_DOUBLE_EQ(p.y2, c.stored.y2);
    EXPECT_EQ(f.dc.count(DcOp::ellipse), c.drawn ? 1 : 0);
  }
}

// The frame implied by these pixels is x 100..700 and y 80..560, so data 0.5 maps to x 400 and
// 0.25 to 250. Equal y ends stretch a vertical line over the whole height, one pixel inside each
// edge, and write 0 and 1 back.
TEST(PlotReflines, PositionsInDataUnits) {
  DrawFixture f;
  f->vref_count = 3;
  f->vref[0].pos = {0.5, 0, 0, 0};        // y1 = y2: the whole frame height
  f->vref[1].pos = {1.5, 0, 0, 0};        // outside the axis: not drawn
  f->vref[2].pos = {0.25, 0.75, 0.25, 0.25};  // reversed ends
  f->href_count = 1;
  f->href[0].pos = {0.25, 0.5, 0.75, 0};
  f->href[0].line_style = 0x30;
  // The default data axes here run 0..1, so 1.5 lies outside the bottom axis and vref[1] records
  // no segment.
  pl_draw_reflines(f.get(), 1, 1);
  EXPECT_EQ(f->busy, 0);
  const auto segs = f.dc.segments();
  ASSERT_EQ(segs.size(), 3u);
  // The vertical line runs from the bottom up, from 80 + 479 to 80 + 1.
  EXPECT_EQ(seg(segs[0]), (std::vector<int32_t>{400, 80 + 479, 400, 80 + 1}));
  EXPECT_EQ(f->vref[0].pos.y1, 0);
  EXPECT_EQ(f->vref[0].pos.y2, 1);
  EXPECT_EQ(f->vref[2].pos.y1, 0.25);
  // Reversed ends 0.75..0.25 are drawn bottom to top from y 0.25 (80 + 360), and the stored y1 is
  // left unchanged.
  EXPECT_EQ(seg(segs[1]), (std::vector<int32_t>{250, 80 + 360, 250, 80 + 120}));
  EXPECT_EQ(seg(segs[2]), (std::vector<int32_t>{250, 320, 550, 320}));
  // line_style 0x30 gives a dotted pen, while style 0 draws solid in the default reference colour.
  EXPECT_EQ(segs[2].pen.style, DC_PEN_DOT);
  EXPECT_EQ(segs[0].pen.color, dc_rgb(0, 64, 64));
  EXPECT_EQ(segs[0].pen.style, DC_PEN_SOLID);
}

// With 0, 0 passed, positions are read on the top and right axes. A full-length reference writes
// back those axes' maxima, 100 and 10, not 1.
TEST(PlotReflines, SecondaryAxesWithoutPrimaryCurves) {
  DrawFixture f;
  f->axis[PL_AXIS_TOP].minimum = 0;
  f->axis[PL_AXIS_TOP].maximum = 10;
  f->axis[PL_AXIS_RIGHT].minimum = 0;
  f->axis[PL_AXIS_RIGHT].maximum = 100;
  f->vref_count = 1;
  f->vref[0].pos = {5, 0, 0, 0};
  f->href_count = 1;
  f->href[0].pos = {0, 25, 0, 0};
  pl_draw_reflines(f.get(), 0, 0);
  const auto segs = f.dc.segments();
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].x1, 400);  // 5 of 0..10
  // 25 of 0..100 is a quarter of the 480-pixel height above the bottom edge at 560.
  EXPECT_EQ(segs[1].y1, 80 + 480 - 120);  // 25 of 0..100
  EXPECT_EQ(f->vref[0].pos.y2, 100);
  EXPECT_EQ(f->href[0].pos.x2, 10);
}

// On a log axis from 1 to 1e4, 100 is two of four decades, so half the width: x 400. -1 has no
// logarithm and is skipped.
TEST(PlotReflines, LogarithmicAxisTakesDecades) {
  DrawFixture f;
  PlotAxis& b = f->axis[PL_AXIS_BOTTOM];
  b.log = 1;
  b.minimum = 1;
  b.maximum = 1e4;
  f->vref_count = 2;
  f->vref[0].pos = {100, 0, 0, 0};
  f->vref[1].pos = {-1, 0, 0, 0};
  pl_draw_reflines(f.get(), 1, 1);
  const auto segs = f.dc.segments();
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].x1, 400);
}

// The caret is kept in the stored length (7) but not drawn, and each remaining character is its
// own call, giving 6 calls. The exponent "2" is drawn in the smaller font, raised by half the
// normal line height; the following space returns to the normal font and baseline.
TEST(PlotTexts, ExponentsAreRaisedInTheSmallerFont) {
  DrawFixture f;
  f->text_count = 1;
  PlotText& t = f->text[0];
  ml_copy_text(t.text, L"x^2 + 1", PL_TEXT_CHARS);
  t.rect = {0.25, 0.25, 0.5, 0.5};
  pl_draw_texts(f.get());
  EXPECT_EQ(f->busy, 0);
  EXPECT_EQ(t.length, 7);
  const auto chars = f.dc.calls(DcOp::draw_text);
  ASSERT_EQ(chars.size(), 6u);
  const DcFontSpec desc = pl_font_spec(&t.font, 0);
  const int32_t h = RecordingDc::metrics_for(desc).height;
  EXPECT_EQ(chars[1].text, L"2");
  EXPECT_EQ(chars[1].font.pixel_height, dc_muldiv(8, 96, 72));  // 10 pt less 2
  EXPECT_EQ(chars[1].args[1], 160 - h / 2);
  EXPECT_EQ(chars[2].text, L" ");
  EXPECT_EQ(chars[2].font.pixel_height, desc.pixel_height);
  EXPECT_EQ(chars[2].args[1], 160);
  EXPECT_EQ(chars[0].args[0], 200);
  int32_t right = 200;
  // Each call's right edge is args[2], so after the loop right holds the last character's right
  // edge.
  for (const DcCall& c : chars) right = c.args[2];
  const PlotHitRect& hit = f->hit_text[0];
  EXPECT_EQ((std::vector<int32_t>{hit.left, hit.top, hit.right, hit.bottom}),
            (std::vector<int32_t>{200, 160, right, 160 + h}));
  // The rectangle now describes the space the text needs, on the same pixels.
  EXPECT_EQ(std::ceil(t.rect.x2 * 800), right);
  EXPECT_EQ(std::ceil(t.rect.y2 * 640), 160 + h);
  // After drawing, the device has its default objects selected again.
  EXPECT_TRUE(f.dc.defaults_selected());
}

// CR LF starts a new line back at x 200, one font height lower. Selection marks are 14-pixel
// corner strokes in (120, 140, 180), placed 4 pixels left of the text at its top, and 4 pixels
// right of the wider line at the bottom of the last line.
TEST(PlotTexts, LineFeedsAndSelectionMarks) {
  DrawFixture f;
  f->text_count = 1;
  PlotText& t = f->text[0];
  ml_copy_text(t.text, L"ab\r\ncd", PL_TEXT_CHARS);
  t.rect = {0.25, 0.25, 0.5, 0.5};
  t.selected = 1;
  pl_draw_texts(f.get());
  const DcFontSpec desc = pl_font_spec(&t.font, 0);
  const int32_t h = RecordingDc::metrics_for(desc).height;
  const auto chars = f.dc.calls(DcOp::draw_text);
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[2].args[0], 200);
  EXPECT_EQ(chars[2].args[1], 160 + h);
  const int32_t rightmost = std::max(chars[1].args[2], chars[3].args[2]);
  const auto marks = f.segments_in(dc_rgb(120, 140, 180));
  ASSERT_EQ(marks.size(), 4u);
  // r uses the wider of the two lines' right edges, so the mark follows the longest line.
  const int32_t r = rightmost + 4, b = 160 + 2 * h;
  EXPECT_EQ(seg(marks[0]), (std::vector<int32_t>{196, 160, 210, 160}));
  EXPECT_EQ(seg(marks[1]), (std::vector<int32_t>{196, 160, 196, 174}));
  EXPECT_EQ(seg(marks[2]), (std::vector<int32_t>{r, b, r - 14, b}));
  EXPECT_EQ(seg(marks[3]), (std::vector<int32_t>{r, b, r, b - 14}));
  EXPECT_EQ(f->hit_text[0].right, r);  // 4 pixels more when selected
  EXPECT_EQ(f->hit_text[0].bottom, b);
}

// Orientation 9 is drawn with escapement 900 (upward) and 0x27 with 2700 (downward), one text_out
// per character aligned centre-top. The hit rectangle is one font height wide and as tall as the
// summed character widths.
TEST(PlotTexts, TurnedTexts) {
  for (int32_t code : {9, 0x27}) {
    SCOPED_TRACE(code);
    DrawFixture f;
    f->text_count = 1;
    PlotText& t = f->text[0];
    t.font.orientation = code;
    ml_copy_text(t.text, L"ab", PL_TEXT_CHARS);
    t.rect = {0.25, 0.25, 0.5, 0.5};  // x 200, y 160 .. 320
    pl_draw_texts(f.get());
    const auto chars = f.dc.calls(DcOp::text_out);
    ASSERT_EQ(chars.size(), 2u);
    const DcFontSpec desc = pl_font_spec(&t.font, code == 9 ? 900 : 2700);
    const int32_t h = RecordingDc::metrics_for(desc).height;
    const int32_t wa = RecordingDc::char_width(desc, L'a'), wb = RecordingDc::char_width(desc, L'b');
    EXPECT_EQ(chars[0].font.escapement, code == 9 ? 900 : 2700);
    EXPECT_EQ(chars[0].text_align, DC_TA_CENTER | DC_TA_TOP);
    const PlotHitRect& hit = f->hit_text[0];
    if (code == 9) {
      // Reading upward, the first character sits at the rectangle's bottom (320), and each next
      // one moves up by the previous width.
      EXPECT_EQ(chars[0].args, (std::vector<int32_t>{200, 320}));
      EXPECT_EQ(chars[1].args, (std::vector<int32_t>{200, 320 - wa}));
      EXPECT_EQ((std::vector<int32_t>{hit.left, hit.top, hit.right, hit.bottom}),
                (std::vector<int32_t>{200, 320 - wa - wb, 200 + h, 320}));
    } else {
      // Reading downwards its cells hang left of the point written at.
      EXPECT_EQ(chars[0].args, (std::vector<int32_t>{200 + h, 160}));
      EXPECT_EQ(chars[1].args, (std::vector<int32_t>{200 + h, 160 + wa}));
      EXPECT_EQ((std::vector<int32_t>{hit.left, hit.top, hit.right, hit.bottom}),
                (std::vector<int32_t>{200, 160, 200 + h, 160 + wa + wb}));
    }
    // Drawn again, it stays where it is.
    const PlotRect before = t.rect;
    // clear drops the recorded calls, so the second draw is compared alone against the first.
    f.dc.clear();
    pl_draw_texts(f.get());
    EXPECT_EQ(f.dc.calls(DcOp::text_out)[0].args, chars[0].args);
    EXPECT_DOUBLE_EQ(t.rect.x1, before.x1);
    EXPECT_DOUBLE_EQ(t.rect.y1, before.y1);
  }
}

// Each case changes one thing about an otherwise drawable text. None of them may draw a character
// or set busy, so skipped texts are not treated as failures.
TEST(PlotTexts, WhatIsNotDrawn) {
  struct Case {
    const char* name;
    void (*set_up)(PlotText&);
  };
  const Case cases[] = {
      {"no font", [](PlotText& t) { pl_font_release(&t.font); }},
      {"hidden", [](PlotText& t) { t.style = 0x0F; }},
      {"outside", [](PlotText& t) { t.rect.x2 = 1.5; }},
      {"empty rectangle", [](PlotText& t) { t.rect.y2 = t.rect.y1; }},
      {"empty text", [](PlotText& t) { t.text[0] = L'\0'; }},
      {"not a number", [](PlotText& t) { t.rect.x1 = std::nan(""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    f->text_count = 1;
    PlotText& t = f->text[0];
    ml_copy_text(t.text, L"text", PL_TEXT_CHARS);
    t.rect = {0.25, 0.25, 0.5, 0.5};
    c.set_up(t);
    pl_draw_texts(f.get());
    EXPECT_TRUE(f.dc.calls(DcOp::draw_text).empty());
    EXPECT_EQ(f->busy, 0);
  }
}

// The start fraction is set just under px / 800, so its ceiling lands on px; at 0 it is clamped to
// 0. The drawing writes the rectangle back, so x2 and y2 are widened again before each redraw.
// Three redraws must all start at the first pixel.
TEST(PlotTexts, EveryPositionWrittenBackLandsOnItsPixel) {
  // A fraction written back must not move the text by a pixel when drawn again.
  for (int32_t px = 0; px <= 800; px += 7) {
    const double W = 800;
    DrawFixture f;
    f->text_count = 1;
    PlotText& t = f->text[0];
    ml_copy_text(t.text, L"a", PL_TEXT_CHARS);
    t.rect = {px / W - 1e-12 > 0 ? px / W - 1e-12 : 0, 0.25, 1, 0.5};
    pl_draw_texts(f.get());
    const int32_t first = f.dc.calls(DcOp::draw_text).at(0).args[0];
    for (int round = 0; round < 3; ++round) {
      t.rect.x2 = 1;
      t.rect.y2 = 0.9;
      f.dc.clear();
      pl_draw_texts(f.get());
      ASSERT_EQ(f.dc.calls(DcOp::draw_text).at(0).args[0], first) << px;
    }
  }
}

// The title box is centred on 400, half the 800-pixel client width. It is as wide as the text plus
// one "W" width on each side, starts at y 0 and is one font height tall.
TEST(PlotTitle, CentredBoxAndHitRectangle) {
  DrawFixture f;
  f->title_shown = 1;
  ml_copy_text(f->title.text, L"Spectrum", PL_TEXT_CHARS);
  pl_draw_title(f.get());
  const auto t = f.dc.calls(DcOp::draw_text);
  ASSERT_EQ(t.size(), 1u);
  const DcFontSpec desc = pl_font_spec(&f->title.font, 0);
  int32_t T = 0;
  for (wchar_t ch : std::wstring(L"Spectrum")) T += RecordingDc::char_width(desc, ch);
  const int32_t w = RecordingDc::char_width(desc, L'W');
  EXPECT_EQ(t[0].args[0], 400 - T / 2 - w);
  EXPECT_EQ(t[0].args[2], 400 + T / 2 + w);
  EXPECT_EQ(t[0].args[1], 0);
  EXPECT_EQ(t[0].args[3], RecordingDc::metrics_for(desc).height);
  // args[4] carries the text format flags; only the centring bit is checked.
  EXPECT_EQ(static_cast<uint32_t>(t[0].args[4]) & DC_DT_CENTER, DC_DT_CENTER);
  EXPECT_EQ(f->hit_title.left, t[0].args[0]);
  EXPECT_EQ(f->hit_title.bottom, t[0].args[3]);
  f.dc.clear();
  f->title_shown = 0;
  pl_draw_title(f.get());
  EXPECT_TRUE(f.dc.calls(DcOp::draw_text).empty());
  EXPECT_TRUE(f.dc.defaults_selected());
}

// A busy record makes both calls draw nothing at all. A failed pen creation sets busy and draws no
// rectangle, yet frees any brush made. A null record only raises PlotErrorFlag.
TEST(PlotItems, ABusyRecordDrawsNothingAndAFailureLeavesItBusy) {
  DrawFixture f;
  f->rect_count = 1;
  f->rect[0].pos = {0.25, 0.25, 0.5, 0.5};
  f->busy = 1;
  pl_draw_rects(f.get());
  pl_draw_title(f.get());
  EXPECT_TRUE(f.dc.calls().empty());
  f->busy = 0;
  f.dc.fail(DcOp::create_pen);
  pl_draw_rects(f.get());
  EXPECT_EQ(f->busy, 1);
  EXPECT_EQ(f.dc.count(DcOp::rectangle), 0);
  EXPECT_EQ(f.dc.live_brushes(), 0);
  pl_draw_rects(nullptr);
  EXPECT_EQ(PlotErrorFlag, 1);
}

// Fonts of 1e9 points and of the most negative 32-bit size, made without a
// detaching check: the font rule holds them to 1..500 points, so no pixel
// computation of the drawing overflows (the sanitizers would stop here).
TEST(PlotTexts, HugeFontSizesDrawWithinTheirLimits) {
  for (int32_t size : {1000000000, std::numeric_limits<int32_t>::min()}) {
    DrawFixture f;
    f->title.font.size = size;
    ml_copy_text(f->title.text, L"Title 10^12", PL_TEXT_CHARS);
    f->title_shown = 1;
    // Both title fonts and label fonts of every axis get the extreme size, so the axis drawing
    // done by check_and_draw is covered too.
    for (PlotAxis& a : f->axis) {
      a.title.font.size = size;
      a.label_font.size = size;
      ml_copy_text(a.title.text, L"F (Hz)", PL_TEXT_CHARS);
    }
    f->text_count = 1;
    f->text[0].font.size = size;
    ml_copy_text(f->text[0].text, L"x^2\nline", PL_TEXT_CHARS);
    f->text[0].rect = {0.25, 0.25, 0.5, 0.5};
    pl_font_renew(&f->title.font);
    for (PlotAxis& a : f->axis) {
      pl_font_renew(&a.title.font);
      pl_font_renew(&a.label_font);
    }
    pl_font_renew(&f->text[0].font);
    f.curve({0.1, 0.5, 0.9}, {0.2, 0.4, 0.8});
    f.check_and_draw();
    EXPECT_EQ(f->busy, 0) << size;
    // Every character drawn, from title, axes or text, must use a pixel height from 1 up to the
    // point limit converted at 96 per 72.
    for (const DcCall& c : f.dc.calls(DcOp::draw_text)) {
      EXPECT_GE(c.font.pixel_height, 1) << size;
      EXPECT_LE(c.font.pixel_height, dc_muldiv(PL_FONT_MAX_POINTS, 96, 72)) << size;
    }
  }
}
