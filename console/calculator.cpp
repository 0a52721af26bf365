// The calculator's reading of a line: length checks, command words, the
// scan for "=", the equation marker and unset lone letters, the kind of
// line, slots and long names, the rewriting of exponents and constants, and
// the run of an assignment, query, expression or equation.
#include "console/calculator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <utility>

#include "console/calculator_internal.h"

namespace velamor {

namespace {

constexpr int kNameMax = kCalcNameCapacity - 1;  // 15 characters
constexpr int kWorkCapacity = 256;               // the working text's buffer
constexpr const wchar_t* kEquationMarker = L"->0";
constexpr size_t kMarkerLength = 3;
constexpr int kPieceMax = 120;                   // each half of an equation's answer
// The root is one: its value is a finite number and near zero by the
// user's own limits. Either it is within reltol of the smaller of the
// equation's values at the bracket's ends (the larger alone is no scale: an
// equation of large dynamic range, exp(6*(x+5))-1 from -12 to 1, reaches
// e^36), or it is within the tolerance of zero by the equation's slope there
// and lies strictly between the values a tolerance away on either side. A
// root's neighbourhood has values of both signs around it, however coarse
// the tolerance; a pole has larger values at the answer than beside it, a
// jump the same value on one side.
bool IsRoot(double root, double y, double a, double b, double tol, double reltol) {
  if (!std::isfinite(y)) return false;
  if (y == 0) return true;
  const double at_a = std::fabs(Calculator::EvaluateUserFunctionAt(a));
  const double at_b = std::fabs(Calculator::EvaluateUserFunctionAt(b));
  if (std::fabs(y) <= reltol * std::min(at_a, at_b)) return true;
  const double lo = std::min(a, b), hi = std::max(a, b);
  if (!ml_root_value_within(&Calculator::EvaluateUserFunctionAt, root, y, lo, hi, tol)) return false;
  const double below = Calculator::EvaluateUserFunctionAt(std::max(lo, root - tol));
  const double above = Calculator::EvaluateUserFunctionAt(std::min(hi, root + tol));
  return (below < y && y < above) || (above < y && y < below);
}

// The names whose assignment sets a limit of the root finder.
enum class SpecialName { None, Tol, RelTol, MaxIter };

SpecialName special_name(const std::wstring& name) {
  if (name == L"tol") return SpecialName::Tol;
  if (name == L"reltol") return SpecialName::RelTol;
  if (name == L"maxiter") return SpecialName::MaxIter;
  return SpecialName::None;
}

// Names of the built-in functions and constants, which no long name may
// shadow. Lines are lower-cased, so the comparison ignores case.
bool is_function_name(const std::wstring& name) {
  for (int i = 0; FunctionTable[i].name != nullptr; ++i)
    if (calc_equal_nocase(name, FunctionTable[i].name)) return true;
  return false;
}

bool valid_name_chars(const std::wstring& name) {
  if (name.empty() || !calc_is_letter(name[0])) return false;
  for (wchar_t c : name)
    if (!calc_is_letter(c) && !calc_is_digit(c)) return false;
  return true;
}

// Exponent marks after a digit or a point become "E"; pi and the one-letter
// physical constants become calls of their built-in functions.
std::wstring rewrite(const std::wstring& expr) {
  std::wstring out;
  out.reserve(expr.size() + 8);
  const size_t n = expr.size();
  for (size_t i = 0; i < n; ++i) {
    const wchar_t c = expr[i];
    const wchar_t next = i + 1 < n ? expr[i + 1] : L'\0';
    if (c == L'e' && i > 0 && (calc_is_digit(expr[i - 1]) || expr[i - 1] == L'.') &&
        (calc_is_digit(next) || next == L'+' || next == L'-')) {
      out += L'E';
    } else if (c == L'p' && next == L'i' && (i + 2 >= n || expr[i + 2] != L'(')) {
      out += L"pi()";
      ++i;
    } else if (c == L'_' && next != L'\0' && std::wcschr(L"kqhcenm", next) != nullptr &&
               (i + 2 >= n || expr[i + 2] != L'(')) {
      out += c;
      out += next;
      out += L"()";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

struct Calculator::Line {
  enum class Kind { Plain, Query, Assignment, Equation };
  Kind kind = Kind::Plain;
  std::wstring text;   // the lower-case working text
  std::wstring name;   // assignment or query
  std::wstring expr;
  SpecialName special = SpecialName::None;
  bool unset_x = false;
  size_t equals = std::wstring::npos;
  size_t marker = std::wstring::npos;
  int slot = -1;
  int freed_slot = -1;  // a slot freed for a new long name at 26 names
};

Calculator::Calculator(MathContext* ctx, CalculatorHost* host, ProgramInfo info)
    : ctx_(ctx), host_(host), info_(std::move(info)) {
  if (info_.build_date.empty()) {
    const char* d = __DATE__;
    info_.build_date.assign(d, d + std::strlen(d));
  }
  if (info_.build_time.empty()) {
    const char* t = __TIME__;
    info_.build_time.assign(t, t + std::strlen(t));
  }
  Reset();
  ResetFormats();
}

void Calculator::Reset() {
  for (int i = 0; i < kCalcSlotCount; ++i) {
    CalculatorSlot& slot = state_.variables[i];
    slot.value = 0.0;
    slot.name[0] = static_cast<wchar_t>(L'a' + i);
    slot.name[1] = L'\0';
    slot.set = 0;
  }
  state_.long_names = 0;
}

void Calculator::FormatNumber(wchar_t* text, int capacity, double value) {
  if (text == nullptr || capacity < 1) return;
  if (ctx_ != nullptr) ctx_->status = 0;
  ml_format_real(text, capacity < kCalcResultCapacity ? capacity : kCalcResultCapacity, nullptr, nullptr, ctx_,
                 value);
}

bool Calculator::Variable(wchar_t letter, double* value) const {
  if (letter < L'a' || letter > L'z') return false;
  const CalculatorSlot& slot = state_.variables[letter - L'a'];
  if (value != nullptr) *value = slot.value;
  return slot.set != 0;
}

void Calculator::BindVariable(wchar_t letter, double value) { RestoreVariable(letter, value, true); }

void Calculator::RestoreVariable(wchar_t letter, double value, bool set) {
  if (letter < L'a' || letter > L'z') return;
  CalculatorSlot& slot = state_.variables[letter - L'a'];
  slot.value = value;
  slot.set = set ? 1 : 0;
}

double Calculator::EvaluateUserFunctionAt(double x) {
  if (ml_equation_code == nullptr) return 0.0;
  // A context of its own, so that the root finder's status word is only the
  // root finder's.
  MathContext scratch{};
  ml_set_variable(L'x', x);
  return ml_run(ml_equation_code, &scratch);
}

int Calculator::Evaluate(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format,
                         CalcMode mode) {
  if (result == nullptr) return 0;
  result[0] = L'\0';
  if (value != nullptr) *value = 0.0;
  std::wstring answer = kCalcInvalid;
  const int handled = EvaluateLine(text, &answer, value, format, mode);
  ml_copy_text(result, answer.c_str(), kCalcResultCapacity);
  return handled;
}

int Calculator::EvaluateLine(const wchar_t* text, std::wstring* answer, double* value, const wchar_t* format,
                             CalcMode mode) {
  if (text == nullptr || ctx_ == nullptr) return 0;
  const size_t length = wcsnlen(text, kCalcMaxText + 1);
  if (length < static_cast<size_t>(kCalcMinText) || length > static_cast<size_t>(kCalcMaxText)) return 0;
  std::wstring work(text, length);

  const int command = FindCommand(work);
  if (command >= 0) {
    if (mode == CalcMode::ExpressionOnly) return 0;
    return RunCommand(command, work, answer);
  }

  ml_remove_spaces(work.data());
  work.resize(std::wcslen(work.c_str()));

  Line line;
  if (!Scan(work, &line, answer)) return 0;
  if (!Classify(&line, answer)) return 0;
  if (mode == CalcMode::ExpressionOnly &&
      (line.kind == Line::Kind::Assignment || line.kind == Line::Kind::Equation))
    return 0;
  if (!LookUpSlots(&line)) return 0;
  if (line.kind == Line::Kind::Equation && line.expr.find(L'x') == std::wstring::npos) return 0;

  line.expr = rewrite(line.expr);
  if (line.expr.size() >= static_cast<size_t>(kWorkCapacity)) return 0;

  switch (line.kind) {
    case Line::Kind::Query: return RunQuery(line, answer, value, format);
    case Line::Kind::Assignment:
      if (line.special != SpecialName::None) return RunSpecialAssignment(line, answer, value, format);
      return RunAssignment(&line, answer, value, format);
    case Line::Kind::Plain: return RunPlain(line, answer, value, format);
    case Line::Kind::Equation: return RunEquation(line, answer, value, format);
  }
  return 0;
}

// The lower-case copy, the first "=", the equation marker at the end and the
// check that every lone letter (as typed) is a set variable.
int Calculator::Scan(const std::wstring& work, Line* line, std::wstring* answer) const {
  const size_t n = work.size();
  std::wstring& lower = line->text;
  lower.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const wchar_t c = work[i];
    if (c == L'\r' || c == L'\n' || c == L'\t' || c == L' ') continue;
    lower += calc_lower(c);
    if (c < L'a' || c > L'z') continue;
    const bool alone_before = i == 0 || !calc_is_name_char(work[i - 1]);
    const wchar_t next = i + 1 < n ? work[i + 1] : L'\0';
    const bool alone_after = i + 1 >= n || !(calc_is_letter(next) || calc_is_digit(next) || next == L'=');
    if (!alone_before || !alone_after || state_.variables[c - L'a'].set) continue;
    if (c == L'x' && i + 1 < n) {
      line->unset_x = true;  // allowed in an equation
      continue;
    }
    *answer = kCalcNotSet;
    return 0;
  }
  if (lower.size() < 2 || lower.size() > static_cast<size_t>(kCalcMaxText - 1)) return 0;
  line->equals = lower.find(L'=');
  if (lower.size() > kMarkerLength && lower.compare(lower.size() - kMarkerLength, kMarkerLength, kEquationMarker) == 0)
    line->marker = lower.size() - kMarkerLength;
  return 1;
}

// Equation, assignment, query or plain expression, with the name checks of
// an assignment.
int Calculator::Classify(Line* line, std::wstring* answer) const {
  const std::wstring& text = line->text;
  if (line->unset_x && line->marker == std::wstring::npos) {
    *answer = kCalcNotSet;
    return 0;
  }
  if (line->marker != std::wstring::npos) {
    line->kind = Line::Kind::Equation;
    line->expr = text.substr(0, line->marker);
  } else if (line->equals != std::wstring::npos && line->equals >= 1 && line->equals + 1 < text.size()) {
    line->kind = Line::Kind::Assignment;
    line->name = text.substr(0, line->equals);
    line->expr = text.substr(line->equals + 1);
    const std::wstring& name = line->name;
    if (name == L"pi" || (name.size() == 2 && name[0] == L'_')) {
      *answer = kCalcReserved;
      return 0;
    }
    if (name.size() > static_cast<size_t>(kNameMax) || !valid_name_chars(name)) {
      *answer = kCalcBadName;
      return 0;
    }
    line->special = special_name(name);
    if (name.size() >= 2 && line->special == SpecialName::None && is_function_name(name)) {
      *answer = kCalcReserved;
      return 0;
    }
  } else if (line->equals != std::wstring::npos && line->equals >= 1) {
    line->kind = Line::Kind::Query;
    line->name = text.substr(0, line->equals);
    line->expr = text;
  } else {
    line->kind = Line::Kind::Plain;
    line->expr = text;
  }
  return line->expr.size() >= 1 && line->expr.size() <= static_cast<size_t>(kCalcMaxText);
}

int Calculator::FindSlot(const std::wstring& name) const {
  if (name.size() == 1) {
    const wchar_t c = name[0];
    return c >= L'a' && c <= L'z' ? c - L'a' : -1;
  }
  if (name.size() < 2 || state_.long_names <= 0) return -1;
  for (int i = 0; i < kCalcSlotCount; ++i)
    if (name == state_.variables[i].name) return i;
  return -1;
}

// Slot of the name (a new long name at 26 names first drops the oldest, so
// that the expression cannot reach the dropped one), then the long names of
// the expression replaced by their letters.
int Calculator::LookUpSlots(Line* line) {
  if (line->kind == Line::Kind::Equation) return 1;
  if (line->kind != Line::Kind::Plain && line->special == SpecialName::None) {
    line->slot = FindSlot(line->name);
    if (line->kind == Line::Kind::Assignment && line->slot < 0 && line->name.size() >= 2 &&
        state_.long_names >= kCalcSlotCount)
      line->freed_slot = DropOldest();
  }
  if (ReplaceLongNames(&line->expr))
    return line->expr.size() >= 1 && line->expr.size() <= static_cast<size_t>(kCalcMaxText);
  return 1;
}

// Replaces each long name where it stands as a whole name (neither letter,
// digit, "_" nor "." before it, neither letter, digit, "_" nor "(" after it).
bool Calculator::ReplaceLongNames(std::wstring* expr) const {
  if (state_.long_names <= 0) return false;
  bool replaced = false;
  for (int i = 0; i < kCalcSlotCount; ++i) {
    const std::wstring name = state_.variables[i].name;
    if (name.size() < 2) continue;
    size_t at = 0;
    while ((at = expr->find(name, at)) != std::wstring::npos) {
      const size_t end = at + name.size();
      const bool whole_before = at == 0 || !(calc_is_name_char((*expr)[at - 1]) || (*expr)[at - 1] == L'.');
      const bool whole_after = end >= expr->size() || !(calc_is_name_char((*expr)[end]) || (*expr)[end] == L'(');
      if (!whole_before || !whole_after) {
        at += 1;
        continue;
      }
      expr->replace(at, name.size(), 1, static_cast<wchar_t>(L'a' + i));
      replaced = true;
      at += 1;
    }
  }
  return replaced;
}

void Calculator::DropOldestConsoleVariable() { DropOldest(); }

// Returns the slot that the drop freed, or -1.
int Calculator::DropOldest() {
  if (state_.long_names != kCalcSlotCount) return -1;
  int named[kCalcSlotCount];
  int count = 0;
  for (int i = 0; i < kCalcSlotCount; ++i)
    if (std::wcslen(state_.variables[i].name) >= 2) named[count++] = i;
  for (int k = 0; k + 1 < count; ++k) state_.variables[named[k]] = state_.variables[named[k + 1]];
  int freed = -1;
  if (count > 0) {
    freed = named[count - 1];
    CalculatorSlot& last = state_.variables[freed];
    last.value = 0.0;
    last.name[0] = static_cast<wchar_t>(L'a' + freed);
    last.name[1] = L'\0';
    last.set = 0;
  }
  --state_.long_names;
  return freed;
}

bool Calculator::Compute(const std::wstring& expr, double* result) {
  ctx_->status = 0;
  int count = 0;
  ExprCode* code = ml_compile(expr.c_str(), kCalcAllLetters, &count, ctx_);
  if (ctx_->status != 0 || code == nullptr) {
    ml_code_free(code);
    ctx_->status = 0;
    return false;
  }
  for (int i = 0; i < kCalcSlotCount; ++i) ml_set_variable(static_cast<wchar_t>(L'a' + i), state_.variables[i].value);
  const double r = ml_run(code, ctx_);
  ml_code_free(code);
  if (ctx_->status != 0) {
    ctx_->status = 0;
    return false;
  }
  *result = r;
  return true;
}

std::wstring Calculator::Output(double v, const wchar_t* format, int capacity) {
  wchar_t buf[kCalcResultCapacity];
  // A caller's format reaches the formatter only once it has passed the
  // check; one that is refused or does not fit gives the program's formats.
  if (format == nullptr || ml_format_one(buf, static_cast<size_t>(capacity), format, v) < 0) {
    FormatNumber(buf, capacity, v);
    return buf;
  }
  ctx_->status = 0;
  ml_number_tidy(buf);
  return buf;
}

int Calculator::RunQuery(const Line& line, std::wstring* answer, double* value, const wchar_t* format) {
  if (line.slot < 0) return 0;
  const CalculatorSlot& slot = state_.variables[line.slot];
  if (!slot.set) {
    *answer = kCalcNotSet;
    return 0;
  }
  if (value != nullptr) *value = slot.value;
  *answer = Output(slot.value, format, 255);
  return 1;
}

int Calculator::RunAssignment(Line* line, std::wstring* answer, double* value, const wchar_t* format) {
  if (line->slot < 0) {
    if (line->name.size() < 2) {  // a letter outside a to z
      *answer = kCalcBadName;
      return 0;
    }
    // A new long name keeps its slot even when the expression fails.
    line->slot = line->freed_slot >= 0 ? line->freed_slot : state_.long_names;
    if (line->slot >= kCalcSlotCount) line->slot = kCalcSlotCount - 1;
    ml_copy_text(state_.variables[line->slot].name, line->name.c_str(), kCalcNameCapacity);
    ++state_.long_names;
  } else if (line->name.size() == 1 && state_.variables[line->slot].set &&
             std::wcslen(state_.variables[line->slot].name) >= 2) {
    *answer = kCalcTakenLetter;
    return 0;
  }
  double r = 0.0;
  if (!Compute(line->expr, &r)) return 0;
  CalculatorSlot& slot = state_.variables[line->slot];
  slot.value = r;
  slot.set = 1;
  if (value != nullptr) *value = r;
  *answer = Output(r, format, 255);
  return 1;
}

// tol, reltol and maxiter set the root finder's limits and take no slot.
int Calculator::RunSpecialAssignment(const Line& line, std::wstring* answer, double* value, const wchar_t* format) {
  double r = 0.0;
  if (!Compute(line.expr, &r)) return 0;
  switch (line.special) {
    case SpecialName::Tol:
    case SpecialName::RelTol:
      if (!(r > 1e-15 && r < 1000)) {
        *answer = line.special == SpecialName::Tol ? L"! Value outside its range: tol must lie above 1e-15 and below 1000."
                                                   : L"! Value outside its range: reltol must lie above 1e-15 and below 1000.";
        return 0;
      }
      (line.special == SpecialName::Tol ? ctx_->tol : ctx_->reltol) = r;
      break;
    case SpecialName::MaxIter:
      if (!(r > 1 && r < 512)) {
        *answer = L"! Value outside its range: maxiter must lie above 1 and below 512.";
        return 0;
      }
      ctx_->maxiter = static_cast<int32_t>(r);
      break;
    case SpecialName::None:
      return 0;
  }
  if (value != nullptr) *value = r;
  *answer = Output(r, format, 255);
  return 1;
}

int Calculator::RunPlain(const Line& line, std::wstring* answer, double* value, const wchar_t* format) {
  double r = 0.0;
  if (!Compute(line.expr, &r)) return 0;
  if (value != nullptr) *value = r;
  *answer = Output(r, format, 255);
  return 1;
}

int Calculator::RunEquation(const Line& line, std::wstring* answer, double* value, const wchar_t* format) {
  ctx_->status = 0;
  int count = 0;
  ExprCode* code = ml_compile(line.expr.c_str(), L"x", &count, ctx_);
  if (ctx_->status != 0 || code == nullptr) {
    ml_code_free(code);
    ctx_->status = 0;
    return 0;
  }
  ml_equation_code = code;
  double a = state_.variables[0].value;
  double b = state_.variables[1].value;
  // A value that is not a finite number stops the widening at its bound,
  // where the root search then fails; so does one met inside the bracket.
  ml_bracket(&a, &b, ctx_);
  ctx_->status = 0;
  const double root = ml_root(&Calculator::EvaluateUserFunctionAt, ctx_, a, b);
  const bool searched = ctx_->status == 0;
  const double y = searched ? EvaluateUserFunctionAt(root) : 0.0;
  const bool solved = searched && IsRoot(root, y, a, b, ctx_->tol, ctx_->reltol);
  ml_equation_code = nullptr;
  ml_code_free(code);
  if (!solved) {
    ctx_->status = 0;
    *answer = kCalcCannotSolve;
    return 0;
  }

  if (value != nullptr) *value = root;
  CalculatorSlot& sx = state_.variables[L'x' - L'a'];
  CalculatorSlot& sy = state_.variables[L'y' - L'a'];
  sx.value = root;
  sx.set = 1;
  sy.value = y;
  sy.set = 1;
  const std::wstring xt = format == nullptr ? Output(root, nullptr, 255) : Output(root, format, 121);
  const std::wstring yt = Output(y, format, 121);
  *answer = (L"x = " + xt).substr(0, kPieceMax) + (L"   y = " + yt).substr(0, kPieceMax);
  return 1;
}

CalculatorBinding::~CalculatorBinding() {
  for (int k = count_ - 1; k >= 0; --k) calc_.RestoreVariable(saved_[k].letter, saved_[k].value, saved_[k].set);
}

void CalculatorBinding::Bind(wchar_t letter, double value) {
  if (letter < L'a' || letter > L'z') return;
  bool known = false;
  for (int k = 0; k < count_ && !known; ++k) known = saved_[k].letter == letter;
  if (!known && count_ < kCalcSlotCount) {
    double old = 0.0;
    const bool set = calc_.Variable(letter, &old);
    saved_[count_++] = {letter, old, set};
  }
  calc_.BindVariable(letter, value);
}

}  // namespace velamor
