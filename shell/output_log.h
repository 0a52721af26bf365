// The application's output log with its status services: OutputMessage
// (log line, message box, status pane), SetStatusText, FitStatusPaneToText,
// the busy flag with BeginOperation and EndOperation, and the bounded text
// copy. Qt-free: the main frame is reached through OutputFrame, questions
// through the Prompter, the time through the Clock.
#pragma once

#include <string>

#include "platform/services.h"

namespace velamor {

// Texts that the log and the status panes take.
inline constexpr int kMinMessageLength = 2;
inline constexpr int kMaxMessageLength = 256;
// The log keeps about this many characters: once it holds more, an append
// first drops its oldest kLogTrimLength characters and the rest of the line
// they cut into.
inline constexpr size_t kLogKeepLength = 8192;
inline constexpr size_t kLogTrimLength = 256;

inline constexpr wchar_t kBusyStatusText[] = L"Operation in progress...";
inline constexpr wchar_t kDoneStatusText[] = L"Done.";
inline constexpr int kMessagePane = 0;

// What the log needs of the main frame.
class OutputFrame {
 public:
  virtual ~OutputFrame() = default;
  // The main window exists.
  virtual bool MainWindowExists() const = 0;
  // The main window exists and is visible (a minimized window is visible).
  virtual bool MainWindowVisible() const = 0;
  // Makes sure the output window exists: a gone window is deleted, a new one
  // is created hidden and placed. False when it cannot be created.
  virtual bool EnsureOutputWindow() = 0;
  // Shows the whole log in the output window, scrolled to its end.
  virtual void SetOutputText(const std::wstring& log) = 0;
  // Sets a status pane's text.
  virtual void SetPaneText(int pane, const std::wstring& text) = 0;
  // Sets a status pane's width to the text's width in the status bar's font,
  // keeping its id and style.
  virtual void SetPaneWidthToText(int pane, const std::wstring& text) = 0;
};

// A text without its line end for a message box or a status pane: cut at the
// last-but-one character when that is a CR or LF, else at the last one when
// that is one.
std::wstring WithoutLineEnd(const std::wstring& text);

// Copies a text of at most `capacity` characters (1..255) and its terminator
// into buffer (capacity + 1 characters). Returns its length, or -1 when the
// capacity is outside 1..255 or the text is longer.
int CopyStringToBuffer(const wchar_t* text, wchar_t* buffer, int capacity);

class AppOutputLog : public OutputLog {
 public:
  AppOutputLog(OutputFrame* frame, Prompter* prompter, const Clock* clock)
      : frame_(frame), prompter_(prompter), clock_(clock) {}

  // text of 2..256 characters (a longer one is clipped to 256 in the log
  // and the pane, in its middle, its start, end and line end kept); stamp 1
  // puts "[hh:mm:ss] " before it in the log; box 1 shows a message box with
  // the whole text (icon 1 warning, 2 error, other information); pane >= 0
  // shows it in that status pane. Nothing happens while the main window is
  // hidden.
  void OutputMessage(const wchar_t* text, int stamp, int box, int icon, int pane) override;
  void SetStatusText(const wchar_t* text, int pane) override;
  void FitStatusPaneToText(int pane, const wchar_t* text) override;
  void BeginOperation(const wchar_t* text) override;
  void EndOperation(const wchar_t* text) override;
  bool IsBusy() const override { return busy_ != 0; }

  // The console's "stop": the flag alone, no status text.
  void SetBusy(bool busy) { busy_ = busy ? 1 : 0; }
  // Shows a text in the message pane only while the busy flag is set.
  void ShowBusyStatusText(const wchar_t* text);

  const std::wstring& Log() const { return log_; }

 private:
  void Append(const std::wstring& text, bool stamp);

  OutputFrame* frame_;
  Prompter* prompter_;
  const Clock* clock_;
  std::wstring log_;
  int busy_ = 0;
};

}  // namespace velamor
