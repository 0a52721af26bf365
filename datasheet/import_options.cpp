// The preview and file information of the import dialogs.
#include "datasheet/import_options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "filelib/filelib.h"

namespace velamor::datasheet {

int64_t MaxRowsToSkip() { return FL_MAX_IMPORT_SIZE; }

std::wstring SkipLimitMessage() {
  return L"Please enter at most " + std::to_wstring(MaxRowsToSkip()) +
         L" rows to skip: an ASCII data file holds no more lines.";
}

// Any unlisted separator maps to index 0, the same as a tab. StoreOptions would then write a tab
// back.
int SeparatorIndex(wchar_t separator) {
  switch (separator) {
    case L'\t': return 0;
    case L';': return 1;
    case L' ': return 2;
    default: return 0;
  }
}

// Inverse of SeparatorIndex for indices 0 to 2. Any other index, such as -1, returns current
// unchanged.
wchar_t SeparatorOfIndex(int index, wchar_t current) {
  switch (index) {
    case 0: return L'\t';
    case 1: return L';';
    case 2: return L' ';
    default: return current;
  }
}

// Returns an empty string when the local time cannot be computed or the text does not fit the
// buffer; day comes before month.
std::wstring FormatFileTime(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return L"";
  char text[128] = {};
  if (std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local) == 0) return L"";
  return fl_system_text(text);
}

// Sizes up to 1024 bytes are shown in B, larger ones in whole KB by a 10-bit shift: 1536 bytes
// shows as "1 KB".
std::wstring FileInfoLine(const FileStatus& s) {
  std::wstring line = s.size <= 1024 ? L"Size: " + std::to_wstring(s.size) + L" B, Created: "
                                     : L"Size: " + std::to_wstring(s.size >> 10) + L" KB, Created: ";
  // ReadFileStatus always sets created to 0, so on that path "Created" shows the last-write time.
  const std::time_t created = s.created != 0 ? s.created : s.modified;
  line += FormatFileTime(created) + L", Modified: " + FormatFileTime(s.modified);
  return line;
}

namespace {

// Paths are UTF-8 on the desktop, whatever the C library's locale.
std::string Narrow(const std::wstring& path) { return ml_to_utf8(path.c_str()); }

// With a null log nothing happens. Otherwise the reason is logged with CR LF and the operation is
// ended with the same text.
void Fail(OutputLog* log, const std::wstring& reason) {
  if (log == nullptr) return;
  const std::wstring line = L"Couldn't read file: " + reason;
  log->OutputMessage((line + L"\r\n").c_str(), 1, 1, 2, -1);
  log->EndOperation(line.c_str());
}

}  // namespace

// Any stat failure reports "access denied.", whatever errno says. status must be non-null.
bool ReadFileStatus(const std::wstring& path, FileStatus* status, std::wstring* reason) {
  struct stat st{};
  if (::stat(Narrow(path).c_str(), &st) != 0) {
    if (reason != nullptr) *reason = L"access denied.";
    return false;
  }
  status->size = static_cast<int64_t>(st.st_size);
  status->modified = st.st_mtime;
  status->created = 0;  // the last-write time stands in where no birth time is kept
  return true;
}

PreviewResult PreviewOfText(const std::wstring& content, bool cr) {
  PreviewResult out;
  const std::wstring end = cr ? L"\r\n" : L"\n";
  size_t pos = 0;
  bool after_cut = false;  // the previous piece was cut at 93 characters
  while (pos < content.size()) {
    size_t len = 0;
    bool has_lf = false;
    while (pos + len < content.size() && len < static_cast<size_t>(kPreviewPieceChars)) {
      if (content[pos + len++] == L'\n') {
        has_lf = true;
        break;
      }
    }
    std::wstring piece = content.substr(pos, len);
    pos += len;
    if (after_cut && piece == L"\n") {  // only ends the longer line before it
      after_cut = false;
      continue;
    }
    after_cut = !has_lf;
    ++out.lines;
    // The piece that stops the scan has already been counted in lines but is not added to the
    // text.
    if (out.lines > kPreviewMaxLines || piece.size() < 2) break;
    if (has_lf) piece.pop_back();
    out.text += piece + end;
  }
  out.ok = true;
  return out;
}

PreviewResult ReadTextFilePreview(const std::wstring& path, bool cr, OutputLog* log) {
  PreviewResult out;
  if (log != nullptr) {
    log->BeginOperation(L"Data reading...");
    log->OutputMessage(L"Data reading...\r\n", 1, 0, 0, -1);
  }
  // A path of any length from 5 characters on is read whole.
  if (path.size() < 5) {
    Fail(log, L"invalid file name.");
    return out;
  }
  std::FILE* file = std::fopen(Narrow(path).c_str(), "rb");
  if (file == nullptr) {
    Fail(log, fl_system_reason(errno).substr(0, 1024));
    return out;
  }
  FileStatus status;
  std::wstring reason;
  if (!ReadFileStatus(path, &status, &reason)) {
    std::fclose(file);
    Fail(log, reason);
    return out;
  }
  // Files outside [kPreviewMinBytes, kPreviewMaxBytes] are refused before any byte is read.
  if (status.size < kPreviewMinBytes || status.size > kPreviewMaxBytes) {
    std::fclose(file);
    Fail(log, L"invalid size.");
    return out;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(status.size));
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool read_error = std::ferror(file) != 0;
  std::fclose(file);
  if (read_error) {
    if (log != nullptr) {
      log->OutputMessage(L"Couldn't read text file.\r\n", 1, 1, 2, -1);
      log->EndOperation(L"Couldn't read text file.");
    }
    return out;
  }
  // Decode through the one text decoder: lines with LF ends (CR LF read as LF).
  TextLines lines(bytes.data(), got);
  std::wstring content;
  // The wide buffer has one slot per file byte plus four spare. The loop appends pieces until next
  // returns zero or less.
  std::vector<wchar_t> buffer(static_cast<size_t>(status.size) + 4);
  for (;;) {
    const int n = lines.next(buffer.data(), static_cast<int>(buffer.size()));
    if (n <= 0) break;
    content.append(buffer.data(), static_cast<size_t>(n));
  }
  // This replaces out, so the status must be set after it; ok is true only on this path.
  out = PreviewOfText(content, cr);
  out.status = status;
  if (log != nullptr) {
    const std::wstring done = L"Text file read: " + std::to_wstring(out.lines) + L" lines.";
    log->OutputMessage((done + L"\r\n").c_str(), 1, 0, 0, -1);
    log->EndOperation(done.c_str());
  }
  return out;
}

}  // namespace velamor::datasheet
