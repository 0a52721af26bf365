// The Axes page of the graph options (CPlotoptAxis): one axis at a time,
// its visibility, title, fonts and colours, line thickness, divisions with
// their grid and tick switches, and the link expression of the bottom and
// left axes, checked by the calculator's expression-only mode before it is
// stored. "Apply To All Axes" and "Set as default". Qt-free.
#pragma once

#include <string>

#include "graph/plot_options.h"

namespace velamor {

inline constexpr int kAxisTitleLimit = 246;  // characters typed into the title edit
inline constexpr int kAxisTitleCapacity = kRecordTextCapacity;
inline constexpr int kLinkEditLimit = 63;
// The division counts the graph keeps: a linear axis draws 1 to 20 major
// divisions of 1 to 10 minor ones each (a count beyond is cut to these at
// the next drawing); a logarithmic axis counts its decades, up to a byte's
// 255, and takes 9 minor divisions.
inline constexpr int kMinDivisions = 1;
inline constexpr int kMaxMajorDivisions = 20;
inline constexpr int kMaxMinorDivisions = 10;
inline constexpr int kMaxLogMajorDivisions = 255;
inline constexpr int kLinkResultChars = 256;  // the calculator writes at least this much room
inline constexpr wchar_t kLinkInternalError[] = L"Internal error.";
inline constexpr wchar_t kLinkInvalid[] = L"Invalid expression.";
// A link the read-out would never run: it must use its axis's variable.
inline constexpr wchar_t kLinkMustUseVariable[] =
    L"A link must use x (bottom and top axes) or y (left and right axes).";

// The page's five colour lists.
enum AxisColorList : int { kAxisTitleColor = 0, kAxisLineColor, kAxisLabelColor, kAxisMajorColor, kAxisMinorColor, kAxisColorLists };

struct AxisPageFields {
  int choice[4] = {};         // radio buttons in axis order: bottom, left, top, right
  int axis_shown = 1;
  int title_shown = 1;
  int major_grid = 1;
  int major_ticks = 1;
  int minor_grid = 0;
  int minor_ticks = 0;
  int labels_shown = 1;
  std::wstring title;
  int thickness = 1;
  int major_divisions = 5;
  int minor_divisions = 5;
  uint32_t color[kAxisColorLists] = {};
  bool color_changed[kAxisColorLists] = {};
  std::wstring link;
  std::wstring link_result;
  bool link_enabled = false;
};

class AxisPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;

  // The loading on the first paint (once).
  void OnPaint();
  void LoadAxisPage();
  void OnSelectAxis(int axis);
  // False when a division count was refused (after its message): nothing
  // is written and the modified mark stays.
  bool ApplyAxis();
  int ApplyLinkExpression();
  bool OnApply() override;
  void OnApplyToAll();
  void OnSetDefault();
  void OnTitleFont();
  void OnLabelFont();
  void PickColor(int list, uint32_t color);

  // The chosen axis, or -1.
  int ChosenAxis() const;

  AxisPageFields f;

 private:
  void LoadAxisFields(int axis);
  // Whether the page's division counts fit every axis they go to (the
  // chosen one, or all four); else the message naming the range.
  bool DivisionsFit(bool all_axes);
  void ApplyColors(PlotAxis* a) const;
  void ChooseFont(bool title);
};

// The integer fields of the page's data exchange, refused with "Enter an integer.".
bool ReadAxisIntegers(const std::wstring& thickness, const std::wstring& major, const std::wstring& minor,
                      AxisPageFields* f, std::wstring* message);

}  // namespace velamor
