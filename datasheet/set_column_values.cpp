// Column values computed from a formula.
#include "datasheet/set_column_values.h"

#include <cmath>
#include <cwctype>

#include "datasheet/column_commands.h"
#include "datasheet/field_numbers.h"

namespace velamor::datasheet {

std::wstring CheckFormulaSetup(DataColumn* const* columns, int count, int target, const int32_t* busy) {
  if (columns == nullptr || count < 1 || count > kFormulaMaxColumns || target < 0 || target >= count ||
      busy == nullptr)
    return kFormulaOpenError;
  for (int i = 0; i < count; ++i)
    if (columns[i] == nullptr || columns[i]->values == nullptr || columns[i]->status == nullptr)
      return kFormulaOpenError;
  // All lengths are compared with the first column's, so a later run can index any column with the
  // target's row range.
  const int first = columns[0]->length;
  for (int i = 0; i < count; ++i) {
    const int n = columns[i]->length;
    if (n < 1 || n > kMaxColumnPoints || n != first) return kFormulaDimensionError;
  }
  return L"";
}

bool ParseFormulaRows(const std::wstring& from_text, const std::wstring& to_text, int length, int* from, int* to) {
  double f = 0.0, t = 0.0;
  if (!ParseFieldReal(from_text, &f) || !ParseFieldReal(to_text, &t)) return false;
  // A value survives the round trip through long long only when it has no fraction: "4" and "4.0"
  // pass, "4.5" is refused.
  if (f != static_cast<double>(static_cast<long long>(f)) || t != static_cast<double>(static_cast<long long>(t)))
    return false;
  // Both ends must lie inside the column, and from must be strictly below to, so a one-row range
  // is refused. With length 10, "2" and "9" give 2..9, while "3" with "3", or "0" with "10", fail.
  if (!(f >= 0 && f < length && t >= 0 && t < length && f < t)) return false;
  *from = static_cast<int>(f);
  *to = static_cast<int>(t);
  return true;
}

namespace {

// A one-character formula needs no calculator. A letter, of either case, copies the column it
// names, and a digit fills that value. With count 2, "b" copies column 1. "c" fails the c - 'a' <
// count test and is not a digit, so it yields the bad-expression box.
FormulaRun RunSingleCharacter(DataColumn* const* columns, int count, int target, int from, int to, wchar_t c) {
  FormulaRun run;
  c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  DataColumn* out = columns[target];
  if (c >= L'a' && c - L'a' < count) {
    const DataColumn* source = columns[c - L'a'];
    for (int p = from; p <= to; ++p) {
      out->values[p] = source->values[p];
      out->status[p] = ML_POINT_VALID;
    }
  } else if (c >= L'0' && c <= L'9') {
    for (int p = from; p <= to; ++p) {
      out->values[p] = c - L'0';
      out->status[p] = ML_POINT_VALID;
    }
  } else {
    run.box_message = kFormulaBadExpression;
    return run;
  }
  // Only a successful copy or fill clears the target's empty flag; the bad-expression path leaves
  // the column untouched.
  out->empty = 0;
  run.result = 1;
  return run;
}

void LogFailure(OutputLog* log, const wchar_t* result, FormulaRun* run) {
  // The message is kept in the run even when there is no log to write it to.
  run->log_message = std::wstring(L"Cannot evaluate expression: ") + result + L"\r\n";
  if (log != nullptr) log->OutputMessage(run->log_message.c_str(), 1, 1, 2, -1);
}

}  // namespace

FormulaRun RunFormula(DataColumn* const* columns, int count, int target, int from, int to, const std::wstring& formula,
                      FormulaCalculator* calc, int32_t* busy, OutputLog* log) {
  // A formula of exactly one character takes this path before the calculator check. It works
  // without a calculator and never touches the busy flag, the variables or the log operation.
  if (formula.size() == 1) return RunSingleCharacter(columns, count, target, from, to, formula[0]);
  FormulaRun run;
  if (calc == nullptr) {
    run.box_message = kFormulaBadExpression;
    return run;
  }
  // Busy is raised before any variable is touched and lowered only after the variables are
  // restored, so it covers the whole evaluation.
  if (busy != nullptr) *busy = 1;
  // The user's own a, b and c, each on its own, at full precision.
  double saved[kFormulaMaxColumns] = {};
  bool was_set[kFormulaMaxColumns] = {};
  // Each of a, b, c up to count is read once before binding. was_set records whether the user had
  // it at all, so the restore can put an unset variable back as unset.
  for (int i = 0; i < count; ++i) was_set[i] = calc->Variable(static_cast<wchar_t>(L'a' + i), &saved[i]);
  if (log != nullptr) log->BeginOperation(kFormulaRunStatus);
  DataColumn* out = columns[target];
  run.result = 1;
  for (int p = from; p <= to; ++p) {
    // Every column's value at row p is rebound before each evaluation, so the formula sees row p
    // of a, b and c.
    for (int i = 0; i < count; ++i) calc->BindVariable(static_cast<wchar_t>(L'a' + i), columns[i]->values[p]);
    wchar_t result[256] = {};
    double value = 0.0;
    const bool evaluated = calc->EvaluateExpression(formula.c_str(), result, &value) != 0;
    // A result that is not a finite number is no value for a point: that
    // point's evaluation fails like any other.
    if (evaluated && !std::isfinite(value)) ml_copy_text(result, kFormulaNotFinite, 256);
    if (!evaluated || !std::isfinite(value)) {
      LogFailure(log, result, &run);
      run.result = 0;
      // The run stops at the first failing point. Rows from..p-1 keep their new values, row p and
      // later are untouched, and result is 0.
      break;
    }
    out->values[p] = value;
    out->status[p] = ML_POINT_VALID;
    out->empty = 0;
  }
  // The restore runs whether or not the loop broke, so a failed run also leaves the user's
  // variables as they were.
  for (int i = 0; i < count; ++i) calc->RestoreVariable(static_cast<wchar_t>(L'a' + i), saved[i], was_set[i]);
  if (log != nullptr) log->EndOperation(L"Done.");
  if (busy != nullptr) *busy = 0;
  return run;
}

// The first table entry with the id fills whichever outputs are non-null. back 1 leaves the caret
// inside "sqrt()", 2 leaves it right after "pow(" before the comma, and 0 leaves it after a
// constant.
bool FormulaInsertion(int id, std::wstring* text, int* caret_back) {
  struct Entry {
    int id;
    const wchar_t* text;
    int back;
  };
  static const Entry kEntries[] = {
      {32330, L"exp()", 1},  {32310, L"ln()", 1},   {32390, L"sqrt()", 1}, {32331, L"pow(,)", 2},
      {32311, L"sin()", 1},  {32312, L"cos()", 1},  {32313, L"tan()", 1},  {32314, L"asin()", 1},
      {32315, L"acos()", 1}, {32316, L"atan()", 1}, {32391, L"abs()", 1},  {32393, L"ceil()", 1},
      {32394, L"int()", 1},  {32401, L"pi", 0},     {32461, L"_q", 0},     {32462, L"_m", 0},
      {32463, L"_k", 0},     {32464, L"_h", 0},     {32465, L"_c", 0},     {32466, L"_e", 0},
      {32467, L"_n", 0},
  };
  for (const Entry& e : kEntries) {
    if (e.id != id) continue;
    if (text != nullptr) *text = e.text;
    if (caret_back != nullptr) *caret_back = e.back;
    return true;
  }
  return false;
}

int FormulaAngleUnit(int id) {
  // Any id other than the three option commands gives -1, which SetAngleUnit ignores and
  // ShowAngleUnit matches to no action.
  switch (id) {
    case 32472: return ML_RADIAN;
    case 32473: return ML_DEGREE;
    case 32474: return ML_GRAD;
    default: return -1;
  }
}

}  // namespace velamor::datasheet
