// A stored plot record as the document reader and the graph view take it:
// decoded, detached by the mode-1 check, given its fonts and the curves of
// a document, auto-scaled, checked in mode 0 and drawn on the recording
// device context.
//
// Input: bytes laid over the image of a new graph (so a short input is the
// new graph with its first bytes changed), then after the 35616 bytes of
// the image: the client size (two bytes), the point count (one byte) and
// the reals of the curves' F, CP and fit values.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "platform/dc_record.h"
#include "plotlib/plotlib.h"

namespace {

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

void make_fonts(PlotRecord* p) {
  pl_font_renew(&p->title.font);
  for (PlotAxis& a : p->axis) {
    pl_font_renew(&a.title.font);
    pl_font_renew(&a.label_font);
  }
  for (PlotText& t : p->text) pl_font_renew(&t.font);
}

void release_fonts(PlotRecord* p) {
  for (int i = 0; i < PL_MAX_CURVES; ++i) pl_curve_reset(p, i, 0);
  pl_font_release(&p->title.font);
  for (PlotAxis& a : p->axis) {
    pl_font_release(&a.title.font);
    pl_font_release(&a.label_font);
  }
  for (PlotText& t : p->text) pl_font_release(&t.font);
}

// A column of n points with the given kind, values from the input (a ramp
// once the input is used up).
struct Column {
  DataColumn c{};
  Column(int id, uint8_t kind, int n, FuzzInput& in) {
    MathContext ctx;
    ml_init(&ctx);
    if (ml_vector_create(&c, n, id, L"F", &ctx) != 0) __builtin_trap();
    c.kind = kind;
    for (int i = 0; i < n; ++i) {
      c.values[i] = in.left() >= 8 ? in.real() : 1.0 + i;
      c.status[i] = in.left() > 0 && in.byte() == 0 ? ML_POINT_MASKED : ML_POINT_VALID;
    }
  }
  ~Column() {
    MathContext ctx;
    ml_init(&ctx);
    ml_vector_delete(&c, &ctx);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image = new_graph_image();
  FuzzInput in(data, size);
  in.take(image.data(), image.size());

  auto plot = std::make_unique<PlotRecord>();
  PlotRecord* p = plot.get();
  pl_record_decode(p, image.data());
  pl_check(p, 1);
  if (p->busy != 0) return 0;

  const int width = in.small(0, 255) * 8;
  const int height = in.small(0, 255) * 8;
  const int n = in.small(1, 255);
  Column f(1, ML_KIND_X, n, in), cp(2, ML_KIND_Y, n, in), fit(3, ML_KIND_Y, n, in);
  make_fonts(p);
  pl_curve_add(p, &f.c, &cp.c);
  p->busy = 0;
  pl_curve_add(p, &f.c, &fit.c);
  p->busy = 0;

  RecordingDc dc(width, height);
  p->dc = &dc;
  p->client_width = width;
  p->client_height = height;
  pl_autoscale(p);
  p->busy = 0;
  pl_check(p, 0);
  if (p->busy == 0) pl_draw(p);
  p->busy = 0;
  release_fonts(p);
  p->dc = nullptr;
  return 0;
}
