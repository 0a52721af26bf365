// The main frame's menus: the three menu resources built from their
// tables with prompts and keys, the menu bar swapped with the active child,
// the main title, the recent-file and window lists, and the caption menus.
#include "shell/main_frame_window.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QTimer>

#include "resources/command_ids.h"
#include "resources/menus.h"
#include "shell/app_rules.h"
#include "shell/zelta_app.h"

namespace velamor {

namespace {

int MenuIndex(int resource) {
  switch (resource) {
    case IDR_DATASHEET: return 1;
    case IDR_GRAPH: return 2;
    default: return 0;
  }
}

QString Q(const wchar_t* text) { return QString::fromWCharArray(text); }

const PromptDef* FindPrompt(int id) {
  for (const PromptDef& p : kCommandPrompts)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace

// ---- Building the menus and their keys ---------------------------------------------

QMenu* CMainFrame::BuildMenu(const MenuLineDef* lines, int count, int* index, const QString& title) {
  auto* menu = new QMenu(title, this);
  actions_->WatchMenu(menu);
  while (*index < count) {
    const MenuLineDef& line = lines[(*index)++];
    switch (line.kind) {
      case MenuLine::End: return menu;
      case MenuLine::Separator: menu->addSeparator(); break;
      case MenuLine::Popup: menu->addMenu(BuildMenu(lines, count, index, Q(line.text))); break;
      case MenuLine::Item: {
        QAction* a = actions_->Action(line.id);
        if (a->text().isEmpty()) a->setText(Q(line.text));
        // The same command may read differently in two menus ("&Copy\tCtrl+C"
        // and "&Copy"); the action keeps its first text, the shortcut shows
        // the key.
        menu->addAction(a);
        break;
      }
      case MenuLine::RecentFiles: {
        QAction* marker = menu->addSeparator();
        marker->setProperty("recentMarker", true);
        marker->setVisible(false);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillRecentFiles(menu); });
        break;
      }
      case MenuLine::WindowList: {
        QAction* marker = menu->addSeparator();
        marker->setProperty("windowListMarker", true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu); });
        break;
      }
    }
  }
  return menu;
}

void CMainFrame::BuildMenus() {
  for (const MenuDef& def : kMenus) {
    if (def.resource != IDR_MAINFRAME && def.resource != IDR_DATASHEET && def.resource != IDR_GRAPH) continue;
    int index = 0;
    std::vector<QMenu*>& list = menus_[MenuIndex(def.resource)];
    while (index < def.count) {
      const MenuLineDef& line = def.lines[index++];
      if (line.kind == MenuLine::Popup) list.push_back(BuildMenu(def.lines, def.count, &index, Q(line.text)));
    }
  }
  for (auto it = actions_->All().begin(); it != actions_->All().end(); ++it) {
    QAction* a = it.value();
    // Texts carry "\t<key>" for the menu; the key itself is the shortcut.
    const int tab = a->text().indexOf(QLatin1Char('\t'));
    if (tab >= 0) a->setText(a->text().left(tab));
    if (const PromptDef* p = FindPrompt(it.key())) {
      const QString text = Q(p->text);
      const int nl = text.indexOf(QLatin1Char('\n'));
      a->setStatusTip(nl >= 0 ? text.left(nl) : text);
      a->setToolTip(nl >= 0 ? text.mid(nl + 1) : text);
    }
  }
}

void CMainFrame::InstallAccelerators() {
  QHash<int, QList<QKeySequence>> keys;
  for (const AcceleratorDef& acc : kAccelerators) {
    // Delete belongs to the graph view alone, so that editors keep their
    // Delete key; the graph view adds it as its own shortcut.
    if (acc.id == ID_GRAPH_REMOVE_ITEM) continue;
    keys[acc.id].append(QKeySequence(QString::fromLatin1(acc.key)));
  }
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    QAction* a = actions_->Action(it.key());
    a->setShortcuts(it.value());
    // Save and the two window toggles also work from the console, output
    // and note windows.
    const bool everywhere = it.key() == ID_FILE_SAVE || it.key() == ID_VIEW_OUTPUT || it.key() == ID_VIEW_CONSOLE;
    a->setShortcutContext(everywhere ? Qt::ApplicationShortcut : Qt::WindowShortcut);
    addAction(a);  // the keys work while the menu bar shows another menu
  }
}

// ---- Menus swap with the active child ------------------------------------------------

const std::vector<QMenu*>& CMainFrame::MenusOf(int resource) const { return menus_[MenuIndex(resource)]; }

void CMainFrame::SetMenuResource(int resource) {
  if (resource == menu_resource_) return;
  menu_resource_ = resource;
  QMenuBar* bar = menuBar();
  bar->clear();
  for (QMenu* m : MenusOf(resource)) bar->addMenu(m);
}

ChildFrame* CMainFrame::ActiveChildFrame() const {
  if (!mdi_) return nullptr;
  auto* f = qobject_cast<ChildFrame*>(mdi_->currentSubWindow());
  if (!f || f->IsBeingDestroyed() || !f->isVisible()) return nullptr;
  return f;
}

Document* CMainFrame::ActiveDocument() const {
  ChildFrame* f = ActiveChildFrame();
  return f ? f->GetActiveDocument() : nullptr;
}

void CMainFrame::OnSubWindowActivated() {
  ChildFrame* f = ActiveChildFrame();
  if (!f) {
    // A hidden or closing current frame hands over to the next shown one.
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::StackingOrder)) {
      auto* c = qobject_cast<ChildFrame*>(w);
      if (c && c != mdi_->currentSubWindow() && c->isVisible() && !c->IsBeingDestroyed()) f = c;
    }
    if (f && f != mdi_->currentSubWindow()) {
      mdi_->setActiveSubWindow(f);
      return;  // activation comes back here
    }
  }
  const int resource = f && f->GetTemplate() ? f->GetTemplate()->GetResourceId() : IDR_MAINFRAME;
  SetMenuResource(resource == IDR_DATASHEET || resource == IDR_GRAPH ? resource : IDR_MAINFRAME);
  UpdateMainTitle();
  UpdateCommandUi();
}

std::wstring CMainFrame::DesiredTitle() const {
  Document* doc = ActiveDocument();
  if (!doc) return kAppTitle;
  return std::wstring(kMainTitlePrefix) + doc->GetTitle();
}

void CMainFrame::UpdateMainTitle() {
  const QString want = QString::fromStdWString(DesiredTitle());
  if (windowTitle() == want) return;
  retitling_ = true;
  setWindowTitle(want);
  retitling_ = false;
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A maximized child rewrites the main title as "<title> - [<child>]";
  // the program keeps its own.
  if (event->type() == QEvent::WindowTitleChange && !retitling_) QTimer::singleShot(0, this, [this] { UpdateMainTitle(); });
}

void CMainFrame::FillRecentFiles(QMenu* menu) {
  QAction* marker = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->property("recentMarker").toBool()) marker = a;
    if (IsRecentFileCommand(CommandActions::IdOf(a))) menu->removeAction(a);
  }
  if (!marker || !app_) return;
  RecentFileList& recent = app_->Recent();
  const int count = std::max(1, recent.Count());
  for (int i = 0; i < count && i < recent.Capacity(); ++i) {
    QAction* a = actions_->Action(ID_FILE_MRU_FIRST + i);
    a->setText(recent.Count() ? QString::fromStdWString(recent.MenuText(i)) : QStringLiteral("Recent File"));
    menu->insertAction(marker, a);
    a->setEnabled(recent.Count() > 0);
  }
}

void CMainFrame::FillWindowList(QMenu* menu) {
  QAction* marker = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->property("windowListMarker").toBool()) marker = a;
    if (a->property("windowListEntry").toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  }
  if (!marker) return;
  int n = 0;
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    auto* f = qobject_cast<ChildFrame*>(w);
    if (!f || !f->isVisible() || f->IsBeingDestroyed()) continue;  // the list includes hidden frames
    ++n;
    QString title = f->windowTitle();
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* a = new QAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : QStringLiteral("%1 %2").arg(n).arg(title),
                          menu);
    a->setProperty("windowListEntry", true);
    a->setCheckable(true);
    a->setChecked(f == ActiveChildFrame());
    connect(a, &QAction::triggered, this, [this, frame = QPointer<ChildFrame>(f)] {
      if (frame) frame->ActivateFrame();
    });
    menu->addAction(a);
  }
  marker->setVisible(n > 0);
}

// ---- Caption menus ------------------------------------------------------------------

void CMainFrame::PopupCaptionMenu(int resource, const QPoint& global_pos) {
  QMenu menu(this);
  for (const MenuDef& def : kMenus) {
    if (def.resource != resource) continue;
    for (int i = 0; i < def.count; ++i) {
      if (def.lines[i].kind != MenuLine::Item) continue;
      // The caption menus have their own texts; the commands are the same.
      QAction* a = menu.addAction(Q(def.lines[i].text));
      const int id = def.lines[i].id;
      const CmdUi ui = router_.Update(id);
      a->setEnabled(ui.IsEnabled());
      connect(a, &QAction::triggered, this, [this, id] { router_.Execute(id); });
    }
  }
  menu.exec(global_pos);
}
}  // namespace velamor
