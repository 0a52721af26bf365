// Tables, selection rules, the colour pick and the item pictures of the
// style lists.
#include "graph/style_combo.h"

#include "shell/edit_real.h"

namespace velamor {

namespace {

// Red sits in the low byte and blue in the third: Rgb(255, 0, 0) is 0x0000FF and Rgb(0, 0, 255) is
// 0xFF0000.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// The frame of a colour swatch: the stock grey brush.
constexpr DcColor kSwatchFrame = Rgb(128, 128, 128);
constexpr int32_t kInset = 2;         // pictures keep 2 pixels from the item's edges
constexpr int32_t kPicturePen = 2;    // connect and marker pictures
constexpr int32_t kSquareHalf = 2;    // the squares of the step pictures

// Selects a pen and a brush for the time of one picture and puts the
// previous ones back (the pen and brush made here are deleted).
class PictureTools {
 public:
  // The hollow brush is selected when no fill is asked for or the solid brush could not be made;
  // the previous pen is taken only when a pen was made.
  PictureTools(DcContext* dc, DcPenStyle style, int32_t width, DcColor color, bool filled) : dc_(dc) {
    pen_ = dc->create_pen(style, width, color);
    if (filled) brush_ = dc->create_solid_brush(color);
    old_pen_ = pen_ != nullptr ? dc->select_pen(pen_) : nullptr;
    old_brush_ = dc->select_brush(brush_ != nullptr ? brush_ : dc->hollow_brush());
  }
  // The previous pen and brush are selected again before the ones made here are deleted.
  ~PictureTools() {
    if (old_brush_ != nullptr) dc_->select_brush(old_brush_);
    if (old_pen_ != nullptr) dc_->select_pen(old_pen_);
    dc_->delete_brush(brush_);
    dc_->delete_pen(pen_);
  }
  // Drawing goes ahead only when a pen was made and selecting it returned a previous pen. A failed
  // brush still leaves the hollow one in place.
  bool ok() const { return pen_ != nullptr && old_pen_ != nullptr; }

 private:
  DcContext* dc_;
  DcPen* pen_ = nullptr;
  DcBrush* brush_ = nullptr;
  DcPen* old_pen_ = nullptr;
  DcBrush* old_brush_ = nullptr;
};

void Segment(DcContext* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc->move_to(x1, y1);
  dc->line_to(x2, y2);
}

void Square(DcContext* dc, int32_t x, int32_t y) {
  dc->rectangle(x - kSquareHalf, y - kSquareHalf, x + kSquareHalf, y + kSquareHalf);
}

// The geometry shared by the connect and marker pictures.
struct PictureBox {
  // For an item 40 wide and 16 high: w 40, h 16, cx left+20, cy top+8, q 10, and d 4, a quarter of
  // the smaller side.
  explicit PictureBox(const DcRect& r)
      : w(r.right - r.left), h(r.bottom - r.top), cx(r.left + w / 2), cy(r.top + h / 2), q(w / 4),
        d(w <= h ? w / 4 : h / 4), top(r.top), bottom(r.bottom) {}
  int32_t w, h, cx, cy, q, d, top, bottom;
};

void Polygon3(DcContext* dc, DcPoint a, DcPoint b, DcPoint c) {
  const DcPoint p[3] = {a, b, c};
  dc->polygon(p, 3);
}

}  // namespace

// The values are Rgb-packed; Custom starts at kCustomColorStart and "..." carries 0, which
// ColorListModel copies at construction.
const StyleItem kPlotColorTable[kColorItemCount] = {
    {L"Black", Rgb(0, 0, 0)},        {L"White", Rgb(255, 255, 255)}, {L"Red", Rgb(255, 0, 0)},
    {L"Green", Rgb(0, 128, 0)},      {L"Blue", Rgb(0, 0, 255)},      {L"Yellow", Rgb(255, 255, 0)},
    {L"Navy", Rgb(0, 0, 128)},       {L"Maroon", Rgb(128, 0, 0)},    {L"Olive", Rgb(128, 128, 0)},
    {L"Purple", Rgb(128, 0, 128)},   {L"Teal", Rgb(0, 128, 128)},    {L"Grey", Rgb(128, 128, 128)},
    {L"Silver", Rgb(192, 192, 192)}, {L"Lime", Rgb(0, 255, 0)},      {L"Magenta", Rgb(255, 0, 255)},
    {L"Aqua", Rgb(0, 255, 255)},     {L"Custom", kCustomColorStart}, {L"...", 0},
};

const StyleItem kConnectItems[kConnectItemCount] = {
    {L"Straight", 1}, {L"Step Horz", 2}, {L"Step Vert", 3}, {L"Step Horz Center", 4}, {L"Step Vert Center", 5},
};

// Bit 0 of a code marks the filled variant, and the remaining bits choose the shape. The last item
// repeats code 0, so a lookup of 0 finds "None" first.
const StyleItem kMarkerItems[kMarkerItemCount] = {
    {L"None", 0},           {L"Dot", 2},           {L"Plus", 4},            {L"Minus", 6},
    {L"Bar", 8},            {L"Circle", 0x10},     {L"Circle", 0x11},       {L"Square", 0x20},
    {L"Square", 0x21},      {L"Diamond", 0x30},    {L"Diamond", 0x31},      {L"Triangle Up", 0x40},
    {L"Triangle Up", 0x41}, {L"Triangle Down", 0x50}, {L"Triangle Down", 0x51}, {L"Triangle Left", 0x60},
    {L"Triangle Left", 0x61}, {L"Triangle Right", 0x70}, {L"Triangle Right", 0x71}, {L"", 0},
};

// The empty last item's 0 maps to no pen style in DrawLinePicture.
const StyleItem kLineStyleItems[kLineItemCount] = {
    {L"Solid", 0x10}, {L"Dash", 0x20}, {L"Dot", 0x30}, {L"Dash Dot", 0x40}, {L"Dash Dot Dot", 0x50}, {L"", 0},
};

int StyleItemCount(StyleListKind kind) {
  switch (kind) {
    case StyleListKind::Color: return kColorItemCount;
    case StyleListKind::Connect: return kConnectItemCount;
    case StyleListKind::Marker: return kMarkerItemCount;
    case StyleListKind::Line: return kLineItemCount;
  }
  // Reached only for a value outside the four enumerators.
  return 0;
}

const StyleItem* StyleTable(StyleListKind kind) {
  switch (kind) {
    case StyleListKind::Color: return kPlotColorTable;
    case StyleListKind::Connect: return kConnectItems;
    case StyleListKind::Marker: return kMarkerItems;
    case StyleListKind::Line: return kLineStyleItems;
  }
  return nullptr;
}

int FindStyleItem(StyleListKind kind, uint32_t code) {
  const StyleItem* table = StyleTable(kind);
  for (int i = 0; i < StyleItemCount(kind); ++i)
    if (table[i].value == code) return i;
  return -1;
}

uint8_t SelectedStyleCode(StyleListKind kind, int selection) {
  // The colour list always gives kNoSelectionCode; other lists give the low byte of the item's
  // value.
  if (kind == StyleListKind::Color || selection < 0 || selection >= StyleItemCount(kind)) return kNoSelectionCode;
  return static_cast<uint8_t>(StyleTable(kind)[selection].value & 0xFF);
}

ColorListModel::ColorListModel() {
  for (int i = 0; i < kColorItemCount; ++i) colors[i] = kPlotColorTable[i].value;
}

uint32_t ColorListModel::SelectedColor() const {
  if (selection < 0 || selection >= kColorItemCount) return kNoSelectionColor;
  return colors[selection];
}

bool ColorListModel::Pick(int index, Prompter* prompter) {
  if (index < 0 || index >= kColorItemCount) return false;
  if (index != kColorPickItem) {
    selection = index;
    return true;
  }
  // The dialog starts from the current Custom colour, and the result is cut to 24 bits before it
  // is stored.
  ColorRef choice = colors[kColorCustomItem];
  if (ChooseColorDialog(prompter, &choice) == 0) return false;  // the previous selection stays
  colors[kColorCustomItem] = choice & 0xFFFFFF;
  selection = kColorCustomItem;
  return true;
}

std::wstring ColorStatusText(int index) {
  // "..." (17) and indices outside the table give an empty text.
  if (index < 0 || index > kColorCustomItem) return {};
  return std::wstring(L"Color: ") + kPlotColorTable[index].text;
}

void DrawColorSwatch(DcContext* dc, const DcRect& item, int index, uint32_t color) {
  // Each side moves in by kInset: item (0, 0, 40, 16) gives r (2, 2, 38, 14).
  const DcRect r{item.left + kInset, item.top + kInset, item.right - kInset, item.bottom - kInset};
  // "..." is drawn as text and is checked before the range test below, which then excludes it.
  if (index == kColorPickItem) {
    DcRect t = r;
    dc->draw_text(L"...", 3, &t, DC_DT_SINGLELINE | DC_DT_VCENTER | DC_DT_LEFT | DC_DT_NOPREFIX);
    return;
  }
  if (index < 0 || index > kColorCustomItem) return;
  DcBrush* fill = dc->create_solid_brush(color);
  DcBrush* frame = dc->create_solid_brush(kSwatchFrame);
  if (fill != nullptr) dc->fill_rect(r, fill);
  // The frame is drawn only when r is non-empty; the fill is attempted either way.
  if (frame != nullptr && r.right > r.left && r.bottom > r.top) {
    // A frame one pixel wide along the inside of the rectangle.
    dc->fill_rect(DcRect{r.left, r.top, r.right, r.top + 1}, frame);
    dc->fill_rect(DcRect{r.left, r.bottom - 1, r.right, r.bottom}, frame);
    dc->fill_rect(DcRect{r.left, r.top, r.left + 1, r.bottom}, frame);
    dc->fill_rect(DcRect{r.right - 1, r.top, r.right, r.bottom}, frame);
  }
  dc->delete_brush(fill);
  dc->delete_brush(frame);
}

void DrawConnectPicture(DcContext* dc, const DcRect& item, int index, uint32_t sample) {
  if (index < 0 || index >= kConnectItemCount) return;
  const uint32_t code = kConnectItems[index].value;
  // The brush is filled for the odd codes 1, 3 and 5, so the square of code 5 is solid and those
  // of codes 2 and 4 are hollow.
  PictureTools tools(dc, DC_PEN_SOLID, kPicturePen, sample, (code & 1) != 0);
  if (!tools.ok()) return;
  const PictureBox b(item);
  // With the 40-by-16 box: code 1 is a level line from cx-10 to cx+10; code 2 runs along bottom-4,
  // rises to top+4 and puts a square at that corner.
  switch (code) {
    case 1:
      Segment(dc, b.cx - b.q, b.cy, b.cx + b.q, b.cy);
      break;
    case 2:
      Segment(dc, b.cx - b.q, b.bottom - b.d, b.cx + b.q, b.bottom - b.d);
      dc->line_to(b.cx + b.q, b.top + b.d);
      Square(dc, b.cx + b.q, b.top + b.d);
      break;
    case 3:
      Segment(dc, b.cx - b.q, b.top + b.d, b.cx - b.q, b.bottom - b.d);
      dc->line_to(b.cx + b.q, b.bottom - b.d);
      break;
    case 4:
      Segment(dc, b.cx - b.q, b.bottom - b.d, b.cx + b.q, b.bottom - b.d);
      // Unlike code 2, the rise goes up to top+kInset rather than top+d.
      dc->line_to(b.cx + b.q, b.top + kInset);
      Square(dc, b.cx, b.bottom - b.d);
      break;
    case 5:
      Segment(dc, b.cx - b.q, b.bottom - kInset, b.cx, b.bottom - kInset);
      dc->line_to(b.cx, b.top + kInset);
      Square(dc, b.cx, b.cy);
      break;
    default:
      break;
  }
}

void DrawMarkerPicture(DcContext* dc, const DcRect& item, int index, uint32_t sample) {
  if (index < 0 || index >= kMarkerItemCount) return;
  const uint32_t code = kMarkerItems[index].value;
  if (code == 0) return;
  PictureTools tools(dc, DC_PEN_SOLID, kPicturePen, sample, (code & 1) != 0);
  if (!tools.ok()) return;
  const PictureBox b(item);
  const int32_t cx = b.cx, cy = b.cy, d = b.d;
  // Bit 0 is masked off so the filled and hollow variants share one shape.
  switch (code & 0xFE) {
    // The dot has a fixed 2-pixel radius whatever the box size.
    case 2: dc->ellipse(cx - 2, cy - 2, cx + 2, cy + 2); break;
    case 4:
      Segment(dc, cx - d - 2, cy, cx + d, cy);
      Segment(dc, cx, cy - d, cx, cy + d);
      break;
    case 6: Segment(dc, cx - d, cy, cx + d, cy); break;
    case 8: Segment(dc, cx, cy - d, cx, cy + d); break;
    case 0x10: dc->ellipse(cx - d, cy - d, cx + d, cy + d); break;
    case 0x20: dc->rectangle(cx - d, cy - d, cx + d, cy + d); break;
    case 0x30: {
      const DcPoint p[4] = {{cx - d, cy}, {cx, cy + d}, {cx + d, cy}, {cx, cy - d}};
      dc->polygon(p, 4);
      break;
    }
    case 0x40: Polygon3(dc, {cx - d, cy + d}, {cx + d, cy + d}, {cx, cy - d}); break;
    case 0x50: Polygon3(dc, {cx - d, cy - d}, {cx + d, cy - d}, {cx, cy + d}); break;
    // Triangle Left has its tip at (cx-d, cy) and its base on the right; Triangle Right mirrors
    // it.
    case 0x60: Polygon3(dc, {cx - d, cy}, {cx + d, cy + d}, {cx + d, cy - d}); break;
    case 0x70: Polygon3(dc, {cx - d, cy + d}, {cx - d, cy - d}, {cx + d, cy}); break;
    default: break;
  }
}

void DrawLinePicture(DcContext* dc, const DcRect& item, int index, uint32_t sample) {
  if (index < 0 || index >= kLineItemCount) return;
  DcPenStyle style = DC_PEN_NULL;
  // A value outside these cases, such as the empty item's 0, keeps DC_PEN_NULL.
  switch (kLineStyleItems[index].value) {
    case 0x10: style = DC_PEN_SOLID; break;
    case 0x20: style = DC_PEN_DASH; break;
    case 0x30: style = DC_PEN_DOT; break;
    case 0x40: style = DC_PEN_DASHDOT; break;
    case 0x50: style = DC_PEN_DASHDOTDOT; break;
    default: break;
  }
  // The line pictures use a 1-pixel pen and are never filled.
  PictureTools tools(dc, style, 1, sample, false);
  if (!tools.ok()) return;
  // The sample line runs across the item's vertical middle, kInset from each end.
  const int32_t m = (item.top + item.bottom) / 2;
  Segment(dc, item.left + kInset, m, item.right - kInset, m);
}

int StyleListHeight(int field_height, int item_height, int edge_height) {
  // With a field 20 high, items 16 high and edges 2 high: 20 + 128 + 8 = 156.
  return field_height + 8 * item_height + 4 * edge_height;
}

}  // namespace velamor
