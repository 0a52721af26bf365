// The output window.
#include "shell/output_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <new>

#include "resources/toolbar_icons.h"
#include "shell/placement_qt.h"

namespace velamor {

// A tool window of the main frame; the edit is a plain child with no layout, so resizeEvent alone
// sizes it.
CZeltaOutput::CZeltaOutput(QWidget* main_frame) : QDialog(main_frame, Qt::Tool), edit_(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("Output Window"));
  setObjectName(QStringLiteral("OutputWindow"));
  // The icon of the output window's toolbar button, as small and large icon.
  setWindowIcon(QIcon(QPixmap(icon_output_xpm)));
  setSizeGripEnabled(true);
  setMinimumSize(kTextWindowMinWidth, kTextWindowMinHeight);
  edit_->setObjectName(QStringLiteral("OutputEdit"));
  edit_->setReadOnly(true);
  // No wrapping and both scroll bars always shown: a long log line scrolls sideways instead of
  // breaking.
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setAcceptDrops(false);
  resize(kOutputWindowWidth, kOutputWindowHeight);
}

// Each call replaces the edit's whole text and then scrolls to the newest line; for example
// "a\r\nb" is shown as the two lines "a" and "b".
void CZeltaOutput::SetLogText(const std::wstring& log) {
  // The edit breaks lines at LF; the log's CR go.
  std::wstring shown;
  shown.reserve(log.size());
  for (wchar_t c : log)
    if (c != L'\r') shown += c;
  edit_->setPlainText(QString::fromStdWString(shown));
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
}

void CZeltaOutput::ForwardShortcuts(const QList<QAction*>& actions) { addActions(actions); }

void CZeltaOutput::keyPressEvent(QKeyEvent* event) {
  // Enter does nothing here; Escape hides (reject).
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CZeltaOutput::HideWindow() {
  hide();
  if (on_hidden_) on_hidden_();
}

void CZeltaOutput::reject() { HideWindow(); }

void CZeltaOutput::closeEvent(QCloseEvent* event) {
  // Ignoring the close keeps the window and its text alive; it is only hidden, as with Escape.
  event->ignore();
  HideWindow();
}

void CZeltaOutput::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  edit_->setGeometry(rect().adjusted(1, 1, -1, -1));
}

bool EnsureOutputWindow(QPointer<CZeltaOutput>* window, QWidget* main_frame, const Placement& fractions) {
  if (window == nullptr) return false;
  if (!window->isNull()) return true;
  CZeltaOutput* w = new (std::nothrow) CZeltaOutput(main_frame);
  if (w == nullptr) return false;
  *window = w;
  // False: the window keeps its own 400 by 220 size, and only its corner follows the fractions.
  PlaceNewWindow(w, main_frame, fractions, false);
  return true;
}

}  // namespace velamor
