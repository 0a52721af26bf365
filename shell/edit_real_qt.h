// The number field (CEditReal) and the result field (CReadonlyEdit) of the
// dialogs, with SetEditRealValue and GetEditRealValue.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

#include "mathlib/mathlib.h"
#include "platform/services.h"

namespace velamor {

// A single-line edit for real numbers: typed letters other than "e" and
// "E", "/" and "*" are swallowed, and pasted text loses them too.
class CEditReal : public QLineEdit {
  Q_OBJECT
 public:
  explicit CEditReal(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnTextEdited(const QString& text);
};

// Writes the value into the field: with the format when it is given and
// usable, else by the program-wide fixed-or-exponent rule; tidied.
void SetEditRealValue(QLineEdit* edit, double value, const wchar_t* format, MathContext* ctx);
// The value of the field's whole text: 0.0 when empty, NaN when it is one
// character other than a digit, else the number reader's value.
double GetEditRealValue(const QLineEdit* edit);

// A read-only edit that shows results in its own text and background
// colours (black on white unless the dialog sets others before it is first
// shown). A multi-line one shows the end of its text when it first appears.
class CReadonlyEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit CReadonlyEdit(bool multi_line = false, QWidget* parent = nullptr);

  void SetTextColor(ColorRef color);
  void SetBackgroundColor(ColorRef color);
  ColorRef TextColor() const { return text_color_; }
  ColorRef BackgroundColor() const { return background_color_; }
  bool IsMultiLine() const { return multi_line_; }
  bool ScrolledOnce() const { return scrolled_once_; }

  void setText(const QString& text) { setPlainText(text); }
  QString text() const { return toPlainText(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ApplyColors();

  bool multi_line_;
  bool scrolled_once_ = false;
  ColorRef text_color_ = 0x000000;
  ColorRef background_color_ = 0xFFFFFF;
};

// A COLORREF (red in the low byte) as a QColor, and back.
QColor ColorFromRef(ColorRef c);
ColorRef RefFromColor(const QColor& c);

}  // namespace velamor
