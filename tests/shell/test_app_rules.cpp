// Rules of the application object and main frame without windows: the
// command-line hand-over, the recent-file filter, drops, help paths, the
// angle pane, window-state codes, and the save questions of the main close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app_rules.h"
#include "support/fake_services.h"

namespace velamor {
namespace {

using Args = std::vector<std::wstring>;

// A name is taken from the arguments after the program, with "-style" passed over, and an empty
// name comes back when none follows. IsHandOverLength accepts any name of six or more characters:
// "/a.vl" at 5 is refused, "/a.vlm" at 6 is accepted, and so is the 5000-character name.
TEST(AppRules, CommandLineFileNameAndHandOverLengths) {
  EXPECT_EQ(CommandLineFileName({L"velamor"}), L"");
  EXPECT_EQ(CommandLineFileName({L"velamor", L"-style", L"/home/u/a.vlm"}), L"/home/u/a.vlm");
  EXPECT_EQ(CommandLineFileName({L"velamor", L"/x", L"b"}), L"/x");  // "/x" is a path here
  struct Case {
    std::wstring name;
    bool handed;
  } cases[] = {
      {L"/a.vl", false},  // 5 characters
      {L"/a.vlm", true},  // 6
      {std::wstring(248, L'a'), true},
      {std::wstring(249, L'a'), true},  // any length from 6 on, handed over whole
      {std::wstring(5000, L'a'), true},
      {L"", false},
  };
  // The size is streamed on failure so that cases whose long names print alike can still be told
  // apart.
  for (const Case& c : cases) EXPECT_EQ(IsHandOverLength(c.name), c.handed) << c.name.size();
}

// A path is taken only if it ends in ".vlm" in exactly that case, has 7 to 255 characters, and is
// not already among the listed paths.
TEST(AppRules, RecentPathsAreVlmFilesOfSevenTo255CharactersNotYetListed) {
  const Args listed = {L"/d/listed.vlm"};
  struct Case {
    std::wstring path;
    bool taken;
  } cases[] = {
      {L"/d/a.vlm", true},
      {L"/a.vlm", false},  // 6 characters
      {L"/ab.vlm", true},  // 7
      {L"/d/a.VLM", false},  // compared with case
      {L"/d/a.txt", false},
      {L"/d/listed.vlm", false},
      {L"/" + std::wstring(250, L'a') + L".vlm", true},   // 255
      {L"/" + std::wstring(251, L'a') + L".vlm", false},  // 256
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptsRecentPath(c.path, listed), c.taken) << c.path.size();
}

// The number of files allowed is sixteen minus the second argument. So 15 leaves room for one
// file, 16 or 20 leave none, and 0 lets all three through in their order.
TEST(AppRules, DropsTakeAsManyFilesAsTheDocumentLimitLeaves) {
  const Args three = {L"/d/1.vlm", L"/d/2.vlm", L"/d/3.vlm"};
  EXPECT_EQ(DroppedFilesToOpen(three, 15), Args{L"/d/1.vlm"});
  EXPECT_EQ(DroppedFilesToOpen(three, 16), Args{});
  EXPECT_EQ(DroppedFilesToOpen(three, 20), Args{});
  EXPECT_EQ(DroppedFilesToOpen(three, 0), three);
  // Paths of 5 characters or more, of any length; a skipped one still
  // counts as taken.
  const Args mixed = {L"/a.b", L"/a.bc", std::wstring(254, L'x'), std::wstring(255, L'x'), std::wstring(400, L'x')};
  EXPECT_EQ(DroppedFilesToOpen(mixed, 0),
            (Args{L"/a.bc", std::wstring(254, L'x'), std::wstring(255, L'x'), std::wstring(400, L'x')}));
  // With 14, two slots remain and "/a.b" uses up the first one, so only "/a.bc" is opened.
  EXPECT_EQ(DroppedFilesToOpen(mixed, 14), Args{L"/a.bc"});
}

// The help files are looked for in a Help folder beside the program, with the program's own name
// dropped from the path.
TEST(AppRules, HelpPathsBesideTheProgram) {
  std::wstring contents, console;
  HelpPaths(L"/opt/velamor/bin/velamor", &contents, &console);
  EXPECT_EQ(contents, L"/opt/velamor/bin/Help/Admittance_Contents.pdf");
  EXPECT_EQ(console, L"/opt/velamor/bin/Help/ZeltaConsole.pdf");
  // Program paths outside an accepted length give empty results instead of joined paths. The
  // 6-character path empties both outputs and the 240-character one empties the contents path.
  HelpPaths(L"/a/vlm", &contents, &console);  // 6 characters
  EXPECT_EQ(contents, L"");
  EXPECT_EQ(console, L"");
  HelpPaths(L"/" + std::wstring(239, L'a'), &contents, &console);  // 240
  EXPECT_EQ(contents, L"");
}

// Unit codes 0, 1 and 2 name the three units, and another code such as 7 falls back to radians.
TEST(AppRules, AnglePaneAndWindowState) {
  EXPECT_STREQ(AngleUnitText(0), L"Radian");
  EXPECT_STREQ(AngleUnitText(1), L"Degree");
  EXPECT_STREQ(AngleUnitText(2), L"Gradian");
  EXPECT_STREQ(AngleUnitText(7), L"Radian");
  // The first flag alone gives 1, the second alone gives 2, and neither gives 0.
  EXPECT_EQ(WindowStateCode(true, false), 1);
  EXPECT_EQ(WindowStateCode(false, true), 2);
  EXPECT_EQ(WindowStateCode(false, false), 0);
}

// The build date and time are checked only by length, 11 and 8 characters, because their text
// depends on the build.
TEST(AppRules, ProgramHeader) {
  ProgramHeader h;
  FillProgramHeader(&h);
  EXPECT_EQ(h.version, 0x2040u);
  EXPECT_EQ(h.product, L"Velamor");
  EXPECT_EQ(h.description, L"Admittance Spectroscopy Analysis software.");
  EXPECT_EQ(h.owner, L"Morvangel");
  EXPECT_EQ(h.build_date.size(), 11u);
  EXPECT_EQ(h.build_time.size(), 8u);
  EXPECT_TRUE(h.reserved.empty());
}

// ---- Save questions ---------------------------------------------------------

class SaveDoc : public Document {
 public:
  // ok decides whether every DoSave of this document succeeds.
  explicit SaveDoc(bool ok) : ok_(ok) {}
  // Each call is counted. The modified flag is cleared only on success, so a failing save leaves
  // the document marked.
  bool DoSave() override {
    ++saves;
    if (ok_) SetModifiedFlag(false);
    return ok_;
  }
  int saves = 0;

 private:
  bool ok_;
};

// One scripted run of the main close: the answers given in order, whether the close should go on,
// the modified flags expected afterwards, and how many questions should be asked.
struct SaveCase {
  const char* name;
  std::vector<PromptAnswer> answers;
  bool second_saves;  // the second document's save succeeds
  bool goes_on;
  bool first_modified_after, second_modified_after;
  // Only modified documents are asked about, so this is at most two here.
  int questions;
};

TEST(AppRules, SaveQuestionsOfTheMainClose) {
  const SaveCase cases[] = {
      {"No, No", {PromptAnswer::No, PromptAnswer::No}, true, true, false, false, 2},
      {"Yes, Yes", {PromptAnswer::Yes, PromptAnswer::Yes}, true, true, false, false, 2},
      {"No, Cancel", {PromptAnswer::No, PromptAnswer::Cancel}, true, false, true, true, 2},
      {"Cancel", {PromptAnswer::Cancel}, true, false, true, true, 1},
      {"No, Yes failing", {PromptAnswer::No, PromptAnswer::Yes}, false, false, true, true, 2},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScriptedPrompter prompter;
    for (PromptAnswer a : c.answers) prompter.Answer(a);
    // The untouched document is not modified, so it must get neither a question nor a save.
    SaveDoc untouched(true), first(true), second(c.second_saves);
    first.SetModifiedFlag(true);
    second.SetModifiedFlag(true);
    int cleared = 0;
    SaveQuestionHooks hooks;
    hooks.save = [](Document* d) { return d->DoSave(); };
    // before_clear counts the documents whose modified flag the close clears. It runs for both
    // modified documents when the close goes on and not at all when it stops.
    hooks.before_clear = [&](Document*) { ++cleared; };
    // "No, No" goes on without saving and still ends with both flags clear, while "No, Cancel"
    // stops with both still set. So the first "No" alone does not clear its flag.
    EXPECT_EQ(AskSaveModifiedDocuments({&untouched, &first, &second}, &prompter, hooks), c.goes_on);
    EXPECT_EQ(first.IsModified(), c.first_modified_after);
    EXPECT_EQ(second.IsModified(), c.second_modified_after);
    EXPECT_EQ(int(prompter.messages.size()), c.questions);
    EXPECT_EQ(untouched.saves, 0);
    EXPECT_EQ(cleared, c.goes_on ? 2 : 0);
    ASSERT_FALSE(prompter.messages.empty());
    EXPECT_EQ(prompter.messages[0].text, L"Save document before closing ?");
    EXPECT_EQ(prompter.messages[0].buttons, PromptButtons::YesNoCancel);
    // Done checks that every scripted answer was used, so a run that asked fewer questions than
    // scripted fails here.
    EXPECT_TRUE(prompter.Done());
  }
}

}  // namespace
}  // namespace velamor

namespace velamor {
namespace {

// The bar is inset 2 from the pane's top and bottom and starts label pixels right of the pane's
// left edge. It fills the given percent of what remains, capped at 100. For label 40 and 50
// percent, the left is 100 + 40 = 140 and the right is 140 + (300 - 140) / 2 = 220.
TEST(AppRules, ProgressBarPlacementInItsPane) {
  const PaneRect pane{100, 0, 300, 20};
  struct Case {
    int label, percent;
    PaneRect want;
  } cases[] = {
      {0, 100, {100, 2, 300, 18}},
      {0, 50, {100, 2, 200, 18}},
      {40, 50, {140, 2, 220, 18}},
      {40, 0, {140, 2, 140, 18}},
      {250, 50, {350, 2, 350, 18}},  // never past the left edge
      {0, 130, {100, 2, 300, 18}},
  };
  // For label 250 the start, 350, lies past the pane's right side at 300, so the bar collapses to
  // zero width with left and right both at 350.
  for (const Case& c : cases) EXPECT_EQ(ProgressBarRect(pane, c.label, c.percent), c.want) << c.label << " " << c.percent;
}

}  // namespace
}  // namespace velamor
