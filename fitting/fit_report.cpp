// The fit report's text.
#include "fitting/fit_report.h"

#include "fitting/fit_texts.h"

namespace velamor::fitting {

namespace {
// Buffer size for a formatted number, excluding the terminator.
constexpr int kNumberChars = 31;

// The buffer starts empty, so a format that writes nothing gives an empty string.
std::wstring Number(double v, MathContext* ctx) {
  wchar_t text[kNumberChars + 1] = L"";
  ml_format_real(text, kNumberChars + 1, nullptr, nullptr, ctx, v);
  return text;
}
}  // namespace

std::wstring FitReportText(const FitModel* m, MathContext* ctx) {
  struct Part {
    const wchar_t* before;
    int parameter;
  } parts[] = {
      {L"Admittance Spectroscopy\r\n\r\nr (Ohms) = ", ML_PAR_R}, {L"  ;  L (H) = ", ML_PAR_L},
      {L"\r\nGLF (S) = ", ML_PAR_GLF},                         {L"  ;  CHF (F) = ", ML_PAR_CHF},
      {L"\r\nC1 (F) = ", ML_PAR_C1},                           {L"  ;  Tau1 (s) = ", ML_PAR_TAU1},
      {L"\r\nC2 (F) = ", ML_PAR_C2},                           {L"  ;  Tau2 (s) = ", ML_PAR_TAU2},
  };
  std::wstring text;
  // Each parameter follows its label. Labels starting with a line break open a new line, so r and
  // L, GLF and CHF, and each C and Tau pair share a line.
  for (const Part& p : parts) {
    text += p.before;
    text += Number(m->parameters[p.parameter], ctx);
    if (m->free_flags[p.parameter] == 0) text += L" (fixed)";
  }
  // A model never fitted, or whose result is not known, shows no number.
  text += L"\r\n\r\nChi\u00B2 = " + (m->result_known != 0 ? Number(m->result, ctx) : kChiSquareNotKnown) + L"\r\n";
  // Texts longer than kReportChars are cut there, even inside a number.
  if (text.size() > kReportChars) text.resize(kReportChars);
  return text;
}

}  // namespace velamor::fitting
