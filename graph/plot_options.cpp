// The protocol of the graph options pages and the sheet's closing question.
#include "graph/plot_options.h"

#include <charconv>
#include <cmath>
#include <cwctype>

#include "shell/edit_real.h"
#include "shell/settings.h"

namespace velamor {

std::wstring EnterIntegerBetween(int low, int high) {
  return L"Enter an integer between " + std::to_wstring(low) + L" and " + std::to_wstring(high) + L".";
}

// Leading blanks are skipped, then an optional sign and at least one digit, then trailing blanks.
// For example, " -42 " gives -42. The text is refused when the digits exceed 2147483647, so the
// accepted range is -2147483647 to 2147483647.
bool ReadIntegerField(const std::wstring& text, int* value) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  bool negative = false;
  if (i < n && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  const size_t digits = i;
  long long v = 0;
  while (i < n && text[i] >= L'0' && text[i] <= L'9') {
    v = v * 10 + (text[i] - L'0');
    // The check runs on every digit, so a long run of digits stops before the long long itself can
    // overflow.
    if (v > 2147483647LL) return false;
    ++i;
  }
  // No digits after the optional sign refuses the text, so an empty field, only blanks, or a lone
  // "+" or "-" all return false.
  if (i == digits) return false;
  while (i < n && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  // Anything other than blanks after the digits, such as "12a" or "1 2", refuses the whole text.
  if (i != n) return false;
  *value = static_cast<int>(negative ? -v : v);
  return true;
}

std::wstring FullPrecisionText(double value) {
  // An infinity (or not-a-number) as the number texts write it, which the
  // number fields read as no number, never as 0.
  if (!std::isfinite(value)) return EditRealText(value, nullptr, nullptr);
  // The shortest text that reads back as the value, in the C locale's form.
  char buf[64];
  // to_chars with no format or precision gives the shortest text that reads back as the same
  // double.
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  if (r.ec != std::errc()) return L"0";
  return std::wstring(buf, r.ptr);
}

void OptionsPage::Changed() {
  if (sheet_changed) sheet_changed();
  modified = 1;
}

void OptionsPage::Repaint() {
  // CloseOptionsSheet sets applying_from_sheet before it applies the pages, so the pages do not
  // repaint one by one; it redraws once they are all applied.
  if (applying_from_sheet == 0 && target_ != nullptr) target_->Redraw();
}

void OptionsPage::MarkDocument() {
  if (target_ != nullptr) target_->SetModified();
}

void OptionsPage::SetDefault() {
  // A non-null Plot() implies target_ is non-null.
  if (Plot() != nullptr) target_->StoreAsDefaultGraph(Plot());
}

void OptionsPage::FieldMessage(const std::wstring& text) {
  Prompter* p = Questions();
  if (p == nullptr) return;
  MessageQuestion q;
  q.text = text;
  q.icon = PromptIcon::Warning;
  p->Message(q);
}

int FirstOptionsPage(const PlotRecord* plot, int page) {
  // The Curve page is only swapped when it was asked for. An out-of-range page such as 7 falls
  // back to the Curve page even when the plot has no curves.
  if (page == kOptionsCurve && (plot == nullptr || plot->curve_count <= 0)) return kOptionsAxes;
  return page >= 0 && page < kOptionsPageCount ? page : kOptionsCurve;
}

bool CloseOptionsSheet(OptionsPage* const pages[kOptionsPageCount], PlotEditTarget* target) {
  bool any = false;
  for (int i = 0; i < kOptionsPageCount; ++i)
    if (pages[i] != nullptr && pages[i]->modified != 0) any = true;
  // When nothing was modified or there is no prompter, the sheet closes without asking and without
  // applying.
  if (!any || target == nullptr || target->Questions() == nullptr) return false;
  MessageQuestion q;
  q.text = kApplyChangeQuestion;
  q.buttons = PromptButtons::YesNo;
  if (target->Questions()->Message(q) != PromptAnswer::Yes) return false;
  for (int i = 0; i < kOptionsPageCount; ++i)
    if (pages[i] != nullptr) pages[i]->applying_from_sheet = 1;
  const int order[kOptionsPageCount] = {kOptionsCurve, kOptionsGeneral, kOptionsAxes, kOptionsLine, kOptionsScale};
  for (int i : order)
    if (pages[i] != nullptr) pages[i]->OnApply();
  target->Redraw();
  target->Redraw();
  return true;
}

}  // namespace velamor
