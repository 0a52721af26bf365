// The console's command history and its file "ConsoleHistory.par", and the
// console text files that are saved and replayed. Qt-free: the rules of
// what is kept, written and replayed, over bytes and paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace velamor {

class Calculator;

inline constexpr int kHistorySize = 16;
inline constexpr int kHistoryEntryMax = 255;
inline constexpr wchar_t kHistoryFileName[] = L"ConsoleHistory.par";
inline constexpr int64_t kHistoryFileMinBytes = 2;
// The longest line the history takes back: 255 characters of up to 4 bytes
// each (beyond the basic plane in UTF-8, a surrogate pair in UTF-16) and a
// CR LF of up to 4 bytes.
inline constexpr int64_t kHistoryLineMaxBytes = kHistoryEntryMax * 4 + 4;
// The history reads no further than this: a byte-order mark, 17 longest
// lines and one byte more (so that a line ending within is known whole). A
// longer file is read this far; a line too long to be an entry is skipped
// but counts against the limit, so such lines early in a file can leave
// later entries beyond it.
inline constexpr int64_t kHistoryFileMaxBytes = 3 + (kHistorySize + 1) * kHistoryLineMaxBytes + 1;

inline constexpr wchar_t kConsolePrompt[] = L"$ ";
inline constexpr int kConsoleLineMax = 255;       // characters of a command
// The longest line of a console file: the prompt and the longest command,
// so that every command a user can type is saved and replayed whole.
inline constexpr int kConsoleFileLineMax = kConsoleLineMax + static_cast<int>(std::size(kConsolePrompt)) - 1;
inline constexpr int kConsoleMaxLines = 1024;     // lines saved or replayed
inline constexpr int kConsoleSavedLineMin = 3;    // shorter lines (a bare prompt, "2") are not saved
inline constexpr int64_t kConsoleFileMinBytes = 5;
inline constexpr int64_t kConsoleFileMaxBytes = 262144;

// The last 16 commands, recalled with Up and Down. The cursor stays on an
// entry: Up and Down wrap around the entries and never leave them.
class ConsoleHistory {
 public:
  // Stores a non-empty command as the newest entry (the oldest goes at 16);
  // the cursor goes past the newest, so that Up recalls it.
  void Add(const std::wstring& command);
  // The entry before (Up) or after (Down) the cursor; false while empty.
  bool Up(std::wstring* entry);
  bool Down(std::wstring* entry);
  void Clear();

  int Count() const { return static_cast<int>(entries_.size()); }
  int Cursor() const { return cursor_; }
  const std::wstring& Entry(int index) const { return entries_[static_cast<size_t>(index)]; }

  // Fills the history from a file's bytes: lines of 1 to 255 characters,
  // at most 16 entries, reading no further than the 17th line. `cut`: the
  // bytes are the start of a longer file, and a line that runs to their end
  // is not taken (its end may lie beyond them).
  void ReadText(const uint8_t* bytes, size_t size, bool cut = false);
  // The file's text: one entry a line, UTF-8 with LF; a byte-order mark
  // first when the first entry begins with that character, which would
  // otherwise read as the mark.
  std::string Text() const;

  // Reads the file when it holds 2 bytes or more, a longer file than
  // kHistoryFileMaxBytes as far as that; anything else leaves the history
  // empty.
  void Load(const std::wstring& path);
  // Writes the file (through a temporary file) while 2 to 16 entries are
  // kept, and deletes it with fewer. False when the write failed.
  bool Store(const std::wstring& path) const;

 private:
  std::vector<std::wstring> entries_;
  int cursor_ = 0;
};

// One command line run as the console runs it, typed or replayed: nothing
// for an empty command or one of more than 255 characters; otherwise a
// trailing ';' keeps the answer quiet, the calculator (when there is one)
// evaluates the rest, and the command as given becomes the history's newest
// entry. False when nothing ran; `shown` receives the answer to show below
// the line (empty when quiet or when there is none).
bool RunConsoleCommand(Calculator* calc, ConsoleHistory* history, std::wstring command, std::wstring* shown);

// The text of a console save: each line of 3 to kConsoleFileLineMax
// characters (longer ones cut to that) followed by its line end. False, with nothing written, for a
// console of fewer than 1 or more than 1024 lines.
bool ConsoleSaveText(const std::vector<std::wstring>& lines, std::string* text);

// A console file read for replay: the commands of its prompted lines (the
// text after the prompt) in order, and the number of lines read, the one
// that stopped the reading included.
struct ConsoleReplay {
  std::vector<std::wstring> commands;
  int lines = 0;
};
// Reads lines until the end, the 1025th line or the first line of fewer than
// 2 characters with its line end or more than kConsoleFileLineMax without;
// lines that begin with the prompt's first character give commands, others
// (saved results) are skipped.
ConsoleReplay ReadConsoleFile(const uint8_t* bytes, size_t size, const std::wstring& prompt = kConsolePrompt);

// Reading a console file for replay, checked before anything is cleared.
enum class ConsoleFileError { None, CannotOpen, InvalidSize, ReadFailed };
// reason: the system's text when the file cannot be opened.
ConsoleFileError LoadConsoleFile(const std::wstring& path, std::string* bytes, std::wstring* reason);

// The whole content of a file; false when it cannot be opened or read.
bool ReadWholeFile(const std::wstring& path, std::string* bytes, std::wstring* reason);
// The content of a file up to `limit` bytes, likewise.
bool ReadFileStart(const std::wstring& path, size_t limit, std::string* bytes, std::wstring* reason);
// Removes a file; false when there was one and it stayed.
bool RemoveFile(const std::wstring& path);

}  // namespace velamor
