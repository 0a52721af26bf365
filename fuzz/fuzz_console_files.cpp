// Fuzzes the readers of the console's two files: a console file read for
// replay and the history file. Checks the limits every caller relies on: at
// most 1024 replayed commands of at most 255 characters, at most 16 history
// entries of 1 to 255 characters, and a history of typed commands (no CR,
// no byte-order mark) read from UTF-8 that writes back and reads again as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console_files.h"
#include "filelib/filelib.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(velamor::kConsoleFileMaxBytes)) return 0;
  const velamor::ConsoleReplay replay = velamor::ReadConsoleFile(data, size);
  Check(replay.commands.size() <= static_cast<size_t>(velamor::kConsoleMaxLines));
  Check(replay.lines <= velamor::kConsoleMaxLines + 1);
  for (const std::wstring& c : replay.commands) Check(c.size() <= static_cast<size_t>(velamor::kConsoleLineMax));

  velamor::ConsoleHistory history;
  history.ReadText(data, size);
  Check(history.Count() <= velamor::kHistorySize);
  for (int i = 0; i < history.Count(); ++i) {
    Check(!history.Entry(i).empty());
    Check(history.Entry(i).size() <= static_cast<size_t>(velamor::kHistoryEntryMax));
  }
  size_t mark = 0;
  bool typed = fl_text_encoding(data, size, &mark) == TextEncoding::kUtf8;
  for (int i = 0; i < history.Count(); ++i)
    typed = typed && history.Entry(i).find_first_of(L"\r\uFEFF") == std::wstring::npos;
  if (typed) {
    const std::string text = history.Text();
    velamor::ConsoleHistory again;
    again.ReadText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Check(again.Count() == history.Count());
    for (int i = 0; i < history.Count(); ++i) Check(again.Entry(i) == history.Entry(i));
  }
  std::wstring entry;
  for (int i = 0; i < 40; ++i) {
    if (!(i % 3 ? history.Up(&entry) : history.Down(&entry))) break;
    Check(history.Cursor() >= 0 && history.Cursor() < history.Count());
  }
  return 0;
}
