// The reader of "plotdef.par": the input laid over the image of a new graph
// (so a short input is the new graph with its first bytes changed), written
// to a scratch data folder and loaded as the default graph. An input longer
// than the record is written as it stands and must leave the defaults. The
// default graph never holds a count past its 16 slots nor a handle, and
// survives Set as default and the next start.
#include <memory>
#include <vector>

#include "settings_file_harness.h"

namespace {

using velamor::SettingsFiles;

const std::vector<uint8_t>& new_graph_image() {
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> b(PL_RECORD_IMAGE_SIZE);
    auto p = std::make_unique<PlotRecord>();
    pl_init(p.get());
    pl_record_encode(p.get(), b.data());
    return b;
  }();
  return image;
}

bool in_slots(int32_t n, int32_t slots) { return n >= 0 && n <= slots; }

void check_usable(const PlotRecord* p) {
  if (p->busy != 0 || p->window != nullptr || p->dc != nullptr) __builtin_trap();
  if (!in_slots(p->curve_count, PL_MAX_CURVES) || !in_slots(p->text_count, PL_MAX_ITEMS) ||
      !in_slots(p->line_count, PL_MAX_ITEMS) || !in_slots(p->rect_count, PL_MAX_ITEMS) ||
      !in_slots(p->ellipse_count, PL_MAX_ITEMS) || !in_slots(p->vref_count, PL_MAX_ITEMS) ||
      !in_slots(p->href_count, PL_MAX_ITEMS))
    __builtin_trap();
  if (p->title.font.handle != nullptr) __builtin_trap();
  for (int i = 0; i < PL_MAX_CURVES; ++i)
    if (p->curve[i].x != nullptr || p->curve[i].y != nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const SettingsFileHarness harness("plotdef", velamor::kPlotDefaultsFileName);
  SettingsFiles files = harness.Files();
  const bool too_long = harness.WriteInput(new_graph_image(), data, size);
  PlotRecord* plot = velamor::LoadPlotDefaults(&files);
  if (plot == nullptr) __builtin_trap();
  check_usable(plot);
  if (too_long) {
    std::vector<uint8_t> image(PL_RECORD_IMAGE_SIZE);
    pl_record_encode(plot, image.data());
    if (image != new_graph_image()) __builtin_trap();
  }

  // Set as default, then the next start.
  if (!velamor::SavePlotDefaults(&files, plot)) __builtin_trap();
  velamor::DeletePlotRecord(plot);
  SettingsFiles next = harness.Files();
  PlotRecord* again = velamor::LoadPlotDefaults(&next);
  if (again == nullptr) __builtin_trap();
  check_usable(again);
  if (again->text_count != 0 || again->curve_count != 0 || again->vref_count != 0 || again->href_count != 0)
    __builtin_trap();
  velamor::DeletePlotRecord(again);
  return 0;
}
