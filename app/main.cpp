// The composition root: the Qt application, the C locale for numbers, the
// message pump, and the registrations of the upper folders (document class,
// views, console window, calculator) into the application object, which
// then starts.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "console/console_app.h"
#include "datasheet/datasheet_view.h"
#include "datasheet/import_dlg.h"
#include "fitting/fitting_app.h"
#include "graph/graph_view.h"
#include "graph/plot_editor_qt.h"
#include "platform/pump_qt.h"
#include "platform/services_qt.h"
#include "resources/command_ids.h"
#include "shell/app_commands.h"
#include "shell/main_frame_window.h"
#include "shell/shell_host_qt.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"

namespace {

using namespace velamor;

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

// The one application object, made before main() runs. The documents' host
// and the application commands are made before it and go after it, so
// nothing the application still holds at its end points at them.
extern velamor::CZeltaApp theApp;
velamor::ShellHost theShellHost(&theApp);
velamor::AppCommands theAppCommands(&theShellHost);
velamor::CZeltaApp theApp;

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "Velamor needs a display; to run it without one: QT_QPA_PLATFORM=offscreen %s\n", argv[0]);
    return 1;
  }
  QApplication qt(argc, argv);
  velamor::SetNumericLocaleC();
  QApplication::setQuitOnLastWindowClosed(false);
  velamor_install_message_pump();

  velamor::ConsoleCalculator calculator(&theApp);
  velamor::RegisterConsole(&theApp, &calculator);
  theApp.SetDocumentFactory([] { return std::make_unique<velamor::CZeltaDoc>(&theShellHost); });
  theApp.AddCommandTarget(&theAppCommands);
  velamor::datasheet::RegisterDataViews(&theApp);
  velamor::graph::RegisterGraphViews(&theApp);
  velamor::datasheet::RegisterImportDialogs(&theShellHost, &theApp);
  velamor::fitting::RegisterFitting(&theApp);
  velamor::RegisterGraphEditor(&theApp);
  return velamor::RunApplication(theApp);
}
