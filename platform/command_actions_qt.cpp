/*
 * Keeps one QAction per command id and keeps them in step with the router: a trigger executes the
 * id and then refreshes every action, a watched menu refreshes its own items as it opens, and a
 * timer refreshes all actions once SetUpdateInterval starts it.
 */
#include "platform/command_actions_qt.h"

namespace velamor {

namespace {
const char* const kIdProperty = "velamorCommandId";
}

CommandActions::CommandActions(CommandRouter* router, QObject* parent) : QObject(parent), router_(router) {
  connect(&timer_, &QTimer::timeout, this, &CommandActions::UpdateAll);
  // The interval is only set here; the timer does not run until SetUpdateInterval starts it.
  timer_.setInterval(200);
}

QAction* CommandActions::Action(int id) {
  if (QAction* a = actions_.value(id, nullptr)) return a;
  QAction* a = new QAction(this);
  a->setProperty(kIdProperty, id);
  connect(a, &QAction::triggered, this, [this, id] {
    router_->Execute(id);
    UpdateAll();
  });
  actions_.insert(id, a);
  return a;
}

int CommandActions::IdOf(const QAction* action) {
  if (!action) return 0;
  const QVariant v = action->property(kIdProperty);
  // An action without the id property, such as one made elsewhere, gives 0, which UpdateMenu
  // skips.
  return v.isValid() ? v.toInt() : 0;
}

void CommandActions::Apply(QAction* action, const CmdUi& ui) {
  action->setEnabled(ui.IsEnabled());
  if (ui.Check()) {
    action->setCheckable(true);
    // Any nonzero check, including 2 (indeterminate), shows as checked; a radio mark set in the
    // same update is applied after it and wins.
    action->setChecked(*ui.Check() != 0);
  }
  if (ui.Radio()) {
    action->setCheckable(true);
    action->setChecked(*ui.Radio());
  }
  if (ui.Text()) action->setText(QString::fromStdWString(*ui.Text()));
}

void CommandActions::Update(int id) {
  if (QAction* a = Find(id)) Apply(a, router_->Update(id));
}

void CommandActions::UpdateMenu(QMenu* menu) {
  if (!menu) return;
  for (QAction* a : menu->actions()) {
    if (a->menu()) {
      UpdateMenu(a->menu());
      continue;
    }
    const int id = IdOf(a);
    if (id) Apply(a, router_->Update(id));
  }
}

void CommandActions::UpdateAll() {
  for (auto it = actions_.begin(); it != actions_.end(); ++it) Apply(it.value(), router_->Update(it.key()));
}

void CommandActions::WatchMenu(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
}

void CommandActions::SetUpdateInterval(int ms) {
  if (ms <= 0) {
    timer_.stop();
    return;
  }
  timer_.start(ms);
}

}  // namespace velamor
