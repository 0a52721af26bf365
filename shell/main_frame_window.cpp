#include "shell/main_frame_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QMenuBar>
#include <QMimeData>
#include <QSessionManager>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "resources/command_ids.h"
#include "resources/menus.h"
#include "resources/toolbar_icons.h"
#include "shell/app_rules.h"
#include "shell/output_window.h"
#include "shell/placement_qt.h"
#include "shell/view_kinds.h"
#include "shell/zelta_app.h"

namespace velamor {

namespace {

constexpr int kUpdateIntervalMs = 200;
// The greys a disabled toolbar button draws its icon in, from its darkest
// pixels to its lightest.
constexpr int kDisabledIconDarkest = 160;
constexpr int kDisabledIconLightest = 220;
// The console and output windows open wide enough for a line of this many
// characters when no placement is stored.
constexpr int kToolWindowLineChars = 60;
constexpr int kPaneMargin = 12;
constexpr int kMainMinWidthFirst = 800, kMainMinHeightFirst = 600;
constexpr int kMainMinWidth = 600, kMainMinHeight = 450;
const wchar_t* const kReadoutSizingText = L"                                       ";  // 39 blanks

int MenuIndex(int resource) {
  switch (resource) {
    case IDR_DATASHEET: return 1;
    case IDR_GRAPH: return 2;
    default: return 0;
  }
}

QString Q(const wchar_t* text) { return QString::fromWCharArray(text); }

// A toolbar icon with its own disabled look: every drawn pixel in a light
// grey by its brightness. The style's generated one keeps black line
// drawings nearly black, so a disabled button looked enabled.
QIcon ToolbarIcon(const char* const* xpm) {
  const QPixmap normal(xpm);
  QImage grey = normal.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const int alpha = qAlpha(line[x]);
      if (alpha == 0) continue;
      const int g = kDisabledIconDarkest + qGray(line[x]) * (kDisabledIconLightest - kDisabledIconDarkest) / 255;
      line[x] = qRgba(g, g, g, alpha);
    }
  }
  QIcon icon(normal);
  icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
  return icon;
}

const PromptDef* FindPrompt(int id) {
  for (const PromptDef& p : kCommandPrompts)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace

View* FindDocumentView(int view_kind, ViewFrame* frame) {
  if (!frame) return nullptr;
  Document* doc = frame->GetActiveDocument();
  return doc ? doc->FindView(view_kind) : nullptr;
}

QStatusBar* GetMainStatusBar(CMainFrame* frame) {
  if (!frame) return nullptr;
  QStatusBar* bar = frame->statusBar();
  return bar && bar->property("barId").toInt() == ID_STATUS_BAR ? bar : nullptr;
}

// ---- Construction -------------------------------------------------------------

CMainFrame::CMainFrame(CZeltaApp* app) : app_(app) {
  router_.SetRouteSource([this] { return Route(); });
  actions_ = new CommandActions(&router_, this);
  mdi_ = new QMdiArea(this);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  BuildStatusBar();
  BuildToolbars();
  BuildMenus();
  InstallAccelerators();
  SetMenuResource(IDR_MAINFRAME);
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { OnSubWindowActivated(); });
  if (app_) app_->GetDocManager().on_title_changed = [this](Document* doc) {
    if (doc == ActiveDocument()) UpdateMainTitle();
  };
  setWindowTitle(Q(kAppTitle));
  setWindowIcon(QIcon(QPixmap(kProgramIcon)));
  setAcceptDrops(true);
  // The first size requests after start get the larger minimum.
  setMinimumSize(kMainMinWidth, kMainMinHeight);
  resize(kMainMinWidthFirst, kMainMinHeightFirst);
  if (app_) app_->min_size_requests += 2;
  actions_->SetUpdateInterval(kUpdateIntervalMs);
  router_.after_command = [this](int) { actions_->UpdateAll(); };
  connect(qApp, &QApplication::focusChanged, this, [this] {
    if (!closing_) actions_->UpdateAll();
  });
  // The output window of the shell; its Escape and close box only hide it.
  SetOutputFactory(
      [](CMainFrame* main) {
        auto* w = new CZeltaOutput(main);
        w->SetOnHidden([main] { main->output_.visible = false; });
        w->ForwardShortcuts({main->Actions().Action(ID_FILE_SAVE), main->CloseChildAction()});
        return static_cast<QWidget*>(w);
      },
      [](QWidget* w, const std::wstring& log) {
        if (auto* out = qobject_cast<CZeltaOutput*>(w)) out->SetLogText(log);
      });
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    if (!manager.allowsInteraction()) return;
    const bool go_on = QueryEndSession();
    manager.release();
    if (!go_on) manager.cancel();
  });
}

CMainFrame::~CMainFrame() {
  // Nothing may come back here while the frame comes apart.
  disconnect(qApp, nullptr, this, nullptr);
  closing_ = true;
  actions_->SetUpdateInterval(0);
  if (app_) app_->GetDocManager().on_title_changed = nullptr;
  // The child frames go while this frame is still whole: their going
  // activates others, which comes back here.
  disconnect(mdi_, nullptr, this, nullptr);
  delete mdi_;
  mdi_ = nullptr;
  delete console_.window;
  delete output_.window;
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setProperty("barId", int(ID_STATUS_BAR));
  const int ids[kPaneCount] = {0, ID_PANE_READOUT_1, ID_PANE_READOUT_2, ID_PANE_ANGLE, ID_PANE_CAPS, ID_PANE_NUM};
  const wchar_t* sizing[kPaneCount] = {nullptr, kReadoutSizingText, kReadoutSizingText, kAnglePaneSizingText,
                                        L"CAP", L"NUM"};
  for (int i = 0; i < kPaneCount; ++i) {
    panes_[i] = new QLabel(bar);
    pane_ids_[i] = ids[i];
    if (i == 0) {
      panes_[i]->setText(Q(kReadyText));
      bar->addWidget(panes_[i], 1);
      continue;
    }
    panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panes_[i]->setFixedWidth(panes_[i]->fontMetrics().horizontalAdvance(Q(sizing[i])) + kPaneMargin);
    bar->addPermanentWidget(panes_[i]);
  }
  // The lock-key panes stay empty: the window system does not tell their
  // state portably.
}

void CMainFrame::BuildToolbars() {
  struct BarDef {
    CZeltaToolBar** bar;
    const char* title;
    int id;
    const int* buttons;
    int count;
  };
  const BarDef bars[] = {
      {&toolbar_standard_, "Standard", ID_TOOLBAR_STANDARD, kToolbarStandard, int(std::size(kToolbarStandard))},
      {&toolbar_datasheet_, "Datasheet", ID_TOOLBAR_DATASHEET, kToolbarDatasheet, int(std::size(kToolbarDatasheet))},
      {&toolbar_graph_, "Graph", ID_TOOLBAR_GRAPH, kToolbarGraph, int(std::size(kToolbarGraph))},
  };
  for (const BarDef& d : bars) {
    auto* tb = new CZeltaToolBar(QString::fromLatin1(d.title), this);
    tb->setObjectName(QString::fromLatin1(d.title));
    tb->setProperty("barId", d.id);
    tb->setIconSize(QSize(16, 16));
    for (int i = 0; i < d.count; ++i) {
      if (d.buttons[i] == 0) {
        tb->addSeparator();
        continue;
      }
      tb->addAction(actions_->Action(d.buttons[i]));
    }
    addToolBar(Qt::TopToolBarArea, tb);  // one row, in order
    *d.bar = tb;
  }
  for (const ToolbarIconDef& icon : kToolbarIcons) actions_->Action(icon.id)->setIcon(ToolbarIcon(icon.xpm));
}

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

QAction* CMainFrame::CloseChildAction() {
  if (!close_child_) {
    // Ctrl+F4 of the output and note windows closes the active child frame
    // through its close rule. The frames themselves have the key in their
    // system menu, so the action is never added to the main window (two
    // actions with one key would cancel each other).
    close_child_ = new QAction(QStringLiteral("Close Window"), this);
    close_child_->setShortcut(QKeySequence(QStringLiteral("Ctrl+F4")));
    connect(close_child_, &QAction::triggered, this, [this] {
      if (ChildFrame* f = ActiveChildFrame()) f->close();
    });
  }
  return close_child_;
}

void CMainFrame::DockControlBarLeftOf(QToolBar* bar, QToolBar* left) {
  if (!bar || !left || bar == left) return;
  const Qt::ToolBarArea area = toolBarArea(left);
  // The bar after `left` in its row, if any: the new one goes before it.
  QToolBar* next = nullptr;
  const QRect lr = left->geometry();
  for (QToolBar* tb : findChildren<QToolBar*>()) {
    if (tb == bar || tb == left || toolBarArea(tb) != area || tb->geometry().top() != lr.top()) continue;
    if (tb->geometry().left() > lr.left() && (!next || tb->geometry().left() < next->geometry().left())) next = tb;
  }
  removeToolBar(bar);
  if (next)
    insertToolBar(next, bar);
  else
    addToolBar(area, bar);
  bar->show();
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

// ---- The route ------------------------------------------------------------------------

std::vector<CommandTarget*> CMainFrame::Route() const {
  ChildFrame* f = ActiveChildFrame();
  View* view = f ? f->GetActiveView() : nullptr;
  return MakeCommandRoute(view, f, app_, const_cast<CMainFrame*>(this));
}

void CMainFrame::UpdateCommandUi() {
  actions_->UpdateAll();
  CmdUi angle = router_.Update(ID_PANE_ANGLE);
  if (angle.Text()) SetStatusPaneText(angle.Text()->c_str(), 3);
}

bool CMainFrame::OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
  static const CommandEntry<CMainFrame> table[] = {
      OnCommand(ID_VIEW_CONSOLE, &CMainFrame::OnViewConsole),
      OnUpdate(ID_VIEW_CONSOLE, &CMainFrame::OnUpdateViewConsole),
      OnCommand(ID_VIEW_OUTPUT, &CMainFrame::OnViewOutput),
      OnUpdate(ID_VIEW_OUTPUT, &CMainFrame::OnUpdateViewOutput),
      OnCommand(ID_VIEW_TOOLBAR_STANDARD, &CMainFrame::OnViewToolbarStandard),
      OnUpdate(ID_VIEW_TOOLBAR_STANDARD, &CMainFrame::OnUpdateViewToolbarStandard),
      OnCommand(ID_VIEW_TOOLBAR_DATA, &CMainFrame::OnViewToolbarData),
      OnUpdate(ID_VIEW_TOOLBAR_DATA, &CMainFrame::OnUpdateViewToolbarData),
      OnCommand(ID_VIEW_TOOLBAR_GRAPH, &CMainFrame::OnViewToolbarGraph),
      OnUpdate(ID_VIEW_TOOLBAR_GRAPH, &CMainFrame::OnUpdateViewToolbarGraph),
      OnCommand(ID_WINDOW_CASCADE, &CMainFrame::OnWindowCascade),
      OnCommand(ID_WINDOW_TILE, &CMainFrame::OnWindowTile),
      OnCommand(ID_WINDOW_ARRANGE, &CMainFrame::OnWindowArrange),
      OnUpdate(ID_PANE_ANGLE, &CMainFrame::OnUpdateAnglePane),
  };
  return DispatchCommand(this, table, id, phase, ui);
}

void CMainFrame::OnUpdateAnglePane(CmdUi* ui) { ui->SetText(AngleUnitText(int(ml_angle_unit))); }

void CMainFrame::ToggleToolbar(QToolBar* bar) { bar->setVisible(!bar->isVisible()); }
void CMainFrame::OnViewToolbarStandard() { ToggleToolbar(toolbar_standard_); }
void CMainFrame::OnViewToolbarData() { ToggleToolbar(toolbar_datasheet_); }
void CMainFrame::OnViewToolbarGraph() { ToggleToolbar(toolbar_graph_); }
void CMainFrame::OnUpdateViewToolbarStandard(CmdUi* ui) { ui->SetCheck(toolbar_standard_->isVisibleTo(this) ? 1 : 0); }
void CMainFrame::OnUpdateViewToolbarData(CmdUi* ui) { ui->SetCheck(toolbar_datasheet_->isVisibleTo(this) ? 1 : 0); }
void CMainFrame::OnUpdateViewToolbarGraph(CmdUi* ui) { ui->SetCheck(toolbar_graph_->isVisibleTo(this) ? 1 : 0); }

void CMainFrame::OnWindowCascade() { mdi_->cascadeSubWindows(); }
void CMainFrame::OnWindowTile() { mdi_->tileSubWindows(); }

void CMainFrame::OnWindowArrange() {
  // Minimized frames in a row along the bottom of the area.
  int x = 0;
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isVisible() || !w->isMinimized()) continue;
    const QSize s = w->size();
    w->move(x, mdi_->viewport()->height() - s.height());
    x += s.width();
  }
}

// ---- Status bar ----------------------------------------------------------------------------

QLabel* CMainFrame::StatusPane(int pane) const { return pane >= 0 && pane < kPaneCount ? panes_[pane] : nullptr; }

void CMainFrame::SetStatusPaneText(const wchar_t* text, int pane) {
  if (QLabel* l = StatusPane(pane)) l->setText(text ? QString::fromWCharArray(text) : QString());
}

std::wstring CMainFrame::StatusPaneText(int pane) const {
  QLabel* l = StatusPane(pane);
  return l ? l->text().toStdWString() : std::wstring();
}

void CMainFrame::SetStatusPaneInfo(int pane, int id, int style, int width) {
  QLabel* l = StatusPane(pane);
  if (!l) return;
  pane_ids_[pane] = id;
  pane_styles_[pane] = style;
  if (pane > 0) l->setFixedWidth(std::max(0, width) + kPaneMargin);
}

void CMainFrame::GetStatusPaneInfo(int pane, int* id, int* style, int* width) const {
  QLabel* l = StatusPane(pane);
  if (id) *id = l ? pane_ids_[pane] : 0;
  if (style) *style = l ? pane_styles_[pane] : 0;
  if (width) *width = l ? std::max(0, l->width() - (pane > 0 ? kPaneMargin : 0)) : 0;
}

QFont CMainFrame::GetStatusBarFont() const { return statusBar()->font(); }

void CMainFrame::SetPaneText(int pane, const std::wstring& text) { SetStatusPaneText(text.c_str(), pane); }

void CMainFrame::SetPaneWidthToText(int pane, const std::wstring& text) {
  QLabel* l = StatusPane(pane);
  if (!l || pane == 0) return;
  SetStatusPaneInfo(pane, pane_ids_[pane], pane_styles_[pane],
                    QFontMetrics(GetStatusBarFont()).horizontalAdvance(QString::fromStdWString(text)));
}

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

void CMainFrame::ToggleToolWindow(ToolWindowSlot* slot) {
  if (slot->visible) {
    slot->window->hide();
    slot->visible = false;
    return;
  }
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

void CMainFrame::OnUpdateViewConsole(CmdUi*) { console_.visible = console_.window && console_.window->isVisible(); }
void CMainFrame::OnUpdateViewOutput(CmdUi*) { output_.visible = output_.window && output_.window->isVisible(); }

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

// ---- ShowDocumentView --------------------------------------------------------------------------------

// Shows, hides or creates the view of a kind for the active document: an
// existing view is shown (maximized when the active child is) when it is
// hidden or force is set, else hidden (0); a missing one gets a new frame of
// the template, placed at (x, y) when the document has no placed frame yet.
int CMainFrame::ShowDocumentView(DocTemplate* doc_template, int view_kind, bool force, int x, int y) {
  ChildFrame* active = ActiveChildFrame();
  if (!active) return 0;
  return ShowViewOfDocument(active->GetActiveDocument(), active->IsFrameMaximized(), doc_template, view_kind, force,
                            x, y);
}

int CMainFrame::ShowViewOfDocument(Document* doc, bool maximized, DocTemplate* doc_template, int view_kind,
                                   bool force, int x, int y) {
  if (!doc) return 0;
  if (View* view = doc->FindView(view_kind)) {
    ViewFrame* frame = view->GetParentFrame();
    if (!frame || !IsProgramViewKind(view_kind)) return 0;
    if (!frame->IsFrameVisible() || force) {
      frame->ShowFrame(maximized ? FrameShow::Maximized : FrameShow::Normal);
      frame->ActivateFrame();
      return 1;
    }
    frame->ShowFrame(FrameShow::Hide);
    OnSubWindowActivated();
    return 0;
  }
  if (!doc_template || !IsProgramViewKind(view_kind)) return 0;
  ViewFrame* frame = doc_template->CreateNewFrame(doc);
  if (!frame) return 0;
  doc_template->InitialUpdateFrame(frame, doc);
  View* view = doc->FindView(view_kind);
  if (view && view->GetParentFrame()) view->GetParentFrame()->ActivateFrame();
  auto* placed = dynamic_cast<FramePlacementFlag*>(doc);
  if ((!placed || !placed->FramesPlaced()) && x != 0 && y != 0) {
    if (auto* w = dynamic_cast<QWidget*>(frame)) w->move(x, y);
    if (placed) placed->FramesPlaced() = 1;
  }
  return 1;
}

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

// ---- Drops --------------------------------------------------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::wstring> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
  event->acceptProposedAction();
  // Handled from a queued call: a question asked inside the drop would keep
  // the drag source waiting.
  QTimer::singleShot(0, this, [this, paths] { HandleDroppedFiles(paths); });
}

void CMainFrame::HandleDroppedFiles(const std::vector<std::wstring>& paths) {
  if (!app_ || app_->IsBusy()) return;  // the pump runs drops inside long operations
  for (const std::wstring& p : DroppedFilesToOpen(paths, app_->open_documents)) {
    if (app_->open_documents >= kMaxOpenDocuments) break;
    app_->HandOverFile(p);
  }
}

// ---- Closing ------------------------------------------------------------------------------------------

bool CMainFrame::QueryCloseMainFrame() {
  if (!app_) return true;
  if (app_->IsBusy()) return false;  // the pump runs Close inside long operations
  SaveQuestionHooks hooks;
  hooks.save = [](Document* d) { return d->DoSave(); };
  hooks.before_clear = [this](Document*) {
    // The active document's datasheet ends its in-place editing: the view
    // does it when it gets this update hint.
    if (Document* active = ActiveDocument())
      if (View* v = active->FindView(kViewData)) v->OnUpdate(nullptr, kHintEndCellEditing, nullptr);
  };
  if (!AskSaveModifiedDocuments(app_->GetDocManager().AllDocuments(), app_->Services().prompter, hooks)) return false;
  app_->Options().window_state = uint8_t(WindowStateCode(isMaximized(), isMinimized()));
  StoreToolWindowPlacement(&console_, &app_->Options().console_place);
  StoreToolWindowPlacement(&output_, &app_->Options().output_place);
  app_->GetDocManager().CloseAllDocuments();
  return true;
}

bool CMainFrame::QueryEndSession() {
  if (!app_) return true;
  if (app_->IsBusy()) return false;
  SaveQuestionHooks hooks;
  hooks.save = [](Document* d) { return d->DoSave(); };
  return AskSaveModifiedDocuments(app_->GetDocManager().AllDocuments(), app_->Services().prompter, hooks);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (closing_ || !QueryCloseMainFrame()) {
    event->ignore();
    return;
  }
  closing_ = true;
  event->accept();
  QCoreApplication::quit();
}

}  // namespace velamor
