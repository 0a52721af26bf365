// The Axes page's rules.
#include "graph/axis_page.h"

#include <cwchar>

#include "graph/plot_readout.h"
#include "shell/edit_real.h"

namespace velamor {

namespace {

// The low byte is red, the next green and the third blue; the top byte is ignored. For example,
// 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
PlotRgb RgbOf(uint32_t c) {
  return pl_rgb(static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                static_cast<uint8_t>((c >> 16) & 0xFF));
}

void SetShown(PlotAxis* a, int shown) {
  // Keeps the style's high nibble and sets the low nibble to 0 when shown, else to PL_HIDDEN. Any
  // value other than 1 hides the axis.
  a->style = static_cast<uint8_t>((a->style & 0xF0) | (shown == 1 ? 0 : PL_HIDDEN));
}

// The same 1 to 7 range as the thickness spin box. A value outside it leaves line_width as it was.
bool ValidThickness(int t) { return t >= 1 && t <= 7; }

}  // namespace

bool ReadAxisIntegers(const std::wstring& thickness, const std::wstring& major, const std::wstring& minor,
                      AxisPageFields* f, std::wstring* message) {
  // The fields in their exchange order; the first refused one stops it.
  const std::wstring* texts[3] = {&thickness, &major, &minor};
  // The targets are written one by one, so after a refusal the fields before it hold their new
  // values and the later ones their old. The message is set only on a refusal.
  int* targets[3] = {&f->thickness, &f->major_divisions, &f->minor_divisions};
  for (int i = 0; i < 3; ++i) {
    int v = 0;
    if (!ReadIntegerField(*texts[i], &v)) {
      *message = kEnterInteger;
      return false;
    }
    *targets[i] = v;
  }
  return true;
}

int AxisPage::ChosenAxis() const {
  // The first set radio in axis order is taken. -1 means none is set yet, as before the first
  // load.
  for (int i = 0; i < 4; ++i)
    if (f.choice[i] != 0) return i;
  return -1;
}

void AxisPage::PickColor(int list, uint32_t color) {
  // An out-of-range list is ignored. The changed flag makes ApplyColors write only the colours
  // picked since the last apply.
  if (list < 0 || list >= kAxisColorLists) return;
  f.color[list] = color;
  f.color_changed[list] = true;
  Changed();
}

void AxisPage::OnPaint() {
  // loaded is set only by a completed LoadAxisPage, so when the page is not Ready the next paint
  // tries the load again.
  if (loaded == 0) LoadAxisPage();
}

void AxisPage::LoadAxisFields(int axis) {
  const PlotRecord* p = Plot();
  if (axis == PL_AXIS_BOTTOM || axis == PL_AXIS_LEFT) {
    // Only the bottom and left axes have a link: slot 0 for bottom, 1 for left. wcsnlen stops at
    // PL_LINK_CHARS even without a terminator. The colours are not loaded here.
    const wchar_t* link = p->link[axis == PL_AXIS_BOTTOM ? 0 : 1];
    f.link.assign(link, wcsnlen(link, PL_LINK_CHARS));
    f.link_enabled = true;
  } else {
    f.link.clear();
    f.link_enabled = false;
  }
  const PlotAxis& a = p->axis[axis];
  // Any stored value other than 1 is shown as off.
  f.title_shown = a.title_shown == 1 ? 1 : 0;
  f.title.assign(a.title.text, wcsnlen(a.title.text, PL_TEXT_CHARS));
  f.axis_shown = pl_is_hidden(a.style) ? 0 : 1;
  f.thickness = a.line_width;
  f.major_grid = a.major_grid_shown == 1 ? 1 : 0;
  f.major_ticks = a.major_ticks_shown == 1 ? 1 : 0;
  f.minor_grid = a.minor_grid_shown == 1 ? 1 : 0;
  f.minor_ticks = a.minor_ticks_shown == 1 ? 1 : 0;
  f.labels_shown = a.labels_shown == 1 ? 1 : 0;
  f.major_divisions = a.major_divisions;
  f.minor_divisions = a.minor_divisions;
}

void AxisPage::LoadAxisPage() {
  if (!Ready()) return;
  const PlotRecord* p = Plot();
  int axis = ChosenAxis();
  if (axis < 0) {
    const int cur = p->current_curve;
    // With no radio set, the right axis is chosen when the current curve's low nibble of axes is
    // 1, else the left. The index is checked against curve_count and PL_MAX_CURVES first, since it
    // comes from a decoded record. For example, curve 0 with axes 0x01 chooses right.
    const bool right = p->curve_count > 0 && cur >= 0 && cur < p->curve_count && cur < PL_MAX_CURVES &&
                       (p->curve[cur].axes & 0x0F) == 1;
    axis = right ? PL_AXIS_RIGHT : PL_AXIS_LEFT;
    f.choice[axis] = 1;
  }
  LoadAxisFields(axis);
  Show();
  // Cleared after Show, so loading the fields does not count as an edit.
  modified = 0;
  loaded = 1;
}

void AxisPage::OnSelectAxis(int axis) {
  if (axis < 0 || axis > 3) return;
  // Store first, so f.choice holds the newly clicked radio. The previous axis's typed fields are
  // replaced, not written to the graph.
  Store();
  if (f.choice[axis] == 0 || Plot() == nullptr) return;
  LoadAxisFields(axis);
  Show();
}

void AxisPage::ApplyColors(PlotAxis* a) const {
  if (f.color_changed[kAxisTitleColor]) a->title.font.color = RgbOf(f.color[kAxisTitleColor]);
  if (f.color_changed[kAxisLabelColor]) a->label_font.color = RgbOf(f.color[kAxisLabelColor]);
  if (f.color_changed[kAxisLineColor]) a->line_color = RgbOf(f.color[kAxisLineColor]);
  if (f.color_changed[kAxisMajorColor]) {
    a->major_grid_color = RgbOf(f.color[kAxisMajorColor]);
    a->major_tick_color = RgbOf(f.color[kAxisMajorColor]);
  }
  if (f.color_changed[kAxisMinorColor]) {
    a->minor_grid_color = RgbOf(f.color[kAxisMinorColor]);
    a->minor_tick_color = RgbOf(f.color[kAxisMinorColor]);
  }
}

bool AxisPage::DivisionsFit(bool all_axes) {
  const PlotRecord* p = Plot();
  const int chosen = ChosenAxis();
  bool linear = false;  // a linear axis among those written
  bool minor = false;   // an axis that takes the page's minor count
  // For example, with a logarithmic chosen axis a major count of 30 passes (limit 255) and the
  // minor count is not checked. On a linear axis the same 30 is refused with the range 1 to 20.
  // With all_axes the minor count is always checked.
  for (int i = 0; i < 4; ++i) {
    if (!all_axes && i != chosen) continue;
    const bool log = p->axis[i].log == 1;
    linear = linear || !log;
    minor = minor || !log || all_axes;
  }
  const int major_high = linear ? kMaxMajorDivisions : kMaxLogMajorDivisions;
  if (f.major_divisions < kMinDivisions || f.major_divisions > major_high) {
    FieldMessage(EnterIntegerBetween(kMinDivisions, major_high));
    return false;
  }
  if (minor && (f.minor_divisions < kMinDivisions || f.minor_divisions > kMaxMinorDivisions)) {
    FieldMessage(EnterIntegerBetween(kMinDivisions, kMaxMinorDivisions));
    return false;
  }
  return true;
}

bool AxisPage::ApplyAxis() {
  // Unmodified, or with no graph or no chosen axis, nothing is stored and true is returned.
  if (modified == 0) return true;
  Store();
  PlotRecord* p = Plot();
  const int axis = ChosenAxis();
  if (p == nullptr || axis < 0) return true;
  // A count the graph would not keep is refused before anything is written.
  if (!DivisionsFit(false)) return false;
  PlotAxis& a = p->axis[axis];
  ApplyColors(&a);
  SetShown(&a, f.axis_shown);
  a.title_shown = f.title_shown == 1 ? 1 : 0;
  a.title.length = StoreFieldText(a.title.text, PL_TEXT_CHARS, f.title);
  if (ValidThickness(f.thickness)) a.line_width = static_cast<uint8_t>(f.thickness);
  a.major_grid_shown = f.major_grid == 1 ? 1 : 0;
  a.major_ticks_shown = f.major_ticks == 1 ? 1 : 0;
  a.minor_grid_shown = f.minor_grid == 1 ? 1 : 0;
  a.minor_ticks_shown = f.minor_ticks == 1 ? 1 : 0;
  a.labels_shown = f.labels_shown == 1 ? 1 : 0;
  a.major_divisions = static_cast<uint8_t>(f.major_divisions);
  // A logarithmic axis always keeps 9 minor divisions, whatever was typed.
  a.minor_divisions = a.log == 1 ? 9 : static_cast<uint8_t>(f.minor_divisions);
  // Null for the top and right axes, so neither can clear a link.
  wchar_t* stored = axis == PL_AXIS_BOTTOM || axis == PL_AXIS_LEFT ? p->link[axis == PL_AXIS_BOTTOM ? 0 : 1] : nullptr;
  if (f.link.size() < static_cast<size_t>(kLinkMinChars)) {
    // A link shortened to fewer than 3 characters takes the axis's link
    // away; a short one the page was loaded with stays as it is.
    if (stored == nullptr || f.link != stored) {
      f.link.clear();
      if (stored != nullptr) stored[0] = L'\0';
    }
  } else {
    // Its result is not used here: a refused expression keeps the stored link and leaves its
    // message in link_result.
    ApplyLinkExpression();
  }
  Repaint();
  modified = 0;
  // Cleared only after the write, so a later apply does not write these colours again.
  for (bool& m : f.color_changed) m = false;
  Show();
  return true;
}

int AxisPage::ApplyLinkExpression() {
  f.link_result.clear();
  const int axis = ChosenAxis();
  PlotRecord* p = Plot();
  if (p == nullptr || (axis != PL_AXIS_BOTTOM && axis != PL_AXIS_LEFT)) return 0;
  // The document's busy flag must be 0 before evaluation; it is held at 1 during it and set back
  // to 0 on every path that sets it.
  int32_t* doc_busy = target_->DocumentBusy();
  ReadoutCalculator* calc = target_->Calculator();
  if (doc_busy == nullptr || *doc_busy != 0 || target_->ApplicationBusy() || calc == nullptr) {
    f.link_result = kLinkInternalError;
    return 0;
  }
  // Longer than the 63 characters the edit allows: refused, and the stored link stays.
  if (f.link.size() > static_cast<size_t>(kLinkEditLimit)) {
    f.link_result = kLinkInvalid;
    return 0;
  }
  const wchar_t letter = axis == PL_AXIS_BOTTOM ? L'x' : L'y';
  if (!LinkUsesVariable(f.link.c_str(), letter)) {
    // The read-out would never run it: refused, the stored link stays.
    FieldMessage(kLinkMustUseVariable);
    return 0;
  }
  *doc_busy = 1;
  // The user's x (or y) is put back afterwards at full precision, set or not.
  double saved = 0.0;
  const bool was_set = calc->Variable(letter, &saved);
  // The link is evaluated with its variable at the axis's minimum.
  calc->BindVariable(letter, p->axis[axis].minimum);
  wchar_t result[kLinkResultChars] = {};
  const int ok = calc->EvaluateExpression(f.link.c_str(), result, nullptr, nullptr);
  int stored = 0;
  if (ok != 1) {
    f.link_result = kLinkInvalid;
  } else {
    f.link_result = result;
    wchar_t* link = p->link[axis == PL_AXIS_BOTTOM ? 0 : 1];
    // Copies the terminator too; the length is at most 63 by the check above.
    std::wmemcpy(link, f.link.c_str(), f.link.size() + 1);
    stored = 1;
  }
  calc->RestoreVariable(letter, saved, was_set);
  *doc_busy = 0;
  return stored;
}

bool AxisPage::OnApply() {
  // The document is marked and repainted only when something was modified.
  if (modified != 0) {
    // A refused count keeps the sheet open on the page, the mark set.
    if (!ApplyAxis()) return false;
    MarkDocument();
    Repaint();
  }
  modified = 0;
  for (bool& m : f.color_changed) m = false;
  return true;
}

void AxisPage::OnApplyToAll() {
  if (modified == 0) return;
  Store();
  PlotRecord* p = Plot();
  if (p == nullptr) return;
  // Checked against all four axes, so the minor count is checked even when every axis is
  // logarithmic.
  if (!DivisionsFit(true)) return;
  for (PlotAxis& a : p->axis) ApplyColors(&a);
  PlotAxis& bottom = p->axis[PL_AXIS_BOTTOM];
  PlotAxis& top = p->axis[PL_AXIS_TOP];
  PlotAxis& left = p->axis[PL_AXIS_LEFT];
  PlotAxis& right = p->axis[PL_AXIS_RIGHT];
  const uint8_t title_shown = f.title_shown == 1 ? 1 : 0;
  // "Show Axis" off hides all four; on shows the bottom and left axes only.
  bottom.title_shown = title_shown;
  SetShown(&bottom, f.axis_shown);
  top.title_shown = title_shown;
  // The top and right axes change only when their partner has just been hidden, so turning the
  // axis on leaves them as they were.
  if (pl_is_hidden(bottom.style)) SetShown(&top, f.axis_shown);
  left.title_shown = title_shown;
  SetShown(&left, f.axis_shown);
  right.title_shown = title_shown;
  if (pl_is_hidden(left.style)) SetShown(&right, f.axis_shown);
  // The title text, link and fonts are not written to all axes; only the colours, switches,
  // thickness and counts are.
  for (PlotAxis& a : p->axis) {
    if (ValidThickness(f.thickness)) a.line_width = static_cast<uint8_t>(f.thickness);
    a.major_grid_shown = f.major_grid == 1 ? 1 : 0;
    a.major_ticks_shown = f.major_ticks == 1 ? 1 : 0;
    a.minor_grid_shown = f.minor_grid == 1 ? 1 : 0;
    a.minor_ticks_shown = f.minor_ticks == 1 ? 1 : 0;
    a.labels_shown = f.labels_shown == 1 ? 1 : 0;
    a.major_divisions = static_cast<uint8_t>(f.major_divisions);
    a.minor_divisions = static_cast<uint8_t>(f.minor_divisions);
  }
  Repaint();
  modified = 0;
  for (bool& m : f.color_changed) m = false;
  MarkDocument();
}

void AxisPage::OnSetDefault() { SetDefault(); }

void AxisPage::ChooseFont(bool title) {
  Store();
  PlotRecord* p = Plot();
  const int axis = ChosenAxis();
  if (p == nullptr || axis < 0) return;
  PlotFont& font = title ? p->axis[axis].title.font : p->axis[axis].label_font;
  LogFont lf;
  LogFontFromPlotFont(&font, &lf);
  // A cancelled dialog or a failed conversion leaves the font unchanged.
  if (ChooseFontDialog(Questions(), &lf) == 0) return;
  // The copy keeps the font's fields that the conversion does not set. Its handle is cleared after
  // the old one is released, so the new font holds no released handle before pl_font_renew makes
  // one.
  PlotFont chosen = font;
  if (PlotFontFromLogFont(&lf, &chosen) == 0) return;
  pl_font_release(&font);
  chosen.handle = nullptr;
  font = chosen;
  pl_font_renew(&font);
  Repaint();
  MarkDocument();
}

void AxisPage::OnTitleFont() { ChooseFont(true); }
void AxisPage::OnLabelFont() { ChooseFont(false); }

}  // namespace velamor
