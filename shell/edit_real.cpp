// Number-field texts and key filter; font conversions; the pickers.
#include "shell/edit_real.h"

#include <cmath>
#include <cwctype>
#include <limits>

#include "platform/dc.h"

namespace velamor {

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Printed with a format into the field's room; false when the format is
// refused or the text does not fit.
bool Printed(wchar_t* text, const wchar_t* format, double value) {
  return ml_format_one(text, kEditRealTextCapacity, format, value) >= 0;
}

}  // namespace

bool EditRealSwallows(wchar_t c) {
  if (c == L'e' || c == L'E') return false;
  if (c == L'/' || c == L'*') return true;
  return IsAsciiLetter(c) || (c > 127 && std::iswalpha(static_cast<wint_t>(c)));
}

std::wstring EditRealFiltered(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text)
    if (!EditRealSwallows(c)) out += c;
  return out;
}

std::wstring EditRealText(double value, const wchar_t* format, MathContext* ctx) {
  wchar_t text[kEditRealTextCapacity] = L"";
  bool done = format != nullptr && format[0] != L'\0' && Printed(text, format, value);
  if (!done) {
    if (ctx != nullptr) ctx->status = 0;
    const double a = std::fabs(value);
    const bool fixed = (a > 1e-4 && a < 1e4) || value == 0.0;
    done = Printed(text, fixed ? ml_fixed_format : ml_exp_format, value);
    // A fixed text too long for the field (a format of many decimals) goes
    // in the exponent form.
    if (!done) done = Printed(text, ml_exp_format, value);
    if (!done) text[0] = L'\0';
  }
  ml_number_tidy(text);
  return text;
}

double EditRealValue(const std::wstring& text) {
  if (text.empty()) return 0.0;
  constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
  // White space around the number is no part of it.
  size_t first = 0, last = text.size();
  while (first < last && std::iswspace(static_cast<wint_t>(text[first]))) ++first;
  while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1]))) --last;
  const std::wstring number = text.substr(first, last - first);
  if (number.empty()) return kNoNumber;
  if (number.size() == 1) return number[0] >= L'0' && number[0] <= L'9' ? number[0] - L'0' : kNoNumber;
  // The text must be a number as a whole: an infinity as the field shows
  // it, a comma for the point or anything after the number is none.
  const wchar_t* end = nullptr;
  const double value = ml_strtod(number.c_str(), nullptr, &end);
  if (end != number.c_str() + number.size()) return kNoNumber;
  return value;
}

int LogFontFromPlotFont(const PlotFont* font, LogFont* lf) {
  if (lf == nullptr || font == nullptr) return 0;
  lf->height = -dc_muldiv(font->size, dc_screen_dpi_y(), 72);
  ml_copy_text(lf->face, font->face, 32);
  lf->weight = (font->style & PL_FONT_BOLD) != 0 ? 700 : 400;
  if ((font->style & PL_FONT_ITALIC) != 0) lf->italic = 1;
  if ((font->style & PL_FONT_UNDERLINE) != 0) lf->underline = 1;
  return 1;
}

int PlotFontFromLogFont(const LogFont* lf, PlotFont* font) {
  if (font == nullptr || lf == nullptr) return 0;
  font->size = -dc_muldiv(lf->height, 72, dc_screen_dpi_y());
  ml_copy_text(font->face, lf->face, PL_FACE_CHARS);
  font->style = lf->weight == 700 ? PL_FONT_BOLD : 0;
  if (lf->italic != 0) font->style |= PL_FONT_ITALIC;
  if (lf->underline != 0) font->style |= PL_FONT_UNDERLINE;
  return 1;
}

int ChooseFontDialog(Prompter* prompter, LogFont* font) {
  if (prompter == nullptr || font == nullptr) return 0;
  LogFont choice = *font;
  if (!prompter->Font(&choice)) return 0;
  *font = choice;
  return 1;
}

int ChooseColorDialog(Prompter* prompter, ColorRef* color) {
  if (prompter == nullptr || color == nullptr) return 0;
  // The dialog's own custom colours, white until the user sets some; they
  // are not kept between calls.
  ColorRef custom[16];
  for (ColorRef& c : custom) c = 0xFFFFFF;
  ColorRef choice = *color;
  if (!prompter->Color(&choice, custom)) return 0;
  *color = choice;
  return 1;
}

}  // namespace velamor
