// The "Graph Options" sheet's rules: the protocol every page shares (the
// modified, applying-from-sheet and loaded marks, the change handler, the
// repaint that is left out while the sheet applies on closing), the
// integer fields of the pages' data exchange, and the closing question.
// The five pages' rules are in curve_page.h, axis_page.h, line_page.h,
// scale_page.h and general_page.h. Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "graph/plot_edit_target.h"
#include "graph/plot_editor_hooks.h"

namespace velamor {

// The sheet's pages, in their order (kOptionsCurve .. kOptionsGeneral of
// the graph views' hooks).
inline constexpr int kOptionsPageCount = 5;

inline constexpr wchar_t kOptionsCaption[] = L"Graph Options";
inline constexpr wchar_t kApplyChangeQuestion[] = L"Apply change ?";
inline constexpr wchar_t kEnterInteger[] = L"Enter an integer.";
// "Enter an integer between %1 and %2." with the limits filled in.
std::wstring EnterIntegerBetween(int low, int high);

// The platform's reading of an integer field: blanks around an optional
// sign and at least one digit, nothing else. False for any other text.
bool ReadIntegerField(const std::wstring& text, int* value);

// A real at full precision: the shortest text that reads back as the same
// value (C locale); an infinity as the number texts write it ("-∞").
std::wstring FullPrecisionText(double value);

// The marks and services every page has.
class OptionsPage {
 public:
  explicit OptionsPage(PlotEditTarget* target) : target_(target) {}
  virtual ~OptionsPage() = default;

  // The sheet's apply of this page (OK, Apply, the closing question);
  // false keeps the sheet open on this page.
  virtual bool OnApply() = 0;

  PlotEditTarget* Target() const { return target_; }
  PlotRecord* Plot() const { return target_ != nullptr ? target_->Plot() : nullptr; }
  bool Ready() const { return Plot() != nullptr && target_->HasDocument(); }

  // The page's marks (ShowPlotOptions clears them).
  int modified = 0;
  int applying_from_sheet = 0;
  int loaded = 0;

  // The data exchange of the page's face: controls to fields (false when a
  // field was refused, after its message) and fields to controls. Without
  // a face the fields are the controls.
  std::function<bool()> store;
  std::function<void()> show;
  // Tells the sheet that the page has changed (enables Apply).
  std::function<void()> sheet_changed;

  // The change handler: the sheet hears of the change, the modified mark is set.
  void Changed();

 protected:
  bool Store() { return store ? store() : true; }
  void Show() {
    if (show) show();
  }
  // The graph view repaints at once, unless the sheet applies on closing.
  void Repaint();
  void MarkDocument();
  // The "Set as default" rule of every page.
  void SetDefault();
  Prompter* Questions() const { return target_ != nullptr ? target_->Questions() : nullptr; }
  // Shows a refused field's message (the platform's data exchange).
  void FieldMessage(const std::wstring& text);

  PlotEditTarget* target_;
};

// The first page the sheet shows: the Curve page becomes the Axes page
// when the plot has no curves.
int FirstOptionsPage(const PlotRecord* plot, int page);

// Closing by the close box: when a page is modified the user is asked
// "Apply change ?" (Yes, No); Yes sets the applying-from-sheet mark of
// every page and applies them in the order Curve, General, Axes, Line,
// Scale, then the graph view repaints twice. `pages` in sheet order; pages
// not created are null. True when the pages were applied.
bool CloseOptionsSheet(OptionsPage* const pages[kOptionsPageCount], PlotEditTarget* target);

}  // namespace velamor
