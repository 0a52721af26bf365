// Drawing a graph of 16 curves of 8192 points each, with lines and circle
// markers, into a 1200 x 800 image: through the plot library and the
// QPainter device context, against plain QPainter drawPolyline and
// drawEllipse calls over the same visited points.
//
// Measured on the development machine (8 shared cores, offscreen): the
// library's drawing takes 0.65x the plain loop's time at 128 points drawn
// per curve and 0.59x at 1024 (before marker images and cached font
// metrics: 1.51x and 1.40x); measured again later under a load of 13 to 20
// on the 8 cores: BM_DrawOverPlain, which times the two by turns in the
// thread's CPU time, gives 0.72x to 0.77x at 128 and 0.48x to 0.50x at 1024
// (the separate benchmarks, CPU time, medians of 5: 0.71x to 0.78x and
// 0.39x to 0.54x). The markers are stamped from one cached image
// per pen, brush, size and kind, so the painter keeps the line pen and no
// small ellipse is rasterised per point.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "curve_data.h"
#include "platform/dc_qt.h"
#include "plotlib/plotlib.h"

namespace {

constexpr int kCurves = 16;
constexpr int kPoints = 8192;
constexpr int kW = 1200, kH = 800;

using bench::CurveY;

double LinearX(int i, int points) { return double(i) / (points - 1); }

struct Graph : bench::CurveGraph {
  explicit Graph(int max_points) : CurveGraph(kCurves, kPoints, max_points, LinearX) {
    PlotRecord& p = *plot;
    p.client_width = kW;
    p.client_height = kH;
    for (int c = 0; c < kCurves; ++c) p.curve[c].line.color = pl_rgb(static_cast<uint8_t>(c * 15), 0, 200);
  }
};

// One drawing of the graph through the plot library; false when the
// record's check fails.
bool draw_library(Graph& g) {
  ImageDc dc(kW, kH);
  g.plot->dc = &dc;
  g.plot->busy = 0;
  pl_check(g.plot.get(), 0);
  if (g.plot->busy != 0) return false;
  pl_draw(g.plot.get());
  benchmark::DoNotOptimize(dc.finish().constBits());
  g.plot->dc = nullptr;
  return true;
}

void BM_PlotLibraryDraw(benchmark::State& state) {
  Graph g(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!draw_library(g)) {
      state.SkipWithError("the check failed");
      break;
    }
  }
}

// The same visited points (the step the library takes for evenly spaced
// X values) as one polygon per curve.
std::vector<QPolygon> plain_curves(int m) {
  int k = (kPoints - 1) / m;
  if (k % 2 != kPoints % 2) ++k;
  const int fx = 168, fy = 112, fw = 864, fh = 576;  // the default frame of 1200 x 800
  std::vector<QPolygon> curves;
  for (int c = 0; c < kCurves; ++c) {
    QPolygon poly;
    for (int i = 0; i < kPoints; i += k)
      poly << QPoint(fx + static_cast<int>(std::ceil(double(i) / (kPoints - 1) * fw)),
                     fy + fh - static_cast<int>(std::ceil(CurveY(c, i) * fh)));
    curves.push_back(poly);
  }
  return curves;
}

// The points joined by one polyline per curve and marked by ellipses.
void draw_plain(const std::vector<QPolygon>& curves) {
  QImage img(kW, kH, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int c = 0; c < kCurves; ++c) {
    p.setPen(QPen(QColor(c * 15, 0, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(curves[static_cast<size_t>(c)]);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    for (const QPoint& pt : curves[static_cast<size_t>(c)]) p.drawEllipse(QRect(pt.x() - 3, pt.y() - 3, 5, 5));
  }
  p.end();
  benchmark::DoNotOptimize(img.constBits());
}

void BM_PlainQPainter(benchmark::State& state) {
  const std::vector<QPolygon> curves = plain_curves(static_cast<int>(state.range(0)));
  for (auto _ : state) draw_plain(curves);
}

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The library's drawing and the plain loop by turns, each timed in the
// thread's CPU time so that both see the same load on the machine; ratio is
// the library's time over the plain loop's.
void BM_DrawOverPlain(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  Graph g(m);
  const std::vector<QPolygon> curves = plain_curves(m);
  double library = 0, plain = 0;
  for (auto _ : state) {
    const double t0 = thread_seconds();
    if (!draw_library(g)) {
      state.SkipWithError("the check failed");
      return;
    }
    const double t1 = thread_seconds();
    draw_plain(curves);
    const double t2 = thread_seconds();
    library += t1 - t0;
    plain += t2 - t1;
  }
  state.counters["ratio"] = library / plain;
}

BENCHMARK(BM_PlotLibraryDraw)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQPainter)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOverPlain)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
