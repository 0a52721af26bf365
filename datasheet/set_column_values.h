// The rules of the Set Column Values dialog (CFormulaDlg): its set-up
// checks, the row range, the one-character formulas, and the run that
// computes the target column point by point through the calculator's
// expression-only mode with the columns bound to a, b and c at full
// precision. The user's own a, b and c are each saved before the run and
// put back after it as they were. Qt-free.
#pragma once

#include <cstdint>
#include <string>

#include "mathlib/mathlib.h"
#include "platform/services.h"

namespace velamor::datasheet {

inline constexpr int kFormulaChars = 63;
inline constexpr int kFormulaMaxColumns = 3;
inline constexpr const wchar_t* kFormulaOpenError = L"Cannot show the 'Set Column Values' dialog: invalid column.\r\n";
inline constexpr const wchar_t* kFormulaDimensionError =
    L"Cannot show the 'Set Column Values' dialog: invalid column dimension.\r\n";
inline constexpr const wchar_t* kFormulaBusy = L"Another operation is in progress.\nPlease wait before starting new operation.";
inline constexpr const wchar_t* kFormulaBadExpression = L"Invalid expression.";
inline constexpr const wchar_t* kFormulaBadRows = L"Invalid row indices.";
inline constexpr const wchar_t* kFormulaCloseBusy = L"Calculation in progress. Please wait.";
inline constexpr const wchar_t* kFormulaRunStatus = L"Setting column values...";
// The calculator's kind of answer for a formula result that is not a
// finite number (logged after "Cannot evaluate expression: ").
inline constexpr const wchar_t* kFormulaNotFinite = L"! The result is not a finite number.";

// The calculator as the dialog uses it.
class FormulaCalculator {
 public:
  virtual ~FormulaCalculator() = default;
  // An expression or a query only (no command, assignment or equation).
  virtual int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value) = 0;
  virtual bool Variable(wchar_t letter, double* value) const = 0;
  virtual void BindVariable(wchar_t letter, double value) = 0;
  virtual void RestoreVariable(wchar_t letter, double value, bool set) = 0;
};

// The set-up check of the dialog: empty, or the message it logs.
std::wstring CheckFormulaSetup(DataColumn* const* columns, int count, int target, const int32_t* busy);

// The row fields as point indices: both read as reals, integers with
// 0 <= from < to < length. False for anything else.
bool ParseFormulaRows(const std::wstring& from_text, const std::wstring& to_text, int length, int* from, int* to);

struct FormulaRun {
  int result = 0;            // 1 when every point of the range was computed
  std::wstring box_message;  // a message box to show (one-character formulas)
  std::wstring log_message;  // the text logged when an evaluation failed
};

// Computes the target over the points from..to. The target column holds
// data afterwards (its placeholder flag is cleared). A point whose formula
// fails, or gives a result that is not a finite number, ends the run there
// with the log message; the points before it keep their new values.
FormulaRun RunFormula(DataColumn* const* columns, int count, int target, int from, int to, const std::wstring& formula,
                      FormulaCalculator* calc, int32_t* busy, OutputLog* log);

// The dialog menu's insertions: the text a command inserts and how many
// characters the caret steps back from its end; false for another id.
bool FormulaInsertion(int id, std::wstring* text, int* caret_back);
// The angle unit of the three option commands (32472, 32473, 32474); -1 else.
int FormulaAngleUnit(int id);

}  // namespace velamor::datasheet
