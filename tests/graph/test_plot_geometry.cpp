// Graph geometry: decades, window points to data, the zooms as tables of
// ranges, the print fit and metrics, the cascade of new frames, frame handles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <memory>

#include "graph/plot_geometry.h"

namespace velamor {
namespace {

std::unique_ptr<PlotRecord> MakePlot() {
  auto p = std::make_unique<PlotRecord>();
  std::memset(static_cast<void*>(p.get()), 0, sizeof(PlotRecord));
  pl_init(p.get());
  p->hit_window = {0, 0, 400, 300};
  p->hit_frame = {100, 50, 300, 250};
  return p;
}

void SetAxes(PlotRecord* p, int blog, double bmin, double bmax, int llog, double lmin, double lmax) {
  p->axis[PL_AXIS_BOTTOM].log = uint8_t(blog);
  p->axis[PL_AXIS_BOTTOM].minimum = bmin;
  p->axis[PL_AXIS_BOTTOM].maximum = bmax;
  p->axis[PL_AXIS_LEFT].log = uint8_t(llog);
  p->axis[PL_AXIS_LEFT].minimum = lmin;
  p->axis[PL_AXIS_LEFT].maximum = lmax;
}

TEST(DecadeBounds, Table) {
  struct Case { double mn, mx, lo, hi; };
  const Case cases[] = {{1, 1000, 0, 3}, {0.5, 200, -1, 3}, {0, 100, 1, 2}, {0, 0, -14, -13}, {10, 10, 1, 2},
                        {2, 9, 0, 1}};
  for (const Case& c : cases) {
    const DecadeBounds d = LogDecadeBounds(c.mn, c.mx);
    EXPECT_EQ(d.low, c.lo) << c.mn << ".." << c.mx;
    EXPECT_EQ(d.high, c.hi) << c.mn << ".." << c.mx;
  }
}

TEST(PixelToData, LinearEdgesAndInside) {
  auto p = MakePlot();
  SetAxes(p.get(), 0, 0, 10, 0, -5, 5);
  double x = -1, y = -1;
  EXPECT_FALSE(PixelToData(p.get(), 100, 100, &x, &y)) << "the left edge gives false";
  EXPECT_FALSE(PixelToData(p.get(), 99, 100, &x, &y));
  EXPECT_FALSE(PixelToData(p.get(), 150, 251, &x, &y));
  ASSERT_TRUE(PixelToData(p.get(), 300, 250, &x, &y));
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, -5);
  ASSERT_TRUE(PixelToData(p.get(), 200, 150, &x, &y));
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 0);
}

// Ranges whose span lies beyond the reals are read at the value under the
// point: the middle of -1e308 .. 1e308 is 0.
TEST(PixelToData, RangesToTheEndsOfTheRealsReadTheirValues) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    double mn, mx;
    int32_t x, y;  // frame 100..300 x 50..250
    double want_x, want_y;
  };
  const Case cases[] = {
      {-1e308, 1e308, 200, 150, 0, 0},
      {-1e308, 1e308, 150, 100, -5e307, 5e307},
      {-1e308, 1e308, 300, 250, 1e308, -1e308},
      {-kMax, kMax, 200, 150, 0, 0},
      {-kMax, kMax, 300, 50, kMax, kMax},
      {0, 1e308, 200, 150, 5e307, 5e307},
      {0, 10, 200, 150, 5, 5},
  };
  for (const Case& c : cases) {
    auto p = MakePlot();
    SetAxes(p.get(), 0, c.mn, c.mx, 0, c.mn, c.mx);
    double x = 0, y = 0;
    ASSERT_TRUE(PixelToData(p.get(), c.x, c.y, &x, &y));
    EXPECT_DOUBLE_EQ(x, c.want_x) << c.mn << ".." << c.mx << " at " << c.x;
    EXPECT_DOUBLE_EQ(y, c.want_y) << c.mn << ".." << c.mx << " at " << c.y;
  }
}

TEST(PixelToData, LogarithmicAxes) {
  auto p = MakePlot();
  SetAxes(p.get(), 1, 0.5, 200, 1, 1, 100);
  double x = 0, y = 0;
  ASSERT_TRUE(PixelToData(p.get(), 300, 50, &x, &y));
  EXPECT_NEAR(x, 1000, 1e-9) << "decades 10^-1..10^3";
  EXPECT_NEAR(y, 100, 1e-9);
  ASSERT_TRUE(PixelToData(p.get(), 200, 150, &x, &y));
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 10, 1e-9);
}

TEST(PixelToData, LogarithmicAxisWithoutPositiveMinimumFails) {
  auto p = MakePlot();
  const double minima[] = {0.0, -1.0};
  for (double mn : minima) {
    SetAxes(p.get(), 1, mn, 100, 0, 0, 1);
    EXPECT_FALSE(PixelToData(p.get(), 200, 150, nullptr, nullptr)) << mn;
    SetAxes(p.get(), 0, 0, 1, 1, mn, 100);
    EXPECT_FALSE(PixelToData(p.get(), 200, 150, nullptr, nullptr)) << mn;
  }
}

// Every pixel inside the frame reads a finite number, a positive one on a
// logarithmic axis, whatever decades the axis's range reaches: the decade
// of 1e308 runs to 10^309, beyond the reals, and that of 5e-324 from
// 10^-324, which is 0.
TEST(PixelToData, EveryPixelOfTheFrameReadsAFiniteNumber) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    int log;
    double mn, mx;
  } const cases[] = {{1, 1e300, 1.5e308}, {1, 1, kMax}, {1, 5e-324, 1}, {1, 5e-324, kMax},
                     {1, 1e-310, 1e-300}, {0, -kMax, kMax}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.log << ": " << c.mn << " .. " << c.mx);
    auto p = MakePlot();
    SetAxes(p.get(), c.log, c.mn, c.mx, c.log, c.mn, c.mx);
    const PlotHitRect f = p->hit_frame;
    for (int x = f.left + 1; x <= f.right; ++x)
      for (int y : {f.top, f.top + 1, (f.top + f.bottom) / 2, f.bottom - 1, f.bottom}) {
        double vx = 0, vy = 0;
        ASSERT_TRUE(PixelToData(p.get(), x, y, &vx, &vy)) << x << ", " << y;
        ASSERT_TRUE(std::isfinite(vx) && std::isfinite(vy)) << x << ", " << y << ": " << vx << ", " << vy;
        if (c.log != 0) {
          ASSERT_TRUE(vx > 0 && vy > 0) << x << ", " << y << ": " << vx << ", " << vy;
        }
      }
  }
}

TEST(PixelToData, DegenerateFrame) {
  auto p = MakePlot();
  SetAxes(p.get(), 0, 0, 1, 0, 0, 1);
  p->hit_frame = {100, 50, 100, 250};
  EXPECT_FALSE(PixelToData(p.get(), 100, 60, nullptr, nullptr));
  EXPECT_FALSE(PixelToData(nullptr, 100, 60, nullptr, nullptr));
}

// Expected values after the library's outward rounding.
double Down(double v) { ml_round_down(&v); return v; }
double Up(double v) { ml_round_up(&v); return v; }

TEST(ZoomOut, TableOfRanges) {
  struct Case {
    int log;
    double mn, mx;
    double want_min, want_max;
  };
  const Case cases[] = {
      {0, 0, 1, Down(-0.2), Up(1.2)},
      {1, 1, 1000, Down(std::pow(10.0, -0.6)), Up(std::pow(10.0, 3.6))},
      {0, 10, 20, Down(8), Up(22)},
      // Straddling 0 with both sides beyond 30%: symmetric on the larger side.
      {0, -4, 6, -Up(8), Up(8)},
      {0, -6, 4, Down(-8), -Down(-8)},
  };
  for (const Case& c : cases) {
    auto p = MakePlot();
    SetAxes(p.get(), c.log, c.mn, c.mx, 0, 0, 1);
    ZoomReference ref;
    ASSERT_TRUE(ZoomOutPlot(p.get(), ref));
    EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].minimum, c.want_min) << c.mn << ".." << c.mx;
    EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].maximum, c.want_max) << c.mn << ".." << c.mx;
  }
}

TEST(ZoomOut, NeverNarrowsASymmetricRange) {
  for (double mn : {-9.0, -5.0, -3.5}) {
    auto p = MakePlot();
    SetAxes(p.get(), 0, mn, 5, 0, 0, 1);
    ASSERT_TRUE(ZoomOutPlot(p.get(), ZoomReference{}));
    const PlotAxis& a = p->axis[PL_AXIS_BOTTOM];
    EXPECT_LE(a.minimum, mn);
    EXPECT_GE(a.maximum, 5.0);
    EXPECT_DOUBLE_EQ(a.minimum, -a.maximum);
  }
}

TEST(ZoomOut, StopsBeyondTheReferenceSpan) {
  struct Case { int log; double mn, mx; bool zooms; };
  const Case cases[] = {{0, 0, 10, true}, {0, 0, 10.5, false}, {1, 1, 1000, true}, {1, 1, 1100, false}};
  for (const Case& c : cases) {
    auto p = MakePlot();
    SetAxes(p.get(), c.log, c.mn, c.mx, 0, 0, 1);
    ZoomReference ref{true, 0, 1, 0, 1};
    EXPECT_EQ(ZoomOutPlot(p.get(), ref), c.zooms) << c.mx;
  }
}

TEST(ZoomOut, DegenerateBottomChangesNothingLeftIsSkipped) {
  auto p = MakePlot();
  SetAxes(p.get(), 0, 1, 1, 0, 0, 1);
  EXPECT_FALSE(ZoomOutPlot(p.get(), ZoomReference{}));
  EXPECT_EQ(p->axis[PL_AXIS_LEFT].maximum, 1.0);
  SetAxes(p.get(), 0, 0, 1, 0, 2, 2);
  EXPECT_TRUE(ZoomOutPlot(p.get(), ZoomReference{}));
  EXPECT_EQ(p->axis[PL_AXIS_LEFT].minimum, 2.0);
}

// Zoom Out widens a range as far as the reals reach and then stops: the
// ends stay finite, a logarithmic axis within the whole decades 1e-307 ..
// 1e308, and each zoom spans at least what the one before did.
TEST(ZoomOut, StopsAtTheWidestFiniteRange) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    int log;
    double mn, mx;
    double widest_min, widest_max;
  };
  const Case cases[] = {
      {0, 0, 1e308, -kMax, kMax},
      {0, -1e308, 1e308, -kMax, kMax},
      {0, 1e300, 1e308, -kMax, kMax},
      {1, 1e2, 1e308, 1e-307, 1e308},
      {1, 1e-300, 1e-200, 1e-307, 1e308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mn << ".." << c.mx);
    auto p = MakePlot();
    SetAxes(p.get(), c.log, c.mn, c.mx, c.log, c.mn, c.mx);
    const PlotAxis& b = p->axis[PL_AXIS_BOTTOM];
    const PlotAxis& l = p->axis[PL_AXIS_LEFT];
    int zooms = 0;
    double before_min = b.minimum, before_max = b.maximum;
    while (ZoomOutPlot(p.get(), ZoomReference{}) && zooms < 40) {
      ++zooms;
      for (const PlotAxis* a : {&b, &l}) {
        EXPECT_TRUE(std::isfinite(a->minimum) && std::isfinite(a->maximum)) << a->minimum << ".." << a->maximum;
        EXPECT_LT(a->minimum, a->maximum);
        if (c.log != 0) {
          EXPECT_GT(a->minimum, 0.0);
        }
      }
      EXPECT_LE(b.minimum, before_min);
      EXPECT_GE(b.maximum, before_max);
      before_min = b.minimum;
      before_max = b.maximum;
    }
    EXPECT_LT(zooms, 40) << "stops";
    EXPECT_GE(zooms, 1);
    EXPECT_EQ(b.minimum, c.widest_min);
    EXPECT_EQ(b.maximum, c.widest_max);
    EXPECT_EQ(l.minimum, c.widest_min);
    EXPECT_EQ(l.maximum, c.widest_max);
    // Zooming into the widest range stays within it.
    ASSERT_TRUE(ZoomPlotToRect(p.get(), 150, 100, 250, 200));
    EXPECT_TRUE(std::isfinite(b.minimum) && std::isfinite(b.maximum) && b.minimum < b.maximum)
        << b.minimum << ".." << b.maximum;
    EXPECT_TRUE(std::isfinite(l.minimum) && std::isfinite(l.maximum) && l.minimum < l.maximum)
        << l.minimum << ".." << l.maximum;
  }
}

// Each end of both axes moves outwards or stays, zoom after zoom, also
// where an end lies beyond what a zoom itself chooses (a logarithmic end
// outside 1e-307 .. 1e308) or where the outward rounding would snap it back
// (a span small beside its values).
TEST(ZoomOut, NeverMovesAnEndInwards) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    int log;
    double mn, mx;
    bool widens;  // the first Zoom Out moves an end outward
  };
  const Case cases[] = {
      {1, 1e-3, 1.5e308, true},   {1, 1e-310, 1, true},        {1, 1e-310, 1.5e308, false},
      {1, kTiny, kMax, false},    {1, 1, 1000, true},          {0, 1e6, 1e6 + 0.1, true},
      {0, -1e6 - 0.1, -1e6, true}, {0, 0, 1, true},            {0, -kMax, kMax, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.log != 0 ? "log " : "linear ") << c.mn << ".." << c.mx);
    auto p = MakePlot();
    SetAxes(p.get(), c.log, c.mn, c.mx, c.log, c.mn, c.mx);
    for (int zoom = 0; zoom < 3; ++zoom) {
      SCOPED_TRACE(zoom);
      const PlotRecord before = *p;
      ZoomOutPlot(p.get(), ZoomReference{});
      for (int axis : {PL_AXIS_BOTTOM, PL_AXIS_LEFT}) {
        const PlotAxis& a = p->axis[axis];
        EXPECT_LE(a.minimum, before.axis[axis].minimum) << axis;
        EXPECT_GE(a.maximum, before.axis[axis].maximum) << axis;
        if (zoom == 0 && c.widens) {
          EXPECT_TRUE(a.minimum < before.axis[axis].minimum || a.maximum > before.axis[axis].maximum) << axis;
        }
      }
    }
  }
}

TEST(ZoomToRect, TableOfRectangles) {
  struct Case {
    int x1, y1, x2, y2;
    bool zooms;
    double bmin, bmax, lmin, lmax;
  };
  // Frame 100..300 x 50..250, axes 0..100 both.
  const Case cases[] = {
      {150, 100, 250, 200, true, Down(25), Up(75), Down(25), Up(75)},
      {250, 200, 150, 100, true, Down(25), Up(75), Down(25), Up(75)},
      {150, 100, 160, 200, false, 0, 100, 0, 100},
      {150, 100, 250, 110, false, 0, 100, 0, 100},
      {100, 50, 300, 250, true, Down(0.5), Up(99.5), Down(0.5), Up(99.5)},
  };
  for (const Case& c : cases) {
    auto p = MakePlot();
    SetAxes(p.get(), 0, 0, 100, 0, 0, 100);
    EXPECT_EQ(ZoomPlotToRect(p.get(), c.x1, c.y1, c.x2, c.y2), c.zooms);
    EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].minimum, c.bmin) << c.x1;
    EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].maximum, c.bmax) << c.x1;
    EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_LEFT].minimum, c.lmin) << c.x1;
    EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_LEFT].maximum, c.lmax) << c.x1;
  }
}

// A rubber band over the middle half of either axis leaves a range that the
// document's checks accept (two finite ends, the lower below the upper):
// where the rounding of the new ends would close it, they are rounded
// outwards at the scale of the new span, never beyond the range before;
// where no double lies between them the range stays as it was.
TEST(ZoomToRect, MiddleHalfLeavesARangeTheDocumentAccepts) {
  struct Case {
    double mn, mx;
    double want_min, want_max;  // NaN: anything the rules allow
  };
  const double kAny = std::nan("");
  const Case cases[] = {
      {1e6, 1e6 + 0.1, 1e6 + 0.02, 1e6 + 0.08},
      {1e8, 1e8 + 0.5, 1e8 + 0.1, 1e8 + 0.4},
      {123456789, 123456789.5, 123456789.1, 123456789.4},
      {1e15, 1e15 + 1, kAny, kAny},
      {1e300, 1.000000001e300, kAny, kAny},
      {1e6, std::nextafter(1e6, 2e6), 1e6, std::nextafter(1e6, 2e6)},  // nothing between: kept
      {0, 100, Down(25), Up(75)},                                        // as ever
  };
  for (const Case& c : cases)
    for (int axis : {PL_AXIS_BOTTOM, PL_AXIS_LEFT}) {
      SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.mn << " .. " << c.mx << " axis " << axis);
      auto p = MakePlot();
      SetAxes(p.get(), 0, 0, 100, 0, 0, 100);
      PlotAxis& a = p->axis[axis];
      a.minimum = c.mn;
      a.maximum = c.mx;
      // Frame 100..300 x 50..250: the middle half of both axes.
      ZoomPlotToRect(p.get(), 150, 100, 250, 200);
      EXPECT_TRUE(std::isfinite(a.minimum) && std::isfinite(a.maximum) && a.minimum < a.maximum)
          << std::setprecision(17) << a.minimum << " .. " << a.maximum;
      EXPECT_TRUE(AxisRangeAccepted(a.minimum, a.maximum));
      EXPECT_GE(a.minimum, c.mn) << "never beyond the range before";
      EXPECT_LE(a.maximum, c.mx) << "never beyond the range before";
      const long double band_lo = c.mn + (static_cast<long double>(c.mx) - c.mn) / 4;
      const long double band_hi = c.mx - (static_cast<long double>(c.mx) - c.mn) / 4;
      if (!(a.minimum == c.mn && a.maximum == c.mx)) {
        EXPECT_LE(a.minimum, band_lo) << "the band stays inside";
        EXPECT_GE(a.maximum, band_hi) << "the band stays inside";
      }
      if (!std::isnan(c.want_min)) {
        EXPECT_DOUBLE_EQ(a.minimum, c.want_min);
        EXPECT_DOUBLE_EQ(a.maximum, c.want_max);
      }
    }
}

// Every zoom of every range, linear or logarithmic, to the ends of the
// reals or narrow far from 0, leaves ranges the document accepts on both
// axes (a logarithmic one above 0).
TEST(Zoom, EveryZoomLeavesRangesTheDocumentAccepts) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Range {
    int log;
    double mn, mx;
  } const ranges[] = {{0, 1e6, 1e6 + 0.1},   {0, 1e8, 1e8 + 0.5}, {0, -kMax, kMax},    {0, 0, kMax},
                      {0, 1e-300, 2e-300},   {0, 0, 1},           {1, 1e300, 1.5e308}, {1, 1, kMax},
                      {1, 5e-324, 1e-300},   {1, 0.5, 200},       {1, 1e6, 1e6 + 1}};
  struct Band {
    const char* name;
    int x1, y1, x2, y2;  // 0: Zoom Out
  } const bands[] = {{"zoom out", 0, 0, 0, 0},
                     {"whole frame", 100, 50, 300, 250},
                     {"middle half", 150, 100, 250, 200},
                     {"top right corner", 280, 50, 300, 70},
                     {"bottom left corner", 100, 230, 120, 250}};
  for (const Range& r : ranges)
    for (const Band& b : bands) {
      SCOPED_TRACE(testing::Message() << std::setprecision(17) << r.log << ": " << r.mn << " .. " << r.mx << " "
                                      << b.name);
      auto p = MakePlot();
      SetAxes(p.get(), r.log, r.mn, r.mx, r.log, r.mn, r.mx);
      for (int i = 0; i < 3; ++i) {
        if (b.x1 == 0)
          ZoomOutPlot(p.get(), ZoomReference{});
        else
          ZoomPlotToRect(p.get(), b.x1, b.y1, b.x2, b.y2);
        for (int axis : {PL_AXIS_BOTTOM, PL_AXIS_LEFT}) {
          const PlotAxis& a = p->axis[axis];
          EXPECT_TRUE(AxisRangeAccepted(a.minimum, a.maximum) && (r.log == 0 || a.minimum > 0))
              << "zoom " << i << " axis " << axis << ": " << a.minimum << " .. " << a.maximum;
        }
      }
    }
}

TEST(AxisRange, AcceptedAsTheDocumentChecksIt) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    double mn, mx;
    bool ok;
  } const cases[] = {{0, 1, true},      {-1, -0.5, true}, {1, 1, false},   {2, 1, false},
                     {0, inf, false},   {-inf, 0, false}, {nan, 1, false}, {0, nan, false},
                     {-1.7976931348623157e308, 1.7976931348623157e308, true}};
  for (const Case& c : cases) EXPECT_EQ(AxisRangeAccepted(c.mn, c.mx), c.ok) << c.mn << " .. " << c.mx;
}

TEST(ZoomToRect, LogarithmicBottomAndTopOfScreenIsHighEnd) {
  auto p = MakePlot();
  SetAxes(p.get(), 1, 1, 10000, 0, 0, 100);
  ASSERT_TRUE(ZoomPlotToRect(p.get(), 150, 50 + 20, 250, 50 + 100));
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].minimum, Down(10));
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_BOTTOM].maximum, Up(1000));
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_LEFT].minimum, Down(50));
  EXPECT_DOUBLE_EQ(p->axis[PL_AXIS_LEFT].maximum, Up(90));
}

TEST(PrintFit, WholeGraphInsideThePageBoxOneScale) {
  struct Case { double cw, ch; int w, h; double want_w, want_h; };
  const Case cases[] = {
      {400, 200, 600, 800, 600, 300},   // twice as wide as high: full width, half height
      {200, 400, 600, 800, 400, 800},   // tall window on a page wider in proportion: full height
      {300, 300, 600, 400, 400, 400},
      {600, 300, 500, 200, 400, 200},   // width-first would overflow the height
      {0, 300, 500, 200, 500, 200},
  };
  for (const Case& c : cases) {
    double cw = c.cw, ch = c.ch;
    FitClientToBox(&cw, &ch, c.w, c.h);
    EXPECT_DOUBLE_EQ(cw, c.want_w) << c.cw << "x" << c.ch << " on " << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(ch, c.want_h) << c.cw << "x" << c.ch << " on " << c.w << "x" << c.h;
    EXPECT_LE(cw, c.w);
    EXPECT_LE(ch, c.h);
  }
}

TEST(PrintMetrics, PageAndPrintableSizes) {
  PrintDevice d{600, 600, 96, 96, 4800, 6600, 52 * 7, 14};
  PrintMetrics m;
  ASSERT_TRUE(ComputePrintMetrics(d, PrintLayout{}, &m));
  EXPECT_EQ(m.char_width, 7);
  EXPECT_EQ(m.char_height, 14);
  EXPECT_EQ(m.page_width, 4800 * 96 / 600 * 3 / 4);
  EXPECT_EQ(m.page_height, 6600 * 96 / 600 * 3 / 4);
  EXPECT_EQ(m.printable_width, m.page_width - 8 * 7);
  EXPECT_EQ(m.printable_height, m.page_height - 6 * 14);
  for (int i = 0; i < 4; ++i) {
    PrintDevice z = d;
    (&z.printer_dpi_x)[i] = 0;
    EXPECT_FALSE(ComputePrintMetrics(z, PrintLayout{}, &m)) << i;
  }
}

// New graph frames open at 600 x 450, 20 pixels further down and right
// each; in a client area that cannot hold one whole they take what it
// holds (never below 320 x 240) and move back inside it.
TEST(Cascade, FramesOpenAt600By450AndStayInsideTheClientArea) {
  struct Step {
    int left, top, width, height;
  };
  struct Case {
    const char* name;
    ClientBox client;
    Step steps[3];
  };
  const Case cases[] = {
      {"large", {0, 0, 1200, 900}, {{80, 80, 600, 450}, {100, 100, 600, 450}, {120, 120, 600, 450}}},
      // The first start's client area: room for the width, the height moved up.
      {"first_start", {0, 0, 800, 520}, {{80, 70, 600, 450}, {100, 70, 600, 450}, {120, 70, 600, 450}}},
      {"narrow", {0, 0, 640, 400}, {{40, 0, 600, 400}, {40, 0, 600, 400}, {40, 0, 600, 400}}},
      {"below_minimum", {0, 0, 300, 200}, {{0, 0, 320, 240}, {0, 0, 320, 240}, {0, 0, 320, 240}}},
  };
  for (const Case& c : cases) {
    int32_t r[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      const ClientBox f = CascadeFramePlacement(r, c.client);
      const Step& s = c.steps[i];
      EXPECT_EQ(f.left, s.left) << c.name << " " << i;
      EXPECT_EQ(f.top, s.top) << c.name << " " << i;
      EXPECT_EQ(f.right - f.left, s.width) << c.name << " " << i;
      EXPECT_EQ(f.bottom - f.top, s.height) << c.name << " " << i;
    }
  }
  // A rectangle too small to use is reset at every frame.
  int32_t small[4] = {10, 10, 200, 100};
  EXPECT_EQ(CascadeFramePlacement(small, ClientBox{0, 0, 1200, 900}).left, 80);
  EXPECT_EQ(small[0], 40);
  EXPECT_EQ(small[2] - small[0], 600);
}

TEST(FrameHandles, SizesAndBoxes) {
  EXPECT_EQ(FrameHandleHalfSize({0, 0, 100, 100}), 4.0);
  EXPECT_EQ(FrameHandleHalfSize({0, 0, 3000, 3000}), 8.0);
  EXPECT_DOUBLE_EQ(FrameHandleHalfSize({0, 0, 1000, 600}), 5.6);
  PlotHitRect b[5];
  FrameHandleBoxes({100, 50, 300, 250}, b);
  EXPECT_EQ(b[0].left, 196);
  EXPECT_EQ(b[0].top, 246);
  EXPECT_EQ(b[1].left, 96);
  EXPECT_EQ(b[1].top, 146);
  EXPECT_EQ(b[4].right, 204);
}

TEST(FrameHandles, DragLimits) {
  struct Case { int handle, dx, dy; PlotHitRect want; };
  // Window 400x300: margins 16 and 12.
  const Case cases[] = {
      {0, 0, 200, {100, 50, 300, 288}},
      {0, 0, -150, {100, 50, 300, 170}},
      {1, -200, 0, {16, 50, 300, 250}},
      {1, 150, 0, {180, 50, 300, 250}},
      {2, 0, -100, {100, 12, 300, 250}},
      {3, 200, 0, {100, 50, 384, 250}},
      {4, 10, 5, {110, 55, 310, 255}},
      {4, 500, 0, {184, 50, 384, 250}},
  };
  for (const Case& c : cases) {
    auto p = MakePlot();
    DragFrameHandle(p.get(), c.handle, c.dx, c.dy);
    EXPECT_EQ(p->hit_frame.left, c.want.left) << c.handle << " " << c.dx;
    EXPECT_EQ(p->hit_frame.top, c.want.top) << c.handle << " " << c.dy;
    EXPECT_EQ(p->hit_frame.right, c.want.right) << c.handle << " " << c.dx;
    EXPECT_EQ(p->hit_frame.bottom, c.want.bottom) << c.handle << " " << c.dy;
  }
}

TEST(FrameHandles, CentreMovesTitlesOnlyWhenUnlimited) {
  auto p = MakePlot();
  const PlotRect before = p->axis[PL_AXIS_BOTTOM].title_rect;
  DragFrameHandle(p.get(), 4, 40, 0);
  EXPECT_NEAR(p->axis[PL_AXIS_BOTTOM].title_rect.x1, before.x1 + 0.1, 1e-12);
  const PlotRect moved = p->axis[PL_AXIS_BOTTOM].title_rect;
  DragFrameHandle(p.get(), 4, 500, 0);
  EXPECT_EQ(p->axis[PL_AXIS_BOTTOM].title_rect.x1, moved.x1) << "stopped at the edge: the titles stay";
  ApplyFrameHandle(p.get(), 4);
  EXPECT_DOUBLE_EQ(p->frame_rect.x2, 384.0 / 400);
}

}  // namespace
}  // namespace velamor
