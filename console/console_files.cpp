// The console's history and console files: what is kept, written and
// replayed. Files are read through the file library's text decoder and
// written whole through a temporary file.
#include "console/console_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/calculator.h"
#include "filelib/filelib.h"
#include "mathlib/mathlib.h"

namespace velamor {

namespace {

// Room for a history entry of 255 characters, its LF and a terminator.
constexpr int kLineBuffer = kConsoleLineMax + 2;
// Room for the longest line of a console file, its LF and a terminator.
constexpr int kFileLineBuffer = kConsoleFileLineMax + 2;
// The history reads no further than this line.
constexpr int kHistoryMaxLinesRead = kHistorySize + 1;
// Text writes this mark first when the first entry starts with it, so a mark read in with the
// first line goes back out.
constexpr wchar_t kByteOrderMark = L'\uFEFF';

// Drops the line end: the LF, then one CR before it.
std::wstring without_line_end(const wchar_t* line, int length) {
  // Up to two trailing characters, each LF or CR, are dropped: "a\r\n" gives "a", and so does
  // "a\n\n".
  std::wstring s(line, static_cast<size_t>(length));
  if (!s.empty() && (s.back() == L'\n' || s.back() == L'\r')) s.pop_back();
  if (!s.empty() && (s.back() == L'\n' || s.back() == L'\r')) s.pop_back();
  return s;
}

void append_utf8_line(std::string* out, const std::wstring& line) {
  // Each wide character is appended as one code point, and every line ends with LF only.
  for (wchar_t c : line) ml_append_utf8(*out, static_cast<uint32_t>(c));
  *out += '\n';
}

}  // namespace

void ConsoleHistory::Add(const std::wstring& command) {
  if (command.empty()) return;
  // When full, the oldest entry goes. Duplicates are kept, and each entry is cut to
  // kHistoryEntryMax characters.
  if (Count() >= kHistorySize) entries_.erase(entries_.begin());
  entries_.push_back(command.substr(0, kHistoryEntryMax));
  // The cursor sits one past the newest entry, so the first Up shows the newest.
  cursor_ = Count();
}

bool ConsoleHistory::Up(std::wstring* entry) {
  if (entries_.empty()) return false;
  cursor_ = cursor_ - 1;
  // Out-of-range cursors wrap to the newest entry. With three entries, a cursor of 3 moves to 2,
  // and a cursor of 0 moves to -1 and then wraps to 2.
  if (cursor_ < 0 || cursor_ >= Count()) cursor_ = Count() - 1;
  *entry = entries_[static_cast<size_t>(cursor_)];
  return true;
}

bool ConsoleHistory::Down(std::wstring* entry) {
  if (entries_.empty()) return false;
  cursor_ = cursor_ + 1;
  // With three entries, a cursor of 2 or 3 passes the end and wraps to the oldest, 0.
  if (cursor_ < 0 || cursor_ >= Count()) cursor_ = 0;
  *entry = entries_[static_cast<size_t>(cursor_)];
  return true;
}

void ConsoleHistory::Clear() {
  entries_.clear();
  cursor_ = 0;
}

void ConsoleHistory::ReadText(const uint8_t* bytes, size_t size, bool cut) {
  Clear();
  TextLines lines(bytes, size);
  wchar_t buffer[kLineBuffer];
  for (int read = 0; read < kHistoryMaxLinesRead && Count() < kHistorySize; ++read) {
    const int n = lines.next(buffer, kLineBuffer);
    // When the bytes were cut, the line that reaches their end is dropped, since it may be
    // partial.
    if (n == 0 || (cut && lines.at_end())) break;
    // A too-long line is skipped, not shortened, and reading goes on.
    if (n == FL_LINE_TOO_LONG) continue;
    const std::wstring entry = without_line_end(buffer, n);
    if (!entry.empty()) entries_.push_back(entry);
  }
  cursor_ = Count();
}

std::string ConsoleHistory::Text() const {
  std::string out;
  if (!entries_.empty() && entries_.front().front() == kByteOrderMark) ml_append_utf8(out, kByteOrderMark);
  for (const std::wstring& e : entries_) append_utf8_line(&out, e);
  return out;
}

void ConsoleHistory::Load(const std::wstring& path) {
  Clear();
  const int64_t size = fl_get_file_size(path.c_str());
  if (size < kHistoryFileMinBytes) return;
  std::string bytes;
  std::wstring reason;
  // Asks for one byte more than the maximum to tell a file over the limit from one exactly at it.
  if (!ReadFileStart(path, static_cast<size_t>(kHistoryFileMaxBytes) + 1, &bytes, &reason)) return;
  const bool cut = bytes.size() > static_cast<size_t>(kHistoryFileMaxBytes);
  if (cut) bytes.resize(static_cast<size_t>(kHistoryFileMaxBytes));
  ReadText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), cut);
}

bool ConsoleHistory::Store(const std::wstring& path) const {
  // With fewer than two entries, the file is removed instead; a missing file counts as success.
  if (Count() < 2) return RemoveFile(path);
  const std::string text = Text();
  return fl_replace_file(path.c_str(), text.data(), text.size()) == FL_REPLACE_OK;
}

bool RunConsoleCommand(Calculator* calc, ConsoleHistory* history, std::wstring command, std::wstring* shown) {
  shown->clear();
  // Empty or over-long lines return false; nothing is evaluated or stored.
  if (command.empty() || command.size() > static_cast<size_t>(kConsoleLineMax)) return false;
  const std::wstring stored = command;
  // A trailing ';' silences the answer. "x=2;" is evaluated as "x=2", shows nothing, and is stored
  // with its ';'.
  const bool quiet = command.back() == L';';
  if (quiet) command.pop_back();
  wchar_t result[kCalcResultCapacity] = L"";
  // Without a calculator, nothing is shown, but the line is still stored.
  if (calc != nullptr) calc->Evaluate(command.c_str(), result, nullptr, nullptr);
  if (!quiet) *shown = result;
  history->Add(stored);
  return true;
}

bool ConsoleSaveText(const std::vector<std::wstring>& lines, std::string* text) {
  text->clear();
  // An empty list or one over kConsoleMaxLines gives false and an empty text.
  if (lines.empty() || lines.size() > static_cast<size_t>(kConsoleMaxLines)) return false;
  for (const std::wstring& line : lines) {
    const std::wstring kept = line.substr(0, kConsoleFileLineMax);
    // Lines shorter than kConsoleSavedLineMin after the cut are left out.
    if (kept.size() < static_cast<size_t>(kConsoleSavedLineMin)) continue;
    append_utf8_line(text, kept);
  }
  return true;
}

ConsoleReplay ReadConsoleFile(const uint8_t* bytes, size_t size, const std::wstring& prompt) {
  ConsoleReplay replay;
  TextLines lines(bytes, size);
  wchar_t buffer[kFileLineBuffer];
  while (true) {
    const int n = lines.next(buffer, kFileLineBuffer);
    if (n == 0) break;
    ++replay.lines;
    // Every line counts toward kConsoleMaxLines, answers included. The first line past that count,
    // or any too-long line, ends the reading.
    if (replay.lines > kConsoleMaxLines || n == FL_LINE_TOO_LONG) break;
    const std::wstring line = without_line_end(buffer, n);
    // The first empty line ends the replay.
    if (line.empty()) break;
    // Only the first character is compared with the prompt, and then the prompt's length is cut
    // off. Answer lines that don't start with that character are skipped.
    if (!prompt.empty() && line[0] == prompt[0]) replay.commands.push_back(line.substr(std::min(line.size(), prompt.size())));
  }
  return replay;
}

bool ReadWholeFile(const std::wstring& path, std::string* bytes, std::wstring* reason) {
  return ReadFileStart(path, SIZE_MAX, bytes, reason);
}

bool ReadFileStart(const std::wstring& path, size_t limit, std::string* bytes, std::wstring* reason) {
  bytes->clear();
  const std::string name = ml_to_utf8(path.c_str());
  errno = 0;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) {
    if (reason != nullptr) *reason = fl_system_reason(errno);
    return false;
  }
  char chunk[8192];
  size_t got = 0;
  // Reads in 8192-byte chunks until the limit or the end; SIZE_MAX reads the whole file.
  while (bytes->size() < limit && (got = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes->size()), f)) > 0)
    bytes->append(chunk, got);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // Bytes read before an error stay in the buffer, but the result is false.
  if (failed && reason != nullptr) *reason = L"read error";
  return !failed;
}

ConsoleFileError LoadConsoleFile(const std::wstring& path, std::string* bytes, std::wstring* reason) {
  const std::string name = ml_to_utf8(path.c_str());
  errno = 0;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) {
    if (reason != nullptr) *reason = fl_system_reason(errno);
    return ConsoleFileError::CannotOpen;
  }
  // The file is opened only to learn whether it can be, with a reason when not. The size is then
  // checked again after the read, since the file may change in between.
  std::fclose(f);
  const int64_t size = fl_get_file_size(path.c_str());
  if (size < kConsoleFileMinBytes || size > kConsoleFileMaxBytes) return ConsoleFileError::InvalidSize;
  if (!ReadWholeFile(path, bytes, reason)) return ConsoleFileError::ReadFailed;
  if (bytes->size() > static_cast<size_t>(kConsoleFileMaxBytes)) return ConsoleFileError::InvalidSize;
  return ConsoleFileError::None;
}

bool RemoveFile(const std::wstring& path) {
  const std::string name = ml_to_utf8(path.c_str());
  if (std::remove(name.c_str()) == 0) return true;
  // A file that does not exist counts as removed.
  return errno == ENOENT;
}

}  // namespace velamor
