/*
 * Wraps the prompter's file and print questions so that each dialog starts in the folder the
 * folder store gives for its name, and the store then remembers the chosen file under that name.
 * Both functions return false without asking when there is no prompter. Without a folder store
 * they still ask, only with no start folder and nothing remembered.
 */
#include "platform/file_dialogs.h"

namespace velamor {

std::wstring FolderOfPath(const std::wstring& path) {
  // Only '/' counts as a separator, so a path written with backslashes has no folder and gives an
  // empty result.
  const size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos) return std::wstring();
  return slash == 0 ? std::wstring(L"/") : path.substr(0, slash);
}

bool AskFile(const AppServices& services, const wchar_t* dialog, FileQuestion q, std::wstring* path) {
  if (services.prompter == nullptr) return false;
  // `q` is a copy, so overwriting its start folder leaves the caller's question untouched. Any
  // start folder the caller set is replaced whenever a store exists.
  if (services.folders != nullptr) q.initial_folder = services.folders->StartFolder(dialog);
  std::wstring chosen;
  if (!services.prompter->File(q, &chosen)) return false;
  // The store is handed the whole chosen path, not its folder. An empty path that was still
  // accepted is not remembered.
  if (services.folders != nullptr && !chosen.empty()) services.folders->Remember(dialog, chosen);
  if (path != nullptr) *path = chosen;
  return true;
}

bool AskPrint(const AppServices& services, const std::wstring& title, PrintQuestion* q) {
  if (services.prompter == nullptr || q == nullptr) return false;
  if (services.folders != nullptr) {
    std::wstring folder = services.folders->StartFolder(kDialogPrint);
    // The slash makes "/home/u" and "Report" give "/home/u/Report.pdf". An empty folder leaves a
    // bare file name.
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    // Never the hidden file ".pdf": a job without a title takes the name
    // the program gives a document without one.
    q->output_file = folder + (title.empty() ? std::wstring(kUntitledPrintName) : title) + L".pdf";
  }
  if (!services.prompter->Print(q)) return false;
  // The file remembered is the one the prompter left in `q`, which may differ from the one
  // proposed.
  if (services.folders != nullptr && !q->output_file.empty()) services.folders->Remember(kDialogPrint, q->output_file);
  return true;
}

}  // namespace velamor
