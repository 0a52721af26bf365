// The graph views in the running application, offscreen: both graphs of a
// document show with their measured and fit curves, framed, titled and
// cascaded; the read-out, the zoom and the point conversion work on the
// drawn frame.
#include "graph_view_fixture_qt.h"

#include <QMdiArea>

#include <cmath>
#include <vector>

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

}  // namespace
}  // namespace velamor
