// The console inside the running application: made by the main frame's View
// Console with the application's calculator, F9 going back to the frame,
// the engine's host commands reaching the application (stop, save; exit and
// new only once the line has finished), and the application's format
// copies following the engine.
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QTextCursor>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "console/console_app.h"
#include "console/console_window.h"
#include "platform/services_qt.h"
#include "resources/command_ids.h"
#include "shell/main_frame_window.h"
#include "shell/zelta_app.h"
#include "support/running_app_qt.h"
#include "support/system_texts.h"

namespace velamor::testing {
namespace {

class ConsoleAppTest : public RunningAppTest {
 protected:
  void RegisterMore() override {
    calculator_ = std::make_unique<ConsoleCalculator>(app.get());
    RegisterConsole(app.get(), calculator_.get());
  }
  void TearDown() override {
    RunningAppTest::TearDown();
    calculator_.reset();
    // The console's files stay out of the tests that follow.
    QDir(testing::DataFolder()).removeRecursively();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    ml_angle_unit = ML_RADIAN;
  }
  CZeltaConsole* OpenConsole() {
    app->MainFrame()->Router().Execute(ID_VIEW_CONSOLE);
    return qobject_cast<CZeltaConsole*>(app->MainFrame()->ConsoleWindow());
  }
  void Enter(CZeltaConsole* console, const char* text) {
    QTest::keyClicks(console->Edit(), QString::fromUtf8(text));
    QTest::keyClick(console->Edit(), Qt::Key_Return);
  }
  std::wstring Answer(CZeltaConsole* console) const {
    CConsoleEdit* e = console->Edit();
    return e->LineText(e->LineCount() - 2);
  }

  // A folder of the test's own for console files (the decimal-comma pass
  // runs beside this one).
  std::filesystem::path Folder() {
    if (folder_.empty()) {
      folder_ = std::filesystem::temp_directory_path() / ("velamor_console_app_" + std::to_string(getpid()));
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
    }
    return folder_;
  }
  static bool CaretAtEnd(CZeltaConsole* console) {
    return console->Edit()->textCursor().position() == console->Edit()->document()->characterCount() - 1;
  }

  std::unique_ptr<ConsoleCalculator> calculator_;
  std::filesystem::path folder_;
};

TEST_F(ConsoleAppTest, ViewConsoleMakesTheConsoleOverTheApplicationsCalculator) {
  CZeltaConsole* console = OpenConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(console->isVisible());
  Enter(console, "a=21");
  Enter(console, "a*2");
  EXPECT_EQ(Answer(console), L"42");
  // The cells and dialogs see the same variables through the application.
  wchar_t result[kCalcResultCapacity];
  double v = 0;
  EXPECT_EQ(app->Evaluate(L"a+1", result, &v), 1);
  EXPECT_EQ(v, 22.0);
  // Other callers: expressions only, with their own variables bound.
  CalculatorService* calc = app->Calc();
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->EvaluateExpression(L"a=5", result, &v, nullptr), 0);
  EXPECT_STREQ(result, L"! Invalid expression.");
  EXPECT_EQ(calc->EvaluateExpression(L"exit", result, &v, nullptr), 0);
  double x = 0;
  EXPECT_FALSE(calc->Variable(L'x', &x));
  calc->BindVariable(L'x', 0.1 + 0.2);
  EXPECT_EQ(calc->EvaluateExpression(L"x*a", result, &v, nullptr), 1);
  EXPECT_EQ(v, (0.1 + 0.2) * 21);
  calc->RestoreVariable(L'x', x, false);
  Enter(console, "x+1");
  EXPECT_EQ(Answer(console), L"! Variable not set.");
  Enter(console, "format long");
  EXPECT_STREQ(app->calc_fixed_format, L"%.15f");
  EXPECT_STREQ(app->calc_exp_format, L"%.9e");
  // F9 in the console goes to the main frame, which hides it.
  QTest::keyClick(console->Edit(), Qt::Key_F9);
  EXPECT_FALSE(console->isVisible());
  app->MainFrame()->UpdateCommandUi();
  EXPECT_FALSE(app->MainFrame()->ConsoleVisibleFlag());
  EXPECT_EQ(OpenConsole(), console);
  EXPECT_TRUE(console->isVisible());
}

TEST_F(ConsoleAppTest, HostCommandsReachTheApplication) {
  CZeltaConsole* console = OpenConsole();
  ASSERT_NE(console, nullptr);
  app->BeginOperation();
  EXPECT_TRUE(app->IsBusy());
  Enter(console, "stop");
  EXPECT_EQ(Answer(console), L"done.");
  EXPECT_FALSE(app->IsBusy());
  Enter(console, "save");
  EXPECT_EQ(Answer(console), L"! No document to save.");
  // Exit runs once the line has finished, not inside it.
  Enter(console, "exit");
  EXPECT_EQ(Answer(console), L"done.");
  EXPECT_TRUE(app->MainFrame()->isVisible());
  Settle();
  EXPECT_FALSE(app->MainFrame()->isVisible());
}

// A real file dialog takes the activation and hands it to the main window
// when it closes. The console's own dialogs leave the console in front and
// active with the caret at the end of its edit, so that one F9 there hides
// it (and another brings it back).
TEST_F(ConsoleAppTest, AfterItsOwnFileDialogsTheConsoleIsInFrontAndActive) {
  CZeltaConsole* console = OpenConsole();
  ASSERT_NE(console, nullptr);
  Settle();
  Enter(console, "1+1");
  const std::string replay = (Folder() / "replay.txt").string();
  std::ofstream(replay, std::ios::binary) << "$ 2+3\n";
  CMainFrame* main = app->MainFrame();
  prompter.while_file_dialog = [main] {
    main->raise();
    main->activateWindow();
    Settle();
    ASSERT_EQ(QApplication::activeWindow(), main);
  };
  struct Case {
    const char* what;
    int command;
    std::wstring path;
  } cases[] = {
      {"Save As", ID_CONSOLE_SAVE_AS, (Folder() / "saved.txt").wstring()},
      {"Open", ID_CONSOLE_OPEN, std::wstring(replay.begin(), replay.end())},
      {"Open, cancelled", ID_CONSOLE_OPEN, std::wstring()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.path.empty())
      prompter.CancelFile();
    else
      prompter.ChooseFile(c.path);
    console->Action(c.command)->trigger();
    Settle();
    EXPECT_TRUE(console->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), console);
    EXPECT_TRUE(console->Edit()->hasFocus());
    EXPECT_TRUE(CaretAtEnd(console));
  }
  EXPECT_EQ(Answer(console), L"5");
  // The dialogs start where the last file was chosen.
  ASSERT_EQ(prompter.files.size(), 3u);
  EXPECT_EQ(prompter.files[2].initial_folder, Folder().wstring());
  testing::SavePicture(console, "console_after_open");
  QTest::keyClick(console->Edit(), Qt::Key_F9);
  Settle();
  EXPECT_FALSE(console->isVisible());
  main->Router().Execute(ID_VIEW_CONSOLE);
  EXPECT_TRUE(console->isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowActive(console));
}

// The View commands toggle what the user sees: a minimized console or
// output window comes back at the first command instead of being hidden.
TEST_F(ConsoleAppTest, ViewCommandsBringBackAMinimizedWindow) {
  CMainFrame* main = app->MainFrame();
  for (int command : {ID_VIEW_CONSOLE, ID_VIEW_OUTPUT}) {
    SCOPED_TRACE(command == ID_VIEW_CONSOLE ? "console" : "output");
    main->Router().Execute(command);
    Settle();
    QWidget* w = command == ID_VIEW_CONSOLE ? main->ConsoleWindow() : main->OutputWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    w->showMinimized();
    Settle();
    main->UpdateCommandUi();
    main->Router().Execute(command);
    Settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), w);
    main->Router().Execute(command);
    Settle();
    EXPECT_FALSE(w->isVisible());
  }
}

// A file the system refuses: its reason reads as the user's language
// writes it, umlauts whole, in the message box and in the output window.
TEST_F(ConsoleAppTest, TheSystemsReasonReadsInTheUsersLanguage) {
  GermanMessages german;
  ASSERT_TRUE(german.ok());
  const SocketFile socket((Folder() / "socket.txt").string());
  CZeltaConsole* console = OpenConsole();
  ASSERT_NE(console, nullptr);
  prompter.ChooseFile(socket.wpath());
  prompter.Answer(PromptAnswer::Ok);
  console->Action(ID_CONSOLE_OPEN)->trigger();
  Settle();
  const std::wstring line = L"Cannot read console file: " + std::wstring(kGermanNoDevice);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(prompter.messages[0].text.find(line), std::wstring::npos) << std::string(prompter.messages[0].text.begin(),
                                                                      prompter.messages[0].text.end());
  app->MainFrame()->Router().Execute(ID_VIEW_OUTPUT);
  Settle();
  QWidget* output = app->MainFrame()->OutputWindow();
  ASSERT_NE(output, nullptr);
  auto* text = output->findChild<QPlainTextEdit*>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->toPlainText().contains(QString::fromStdWString(line)));
  output->resize(620, 160);
  testing::SavePicture(output, "output_window_german_reason");
}

// F8 and F9 are the user's way to the two windows: a press shows a window
// that is minimised, normal and in front, as it shows a hidden one; only a
// window on the screen is hidden. The key works in the main window and in
// the console, and the window may be minimised by either route Qt has.
TEST_F(ConsoleAppTest, FirstF8OrF9BringsAMinimisedWindowBackNormalAndActive) {
  CMainFrame* main = app->MainFrame();
  enum class Where { kMain, kConsole };
  enum class How { kShowMinimized, kWindowState };
  struct Case {
    const char* what;
    Qt::Key key;
    Where pressed_in;
    How minimised_by;
    const char* picture;
  } cases[] = {
      {"console, F9 in the main window", Qt::Key_F9, Where::kMain, How::kShowMinimized, "console_back_by_f9"},
      {"console, F9, minimised through its state", Qt::Key_F9, Where::kMain, How::kWindowState, nullptr},
      {"output, F8 in the main window", Qt::Key_F8, Where::kMain, How::kShowMinimized, "output_back_by_f8"},
      {"output, F8, minimised through its state", Qt::Key_F8, Where::kMain, How::kWindowState, nullptr},
      {"output, F8 in the console", Qt::Key_F8, Where::kConsole, How::kShowMinimized, nullptr},
  };
  app->OutputMessage(L"Calculation done.\r\n", 1);
  main->Router().Execute(ID_VIEW_CONSOLE);
  main->Router().Execute(ID_VIEW_CONSOLE);
  Settle();
  auto* console = qobject_cast<CZeltaConsole*>(main->ConsoleWindow());
  ASSERT_NE(console, nullptr);
  ASSERT_FALSE(console->isVisible());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget* press_in = main;
    if (c.pressed_in == Where::kConsole) {
      console->show();
      press_in = console->Edit();
    }
    const auto activate_press_window = [&] {
      press_in->window()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(press_in->window()));
    };
    activate_press_window();
    QTest::keyClick(press_in, c.key);
    Settle();
    QWidget* w = c.key == Qt::Key_F9 ? main->ConsoleWindow() : main->OutputWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    if (c.minimised_by == How::kShowMinimized)
      w->showMinimized();
    else
      w->setWindowState(w->windowState() | Qt::WindowMinimized);
    Settle();
    // As on a desktop, the window the key is pressed in is active, not the
    // minimised one.
    activate_press_window();
    ASSERT_TRUE(w->isMinimized());
    main->UpdateCommandUi();
    QTest::keyClick(press_in, c.key);
    Settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen),
              Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(QApplication::activeWindow(), w);
    main->UpdateCommandUi();
    EXPECT_TRUE(c.key == Qt::Key_F9 ? main->ConsoleVisibleFlag() : main->OutputVisibleFlag());
    if (c.picture != nullptr) testing::SavePicture(w, c.picture);
    // On the screen, the next press hides it.
    QTest::keyClick(press_in, c.key);
    Settle();
    EXPECT_FALSE(w->isVisible());
    console->hide();
  }
}

// The output log writes into the output window and never shows it: a line
// logged while the window is minimised (or hidden) is in its text, and the
// window stays as the user left it, behind the main window.
TEST_F(ConsoleAppTest, ALoggedLineLeavesTheOutputWindowAsItWas) {
  CMainFrame* main = app->MainFrame();
  struct Case {
    const char* what;
    bool minimised;  // else hidden
    int box;
  } cases[] = {
      {"minimised", true, 0},
      {"minimised, the line with a message box", true, 1},
      {"hidden", false, 0},
  };
  main->Router().Execute(ID_VIEW_OUTPUT);
  Settle();
  QWidget* output = main->OutputWindow();
  ASSERT_NE(output, nullptr);
  auto* text = output->findChild<QPlainTextEdit*>();
  ASSERT_NE(text, nullptr);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    output->showNormal();
    if (c.minimised)
      output->showMinimized();
    else
      output->hide();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    const std::wstring line = L"Fit number " + std::to_wstring(++n) + L" done.\r\n";
    if (c.box == 1) prompter.Answer(PromptAnswer::Ok);
    app->OutputMessage(line.c_str(), 1, c.box, 0);
    Settle();
    EXPECT_TRUE(text->toPlainText().contains(QString::fromStdWString(line.substr(0, line.size() - 2))));
    EXPECT_EQ(output->isVisible(), c.minimised);
    EXPECT_EQ(output->isMinimized(), c.minimised);
    EXPECT_EQ(bool(output->windowState() & Qt::WindowMinimized), c.minimised);
    EXPECT_EQ(QApplication::activeWindow(), main);
    main->UpdateCommandUi();
    EXPECT_FALSE(main->OutputVisibleFlag());
  }
  EXPECT_TRUE(prompter.Done());
  // The next F8 brings it back with every line.
  main->Router().Execute(ID_VIEW_OUTPUT);
  Settle();
  EXPECT_TRUE(output->isVisible());
  EXPECT_FALSE(output->isMinimized());
  output->resize(420, 160);
  testing::SavePicture(output, "output_window_after_lines_logged_minimised");
}

// The console's Open and Save As share one folder: each starts where the
// last of them chose a file, in this run and the next.
TEST_F(ConsoleAppTest, OpenAndSaveAsStartWhereEitherLastChoseAFile) {
  QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kProductKey)).remove("FileDialogs");
  const std::filesystem::path a = Folder() / "Messungen A";
  const std::filesystem::path b = Folder() / "Messungen B";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  std::ofstream(b / "replay.txt", std::ios::binary) << "$ 2+3\n";
  CZeltaConsole* console = OpenConsole();
  ASSERT_NE(console, nullptr);
  Enter(console, "1+1");
  struct Step {
    const char* what;
    int command;
    std::filesystem::path choose;
    std::filesystem::path starts_in;
  } steps[] = {
      {"Save As", ID_CONSOLE_SAVE_AS, a / "saved.txt", {}},
      {"Open, after Save As", ID_CONSOLE_OPEN, b / "replay.txt", a},
      {"Save As, after Open", ID_CONSOLE_SAVE_AS, b / "saved.txt", b},
      {"Open, after Save As again", ID_CONSOLE_OPEN, a / "saved.txt", b},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    prompter.ChooseFile(step.choose.wstring());
    console->Action(step.command)->trigger();
    Settle();
    ASSERT_FALSE(prompter.files.empty());
    if (!step.starts_in.empty()) {
      EXPECT_EQ(prompter.files.back().initial_folder, step.starts_in.wstring());
    }
    EXPECT_NE(prompter.files.back().initial_folder, testing::DataFolder().toStdWString());
  }
  EXPECT_TRUE(std::filesystem::exists(b / "saved.txt"));
  // The next run's console starts in the folder of the last file chosen.
  ASSERT_TRUE(Start());
  console = OpenConsole();
  ASSERT_NE(console, nullptr);
  for (int command : {ID_CONSOLE_SAVE_AS, ID_CONSOLE_OPEN}) {
    prompter.CancelFile();
    console->Action(command)->trigger();
    Settle();
    EXPECT_EQ(prompter.files.back().initial_folder, a.wstring());
  }
  EXPECT_TRUE(prompter.Done());
}

}  // namespace
}  // namespace velamor::testing
