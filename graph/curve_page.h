// The Curve page of the graph options (CPlotoptCurve): one curve slot's
// legend text, legend shown and font, line style, width, colour and connect
// style, marker, marker size and colour, and the X and Y drop lines.
// "Apply To All Curves" and "Set as default". Qt-free.
#pragma once

#include <string>

#include "graph/plot_options.h"

namespace velamor {

inline constexpr int kLegendLimit = 60;  // characters typed into the legend edit
inline constexpr int kLineWidthItems = 7;   // "1" to "7"
inline constexpr int kMarkerSizeItems = 8;  // "1" to "8"

// The page's owner-drawn lists: the five style lists and the four colour lists.
enum CurveStyleList : int { kCurveLineStyle = 0, kCurveConnect, kCurveMarker, kCurveXDropStyle, kCurveYDropStyle, kCurveStyleLists };
enum CurveColorList : int { kCurveLineColor = 0, kCurveMarkerColor, kCurveXDropColor, kCurveYDropColor, kCurveColorLists };
// The plain size lists.
enum CurveSizeList : int { kCurveLineWidth = 0, kCurveMarkerSize, kCurveXDropWidth, kCurveYDropWidth, kCurveSizeLists };

// The page's fields, as exchanged with its controls.
struct CurvePageFields {
  int current_curve = 0;     // the caller's curve; the curve list's selection
  int curve_count = 0;       // the curve list holds "1" .. this
  bool enabled = false;      // the lists are enabled (the plot has curves)
  std::wstring legend;       // typed: at most 60 characters; from a file: all the record holds
  int legend_shown = 0;
  int size[kCurveSizeLists] = {-1, -1, -1, -1};         // selections, -1 none
  int style[kCurveStyleLists] = {-1, -1, -1, -1, -1};   // selections, -1 none
  bool style_changed[kCurveStyleLists] = {};
  uint32_t sample[kCurveStyleLists] = {};               // sample colours of the style lists
  uint32_t color[kCurveColorLists] = {};                // colours of the colour lists (0: none)
  bool color_changed[kCurveColorLists] = {};
};

class CurvePage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;

  // The page's loading; false without plot record or document.
  bool OnInitDialog();
  // The curve list's selection changed.
  void OnSelChangeCurve(int selection);
  // Writes the page into one curve slot; 1 when written.
  int ApplyCurve(int index);
  bool OnApply() override;
  void OnApplyToAll();
  void OnSetDefault();
  // "Font...": the legend's font through the font dialog, applied at once.
  void OnFont();
  // A change of a control: acts only with curves and a valid current curve.
  void ChangeHandler();
  // A pick in a style or colour list: its change mark, then the change handler.
  void PickStyle(int list, int selection);
  void PickColor(int list, uint32_t color);

  CurvePageFields f;

 private:
  bool ValidCurve(int index) const;
  void LoadStyles(int curve);
  void LoadSamples(int curve);
  void LoadSizes(int curve);
};

}  // namespace velamor
