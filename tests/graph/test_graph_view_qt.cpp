// The graph views in the running application, offscreen: both graphs of a
// document show with their measured and fit curves, framed, titled and
// cascaded; the read-out, the zoom and the point conversion work on the
// drawn frame.
#include "graph_view_fixture_qt.h"

#include <QDir>
#include <QMdiArea>
#include <QPrinter>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/dc_qt.h"

namespace velamor {
namespace {

using testing::GraphViewTest;

// Pixels of the picture that are neither white nor the frame's fill.
int InkedPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      if (image.pixelColor(x, y) != QColor(Qt::white)) ++n;
  return n;
}

TEST_F(GraphViewTest, BothGraphsShowTheMeasuredAndFitCurves) {
  CZeltaDoc* doc = NewMeasuredDocument();
  ASSERT_NE(doc, nullptr);
  graph::CZeltaViewPlot* cp = GraphOf(doc, kViewPlotA);
  graph::CZeltaViewPlot* gw = GraphOf(doc, kViewPlotB);
  ASSERT_NE(cp, nullptr);
  ASSERT_NE(gw, nullptr);
  for (graph::CZeltaViewPlot* v : {cp, gw}) {
    ASSERT_TRUE(v->attached());
    EXPECT_EQ(v->plot(), doc->Plot(v->kind())) << "the view draws the document's own record";
    EXPECT_EQ(v->plot()->curve_count, 2);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->plot()->window, nullptr) << "the window is held only while drawing";
  }
  EXPECT_EQ(FrameOf(cp)->windowTitle(), QString::fromStdWString(TrimModifiedMark(doc->GetTitle()) + L" : CP"));
  EXPECT_EQ(FrameOf(gw)->windowTitle(), QString::fromStdWString(TrimModifiedMark(doc->GetTitle()) + L" : G/w"));
  const QImage a = FrameOf(cp)->grab().toImage();
  const QImage b = FrameOf(gw)->grab().toImage();
  SavePicture(a, "graph_capacitance.png");
  SavePicture(b, "graph_conductance.png");
  EXPECT_GT(InkedPixels(cp->Picture()), 500);
  EXPECT_GT(InkedPixels(gw->Picture()), 500);
  // The auto scale took the measured range of the frequencies.
  const PlotAxis& bottom = cp->plot()->axis[PL_AXIS_BOTTOM];
  EXPECT_LE(bottom.minimum, 100.0);
  EXPECT_GE(bottom.maximum, 1e8);
}

// Axes to the ends of the reals, linear and logarithmic, and ranges whose
// fixed labels are too wide for the window, drawn in the window: the axis
// is labelled and the curves are drawn where their values lie, as on any
// other range.
TEST_F(GraphViewTest, AxesToTheEndsOfTheRealsAreLabelledAndShowTheCurves) {
  CZeltaDoc* doc = NewMeasuredDocument();
  ASSERT_NE(doc, nullptr);
  graph::CZeltaViewPlot* cp = GraphOf(doc, kViewPlotA);
  ASSERT_NE(cp, nullptr);
  FrameOf(cp)->resize(700, 520);
  Settle();
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    int axis;
    uint8_t log;
    double minimum, maximum;
    const wchar_t* format = nullptr;  // the graph's own without one
    bool holds_the_curve = true;      // the measured values lie in the range
  };
  const Case cases[] = {
      {"linear_0_1e308", PL_AXIS_LEFT, 0, 0, 1e308},
      {"linear_widest", PL_AXIS_LEFT, 0, -kMax, kMax},
      {"log_1e2_1e308", PL_AXIS_BOTTOM, 1, 1e2, 1e308},
      {"log_1e-3_1.5e308", PL_AXIS_LEFT, 1, 1e-3, 1.5e308},
      {"left_1e13_2e13_fixed", PL_AXIS_LEFT, 0, 1e13, 2e13, L"%.3f", false},
      {"left_1e250_2e250_fixed", PL_AXIS_LEFT, 0, 1e250, 2e250, L"%.3f", false},
      {"bottom_1e60_2e60_fixed", PL_AXIS_BOTTOM, 0, 1e60, 2e60, L"%.3f", false},
  };
  PlotRecord* p = cp->plot();
  const PlotRecord saved = *p;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotAxis& a = p->axis[c.axis];
    a.log = c.log;
    a.minimum = c.minimum;
    a.maximum = c.maximum;
    if (c.format != nullptr) ml_copy_text(a.format, c.format, PL_FORMAT_CHARS);
    cp->Repaint();
    const PlotHitRect labels = p->hit_axis_labels[c.axis];
    EXPECT_GT(labels.right, labels.left) << "labelled";
    int32_t x = 0, y = 0;
    if (c.holds_the_curve) {
      EXPECT_TRUE(pl_curve_first_pixel(p, 0, &x, &y)) << "the measured curve is drawn";
    }
    SavePicture(FrameOf(cp)->grab().toImage(), QString("graph_axis_%1.png").arg(c.name));
    a = saved.axis[c.axis];
  }
}

TEST_F(GraphViewTest, NewGraphFramesCascadeAtTheirFirstSize) {
  struct Case {
    int main_w, main_h;
  };
  for (const Case& c : {Case{1500, 1150}, Case{900, 700}}) {
    Main()->resize(c.main_w, c.main_h);
    Settle();
    app->cascade_rect[0] = app->cascade_rect[1] = app->cascade_rect[2] = app->cascade_rect[3] = 0;
    const QRect area = Main()->MdiArea()->viewport()->rect();
    ASSERT_GE(area.height(), 550) << "room for the second place";
    CZeltaDoc* doc = NewMeasuredDocument();
    ASSERT_NE(doc, nullptr);
    // The capacitance graph took the first place (the datasheet then moved
    // it beside itself); the conductance graph the next one.
    QMdiSubWindow* gw = FrameOf(GraphOf(doc, kViewPlotB));
    EXPECT_EQ(gw->geometry().topLeft(), QPoint(100, 100)) << c.main_w << "x" << c.main_h;
    EXPECT_EQ(gw->geometry().size(), QSize(600, 450));
    EXPECT_EQ(app->cascade_rect[0], 60);
    EXPECT_EQ(app->cascade_rect[2] - app->cascade_rect[0], 600);
    doc->SetModifiedFlag(false);
    doc->OnCloseDocument();
    Settle();
  }
}

TEST_F(GraphViewTest, AGraphWithoutCurvesDrawsNothingAndReportsNothing) {
  CZeltaDoc* doc = NewMeasuredDocument();
  ASSERT_NE(doc, nullptr);
  graph::CZeltaViewPlot* gw = GraphOf(doc, kViewPlotB);
  PlotRecord* p = gw->plot();
  p->busy = 0;
  pl_curve_remove(p, 1);
  p->busy = 0;
  pl_curve_remove(p, 0);
  p->busy = 0;
  const size_t logged = app->Log()->Log().size();
  gw->Repaint();
  EXPECT_EQ(app->Log()->Log().size(), logged);
}

// An insulator's conductance: G/w from 1e-9 at 0.1 Hz down to 1e-15 at
// 1 MHz. Auto Scale on the (logarithmic) G/w graph keeps every point of
// the measured and fit curves inside the ranges.
TEST_F(GraphViewTest, AutoScaleKeepsFemtofaradConductancesInsideTheGraph) {
  CZeltaDoc* doc = NewMeasuredDocument();
  ASSERT_NE(doc, nullptr);
  std::vector<double> f, gw;
  for (int set : {DOC_SET_DATA, DOC_SET_FIT}) {
    const int n = doc->GetRowCount(set, 0);
    ASSERT_GT(n, 2);
    f.clear();
    gw.clear();
    for (int i = 0; i < n; ++i) {
      f.push_back(0.1 * std::pow(10.0, 7.0 * i / (n - 1)));
      gw.push_back(1e-9 * std::pow(10.0, -6.0 * i / (n - 1)));
      doc->SetValue(set, DOC_COL_F, i, f.back());
      doc->SetValue(set, DOC_COL_CP, i, 2e-12);
      doc->SetValue(set, DOC_COL_GW, i, gw.back());
    }
  }
  graph::CZeltaViewPlot* view = GraphOf(doc, kViewPlotB);
  ASSERT_NE(view, nullptr);
  Enlarge(view);
  RunOn(view, ID_GRAPH_AUTO_SCALE);
  Settle();
  const PlotAxis& bottom = view->plot()->axis[PL_AXIS_BOTTOM];
  const PlotAxis& left = view->plot()->axis[PL_AXIS_LEFT];
  ASSERT_EQ(left.log, 1);
  for (size_t i = 0; i < gw.size(); ++i) {
    EXPECT_LE(bottom.minimum, f[i]) << i;
    EXPECT_GE(bottom.maximum, f[i]) << i;
    EXPECT_LE(left.minimum, gw[i]) << i;
    EXPECT_GE(left.maximum, gw[i]) << i;
  }
  EXPECT_GE(left.minimum, 1e-18);
  SavePicture(FrameOf(view)->grab().toImage(), "graph_conductance_femtofarad.png");
}

// What one side of the graph shows, the axis title and the tick labels, lies
// whole inside the client area (width x height), clear of each other and of
// the frame.
void ExpectSideClear(const PlotRecord* p, int axis, int width, int height, const std::string& where) {
  const PlotHitRect t = p->hit_axis_title[axis];
  const PlotHitRect l = p->hit_axis_labels[axis];
  const PlotHitRect f = p->hit_frame;
  const std::string side = where + (axis == PL_AXIS_LEFT ? ", left" : axis == PL_AXIS_RIGHT ? ", right" : ", bottom");
  ASSERT_GT(t.right, t.left) << side << ": a title is drawn";
  ASSERT_GT(l.right, l.left) << side << ": labels are drawn";
  for (const PlotHitRect& r : {t, l}) {
    EXPECT_GE(r.left, 0) << side;
    EXPECT_GE(r.top, 0) << side;
    EXPECT_LE(r.right, width) << side;
    EXPECT_LE(r.bottom, height) << side;
  }
  if (axis == PL_AXIS_LEFT) {
    EXPECT_LE(t.right, l.left) << side << ": the title stands left of the widest label";
    EXPECT_LE(l.right, f.left) << side;
  } else if (axis == PL_AXIS_RIGHT) {
    EXPECT_LE(l.right, t.left) << side << ": the title stands right of the widest label";
    EXPECT_GE(l.left, f.right) << side;
  } else {
    EXPECT_LE(l.bottom, t.top) << side << ": the title stands below the labels";
    EXPECT_GE(l.top, f.bottom) << side;
  }
}

// The frame never comes closer to the window's edges than the record's
// own margins.
void ExpectRecordMarginsKept(const PlotRecord* p, double width, double height, const std::string& where) {
  const PlotRect& r = p->frame_rect;
  const PlotHitRect f = p->hit_frame;
  EXPECT_GE(f.left, std::ceil(r.x1 * width)) << where;
  EXPECT_GE(f.top, std::ceil(r.y1 * height)) << where;
  EXPECT_LE(f.right, std::ceil(r.x2 * width)) << where;
  EXPECT_LE(f.bottom, std::ceil(r.y2 * height)) << where;
}

// Tick labels as a measurement gives them ("1.2e-10" .. "8.6e-8"), in the
// frame's smallest size, after Window > Tile and in the size a graph opens
// with: the axis titles and labels lie whole inside the window and clear of
// each other, on both graphs, with a curve on the right axis too, and on
// the printed page; in the large window the frame keeps the record's
// margins.
TEST_F(GraphViewTest, AxisTitlesAndLabelsLieWholeInsideTheWindowAtEverySize) {
  CZeltaDoc* doc = NewMeasuredDocument();
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* name;
    int view_kind;
    bool right_axis;  // the fit curve on the right axis
  };
  const Case cases[] = {{"cp", kViewPlotA, false}, {"gw", kViewPlotB, false}, {"cp_right", kViewPlotA, true}};
  struct Size {
    int w, h;
  } sizes[] = {{320, 240}, {400, 300}, {600, 450}};
  for (const Case& c : cases) {
    graph::CZeltaViewPlot* v = GraphOf(doc, c.view_kind);
    ASSERT_NE(v, nullptr);
    PlotRecord* p = v->plot();
    for (int a : {PL_AXIS_LEFT, PL_AXIS_RIGHT}) {
      PlotAxis& ax = p->axis[a];
      ax.log = 0;
      ax.minimum = 1.2e-10;
      ax.maximum = 8.6e-8;
      ml_copy_text(ax.format, L"%.2e", PL_FORMAT_CHARS);
    }
    ml_copy_text(p->axis[PL_AXIS_RIGHT].title.text, L"G/w (F)", PL_TEXT_CHARS);
    p->curve[1].axes = c.right_axis ? 0x01 : 0x00;
    for (const Size& z : sizes) {
      FrameOf(v)->resize(z.w, z.h);
      Settle();
      v->Repaint();
      const std::string where = std::string(c.name) + " " + std::to_string(z.w) + "x" + std::to_string(z.h);
      for (int a : {PL_AXIS_LEFT, PL_AXIS_BOTTOM}) ExpectSideClear(p, a, v->width(), v->height(), where);
      if (c.right_axis) ExpectSideClear(p, PL_AXIS_RIGHT, v->width(), v->height(), where);
      ExpectRecordMarginsKept(p, v->width(), v->height(), where);
      if (z.w == 600 && !c.right_axis) {
        EXPECT_EQ(p->hit_frame.left, std::ceil(p->frame_rect.x1 * v->width())) << where;
        EXPECT_EQ(p->hit_frame.bottom, std::ceil(p->frame_rect.y2 * v->height())) << where;
      }
      SavePicture(FrameOf(v)->grab().toImage(), QString("graph_sides_%1_%2x%3.png").arg(c.name).arg(z.w).arg(z.h));
    }
    // The printed page of the smallest window: the graph drawn into the
    // page's box in page units.
    FrameOf(v)->resize(320, 240);
    Settle();
    v->Repaint();
    // The job's page goes to the test output beside the page's picture.
    QDir().mkpath(testing::TestOutputFolder());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setOutputFileName(testing::TestOutputFolder() + QString("/graph_sides_%1_printed.pdf").arg(c.name));
    ASSERT_TRUE(v->PrintJob(&printer));
    const PrintMetrics& m = v->print_metrics();
    ImageDc page(m.printable_width, m.printable_height);
    v->DrawPlot(&page, m.printable_width, m.printable_height);
    const std::string where = std::string(c.name) + " printed";
    // The page's copy of the record holds what the page drew.
    const PlotRecord* printed = v->PrintedPage();
    ASSERT_NE(printed, nullptr) << where;
    const int pw = static_cast<int>(printed->client_width), ph = static_cast<int>(printed->client_height);
    for (int a : {PL_AXIS_LEFT, PL_AXIS_BOTTOM}) ExpectSideClear(printed, a, pw, ph, where);
    if (c.right_axis) ExpectSideClear(printed, PL_AXIS_RIGHT, pw, ph, where);
    SavePicture(page.finish(), QString("graph_sides_%1_printed.png").arg(c.name));
    v->Repaint();
  }
}

// A fit report placed in a large window and drawn again in the graph
// frame's smallest size: where its box would reach past the client area it
// moves inside (left, up or both) by no more than it must; where it stands
// inside, it keeps its place. In the large window again it stays inside.
TEST_F(GraphViewTest, AReportPastTheClientAreaMovesInsideItWhenDrawn) {
  CZeltaDoc* doc = NewMeasuredDocument();
  ASSERT_NE(doc, nullptr);
  graph::CZeltaViewPlot* v = GraphOf(doc, kViewPlotA);
  ASSERT_NE(v, nullptr);
  PlotRecord* p = v->plot();
  struct Case {
    const char* name;
    double x1, y1;  // where the report was placed, fractions of the large window
    bool past_right, past_bottom;
  };
  const Case cases[] = {{"inside", 0.05, 0.20, false, false},
                        {"right", 0.62, 0.30, true, false},
                        {"bottom", 0.05, 0.80, false, true},
                        {"corner", 0.62, 0.80, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enlarge(v, 700, 520);
    p->text_count = 1;
    PlotText& t = p->text[0];
    ml_copy_text(t.text,
                 L"Admittance Spectroscopy\r\nr(Ohms) = 10 ; L(H) = 1e-7\r\nC1(F) = 4.8e-10 ; Tau1(s) = "
                 L"1.75394e-4\r\nC2(F) = 2.1e-10 ; Tau2(s) = 9e-7",
                 PL_TEXT_CHARS);
    t.style = 0;
    t.owner = doc->Data()->data[DOC_COL_CP].id;
    t.selected = 1;
    t.mark = 1;
    t.font.orientation = 0;
    t.rect = PlotRect{c.x1, c.y1, c.x1 + 0.1, c.y1 + 0.1};
    v->CreatePlotFonts();
    v->Repaint();
    const PlotHitRect large = p->hit_text[0];
    ASSERT_GT(large.right, large.left);
    ASSERT_LE(large.right, v->width()) << "placed inside the large window";
    ASSERT_LE(large.bottom, v->height());
    const PlotRect placed = t.rect;  // as the drawing keeps it

    // The first drawing in the small window, then another one.
    FrameOf(v)->resize(320, 240);
    Settle();
    const PlotHitRect first = p->hit_text[0];
    v->Repaint();
    const int W = v->width(), H = v->height();
    const PlotHitRect small = p->hit_text[0];
    EXPECT_EQ(first.left, small.left) << "in place from the first drawing on";
    EXPECT_EQ(first.top, small.top);
    EXPECT_EQ(small.right - small.left, large.right - large.left);
    EXPECT_EQ(small.bottom - small.top, large.bottom - large.top);
    EXPECT_GE(small.left, 0);
    EXPECT_GE(small.top, 0);
    EXPECT_LE(small.right, W);
    EXPECT_LE(small.bottom, H);
    if (c.past_right)
      EXPECT_GE(small.right, W - 1) << "moved left by no more than it must";
    else
      EXPECT_EQ(small.left, static_cast<int>(std::ceil(placed.x1 * W))) << "keeps its place across";
    if (c.past_bottom)
      EXPECT_GE(small.bottom, H - 1) << "moved up by no more than it must";
    else
      EXPECT_EQ(small.top, static_cast<int>(std::ceil(placed.y1 * H))) << "keeps its place down";
    SavePicture(FrameOf(v)->grab().toImage(), QString("graph_report_%1_320x240.png").arg(c.name));

    Enlarge(v, 700, 520);
    EXPECT_LE(p->hit_text[0].right, v->width());
    EXPECT_LE(p->hit_text[0].bottom, v->height());
  }
}

}  // namespace
}  // namespace velamor
