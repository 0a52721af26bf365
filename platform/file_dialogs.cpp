#include "platform/file_dialogs.h"

namespace velamor {

std::wstring FolderOfPath(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos) return std::wstring();
  return slash == 0 ? std::wstring(L"/") : path.substr(0, slash);
}

bool AskFile(const AppServices& services, const wchar_t* dialog, FileQuestion q, std::wstring* path) {
  if (services.prompter == nullptr) return false;
  if (services.folders != nullptr) q.initial_folder = services.folders->StartFolder(dialog);
  std::wstring chosen;
  if (!services.prompter->File(q, &chosen)) return false;
  if (services.folders != nullptr && !chosen.empty()) services.folders->Remember(dialog, chosen);
  if (path != nullptr) *path = chosen;
  return true;
}

}  // namespace velamor
