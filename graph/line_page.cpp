// The Line page's rules.
#include "graph/line_page.h"

#include <cmath>

#include "graph/style_combo.h"
#include "shell/edit_real.h"

namespace velamor {

namespace {

// The lowest byte of c goes as pl_rgb's first argument, the next byte as the second and the third
// byte as the third; the top byte is dropped. For example, 0x00332211 gives pl_rgb(0x11, 0x22,
// 0x33).
PlotRgb RgbOf(uint32_t c) {
  return pl_rgb(static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                static_cast<uint8_t>((c >> 16) & 0xFF));
}

// The size list holds widths 1 to 7, so width w is shown as selection w - 1, and selection s is
// written back as width s + 1.
constexpr int kWidthItems = 7;
// A text this long or longer is never parsed and counts as 0.
constexpr size_t kNumberTextTooLong = 30;

}  // namespace

// A 30-character text gives 0.0 at once. Anything shorter goes to EditRealValue, so callers still
// have to check the result for infinities.
double LineNumberValue(const std::wstring& text) {
  if (text.size() >= kNumberTextTooLong) return 0.0;
  return EditRealValue(text);
}

// If both orientation flags are 1, horizontal wins. The result is null when there is no plot or
// when neither flag is set; Slots makes the same choice.
int32_t* LinePage::Count() {
  PlotRecord* p = Plot();
  if (p == nullptr) return nullptr;
  if (f.horizontal == 1) return &p->href_count;
  if (f.vertical == 1) return &p->vref_count;
  return nullptr;
}

PlotLineItem* LinePage::Slots() {
  PlotRecord* p = Plot();
  if (p == nullptr) return nullptr;
  if (f.horizontal == 1) return p->href;
  if (f.vertical == 1) return p->vref;
  return nullptr;
}

// A horizontal line's position is its y1 and its range runs x1..x2; a vertical line swaps the
// axes. The edit flag is cleared because the three texts now match the slot. A width of 3 selects
// item 2, and a width of 0 or 8 selects nothing (-1).
void LinePage::ShowSlot(const PlotLineItem& line) {
  const bool h = f.horizontal == 1;
  f.position = FullPrecisionText(h ? line.pos.y1 : line.pos.x1);
  f.minimum = FullPrecisionText(h ? line.pos.x1 : line.pos.y1);
  f.maximum = FullPrecisionText(h ? line.pos.x2 : line.pos.y2);
  f.numbers_edited = false;
  f.width_selection = line.width >= 1 && line.width <= kWidthItems ? line.width - 1 : -1;
}

void LinePage::ReadSlot(PlotLineItem* line, bool numbers) const {
  // The width is written only while a size is selected; selection 2 writes width 3.
  if (f.width_selection >= 0) line->width = f.width_selection + 1;
  if (!numbers) return;
  // Only a number read is written: a field that holds none (an infinity as
  // shown included) or one beyond the reals keeps what the slot held.
  const auto take = [](const std::wstring& text, double* slot) {
    const double v = LineNumberValue(text);
    if (std::isfinite(v)) *slot = v;
  };
  const bool h = f.horizontal == 1;
  take(f.position, h ? &line->pos.y1 : &line->pos.x1);
  take(f.minimum, h ? &line->pos.x1 : &line->pos.y1);
  take(f.maximum, h ? &line->pos.x2 : &line->pos.y2);
}

void LinePage::EnableButtons() {
  // Add is offered while there is room for one more line. Remove is offered only when the
  // selection names an existing line.
  f.add_enabled = f.line_count < PL_MAX_ITEMS;
  f.remove_enabled = f.current_line >= 0 && f.current_line < f.line_count;
}

void LinePage::PickStyle(int selection) {
  f.style_selection = selection;
  f.style_changed = true;
  Changed();
}

void LinePage::NumbersEdited() {
  f.numbers_edited = true;
  Changed();
}

void LinePage::PickColor(uint32_t color) {
  f.color = color;
  f.color_changed = true;
  Changed();
}

void LinePage::OnPaint() {
  // LoadLinePage sets loaded at its end, so the page loads once per widget; later paints do
  // nothing.
  if (loaded == 0) LoadLinePage();
}

void LinePage::LoadLinePage() {
  if (!Ready()) return;
  PlotRecord* p = Plot();
  // The style field of every stored line in both lists is reset to 0, bounded by PL_MAX_ITEMS in
  // case a stored count is too large.
  for (int i = 0; i < p->href_count && i < PL_MAX_ITEMS; ++i) p->href[i].style = 0;
  for (int i = 0; i < p->vref_count && i < PL_MAX_ITEMS; ++i) p->vref[i].style = 0;
  RefreshLinePage();
  Show();
  // Cleared after the refresh, because RefreshLinePage calls Changed and would otherwise leave a
  // freshly loaded page marked as modified.
  modified = 0;
  loaded = 1;
}

void LinePage::RefreshLinePage() {
  // With no orientation chosen, the page falls back to horizontal lines.
  if (f.horizontal != 1 && f.vertical != 1) {
    f.horizontal = 1;
    f.vertical = 0;
  }
  const int32_t* count = Count();
  const PlotLineItem* slots = Slots();
  if (count == nullptr || slots == nullptr) return;
  f.line_count = *count;
  // A selection outside the current list falls back to the first slot.
  if (f.current_line < 0 || f.current_line >= f.line_count) f.current_line = 0;
  ShowSlot(slots[f.current_line]);
  EnableButtons();
  Changed();
}

void LinePage::OnOrientation() {
  Store();
  RefreshLinePage();
  Show();
}

// Store copies the controls into f first, and the list's selection then replaces current_line. An
// out-of-range selection returns before anything is shown or enabled.
void LinePage::OnSelChangeLine(int selection) {
  Store();
  f.current_line = selection;
  const PlotLineItem* slots = Slots();
  if (slots == nullptr || selection < 0 || selection >= f.line_count) return;
  ShowSlot(slots[selection]);
  EnableButtons();
  Show();
}

// The numbers are written only when edited, and the colour and style only when their change marks
// are set. Index checks against both the count and PL_MAX_ITEMS keep the write inside the slot
// array.
void LinePage::ApplyLine(int index) {
  const int32_t* count = Count();
  PlotLineItem* slots = Slots();
  if (count == nullptr || slots == nullptr || index < 0 || index >= *count || index >= PL_MAX_ITEMS) return;
  PlotLineItem& line = slots[index];
  ReadSlot(&line, f.numbers_edited);
  if (f.color_changed) line.color = RgbOf(f.color);
  if (f.style_changed) line.line_style = SelectedStyleCode(StyleListKind::Line, f.style_selection);
}

bool LinePage::OnApply() {
  if (modified != 0) {
    Store();
    ApplyLine(f.current_line);
    // What was written is now what the line holds.
    f.numbers_edited = false;
    MarkDocument();
    Repaint();
  }
  // The style's change mark stays: a style once picked is written again.
  modified = 0;
  f.color_changed = false;
  return true;
}

void LinePage::OnApplyToAll() {
  if (modified == 0) return;
  Store();
  const int32_t* count = Count();
  if (count == nullptr) return;
  f.line_count = *count;
  // Every line takes the shown numbers, edited or not.
  f.numbers_edited = true;
  // Each line from 0 to count-1 goes through ApplyLine, so every line takes the same numbers,
  // width, and any marked colour or style.
  for (int i = 0; i < f.line_count && i < PL_MAX_ITEMS; ++i) ApplyLine(i);
  f.numbers_edited = false;
  MarkDocument();
  Repaint();
  modified = 0;
  f.color_changed = false;
}

// The new line is appended at index count and becomes the selected one. Nothing is added when the
// list is full or when a line already sits at the typed position.
void LinePage::OnAdd() {
  Store();
  int32_t* count = Count();
  PlotLineItem* slots = Slots();
  if (count == nullptr || slots == nullptr || *count >= PL_MAX_ITEMS || *count < 0) return;
  const double position = LineNumberValue(f.position);
  const bool horizontal = f.horizontal == 1;
  for (int i = 0; i < *count; ++i)
    if ((horizontal ? slots[i].pos.y1 : slots[i].pos.x1) == position) return;
  const int index = *count;
  f.current_line = index;
  *count += 1;
  f.line_count = *count;
  PlotLineItem& line = slots[index];
  // A new line starts from no position, so a field that holds no number
  // gives 0 rather than what a removed line left in the slot.
  line.pos = {};
  ReadSlot(&line, true);
  // The style is 0 here, matching what LoadLinePage gives every loaded line.
  line.style = 0;
  if (f.color_changed) line.color = RgbOf(f.color);
  MarkDocument();
  Repaint();
  RefreshLinePage();
  Show();
}

void LinePage::OnRemove() {
  Store();
  int32_t* count = Count();
  PlotLineItem* slots = Slots();
  if (count == nullptr || slots == nullptr || *count < 1 || *count > PL_MAX_ITEMS) return;
  if (f.current_line < 0 || f.current_line >= *count) return;
  // The selected line goes; the later ones move down one place.
  for (int i = f.current_line; i + 1 < *count; ++i) slots[i] = slots[i + 1];
  *count -= 1;
  f.line_count = *count;
  // Removing the last line, for example index 2 of 3, moves the selection back to the first line.
  if (f.current_line >= f.line_count) f.current_line = 0;
  MarkDocument();
  Repaint();
  RefreshLinePage();
  Show();
}

void LinePage::OnSetDefault() { SetDefault(); }

}  // namespace velamor
