// The datasheet grid: painting one screen of a grid over 100 and over 8192
// rows (the cost must not grow with the rows: within 1.2x), and scrolling a
// page down and painting it. The widget paints offscreen into its buffer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>

#include "datasheet/datasheet_widget.h"
#include "platform/dc_qt.h"
#include "support/test_cell_source.h"

using namespace velamor::datasheet;
using velamor::testing::TestCellSource;

namespace {

struct Sheet {
  TestCellSource doc;
  MathCellEvaluator evaluator;
  CDatasheet grid;
  explicit Sheet(int points) {
    doc.sets[0] = TestCellSource::Columns(3, points);
    grid.SetCellSource(&doc);
    grid.SetEvaluator(&evaluator);
    grid.SetRowCount(points + 1);
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.resize(600, 800);
    grid.show();
  }
  // One whole screen painted by the widget's paint event (through the
  // memory device context).
  void Paint(QImage* image) { grid.viewport()->render(image); }
};

void BM_PaintScreen(benchmark::State& state) {
  Sheet sheet(static_cast<int>(state.range(0)));
  QImage image(sheet.grid.viewport()->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    sheet.Paint(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_ScrollPage(benchmark::State& state) {
  Sheet sheet(8192);
  QImage image(sheet.grid.viewport()->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    sheet.grid.core().VScroll(SB_PAGEDOWN);
    if (sheet.grid.layout().vpos() >= sheet.grid.layout().vmax_pos()) sheet.grid.core().VScroll(SB_TOP);
    sheet.Paint(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(BM_PaintScreen)->Arg(100)->Arg(8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QApplication::setFont(QFont("DejaVu Sans", 9));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
