// Markers of the QPainter device context: stamped from cached images they
// must give exactly the pixels of the shapes drawn one by one, for every
// kind, size, pen width and brush, at the edges of the device, under a clip
// rectangle, a window origin and a shifted painter; on targets that are not
// raster or not a whole-pixel shift the shapes are drawn as they are.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <functional>

#include "platform/dc_qt.h"
#include "platform/dc_record.h"

namespace {

constexpr int kW = 160, kH = 120;

struct MarkerStyle {
  int32_t pen_width;
  DcPenStyle pen_style;
  bool hollow;
  DcColor pen_color, brush_color;
};

// Draws markers of every kind and size on a fresh image, with or without
// marker images.
QImage draw_markers(bool images, const MarkerStyle& st, const std::function<void(QtDc&)>& setup,
                    int32_t fill_mode = DC_ALTERNATE) {
  ImageDc dc(kW, kH, dc_rgb(250, 250, 240));
  dc.set_marker_images(images);
  setup(dc);
  DcPen* pen = dc.create_pen(st.pen_style, st.pen_width, st.pen_color);
  DcBrush* brush = st.hollow ? dc.hollow_brush() : dc.create_solid_brush(st.brush_color);
  DcPen* old_pen = dc.select_pen(pen);
  DcBrush* old_brush = dc.select_brush(brush);
  dc.set_poly_fill_mode(fill_mode);
  const int32_t sizes[] = {0, 1, 2, 3, 4, 5, 6, 9, 14};
  // Positions inside, across every edge and beyond the corners.
  const DcPoint places[] = {{40, 37}, {0, 0}, {-3, 60}, {kW - 1, kH - 2}, {kW + 2, 20}, {90, -4}, {121, 83}};
  for (int kind = 0; kind < DC_MARKER_KINDS; ++kind)
    for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i)
      for (const DcPoint& at : places)
        dc.marker(static_cast<DcMarker>(kind), at.x + 7 * kind - 30, at.y + 5 * static_cast<int32_t>(i) - 10, sizes[i]);
  dc.select_pen(old_pen);
  dc.select_brush(old_brush);
  dc.delete_pen(pen);
  dc.delete_brush(brush);
  return dc.finish().copy();
}

int differing_pixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

}  // namespace

TEST(DcMarkers, StampedMarkersMatchTheShapesPixelForPixel) {
  const MarkerStyle styles[] = {
      {1, DC_PEN_SOLID, false, dc_rgb(0, 0, 200), dc_rgb(0, 0, 200)},     // filled in its colour
      {1, DC_PEN_SOLID, false, dc_rgb(200, 0, 0), dc_rgb(255, 255, 255)}, // open, frame brush
      {1, DC_PEN_SOLID, true, dc_rgb(10, 120, 10), 0},                    // hollow
      {2, DC_PEN_SOLID, false, dc_rgb(0, 90, 90), dc_rgb(250, 200, 0)},
      {3, DC_PEN_SOLID, false, dc_rgb(90, 0, 90), dc_rgb(0, 200, 250)},
      {4, DC_PEN_SOLID, true, dc_rgb(60, 60, 60), 0},
      {7, DC_PEN_SOLID, false, dc_rgb(0, 0, 0), dc_rgb(255, 0, 255)},
      {1, DC_PEN_NULL, false, 0, dc_rgb(0, 150, 0)},                      // fill only
      {1, DC_PEN_DOT, false, dc_rgb(0, 0, 0), dc_rgb(200, 200, 255)},     // drawn as shapes
  };
  const struct {
    const char* what;
    std::function<void(QtDc&)> setup;
  } setups[] = {
      {"plain", [](QtDc&) {}},
      {"clipped", [](QtDc& dc) { dc.intersect_clip_rect({23, 17, 131, 97}); }},
      {"window origin", [](QtDc& dc) { dc.set_window_org(-13, 9); }},
  };
  for (const MarkerStyle& st : styles) {
    for (const auto& s : setups) {
      SCOPED_TRACE(testing::Message() << s.what << ", pen width " << st.pen_width << " style " << st.pen_style
                                      << (st.hollow ? ", hollow" : ""));
      const QImage shapes = draw_markers(false, st, s.setup);
      const QImage stamped = draw_markers(true, st, s.setup);
      EXPECT_EQ(differing_pixels(shapes, stamped), 0);
      // The pictures are not blank: the comparison compares something.
      EXPECT_NE(shapes, QImage(kW, kH, QImage::Format_RGB32));
    }
  }
  // The winding fill gives the same convex shapes; it still takes images of its own.
  const MarkerStyle st{1, DC_PEN_SOLID, false, dc_rgb(0, 0, 200), dc_rgb(200, 0, 0)};
  EXPECT_EQ(differing_pixels(draw_markers(false, st, [](QtDc&) {}, DC_WINDING),
                             draw_markers(true, st, [](QtDc&) {}, DC_WINDING)),
            0);
}

TEST(DcMarkers, ShiftedPainterStampsAndScaledPainterDrawsShapes) {
  const MarkerStyle st{2, DC_PEN_SOLID, false, dc_rgb(0, 0, 200), dc_rgb(250, 200, 0)};
  for (const QTransform& t : {QTransform::fromTranslate(17, -5), QTransform::fromScale(1.5, 1.5),
                              QTransform::fromTranslate(0.5, 0.25)}) {
    auto draw = [&](bool images) {
      QImage img(kW, kH, QImage::Format_RGB32);
      img.fill(Qt::white);
      QPainter painter(&img);
      painter.setTransform(t);
      QtDc dc(&painter);
      dc.set_marker_images(images);
      DcPen pen{st.pen_style, st.pen_width, st.pen_color};
      DcBrush brush{false, st.brush_color};
      dc.select_pen(&pen);
      dc.select_brush(&brush);
      for (int kind = 0; kind < DC_MARKER_KINDS; ++kind)
        for (int s = 1; s < 7; ++s) dc.marker(static_cast<DcMarker>(kind), 10 + 13 * kind, 8 + 16 * s, s);
      dc.detach();
      painter.end();
      return img;
    };
    EXPECT_EQ(differing_pixels(draw(false), draw(true)), 0) << t.dx() << " " << t.m11();
  }
}

TEST(DcMarkers, LineMarkersLeaveTheCurrentPositionWhereTheirLinesEnd) {
  const struct {
    DcMarker kind;
    DcPoint end;
  } cases[] = {
      {DC_MARKER_PLUS, {30, 25}}, {DC_MARKER_MINUS, {34, 20}}, {DC_MARKER_BAR, {30, 24}}, {DC_MARKER_CIRCLE, {1, 2}},
  };
  for (const auto& c : cases) {
    for (bool images : {false, true}) {
      ImageDc dc(64, 48);
      dc.set_marker_images(images);
      dc.move_to(1, 2);
      dc.marker(c.kind, 30, 20, 4);
      EXPECT_EQ(dc.current_position().x, c.end.x) << c.kind << " " << images;
      EXPECT_EQ(dc.current_position().y, c.end.y) << c.kind << " " << images;
    }
  }
}

TEST(DcMarkers, RecordingContextLogsTheShapeCalls) {
  RecordingDc dc;
  dc.marker(DC_MARKER_PLUS, 10, 20, 3);
  dc.marker(DC_MARKER_SQUARE, 10, 20, 3);
  dc.marker(DC_MARKER_TRIANGLE_LEFT, 10, 20, 3);
  const std::vector<DcCall>& log = dc.calls();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].op, DcOp::move_to);
  EXPECT_EQ(log[0].args, (std::vector<int32_t>{7, 20}));
  EXPECT_EQ(log[1].op, DcOp::line_to);
  EXPECT_EQ(log[1].args, (std::vector<int32_t>{7, 20, 14, 20}));
  EXPECT_EQ(log[2].op, DcOp::move_to);
  EXPECT_EQ(log[3].op, DcOp::line_to);
  EXPECT_EQ(log[3].args, (std::vector<int32_t>{10, 17, 10, 24}));
  EXPECT_EQ(log[4].op, DcOp::rectangle);
  EXPECT_EQ(log[4].args, (std::vector<int32_t>{7, 17, 14, 24}));
  EXPECT_EQ(log[5].op, DcOp::polygon);
  EXPECT_EQ(log[5].args, (std::vector<int32_t>{7, 20, 13, 23, 13, 17}));
}

TEST(DcMarkers, PictureTargetsGetTheShapes) {
  // A picture records paint commands, not pixels: its markers must stay
  // shapes (ellipses), which replay like any other drawing.
  QPicture picture;
  {
    QPainter painter(&picture);
    QtDc dc(&painter);
    DcPen pen{DC_PEN_SOLID, 1, dc_rgb(0, 0, 200)};
    DcBrush brush{false, dc_rgb(0, 0, 200)};
    dc.select_pen(&pen);
    dc.select_brush(&brush);
    dc.marker(DC_MARKER_CIRCLE, 20, 20, 4);
    dc.detach();
  }
  QImage replayed(40, 40, QImage::Format_RGB32);
  replayed.fill(Qt::white);
  {
    QPainter p(&replayed);
    p.drawPicture(0, 0, picture);
  }
  ImageDc direct(40, 40);
  direct.set_marker_images(false);
  DcPen pen{DC_PEN_SOLID, 1, dc_rgb(0, 0, 200)};
  DcBrush brush{false, dc_rgb(0, 0, 200)};
  direct.select_pen(&pen);
  direct.select_brush(&brush);
  direct.marker(DC_MARKER_CIRCLE, 20, 20, 4);
  direct.select_pen(direct.default_pen());
  direct.select_brush(direct.default_brush());
  EXPECT_EQ(dc_color_of(replayed.pixelColor(20, 20)), dc_rgb(0, 0, 200));
  EXPECT_EQ(dc_color_of(direct.finish().pixelColor(20, 20)), dc_rgb(0, 0, 200));
}

TEST(DcFontCache, MetricsStayRightAcrossManyFontsAndContexts) {
  // More fonts than the cache keeps, selected in turn in two contexts: each
  // measures as a fresh QFontMetrics of the same font does, and a context
  // keeps its font's metrics while the cache starts again.
  ImageDc a(64, 64), b(64, 64);
  DcFontSpec first = DcContext::default_font_spec();
  first.pixel_height = 11;
  DcFont* held = dc_create_font(first);
  a.select_font(held);
  DcSize before{};
  ASSERT_TRUE(a.text_extent(L"Held font", -1, &before));
  for (int h = 6; h < 90; ++h) {
    DcFontSpec desc = DcContext::default_font_spec();
    desc.pixel_height = h;
    desc.italic = h % 2 == 0;
    DcFont* f = dc_create_font(desc);
    b.select_font(f);
    DcSize size{};
    ASSERT_TRUE(b.text_extent(L"Wq 0.5e-3", -1, &size));
    const QFontMetrics fresh(dc_qfont(desc), &b.image());
    EXPECT_EQ(size.cx, fresh.horizontalAdvance(QStringLiteral("Wq 0.5e-3"))) << h;
    EXPECT_EQ(size.cy, fresh.height()) << h;
    b.select_font(b.default_font());
    f->release();
  }
  DcSize after{};
  ASSERT_TRUE(a.text_extent(L"Held font", -1, &after));
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(after.cy, before.cy);
  a.select_font(a.default_font());
  held->release();
}
