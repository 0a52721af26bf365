// The calculator and the console window as the application uses them: the
// engine behind the application's calculator service, the application
// behind the engine's host commands (stop, save, exit, new), and the
// console window that the main frame makes on its first View Console.
#pragma once

#include <memory>

#include "console/calculator.h"
#include "shell/zelta_app.h"

namespace velamor {

class ConsoleCalculator : public CalculatorService, public CalculatorHost {
 public:
  explicit ConsoleCalculator(CZeltaApp* app) : app_(app) {}

  int Evaluate(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) override;
  void FormatNumber(wchar_t* text, int capacity, double value) override;
  void Reset() override;
  void ResetFormats() override;
  int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) override;
  bool Variable(wchar_t letter, double* value) const override;
  void BindVariable(wchar_t letter, double value) override;
  void RestoreVariable(wchar_t letter, double value, bool set) override;

  void ClearBusy() override;
  SaveOutcome SaveActiveDocument() override;
  // Runs once the console's line (or replayed file) has finished: the
  // command may close the window whose handler is running.
  void QueueCommand(QueuedCommand command) override;
  // The application's copies of the number formats follow the engine's.
  void FormatsChanged(const CalculatorFormats& formats) override;

  // The engine, made on first use over the application's context and header.
  Calculator& Engine();

 private:
  CZeltaApp* app_;
  std::unique_ptr<Calculator> engine_;
};

// Registers the calculator service and the console window's factory.
void RegisterConsole(CZeltaApp* app, ConsoleCalculator* calculator);

}  // namespace velamor
