// The ASCII import and export of an 8192-row file of three columns, next to
// plain loops that only read the same bytes and convert every field, with
// std::from_chars (the floor that the import is measured against: it should
// stay within 2x of it) and with strtod.
//
// BM_ImportOverFloor times the floor and both imports by turns in the
// thread's CPU time and reports the imports' ratios to the floor (new_doc,
// full); the separate benchmarks run one after another and their ratio
// moves with the load of the shared machine (single runs reached 2.5x).
//
// Measured on the development machine (8 shared cores under load):
// BM_ImportOverFloor new_doc 1.5x to 1.65x, full 1.3x to 1.6x; before the
// file was read in chunks of 64 KiB and the rows went straight into the
// columns, the same imports took about 2.2x and 1.6x (best times of a
// plain loop over the two), and 9.3x and 8.9x before the fields were read
// with from_chars. Most of what is left beyond the floor is the work of the
// rows themselves (splitting at the separator, the checks of the number
// syntax, storing the points) and the page faults of the columns that grow
// to 8192 points; the floor reads into a buffer that stays mapped and
// stores nothing.
//
// numpy.loadtxt (numpy 1.24, delimiter "\t") on the same file, measured once
// beside this import on the same machine: about 1.6 ms (best of 30), where
// the import into a new document took about 0.57 ms: 0.35x of numpy's time.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "filelib/filelib.h"

namespace {

constexpr int kRows = 8192;

// A measured spectrum as an instrument writes it: F, CP, G.
struct SampleFile {
  std::string path;
  std::wstring wpath;
  size_t bytes = 0;

  SampleFile() {
    char pattern[] = "/tmp/velamor-bench-ascii-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0) ::close(fd);
    path = pattern;
    wpath.assign(path.begin(), path.end());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < kRows; ++i) {
      const double freq = std::pow(10.0, 1.0 + 7.0 * i / kRows);
      const double cp = 1.2e-9 + 3e-10 / (1.0 + freq * 1e-4);
      const double g = 1e-7 * freq / (1.0 + freq * 1e-5);
      bytes += static_cast<size_t>(std::fprintf(f, "%.9e\t%.9e\t%.9e\n", freq, cp, g));
    }
    std::fclose(f);
  }
  ~SampleFile() { std::remove(path.c_str()); }
};

const SampleFile& sample() {
  static SampleFile file;
  return file;
}

struct ColumnSet {
  DataColumn cols[3] = {};
  MathContext ctx{};
  explicit ColumnSet(int length) {
    ml_init(&ctx);
    for (int c = 0; c < 3; ++c) {
      ctx.status = 0;
      ml_vector_create(&cols[c], length, c + 1, nullptr, &ctx);
    }
  }
  ~ColumnSet() {
    for (auto& c : cols) {
      ctx.status = 0;
      ml_vector_delete(&c, &ctx);
    }
  }
};

void import_into(benchmark::State& state, int length) {
  const SampleFile& file = sample();
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<ColumnSet>(length);
    state.ResumeTiming();
    int count = 3, rows = 0;
    set->ctx.status = 0;
    const int n = fl_import_asciiv(file.wpath.c_str(), set->cols, &count, &rows, nullptr, L'\t', 0, 0, &set->ctx);
    if (n != kRows) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(set->cols[2].values);
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}

}  // namespace

// The plain floor: read the whole file and convert every field.
static void BM_PlainReadStrtod(benchmark::State& state) {
  const SampleFile& file = sample();
  std::vector<char> buf(file.bytes + 1);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    const size_t got = std::fread(buf.data(), 1, file.bytes, f);
    std::fclose(f);
    buf[got] = '\0';
    double sum = 0;
    int fields = 0;
    const char* p = buf.data();
    for (;;) {
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) break;
      sum += v;
      ++fields;
      p = end;
    }
    if (fields != 3 * kRows) state.SkipWithError("wrong field count");
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_PlainReadStrtod)->Unit(benchmark::kMicrosecond);

// The floor: read the whole file and convert every field with from_chars,
// stepping over the tabs and line ends between them. Returns the number of
// fields read.
int floor_read(const SampleFile& file, std::vector<char>& buf, double* sum) {
  std::FILE* f = std::fopen(file.path.c_str(), "rb");
  const size_t got = std::fread(buf.data(), 1, file.bytes, f);
  std::fclose(f);
  int fields = 0;
  const char* p = buf.data();
  const char* end = p + got;
  while (p < end) {
    while (p < end && (*p == '\t' || *p == '\n' || *p == '\r' || *p == ' ')) ++p;
    if (p == end) break;
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) break;
    *sum += v;
    ++fields;
    p = r.ptr;
  }
  return fields;
}

static void BM_PlainReadFromChars(benchmark::State& state) {
  const SampleFile& file = sample();
  std::vector<char> buf(file.bytes + 1);
  for (auto _ : state) {
    double sum = 0;
    if (floor_read(file, buf, &sum) != 3 * kRows) state.SkipWithError("wrong field count");
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_PlainReadFromChars)->Unit(benchmark::kMicrosecond);

// Into the columns of a new document (100 points each): the columns grow.
static void BM_ImportIntoNewDocument(benchmark::State& state) { import_into(state, 100); }
BENCHMARK(BM_ImportIntoNewDocument)->Unit(benchmark::kMicrosecond);

// Into columns that already hold 8192 points.
static void BM_ImportIntoFullColumns(benchmark::State& state) { import_into(state, kRows); }
BENCHMARK(BM_ImportIntoFullColumns)->Unit(benchmark::kMicrosecond);

namespace {

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The CPU time of one import into columns of `length` points.
double timed_import(const SampleFile& file, int length, bool* ok) {
  ColumnSet set(length);
  int count = 3, rows = 0;
  set.ctx.status = 0;
  const double t0 = thread_seconds();
  const int n = fl_import_asciiv(file.wpath.c_str(), set.cols, &count, &rows, nullptr, L'\t', 0, 0, &set.ctx);
  const double t1 = thread_seconds();
  *ok = *ok && n == kRows;
  return t1 - t0;
}

}  // namespace

// The floor and the two imports by turns, each round timed in the thread's
// CPU time (page faults included), so that all three see the same load on
// the machine: new_doc and full are the imports' times over the floor's.
static void BM_ImportOverFloor(benchmark::State& state) {
  const SampleFile& file = sample();
  std::vector<char> buf(file.bytes + 1);
  double floor_s = 0, new_s = 0, full_s = 0, sum = 0;
  bool ok = true;
  for (auto _ : state) {
    const double t0 = thread_seconds();
    ok = ok && floor_read(file, buf, &sum) == 3 * kRows;
    floor_s += thread_seconds() - t0;
    new_s += timed_import(file, 100, &ok);
    full_s += timed_import(file, kRows, &ok);
  }
  benchmark::DoNotOptimize(sum);
  if (!ok) state.SkipWithError("import failed");
  state.counters["new_doc"] = new_s / floor_s;
  state.counters["full"] = full_s / floor_s;
}
BENCHMARK(BM_ImportOverFloor)->Unit(benchmark::kMicrosecond);

static void BM_Export(benchmark::State& state) {
  const SampleFile& file = sample();
  ColumnSet set(100);
  int count = 3, rows = 0;
  fl_import_asciiv(file.wpath.c_str(), set.cols, &count, &rows, nullptr, L'\t', 0, 0, &set.ctx);
  const std::string out = file.path + ".out";
  const std::wstring wout(out.begin(), out.end());
  size_t bytes = 0;
  for (auto _ : state) {
    set.ctx.status = 0;
    if (fl_export_asciiv(wout.c_str(), set.cols, 3, L'\t', &set.ctx) != kRows) state.SkipWithError("export failed");
  }
  if (std::FILE* f = std::fopen(out.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes = static_cast<size_t>(std::ftell(f));
    std::fclose(f);
  }
  std::remove(out.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
