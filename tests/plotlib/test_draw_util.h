// A graph drawn on the recording device context: a record with its fonts
// made, a frame on whole pixels (100..700 by 80..560 of an 800 x 640 client
// area) and helpers to add curves and read back what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dc_record.h"
#include "test_record_util.h"

inline constexpr DcColor kFrameFill = 0xF0F0F0;

struct DrawFixture {
  RecordingDc dc{800, 640};
  std::unique_ptr<PlotRecord> plot;
  std::vector<std::unique_ptr<TestColumn>> columns;

  explicit DrawFixture(int width = 800, int height = 640) : dc(width, height) {
    plot = make_plot();
    PlotRecord& p = *plot;
    p.dc = &dc;
    p.client_width = width;
    p.client_height = height;
    p.frame_rect = {0.125, 0.125, 0.875, 0.875};
    p.frame_color = pl_rgb(0xF0, 0xF0, 0xF0);
    p.title.font.handle = pl_font_create(&p.title.font);
    for (PlotAxis& a : p.axis) {
      a.title.font.handle = pl_font_create(&a.title.font);
      a.label_font.handle = pl_font_create(&a.label_font);
    }
    for (PlotText& t : p.text) t.font.handle = pl_font_create(&t.font);
  }
  ~DrawFixture() {
    PlotRecord& p = *plot;
    for (int i = 0; i < PL_MAX_CURVES; ++i) pl_curve_reset(&p, i, 0);
    pl_font_release(&p.title.font);
    for (PlotAxis& a : p.axis) {
      pl_font_release(&a.title.font);
      pl_font_release(&a.label_font);
    }
    for (PlotText& t : p.text) pl_font_release(&t.font);
  }
  PlotRecord* operator->() { return plot.get(); }
  PlotRecord* get() { return plot.get(); }

  DataColumn* column(int id, uint8_t kind, std::vector<double> values) {
    columns.push_back(std::make_unique<TestColumn>(id, kind, std::move(values)));
    return columns.back()->get();
  }
  // A curve of y against x; returns its slot. The check fills the legend.
  int curve(std::vector<double> x, std::vector<double> y, int x_id = 0) {
    const int n = static_cast<int>(columns.size());
    DataColumn* xc = column(x_id != 0 ? x_id : 100 + n, ML_KIND_X, std::move(x));
    DataColumn* yc = column(200 + n, ML_KIND_Y, std::move(y));
    ml_copy_text(yc->label, L"Curve", 32);
    return pl_curve_add(plot.get(), xc, yc);
  }
  // Checks and, when the check passes, draws the record from a clean log.
  void check_and_draw() {
    plot->busy = 0;
    pl_check(plot.get(), 0);
    ASSERT_EQ(plot->busy, 0) << std::wstring(plot->error).size();
    dc.clear();
    pl_draw(plot.get());
  }

  // Pixel of a data value on a linear axis over 0..1 (the defaults).
  static int32_t x_px(double fraction) { return 100 + static_cast<int32_t>(std::ceil(fraction * 600)); }
  static int32_t y_px(double fraction) { return 80 + 480 - static_cast<int32_t>(std::ceil(fraction * 480)); }

  std::vector<DcSegment> segments_in(DcColor c) const {
    std::vector<DcSegment> out;
    for (const DcSegment& s : dc.segments())
      if (s.pen.color == c) out.push_back(s);
    return out;
  }
  std::vector<DcCall> calls_in(DcOp op, DcColor pen_color) const {
    std::vector<DcCall> out;
    for (const DcCall& c : dc.calls(op))
      if (c.pen.color == pen_color) out.push_back(c);
    return out;
  }
  std::vector<std::wstring> texts_drawn() const {
    std::vector<std::wstring> out;
    for (const DcCall& c : dc.calls())
      if (c.op == DcOp::draw_text || c.op == DcOp::text_out) out.push_back(c.text);
    return out;
  }
};
