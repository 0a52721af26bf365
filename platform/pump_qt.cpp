/*
 * Makes the libraries' long operations keep Qt events flowing while they run.
 */
#include "platform/pump_qt.h"

#include <QCoreApplication>

#include "mathlib/mathlib.h"

namespace {
void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
}  // namespace

void velamor_install_message_pump() { ml_set_pump_callback(&pump); }
