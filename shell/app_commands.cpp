// The application commands.
#include "shell/app_commands.h"

#include <cwchar>

#include "platform/file_dialogs.h"
#include "platform/help_file.h"
#include "resources/command_ids.h"
#include "shell/app_rules.h"

namespace velamor {

namespace {

// Each command's refusals come in fours (limit, template, resource, frame), the order of the
// Refusals fields that the brace lists passed to MakeDocumentAndFrame fill.
const wchar_t kNewLimit[] =
    L"Cannot create a new document.\r\nMaximum number of documents in this Velamor version reached.\r\n";
const wchar_t kNewTemplate[] = L"Cannot create a new document.\r\nInvalid document template.\r\n";
const wchar_t kNewResource[] = L"Cannot create a new document.\r\nInvalid document resource.\r\n";
const wchar_t kNewFrame[] = L"Cannot create a new document.\r\nInvalid frame.\r\n";
const wchar_t kOpenLimit[] =
    L"Cannot open document.\r\nMaximum number of documents in this Velamor version reached.\r\n";
const wchar_t kOpenTemplate[] = L"Cannot open document.\r\nInvalid document template.\r\n";
const wchar_t kOpenResource[] = L"Cannot open document.\r\nInvalid document resource.\r\n";
const wchar_t kOpenFrame[] = L"Cannot open document.\r\nInvalid frame.\r\n";
// Ends with ": " so that UnknownKindMessage can append the whole path directly, then the line
// break.
const wchar_t kOpenKindHead[] =
    L"Cannot open document.\r\nOnly Velamor documents (.vlm) and ASCII data files (.txt, .dat, .csv) open: ";

// The refusal of a file that is neither a document nor ASCII data, naming
// the whole path.
std::wstring UnknownKindMessage(const std::wstring& path) { return kOpenKindHead + path + L"\r\n"; }
const wchar_t kDuplicateLimit[] = L"Cannot duplicate document.\r\nMaximum number of documents reached.\r\n";
const wchar_t kDuplicateTemplate[] = L"Cannot duplicate document.\r\nInvalid document template.\r\n";
const wchar_t kDuplicateResource[] = L"Cannot duplicate document.\r\nInvalid document resource.\r\n";
const wchar_t kDuplicateFrame[] = L"Cannot duplicate document.\r\nInvalid frame.\r\n";
const wchar_t kDuplicateMemory[] = L"Cannot duplicate document: insufficient memory.\r\n";
const wchar_t kDuplicateData[] = L"Cannot duplicate document: invalid data.\r\n";

// Compared exactly and without the dot, so "TXT" does not match; the caller must pass the
// extension in lower case.
bool IsAsciiExtension(const std::wstring& ext) { return ext == L"txt" || ext == L"dat" || ext == L"csv"; }

// The last four characters with only A to Z lowered, for example "Run.CSV" gives ".csv"; a path
// shorter than four characters comes back whole and so never equals a four-character extension.
std::wstring LowerTail(const std::wstring& path) {
  std::wstring tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  for (wchar_t& c : tail)
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
  return tail;
}

// A linear search over every document of the manager; documents of another type are skipped, and
// one with an empty own path never matches. Paths are compared exactly, so a case difference
// counts as another file.
CZeltaDoc* OpenDocumentWithPath(DocManager& docs, const std::wstring& path) {
  for (Document* d : docs.AllDocuments()) {
    auto* doc = dynamic_cast<CZeltaDoc*>(d);
    if (doc != nullptr && !doc->OwnPath().empty() && doc->OwnPath() == path) return doc;
  }
  return nullptr;
}

}  // namespace

// The busy word and the library's global error flag are cleared first, so only a failure raised by
// this copy makes the result 0.
int PastePlotFormat(PlotRecord* target, PlotRecord* source) {
  if (target == nullptr || source == nullptr) return 0;
  target->busy = 0;
  PlotErrorFlag = 0;
  pl_copy_format(target, source);
  return target->busy == 0 && PlotErrorFlag == 0 ? 1 : 0;
}

// Logged with an error box and the error icon; nothing happens when the host has no log.
void AppCommands::Refuse(const wchar_t* text) {
  if (OutputLog* log = host_->Services().log) log->OutputMessage(text, 1, 1, static_cast<int>(LogIcon::Error), -1);
}

CZeltaDoc* AppCommands::ActiveDocument() const {
  ViewFrame* frame = host_->ActiveChildFrame();
  return frame != nullptr ? dynamic_cast<CZeltaDoc*>(frame->GetActiveDocument()) : nullptr;
}

// The checks run in a fixed order: document limit, template 0, document of the right type, frame.
// Each failure logs its own text from the matching Refusals field and deletes whatever was made
// before it.
bool AppCommands::MakeDocumentAndFrame(const Refusals& text, DocTemplate** t, CZeltaDoc** doc, ViewFrame** frame) {
  if (host_->OpenDocuments() >= kMaxOpenDocuments) {
    Refuse(text.limit);
    return false;
  }
  *t = host_->Documents().TemplateAt(0);
  if (*t == nullptr) {
    Refuse(text.no_template);
    return false;
  }
  Document* made = (*t)->CreateNewDocument();
  *doc = dynamic_cast<CZeltaDoc*>(made);
  if (*doc == nullptr) {
    if (made != nullptr) (*t)->DeleteDocument(made);
    Refuse(text.no_document);
    return false;
  }
  // The document stays while its frame is made.
  (*doc)->auto_delete = false;
  *frame = (*t)->CreateNewFrame(*doc);
  (*doc)->auto_delete = true;
  // Auto-delete was off while the frame was made, so a failed frame left the document alive and it
  // is deleted here.
  if (*frame == nullptr) {
    Refuse(text.no_frame);
    (*t)->DeleteDocument(*doc);
    return false;
  }
  return true;
}

// A file handed over by the command line or a drop travels in the host's flag and path; both are
// cleared on every failure and after a handed-over success, so the next New starts blank.
void AppCommands::OnFileNew() {
  int32_t& handed = host_->HandedOver();
  std::wstring& file = host_->HandedOverFile();
  auto clear = [&] {
    handed = 0;
    file.clear();
  };
  DocTemplate* t = nullptr;
  CZeltaDoc* doc = nullptr;
  ViewFrame* frame = nullptr;
  if (!MakeDocumentAndFrame({kNewLimit, kNewTemplate, kNewResource, kNewFrame}, &t, &doc, &frame)) {
    clear();
    return;
  }
  const bool handed_over = handed != 0;
  const std::wstring path = handed_over ? file : std::wstring();
  // A handed-over document file is opened; any other handed-over path goes through OnNewDocument
  // with import_on_new set and the path stored.
  const bool document_file = handed_over && IsDocumentFileName(path);
  doc->import_on_new = handed_over ? 1 : 0;
  if (handed_over) doc->handed_over_path = path;

  bool made;
  if (document_file) {
    host_->BeginWaitCursor();
    made = doc->OnOpenDocument(path);
    host_->EndWaitCursor();
  } else {
    made = doc->OnNewDocument();
  }
  // Destroying the frame also removes the document, since auto-delete is on again.
  if (!made) {
    frame->DestroyFrame();  // the document goes with it
    clear();
    return;
  }
  // Only a blank new document is marked modified here; an opened or imported one is left as its
  // load set it.
  if (!handed_over) doc->SetModifiedFlag(true);
  t->InitialUpdateFrame(frame, doc);
  if (handed_over) clear();
}

// The extension picks the way in: ASCII data is imported through a new document, ".vlm" is opened
// with the wait cursor, anything else is refused here.
bool AppCommands::OpenOrImport(DocTemplate* t, CZeltaDoc* doc, ViewFrame* frame, const std::wstring& path) {
  const std::wstring ext = LowerExtension(path);
  bool made = false;
  if (IsAsciiExtension(ext)) {
    doc->import_on_new = 1;
    doc->handed_over_path = path;
    made = doc->OnNewDocument();
    // The import flag is put back to 0 on failure before the frame and document are destroyed
    // below.
    if (!made) doc->import_on_new = 0;
  } else if (ext == L"vlm") {
    host_->BeginWaitCursor();
    made = doc->OnOpenDocument(path);
    host_->EndWaitCursor();
  } else {
    // Every other refusal reports itself; this one is said here.
    Refuse(UnknownKindMessage(path).c_str());
  }
  // An unknown kind also reaches this point with made false, so its frame is destroyed too.
  if (!made) {
    frame->DestroyFrame();
    return false;
  }
  t->InitialUpdateFrame(frame, doc);
  return true;
}

// The document and frame are made before the dialog; a cancelled dialog destroys them.
// OpenOrImport logs its own refusals, so its result is not needed here.
void AppCommands::OnFileOpen() {
  DocTemplate* t = nullptr;
  CZeltaDoc* doc = nullptr;
  ViewFrame* frame = nullptr;
  if (!MakeDocumentAndFrame({kOpenLimit, kOpenTemplate, kOpenResource, kOpenFrame}, &t, &doc, &frame)) return;
  FileQuestion q;
  q.open = true;
  q.must_exist = true;
  q.filter = kOpenFilter;
  std::wstring path;
  if (!AskFile(host_->Services(), kDialogOpen, q, &path)) {
    frame->DestroyFrame();
    return;
  }
  OpenOrImport(t, doc, frame, path);
}

// The entry index is the offset of the command id from the first recent-file id: ID_FILE_MRU_FIRST
// + 2 reads list[2]. A path already open in a document only activates that document's data view.
void AppCommands::OnOpenRecentFile(int id) {
  RecentFiles* recent = host_->Services().recent;
  if (recent == nullptr) return;
  const int index = id - ID_FILE_MRU_FIRST;
  const std::vector<std::wstring> list = recent->List();
  if (index < 0 || index >= int(list.size()) || list[size_t(index)].empty()) return;
  const std::wstring path = list[size_t(index)];
  if (CZeltaDoc* open = OpenDocumentWithPath(host_->Documents(), path)) {
    if (View* v = open->FindView(kViewData))
      if (ViewFrame* f = v->GetParentFrame()) f->ActivateFrame();
    return;
  }
  DocTemplate* t = nullptr;
  CZeltaDoc* doc = nullptr;
  ViewFrame* frame = nullptr;
  if (!MakeDocumentAndFrame({kOpenLimit, kOpenTemplate, kOpenResource, kOpenFrame}, &t, &doc, &frame)) return;
  const std::wstring tail = LowerTail(path);
  // An entry of an unknown kind is taken off the recent list; a known kind that then fails to open
  // stays listed.
  if (tail != L".txt" && tail != L".dat" && tail != L".csv" && tail != L".vlm") {
    recent->Remove(index);
    frame->DestroyFrame();
    Refuse(UnknownKindMessage(path).c_str());
    return;
  }
  OpenOrImport(t, doc, frame, path);
}

// Uses the same index rule as OnOpenRecentFile.
void AppCommands::OnUpdateRecentFile(CmdUi* ui) {
  RecentFiles* recent = host_->Services().recent;
  const int index = ui->Id() - ID_FILE_MRU_FIRST;
  bool on = false;
  if (recent != nullptr) {
    const std::vector<std::wstring> list = recent->List();
    on = index >= 0 && index < int(list.size()) && !list[size_t(index)].empty();
  }
  ui->Enable(on);
}

// The limit is checked here before the source is looked at, and again inside MakeDocumentAndFrame.
// A source with no data returns without a message.
void AppCommands::OnWindowDuplicate() {
  if (host_->OpenDocuments() >= kMaxOpenDocuments) {
    Refuse(kDuplicateLimit);
    return;
  }
  CZeltaDoc* source = ActiveDocument();
  if (source == nullptr || source->Data() == nullptr || source->Data()->data_count < 1) return;
  DocTemplate* t = nullptr;
  CZeltaDoc* doc = nullptr;
  ViewFrame* frame = nullptr;
  if (!MakeDocumentAndFrame({kDuplicateLimit, kDuplicateTemplate, kDuplicateResource, kDuplicateFrame}, &t, &doc,
                            &frame))
    return;
  if (!doc->OnNewDocument()) {
    frame->DestroyFrame();
    return;
  }
  DocumentData* data = doc->Data();
  if (data == nullptr) {
    Refuse(kDuplicateMemory);
    frame->DestroyFrame();
    return;
  }
  // The copy carries the source's number; the duplicate keeps its own.
  const int32_t number = data->number;
  if (CopyDocumentData(data, source->Data(), doc->Context()) == 0) {
    Refuse(kDuplicateData);
    frame->DestroyFrame();
    return;
  }
  data->number = number;
  // The graphs show the copied data as after an import.
  doc->RescaleBothGraphs();
  doc->SetModifiedFlag(true);
  t->InitialUpdateFrame(frame, doc);
}

// FormatCopied is set only when the copy left no busy word or error flag, which is what enables
// Paste Format.
void AppCommands::OnCopyFormat() {
  PlotRecord* clip = host_->FormatClipboard();
  CZeltaDoc* doc = ActiveDocument();
  if (clip == nullptr || doc == nullptr || doc->CapacitancePlot() == nullptr) return;
  clip->busy = 0;
  PlotErrorFlag = 0;
  pl_copy(clip, doc->CapacitancePlot());
  if (clip->busy != 0 || PlotErrorFlag != 0) {
    Refuse(kCopyFormatFailed);
    return;
  }
  host_->FormatCopied() = 1;
}

// The undo state is saved before the paste; the document is marked modified and redrawn whatever
// the paste returns.
void AppCommands::OnPasteFormat() {
  PlotRecord* clip = host_->FormatClipboard();
  CZeltaDoc* doc = ActiveDocument();
  if (clip == nullptr || host_->FormatCopied() == 0 || doc == nullptr || doc->CapacitancePlot() == nullptr) return;
  doc->SaveUndoState();
  if (PastePlotFormat(doc->CapacitancePlot(), clip) == 0) Refuse(kPasteFormatFailed);
  doc->SetModifiedFlag(true);
  doc->UpdateAllViews(nullptr);
}

void AppCommands::OnUpdateCopyFormat(CmdUi* ui) { ui->Enable(host_->FormatClipboard() != nullptr); }

void AppCommands::OnUpdatePasteFormat(CmdUi* ui) {
  ui->Enable(host_->FormatClipboard() != nullptr && host_->FormatCopied() != 0);
}

void AppCommands::OnHelpContents() { OpenHelpFile(host_->ContentsHelpFile(), host_->Services()); }

// Nothing is shown when the host has no prompter.
void AppCommands::OnAppAbout() {
  Prompter* prompter = host_->Services().prompter;
  if (prompter == nullptr) return;
  DocumentHeader header;
  FillProgramHeader(&header);
  MessageQuestion q;
  q.caption = L"About Velamor";
  q.text = std::wstring(header.product) + L"\r\n" + header.description + L"\r\nBuilt " + header.build_date + L" " +
           header.build_time + L"\r\n" + header.owner;
  q.icon = PromptIcon::Information;
  prompter->Message(q);
}

// The dialog starts from the printer's current set-up and writes back only when the prompter
// returns true.
void AppCommands::OnFilePrintSetup() {
  PageSetupTarget* printer = host_->Printer();
  Prompter* prompter = host_->Services().prompter;
  if (printer == nullptr || prompter == nullptr) return;
  PageSetupQuestion q = printer->PageSetup();
  if (prompter->PageSetup(&q)) printer->SetPageSetup(q);
}

// The table is built once; DispatchCommand matches the id and phase against it, and the
// recent-file ids share one handler per phase through the ranges.
bool AppCommands::OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
  static const CommandEntry<AppCommands> table[] = {
      OnCommand(ID_FILE_NEW, &AppCommands::OnFileNew),
      OnCommand(ID_FILE_OPEN, &AppCommands::OnFileOpen),
      OnCommandRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &AppCommands::OnOpenRecentFile),
      OnUpdateRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &AppCommands::OnUpdateRecentFile),
      OnCommand(ID_WINDOW_DUPLICATE, &AppCommands::OnWindowDuplicate),
      OnCommand(ID_COPY_FORMAT, &AppCommands::OnCopyFormat),
      OnUpdate(ID_COPY_FORMAT, &AppCommands::OnUpdateCopyFormat),
      OnCommand(ID_PASTE_FORMAT, &AppCommands::OnPasteFormat),
      OnUpdate(ID_PASTE_FORMAT, &AppCommands::OnUpdatePasteFormat),
      OnCommand(ID_HELP_CONTENTS, &AppCommands::OnHelpContents),
      OnCommand(ID_APP_ABOUT, &AppCommands::OnAppAbout),
      OnCommand(ID_FILE_PRINT_SETUP, &AppCommands::OnFilePrintSetup),
  };
  return DispatchCommand(this, table, id, phase, ui);
}

}  // namespace velamor
