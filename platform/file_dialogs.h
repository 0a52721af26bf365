// Where the program's file dialogs start: each in the folder of the last
// file chosen in it (kept across runs by the folder store), at first in the
// user's documents folder; never in the data folder, which only keeps the
// settings. Qt-free.
#pragma once

#include <string>

#include "platform/services.h"

namespace velamor {

// The dialogs, each with a folder of its own; the console's Open and Save As
// share one, so that each starts where the other last chose a file.
inline constexpr wchar_t kDialogOpen[] = L"Open";
inline constexpr wchar_t kDialogSaveAs[] = L"SaveAs";
inline constexpr wchar_t kDialogImportAscii[] = L"ImportAscii";
inline constexpr wchar_t kDialogExportData[] = L"ExportData";
inline constexpr wchar_t kDialogConsole[] = L"Console";
inline constexpr wchar_t kDialogExportGraph[] = L"ExportGraph";
inline constexpr wchar_t kDialogPrint[] = L"Print";

// The folder part of a path ("/a/b/c.vlm" -> "/a/b"; "/c.vlm" -> "/"); empty
// for a name without a folder.
std::wstring FolderOfPath(const std::wstring& path);

// Asks the question of the dialog named `dialog`: it starts in that
// dialog's folder, and a chosen file's folder becomes the dialog's folder.
// False when cancelled or without a prompter.
bool AskFile(const AppServices& services, const wchar_t* dialog, FileQuestion q, std::wstring* path);

// The name a print to a file is proposed without a title: the program's
// name, which a document without a title is titled with.
inline constexpr wchar_t kUntitledPrintName[] = L"Velamor";

// Asks the print question: a job that goes to a file is proposed the
// document's title (kUntitledPrintName when it has none) with ".pdf" in
// the print dialog's folder, and the folder of the file chosen becomes that
// folder. False when cancelled or without a prompter.
bool AskPrint(const AppServices& services, const std::wstring& title, PrintQuestion* q);

}  // namespace velamor
