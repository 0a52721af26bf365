// Placing top-level windows by fractions of the main window.
#include "shell/placement_qt.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace velamor {

namespace {

// The outer rectangle a window was placed at, kept on the window until its
// frame is known (then the inner size that gives it can be set).
const char* const kPendingOuter = "velamorPendingOuterRect";

// Room the window system's title bar takes beside the title: the buttons
// and the margins, in lines of the title font.
constexpr int kTitleButtonsInLines = 5;

bool FrameKnown(const QWidget* w) { return w->frameGeometry().size() != w->geometry().size(); }

// Sets the window's frame to `outer`: the size of the inner part is the outer
// size less the frame (0 while the frame is not known yet), the frame's top
// left goes to the corner (where the window system allows placing).
void ApplyOuter(QWidget* w, const QRect& outer, bool sized) {
  if (sized && outer.width() > 0 && outer.height() > 0) {
    const QSize frame_extra = w->frameGeometry().size() - w->geometry().size();
    w->resize(outer.size() - frame_extra);
  }
  // The compositor places windows under Wayland; moving would be ignored.
  if (WindowSystemAllowsPlacement()) w->move(outer.topLeft());
}

// The outer rectangle of a window placed by the fractions (or at the default
// place) of the main window, for the window's outer size now.
QRect Placed(const QWidget* window, const QWidget* main_window, const Placement& fractions, bool sized) {
  const QRect outer = window->frameGeometry();
  return ToQRect(PlaceByFractions(ToWinRect(main_window->frameGeometry()), fractions, outer.width(), outer.height(),
                                  sized));
}

// Places a new window again once the window system has put a frame around
// it: before the first show the frame is unknown, and under a window manager
// it comes only once the window is mapped. The first event that shows a
// frame places the window with it (a window that keeps its size keeps its
// inner size, and its frame goes where the rule puts it); then the placer
// goes. A window that never gets a frame stays where it was put.
class FramePlacer : public QObject {
 public:
  FramePlacer(QWidget* window, const QWidget* main_window, const Placement& fractions, bool sized)
      : QObject(window), window_(window), main_(main_window), fractions_(fractions), sized_(sized) {
    window->setProperty(kPendingOuter, Placed(window, main_window, fractions, sized));
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowActivate:
        if (window_->isVisible() && FrameKnown(window_)) Done();
        break;
      default: break;
    }
    return false;
  }

 private:
  void Done() {
    window_->removeEventFilter(this);
    const QRect outer = window_->property(kPendingOuter).toRect();
    window_->setProperty(kPendingOuter, QVariant());
    // A window whose size the fractions give gets that outer size; one that
    // keeps its size is placed with its frame.
    ApplyOuter(window_, main_ ? Placed(window_, main_, fractions_, sized_) : outer, sized_);
    deleteLater();
  }

  QWidget* window_;
  QPointer<const QWidget> main_;
  Placement fractions_;
  bool sized_;
};

// The text edit a window shows its text in, or none.
QAbstractScrollArea* TextEditOf(QWidget* window) {
  if (auto* e = window->findChild<QPlainTextEdit*>()) return e;
  if (auto* e = window->findChild<QTextEdit*>()) return e;
  return nullptr;
}

}  // namespace

WinRect ToWinRect(const QRect& r) { return WinRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

QRect ToQRect(const WinRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

bool WindowSystemAllowsPlacement() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect OuterRect(const QWidget* window) {
  if (window == nullptr) return QRect();
  // Placed but not framed yet: the rectangle it will have.
  const QVariant pending = window->property(kPendingOuter);
  if (pending.isValid()) return pending.toRect();
  return window->frameGeometry();
}

void PlaceNewWindow(QWidget* window, const QWidget* main_window, const Placement& fractions,
                    bool size_from_fractions) {
  if (window == nullptr || main_window == nullptr) return;
  ApplyOuter(window, Placed(window, main_window, fractions, size_from_fractions), size_from_fractions);
  if (!FrameKnown(window)) new FramePlacer(window, main_window, fractions, size_from_fractions);
}

bool StoreWindowPlacement(const QWidget* window, const QWidget* main_window, Placement* fractions) {
  if (window == nullptr || main_window == nullptr || !WindowSystemAllowsPlacement()) return false;
  return StorePlacement(ToWinRect(main_window->frameGeometry()), ToWinRect(OuterRect(window)), fractions);
}

QSize TextWindowSizeForLine(QWidget* window, int chars) {
  if (window == nullptr) return QSize();
  QSize size = window->size();
  // The line in the edit's font, with the edit's frame, margins and
  // vertical scroll bar, and what the window puts around the edit.
  if (QAbstractScrollArea* edit = TextEditOf(window)) {
    const QFontMetrics fm(edit->font());
    int line = fm.horizontalAdvance(QString(chars, QLatin1Char('0'))) + fm.averageCharWidth();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) line += 2 * int(plain->document()->documentMargin());
    if (auto* rich = qobject_cast<QTextEdit*>(edit)) line += 2 * int(rich->document()->documentMargin());
    line += 2 * edit->frameWidth() + edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
    int around = 2;  // the output window's edit leaves a pixel on each side
    if (QLayout* layout = window->layout()) {
      const QMargins m = layout->contentsMargins();
      around = std::max(around, m.left() + m.right());
    }
    size.setWidth(std::max(size.width(), line + around));
    // Room for a few lines below the line.
    const int lines = 8 * fm.lineSpacing() + 2 * edit->frameWidth() +
                      edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
    const int chrome = window->layout() != nullptr ? window->layout()->sizeHint().height() - edit->sizeHint().height()
                                                   : 2;
    size.setHeight(std::max(size.height(), lines + std::max(chrome, 2)));
  }
  // The title whole, with the title bar's buttons beside it.
  const QFontMetrics title(QApplication::font());
  size.setWidth(std::max(size.width(), title.horizontalAdvance(window->windowTitle()) +
                                           kTitleButtonsInLines * title.height()));
  return size.expandedTo(window->minimumSize());
}

}  // namespace velamor
