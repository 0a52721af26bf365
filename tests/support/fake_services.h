// Fakes of the application services for tests of models: a prompter that
// answers from a script and fails the test on an unexpected question, a log
// that records every call, a clipboard in memory, a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace velamor::testing {

// One scripted answer: a button for a message box, a path (or cancel) for a
// file dialog, a font or a colour (or cancel) for their dialogs.
struct ScriptedAnswer {
  enum class Kind { Message, File, Font, Color, Print, PageSetup } kind = Kind::Message;
  int from_page = 0;
  int to_page = 0;
  PromptAnswer button = PromptAnswer::Ok;
  bool confirmed = true;
  std::wstring path;
  LogFont font;
  ColorRef color = 0;
  PageSetupQuestion page;
};

class ScriptedPrompter : public Prompter {
 public:
  ScriptedPrompter& Answer(PromptAnswer button) {
    ScriptedAnswer a;
    a.kind = ScriptedAnswer::Kind::Message;
    a.button = button;
    script_.push_back(a);
    return *this;
  }
  ScriptedPrompter& ChooseFile(const std::wstring& path) {
    ScriptedAnswer a;
    a.kind = ScriptedAnswer::Kind::File;
    a.path = path;
    script_.push_back(a);
    return *this;
  }
  ScriptedPrompter& CancelFile() {
    ScriptedAnswer a;
    a.kind = ScriptedAnswer::Kind::File;
    a.confirmed = false;
    script_.push_back(a);
    return *this;
  }
  ScriptedPrompter& ChooseFont(const LogFont& f, bool confirmed = true) {
    ScriptedAnswer a;
    a.kind = ScriptedAnswer::Kind::Font;
    a.font = f;
    a.confirmed = confirmed;
    script_.push_back(a);
    return *this;
  }
  ScriptedPrompter& ChooseColor(ColorRef c, bool confirmed = true) {
    ScriptedAnswer a;
    a.kind = ScriptedAnswer::Kind::Color;
    a.color = c;
    a.confirmed = confirmed;
    script_.push_back(a);
    return *this;
  }

  // The print dialog: confirmed with a page range (0, 0: all) for a
  // printer, or cancelled.
  ScriptedPrompter& ChoosePrint(int from_page = 0, int to_page = 0, bool confirmed = true) {
    ScriptedAnswer a;
    a.kind = ScriptedAnswer::Kind::Print;
    a.from_page = from_page;
    a.to_page = to_page;
    a.confirmed = confirmed;
    script_.push_back(a);
    return *this;
  }
  // The print dialog confirmed for all pages printed to a file.
  ScriptedPrompter& ChoosePrintToFile(const std::wstring& path) {
    ChoosePrint();
    script_.back().path = path;
    return *this;
  }

  // The page set-up dialog: confirmed with a set-up, or cancelled.
  ScriptedPrompter& ChoosePageSetup(const PageSetupQuestion& page, bool confirmed = true) {
    ScriptedAnswer a;
    a.kind = ScriptedAnswer::Kind::PageSetup;
    a.page = page;
    a.confirmed = confirmed;
    script_.push_back(a);
    return *this;
  }

  PromptAnswer Message(const MessageQuestion& q) override {
    messages.push_back(q);
    ScriptedAnswer a;
    if (!Next(ScriptedAnswer::Kind::Message, L"message box: " + q.text, &a)) return PromptAnswer::Cancel;
    return a.button;
  }
  bool File(const FileQuestion& q, std::wstring* path) override {
    files.push_back(q);
    if (while_file_dialog) while_file_dialog();
    ScriptedAnswer a;
    if (!Next(ScriptedAnswer::Kind::File, L"file dialog: " + q.title, &a)) return false;
    if (a.confirmed && path) *path = a.path;
    return a.confirmed;
  }
  bool Font(LogFont* font) override {
    ScriptedAnswer a;
    if (!Next(ScriptedAnswer::Kind::Font, L"font dialog", &a)) return false;
    if (a.confirmed && font) *font = a.font;
    return a.confirmed;
  }
  bool Color(ColorRef* color, ColorRef* /*custom*/) override {
    ScriptedAnswer a;
    if (!Next(ScriptedAnswer::Kind::Color, L"colour dialog", &a)) return false;
    if (a.confirmed && color) *color = a.color;
    return a.confirmed;
  }

  bool Print(PrintQuestion* q) override {
    ScriptedAnswer a;
    if (!Next(ScriptedAnswer::Kind::Print, L"print dialog", &a)) return false;
    if (a.confirmed && q != nullptr) {
      prints.push_back(*q);
      q->from_page = a.from_page;
      q->to_page = a.to_page;
      q->output_file = a.path;
    }
    return a.confirmed;
  }

  bool PageSetup(PageSetupQuestion* q) override {
    if (q != nullptr) page_setups.push_back(*q);
    ScriptedAnswer a;
    if (!Next(ScriptedAnswer::Kind::PageSetup, L"page set-up dialog", &a)) return false;
    if (a.confirmed && q != nullptr) *q = a.page;
    return a.confirmed;
  }

  bool Done() const { return script_.empty(); }
  std::vector<PrintQuestion> prints;      // every print dialog confirmed, as asked
  std::vector<PageSetupQuestion> page_setups;  // every page set-up dialog, as asked

  std::vector<MessageQuestion> messages;  // every message box asked, in order
  std::vector<FileQuestion> files;        // every file dialog asked, in order
  // What happens on the screen while a file dialog is open (a real one
  // takes the activation, and hands it to its owner when it closes).
  std::function<void()> while_file_dialog;

 private:
  bool Next(ScriptedAnswer::Kind kind, const std::wstring& what, ScriptedAnswer* out) {
    if (script_.empty() || script_.front().kind != kind) {
      ADD_FAILURE() << "unexpected question: " << std::string(what.begin(), what.end());
      return false;
    }
    *out = script_.front();
    script_.pop_front();
    return true;
  }
  std::deque<ScriptedAnswer> script_;
};

// Records every call of the output log.
class RecordingLog : public OutputLog {
 public:
  struct Entry {
    std::wstring text;
    int stamp, box, icon, pane;
  };
  void OutputMessage(const wchar_t* text, int stamp, int box, int icon, int pane) override {
    entries.push_back({text ? text : L"", stamp, box, icon, pane});
  }
  void SetStatusText(const wchar_t* text, int pane) override {
    if (pane >= 0) {
      if (panes.size() <= size_t(pane)) panes.resize(pane + 1);
      panes[pane] = text ? text : L"";
    }
  }
  void FitStatusPaneToText(int, const wchar_t*) override {}
  void BeginOperation(const wchar_t*) override { busy = true; }
  void EndOperation(const wchar_t*) override { busy = false; }
  bool IsBusy() const override { return busy; }

  // All logged texts joined, for "contains" checks.
  std::wstring All() const {
    std::wstring s;
    for (const Entry& e : entries) s += e.text;
    return s;
  }

  std::vector<Entry> entries;
  std::vector<std::wstring> panes;
  bool busy = false;
};

class MemoryClipboard : public Clipboard {
 public:
  bool HasText() const override { return has; }
  std::wstring Text() const override { return text; }
  bool SetText(const std::wstring& t) override {
    text = t;
    has = true;
    return true;
  }
  std::wstring text;
  bool has = false;
};

class FixedClock : public Clock {
 public:
  LocalTime Now() const override { return now; }
  LocalTime now{2026, 12, 15, 9, 5, 7, 0};
};

}  // namespace velamor::testing
