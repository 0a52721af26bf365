// CZeltaConsole: the console window, a modeless window whose client area is
// the console edit, with its menu bar (functions and constants to insert,
// angle units, font and colour, the keypad, console files) and the history
// kept between runs in "ConsoleHistory.par". Closing only hides it.
#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "console/calculator.h"
#include "console/console_edit_widget.h"
#include "platform/services.h"
#include "shell/settings.h"

class QAction;
class QMenuBar;

namespace velamor {

class CNumPadDlg;

// What the console is given by the application and the main frame.
struct ConsoleEnvironment {
  Calculator* calculator = nullptr;
  AppServices services;             // prompter, output log, clipboard, opener
  AppOptions* options = nullptr;    // the console font and colour
  std::wstring data_folder;         // where "ConsoleHistory.par" is kept
  std::wstring help_file;           // the console's help PDF
  // Commands for the main frame and the application: F8 (View Output
  // Window), F9 (View Console Window) and About.
  std::function<void(int command)> send_to_main;
  // The console was closed (hidden): the main frame clears its flag.
  std::function<void()> on_closed;
};

class CZeltaConsole : public QWidget {
  Q_OBJECT

 public:
  // The keypad sits this far below the console's top.
  static constexpr int kKeypadTopOffset = 48;

  explicit CZeltaConsole(ConsoleEnvironment env, QWidget* parent = nullptr);
  ~CZeltaConsole() override;

  // Runs a menu or context-menu command; false when the console has none.
  bool OnCommand(int id);

  CConsoleEdit* Edit() const { return edit_; }
  CNumPadDlg* Keypad() const { return keypad_.get(); }
  QMenuBar* MenuBar() const { return menu_bar_; }
  QAction* Action(int id) const;
  std::wstring HistoryPath() const;
  void InsertFunction(const std::wstring& text, int back);
  void Reset();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void ApplyFont();
  void ApplyColor();
  void SetUnit(AngleUnit unit);
  void SaveConsoleFile();
  void ReplayConsoleFile();
  void ChooseFont();
  void ChooseColor();
  void ShowKeypad();
  void CloseConsole();
  void Log(const std::wstring& text, int box, int icon);
  void FocusEnd();
  // After one of the console's own dialogs: the console in front and active
  // again, the caret at the end of its edit.
  void BackFromDialog();

  ConsoleEnvironment env_;
  CConsoleEdit* edit_ = nullptr;
  QMenuBar* menu_bar_ = nullptr;
  std::unique_ptr<CNumPadDlg> keypad_;
  std::map<int, QAction*> actions_;  // the menu bar's, by command id
};

}  // namespace velamor
