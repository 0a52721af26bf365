// The services a model of the application is handed instead of reaching for
// a global: questions to the user, the output log and status panes, the
// clipboard, the recent-file list, the desktop opener and the clock. The
// application object wires the real ones; tests hand in fakes
// (tests/support). Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velamor {

// ---- Questions ------------------------------------------------------------

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageQuestion {
  std::wstring text;     // "\r" is stripped before it is shown
  std::wstring caption;  // empty: the main window's title
  PromptButtons buttons = PromptButtons::Ok;
  PromptIcon icon = PromptIcon::None;
  int default_button = 0;  // 0 the first button, 1 the second, ...
};

struct FileQuestion {
  bool open = true;            // open form (false: save form, asks before overwriting)
  bool must_exist = false;     // open form only: the file must exist
  bool confirm_overwrite = true;
  std::wstring title;
  std::wstring filter;         // "Desc|*.a;*.b|Desc2|*.c||"
  std::wstring default_ext;    // without the dot, may be empty
  std::wstring initial_name;   // a path, a name, or a pattern such as "*.vlm"
  std::wstring initial_folder;
};

// A font as the desktop's font dialog takes and gives it (the fields of the
// classic logical-font record that the program uses). height < 0 is the em
// height in pixels, as the program's font rule makes it.
struct LogFont {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_out = 0;
  wchar_t face[32] = {};
};

using ColorRef = uint32_t;  // red in the low byte, then green, then blue

// The print dialog's question: the pages a job has and the range chosen,
// and the file a job that goes to a file is written to.
struct PrintQuestion {
  int min_page = 1;
  int max_page = 1;
  int from_page = 0;  // 0 and 0: all pages
  int to_page = 0;
  // In: the file the dialog proposes; out: the file chosen, empty when the
  // job goes to a printer.
  std::wstring output_file;
};

// The page set-up question: the paper, its orientation and the margins of
// the application's printer, in millimetres. The dialog starts from the
// values given and returns the ones chosen.
struct PageSetupQuestion {
  double paper_width_mm = 210.0;  // the paper as it stands in portrait
  double paper_height_mm = 297.0;
  bool landscape = false;
  double margin_left_mm = 0.0;
  double margin_top_mm = 0.0;
  double margin_right_mm = 0.0;
  double margin_bottom_mm = 0.0;
};

// The application's one printer as the commands see it: its page set-up
// read and set. Every print and preview uses what was set last.
class PageSetupTarget {
 public:
  virtual ~PageSetupTarget() = default;
  virtual PageSetupQuestion PageSetup() const = 0;
  virtual void SetPageSetup(const PageSetupQuestion& setup) = 0;
};

// Every question the program asks goes through here, so that a test can
// answer it and no test ever blocks on a modal window.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual PromptAnswer Message(const MessageQuestion& q) = 0;
  // true with the chosen path, false when cancelled.
  virtual bool File(const FileQuestion& q, std::wstring* path) = 0;
  // true when confirmed; *font then holds the choice.
  virtual bool Font(LogFont* font) = 0;
  // true when confirmed; *color then holds the choice.
  virtual bool Color(ColorRef* color, ColorRef custom[16]) = 0;
  // The print dialog over the application's printer: true when the set-up
  // completed, with the page range chosen (0 and 0: all pages). Without a
  // print dialog nothing is printed.
  virtual bool Print(PrintQuestion* q) {
    (void)q;
    return false;
  }
  // The page set-up dialog over the application's printer: true when
  // confirmed, *q then holds the chosen set-up.
  virtual bool PageSetup(PageSetupQuestion* q) {
    (void)q;
    return false;
  }
};

// ---- Output log and status --------------------------------------------------

enum class LogIcon { Information = 0, Warning = 1, Error = 2 };

// The application's output log and status panes (see OutputMessage of the
// application object for the rules of each argument).
class OutputLog {
 public:
  virtual ~OutputLog() = default;
  // text of 2..256 characters; stamp 1 puts "[hh:mm:ss] " before it; box 1
  // shows a message box with icon (1 warning, 2 error, other information);
  // pane >= 0 shows it in that status pane.
  virtual void OutputMessage(const wchar_t* text, int stamp, int box, int icon, int pane) = 0;
  virtual void SetStatusText(const wchar_t* text, int pane) = 0;
  virtual void FitStatusPaneToText(int pane, const wchar_t* text) = 0;
  virtual void BeginOperation(const wchar_t* text) = 0;
  virtual void EndOperation(const wchar_t* text) = 0;
  virtual bool IsBusy() const = 0;
};

// ---- Clipboard, recent files, desktop, clock --------------------------------

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool HasText() const = 0;
  virtual std::wstring Text() const = 0;
  virtual bool SetText(const std::wstring& text) = 0;
};

class RecentFiles {
 public:
  virtual ~RecentFiles() = default;
  virtual void Add(const std::wstring& path) = 0;
  virtual void Remove(int index) = 0;
  virtual std::vector<std::wstring> List() const = 0;
};

class DesktopOpener {
 public:
  virtual ~DesktopOpener() = default;
  // Opens a file with the desktop's program for it; false when that failed.
  virtual bool Open(const std::wstring& path) = 0;
};

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
};

// The folder each of the program's file dialogs starts in, by the dialog's
// name: the folder of the last file chosen in it, kept across runs, and
// otherwise the user's documents folder (the home folder without one).
class FileDialogFolders {
 public:
  virtual ~FileDialogFolders() = default;
  virtual std::wstring StartFolder(const std::wstring& dialog) const = 0;
  // The chosen file's folder becomes the dialog's folder.
  virtual void Remember(const std::wstring& dialog, const std::wstring& chosen_path) = 0;
};

struct AppServices {
  Prompter* prompter = nullptr;
  OutputLog* log = nullptr;
  Clipboard* clipboard = nullptr;
  RecentFiles* recent = nullptr;
  DesktopOpener* opener = nullptr;
  Clock* clock = nullptr;
  FileDialogFolders* folders = nullptr;
};

}  // namespace velamor
