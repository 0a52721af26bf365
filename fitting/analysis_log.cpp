// Reporting of the analysis.
#include "fitting/analysis_log.h"

namespace velamor::fitting {

namespace {
// The output log takes at most 256 characters a line.
constexpr size_t kLogLineChars = 255;
}  // namespace

// The two 1s ask the log for a time stamp and a message box; with a null log the failure is not
// reported anywhere.
void LogFailure(OutputLog* log, const wchar_t* text, int icon) {
  if (log != nullptr) log->OutputMessage(text, 1, 1, icon, -1);
}

void LogLibraryFailure(OutputLog* log, const wchar_t* heading, const wchar_t* message, int icon) {
  if (log == nullptr) return;
  std::wstring line = heading;
  line += message != nullptr ? message : L"";
  // Heading and message together are cut to 255 characters, so a long library message loses its
  // end; a null message leaves only the heading.
  if (line.size() > kLogLineChars) line.resize(kLogLineChars);
  log->OutputMessage(line.c_str(), 1, 1, icon, -1);
  // The flags 0 and 0 write the line break with no stamp and no box.
  log->OutputMessage(L"\r\n", 0, 0, 0, -1);
}

bool AskYesNo(Prompter* prompter, const wchar_t* text) {
  if (prompter == nullptr) return false;
  MessageQuestion q;
  q.text = text;
  q.buttons = PromptButtons::YesNo;
  q.icon = PromptIcon::Question;
  return prompter->Message(q) == PromptAnswer::Yes;
}

}  // namespace velamor::fitting
