// Writes a widget's picture to the test-output folder, and small helpers of
// the graph editor's widget tests.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace velamor::testing {

inline void KeepPicture(QWidget* w, const char* name) {
  const char* env = std::getenv("VELAMOR_TEST_OUTPUT");
  const QString dir =
      env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QDir::current().absoluteFilePath("test-output");
  QDir().mkpath(dir);
  const char* locale = std::getenv("VELAMOR_TEST_LOCALE");
  const QString file =
      QString("%1/%2%3.png").arg(dir, QString(name), locale != nullptr && *locale != '\0' ? "_decimal_comma" : "");
  if (!w->isVisible()) w->show();
  EXPECT_TRUE(w->grab().toImage().save(file, "PNG")) << name;
}

inline void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Picks an item of a drop-down list as the user does: the list's
// activation with the item (the platform's selection end).
inline void Pick(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

}  // namespace velamor::testing
