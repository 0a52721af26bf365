// The admittance document: New, import and open, titles and the modified
// mark, Save and Save As, closing, the view commands, import and export,
// undo and redo.
#include "shell/zelta_doc.h"

#include <cstdio>
#include <cwchar>

#include "filelib/filelib.h"
#include "platform/file_dialogs.h"
#include "resources/command_ids.h"
#include "shell/admittance_io.h"
#include "shell/app_rules.h"
#include "shell/document_file.h"

namespace velamor {

namespace {

// Paths the framework's path name takes: of 6 characters and more, whole;
// the title comes from the file's name whatever the path's length.
constexpr size_t kMinNamedPath = 6;
// Pane 0 of the status line, where Save, Save As and Export Data leave their message.
constexpr int kStatusPane = 0;

// Tells whether a file exists by opening it for binary reading and closing it at once. An empty
// path is false without touching the file system. A file that exists but cannot be read counts as
// absent, so DoSave then asks for a name and SaveToChosenName asks no overwrite question.
bool CanOpenForReading(const std::wstring& path) {
  if (path.empty()) return false;
  std::FILE* f = std::fopen(ml_to_utf8(path.c_str()).c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// Shorter paths, such as "a.vlm" with 5 characters, never become the framework's path name; only
// the title is taken from them.
bool Named(const std::wstring& path) { return path.size() >= kMinNamedPath; }

// Lowers only A to Z, so the extension tests below ignore case for ASCII letters alone.
wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; }

// A path that the system cannot take as a name is refused before anything
// is read or written, with a box that names it: "head", the system's
// reason and the whole path. True when the path was refused.
bool RefusedAsUnnamable(const std::wstring& path, const wchar_t* head, OutputLog* log) {
  // A code of 0 from fl_path_length_error means the path is acceptable; any other code is handed
  // to fl_reason_and_path to build the box text.
  const int error = fl_path_length_error(path.c_str());
  if (error == 0) return false;
  const std::wstring text = head + fl_reason_and_path(error, path) + L"\r\n";
  // Stamp 1 and box 1 give the box the header promises, with the error icon. With no log the path
  // is still refused, silently.
  if (log != nullptr) log->OutputMessage(text.c_str(), 1, 1, static_cast<int>(LogIcon::Error), -1);
  return true;
}

}  // namespace

// The length test comes first so that substr(size - 4) is always in range. For example "ab.VLM" (6
// characters) is true, while "x.vlm" (5) is false.
bool IsDocumentFileName(const std::wstring& path) {
  if (path.size() < kMinNamedPath) return false;
  const std::wstring tail = path.substr(path.size() - 4);
  std::wstring lower;
  for (wchar_t c : tail) lower += Lower(c);
  return lower == L".vlm";
}

// A dot before the last slash belongs to a folder: "dir.v/file" gives "", "C:\\data\\run.VLM"
// gives "vlm", and "name." gives "".
std::wstring LowerExtension(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
  std::wstring ext;
  for (wchar_t c : path.substr(dot + 1)) ext += Lower(c);
  return ext;
}

// The host is dereferenced here, so it must not be null; the model shares the host's context and
// log.
CZeltaDoc::CZeltaDoc(DocumentHost* host) : DocumentModel(host->Context(), host->Services().log), host_(host) {}

CZeltaDoc::~CZeltaDoc() {
  // A document that goes without its close (the end of the program) is
  // still counted out.
  if (counted_in_ && host_ != nullptr) --host_->OpenDocuments();
  // Cleared so that the document is never counted out twice.
  counted_in_ = false;
}

// Runs at most once per document and advances both the open count and the next number. New reads
// the number before this call, so with next_document_number 1 the title is "Admittance 1" and the
// counter then becomes 2. An Open also advances it.
void CZeltaDoc::CountIn() {
  if (counted_in_) return;
  counted_in_ = true;
  ++host_->OpenDocuments();
  ++host_->NextDocumentNumber();
}

// ---- New, import, open -------------------------------------------------------------------

bool CZeltaDoc::OnNewDocument() {
  // Every failure below returns before CountIn, so a document that never finished New is not
  // counted.
  if (!Document::OnNewDocument()) return false;
  if (!InitDocumentData() || !CreatePlots(host_->DefaultGraph())) return false;
  const int number = host_->NextDocumentNumber();
  const AppOptions& options = host_->Options();
  FitDefaults defaults;
  defaults.max_iterations = options.fit.iterations;
  defaults.lambda = options.fit.lambda;
  if (!MakeNewDocument(number, defaults)) return false;
  // The buffer holds 32 characters; swprintf truncates a longer title.
  wchar_t title[32];
  std::swprintf(title, 32, kAdmittanceTitle, number);
  SetTitle(title);
  // The hand-over state is read here; ImportHandedOverFile clears it whether the import succeeds
  // or fails.
  const bool importing = import_on_new != 0;
  if (importing && !ImportHandedOverFile()) return false;
  CountIn();
  // The curves are added after the import, so they show the imported points.
  AddMeasuredCurves();
  // The graphs show the imported data as after Import ASCII.
  if (importing) RescaleBothGraphs();
  UpdateAllViews(nullptr);
  return true;
}

bool CZeltaDoc::ImportHandedOverFile() {
  AppOptions& options = host_->Options();
  // Copied first because clear() empties handed_over_path.
  const std::wstring path = handed_over_path;
  auto clear = [this] {
    import_on_new = 0;
    handed_over_path.clear();
  };
  // Starts as Unavailable. When import_ask is 0, or the dialog reports Unavailable, the direct
  // import below runs with the stored import options.
  ImportDialogOutcome outcome = ImportDialogOutcome::Unavailable;
  if (options.import_ask != 0) {
    host_->BringMainWindowToFront();
    outcome = host_->RunImportDialog(this, true);
    if (outcome == ImportDialogOutcome::Cancelled) {
      clear();
      return false;
    }
    // Later hand-overs import directly.
    if (outcome == ImportDialogOutcome::Imported) options.import_ask = 0;
  }
  if (outcome != ImportDialogOutcome::Imported) {
    // count goes in as the column capacity. import_rows is passed by pointer, so the options keep
    // the row count this import reports.
    int count = DOC_DATA_COLUMNS;
    AsciiImportSettings settings;
    settings.separator = static_cast<wchar_t>(options.import_separator);
    settings.skip = options.import_skip;
    settings.titles = options.import_titles;
    if (ImportAdmittanceData(path.c_str(), Data()->data, &count, &options.import_rows, Data(), Data()->note,
                             settings, Context(), Log()) == 0) {
      clear();
      return false;
    }
  }
  if (Named(path)) SetPathName(path);
  SetTitle(TitleFromPath(path));
  clear();
  return true;
}

bool CZeltaDoc::OnOpenDocument(const std::wstring& path) {
  // The path is checked before the framework opens anything.
  if (RefusedAsUnnamable(path, L"Cannot open document.\r\n", host_->Services().log)) return false;
  if (!Document::OnOpenDocument(path)) return false;
  if (!InitDocumentData() || !CreatePlots(host_->DefaultGraph())) return false;
  // A file that another document holds: that document's datasheet comes to
  // the front and this one is dropped.
  if (DocTemplate* t = GetDocTemplate(); t != nullptr && t->GetDocManager() != nullptr) {
    // Only a document that has a datasheet view stops this open; a holder without one is skipped,
    // and the file is loaded a second time.
    for (Document* other : t->GetDocManager()->AllDocuments()) {
      auto* doc = dynamic_cast<CZeltaDoc*>(other);
      if (doc == nullptr || doc == this || doc->OwnPath() != path) continue;
      if (View* data_view = doc->FindView(kViewData)) {
        if (ViewFrame* frame = data_view->GetParentFrame()) frame->ActivateFrame();
        return false;
      }
    }
  }
  // A failed load returns before CountIn and before the recent list changes.
  if (LoadDocumentFile(path.c_str(), Data(), CapacitancePlot(), ConductancePlot(), Context(), Log()) == 0)
    return false;
  SetOwnPath(path);
  if (Application* app = GetApplication()) app->AddToRecentFileList(path);
  if (Named(path)) SetPathName(path, false);
  SetTitle(TitleFromPath(path));
  CountIn();
  UpdateAllViews(nullptr);
  return true;
}

// ---- Titles -------------------------------------------------------------------------------------------

void CZeltaDoc::SetTitle(const std::wstring& title) { Document::SetTitle(DocumentTitle(title)); }

void CZeltaDoc::SetModifiedFlag(bool modified) {
  // The title gets or loses its modified mark before the framework flag changes.
  SetTitle(ModifiedTitle(GetTitle(), modified));
  Document::SetModifiedFlag(modified);
}

// ---- Save -----------------------------------------------------------------------------------------------

bool CZeltaDoc::WriteFile(const std::wstring& path) {
  if (RefusedAsUnnamable(path, L"Cannot save document.\r\n", host_->Services().log)) return false;
  // The wait cursor spans only the write; the result counts as written only when SaveDocumentFile
  // returns exactly 1.
  host_->BeginWaitCursor();
  const int written = SaveDocumentFile(path.c_str(), Data(), CapacitancePlot(), ConductancePlot(), Context(), Log());
  host_->EndWaitCursor();
  return written == 1;
}

bool CZeltaDoc::AskDocumentName(std::wstring* path) {
  // The save form, which takes new names (an open-form chooser may only
  // pick existing files). The overwrite question is the program's own, so
  // the dialog asks none.
  FileQuestion q;
  q.open = false;
  q.confirm_overwrite = false;
  q.title = kSaveAsTitle;
  q.filter = kDocumentFilter;
  q.default_ext = L"vlm";
  // The document's title is the name proposed.
  q.initial_name = TrimModifiedMark(GetTitle()) + L".vlm";
  return AskFile(host_->Services(), kDialogSaveAs, q, path);
}

bool CZeltaDoc::SaveToChosenName(const std::wstring& path) {
  // Both Save and Save As pass through here, so neither writes a file whose extension is not vlm.
  if (LowerExtension(path) != L"vlm") return false;  // another extension writes nothing
  if (CanOpenForReading(path)) {
    MessageQuestion q;
    q.text = kOverwriteQuestion;
    q.buttons = PromptButtons::YesNoCancel;
    q.icon = PromptIcon::Question;
    q.default_button = 1;
    Prompter* prompter = host_->Services().prompter;
    // Without a prompter, or on No or Cancel, nothing is written and the result is false.
    if (prompter == nullptr || prompter->Message(q) != PromptAnswer::Yes) return false;
  }
  return WriteFile(path);
}

bool CZeltaDoc::DoSave() {
  // Tested before any writing: an own path that cannot be read sends Save through the name
  // question.
  const bool target_exists = CanOpenForReading(OwnPath());
  // The note window's text is taken into the note first so that it is written with the document.
  if (host_->NoteWindowExists(this)) host_->TakeNoteText(this);
  OutputLog* log = host_->Services().log;
  bool written = false;
  if (target_exists) {
    written = WriteFile(OwnPath());
    if (written) {
      if (Application* app = GetApplication()) app->AddToRecentFileList(OwnPath());
    }
  } else {
    // A document with no view asks no name and stays modified.
    if (FirstView() == nullptr) return false;
    std::wstring path;
    if (!AskDocumentName(&path)) return false;
    written = SaveToChosenName(path);
    // Only a written file becomes the document's own: a later Save never
    // writes over a file the user did not confirm.
    if (written) SetOwnPath(path);
  }
  if (!written) return false;
  if (log != nullptr) log->SetStatusText(kDocumentSaved, kStatusPane);
  // Clears the mark only after a write that succeeded; every failure path has already returned
  // false.
  SetModifiedFlag(false);
  return true;
}

void CZeltaDoc::OnFileSave() { DoSave(); }

void CZeltaDoc::OnFileSaveAs() {
  // Unlike Save, always asks for a name, and the file chosen becomes the document's own only after
  // it is written.
  if (FirstView() == nullptr) return;
  if (host_->NoteWindowExists(this)) host_->TakeNoteText(this);
  std::wstring path;
  if (!AskDocumentName(&path) || !SaveToChosenName(path)) return;
  if (OutputLog* log = host_->Services().log) log->SetStatusText(kDocumentSaved, kStatusPane);
  if (Application* app = GetApplication()) app->AddToRecentFileList(path);
  SetOwnPath(path);
  SetTitle(TitleFromPath(path));
  SetModifiedFlag(false);
  // The new title reaches the child frames and the note window, and then the main window.
  RetitleFrames();
  host_->RetitleMainWindow();
}

void CZeltaDoc::RetitleFrames() {
  // Every frame of this document, active or not, and its note window.
  const struct {
    int kind;
    const wchar_t* suffix;
  } frames[] = {{kViewData, L" : Datasheet"},
                {kViewDataFit, L" : Datasheet (Fit)"},
                {kViewPlotA, L" : CP"},
                {kViewPlotB, L" : G/w"}};
  for (const auto& f : frames) {
    View* v = FindView(f.kind);
    // The frame title is the document title plus the view's suffix, e.g. "run : CP" for the
    // capacitance graph.
    if (ViewFrame* frame = v != nullptr ? v->GetParentFrame() : nullptr) frame->SetFrameTitle(GetTitle() + f.suffix);
  }
  if (host_->NoteWindowExists(this)) host_->RetitleNoteWindow(this);
}

void CZeltaDoc::OnUpdateFileSave(CmdUi* ui) { ui->Enable(IsModified()); }

// ---- Close --------------------------------------------------------------------------------------------

void CZeltaDoc::OnCloseDocument() {
  // Without a main window no question is asked and the document closes as it is.
  if (host_->MainWindowExists()) {
    // No question while the main window is hidden.
    if (!host_->MainWindowVisible()) SetModifiedFlag(false);
    if (IsModified()) {
      MessageQuestion q;
      q.text = kSaveBeforeClosing;
      q.buttons = PromptButtons::YesNoCancel;
      q.icon = PromptIcon::Warning;
      Prompter* prompter = host_->Services().prompter;
      // With no prompter the answer counts as Cancel, so the close is abandoned.
      const PromptAnswer a = prompter != nullptr ? prompter->Message(q) : PromptAnswer::Cancel;
      if (a == PromptAnswer::Cancel) return;
      // A save that wrote nothing keeps the document open and modified.
      if (a == PromptAnswer::Yes && !DoSave()) return;
      // After No, or after a successful save, the mark is cleared so that the framework close
      // below does not ask again.
      SetModifiedFlag(false);
    }
  }
  // The note window goes before the data it shows is cleared.
  if (host_->NoteWindowExists(this)) host_->CloseNoteWindow(this);
  ClearDocumentData();
  if (counted_in_) {
    counted_in_ = false;
    // Counting out here and clearing the flag keeps the destructor from counting out again.
    --host_->OpenDocuments();
  }
  Document::OnCloseDocument();  // deletes this document
}

void CZeltaDoc::OnFileClose() { OnCloseDocument(); }

// ---- Views --------------------------------------------------------------------------------------------

void CZeltaDoc::OnViewDatasheet() { host_->ShowDocumentView(this, kViewData, true); }

void CZeltaDoc::ShowGraphView(int view_kind) {
  // When the graph view is not shown (0), the datasheet is shown instead, this time not forced.
  if (host_->ShowDocumentView(this, view_kind, true) == 0) host_->ShowDocumentView(this, kViewData, false);
}

void CZeltaDoc::OnViewFitDatasheet() { ShowGraphView(kViewDataFit); }
void CZeltaDoc::OnViewGraphCapacitance() { ShowGraphView(kViewPlotA); }
void CZeltaDoc::OnViewGraphConductance() { ShowGraphView(kViewPlotB); }

void CZeltaDoc::OnViewNote() {
  if (host_->MainWindowExists()) host_->ShowNoteWindow(this);
}

View* CZeltaDoc::GetActiveGraphView(int graph) {
  // Any other graph number yields none; 0 maps to the CP view and 1 to the G/w view.
  if (graph != DOC_GRAPH_CAPACITANCE && graph != DOC_GRAPH_CONDUCTANCE) return nullptr;
  ViewFrame* frame = host_->ActiveChildFrame();
  // The view belongs to the active frame's document, which need not be this one.
  Document* doc = frame != nullptr ? frame->GetActiveDocument() : nullptr;
  if (doc == nullptr) return nullptr;
  return doc->FindView(graph == DOC_GRAPH_CAPACITANCE ? kViewPlotA : kViewPlotB);
}

// ---- Undo and redo --------------------------------------------------------------------------------------

void CZeltaDoc::OnUpdateEditUndo(CmdUi* ui) { ui->Enable(CanUndo()); }
// Redo is enabled only while the model reports a step to redo.
void CZeltaDoc::OnUpdateEditRedo(CmdUi* ui) { ui->Enable(CanRedo()); }

// ---- Import and export ------------------------------------------------------------------------------------

void CZeltaDoc::AfterImport() {
  // The imported points are not those any fit result was computed on.
  for (FitModel& model : Data()->models) ForgetModelResult(&model);
  // The note window shows the imported note.
  if (host_->NoteWindowExists(this)) host_->ShowNoteText(this);
  PlotRecord* plots[2] = {CapacitancePlot(), ConductancePlot()};
  for (PlotRecord* p : plots) {
    // busy is set to 0 before each removal and again after the last one. Curve 1 is removed before
    // curve 0, so removing it never shifts the index of curve 0.
    p->busy = 0;
    pl_curve_remove(p, 1);
    p->busy = 0;
    pl_curve_remove(p, 0);
    p->busy = 0;
  }
  AddMeasuredCurves();
  RescaleBothGraphs();
  UpdateAllViews(nullptr);
}

void CZeltaDoc::OnImportAscii() {
  if (FirstView() == nullptr) return;
  FileQuestion q;
  q.open = true;
  q.must_exist = true;
  q.filter = kAsciiFilter;
  std::wstring path;
  if (!AskFile(host_->Services(), kDialogImportAscii, q, &path)) return;
  // Saved before the file is read, so a failed import can be undone back to the data as it was.
  SaveUndoState();
  const AppOptions& options = host_->Options();
  AsciiImportSettings settings;
  settings.separator = static_cast<wchar_t>(options.import_separator);
  settings.skip = options.import_skip;
  settings.titles = options.import_titles;
  int count = DOC_DATA_COLUMNS;
  // The row count starts from the length of the frequency column, not from options.import_rows as
  // in the hand-over import.
  int rows = Data()->data[DOC_COL_F].length;
  if (ImportAdmittanceData(path.c_str(), Data()->data, &count, &rows, Data(), Data()->note, settings, Context(),
                           Log()) == 1) {
    AfterImport();
  } else {
    // Undo restores the previous data; saving the undo state again keeps that restored state
    // available to the next Undo.
    Undo();
    SaveUndoState();
  }
}

void CZeltaDoc::OnImportAsciiDialog() {
  SaveUndoState();
  // Any outcome but Imported, Cancelled or Unavailable alike, rolls the data back.
  if (host_->RunImportDialog(this, false) == ImportDialogOutcome::Imported) {
    AfterImport();
  } else {
    Undo();
    SaveUndoState();
  }
}

void CZeltaDoc::OnUpdateImportAsciiDialog(CmdUi* ui) { ui->Enable(host_->HasImportDialog()); }

void CZeltaDoc::OnExportData() {
  if (FirstView() == nullptr) return;
  FileQuestion q;
  q.open = false;
  // Unlike Save, export leaves the overwrite question to the file dialog.
  q.confirm_overwrite = true;
  q.filter = kAsciiFilter;
  std::wstring path;
  if (!AskFile(host_->Services(), kDialogExportData, q, &path)) return;
  // The separator is the one set for imports, so an exported file can be imported again with the
  // same settings.
  if (ExportDataToAscii(path.c_str(), Data()->data, Data()->data_count, static_cast<wchar_t>(host_->Options().import_separator),
                        Context(), Log()) == 1) {
    if (OutputLog* log = host_->Services().log) log->SetStatusText(kDataExported, kStatusPane);
  }
}

// ---- Commands ---------------------------------------------------------------------------------------------

bool CZeltaDoc::OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
  // Built once; each entry binds a command identifier to a command handler or an enabling handler.
  static const CommandEntry<CZeltaDoc> table[] = {
      OnCommand(ID_FILE_SAVE, &CZeltaDoc::OnFileSave),
      OnUpdate(ID_FILE_SAVE, &CZeltaDoc::OnUpdateFileSave),
      OnCommand(ID_FILE_SAVE_AS, &CZeltaDoc::OnFileSaveAs),
      OnCommand(ID_FILE_CLOSE, &CZeltaDoc::OnFileClose),
      OnCommand(ID_EDIT_UNDO, &CZeltaDoc::OnEditUndo),
      OnUpdate(ID_EDIT_UNDO, &CZeltaDoc::OnUpdateEditUndo),
      OnCommand(ID_EDIT_REDO, &CZeltaDoc::OnEditRedo),
      OnUpdate(ID_EDIT_REDO, &CZeltaDoc::OnUpdateEditRedo),
      OnCommand(ID_VIEW_DATASHEET, &CZeltaDoc::OnViewDatasheet),
      OnCommand(ID_VIEW_FIT_DATASHEET, &CZeltaDoc::OnViewFitDatasheet),
      OnCommand(ID_VIEW_GRAPH_CAPACITANCE, &CZeltaDoc::OnViewGraphCapacitance),
      OnCommand(ID_VIEW_GRAPH_CONDUCTANCE, &CZeltaDoc::OnViewGraphConductance),
      OnCommand(ID_VIEW_NOTE, &CZeltaDoc::OnViewNote),
      OnCommand(ID_DATASHEET_IMPORT_ASCII, &CZeltaDoc::OnImportAscii),
      OnCommand(ID_DATASHEET_IMPORT_ASCII_DIALOG, &CZeltaDoc::OnImportAsciiDialog),
      OnUpdate(ID_DATASHEET_IMPORT_ASCII_DIALOG, &CZeltaDoc::OnUpdateImportAsciiDialog),
      OnCommand(ID_EXPORT_DATA, &CZeltaDoc::OnExportData),
  };
  // A command this table does not handle passes on to the framework's Document.
  return DispatchCommand(this, table, id, phase, ui) || Document::OnCmdMsg(id, phase, ui);
}

}  // namespace velamor
