// The General page's rules.
#include "graph/general_page.h"

#include <cwchar>

#include "shell/edit_real.h"

namespace velamor {

namespace {

// Takes the three low bytes of a packed colour, lowest first, for pl_rgb; the top byte is dropped.
PlotRgb RgbOf(uint32_t c) {
  return pl_rgb(static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                static_cast<uint8_t>((c >> 16) & 0xFF));
}

}  // namespace

// A list outside the enum is ignored. The mark makes OnApply write this colour.
void GeneralPage::PickColor(int list, uint32_t color) {
  if (list < 0 || list >= kGeneralColorLists) return;
  f.color[list] = color;
  f.color_changed[list] = true;
  Changed();
}

// The page loads the first time it is painted, and only while loaded is still 0.
void GeneralPage::OnPaint() {
  if (loaded == 0) LoadGeneralPage();
}

// The title flag is normalised to 0 or 1. The modified flag is cleared after Show, so the page
// starts out unmodified.
void GeneralPage::LoadGeneralPage() {
  if (!Ready()) return;
  const PlotRecord* p = Plot();
  f.title_shown = p->title_shown != 0 ? 1 : 0;
  f.title.assign(p->title.text, wcsnlen(p->title.text, PL_TEXT_CHARS));
  f.max_points = p->max_points;
  Show();
  modified = 0;
  loaded = 1;
}

// The colours are written only when marked. The point limit is clamped and the clamped value is
// shown before it is stored: 2000 becomes 1024 and 10 becomes 32.
bool GeneralPage::OnApply() {
  PlotRecord* p = Plot();
  if (modified != 0 && p != nullptr) {
    Store();
    if (f.color_changed[kGeneralTitleColor]) p->title.font.color = RgbOf(f.color[kGeneralTitleColor]);
    if (f.color_changed[kGeneralFrameColor]) p->frame_color = RgbOf(f.color[kGeneralFrameColor]);
    if (f.color_changed[kGeneralBackgroundColor]) p->background = RgbOf(f.color[kGeneralBackgroundColor]);
    p->title.length = StoreFieldText(p->title.text, PL_TEXT_CHARS, f.title);
    p->title_shown = f.title_shown != 0 ? 1 : 0;
    // Outside 32..1024 the nearer limit is taken and shown at once.
    if (f.max_points < kMinPointsPerCurve) f.max_points = kMinPointsPerCurve;
    if (f.max_points > kMaxPointsPerCurve) f.max_points = kMaxPointsPerCurve;
    Show();
    p->max_points = f.max_points;
    MarkDocument();
    Repaint();
  }
  // Only the title colour's mark is cleared. The frame and background marks stay set, so those
  // colours are written again on each later apply that has changes.
  f.color_changed[kGeneralTitleColor] = false;
  modified = 0;
  return true;
}

// The chosen font goes straight into the record; the page is only marked changed. A cancelled or
// failed dialog returns before the old font is released.
void GeneralPage::OnTitleFont() {
  PlotRecord* p = Plot();
  if (p == nullptr) return;
  PlotFont& font = p->title.font;
  LogFont lf;
  LogFontFromPlotFont(&font, &lf);
  if (ChooseFontDialog(Questions(), &lf) == 0) return;
  PlotFont chosen = font;
  if (PlotFontFromLogFont(&lf, &chosen) == 0) return;
  pl_font_release(&font);
  chosen.handle = nullptr;
  font = chosen;
  pl_font_renew(&font);
  Changed();
  MarkDocument();
  Repaint();
}

void GeneralPage::OnSetDefault() { SetDefault(); }

}  // namespace velamor
