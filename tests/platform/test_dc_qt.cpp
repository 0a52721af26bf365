// Pixel tests of the QPainter device context: the classic device-context
// rules that code written for it relies on (default state, last line pixel,
// right and bottom edges left out, wide styled pens solid with round caps,
// text alignment and rotation, clipping, window origin, colour order).
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/dc_qt.h"

namespace {

// Grey serves as a background that differs from both the default white brush and the default black
// pen, so either one shows as ink.
constexpr DcColor kGrey = dc_rgb(128, 128, 128);
constexpr DcColor kWhite = dc_rgb(255, 255, 255);
constexpr DcColor kBlack = dc_rgb(0, 0, 0);
constexpr DcColor kRed = dc_rgb(255, 0, 0);
constexpr DcColor kBlue = dc_rgb(0, 0, 255);

// Reads one pixel back as a DcColor, so tests compare it with dc_rgb values.
DcColor at(const QImage& img, int x, int y) { return dc_color_of(img.pixelColor(x, y)); }

// Bounding box (l, t, r, b; right and bottom left out) of the pixels that
// differ from the background; all zero when none does.
DcRect ink_box(const QImage& img, DcColor background) {
  // The box starts inverted, so the first ink pixel sets all four sides; right and bottom take x +
  // 1 and y + 1, which keeps them exclusive.
  DcRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (at(img, x, y) != background) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  // left still at INT32_MAX means no pixel differed, and the empty rectangle is returned.
  if (box.left == INT32_MAX) return {};
  return box;
}

// A fixed face lets QFontMetrics built from the same spec predict what the context measures; the
// tests pass escapement 900 for text running up and 2700 for text running down.
DcFontSpec font_spec(int32_t pixels, int32_t escapement = 0) {
  DcFontSpec s;
  std::wcscpy(s.face, L"DejaVu Sans");
  s.pixel_height = pixels;
  s.escapement = escapement;
  return s;
}

}  // namespace

TEST(QtDc, NewContextHasTheClassicDefaultState) {
  ImageDc dc(40, 40, kGrey);
  EXPECT_EQ(dc.pen().style, DC_PEN_SOLID);
  EXPECT_EQ(dc.pen().color, kBlack);
  EXPECT_FALSE(dc.brush().hollow);
  EXPECT_EQ(dc.brush().color, kWhite);
  EXPECT_EQ(dc.text_color(), kBlack);
  EXPECT_EQ(dc.bk_color(), kWhite);
  EXPECT_EQ(dc.bk_mode(), DC_OPAQUE);
  EXPECT_EQ(dc.text_align(), DC_TA_LEFT | DC_TA_TOP);
  // A rectangle drawn with nothing selected: black outline, white interior.
  dc.rectangle(5, 5, 20, 20);
  const QImage& img = dc.finish();
  // The outline covers 5..19 on both axes: the right and bottom coordinates 20 are left out, so
  // (20, 20) keeps the grey background.
  EXPECT_EQ(at(img, 5, 5), kBlack);
  EXPECT_EQ(at(img, 12, 12), kWhite);
  EXPECT_EQ(at(img, 19, 19), kBlack);
  EXPECT_EQ(at(img, 20, 20), kGrey);
}

TEST(QtDc, LinesLeaveOutTheirLastPixel) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
  };
  // Each case spans 20 pixels along its major axis, in one of the eight directions.
  const Case cases[] = {
      {"right", 5, 10, 25, 10},
      {"left", 25, 10, 5, 10},
      {"down", 10, 5, 10, 25},
      {"up", 10, 25, 10, 5},
      {"down right", 5, 5, 25, 25},
      {"up left", 25, 25, 5, 5},
      {"down left", 25, 5, 5, 25},
      {"up right", 5, 25, 25, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDc dc(40, 40, kWhite);
    DcPen* pen = dc.create_pen(DC_PEN_SOLID, 1, kRed);
    DcPen* old = dc.select_pen(pen);
    dc.move_to(c.x1, c.y1);
    dc.line_to(c.x2, c.y2);
    dc.select_pen(old);
    dc.delete_pen(pen);
    const QImage& img = dc.finish();
    EXPECT_EQ(at(img, c.x1, c.y1), kRed) << "first pixel";
    EXPECT_EQ(at(img, c.x2, c.y2), kWhite) << "last pixel";
    // sx and sy are the signs of the step, used to go back one pixel from the end; for "up left",
    // 25,25 to 5,5 gives -1, -1, so (6, 6) must be red.
    const int sx = (c.x2 > c.x1) - (c.x2 < c.x1);
    const int sy = (c.y2 > c.y1) - (c.y2 < c.y1);
    EXPECT_EQ(at(img, c.x2 - sx, c.y2 - sy), kRed) << "pixel before the last";
    int painted = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) painted += at(img, x, y) == kRed;
    // 20 red pixels: one for each step from the first point up to the end point, with the end
    // point itself left out.
    EXPECT_EQ(painted, 20);
    // The current position still moves to the end point, even though that pixel is not drawn.
    EXPECT_EQ(dc.current_position().x, c.x2);
  }
}

TEST(QtDc, PolylineLeavesOutOnlyItsFinalPoint) {
  ImageDc dc(40, 40, kWhite);
  const DcPoint pts[] = {{5, 5}, {20, 5}, {20, 20}, {8, 20}};
  dc.polyline(pts, 4);
  const QImage& img = dc.finish();
  EXPECT_EQ(at(img, 5, 5), kBlack);
  EXPECT_EQ(at(img, 20, 5), kBlack);  // inner corners drawn
  EXPECT_EQ(at(img, 20, 20), kBlack);
  // (9, 20) is the last drawn pixel of the final segment, which runs from 20 leftward to 8.
  EXPECT_EQ(at(img, 9, 20), kBlack);
  EXPECT_EQ(at(img, 8, 20), kWhite);  // final point left out
}

TEST(QtDc, FillRectAndRectangleKeepInsideTheirRightAndBottomEdges) {
  ImageDc dc(40, 40, kWhite);
  DcBrush* blue = dc.create_solid_brush(kBlue);
  dc.fill_rect({2, 3, 12, 9}, blue);
  DcPen* red = dc.create_pen(DC_PEN_SOLID, 1, kRed);
  DcPen* old_pen = dc.select_pen(red);
  DcBrush* old_brush = dc.select_brush(blue);
  dc.rectangle(20, 20, 30, 26);
  // A hollow rectangle shows what lies under it.
  dc.select_brush(dc.hollow_brush());
  dc.fill_rect({5, 30, 15, 38}, blue);
  dc.rectangle(2, 28, 18, 40);
  dc.select_pen(old_pen);
  dc.select_brush(old_brush);
  dc.delete_pen(red);
  dc.delete_brush(blue);
  const QImage& img = dc.finish();
  // The crop holds only the first fill, and an exclusive right edge of 12 shows that column 12 was
  // not painted.
  EXPECT_EQ(ink_box(QImage(img.copy(0, 0, 19, 15)), kWhite).right, 12);
  EXPECT_EQ(at(img, 2, 3), kBlue);
  EXPECT_EQ(at(img, 11, 8), kBlue);
  EXPECT_EQ(at(img, 12, 8), kWhite);
  EXPECT_EQ(at(img, 11, 9), kWhite);
  // Rectangle: outline on the outermost pixels inside [l, r) x [t, b).
  EXPECT_EQ(at(img, 20, 20), kRed);
  EXPECT_EQ(at(img, 29, 25), kRed);
  EXPECT_EQ(at(img, 30, 25), kWhite);
  EXPECT_EQ(at(img, 29, 26), kWhite);
  EXPECT_EQ(at(img, 25, 23), kBlue);
  // With a hollow brush the blue fill below stays visible, while the red outline of the hollow
  // rectangle lies at x = 2.
  EXPECT_EQ(at(img, 10, 34), kBlue);  // under the hollow one
  EXPECT_EQ(at(img, 2, 34), kRed);
}

TEST(QtDc, EllipseFitsInsideItsRectangleLessTheRightAndBottomEdges) {
  ImageDc dc(60, 60, kGrey);
  // The ink box of the ellipse must equal the rectangle exactly, with its exclusive edges 41 and
  // 35.
  dc.ellipse(10, 12, 41, 35);
  const QImage& img = dc.finish();
  const DcRect box = ink_box(img, kGrey);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 12);
  EXPECT_EQ(box.right, 41);
  EXPECT_EQ(box.bottom, 35);
  EXPECT_EQ(at(img, 25, 23), kWhite);  // the default brush fills it
}

TEST(QtDc, PolygonIsClosedAndFilled) {
  ImageDc dc(40, 40, kGrey);
  DcBrush* red = dc.create_solid_brush(kRed);
  DcBrush* old = dc.select_brush(red);
  const DcPoint tri[] = {{5, 30}, {35, 30}, {20, 5}};
  dc.polygon(tri, 3);
  dc.select_brush(old);
  dc.delete_brush(red);
  const QImage& img = dc.finish();
  EXPECT_EQ(at(img, 20, 20), kRed);
  // (20, 30) lies on the closing edge from (5, 30) to (35, 30), and that edge is drawn in the
  // default black pen.
  EXPECT_EQ(at(img, 20, 30), kBlack);  // closing edge drawn
  EXPECT_EQ(at(img, 5, 30), kBlack);
}

TEST(QtDc, OnePixelStylesHaveGapsWiderStyledPensDrawSolid) {
  for (DcPenStyle style : {DC_PEN_DASH, DC_PEN_DOT, DC_PEN_DASHDOT, DC_PEN_DASHDOTDOT}) {
    SCOPED_TRACE(style);
    for (int width : {1, 3}) {
      ImageDc dc(200, 20, kWhite);
      // A transparent background leaves the gaps of the pattern white, so they can be counted.
      dc.set_bk_mode(DC_TRANSPARENT);
      DcPen* pen = dc.create_pen(style, width, kBlack);
      DcPen* old = dc.select_pen(pen);
      dc.move_to(10, 10);
      dc.line_to(190, 10);
      dc.select_pen(old);
      dc.delete_pen(pen);
      const QImage& img = dc.finish();
      int gaps = 0;
      // Counting starts and ends two pixels inside the line, which keeps the ends and the caps of
      // the wider pen out of the count.
      for (int x = 12; x < 188; ++x)
        if (at(img, x, 10) == kWhite) ++gaps;
      // The 1-pixel pen must show more than 20 white pixels; at width 3 any white pixel fails.
      if (width == 1)
        EXPECT_GT(gaps, 20) << "a 1-pixel styled pen shows its pattern";
      else
        EXPECT_EQ(gaps, 0) << "a wider styled pen draws solid";
    }
  }
}

// The default background mode is opaque, so the dash gaps take the background colour; every pixel
// from 10 to 189 must be red or blue, which makes 180 in all.
TEST(QtDc, OpaqueBackgroundFillsTheGapsOfDashedLines) {
  ImageDc dc(200, 20, kWhite);
  dc.set_bk_color(kBlue);
  DcPen* pen = dc.create_pen(DC_PEN_DASH, 1, kRed);
  DcPen* old = dc.select_pen(pen);
  dc.move_to(10, 10);
  dc.line_to(190, 10);
  dc.select_pen(old);
  dc.delete_pen(pen);
  const QImage& img = dc.finish();
  int blue = 0, red = 0;
  for (int x = 10; x < 190; ++x) {
    if (at(img, x, 10) == kBlue) ++blue;
    if (at(img, x, 10) == kRed) ++red;
  }
  EXPECT_GT(blue, 20);
  EXPECT_GT(red, 20);
  EXPECT_EQ(blue + red, 180);
}

TEST(QtDc, WidePensHaveRoundCaps) {
  ImageDc dc(60, 40, kWhite);
  DcPen* pen = dc.create_pen(DC_PEN_SOLID, 7, kBlack);
  DcPen* old = dc.select_pen(pen);
  dc.move_to(20, 20);
  dc.line_to(40, 20);
  dc.select_pen(old);
  dc.delete_pen(pen);
  const QImage& img = dc.finish();
  // The cap reaches half the width beyond each end on the line ...
  EXPECT_EQ(at(img, 18, 20), kBlack);
  EXPECT_EQ(at(img, 42, 20), kBlack);
  // ... but not into the corners, where a square cap would.
  EXPECT_EQ(at(img, 17, 17), kWhite);
  EXPECT_EQ(at(img, 43, 23), kWhite);
  EXPECT_EQ(at(img, 30, 17), kBlack);
  EXPECT_EQ(at(img, 30, 23), kBlack);
}

// One distinct value per channel shows whether dc_rgb's order matches what Qt stores; swapped red
// and blue would fail this test.
TEST(QtDc, ColoursKeepRedAndBlueApart) {
  ImageDc dc(10, 10, kWhite);
  DcBrush* b = dc.create_solid_brush(dc_rgb(200, 10, 30));
  dc.fill_rect({0, 0, 10, 10}, b);
  dc.delete_brush(b);
  const QImage& img = dc.finish();
  const QColor c = img.pixelColor(5, 5);
  EXPECT_EQ(c.red(), 200);
  EXPECT_EQ(c.green(), 10);
  EXPECT_EQ(c.blue(), 30);
}

TEST(QtDc, FontsFollowTheirDescription) {
  DcFontSpec s = font_spec(17);
  s.weight = 700;
  s.italic = true;
  s.underline = true;
  const QFont f = dc_qfont(s);
  EXPECT_EQ(f.pixelSize(), 17);
  // Weight 700 maps to QFont::Bold and 400 to QFont::Normal, and kerning stays off.
  EXPECT_EQ(f.weight(), QFont::Bold);
  EXPECT_TRUE(f.italic());
  EXPECT_TRUE(f.underline());
  EXPECT_FALSE(f.kerning());
  EXPECT_EQ(f.family(), QString("DejaVu Sans"));
  s.weight = 400;
  s.italic = false;
  s.underline = false;
  const QFont g = dc_qfont(s);
  EXPECT_EQ(g.weight(), QFont::Normal);
  EXPECT_FALSE(g.italic());
  EXPECT_FALSE(g.underline());
}

TEST(QtDc, TextExtentsAreTheFontsAdvancesAndAddUp) {
  ImageDc dc(10, 10);
  DcFont* font = dc_create_font(font_spec(20));
  DcFont* old = dc.select_font(font);
  ASSERT_NE(old, nullptr);
  const QFontMetrics fm(dc_qfont(font_spec(20)));
  const std::wstring text = L"AVA To 1.5e+3";
  DcSize whole;
  ASSERT_TRUE(dc.text_extent(text.c_str(), static_cast<int32_t>(text.size()), &whole));
  EXPECT_EQ(whole.cx, fm.horizontalAdvance(QString::fromStdWString(text)));
  EXPECT_EQ(whole.cy, fm.height());
  // Pairs such as "AV" and "To" would be tightened by kerning, so the per-character widths add up
  // to the whole only because kerning is off.
  int32_t sum = 0;
  for (wchar_t ch : text) {
    DcSize one;
    dc.text_extent(&ch, 1, &one);
    sum += one.cx;
  }
  EXPECT_EQ(sum, whole.cx);
  DcTextMetrics m;
  ASSERT_TRUE(dc.text_metrics(&m));
  EXPECT_EQ(m.ascent, fm.ascent());
  EXPECT_EQ(m.descent, fm.descent());
  EXPECT_EQ(m.height, fm.height());
  DcAbc abc;
  ASSERT_TRUE(dc.char_abc_widths(L'W', &abc));
  // The A, B and C widths of a glyph must add up to its advance.
  EXPECT_EQ(abc.a + abc.b + abc.c, fm.horizontalAdvance(QChar('W')));
  dc.select_font(old);
  font->release();
}

TEST(QtDc, TextOutAlignsOnTheCellOfItsText) {
  struct Case {
    const char* name;
    uint32_t align;
    int escapement;
  };
  const Case cases[] = {
      {"left top", DC_TA_LEFT | DC_TA_TOP, 0},
      {"centre top", DC_TA_CENTER | DC_TA_TOP, 0},
      {"right bottom", DC_TA_RIGHT | DC_TA_BOTTOM, 0},
      {"left baseline", DC_TA_LEFT | DC_TA_BASELINE, 0},
      {"up", DC_TA_LEFT | DC_TA_TOP, 900},
      {"down", DC_TA_LEFT | DC_TA_TOP, 2700},
  };
  const int x = 100, y = 100;
  const QFontMetrics fm(dc_qfont(font_spec(24)));
  // The advance of "HHH" is the width of the text cell that each alignment places.
  const int adv = fm.horizontalAdvance(QString("HHH"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDc dc(200, 200, kWhite);
    DcFont* font = dc_create_font(font_spec(24, c.escapement));
    DcFont* old = dc.select_font(font);
    dc.set_bk_mode(DC_TRANSPARENT);
    dc.set_text_color(kRed);
    dc.set_text_align(c.align);
    ASSERT_TRUE(dc.text_out(x, y, L"HHH", 3));
    dc.select_font(old);
    font->release();
    const DcRect ink = ink_box(dc.finish(), kWhite);
    ASSERT_GT(ink.right, ink.left);
    // The ink lies inside the text's cell, which the alignment places.
    DcRect cell;
    // Text at 900 runs up from (x, y): its cell covers adv above y and one line height to the
    // right of x; at 2700 it runs down, to the left of x.
    if (c.escapement == 900) {
      cell = {x, y - adv, x + fm.height(), y};
    } else if (c.escapement == 2700) {
      cell = {x - fm.height(), y, x, y + adv};
    } else {
      // For example, centre puts left at 100 - adv / 2, and baseline puts top at 100 - ascent, so
      // the baseline falls on y.
      int left = x, top = y;
      if ((c.align & DC_TA_HORIZONTAL_MASK) == DC_TA_CENTER) left = x - adv / 2;
      if ((c.align & DC_TA_HORIZONTAL_MASK) == DC_TA_RIGHT) left = x - adv;
      if ((c.align & DC_TA_VERTICAL_MASK) == DC_TA_BOTTOM) top = y - fm.height();
      if ((c.align & DC_TA_VERTICAL_MASK) == DC_TA_BASELINE) top = y - fm.ascent();
      cell = {left, top, left + adv, top + fm.height()};
    }
    // A one-pixel margin on each side allows for glyph edges that slip outside the cell.
    EXPECT_GE(ink.left, cell.left - 1);
    EXPECT_GE(ink.top, cell.top - 1);
    EXPECT_LE(ink.right, cell.right + 1);
    EXPECT_LE(ink.bottom, cell.bottom + 1);
    // And fills most of it along the text.
    if (c.escapement == 0)
      EXPECT_GT(ink.right - ink.left, adv * 3 / 4);
    else
      EXPECT_GT(ink.bottom - ink.top, adv * 3 / 4);
  }
}

TEST(QtDc, OpaqueTextFillsItsCell) {
  ImageDc dc(100, 50, kWhite);
  DcFont* font = dc_create_font(font_spec(20));
  DcFont* old = dc.select_font(font);
  dc.set_bk_color(kBlue);
  dc.text_out(10, 10, L"x", 1);
  dc.select_font(old);
  font->release();
  const QFontMetrics fm(dc_qfont(font_spec(20)));
  const QImage& img = dc.finish();
  // The opaque cell spans from (10, 10) to one less than the advance and the height; the column at
  // the full advance stays white.
  EXPECT_EQ(at(img, 10, 10), kBlue);
  EXPECT_EQ(at(img, 10 + fm.horizontalAdvance('x') - 1, 10 + fm.height() - 1), kBlue);
  EXPECT_EQ(at(img, 10 + fm.horizontalAdvance('x'), 10), kWhite);
}

TEST(QtDc, DrawTextAlignsInItsRectangleAndMeasures) {
  const QFontMetrics fm(dc_qfont(font_spec(16)));
  const int adv = fm.horizontalAdvance(QString("Legend"));
  struct Case {
    const char* name;
    uint32_t flags;
  };
  const Case cases[] = {
      {"left vcentre", DC_DT_LEFT | DC_DT_VCENTER | DC_DT_SINGLELINE},
      {"centre top", DC_DT_CENTER | DC_DT_SINGLELINE},
      {"right bottom", DC_DT_RIGHT | DC_DT_BOTTOM | DC_DT_SINGLELINE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDc dc(300, 200, kWhite);
    DcFont* font = dc_create_font(font_spec(16));
    DcFont* old = dc.select_font(font);
    dc.set_bk_mode(DC_TRANSPARENT);
    DcRect r{50, 40, 250, 160};
    EXPECT_GT(dc.draw_text(L"Legend", -1, &r, c.flags), 0);
    // With DC_DT_CALCRECT and a zero rectangle, the call measures instead of drawing: right
    // becomes the advance and bottom the line height.
    DcRect calc{0, 0, 0, 0};
    dc.draw_text(L"Legend", -1, &calc, c.flags | DC_DT_CALCRECT);
    EXPECT_EQ(calc.right, adv);
    EXPECT_EQ(calc.bottom, fm.height());
    dc.select_font(old);
    font->release();
    const DcRect ink = ink_box(dc.finish(), kWhite);
    const int mid_x = (ink.left + ink.right) / 2;
    const int mid_y = (ink.top + ink.bottom) / 2;
    // The left case has neither CENTER nor RIGHT set, so it reaches the last branch; in the
    // rectangle 50, 40, 250, 160 the centre is 150, 100.
    if (c.flags & DC_DT_CENTER) {
      EXPECT_NEAR(mid_x, 150, 3);
    } else if (c.flags & DC_DT_RIGHT) {
      EXPECT_NEAR(ink.right, 250, 3);
    } else {
      EXPECT_NEAR(ink.left, 50, 3);
    }
    if (c.flags & DC_DT_VCENTER) {
      EXPECT_NEAR(mid_y, 100, fm.height() / 2);
    } else if (c.flags & DC_DT_BOTTOM) {
      // For bottom alignment the ink must start within one line height of the bottom edge at 160.
      EXPECT_GT(ink.top, 160 - fm.height() - 1);
    } else {
      EXPECT_LT(ink.bottom, 40 + fm.height() + 1);
    }
  }
}

TEST(QtDc, ClippingLimitsDrawingAndTheClipBox) {
  ImageDc dc(50, 50, kWhite);
  DcRect box = dc.clip_box();
  EXPECT_EQ(box.right, 50);
  EXPECT_EQ(box.bottom, 50);
  // Clips intersect: {10, 10, 30, 30} and {20, 5, 40, 25} leave {20, 10, 30, 25}, and the clip box
  // reports that with exclusive right and bottom.
  dc.intersect_clip_rect({10, 10, 30, 30});
  dc.intersect_clip_rect({20, 5, 40, 25});
  box = dc.clip_box();
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.bottom, 25);
  DcBrush* red = dc.create_solid_brush(kRed);
  dc.fill_rect({0, 0, 50, 50}, red);
  // Selecting a null clip removes the clip, so the fill in the bottom-right corner lands.
  dc.select_clip_rect(nullptr);
  dc.fill_rect({45, 45, 50, 50}, red);
  dc.delete_brush(red);
  const QImage& img = dc.finish();
  EXPECT_EQ(at(img, 20, 10), kRed);
  EXPECT_EQ(at(img, 29, 24), kRed);
  EXPECT_EQ(at(img, 30, 24), kWhite);
  EXPECT_EQ(at(img, 19, 10), kWhite);
  EXPECT_EQ(at(img, 47, 47), kRed);
}

TEST(QtDc, WindowOriginMovesLogicalCoordinates) {
  ImageDc dc(50, 50, kWhite);
  // With origin (100, 200), logical (100, 200) maps to device (0, 0), so the fill lands at 0..5 x
  // 0..3, and the clip box reports the device in logical coordinates.
  const DcPoint old = dc.set_window_org(100, 200);
  EXPECT_EQ(old.x, 0);
  DcBrush* red = dc.create_solid_brush(kRed);
  dc.fill_rect({100, 200, 105, 203}, red);
  dc.delete_brush(red);
  const DcRect box = dc.clip_box();
  EXPECT_EQ(box.left, 100);
  EXPECT_EQ(box.top, 200);
  EXPECT_EQ(box.right, 150);
  const QImage& img = dc.finish();
  EXPECT_EQ(ink_box(img, kWhite).right, 5);
  EXPECT_EQ(ink_box(img, kWhite).bottom, 3);
}

TEST(QtDc, SelectionReturnsThePreviousObjectAndNullFails) {
  ImageDc dc(10, 10);
  DcPen* first = dc.selected_pen();
  DcPen* p = dc.create_pen(DC_PEN_DOT, 1, kRed);
  EXPECT_EQ(dc.select_pen(p), first);
  // Selecting null returns null and leaves the current pen selected.
  EXPECT_EQ(dc.select_pen(nullptr), nullptr);
  EXPECT_EQ(dc.selected_pen(), p);
  EXPECT_EQ(dc.select_pen(first), p);
  dc.delete_pen(p);
  // A font released while selected stays alive until it is deselected.
  DcFont* f = dc_create_font(font_spec(12));
  DcFont* old = dc.select_font(f);
  // Two references: one from creation and one held by the selection; after the release, the
  // selection alone keeps the font usable.
  EXPECT_EQ(f->refs(), 2);
  f->release();
  DcSize s;
  EXPECT_TRUE(dc.text_extent(L"ab", 2, &s));
  EXPECT_GT(s.cx, 0);
  dc.select_font(old);
  // Reselecting the old object returns the context to its default font.
  EXPECT_EQ(dc.selected_font(), dc.default_font());
}

TEST(QtDc, SlopedLinesStopJustBeforeTheirLastPixelEitherWay) {
  // Qt picks its own pixels on sloped lines; what holds is the extent along
  // the major axis (first pixel's row or column on, the last one's off),
  // one pixel per row or column, each near the ideal line.
  const DcPoint ends[][2] = {{{3, 4}, {37, 15}}, {{5, 30}, {12, 2}}, {{2, 2}, {38, 21}}, {{30, 3}, {4, 36}}};
  for (const auto& e : ends) {
    for (int dir = 0; dir < 2; ++dir) {
      const DcPoint a = e[dir], b = e[1 - dir];
      SCOPED_TRACE(testing::Message() << a.x << "," << a.y << " - " << b.x << "," << b.y);
      ImageDc dc(40, 40, kWhite);
      dc.move_to(a.x, a.y);
      dc.line_to(b.x, b.y);
      const QImage& img = dc.finish();
      // The major axis is the one with the larger extent; x wins ties.
      const bool x_major = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
      const int major_a = x_major ? a.x : a.y, major_b = x_major ? b.x : b.y;
      const int lo = std::min(major_a, major_b), hi = std::max(major_a, major_b);
      int painted = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          if (at(img, x, y) == kWhite) continue;
          ++painted;
          const int major = x_major ? x : y;
          EXPECT_NE(major, major_b) << x << "," << y;
          EXPECT_TRUE(major >= lo && major <= hi) << x << "," << y;
          // Distance from the ideal line, along the minor axis.
          const double t = double(major - major_a) / (major_b - major_a);
          const double ideal = x_major ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x);
          EXPECT_LE(std::abs((x_major ? y : x) - ideal), 1.0) << x << "," << y;
        }
      // There is one pixel per major coordinate from lo to hi, except b's own; for (3, 4) to (37,
      // 15) that is 34 pixels, with column 37 left blank.
      EXPECT_EQ(painted, hi - lo);
    }
  }
}
