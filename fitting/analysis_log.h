// How the analysis reports: a failure with a time stamp and a message box,
// a library's message behind its heading and the line break after it.
// Qt-free.
#pragma once

#include <string>

#include "platform/services.h"

namespace velamor::fitting {

// The output log's icon codes.
inline constexpr int kLogIconWarning = 1;
inline constexpr int kLogIconError = 2;

// A failure: time stamp, message box with the icon.
void LogFailure(OutputLog* log, const wchar_t* text, int icon = kLogIconError);
// A heading with the library's message behind it (stamp and box), then a
// line break of its own without stamp or box.
void LogLibraryFailure(OutputLog* log, const wchar_t* heading, const wchar_t* message,
                       int icon = kLogIconError);
// Asks a Yes/No question; true only for Yes. Without a prompter: false.
bool AskYesNo(Prompter* prompter, const wchar_t* text);

}  // namespace velamor::fitting
