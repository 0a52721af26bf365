/*
 * Forwards every host request of the documents and application commands to the application object
 * and, where one exists, its main frame. Counters and texts are returned by reference, so callers
 * change the application's own fields. Wait cursors form a stack, and each document gets at most
 * one note entry, made on first show and erased on close. The import dialog runs only through a
 * runner that has been registered.
 */
#include "shell/shell_host_qt.h"

#include "platform/wait_cursor_qt.h"
#include "shell/main_frame_window.h"
#include "shell/zelta_app.h"

namespace velamor {

ShellHost::ShellHost(CZeltaApp* app) : app_(app) {}
ShellHost::~ShellHost() = default;

MathContext* ShellHost::Context() { return app_->Context(); }
const AppServices& ShellHost::Services() { return app_->Services(); }
AppOptions& ShellHost::Options() { return app_->Options(); }
PlotRecord* ShellHost::DefaultGraph() { return app_->DefaultGraph(); }
// A reference, not a copy: incrementing it changes the application's counter itself.
int32_t& ShellHost::OpenDocuments() { return app_->open_documents; }
int32_t& ShellHost::NextDocumentNumber() { return app_->next_document_number; }

bool ShellHost::MainWindowExists() const { return app_->MainFrame() != nullptr; }
bool ShellHost::MainWindowVisible() const { return app_->MainFrame() != nullptr && app_->MainFrame()->isVisible(); }

void ShellHost::BringMainWindowToFront() {
  if (CMainFrame* main = app_->MainFrame()) {
    main->raise();
    main->activateWindow();
  }
}

// Each Begin pushes one object and each End pops the newest, so nested pairs unwind in order; an
// End without a Begin does nothing.
void ShellHost::BeginWaitCursor() { waits_.push_back(std::make_unique<WaitCursor>()); }
void ShellHost::EndWaitCursor() {
  if (!waits_.empty()) waits_.pop_back();
}

ViewFrame* ShellHost::ActiveChildFrame() {
  return app_->MainFrame() != nullptr ? app_->MainFrame()->ActiveChildFrame() : nullptr;
}

int ShellHost::ShowDocumentView(Document* doc, int view_kind, bool force) {
  CMainFrame* main = app_->MainFrame();
  if (main == nullptr || doc == nullptr) return 0;
  ViewFrame* active = ActiveChildFrame();
  // The new view follows the active child frame: if that frame is maximized, the view opens
  // maximized too.
  const bool maximized = active != nullptr && active->IsFrameMaximized();
  return main->ShowViewOfDocument(doc, maximized, app_->TemplateOfViewKind(view_kind), view_kind, force, 0, 0);
}

void ShellHost::RetitleMainWindow() {
  if (CMainFrame* main = app_->MainFrame()) main->UpdateMainTitle();
}

ShellHost::Note* ShellHost::FindNote(CZeltaDoc* doc) {
  auto it = notes_.find(doc);
  return it != notes_.end() ? it->second.get() : nullptr;
}

bool ShellHost::NoteWindowExists(CZeltaDoc* doc) {
  Note* n = FindNote(doc);
  // The window is a QPointer, so a note window destroyed elsewhere reads as null even though its
  // entry stays in the map.
  return n != nullptr && !n->window.isNull();
}

void ShellHost::TakeNoteText(CZeltaDoc* doc) {
  if (Note* n = FindNote(doc); n != nullptr && n->window) n->window->TakeTextIntoNote();
}

void ShellHost::ShowNoteText(CZeltaDoc* doc) {
  if (Note* n = FindNote(doc); n != nullptr && n->window) n->window->Initialize();
}

void ShellHost::CloseNoteWindow(CZeltaDoc* doc) {
  auto it = notes_.find(doc);
  if (it == notes_.end()) return;
  // The entry is erased after closing, so a later ShowNoteWindow makes a fresh Note for the same
  // document.
  velamor::CloseNoteWindow(&it->second->window, app_->MainFrame(), &app_->Options().note_place);
  notes_.erase(it);
}

void ShellHost::RetitleNoteWindow(CZeltaDoc* doc) {
  if (Note* n = FindNote(doc); n != nullptr && n->window) n->window->Retitle();
}

void ShellHost::ShowNoteWindow(CZeltaDoc* doc) {
  // operator[] inserts an empty slot on first use, so each document gets one Note, which later
  // calls reuse.
  auto& slot = notes_[doc];
  if (!slot) slot = std::make_unique<Note>(doc);
  velamor::ShowNoteWindow(&slot->window, slot.get(), app_->MainFrame(), app_->Options().note_place,
                          app_->Services().prompter);
}

// The import dialogs belong to the datasheet folder; until they are
// registered a handed-over file is imported directly.
ImportDialogOutcome ShellHost::RunImportDialog(CZeltaDoc* doc, bool drop) {
  return import_dialog_ ? import_dialog_(doc, drop) : ImportDialogOutcome::Unavailable;
}

DocManager& ShellHost::Documents() { return app_->GetDocManager(); }
int32_t& ShellHost::HandedOver() { return app_->handed_over; }
std::wstring& ShellHost::HandedOverFile() { return app_->handed_over_file; }
PlotRecord* ShellHost::FormatClipboard() { return app_->FormatClipboard(); }
int32_t& ShellHost::FormatCopied() { return app_->format_copied; }
std::wstring ShellHost::ContentsHelpFile() { return app_->contents_help_file; }
PageSetupTarget* ShellHost::Printer() { return &app_->Printer(); }

}  // namespace velamor
