// One drawing pass of a graph view on the recording device context: the
// selection marks (texts also in print, frame handles only on screen), the
// quiet check failure of a graph without curves, the page fit of a printed
// graph, and the texts the view prints and titles with.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graph/plot_drawing.h"
#include "platform/dc_record.h"
#include "support/owned_columns.h"
#include "support/plot_fixture.h"

namespace velamor {
namespace {

// A 400 x 300 graph with one text, one line, one rectangle and one
// ellipse at known hit rectangles (no drawing needed for the marks).
struct Marks {
  // One item of each kind gets its hit rectangle written straight into the record, so
  // DrawSelectionMarks reads positions without a drawing pass. The frame spans 100..300 by
  // 50..250, which makes it 200 x 200.
  Marks() {
    plot->text_count = plot->line_count = plot->rect_count = plot->ellipse_count = 1;
    plot->hit_text[0] = {120, 60, 180, 80};
    plot->hit_line[0] = {200, 100, 260, 160};
    plot->hit_rect[0] = {110, 170, 150, 210};
    plot->hit_ellipse[0] = {230, 190, 280, 230};
    plot->hit_frame = {100, 50, 300, 250};
  }
  // Runs one marks pass on a fresh recording device context and keeps only its rectangle calls. It
  // also checks that every pen and brush the pass created was released and that the default
  // objects were selected back.
  std::vector<DcCall> Rectangles(bool for_window) {
    RecordingDc dc(400, 300);
    DrawSelectionMarks(plot.get(), &s, &dc, for_window);
    EXPECT_EQ(dc.live_pens(), 0);
    EXPECT_EQ(dc.live_brushes(), 0);
    EXPECT_TRUE(dc.defaults_selected());
    return dc.calls(DcOp::rectangle);
  }
  testing::PlotWithFonts plot;
  PlotViewState s;
};

// Lists the arguments in the order the recorder stores a rectangle: left, top, right, bottom.
std::vector<int32_t> Box(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }

TEST(SelectionMarks, OneMarkForTheFirstSelectedKind) {
  struct Case {
    int index;           // the selection index set to 0
    int32_t direction;   // the line's direction flag
    std::vector<std::vector<int32_t>> boxes;
  };
  // Each handle is an 8 x 8 box centred on a corner of the item's hit rectangle. The line's corner
  // (200,100) gives 196..204 by 96..104. Direction 1 uses the other diagonal, (200,160) and
  // (260,100).
  const Case cases[] = {
      {kSelectedText, 0, {Box(116, 60, 180, 80)}},                       // widened 4 to the left
      {kSelectedLine, 0, {Box(196, 96, 204, 104), Box(256, 156, 264, 164)}},
      {kSelectedLine, 1, {Box(196, 156, 204, 164), Box(256, 96, 264, 104)}},
      {kSelectedRect, 0, {Box(106, 166, 114, 174), Box(146, 206, 154, 214)}},
      {kSelectedEllipse, 0, {Box(226, 186, 234, 194), Box(276, 226, 284, 234)}},
  };
  for (const Case& c : cases) {
    Marks m;
    m.plot->line[0].direction = static_cast<uint8_t>(c.direction);
    m.s.index[c.index] = 0;
    m.s.frame_selected = 1;  // the item's mark comes first
    const std::vector<DcCall> calls = m.Rectangles(true);
    // The frame is selected too, yet the call count equals the item's boxes alone, so its five
    // handles are left out here.
    ASSERT_EQ(calls.size(), c.boxes.size()) << c.index;
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].args, c.boxes[i]) << c.index;
    // The text's mark is a hollow, dotted outline. The shape handles are filled black.
    if (c.index == kSelectedText) {
      EXPECT_EQ(calls[0].pen.style, DC_PEN_DOT);
      EXPECT_EQ(calls[0].pen.color, kTextMarkColor);
      EXPECT_TRUE(calls[0].brush.hollow);
    } else {
      EXPECT_EQ(calls[0].brush.color, dc_rgb(0, 0, 0));
      EXPECT_FALSE(calls[0].brush.hollow);
    }
  }
}

TEST(SelectionMarks, TextMarkedInPrintFrameHandlesOnlyOnScreen) {
  Marks text;
  text.s.index[kSelectedText] = 0;
  // With for_window false, as when printing, the selected text still gets its one mark.
  EXPECT_EQ(text.Rectangles(false).size(), 1u);

  Marks frame;
  frame.s.frame_selected = 1;
  // On paper the frame's handles are left out entirely. On screen all five are drawn.
  EXPECT_TRUE(frame.Rectangles(false).empty());
  const std::vector<DcCall> handles = frame.Rectangles(true);
  ASSERT_EQ(handles.size(), 5u);
  // Frame 200 x 200: half size 200 * 2 * 0.5 * 0.007 = 1.4, kept at 4.
  EXPECT_EQ(handles[0].args, Box(196, 246, 204, 254));  // bottom middle
  // The centre handle sits at the frame's middle (200,150), widened by 4 each way.
  EXPECT_EQ(handles[4].args, Box(196, 146, 204, 154));  // centre
  EXPECT_EQ(handles[0].pen.color, kHandleColor);
  EXPECT_TRUE(handles[0].brush.hollow);
  // Box 1 starts at 96, four pixels left of the frame's left edge at 100.
  EXPECT_EQ(frame.s.handle_boxes[1].left, 96) << "the handle boxes are kept for the mouse";

  Marks none;
  // With nothing selected, no rectangle is drawn at all.
  EXPECT_TRUE(none.Rectangles(true).empty());
}

TEST(DrawPlotPass, AGraphWithoutCurvesFailsQuietly) {
  testing::PlotWithFonts plot;
  RecordingDc dc(400, 300);
  // The pass draws through the record's dc pointer, so it is set to this stack context for the
  // call.
  plot->dc = &dc;
  plot->client_width = 400;
  plot->client_height = 300;
  PlotViewState s;
  std::vector<std::wstring> reported;
  // With no curve, the pass returns false without calling the report callback and without drawing
  // any polyline.
  EXPECT_FALSE(DrawPlotPass(plot.get(), &s, true, [&](const wchar_t* t) { reported.push_back(t); }));
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(dc.count(DcOp::polyline), 0);
  // Cleared so the record keeps no pointer to the context that dies at the end of the scope.
  plot->dc = nullptr;
}

TEST(DrawPlotPass, AutoScalesOnRequestAndCopiesTheHitBoxes) {
  testing::PlotWithFonts plot;
  testing::OwnedColumns cols(2, 4);
  cols.fill(0, {1, 2, 3, 4});
  cols.fill(1, {10, 30, 20, 40});
  cols[0].kind = ML_KIND_X;
  cols[1].kind = ML_KIND_Y;
  DataColumn* x = &cols[0];
  DataColumn* y = &cols[1];
  // Adding the first curve returns 0, and the test stops here if it does not.
  ASSERT_EQ(pl_curve_add(plot.get(), x, y), 0);
  plot.renew_fonts();
  RecordingDc dc(400, 300);
  plot->dc = &dc;
  plot->client_width = 400;
  plot->client_height = 300;
  PlotViewState s;
  // A pending request makes the pass scale the axes to the data. The pass then clears the flag and
  // sets the zoom reference.
  s.auto_scale_request = 1;
  std::vector<std::wstring> reported;
  ASSERT_TRUE(DrawPlotPass(plot.get(), &s, true, [&](const wchar_t* t) { reported.push_back(t); }));
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(s.auto_scale_request, 0);
  EXPECT_TRUE(s.zoom_reference.set);
  // The left range must cover the y values 10..40.
  EXPECT_LE(plot->axis[PL_AXIS_LEFT].minimum, 10.0);
  EXPECT_GE(plot->axis[PL_AXIS_LEFT].maximum, 40.0);
  // After drawing, the view state holds copies of the record's hit boxes for the legend and the
  // bottom title.
  EXPECT_EQ(s.legend_box.right, plot->hit_legend_box.right);
  EXPECT_EQ(s.bottom_title_box.top, plot->hit_axis_title[PL_AXIS_BOTTOM].top);
  plot->dc = nullptr;
}

TEST(PrintedGraph, FitsThePageBoxKeepingTheWindowsAspect) {
  struct Case { double cw, ch; int w, h; double want_w, want_h; };
  // The scale is the smaller of w/cw and h/ch, and both sides are multiplied by it. For 300 x 600
  // into 900 x 1200 that is min(3, 2) = 2, giving 600 x 1200. For 800 x 300 into 900 x 300 it is
  // 1, so the size stays.
  const Case cases[] = {
      {600, 300, 900, 1200, 900, 450},  // twice as wide as high: full width, half the height
      {300, 600, 900, 1200, 600, 1200},
      {500, 500, 900, 600, 600, 600},
      {800, 300, 900, 300, 800, 300},
  };
  for (const Case& c : cases) {
    testing::PlotWithFonts plot;
    plot->client_width = c.cw;
    plot->client_height = c.ch;
    FitPlotToPage(plot.get(), c.w, c.h);
    EXPECT_DOUBLE_EQ(plot->client_width, c.want_w) << c.cw << "x" << c.ch;
    EXPECT_DOUBLE_EQ(plot->client_height, c.want_h) << c.cw << "x" << c.ch;
  }
}

TEST(GraphTexts, TitlesDatesPagesAndMessages) {
  // The trailing "**" is dropped from the title, and kind 0 is suffixed " : CP" while kind 1 is
  // suffixed " : G/w".
  EXPECT_EQ(GraphFrameTitle(L"Admittance 3**", 0), L"Admittance 3 : CP");
  EXPECT_EQ(GraphFrameTitle(L"sample", 1), L"sample : G/w");
  // The date is written as day, month, two-digit year, then the time with zero-padded fields.
  EXPECT_EQ(PrintDateText(LocalTime{2026, 12, 5, 9, 7, 3, 0}), L"05/12/26 - 09:07:03");
  testing::PlotWithFonts plot;
  // With no curves, a request for page 0 starts on page 1 instead. Other pages, or any page once a
  // curve exists, are kept.
  EXPECT_EQ(OptionsStartPage(plot.get(), 0), 1) << "no curves: the Axes page";
  EXPECT_EQ(OptionsStartPage(plot.get(), 3), 3);
  plot->curve_count = 1;
  EXPECT_EQ(OptionsStartPage(plot.get(), 0), 0);
  EXPECT_EQ(ExportFailureText(L"Cannot open file."), L"Cannot export graph: Cannot open file.\r\n");
  // An empty reason is replaced by a general sentence. Both texts end in CR LF.
  EXPECT_EQ(ExportFailureText(L""), L"Cannot export graph: the file could not be written.\r\n");
}

}  // namespace
}  // namespace velamor

namespace velamor {
namespace {

TEST(PrintedPage, HeaderTitleAndDateAboveARuleFooterCreditBelowOne) {
  RecordingDc dc(800, 1000);
  const DcRect header{0, 0, 500, 30};
  DrawPrintHeader(&dc, header, L"Admittance 1 : CP", L"05/12/26 - 09:07:03");
  const std::vector<DcCall> texts = dc.calls(DcOp::draw_text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, L"Admittance 1 : CP");
  // The title in its own room at the left, 2 units above the bottom; the
  // date in its own room at the right; the two rooms apart.
  const std::vector<int32_t>& title_box = texts[0].args;
  // The recorded draw_text arguments are the box's left, top, right and bottom, followed by the
  // format flags.
  ASSERT_EQ(title_box.size(), 5u);
  EXPECT_EQ(title_box[0], 0);
  EXPECT_EQ(title_box[1], 0);
  // Both texts sit bottom-aligned 2 units above the header's bottom at 30. The rule runs along y =
  // 30 across the header's width of 500.
  EXPECT_EQ(title_box[3], 28);
  EXPECT_EQ(title_box[4], int32_t(DC_DT_SINGLELINE | DC_DT_BOTTOM | DC_DT_LEFT | DC_DT_NOPREFIX));
  DcSize title_size{};
  dc.text_extent(L"Admittance 1 : CP", -1, &title_size);
  EXPECT_GE(title_box[2], title_size.cx) << "the title's box holds it";
  EXPECT_EQ(texts[1].text, L"05/12/26 - 09:07:03");
  EXPECT_EQ(texts[1].args[2], 500);
  EXPECT_EQ(texts[1].args[3], 28);
  EXPECT_LE(title_box[2], texts[1].args[0]) << "the title's box ends before the date's";
  EXPECT_EQ(texts[1].args[4], int32_t(DC_DT_SINGLELINE | DC_DT_BOTTOM | DC_DT_RIGHT | DC_DT_NOPREFIX));
  // Text is drawn with a transparent background, and the earlier opaque mode is restored
  // afterwards.
  EXPECT_EQ(texts[0].bk_mode, DC_TRANSPARENT);
  const std::vector<DcSegment> rules = dc.segments();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].y1, 30);
  EXPECT_EQ(rules[0].x2, 500);
  EXPECT_EQ(dc.bk_mode(), DC_OPAQUE) << "the background mode is put back";

  // The credit line whole where the footer holds it, shortened with "..."
  // to the footer's width where it does not.
  RecordingDc foot(800, 1000);
  DcSize credit_size{};
  foot.text_extent(kGraphPrintCredit, -1, &credit_size);
  // Clears what the measurement recorded, so only the footer's own calls are checked.
  foot.clear();
  DrawPrintFooter(&foot, DcRect{0, 0, 800, 30});
  ASSERT_EQ(foot.segments().size(), 1u);
  // The footer's rule lies on its top edge, with the credit drawn right-aligned below it.
  EXPECT_EQ(foot.segments()[0].y1, 0);
  // The whole-credit case needs the credit to fit in 800 units. Otherwise the check below would be
  // testing the shortened path.
  ASSERT_LE(credit_size.cx, 800);
  const std::vector<DcCall> credit = foot.calls(DcOp::draw_text);
  ASSERT_EQ(credit.size(), 1u);
  EXPECT_EQ(credit[0].text, kGraphPrintCredit);
  EXPECT_EQ(credit[0].args[2], 800);
  EXPECT_EQ(credit[0].args[4], int32_t(DC_DT_SINGLELINE | DC_DT_TOP | DC_DT_RIGHT | DC_DT_NOPREFIX));
  EXPECT_EQ(credit[0].text_color, dc_rgb(0, 0, 0));
  EXPECT_TRUE(foot.defaults_selected());
  // A footer half as wide as the credit forces the shortened form. That form keeps a leading part
  // of the credit, ends in "...", and must measure no wider than the room.
  RecordingDc narrow(800, 1000);
  const int32_t room = credit_size.cx / 2;
  DrawPrintFooter(&narrow, DcRect{0, 0, room, 30});
  const std::vector<DcCall> shortened = narrow.calls(DcOp::draw_text);
  ASSERT_EQ(shortened.size(), 1u);
  const std::wstring& shown = shortened[0].text;
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
  EXPECT_EQ(std::wstring(kGraphPrintCredit).compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
  DcSize shown_size{};
  narrow.text_extent(shown.c_str(), -1, &shown_size);
  EXPECT_LE(shown_size.cx, room) << "inside the footer";
  EXPECT_GE(shortened[0].args[0], 0);
}

}  // namespace
}  // namespace velamor
