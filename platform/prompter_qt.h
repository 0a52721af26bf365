// The questions of the program on the desktop: message boxes, file, font and
// colour dialogs. The wait cursor is taken away while a question is open.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class QPrinter;

#include <functional>

#include "platform/services.h"

namespace velamor {

class QtPrompter : public Prompter {
 public:
  // owner: the window the dialogs belong to (given each time, since the
  // main window is made after the prompter).
  explicit QtPrompter(std::function<QWidget*()> owner = nullptr);

  PromptAnswer Message(const MessageQuestion& q) override;
  bool File(const FileQuestion& q, std::wstring* path) override;
  bool Font(LogFont* font) override;
  bool Color(ColorRef* color, ColorRef custom[16]) override;
  // The print dialog over the application's printer (none set: nothing prints).
  bool Print(PrintQuestion* q) override;
  // The page set-up dialog over the same printer, starting from *q.
  bool PageSetup(PageSetupQuestion* q) override;
  void SetPrinter(QPrinter* printer) { printer_ = printer; }

 private:
  QPrinter* printer_ = nullptr;
  QWidget* Owner() const;
  std::function<QWidget*()> owner_;
};

// "Desc|*.a;*.b|Desc2|*.c||" as a Qt name filter list ("Desc (*.a *.b)", ...).
QStringList QtNameFilters(const std::wstring& filter);
// The font dialog's font records and Qt fonts, at a screen's dots per inch.
QFont QFontFromLogFont(const LogFont& lf, int dpi_y);
LogFont LogFontFromQFont(const QFont& font, int dpi_y);
// The screen's vertical dots per inch (96 without a screen).
int ScreenDpiY();

}  // namespace velamor
