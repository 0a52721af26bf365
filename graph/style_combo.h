// The four style lists of the graph editor, drawn by the program: colours
// (a swatch per item and an item that opens the colour dialog), the ways of
// joining the points of a curve, the curve markers and the line styles.
// Here are their tables, the rules of selecting and reading a value, the
// colour pick and the pictures of the items, drawn on a device context.
// The lists never touch a plot record. Qt-free.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dc.h"
#include "platform/services.h"

namespace velamor {

// One item of a list: the name (the colour names reach the status bar) and
// the value it carries.
struct StyleItem {
  const wchar_t* text;
  uint32_t value;
};

enum class StyleListKind { Color, Connect, Marker, Line };

// The colour list: 16 named colours, "Custom" and "...".
inline constexpr int kColorNamedCount = 16;
inline constexpr int kColorCustomItem = 16;
inline constexpr int kColorPickItem = 17;
inline constexpr int kColorItemCount = 18;
inline constexpr uint32_t kCustomColorStart = 0x404040;  // (64, 64, 64)
extern const StyleItem kPlotColorTable[kColorItemCount];

inline constexpr int kConnectItemCount = 5;
inline constexpr int kMarkerItemCount = 20;
inline constexpr int kLineItemCount = 6;
extern const StyleItem kConnectItems[kConnectItemCount];
extern const StyleItem kMarkerItems[kMarkerItemCount];
extern const StyleItem kLineStyleItems[kLineItemCount];

// What an owner reads from a list without a selection.
inline constexpr uint32_t kNoSelectionColor = 0;
inline constexpr uint8_t kNoSelectionCode = 0x10;

// Items of a list and its table (the colour list's values are its own copy).
int StyleItemCount(StyleListKind kind);
const StyleItem* StyleTable(StyleListKind kind);

// The first item whose code equals `code`, or -1 (the owner then leaves the
// selection as it was).
int FindStyleItem(StyleListKind kind, uint32_t code);
// The code of a selection of the connect, marker or line list: 0x10 for no
// selection (or an index outside the table).
uint8_t SelectedStyleCode(StyleListKind kind, int selection);

// The state of one colour list: its own copy of the colour values, Custom
// included, and the selection (-1 none).
struct ColorListModel {
  ColorListModel();
  uint32_t colors[kColorItemCount];
  int selection = -1;
  // The colour of the selection; 0 without one ("..." carries 0 too).
  uint32_t SelectedColor() const;
  // The user picks an item. "..." runs the colour dialog started from the
  // Custom colour: confirmed, the choice becomes Custom and Custom the
  // selection; cancelled, the selection stays what it was. True when the
  // user's pick took (the owner's change mark is set only then).
  bool Pick(int index, Prompter* prompter);
};

// "Color: " and the item's name for items 0..16; empty for "..." and for no
// item (the status-bar text shown when an item is drawn).
std::wstring ColorStatusText(int index);

// ---- Pictures ------------------------------------------------------------------------
// Each draws one item's picture inside the item rectangle (right and bottom
// excluded) in the sample colour; an index outside the table draws nothing.
// The device context's selection is restored afterwards.
void DrawColorSwatch(DcContext* dc, const DcRect& item, int index, uint32_t color);
void DrawConnectPicture(DcContext* dc, const DcRect& item, int index, uint32_t sample);
void DrawMarkerPicture(DcContext* dc, const DcRect& item, int index, uint32_t sample);
void DrawLinePicture(DcContext* dc, const DcRect& item, int index, uint32_t sample);

// The height the list's control takes: the selection field, 8 items and four
// 3-D edges.
int StyleListHeight(int field_height, int item_height, int edge_height);

}  // namespace velamor
