// The datasheet's size and input events: Qt's keys, mouse buttons, wheel
// and Tab handed to the Qt-free core as the grid's own codes.
#include "datasheet/datasheet_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QWheelEvent>

namespace velamor::datasheet {

// Maps Qt keys to the grid's key codes; letters give their capital code, e.g. Qt::Key_C gives 'A'
// + 2, which is 'C', and unknown keys give VK_NONE.
unsigned GridKeyFromQt(int qt_key, bool keypad) {
  switch (qt_key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    // Backtab shares VK_TAB; keyPressEvent adds the shift itself.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F2: return VK_F2;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Shift: return VK_SHIFT;
    // Plus counts only from the keypad.
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_NONE;
    default: break;
  }
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return static_cast<unsigned>('A' + (qt_key - Qt::Key_A));
  return VK_NONE;
}

namespace {

GridModifiers ModsOf(Qt::KeyboardModifiers m) {
  return GridModifiers{(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0};
}

// Fractional positions are cut toward zero.
GridPoint PointOf(const QPointF& p) { return GridPoint{static_cast<int>(p.x()), static_cast<int>(p.y())}; }

}  // namespace

// ----- Size and events ---------------------------------------------------------------------

void CDatasheet::resizeEvent(QResizeEvent* e) {
  // A resize that arrives while one is being handled is ignored through in_size_.
  if (in_size_) return;
  in_size_ = true;
  // The open editor is ended first, since its rect was fixed when it opened.
  EndEditing();
  QAbstractScrollArea::resizeEvent(e);
  // The same scroll bar extent is used for both bars.
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QRect area = contentsRect();
  core_.layout().SetArea(area.width(), area.height(), extent, extent);
  ScrollBarsChanged();
  in_size_ = false;
}

bool CDatasheet::focusNextPrevChild(bool next) {
  // When the grid keeps Tab, Qt's focus chain does not move.
  if (core_.keeps_tab) return false;
  return QAbstractScrollArea::focusNextPrevChild(next);
}

bool CDatasheet::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress && core_.keeps_tab) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Tab and Backtab without Ctrl are taken here before Qt's focus handling can consume them;
    // Ctrl+Tab still goes to the default handling.
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (k->modifiers() & Qt::ControlModifier) == 0) {
      keyPressEvent(k);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void CDatasheet::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) core_.OnLButtonDown(PointOf(e->position()), ModsOf(e->modifiers()));
  e->accept();
}

void CDatasheet::mouseMoveEvent(QMouseEvent* e) {
  core_.OnMouseMove(PointOf(e->position()), (e->buttons() & Qt::LeftButton) != 0);
  e->accept();
}

void CDatasheet::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) core_.OnLButtonUp(PointOf(e->position()));
  if (e->button() == Qt::RightButton) core_.OnRButtonUp(PointOf(e->position()));
  e->accept();
}

void CDatasheet::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) core_.OnLButtonDblClk(PointOf(e->position()));
  e->accept();
}

void CDatasheet::wheelEvent(QWheelEvent* e) {
  // Only the vertical wheel delta reaches the core.
  core_.OnMouseWheel(e->angleDelta().y());
  e->accept();
}

void CDatasheet::keyPressEvent(QKeyEvent* e) {
  const GridModifiers mods = ModsOf(e->modifiers());
  unsigned key = GridKeyFromQt(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
  GridModifiers m = mods;
  if (e->key() == Qt::Key_Backtab) m.shift = true;
  bool handled = false;
  // Backspace, Return and Escape skip OnKeyDown, so they can only arrive through OnChar below.
  if (key != VK_NONE && key != VK_BACK && key != VK_RETURN && key != VK_ESCAPE) handled = core_.OnKeyDown(key, m);
  // A key left unhandled and pressed without Ctrl is offered as its first character; DEL (0x7F) is
  // not.
  if (!handled && !mods.ctrl) {
    const QString text = e->text();
    if (!text.isEmpty()) {
      const std::wstring w = text.toStdWString();
      if (!w.empty() && w[0] != 0x7F) handled = core_.OnChar(w[0], m);
    }
  }
  // Keys neither step uses go on to the base class.
  if (handled)
    e->accept();
  else
    QAbstractScrollArea::keyPressEvent(e);
}
}  // namespace velamor::datasheet
