// The calculator engine: one line of text becomes a result text and,
// optionally, a number. The console hands it every command line; cells,
// column formulas, series, axis link expressions and the graph read-out use
// its expression-only mode with their own variables bound through
// BindVariable. One calculator per application: it owns the 26 variable
// slots, the math library's variable table and equation slot while it runs,
// and the program-wide number formats. Qt-free.
#pragma once

#include <cstdint>
#include <string>

#include "mathlib/mathlib.h"

namespace velamor {

// The number formats and the automatic flag, of which the application keeps
// copies.
struct CalculatorFormats {
  wchar_t fixed[16] = {};
  wchar_t exponent[16] = {};
  uint8_t automatic = 0;
};

// Commands of the console that act outside the engine. The application
// object implements them; the engine only asks.
enum class QueuedCommand { Exit, New };
enum class SaveOutcome { Saved, NoDocument, NotSaved };

class CalculatorHost {
 public:
  virtual ~CalculatorHost() = default;
  // "stop": clears the application's busy flag.
  virtual void ClearBusy() = 0;
  // "save": saves the active document as File Save does.
  virtual SaveOutcome SaveActiveDocument() = 0;
  // "exit", "quit", "new": run once the current line (or the replayed file)
  // has finished, never inside it.
  virtual void QueueCommand(QueuedCommand command) = 0;
  // The number formats or the automatic flag changed ("format ..." and the
  // start-up pair); the application keeps copies.
  virtual void FormatsChanged(const CalculatorFormats& formats) { (void)formats; }
};

// The texts of the program header that the information commands show.
struct ProgramInfo {
  uint32_t version = 0x2040;
  std::wstring product = L"Velamor";
  std::wstring description = L"Admittance Spectroscopy Analysis software.";
  std::wstring owner = L"Morvangel";
  std::wstring build_date;  // "Mmm dd yyyy"
  std::wstring build_time;  // "hh:mm:ss"
};

inline constexpr int kCalcSlotCount = 26;
inline constexpr int kCalcNameCapacity = 16;   // 15 characters and a terminator
inline constexpr int kCalcResultCapacity = 256;
inline constexpr int kCalcMinText = 2;
inline constexpr int kCalcMaxText = 250;

// One variable slot: the letter 'a' + its index, or a long name given by an
// assignment.
struct CalculatorSlot {
  double value = 0.0;
  wchar_t name[kCalcNameCapacity] = {};
  int32_t set = 0;
};

struct CalculatorState {
  CalculatorSlot variables[kCalcSlotCount];
  int32_t long_names = 0;  // long names given out, 0..26
};

// How a line may be read: the console takes the whole language; every other
// caller takes expressions and queries only.
enum class CalcMode { Console, ExpressionOnly };

class Calculator {
 public:
  // ctx: the application's shared context (not owned). host may be null:
  // the commands that need it then answer that they are not available.
  Calculator(MathContext* ctx, CalculatorHost* host, ProgramInfo info = {});

  // Returns 1 when the line was handled, 0 when rejected; result (at least
  // 256 characters) receives the answer, "! ..." for a rejection. value
  // (optional) receives the number the line produced; format (optional) is a
  // printf format of one real for the answer.
  int Evaluate(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format,
               CalcMode mode = CalcMode::Console);
  // Evaluate in expression-only mode.
  int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) {
    return Evaluate(text, result, value, format, CalcMode::ExpressionOnly);
  }

  // Writes value in the program-wide formats, tidied.
  void FormatNumber(wchar_t* text, int capacity, double value);

  // At 26 long names the oldest long name is dropped: the long-named slots
  // each take the content of the next long-named one, the last of them
  // becomes its letter again (value 0, not set); one-letter slots keep their
  // places. The count drops by 1. Nothing happens at any other count.
  void DropOldestConsoleVariable();

  // The solver's function: the equation slot's code at x (0 without one).
  static double EvaluateUserFunctionAt(double x);

  // Every slot back to its letter, value 0, not set; no long names.
  void Reset();
  // The start-up pair "%.9f" and "%.5e", copies likewise, automatic flag 0.
  void ResetFormats();

  // Caller variables, at full precision. A bound letter is set.
  bool Variable(wchar_t letter, double* value) const;  // true when set
  void BindVariable(wchar_t letter, double value);
  // Puts a slot's value and set flag back as a caller found them.
  void RestoreVariable(wchar_t letter, double value, bool set);

  const CalculatorState& State() const { return state_; }
  const CalculatorFormats& Formats() const { return formats_; }
  AngleUnit Angle() const { return ml_angle_unit; }
  void SetAngle(AngleUnit unit) { ml_angle_unit = unit; }
  MathContext* Context() const { return ctx_; }
  void SetHost(CalculatorHost* host) { host_ = host; }

 private:
  struct Line;

  static int FindCommand(const std::wstring& text);
  int RunCommand(int command, const std::wstring& text, std::wstring* answer);
  int RunHostCommand(int command, std::wstring* answer);
  int Unset(const std::wstring& text, std::wstring* answer);
  std::wstring ListSetVariables() const;
  void SetFormats(const wchar_t* fixed, const wchar_t* exponent);

  int EvaluateLine(const wchar_t* text, std::wstring* answer, double* value, const wchar_t* format,
                   CalcMode mode);
  int Scan(const std::wstring& work, Line* line, std::wstring* answer) const;
  int Classify(Line* line, std::wstring* answer) const;
  int LookUpSlots(Line* line);
  int FindSlot(const std::wstring& name) const;
  bool ReplaceLongNames(std::wstring* expr) const;
  int DropOldest();

  int RunQuery(const Line& line, std::wstring* answer, double* value, const wchar_t* format);
  int RunAssignment(Line* line, std::wstring* answer, double* value, const wchar_t* format);
  int RunSpecialAssignment(const Line& line, std::wstring* answer, double* value, const wchar_t* format);
  int RunPlain(const Line& line, std::wstring* answer, double* value, const wchar_t* format);
  int RunEquation(const Line& line, std::wstring* answer, double* value, const wchar_t* format);
  bool Compute(const std::wstring& expr, double* result);

  std::wstring Output(double v, const wchar_t* format, int capacity);

  MathContext* ctx_;
  CalculatorHost* host_;
  ProgramInfo info_;
  CalculatorState state_;
  CalculatorFormats formats_;
};

// Binds caller variables for one scope and puts back each slot's value and
// set flag afterwards, whatever the evaluation did.
class CalculatorBinding {
 public:
  explicit CalculatorBinding(Calculator& calc) : calc_(calc) {}
  ~CalculatorBinding();
  CalculatorBinding(const CalculatorBinding&) = delete;
  CalculatorBinding& operator=(const CalculatorBinding&) = delete;
  // Saves the slot the first time a letter is bound, then binds it.
  void Bind(wchar_t letter, double value);

 private:
  Calculator& calc_;
  struct Saved {
    wchar_t letter;
    double value;
    bool set;
  };
  Saved saved_[kCalcSlotCount] = {};
  int count_ = 0;
};

}  // namespace velamor
