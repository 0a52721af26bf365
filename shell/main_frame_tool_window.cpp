// The main frame's console and output windows: made on demand, shown and
// hidden by their View commands, placed by their stored fractions.
#include "shell/main_frame_window.h"

#include "shell/placement_qt.h"
#include "shell/zelta_app.h"

namespace velamor {

namespace {

// The console and output windows open wide enough for a line of this many
// characters when no placement is stored.
constexpr int kToolWindowLineChars = 60;

}  // namespace

// ---- Console and output windows ------------------------------------------------------------------

WinRect CMainFrame::MainRect() const {
  const QRect r = frameGeometry();
  return WinRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

void CMainFrame::SetOutputFactory(ToolWindowFactory factory, std::function<void(QWidget*, const std::wstring&)> set_text) {
  output_factory_ = std::move(factory);
  output_set_text_ = std::move(set_text);
}

void CMainFrame::PlaceToolWindow(QWidget* w, const Placement& fractions) {
  // Without stored fractions (a first start) the window opens at the
  // default place large enough for its title and a line of text.
  if (!PlacementMainLargeEnough(MainRect()) || !PlacementValid(fractions))
    w->resize(TextWindowSizeForLine(w, kToolWindowLineChars));
  // Where the window system does not let a program place its windows, it
  // places them itself.
  PlaceNewWindow(w, this, fractions, true);
}

bool CMainFrame::EnsureToolWindow(ToolWindowSlot* slot, const ToolWindowFactory& factory, const Placement& fractions,
                                  const wchar_t* failure) {
  if (slot->made && !slot->window) slot->made = false;  // the window is gone
  if (slot->window) return true;
  QWidget* w = factory ? factory(this) : nullptr;
  if (!w) {
    if (app_) app_->OutputMessage(failure, 0, 1, 2, -1);
    return false;
  }
  slot->window = w;
  slot->made = true;
  slot->visible = false;
  PlaceToolWindow(w, fractions);
  return true;
}

bool CMainFrame::ToolWindowOnScreen(const ToolWindowSlot& slot) {
  return slot.window && slot.window->isVisible() && !slot.window->isMinimized();
}

void CMainFrame::ToggleToolWindow(ToolWindowSlot* slot) {
  // What the user sees decides: a minimized window is brought back, not hidden.
  slot->visible = ToolWindowOnScreen(*slot);
  if (slot->visible) {
    slot->window->hide();
    slot->visible = false;
    return;
  }
  if (slot->window->isMinimized())
    slot->window->showNormal();
  else
    slot->window->show();
  slot->window->raise();
  slot->window->activateWindow();
  slot->visible = true;
}

void CMainFrame::OnViewConsole() {
  if (!EnsureToolWindow(&console_, console_factory_, app_ ? app_->Options().console_place : Placement{},
                        L"Cannot show console window: internal error.\r\n"))
    return;
  ToggleToolWindow(&console_);
}

void CMainFrame::OnViewOutput() {
  if (!EnsureToolWindow(&output_, output_factory_, app_ ? app_->Options().output_place : Placement{},
                        L"Cannot show output window: internal error.\r\n"))
    return;
  if (output_set_text_ && app_ && app_->Log()) output_set_text_(output_.window, app_->Log()->Log());
  ToggleToolWindow(&output_);
}

void CMainFrame::OnUpdateViewConsole(CmdUi*) { console_.visible = ToolWindowOnScreen(console_); }
void CMainFrame::OnUpdateViewOutput(CmdUi*) { output_.visible = ToolWindowOnScreen(output_); }

bool CMainFrame::EnsureOutputWindow() {
  if (output_.made && !output_.window) output_.made = false;
  if (output_.window) return true;
  QWidget* w = output_factory_ ? output_factory_(this) : nullptr;
  if (!w) return false;
  output_.window = w;
  output_.made = true;
  output_.visible = false;
  PlaceToolWindow(w, app_ ? app_->Options().output_place : Placement{});
  return true;
}

void CMainFrame::SetOutputText(const std::wstring& log) {
  if (output_.window && output_set_text_) output_set_text_(output_.window, log);
}

void CMainFrame::StoreToolWindowPlacement(ToolWindowSlot* slot, Placement* fractions) {
  if (!slot->window) return;
  StoreWindowPlacement(slot->window, this, fractions);
  delete slot->window;
  slot->visible = false;
  slot->made = false;
}
}  // namespace velamor
