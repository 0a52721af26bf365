/*
 * Checks a help path in three stages: empty, not a regular file, then not taken by the opener.
 * Each failure warns through the prompter with the matching text and returns false; without a
 * prompter the failures are silent.
 */
#include "platform/help_file.h"

#include <filesystem>
#include <system_error>

#include "mathlib/mathlib.h"

namespace velamor {

namespace {

void Warn(Prompter* prompter, const std::wstring& text) {
  if (prompter == nullptr) return;
  MessageQuestion q;
  q.text = text;
  q.icon = PromptIcon::Warning;
  prompter->Message(q);
}

bool IsFile(const std::wstring& path) {
  std::error_code error;
  // The error_code overload makes an unreadable or absent path give false instead of throwing.
  return std::filesystem::is_regular_file(std::filesystem::path(ml_to_utf8(path.c_str())), error);
}

}  // namespace

bool OpenHelpFile(const std::wstring& path, const AppServices& services) {
  if (path.empty()) {
    Warn(services.prompter, kHelpFileUnknown);
    return false;
  }
  if (!IsFile(path)) {
    Warn(services.prompter, kHelpFileMissing + path);
    return false;
  }
  // The null test comes first, so a missing opener counts as a failure and is never called.
  if (services.opener == nullptr || !services.opener->Open(path)) {
    Warn(services.prompter, kHelpFileNotOpened + path);
    return false;
  }
  return true;
}

}  // namespace velamor
