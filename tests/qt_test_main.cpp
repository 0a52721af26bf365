// Test entry for tests that draw or use widgets: a QApplication on the
// offscreen platform with a fixed style and font, settings kept in a
// temporary home folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

#include "test_locale.h"

// Leak checking stays off: Qt keeps allocations alive until exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  velamor_test_environment(argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) return 2;
  const QByteArray h = home.path().toUtf8();
  setenv("HOME", h.constData(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
  setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
  // The program's data folder goes under here too (whatever the user's is).
  setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (const char* v : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
    unsetenv(v);
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  QApplication::setFont(QFont("DejaVu Sans", 9));
  // The program reads and writes numbers in the C locale, whatever the user's.
  if (!velamor_test_apply_locale()) return 2;
  return RUN_ALL_TESTS();
}
