/*
 * Adapts the calculator engine to the application in both directions. Each calculator-service call
 * is forwarded to one Calculator, made on the first Engine call from the application's context and
 * program header, with this object as its host. Host calls reach back into the application: the
 * log's busy flag, the main frame's active document, the frame's command router and the
 * application's copies of the number formats. RegisterConsole installs this object as the
 * application's calculator, plus a factory that gives each console window it makes this same
 * engine.
 */
#include "console/console_app.h"

#include <QTimer>

#include "console/console_window.h"
#include "resources/command_ids.h"
#include "shell/main_frame_window.h"

namespace velamor {

int ConsoleCalculator::Evaluate(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) {
  return Engine().Evaluate(text, result, value, format);
}

void ConsoleCalculator::FormatNumber(wchar_t* text, int capacity, double value) {
  Engine().FormatNumber(text, capacity, value);
}

void ConsoleCalculator::Reset() { Engine().Reset(); }

void ConsoleCalculator::ResetFormats() { Engine().ResetFormats(); }

int ConsoleCalculator::EvaluateExpression(const wchar_t* text, wchar_t* result, double* value,
                                          const wchar_t* format) {
  return Engine().EvaluateExpression(text, result, value, format);
}

bool ConsoleCalculator::Variable(wchar_t letter, double* value) const {
  // Engine may have to create the engine, so this const query casts away const to reach it.
  return const_cast<ConsoleCalculator*>(this)->Engine().Variable(letter, value);
}

void ConsoleCalculator::BindVariable(wchar_t letter, double value) { Engine().BindVariable(letter, value); }

void ConsoleCalculator::RestoreVariable(wchar_t letter, double value, bool set) {
  Engine().RestoreVariable(letter, value, set);
}

void ConsoleCalculator::ClearBusy() {
  if (app_->Log()) app_->Log()->SetBusy(false);
}

SaveOutcome ConsoleCalculator::SaveActiveDocument() {
  // With no main frame or no active document, the outcome is NoDocument.
  Document* doc = app_->MainFrame() ? app_->MainFrame()->ActiveDocument() : nullptr;
  if (!doc) return SaveOutcome::NoDocument;
  return doc->DoSave() ? SaveOutcome::Saved : SaveOutcome::NotSaved;
}

void ConsoleCalculator::QueueCommand(QueuedCommand command) {
  // Any queued command other than Exit runs as File New.
  const int id = command == QueuedCommand::Exit ? ID_APP_EXIT : ID_FILE_NEW;
  // The lambda holds the application pointer rather than this, and it looks up the main frame only
  // when it runs; with no frame by then, the id is dropped.
  QTimer::singleShot(0, [app = app_, id] {
    if (app->MainFrame()) app->MainFrame()->Router().Execute(id);
  });
}

void ConsoleCalculator::FormatsChanged(const CalculatorFormats& f) {
  // Each copy is capped at 16 wide characters.
  ml_copy_text(app_->calc_fixed_format, f.fixed, 16);
  ml_copy_text(app_->calc_exp_format, f.exponent, 16);
  app_->calc_format_flag = f.automatic;
}

Calculator& ConsoleCalculator::Engine() {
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

void RegisterConsole(CZeltaApp* app, ConsoleCalculator* calculator) {
  app->SetCalculator(calculator);
  // F8, F9 and About go back along the frame's command route.
  app->SetConsoleFactory([app, calculator](CMainFrame* frame) -> QWidget* {
    ConsoleEnvironment env;
    // The factory calls Engine, so the engine exists once the first console window is made.
    env.calculator = &calculator->Engine();
    env.services = app->Services();
    env.options = &app->Options();
    env.data_folder = app->Files().data_folder;
    env.help_file = app->console_help_file;
    env.send_to_main = [frame](int id) { frame->Router().Execute(id); };
    return new CZeltaConsole(std::move(env), frame);
  });
}

}  // namespace velamor
