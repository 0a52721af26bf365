// The admittance document: its records and graphs (DocumentModel), how it is
// made (New, import, open), titled, marked modified, saved, shown in its
// views and closed, and its commands. What it needs of the application and
// of the windows comes through DocumentHost. Qt-free.
#pragma once

#include <string>

#include "mathlib/mathlib.h"
#include "platform/command.h"
#include "platform/document.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"
#include "shell/document_model.h"
#include "shell/settings.h"
#include "shell/view_kinds.h"

namespace velamor {

class CZeltaDoc;

inline constexpr wchar_t kDocumentSaved[] = L"Velamor document saved.";
inline constexpr wchar_t kOverwriteQuestion[] = L"File already exists. Overwrite it ?";
inline constexpr wchar_t kDocumentFilter[] = L"Velamor Document (*.vlm)||";
inline constexpr wchar_t kSaveAsTitle[] = L"Save As";
inline constexpr wchar_t kAsciiFilter[] = L"ASCII Files (*.txt;*.dat;*.csv)|*.txt;*.dat;*.csv|All files (*.*)|*.*||";
inline constexpr wchar_t kDataExported[] = L"Data exported.";
inline constexpr wchar_t kAdmittanceTitle[] = L"Admittance %d";

// What an import dialog of the datasheet folder reported.
enum class ImportDialogOutcome { Imported, Cancelled, Unavailable };

// What a document asks of the application object and the windows.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  virtual MathContext* Context() = 0;
  virtual const AppServices& Services() = 0;
  virtual AppOptions& Options() = 0;
  virtual PlotRecord* DefaultGraph() = 0;
  virtual int32_t& OpenDocuments() = 0;
  virtual int32_t& NextDocumentNumber() = 0;

  virtual bool MainWindowExists() const = 0;
  virtual bool MainWindowVisible() const = 0;
  virtual void BringMainWindowToFront() = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // The active child frame, or none.
  virtual ViewFrame* ActiveChildFrame() = 0;
  // The main frame's ShowDocumentView for the document (1 shown, 0 not).
  virtual int ShowDocumentView(Document* doc, int view_kind, bool force) = 0;
  // "Velamor - " + the active document's title on the main window.
  virtual void RetitleMainWindow() = 0;

  // The document's note window.
  virtual bool NoteWindowExists(CZeltaDoc* doc) = 0;
  virtual void TakeNoteText(CZeltaDoc* doc) = 0;     // the window's text into the note
  virtual void ShowNoteText(CZeltaDoc* doc) = 0;     // the note into the window
  virtual void CloseNoteWindow(CZeltaDoc* doc) = 0;  // placement kept, window deleted
  virtual void ShowNoteWindow(CZeltaDoc* doc) = 0;   // View > Note
  virtual void RetitleNoteWindow(CZeltaDoc* doc) { (void)doc; }  // after the document's title changed

  // The import dialogs: drop = the dialog for a handed-over file.
  virtual ImportDialogOutcome RunImportDialog(CZeltaDoc* doc, bool drop) = 0;
  virtual bool HasImportDialog() const = 0;
};

// Whether a path is a document file: 6 characters or more ending in ".vlm"
// without regard to case.
bool IsDocumentFileName(const std::wstring& path);
// The extension after the last dot of the file name, in lower case.
std::wstring LowerExtension(const std::wstring& path);

class CZeltaDoc : public Document, public DocumentModel, public FramePlacementFlag {
 public:
  explicit CZeltaDoc(DocumentHost* host);
  ~CZeltaDoc() override;

  bool OnNewDocument() override;
  bool OnOpenDocument(const std::wstring& path) override;
  void OnCloseDocument() override;
  void SetTitle(const std::wstring& title) override;
  void SetModifiedFlag(bool modified = true) override;
  // Save: true only when the file was written.
  bool DoSave() override;
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override;

  int32_t& FramesPlaced() override { return frames_placed; }

  void OnFileSave();
  void OnFileSaveAs();
  void OnFileClose();
  void OnEditUndo() { Undo(); }
  void OnEditRedo() { Redo(); }
  void OnUpdateFileSave(CmdUi* ui);
  void OnUpdateEditUndo(CmdUi* ui);
  void OnUpdateEditRedo(CmdUi* ui);
  void OnViewDatasheet();
  void OnViewFitDatasheet();
  void OnViewGraphCapacitance();
  void OnViewGraphConductance();
  void OnViewNote();
  void OnImportAscii();
  void OnImportAsciiDialog();
  void OnUpdateImportAsciiDialog(CmdUi* ui);
  void OnExportData();

  // The active child frame's graph view of graph 0 (capacitance) or 1
  // (conductance), or none.
  View* GetActiveGraphView(int graph);
  // Steps of an import that took: the note into its window, the curves anew
  // (measured only), rescale, views updated.
  void AfterImport();

  bool CountedIn() const { return counted_in_; }
  DocumentHost* Host() const { return host_; }

 protected:
  void OnRecordRestored() override { UpdateAllViews(nullptr); }

 private:
  bool ImportHandedOverFile();
  void CountIn();
  // The file dialog of Save and Save As; false when cancelled.
  bool AskDocumentName(std::wstring* path);
  // Writes to a chosen name after the overwrite question; true when written.
  bool SaveToChosenName(const std::wstring& path);
  bool WriteFile(const std::wstring& path);
  void ShowGraphView(int view_kind);
  // The frames of the active child frame's document after Save As.
  void RetitleFrames();

  DocumentHost* host_;
  bool counted_in_ = false;
};

}  // namespace velamor
