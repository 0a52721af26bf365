/*
 * Hosts the document class and the application commands without a window system. FakeHost answers
 * both host interfaces from its own fields and registers four templates whose documents are
 * CZeltaDoc objects bound to the host. Whenever a template asks for a frame, it makes a FakeFrame
 * holding a FakeView. Each frame it makes is kept in frames and becomes the active child frame, so
 * tests can read titles, visibility and update counts after a command. Counters such as waits,
 * dialogs and main_retitles record calls, while frames_possible, main_visible, note_open and
 * drop_dialog set the answers the host gives.
 */
#pragma once
// A host for the document class and the application commands without
// windows: the four templates over CZeltaDoc, child frames and views that
// are plain records, the scripted prompter and the recording log.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "doc_fixture.h"
#include "platform/document.h"
#include "platform/recent_file_list.h"
#include "shell/app_commands.h"
#include "shell/app_rules.h"
#include "shell/view_kinds.h"
#include "shell/zelta_doc.h"

namespace doc_test {

using namespace velamor;

class FakeView : public View {
 public:
  // Reports the kind given by the template that made it and counts initial and later updates, so
  // tests see which views the document told to refresh.
  explicit FakeView(int kind) : kind_(kind) {}
  int ViewKind() const override { return kind_; }
  void OnInitialUpdate() override { ++initial_updates; }
  void OnUpdate(View*, int64_t, void*) override { ++updates; }
  int initial_updates = 0;
  int updates = 0;

 private:
  int kind_;
};

// Keeps the title and visibility it is given; DestroyFrame marks it destroyed, hides it and
// detaches its view, but the object stays owned by the host's frames list.
class FakeFrame : public ViewFrame {
 public:
  void SetFrameTitle(const std::wstring& t) override { title = t; }
  std::wstring GetFrameTitle() const override { return title; }
  bool IsFrameVisible() const override { return visible; }
  bool IsFrameMaximized() const override { return false; }
  void ShowFrame(FrameShow how) override { visible = how != FrameShow::Hide; }
  void ActivateFrame() override { ++activations; }
  void DestroyFrame() override {
    destroyed = true;
    visible = false;
    DetachView();
  }
  std::wstring title;
  bool visible = false;
  bool destroyed = false;
  int activations = 0;
  std::unique_ptr<FakeView> view;
};

class FakeHost : public AppCommandHost {
 public:
  FakeHost() {
    ml_init(&ctx);
    std::memset(static_cast<void*>(default_graph.get()), 0, sizeof(PlotRecord));
    pl_init(default_graph.get());
    // Zeroes every option first, then sets only the import and fit options the commands read;
    // everything else stays zero.
    std::memset(static_cast<void*>(&options), 0, sizeof options);
    options.import_separator = 9;
    options.import_titles = 1;
    options.import_rows = 32;
    options.import_ask = 1;
    options.fit.iterations = 10;
    options.fit.lambda = 10.0;
    services.prompter = &prompter;
    services.log = &log;
    services.recent = &recent;
    app.SetRecentFileList(&recent);
    // ShowDocumentView finds a template at view_kind - 1, so the order these are added in must
    // follow the kinds' values.
    const int kinds[4] = {kViewData, kViewDataFit, kViewPlotA, kViewPlotB};
    for (int kind : kinds) {
      // The data and data-fit templates get 111 and the plot templates 112; the first lambda makes
      // a CZeltaDoc bound to this host, the second sends frame creation to MakeFrame.
      auto t = std::make_unique<DocTemplate>(
          kind == kViewData || kind == kViewDataFit ? 111 : 112, kind,
          [this]() -> std::unique_ptr<Document> { return std::make_unique<CZeltaDoc>(this); },
          [this](DocTemplate* self, Document* doc) -> ViewFrame* { return MakeFrame(self, doc); });
      app.GetDocManager().AddDocTemplate(std::move(t));
    }
  }
  ~FakeHost() override {
    // Documents still open go before the frames that hold their views.
    for (Document* d : app.GetDocManager().AllDocuments()) d->auto_delete = false;
  }

  // Returns null while frames_possible is false, so a test can make frame creation fail; otherwise
  // the new frame gets a view of the template's kind, is kept in frames and becomes the active
  // frame.
  ViewFrame* MakeFrame(DocTemplate* t, Document* doc) {
    if (!frames_possible) return nullptr;
    auto frame = std::make_unique<FakeFrame>();
    frame->view = std::make_unique<FakeView>(t->GetViewKind());
    frame->AttachView(frame->view.get(), doc);
    frames.push_back(std::move(frame));
    active = frames.back().get();
    return active;
  }

  // ---- DocumentHost ----
  MathContext* Context() override { return &ctx; }
  const AppServices& Services() override { return services; }
  AppOptions& Options() override { return options; }
  PlotRecord* DefaultGraph() override { return default_graph.get(); }
  int32_t& OpenDocuments() override { return open_documents; }
  int32_t& NextDocumentNumber() override { return next_number; }
  bool MainWindowExists() const override { return true; }
  bool MainWindowVisible() const override { return main_visible; }
  void BringMainWindowToFront() override {}
  void BeginWaitCursor() override { ++waits; }
  void EndWaitCursor() override {}
  // active is not cleared when its frame is destroyed, so the destroyed flag decides whether there
  // is an active frame.
  ViewFrame* ActiveChildFrame() override { return active != nullptr && !active->destroyed ? active : nullptr; }
  // Returns 1 at once when the document already shows this kind, 0 when no template or no frame
  // comes back, else 1 after the template's initial update of the new frame.
  int ShowDocumentView(Document* doc, int view_kind, bool) override {
    if (doc->FindView(view_kind) != nullptr) return 1;
    DocTemplate* t = app.GetDocManager().TemplateAt(view_kind - 1);
    ViewFrame* f = t != nullptr ? t->CreateNewFrame(doc) : nullptr;
    if (f == nullptr) return 0;
    t->InitialUpdateFrame(f, doc);
    return 1;
  }
  void RetitleMainWindow() override { ++main_retitles; }
  bool NoteWindowExists(CZeltaDoc*) override { return note_open; }
  // The test's note_text is copied into the document's note, cut to DOC_NOTE_CHARS.
  void TakeNoteText(CZeltaDoc* doc) override { ml_copy_text(doc->Data()->note, note_text.c_str(), DOC_NOTE_CHARS); }
  void ShowNoteText(CZeltaDoc* doc) override { note_text = doc->Data()->note; }
  void CloseNoteWindow(CZeltaDoc*) override { note_open = false; }
  void ShowNoteWindow(CZeltaDoc*) override { note_open = true; }
  // Counts every call; a drop gets the outcome the test put in drop_dialog, any other call gets
  // Unavailable.
  ImportDialogOutcome RunImportDialog(CZeltaDoc*, bool drop) override {
    ++dialogs;
    return drop ? drop_dialog : ImportDialogOutcome::Unavailable;
  }
  bool HasImportDialog() const override { return false; }

  // ---- AppCommandHost ----
  DocManager& Documents() override { return app.GetDocManager(); }
  int32_t& HandedOver() override { return handed_over; }
  std::wstring& HandedOverFile() override { return handed_over_file; }
  PlotRecord* FormatClipboard() override { return clipboard.get(); }
  int32_t& FormatCopied() override { return format_copied; }
  std::wstring ContentsHelpFile() override { return contents_help_file; }
  std::wstring contents_help_file = L"/opt/velamor/Help/Admittance_Contents.pdf";

  // Helpers of the tests.
  std::vector<CZeltaDoc*> Docs() {
    std::vector<CZeltaDoc*> out;
    for (Document* d : app.GetDocManager().AllDocuments()) out.push_back(dynamic_cast<CZeltaDoc*>(d));
    return out;
  }
  // Sets the flag and the file that the commands read back through HandedOver and HandedOverFile.
  void HandOver(const std::wstring& path) {
    handed_over = 1;
    handed_over_file = path;
  }

  MathContext ctx{};
  velamor::testing::ScriptedPrompter prompter;
  velamor::testing::RecordingLog log;
  RecentFileList recent{4};
  Application app;
  AppServices services;
  AppOptions options;
  std::unique_ptr<PlotRecord> default_graph = std::make_unique<PlotRecord>();
  std::unique_ptr<PlotRecord> clipboard = std::make_unique<PlotRecord>();
  int32_t open_documents = 0;
  int32_t next_number = 1;
  int32_t handed_over = 0;
  std::wstring handed_over_file;
  int32_t format_copied = 0;
  bool frames_possible = true;
  bool main_visible = true;
  bool note_open = false;
  std::wstring note_text;
  ImportDialogOutcome drop_dialog = ImportDialogOutcome::Unavailable;
  int dialogs = 0;
  int waits = 0;
  int main_retitles = 0;
  FakeFrame* active = nullptr;
  std::vector<std::unique_ptr<FakeFrame>> frames;
};

}  // namespace doc_test
