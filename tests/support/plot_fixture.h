// A plot record on the heap with its defaults (pl_init) and every font it
// describes made (pl_fonts_create); the fonts go with the fixture. Fonts are
// made by the device context's font factory, the recording one unless a
// test installs another. Qt-free.
#pragma once

#include <memory>

#include "plotlib/plotlib.h"

namespace velamor::testing {

class PlotWithFonts {
 public:
  PlotWithFonts() : plot_(new PlotRecord{}) {
    pl_init(plot_.get());
    failed_fonts_ = pl_fonts_create(plot_.get());
  }
  ~PlotWithFonts() { pl_fonts_release(plot_.get()); }
  PlotWithFonts(const PlotWithFonts&) = delete;
  PlotWithFonts& operator=(const PlotWithFonts&) = delete;

  PlotRecord* get() { return plot_.get(); }
  PlotRecord* operator->() { return plot_.get(); }
  PlotRecord& operator*() { return *plot_; }
  // Makes the fonts again, after a test described more curves or texts.
  int renew_fonts() { return failed_fonts_ = pl_fonts_create(plot_.get()); }
  int failed_fonts() const { return failed_fonts_; }

 private:
  std::unique_ptr<PlotRecord> plot_;
  int failed_fonts_ = 0;
};

}  // namespace velamor::testing
