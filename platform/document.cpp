/*
 * Links documents, their views and the frames that hold them. The manager owns the templates, and
 * each template owns its documents; a document keeps only a list of its views, and each view
 * points back to its document and frame. Both ends of each link are cleared on destruction.
 * Removing the last view of an auto-deleting document closes it: OnCloseDocument destroys the
 * frames, empties the document and asks its template to delete it. A closing_ flag keeps the view
 * removals made during a close from starting a second close.
 */
#include "platform/document.h"

#include <algorithm>

#include "platform/recent_file_list.h"

namespace velamor {

// ---- View -------------------------------------------------------------------

View::~View() {
  // The frame's pointer is cleared only if it still shows this view. The removal may close and
  // delete an auto-deleting document when this was its last view.
  if (frame_ && frame_->view_ == this) frame_->view_ = nullptr;
  if (document_) document_->RemoveView(this);
}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void View::OnUpdate(View*, int64_t, void*) {}

bool View::IsShown() const { return frame_ && frame_->IsFrameVisible(); }

// ---- ViewFrame ----------------------------------------------------------------

ViewFrame::~ViewFrame() {
  // Removes the view from its document first, which may close that document, then leaves the view
  // without a frame; the view itself is not deleted here.
  DetachView();
  if (view_) view_->frame_ = nullptr;
}

void ViewFrame::AttachView(View* view, Document* document) {
  view_ = view;
  // A null view just empties the frame.
  if (!view) return;
  view->frame_ = this;
  if (document) document->AddView(view);
}

void ViewFrame::DetachView() {
  // The frame keeps its view_ pointer.
  if (view_ && view_->document_) view_->document_->RemoveView(view_);
}

Document* ViewFrame::GetActiveDocument() const { return view_ ? view_->GetDocument() : nullptr; }

// ---- Document -------------------------------------------------------------------

Document::~Document() {
  // The views outlive their document with a null back pointer, so their destructors skip
  // RemoveView.
  for (View* v : views_) v->document_ = nullptr;
  views_.clear();
}

void Document::AddView(View* view) {
  // Adding a view twice does nothing. A view of another document is taken from that document
  // first, which may close it.
  if (!view || view->document_ == this) return;
  if (view->document_) view->document_->RemoveView(view);
  views_.push_back(view);
  view->document_ = this;
}

void Document::RemoveView(View* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return;
  views_.erase(it);
  view->document_ = nullptr;
  // The last view gone: the document goes too, unless it is closing already
  // (then its close deletes it once).
  if (views_.empty() && auto_delete && !closing_) OnCloseDocument();
}

View* Document::FindView(int view_kind) const {
  for (View* v : views_)
    if (v->ViewKind() == view_kind) return v;
  return nullptr;
}

void Document::UpdateAllViews(View* sender, int64_t hint, void* hint_object) {
  // A copy: an update may open or close views.
  const std::vector<View*> views = views_;
  // Views removed by an earlier update in this pass are skipped, and so is the sender.
  for (View* v : views)
    if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end()) v->OnUpdate(sender, hint, hint_object);
}

bool Document::OnNewDocument() {
  DeleteContents();
  path_.clear();
  modified_ = false;
  return true;
}

bool Document::OnOpenDocument(const std::wstring&) {
  DeleteContents();
  modified_ = false;
  return true;
}

void Document::OnCloseDocument() {
  if (closing_) return;
  closing_ = true;
  // The loop works on a copy, because destroying a frame may remove its view from views_ while the
  // loop runs.
  const std::vector<View*> views = views_;
  for (View* v : views) {
    ViewFrame* frame = v->GetParentFrame();
    if (frame)
      frame->DestroyFrame();
    else
      RemoveView(v);
  }
  // Views that were not removed through their frames are detached here.
  for (View* v : views_) v->document_ = nullptr;
  views_.clear();
  DeleteContents();
  // Once the template deletes the document, no member may be touched after this call. Without a
  // template, the flag is reset so the document can be closed again.
  if (template_)
    template_->DeleteDocument(this);  // deletes this
  else
    closing_ = false;
}

void Document::SetTitle(const std::wstring& title) {
  title_ = title;
  // The title callback is called only when the template, the manager and the callback are all
  // present.
  if (template_ && template_->GetDocManager() && template_->GetDocManager()->on_title_changed)
    template_->GetDocManager()->on_title_changed(this);
}

void Document::SetModifiedFlag(bool modified) { modified_ = modified; }

void Document::SetPathName(const std::wstring& path, bool add_to_recent) {
  path_ = path;
  if (add_to_recent)
    if (Application* app = GetApplication()) app->AddToRecentFileList(path);
}

Application* Document::GetApplication() const {
  // Null when the document has no template, or its template has no manager.
  if (!template_ || !template_->GetDocManager()) return nullptr;
  return template_->GetDocManager()->GetApplication();
}

// ---- DocTemplate -----------------------------------------------------------------

DocTemplate::DocTemplate(int resource_id, int view_kind, DocumentFactory documents, FrameFactory frames)
    : resource_id_(resource_id), view_kind_(view_kind), documents_(std::move(documents)), frames_(std::move(frames)) {}

DocTemplate::~DocTemplate() {
  // Documents left at the end go without their close (their frames are gone).
  for (auto& d : owned_) d->auto_delete = false;
  owned_.clear();
}

Document* DocTemplate::CreateNewDocument() {
  if (!documents_) return nullptr;
  // An empty factory, or one that returns null, gives no document.
  std::unique_ptr<Document> doc = documents_();
  if (!doc) return nullptr;
  doc->template_ = this;
  owned_.push_back(std::move(doc));
  return owned_.back().get();
}

ViewFrame* DocTemplate::CreateNewFrame(Document* document) {
  if (!frames_) return nullptr;
  ViewFrame* frame = frames_(this, document);
  if (frame) frame->SetTemplate(this);
  return frame;
}

void DocTemplate::InitialUpdateFrame(ViewFrame* frame, Document*, bool make_visible) {
  if (!frame) return;
  // The view gets its first update before the frame is shown.
  if (View* v = frame->GetActiveView()) v->OnInitialUpdate();
  if (make_visible) frame->ShowFrame(FrameShow::Normal);
}

void DocTemplate::DeleteDocument(Document* document) {
  auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& d) { return d.get() == document; });
  if (it == owned_.end()) return;
  // The document is moved out and erased first, so owned_ no longer lists it while its destructor
  // runs.
  std::unique_ptr<Document> gone = std::move(*it);
  owned_.erase(it);
  gone.reset();
}

std::vector<Document*> DocTemplate::GetDocuments() const {
  std::vector<Document*> out;
  for (const auto& d : owned_) out.push_back(d.get());
  return out;
}

// ---- DocManager ----------------------------------------------------------------------

DocManager::~DocManager() = default;

DocTemplate* DocManager::AddDocTemplate(std::unique_ptr<DocTemplate> t) {
  if (!t) return nullptr;
  t->manager_ = this;
  templates_.push_back(std::move(t));
  return templates_.back().get();
}

DocTemplate* DocManager::TemplateAt(int index) const {
  // An index out of range gives null.
  if (index < 0 || index >= int(templates_.size())) return nullptr;
  return templates_[size_t(index)].get();
}

std::vector<Document*> DocManager::AllDocuments() const {
  std::vector<Document*> out;
  for (const auto& t : templates_)
    for (Document* d : t->GetDocuments()) out.push_back(d);
  return out;
}

void DocManager::CloseAllDocuments() {
  // Works on a snapshot, because each close erases its document from its template's list.
  for (Document* d : AllDocuments()) d->OnCloseDocument();
}

// ---- Application -----------------------------------------------------------------------

Application::Application() : docs_(this) {}

Application::~Application() = default;

int Application::ExitInstance() {
  // The recent-file list is saved only if one exists.
  if (recent_) recent_->Save();
  return 0;
}

Document* Application::OpenDocumentFile(const std::wstring&) { return nullptr; }

void Application::AddToRecentFileList(const std::wstring& path) {
  if (recent_) recent_->Add(path);
}

}  // namespace velamor
