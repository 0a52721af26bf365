// The main frame's commands: the route a command takes from the active
// view to the main frame, the frame's own command table, the toolbar
// toggles and the Window menu's arrangements.
#include "shell/main_frame_window.h"

#include "resources/command_ids.h"
#include "shell/app_rules.h"
#include "shell/zelta_app.h"

namespace velamor {

// ---- The route ------------------------------------------------------------------------

std::vector<CommandTarget*> CMainFrame::Route() const {
  // With no visible active child, both frame and view are null, and the route is still built from
  // the app and this frame.
  ChildFrame* f = ActiveChildFrame();
  View* view = f ? f->GetActiveView() : nullptr;
  // Route is const, but the route holds non-const targets, hence the cast of this.
  return MakeCommandRoute(view, f, app_, const_cast<CMainFrame*>(this));
}

void CMainFrame::UpdateCommandUi() {
  actions_->UpdateAll();
  // The angle status pane has no action, so its text is asked of the router separately after the
  // actions are updated.
  CmdUi angle = router_.Update(ID_PANE_ANGLE);
  // Pane 3 changes only when a handler set a text; otherwise it keeps what it shows.
  if (angle.Text()) SetStatusPaneText(angle.Text()->c_str(), 3);
}

bool CMainFrame::OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
  // The table is built once. Most ids have both a command and an update entry; the Window
  // arrangements have only commands and ID_PANE_ANGLE only an update.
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

// The global angle unit is passed as an int to get the pane's text.
void CMainFrame::OnUpdateAnglePane(CmdUi* ui) { ui->SetText(AngleUnitText(int(ml_angle_unit))); }

void CMainFrame::ToggleToolbar(QToolBar* bar) { bar->setVisible(!bar->isVisible()); }
void CMainFrame::OnViewToolbarStandard() { ToggleToolbar(toolbar_standard_); }
void CMainFrame::OnViewToolbarData() { ToggleToolbar(toolbar_datasheet_); }
void CMainFrame::OnViewToolbarGraph() { ToggleToolbar(toolbar_graph_); }
// isVisibleTo(this) reports the toolbar's own state, so the check stays right while the main
// window itself is hidden or minimized.
void CMainFrame::OnUpdateViewToolbarStandard(CmdUi* ui) { ui->SetCheck(toolbar_standard_->isVisibleTo(this) ? 1 : 0); }
void CMainFrame::OnUpdateViewToolbarData(CmdUi* ui) { ui->SetCheck(toolbar_datasheet_->isVisibleTo(this) ? 1 : 0); }
void CMainFrame::OnUpdateViewToolbarGraph(CmdUi* ui) { ui->SetCheck(toolbar_graph_->isVisibleTo(this) ? 1 : 0); }

void CMainFrame::OnWindowCascade() { mdi_->cascadeSubWindows(); }
void CMainFrame::OnWindowTile() { mdi_->tileSubWindows(); }

void CMainFrame::OnWindowArrange() {
  // Minimized frames in a row along the bottom of the area.
  int x = 0;
  // Creation order decides the left-to-right order of the row.
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    // Hidden windows and windows that are not minimized keep their places.
    if (!w->isVisible() || !w->isMinimized()) continue;
    const QSize s = w->size();
    // Each frame is bottom-aligned to the viewport, and x grows by each width. For example, frames
    // 160 wide land at x = 0, 160 and 320.
    w->move(x, mdi_->viewport()->height() - s.height());
    x += s.width();
  }
}
}  // namespace velamor
