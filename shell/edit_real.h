// The rules of the number fields (CEditReal) and the font and colour
// pickers shared by the dialogs. Qt-free: the widgets are in
// edit_real_qt.cpp.
#pragma once

#include <string>

#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"

namespace velamor {

// Room of a number field's text written by SetEditRealValue: 29 characters.
inline constexpr int kEditRealTextCapacity = 30;

// A typed character that a number field swallows: a letter other than "e"
// and "E", "/" and "*". Digits, ",", ".", "e", "E", "+", "-" and every other
// character (control keys, blanks, other signs) reach the edit.
bool EditRealSwallows(wchar_t c);
// The text with the characters the field swallows taken out (for pasted
// text, which no key filter sees).
std::wstring EditRealFiltered(const std::wstring& text);

// The text SetEditRealValue writes: the value with the given format (one
// that passes the column-format check and fits 29 characters), else with
// the program-wide fixed format when 1e-4 < |value| < 1e4 or value = 0 and
// the exponent format otherwise; then tidied. Clears the context's status.
std::wstring EditRealText(double value, const wchar_t* format, MathContext* ctx);

// The value GetEditRealValue reads from a field's whole text: 0.0 for an
// empty text; else the text without the white space around it read as a
// number, a digit alone by its value; NaN for a text that is not a number
// as a whole ("-", "e", "1,5", the infinity signs, blanks only).
double EditRealValue(const std::wstring& text);

// A picker's font as the desktop's font dialog takes it, and back. The
// height is -MulDiv(points, screen dpi, 72); bold is style bit 0x10 one way
// and weight 700 exactly the other way. 1, or 0 without an output record.
int LogFontFromPlotFont(const PlotFont* font, LogFont* log_font);
int PlotFontFromLogFont(const LogFont* log_font, PlotFont* font);

// The desktop's font dialog (screen fonts, started from the font): 1 when
// the user confirmed, the font then holds the choice.
int ChooseFontDialog(Prompter* prompter, LogFont* font);
// The desktop's colour dialog, fully opened, started from the colour, with
// sixteen custom colours of its own: 1 when confirmed, the colour then
// replaced.
int ChooseColorDialog(Prompter* prompter, ColorRef* color);

}  // namespace velamor
