// The graph view: a full repaint of a 1200 x 800 view showing 16 curves of
// 8192 points each (lines and circle markers), through the view's own paint
// (the memory device context, the check, the drawing, the hit boxes, the
// copy to the window); and the read-out of one mouse move (the throttle,
// the window point to data, both link expressions through the calculator's
// expression-only mode with the user's x and y put back, the two pane
// texts).
//
// Measured on the development machine (8 shared cores under load,
// offscreen, release build): a repaint takes 3.6 ms at 128 points drawn
// per curve and 8.8 ms at 1024; a read-out takes about 7 microseconds,
// far below the 50 ms of the mouse throttle.
#include "console/calculator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "curve_data.h"
#include "graph/graph_view.h"
#include "graph/plot_readout.h"
#include "plotlib/plotlib.h"

namespace {

constexpr int kCurves = 16;
constexpr int kPoints = 8192;
constexpr int kW = 1200, kH = 800;

// Frequencies from 100 Hz to 100 MHz, evenly spaced on a logarithmic axis.
double LogX(int i, int points) { return 100.0 * std::pow(10.0, 6.0 * i / (points - 1)); }

struct Graph : bench::CurveGraph {
  explicit Graph(int max_points) : CurveGraph(kCurves, kPoints, max_points, LogX) {
    PlotRecord& p = *plot;
    p.axis[PL_AXIS_BOTTOM].log = 1;
    p.busy = 0;
    pl_autoscale(&p);
    p.busy = 0;
  }
};

void BM_GraphViewRepaint(benchmark::State& state) {
  Graph g(static_cast<int>(state.range(0)));
  velamor::graph::CZeltaViewPlot view(nullptr, velamor::graph::kGraphCapacitance);
  view.resize(kW, kH);
  view.show();
  // Painting starts once the window is exposed.
  for (int i = 0; i < 100 && !(view.windowHandle() != nullptr && view.windowHandle()->isExposed()); ++i)
    QApplication::processEvents();
  view.AttachRecord(g.plot.get());
  if (g.plot->busy != 0 || view.Picture().isNull()) state.SkipWithError("the graph did not draw");
  for (auto _ : state) {
    view.Repaint();
    benchmark::DoNotOptimize(view.Picture().constBits());
  }
}

// The calculator engine as the read-out uses it.
class EngineCalculator : public velamor::ReadoutCalculator {
 public:
  explicit EngineCalculator(MathContext* ctx) : calc_(ctx, nullptr) {}
  int EvaluateExpression(const wchar_t* t, wchar_t* r, double* v, const wchar_t* f) override {
    return calc_.EvaluateExpression(t, r, v, f);
  }
  bool Variable(wchar_t l, double* v) const override { return calc_.Variable(l, v); }
  void BindVariable(wchar_t l, double v) override { calc_.BindVariable(l, v); }
  void RestoreVariable(wchar_t l, double v, bool s) override { calc_.RestoreVariable(l, v, s); }

 private:
  velamor::Calculator calc_;
};

void BM_ReadoutOfOneMove(benchmark::State& state) {
  Graph g(128);
  PlotRecord* p = g.plot.get();
  p->hit_window = {0, 0, kW, kH};
  p->hit_frame = {168, 112, 1032, 688};
  ml_copy_text(p->link[0], L"2*pi*x", PL_LINK_CHARS);
  ml_copy_text(p->link[1], L"y/1e-12", PL_LINK_CHARS);
  MathContext ctx{};
  ml_init(&ctx);
  EngineCalculator calc(&ctx);
  velamor::PlotViewState s;
  int32_t doc_busy = 0;
  int64_t now = 1;
  int i = 0;
  for (auto _ : state) {
    now += 60000;
    if (!velamor::ThrottleMove(&s, now)) continue;
    const int32_t x = 200 + (i % 800), y = 150 + (i % 500);
    ++i;
    double dx = 0, dy = 0;
    if (!velamor::PixelToData(p, x, y, &dx, &dy)) continue;
    std::wstring bottom, left;
    const bool ok = velamor::GetLinkReadout(&calc, &doc_busy, false, p, dx, dy, &bottom, &left);
    std::wstring pane1 = velamor::ReadoutPaneText(L"x = ", dx, ok, bottom, &ctx);
    std::wstring pane2 = velamor::ReadoutPaneText(L"y = ", dy, ok, left, &ctx);
    benchmark::DoNotOptimize(pane1.data());
    benchmark::DoNotOptimize(pane2.data());
  }
}

BENCHMARK(BM_GraphViewRepaint)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadoutOfOneMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
