/*
 * Supports widget tests. A timer-driven watchdog hands each modal window it finds to the next
 * queued handler, or else fails the test and closes the window. SetUp and TearDown create and
 * remove the watchdog and a hook that records desktop opens, so OnNextModal works only between
 * them. Other helpers drain Qt's event queue, type keys and write test pictures.
 */
#include "support/widget_test_qt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace velamor::testing {

ModalWatchdog::ModalWatchdog(int interval_ms) : timer_(std::make_unique<QTimer>()) {
  // The lambda captures this; timer_ is owned by the watchdog, so the timer never outlives it.
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Check(); });
  timer_->start(interval_ms);
}

ModalWatchdog::~ModalWatchdog() { timer_->stop(); }

void ModalWatchdog::Check() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return;
  // Handlers are used first in, first out, one per check that finds a modal window; a window the
  // handler leaves open is caught as unexpected at a later check.
  if (!expected_.empty()) {
    ModalHandler handler = std::move(expected_.front());
    expected_.pop_front();
    handler(modal);
    return;
  }
  ++caught_;
  ADD_FAILURE() << "a modal window is open: " << modal->metaObject()->className() << " \""
                << modal->windowTitle().toStdString() << "\"";
  modal->close();
}

WidgetTest::WidgetTest() {
  services.prompter = &prompter;
  services.log = &log;
  services.clipboard = &clipboard;
  services.recent = &recent;
  services.opener = &opener;
  services.clock = &clock;
}

void WidgetTest::SetUp() {
  watchdog_ = std::make_unique<ModalWatchdog>();
  // SetHook returns the previous hook, which TearDown puts back.
  old_hook_ = QtDesktopOpener::SetHook([this](const QString& p) {
    desktop_opened << p;
    return true;
  });
}

void WidgetTest::TearDown() {
  EXPECT_EQ(watchdog_->Pending(), 0u) << "a modal window the test expected never opened";
  // A final check catches a modal window still open when the test ends.
  watchdog_->Check();
  watchdog_.reset();
  QtDesktopOpener::SetHook(old_hook_);
  EXPECT_TRUE(prompter.Done()) << "the test left answers that no question took";
  Settle();
}

void WidgetTest::Settle() {
  // processEvents alone does not run deleteLater deletions, so they are sent explicitly; the
  // second pass handles any events the deletions posted.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void WidgetTest::TypeAndEnter(QWidget* fallback, const QString& text) {
  for (QChar c : text) {
    // The focus is read again before each key, because a key can move it.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : fallback;
    QTest::keyClicks(target, QString(c));
  }
  QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : fallback;
  QTest::keyClick(target, Qt::Key_Return);
  Settle();
}

QString DataFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Velamor"); }

QString TestOutputFolder() {
  const char* env = std::getenv("VELAMOR_TEST_OUTPUT");
  return env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QDir::current().absoluteFilePath("test-output");
}

void SaveImage(const QImage& image, const char* name) {
  const QString dir = TestOutputFolder();
  QDir().mkpath(dir);
  const char* locale = std::getenv("VELAMOR_TEST_LOCALE");
  // The suffix depends only on whether VELAMOR_TEST_LOCALE is non-empty. For example, "plot"
  // becomes "<dir>/plot_decimal_comma.png".
  const QString suffix = locale != nullptr && *locale != '\0' ? "_decimal_comma" : "";
  EXPECT_TRUE(image.save(QString("%1/%2%3.png").arg(dir, QString(name), suffix), "PNG")) << name;
}

void SavePicture(QWidget* widget, const char* name) { SaveImage(widget->grab().toImage(), name); }

}  // namespace velamor::testing
