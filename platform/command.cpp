/*
 * Runs the router's two phases over a route fetched afresh at each call, and builds that route
 * from its parts: Update stops at the first target that answers, and Execute uses Update as a gate
 * before asking targets in the same order.
 */
#include "platform/command.h"

#include "platform/document.h"

namespace velamor {

std::vector<CommandTarget*> CommandRouter::Route() const {
  if (!source_) return {};
  return source_();
}

CmdUi CommandRouter::Update(int id) const {
  CmdUi ui(id);
  for (CommandTarget* t : Route()) {
    if (t && t->OnCmdMsg(id, CmdPhase::Update, &ui)) {
      ui.SetHandled(true);
      return ui;
    }
  }
  // No target answered, so the command shows disabled and stays unhandled.
  ui.Enable(false);
  return ui;
}

bool CommandRouter::Execute(int id) const {
  if (!Update(id).IsEnabled()) return false;
  bool done = false;
  for (CommandTarget* t : Route()) {
    if (t && t->OnCmdMsg(id, CmdPhase::Execute, nullptr)) {
      done = true;
      break;
    }
  }
  // after_command also runs when no target ran the command, but never when the update disabled it.
  if (after_command) after_command(id);
  return done;
}

std::vector<CommandTarget*> MakeCommandRoute(View* active_view, ViewFrame* child_frame, CommandTarget* application,
                                             CommandTarget* main_frame) {
  std::vector<CommandTarget*> route;
  if (active_view) {
    route.push_back(active_view);
    if (Document* doc = active_view->GetDocument()) route.push_back(doc);
  }
  if (child_frame) route.push_back(child_frame);
  if (application) route.push_back(application);
  if (main_frame) route.push_back(main_frame);
  return route;
}

}  // namespace velamor
