// The curve data of the graph and drawing benchmarks: a plot record of
// `curves` curves of `points` points each, every curve on a pair of columns
// of its own (x ids odd, y ids even), the x values the same for every curve
// and y a slow sine wave, shifted from curve to curve, between 0.05 and
// 0.95; lines and circle markers of width 3. The record's fonts are made
// with it and released when it goes.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "plotlib/plotlib.h"

namespace bench {

// A data column that owns its values; every point's status is 0.
struct OwnedColumn {
  DataColumn col{};
  std::vector<double> values;
  std::vector<uint8_t> status;
  OwnedColumn(int id, uint8_t kind, std::vector<double> v) : values(std::move(v)), status(values.size(), 0) {
    col.id = id;
    col.kind = kind;
    col.length = static_cast<int32_t>(values.size());
    col.last = col.length - 1;
    col.values = values.data();
    col.status = status.data();
  }
};

// The y of point i of a curve.
inline double CurveY(int curve, int i) { return 0.5 + 0.45 * std::sin(i * 0.002 + curve * 0.4); }

struct CurveGraph {
  std::unique_ptr<PlotRecord> plot = std::make_unique<PlotRecord>();
  std::vector<std::unique_ptr<OwnedColumn>> columns;

  // x_of(i, points): the x of point i. max_points: the points drawn a curve.
  CurveGraph(int curves, int points, int max_points, double (*x_of)(int i, int points)) {
    PlotRecord& p = *plot;
    pl_init(&p);
    p.max_points = max_points;
    pl_fonts_create(&p);
    std::vector<double> x(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) x[static_cast<size_t>(i)] = x_of(i, points);
    for (int c = 0; c < curves; ++c) {
      std::vector<double> y(static_cast<size_t>(points));
      for (int i = 0; i < points; ++i) y[static_cast<size_t>(i)] = CurveY(c, i);
      columns.push_back(std::make_unique<OwnedColumn>(2 * c + 1, ML_KIND_X, x));
      DataColumn* xc = &columns.back()->col;
      columns.push_back(std::make_unique<OwnedColumn>(2 * c + 2, ML_KIND_Y, std::move(y)));
      const int slot = pl_curve_add(&p, xc, &columns.back()->col);
      p.curve[slot].marker.style = 0x11;
      p.curve[slot].marker.width = 3;
    }
  }
  ~CurveGraph() { pl_fonts_release(plot.get()); }
  CurveGraph(const CurveGraph&) = delete;
  CurveGraph& operator=(const CurveGraph&) = delete;
};

}  // namespace bench
