// The output window (CZeltaOutput): a modeless tool window of the main frame
// with one read-only edit that shows the output log scrolled to its end.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

#include "shell/settings.h"

class QPlainTextEdit;
class QAction;

namespace velamor {

inline constexpr int kOutputWindowWidth = 400;  // the window's own size
inline constexpr int kOutputWindowHeight = 220;

class CZeltaOutput : public QDialog {
  Q_OBJECT
 public:
  explicit CZeltaOutput(QWidget* main_frame);

  // The log as it stands, scrolled to its end.
  void SetLogText(const std::wstring& log);
  QPlainTextEdit* Edit() const { return edit_; }
  // Called when Escape or the close box hide the window (the main frame
  // clears its output-visible flag).
  void SetOnHidden(std::function<void()> on_hidden) { on_hidden_ = std::move(on_hidden); }
  // Actions of the main frame whose shortcuts also work here (Save, Close).
  void ForwardShortcuts(const QList<QAction*>& actions);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;
  void accept() override {}

 private:
  void HideWindow();

  QPlainTextEdit* edit_;
  std::function<void()> on_hidden_;
};

// Makes sure the output window exists: a window that is gone is forgotten,
// a new one is created hidden as a tool window of the main frame and placed
// by the fractions (keeping its size). False when it cannot be created.
bool EnsureOutputWindow(QPointer<CZeltaOutput>* window, QWidget* main_frame, const Placement& fractions);

}  // namespace velamor
