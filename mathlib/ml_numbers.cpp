// Number texts: the house style for writing reals, tidying, reading, the
// format check and the rounding of axis limits. Numbers are always written
// and read in the C locale, whatever locale the process runs under.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <string>

#include "mathlib/mathlib.h"

namespace {

locale_t c_locale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Switches the calling thread to the C locale for the scope's life.
class CNumericScope {
 public:
  CNumericScope() : old_(uselocale(c_locale())) {}
  ~CNumericScope() { uselocale(old_); }
  CNumericScope(const CNumericScope&) = delete;
  CNumericScope& operator=(const CNumericScope&) = delete;

 private:
  locale_t old_;
};

bool contains_nocase(const wchar_t* text, const wchar_t* what) {
  for (const wchar_t* s = text; *s; ++s) {
    const wchar_t* a = s;
    const wchar_t* b = what;
    while (*a && *b && std::towlower(*a) == std::towlower(*b)) {
      ++a;
      ++b;
    }
    if (*b == L'\0') return true;
  }
  return false;
}

// Powers of ten 1e-32 .. 1e32, each the correctly rounded value of its literal.
const double* powers_of_ten() {
  static double table[65];
  static bool ready = false;
  if (!ready) {
    for (int k = -32; k <= 32; ++k) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "1e%d", k);
      table[k + 32] = strtod_l(buf, nullptr, c_locale());
    }
    ready = true;
  }
  return table;
}

int wlen(const wchar_t* s) { return static_cast<int>(std::wcslen(s)); }

// Whether the text's first character after its white space is a minus.
bool starts_with_minus(const wchar_t* text) {
  while (*text != L'\0' && std::iswspace(*text)) ++text;
  return *text == L'-';
}

// Digits a number format's width and precision may have each.
constexpr int kMaxFormatDigits = 2;

}  // namespace

int ml_format_one(wchar_t* text, size_t capacity, const wchar_t* format, double x) {
  if (text == nullptr || capacity == 0) return -1;
  int w, p;
  if (ml_format_check(format, &w, &p) != 0) {
    text[0] = L'\0';
    return -1;
  }
  CNumericScope scope;
  const int n = std::swprintf(text, capacity, format, x);
  if (n < 0) text[0] = L'\0';
  return n;
}

int ml_format_real(wchar_t* text, int capacity, wchar_t* format_used, int* exponent,
                   MathContext* ctx, double x) {
  if (text == nullptr || capacity < 1 || capacity > 256) return 0;
  const double a = std::fabs(x);
  const bool fixed = (a > 1e-4 && a < 1e4) || x == 0.0;
  const wchar_t* format = fixed ? ml_fixed_format : ml_exp_format;
  if (format_used != nullptr) ml_copy_text(format_used, format, 16);
  if (exponent != nullptr) *exponent = fixed ? 0 : 1;
  if (ctx != nullptr) ctx->status = 0;

  wchar_t buf[512];
  if (ml_format_one(buf, 512, format, x) < 0) buf[0] = L'\0';
  ml_number_tidy(buf);
  ml_copy_text(text, buf, static_cast<size_t>(capacity));

  if (format_used != nullptr && exponent != nullptr && x != 0.0 && fixed) {
    if (ml_strtod(text, nullptr, nullptr) == 0.0) {
      ml_copy_text(format_used, ml_exp_format, 16);
      *exponent = 1;
    }
  }
  return wlen(text);
}

namespace {

bool is_sign(wchar_t c) { return c == L'+' || c == L'-'; }
bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Shortens an exponent part: `e` is the letter and what follows it. Writes
// the shortened part into `out` (empty when the exponent goes whole) and
// returns true, or returns false when the part stays as it is.
bool shorten_exponent(const wchar_t* e, int elen, wchar_t* out) {
  const wchar_t letter = e[0];
  const wchar_t* r = e + 1;  // what follows the letter
  const int n = elen - 1;
  int k = 0;
  auto keep = [&](wchar_t c) { out[k++] = c; };
  if (n == 2) {
    if (is_sign(r[0]) && r[1] == L'0') {
    } else if (r[0] == L'0' && is_digit(r[1])) {
      keep(letter), keep(r[1]);
    } else {
      return false;
    }
  } else if (n == 3) {
    if (is_sign(r[0]) && r[1] == L'0' && r[2] == L'0') {
    } else if (is_sign(r[0]) && r[1] == L'0' && is_digit(r[2])) {
      keep(letter), keep(r[0]), keep(r[2]);
    } else if (r[0] == L'0' && r[1] == L'0' && r[2] == L'0') {
    } else if (r[0] == L'0' && r[1] == L'0' && is_digit(r[2])) {
      keep(letter), keep(r[2]);
    } else {
      return false;
    }
  } else if (n == 4) {
    if (is_sign(r[0]) && r[1] == L'0' && r[2] == L'0' && r[3] == L'0') {
    } else if (is_sign(r[0]) && r[1] == L'0' && r[2] == L'0' && is_digit(r[3])) {
      keep(letter), keep(r[0]), keep(r[3]);
    } else if (is_sign(r[0]) && r[1] == L'0' && is_digit(r[2]) && is_digit(r[3])) {
      keep(letter), keep(r[0]), keep(r[2]), keep(r[3]);
    } else if (r[0] == L'0' && r[1] == L'0' && is_digit(r[2]) && is_digit(r[3])) {
      keep(letter), keep(r[2]), keep(r[3]);
    } else {
      return false;
    }
  } else {
    return false;
  }
  out[k] = L'\0';
  return true;
}

}  // namespace

int ml_tidy_text(wchar_t* text, bool* replaced) {
  if (replaced != nullptr) *replaced = false;
  if (text == nullptr) return 0;
  const int len = wlen(text);
  if (len < 2 || len > 64) return 0;
  auto replace = [&](wchar_t c, bool minus = false) {
    int k = 0;
    if (minus) text[k++] = L'-';
    text[k++] = c;
    text[k] = L'\0';
    if (replaced != nullptr) *replaced = true;
    return k;
  };

  // Infinity and not-a-number, in this run time's spelling ("inf", "-nan")
  // and in the legacy one ("1.#INF00", "-1.#IND00", "1.#QNAN0"). Minus
  // infinity keeps its sign ("-inf" becomes "-∞"); a not-a-number has none
  // that means anything.
  if (contains_nocase(text, L"inf")) return replace(ML_INFINITY_SIGN, starts_with_minus(text));
  // A text tidied before ("-∞") stays as it is.
  if (std::wcschr(text, ML_INFINITY_SIGN) != nullptr) return 0;
  if (contains_nocase(text, L"nan") || contains_nocase(text, L"#ind")) return replace(L'?');

  int overflow = 0;
  const double v = ml_strtod(text, &overflow, nullptr);
  if (overflow || std::isinf(v)) return 0;
  if (v == 0.0) return replace(L'0');

  int mark = -1;
  for (int i = len - 1; i >= 0; --i) {
    if (text[i] == L'e' || text[i] == L'E' || text[i] == L'.') {
      mark = i;
      break;
    }
  }
  if (mark < 0) return 0;  // an integer text
  if (text[mark] != L'.' && mark <= 1) return 0;

  // Room for an exponent part of any length a tidied text can hold: one
  // that is not shortened is kept whole, so the value stays what it was.
  wchar_t exp[65] = {0};
  int end = len;
  if (text[mark] != L'.') {
    if (!shorten_exponent(text + mark, len - mark, exp)) ml_copy_text(exp, text + mark, 65);
    end = mark;
  }
  // Trailing zeros of the mantissa go, and its point with them; a mantissa
  // without a point is an integer and keeps its zeros.
  bool has_point = false;
  for (int i = 0; i < end; ++i) has_point = has_point || text[i] == L'.';
  if (has_point) {
    while (end > 0 && text[end - 1] == L'0') --end;
    if (end > 0 && text[end - 1] == L'.') --end;
  }
  int n = end;
  for (const wchar_t* s = exp; *s; ++s) text[n++] = *s;
  text[n] = L'\0';
  return n;
}

int ml_number_tidy(wchar_t* text) {
  bool replaced = false;
  const int n = ml_tidy_text(text, &replaced);
  return replaced ? 0 : n;
}

int ml_remove_spaces(wchar_t* text) {
  if (text == nullptr) return 0;
  const int len = wlen(text);
  if (len < 1 || len > 4096) return 0;
  int out = 0;
  for (int i = 0; i < len; ++i) {
    if (!std::iswspace(text[i])) text[out++] = text[i];
  }
  text[out] = L'\0';
  return len - out;
}

int ml_format_check(const wchar_t* format, int* width, int* precision) {
  if (width != nullptr) *width = 0;
  if (precision != nullptr) *precision = 0;
  if (format == nullptr) return -1;
  const int len = static_cast<int>(wcsnlen(format, 17));
  if (len < 3 || len > 15 || format[0] != L'%') return -1;

  // Exactly %[flags][width][.precision]conversion, nothing else.
  int i = 1;
  while (i < len && std::wcschr(L"-+ #0", format[i]) != nullptr) ++i;
  const int w_begin = i;
  while (i < len && format[i] >= L'0' && format[i] <= L'9') ++i;
  // A width or precision of more than two digits would make one value take
  // gigabytes ("%.999999999f"): refused.
  if (i - w_begin > kMaxFormatDigits) return -1;
  int point = -1;
  if (i < len && format[i] == L'.') {
    point = i++;
    while (i < len && format[i] >= L'0' && format[i] <= L'9') ++i;
    if (i - point - 1 > kMaxFormatDigits) return -1;
  }
  if (i != len - 1 || std::wcschr(L"eEfFgG", format[i]) == nullptr) return -1;

  auto read_int = [](const wchar_t* from, int count) {
    wchar_t part[16];
    for (int k = 0; k < count; ++k) part[k] = from[k];
    part[count] = L'\0';
    const double v = ml_strtod(part, nullptr, nullptr);
    if (!(v > -1e6 && v < 1e6)) return 0;
    return static_cast<int>(v);
  };
  // The width is the digit count after the flags, so "%-10.3f" has width 10.
  const int w_end = point >= 0 ? point : len - 1;
  if (width != nullptr) *width = read_int(format + w_begin, w_end - w_begin);
  if (precision != nullptr && point >= 0) *precision = read_int(format + point + 1, len - 1 - point - 1);
  return 0;
}

double ml_strtod(const wchar_t* text, int* overflow, const wchar_t** end) {
  errno = 0;
  if (overflow != nullptr) *overflow = 0;
  if (text == nullptr || text[0] == L'\0') {
    if (end != nullptr) *end = text;
    return 0.0;
  }
  if (text[1] == L'\0') {
    if (end != nullptr) *end = text + 1;
    return static_cast<double>(static_cast<int>(text[0]) - static_cast<int>(L'0'));
  }

  // Take the decimal number at the start: white space, sign, digits, point,
  // digits, exponent. Hexadecimal numbers and "inf"/"nan" words are not read.
  const wchar_t* s = text;
  while (*s && std::iswspace(*s)) ++s;
  const wchar_t* start = s;
  if (*s == L'+' || *s == L'-') ++s;
  int digits = 0;
  while (*s >= L'0' && *s <= L'9') { ++s; ++digits; }
  if (*s == L'.') {
    ++s;
    while (*s >= L'0' && *s <= L'9') { ++s; ++digits; }
  }
  if (digits == 0) {
    if (end != nullptr) *end = text;
    return 0.0;
  }
  if (*s == L'e' || *s == L'E') {
    const wchar_t* t = s + 1;
    if (*t == L'+' || *t == L'-') ++t;
    if (*t >= L'0' && *t <= L'9') {
      while (*t >= L'0' && *t <= L'9') ++t;
      s = t;
    }
  }
  const size_t n = static_cast<size_t>(s - start);
  char small[128];
  std::string large;
  char* buf = small;
  if (n >= sizeof small) {
    large.resize(n + 1);
    buf = large.data();
  }
  for (size_t k = 0; k < n; ++k) buf[k] = static_cast<char>(start[k]);
  buf[n] = '\0';
  errno = 0;
  const double v = strtod_l(buf, nullptr, c_locale());
  if (end != nullptr) *end = s;
  // Only an overflow counts as a range error; a tiny value reads as itself.
  if (std::isinf(v) && overflow != nullptr) *overflow = 1;
  return v;
}

namespace {

// The rounding shared by both directions; up selects ceil over floor.
void round_limit(double* x, bool up) {
  if (x == nullptr) return;
  const double v = *x;
  if (v == 0.0 || !std::isfinite(v)) return;
  if (v > 0 && v - std::floor(v) < 1e-6 * v) {
    *x = std::floor(v);
    return;
  }
  const double a = std::fabs(v);
  const double* pow10 = powers_of_ten();
  const int kmin = v > 0 ? -31 : -32;
  const int kmax = v > 0 ? 31 : 30;
  for (int k = kmin; k <= kmax; ++k) {
    const double p = pow10[k + 32];
    const double p10 = pow10[k + 33];
    if (!(p < a && a < p10)) continue;
    if (p < 1.0) {
      // A multiple of p with one significant digit, read from its decimal
      // text so that 0.03 comes out as the double nearest to 0.03.
      const double inv = pow10[32 - k];
      const double m = up ? std::ceil(v * inv) : std::floor(v * inv);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%de%d", static_cast<int>(m), k);
      *x = strtod_l(buf, nullptr, c_locale());
    } else {
      *x = up ? std::ceil(v) : std::floor(v);
    }
    return;
  }
}

}  // namespace

void ml_round_down(double* x) { round_limit(x, false); }
void ml_round_up(double* x) { round_limit(x, true); }
