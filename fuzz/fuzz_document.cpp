// The document reader over any bytes: the whole file image is read into a
// document's records as opening a ".vlm" file does. A file that is taken
// must write back out and read again the same way, and the accessors and
// undo must work on what was read.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "mathlib/mathlib.h"
#include "plotlib/plotlib.h"
#include "shell/document_file.h"
#include "shell/document_model.h"

namespace {

struct App {
  App() {
    ml_init(&ctx);
    std::memset(static_cast<void*>(default_graph.get()), 0, sizeof(PlotRecord));
    pl_init(default_graph.get());
  }
  MathContext ctx{};
  std::unique_ptr<PlotRecord> default_graph = std::make_unique<PlotRecord>();
};

App& app() {
  static App a;
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App& a = app();
  DocumentModel doc(&a.ctx, nullptr);
  if (!doc.InitDocumentData() || !doc.CreatePlots(a.default_graph.get())) return 0;
  if (DecodeDocumentFile(data, size, doc.Data(), doc.CapacitancePlot(), doc.ConductancePlot(), &a.ctx) !=
      DocumentReadError::None)
    return 0;

  // What was read is a document the program can work on.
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

  std::vector<uint8_t> out;
  if (!EncodeDocumentFile(doc.Data(), doc.CapacitancePlot(), doc.ConductancePlot(), &out, &a.ctx).empty())
    __builtin_trap();
  DocumentModel again(&a.ctx, nullptr);
  if (!again.InitDocumentData() || !again.CreatePlots(a.default_graph.get())) return 0;
  if (DecodeDocumentFile(out.data(), out.size(), again.Data(), again.CapacitancePlot(), again.ConductancePlot(),
                         &a.ctx) != DocumentReadError::None)
    __builtin_trap();
  return 0;
}
