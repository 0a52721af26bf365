// Graphs rendered through the QPainter device context on the offscreen
// platform, checked for what a person would see: the frame where it
// belongs, curves in their colours, labels and items present. The pictures
// are kept in VELAMOR_TEST_OUTPUT for a reviewer.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/dc_qt.h"
#include "test_record_util.h"

namespace {

constexpr int kW = 800, kH = 600;

DcColor at(const QImage& img, int x, int y) { return dc_color_of(img.pixelColor(x, y)); }

int count_pixels(const QImage& img, const PlotHitRect& r, const std::function<bool(DcColor)>& pred) {
  int n = 0;
  for (int y = std::max(0, r.top); y < std::min(img.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(img.width(), r.right); ++x) n += pred(at(img, x, y)) ? 1 : 0;
  return n;
}

bool dark(DcColor c) { return dc_red(c) < 110 && dc_green(c) < 110 && dc_blue(c) < 110; }

void keep_picture(const QImage& img, const char* name) {
  // The folder CTest names; without it, the build's test-output folder
  // beside the tests' working folder.
  const char* env = std::getenv("VELAMOR_TEST_OUTPUT");
  const QString dir = env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QDir::current().absoluteFilePath("../test-output");
  QDir().mkpath(dir);
  // The decimal-comma pass draws the same picture; keep one of each.
  const char* locale = std::getenv("VELAMOR_TEST_LOCALE");
  const QString file = QString("%1/%2%3.png").arg(dir, QString(name), locale != nullptr && *locale != '\0' ? "_decimal_comma" : "");
  EXPECT_TRUE(img.save(file, "PNG"));
}

// A graph over its own columns, drawn into an image.
struct RenderedGraph {
  std::unique_ptr<PlotRecord> plot = make_plot();
  std::vector<std::unique_ptr<TestColumn>> columns;
  ImageDc dc{kW, kH};

  RenderedGraph() {
    PlotRecord& p = *plot;
    p.dc = &dc;
    p.client_width = kW;
    p.client_height = kH;
    p.title.font.handle = pl_font_create(&p.title.font);
    for (PlotAxis& a : p.axis) {
      a.title.font.handle = pl_font_create(&a.title.font);
      a.label_font.handle = pl_font_create(&a.label_font);
    }
    for (PlotText& t : p.text) t.font.handle = pl_font_create(&t.font);
  }
  ~RenderedGraph() {
    for (int i = 0; i < PL_MAX_CURVES; ++i) pl_curve_reset(plot.get(), i, 0);
    pl_font_release(&plot->title.font);
    for (PlotAxis& a : plot->axis) {
      pl_font_release(&a.title.font);
      pl_font_release(&a.label_font);
    }
    for (PlotText& t : plot->text) pl_font_release(&t.font);
  }
  int curve(std::vector<double> x, std::vector<double> y, const wchar_t* label) {
    const int id = static_cast<int>(columns.size()) + 1;
    columns.push_back(std::make_unique<TestColumn>(id, ML_KIND_X, std::move(x)));
    DataColumn* xc = columns.back()->get();
    columns.push_back(std::make_unique<TestColumn>(id + 1, ML_KIND_Y, std::move(y)));
    DataColumn* yc = columns.back()->get();
    ml_copy_text(yc->label, label, 32);
    return pl_curve_add(plot.get(), xc, yc);
  }
  const QImage& draw() {
    plot->busy = 0;
    pl_check(plot.get(), 0);
    EXPECT_EQ(plot->busy, 0);
    pl_draw(plot.get());
    EXPECT_EQ(plot->busy, 0);
    return dc.finish();
  }
};

// The capacitance spectrum of a relaxation: 100 points from 100 Hz to 1e8 Hz.
void capacitance_data(std::vector<double>* f, std::vector<double>* cp) {
  for (int i = 0; i < 100; ++i) {
    const double freq = 100 * std::pow(10.0, 6.0 * i / 99);
    f->push_back(freq);
    cp->push_back(2e-10 + 8e-10 / (1 + std::pow(freq / 1e5, 2)));
  }
}

}  // namespace

TEST(PlotRender, DefaultCapacitanceGraph) {
  RenderedGraph g;
  PlotRecord& p = *g.plot;
  std::vector<double> f, cp;
  capacitance_data(&f, &cp);
  const int slot = g.curve(f, cp, L"CP (F)");
  ASSERT_EQ(slot, 0);
  PlotCurve& c = p.curve[0];
  c.line.color = pl_rgb(200, 0, 0);
  c.marker.style = 0x11;
  c.marker.color = pl_rgb(0, 0, 200);
  p.axis[PL_AXIS_BOTTOM].log = 1;
  ml_copy_text(p.axis[PL_AXIS_BOTTOM].title.text, L"F (Hz)", PL_TEXT_CHARS);
  ml_copy_text(p.axis[PL_AXIS_LEFT].title.text, L"CP (F)", PL_TEXT_CHARS);
  ml_copy_text(p.axis[PL_AXIS_LEFT].format, L"%.2e", PL_FORMAT_CHARS);
  pl_autoscale(&p);
  const QImage& img = g.draw();
  keep_picture(img, "capacitance_graph");

  // The frame: its edges in the axis colour, white background outside.
  const PlotHitRect fr = p.hit_frame;
  const DcColor axis = dc_rgb(203, 203, 190);
  int on_edges = 0, edge_pixels = 0;
  for (int x = fr.left; x <= fr.right; x += 5, edge_pixels += 2)
    on_edges += (at(img, x, fr.bottom) == axis) + (at(img, x, fr.top) == axis);
  for (int y = fr.top; y <= fr.bottom; y += 5, edge_pixels += 2)
    on_edges += (at(img, fr.left, y) == axis) + (at(img, fr.right, y) == axis);
  EXPECT_GT(on_edges, edge_pixels * 3 / 4);  // the curve covers some of them
  EXPECT_EQ(at(img, 5, 5), dc_rgb(255, 255, 255));
  EXPECT_EQ(at(img, (fr.left + fr.right) / 2, fr.bottom + 1) != axis, true);
  // The curve: line and markers in their colours, inside the frame only.
  const PlotHitRect all{0, 0, kW, kH};
  const PlotHitRect inside{fr.left, fr.top, fr.right + 1, fr.bottom + 1};
  auto red = [](DcColor c) { return c == dc_rgb(200, 0, 0); };
  auto blue = [](DcColor c) { return c == dc_rgb(0, 0, 200); };
  const int red_inside = count_pixels(img, inside, red);
  const int blue_inside = count_pixels(img, inside, blue);
  EXPECT_GT(red_inside, 200);
  EXPECT_GT(blue_inside, 300);
  // Markers on the frame's edges reach at most their size beyond it.
  const PlotHitRect legend = p.hit_legend[0];
  const PlotHitRect grown{fr.left - 4, fr.top - 4, fr.right + 5, fr.bottom + 5};
  EXPECT_EQ(count_pixels(img, all, blue) - count_pixels(img, grown, blue), 0);
  EXPECT_GT(legend.right, legend.left);
  // The curve falls from left to right: more of it in the upper left quarter
  // than in the upper right one.
  const int mx = (fr.left + fr.right) / 2, my = (fr.top + fr.bottom) / 2;
  EXPECT_GT(count_pixels(img, {fr.left, fr.top, mx, my}, blue), count_pixels(img, {mx, fr.top, fr.right, my}, blue));
  // Labels under the frame and left of it, and both axis titles.
  EXPECT_GT(count_pixels(img, p.hit_axis_labels[PL_AXIS_BOTTOM], dark), 60);
  EXPECT_GT(count_pixels(img, p.hit_axis_labels[PL_AXIS_LEFT], dark), 60);
  EXPECT_GT(count_pixels(img, p.hit_axis_title[PL_AXIS_BOTTOM], dark), 20);
  EXPECT_GT(count_pixels(img, p.hit_axis_title[PL_AXIS_LEFT], dark), 20);
  // The legend text in the curve's colour.
  EXPECT_GT(count_pixels(img, {legend.left + 17, legend.top, legend.right, legend.bottom},
                         [](DcColor c) { return dc_red(c) > 120 && dc_green(c) < 120 && dc_blue(c) < 120; }),
            20);
  EXPECT_LE(p.hit_axis_labels[PL_AXIS_BOTTOM].top, fr.bottom + 20);
  EXPECT_GE(p.hit_axis_labels[PL_AXIS_BOTTOM].top, fr.bottom);
}

TEST(PlotRender, EveryItemKind) {
  RenderedGraph g;
  PlotRecord& p = *g.plot;
  g.curve({0, 0.5, 1}, {0.2, 0.8, 0.4}, L"Data");
  p.curve[0].line.color = pl_rgb(0, 150, 0);
  p.title_shown = 1;
  ml_copy_text(p.title.text, L"Every item", PL_TEXT_CHARS);
  p.vref_count = 1;
  p.vref[0].pos = {0.25, 0, 0, 0};
  p.vref[0].width = 2;
  p.href_count = 1;
  p.href[0].pos = {0, 0.5, 0, 0};
  p.href[0].line_style = 0x20;
  p.text_count = 2;
  ml_copy_text(p.text[0].text, L"C = 10^-9 F", PL_TEXT_CHARS);
  p.text[0].rect = {0.2, 0.2, 0.5, 0.3};
  p.text[0].selected = 1;
  ml_copy_text(p.text[1].text, L"turned", PL_TEXT_CHARS);
  p.text[1].font.orientation = 9;
  p.text[1].rect = {0.8, 0.3, 0.85, 0.6};
  p.line_count = 1;
  p.line[0].pos = {0.55, 0.7, 0.8, 0.55};
  p.line[0].width = 3;
  p.line[0].color = pl_rgb(200, 0, 200);
  p.line[0].arrows = 0x31;
  p.rect_count = 1;
  p.rect[0].pos = {0.3, 0.6, 0.45, 0.75};
  p.rect[0].shape_style = 0x01;
  p.rect[0].fill_color = pl_rgb(255, 220, 0);
  p.rect[0].line_color = pl_rgb(150, 100, 0);
  p.ellipse_count = 1;
  p.ellipse[0].pos = {0.6, 0.2, 0.75, 0.4};
  p.ellipse[0].line_color = pl_rgb(0, 0, 220);
  p.ellipse[0].width = 2;
  const QImage& img = g.draw();
  keep_picture(img, "items_graph");

  const PlotHitRect& r = p.hit_rect[0];
  EXPECT_EQ(at(img, (r.left + r.right) / 2, (r.top + r.bottom) / 2), dc_rgb(255, 220, 0));
  EXPECT_EQ(at(img, r.left, (r.top + r.bottom) / 2), dc_rgb(150, 100, 0));
  EXPECT_EQ(at(img, r.right, (r.top + r.bottom) / 2), dc_rgb(150, 100, 0));  // the right edge is covered
  // The filled rectangle covers the reference line drawn before it.
  EXPECT_EQ(count_pixels(img, {r.left + 1, r.top + 1, r.right, r.bottom}, [](DcColor c) { return c != dc_rgb(255, 220, 0); }),
            0);
  const PlotHitRect& e = p.hit_ellipse[0];
  auto ellipse_blue = [](DcColor c) { return c == dc_rgb(0, 0, 220); };
  EXPECT_GT(count_pixels(img, {e.left, e.top, e.right + 1, e.bottom + 1}, ellipse_blue), 200);
  EXPECT_EQ(at(img, (e.left + e.right) / 2, (e.top + e.bottom) / 2) == dc_rgb(0, 0, 220), false);
  const PlotHitRect& l = p.hit_line[0];
  auto magenta = [](DcColor c) { return c == dc_rgb(200, 0, 200); };
  EXPECT_GT(count_pixels(img, {l.left - 12, l.top - 12, l.right + 12, l.bottom + 12}, magenta), 300);
  EXPECT_EQ(p.line[0].direction, 1);
  for (int t = 0; t < 2; ++t) EXPECT_GT(count_pixels(img, p.hit_text[t], dark), 30) << t;
  EXPECT_GT(p.hit_text[1].bottom - p.hit_text[1].top, p.hit_text[1].right - p.hit_text[1].left);  // turned
  EXPECT_GT(count_pixels(img, p.hit_title, dark), 30);
  // The selection marks of the first text.
  auto mark = [](DcColor c) { return c == dc_rgb(120, 140, 180); };
  EXPECT_GE(count_pixels(img, {p.hit_text[0].left - 5, p.hit_text[0].top, p.hit_text[0].left + 11, p.hit_text[0].top + 1}, mark),
            14);
  // Reference lines in their colour: the vertical one 2 pixels wide.
  const int32_t vx = p.hit_frame.left + static_cast<int32_t>(std::ceil(0.25 * 0.72 * kW));
  auto ref = [](DcColor c) { return c == dc_rgb(0, 64, 64); };
  EXPECT_GT(count_pixels(img, {vx - 2, p.hit_frame.top, vx + 3, p.hit_frame.bottom}, ref), 300);
  // The curve.
  auto green = [](DcColor c) { return c == dc_rgb(0, 150, 0); };
  EXPECT_GT(count_pixels(img, p.hit_frame, green), 300);
}

TEST(PlotRender, MarkerImagesDrawTheSamePictureAsShapes) {
  // Curves with every marker kind, open and filled, in several sizes, with
  // lines, drop lines and legends: drawn once with marker images and once
  // shape by shape, the two pictures are the same pixel for pixel.
  const uint8_t markers[] = {0x02, 0x04, 0x06, 0x08, 0x10, 0x11, 0x20, 0x21, 0x30, 0x31,
                             0x40, 0x41, 0x50, 0x51, 0x60, 0x61, 0x70, 0x71};
  auto render = [&](bool images, size_t first) {
    RenderedGraph g;
    g.dc.set_marker_images(images);
    PlotRecord& p = *g.plot;
    for (size_t m = first; m < first + 9; ++m) {
      std::vector<double> x, y;
      for (int i = 0; i < 40; ++i) {
        x.push_back(i / 39.0);
        y.push_back(0.5 + 0.45 * std::sin(i * 0.3 + static_cast<double>(m)));
      }
      wchar_t label[16];
      std::swprintf(label, 16, L"m %02x", markers[m]);
      const int slot = g.curve(x, y, label);
      PlotCurve& c = p.curve[slot];
      c.marker.style = markers[m];
      c.marker.width = 1 + static_cast<int32_t>(m % 7);
      c.marker.color = pl_rgb(static_cast<uint8_t>(20 * m), 0, static_cast<uint8_t>(250 - 10 * m));
      c.line.style = m % 3 == 0 ? 0x00 : (m % 3 == 1 ? 0x11 : 0x21);
      c.line.color = pl_rgb(0, static_cast<uint8_t>(12 * m), 90);
      if (m == 5) c.v_drop.style = 0x10;
      c.legend_shown = 1;
    }
    pl_autoscale(&p);
    return g.draw().copy();
  };
  for (size_t first : {size_t{0}, size_t{9}}) {
    const QImage shapes = render(false, first);
    const QImage stamped = render(true, first);
    keep_picture(stamped, first == 0 ? "marker_kinds_graph_1" : "marker_kinds_graph_2");
    ASSERT_EQ(shapes.size(), stamped.size());
    int differing = 0;
    for (int y = 0; y < shapes.height(); ++y)
      for (int x = 0; x < shapes.width(); ++x) differing += shapes.pixel(x, y) != stamped.pixel(x, y);
    EXPECT_EQ(differing, 0) << first;
  }
}
