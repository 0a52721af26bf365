// The rules of the text, line and rectangle or ellipse dialogs.
#include "graph/plot_item_edit.h"

#include <cwchar>
#include <cwctype>

#include "graph/style_combo.h"
#include "shell/edit_real.h"

namespace velamor {

namespace {

// Packs the three low bytes of a colour value into a plot colour, low byte first: 0x00332211 gives
// 0x11, 0x22 and 0x33 in pl_rgb's argument order. The high byte is dropped.
PlotRgb RgbOf(uint32_t c) {
  return pl_rgb(static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                static_cast<uint8_t>((c >> 16) & 0xFF));
}

// Maps an item width to its row in the size list. Widths 1 to kItemSizeCount give rows 0 to 6, so
// width 3 gives row 2. Any other width gives -1, and then no size is selected. The apply functions
// add the 1 back.
int SizeSelection(int32_t width) { return width >= 1 && width <= kItemSizeCount ? width - 1 : -1; }

// Indexed by the orientation choice. TextOrientationCode and TextOrientationChoice translate
// between a choice and its code over these three entries only.
constexpr int32_t kOrientationCodes[3] = {0, 9, 0x27};
// Indexed by ArrowChoice (Begin, End, Both, None). These are the high-nibble values that
// LineDialogInit's switch on arrows & 0xF0 reads back.
constexpr uint8_t kArrowBytes[4] = {0x10, 0x20, 0x30, 0x00};

}  // namespace

DcPoint PlaceItemDialog(const ScreenRect& view, DcPoint anchor, int32_t width, int32_t height) {
  DcPoint p = anchor;
  // Only the right and bottom edges are checked. With view.right 800, anchor.x 700 and width 200,
  // x becomes 600.
  if (p.x + width > view.right) p.x = view.right - width;
  if (p.y + height > view.bottom) p.y = view.bottom - height;
  return p;
}

bool AnchorInView(const ScreenRect& view, DcPoint anchor) {
  // An empty view fails whatever the anchor is.
  if (view.right - view.left == 0 || view.bottom - view.top == 0) return false;
  return anchor.x >= view.left && anchor.x <= view.right && anchor.y >= view.top && anchor.y <= view.bottom;
}

// ---- Text dialog -------------------------------------------------------------------------

int32_t TextOrientationCode(int choice) {
  // A choice outside 0..2 falls back to code 0, the code of the 0° choice.
  return choice >= 0 && choice < 3 ? kOrientationCodes[choice] : 0;
}

int TextOrientationChoice(int32_t code) {
  for (int i = 0; i < 3; ++i)
    if (kOrientationCodes[i] == code) return i;
  return -1;
}

bool TextDialogInit(PlotRecord* plot, bool has_document, const ScreenRect& view, DcPoint anchor,
                    TextDialogState* state) {
  if (plot == nullptr || !has_document || state == nullptr) return false;
  const int count = plot->text_count;
  if (state->index == -1) {
    // A new text needs a free slot, so the count may be at most PL_MAX_ITEMS - 1.
    if (count < 0 || count > PL_MAX_ITEMS - 1) return false;
  } else if (state->index < 0 || state->index >= count || count > PL_MAX_ITEMS) {
    return false;
  }
  if (!AnchorInView(view, anchor)) return false;
  state->existing = false;
  if (state->index == -1) {
    // A new text is edited in slot `count`, the first slot past the texts. text_count grows only
    // when OK adds the text.
    state->index = count;
    state->text.clear();
  } else {
    state->existing = true;
    const PlotText& item = plot->text[state->index];
    // The stored text need not be terminated within PL_TEXT_CHARS, so wcsnlen bounds its length.
    std::wstring text(item.text, wcsnlen(item.text, PL_TEXT_CHARS));
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back()))) text.pop_back();
    state->text = text;
    // shown keeps the trimmed text. TextDialogOk compares against it to recognise an untouched
    // edit.
    state->shown = text;
  }
  // This is read from the slot for a new text as well, so whatever code the free slot holds
  // decides the starting button. An unknown code shows 0°.
  const int choice = TextOrientationChoice(plot->text[state->index].font.orientation);
  state->orientation = choice >= 0 ? choice : kText0;
  return true;
}

bool TextSetOrientation(PlotRecord* plot, TextDialogState* state, int choice) {
  // A read-only text or a choice outside 0..2 changes nothing, not even the state.
  if (plot == nullptr || state->read_only || choice < 0 || choice > 2) return false;
  if (state->index < 0 || state->index >= PL_MAX_ITEMS) return false;
  state->orientation = choice;
  PlotFont& font = plot->text[state->index].font;
  const int32_t code = TextOrientationCode(choice);
  // The same code returns false: the state records the choice, but no repaint is needed.
  if (font.orientation == code) return false;
  font.orientation = code;
  return true;
}

void TextSetColor(PlotRecord* plot, const TextDialogState& state, uint32_t color) {
  if (plot == nullptr || state.index < 0 || state.index >= PL_MAX_ITEMS) return;
  // Writes the record immediately, not at OK.
  plot->text[state.index].font.color = RgbOf(color);
}

LogFont TextFontForDialog(const PlotRecord* plot, const TextDialogState& state) {
  // Without a valid item, a default-constructed LogFont is returned.
  LogFont lf;
  if (plot != nullptr && state.index >= 0 && state.index < PL_MAX_ITEMS)
    LogFontFromPlotFont(&plot->text[state.index].font, &lf);
  return lf;
}

bool TextTakeFont(PlotRecord* plot, const TextDialogState& state, const LogFont& choice) {
  if (plot == nullptr || state.index < 0 || state.index >= PL_MAX_ITEMS) return false;
  // Starts from a copy of the current font, so fields the conversion leaves alone keep their
  // values. If the conversion fails, the record is untouched.
  PlotFont chosen = plot->text[state.index].font;
  if (PlotFontFromLogFont(&choice, &chosen) == 0) return false;
  PlotFont& font = plot->text[state.index].font;
  pl_font_release(&font);
  // The old handle was just released. Clearing it in the copy makes pl_font_renew give the item a
  // new font rather than keep the released handle.
  chosen.handle = nullptr;
  font = chosen;
  pl_font_renew(&font);
  return true;
}

void RemoveTextItem(PlotRecord* plot, int index) {
  if (plot == nullptr || index < 0 || index >= plot->text_count || plot->text_count > PL_MAX_ITEMS) return;
  // The removed text's own font goes; the later texts take their fonts along.
  pl_font_release(&plot->text[index].font);
  // Whole-struct copies move each later text down one slot, font handle included.
  for (int i = index; i + 1 < plot->text_count; ++i) plot->text[i] = plot->text[i + 1];
  plot->text_count -= 1;
  PlotText& freed = plot->text[plot->text_count];
  freed.text[0] = L'\0';
  freed.length = 0;
  freed.rect = PlotRect{0, 0, 0, 0};
  // The last slot's handle now also lives in the slot before it, so it is cleared, not released,
  // leaving it one owner.
  freed.font.handle = nullptr;  // moved to the text before it, not released
}

namespace {

// The box of a new text in fractions of the client area.
void PlaceNewText(PlotRecord* plot, PlotText* item, int length, const ScreenRect& view, DcPoint anchor,
                  const TextExtent& extent) {
  const int32_t left = anchor.x;
  const int32_t top = anchor.y;
  // Without a measured extent, the box is guessed at 4 pixels per character by 8 pixels high. Ten
  // characters give 40 x 8.
  int32_t right = left + 4 * length;
  int32_t bottom = top + 8;
  int32_t w = 0, h = 0;
  if (extent && extent(*item, &w, &h)) {
    right = left + w;
    bottom = top + h;
  }
  const double cw = plot->client_width;
  const double ch = plot->client_height;
  // Offsets from the view's top-left corner are divided by the record's client size. An anchor at
  // x 150 in a view starting at 50, with client width 400, gives 0.25.
  item->rect = PlotRect{(left - view.left) / cw, (top - view.top) / ch, (right - view.left) / cw,
                        (bottom - view.top) / ch};
}

}  // namespace

TextOkOutcome TextDialogOk(PlotRecord* plot, TextDialogState* state, const ScreenRect& view, DcPoint anchor,
                           const TextExtent& extent, const std::function<void()>& modified) {
  // A read-only text stores nothing, but the dialog still counts as applied.
  if (state->read_only) {
    state->applied = true;
    return TextOkOutcome::ReadOnly;
  }
  PlotText& item = plot->text[state->index];
  const std::wstring& text = state->text;
  int length = -1;
  // Compared with the trimmed text the edit was loaded with, so an untouched edit keeps the
  // record's trailing white space.
  if (state->existing && text == state->shown) {
    // Untouched: the text stays as the record holds it.
    length = static_cast<int>(wcsnlen(item.text, PL_TEXT_CHARS));
    item.length = length;
  } else if (TextFieldUnits(text) <= kTextCapacity) {
    length = StoreFieldText(item.text, PL_TEXT_CHARS, text);
    item.length = length;
  }
  TextOkOutcome outcome = TextOkOutcome::NothingAdded;
  // Length 0 means the edit is empty. An empty new text adds nothing.
  if (length >= 1) {
    item.font.orientation = TextOrientationCode(state->orientation);
    if (!state->existing) {
      // TooSmall returns before applied is set and before modified is called.
      if (plot->client_width < kMinClientForText || plot->client_height < kMinClientForText)
        return TextOkOutcome::TooSmall;
      if (item.font.handle == nullptr) pl_font_renew(&item.font);
      PlaceNewText(plot, &item, length, view, anchor, extent);
      // Keeps the high nibble of the style and clears the low nibble.
      item.style &= 0xF0;
      item.owner = 0;
      // Only here does the slot chosen by TextDialogInit become a live text.
      plot->text_count += 1;
      outcome = TextOkOutcome::Added;
    } else {
      outcome = TextOkOutcome::Changed;
    }
    if (modified) modified();
  } else if (state->existing) {
    // Removing shifts the later texts down one place.
    RemoveTextItem(plot, state->index);
    if (modified) modified();
    outcome = TextOkOutcome::Removed;
  }
  state->applied = true;
  return outcome;
}

// ---- Line dialog ----------------------------------------------------------------------------

bool LineDialogInit(const PlotRecord* plot, LineDialogState* state) {
  if (plot == nullptr || state == nullptr) return false;
  if (plot->line_count < 1 || plot->line_count > PL_MAX_ITEMS) return false;
  if (state->index < 0 || state->index >= plot->line_count) return false;
  const PlotLineItem& line = plot->line[state->index];
  // The high nibble of arrows gives the arrowhead choice. Any other value, including 0, shows as
  // None.
  switch (line.arrows & 0xF0) {
    case 0x10: state->arrow = kArrowBegin; break;
    case 0x20: state->arrow = kArrowEnd; break;
    case 0x30: state->arrow = kArrowBoth; break;
    default: state->arrow = kArrowNone; break;
  }
  // Only a low nibble of 1 shows as filled. LineDialogApply writes 1 for filled and 2 for open.
  state->shape = (line.arrows & 0x0F) == 1 ? kArrowFilled : kArrowOpen;
  state->size_selection = SizeSelection(line.width);
  // Only the high nibble of line_style is looked up. An unmatched style keeps the state's previous
  // selection.
  const int style = FindStyleItem(StyleListKind::Line, line.line_style & 0xF0);
  if (style >= 0) state->style_selection = style;
  state->sample_color = pl_rgb_value(line.color);
  return true;
}

void LineDialogApply(PlotRecord* plot, LineDialogState* state) {
  if (plot == nullptr || state->index < 0 || state->index >= PL_MAX_ITEMS) return;
  PlotLineItem& line = plot->line[state->index];
  // Selection -1 leaves the width unchanged. Row 0 gives width 1.
  if (state->size_selection >= 0) line.width = state->size_selection + 1;
  // Colour and style are written only when their lists changed; the flags are reset after each
  // apply.
  if (state->color_changed) {
    const uint32_t c = state->color;
    line.color = RgbOf(c);
    state->sample_color = c;
    state->color_changed = false;
  }
  if (state->style_changed) {
    line.line_style = SelectedStyleCode(StyleListKind::Line, state->style_selection);
    state->style_changed = false;
  }
  const int arrow = state->arrow >= 0 && state->arrow < 4 ? state->arrow : kArrowNone;
  // Arrowhead byte from the choice and the fill: Both with filled gives 0x30 | 1 = 0x31, and None
  // with open gives 0x02.
  line.arrows = static_cast<uint8_t>(kArrowBytes[arrow] | (state->shape == kArrowFilled ? 1 : 2));
}

// ---- Rectangle and ellipse dialog ----------------------------------------------------------

const wchar_t* ShapeDialogCaption(bool ellipse) {
  return ellipse ? L"Ellipse Properties" : L"Rectangle Properties";
}

namespace {

PlotShape* ShapeOf(PlotRecord* plot, const ShapeDialogState& state) {
  // No bounds check here; the callers check the index first.
  return state.ellipse ? &plot->ellipse[state.index] : &plot->rect[state.index];
}

}  // namespace

bool ShapeDialogInit(const PlotRecord* plot, ShapeDialogState* state) {
  if (plot == nullptr || state == nullptr) return false;
  const int count = state->ellipse ? plot->ellipse_count : plot->rect_count;
  if (count < 1 || count > PL_MAX_ITEMS) return false;
  if (state->index < 0 || state->index >= count) return false;
  const PlotShape& shape = state->ellipse ? plot->ellipse[state->index] : plot->rect[state->index];
  // Bit 0 of shape_style is the fill.
  state->filled = (shape.shape_style & 1) != 0;
  state->sample_color = pl_rgb_value(shape.line_color);
  // Shapes also use the line style list.
  const int style = FindStyleItem(StyleListKind::Line, shape.shape_style & 0xF0);
  if (style >= 0) state->style_selection = style;
  state->size_selection = SizeSelection(shape.width);
  return true;
}

void ShapeDialogApply(PlotRecord* plot, ShapeDialogState* state) {
  if (plot == nullptr || state->index < 0 || state->index >= PL_MAX_ITEMS) return;
  PlotShape& shape = *ShapeOf(plot, *state);
  if (state->size_selection >= 0) shape.width = state->size_selection + 1;
  if (state->line_color_changed) {
    shape.line_color = RgbOf(state->line_color);
    state->sample_color = state->line_color;
    state->line_color_changed = false;
  }
  if (state->fill_color_changed) {
    shape.fill_color = RgbOf(state->fill_color);
    state->fill_color_changed = false;
  }
  if (state->style_changed) {
    const uint8_t code = SelectedStyleCode(StyleListKind::Line, state->style_selection);
    // Keeps the low nibble, which holds the fill bit, and takes only the high nibble of the chosen
    // style code.
    shape.shape_style = static_cast<uint8_t>((shape.shape_style & 0x0F) | (code & 0xF0));
    state->style_changed = false;
  }
  // Filled sets bit 0. Not filled clears the whole low nibble, not only bit 0.
  if (state->filled)
    shape.shape_style |= 1;
  else
    shape.shape_style &= 0xF0;
}

}  // namespace velamor
