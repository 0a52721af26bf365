/*
 * Formats the status-bar read-out of the cursor's data values and works out each axis's link
 * expression at those values. GetLinkReadout refuses while the document or the application is
 * busy, then sets the document's busy flag around two EvaluateLink calls: the bottom link with x
 * bound and the left link with y bound. EvaluateLink runs a link only when its length is in range
 * and LinkUsesVariable finds the letter; it saves the variable, binds it, evaluates and restores
 * it. ReadoutPaneText joins a prefix, the ReadoutNumber text and the bracketed link value.
 */
#include "graph/plot_readout.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

namespace velamor {

namespace {

bool NameChar(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) || c == L'_'; }

}  // namespace

bool LinkUsesVariable(const wchar_t* link, wchar_t letter) {
  if (link == nullptr) return false;
  const wchar_t lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(letter)));
  // A name starts at a letter and runs over letters, digits and underscores; only a name exactly
  // one character long that matches the letter in any case counts. For "x2+X", "x2" is skipped
  // because it has two characters, and "X" matches.
  for (size_t i = 0; link[i] != 0;) {
    if (!std::iswalpha(static_cast<wint_t>(link[i]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (link[j] != 0 && NameChar(link[j])) ++j;
    if (j == i + 1 && std::towlower(static_cast<wint_t>(link[i])) == static_cast<wint_t>(lower)) return true;
    i = j;
  }
  return false;
}

std::wstring EvaluateLink(ReadoutCalculator* calc, const wchar_t* link, wchar_t letter, double v) {
  const size_t n = std::wcslen(link);
  if (n < static_cast<size_t>(kLinkMinChars) || n > static_cast<size_t>(kLinkMaxChars)) return {};
  if (!LinkUsesVariable(link, letter)) return {};
  double old = 0.0;
  // The existing value, and whether there was one, are kept so that RestoreVariable can give the
  // caller's variable back exactly as it was.
  const bool had = calc->Variable(letter, &old);
  calc->BindVariable(letter, v);
  wchar_t result[300] = {};
  const int ok = calc->EvaluateExpression(link, result, nullptr, nullptr);
  calc->RestoreVariable(letter, old, had);
  // Any status other than 1 gives an empty text, so the pane never shows the calculator's "! "
  // message.
  return ok == 1 ? std::wstring(result) : std::wstring();
}

bool GetLinkReadout(ReadoutCalculator* calc, int32_t* doc_busy, bool app_busy, const PlotRecord* plot,
                    double data_x, double data_y, std::wstring* bottom, std::wstring* left) {
  bottom->clear();
  left->clear();
  // Both outputs are cleared before the guard, so a refused call leaves them empty.
  if (calc == nullptr || plot == nullptr || doc_busy == nullptr || *doc_busy != 0 || app_busy) return false;
  *doc_busy = 1;
  *bottom = EvaluateLink(calc, plot->link[0], L'x', data_x);
  *left = EvaluateLink(calc, plot->link[1], L'y', data_y);
  *doc_busy = 0;
  return true;
}

std::wstring ReadoutNumber(double v, MathContext* ctx) {
  if (ctx) ctx->status = 0;
  const double a = std::fabs(v);
  // The bounds are strict: 123.5 takes the fixed format, while 0.00005 and exactly 1e4 take the
  // exponent format.
  const wchar_t* format = (v == 0.0 || (a > 1e-4 && a < 1e4)) ? ml_fixed_format : ml_exp_format;
  wchar_t text[kReadoutNumberChars + 1] = {};
  // The program-wide formats are checked formats; numbers are written in
  // the C locale whatever the user's locale.
  if (ml_format_one(text, kReadoutNumberChars + 1, format, v) < 0) text[0] = 0;
  ml_number_tidy(text);
  return text;
}

std::wstring ReadoutPaneText(const wchar_t* prefix, double v, bool link_ok, const std::wstring& link,
                             MathContext* ctx) {
  std::wstring text = prefix;
  text += ReadoutNumber(v, ctx);
  if (link_ok && !link.empty())
    text += L"   [ " + link + L" ]     ";
  else
    text += L"     ";
  return text;
}

}  // namespace velamor
