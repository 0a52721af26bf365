// Expression compiler and evaluator: an infix text becomes postfix code by
// recursive splitting at its top-level operators; the code runs on a fixed
// stack of reals with one-letter variables and the built-in function table.
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

#include "mathlib/mathlib.h"

namespace {

// Indexed by the letter's character code; codes at or beyond ML_VARIABLE_COUNT are read as 0 and
// never written.
double g_variables[ML_VARIABLE_COUNT] = {};
wchar_t* g_arg_cursor = nullptr;  // ml_next_arg's position between calls

bool is_lower(wchar_t c) { return c >= L'a' && c <= L'z'; }
bool is_upper(wchar_t c) { return c >= L'A' && c <= L'Z'; }
bool is_letter(wchar_t c) { return is_lower(c) || is_upper(c); }
bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool is_name_char(wchar_t c) { return is_letter(c) || is_digit(c) || c == L'_'; }
// NUL is excluded so that trimming never steps past a terminator.
bool is_space(wchar_t c) { return c != L'\0' && std::iswspace(static_cast<wint_t>(c)) != 0; }
bool is_operator(wchar_t c) {
  return c == L'%' || c == L'*' || c == L'+' || c == L'-' || c == L'/' || c == L'^';
}
// Characters of a number literal for the size estimate.
bool is_literal_char(const wchar_t* text, size_t i) {
  const wchar_t c = text[i];
  if (is_digit(c) || c == L'.' || c == L'E') return true;
  return (c == L'+' || c == L'-') && i > 0 && text[i - 1] == L'E';
}

// Writes one word unless the output is full.
bool put(ExprCode** out, const ExprCode* limit, ExprCode word) {
  if (*out >= limit) return false;
  *(*out)++ = word;
  return true;
}

// Needs five free words: the marker, then the double's bit pattern shifted by 0, 16, 32 and 48
// bits, which read_number ORs back together.
bool put_number(ExprCode** out, const ExprCode* limit, double v) {
  if (limit - *out < 5) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  ExprCode* p = *out;
  p[0] = ML_CODE_NUMBER;
  for (int k = 0; k < 4; ++k) p[1 + k] = static_cast<ExprCode>(bits >> (16 * k));
  *out = p + 5;
  return true;
}

double read_number(const ExprCode* p) {
  uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) bits |= static_cast<uint64_t>(p[k]) << (16 * k);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A literal of two or more characters: a number only when the reader takes
// the whole range. Kept out of the recursion so its buffer is not on every
// level's frame.
[[gnu::noinline]] bool read_literal(const wchar_t* first, const wchar_t* last, double* v) {
  const size_t n = static_cast<size_t>(last - first);
  std::wstring text(first, n);
  const wchar_t* end = nullptr;
  *v = ml_strtod(text.c_str(), nullptr, &end);
  return end == text.c_str() + n;
}

// Rightmost operator of a class at parenthesis depth 0, or nullptr. For the
// additive class a leading "-" is a sign and "+"/"-" after "E" an exponent
// sign; a leading "+" makes *bad true.
const wchar_t* find_split(const wchar_t* first, const wchar_t* last, int kind, bool* bad) {
  int depth = 0;
  for (const wchar_t* p = last; p-- > first;) {
    const wchar_t c = *p;
    if (c == L')') {
      ++depth;
      continue;
    }
    if (c == L'(') {
      --depth;
      continue;
    }
    if (depth != 0) continue;
    switch (kind) {
      case 0:
        if (c != L'+' && c != L'-') break;
        // A sign at the very start is only reached when no other additive operator lies to its
        // right; a leading '+' makes the whole text invalid.
        if (p == first) {
          if (c == L'+') *bad = true;
          return nullptr;
        }
        if (p[-1] == L'E') break;
        return p;
      case 1:
        if (c == L'*' || c == L'/' || c == L'%') return p;
        break;
      default:
        if (c == L'^') return p;
        break;
    }
  }
  return nullptr;
}

ExprCode* node(ExprCode* out, const wchar_t* first, const wchar_t* last, const ExprCode* limit, int depth);

// name(arguments): the function's row, then its arguments compiled in order.
ExprCode* call(ExprCode* out, const wchar_t* first, const wchar_t* last, const ExprCode* limit, int depth) {
  if (!(is_letter(*first) || *first == L'_')) return nullptr;
  const wchar_t* q = first;
  while (q < last && is_name_char(*q)) ++q;
  const size_t len = static_cast<size_t>(q - first);
  wchar_t name[16];
  if (len >= 16) return nullptr;
  std::wmemcpy(name, first, len);
  name[len] = L'\0';
  const int index = ml_function_index(name);
  if (index < 0 || q >= last || *q != L'(' || last[-1] != L')' || last - 1 <= q) return nullptr;
  const wchar_t* inner = q + 1;
  const wchar_t* inner_end = last - 1;
  const int args = FunctionTable[index].args;
  if (args == 0) {
    for (const wchar_t* p = inner; p < inner_end; ++p)
      if (!is_space(*p)) return nullptr;
  } else {
    std::wstring text(inner, static_cast<size_t>(inner_end - inner));
    wchar_t* arg[4] = {};
    int found = 0;
    for (wchar_t* a = ml_next_arg(text.data()); a != nullptr; a = ml_next_arg(nullptr)) {
      // Too many arguments is marked -1, so that it fails the count check below.
      if (found == args) {
        found = -1;
        break;
      }
      arg[found++] = a;
    }
    // The cursor points into the local copy, which is destroyed on return, so it is cleared.
    g_arg_cursor = nullptr;
    if (found != args) return nullptr;
    // Every argument is split off before any is compiled, because compiling a nested call runs
    // ml_next_arg again and moves the shared cursor.
    for (int k = 0; k < args && out != nullptr; ++k) out = node(out, arg[k], arg[k] + std::wcslen(arg[k]), limit, depth + 1);
    if (out == nullptr) return nullptr;
  }
  if (!put(&out, limit, ML_CODE_FUNCTION) || !put(&out, limit, static_cast<ExprCode>(index))) return nullptr;
  return out;
}

// Writes the postfix code for first..last and returns the new end, or nullptr on any error;
// recursion depth is bounded by ML_EXPR_MAX_TEXT.
ExprCode* node(ExprCode* out, const wchar_t* first, const wchar_t* last, const ExprCode* limit, int depth) {
  if (out == nullptr || first == nullptr || last == nullptr || first >= last) return nullptr;
  if (depth > ML_EXPR_MAX_TEXT) return nullptr;
  int balance = 0;
  for (const wchar_t* p = first; p < last; ++p) {
    if (*p == L'(') ++balance;
    else if (*p == L')' && --balance < 0) return nullptr;
  }
  if (balance != 0) return nullptr;
  // White space at both ends does not count.
  while (first < last && is_space(*first)) ++first;
  while (last > first && is_space(last[-1])) --last;
  if (first == last) return nullptr;

  // Classes are tried loosest first, so "a+b*c" splits at '+' and emits a, b, c, '*', '+'.
  for (int kind = 0; kind < 3; ++kind) {
    bool bad = false;
    const wchar_t* op = find_split(first, last, kind, &bad);
    if (bad) return nullptr;
    if (op == nullptr) continue;
    out = node(out, first, op, limit, depth + 1);
    if (out != nullptr) out = node(out, op + 1, last, limit, depth + 1);
    // The operator word is the operator's own character code, which ml_run switches on.
    if (out == nullptr || !put(&out, limit, static_cast<ExprCode>(*op))) return nullptr;
    return out;
  }
  // Reached only when no binary operator splits the text, so "-2^2" has already split at '^' and
  // computes (-2)^2 = 4, while "-a*b" splits at '*' first.
  if (*first == L'-') {
    out = node(out, first + 1, last, limit, depth + 1);
    if (out == nullptr || !put(&out, limit, ML_CODE_NEGATE)) return nullptr;
    return out;
  }
  if (*first == L'(' && last[-1] == L')') return node(out, first + 1, last - 1, limit, depth + 1);
  // A lowercase letter emits a variable word followed by its code; any other single character
  // becomes its code minus '0', so '7' gives 7 and 'A' gives 17.
  if (last - first == 1) {
    if (is_lower(*first)) {
      if (!put(&out, limit, ML_CODE_VARIABLE) || !put(&out, limit, static_cast<ExprCode>(*first))) return nullptr;
      return out;
    }
    // Any other single character is its code less that of "0".
    if (!put_number(&out, limit, static_cast<double>(static_cast<int>(*first) - static_cast<int>(L'0'))))
      return nullptr;
    return out;
  }
  double v = 0;
  if (read_literal(first, last, &v)) return put_number(&out, limit, v) ? out : nullptr;
  return call(out, first, last, limit, depth);
}

// Remainder of the truncated operands, with the sign of the left one. A right
// operand that truncates to 0 (or a non-finite operand) gives NaN.
double remainder_of(double a, double b) {
  const double r = std::fmod(std::trunc(a), std::trunc(b));
  // Replaces a zero remainder such as fmod(-6, 3) = -0.0 with +0.0.
  return r == 0 ? 0.0 : r;
}

}  // namespace

double ml_variable(wchar_t letter) {
  const auto i = static_cast<uint32_t>(letter);
  return i < ML_VARIABLE_COUNT ? g_variables[i] : 0.0;
}

void ml_set_variable(wchar_t letter, double value) {
  const auto i = static_cast<uint32_t>(letter);
  if (i < ML_VARIABLE_COUNT) g_variables[i] = value;
}

// Linear search up to the entry with a null name; the first match wins.
int ml_function_index(const wchar_t* name) {
  if (name == nullptr) return -1;
  for (int i = 0; FunctionTable[i].name != nullptr; ++i)
    if (std::wcscmp(FunctionTable[i].name, name) == 0) return i;
  return -1;
}

// Works like strtok: it writes NUL over each comma at depth 0 and keeps its place between calls.
// "1,g(2,3)" yields "1" and then "g(2,3)", and "a," yields only "a".
wchar_t* ml_next_arg(wchar_t* text) {
  if (text != nullptr) g_arg_cursor = text;
  wchar_t* start = g_arg_cursor;
  if (start == nullptr || *start == L'\0') {
    g_arg_cursor = nullptr;
    return nullptr;
  }
  int depth = 0;
  for (wchar_t* p = start; *p; ++p) {
    if (*p == L'(') {
      ++depth;
    } else if (*p == L')') {
      --depth;
    } else if (*p == L',' && depth == 0) {
      *p = L'\0';
      g_arg_cursor = p + 1;
      return start;
    }
  }
  g_arg_cursor = nullptr;
  return start;
}

// An upper bound on the code's words, not an exact count. For "2*x+1" it finds 2 literals, 1
// variable and 2 operators, so (10+1+2)*2+2 = 28, while the code needs 15.
int ml_code_size(const wchar_t* text) {
  if (text == nullptr) return 2;
  long long literals = 0, variables = 0, functions = 0, operators = 0;
  for (size_t i = 0; text[i] != L'\0'; ++i) {
    const wchar_t c = text[i];
    const wchar_t next = text[i + 1];
    if (is_literal_char(text, i)) {
      if (i == 0 || !is_literal_char(text, i - 1)) ++literals;
    } else if (is_letter(c)) {
      // Only the last letter of a name is counted.
      if (is_letter(next)) continue;  // inside a name
      if (next == L'(') ++functions;
      else if (is_upper(c)) ++literals;  // a lone capital compiles to a number
      else ++variables;
    } else if (is_operator(c)) {
      if (i == 0 || text[i - 1] != L'E') ++operators;
    } else if (c != L'(' && c != L')' && !is_space(c)) {
      ++literals;  // any other character alone compiles to a number
    }
  }
  const long long words = (5 * literals + variables + 5 * functions + operators) * 2 + 2;
  return words < 2147483647LL ? static_cast<int>(words) : 2147483647;
}

// The count is zeroed and the context entered first; every nullptr return after entry leaves the
// status at 1, and only a successful compile resets it to 0.
ExprCode* ml_compile(const wchar_t* text, const wchar_t* letters, int* count, MathContext* ctx) {
  if (count != nullptr) *count = 0;
  if (!ml_enter(ctx)) return nullptr;
  if (text == nullptr) return nullptr;
  size_t len = 0;
  while (len <= static_cast<size_t>(ML_EXPR_MAX_TEXT) && text[len] != L'\0') ++len;
  if (len == 0 || len > static_cast<size_t>(ML_EXPR_MAX_TEXT)) return nullptr;

  // A lowercase letter standing alone is a variable and must be allowed.
  for (size_t i = 0; i < len; ++i) {
    const wchar_t c = text[i];
    if (!is_lower(c)) continue;
    // A lowercase letter with a name character on either side belongs to a name such as "sin"; at
    // the last character, text[i + 1] is the terminator.
    if (i > 0 && is_name_char(text[i - 1])) continue;
    if (is_name_char(text[i + 1])) continue;
    if (letters == nullptr || std::wcschr(letters, c) == nullptr) return nullptr;
  }

  const int size = ml_code_size(text);
  auto* code = static_cast<ExprCode*>(std::malloc(sizeof(ExprCode) * static_cast<size_t>(size)));
  if (code == nullptr) return nullptr;
  // The limit leaves one word free for the END marker.
  ExprCode* end = node(code, text, text + len, code + size - 1, 0);
  g_arg_cursor = nullptr;
  if (end == nullptr) {
    std::free(code);
    return nullptr;
  }
  *end++ = ML_CODE_END;
  const int used = static_cast<int>(end - code);
  if (used >= size) {
    std::free(code);
    return nullptr;
  }
  // If realloc fails, the larger block is kept, which is still valid.
  auto* shrunk = static_cast<ExprCode*>(std::realloc(code, sizeof(ExprCode) * static_cast<size_t>(used)));
  if (shrunk != nullptr) code = shrunk;
  // The count leaves out the END word.
  if (count != nullptr) *count = used - 1;
  ctx->status = 0;
  return code;
}

// Unlike ml_compile, this does no context entry and no variable check and writes no END word; the
// caller owns the output and its limit.
ExprCode* ml_compile_node(ExprCode* output, const wchar_t* first, const wchar_t* last, const ExprCode* limit) {
  if (limit == nullptr) return nullptr;
  ExprCode* end = node(output, first, last, limit, 0);
  g_arg_cursor = nullptr;
  return end;
}

// Every error returns 0 and leaves the status at 1, so the status, not the value, tells an error
// from a real 0. END returns the bottom of the stack.
double ml_run(const ExprCode* code, MathContext* ctx) {
  if (!ml_enter(ctx)) return 0.0;
  if (code == nullptr) return 0.0;
  double stack[ML_EXPR_STACK];
  int sp = 0;
  for (const ExprCode* p = code;;) {
    const ExprCode word = *p++;
    switch (word) {
      case ML_CODE_END:
        if (sp < 1) return 0.0;
        ctx->status = 0;
        return stack[0];
      case ML_CODE_NUMBER:
        if (sp >= ML_EXPR_STACK) return 0.0;
        stack[sp++] = read_number(p);
        p += 4;
        break;
      case ML_CODE_VARIABLE:
        if (sp >= ML_EXPR_STACK) return 0.0;
        stack[sp++] = ml_variable(static_cast<wchar_t>(*p++));
        break;
      case ML_CODE_NEGATE:
        if (sp < 1) return 0.0;
        stack[sp - 1] = -stack[sp - 1];
        break;
      case ML_CODE_FUNCTION: {
        const ExprCode index = *p++;
        if (index >= ML_FUNCTION_COUNT) return 0.0;
        const int n = FunctionTable[index].args;
        // The table allows 0 to 3 arguments. A zero-argument function still pushes one result, so
        // it needs a free slot; the call reads its arguments in place, and the result replaces
        // them.
        if (n < 0 || n > 3 || sp < n || (n == 0 && sp >= ML_EXPR_STACK)) return 0.0;
        const double r = FunctionTable[index].call(stack + sp - n);
        sp -= n;
        stack[sp++] = r;
        break;
      }
      case L'+':
      case L'-':
      case L'*':
      case L'/':
      case L'%':
      case L'^': {
        if (sp < 2) return 0.0;
        // b is popped first, so a is the left operand in source order.
        const double b = stack[--sp];
        double& a = stack[sp - 1];
        switch (word) {
          case L'+': a = a + b; break;
          case L'-': a = a - b; break;
          case L'*': a = a * b; break;
          case L'/': a = a / b; break;
          case L'%': a = remainder_of(a, b); break;
          default: a = std::pow(a, b); break;
        }
        break;
      }
      default:
        return 0.0;
    }
  }
}

double ml_eval(MathContext* ctx, const ExprCode* code, const wchar_t* letters, ...) {
  if (letters != nullptr) {
    va_list ap;
    va_start(ap, letters);
    // Each letter takes the next variadic argument, which must be a double because va_arg reads
    // double: ml_eval(ctx, code, L"xy", 1.0, 2.0).
    for (const wchar_t* l = letters; *l; ++l) ml_set_variable(*l, va_arg(ap, double));
    va_end(ap);
  }
  return ml_run(code, ctx);
}

double ml_eval_x(MathContext* ctx, double x) {
  // Runs the shared ml_equation_code with x set; it returns 0 without touching the context when no
  // equation is held.
  if (ml_equation_code == nullptr) return 0.0;
  ml_set_variable(L'x', x);
  return ml_run(ml_equation_code, ctx);
}

void ml_code_free(ExprCode* code) { std::free(code); }
