// Rules of the application object and the main frame that need no window:
// the command-line hand-over, the recent-file filter, dropped files, the
// help paths, the angle-unit pane, the window-state code, and the save
// questions of the main close and of the end of the desktop session.
// Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/document.h"
#include "platform/services.h"

namespace velamor {

inline constexpr int kMaxOpenDocuments = 16;

// Command line: one file name whose absolute path has 6 characters or more,
// handed over whole.
inline constexpr int kMinHandOverLength = 6;
// Dropped files: paths of 5 characters or more, handed over whole.
inline constexpr int kMinDropLength = 5;
// Recent files: paths of 7 to 255 characters ending in ".vlm".
inline constexpr int kMinRecentLength = 7;
inline constexpr int kMaxRecentLength = 255;
// Help paths: a program path of 7 to 239 characters.
inline constexpr int kMinProgramPathLength = 7;
inline constexpr int kMaxProgramPathLength = 239;

inline constexpr wchar_t kContentsHelpName[] = L"Help/Admittance_Contents.pdf";
inline constexpr wchar_t kConsoleHelpName[] = L"Help/ZeltaConsole.pdf";
inline constexpr wchar_t kSaveBeforeClosing[] = L"Save document before closing ?";
inline constexpr wchar_t kReadyText[] = L"Ready";
inline constexpr wchar_t kAppTitle[] = L"Velamor";
inline constexpr wchar_t kMainTitlePrefix[] = L"Velamor - ";

// The file name of the command line: the first argument after the program
// that is not a flag ("-x"; "/x" is a path here). Empty when there is none.
std::wstring CommandLineFileName(const std::vector<std::wstring>& arguments);
// Whether a command-line file name, made absolute, is handed to New (6
// characters or more).
bool IsHandOverLength(const std::wstring& name);

// Whether AddToRecentFileList takes a path: 7 to 255 characters, ending in
// ".vlm" (with case), not yet listed (compared exactly).
bool AcceptsRecentPath(const std::wstring& path, const std::vector<std::wstring>& listed);

// The dropped files that become documents: of the first min(free, count)
// files (free = 16 - open documents), those of 5 characters or more.
std::vector<std::wstring> DroppedFilesToOpen(const std::vector<std::wstring>& paths, int open_documents);

// The two help files beside the program (its folder + "Help/..."), or empty
// texts when the program path is not 7 to 239 characters long.
void HelpPaths(const std::wstring& program_path, std::wstring* contents, std::wstring* console);

// "Radian", "Degree" or "Gradian" for the angle units 0, 1, 2 ("Radian"
// for anything else).
const wchar_t* AngleUnitText(int unit);
// The sizing text of the angle-unit pane.
inline constexpr wchar_t kAnglePaneSizingText[] = L"Radian  ";

// The stored window state: 1 maximized, 2 minimized, else 0.
int WindowStateCode(bool maximized, bool minimized);

// The save questions before the main frame closes or the desktop session
// ends: every modified document is asked "Save document before closing ?"
// (Yes, No, Cancel). Yes runs save (false: the save failed or was
// cancelled, which counts as Cancel). Cancel stops at once and leaves every
// document and its modified mark as they were. Only once every document was
// asked are the marks of the documents answered No (and of those saved)
// cleared, each after before_clear ran for it. True when closing goes on.
struct SaveQuestionHooks {
  std::function<bool(Document*)> save;
  std::function<void(Document*)> before_clear;
};
bool AskSaveModifiedDocuments(const std::vector<Document*>& documents, Prompter* prompter,
                              const SaveQuestionHooks& hooks);

}  // namespace velamor

namespace velamor {

// The program header the console shows and new documents copy: version
// 0x2040, product, description, owner line, build date ("Mmm dd yyyy") and
// time ("hh:mm:ss"), and a text that stays empty.
struct ProgramHeader {
  uint32_t version = 0;
  std::wstring product;
  std::wstring description;
  std::wstring owner;
  std::wstring build_date;
  std::wstring build_time;
  std::wstring reserved;
};
inline constexpr uint32_t kProgramVersion = 0x2040;
void FillProgramHeader(ProgramHeader* header);

}  // namespace velamor

namespace velamor {

// Where a progress control sits in a status pane: its left edge moves right
// by the label's width plus four blanks (with a label), its right edge left
// by (100 - percent) % of the remaining width (never past the left edge),
// and a tenth of its height goes at the top and at the bottom. Rectangles
// exclude their right and bottom edges.
struct PaneRect {
  int left, top, right, bottom;
  bool operator==(const PaneRect& o) const = default;
};
PaneRect ProgressBarRect(const PaneRect& pane, int label_and_blanks_width, int percent);

}  // namespace velamor
