// Writes the stored-record seeds of the fuzz harnesses into a corpus folder:
// records as the tests build them (a new graph and its variants from the
// drawing tests, columns, statistics and fitted models of the model tests),
// each followed by the data its harness reads after the record.
//   fuzz_seed_images <fuzz/corpus>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "plotlib/plotlib.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Set once by main from its only argument before any writer runs; each harness gets its own
// subfolder under it.
std::filesystem::path out_dir;

// A file that cannot be opened, or is written short, is reported through perror with its name and
// skipped, and main still returns 0. Each call replaces a file of the same name.
void write(const std::string& harness, const std::string& name, const Bytes& b) {
  const auto dir = out_dir / harness;
  std::filesystem::create_directories(dir);
  std::FILE* f = std::fopen((dir / name).c_str(), "wb");
  if (f == nullptr || std::fwrite(b.data(), 1, b.size(), f) != b.size()) std::perror(name.c_str());
  if (f != nullptr) std::fclose(f);
}

// Appends the double's eight bytes as they lie in memory, in the host's byte order, with no
// conversion.
void put_real(Bytes& b, double v) {
  uint8_t r[8];
  std::memcpy(r, &v, 8);
  b.insert(b.end(), r, r + 8);
}

// ----- plot records ------------------------------------------------------------

Bytes plot_image(const std::function<void(PlotRecord*)>& change) {
  // Every seed starts from the new graph of pl_init, so a seed differs from it only in what
  // `change` sets before the record is encoded.
  auto p = std::make_unique<PlotRecord>();
  pl_init(p.get());
  change(p.get());
  Bytes b(PL_RECORD_IMAGE_SIZE);
  pl_record_encode(p.get(), b.data());
  // Client 800 x 640, 20 points of a spectrum: F from 100 Hz, CP and fit.
  b.push_back(100);
  // The two size bytes become the client width and height once multiplied by 8 (100 gives 800, 80
  // gives 640), and the next byte is the point count.
  b.push_back(80);
  b.push_back(20);
  // The columns follow in the harness's order F, CP, fit. Each point is a real and a status byte,
  // and the harness masks a point whose byte is 0, so point 7 of each column is masked.
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 20; ++i) {
      // The frequencies step by 10^0.3 per point: i = 0 gives 100, i = 10 gives 1e5, and i = 19
      // gives about 5e7.
      const double f = 100.0 * std::pow(10.0, i * 0.3);
      // CP falls from about 1.99e-9 at 100 Hz (1 + 1/1.01) towards 1e-9 at high F. The fit column
      // is CP times 1.01.
      put_real(b, c == 0 ? f : 1e-9 * (1.0 + 1.0 / (1.0 + f * 1e-4)) * (c == 2 ? 1.01 : 1.0));
      b.push_back(static_cast<uint8_t>(i == 7 ? 0 : 1));
    }
  }
  return b;
}

void plot_seeds() {
  write("plot_record", "new_graph", plot_image([](PlotRecord*) {}));
  // Both horizontal axes are logarithmic from 100 to 1e8, which spans every frequency of the
  // spectrum above.
  write("plot_record", "log_axes", plot_image([](PlotRecord* p) {
          for (int i : {PL_AXIS_BOTTOM, PL_AXIS_TOP}) {
            p->axis[i].log = 1;
            p->axis[i].minimum = 100;
            p->axis[i].maximum = 1e8;
          }
          ml_copy_text(p->axis[PL_AXIS_BOTTOM].title.text, L"F (Hz)", PL_TEXT_CHARS);
          ml_copy_text(p->axis[PL_AXIS_LEFT].title.text, L"CP (F)", PL_TEXT_CHARS);
          ml_copy_text(p->axis[PL_AXIS_LEFT].format, L"%.2e", PL_FORMAT_CHARS);
        }));
  write("plot_record", "items", plot_image([](PlotRecord* p) {
          p->title_shown = 1;
          ml_copy_text(p->title.text, L"Capacitance 10^-9", PL_TEXT_CHARS);
          // Each count matches the slots filled below, so every item the record lists holds set
          // text or positions.
          p->text_count = 2;
          ml_copy_text(p->text[0].text, L"x^2 + 1\nsecond line", PL_TEXT_CHARS);
          p->text[0].rect = {0.25, 0.25, 0.5, 0.5};
          p->text[1].font.orientation = 9;
          ml_copy_text(p->text[1].text, L"turned 10^3", PL_TEXT_CHARS);
          p->text[1].rect = {0.6, 0.2, 0.7, 0.6};
          p->line_count = 1;
          p->line[0].pos = {0.2, 0.2, 0.8, 0.7};
          p->line[0].width = 2;
          p->line[0].arrows = 0x31;
          p->rect_count = 1;
          p->rect[0].pos = {0.3, 0.3, 0.6, 0.5};
          p->rect[0].shape_style = 0x21;
          p->ellipse_count = 1;
          p->ellipse[0].pos = {0.4, 0.4, 0.7, 0.8};
          p->vref_count = 1;
          p->vref[0].pos = {0.5, 0.0, 0.5, 1.0};
          p->href_count = 1;
          p->href[0].pos = {0.0, 0.5, 1.0, 0.5};
        }));
  write("plot_record", "markers_and_bars", plot_image([](PlotRecord* p) {
          // Every curve slot gets these styles, not just the two that the harness adds, so styles
          // decoded into unused slots are covered too.
          for (PlotCurve& c : p->curve) {
            c.line.style = 0x23;
            c.marker.style = PL_MARKER_TRIANGLE_UP | PL_MARKER_FILLED;
            c.marker.width = 4;
            c.x_bar.style = PL_LINE_SOLID;
            c.h_drop.style = PL_LINE_DOT;
            c.v_drop.style = PL_LINE_DASH;
          }
          p->axis[PL_AXIS_LEFT].absolute = 1;
          p->axis[PL_AXIS_LEFT].tick_step = 0.1;
          p->axis[PL_AXIS_BOTTOM].minor_grid_shown = 1;
        }));
}

// ----- columns, statistics, fitted models ----------------------------------------

Bytes column_image(int n, const wchar_t* format, uint8_t heading) {
  MathContext ctx;
  ml_init(&ctx);
  DataColumn c{};
  // A column with id 3, named CP, whose xid of 1 ties it to the F column's id. Its label and
  // format are cut to 32 and 16 characters.
  ml_vector_create(&c, n, 3, L"CP", &ctx);
  ml_copy_text(c.label, L"CP (F)", 32);
  ml_copy_text(c.format, format, 16);
  c.heading = heading;
  c.xid = 1;
  Bytes b(ML_COLUMN_IMAGE_SIZE);
  ml_vector_encode(&c, b.data());
  // After the column record come n points, each a real and a status byte. Point 2 is masked and
  // point 4 is new, so the one-point seed holds only a valid point.
  for (int i = 0; i < n; ++i) {
    put_real(b, 1e-9 * (i + 1));
    b.push_back(i == 2 ? ML_POINT_MASKED : (i == 4 ? ML_POINT_NEW : ML_POINT_VALID));
  }
  ctx.status = 0;
  ml_vector_delete(&c, &ctx);
  return b;
}

void column_seeds() {
  // The three seeds cover the three heading kinds with a fixed, an exponent and a
  // width-and-precision format.
  write("column", "label_fixed", column_image(10, L"%.3f", ML_HEADING_LABEL));
  write("column", "name_exponent", column_image(6, L"%.5e", ML_HEADING_NAME));
  write("column", "both_one_point", column_image(1, L"%10.4g", ML_HEADING_BOTH));
}

void stats_seeds() {
  std::vector<double> v;
  // Twelve values of 10·sin(i), all in [-10, 10]. The record is encoded from their own statistics,
  // and the same values follow as the reals the stats harness reads.
  for (int i = 0; i < 12; ++i) v.push_back(std::sin(i) * 10.0);
  MathContext ctx;
  ml_init(&ctx);
  ColumnStatistics s{};
  ml_stats(v.data(), static_cast<int>(v.size()), &s, &ctx);
  Bytes b(ML_STATS_IMAGE_SIZE);
  ml_stats_encode(&s, b.data());
  for (double x : v) put_real(b, x);
  write("stats", "twelve_values", b);
}

Bytes model_image(const FitModel& m, int points) {
  Bytes b(ML_FIT_MODEL_IMAGE_SIZE);
  ml_fit_model_encode(&m, b.data());
  // A count byte holding the point count minus one, followed by that many reals of 0.002·sin(1.7
  // i), each with status 1.
  b.push_back(static_cast<uint8_t>(points - 1));
  for (int i = 0; i < points; ++i) {
    put_real(b, 0.002 * std::sin(1.7 * i));
    b.push_back(1);
  }
  return b;
}

void fit_model_seeds() {
  // The admittance model of the engine's tests, on CP and on G/w.
  const double truth[8] = {20, 5e-8, 2e-9, 1e-9, 3e-9, 2e-6, 1e-9, 3e-4};
  for (int code : {ML_MODEL_CP, ML_MODEL_GW}) {
    FitModel m{};
    m.code = code;
    m.count = 8;
    for (int k = 0; k < 8; ++k) {
      // Even-indexed parameters start 30% above the table and odd ones 20% below, so 20 becomes 26
      // and 5e-8 becomes 4e-8. Only the ML_PAR_L parameter is held fixed.
      m.parameters[k] = truth[k] * (k % 2 == 0 ? 1.3 : 0.8);
      m.free_flags[k] = k == ML_PAR_L ? 0 : 1;
    }
    m.iterations = 50;
    m.lambda = 0.001;
    m.points = 30;
    write("fit_model", code == ML_MODEL_CP ? "admittance_cp" : "admittance_gw", model_image(m, 30));
  }
  // The generic models as the fitting options set them up.
  int iterations = 100;
  double lambda = 0.001;
  // Called before GenericFitModels is read, so each copied model is in the state the fitting
  // options give it.
  ml_fit_init(&iterations, &lambda);
  for (int k = 0; k < ML_GENERIC_MODEL_COUNT; ++k) {
    FitModel m = GenericFitModels[k];
    // The copy's code is set to its index in the table, and it is written with 12 points.
    m.code = k;
    write("fit_model", "generic_" + std::to_string(k), model_image(m, 12));
  }
}

}  // namespace

// Exactly one argument, the corpus folder, is taken; anything else prints the usage and returns 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  out_dir = argv[1];
  plot_seeds();
  column_seeds();
  stats_seeds();
  fit_model_seeds();
  return 0;
}
