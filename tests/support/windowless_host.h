// A document host without windows, for tests and benchmarks that run the
// fitting session over one document: a math context at the given fitting
// tolerance, fitting options with the given pass limit and lambda, a
// default graph record, and a log that keeps what it is told.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "shell/zelta_doc.h"

namespace windowless {

// The host's log: the texts of the messages, in order.
class Log : public velamor::OutputLog {
 public:
  void OutputMessage(const wchar_t* text, int, int, int, int) override {
    texts.push_back(text != nullptr ? text : L"");
  }
  void SetStatusText(const wchar_t*, int) override {}
  void FitStatusPaneToText(int, const wchar_t*) override {}
  void BeginOperation(const wchar_t*) override {}
  void EndOperation(const wchar_t*) override {}
  bool IsBusy() const override { return false; }
  std::vector<std::wstring> texts;
};

class Host : public velamor::DocumentHost {
 public:
  Host(int iterations, double lambda, double tolerance) {
    ml_init(&ctx);
    ctx.tol = tolerance;
    std::memset(static_cast<void*>(&options), 0, sizeof options);
    options.fit.iterations = iterations;
    options.fit.lambda = lambda;
    std::memset(static_cast<void*>(default_graph.get()), 0, sizeof(PlotRecord));
    pl_init(default_graph.get());
    services.log = &log;
  }
  MathContext* Context() override { return &ctx; }
  const velamor::AppServices& Services() override { return services; }
  velamor::AppOptions& Options() override { return options; }
  PlotRecord* DefaultGraph() override { return default_graph.get(); }
  int32_t& OpenDocuments() override { return open; }
  int32_t& NextDocumentNumber() override { return next; }
  bool MainWindowExists() const override { return false; }
  bool MainWindowVisible() const override { return false; }
  void BringMainWindowToFront() override {}
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  velamor::ViewFrame* ActiveChildFrame() override { return nullptr; }
  int ShowDocumentView(velamor::Document*, int, bool) override { return 0; }
  void RetitleMainWindow() override {}
  bool NoteWindowExists(velamor::CZeltaDoc*) override { return false; }
  void TakeNoteText(velamor::CZeltaDoc*) override {}
  void ShowNoteText(velamor::CZeltaDoc*) override {}
  void CloseNoteWindow(velamor::CZeltaDoc*) override {}
  void ShowNoteWindow(velamor::CZeltaDoc*) override {}
  velamor::ImportDialogOutcome RunImportDialog(velamor::CZeltaDoc*, bool) override {
    return velamor::ImportDialogOutcome::Unavailable;
  }
  bool HasImportDialog() const override { return false; }

  MathContext ctx{};
  Log log;
  velamor::AppServices services;
  velamor::AppOptions options;
  std::unique_ptr<PlotRecord> default_graph = std::make_unique<PlotRecord>();
  int32_t open = 0;
  int32_t next = 1;
};

}  // namespace windowless
