// The rules of the text, line and rectangle or ellipse dialogs on a plot
// record with its fonts.
#include <gtest/gtest.h>

#include <cwchar>

#include "graph/plot_item_edit.h"
#include "support/plot_fixture.h"

using namespace velamor;
using velamor::testing::PlotWithFonts;

namespace {

// The anchors in the placement cases and in every dialog call are screen points measured against
// this view; an anchor such as x 800 falls outside it, and TextDialogInit refuses it.
const ScreenRect kView{100, 50, 700, 450};  // 600 x 400

// Appends a text at slot text_count and then counts it. The caller must keep text_count below the
// record's capacity and the string within the text buffer. Renewing the font gives the text a
// handle that the font and removal tests can take and watch.
void AddText(PlotRecord* p, const wchar_t* text) {
  PlotText& t = p->text[p->text_count++];
  std::wcscpy(t.text, text);
  t.length = static_cast<int32_t>(std::wcslen(text));
  pl_font_renew(&t.font);
}

// Only the index is set, and a set index means the dialog edits that existing text; a
// default-built state asks for a new text instead, which TextDialogInit gives slot 0 in an empty
// record.
TextDialogState Existing(int index) {
  TextDialogState s;
  s.index = index;
  return s;
}

}  // namespace

TEST(ItemDialogPlacement, MovedLeftAndUpOnlyAtTheRightAndBottomEdges) {
  struct Case {
    DcPoint anchor;
    DcPoint placed;
  } cases[] = {
      {{200, 100}, {200, 100}},  // inside
      {{650, 100}, {500, 100}},  // right edge: ends at 700
      {{200, 400}, {200, 350}},  // bottom edge: ends at 450
      {{650, 430}, {500, 350}},
      {{90, 40}, {90, 40}},      // left and top: not moved
  };
  for (const Case& c : cases) {
    // The 200 and 100 are the dialog's width and height. For anchor 650, 650 + 200 passes the
    // view's right edge of 700, so x becomes 700 − 200 = 500; for y 400, 400 + 100 passes 450, so
    // y becomes 450 − 100 = 350. An anchor left of or above the view is returned as it was.
    const DcPoint p = PlaceItemDialog(kView, c.anchor, 200, 100);
    EXPECT_EQ(p.x, c.placed.x);
    EXPECT_EQ(p.y, c.placed.y);
  }
  EXPECT_TRUE(AnchorInView(kView, {700, 450})) << "edges included";
  EXPECT_FALSE(AnchorInView(kView, {701, 450}));
  // A rectangle whose left equals its right holds no point, even one on its edge.
  EXPECT_FALSE(AnchorInView(ScreenRect{10, 10, 10, 200}, {10, 20})) << "no width";
}

TEST(TextDialogRules, PreconditionsOfTheStart) {
  PlotWithFonts plot;
  TextDialogState s;
  // Each refusal below has a different cause: no record, the flag saying there is no document, an
  // anchor outside the view, an index past the texts, and a full record.
  EXPECT_FALSE(TextDialogInit(nullptr, true, kView, {200, 200}, &s));
  EXPECT_FALSE(TextDialogInit(plot.get(), false, kView, {200, 200}, &s)) << "no document";
  EXPECT_FALSE(TextDialogInit(plot.get(), true, kView, {800, 200}, &s)) << "anchor outside";
  // Index 0 is refused here because the record still has no texts.
  s = Existing(0);
  EXPECT_FALSE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s)) << "no text 0";
  for (int i = 0; i < 16; ++i) AddText(plot.get(), L"t");
  // A fresh state asks for a new text again, and with 16 texts stored there is no slot left for
  // it.
  s = TextDialogState{};
  EXPECT_FALSE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s)) << "a 17th text is refused";
  // Editing needs no free slot, so the last of the 16 texts can still be opened.
  s = Existing(15);
  EXPECT_TRUE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s)) << "editing with 16 texts works";
  EXPECT_TRUE(s.existing);
}

TEST(TextDialogRules, LoadingTrimsAndKeepsLongTextsWhole) {
  PlotWithFonts plot;
  AddText(plot.get(), L"Hello  \t");
  // Only the stored orientation code matters here: TextSetOrientation writes 0x27 for kText270,
  // and loading maps it back to that choice.
  plot->text[0].font.orientation = 0x27;
  std::wstring longer(256, L'a');
  AddText(plot.get(), longer.c_str());
  TextDialogState s = Existing(0);
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s));
  // Loading strips the trailing spaces and the tab from the shown text, while the record keeps
  // them.
  EXPECT_EQ(s.text, L"Hello");
  EXPECT_EQ(s.orientation, kText270);
  s = Existing(1);
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s));
  EXPECT_EQ(s.text, longer) << "a text from a file longer than the edit's typing limit is loaded whole";
  int modified = 0;
  // A null measure and one modified callback: OK on an unchanged, over-long existing text reports
  // Changed, stores it back with all 256 characters and marks the document once.
  EXPECT_EQ(TextDialogOk(plot.get(), &s, kView, {200, 200}, nullptr, [&] { ++modified; }), TextOkOutcome::Changed);
  EXPECT_EQ(plot->text_count, 2) << "kept, never deleted on OK";
  EXPECT_EQ(plot->text[1].length, 256);
  EXPECT_EQ(std::wstring(plot->text[1].text), longer);
  EXPECT_EQ(modified, 1);
  // The trimmed text, left as shown, keeps its white space; edited, it is
  // stored as the user left it.
  s = Existing(0);
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s));
  EXPECT_EQ(TextDialogOk(plot.get(), &s, kView, {200, 200}, nullptr, nullptr), TextOkOutcome::Changed);
  EXPECT_STREQ(plot->text[0].text, L"Hello  \t");
  EXPECT_EQ(plot->text[0].length, 8);
  s = Existing(0);
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s));
  s.text = L"Hello!";
  EXPECT_EQ(TextDialogOk(plot.get(), &s, kView, {200, 200}, nullptr, nullptr), TextOkOutcome::Changed);
  EXPECT_STREQ(plot->text[0].text, L"Hello!");
  EXPECT_EQ(plot->text[0].length, 6);
  // A text the record cannot hold is not stored: an existing one goes.
  s = Existing(1);
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s));
  // 257 characters, one more than the 256 the record was just shown to hold.
  s.text = longer + L"a";
  EXPECT_EQ(TextDialogOk(plot.get(), &s, kView, {200, 200}, nullptr, nullptr), TextOkOutcome::Removed);
  // The removal leaves only the "Hello!" text at slot 0.
  EXPECT_EQ(plot->text_count, 1);
}

TEST(TextDialogRules, NewTextPlacedInFractionsOfTheClientArea) {
  PlotWithFonts plot;
  plot->client_width = 600;
  plot->client_height = 400;
  TextDialogState s;
  // The anchor is 60 pixels right of and 40 below the view's top-left corner (100, 50), so the new
  // text starts at 60/600 and 40/400 of the client area.
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {160, 90}, &s));
  EXPECT_EQ(s.index, 0);
  EXPECT_FALSE(s.existing);
  s.text = L"Sample";
  s.orientation = kText90;
  int modified = 0;
  // A measure that reports 60 by 20 pixels, so the far corner is (60 + 60)/600 and (40 + 20)/400.
  auto extent = [](const PlotText&, int32_t* w, int32_t* h) {
    *w = 60;
    *h = 20;
    return true;
  };
  EXPECT_EQ(TextDialogOk(plot.get(), &s, kView, {160, 90}, extent, [&] { ++modified; }), TextOkOutcome::Added);
  EXPECT_EQ(plot->text_count, 1);
  const PlotText& t = plot->text[0];
  EXPECT_DOUBLE_EQ(t.rect.x1, 60.0 / 600);
  EXPECT_DOUBLE_EQ(t.rect.y1, 40.0 / 400);
  EXPECT_DOUBLE_EQ(t.rect.x2, 120.0 / 600);
  EXPECT_DOUBLE_EQ(t.rect.y2, 60.0 / 400);
  // kText90 is stored as code 9. A new text gets owner 0, and its font handle is created on OK.
  EXPECT_EQ(t.font.orientation, 9);
  EXPECT_EQ(t.owner, 0);
  EXPECT_NE(t.font.handle, nullptr);
  EXPECT_EQ(modified, 1);
  EXPECT_TRUE(s.applied);

  // Without a measure the box is 4 pixels a character by 8.
  TextDialogState b;
  // An anchor on the view's corner gives an offset of 0, so "abc" spans 3 × 4 = 12 pixels across
  // and 8 down.
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {100, 50}, &b));
  b.text = L"abc";
  TextDialogOk(plot.get(), &b, kView, {100, 50}, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(plot->text[1].rect.x2, 12.0 / 600);
  EXPECT_DOUBLE_EQ(plot->text[1].rect.y2, 8.0 / 400);

  // An empty new text adds nothing; a small graph takes no text.
  TextDialogState e;
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {100, 50}, &e));
  EXPECT_EQ(TextDialogOk(plot.get(), &e, kView, {100, 50}, nullptr, nullptr), TextOkOutcome::NothingAdded);
  EXPECT_EQ(plot->text_count, 2);
  // 99 pixels is too narrow for a new text, while the 600 used above was wide enough; the refusal
  // also leaves applied false and the count at 2.
  plot->client_width = 99;
  TextDialogState small;
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {100, 50}, &small));
  small.text = L"x";
  EXPECT_EQ(TextDialogOk(plot.get(), &small, kView, {100, 50}, nullptr, nullptr), TextOkOutcome::TooSmall);
  EXPECT_FALSE(small.applied);
  EXPECT_EQ(plot->text_count, 2);
}

TEST(TextDialogRules, EmptyingTheSecondOfThreeTextsFreesOnlyItsOwnFont) {
  PlotWithFonts plot;
  AddText(plot.get(), L"one");
  AddText(plot.get(), L"two");
  AddText(plot.get(), L"three");
  DcFont* third = plot->text[2].font.handle;
  // The extra reference lifts the count to 2, so the check below shows that removing text 1
  // neither releases nor recreates this font.
  third->add_ref();  // watch the third text's font
  TextDialogState s = Existing(1);
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s));
  s.text.clear();
  int modified = 0;
  EXPECT_EQ(TextDialogOk(plot.get(), &s, kView, {200, 200}, nullptr, [&] { ++modified; }), TextOkOutcome::Removed);
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(plot->text_count, 2);
  EXPECT_STREQ(plot->text[1].text, L"three");
  EXPECT_EQ(plot->text[1].font.handle, third) << "the moved text keeps its font";
  EXPECT_EQ(third->refs(), 2) << "not released by the removal";
  // The vacated last slot is cleared: no font handle, zero length and an empty string.
  EXPECT_EQ(plot->text[2].font.handle, nullptr);
  EXPECT_EQ(plot->text[2].length, 0);
  EXPECT_EQ(plot->text[2].text[0], L'\0');
  // Drops the reference taken for watching.
  third->release();
}

TEST(TextDialogRules, ReadOnlyTextsStoreNothingButTakeColourAndFont) {
  PlotWithFonts plot;
  AddText(plot.get(), L"report");
  plot->text[0].owner = 3;
  TextDialogState s = Existing(0);
  s.read_only = true;
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s));
  // A read-only text refuses a new orientation and keeps code 0, yet the colour and font calls
  // below still change the record.
  EXPECT_FALSE(TextSetOrientation(plot.get(), &s, kText90));
  EXPECT_EQ(plot->text[0].font.orientation, 0);
  TextSetColor(plot.get(), s, 0x0000FF);
  // The dialog's 0x0000FF is stored as pl_rgb(255, 0, 0): the low byte of the dialog value becomes
  // the red part.
  EXPECT_EQ(plot->text[0].font.color, pl_rgb(255, 0, 0));
  LogFont lf = TextFontForDialog(plot.get(), s);
  // 10 points × 96 / 72 = 13.3, rounded to 13 pixels, given as a negative height.
  EXPECT_EQ(lf.height, -13) << "10 points at 96 dpi";
  lf.weight = 700;
  // A height of −16 pixels goes back to 16 × 72 / 96 = 12 points, and weight 700 becomes the bold
  // style, as the checks below show.
  lf.height = -16;
  // Hold the old font alive, so the comparison below is between two live
  // objects rather than with a freed address the allocator may hand back.
  DcFont* before = plot->text[0].font.handle->add_ref();
  const int before_refs = before->refs();
  EXPECT_TRUE(TextTakeFont(plot.get(), s, lf));
  DcFont* after = plot->text[0].font.handle;
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  // TextTakeFont replaces the handle and releases one reference of the old font, so the count
  // taken just before drops by one.
  EXPECT_EQ(before->refs(), before_refs - 1) << "the old font is released";
  EXPECT_EQ(after->desc().weight, 700);
  EXPECT_EQ(after->desc().pixel_height, 16);
  before->release();
  EXPECT_EQ(plot->text[0].font.style, PL_FONT_BOLD);
  EXPECT_EQ(plot->text[0].font.size, 12);
  EXPECT_EQ(plot->text[0].font.color, pl_rgb(255, 0, 0)) << "the colour stays";
  s.text = L"changed";
  // OK on a read-only text stores none of the typed text, yet it still marks the state as applied.
  EXPECT_EQ(TextDialogOk(plot.get(), &s, kView, {200, 200}, nullptr, nullptr), TextOkOutcome::ReadOnly);
  EXPECT_STREQ(plot->text[0].text, L"report");
  EXPECT_TRUE(s.applied);
}

TEST(TextDialogRules, OrientationCodes) {
  PlotWithFonts plot;
  AddText(plot.get(), L"t");
  TextDialogState s = Existing(0);
  ASSERT_TRUE(TextDialogInit(plot.get(), true, kView, {200, 200}, &s));
  EXPECT_TRUE(TextSetOrientation(plot.get(), &s, kText90));
  EXPECT_EQ(plot->text[0].font.orientation, 9);
  // Setting the orientation the text already has returns false, so the caller can skip the
  // repaint.
  EXPECT_FALSE(TextSetOrientation(plot.get(), &s, kText90)) << "unchanged: no repaint";
  EXPECT_TRUE(TextSetOrientation(plot.get(), &s, kText270));
  EXPECT_EQ(plot->text[0].font.orientation, 0x27);
  // A choice outside the known orientations gives −1.
  EXPECT_EQ(TextOrientationChoice(5), -1);
}

TEST(LineDialogRules, DashedLineWithAnArrowAtTheEnd) {
  PlotWithFonts plot;
  LineDialogState s;
  s.index = 0;
  // Index 0 is refused while line_count is 0.
  EXPECT_FALSE(LineDialogInit(plot.get(), &s)) << "no line";
  plot->line_count = 1;
  PlotLineItem& line = plot->line[0];
  line.line_style = 0x20;
  line.arrows = 0x21;
  line.width = 3;
  line.color = pl_rgb(0, 0, 255);
  ASSERT_TRUE(LineDialogInit(plot.get(), &s));
  // Loading maps style 0x20 to selection 1, arrow bits 0x21 to an end arrow with a filled head,
  // width 3 to size selection 2, and the blue pl_rgb to the sample value 0xFF0000.
  EXPECT_EQ(s.style_selection, 1);
  EXPECT_EQ(s.arrow, kArrowEnd);
  EXPECT_EQ(s.shape, kArrowFilled);
  EXPECT_EQ(s.size_selection, 2);
  EXPECT_EQ(s.sample_color, 0xFF0000u);
  // Nothing is flagged as changed yet, so the apply must write the style, arrows and width back as
  // they were.
  LineDialogApply(plot.get(), &s);
  EXPECT_EQ(line.line_style, 0x20) << "OK without changes keeps the style";
  EXPECT_EQ(line.arrows, 0x21);
  EXPECT_EQ(line.width, 3);
  s.arrow = kArrowNone;
  s.shape = kArrowOpen;
  s.style_changed = true;
  s.style_selection = -1;
  s.color_changed = true;
  s.color = 0x00FF00;
  // Size selection 6 gives width 7, in line with width 3 loading as selection 2.
  s.size_selection = 6;
  LineDialogApply(plot.get(), &s);
  EXPECT_EQ(line.arrows, 0x02);
  EXPECT_EQ(line.line_style, 0x10) << "no selection gives solid";
  EXPECT_EQ(line.color, pl_rgb(0, 255, 0));
  EXPECT_EQ(s.sample_color, 0x00FF00u);
  EXPECT_EQ(line.width, 7);
  // The apply clears both change flags, so a second apply without new edits keeps the style and
  // colour.
  EXPECT_FALSE(s.style_changed);
  EXPECT_FALSE(s.color_changed);
}

TEST(ShapeDialogRules, FillAndStyleBits) {
  PlotWithFonts plot;
  plot->rect_count = 1;
  PlotShape& r = plot->rect[0];
  // High nibble 0x30 loads as style selection 2. Any set low bit reads as filled, and width 2
  // loads as size selection 1.
  r.shape_style = 0x33;  // dotted, filled, bit 1 set too
  r.width = 2;
  ShapeDialogState s;
  s.index = 0;
  ASSERT_TRUE(ShapeDialogInit(plot.get(), &s));
  EXPECT_TRUE(s.filled);
  EXPECT_EQ(s.style_selection, 2);
  EXPECT_EQ(s.size_selection, 1);
  s.filled = false;
  ShapeDialogApply(plot.get(), &s);
  EXPECT_EQ(r.shape_style, 0x30) << "unchecking Fill clears the whole low nibble";
  s.style_changed = true;
  s.style_selection = 1;
  s.filled = true;
  s.fill_color_changed = true;
  s.fill_color = 0x0000FF;
  ShapeDialogApply(plot.get(), &s);
  // Selection 1 puts 0x20 in the high nibble, and filling sets only bit 0 of the low nibble,
  // giving 0x21.
  EXPECT_EQ(r.shape_style, 0x21);
  EXPECT_EQ(r.fill_color, pl_rgb(255, 0, 0));
  ShapeDialogState e;
  e.ellipse = true;
  e.index = 0;
  // An ellipse state looks in the ellipse list, which is empty here, even though rectangle 0
  // exists.
  EXPECT_FALSE(ShapeDialogInit(plot.get(), &e)) << "no ellipse";
  EXPECT_STREQ(ShapeDialogCaption(true), L"Ellipse Properties");
  EXPECT_STREQ(ShapeDialogCaption(false), L"Rectangle Properties");
}
