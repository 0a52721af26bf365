// Fuzzes the console's two files on the paths the console takes. The input
// is written to a scratch folder as a console file and as the history file.
// The history file is loaded with its size check; the console file is
// checked and read as Replay reads it (size check first), each command runs
// through a calculator as the console runs it, and the console's lines are
// saved as the console saves them. Then the save is replayed again and the
// history stored and loaded again, as the next start of the console does.
// Checks the limits every caller relies on (at most 1024 replayed commands
// of at most 255 characters, at most 16 history entries of 1 to 255
// characters, a file outside the size limits refused whole) and that the
// console's own files read back as they were written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "console/calculator.h"
#include "console/console_files.h"
#include "filelib/filelib.h"
#include "mathlib/mathlib.h"

namespace {

using velamor::ConsoleFileError;
using velamor::ConsoleHistory;

// A broken rule names its line before the harness stops.
void CheckAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_console_files.cpp:%d: check failed\n", line);
  std::abort();
}
#define Check(ok) CheckAt((ok), __LINE__)

// The scratch folder of the process: $TMPDIR/velamor-fuzz-console-<pid>/.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string f = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/velamor-fuzz-console-" +
                    std::to_string(::getpid()) + "/";
    ::mkdir(f.c_str(), 0700);
    return f;
  }();
  return folder;
}

std::wstring PathOf(const char* name) {
  const std::string p = Folder() + name;
  return std::wstring(p.begin(), p.end());
}

void WriteFile(const std::wstring& path, const void* data, size_t size) {
  Check(fl_replace_file(path.c_str(), data, size) == FL_REPLACE_OK);
}

// The calculator host of the console, with nothing behind it.
class QuietHost : public velamor::CalculatorHost {
 public:
  void ClearBusy() override {}
  velamor::SaveOutcome SaveActiveDocument() override { return velamor::SaveOutcome::NoDocument; }
  void QueueCommand(velamor::QueuedCommand) override {}
};

void CheckHistoryLimits(const ConsoleHistory& history) {
  Check(history.Count() <= velamor::kHistorySize);
  for (int i = 0; i < history.Count(); ++i) {
    Check(!history.Entry(i).empty());
    Check(history.Entry(i).size() <= static_cast<size_t>(velamor::kHistoryEntryMax));
  }
}

// A text that a UTF-8 file holds and gives back as itself: no line ends, no
// byte-order mark, no NUL and only characters UTF-8 can encode.
bool Plain(const std::wstring& s) {
  for (wchar_t c : s) {
    const uint32_t u = static_cast<uint32_t>(c);
    if (u == 0 || u == '\r' || u == '\n' || u == 0xFEFF || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return false;
  }
  return true;
}

// Stores the history, loads it again as the next console does and checks it
// came back whole.
void CheckHistoryRoundTrip(const ConsoleHistory& history) {
  const std::wstring path = PathOf("ConsoleHistory.par");
  Check(history.Store(path));
  ConsoleHistory again;
  again.Load(path);
  CheckHistoryLimits(again);
  bool plain = true;
  for (int i = 0; i < history.Count(); ++i) plain = plain && Plain(history.Entry(i));
  if (!plain) return;
  const int64_t size = fl_get_file_size(path.c_str());
  const bool readable = history.Count() >= 2 && size <= velamor::kHistoryFileMaxBytes;
  Check(again.Count() == (readable ? history.Count() : 0));
  for (int i = 0; i < again.Count(); ++i) Check(again.Entry(i) == history.Entry(i));
}

// The console's lines, as its text shows them: each command behind its
// prompt, each answer's lines below it (CR dropped), and a new prompt.
struct ConsoleLines {
  std::vector<std::wstring> lines{velamor::kConsolePrompt};
  bool plain = true;  // no character that would break a line on its own

  void Command(const std::wstring& command) {
    lines.back() += command;
    plain = plain && Plain(command);
  }
  void Answer(const std::wstring& answer) {
    lines.emplace_back();
    for (wchar_t c : answer) {
      if (c == L'\r') continue;
      if (c == L'\n') {
        lines.emplace_back();
      } else {
        lines.back() += c;
        plain = plain && Plain(std::wstring(1, c)) && c != 0x2028 && c != 0x2029;
      }
    }
  }
  void Prompt() { lines.emplace_back(velamor::kConsolePrompt); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(velamor::kConsoleFileMaxBytes) + 16) return 0;

  // The history file, loaded with its size check.
  const std::wstring history_path = PathOf("ConsoleHistory.par");
  WriteFile(history_path, data, size);
  ConsoleHistory history;
  history.Load(history_path);
  CheckHistoryLimits(history);
  // A file too short for an entry gives none; a longer one than the limit
  // is read as far as the limit, its entries within the limits above.
  if (static_cast<int64_t>(size) < velamor::kHistoryFileMinBytes) Check(history.Count() == 0);
  CheckHistoryRoundTrip(history);

  // The console file, checked before anything is cleared.
  const std::wstring console_path = PathOf("console.txt");
  WriteFile(console_path, data, size);
  std::string bytes;
  std::wstring reason;
  const ConsoleFileError loaded = velamor::LoadConsoleFile(console_path, &bytes, &reason);
  const bool size_ok = static_cast<int64_t>(size) >= velamor::kConsoleFileMinBytes &&
                       static_cast<int64_t>(size) <= velamor::kConsoleFileMaxBytes;
  Check(loaded == (size_ok ? ConsoleFileError::None : ConsoleFileError::InvalidSize));
  if (loaded != ConsoleFileError::None) return 0;
  Check(bytes.size() == size && (size == 0 || std::memcmp(bytes.data(), data, size) == 0));

  const velamor::ConsoleReplay replay =
      velamor::ReadConsoleFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  Check(replay.commands.size() <= static_cast<size_t>(velamor::kConsoleMaxLines));
  Check(replay.lines <= velamor::kConsoleMaxLines + 1);
  for (const std::wstring& c : replay.commands) Check(c.size() <= static_cast<size_t>(velamor::kConsoleLineMax));

  // The replay: a reset console (history cleared), each command run in turn.
  MathContext ctx;
  ml_init(&ctx);
  ml_angle_unit = ML_RADIAN;
  QuietHost host;
  velamor::Calculator calc(&ctx, &host);
  calc.Reset();
  history.Clear();
  ConsoleLines console;
  for (const std::wstring& command : replay.commands) {
    console.Command(command);
    std::wstring shown;
    if (velamor::RunConsoleCommand(&calc, &history, command, &shown) && !shown.empty()) console.Answer(shown);
    Check(ctx.status == 0);
    Check(ml_equation_code == nullptr);
    console.Prompt();
  }
  CheckHistoryLimits(history);

  // The console saved, and the save replayed: the same commands, each cut
  // where the save cuts its line.
  std::string text;
  if (velamor::ConsoleSaveText(console.lines, &text)) {
    const std::wstring saved_path = PathOf("saved.txt");
    WriteFile(saved_path, text.data(), text.size());
    std::string saved;
    const ConsoleFileError again = velamor::LoadConsoleFile(saved_path, &saved, &reason);
    const int64_t saved_size = static_cast<int64_t>(text.size());
    if (saved_size < velamor::kConsoleFileMinBytes || saved_size > velamor::kConsoleFileMaxBytes) {
      Check(again == ConsoleFileError::InvalidSize);
    } else {
      Check(again == ConsoleFileError::None && saved == text);
      const velamor::ConsoleReplay second =
          velamor::ReadConsoleFile(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
      if (console.plain) {
        std::vector<std::wstring> expected;
        for (const std::wstring& line : console.lines) {
          const std::wstring kept = line.substr(0, velamor::kConsoleLineMax);
          if (kept.size() >= static_cast<size_t>(velamor::kConsoleSavedLineMin) && kept[0] == velamor::kConsolePrompt[0])
            expected.push_back(kept.substr(std::wcslen(velamor::kConsolePrompt)));
        }
        Check(second.commands == expected);
      }
    }
  } else {
    Check(console.lines.size() > static_cast<size_t>(velamor::kConsoleMaxLines));
  }

  // The console closed: its history stored, and loaded by the next one.
  CheckHistoryRoundTrip(history);

  ml_angle_unit = ML_RADIAN;
  ml_copy_text(ml_fixed_format, L"%.9f", 16);
  ml_copy_text(ml_exp_format, L"%.5e", 16);
  return 0;
}
