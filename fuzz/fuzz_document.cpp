// The document file over any bytes, as File > Open and File > Save handle
// it: the bytes become a file, which opens through the reader the program
// uses (its size check included) into a new document. A refused file gives
// one message and leaves the document as it was. An accepted one, with
// both graphs auto-scaled, is saved, and is stable from its first save:
// saved, reopened and saved again, the two files are the same bytes. The
// accessors and undo must work on what was read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"
#include "shell/document_file.h"
#include "shell/document_model.h"

namespace {

// Counts the messages of the reader and the writer.
class CountingLog : public velamor::OutputLog {
 public:
  void OutputMessage(const wchar_t*, int, int, int, int) override { ++messages; }
  void SetStatusText(const wchar_t*, int) override {}
  void FitStatusPaneToText(int, const wchar_t*) override {}
  void BeginOperation(const wchar_t*) override {}
  void EndOperation(const wchar_t*) override {}
  bool IsBusy() const override { return false; }
  int messages = 0;
};

struct App {
  App() {
    ml_init(&ctx);
    std::memset(static_cast<void*>(default_graph.get()), 0, sizeof(PlotRecord));
    pl_init(default_graph.get());
    // The folder $TMPDIR/velamor-fuzz-document-<pid>/ holds the files of a run.
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/velamor-fuzz-document-" +
             std::to_string(::getpid());
    std::filesystem::create_directories(folder);
  }
  ~App() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string path(const char* name) const { return folder + "/" + name; }

  MathContext ctx{};
  std::unique_ptr<PlotRecord> default_graph = std::make_unique<PlotRecord>();
  std::string folder;
};

App& app() {
  static App a;
  return a;
}

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// A document as New makes it, with its log.
struct Doc {
  explicit Doc(App& a) : model(&a.ctx, &log) {
    if (!model.InitDocumentData() || !model.CreatePlots(a.default_graph.get()) ||
        !model.MakeNewDocument(1, FitDefaults{}))
      std::abort();
    model.AddMeasuredCurves();
  }
  int open(App& a, const std::string& path) {
    return LoadDocumentFile(wide(path).c_str(), model.Data(), model.CapacitancePlot(), model.ConductancePlot(),
                            &a.ctx, &log);
  }
  int save(App& a, const std::string& path) {
    return SaveDocumentFile(wide(path).c_str(), model.Data(), model.CapacitancePlot(), model.ConductancePlot(),
                            &a.ctx, &log);
  }
  // The document's whole file image, from memory.
  std::vector<uint8_t> image(App& a) {
    std::vector<uint8_t> out;
    if (!EncodeDocumentFile(model.Data(), model.CapacitancePlot(), model.ConductancePlot(), &out, &a.ctx).empty())
      __builtin_trap();
    return out;
  }
  CountingLog log;
  DocumentModel model;
};

// What was read is a document the program can work on.
void work_on(DocumentModel& doc) {
  for (int set = 0; set < 2; ++set) {
    for (int c = 0; c < 3; ++c) {
      const int n = doc.GetRowCount(set, c);
      if (n < 1 || n > ML_MAX_POINTS) __builtin_trap();
      doc.GetValue(set, c, n - 1);
      wchar_t heading[DOC_HEADING_CHARS];
      doc.GetColumnHeading(set, c, heading);
    }
  }
  if (doc.SaveUndoState() != 1) __builtin_trap();
  doc.InsertRow(DOC_SET_DATA, 0);
  doc.Undo();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App& a = app();
  const std::string input = a.path("input.vlm");
  write_file(input, data, size);

  Doc doc(a);
  const std::vector<uint8_t> before = doc.image(a);
  if (doc.open(a, input) != 1) {
    // Refused: one message, and the document is the new one it was.
    if (doc.log.messages != 1 || doc.image(a) != before) __builtin_trap();
    return 0;
  }
  if (doc.log.messages != 0) __builtin_trap();

  // Auto-scaled as the graph views do: every axis keeps a range the check
  // accepts, so the document can still be saved.
  for (PlotRecord* p : {doc.model.CapacitancePlot(), doc.model.ConductancePlot()}) {
    p->busy = 0;
    pl_autoscale(p);
  }

  // Saved, reopened and saved again: the same bytes.
  const std::string first = a.path("first.vlm");
  const std::string second = a.path("second.vlm");
  if (doc.save(a, first) != 1) __builtin_trap();
  Doc again(a);
  if (again.open(a, first) != 1 || again.save(a, second) != 1) __builtin_trap();
  if (again.log.messages != 0 || doc.log.messages != 0) __builtin_trap();
  if (read_file(first) != read_file(second)) __builtin_trap();

  work_on(doc.model);
  return 0;
}
