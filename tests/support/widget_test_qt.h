// Fixture of widget tests: the fake services wired into one AppServices, a
// desktop opener that opens nothing, and a watchdog that fails the test (and
// closes the window) whenever a modal window is open, so no test blocks.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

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

// Fails the running test whenever a modal window is open, and closes it.
class ModalWatchdog {
 public:
  explicit ModalWatchdog(int interval_ms = 50);
  ~ModalWatchdog();
  // Checks at once (also called by the timer).
  void Check();
  int Caught() const { return caught_; }

 private:
  std::unique_ptr<QTimer> timer_;
  int caught_ = 0;
};

// Writes the widget's picture to the test-output folder (VELAMOR_TEST_OUTPUT,
// else ./test-output) as <name>.png; the decimal-comma pass adds
// "_decimal_comma" to the name.
void SavePicture(QWidget* widget, const char* name);

class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest();
  void SetUp() override;
  void TearDown() override;
  // Runs queued calls and deferred deletions.
  static void Settle();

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
