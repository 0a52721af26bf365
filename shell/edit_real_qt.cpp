// Number and result fields of the dialogs.
#include "shell/edit_real_qt.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "shell/edit_real.h"

namespace velamor {

QColor ColorFromRef(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

ColorRef RefFromColor(const QColor& c) {
  return static_cast<ColorRef>(c.red()) | static_cast<ColorRef>(c.green()) << 8 |
         static_cast<ColorRef>(c.blue()) << 16;
}

// ---- CEditReal --------------------------------------------------------------

CEditReal::CEditReal(QWidget* parent) : QLineEdit(parent) {
  // Files dropped on a dialog are not number texts.
  setAcceptDrops(false);
  connect(this, &QLineEdit::textEdited, this, &CEditReal::OnTextEdited);
}

void CEditReal::keyPressEvent(QKeyEvent* event) {
  // Shortcuts (Ctrl, Alt) and keys without text go to the edit as usual.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QString text = event->text();
  if (mods == Qt::NoModifier && text.size() == 1 && EditRealSwallows(static_cast<wchar_t>(text.at(0).unicode()))) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// Pasted text reaches no key filter: the swallowed characters are taken out
// here, the caret kept at the same place in what remains.
void CEditReal::OnTextEdited(const QString& text) {
  // Pasted or otherwise edited text is filtered here; setText from SetEditRealValue does not emit
  // textEdited, so this handler never re-enters itself.
  const std::wstring wide = text.toStdWString();
  const std::wstring kept = EditRealFiltered(wide);
  // When nothing was swallowed, the edit is left as it is, with the caret where the user put it.
  if (kept == wide) return;
  const int caret = cursorPosition();
  // The new caret is the filtered length of the text left of the old caret. For example, in
  // "12ab3" with the caret at 4 (after "b"), "12ab" filters to "12", so the caret lands at 2 in
  // "123".
  const std::wstring before = EditRealFiltered(text.left(caret).toStdWString());
  setText(QString::fromStdWString(kept));
  // The length is taken after converting back to QString, so it counts UTF-16 units as
  // cursorPosition does, not wchar_t units.
  setCursorPosition(static_cast<int>(QString::fromStdWString(before).size()));
}

void SetEditRealValue(QLineEdit* edit, double value, const wchar_t* format, MathContext* ctx) {
  // A null edit gets nothing written.
  if (edit == nullptr) return;
  edit->setText(QString::fromStdWString(EditRealText(value, format, ctx)));
}

double GetEditRealValue(const QLineEdit* edit) {
  // A null edit reads as 0.0, the same as an empty field.
  if (edit == nullptr) return 0.0;
  return EditRealValue(edit->text().toStdWString());
}

// ---- CReadonlyEdit ----------------------------------------------------------

CReadonlyEdit::CReadonlyEdit(bool multi_line, QWidget* parent) : QPlainTextEdit(parent), multi_line_(multi_line) {
  setReadOnly(true);
  setAcceptDrops(false);
  if (!multi_line_) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next widget instead of going into the one-line field.
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
    // The fixed height is one font line plus the top and bottom frame plus 4 pixels, so a line
    // with the 1-pixel document margin fits without a scroll bar.
    const int line = fontMetrics().height();
    setFixedHeight(line + 2 * frameWidth() + 4);
  }
  ApplyColors();
}

void CReadonlyEdit::SetTextColor(ColorRef color) {
  text_color_ = color;
  ApplyColors();
}

void CReadonlyEdit::SetBackgroundColor(ColorRef color) {
  background_color_ = color;
  ApplyColors();
}

void CReadonlyEdit::ApplyColors() {
  QPalette p = palette();
  // All three colour groups are set, so the colours hold while the window is inactive or the
  // widget is disabled.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Text, ColorFromRef(text_color_));
    p.setColor(g, QPalette::Base, ColorFromRef(background_color_));
  }
  setPalette(p);
}

void CReadonlyEdit::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  // scrolled_once_ is set after the first show, even for single-line fields, so later shows keep
  // the user's scroll position.
  if (scrolled_once_) return;
  if (multi_line_) {
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
  }
  scrolled_once_ = true;
}

}  // namespace velamor
