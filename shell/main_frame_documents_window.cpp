// The main frame and the documents' views: a view of a kind shown, hidden
// or made for a document, and the files dropped on the main window opened.
#include "shell/main_frame_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "shell/app_rules.h"
#include "shell/placement.h"
#include "shell/view_kinds.h"
#include "shell/zelta_app.h"

namespace velamor {

// ---- ShowDocumentView --------------------------------------------------------------------------------

// Shows, hides or creates the view of a kind for the active document: an
// existing view is shown (maximized when the active child is) when it is
// hidden or force is set, else hidden (0); a missing one gets a new frame of
// the template, placed at (x, y) when the document has no placed frame yet
// (moved back inside the client area where it would reach past it).
int CMainFrame::ShowDocumentView(DocTemplate* doc_template, int view_kind, bool force, int x, int y) {
  ChildFrame* active = ActiveChildFrame();
  if (!active) return 0;
  return ShowViewOfDocument(active->GetActiveDocument(), active->IsFrameMaximized(), doc_template, view_kind, force,
                            x, y);
}

int CMainFrame::ShowViewOfDocument(Document* doc, bool maximized, DocTemplate* doc_template, int view_kind,
                                   bool force, int x, int y) {
  if (!doc) return 0;
  if (View* view = doc->FindView(view_kind)) {
    ViewFrame* frame = view->GetParentFrame();
    if (!frame || !IsProgramViewKind(view_kind)) return 0;
    if (!frame->IsFrameVisible() || force) {
      frame->ShowFrame(maximized ? FrameShow::Maximized : FrameShow::Normal);
      frame->ActivateFrame();
      return 1;
    }
    frame->ShowFrame(FrameShow::Hide);
    OnSubWindowActivated();
    return 0;
  }
  if (!doc_template || !IsProgramViewKind(view_kind)) return 0;
  ViewFrame* frame = doc_template->CreateNewFrame(doc);
  if (!frame) return 0;
  doc_template->InitialUpdateFrame(frame, doc);
  View* view = doc->FindView(view_kind);
  if (view && view->GetParentFrame()) view->GetParentFrame()->ActivateFrame();
  auto* placed = dynamic_cast<FramePlacementFlag*>(doc);
  if ((!placed || !placed->FramesPlaced()) && x != 0 && y != 0) {
    // At (x, y) with its size, moved back inside the client area where it
    // would reach past it.
    if (auto* w = dynamic_cast<QWidget*>(frame)) {
      const QRect area = mdi_->viewport()->rect();
      const WinRect r = KeepInside(WinRect{x, y, x + w->width(), y + w->height()},
                                   WinRect{0, 0, area.width(), area.height()});
      w->move(r.left, r.top);
    }
    if (placed) placed->FramesPlaced() = 1;
  }
  return 1;
}

// ---- Drops --------------------------------------------------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::wstring> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
  event->acceptProposedAction();
  // Handled from a queued call: a question asked inside the drop would keep
  // the drag source waiting.
  QTimer::singleShot(0, this, [this, paths] { HandleDroppedFiles(paths); });
}

void CMainFrame::HandleDroppedFiles(const std::vector<std::wstring>& paths) {
  if (!app_ || app_->IsBusy()) return;  // the pump runs drops inside long operations
  for (const std::wstring& p : DroppedFilesToOpen(paths, app_->open_documents)) {
    if (app_->open_documents >= kMaxOpenDocuments) break;
    app_->HandOverFile(p);
  }
}
}  // namespace velamor
