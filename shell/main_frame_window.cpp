// CMainFrame's frame: construction, the MDI area, the toolbars and the
// main close. Beside it: the menus, their keys and the title in
// main_frame_menus_window.cpp, the command route in
// main_frame_commands_window.cpp, the status bar in
// main_frame_status_window.cpp, the console and output windows in
// main_frame_tool_window.cpp, and the views of a document and dropped files
// in main_frame_documents_window.cpp.
#include "shell/main_frame_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QSessionManager>
#include <QStatusBar>

#include "resources/command_ids.h"
#include "resources/menus.h"
#include "resources/toolbar_icons.h"
#include "shell/app_rules.h"
#include "shell/output_window.h"
#include "shell/view_kinds.h"
#include "shell/zelta_app.h"

namespace velamor {

namespace {

constexpr int kUpdateIntervalMs = 200;
// The greys a disabled toolbar button draws its icon in, from its darkest
// pixels to its lightest.
constexpr int kDisabledIconDarkest = 160;
constexpr int kDisabledIconLightest = 220;
constexpr int kMainMinWidthFirst = 800, kMainMinHeightFirst = 600;
constexpr int kMainMinWidth = 600, kMainMinHeight = 450;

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
