// The composition root: the Qt application, the C locale for numbers, the
// message pump, and the registrations of the upper folders (document class,
// views, console window, calculator) into the application object, which
// then starts.
#include "console/calculator.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "console/console_window.h"
#include "platform/pump_qt.h"
#include "platform/services_qt.h"
#include "resources/command_ids.h"
#include "shell/main_frame_window.h"
#include "shell/zelta_app.h"

namespace {

using namespace velamor;

// The calculator engine behind the application's calculator service, and
// the application behind the engine's host commands.
class CalculatorAdapter : public CalculatorService, public CalculatorHost {
 public:
  explicit CalculatorAdapter(CZeltaApp* app) : app_(app) {}

  int Evaluate(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) override {
    const int handled = Engine().Evaluate(text, result, value, format);
    CopyFormats();
    return handled;
  }
  void FormatNumber(wchar_t* text, int capacity, double value) override { Engine().FormatNumber(text, capacity, value); }
  void Reset() override { Engine().Reset(); }
  void ResetFormats() override {
    Engine().ResetFormats();
    CopyFormats();
  }

  void ClearBusy() override {
    if (app_->Log()) app_->Log()->SetBusy(false);
  }
  SaveOutcome SaveActiveDocument() override {
    Document* doc = app_->MainFrame() ? app_->MainFrame()->ActiveDocument() : nullptr;
    if (!doc) return SaveOutcome::NoDocument;
    return doc->DoSave() ? SaveOutcome::Saved : SaveOutcome::NotSaved;
  }
  void QueueCommand(QueuedCommand command) override {
    // Run once the console's line has finished: the command may close the
    // window whose handler is running.
    const int id = command == QueuedCommand::Exit ? ID_APP_EXIT : ID_FILE_NEW;
    QTimer::singleShot(0, [app = app_, id] {
      if (app->MainFrame()) app->MainFrame()->Router().Execute(id);
    });
  }

  // The application's copies of the number formats follow the engine's
  // ("format long", "format short", "format auto").
  void CopyFormats() {
    const CalculatorFormats& f = Engine().Formats();
    ml_copy_text(app_->calc_fixed_format, f.fixed, 16);
    ml_copy_text(app_->calc_exp_format, f.exponent, 16);
    app_->calc_format_flag = f.automatic;
  }

  Calculator& Engine() {
    if (!engine_) {
      const ProgramHeader& h = app_->Header();
      ProgramInfo info;
      info.version = h.version;
      info.product = h.product;
      info.description = h.description;
      info.owner = h.owner;
      info.build_date = h.build_date;
      info.build_time = h.build_time;
      engine_ = std::make_unique<Calculator>(app_->Context(), this, info);
    }
    return *engine_;
  }

 private:
  CZeltaApp* app_;
  std::unique_ptr<Calculator> engine_;
};

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

// The one application object, made before main() runs.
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

  CalculatorAdapter calculator(&theApp);
  theApp.SetCalculator(&calculator);
  // The console window, made by the main frame on its first View Console;
  // its F8, F9 and About go back along the frame's command route.
  theApp.SetConsoleFactory([&calculator](CMainFrame* frame) -> QWidget* {
    ConsoleEnvironment env;
    env.calculator = &calculator.Engine();
    env.services = theApp.Services();
    env.options = &theApp.Options();
    env.data_folder = theApp.Files().data_folder;
    env.help_file = theApp.console_help_file;
    env.send_to_main = [frame](int id) { frame->Router().Execute(id); };
    return new CZeltaConsole(std::move(env), frame);
  });
  return velamor::RunApplication(theApp);
}
