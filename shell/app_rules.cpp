/*
 * Rules the shell applies without any window: which file names from the command line, a drop or
 * the recent list are taken, where the help files lie, and small mappings of codes to text.
 * AskSaveModifiedDocuments is the one that asks the user, through the prompter, and calls back
 * through the hooks to save. ProgressBarRect works out a status pane's filled part from its width
 * and a percentage.
 */
#include "shell/app_rules.h"

#include <algorithm>

namespace velamor {

// Argument 0 is skipped, as are empty arguments and those starting with '-'; the first one left is
// returned, or empty when none is.
std::wstring CommandLineFileName(const std::vector<std::wstring>& arguments) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& a = arguments[i];
    if (a.empty() || a[0] == L'-') continue;
    return a;
  }
  return {};
}

bool IsHandOverLength(const std::wstring& name) {
  return name.size() >= size_t(kMinHandOverLength);
}

bool AcceptsRecentPath(const std::wstring& path, const std::vector<std::wstring>& listed) {
  const size_t n = path.size();
  // The ".vlm" check is case-sensitive, and a path already listed is refused so the list holds no
  // duplicates.
  if (n < size_t(kMinRecentLength) || n > size_t(kMaxRecentLength)) return false;
  if (path.compare(n - 4, 4, L".vlm") != 0) return false;
  return std::find(listed.begin(), listed.end(), path) == listed.end();
}

std::vector<std::wstring> DroppedFilesToOpen(const std::vector<std::wstring>& paths, int open_documents) {
  std::vector<std::wstring> out;
  // Only the first free-slot count of paths is looked at: with 3 slots and 5 paths, paths 0 to 2
  // are checked, and a too-short one among them is dropped without letting path 3 in.
  const int free = kMaxOpenDocuments - open_documents;
  if (free <= 0) return out;
  const size_t take = std::min(size_t(free), paths.size());
  for (size_t i = 0; i < take; ++i) {
    if (paths[i].size() >= size_t(kMinDropLength)) out.push_back(paths[i]);
  }
  return out;
}

void HelpPaths(const std::wstring& program_path, std::wstring* contents, std::wstring* console) {
  contents->clear();
  console->clear();
  const size_t n = program_path.size();
  if (n < size_t(kMinProgramPathLength) || n > size_t(kMaxProgramPathLength)) return;
  // The folder keeps its trailing '/'; with no '/' the help names stand alone.
  const size_t slash = program_path.rfind(L'/');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : program_path.substr(0, slash + 1);
  *contents = folder + kContentsHelpName;
  *console = folder + kConsoleHelpName;
}

const wchar_t* AngleUnitText(int unit) {
  switch (unit) {
    case 1: return L"Degree";
    case 2: return L"Gradian";
    default: return L"Radian";
  }
}

int WindowStateCode(bool maximized, bool minimized) {
  if (maximized) return 1;
  if (minimized) return 2;
  return 0;
}

// Flags are cleared only after every modified document has been answered; Cancel, a failed or
// missing save hook, or a missing prompter (taken as Cancel) stops the loop and leaves every flag
// as it was.
bool AskSaveModifiedDocuments(const std::vector<Document*>& documents, Prompter* prompter,
                              const SaveQuestionHooks& hooks) {
  std::vector<Document*> answered;
  for (Document* doc : documents) {
    if (!doc || !doc->IsModified()) continue;
    MessageQuestion q;
    q.text = kSaveBeforeClosing;
    q.buttons = PromptButtons::YesNoCancel;
    q.icon = PromptIcon::Warning;
    const PromptAnswer a = prompter ? prompter->Message(q) : PromptAnswer::Cancel;
    if (a == PromptAnswer::Cancel) return false;
    if (a == PromptAnswer::Yes && !(hooks.save && hooks.save(doc))) return false;
    answered.push_back(doc);
  }
  for (Document* doc : answered) {
    if (hooks.before_clear) hooks.before_clear(doc);
    doc->SetModifiedFlag(false);
  }
  return true;
}

}  // namespace velamor

namespace velamor {

void FillProgramHeader(ProgramHeader* header) {
  header->version = kProgramVersion;
  header->product = L"Velamor";
  header->description = L"Admittance Spectroscopy Analysis software.";
  header->owner = L"Morvangel";
  const char* date = __DATE__;
  const char* time = __TIME__;
  // __DATE__ has 11 characters ("Mmm dd yyyy") and __TIME__ 8 ("hh:mm:ss"), so both are copied
  // whole.
  header->build_date.assign(date, date + 11);
  header->build_time.assign(time, time + 8);
  header->reserved.clear();
}

}  // namespace velamor

namespace velamor {

// With left 0, right 200 and a 40-wide label, 160 is left; at 25 percent the right edge moves in
// by 160*75/100 = 120 to 80. A height of 20 takes 2 off the top and 2 off the bottom.
PaneRect ProgressBarRect(const PaneRect& pane, int label_and_blanks_width, int percent) {
  PaneRect r = pane;
  r.left += std::max(0, label_and_blanks_width);
  const int p = std::clamp(percent, 0, 100);
  const int remaining = std::max(0, r.right - r.left);
  r.right -= remaining * (100 - p) / 100;
  if (r.right < r.left) r.right = r.left;
  const int shrink = (r.bottom - r.top) / 10;
  r.top += shrink;
  r.bottom -= shrink;
  return r;
}

}  // namespace velamor
