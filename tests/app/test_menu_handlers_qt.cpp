// Every entry of every menu, toolbar and context menu of the running
// program reaches a command target: the main frame without a document, and
// a document with measured data in its datasheet, its fit datasheet and its
// two graphs. An entry that no target answers is disabled by the router and
// dead for the user, so each one is either handled or listed below as an
// entry the program leaves without a handler on purpose.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/console_app.h"
#include "datasheet/datasheet_view.h"
#include "datasheet/import_dlg.h"
#include "fitting/fitting_app.h"
#include "graph/graph_view.h"
#include "resources/command_ids.h"
#include "resources/menus.h"
#include "shell/zelta_doc.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

// Menu entries that have no handler in any window, so the router shows them
// disabled:
// - "Error &Bars..." of the graph menu: the menu carries it, but no window
//   of the program answers it (the application never sets error columns).
const std::set<int> kNoHandlerAnywhere = {ID_GRAPH_ERROR_BARS};

// Entries without a handler in one kind of window only:
// - Edit > Copy and Edit > Paste (their toolbar buttons and keys, and the
//   Cut keys) while a graph is active: the graph views copy, cut and paste
//   nothing.
const std::set<int> kNoHandlerInGraphs = {ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CUT};

// Without a document: the document's and the views' commands have nobody
// to answer them (Close, Save, Undo, Redo, Copy, Paste and the buttons of
// the datasheet and graph toolbars).
const std::set<int> kNeedADocument = {
    ID_FILE_CLOSE,          ID_FILE_SAVE,           ID_EDIT_COPY,         ID_EDIT_PASTE,
    ID_EDIT_UNDO,           ID_EDIT_REDO,           ID_VIEW_GRAPH_CAPACITANCE, ID_VIEW_GRAPH_CONDUCTANCE,
    ID_DATASHEET_IMPORT_ASCII, ID_DATASHEET_IMPORT_ASCII_DIALOG, ID_GRAPH_AUTO_SCALE, ID_GRAPH_ZOOM_IN,
    ID_GRAPH_ZOOM_OUT,      ID_GRAPH_ADD_TEXT,      ID_GRAPH_ADD_LINE,    ID_GRAPH_ADD_RECTANGLE,
    ID_GRAPH_ADD_ELLIPSE,   ID_GRAPH_OPTIONS};

// While a datasheet is active: the buttons of the graph toolbar, which only
// a graph view answers (Fit Spectrum excepted: the document's).
const std::set<int> kGraphViewCommands = {ID_GRAPH_AUTO_SCALE, ID_GRAPH_ZOOM_IN,      ID_GRAPH_ZOOM_OUT,
                                          ID_GRAPH_ADD_TEXT,   ID_GRAPH_ADD_LINE,     ID_GRAPH_ADD_RECTANGLE,
                                          ID_GRAPH_ADD_ELLIPSE, ID_GRAPH_OPTIONS};


// The grid's context menus by where the right button was released (menu
// resource, editable grid or not, its commands in order).
struct GridMenu {
  int resource;
  bool editable;
  std::vector<int> ids;
};
const GridMenu kGridMenus[] = {
    {301, true,
     {ID_EDIT_COPY, ID_EDIT_PASTE, ID_DATASHEET_IMPORT_ASCII, ID_DATASHEET_IMPORT_ASCII_DIALOG,
      ID_DATASHEET_SET_COLUMN_VALUES, ID_DATASHEET_CREATE_SERIES, ID_DATASHEET_SORT_ASCENDING,
      ID_DATASHEET_SORT_DESCENDING, ID_DATASHEET_MASK, ID_DATASHEET_UNMASK, ID_DATASHEET_INVERT_MASK,
      ID_DATASHEET_STATISTICS, ID_DATASHEET_PROPERTIES}},
    {329, false, {ID_EDIT_COPY, ID_EDIT_PASTE, ID_DATASHEET_STATISTICS}},
    {307, true,
     {ID_EDIT_COPY, ID_EDIT_PASTE, ID_DATASHEET_INSERT_ROW, ID_DATASHEET_DELETE_ROW, ID_DATASHEET_APPEND_ROWS,
      ID_DATASHEET_MASK, ID_DATASHEET_UNMASK, ID_DATASHEET_INVERT_MASK}},
    {330, false, {ID_EDIT_COPY, ID_EDIT_PASTE, ID_DATASHEET_DELETE_ROW}},
    {308, true, {ID_CELL_COPY, ID_CELL_PASTE, ID_DATASHEET_MASK, ID_DATASHEET_UNMASK, ID_DATASHEET_INVERT_MASK}},
    {327, false, {ID_CELL_COPY, ID_CELL_PASTE}},
    {335, true, {ID_DATASHEET_IMPORT_ASCII, ID_DATASHEET_IMPORT_ASCII_DIALOG}},
};

void CollectIds(QMenu* menu, std::vector<int>* ids) {
  // A menu fills its recent files and window list when it opens.
  Q_EMIT menu->aboutToShow();
  for (QAction* a : menu->actions()) {
    if (a->menu() != nullptr) {
      CollectIds(a->menu(), ids);
      continue;
    }
    if (const int id = CommandActions::IdOf(a)) ids->push_back(id);
  }
}

std::vector<int> DefIds(const MenuLineDef* lines, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i)
    if (lines[i].kind == MenuLine::Item) ids.push_back(lines[i].id);
  return ids;
}

// The commands of the main accelerator table; Delete belongs to the graph
// views alone.
std::vector<int> AcceleratorIds() {
  std::vector<int> ids;
  for (const AcceleratorDef& a : kAccelerators)
    if (a.id != ID_GRAPH_REMOVE_ITEM) ids.push_back(a.id);
  return ids;
}

template <int N>
std::vector<int> DefIds(const MenuLineDef (&lines)[N]) {
  return DefIds(lines, N);
}

class MenuHandlersTest : public testing::RunningAppTest {
 protected:
  // As app/main.cpp registers them.
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void RegisterMore() override {
    calculator = std::make_unique<ConsoleCalculator>(app.get());
    RegisterConsole(app.get(), calculator.get());
    datasheet::RegisterImportDialogs(host.get(), app.get());
    fitting::RegisterFitting(app.get());
  }
  void SetUp() override {
    RunningAppTest::SetUp();
    if (HasFatalFailure()) return;
    // The list is kept in the settings between the tests of this program.
    while (!app->Recent().List().empty()) app->Recent().Remove(0);
  }
  void TearDown() override {
    graph::CZeltaViewPlot::ContextMenuRunner() = saved_runner;
    RunningAppTest::TearDown();
  }
  CmdUi Update(int id) { return Main()->Router().Update(id); }

  void Activate(View* view) {
    auto* w = dynamic_cast<QWidget*>(view);
    ASSERT_NE(w, nullptr);
    for (QMdiSubWindow* sub : Main()->MdiArea()->subWindowList())
      if (sub->isAncestorOf(w)) Main()->MdiArea()->setActiveSubWindow(sub);
    Settle();
    ASSERT_EQ(Main()->ActiveChildFrame() != nullptr ? Main()->ActiveChildFrame()->GetActiveView() : nullptr, view);
  }

  // The ids of the menu bar shown now and of the three toolbars.
  std::vector<int> MenuBarIds(int resource) {
    EXPECT_EQ(Main()->CurrentMenuResource(), resource);
    std::vector<int> ids;
    for (QMenu* m : Main()->MenusOf(resource)) CollectIds(m, &ids);
    return ids;
  }
  std::vector<int> ToolbarIds() {
    std::vector<int> ids;
    for (QToolBar* bar : Main()->findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (const int id = CommandActions::IdOf(a)) ids.push_back(id);
    return ids;
  }

  // Every id is answered by some target on the active window's route,
  // except those the sets leave without one; those must stay unanswered
  // (a handler that appears for them is a change to look at) unless they
  // are still being wired.
  void ExpectHandled(const std::vector<int>& ids, const char* where, const std::set<int>& none = {},
                     const std::set<int>& skip = {}) {
    EXPECT_FALSE(ids.empty()) << where;
    for (int id : ids) {
      if (skip.count(id) != 0) continue;
      const CmdUi ui = Update(id);
      if (none.count(id) != 0 || kNoHandlerAnywhere.count(id) != 0) {
        EXPECT_FALSE(ui.Handled()) << where << ": command " << id << " is listed as having no handler";
        EXPECT_FALSE(ui.IsEnabled()) << where << ": command " << id;
      } else {
        EXPECT_TRUE(ui.Handled()) << where << ": command " << id << " reaches no handler";
      }
    }
  }

  // A document with 40 measured points, its datasheet, fit datasheet and
  // both graphs open.
  CZeltaDoc* DocumentWithData() {
    Execute(ID_FILE_NEW);
    CZeltaDoc* doc = Active();
    EXPECT_NE(doc, nullptr);
    if (doc == nullptr) return nullptr;
    const QString path = QDir::homePath() + "/spectrum.txt";
    QString text = "F (Hz)\tCP (F)\tG (S)\n";
    for (int i = 0; i < 40; ++i) {
      const double f = 100.0 * std::pow(10.0, 6.0 * i / 39);
      // Numbers in the C locale, whatever the test's locale.
      text += QString::number(f, 'e', 9) + "\t" + QString::number(1e-9 * (1.0 + 1.0 / (1.0 + f / 1e4)), 'e', 9) +
              "\t" + QString::number(1e-6 * f / (1.0 + f / 1e4), 'e', 9) + "\n";
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    prompter.ChooseFile(path.toStdWString());
    Execute(ID_DATASHEET_IMPORT_ASCII);
    EXPECT_EQ(doc->Data()->data[DOC_COL_F].length, 40);
    Execute(ID_VIEW_FIT_DATASHEET);
    if (doc->FindView(kViewPlotB) == nullptr) Execute(ID_VIEW_GRAPH_CONDUCTANCE);
    if (doc->FindView(kViewPlotA) == nullptr) Execute(ID_VIEW_GRAPH_CAPACITANCE);
    for (int kind : {kViewData, kViewDataFit, kViewPlotA, kViewPlotB}) EXPECT_NE(doc->FindView(kind), nullptr) << kind;
    return doc;
  }

  std::unique_ptr<ConsoleCalculator> calculator;
  graph::CZeltaViewPlot::MenuRunner saved_runner = graph::CZeltaViewPlot::ContextMenuRunner();
};

TEST_F(MenuHandlersTest, MainFrameWithoutADocument) {
  ExpectHandled(MenuBarIds(IDR_MAINFRAME), "menu 110", kNeedADocument);
  ExpectHandled(ToolbarIds(), "toolbars without a document", kNeedADocument);
  // Always enabled: the application's own commands.
  for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_PRINT_SETUP, ID_APP_EXIT, ID_VIEW_OUTPUT, ID_VIEW_CONSOLE,
                 ID_VIEW_TOOLBAR_STANDARD, ID_VIEW_TOOLBAR_DATA, ID_VIEW_TOOLBAR_GRAPH, ID_HELP_CONTENTS, ID_APP_ABOUT})
    EXPECT_TRUE(Update(id).IsEnabled()) << id;
  // The recent-file placeholder of an empty list is greyed, and stays so
  // when the toolbar and shortcut updates run.
  ASSERT_TRUE(app->Recent().List().empty());
  EXPECT_TRUE(Update(ID_FILE_MRU_FIRST).Handled());
  EXPECT_FALSE(Update(ID_FILE_MRU_FIRST).IsEnabled());
  Main()->UpdateCommandUi();
  QAction* placeholder = Main()->Actions().Find(ID_FILE_MRU_FIRST);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->text(), "Recent File");
  EXPECT_FALSE(placeholder->isEnabled());
}

// Every toolbar button shows what its command's update handler says, at
// every update: before any document, with a graph active, over the
// datasheet, and after the last document closed.
TEST_F(MenuHandlersTest, ToolbarButtonsFollowTheirCommandsAtEveryUpdate) {
  auto expect_buttons_follow = [this](const char* where) {
    Main()->UpdateCommandUi();
    for (QToolBar* bar : Main()->findChildren<QToolBar*>())
      for (QAction* a : bar->actions()) {
        const int id = CommandActions::IdOf(a);
        if (id == 0) continue;
        QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr) << where << ": command " << id;
        const bool enabled = Update(id).IsEnabled();
        EXPECT_EQ(a->isEnabled(), enabled) << where << ": command " << id;
        EXPECT_EQ(button->isEnabled(), enabled) << where << ": command " << id;
      }
  };
  expect_buttons_follow("at start");
  for (int id : kGraphViewCommands) EXPECT_FALSE(Update(id).IsEnabled()) << id;
  testing::SavePicture(Main(), "toolbars_without_a_document");
  // A disabled button looks disabled: its icon is drawn in light greys
  // only, black line drawings too.
  for (QToolBar* bar : Main()->findChildren<QToolBar*>())
    for (QAction* a : bar->actions()) {
      const int id = CommandActions::IdOf(a);
      if (id == 0) continue;
      const QImage disabled = a->icon().pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
      int darkest = 255;
      for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
          if (qAlpha(disabled.pixel(x, y)) > 0) darkest = std::min(darkest, qGray(disabled.pixel(x, y)));
      EXPECT_GE(darkest, 128) << "command " << id;
    }
  CZeltaDoc* doc = DocumentWithData();
  ASSERT_NE(doc, nullptr);
  Activate(doc->FindView(kViewPlotA));
  expect_buttons_follow("over the capacitance graph");
  testing::SavePicture(Main(), "toolbars_over_a_graph");
  for (int id : kGraphViewCommands) EXPECT_TRUE(Update(id).IsEnabled()) << id;
  Activate(doc->FindView(kViewData));
  expect_buttons_follow("over the datasheet");
  doc->SetModifiedFlag(false);
  Execute(ID_FILE_CLOSE);
  ASSERT_TRUE(app->GetDocManager().AllDocuments().empty());
  expect_buttons_follow("after the last close");
  for (int id : kGraphViewCommands) EXPECT_FALSE(Update(id).IsEnabled()) << id;
  // The toolbars' own timer keeps them so too.
  QTest::qWait(450);
  for (QToolBar* bar : Main()->findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (const int id = CommandActions::IdOf(a)) {
        EXPECT_EQ(a->isEnabled(), Update(id).IsEnabled()) << id;
      }
}

TEST_F(MenuHandlersTest, RecentFileEntriesAreEnabledWhileListed) {
  const std::wstring path = (QDir::homePath() + "/listed.vlm").toStdWString();
  app->Recent().Add(path);
  Main()->UpdateCommandUi();
  EXPECT_TRUE(Update(ID_FILE_MRU_FIRST).IsEnabled());
  EXPECT_FALSE(Update(ID_FILE_MRU_FIRST + 1).IsEnabled());
}

TEST_F(MenuHandlersTest, DatasheetMenusToolbarsAndContextMenus) {
  CZeltaDoc* doc = DocumentWithData();
  ASSERT_NE(doc, nullptr);
  Activate(doc->FindView(kViewData));
  ExpectHandled(MenuBarIds(IDR_DATASHEET), "menu 111");
  ExpectHandled(ToolbarIds(), "toolbars over the datasheet", kGraphViewCommands);
  ExpectHandled(AcceleratorIds(), "keys over the datasheet");
  ExpectHandled(DefIds(kMenuDatasheetCaption), "caption menu 332");
  for (const GridMenu& m : kGridMenus) {
    if (!m.editable) continue;
    ExpectHandled(m.ids, ("grid menu " + std::to_string(m.resource)).c_str());
  }
  Activate(doc->FindView(kViewDataFit));
  EXPECT_EQ(Main()->CurrentMenuResource(), IDR_DATASHEET);
  ExpectHandled(MenuBarIds(IDR_DATASHEET), "menu 111 over the fit datasheet");
  for (const GridMenu& m : kGridMenus) {
    if (m.editable) continue;
    ExpectHandled(m.ids, ("grid menu " + std::to_string(m.resource)).c_str());
  }

  // What the commands of no one column are enabled by, with data.
  Activate(doc->FindView(kViewData));
  for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE_AS, ID_EXPORT_DATA, ID_FILE_PRINT,
                 ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_DATASHEET_IMPORT_ASCII,
                 ID_DATASHEET_IMPORT_ASCII_DIALOG, ID_WINDOW_DUPLICATE, ID_WINDOW_CASCADE, ID_WINDOW_TILE,
                 ID_WINDOW_ARRANGE, ID_VIEW_DATASHEET, ID_VIEW_FIT_DATASHEET, ID_VIEW_GRAPH_CAPACITANCE,
                 ID_VIEW_GRAPH_CONDUCTANCE, ID_VIEW_NOTE, ID_CALCULATE_ADMITTANCE})
    EXPECT_TRUE(Update(id).IsEnabled()) << id;
}

TEST_F(MenuHandlersTest, GraphMenusToolbarsAndContextMenus) {
  CZeltaDoc* doc = DocumentWithData();
  ASSERT_NE(doc, nullptr);
  for (int kind : {kViewPlotA, kViewPlotB}) {
    Activate(doc->FindView(kind));
    const std::string where = kind == kViewPlotA ? "capacitance graph" : "conductance graph";
    ExpectHandled(MenuBarIds(IDR_GRAPH), ("menu 112, " + where).c_str(), kNoHandlerInGraphs);
    ExpectHandled(ToolbarIds(), ("toolbars, " + where).c_str(), kNoHandlerInGraphs);
    ExpectHandled(AcceleratorIds(), ("keys, " + where).c_str(), kNoHandlerInGraphs);
    ExpectHandled({ID_GRAPH_REMOVE_ITEM}, ("Delete, " + where).c_str());
    ExpectHandled(DefIds(kMenuGraphCaption), ("caption menu 334, " + where).c_str());
    ExpectHandled(DefIds(kMenuGraphItem), ("item menu 323, " + where).c_str());
    ExpectHandled(DefIds(kMenuGraphCurve), ("curve menu 325, " + where).c_str());

    // The graph menu as a right click in the middle of the frame shows it.
    auto* view = dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kind));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    Settle();
    std::vector<int> shown;
    std::vector<bool> enabled;
    graph::CZeltaViewPlot::ContextMenuRunner() = [&](QMenu* menu, const QPoint&) -> QAction* {
      std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
          if (a->menu() != nullptr) {
            walk(a->menu());
          } else if (!a->isSeparator()) {
            shown.push_back(a->data().toInt());
            enabled.push_back(a->isEnabled());
          }
        }
      };
      walk(menu);
      return nullptr;
    };
    const PlotHitRect frame = view->plot()->hit_frame;
    const QPoint at((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &event);
    Settle();
    EXPECT_EQ(shown, DefIds(kMenuGraphContext)) << where;
    ExpectHandled(shown, ("graph menu 204, " + where).c_str());
    // With curves every entry of the graph menu is enabled, the guesses at
    // a point inside the frame included.
    for (size_t i = 0; i < shown.size() && i < enabled.size(); ++i)
      EXPECT_TRUE(enabled[i]) << where << ": command " << shown[i];
  }

  // Always enabled in a graph: the options, remove, curve properties,
  // export, printing and the printer set-up; Paste Format once a format
  // was copied.
  Activate(doc->FindView(kViewPlotA));
  for (int id : {ID_GRAPH_OPTIONS, ID_GRAPH_REMOVE_ITEM, ID_GRAPH_CURVE_PROPERTIES, ID_EXPORT_GRAPH, ID_FILE_PRINT,
                 ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_COPY_FORMAT})
    EXPECT_TRUE(Update(id).IsEnabled()) << id;
  EXPECT_FALSE(Update(ID_PASTE_FORMAT).IsEnabled());
  Execute(ID_COPY_FORMAT);
  EXPECT_TRUE(Update(ID_PASTE_FORMAT).IsEnabled());
}

}  // namespace
}  // namespace velamor
