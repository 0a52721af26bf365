// Writes the damaged documents of the document reader's tests into a
// folder, one file each, as inputs for the document harness to start from:
//   fuzz_damaged_documents <folder>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"
#include "shell/document_file.h"
#include "shell/document_model.h"
#include "tests/shell/document_damages.h"

namespace {

class SilentLog : public velamor::OutputLog {
 public:
  // Every message is dropped, and the log never reports itself busy.
  void OutputMessage(const wchar_t*, int, int, int, int) override {}
  void SetStatusText(const wchar_t*, int) override {}
  void FitStatusPaneToText(int, const wchar_t*) override {}
  void BeginOperation(const wchar_t*) override {}
  void EndOperation(const wchar_t*) override {}
  bool IsBusy() const override { return false; }
};

// The file of a document as New makes it, as the tests save it.
bool new_document_file(std::vector<uint8_t>* bytes) {
  MathContext ctx{};
  ml_init(&ctx);
  auto default_graph = std::make_unique<PlotRecord>();
  // The record is zeroed before pl_init so that no field starts undefined.
  std::memset(static_cast<void*>(default_graph.get()), 0, sizeof(PlotRecord));
  pl_init(default_graph.get());
  SilentLog log;
  DocumentModel model(&ctx, &log);
  // The steps must all succeed in this order; any failure makes main exit with status 1.
  if (!model.InitDocumentData() || !model.CreatePlots(default_graph.get()) ||
      !model.MakeNewDocument(1, FitDefaults{}))
    return false;
  model.AddMeasuredCurves();
  // Success is an empty returned text.
  return EncodeDocumentFile(model.Data(), model.CapacitancePlot(), model.ConductancePlot(), bytes, &ctx).empty();
}

// "tag VLM without terminator" -> "tag_vlm_without_terminator".
std::string file_name(int index, const char* what) {
  char number[8];
  // Index 5 with "tag VLM" gives "05_tag_vlm.vlm". An index above 99 gets three digits.
  std::snprintf(number, sizeof number, "%02d_", index);
  std::string name = number;
  for (const char* p = what; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    name += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '_';
  }
  return name + ".vlm";
}

}  // namespace

int main(int argc, char** argv) {
  // Status 2 is for wrong usage, 1 for failed work.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> base;
  if (!new_document_file(&base)) {
    std::fprintf(stderr, "%s: no new document\n", argv[0]);
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  // Missing parent folders are created too; an existing folder is fine.
  std::filesystem::create_directories(folder);
  int index = 0;
  for (const doc_damage::Damage& damage : doc_damage::damages()) {
    // Each damage starts from a fresh copy of the base, so damages never pile up.
    std::vector<uint8_t> b = base;
    damage.apply(b);
    // The running index keeps names distinct even when two descriptions reduce to the same text.
    const std::string path = (folder / file_name(index++, damage.what)).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failed open or short write is reported and stops the run; files already written stay.
    if (f == nullptr || std::fwrite(b.data(), 1, b.size(), f) != b.size()) {
      std::perror(path.c_str());
      if (f != nullptr) std::fclose(f);
      return 1;
    }
    std::fclose(f);
  }
  return 0;
}
