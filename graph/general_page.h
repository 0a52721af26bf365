// The General page of the graph options (CPlotoptGeneral): the graph's
// title, its font and colour, the two background colours and the maximum
// number of points drawn per curve. Qt-free.
#pragma once

#include <string>

#include "graph/plot_options.h"

namespace velamor {

inline constexpr int kGeneralTitleLimit = 254;  // characters typed into the title edit
inline constexpr int kGeneralTitleCapacity = kRecordTextCapacity;
inline constexpr int kMinPointsPerCurve = 32;
inline constexpr int kMaxPointsPerCurve = 1024;
inline constexpr int kPointsEditLimit = 4;

enum GeneralColorList : int { kGeneralTitleColor = 0, kGeneralFrameColor, kGeneralBackgroundColor, kGeneralColorLists };

struct GeneralPageFields {
  std::wstring title;
  int title_shown = 0;
  int max_points = 128;
  uint32_t color[kGeneralColorLists] = {};
  bool color_changed[kGeneralColorLists] = {};
};

class GeneralPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;

  void OnPaint();
  void LoadGeneralPage();
  bool OnApply() override;
  void OnTitleFont();
  void OnSetDefault();
  void PickColor(int list, uint32_t color);

  GeneralPageFields f;
};

}  // namespace velamor
