// Commands: the state an update handler gives a command (CmdUi), the targets
// that handle commands through a table per class (CommandTarget,
// CommandEntry, DispatchCommand) and the router that walks the route of
// targets (CommandRouter). Qt-free: the Qt side maps each id to a QAction and
// hands its trigger to the router.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velamor {

// What an update handler sets for one command: enabled, check mark (0 off,
// 1 on, 2 indeterminate), radio mark and text. What a handler leaves alone
// keeps its value on the menu item or button.
class CmdUi {
 public:
  explicit CmdUi(int id = 0) : id_(id) {}
  int Id() const { return id_; }

  void Enable(bool on = true) { enabled_ = on; }
  void SetCheck(int check = 1) { check_ = check; }
  void SetRadio(bool on = true) { radio_ = on; }
  void SetText(const std::wstring& text) { text_ = text; }

  bool IsEnabled() const { return enabled_; }
  // The check mark, when a handler set one.
  std::optional<int> Check() const { return check_; }
  std::optional<bool> Radio() const { return radio_; }
  std::optional<std::wstring> Text() const { return text_; }
  // true once some target on the route answered for this command.
  bool Handled() const { return handled_; }
  void SetHandled(bool h) { handled_ = h; }

 private:
  int id_;
  bool enabled_ = true;
  bool handled_ = false;
  std::optional<int> check_;
  std::optional<bool> radio_;
  std::optional<std::wstring> text_;
};

enum class CmdPhase { Update, Execute };

// Something on the command route. OnCmdMsg returns true when this target
// handles the id: in the Update phase it has filled *ui (a target with a
// command handler and no update handler enables the command); in the
// Execute phase it has run the command.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  virtual bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
    (void)id;
    (void)phase;
    (void)ui;
    return false;
  }
};

// One line of a class's command table: a command handler, a range handler
// (gets the id) or an update handler, for one id or an id range.
template <class T>
struct CommandEntry {
  int first = 0;
  int last = 0;
  void (T::*on_command)() = nullptr;
  void (T::*on_range)(int id) = nullptr;
  void (T::*on_update)(CmdUi* ui) = nullptr;
};

template <class T>
constexpr CommandEntry<T> OnCommand(int id, void (T::*handler)()) {
  return CommandEntry<T>{id, id, handler, nullptr, nullptr};
}
template <class T>
constexpr CommandEntry<T> OnCommandRange(int first, int last, void (T::*handler)(int)) {
  return CommandEntry<T>{first, last, nullptr, handler, nullptr};
}
template <class T>
constexpr CommandEntry<T> OnUpdate(int id, void (T::*handler)(CmdUi*)) {
  return CommandEntry<T>{id, id, nullptr, nullptr, handler};
}
template <class T>
constexpr CommandEntry<T> OnUpdateRange(int first, int last, void (T::*handler)(CmdUi*)) {
  return CommandEntry<T>{first, last, nullptr, nullptr, handler};
}

// Runs a class's table for one id. Use in an override of OnCmdMsg:
//   static const CommandEntry<CMine> table[] = {OnCommand(ID_X, &CMine::OnX), ...};
//   return DispatchCommand(this, table, id, phase, ui) || Base::OnCmdMsg(id, phase, ui);
// Nothing of *self is touched after a command handler returns, so a handler
// may delete the object.
template <class T, std::size_t N>
bool DispatchCommand(T* self, const CommandEntry<T> (&table)[N], int id, CmdPhase phase, CmdUi* ui) {
  if (phase == CmdPhase::Update) {
    bool has_command = false;
    for (const CommandEntry<T>& e : table) {
      if (id < e.first || id > e.last) continue;
      if (e.on_update) {
        if (ui) {
          (self->*e.on_update)(ui);
          ui->SetHandled(true);
        }
        return true;
      }
      if (e.on_command || e.on_range) has_command = true;
    }
    if (has_command && ui) {
      ui->Enable(true);
      ui->SetHandled(true);
    }
    return has_command;
  }
  for (const CommandEntry<T>& e : table) {
    if (id < e.first || id > e.last) continue;
    if (e.on_command) {
      (self->*e.on_command)();
      return true;
    }
    if (e.on_range) {
      (self->*e.on_range)(id);
      return true;
    }
  }
  return false;
}

// Walks the route (active view, its document, the child frame, the
// application, the main frame; the route source gives it at each call).
// Update: the first target that answers sets the state; a command nobody
// handles is disabled. Execute: the update is run again first, a disabled
// command is dropped, then the first target with a handler runs it.
class CommandRouter {
 public:
  using RouteSource = std::function<std::vector<CommandTarget*>()>;

  CommandRouter() = default;
  explicit CommandRouter(RouteSource source) : source_(std::move(source)) {}
  void SetRouteSource(RouteSource source) { source_ = std::move(source); }

  CmdUi Update(int id) const;
  // true when a target ran the command.
  bool Execute(int id) const;

  // Called after every executed command (the Qt side re-runs its toolbar
  // update handlers there).
  std::function<void(int id)> after_command;

 private:
  std::vector<CommandTarget*> Route() const;
  RouteSource source_;
};

class View;
class ViewFrame;

// The route of DESIGN order from its parts; absent parts are left out.
std::vector<CommandTarget*> MakeCommandRoute(View* active_view, ViewFrame* child_frame, CommandTarget* application,
                                             CommandTarget* main_frame);

}  // namespace velamor
