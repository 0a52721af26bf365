// The output log's stamping, trimming and clipping, its message boxes and
// status panes, the busy flag, the bounded copy and the window placement.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "shell/output_log.h"
#include "shell/placement.h"
#include "support/fake_services.h"

namespace velamor {
namespace {

using velamor::testing::FixedClock;
using velamor::testing::ScriptedPrompter;

class FakeFrame : public OutputFrame {
 public:
  bool MainWindowExists() const override { return exists; }
  bool MainWindowVisible() const override { return exists && visible; }
  bool EnsureOutputWindow() override {
    ++ensured;
    return can_create;
  }
  void SetOutputText(const std::wstring& log) override { output = log; }
  void SetPaneText(int pane, const std::wstring& text) override { panes[pane] = text; }
  void SetPaneWidthToText(int pane, const std::wstring& text) override { widths[pane] = text; }

  bool exists = true;
  bool visible = true;
  bool can_create = true;
  int ensured = 0;
  std::wstring output;
  std::map<int, std::wstring> panes;
  std::map<int, std::wstring> widths;
};

class OutputLogTest : public ::testing::Test {
 protected:
  FakeFrame frame;
  ScriptedPrompter prompter;
  FixedClock clock;  // 09:05:07
  AppOutputLog log{&frame, &prompter, &clock};
};

TEST_F(OutputLogTest, LinesAreStampedOnRequestAndShownInTheWindow) {
  log.OutputMessage(L"First.\r\n", 1, 0, 0, -1);
  log.OutputMessage(L"Second.\r\n", 0, 0, 0, -1);
  EXPECT_EQ(log.Log(), L"[09:05:07] First.\r\nSecond.\r\n");
  EXPECT_EQ(frame.output, log.Log());
  EXPECT_TRUE(frame.panes.empty());
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(OutputLogTest, TextsOutsideTheLimitsOrAHiddenMainWindowLogNothing) {
  log.OutputMessage(L"x", 1, 1, 2, 0);
  log.OutputMessage(L"", 1, 1, 2, 0);
  log.OutputMessage(nullptr, 1, 1, 2, 0);
  EXPECT_EQ(frame.ensured, 0);
  frame.visible = false;
  log.OutputMessage(L"Hidden.\r\n", 1, 1, 2, 0);
  frame.visible = true;
  frame.can_create = false;
  log.OutputMessage(L"No window.\r\n", 1, 1, 2, 0);
  EXPECT_EQ(log.Log(), L"");
  EXPECT_TRUE(frame.panes.empty());
  EXPECT_TRUE(prompter.messages.empty());  // a box would have failed the test
  // Two characters are enough.
  frame.can_create = true;
  log.OutputMessage(L"ok", 0, 0, 0, -1);
  EXPECT_EQ(log.Log(), L"ok");
}

TEST_F(OutputLogTest, BoxAndPaneShowTheTextWithoutItsLineEnd) {
  struct Case {
    int icon;
    PromptIcon expected;
  } cases[] = {{1, PromptIcon::Warning}, {2, PromptIcon::Error}, {0, PromptIcon::Information},
               {7, PromptIcon::Information}};
  for (const Case& c : cases) {
    prompter.Answer(PromptAnswer::Ok);
    log.OutputMessage(L"Cannot read the file.\r\n", 1, 1, c.icon, 0);
    ASSERT_FALSE(prompter.messages.empty());
    EXPECT_EQ(prompter.messages.back().text, L"Cannot read the file.");
    EXPECT_EQ(prompter.messages.back().icon, c.expected) << c.icon;
    EXPECT_EQ(prompter.messages.back().buttons, PromptButtons::Ok);
  }
  EXPECT_EQ(frame.panes[0], L"Cannot read the file.");
  EXPECT_NE(log.Log().find(L"Cannot read the file.\r\n"), std::wstring::npos);
  // One line-end character alone goes too; a text without one stays whole.
  log.OutputMessage(L"Saved.\n", 0, 0, 0, 2);
  EXPECT_EQ(frame.panes[2], L"Saved.");
  log.OutputMessage(L"No end", 0, 0, 0, 3);
  EXPECT_EQ(frame.panes[3], L"No end");
  EXPECT_TRUE(prompter.Done());
}

TEST_F(OutputLogTest, MinimizedButVisibleMainWindowStillLogs) {
  // "Visible" is what the frame reports; a minimized window reports true.
  log.OutputMessage(L"Logged.\r\n", 0, 0, 0, -1);
  EXPECT_EQ(log.Log(), L"Logged.\r\n");
}

TEST_F(OutputLogTest, FullLogDropsItsOldestTextAndTheLineItCutInto) {
  // A log of 8300 characters in lines of 99 characters and a line feed,
  // appended in pieces that never pass the limit before the last one.
  std::wstring old;
  for (int i = 0; old.size() < 8300; ++i) old += std::wstring(99, static_cast<wchar_t>(L'a' + i % 26)) + L"\n";
  old.resize(8300);
  for (size_t at = 0; at < 8192; at += 256) log.OutputMessage(old.substr(at, 256).c_str(), 0, 0, 0, -1);
  log.OutputMessage(old.substr(8192).c_str(), 0, 0, 0, -1);
  ASSERT_EQ(log.Log(), old);

  log.OutputMessage(L"New line.\r\n", 1, 0, 0, -1);
  // The first 256 characters and the rest of the line they cut into (its
  // line feed at 299) are gone; the newest text is whole.
  EXPECT_EQ(log.Log(), old.substr(300) + L"[09:05:07] New line.\r\n");
  EXPECT_EQ(frame.output, log.Log());
}

TEST_F(OutputLogTest, TrimWithoutALineFeedDropsOnlyTheOldest256) {
  const std::wstring chunk(256, L'x');
  while (log.Log().size() <= kLogKeepLength) log.OutputMessage(chunk.c_str(), 0, 0, 0, -1);
  const std::wstring before = log.Log();
  log.OutputMessage(L"newest", 0, 0, 0, -1);
  EXPECT_EQ(log.Log(), before.substr(256) + L"newest");
}

// The log and the pane take 256 characters of a longer text: its start and
// its end (where a message names its file) around "...", with its line
// end. The box shows the whole text.
TEST_F(OutputLogTest, LongTextIsClippedAt256WithItsStartItsEndAndItsLineEnd) {
  const std::wstring long_text = std::wstring(150, L'a') + std::wstring(150, L'z') + L"\r\n";
  prompter.Answer(PromptAnswer::Ok);
  log.OutputMessage(long_text.c_str(), 0, 1, 2, 0);
  const std::wstring clipped = std::wstring(125, L'a') + L"..." + std::wstring(126, L'z');
  EXPECT_EQ(log.Log(), clipped + L"\r\n");
  EXPECT_EQ(prompter.messages.at(0).text, std::wstring(150, L'a') + std::wstring(150, L'z'));
  EXPECT_EQ(frame.panes[0], clipped);
  log.OutputMessage((L"q" + std::wstring(256, L'r')).c_str(), 0, 0, 0, -1);
  EXPECT_EQ(log.Log().substr(256), L"q" + std::wstring(125, L'r') + L"..." + std::wstring(127, L'r'));
}

TEST_F(OutputLogTest, StatusTextRules) {
  log.SetStatusText(L"Ready\r\n", 0);
  EXPECT_EQ(frame.panes[0], L"Ready");
  log.SetStatusText(L"x", 1);
  EXPECT_EQ(frame.panes[1], L"");
  log.SetStatusText(std::wstring(256, L'a').c_str(), 2);
  EXPECT_EQ(frame.panes[2].size(), 256u);
  log.SetStatusText(std::wstring(257, L'b').c_str(), 2);
  EXPECT_EQ(frame.panes[2].size(), 256u);  // dropped, the old text stays
  frame.visible = false;
  log.SetStatusText(L"hidden", 0);
  EXPECT_EQ(frame.panes[0], L"Ready");
}

TEST_F(OutputLogTest, PaneWidthRules) {
  log.FitStatusPaneToText(1, L"x = 1.5");
  EXPECT_EQ(frame.widths[1], L"x = 1.5");
  log.FitStatusPaneToText(2, L"");
  log.FitStatusPaneToText(2, std::wstring(257, L'w').c_str());
  EXPECT_EQ(frame.widths.count(2), 0u);
  frame.visible = false;
  log.FitStatusPaneToText(3, L"abc");
  EXPECT_EQ(frame.widths.count(3), 0u);
}

TEST_F(OutputLogTest, BusyFlagAndItsStatusTexts) {
  EXPECT_FALSE(log.IsBusy());
  log.BeginOperation(nullptr);
  EXPECT_TRUE(log.IsBusy());
  EXPECT_EQ(frame.panes[0], L"Operation in progress...");
  log.EndOperation(nullptr);
  EXPECT_FALSE(log.IsBusy());
  EXPECT_EQ(frame.panes[0], L"Done.");
  log.ShowBusyStatusText(L"Reading...");
  EXPECT_EQ(frame.panes[0], L"Done.");  // only while busy

  frame.exists = false;
  frame.panes.clear();
  log.BeginOperation(nullptr);
  EXPECT_TRUE(log.IsBusy());
  log.SetBusy(false);  // the console's "stop"
  EXPECT_FALSE(log.IsBusy());
  EXPECT_TRUE(frame.panes.empty());
}

TEST(CopyStringToBuffer, Limits) {
  wchar_t buffer[257];
  const std::wstring t64(64, L'c');
  EXPECT_EQ(CopyStringToBuffer(t64.c_str(), buffer, 63), -1);
  EXPECT_EQ(CopyStringToBuffer(t64.c_str(), buffer, 64), 64);
  EXPECT_EQ(std::wstring(buffer), t64);
  EXPECT_EQ(CopyStringToBuffer(L"", buffer, 1), 0);
  EXPECT_EQ(CopyStringToBuffer(L"a", buffer, 0), -1);
  EXPECT_EQ(CopyStringToBuffer(L"a", buffer, 256), -1);
  EXPECT_EQ(CopyStringToBuffer(L"a", buffer, 255), 1);
}

// ---- Placement --------------------------------------------------------------

TEST(Placement, ValidFractionsTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Placement f;
    bool valid;
  } cases[] = {
      {{0.1, 0.1, 0.5, 0.5}, true},   {{0.0, 0.0, 1.0, 1.0}, true},  {{0.1, 0.1, 0.15, 0.5}, false},
      {{0.1, 0.1, 0.1501, 0.5}, true}, {{0.1, 0.1, 0.5, 0.15}, false}, {{-0.01, 0.1, 0.5, 0.5}, false},
      {{0.1, 0.1, 1.01, 0.5}, false},  {{nan, 0.1, 0.5, 0.5}, false},   {{0.1, 0.1, 0.5, nan}, false},
      {{0, 0, 0, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlacementValid(c.f), c.valid) << c.f.left << " " << c.f.top << " " << c.f.right << " " << c.f.bottom;
}

TEST(Placement, ByFractionsOrAtTheDefaultPlace) {
  const WinRect main{100, 50, 900, 650};  // 800 x 600
  const Placement f{0.25, 0.5, 0.75, 0.9};
  WinRect r = PlaceByFractions(main, f, 200, 100, false);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 350);
  EXPECT_EQ(r.width(), 200);
  EXPECT_EQ(r.height(), 100);
  r = PlaceByFractions(main, f, 200, 100, true);
  EXPECT_EQ(r.right, 700);
  EXPECT_EQ(r.bottom, 590);
  // Products are cut, not rounded: 0.3333 x 800 = 266.64.
  r = PlaceByFractions(main, Placement{0.3333, 0.0, 0.9, 0.5}, 10, 10, false);
  EXPECT_EQ(r.left, 366);

  // Invalid fractions, or a main window too small: right edge 16 inside the
  // main window's, top at its middle less 32, own size kept.
  for (const WinRect& m : {main, WinRect{0, 0, 319, 600}, WinRect{0, 0, 800, 239}}) {
    const Placement& p = (m.left == main.left) ? Placement{0.5, 0.5, 0.52, 0.9} : f;
    r = PlaceByFractions(m, p, 200, 100, true);
    EXPECT_EQ(r.right, m.right - 16);
    EXPECT_EQ(r.width(), 200);
    EXPECT_EQ(r.top, m.top + m.height() / 2 - 32);
    EXPECT_EQ(r.height(), 100);
  }
}

TEST(Placement, StoredOnlyWhileTheMainWindowIsLargeEnough) {
  Placement f{0.1, 0.2, 0.3, 0.4};
  EXPECT_FALSE(StorePlacement(WinRect{0, 0, 319, 600}, WinRect{10, 10, 50, 50}, &f));
  EXPECT_EQ(f.left, 0.1);
  ASSERT_TRUE(StorePlacement(WinRect{100, 50, 900, 650}, WinRect{300, 350, 500, 450}, &f));
  EXPECT_EQ(f.left, 0.25);
  EXPECT_EQ(f.top, 0.5);
  EXPECT_EQ(f.right, 0.5);
  EXPECT_DOUBLE_EQ(f.bottom, 400.0 / 600.0);
  // Stored and placed again, the window comes back where it was.
  const WinRect back = PlaceByFractions(WinRect{100, 50, 900, 650}, f, 200, 100, true);
  EXPECT_EQ(back.left, 300);
  EXPECT_EQ(back.top, 350);
}

}  // namespace
}  // namespace velamor
