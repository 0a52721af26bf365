// The document file of the largest document (6 columns of 8192 points):
// encoding and decoding in memory, and saving and opening through the file
// system; and the admittance import of an 8192-row file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/admittance_io.h"
#include "shell/doc_grow.h"
#include "shell/document_file.h"
#include "shell/document_model.h"

namespace {

std::string temp_name(const char* stem) {
  char pattern[64];
  std::snprintf(pattern, sizeof pattern, "/tmp/velamor-bench-%s-XXXXXX", stem);
  const int fd = ::mkstemp(pattern);
  if (fd >= 0) ::close(fd);
  return pattern;
}

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A document of the largest size with the graphs of a new document.
struct BigDocument {
  MathContext ctx{};
  std::unique_ptr<PlotRecord> default_graph = std::make_unique<PlotRecord>();
  std::unique_ptr<DocumentModel> model;

  BigDocument() {
    ml_init(&ctx);
    std::memset(static_cast<void*>(default_graph.get()), 0, sizeof(PlotRecord));
    pl_init(default_graph.get());
    model = std::make_unique<DocumentModel>(&ctx, nullptr);
    model->InitDocumentData();
    model->CreatePlots(default_graph.get());
    model->MakeNewDocument(1, FitDefaults{});
    doc_test::grow_document(model->Data(), ML_MAX_POINTS, &ctx);
    model->AddMeasuredCurves();
  }
};

void BM_DocumentEncode(benchmark::State& state) {
  BigDocument doc;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    EncodeDocumentFile(doc.model->Data(), doc.model->CapacitancePlot(), doc.model->ConductancePlot(), &bytes,
                       &doc.ctx);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DocumentEncode)->Unit(benchmark::kMillisecond);

void BM_DocumentDecode(benchmark::State& state) {
  BigDocument doc;
  std::vector<uint8_t> bytes;
  EncodeDocumentFile(doc.model->Data(), doc.model->CapacitancePlot(), doc.model->ConductancePlot(), &bytes, &doc.ctx);
  BigDocument target;
  for (auto _ : state) {
    const DocumentReadError e = DecodeDocumentFile(bytes.data(), bytes.size(), target.model->Data(),
                                                   target.model->CapacitancePlot(), target.model->ConductancePlot(),
                                                   &target.ctx);
    if (e != DocumentReadError::None) state.SkipWithError("refused");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DocumentDecode)->Unit(benchmark::kMillisecond);

void BM_DocumentSave(benchmark::State& state) {
  BigDocument doc;
  const std::string path = temp_name("save");
  const std::wstring wpath = widen(path);
  for (auto _ : state) {
    if (SaveDocumentFile(wpath.c_str(), doc.model->Data(), doc.model->CapacitancePlot(),
                         doc.model->ConductancePlot(), &doc.ctx, nullptr) != 1)
      state.SkipWithError("not saved");
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond);

void BM_DocumentOpen(benchmark::State& state) {
  BigDocument doc;
  const std::string path = temp_name("open");
  const std::wstring wpath = widen(path);
  SaveDocumentFile(wpath.c_str(), doc.model->Data(), doc.model->CapacitancePlot(), doc.model->ConductancePlot(),
                   &doc.ctx, nullptr);
  BigDocument target;
  for (auto _ : state) {
    if (LoadDocumentFile(wpath.c_str(), target.model->Data(), target.model->CapacitancePlot(),
                         target.model->ConductancePlot(), &target.ctx, nullptr) != 1)
      state.SkipWithError("not opened");
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_DocumentOpen)->Unit(benchmark::kMillisecond);

void BM_AdmittanceImport(benchmark::State& state) {
  const std::string path = temp_name("import");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fprintf(f, "F\tCP\tG\n");
  for (int i = 0; i < ML_MAX_POINTS; ++i) {
    const double freq = std::pow(10.0, 1.0 + 7.0 * i / ML_MAX_POINTS);
    std::fprintf(f, "%.9e\t%.9e\t%.9e\n", freq, 1.2e-9 + 3e-10 / (1.0 + freq * 1e-4), 1e-7 * freq / (1.0 + freq * 1e-5));
  }
  std::fclose(f);
  const std::wstring wpath = widen(path);
  BigDocument doc;
  for (auto _ : state) {
    int count = 3;
    int rows = 0;
    if (ImportAdmittanceData(wpath.c_str(), doc.model->Data()->data, &count, &rows, nullptr, nullptr,
                             AsciiImportSettings{}, &doc.ctx, nullptr) != 1)
      state.SkipWithError("refused");
  }
  state.SetItemsProcessed(state.iterations() * ML_MAX_POINTS);
  std::remove(path.c_str());
}
BENCHMARK(BM_AdmittanceImport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
