// The output log, the status panes and the busy flag.
#include "shell/output_log.h"

#include <cwchar>

namespace velamor {

namespace {

bool IsLineEnd(wchar_t c) { return c == L'\r' || c == L'\n'; }

PromptIcon BoxIcon(int icon) {
  switch (icon) {
    case 1:
      return PromptIcon::Warning;
    case 2:
      return PromptIcon::Error;
    default:
      return PromptIcon::Information;
  }
}

// A text longer than the log takes is clipped in its middle, "..." marking
// the cut: it keeps its start, which says what happened, and its end, which
// holds the name of the file a message names (never a shorter path that
// would name another). Its line end stays, so the next line still starts
// on a line of its own.
std::wstring Clipped(const std::wstring& s) {
  const size_t length = s.size();
  if (length <= static_cast<size_t>(kMaxMessageLength)) return s;
  size_t end = length;
  while (end > 0 && length - end < 2 && IsLineEnd(s[end - 1])) --end;
  const std::wstring line_end = s.substr(end);
  const std::wstring cut = L"...";
  const size_t room = kMaxMessageLength - line_end.size() - cut.size();
  const size_t head = room / 2;
  return s.substr(0, head) + cut + s.substr(end - (room - head), room - head) + line_end;
}

}  // namespace

std::wstring WithoutLineEnd(const std::wstring& text) {
  const size_t n = text.size();
  if (n >= 2 && IsLineEnd(text[n - 2])) return text.substr(0, n - 2);
  if (n >= 1 && IsLineEnd(text[n - 1])) return text.substr(0, n - 1);
  return text;
}

int CopyStringToBuffer(const wchar_t* text, wchar_t* buffer, int capacity) {
  if (capacity < 1 || capacity > 255 || text == nullptr || buffer == nullptr) return -1;
  const size_t n = std::wcslen(text);
  if (n > static_cast<size_t>(capacity)) return -1;
  std::wmemcpy(buffer, text, n + 1);
  return static_cast<int>(n);
}

void AppOutputLog::Append(const std::wstring& text, bool stamp) {
  // The oldest text goes first: 256 characters and the rest of their line.
  if (log_.size() > kLogKeepLength) {
    const size_t line_feed = log_.find(L'\n', kLogTrimLength);
    log_.erase(0, line_feed == std::wstring::npos ? kLogTrimLength : line_feed + 1);
  }
  if (stamp) {
    const LocalTime t = clock_ != nullptr ? clock_->Now() : LocalTime{};
    wchar_t mark[32];
    std::swprintf(mark, 32, L"[%02d:%02d:%02d] ", t.hour, t.minute, t.second);
    log_ += mark;
  }
  log_ += text;
  frame_->SetOutputText(log_);
}

void AppOutputLog::OutputMessage(const wchar_t* text, int stamp, int box, int icon, int pane) {
  if (text == nullptr) return;
  const size_t length = std::wcslen(text);
  if (length < static_cast<size_t>(kMinMessageLength)) return;
  // A program whose main window is hidden logs nothing.
  if (frame_ == nullptr || !frame_->MainWindowVisible()) return;
  if (!frame_->EnsureOutputWindow()) return;

  const std::wstring whole(text, length);
  const std::wstring line = Clipped(whole);
  Append(line, stamp == 1);

  // The box has room for the whole text.
  if (box == 1 && prompter_ != nullptr) {
    MessageQuestion q;
    q.text = WithoutLineEnd(whole);
    q.buttons = PromptButtons::Ok;
    q.icon = BoxIcon(icon);
    prompter_->Message(q);
  }
  if (pane >= 0) frame_->SetPaneText(pane, WithoutLineEnd(line));
}

void AppOutputLog::SetStatusText(const wchar_t* text, int pane) {
  if (text == nullptr || frame_ == nullptr || !frame_->MainWindowVisible()) return;
  const size_t length = std::wcslen(text);
  if (length > static_cast<size_t>(kMaxMessageLength)) return;
  frame_->SetPaneText(pane, length <= 1 ? std::wstring() : WithoutLineEnd(std::wstring(text, length)));
}

void AppOutputLog::FitStatusPaneToText(int pane, const wchar_t* text) {
  if (text == nullptr || frame_ == nullptr || !frame_->MainWindowVisible()) return;
  const size_t length = std::wcslen(text);
  if (length < 1 || length > static_cast<size_t>(kMaxMessageLength)) return;
  frame_->SetPaneWidthToText(pane, std::wstring(text, length));
}

void AppOutputLog::ShowBusyStatusText(const wchar_t* text) {
  if (busy_ != 0) SetStatusText(text, kMessagePane);
}

void AppOutputLog::BeginOperation(const wchar_t* /*text*/) {
  busy_ = 1;
  if (frame_ != nullptr && frame_->MainWindowExists()) ShowBusyStatusText(kBusyStatusText);
}

void AppOutputLog::EndOperation(const wchar_t* /*text*/) {
  busy_ = 0;
  if (frame_ != nullptr && frame_->MainWindowExists()) SetStatusText(kDoneStatusText, kMessagePane);
}

}  // namespace velamor
