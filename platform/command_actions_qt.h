// One QAction per command id. A trigger goes to the router (which re-runs
// the update handler and drops a disabled command); update handlers run
// when a menu opens, on a short timer for toolbars and shortcuts, and after
// each command.
#pragma once

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QObject>
#include <QTimer>

#include "platform/command.h"

namespace velamor {

class CommandActions : public QObject {
  Q_OBJECT
 public:
  explicit CommandActions(CommandRouter* router, QObject* parent = nullptr);

  // The action of an id, made on first use (parented to this object).
  QAction* Action(int id);
  QAction* Find(int id) const { return actions_.value(id, nullptr); }
  const QHash<int, QAction*>& All() const { return actions_; }
  // The id of an action made here, or 0.
  static int IdOf(const QAction* action);

  // Runs the update handler of one id, of every action in a menu (and its
  // submenus), or of every action made here.
  void Update(int id);
  void UpdateMenu(QMenu* menu);
  void UpdateAll();
  // Menus update themselves when they open.
  void WatchMenu(QMenu* menu);
  // The timer of the toolbar and shortcut updates (0 stops it).
  void SetUpdateInterval(int ms);

  // Applies an update state to an action.
  static void Apply(QAction* action, const CmdUi& ui);

  CommandRouter* Router() const { return router_; }

 private:
  CommandRouter* router_;
  QHash<int, QAction*> actions_;
  QTimer timer_;
};

}  // namespace velamor
