// Fixture of widget tests: the fake services wired into one AppServices, a
// desktop opener that opens nothing, and a watchdog that fails the test (and
// closes the window) whenever a modal window is open, so no test blocks.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class QImage;
class QWidget;

#include "platform/recent_file_list.h"
#include "platform/services.h"
#include "platform/services_qt.h"
#include "support/fake_services.h"

namespace velamor::testing {

class RecordingOpener : public DesktopOpener {
 public:
  bool Open(const std::wstring& path) override {
    opened.push_back(path);
    return result;
  }
  std::vector<std::wstring> opened;
  bool result = true;
};

// What a test does with a modal window it expects: fills its fields and
// presses its buttons as a user would, which should close it.
using ModalHandler = std::function<void(QWidget* modal)>;

// Fails the running test whenever a modal window is open, and closes it;
// a modal window the test expects goes to the test's handler instead.
class ModalWatchdog {
 public:
  explicit ModalWatchdog(int interval_ms = 50);
  ~ModalWatchdog();
  // Checks at once (also called by the timer).
  void Check();
  int Caught() const { return caught_; }
  // The next modal window found goes to `handler`, once; one left open
  // after it is caught at a later check as any other.
  void Expect(ModalHandler handler) { expected_.push_back(std::move(handler)); }
  size_t Pending() const { return expected_.size(); }

 private:
  std::unique_ptr<QTimer> timer_;
  std::deque<ModalHandler> expected_;
  int caught_ = 0;
};

// The test-output folder: VELAMOR_TEST_OUTPUT, else ./test-output.
QString TestOutputFolder();

// Writes the image to the test-output folder as <name>.png; the
// decimal-comma pass adds "_decimal_comma" to the name.
void SaveImage(const QImage& image, const char* name);

// Writes the widget's picture as SaveImage does.
void SavePicture(QWidget* widget, const char* name);

// The program's data folder in the test's home ("Velamor" in the user's
// data folder, $XDG_DATA_HOME, which the test main sets), without a
// trailing slash.
QString DataFolder();

class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest();
  void SetUp() override;
  void TearDown() override;
  // Runs queued calls and deferred deletions.
  static void Settle();
  // Types `text` as a user types it, a key at a time into whatever has the
  // focus (`fallback` where nothing has: the first key may open an
  // editor), then Return, and settles.
  static void TypeAndEnter(QWidget* fallback, const QString& text);
  // The next modal window goes to `handler` (see ModalWatchdog::Expect);
  // the test fails at its end when an expected window never opened.
  void OnNextModal(ModalHandler handler) { watchdog_->Expect(std::move(handler)); }

  ScriptedPrompter prompter;
  RecordingLog log;
  MemoryClipboard clipboard;
  FixedClock clock;
  RecentFileList recent{4};
  RecordingOpener opener;
  AppServices services;
  QStringList desktop_opened;  // paths that reached QtDesktopOpener

 private:
  std::unique_ptr<ModalWatchdog> watchdog_;
  QtDesktopOpener::Hook old_hook_;
};

}  // namespace velamor::testing
