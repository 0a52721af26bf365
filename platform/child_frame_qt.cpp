#include "platform/child_frame_qt.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace velamor {

namespace {

// A maximized subwindow of a main window with a menu bar would put its
// buttons into the menu bar and rewrite the main title as
// "<title> - [<child>]"; the program builds that title itself. With this
// hint the maximized frame keeps its own caption instead.
class FrameStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_Workspace_FillSpaceOnMaximize) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

QStyle* SharedFrameStyle() {
  static QPointer<QStyle> style;
  static QStyle* base = nullptr;
  // A new one when the application's style changed (or the old one went).
  if (!style || base != QApplication::style()) {
    base = QApplication::style();
    auto* s = new FrameStyle;
    s->setBaseStyle(QStyleFactory::create(base->name()));
    s->setParent(qApp);
    style = s;
  }
  return style;
}

}  // namespace

ChildFrame::ChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
  setStyle(SharedFrameStyle());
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
