// The style lists' tables, selection rules, colour pick and pictures,
// drawn on the recording device context.
#include <gtest/gtest.h>

#include "graph/style_combo.h"
#include "platform/dc_record.h"
#include "support/fake_services.h"

using namespace velamor;
using velamor::testing::ScriptedPrompter;

// Colours keep red in the low byte, so 0x008000 reads green and 0x800000 navy. The custom item
// starts at 0x404040 and the pick item holds 0.
TEST(StyleCombo, TablesAndSelectionRules) {
  EXPECT_EQ(StyleItemCount(StyleListKind::Color), 18);
  EXPECT_EQ(kPlotColorTable[3].value, 0x008000u) << "green is (0, 128, 0), red in the low byte";
  EXPECT_EQ(kPlotColorTable[6].value, 0x800000u) << "navy is (0, 0, 128)";
  EXPECT_EQ(kPlotColorTable[kColorCustomItem].value, 0x404040u);
  EXPECT_EQ(kPlotColorTable[kColorPickItem].value, 0u);
  // FindStyleItem gives an item's index or -1. For example, marker 0x21 is item 8, line code 0 is
  // item 5, and connect code 0 is not listed.
  struct Case {
    StyleListKind kind;
    uint32_t code;
    int index;
  } cases[] = {
      {StyleListKind::Marker, 0, 0},      {StyleListKind::Marker, 0x21, 8}, {StyleListKind::Marker, 0x71, 18},
      {StyleListKind::Marker, 0x33, -1},  {StyleListKind::Line, 0, 5},      {StyleListKind::Line, 0x20, 1},
      {StyleListKind::Line, 0x60, -1},    {StyleListKind::Connect, 5, 4},   {StyleListKind::Connect, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindStyleItem(c.kind, c.code), c.index) << c.code;
  // With no selection (-1), both lists read 0x10. The last marker item (19) and line item 5 read
  // 0.
  EXPECT_EQ(SelectedStyleCode(StyleListKind::Line, -1), 0x10) << "no selection reads solid";
  EXPECT_EQ(SelectedStyleCode(StyleListKind::Marker, -1), 0x10) << "no selection reads circle";
  EXPECT_EQ(SelectedStyleCode(StyleListKind::Marker, 19), 0) << "the last, empty marker item";
  EXPECT_EQ(SelectedStyleCode(StyleListKind::Line, 5), 0);
  // With these arguments the height is 20 + 128 + 8 = 156.
  EXPECT_EQ(StyleListHeight(20, 16, 2), 20 + 8 * 16 + 8);
}

// A plain item (2) is taken without the prompter. A cancelled pick returns false and keeps item 2.
// A confirmed one moves to the custom item and stores the chosen colour there. Done checks every
// scripted answer was used. ColorStatusText names items 0 and 16 and is empty for 17 and -1.
TEST(StyleCombo, ColourPickKeepsThePreviousColourWhenCancelled) {
  ScriptedPrompter prompter;
  ColorListModel list;
  EXPECT_EQ(list.SelectedColor(), 0u) << "no selection gives 0";
  EXPECT_TRUE(list.Pick(2, &prompter));
  EXPECT_EQ(list.SelectedColor(), 0x0000FFu);
  prompter.ChooseColor(0x123456, false);
  EXPECT_FALSE(list.Pick(kColorPickItem, &prompter)) << "a cancelled pick marks nothing";
  EXPECT_EQ(list.selection, 2) << "the previous colour stays";
  EXPECT_EQ(list.SelectedColor(), 0x0000FFu);
  prompter.ChooseColor(0x123456);
  EXPECT_TRUE(list.Pick(kColorPickItem, &prompter));
  EXPECT_EQ(list.selection, kColorCustomItem);
  EXPECT_EQ(list.SelectedColor(), 0x123456u);
  EXPECT_TRUE(prompter.Done());
  EXPECT_EQ(ColorStatusText(0), L"Color: Black");
  EXPECT_EQ(ColorStatusText(16), L"Color: Custom");
  EXPECT_EQ(ColorStatusText(17), L"");
  EXPECT_EQ(ColorStatusText(-1), L"");
}

// Seeing records the start colour of each dialog. The first is the custom item's initial 0x404040.
// The second is the first pick's 0xABCDEF, so a confirmed pick also becomes the next dialog's
// start.
TEST(StyleCombo, ColourPickStartsFromTheCustomColour) {
  // The colour dialog sees the Custom colour as its start.
  struct Seeing : ScriptedPrompter {
    bool Color(ColorRef* c, ColorRef* custom) override {
      seen.push_back(*c);
      return ScriptedPrompter::Color(c, custom);
    }
    std::vector<ColorRef> seen;
  } prompter;
  ColorListModel list;
  prompter.ChooseColor(0xABCDEF).ChooseColor(0, false);
  list.Pick(kColorPickItem, &prompter);
  list.Pick(kColorPickItem, &prompter);
  ASSERT_EQ(prompter.seen.size(), 2u);
  EXPECT_EQ(prompter.seen[0], 0x404040u);
  EXPECT_EQ(prompter.seen[1], 0xABCDEFu);
}

namespace {

// Gives the n-th recorded call's arguments for op, or an empty vector when fewer were recorded, so
// a missing call fails the comparison instead of indexing past the end.
std::vector<int32_t> Args(const RecordingDc& dc, DcOp op, size_t n = 0) {
  auto calls = dc.calls(op);
  return n < calls.size() ? calls[n].args : std::vector<int32_t>{};
}

}  // namespace

// Item 0 is one 2-wide line at cy from q to the right edge less q (10 to 30). Items 1, 3 and 4
// each draw one 2d = 4 square: (28,2)-(32,6) hollow, (18,10)-(22,14) hollow, and the centred
// (18,6)-(22,10) filled. No pen or brush is left alive afterwards. Indexes -1 and 5 record no call
// at all.
TEST(StyleCombo, ConnectPicturesAndTheirSquares) {
  // Item 40 x 16 at (0, 0): cx 20, cy 8, q 10, d 4.
  const DcRect item{0, 0, 40, 16};
  {
    RecordingDc dc;
    DrawConnectPicture(&dc, item, 0, 0x0000FF);
    auto seg = dc.segments();
    ASSERT_EQ(seg.size(), 1u);
    EXPECT_EQ(seg[0].x1, 10);
    EXPECT_EQ(seg[0].y1, 8);
    EXPECT_EQ(seg[0].x2, 30);
    EXPECT_EQ(seg[0].pen.width, 2);
    EXPECT_EQ(seg[0].pen.color, 0x0000FFu);
  }
  struct Case {
    int index;
    std::vector<int32_t> square;
    bool filled;
  } cases[] = {{1, {28, 2, 32, 6}, false}, {3, {18, 10, 22, 14}, false}, {4, {18, 6, 22, 10}, true}};
  for (const Case& c : cases) {
    RecordingDc dc;
    DrawConnectPicture(&dc, item, c.index, 0x00FF00);
    auto rects = dc.calls(DcOp::rectangle);
    ASSERT_EQ(rects.size(), 1u) << c.index;
    EXPECT_EQ(rects[0].args, c.square) << c.index;
    EXPECT_EQ(rects[0].brush.hollow, !c.filled) << c.index;
    EXPECT_EQ(dc.live_pens(), 0);
    EXPECT_EQ(dc.live_brushes(), 0);
  }
  RecordingDc none;
  DrawConnectPicture(&none, item, -1, 0);
  DrawConnectPicture(&none, item, 5, 0);
  EXPECT_TRUE(none.calls().empty()) << "no picture outside the table";
}

// The circle's box is cx ± d, cy ± d: (16,4)-(24,12). Item 5 is hollow and 6 filled. The
// triangle's base is at cy + d, its tip at cy - d. The plus's horizontal arm starts 2 further
// left: 20 - 4 - 2 = 14.
TEST(StyleCombo, MarkerPicturesFilledByTheOddCodes) {
  const DcRect item{0, 0, 40, 16};  // cx 20, cy 8, d 4
  RecordingDc dc;
  DrawMarkerPicture(&dc, item, 0, 0);
  DrawMarkerPicture(&dc, item, 19, 0);
  EXPECT_EQ(dc.count(DcOp::ellipse) + dc.count(DcOp::polygon) + dc.count(DcOp::line_to), 0) << "None and the last item are empty";
  DrawMarkerPicture(&dc, item, 5, 0);  // circle, hollow
  DrawMarkerPicture(&dc, item, 6, 0);  // circle, filled
  auto e = dc.calls(DcOp::ellipse);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].args, (std::vector<int32_t>{16, 4, 24, 12}));
  EXPECT_TRUE(e[0].brush.hollow);
  EXPECT_FALSE(e[1].brush.hollow);
  dc.clear();
  DrawMarkerPicture(&dc, item, 11, 0);  // triangle up
  EXPECT_EQ(Args(dc, DcOp::polygon), (std::vector<int32_t>{16, 12, 24, 12, 20, 4}));
  dc.clear();
  DrawMarkerPicture(&dc, item, 2, 0);  // plus: (cx-d-2, cy)-(cx+d, cy), (cx, cy-d)-(cx, cy+d)
  auto seg = dc.segments();
  ASSERT_EQ(seg.size(), 2u);
  EXPECT_EQ(seg[0].x1, 14);
  EXPECT_EQ(seg[0].x2, 24);
  EXPECT_EQ(seg[1].y1, 4);
  EXPECT_EQ(seg[1].y2, 12);
}

// Items 0 to 4 give the five pen styles, all 1 wide. Each runs from left + 2 to right - 2 (2 to
// 48) at the middle row (10 + 26) / 2 = 18.
TEST(StyleCombo, LineSamplesAndColourSwatches) {
  const DcRect item{0, 10, 50, 26};
  struct Case {
    int index;
    DcPenStyle pen;
  } cases[] = {{0, DC_PEN_SOLID}, {1, DC_PEN_DASH}, {2, DC_PEN_DOT}, {3, DC_PEN_DASHDOT}, {4, DC_PEN_DASHDOTDOT}};
  for (const Case& c : cases) {
    RecordingDc dc;
    DrawLinePicture(&dc, item, c.index, 0x112233);
    auto seg = dc.segments();
    ASSERT_EQ(seg.size(), 1u);
    EXPECT_EQ(seg[0].pen.style, c.pen);
    EXPECT_EQ(seg[0].pen.width, 1);
    EXPECT_EQ(seg[0].x1, 2);
    EXPECT_EQ(seg[0].x2, 48);
    EXPECT_EQ(seg[0].y1, 18);
  }
  RecordingDc empty;
  DrawLinePicture(&empty, item, 5, 0);
  EXPECT_TRUE(empty.segments().empty()) << "the empty item draws with no pen";

  // The swatch is the item inset by 2, (2,12)-(48,24), in the item's colour. Four frame fills
  // follow, the first in 0x808080. The pick item instead draws "..." as one line, vertically
  // centred, with no prefix handling.
  RecordingDc dc;
  DrawColorSwatch(&dc, item, 2, 0x0000FF);
  auto fills = dc.calls(DcOp::fill_rect);
  ASSERT_EQ(fills.size(), 5u) << "the swatch and its four frame edges";
  EXPECT_EQ(fills[0].args, (std::vector<int32_t>{2, 12, 48, 24, 0, 0x0000FF}));
  EXPECT_EQ(fills[1].args[5], 0x808080);
  dc.clear();
  DrawColorSwatch(&dc, item, kColorPickItem, 0);
  auto texts = dc.calls(DcOp::draw_text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, L"...");
  EXPECT_EQ(texts[0].args[4], static_cast<int32_t>(DC_DT_SINGLELINE | DC_DT_VCENTER | DC_DT_NOPREFIX));
}
