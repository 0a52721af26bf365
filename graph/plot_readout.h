// The read-out of the cursor's data values in the status bar, with the
// values of the axes' link expressions. The links go through the
// calculator's expression-only mode with the cursor's x (bottom) or y
// (left) bound, and the caller's own x and y are put back at full
// precision afterwards. Qt-free.
#pragma once

#include <string>

#include "mathlib/mathlib.h"
#include "plotlib/plotlib.h"

namespace velamor {

// What the read-out needs of the calculator (the application's calculator
// service offers exactly this).
class ReadoutCalculator {
 public:
  virtual ~ReadoutCalculator() = default;
  // An expression or a query only; 1, or 0 with a result beginning "! ".
  virtual int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) = 0;
  virtual bool Variable(wchar_t letter, double* value) const = 0;
  virtual void BindVariable(wchar_t letter, double value) = 0;
  virtual void RestoreVariable(wchar_t letter, double value, bool set) = 0;
};

inline constexpr int kLinkMinChars = 3;
inline constexpr int kLinkMaxChars = 63;
inline constexpr int kReadoutNumberChars = 31;

// Whether a link expression names the variable (a whole name, any case):
// only such an expression is run for the axis.
bool LinkUsesVariable(const wchar_t* link, wchar_t letter);

// The value of one link expression at v, or an empty text when the link is
// too short or long, does not use the variable, or is rejected. The
// variable is bound to v for the evaluation and restored afterwards.
std::wstring EvaluateLink(ReadoutCalculator* calc, const wchar_t* link, wchar_t letter, double v);

// Link read-out of both axes; false (no brackets) while the document or
// the application is busy or without a calculator. The document's busy
// flag is set for the time of the evaluation.
bool GetLinkReadout(ReadoutCalculator* calc, int32_t* doc_busy, bool app_busy, const PlotRecord* plot,
                    double data_x, double data_y, std::wstring* bottom, std::wstring* left);

// A data value as the read-out writes it: the program-wide fixed format for
// 1e-4 < |x| < 1e4 and for 0, else the exponent format, tidied.
std::wstring ReadoutNumber(double v, MathContext* ctx);

// A pane's text: prefix, number and the bracketed link value when there is one.
std::wstring ReadoutPaneText(const wchar_t* prefix, double v, bool link_ok, const std::wstring& link,
                             MathContext* ctx);

}  // namespace velamor
