// The recording device context: what it logs, its synthetic metrics, and
// the failures it makes on request.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>

#include "platform/dc_record.h"

namespace {

// Builds a font spec that differs only in pixel height and italic flag, so a test can pass the
// same spec it selected into the context to the static char_width and compare.
DcFontSpec desc(int32_t pixels, bool italic = false) {
  DcFontSpec s;
  std::wcscpy(s.face, L"Tahoma");
  s.pixel_height = pixels;
  s.italic = italic;
  return s;
}

}  // namespace

// Segments are read only after the pen has been put back and deleted, so each segment must hold
// the pen's style, width and colour as they were when it was drawn.
TEST(RecordingDc, LogsCallsWithTheStateTheyWereMadeIn) {
  RecordingDc dc;
  DcPen* pen = dc.create_pen(DC_PEN_DASH, 2, dc_rgb(1, 2, 3));
  DcPen* old = dc.select_pen(pen);
  dc.move_to(3, 4);
  dc.line_to(10, 4);
  dc.line_to(10, 9);
  const DcPoint pts[] = {{0, 0}, {5, 0}, {5, 5}};
  dc.polyline(pts, 3);
  dc.select_pen(old);
  dc.delete_pen(pen);
  const std::vector<DcSegment> segs = dc.segments();
  // Two line_to calls give two segments and the three-point polyline gives two more, (0,0)-(5,0)
  // and (5,0)-(5,5), which makes four in all; segs[3] is the second polyline segment.
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_EQ(segs[0].x1, 3);
  EXPECT_EQ(segs[0].y1, 4);
  EXPECT_EQ(segs[0].x2, 10);
  EXPECT_EQ(segs[1].y2, 9);
  EXPECT_EQ(segs[3].x1, 5);
  EXPECT_EQ(segs[3].y2, 5);
  for (const DcSegment& s : segs) {
    EXPECT_EQ(s.pen.style, DC_PEN_DASH);
    EXPECT_EQ(s.pen.width, 2);
    EXPECT_EQ(s.pen.color, dc_rgb(1, 2, 3));
  }
  // count tallies logged calls of one op, not segments: the polyline's two segments are not
  // counted as line_to.
  EXPECT_EQ(dc.count(DcOp::line_to), 2);
  // Putting the old pen back before deleting the new one is what leaves no live pens and the
  // default objects selected.
  EXPECT_EQ(dc.live_pens(), 0);
  EXPECT_TRUE(dc.defaults_selected());
}

// Drawing with the null pen is still logged as a call but leaves no segment.
TEST(RecordingDc, NullPenSegmentsAreNotListed) {
  RecordingDc dc;
  dc.select_pen(dc.null_pen());
  dc.move_to(0, 0);
  dc.line_to(5, 5);
  EXPECT_TRUE(dc.segments().empty());
  EXPECT_EQ(dc.count(DcOp::line_to), 1);
}

// fail(op, nth): nth 0 fails every call of op, so no pen is made; nth 2 fails only the second
// call, so two of three tries succeed; failing another op leaves create_pen alone.
TEST(RecordingDc, FailsOnRequest) {
  struct Case {
    const char* name;
    DcOp op;
    int32_t nth;
    int32_t pens_made;  // of three tries
  };
  const Case cases[] = {
      {"every", DcOp::create_pen, 0, 0},
      {"second", DcOp::create_pen, 2, 2},
      {"other op", DcOp::create_brush, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDc dc;
    dc.fail(c.op, c.nth);
    int32_t made = 0;
    for (int i = 0; i < 3; ++i) {
      DcPen* p = dc.create_pen(DC_PEN_SOLID, 1, 0);
      if (p != nullptr) ++made;
      // delete_pen also runs on a null result from a failed creation, and live_pens must still end
      // at zero in each case.
      dc.delete_pen(p);
    }
    EXPECT_EQ(made, c.pens_made);
    EXPECT_EQ(dc.live_pens(), 0);
  }
}

// fail_after(2) lets the first two fallible calls succeed and fails every later one until the
// limit is changed.
TEST(RecordingDc, FailAfterStopsEveryLaterFallibleCall) {
  RecordingDc dc;
  dc.fail_after(2);
  DcPen* p = dc.create_pen(DC_PEN_SOLID, 1, 0);  // 1
  ASSERT_NE(p, nullptr);
  DcPen* old = dc.select_pen(p);  // 2
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(dc.select_pen(old), nullptr);  // 3: fails, p stays selected
  EXPECT_EQ(dc.selected_pen(), p);
  DcSize s;
  EXPECT_FALSE(dc.text_extent(L"x", 1, &s));
  EXPECT_EQ(dc.create_solid_brush(0), nullptr);
  dc.move_to(1, 1);  // drawing calls never fail
  dc.line_to(2, 2);
  // Five fallible calls: create_pen, two select_pen, text_extent and create_solid_brush; move_to
  // and line_to are not counted.
  EXPECT_EQ(dc.fallible_calls(), 5);
  // A limit of -1 lifts the failures, so restoring the old pen now succeeds and returns p.
  dc.fail_after(-1);
  EXPECT_EQ(dc.select_pen(old), p);
  dc.delete_pen(p);
  EXPECT_EQ(dc.live_pens(), 0);
}

TEST(RecordingDc, SelectionFailureLeavesTheSelection) {
  RecordingDc dc;
  DcFont* f = dc_create_font(desc(20));
  dc.fail(DcOp::select_font, 1);
  EXPECT_EQ(dc.select_font(f), nullptr);
  EXPECT_EQ(dc.selected_font(), dc.default_font());
  // A failed selection takes no reference: the count stays at the one from dc_create_font.
  EXPECT_EQ(f->refs(), 1);
  DcFont* old = dc.select_font(f);
  EXPECT_EQ(old, dc.default_font());
  EXPECT_EQ(dc.font_spec().pixel_height, 20);
  // The log keeps the selected font's face name in the call's text.
  EXPECT_EQ(dc.calls(DcOp::select_font).back().text, L"Tahoma");
  dc.select_font(old);
  f->release();
}

// The text extent's width is the sum of the per-character widths of the selected font, and its
// height is the font's height, which is ascent plus descent.
TEST(RecordingDc, SyntheticMetricsAddUpAndFollowTheFont) {
  RecordingDc dc;
  DcFont* f = dc_create_font(desc(20));
  DcFont* old = dc.select_font(f);
  DcSize whole;
  ASSERT_TRUE(dc.text_extent(L"W1.5", 4, &whole));
  EXPECT_EQ(whole.cx, RecordingDc::char_width(desc(20), L'W') + RecordingDc::char_width(desc(20), L'1') +
                          RecordingDc::char_width(desc(20), L'.') + RecordingDc::char_width(desc(20), L'5'));
  DcTextMetrics m;
  ASSERT_TRUE(dc.text_metrics(&m));
  EXPECT_EQ(whole.cy, m.height);
  EXPECT_EQ(m.height, m.ascent + m.descent);
  // Measuring a rectangle: the widest line, as many lines as there are.
  DcRect r{10, 20, 10, 20};
  // With length -1 the whole string is measured; "ab" and "cdef" are two lines, so the width comes
  // from "cdef" and the height is two font heights, added to the rectangle's left and top.
  const int32_t h = dc.draw_text(L"ab\ncdef", -1, &r, DC_DT_CALCRECT);
  DcSize cdef;
  dc.text_extent(L"cdef", 4, &cdef);
  EXPECT_EQ(h, 2 * m.height);
  EXPECT_EQ(r.right, 10 + cdef.cx);
  EXPECT_EQ(r.bottom, 20 + 2 * m.height);
  dc.select_font(old);
  f->release();
  // Italic glyphs overhang: a negative c width.
  DcFont* it = dc_create_font(desc(16, true));
  old = dc.select_font(it);
  DcAbc abc;
  ASSERT_TRUE(dc.char_abc_widths(L'W', &abc));
  EXPECT_LT(abc.c, 0);
  // For an italic W, a + b + c still equals the advance width that char_width gives for the same
  // spec.
  EXPECT_EQ(abc.a + abc.b + abc.c, RecordingDc::char_width(desc(16, true), L'W'));
  dc.select_font(old);
  it->release();
}

TEST(RecordingDc, MetricsOfHugeFontsSaturate) {
  // A font of the largest pixel height: every size is the 32-bit maximum
  // instead of an overflow, and a measured rectangle stays ordered.
  RecordingDc dc;
  DcFont* f = dc_create_font(desc(INT32_MAX));
  DcFont* old = dc.select_font(f);
  DcTextMetrics m;
  ASSERT_TRUE(dc.text_metrics(&m));
  EXPECT_EQ(m.ascent, INT32_MAX);
  EXPECT_EQ(m.height, INT32_MAX);
  EXPECT_GE(m.descent, 0);
  EXPECT_GE(m.internal_leading, 0);
  DcSize size;
  // Each W at this height already reaches the maximum, so the sum of four must stay at INT32_MAX
  // instead of wrapping negative.
  ASSERT_TRUE(dc.text_extent(L"WWWW", 4, &size));
  EXPECT_EQ(size.cx, INT32_MAX);
  EXPECT_EQ(size.cy, INT32_MAX);
  // right and bottom start at 100, so a sum that overflowed would end below left and top; clamping
  // keeps the rectangle ordered.
  DcRect r{100, 100, 100, 100};
  EXPECT_EQ(dc.draw_text(L"WW\nWW", -1, &r, DC_DT_CALCRECT), INT32_MAX);
  EXPECT_EQ(r.right, INT32_MAX);
  EXPECT_EQ(r.bottom, INT32_MAX);
  dc.select_font(old);
  f->release();
}

// The surface is 200 by 100. The clip (10,10,150,90) intersected with (50,0,300,40) gives
// (50,10,150,40). A window origin of (50,10) shifts it to logical (100,20,200,50). Removing the
// clip gives the whole surface, device 0..200, which is logical 50..250.
TEST(RecordingDc, ClipBoxFollowsClippingAndTheWindowOrigin) {
  RecordingDc dc(200, 100);
  DcRect b = dc.clip_box();
  EXPECT_EQ(b.right, 200);
  EXPECT_EQ(b.bottom, 100);
  dc.intersect_clip_rect({10, 10, 150, 90});
  dc.intersect_clip_rect({50, 0, 300, 40});
  b = dc.clip_box();
  EXPECT_EQ(b.left, 50);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(b.right, 150);
  EXPECT_EQ(b.bottom, 40);
  dc.set_window_org(50, 10);
  b = dc.clip_box();  // the same pixels, now at logical (100, 20)
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.top, 20);
  dc.select_clip_rect(nullptr);
  b = dc.clip_box();
  EXPECT_EQ(b.left, 50);
  EXPECT_EQ(b.right, 250);
}

TEST(RecordingDc, ClearForgetsTheLogAndTheFailures) {
  RecordingDc dc;
  dc.fail(DcOp::create_brush);
  EXPECT_EQ(dc.create_solid_brush(0), nullptr);
  // clear drops the logged calls and the failure request made above, so the next brush is created.
  dc.clear();
  EXPECT_TRUE(dc.calls().empty());
  DcBrush* b = dc.create_solid_brush(dc_rgb(9, 9, 9));
  ASSERT_NE(b, nullptr);
  dc.fill_rect({1, 2, 3, 4}, b);
  const DcCall fill = dc.calls(DcOp::fill_rect).at(0);
  // fill_rect logs the rectangle's four values, then 0, then the brush colour cast to int32.
  EXPECT_EQ(fill.args, (std::vector<int32_t>{1, 2, 3, 4, 0, static_cast<int32_t>(dc_rgb(9, 9, 9))}));
  dc.delete_brush(b);
  EXPECT_EQ(dc.live_brushes(), 0);
}
