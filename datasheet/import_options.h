// The rules of the two "Import ASCII" dialogs (CImportDlg, CImportDropDlg):
// the separator list, the preview of a file's first lines (grown as needed,
// no fixed buffer), the file-information line and the file times. Qt-free.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/services.h"

namespace velamor::datasheet {

inline constexpr const wchar_t* kImportOpenError = L"Cannot show the 'Import ASCII' dialog: invalid columns.\r\n";
inline constexpr const wchar_t* kImportFilter =
    L"ASCII Files (*.txt;*.dat;*.csv)|*.txt;*.dat;*.csv|All files (*.*)|*.*||";
inline constexpr int kPreviewPieceChars = 93;
inline constexpr int kPreviewMaxLines = 512;
inline constexpr int64_t kPreviewMinBytes = 5;
inline constexpr int64_t kPreviewMaxBytes = 95231;

// Rows to skip: no more than an ASCII data file can hold lines (each line
// takes at least its line end, and a file holds at most FL_MAX_IMPORT_SIZE
// bytes).
int64_t MaxRowsToSkip();
// The message of rows to skip beyond MaxRowsToSkip.
std::wstring SkipLimitMessage();

// Separator list: index 0 Tab, 1 ";", 2 space.
int SeparatorIndex(wchar_t separator);
// The separator of an index; `current` for an index outside 0 .. 2.
wchar_t SeparatorOfIndex(int index, wchar_t current);
inline constexpr const wchar_t* kSeparatorNames[3] = {L"TAB", L";", L"SPACE"};

// A file's status as the dialogs show it.
struct FileStatus {
  int64_t size = 0;
  std::time_t created = 0;
  std::time_t modified = 0;
};

// "%d/%m/%Y %H:%M:%S" in local time; empty when it cannot be formatted.
std::wstring FormatFileTime(std::time_t time);
// "Size: %d B, Created: ..., Modified: ..." (KB above 1024 bytes); a
// creation time of 0 is replaced by the last-write time.
std::wstring FileInfoLine(const FileStatus& status);
// The status of a file; false with the reason ("access denied." or the
// system's description) when it cannot be had.
bool ReadFileStatus(const std::wstring& path, FileStatus* status, std::wstring* reason);

struct PreviewResult {
  bool ok = false;
  std::wstring text;  // lines joined by CR LF (cr) or LF
  int lines = 0;      // pieces counted
  FileStatus status;
};

// Reads the first lines of a text file for the preview: pieces of up to 93
// characters or up to a line feed, counted; reading stops at the end of
// the file, after the piece that takes the count past 512, or at an empty
// line (counted, not shown). A line feed that only ends a longer line cut
// at 93 characters is not an empty line. Reports through the log with the
// texts of the dialog ("Data reading...", "Text file read: %d lines.",
// "Couldn't read file: ...").
PreviewResult ReadTextFilePreview(const std::wstring& path, bool cr, OutputLog* log);

// Pieces of a text as the preview cuts them (the rule above), for a text
// already decoded.
PreviewResult PreviewOfText(const std::wstring& content, bool cr);

}  // namespace velamor::datasheet
