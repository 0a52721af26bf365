// The console inside the running application: made by the main frame's View
// Console with the application's calculator, F9 going back to the frame,
// the engine's host commands reaching the application (stop, save; exit and
// new only once the line has finished), and the application's format
// copies following the engine.
#include <QDir>
#include <QTest>

#include <memory>

#include "console/console_app.h"
#include "console/console_window.h"
#include "resources/command_ids.h"
#include "shell/main_frame_window.h"
#include "shell/zelta_app.h"
#include "support/running_app_qt.h"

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

  std::unique_ptr<ConsoleCalculator> calculator_;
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

}  // namespace
}  // namespace velamor::testing
