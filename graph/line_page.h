// The Line page of the graph options (CPlotoptLine): the horizontal and
// vertical reference lines, their position and range, width, colour and
// line style; Add, Remove, "Apply To All Lines" and "Set as default".
// Positions are shown at full precision and written back only when edited.
// Qt-free.
#pragma once

#include <string>

#include "graph/plot_options.h"

namespace velamor {

// Characters of each number edit: room for the shortest exact text of any
// real (at most 24 characters), as in the other number fields.
inline constexpr int kLineNumberLimit = 29;

struct LinePageFields {
  int current_line = 0;
  int line_count = 0;
  int horizontal = 0;
  int vertical = 0;
  // The three number edits: position, minimum, maximum, each the shortest
  // text that reads back as the slot's value.
  std::wstring position, minimum, maximum;
  // The user typed in one of the three since they were last shown: only
  // then does the apply write them back.
  bool numbers_edited = false;
  int width_selection = -1;
  int style_selection = -1;
  bool style_changed = false;
  uint32_t color = 0;
  bool color_changed = false;
  bool add_enabled = false;
  bool remove_enabled = false;
};

class LinePage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;

  void OnPaint();
  void LoadLinePage();
  void RefreshLinePage();
  // The orientation buttons: controls stored, the page refreshed, shown.
  void OnOrientation();
  void OnSelChangeLine(int selection);
  void ApplyLine(int index);
  bool OnApply() override;
  void OnApplyToAll();
  void OnAdd();
  void OnRemove();
  void OnSetDefault();
  void PickStyle(int selection);
  // The user typed in "Position:", "Min.:" or "Max.:".
  void NumbersEdited();
  void PickColor(uint32_t color);

  LinePageFields f;

 private:
  // The chosen orientation's count and slots; null without one.
  int32_t* Count();
  PlotLineItem* Slots();
  void ShowSlot(const PlotLineItem& line);
  // The slot's position and range from the three edits, and its width.
  void ReadSlot(PlotLineItem* line, bool numbers) const;
  void EnableButtons();
};

// A number edit's value: 0 for an empty text or one of 30 characters or
// more, else as the number fields read it.
double LineNumberValue(const std::wstring& text);

}  // namespace velamor
