#include "platform/child_frame_qt.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMdiArea>

namespace velamor {

ChildFrame::ChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
  // Closing is the program's decision (OnCloseFrame); the window is deleted
  // only through DestroyFrame.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

ChildFrame::~ChildFrame() { DetachView(); }

void ChildFrame::SetView(QWidget* widget, View* view, Document* document) {
  setWidget(widget);
  AttachView(view, document);
}

void ChildFrame::SetFrameTitle(const std::wstring& title) { setWindowTitle(QString::fromStdWString(title)); }

std::wstring ChildFrame::GetFrameTitle() const { return windowTitle().toStdWString(); }

bool ChildFrame::IsFrameVisible() const { return !destroying_ && isVisible(); }

bool ChildFrame::IsFrameMaximized() const { return isMaximized(); }

void ChildFrame::ShowFrame(FrameShow how) {
  if (destroying_) return;
  switch (how) {
    case FrameShow::Normal:
      if (isMaximized() || isMinimized())
        showNormal();
      else
        show();
      break;
    case FrameShow::Maximized:
      showMaximized();
      break;
    case FrameShow::Minimized:
      showMinimized();
      break;
    case FrameShow::Hide:
      hide();
      break;
  }
}

void ChildFrame::ActivateFrame() {
  if (destroying_) return;
  if (!isVisible()) show();
  if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
  raise();
}

void ChildFrame::DestroyFrame() {
  if (destroying_) return;
  destroying_ = true;
  DetachView();
  hide();
  if (QMdiArea* area = mdiArea()) area->removeSubWindow(this);
  deleteLater();
}

void ChildFrame::OnCloseFrame() {
  if (Document* doc = GetActiveDocument()) doc->OnCloseDocument();
}

void ChildFrame::OnCaptionContextMenu(const QPoint&) {}

int ChildFrame::CaptionHeight() const {
  if (QWidget* w = widget()) return w->mapTo(this, QPoint()).y();
  return 0;
}

void ChildFrame::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (!destroying_) OnCloseFrame();
}

void ChildFrame::contextMenuEvent(QContextMenuEvent* event) {
  if (event->pos().y() >= 0 && event->pos().y() < CaptionHeight()) {
    OnCaptionContextMenu(event->globalPos());
    event->accept();
    return;
  }
  QMdiSubWindow::contextMenuEvent(event);
}

}  // namespace velamor
