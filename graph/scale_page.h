// The Scale page of the graph options (CPlotoptScale): one axis's range,
// linear or logarithmic scale, absolute-value mode and tick-label number
// format, with an automatic scaling of the whole graph. Ranges are shown
// and read at full precision and written back only when From or To were
// edited. Qt-free.
#pragma once

#include <string>

#include "graph/plot_options.h"

namespace velamor {

enum ScaleFormat : int { kFormatDecimal = 0, kFormatScientific = 1 };
inline constexpr wchar_t kFormatDecimalText[] = L"Decimal 1000";
inline constexpr wchar_t kFormatScientificText[] = L"Scientific 1E3";
// Characters the Pre and Suf edits take: one more than a digit, so that a
// number beyond 9 is typed whole and refused.
inline constexpr int kScaleDigitsEditLimit = 2;

struct ScalePageFields {
  int choice[4] = {0, 1, 0, 0};  // bottom, left, top, right; left at construction
  double from = 0.0;
  double to = 1.0;
  std::wstring from_text, to_text;  // the two number edits
  bool range_edited = false;        // the user typed in From or To
  int pre = 2;
  int suf = 2;
  int linear = 1;
  int log = 0;
  int absolute = 0;
  int format = -1;  // the format list's selection, -1 none
  // The digits and the choice the axis's label format was loaded with: a
  // format is written only when the user changed one of them.
  int loaded_pre = -1;
  int loaded_suf = -1;
  int loaded_format = -1;
};

class ScalePage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;

  void OnPaint();
  void LoadScalePage();
  void OnSelectAxis(int axis);
  void ReadRange();
  void ShowRange();
  void OnAutoScale();
  bool OnApply() override;
  void OnSetDefault();
  // The change handler of this page acts only once the page is loaded.
  void ChangeHandler();
  // The user typed in From or To.
  void RangeEdited();

  // The chosen axis: the first radio set in the order left, bottom, top,
  // right (loading, the axis buttons, AutoScale) or bottom, left, top,
  // right (OnApply); -1 when none.
  int ChosenAxis(bool apply_order = false) const;

  ScalePageFields f;

 private:
  void LoadAxis(int axis);
};

// The label format made of pre and suf digits and the format choice:
// "%2.3f", "%.2e", "%3.0f"; both digits 0 give "%.6f" or "%.6e".
std::wstring MakeLabelFormat(int pre, int suf, int format);
// The format list's selection for a label format: the first of E, e, F, f
// decides; -1 for a format without them or one that fails the format check.
int LabelFormatChoice(const wchar_t* format);
// The integer fields pre and suf (0 to 9), refused with the platform's messages.
bool ReadDigitField(const std::wstring& text, int* value, std::wstring* message);

}  // namespace velamor
