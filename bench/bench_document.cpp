// The document file of the largest document (6 columns of 8192 points):
// encoding and decoding in memory, and saving and opening through the file
// system, each also by turns with its plain floor (read() of the same file;
// write() of the same bytes and fsync()); the resident memory an open
// document costs against its data; and the admittance import of an
// 8192-row file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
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

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The floor of opening: the whole file read with read() into a buffer.
bool plain_read(const std::string& path, std::vector<uint8_t>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got == buffer.size();
}

// The floor of saving: the same bytes written with write() and synced.
bool plain_write(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n <= 0) break;
    put += static_cast<size_t>(n);
  }
  const bool ok = put == bytes.size() && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// Open (File > Open's reader, size check included) and the plain read()
// of the same file by turns, each round timed in the thread's CPU time so
// that both see the same load; ratio is open's time over the read's.
void BM_DocumentOpenOverRead(benchmark::State& state) {
  BigDocument doc;
  const std::string path = temp_name("open-read");
  const std::wstring wpath = widen(path);
  SaveDocumentFile(wpath.c_str(), doc.model->Data(), doc.model->CapacitancePlot(), doc.model->ConductancePlot(),
                   &doc.ctx, nullptr);
  BigDocument target;
  std::vector<uint8_t> buffer(DOC_FILE_MAX_SIZE);
  double open_s = 0, read_s = 0;
  bool ok = true;
  for (auto _ : state) {
    const double t0 = thread_seconds();
    ok = ok && LoadDocumentFile(wpath.c_str(), target.model->Data(), target.model->CapacitancePlot(),
                                target.model->ConductancePlot(), &target.ctx, nullptr) == 1;
    const double t1 = thread_seconds();
    ok = ok && plain_read(path, buffer);
    const double t2 = thread_seconds();
    open_s += t1 - t0;
    read_s += t2 - t1;
  }
  if (!ok) state.SkipWithError("not opened or not read");
  state.counters["open_ms"] = 1e3 * open_s / static_cast<double>(state.iterations());
  state.counters["read_ms"] = 1e3 * read_s / static_cast<double>(state.iterations());
  state.counters["ratio"] = open_s / read_s;
  std::remove(path.c_str());
}
BENCHMARK(BM_DocumentOpenOverRead)->Unit(benchmark::kMillisecond);

// Save and the plain write() + fsync() of the same bytes by turns, each
// round timed on the wall clock (the sync waits for the disk); ratio is
// save's time over the plain write's.
void BM_DocumentSaveOverWrite(benchmark::State& state) {
  BigDocument doc;
  const std::string path = temp_name("save-doc");
  const std::string plain = temp_name("save-plain");
  const std::wstring wpath = widen(path);
  std::vector<uint8_t> bytes;
  EncodeDocumentFile(doc.model->Data(), doc.model->CapacitancePlot(), doc.model->ConductancePlot(), &bytes, &doc.ctx);
  double save_s = 0, write_s = 0;
  bool ok = true;
  for (auto _ : state) {
    const double t0 = wall_seconds();
    ok = ok && SaveDocumentFile(wpath.c_str(), doc.model->Data(), doc.model->CapacitancePlot(),
                                doc.model->ConductancePlot(), &doc.ctx, nullptr) == 1;
    const double t1 = wall_seconds();
    ok = ok && plain_write(plain, bytes);
    const double t2 = wall_seconds();
    save_s += t1 - t0;
    write_s += t2 - t1;
  }
  if (!ok) state.SkipWithError("not saved or not written");
  state.counters["save_ms"] = 1e3 * save_s / static_cast<double>(state.iterations());
  state.counters["write_ms"] = 1e3 * write_s / static_cast<double>(state.iterations());
  state.counters["ratio"] = save_s / write_s;
  std::remove(path.c_str());
  std::remove(plain.c_str());
}
BENCHMARK(BM_DocumentSaveOverWrite)->Unit(benchmark::kMillisecond);

// The resident size of the process, in bytes.
double resident_bytes() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) : 0;
}

// 16 documents opened from one file of 6 x 8192 points as File > Open
// opens them (records, undo and redo records, graphs, columns): the rise of
// the resident size per document (per_doc_kb) and over the points' data,
// 9 bytes a point (ratio).
void BM_DocumentResidentMemory(benchmark::State& state) {
  constexpr int kDocuments = 16;
  const std::string path = temp_name("memory");
  const std::wstring wpath = widen(path);
  {
    BigDocument doc;
    SaveDocumentFile(wpath.c_str(), doc.model->Data(), doc.model->CapacitancePlot(), doc.model->ConductancePlot(),
                     &doc.ctx, nullptr);
  }
  MathContext ctx{};
  ml_init(&ctx);
  auto default_graph = std::make_unique<PlotRecord>();
  std::memset(static_cast<void*>(default_graph.get()), 0, sizeof(PlotRecord));
  pl_init(default_graph.get());
  const double data_bytes = 9.0 * (DOC_DATA_COLUMNS + DOC_FIT_COLUMNS) * ML_MAX_POINTS;
  double per_document = 0;
  bool ok = true;
  for (auto _ : state) {
    ::malloc_trim(0);
    const double before = resident_bytes();
    std::vector<std::unique_ptr<DocumentModel>> open;
    for (int i = 0; i < kDocuments; ++i) {
      auto model = std::make_unique<DocumentModel>(&ctx, nullptr);
      ok = ok && model->InitDocumentData() && model->CreatePlots(default_graph.get()) &&
           LoadDocumentFile(wpath.c_str(), model->Data(), model->CapacitancePlot(), model->ConductancePlot(), &ctx,
                            nullptr) == 1;
      open.push_back(std::move(model));
    }
    per_document = (resident_bytes() - before) / kDocuments;
  }
  if (!ok) state.SkipWithError("not opened");
  state.counters["per_doc_kb"] = per_document / 1024.0;
  state.counters["data_kb"] = data_bytes / 1024.0;
  state.counters["ratio"] = per_document / data_bytes;
  std::remove(path.c_str());
}
BENCHMARK(BM_DocumentResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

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
