// Opening a help file with the desktop's program for it. A help file that
// is not there, or that no program opens, gets a message box that names
// it, so the Help command never does nothing. Qt-free.
#pragma once

#include <string>

#include "platform/services.h"

namespace velamor {

inline constexpr wchar_t kHelpFileMissing[] = L"The help file cannot be found:\r\n";
inline constexpr wchar_t kHelpFileUnknown[] =
    L"The help file cannot be found: the folder of the program is not known.";
inline constexpr wchar_t kHelpFileNotOpened[] =
    L"The help file cannot be opened: no program for PDF files answered.\r\n";

// Opens `path` through the services' opener when it is a file; otherwise,
// or when the opener fails, asks the prompter a warning with the path.
// True when the opener took the file.
bool OpenHelpFile(const std::wstring& path, const AppServices& services);

}  // namespace velamor
