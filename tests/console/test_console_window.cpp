// The console window driven as a user drives it: keys in the edit, menu
// commands, the keypad's buttons, console files saved and replayed, the
// history file, font and colour, offscreen.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/calculator.h"
#include "console/console_window.h"
#include "console/numpad_dlg.h"
#include "filelib/filelib.h"
#include "mathlib/mathlib.h"
#include "resources/command_ids.h"
#include "support/widget_test_qt.h"

namespace velamor::testing {
namespace {

// Fixture for the console window tests. Each test gets its own temporary data folder, a math
// context in radians, default options and at most one live window made by Open(). sent_ and
// closed_ record what the window asks of the main frame, and the tests compare against them.
class ConsoleWindowTest : public WidgetTest {
 protected:
  // ml_angle_unit is a global, so it is reset here and in TearDown. AngleUnitsFontAndColour
  // switches it to degrees, and a leftover unit would change what sin() answers in a later test.
  void SetUp() override {
    WidgetTest::SetUp();
    ml_init(&ctx_);
    ml_angle_unit = ML_RADIAN;
    SetDefaultOptions(&options_, &ctx_);
    // The folder name joins the test's name and the process id, so two processes running the suite
    // at once never share files.
    folder_ = std::filesystem::temp_directory_path() /
              ("velamor_console_window_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(getpid()));  // the decimal-comma pass runs beside this one
    // Removing the folder first keeps a folder left by an earlier run from feeding a stale
    // ConsoleHistory.par into Open.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // Destroying the console writes the history file into folder_, as
    // HistoryFileIsReadAtOpenAndWrittenAtTheEnd shows. That is why it is destroyed before the
    // folder is removed.
    console_.reset();
    std::filesystem::remove_all(folder_);
    ml_angle_unit = ML_RADIAN;
    WidgetTest::TearDown();
  }

  // Nothing creates this file except KeysForTheMainFrameAndEscape, so in every other test the help
  // file is missing.
  std::wstring HelpFile() const { return (folder_ / "Help" / "ZeltaConsole.pdf").wstring(); }
  // Open() builds a fresh environment and replaces console_. The replaced window is destroyed only
  // after the new one is constructed, which is why the tests that reopen call console_.reset()
  // first. The reset ensures the old window has written its history before the new one reads it.
  CZeltaConsole* Open() {
    ConsoleEnvironment env;
    env.calculator = &calc_;
    env.services = services;
    env.options = &options_;
    env.data_folder = folder_.wstring();
    env.help_file = HelpFile();
    // Commands meant for the main frame are only recorded here, and each close bumps a counter. No
    // real main frame exists.
    env.send_to_main = [this](int id) { sent_.push_back(id); };
    env.on_closed = [this] { ++closed_; };
    console_ = std::make_unique<CZeltaConsole>(env);
    // The fixed width of 420 pixels is narrower than a 300-character input or the tol range
    // message. AFreshPromptAfterAWideLineShowsTheLeftEdge relies on that.
    console_->resize(420, 300);
    console_->show();
    return console_.get();
  }
  CConsoleEdit* Edit() const { return console_->Edit(); }
  void Type(const char* text) { QTest::keyClicks(Edit(), QString::fromUtf8(text)); }
  // Types any characters: those outside ASCII as key presses of no known
  // key that carry the character, as a keyboard layout or input method
  // sends them.
  void TypeAny(const std::wstring& text) {
    // ASCII goes through keyClick as a plain character. Anything at 0x80 or above is sent as a
    // Key_unknown event that carries the character as its text.
    for (const QChar c : QString::fromStdWString(text)) {
      if (c.unicode() < 0x80)
        QTest::keyClick(Edit(), c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, Edit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Edit(), key, mods); }
  void Enter(const char* text) {
    Type(text);
    Key(Qt::Key_Return);
  }
  // The transcript is read line by line, prompts included, so expectations compare the whole
  // visible text. The last entry is always the current input line.
  std::vector<std::wstring> Lines() const {
    std::vector<std::wstring> lines;
    for (int i = 0; i < Edit()->LineCount(); ++i) lines.push_back(Edit()->LineText(i));
    return lines;
  }
  std::wstring LastLine() const { return Edit()->LineText(Edit()->LineCount() - 1); }
  // The column counts the two prompt characters "$ ", so column 2 is the first place in the input.
  int Column() const {
    int line = 0, column = 0;
    Edit()->GetCaretLineColumn(&line, &column);
    return column;
  }
  // This moves the caret directly by block number and offset, bypassing key handling. It can
  // therefore land inside a prompt or on an older line, which key presses never could.
  void CaretTo(int line, int column) {
    QTextCursor c = Edit()->textCursor();
    c.setPosition(Edit()->document()->findBlockByNumber(line).position() + column);
    Edit()->setTextCursor(c);
  }
  std::wstring Path(const char* name) const { return (folder_ / name).wstring(); }
  // The file is written in binary mode so that "\r\n" in the test data reaches the file byte for
  // byte.
  void WriteFile(const char* name, const std::string& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const char* name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A picture is written only when VELAMOR_TEST_OUTPUT is set; otherwise this does nothing, so no
  // assertion depends on it.
  static void SavePicture(QWidget* w, const char* name) {
    const char* out = std::getenv("VELAMOR_TEST_OUTPUT");
    if (out == nullptr) return;
    std::filesystem::create_directories(out);
    w->grab().toImage().save(QString::fromUtf8(out) + QStringLiteral("/") + QString::fromUtf8(name));
  }
  // Keypad() is null until ID_CONSOLE_KEYPAD opens the keypad and again after the console closes.
  // Click needs the keypad shown.
  void Click(int id) { QTest::mouseClick(console_->Keypad()->Button(id), Qt::LeftButton); }

  MathContext ctx_{};
  // ctx_ is declared before calc_, so it exists when calc_ takes its address. ml_init runs on it
  // later, in SetUp.
  Calculator calc_{&ctx_, nullptr};
  AppOptions options_{};
  std::filesystem::path folder_;
  std::unique_ptr<CZeltaConsole> console_;
  std::vector<int> sent_;
  int closed_ = 0;
};

// "a=5;" ends in a semicolon, so it prints no answer line but still enters the history. With that,
// the error for the unset b lands at index 6: "$ 1+1", "2", "$ a=5;", "$ a*2", "10", "$ b+1",
// error.
TEST_F(ConsoleWindowTest, EnterShowsTheAnswerAndAFreshPrompt) {
  Open();
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"$ "}));
  Enter("1+1");
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"$ 1+1", L"2", L"$ "}));
  Enter("a=5;");
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"$ 1+1", L"2", L"$ a=5;", L"$ "}));
  ASSERT_EQ(Edit()->History().Count(), 2);
  EXPECT_EQ(Edit()->History().Entry(1), L"a=5;");
  Enter("a*2");
  EXPECT_EQ(Lines().at(4), L"10");
  Enter("b+1");
  EXPECT_EQ(Lines().at(6), L"! Variable not set.");
  // Enter with the caret inside the input still runs the whole line.
  Type("3*4");
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  Key(Qt::Key_Return);
  EXPECT_EQ(Lines().at(7), L"$ 3*4");
  EXPECT_EQ(Lines().at(8), L"12");
  // Enter on a bare prompt gives a fresh prompt and nothing else.
  Key(Qt::Key_Return);
  EXPECT_EQ(Lines().back(), L"$ ");
  EXPECT_EQ(Lines().at(Lines().size() - 2), L"$ ");
}

// The input is "$ 12". Home stops at column 2, Backspace there removes nothing, Left stays at 2,
// and Delete removes the "1". CaretTo(0, 1) puts the caret inside the prompt of the only line,
// where Delete and Backspace change nothing.
TEST_F(ConsoleWindowTest, ThePromptCannotBeEditedAndOldLinesAreNotTypedInto) {
  Open();
  Type("12");
  Key(Qt::Key_Home);
  EXPECT_EQ(Column(), 2);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(LastLine(), L"$ 12");
  Key(Qt::Key_Left);
  EXPECT_EQ(Column(), 2);
  Key(Qt::Key_Delete);
  EXPECT_EQ(LastLine(), L"$ 2");
  CaretTo(0, 1);
  Key(Qt::Key_Delete);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(LastLine(), L"$ 2");
  Key(Qt::Key_Return);
  Type("7");
  // A letter typed on an older line goes to the end of the input.
  CaretTo(0, 1);
  Type("+");
  EXPECT_EQ(LastLine(), L"$ 7+");
  EXPECT_EQ(Lines().at(0), L"$ 2");
  CaretTo(0, 3);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Lines().at(0), L"$ 2");
  // Shift+Home selects from the input's start, never the prompt.
  Key(Qt::Key_End, Qt::ControlModifier);
  Key(Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(Edit()->textCursor().selectedText(), QStringLiteral("7+"));
  Type("9");
  EXPECT_EQ(LastLine(), L"$ 9");
}

// Undo and redo act only inside the line being typed: answers, prompts,
// recalled lines already run and lines dropped at the text limit stay.
TEST_F(ConsoleWindowTest, UndoNeverTakesBackAnswersOrPrompts) {
  Open();
  auto undo = [this](int times) {
    for (int i = 0; i < times; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
  };
  auto redo = [this](int times) {
    for (int i = 0; i < times; ++i) {
      Key(Qt::Key_Y, Qt::ControlModifier);
      Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
  };
  Enter("2*3");
  const std::vector<std::wstring> answered{L"$ 2*3", L"6", L"$ "};
  undo(3);
  EXPECT_EQ(Lines(), answered);
  redo(3);
  EXPECT_EQ(Lines(), answered);

  // Typing, a template and a recalled line are undone inside the input only.
  Type("3+4");
  console_->OnCommand(ID_FUNC_SQRT);
  undo(6);
  EXPECT_EQ(Lines(), answered);
  redo(6);
  EXPECT_EQ(LastLine(), L"$ 3+4sqrt()");
  // Up replaces the input with the recalled "2*3". One undo takes back the recall, so only the
  // prompt is checked.
  Key(Qt::Key_Up);
  EXPECT_EQ(LastLine(), L"$ 2*3");
  undo(1);
  EXPECT_EQ(LastLine().substr(0, 2), L"$ ");
  undo(6);
  EXPECT_EQ(Lines(), answered);
  Enter("3+4");
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"$ 2*3", L"6", L"$ 3+4", L"7", L"$ "}));

  // A line undone before Enter is not redone into the next prompt.
  Type("5");
  undo(1);
  Key(Qt::Key_Return);
  redo(1);
  EXPECT_EQ(LastLine(), L"$ ");
  EXPECT_EQ(Lines().size(), 6u);
  // An empty history of the edit after Reset.
  console_->OnCommand(ID_CONSOLE_RESET);
  undo(2);
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"$ "}));
}

// Seventeen entries go in and the history keeps sixteen, so c1=1 is dropped. Up gives c17, then
// c16. The first Down goes back to c17, and the second wraps from the newest to the oldest kept
// entry, c2=2, which runs to 2.
TEST_F(ConsoleWindowTest, HistoryRecallsTheSixteenNewest) {
  Open();
  for (int i = 1; i <= 17; ++i) {
    const std::string number = std::to_string(i);
    Enter(std::string("c").append(number).append("=").append(number).c_str());
  }
  EXPECT_EQ(Edit()->History().Count(), 16);
  Key(Qt::Key_Up);
  EXPECT_EQ(LastLine(), L"$ c17=17");
  Key(Qt::Key_Up);
  EXPECT_EQ(LastLine(), L"$ c16=16");
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(LastLine(), L"$ c2=2");  // from the newest to the oldest
  Key(Qt::Key_Return);
  EXPECT_EQ(Lines().at(Lines().size() - 2), L"2");
}

// a and b are the initial guess the error message names. The root of exp(6*(x+5))-1 is x = -5.
// Only the first 13 characters, "x = -5   y = ", are compared, so the digits of y are not pinned.
// x^2+1 has no real root, so the solver gives up.
TEST_F(ConsoleWindowTest, AnEquationIsAnsweredAtItsRoot) {
  Open();
  Enter("a=-12");
  Enter("b=1");
  Enter("exp(6*(x+5))-1->0");
  const std::wstring answer = Lines().at(Lines().size() - 2);
  EXPECT_EQ(answer.substr(0, 13), L"x = -5   y = ") << ml_to_utf8(answer.c_str());
  Enter("x^2+1->0");
  EXPECT_EQ(Lines().at(Lines().size() - 2), L"! Cannot solve equation. Try to change the initial guess (a and b).");
  SavePicture(console_.get(), "console_equation.png");
}

// Equations of tiny values, and answers within a coarse tolerance the user
// set, are shown as typed at the console.
TEST_F(ConsoleWindowTest, EquationsOfTinyValuesAndCoarseTolerancesAreAnswered) {
  Open();
  Enter("a=4");
  Enter("b=6");
  Enter("1E-200*(x-5)->0");
  EXPECT_EQ(Lines().at(Lines().size() - 2), L"x = 5   y = 0");
  Enter("tol=0.5");
  Enter("a=0");
  Enter("b=3");
  Enter("x^2-2->0");
  const std::wstring answer = Lines().at(Lines().size() - 2);
  EXPECT_EQ(answer.substr(0, 4), L"x = ") << ml_to_utf8(answer.c_str());
  EXPECT_NE(answer.find(L"   y = "), std::wstring::npos) << ml_to_utf8(answer.c_str());
  Enter("tol=1000");
  EXPECT_EQ(Lines().at(Lines().size() - 2), L"! Value outside its range: tol must lie above 1e-15 and below 1000.");
  SavePicture(console_.get(), "console_tiny_and_coarse_equations.png");
}

// A line wider than the window scrolls it sideways while it is written;
// the fresh prompt after it shows the window from its left edge again, so
// no prompt or answer is cut at the left.
TEST_F(ConsoleWindowTest, AFreshPromptAfterAWideLineShowsTheLeftEdge) {
  Open();
  QScrollBar* across = Edit()->horizontalScrollBar();
  Enter("tol=1000");
  // The tol refusal must be wider than the window; otherwise a scroll value of 0 would prove
  // nothing.
  ASSERT_GT(across->maximum(), 0) << "the refusal is wider than the window";
  EXPECT_EQ(across->value(), 0);
  Enter("a=4");
  EXPECT_EQ(across->value(), 0);
  Type(std::string(300, '1').c_str());
  EXPECT_GT(across->value(), 0) << "the caret at the end of a long input stays in view";
}

TEST_F(ConsoleWindowTest, TemplatesGoIntoTheInputOnly) {
  Open();
  console_->OnCommand(ID_FUNC_POW);
  EXPECT_EQ(LastLine(), L"$ pow(,)");
  Type("2");
  Key(Qt::Key_Right);
  Type("10");
  EXPECT_EQ(LastLine(), L"$ pow(2,10)");
  Key(Qt::Key_Return);
  EXPECT_EQ(Lines().at(1), L"1024");
  console_->OnCommand(ID_FUNC_SQRT);
  Type("9");
  console_->OnCommand(ID_CONST_PI);
  EXPECT_EQ(LastLine(), L"$ sqrt(9pi)");
  CaretTo(Edit()->LineCount() - 1, 1);
  console_->OnCommand(ID_CONST_Q);
  CaretTo(0, 3);
  console_->OnCommand(ID_FUNC_EXP);
  EXPECT_EQ(LastLine(), L"$ sqrt(9pi)");
  EXPECT_EQ(Lines().at(0), L"$ pow(2,10)");
}

TEST_F(ConsoleWindowTest, KeypadTypesIntoTheInputLine) {
  Open();
  console_->OnCommand(ID_CONSOLE_KEYPAD);
  ASSERT_NE(console_->Keypad(), nullptr);
  EXPECT_TRUE(console_->Keypad()->isVisible());
  for (int id : {CNumPadDlg::kKey7, CNumPadDlg::kKeyMultiply, CNumPadDlg::kKey6, CNumPadDlg::kKeyEnter}) Click(id);
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"$ 7*6", L"42", L"$ "}));
  // The exponent key types "e". Back removes the 9, so the line run is "1e3", which gives 1000.
  for (int id : {CNumPadDlg::kKey1, CNumPadDlg::kKeyExponent, CNumPadDlg::kKey3, CNumPadDlg::kKey9,
                 CNumPadDlg::kKeyBack, CNumPadDlg::kKeyEnter})
    Click(id);
  EXPECT_EQ(Lines().at(2), L"$ 1e3");
  EXPECT_EQ(Lines().at(3), L"1000");
  CaretTo(Edit()->LineCount() - 1, 0);
  Click(CNumPadDlg::kKey5);
  CaretTo(0, 3);
  Click(CNumPadDlg::kKey5);
  EXPECT_EQ(LastLine(), L"$ ");
  EXPECT_EQ(Lines().at(0), L"$ 7*6");
  SavePicture(console_->Keypad(), "numeric_keypad.png");
  // Its close box hides it; closing the console deletes it.
  console_->Keypad()->close();
  EXPECT_FALSE(console_->Keypad()->isVisible());
  console_->OnCommand(ID_CONSOLE_KEYPAD);
  EXPECT_TRUE(console_->Keypad()->isVisible());
  console_->OnCommand(ID_CONSOLE_CLOSE);
  EXPECT_EQ(console_->Keypad(), nullptr);
  EXPECT_FALSE(console_->isVisible());
  EXPECT_EQ(closed_, 1);
}

// The chosen file is reported back through the prompter. The dialog must be a save dialog (open is
// false) with the console file filter. Exactly one log entry is written, stamped, with no message
// box.
TEST_F(ConsoleWindowTest, SaveWritesPromptedLinesAndReplayRunsThem) {
  Open();
  Enter("1+1");
  prompter.ChooseFile(Path("saved.txt"));
  console_->OnCommand(ID_CONSOLE_SAVE_AS);
  EXPECT_EQ(ReadFile("saved.txt"), "$ 1+1\n");
  ASSERT_EQ(prompter.files.size(), 1u);
  EXPECT_FALSE(prompter.files[0].open);
  EXPECT_EQ(prompter.files[0].filter, L"Console Files (*.txt)|*.txt||");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, L"Console file saved: 3 lines.\r\n");
  EXPECT_EQ(log.entries[0].stamp, 1);
  EXPECT_EQ(log.entries[0].box, 0);

  // The replay file uses "\r\n" line ends. Only lines starting with "$ " are run. The stored "2"
  // and "12" are discarded and the answers are computed again, so b*2 shows 6. Variables are
  // cleared first, so q from before is gone. The history then holds the three replayed commands,
  // and the log counts the file's five lines.
  WriteFile("replay.txt", "$ 1+1\r\n2\r\n12\r\n$ b=3;\r\n$ b*2\r\n");
  Enter("q=9");
  prompter.ChooseFile(Path("replay.txt"));
  console_->OnCommand(ID_CONSOLE_OPEN);
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"$ 1+1", L"2", L"$ b=3;", L"$ b*2", L"6", L"$ "}));
  EXPECT_EQ(log.entries.back().text, L"Console file read: 5 lines.\r\n");
  double q = 0;
  EXPECT_FALSE(calc_.Variable(L'q', &q));  // cleared before the replay
  EXPECT_EQ(Edit()->History().Count(), 3);

  // A cancelled save adds no log entry.
  prompter.CancelFile();
  console_->OnCommand(ID_CONSOLE_SAVE_AS);
  EXPECT_EQ(log.entries.size(), 2u);
}

// Commands as long as a user can type them are saved whole, and Open runs
// the very same text again.
TEST_F(ConsoleWindowTest, TheLongestCommandsAreSavedAndReplayedWhole) {
  Open();
  std::vector<std::string> typed;
  for (const int length : {253, 254, 255}) {
    std::string command = "1+" + std::string(static_cast<size_t>(length - 4), '0') + "+2";
    command[static_cast<size_t>(length / 2)] = '7';
    ASSERT_EQ(command.size(), static_cast<size_t>(length));
    Enter(command.c_str());
    typed.push_back(command);
  }
  ASSERT_EQ(Edit()->History().Count(), 3);
  EXPECT_EQ(Edit()->History().Entry(2).size(), 255u);
  prompter.ChooseFile(Path("long.txt"));
  console_->OnCommand(ID_CONSOLE_SAVE_AS);
  std::string expected;
  for (size_t i = 0; i < typed.size(); ++i) expected += "$ " + typed[i] + "\n" + ml_to_utf8(Lines()[2 * i + 1].c_str()) + "\n";
  EXPECT_EQ(ReadFile("long.txt"), expected);
  const std::vector<std::wstring> before = Lines();

  prompter.ChooseFile(Path("long.txt"));
  console_->OnCommand(ID_CONSOLE_OPEN);
  EXPECT_EQ(Lines(), before);
  ASSERT_EQ(Edit()->History().Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ml_to_utf8(Edit()->History().Entry(i).c_str()), typed[static_cast<size_t>(i)]) << "entry " << i;
  EXPECT_EQ(log.entries.back().text, L"Console file read: 6 lines.\r\n");
  SavePicture(console_.get(), "console_long_commands_replayed.png");
}

// The three-byte file "$ 1" is refused as an invalid size, reported in a box with error icon 1.
// The transcript and q survive every failure below.
TEST_F(ConsoleWindowTest, AFileThatCannotBeReplayedWipesNothing) {
  Open();
  Enter("q=9");
  WriteFile("tiny.txt", "$ 1");
  prompter.ChooseFile(Path("tiny.txt"));
  console_->OnCommand(ID_CONSOLE_OPEN);
  ASSERT_FALSE(log.entries.empty());
  EXPECT_EQ(log.entries.back().text, L"Cannot read console file: invalid size.\r\n");
  EXPECT_EQ(log.entries.back().box, 1);
  EXPECT_EQ(log.entries.back().icon, 1);
  // A file that cannot be opened or made is named whole, with the reason.
  const auto reason = [](int error) { return fl_system_reason(error); };
  prompter.ChooseFile(Path("missing.txt"));
  console_->OnCommand(ID_CONSOLE_OPEN);
  EXPECT_EQ(log.entries.back().text,
            L"Cannot read console file: " + reason(ENOENT) + L": " + Path("missing.txt") + L"\r\n");
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"$ q=9", L"9", L"$ "}));
  EXPECT_TRUE(calc_.Variable(L'q', nullptr));
  prompter.ChooseFile(Path("no/such/folder/out.txt"));
  console_->OnCommand(ID_CONSOLE_SAVE_AS);
  EXPECT_EQ(log.entries.back().text,
            L"Cannot save console file: " + reason(ENOENT) + L": " + Path("no/such/folder/out.txt") + L"\r\n");
  EXPECT_EQ(log.entries.back().icon, 2);
  // A path the system cannot take, the same.
  const std::wstring too_long = Path("x") + std::wstring(300, L'n') + L".txt";
  prompter.ChooseFile(too_long);
  console_->OnCommand(ID_CONSOLE_SAVE_AS);
  EXPECT_EQ(log.entries.back().text, L"Cannot save console file: " + reason(ENAMETOOLONG) + L": " + too_long + L"\r\n");
}

// The file lists entries oldest first, so the first Up gives "a*3" and the second gives "a=2".
// Running "a=2" again appends it. Closing writes all four entries in order.
TEST_F(ConsoleWindowTest, HistoryFileIsReadAtOpenAndWrittenAtTheEnd) {
  WriteFile("ConsoleHistory.par", "a=2\na*3\n");
  Open();
  Key(Qt::Key_Up);
  EXPECT_EQ(LastLine(), L"$ a*3");
  Key(Qt::Key_Up);
  Key(Qt::Key_Return);
  Enter("b=1");
  console_.reset();
  EXPECT_EQ(ReadFile("ConsoleHistory.par"), "a=2\na*3\na=2\nb=1\n");
  Open();
  // Reset empties the transcript, the history and the variables. After it, the history file is
  // gone when the console closes, even though "1+2" was entered.
  console_->OnCommand(ID_CONSOLE_RESET);
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"$ "}));
  EXPECT_EQ(Edit()->History().Count(), 0);
  EXPECT_FALSE(calc_.Variable(L'b', nullptr));
  Enter("1+2");
  console_.reset();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "ConsoleHistory.par"));
}

// Each entry is a digit, "=" and 200 copies of é or 中. In UTF-8 these take two or three bytes
// each, so an entry reaches over 600 bytes. After reopening, sixteen Ups must recall every entry
// from the newest down.
TEST_F(ConsoleWindowTest, AHistoryOfLongEntriesOutlivesTheConsole) {
  Open();
  std::vector<std::wstring> typed;
  for (int i = 0; i < 16; ++i) {
    const std::wstring line = std::to_wstring(i) + L"=" + std::wstring(200, i % 2 == 0 ? L'\u00e9' : L'\u4e2d');
    TypeAny(line);
    Key(Qt::Key_Return);
    typed.push_back(line);
  }
  ASSERT_EQ(Edit()->History().Count(), 16);
  ASSERT_TRUE(Edit()->History().Entry(15) == typed.back());
  console_.reset();
  Open();
  for (int i = 15; i >= 0; --i) {
    Key(Qt::Key_Up);
    EXPECT_TRUE(LastLine() == L"$ " + typed[static_cast<size_t>(i)]) << "entry " << i;
  }
  SavePicture(console_.get(), "console_history_recalled.png");
}

TEST_F(ConsoleWindowTest, KeepsWorkingPastItsTextLimit) {
  Open();
  for (int i = 0; i < 400; ++i) Enter("12345678901234567890+1");
  // characterCount counts the document's closing paragraph separator, hence the minus one.
  EXPECT_LE(Edit()->document()->characterCount() - 1, CConsoleEdit::kTextLimit);
  // Lines dropped at the limit while typing (more than the longest line)
  // are not brought back by undo.
  Type("1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1");
  // The 41-character input forces older lines out at the limit. Three undos may restore only the
  // input, never the dropped lines, so every line but the last must match.
  std::vector<std::wstring> kept = Lines();
  kept.pop_back();
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
  std::vector<std::wstring> now = Lines();
  EXPECT_EQ(now.back().substr(0, 2), L"$ ");
  now.pop_back();
  EXPECT_EQ(now, kept);
  Edit()->ReplaceInput(L"");
  Enter("2*21");
  EXPECT_EQ(Lines().at(Lines().size() - 2), L"42");
  EXPECT_EQ(LastLine(), L"$ ");
}

TEST_F(ConsoleWindowTest, KeysForTheMainFrameAndEscape) {
  Open();
  // Ctrl+F9 sends nothing, so exactly the ids of F8 and F9 are recorded.
  Key(Qt::Key_F8);
  Key(Qt::Key_F9);
  Key(Qt::Key_F9, Qt::ControlModifier);
  EXPECT_EQ(sent_, (std::vector<int>{ID_VIEW_OUTPUT, ID_VIEW_CONSOLE}));
  console_->OnCommand(ID_APP_ABOUT);
  EXPECT_EQ(sent_.back(), ID_APP_ABOUT);
  // The console's help: a missing file is named in a warning, a file that
  // is there goes to the desktop.
  prompter.Answer(PromptAnswer::Ok);
  console_->OnCommand(ID_CONSOLE_HELP);
  EXPECT_TRUE(opener.opened.empty());
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, L"The help file cannot be found:\r\n" + HelpFile());
  EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Warning);
  std::filesystem::create_directories(folder_ / "Help");
  std::FILE* f = std::fopen((folder_ / "Help" / "ZeltaConsole.pdf").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("%PDF-1.4\n", f);
  std::fclose(f);
  console_->OnCommand(ID_CONSOLE_HELP);
  EXPECT_EQ(opener.opened, (std::vector<std::wstring>{HelpFile()}));
  EXPECT_EQ(prompter.messages.size(), 1u);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(console_->isVisible());
  EXPECT_EQ(closed_, 1);
}

TEST_F(ConsoleWindowTest, AngleUnitsFontAndColour) {
  Open();
  EXPECT_TRUE(console_->Action(ID_CONSOLE_RADIAN)->isChecked());
  console_->OnCommand(ID_CONSOLE_DEGREE);
  EXPECT_EQ(ml_angle_unit, ML_DEGREE);
  EXPECT_TRUE(console_->Action(ID_CONSOLE_DEGREE)->isChecked());
  EXPECT_FALSE(console_->Action(ID_CONSOLE_RADIAN)->isChecked());
  Enter("sin(90)");
  EXPECT_EQ(Lines().at(1), L"1");
  // "unit grad" changes the unit by a typed command. The Options menu updates its checks only on
  // aboutToShow, so the test emits that signal.
  Enter("unit grad");
  // The menu shows the unit that a typed command chose.
  for (QMenu* m : console_->MenuBar()->findChildren<QMenu*>()) {
    if (m->title() == QStringLiteral("&Options")) emit m->aboutToShow();
  }
  EXPECT_TRUE(console_->Action(ID_CONSOLE_GRAD)->isChecked());
  EXPECT_FALSE(console_->Action(ID_CONSOLE_DEGREE)->isChecked());
  std::unique_ptr<QMenu> menu(Edit()->BuildContextMenu(ml_angle_unit));
  for (QAction* a : menu->actions()) {
    if (a->data().toInt() == ID_CONSOLE_GRAD) {
      EXPECT_TRUE(a->isChecked());
    }
  }

  // Height -20 gives a 20-pixel font. Weight 700 and italic become the bold and italic style bits.
  LogFont lf;
  lf.height = -20;
  lf.weight = 700;
  lf.italic = 1;
  std::wcscpy(lf.face, L"DejaVu Sans");
  prompter.ChooseFont(lf);
  console_->OnCommand(ID_CONSOLE_FONT);
  EXPECT_EQ(std::wstring(options_.console_font.face), L"DejaVu Sans");
  EXPECT_EQ(options_.console_font.style, PL_FONT_BOLD | PL_FONT_ITALIC);
  EXPECT_EQ(Edit()->font().pixelSize(), 20);
  EXPECT_TRUE(Edit()->font().italic());
  // The colour value holds blue in its high byte and red in its low byte, so 0x00336699 gives r
  // 0x99, g 0x66 and b 0x33. A cancelled choice keeps the colour, so g stays 0x66.
  prompter.ChooseColor(0x00336699);
  console_->OnCommand(ID_CONSOLE_FONT_COLOR);
  EXPECT_EQ(options_.console_font.color.r, 0x99);
  EXPECT_EQ(options_.console_font.color.b, 0x33);
  EXPECT_EQ(Edit()->palette().color(QPalette::Text), QColor(0x99, 0x66, 0x33));
  prompter.ChooseColor(0, false);
  console_->OnCommand(ID_CONSOLE_FONT_COLOR);
  EXPECT_EQ(options_.console_font.color.g, 0x66);
}

// Paste is enabled only with the caret in the input. Column 1 of the only line is inside its
// prompt, so Paste is disabled there, yet the command still puts the text at the end of the input.
TEST_F(ConsoleWindowTest, ContextMenuOffersPasteOnlyInTheInput) {
  Open();
  QApplication::clipboard()->setText(QStringLiteral("2+2"));
  auto paste_enabled = [this] {
    std::unique_ptr<QMenu> menu(Edit()->BuildContextMenu(ml_angle_unit));
    for (QAction* a : menu->actions())
      if (a->data().toInt() == ID_CONSOLE_PASTE) return a->isEnabled();
    return false;
  };
  EXPECT_TRUE(paste_enabled());
  CaretTo(0, 1);
  EXPECT_FALSE(paste_enabled());
  console_->OnCommand(ID_CONSOLE_PASTE);
  EXPECT_EQ(LastLine(), L"$ 2+2");
  Key(Qt::Key_Return);
  EXPECT_EQ(Lines().at(1), L"4");
  SavePicture(console_.get(), "console_window.png");
}

}  // namespace
}  // namespace velamor::testing
