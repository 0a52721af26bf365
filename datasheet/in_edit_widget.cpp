#include "datasheet/in_edit_widget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "datasheet/cell_editing.h"
#include "datasheet/datasheet_widget.h"

namespace velamor::datasheet {

namespace {
// One end at a time: a focus change caused by ending (the grid opening the
// next editor) must not end a second time.
bool g_ending = false;
}  // namespace

CInEdit::CInEdit(CDatasheet* grid, QWidget* parent, const QRect& rect, int row, int col, const std::wstring& text,
                 unsigned key, wchar_t ch)
    : QLineEdit(parent), grid_(grid), row_(row), col_(col), initial_(text) {
  setObjectName("CInEdit");
  setFrame(false);
  setAlignment(Qt::AlignRight);
  setFont(grid->font());
  setGeometry(rect);
  setAcceptDrops(false);
  const EditStart start = EditStartFor(key, ch);
  started_by_key_ = start.started_by_key;
  setText(QString::fromWCharArray(text.c_str(), static_cast<qsizetype>(text.size())));
  show();
  setFocus(Qt::OtherFocusReason);
  if (start.select_all)
    selectAll();
  else
    end(false);
  if (start.delete_last) {
    end(false);
    backspace();
  }
  if (start.replace) insert(QString::fromWCharArray(&start.ch, 1));
  connect(this, &QLineEdit::textEdited, this, [this](const QString&) {
    Widen();
    grid_->OnChangeInPlaceEdit();
  });
  if (start.replace || start.delete_last) {
    Widen();
    grid_->OnChangeInPlaceEdit();
  }
}

std::wstring CInEdit::EditText() const { return text().left(254).toStdWString(); }

void CInEdit::Widen() {
  const QFontMetrics fm(font());
  const int need = fm.horizontalAdvance(text() + QStringLiteral("  "));
  if (need <= width()) return;
  const int limit = parentWidget() != nullptr ? parentWidget()->width() : x() + need;
  const int w = std::min(need, limit - x());
  if (w > width()) resize(w, height());
}

void CInEdit::EndWith(unsigned key, bool shift) {
  ending_key_ = key;
  ending_shift_ = shift;
  EndEdit();
}

void CInEdit::EndEdit() {
  if (ended_ || g_ending) return;
  g_ending = true;
  ended_ = true;
  hide();
  grid_->OnEndInPlaceEdit(this);
  g_ending = false;
  deleteLater();
}

bool CInEdit::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      keyPressEvent(k);
      return true;
    }
  }
  return QLineEdit::event(e);
}

void CInEdit::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
  switch (e->key()) {
    case Qt::Key_Escape:
      setText(QString::fromWCharArray(initial_.c_str(), static_cast<qsizetype>(initial_.size())));
      EndWith(VK_ESCAPE);
      return;
    case Qt::Key_Tab:
      EndWith(VK_TAB, (e->modifiers() & Qt::ShiftModifier) != 0);
      return;
    case Qt::Key_Backtab:
      EndWith(VK_TAB, true);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EndWith(VK_RETURN);
      return;
    default:
      break;
  }
  const unsigned vk = GridKeyFromQt(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
  if (vk != VK_NONE && EditorKeyAction(vk, ctrl, started_by_key_) == EditorKey::End) {
    EndWith(vk, (e->modifiers() & Qt::ShiftModifier) != 0);
    return;
  }
  QLineEdit::keyPressEvent(e);
  // Keys the line edit has no use for (Up, Down) stay in the editor.
  e->accept();
}

void CInEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  menu_shown_ = false;
}

void CInEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (ended_ || menu_shown_) return;
  // The activation moving to a menu (the window system may move it there
  // late, after the menu has closed) is no loss of the focus to the user.
  if (e->reason() == Qt::ActiveWindowFocusReason && qobject_cast<QMenu*>(QApplication::activeWindow()) != nullptr)
    return;
  EndWith(0);
}

// The line edit's own menu (Undo, Cut, Copy, Paste, ...) acts on the text
// being typed, so the edit stays open while the menu is shown, and until
// the editor has the focus again after it: the window system may move the
// activation to the menu and back after the menu has closed. A click in
// the grid that closes the menu ends the edit there, as any click does.
void CInEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  if (menu == nullptr) return;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu_shown_ = true;
  connect(menu, &QMenu::aboutToHide, this, [this] {
    QTimer::singleShot(0, this, [this] {
      if (!ended_ && !hasFocus()) setFocus(Qt::PopupFocusReason);
    });
  });
  menu->popup(e->globalPos());
  e->accept();
}

}  // namespace velamor::datasheet
