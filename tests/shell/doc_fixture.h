#pragma once
// Fixtures of the document tests: a context, a recording log, a default
// graph, a new document made the way the document class makes one, and a
// scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_services.h"
#include "support/scratch_dir.h"
#include "mathlib/mathlib.h"
#include "plotlib/plotlib.h"
#include "shell/document_model.h"

namespace doc_test {

using velamor::testing::widen;
// A scratch folder of the test, /tmp/velamor-doc-XXXXXX.
class Scratch : public velamor::testing::ScratchDir {
 public:
  Scratch() : velamor::testing::ScratchDir("velamor-doc") {}
};

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shared context and the default graph of the application.
struct AppState {
  AppState() {
    ml_init(&ctx);
    std::memset(static_cast<void*>(default_graph.get()), 0, sizeof(PlotRecord));
    pl_init(default_graph.get());
  }
  MathContext ctx{};
  velamor::testing::RecordingLog log;
  std::unique_ptr<PlotRecord> default_graph = std::make_unique<PlotRecord>();
};

// A document as New makes it: records, graphs, contents, measured curves.
struct NewDocument {
  explicit NewDocument(AppState& app, int number = 1) : model(&app.ctx, &app.log) {
    EXPECT_TRUE(model.InitDocumentData());
    EXPECT_TRUE(model.CreatePlots(app.default_graph.get()));
    EXPECT_TRUE(model.MakeNewDocument(number, FitDefaults{}));
    model.AddMeasuredCurves();
  }
  DocumentData* data() { return model.Data(); }
  DocumentModel model;
};

inline std::wstring text_at(const std::vector<uint8_t>& b, size_t offset, int units) {
  std::wstring s;
  for (int i = 0; i < units; ++i) {
    const wchar_t c = static_cast<wchar_t>(b[offset + 2 * i] | (b[offset + 2 * i + 1] << 8));
    if (c == 0) break;
    s += c;
  }
  return s;
}

inline int32_t i32_at(const std::vector<uint8_t>& b, size_t offset) { return ml_get_i32(b.data() + offset); }

}  // namespace doc_test
