// Helpers shared by the plot record tests: zeroed records on the heap, data
// columns, and a font factory that keeps every font it made so a test can
// see who still holds a reference.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "plotlib/plotlib.h"

// Releases every font a record holds (records themselves never do).
inline void release_fonts(PlotRecord* p) { pl_fonts_release(p); }

inline std::unique_ptr<PlotRecord> make_zeroed_plot() { return std::unique_ptr<PlotRecord>(new PlotRecord{}); }

inline std::unique_ptr<PlotRecord> make_plot() {
  auto p = make_zeroed_plot();
  pl_init(p.get());
  return p;
}

// Every font made while a FontTracker lives is kept with one extra reference,
// so refs() - 1 is what the program still holds. Fonts can be made to fail.
class FontTracker {
 public:
  FontTracker() {
    current_ = this;
    dc_font_factory = &FontTracker::make;
  }
  ~FontTracker() {
    dc_font_factory = nullptr;
    current_ = nullptr;
    for (DcFont* f : fonts_) {
      // Whatever the test left behind goes with it.
      while (f->refs() > 1) f->release();
      f->release();
    }
  }
  FontTracker(const FontTracker&) = delete;
  FontTracker& operator=(const FontTracker&) = delete;

  int made() const { return static_cast<int>(fonts_.size()); }
  // Fonts that someone other than the tracker still holds.
  int live() const {
    int n = 0;
    for (DcFont* f : fonts_) n += f->refs() > 1 ? 1 : 0;
    return n;
  }
  // References the program holds on one font.
  static int held(const DcFont* f) { return f == nullptr ? 0 : f->refs() - 1; }
  const DcFont* font(int i) const { return fonts_[static_cast<size_t>(i)]; }
  void fail_from_now(bool fail) { fail_ = fail; }

 private:
  static DcFont* make(const DcFontSpec& desc) {
    if (current_ == nullptr || current_->fail_) return nullptr;
    DcFont* f = new DcFont(desc);
    f->add_ref();
    current_->fonts_.push_back(f);
    return f;
  }
  static inline FontTracker* current_ = nullptr;
  std::vector<DcFont*> fonts_;
  bool fail_ = false;
};

// A column of n points with values from `values` (or 0, 1, 2, ...).
struct TestColumn {
  DataColumn col{};
  std::vector<double> values;
  std::vector<uint8_t> status;

  TestColumn(int id, uint8_t kind, std::vector<double> v) : values(std::move(v)) {
    status.assign(values.size(), ML_POINT_VALID);
    col.id = id;
    col.kind = kind;
    col.length = static_cast<int32_t>(values.size());
    col.last = col.length - 1;
    col.values = values.data();
    col.status = status.data();
    col.empty = 0xFF;
  }
  static std::vector<double> ramp(int n) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i;
    return v;
  }
  DataColumn* get() { return &col; }
};

inline std::vector<uint8_t> encode(const PlotRecord* p) {
  std::vector<uint8_t> image(PL_RECORD_IMAGE_SIZE, 0xCD);
  pl_record_encode(p, image.data());
  return image;
}

// A window of a fixed client size.
class FakeWindow : public PlotWindow {
 public:
  FakeWindow(int w, int h) : rect_{0, 0, w, h} {}
  PlotHitRect client_rect() const override { return rect_; }
  void resize(int w, int h) { rect_ = PlotHitRect{0, 0, w, h}; }

 private:
  PlotHitRect rect_;
};

// A record ready for the check before drawing: a window, a title font and
// one curve of n points.
struct ReadyPlot {
  FakeWindow window{640, 480};
  TestColumn x;
  TestColumn y;
  std::unique_ptr<PlotRecord> plot;

  explicit ReadyPlot(int n = 10) : x(1, ML_KIND_X, TestColumn::ramp(n)), y(2, ML_KIND_Y, TestColumn::ramp(n)) {
    plot = make_plot();
    plot->window = &window;
    plot->title.font.handle = pl_font_create(&plot->title.font);
    ml_copy_text(y.col.name, L"CP", 16);
    ml_copy_text(y.col.label, L"Capacitance", 32);
    pl_curve_add(plot.get(), x.get(), y.get());
  }
  ~ReadyPlot() { release_fonts(plot.get()); }
  ReadyPlot(const ReadyPlot&) = delete;
  ReadyPlot& operator=(const ReadyPlot&) = delete;
  PlotRecord* operator->() { return plot.get(); }
  PlotRecord* get() { return plot.get(); }
};
