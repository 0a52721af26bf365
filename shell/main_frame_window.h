// The main window: the MDI area with the child frames, the menus of the
// three menu resources (swapped with the active child's template), the
// "Standard", "Datasheet" and "Graph" toolbars, the status bar with its six
// panes, the console and output windows placed by fractions, drops, the
// main close and the end of the desktop session.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QToolBar>

#include <functional>
#include <string>
#include <vector>

#include "platform/child_frame_qt.h"
#include "platform/command.h"
#include "platform/command_actions_qt.h"
#include "shell/output_log.h"
#include "shell/placement.h"

namespace velamor {

class CZeltaApp;
struct MenuLineDef;

// The framework's toolbar; its window moves need nothing beyond the default.
class CZeltaToolBar : public QToolBar {
  Q_OBJECT
 public:
  using QToolBar::QToolBar;
};

// A console or output window as the main frame holds it: made on demand
// by a factory (the console comes from the console folder, the output window
// from the shell), shown, hidden, placed; destroyed with the frame.
struct ToolWindowSlot {
  QPointer<QWidget> window;
  bool visible = false;  // the frame's visible flag
  bool made = false;     // a window object was made (it may be gone since)
};

class CMainFrame : public QMainWindow, public CommandTarget, public OutputFrame {
  Q_OBJECT
 public:
  static constexpr int kPaneCount = 6;

  explicit CMainFrame(CZeltaApp* app);
  ~CMainFrame() override;

  // ---- Commands and menus ----------------------------------------------------
  CommandRouter& Router() { return router_; }
  CommandActions& Actions() { return *actions_; }
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override;
  // The menu resource shown now: 110, 111 or 112.
  int CurrentMenuResource() const { return menu_resource_; }
  // The top-level menus of a resource.
  const std::vector<QMenu*>& MenusOf(int resource) const;
  // Runs every update handler now (the timer does it too).
  void UpdateCommandUi();

  // The action of Ctrl+F4 in the output and note windows.
  QAction* CloseChildAction();
  // Docks a toolbar in the row of another one, right of it.
  void DockControlBarLeftOf(QToolBar* bar, QToolBar* left);

  // ---- Child frames ------------------------------------------------------------
  QMdiArea* MdiArea() const { return mdi_; }
  // The frame the framework counts as active (Qt's current subwindow, when
  // it is shown and not going away), or none.
  ChildFrame* ActiveChildFrame() const;
  Document* ActiveDocument() const;
  // Shows, hides or creates a view of the active document (see the .cpp).
  int ShowDocumentView(DocTemplate* doc_template, int view_kind, bool force, int x, int y);
  // The same for a given document (a child frame's own), with the show state
  // of the frame it comes from.
  int ShowViewOfDocument(Document* doc, bool maximized, DocTemplate* doc_template, int view_kind, bool force, int x,
                         int y);
  // The title rules: "Velamor - " + the active document's title, or
  // "Velamor" without a document.
  void UpdateMainTitle();
  std::wstring DesiredTitle() const;
  // Menu 332 or 334 at a screen point, with the frame as owner.
  void PopupCaptionMenu(int resource, const QPoint& global_pos);

  // ---- Status bar -----------------------------------------------------------------
  void SetStatusPaneText(const wchar_t* text, int pane);
  std::wstring StatusPaneText(int pane) const;
  void SetStatusPaneInfo(int pane, int id, int style, int width);
  void GetStatusPaneInfo(int pane, int* id, int* style, int* width) const;
  QFont GetStatusBarFont() const;
  QLabel* StatusPane(int pane) const;

  // ---- Console and output windows -------------------------------------------------------
  using ToolWindowFactory = std::function<QWidget*(CMainFrame* frame)>;
  void SetConsoleFactory(ToolWindowFactory factory) { console_factory_ = std::move(factory); }
  void SetOutputFactory(ToolWindowFactory factory, std::function<void(QWidget*, const std::wstring&)> set_text);
  QWidget* ConsoleWindow() const { return console_.window; }
  QWidget* OutputWindow() const { return output_.window; }
  bool ConsoleVisibleFlag() const { return console_.visible; }
  bool OutputVisibleFlag() const { return output_.visible; }
  void OnViewConsole();
  void OnViewOutput();

  // The corner of the last datasheet frame a data view placed.
  int last_datasheet_x = 0;
  int last_datasheet_y = 0;

  // ---- Drops, close, session --------------------------------------------------------------
  // The dropped paths, handled as the drop's queued call does.
  void HandleDroppedFiles(const std::vector<std::wstring>& paths);
  // The main close's steps; false when it was refused or cancelled.
  bool QueryCloseMainFrame();
  // The end of the desktop session: false refuses it.
  bool QueryEndSession();

  // OutputFrame (the output log reaches the window through these).
  bool MainWindowExists() const override { return true; }
  bool MainWindowVisible() const override { return isVisible(); }
  bool EnsureOutputWindow() override;
  void SetOutputText(const std::wstring& log) override;
  void SetPaneText(int pane, const std::wstring& text) override;
  void SetPaneWidthToText(int pane, const std::wstring& text) override;

  // The outer rectangle of the main window, right and bottom excluded.
  WinRect MainRect() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class CZeltaApp;
  void BuildStatusBar();
  void BuildToolbars();
  void BuildMenus();
  QMenu* BuildMenu(const MenuLineDef* lines, int count, int* index, const QString& title);
  void InstallAccelerators();
  void SetMenuResource(int resource);
  void OnSubWindowActivated();
  void FillRecentFiles(QMenu* menu);
  void FillWindowList(QMenu* menu);
  void PlaceToolWindow(QWidget* w, const Placement& fractions);
  void StoreToolWindowPlacement(ToolWindowSlot* slot, Placement* fractions);
  bool EnsureToolWindow(ToolWindowSlot* slot, const ToolWindowFactory& factory, const Placement& fractions,
                        const wchar_t* failure);
  void ToggleToolWindow(ToolWindowSlot* slot);
  // Shown and not minimized.
  static bool ToolWindowOnScreen(const ToolWindowSlot& slot);
  void ToggleToolbar(QToolBar* bar);
  std::vector<CommandTarget*> Route() const;

  void OnUpdateViewConsole(CmdUi* ui);
  void OnUpdateViewOutput(CmdUi* ui);
  void OnViewToolbarStandard();
  void OnViewToolbarData();
  void OnViewToolbarGraph();
  void OnUpdateViewToolbarStandard(CmdUi* ui);
  void OnUpdateViewToolbarData(CmdUi* ui);
  void OnUpdateViewToolbarGraph(CmdUi* ui);
  void OnWindowCascade();
  void OnWindowTile();
  void OnWindowArrange();
  void OnUpdateAnglePane(CmdUi* ui);

  CZeltaApp* app_;
  CommandRouter router_;
  CommandActions* actions_ = nullptr;
  QMdiArea* mdi_ = nullptr;
  CZeltaToolBar* toolbar_standard_ = nullptr;
  CZeltaToolBar* toolbar_datasheet_ = nullptr;
  CZeltaToolBar* toolbar_graph_ = nullptr;
  QLabel* panes_[kPaneCount] = {};
  int pane_ids_[kPaneCount] = {};
  int pane_styles_[kPaneCount] = {};
  ToolWindowSlot console_;
  ToolWindowSlot output_;
  ToolWindowFactory console_factory_;
  ToolWindowFactory output_factory_;
  std::function<void(QWidget*, const std::wstring&)> output_set_text_;
  std::vector<QMenu*> menus_[3];
  int menu_resource_ = 0;
  bool retitling_ = false;
  bool closing_ = false;
  QPointer<QMdiSubWindow> last_active_;
  QAction* close_child_ = nullptr;
};

// The first view of a kind of the frame's document, or none.
View* FindDocumentView(int view_kind, ViewFrame* frame);
// The main window's status bar, or none.
QStatusBar* GetMainStatusBar(CMainFrame* frame);

}  // namespace velamor
