// The application and its main frame as a user meets them, offscreen:
// start-up with and without settings, the command-line hand-over, recent
// files, menus swapping with the active child, the child frames' close
// rules, the main close, drops, titles, status panes and the window's
// picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "resources/command_ids.h"
#include "shell/child_frames_window.h"
#include "shell/main_frame_window.h"
#include "shell/settings.h"
#include "shell/zelta_app.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

// A stand-in view that counts the ends of cell editing it is told of.
class FakeView : public testing::StandInView {
 public:
  using StandInView::StandInView;
  void OnUpdate(View*, int64_t hint, void*) override {
    if (hint == kHintEndCellEditing) {
      ++edit_ends;
    }
  }
  int edit_ends = 0;
};

class FakeDoc : public Document {
 public:
  bool DoSave() override {
    ++saves;
    if (save_ok) SetModifiedFlag(false);
    return save_ok;
  }
  void SetTitle(const std::wstring& t) override { Document::SetTitle(t); }
  bool save_ok = true;
  int saves = 0;
};

// Records what reaches the application's command route after its own table.
class NewRecorder : public CommandTarget {
 public:
  explicit NewRecorder(CZeltaApp* app) : app_(app) {}
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi*) override {
    if (id != ID_FILE_NEW) return false;
    if (phase == CmdPhase::Execute) {
      handed.push_back(app_->handed_over ? std::wstring(app_->handed_over_file) : std::wstring());
      ++app_->open_documents;
      app_->handed_over = 0;
    }
    return true;
  }
  std::vector<std::wstring> handed;

 private:
  CZeltaApp* app_;
};

// Each test starts the program itself (Start(), with its command line),
// with fake documents and views, and a recorder of New in place of the
// application commands.
class MainFrameTest : public testing::RunningAppTest {
 protected:
  MainFrameTest() { start_in_set_up = false; }
  std::unique_ptr<Document> MakeDocument() override { return std::make_unique<FakeDoc>(); }
  void RegisterViews() override {
    for (int kind : {kViewData, kViewDataFit, kViewPlotA, kViewPlotB})
      app->RegisterView(kind, [kind](Document*) {
        auto* v = new FakeView(kind);
        return ViewWidget{v, v};
      });
  }
  void RegisterCommands() override {
    recorder = std::make_unique<NewRecorder>(app.get());
    app->AddCommandTarget(recorder.get());
  }
  void RegisterMore() override {
    if (console_factory) app->SetConsoleFactory(console_factory);
  }

  // A document with its datasheet shown, like a New gives.
  FakeDoc* NewDocument(const std::wstring& title) {
    DocTemplate* t = app->Template(0);
    auto* doc = static_cast<FakeDoc*>(t->CreateNewDocument());
    ViewFrame* f = t->CreateNewFrame(doc);
    t->InitialUpdateFrame(f, doc);
    doc->SetTitle(title);
    f->SetFrameTitle(title + L" : Datasheet");
    f->ActivateFrame();
    ++app->open_documents;
    Settle();
    return doc;
  }
  ViewFrame* FrameOf(Document* doc, int kind) {
    View* v = doc->FindView(kind);
    return v ? v->GetParentFrame() : nullptr;
  }
  bool Shown(Document* doc, int kind) {
    View* v = doc->FindView(kind);
    return v && v->IsShown();
  }
  QStringList MenuTitles() {
    QStringList titles;
    for (QAction* a : Main()->menuBar()->actions()) titles << a->text();
    return titles;
  }
  void WriteOptions(const AppOptions& o) {
    QDir().mkpath(testing::DataFolder());
    uint8_t image[kAppOptionsImageSize];
    EncodeAppOptions(&o, image);
    QFile f(testing::DataFolder() + "/options.par");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(image), sizeof image);
  }

  std::unique_ptr<NewRecorder> recorder;
  // The console window the main frame makes; none: the program has none.
  std::function<QWidget*(CMainFrame*)> console_factory;
};

TEST_F(MainFrameTest, StartsWithTheMainMenuToolbarsAndPanes) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Main()->windowTitle(), "Velamor");
  EXPECT_EQ(MenuTitles(), (QStringList{"&File", "&View", "&Help"}));
  QList<QToolBar*> bars = Main()->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 3);
  EXPECT_EQ(bars[0]->windowTitle(), "Standard");
  EXPECT_EQ(bars[1]->windowTitle(), "Datasheet");
  EXPECT_EQ(bars[2]->windowTitle(), "Graph");
  EXPECT_EQ(bars[0]->actions().size(), 12);  // 9 buttons and 3 separators
  EXPECT_EQ(Main()->StatusPaneText(0), L"Ready");
  EXPECT_EQ(Main()->StatusPaneText(3), L"Radian");
  EXPECT_EQ(ml_angle_unit, ML_RADIAN);
  EXPECT_EQ(app->Options().import_separator, kSeparatorTab);
  EXPECT_NE(app->DefaultGraph(), nullptr);
  EXPECT_NE(app->FormatClipboard(), nullptr);
  EXPECT_EQ(app->next_document_number, 1);
  EXPECT_EQ(app->open_documents, 0);
  EXPECT_EQ(QDir::currentPath(), testing::DataFolder());
  EXPECT_TRUE(recorder->handed.empty());  // no document at start
  EXPECT_NE(GetMainStatusBar(Main()), nullptr);
  // Unhandled document commands are disabled; New is the application's.
  Main()->UpdateCommandUi();
  EXPECT_FALSE(Main()->Actions().Find(ID_FILE_SAVE)->isEnabled());
  EXPECT_TRUE(Main()->Actions().Find(ID_FILE_NEW)->isEnabled());
  EXPECT_EQ(Main()->Actions().Find(ID_VIEW_OUTPUT)->statusTip(), "Show or hide the output window");
  EXPECT_EQ(Main()->Actions().Find(ID_VIEW_OUTPUT)->toolTip(), "Toggle Output Window");
  EXPECT_EQ(Main()->Actions().Find(ID_FILE_NEW)->shortcut(), QKeySequence("Ctrl+N"));
}

TEST_F(MainFrameTest, ExitWritesTheOptionsAndTheNextStartRestoresTheWindowState) {
  ASSERT_TRUE(Start());
  Main()->showMaximized();
  QTest::qWait(20);
  ml_angle_unit = ML_DEGREE;
  app->Options().angle_unit = ML_DEGREE;
  Main()->Router().Execute(ID_APP_EXIT);
  Settle();
  EXPECT_FALSE(Main()->isVisible());
  Stop();
  ASSERT_TRUE(QFile::exists(testing::DataFolder() + "/options.par"));
  EXPECT_EQ(QFile(testing::DataFolder() + "/options.par").size(), 1408);
  ml_angle_unit = ML_RADIAN;
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Main()->isMaximized());
  EXPECT_EQ(ml_angle_unit, ML_DEGREE);
  Main()->UpdateCommandUi();
  EXPECT_EQ(Main()->StatusPaneText(3), L"Degree");
}

TEST_F(MainFrameTest, StoredWindowStateAtStart) {
  struct Case {
    int state;
    bool maximized, minimized;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {7, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    MathContext ctx{};
    ml_init(&ctx);
    AppOptions o{};
    SetDefaultOptions(&o, &ctx);
    o.window_state = uint8_t(c.state);
    WriteOptions(o);
    ASSERT_TRUE(Start());
    QTest::qWait(10);
    EXPECT_EQ(Main()->isMaximized(), c.maximized);
    EXPECT_EQ(Main()->isMinimized(), c.minimized);
    EXPECT_TRUE(Main()->isVisible());
    Stop();
  }
}

TEST_F(MainFrameTest, CommandLineFileIsHandedToNewByItsLength) {
  ASSERT_TRUE(Start({L"velamor", L"/a.vl"}));
  EXPECT_TRUE(recorder->handed.empty());
  Stop();
  ASSERT_TRUE(Start({L"velamor", L"-x", L"/a.vlm"}));
  EXPECT_EQ(recorder->handed, std::vector<std::wstring>{L"/a.vlm"});
  Stop();
  // A relative name names the file beside the directory the program was
  // started in, not the data folder that start-up makes current; the
  // length that counts is the absolute path's, so a name of 5 characters
  // is handed over too.
  const QString here = QDir::currentPath();
  for (const wchar_t* name : {L"data.csv", L"a.txt"}) {
    SCOPED_TRACE(QString::fromWCharArray(name).toStdString());
    ASSERT_TRUE(Start({L"velamor", name}));
    EXPECT_EQ(recorder->handed, std::vector<std::wstring>{(here + "/").toStdWString() + name});
    Stop();
  }
}

TEST_F(MainFrameTest, RecentFilesDropDeletedEntriesAndTakeOnlyNewVlmPaths) {
  const QString keep = QDir::homePath() + "/keep.vlm";
  {
    QFile f(keep);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  SettingsRecentStore store;
  store.Save({L"/nowhere/gone.vlm", keep.toStdWString()});
  ASSERT_TRUE(Start());
  EXPECT_EQ(app->Recent().List(), std::vector<std::wstring>{keep.toStdWString()});
  app->AddToRecentFileList(L"/d/new.txt");
  app->AddToRecentFileList(L"/d/new.vlm");
  app->AddToRecentFileList(keep.toStdWString());  // listed: keeps its place
  EXPECT_EQ(app->Recent().List(), (std::vector<std::wstring>{L"/d/new.vlm", keep.toStdWString()}));
  // The File menu lists them.
  QMenu* file = Main()->MenusOf(IDR_MAINFRAME)[0];
  emit file->aboutToShow();
  QStringList texts;
  for (QAction* a : file->actions())
    if (IsRecentFileCommand(CommandActions::IdOf(a))) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"&1 /d/new.vlm", "&2 " + keep}));
  Stop();
  EXPECT_EQ(store.Load(), (std::vector<std::wstring>{L"/d/new.vlm", keep.toStdWString()}));
  store.Save({});
}

TEST_F(MainFrameTest, MenusAndTitleFollowTheActiveChild) {
  ASSERT_TRUE(Start());
  FakeDoc* doc = NewDocument(L"Admittance 1");
  EXPECT_EQ(Main()->CurrentMenuResource(), IDR_DATASHEET);
  EXPECT_EQ(MenuTitles(), (QStringList{"&File", "&Edit", "&View", "&Datasheet", "&Calculation", "&Window", "&Help"}));
  EXPECT_EQ(Main()->windowTitle(), "Velamor - Admittance 1");
  ASSERT_EQ(1, Main()->ShowDocumentView(app->Template(2), kViewPlotA, true, 0, 0));
  Settle();
  EXPECT_EQ(Main()->CurrentMenuResource(), IDR_GRAPH);
  EXPECT_TRUE(MenuTitles().contains("&Graph"));
  EXPECT_FALSE(MenuTitles().contains("&Datasheet"));
  FrameOf(doc, kViewData)->ActivateFrame();
  Settle();
  EXPECT_EQ(Main()->CurrentMenuResource(), IDR_DATASHEET);
  // A maximized child: the program's title, not Qt's "<title> - [<child>]".
  static_cast<ChildFrame*>(FrameOf(doc, kViewData))->showMaximized();
  Settle();
  QTest::qWait(10);
  EXPECT_EQ(Main()->windowTitle(), "Velamor - Admittance 1");
  doc->SetTitle(L"Admittance 1*");
  Settle();
  EXPECT_EQ(Main()->windowTitle(), "Velamor - Admittance 1*");
  // The window system gets the title as it stands: no display name of the
  // application is set for it to append ("... \u2014 Velamor"). Without one,
  // the display name follows the application name.
  const QString kept = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("probe"));
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
  QCoreApplication::setApplicationName(kept);
  doc->OnCloseDocument();
  Settle();
  EXPECT_EQ(Main()->CurrentMenuResource(), IDR_MAINFRAME);
  EXPECT_EQ(Main()->windowTitle(), "Velamor");
}

TEST_F(MainFrameTest, ChildFrameCloseRules) {
  ASSERT_TRUE(Start());
  FakeDoc* doc = NewDocument(L"Admittance 1");
  Main()->ShowDocumentView(app->Template(2), kViewPlotA, true, 0, 0);
  FrameOf(doc, kViewData)->ActivateFrame();
  Main()->ShowDocumentView(app->Template(3), kViewPlotB, true, 0, 0);
  Settle();
  ASSERT_TRUE(Shown(doc, kViewData) && Shown(doc, kViewPlotA) && Shown(doc, kViewPlotB));

  // The conductance graph closes while the datasheet shows: it hides, the
  // capacitance graph stays as it was.
  static_cast<ChildFrame*>(FrameOf(doc, kViewPlotB))->close();
  Settle();
  EXPECT_FALSE(Shown(doc, kViewPlotB));
  EXPECT_TRUE(Shown(doc, kViewPlotA));
  EXPECT_TRUE(Shown(doc, kViewData));

  // The datasheet closes while a graph shows: it only hides.
  static_cast<ChildFrame*>(FrameOf(doc, kViewData))->close();
  Settle();
  EXPECT_FALSE(Shown(doc, kViewData));
  EXPECT_TRUE(Shown(doc, kViewPlotA));
  ASSERT_EQ(app->GetDocManager().AllDocuments().size(), 1u);

  // The last visible view closes: the document goes.
  static_cast<ChildFrame*>(FrameOf(doc, kViewPlotA))->close();
  Settle();
  EXPECT_TRUE(app->GetDocManager().AllDocuments().empty());
}

TEST_F(MainFrameTest, GraphFrameCloseShowsTheDatasheetAndFitFrameRule) {
  ASSERT_TRUE(Start());
  FakeDoc* doc = NewDocument(L"Admittance 1");
  Main()->ShowDocumentView(app->Template(1), kViewDataFit, true, 0, 0);
  Settle();
  ASSERT_TRUE(Shown(doc, kViewDataFit));
  // The fit datasheet closes while the datasheet shows: it hides.
  static_cast<ChildFrame*>(FrameOf(doc, kViewDataFit))->close();
  Settle();
  EXPECT_FALSE(Shown(doc, kViewDataFit));
  EXPECT_TRUE(Shown(doc, kViewData));
  // A graph closes while the datasheet shows: the graph hides and the
  // datasheet is shown (forced).
  FrameOf(doc, kViewData)->ActivateFrame();
  Main()->ShowDocumentView(app->Template(2), kViewPlotA, true, 0, 0);
  Settle();
  static_cast<ChildFrame*>(FrameOf(doc, kViewPlotA))->close();
  Settle();
  EXPECT_FALSE(Shown(doc, kViewPlotA));
  EXPECT_TRUE(Shown(doc, kViewData));
  // The fit datasheet alone: closing it closes the document.
  FrameOf(doc, kViewData)->ActivateFrame();
  Main()->ShowDocumentView(app->Template(1), kViewDataFit, true, 0, 0);
  FrameOf(doc, kViewData)->ShowFrame(FrameShow::Hide);
  Settle();
  static_cast<ChildFrame*>(FrameOf(doc, kViewDataFit))->close();
  Settle();
  EXPECT_TRUE(app->GetDocManager().AllDocuments().empty());
}

TEST_F(MainFrameTest, AClosedInactiveChildActsOnItsOwnDocument) {
  ASSERT_TRUE(Start());
  FakeDoc* first = NewDocument(L"Admittance 1");
  FakeDoc* second = NewDocument(L"Admittance 2");
  ASSERT_EQ(Main()->ActiveDocument(), second);
  static_cast<ChildFrame*>(FrameOf(first, kViewData))->close();
  Settle();
  ASSERT_EQ(app->GetDocManager().AllDocuments(), std::vector<Document*>{second});
  EXPECT_TRUE(Shown(second, kViewData));
}

struct CloseCase {
  const char* name;
  std::vector<PromptAnswer> answers;
  bool save_ok;
  bool closes;
};

TEST_F(MainFrameTest, MainCloseAsksForEveryModifiedDocument) {
  const CloseCase cases[] = {
      {"Cancel", {PromptAnswer::Cancel}, true, false},
      {"No then Cancel", {PromptAnswer::No, PromptAnswer::Cancel}, true, false},
      {"Yes with a failed save", {PromptAnswer::Yes}, false, false},
      {"Yes, No", {PromptAnswer::Yes, PromptAnswer::No}, true, true},
      {"No, No", {PromptAnswer::No, PromptAnswer::No}, true, true},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Start());
    FakeDoc* a = NewDocument(L"Admittance 1");
    FakeDoc* b = NewDocument(L"Admittance 2");
    a->SetModifiedFlag(true);
    b->SetModifiedFlag(true);
    a->save_ok = c.save_ok;
    auto* data_view = static_cast<FakeView*>(b->FindView(kViewData));
    for (PromptAnswer answer : c.answers) prompter.Answer(answer);
    Main()->close();
    Settle();
    EXPECT_TRUE(prompter.Done());
    EXPECT_EQ(Main()->isVisible(), !c.closes);
    if (c.closes) {
      EXPECT_TRUE(app->GetDocManager().AllDocuments().empty());
      EXPECT_EQ(app->Options().window_state, 0);
    } else {
      // Every document and its mark as they were.
      ASSERT_EQ(app->GetDocManager().AllDocuments().size(), 2u);
      EXPECT_TRUE(a->IsModified());
      EXPECT_TRUE(b->IsModified());
      EXPECT_EQ(data_view->edit_ends, 0);
    }
    prompter.messages.clear();
    Stop();
  }
}

TEST_F(MainFrameTest, CloseAndDropsAreRefusedWhileBusy) {
  ASSERT_TRUE(Start());
  app->BeginOperation();
  Main()->close();
  Settle();
  EXPECT_TRUE(Main()->isVisible());
  Main()->HandleDroppedFiles({L"/d/a.vlm"});
  EXPECT_TRUE(recorder->handed.empty());
  EXPECT_EQ(Main()->StatusPaneText(0), L"Operation in progress...");
  app->EndOperation();
  EXPECT_EQ(Main()->StatusPaneText(0), L"Done.");
}

TEST_F(MainFrameTest, DroppedFilesBecomeDocumentsUpToTheLimit) {
  ASSERT_TRUE(Start());
  app->open_documents = 15;
  Main()->HandleDroppedFiles({L"/d/1.vlm", L"/d/2.csv", L"/d/3.txt"});
  EXPECT_EQ(recorder->handed, std::vector<std::wstring>{L"/d/1.vlm"});
  app->open_documents = 10;
  recorder->handed.clear();
  Main()->HandleDroppedFiles({L"/d/1.vlm", L"/x", L"/d/3.txt"});
  EXPECT_EQ(recorder->handed, (std::vector<std::wstring>{L"/d/1.vlm", L"/d/3.txt"}));
}

TEST_F(MainFrameTest, ToolbarTogglesAndMissingToolWindows) {
  ASSERT_TRUE(Start());
  QToolBar* graph = Main()->findChildren<QToolBar*>()[2];
  Main()->UpdateCommandUi();
  EXPECT_TRUE(Main()->Actions().Find(ID_VIEW_TOOLBAR_GRAPH)->isChecked());
  Main()->Router().Execute(ID_VIEW_TOOLBAR_GRAPH);
  EXPECT_FALSE(graph->isVisible());
  EXPECT_FALSE(Main()->Actions().Find(ID_VIEW_TOOLBAR_GRAPH)->isChecked());
  Main()->Router().Execute(ID_VIEW_TOOLBAR_GRAPH);
  EXPECT_TRUE(graph->isVisible());
  // No console window registered: the failure box.
  prompter.Answer(PromptAnswer::Ok);
  Main()->Router().Execute(ID_VIEW_CONSOLE);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, L"Cannot show console window: internal error.");
  EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
}

TEST_F(MainFrameTest, ConsoleWindowIsPlacedByFractionsAndKeepsThemAtClose) {
  console_factory = [](CMainFrame* main) {
    auto* w = new QWidget(main, Qt::Tool);
    w->resize(200, 100);
    return w;
  };
  ASSERT_TRUE(Start());
  Main()->showNormal();
  Main()->setGeometry(0, 0, 800, 600);
  QTest::qWait(10);
  app->Options().console_place = Placement{0.5, 0.5, 0.75, 1.0};
  Main()->Router().Execute(ID_VIEW_CONSOLE);
  QWidget* console = Main()->ConsoleWindow();
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(console->isVisible());
  EXPECT_TRUE(Main()->ConsoleVisibleFlag());
  const QRect main = Main()->frameGeometry();
  EXPECT_EQ(console->frameGeometry().left(), main.left() + main.width() / 2);
  EXPECT_EQ(console->frameGeometry().top(), main.top() + main.height() / 2);
  Main()->Router().Execute(ID_VIEW_CONSOLE);
  EXPECT_FALSE(console->isVisible());
  Main()->close();
  Settle();
  EXPECT_EQ(Main()->ConsoleWindow(), nullptr);
  EXPECT_NEAR(app->Options().console_place.left, 0.5, 0.01);
  EXPECT_NEAR(app->Options().console_place.top, 0.5, 0.01);
}

// The console and output windows keep their outer rectangle from one start
// to the next: it is stored and restored as the frame, measured once the
// window system has framed the window (the offscreen frame is 2 pixels on
// each side). A first start without settings opens them at the default place,
// wide enough for their title and a line of 60 characters.
TEST_F(MainFrameTest, ConsoleAndOutputWindowsKeepTheirFrameFromStartToStart) {
  struct Seen {
    QRect console, output;
  };
  std::vector<Seen> starts;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    console_factory = [](CMainFrame* main) {
      auto* w = new QWidget(main, Qt::Tool);
      w->setWindowTitle(QStringLiteral("Console Window"));
      w->setMinimumSize(160, 120);
      auto* layout = new QVBoxLayout(w);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(new QPlainTextEdit(w));
      return w;
    };
    ASSERT_TRUE(Start());
    Main()->showNormal();
    Main()->setGeometry(40, 30, 800, 600);
    QTest::qWait(10);
    Main()->Router().Execute(ID_VIEW_CONSOLE);
    Main()->Router().Execute(ID_VIEW_OUTPUT);
    QWidget* console = Main()->ConsoleWindow();
    QWidget* output = Main()->OutputWindow();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(console));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(output));
    Settle();
    // The frame exists now: the measures below are of the outer rectangle.
    ASSERT_NE(console->frameGeometry().size(), console->size());
    starts.push_back({console->frameGeometry(), output->frameGeometry()});
    if (run == 0) {
      const QRect main = Main()->frameGeometry();
      for (QWidget* w : {console, output}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        EXPECT_EQ(w->frameGeometry().x() + w->frameGeometry().width(), main.x() + main.width() - 16);
        auto* edit = w->findChild<QPlainTextEdit*>();
        ASSERT_NE(edit, nullptr);
        const QFontMetrics fm(edit->font());
        EXPECT_GE(edit->viewport()->width(), fm.horizontalAdvance(QString(60, QLatin1Char('0'))));
        EXPECT_GT(w->width(), QFontMetrics(QApplication::font()).horizontalAdvance(w->windowTitle()));
        EXPECT_GE(edit->viewport()->height(), 4 * fm.lineSpacing());
      }
      testing::SavePicture(console, "console_first_start");
      testing::SavePicture(output, "output_first_start");
    }
    Main()->close();
    Settle();
    Stop();
  }
  // The second start restores what the first stored, the third the same.
  EXPECT_EQ(starts[1].console, starts[0].console);
  EXPECT_EQ(starts[2].console, starts[0].console);
  EXPECT_EQ(starts[1].output, starts[0].output);
  EXPECT_EQ(starts[2].output, starts[0].output);
}

TEST_F(MainFrameTest, PictureOfTheMainWindow) {
  ASSERT_TRUE(Start());
  Main()->showNormal();
  Main()->resize(800, 600);
  NewDocument(L"Admittance 1");
  QTest::qWait(20);
  const QImage image = Main()->grab().toImage();
  EXPECT_EQ(image.width(), Main()->width());
  testing::SaveImage(image, "main_window");
}

}  // namespace
}  // namespace velamor

namespace velamor {
namespace {

TEST_F(MainFrameTest, CtrlF4ClosesThroughTheFramesRule) {
  ASSERT_TRUE(Start());
  FakeDoc* doc = NewDocument(L"Admittance 1");
  Main()->ShowDocumentView(app->Template(2), kViewPlotA, true, 0, 0);
  Settle();
  auto* graph = static_cast<ChildFrame*>(FrameOf(doc, kViewPlotA));
  graph->widget()->setFocus();
  Main()->activateWindow();
  QTest::keyClick(graph->widget(), Qt::Key_F4, Qt::ControlModifier);
  Settle();
  // The graph frame's rule: hidden, the datasheet shown.
  EXPECT_FALSE(Shown(doc, kViewPlotA));
  EXPECT_TRUE(Shown(doc, kViewData));
  // From the output window: the active child frame closes by its rule.
  Main()->CloseChildAction()->trigger();
  Settle();
  EXPECT_TRUE(app->GetDocManager().AllDocuments().empty());
}

TEST_F(MainFrameTest, EndOfTheSessionAsksAndACancelKeepsEverything) {
  ASSERT_TRUE(Start());
  FakeDoc* a = NewDocument(L"Admittance 1");
  FakeDoc* b = NewDocument(L"Admittance 2");
  a->SetModifiedFlag(true);
  b->SetModifiedFlag(true);
  prompter.Answer(PromptAnswer::Cancel);
  EXPECT_FALSE(Main()->QueryEndSession());
  EXPECT_EQ(prompter.messages.size(), 1u);  // no later document is asked
  EXPECT_TRUE(a->IsModified());
  EXPECT_TRUE(b->IsModified());
  prompter.Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
  EXPECT_TRUE(Main()->QueryEndSession());
  EXPECT_EQ(a->saves, 1);
  EXPECT_FALSE(a->IsModified());
  EXPECT_FALSE(b->IsModified());
  EXPECT_EQ(app->GetDocManager().AllDocuments().size(), 2u);  // the session end closes nothing itself
}

TEST_F(MainFrameTest, StatusPanesTakeTextsAndWidths) {
  ASSERT_TRUE(Start());
  app->SetStatusText(L"Velamor document saved.", 0);
  EXPECT_EQ(Main()->StatusPaneText(0), L"Velamor document saved.");
  Main()->SetStatusPaneText(L"x = 1.5", 1);
  EXPECT_EQ(Main()->StatusPaneText(1), L"x = 1.5");
  Main()->SetStatusPaneInfo(2, ID_PANE_READOUT_2, 0, 150);
  int id = 0, style = -1, width = 0;
  Main()->GetStatusPaneInfo(2, &id, &style, &width);
  EXPECT_EQ(id, int(ID_PANE_READOUT_2));
  EXPECT_EQ(style, 0);
  EXPECT_EQ(width, 150);
  Main()->GetStatusPaneInfo(5, &id, nullptr, nullptr);
  EXPECT_EQ(id, int(ID_PANE_NUM));
  const QString wide = "Gradian and a long text";
  Main()->SetPaneWidthToText(3, wide.toStdWString());
  Main()->GetStatusPaneInfo(3, nullptr, nullptr, &width);
  EXPECT_EQ(width, QFontMetrics(Main()->GetStatusBarFont()).horizontalAdvance(wide));
}

}  // namespace
}  // namespace velamor

#include "shell/progress_bar_widget.h"

namespace velamor {
namespace {

TEST_F(MainFrameTest, ProgressBarSitsInItsPaneAndGivesTheTextBack) {
  ASSERT_TRUE(Start());
  Main()->SetStatusPaneText(L"before", 1);
  CProgressBar bar(Main(), 1, 50, "Fit");
  EXPECT_EQ(Main()->StatusPaneText(1), L"Fit");
  EXPECT_TRUE(bar.isVisible());
  EXPECT_GT(bar.width(), 0);
  bar.Clear();
  EXPECT_FALSE(bar.isVisible());
  EXPECT_EQ(Main()->StatusPaneText(1), L"before");
  CProgressBar zero(Main(), 0, 100, "");
  zero.Clear();
  EXPECT_EQ(Main()->StatusPaneText(0), L"Ready");
}

}  // namespace
}  // namespace velamor

#include <QContextMenuEvent>

namespace velamor {
namespace {

TEST_F(MainFrameTest, CaptionRightClickPopsUpTheFramesMenu) {
  ASSERT_TRUE(Start());
  FakeDoc* doc = NewDocument(L"Admittance 1");
  auto* frame = static_cast<ChildFrame*>(FrameOf(doc, kViewData));
  QStringList seen;
  // The menu runs its own loop: read it and close it from a timer.
  QTimer::singleShot(50, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      for (QAction* a : popup->actions()) seen << a->text();
      popup->close();
    }
  });
  const QPoint caption(40, frame->CaptionHeight() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, caption, frame->mapToGlobal(caption));
  QApplication::sendEvent(frame, &event);
  EXPECT_EQ(seen, QStringList{"&Duplicate"});
  Main()->ShowDocumentView(app->Template(2), kViewPlotA, true, 0, 0);
  Settle();
  auto* graph = static_cast<ChildFrame*>(FrameOf(doc, kViewPlotA));
  seen.clear();
  QTimer::singleShot(50, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      for (QAction* a : popup->actions()) seen << a->text();
      popup->close();
    }
  });
  QContextMenuEvent on_graph(QContextMenuEvent::Mouse, caption, graph->mapToGlobal(caption));
  QApplication::sendEvent(graph, &on_graph);
  EXPECT_EQ(seen, (QStringList{"Copy &Format", "Paste &Format"}));
}

}  // namespace
}  // namespace velamor
