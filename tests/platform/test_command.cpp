// Command tables and the route: update handlers decide, a disabled command
// never runs, the first target on the route with a handler takes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command.h"
#include "platform/document.h"

namespace velamor {
namespace {

std::vector<std::string> g_calls;

constexpr int kA = 100, kB = 101, kC = 102, kRangeFirst = 200, kRangeLast = 203, kNobody = 999;

class First : public CommandTarget {
 public:
  bool enable_a = true;
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override {
    static const CommandEntry<First> table[] = {
        OnCommand(kA, &First::OnA),
        OnUpdate(kA, &First::OnUpdateA),
        OnCommandRange(kRangeFirst, kRangeLast, &First::OnRange),
    };
    return DispatchCommand(this, table, id, phase, ui);
  }
  void OnA() { g_calls.push_back("first.A"); }
  void OnUpdateA(CmdUi* ui) {
    ui->Enable(enable_a);
    ui->SetCheck(1);
  }
  void OnRange(int id) { g_calls.push_back("first.range." + std::to_string(id)); }
};

class Second : public CommandTarget {
 public:
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override {
    static const CommandEntry<Second> table[] = {
        OnCommand(kA, &Second::OnA),
        OnCommand(kB, &Second::OnB),
        OnUpdate(kC, &Second::OnUpdateC),
    };
    return DispatchCommand(this, table, id, phase, ui);
  }
  void OnA() { g_calls.push_back("second.A"); }
  void OnB() { g_calls.push_back("second.B"); }
  void OnUpdateC(CmdUi* ui) { ui->SetText(L"C text"); }
};

TEST(CommandRouter, UpdateAndExecuteFollowTheRoute) {
  g_calls.clear();
  First first;
  Second second;
  CommandRouter router([&] { return std::vector<CommandTarget*>{&first, &second}; });

  CmdUi a = router.Update(kA);
  EXPECT_TRUE(a.IsEnabled());
  EXPECT_EQ(a.Check(), 1);
  EXPECT_TRUE(router.Execute(kA));
  EXPECT_TRUE(router.Execute(kB));  // a command handler without update handler enables
  EXPECT_TRUE(router.Execute(kRangeFirst + 2));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first.A", "second.B", "first.range.202"}));

  CmdUi c = router.Update(kC);  // an update handler alone, no command
  EXPECT_TRUE(c.IsEnabled());
  EXPECT_EQ(c.Text(), std::wstring(L"C text"));
  EXPECT_FALSE(c.Check().has_value());
}

TEST(CommandRouter, DisabledAndUnhandledCommandsAreDropped) {
  g_calls.clear();
  First first;
  Second second;
  int after = 0;
  CommandRouter router([&] { return std::vector<CommandTarget*>{&first, &second}; });
  router.after_command = [&](int) { ++after; };

  // The update handler of the first target disables A: the second target's
  // handler must not run either, even though an earlier update left the
  // command enabled (a shortcut can still fire it).
  EXPECT_TRUE(router.Update(kA).IsEnabled());
  first.enable_a = false;
  EXPECT_FALSE(router.Execute(kA));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(after, 0);

  EXPECT_FALSE(router.Update(kNobody).IsEnabled());
  EXPECT_FALSE(router.Update(kNobody).Handled());
  EXPECT_FALSE(router.Execute(kNobody));
  EXPECT_FALSE(router.Execute(kRangeLast + 1));
  EXPECT_TRUE(g_calls.empty());

  CommandRouter empty;
  EXPECT_FALSE(empty.Update(kA).IsEnabled());
  EXPECT_FALSE(empty.Execute(kA));
}

class TestView : public View {
 public:
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi*) override {
    if (id != kA) return false;
    if (phase == CmdPhase::Execute) g_calls.push_back("view.A");
    return true;
  }
};

TEST(CommandRouter, RouteOrderIsViewDocumentFrameApplicationMainFrame) {
  Document doc;
  TestView view;
  doc.auto_delete = false;
  doc.AddView(&view);
  First frame_target;
  Second app_target;
  CommandTarget main_target;
  // MakeCommandRoute takes a frame; a frame needs a window, so use the
  // route without one and check the places of the others.
  std::vector<CommandTarget*> route = MakeCommandRoute(&view, nullptr, &app_target, &main_target);
  ASSERT_EQ(route.size(), 4u);
  EXPECT_EQ(route[0], &view);
  EXPECT_EQ(route[1], &doc);
  EXPECT_EQ(route[2], &app_target);
  EXPECT_EQ(route[3], &main_target);
  EXPECT_EQ(MakeCommandRoute(nullptr, nullptr, nullptr, &main_target).size(), 1u);

  g_calls.clear();
  CommandRouter router([&] { return MakeCommandRoute(&view, nullptr, &app_target, &main_target); });
  EXPECT_TRUE(router.Execute(kA));
  EXPECT_EQ(g_calls, std::vector<std::string>{"view.A"});
  doc.RemoveView(&view);
}

}  // namespace
}  // namespace velamor
