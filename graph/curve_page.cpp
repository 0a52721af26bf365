// The Curve page's rules.
#include "graph/curve_page.h"

#include <cwchar>

#include "graph/style_combo.h"
#include "shell/edit_real.h"

namespace velamor {

namespace {

// Splits a packed colour into its three low bytes, lowest first, and passes them to pl_rgb in that
// order; the top byte is ignored. For example, 0x00FF8040 passes 0x40, 0x80 and 0xFF.
PlotRgb RgbOf(uint32_t c) {
  return pl_rgb(static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                static_cast<uint8_t>((c >> 16) & 0xFF));
}

// Maps a stored width of 1..items to list row 0..items-1. Anything else, including 0, gives -1,
// which means no selection. For example, width 3 gives row 2, and width 9 with 8 items gives -1.
int SizeSelection(int value, int items) { return value >= 1 && value <= items ? value - 1 : -1; }

// Gives the kind whose codes each style list is looked up in, indexed by CurveStyleList. Both
// drop-line lists use line styles, so the order here must follow the enum.
constexpr StyleListKind kStyleKinds[kCurveStyleLists] = {StyleListKind::Line, StyleListKind::Connect,
                                                         StyleListKind::Marker, StyleListKind::Line,
                                                         StyleListKind::Line};

}  // namespace

// A valid index lies below both the record's curve count and the fixed slot limit, so no slot past
// either is read or written. Without a plot record, no index is valid.
bool CurvePage::ValidCurve(int index) const {
  const PlotRecord* p = Plot();
  return p != nullptr && index >= 0 && index < p->curve_count && index < PL_MAX_CURVES;
}

// An edit marks the page changed only when there is a current curve to write it into; otherwise
// the edit is dropped.
void CurvePage::ChangeHandler() {
  const PlotRecord* p = Plot();
  if (p == nullptr || p->curve_count < 1 || !ValidCurve(f.current_curve)) return;
  Changed();
}

// A list outside the enum is ignored. The change mark is what makes ApplyCurve write this list's
// style code; a list without a mark leaves the record's style as it is.
void CurvePage::PickStyle(int list, int selection) {
  if (list < 0 || list >= kCurveStyleLists) return;
  f.style[list] = selection;
  f.style_changed[list] = true;
  ChangeHandler();
}

void CurvePage::PickColor(int list, uint32_t color) {
  if (list < 0 || list >= kCurveColorLists) return;
  f.color[list] = color;
  f.color_changed[list] = true;
  ChangeHandler();
}

// The caller must pass a valid curve. The line style byte holds the line pattern in its high
// nibble and the connect style in its low nibble, and each is looked up on its own. A code with no
// matching item leaves the earlier selection in place, while a connect nibble of 0 clears the
// connect selection.
void CurvePage::LoadStyles(int curve) {
  const PlotCurve& c = Plot()->curve[curve];
  const int line = FindStyleItem(StyleListKind::Line, c.line.style & 0xF0);
  if (line >= 0) f.style[kCurveLineStyle] = line;
  const int connect = FindStyleItem(StyleListKind::Connect, c.line.style & 0x0F);
  if (connect >= 0) f.style[kCurveConnect] = connect;
  if ((c.line.style & 0x0F) == 0) f.style[kCurveConnect] = -1;
  const int marker = FindStyleItem(StyleListKind::Marker, c.marker.style);
  if (marker >= 0) f.style[kCurveMarker] = marker;
}

// The connect list's sample uses the line colour, because the connection is drawn with the curve's
// line.
void CurvePage::LoadSamples(int curve) {
  const PlotCurve& c = Plot()->curve[curve];
  f.sample[kCurveLineStyle] = pl_rgb_value(c.line.color);
  f.sample[kCurveConnect] = pl_rgb_value(c.line.color);
  f.sample[kCurveXDropStyle] = pl_rgb_value(c.v_drop.color);
  f.sample[kCurveYDropStyle] = pl_rgb_value(c.h_drop.color);
  f.sample[kCurveMarker] = pl_rgb_value(c.marker.color);
}

void CurvePage::LoadSizes(int curve) {
  const PlotCurve& c = Plot()->curve[curve];
  f.size[kCurveLineWidth] = SizeSelection(c.line.width, kLineWidthItems);
  f.size[kCurveMarkerSize] = SizeSelection(c.marker.width, kMarkerSizeItems);
  f.size[kCurveXDropWidth] = SizeSelection(c.v_drop.width, kLineWidthItems);
  f.size[kCurveYDropWidth] = SizeSelection(c.h_drop.width, kLineWidthItems);
}

// An out-of-range current curve falls back to slot 0 before that slot's legend is read. Styles,
// samples and sizes are loaded only when the plot has curves; otherwise the fields keep their
// earlier values.
bool CurvePage::OnInitDialog() {
  if (!Ready()) return false;
  PlotRecord* p = Plot();
  if (!ValidCurve(f.current_curve)) f.current_curve = 0;
  f.curve_count = p->curve_count > 0 ? p->curve_count : 0;
  f.enabled = f.curve_count > 0;
  const PlotCurve& c = p->curve[f.current_curve];
  // The copy stops at the first null or at PL_TEXT_CHARS, whichever comes first, so a record text
  // with no terminator is still read within bounds.
  f.legend.assign(c.legend.text, wcsnlen(c.legend.text, PL_TEXT_CHARS));
  f.legend_shown = c.legend_shown == 1 ? 1 : 0;
  if (f.enabled) {
    LoadStyles(f.current_curve);
    LoadSamples(f.current_curve);
    LoadSizes(f.current_curve);
  }
  Show();
  loaded = 1;
  return true;
}

// The selection is stored before it is checked, so an invalid pick becomes the current curve but
// loads nothing.
void CurvePage::OnSelChangeCurve(int selection) {
  const PlotRecord* p = Plot();
  if (p == nullptr || p->curve_count < 1) return;
  f.current_curve = selection;
  if (!ValidCurve(selection)) return;
  LoadStyles(selection);
  LoadSamples(selection);
  const PlotCurve& c = p->curve[selection];
  f.legend.assign(c.legend.text, wcsnlen(c.legend.text, PL_TEXT_CHARS));
  f.legend_shown = c.legend_shown == 1 ? 1 : 0;
  LoadSizes(selection);
  Show();
}

// The legend text, legend flag and every size that has a selection are always written; a size is
// written as row + 1, so row 2 becomes width 3. Styles and colours are written only when their
// change marks are set. The method returns 0 and writes nothing without a valid slot.
int CurvePage::ApplyCurve(int index) {
  PlotRecord* p = Plot();
  if (p == nullptr || p->curve_count < 1 || !ValidCurve(index)) return 0;
  PlotCurve& c = p->curve[index];
  c.legend.length = StoreFieldText(c.legend.text, PL_TEXT_CHARS, f.legend);
  c.legend_shown = f.legend_shown == 1 ? 1 : 0;
  if (f.size[kCurveLineWidth] >= 0) c.line.width = static_cast<uint8_t>(f.size[kCurveLineWidth] + 1);
  auto code = [this](int list) { return SelectedStyleCode(kStyleKinds[list], f.style[list]); };
  // Only the line-pattern nibble is replaced and the connect nibble is kept. For example, a record
  // style of 0x23 with a picked code of 0x50 becomes 0x53.
  if (f.style_changed[kCurveLineStyle])
    c.line.style = static_cast<uint8_t>((c.line.style & 0x0F) | (code(kCurveLineStyle) & 0xF0));
  if (f.style_changed[kCurveConnect])
    c.line.style = static_cast<uint8_t>((c.line.style & 0xF0) | (code(kCurveConnect) & 0x0F));
  if (f.style_changed[kCurveMarker]) c.marker.style = code(kCurveMarker);
  if (f.style_changed[kCurveXDropStyle]) c.v_drop.style = code(kCurveXDropStyle);
  if (f.style_changed[kCurveYDropStyle]) c.h_drop.style = code(kCurveYDropStyle);
  // The legend takes the colour of what the curve draws: its line, else its markers.
  if (f.color_changed[kCurveLineColor]) {
    c.line.color = RgbOf(f.color[kCurveLineColor]);
    // The line colour reaches the legend only while a line pattern is drawn. With no pattern, the
    // legend takes the marker colour instead, or stays unchanged when there are no markers either.
    if ((c.line.style & 0xF0) != 0)
      c.legend.font.color = c.line.color;
    else if (c.marker.style != 0)
      c.legend.font.color = c.marker.color;
  }
  if (f.size[kCurveMarkerSize] >= 0) c.marker.width = static_cast<uint8_t>(f.size[kCurveMarkerSize] + 1);
  if (f.color_changed[kCurveMarkerColor]) {
    c.marker.color = RgbOf(f.color[kCurveMarkerColor]);
    // A new marker colour recolours the legend only when markers are drawn and no line pattern is.
    if (c.marker.style != 0 && (c.line.style & 0xF0) == 0) c.legend.font.color = c.marker.color;
  }
  if (f.size[kCurveXDropWidth] >= 0) c.v_drop.width = static_cast<uint8_t>(f.size[kCurveXDropWidth] + 1);
  if (f.color_changed[kCurveXDropColor]) c.v_drop.color = RgbOf(f.color[kCurveXDropColor]);
  if (f.size[kCurveYDropWidth] >= 0) c.h_drop.width = static_cast<uint8_t>(f.size[kCurveYDropWidth] + 1);
  if (f.color_changed[kCurveYDropColor]) c.h_drop.color = RgbOf(f.color[kCurveYDropColor]);
  // The samples are reloaded from the current curve, not from the slot just written, so after
  // Apply To All the lists still show the current curve.
  if (ValidCurve(f.current_curve)) LoadSamples(f.current_curve);
  Show();
  return 1;
}

namespace {

// After an apply: the page's marks, except the drop-line styles' change
// marks, which stay so that a drop-line style once picked is written again.
void ClearCurveMarks(CurvePage* page) {
  page->modified = 0;
  for (bool& m : page->f.color_changed) m = false;
  page->f.style_changed[kCurveLineStyle] = false;
  page->f.style_changed[kCurveMarker] = false;
  page->f.style_changed[kCurveConnect] = false;
}

}  // namespace

// Store copies the controls into the fields before they are written. The marks are cleared even
// when nothing was modified.
bool CurvePage::OnApply() {
  if (modified != 0) {
    Store();
    ApplyCurve(f.current_curve);
    MarkDocument();
    Repaint();
  }
  ClearCurveMarks(this);
  return true;
}

// The same field values are written into every slot. Each slot keeps any style whose change mark
// is not set, so only the picked styles become shared.
void CurvePage::OnApplyToAll() {
  const PlotRecord* p = Plot();
  if (p == nullptr || p->curve_count < 1) return;
  Store();
  if (!ValidCurve(f.current_curve)) return;
  if (modified != 0) {
    for (int i = 0; i < p->curve_count && i < PL_MAX_CURVES; ++i) ApplyCurve(i);
    MarkDocument();
    Repaint();
  }
  ClearCurveMarks(this);
}

void CurvePage::OnSetDefault() {
  const PlotRecord* p = Plot();
  if (p == nullptr || p->curve_count < 1 || !ValidCurve(f.current_curve)) return;
  SetDefault();
}

// Store runs before the slot is read, so a curve picked in the list is the one whose font is
// edited. The copy is made before the old font is released, so a cancelled or failed dialog leaves
// the font untouched. Its handle is nulled so that pl_font_renew builds a new handle rather than
// reusing the released one.
void CurvePage::OnFont() {
  PlotRecord* p = Plot();
  if (p == nullptr || p->curve_count < 1) return;
  Store();
  if (!ValidCurve(f.current_curve)) return;
  PlotFont& font = p->curve[f.current_curve].legend.font;
  LogFont lf;
  LogFontFromPlotFont(&font, &lf);
  if (ChooseFontDialog(Questions(), &lf) == 0) return;
  PlotFont chosen = font;
  if (PlotFontFromLogFont(&lf, &chosen) == 0) return;
  pl_font_release(&font);
  chosen.handle = nullptr;
  font = chosen;
  pl_font_renew(&font);
  Repaint();
  MarkDocument();
}

}  // namespace velamor
