// The application object and the main window as the documents and the
// application commands see them (DocumentHost, AppCommandHost): the
// counters, the settings, the default graph, the services, the frames, the
// wait cursor and each document's note window.
#pragma once

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "shell/app_commands.h"
#include "shell/note_window.h"
#include "shell/zelta_doc.h"

namespace velamor {

class CZeltaApp;
class WaitCursor;

class ShellHost : public AppCommandHost {
 public:
  explicit ShellHost(CZeltaApp* app);
  ~ShellHost() override;

  MathContext* Context() override;
  const AppServices& Services() override;
  AppOptions& Options() override;
  PlotRecord* DefaultGraph() override;
  int32_t& OpenDocuments() override;
  int32_t& NextDocumentNumber() override;
  bool MainWindowExists() const override;
  bool MainWindowVisible() const override;
  void BringMainWindowToFront() override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  ViewFrame* ActiveChildFrame() override;
  int ShowDocumentView(Document* doc, int view_kind, bool force) override;
  void RetitleMainWindow() override;
  bool NoteWindowExists(CZeltaDoc* doc) override;
  void TakeNoteText(CZeltaDoc* doc) override;
  void ShowNoteText(CZeltaDoc* doc) override;
  void CloseNoteWindow(CZeltaDoc* doc) override;
  void ShowNoteWindow(CZeltaDoc* doc) override;
  void RetitleNoteWindow(CZeltaDoc* doc) override;
  ImportDialogOutcome RunImportDialog(CZeltaDoc* doc, bool drop) override;
  bool HasImportDialog() const override { return static_cast<bool>(import_dialog_); }
  // The import dialogs of the datasheet folder (app/main.cpp registers them).
  using ImportDialogRunner = std::function<ImportDialogOutcome(CZeltaDoc* doc, bool drop)>;
  void SetImportDialogRunner(ImportDialogRunner runner) { import_dialog_ = std::move(runner); }

  DocManager& Documents() override;
  int32_t& HandedOver() override;
  std::wstring& HandedOverFile() override;
  PlotRecord* FormatClipboard() override;
  int32_t& FormatCopied() override;
  std::wstring ContentsHelpFile() override;
  PageSetupTarget* Printer() override;

 private:
  // A document's note window and what the window asks of the document.
  struct Note : NoteHost {
    explicit Note(CZeltaDoc* d) : doc(d) {}
    std::wstring NoteDocumentTitle() const override { return doc->GetTitle(); }
    wchar_t* NoteText() override { return doc->Data()->note; }
    void NoteModified() override { doc->SetModifiedFlag(true); }
    CZeltaDoc* doc;
    QPointer<CZeltaNote> window;
  };
  Note* FindNote(CZeltaDoc* doc);

  CZeltaApp* app_;
  std::vector<std::unique_ptr<WaitCursor>> waits_;
  std::map<CZeltaDoc*, std::unique_ptr<Note>> notes_;
  ImportDialogRunner import_dialog_;
};

}  // namespace velamor
