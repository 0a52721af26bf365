// The graph options' rules on a plot record: the sheet's closing question,
// the Curve, Axes, Line, Scale and General pages, their applies to all and
// the default graph.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>

#include <stdlib.h>

#include "fake_edit_target.h"
#include "graph/axis_page.h"
#include "graph/curve_page.h"
#include "graph/general_page.h"
#include "graph/line_page.h"
#include "graph/scale_page.h"
#include "shell/settings.h"
#include "support/owned_columns.h"

using namespace velamor;
using namespace velamor::testing;

namespace {

// A graph of two curves: a line curve (solid, straight) and a marker curve.
void TwoCurves(PlotRecord* p) {
  // Curve 0 has a non-zero line style, so it draws a line, and its legend is shown. Curve 1 has
  // line style 0 and a marker, so it is a marker-only curve. Its legend colour pl_rgb(1, 2, 3)
  // matches no stroke, so a test can see when the colour rules replace it. The count is written
  // directly, without pl_curve_add.
  p->curve_count = 2;
  std::wcscpy(p->curve[0].legend.text, L"CP");
  p->curve[0].legend_shown = 1;
  p->curve[0].line = PlotStroke{0x11, 2, pl_rgb(0, 0, 255)};
  p->curve[0].marker = PlotStroke{0, 3, pl_rgb(0, 0, 0)};
  std::wcscpy(p->curve[1].legend.text, L"fit");
  p->curve[1].line = PlotStroke{0x00, 1, pl_rgb(0, 0, 0)};
  p->curve[1].marker = PlotStroke{0x21, 4, pl_rgb(0, 128, 0)};
  p->curve[1].legend.font.color = pl_rgb(1, 2, 3);
}

// Each test gets a fresh FakeEditTarget. Its plot record, queued prompter answers, calculator
// variables and counters (modified, redraws, stores, doc_busy) are what the tests set up and then
// check. plot() hands out the record the target still owns.
class Pages : public ::testing::Test {
 protected:
  FakeEditTarget target;
  PlotRecord* plot() { return target.plot.get(); }
};

// A page that records its applies.
struct RecordingPage : OptionsPage {
  // Every apply appends this page's id to the shared vector, so the order across several pages can
  // be read back. It also records applying_from_sheet as it stood during the call. The -1 start
  // value tells a page that was never applied apart from one that saw 0.
  RecordingPage(PlotEditTarget* t, std::vector<int>* order, int id) : OptionsPage(t), order_(order), id_(id) {}
  bool OnApply() override {
    order_->push_back(id_);
    seen_applying = applying_from_sheet;
    return true;
  }
  std::vector<int>* order_;
  int id_;
  int seen_applying = -1;
};

}  // namespace

// ReadIntegerField accepts blanks around the number and a leading minus. It refuses an empty text,
// a fraction, a lone sign and a value beyond int range. On refusal the value is not checked.
TEST(OptionsRules, IntegerFieldsAndFullPrecision) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int value;
  } cases[] = {{L"5", true, 5},   {L" 12 ", true, 12}, {L"-3", true, -3}, {L"", false, 0},
               {L"1.5", false, 0}, {L"x", false, 0},    {L"+", false, 0},  {L"99999999999", false, 0}};
  for (const Case& c : cases) {
    int v = 0;
    // The failure message names the case by the length of its text.
    EXPECT_EQ(ReadIntegerField(c.text, &v), c.ok) << std::wstring(c.text).size();
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  // Each value, including the extremes -2.5e300 and 0, must read back through ml_strtod exactly
  // equal, not just close. The next check shows that the shortest such text is chosen: 0.1 gives
  // "0.1".
  for (double v : {0.1, 1e-9, 123456.789012345, 1.0 / 3.0, -2.5e300, 0.0}) {
    const std::wstring t = FullPrecisionText(v);
    EXPECT_EQ(ml_strtod(t.c_str(), nullptr, nullptr), v) << std::string(t.begin(), t.end());
  }
  EXPECT_EQ(FullPrecisionText(0.1), L"0.1");
  EXPECT_EQ(EnterIntegerBetween(0, 9), L"Enter an integer between 0 and 9.");
}

// When no page is modified, closing the sheet asks nothing and returns false. Once any page is
// marked, it asks "Apply change ?" with Yes/No buttons. No returns false and applies nothing. Yes
// applies every page and returns true.
TEST_F(Pages, ClosingQuestionAppliesInItsOrder) {
  std::vector<int> order;
  RecordingPage curve(&target, &order, 0), axes(&target, &order, 1), line(&target, &order, 2),
      scale(&target, &order, 3), general(&target, &order, 4);
  OptionsPage* pages[5] = {&curve, &axes, &line, &scale, &general};
  EXPECT_FALSE(CloseOptionsSheet(pages, &target)) << "no change: no question";
  EXPECT_TRUE(target.prompter.messages.empty());
  axes.modified = 1;
  // Prompter answers are queued before the call that raises the message. The fake replies with
  // them in order.
  target.prompter.Answer(PromptAnswer::No);
  EXPECT_FALSE(CloseOptionsSheet(pages, &target));
  ASSERT_EQ(target.prompter.messages.size(), 1u);
  EXPECT_EQ(target.prompter.messages[0].text, L"Apply change ?");
  EXPECT_EQ(target.prompter.messages[0].buttons, PromptButtons::YesNo);
  EXPECT_TRUE(order.empty()) << "No applies nothing";
  target.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(CloseOptionsSheet(pages, &target));
  // The apply order is not the order of the array: ids 0, 4, 1, 2, 3 mean Curve, then General,
  // then Axes, Line and Scale. Each page sees applying_from_sheet set while it runs.
  EXPECT_EQ(order, (std::vector<int>{0, 4, 1, 2, 3}));
  EXPECT_EQ(axes.seen_applying, 1);
  EXPECT_EQ(target.redraws, 2) << "the view repaints twice";
  // A request for the Curve page on a graph without curves opens the Axes page instead. With
  // curves, or for any other page, the request stands.
  EXPECT_EQ(FirstOptionsPage(plot(), kOptionsCurve), kOptionsAxes) << "no curves: the Axes page";
  TwoCurves(plot());
  EXPECT_EQ(FirstOptionsPage(plot(), kOptionsCurve), kOptionsCurve);
  EXPECT_EQ(FirstOptionsPage(plot(), kOptionsScale), kOptionsScale);
}

// current_curve 7 points past an empty curve list. Loading still succeeds, but the lists are
// disabled and the curve count reads 0.
TEST_F(Pages, CurvePageLoadsTheCurrentCurve) {
  CurvePage page(&target);
  page.f.current_curve = 7;
  ASSERT_TRUE(page.OnInitDialog());
  EXPECT_FALSE(page.f.enabled) << "without curves the lists are disabled";
  EXPECT_EQ(page.f.curve_count, 0);
  page.ChangeHandler();
  EXPECT_EQ(page.modified, 0) << "no curves: the change handler does nothing";
  TwoCurves(plot());
  plot()->curve[1].v_drop = PlotStroke{0x30, 2, pl_rgb(255, 0, 0)};
  // current_curve is a zero-based index: 1 loads the second curve, "fit".
  CurvePage second(&target);
  second.f.current_curve = 1;
  ASSERT_TRUE(second.OnInitDialog());
  EXPECT_TRUE(second.f.enabled);
  EXPECT_EQ(second.f.legend, L"fit");
  // A list's position is not the stored style byte: marker 0x21 shows as item 8 and line style 0
  // as item 5. Size lists show width minus one: marker width 4 is item 3, and the drop-line width
  // 2 is item 1.
  EXPECT_EQ(second.f.style[kCurveMarker], 8) << "filled square";
  EXPECT_EQ(second.f.style[kCurveConnect], -1) << "connect nibble 0 clears the list";
  EXPECT_EQ(second.f.style[kCurveLineStyle], 5) << "line style 0: the empty item";
  // Samples hold the colour with pl_rgb's first argument in the low byte. pl_rgb(0, 128, 0) reads
  // 0x008000, and v_drop's pl_rgb(255, 0, 0) reads 0x0000FF. This also shows that v_drop feeds the
  // X-drop controls.
  EXPECT_EQ(second.f.sample[kCurveMarker], 0x008000u);
  EXPECT_EQ(second.f.sample[kCurveXDropStyle], 0x0000FFu);
  EXPECT_EQ(second.f.size[kCurveMarkerSize], 3);
  EXPECT_EQ(second.f.size[kCurveXDropWidth], 1);
  EXPECT_EQ(second.f.style[kCurveXDropStyle], -1) << "drop-line styles are not preselected";
  EXPECT_EQ(second.loaded, 1);
  // Without a document the page cannot load, and OnInitDialog returns false.
  target.has_document = false;
  CurvePage none(&target);
  EXPECT_FALSE(none.OnInitDialog());
}

// PickColor takes the same byte order the samples use. 0x0000FF is stored as pl_rgb(255, 0, 0).
TEST_F(Pages, CurvePageLegendColourRules) {
  TwoCurves(plot());
  CurvePage page(&target);
  page.f.current_curve = 1;
  ASSERT_TRUE(page.OnInitDialog());
  page.PickColor(kCurveLineColor, 0x0000FF);
  EXPECT_EQ(page.modified, 1);
  // One apply marks the document once and redraws once. It then clears the page's modified mark
  // and the colour's changed flag, so a later apply does not write that colour again.
  page.OnApply();
  EXPECT_EQ(plot()->curve[1].line.color, pl_rgb(255, 0, 0));
  // Curve 1 has no line, so its legend follows its marker colour and pl_rgb(1, 2, 3) is replaced.
  EXPECT_EQ(plot()->curve[1].legend.font.color, pl_rgb(0, 128, 0)) << "no line: the legend takes the marker colour";
  EXPECT_EQ(target.modified, 1);
  EXPECT_EQ(target.redraws, 1);
  EXPECT_EQ(page.modified, 0);
  EXPECT_FALSE(page.f.color_changed[kCurveLineColor]);

  CurvePage first(&target);
  ASSERT_TRUE(first.OnInitDialog());
  // The legend colour is changed in the record after loading. The check below then shows that
  // applying a marker colour to a curve with a line neither writes the legend colour nor restores
  // the one loaded.
  plot()->curve[0].legend.font.color = pl_rgb(9, 9, 9);
  first.PickColor(kCurveMarkerColor, 0x00FF00);
  first.OnApply();
  EXPECT_EQ(plot()->curve[0].marker.color, pl_rgb(0, 255, 0));
  EXPECT_EQ(plot()->curve[0].legend.font.color, pl_rgb(9, 9, 9)) << "a line curve keeps its legend colour";
}

TEST_F(Pages, CurvePagePicksFollowTheCurveListAndApplyToAll) {
  TwoCurves(plot());
  CurvePage page(&target);
  ASSERT_TRUE(page.OnInitDialog());
  // The colour is picked while curve 0 is shown. The selection then moves to curve 1 before the
  // apply.
  page.PickColor(kCurveLineColor, 0x00FFFF);
  page.OnSelChangeCurve(1);
  EXPECT_EQ(page.f.legend, L"fit");
  page.OnApply();
  // A pending pick goes to whichever curve is current at apply time, not to the curve it was made
  // for. Curve 0 keeps its blue line.
  EXPECT_EQ(plot()->curve[1].line.color, pl_rgb(255, 255, 0)) << "picked for curve 1, applied to curve 2";
  EXPECT_EQ(plot()->curve[0].line.color, pl_rgb(0, 0, 255));

  // Drop-line style marks stay set; the line style's does not.
  page.PickStyle(kCurveYDropStyle, 2);
  // The Y-drop list writes h_drop, just as X-drop writes v_drop. After the apply its changed mark
  // is kept, while the line style's mark is cleared.
  page.PickStyle(kCurveLineStyle, 1);
  page.OnApply();
  EXPECT_EQ(plot()->curve[1].h_drop.style, 0x30);
  EXPECT_TRUE(page.f.style_changed[kCurveYDropStyle]);
  EXPECT_FALSE(page.f.style_changed[kCurveLineStyle]);

  // The tests write page fields directly and then call Changed(), which stands in for a control's
  // change notice.
  page.f.legend = L"";
  page.Changed();
  page.OnApply();
  EXPECT_EQ(plot()->curve[1].legend.text[0], L'\0') << "an empty legend empties it";

  page.f.legend = L"same";
  page.f.size[kCurveLineWidth] = 4;
  page.Changed();
  // Apply To All writes the legend, the width and every still-marked style to each curve. Width
  // item 4 is stored as 5, by the same minus-one rule the size lists use when loading.
  page.OnApplyToAll();
  for (int i = 0; i < 2; ++i) {
    EXPECT_STREQ(plot()->curve[i].legend.text, L"same");
    EXPECT_EQ(plot()->curve[i].line.width, 5);
    EXPECT_EQ(plot()->curve[i].h_drop.style, 0x30);
  }
  EXPECT_EQ(page.modified, 0);
}

TEST_F(Pages, SetAsDefaultStoresTheRecordWithoutUnappliedEdits) {
  TwoCurves(plot());
  CurvePage page(&target);
  ASSERT_TRUE(page.OnInitDialog());
  page.f.legend = L"unapplied";
  page.Changed();
  // The default is stored from the record as it stands, so the legend still reads "CP" and the
  // unapplied edit is not part of it.
  page.OnSetDefault();
  ASSERT_EQ(target.stores, 1);
  EXPECT_STREQ(target.stored.curve[0].legend.text, L"CP");

  // The shared rule: the default graph is copied and written to "plotdef.par".
  char pattern[] = "/tmp/velamor_plotdef_XXXXXX";
  // mkdtemp makes a fresh directory, so each run writes its own plotdef.par. The ASCII path is
  // widened byte by byte into the data folder.
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = std::string(pattern) + "/";
  SettingsFiles files;
  for (size_t i = 0; i < dir.size(); ++i) files.data_folder[i] = static_cast<wchar_t>(dir[i]);
  PlotRecord* def = LoadPlotDefaults(&files);
  ASSERT_NE(def, nullptr);
  plot()->axis[PL_AXIS_LEFT].maximum = 42.0;
  def->busy = 1;
  // StoreDefaultGraph clears the default's busy mark and takes the graph's axis settings, such as
  // the maximum of 42. It does not take the curves: curve_count stays 0 even though the plot has
  // two. The file written is exactly one record image in size.
  EXPECT_TRUE(StoreDefaultGraph(def, plot(), &files));
  EXPECT_EQ(def->busy, 0);
  EXPECT_EQ(def->axis[PL_AXIS_LEFT].maximum, 42.0);
  EXPECT_EQ(def->curve_count, 0);
  EXPECT_EQ(std::filesystem::file_size(dir + "plotdef.par"), static_cast<uintmax_t>(PL_RECORD_IMAGE_SIZE));
  DeletePlotRecord(def);
  std::filesystem::remove_all(pattern);
}

TEST_F(Pages, CurvePageFontIsAppliedAtOnce) {
  TwoCurves(plot());
  // renew_fonts prepares the fake plot's font state so that OnFont has handles to work with.
  target.plot.renew_fonts();
  CurvePage page(&target);
  ASSERT_TRUE(page.OnInitDialog());
  LogFont lf;
  lf.height = -24;
  std::wcscpy(lf.face, L"Serif");
  // Two dialogs are queued: the first accepts the 24-high face, the second is cancelled.
  target.prompter.ChooseFont(lf).ChooseFont(lf, false);
  // The font goes into the record and marks the document at once, without OnApply. A height of -24
  // becomes size 18, three quarters of its magnitude.
  page.OnFont();
  EXPECT_EQ(plot()->curve[0].legend.font.size, 18);
  EXPECT_NE(plot()->curve[0].legend.font.handle, nullptr);
  EXPECT_EQ(target.modified, 1);
  page.OnFont();
  EXPECT_EQ(target.modified, 1) << "a cancelled font dialog changes nothing";
}

TEST_F(Pages, AxesPageLoadsChoosesAndApplies) {
  TwoCurves(plot());
  // With no axis chosen on the page, OnPaint picks one from the current curve. Here that curve is
  // on the right axis.
  plot()->curve[0].axes = 0x01;  // a right-axis curve is current
  std::wcscpy(plot()->link[0], L"2*x");
  AxisPage page(&target);
  page.OnPaint();
  EXPECT_EQ(page.ChosenAxis(), PL_AXIS_RIGHT);
  EXPECT_FALSE(page.f.link_enabled) << "no link for the right axis";
  EXPECT_EQ(page.loaded, 1);
  // Only the right-axis choice is cleared, so the bottom axis becomes the chosen one. Its link,
  // link[0], is shown and can be edited.
  page.f.choice[PL_AXIS_RIGHT] = 0;
  page.f.choice[PL_AXIS_BOTTOM] = 1;
  page.OnSelectAxis(PL_AXIS_BOTTOM);
  EXPECT_TRUE(page.f.link_enabled);
  EXPECT_EQ(page.f.link, L"2*x");

  plot()->axis[PL_AXIS_BOTTOM].log = 1;
  page.f.minor_divisions = 4;
  page.f.major_divisions = 7;
  // The fixture's default width of 1 survives because 9 is outside 1..7.
  page.f.thickness = 9;  // outside 1..7: unchanged
  page.f.axis_shown = 0;
  page.f.minor_grid = 1;
  page.f.title = L"F (Hz)";
  page.PickColor(kAxisMajorColor, 0x0000FF);
  page.OnApply();
  const PlotAxis& a = plot()->axis[PL_AXIS_BOTTOM];
  // On a logarithmic axis the 4 typed minor divisions are stored as 9. Major divisions are taken
  // as typed.
  EXPECT_EQ(a.minor_divisions, 9) << "a logarithmic axis takes 9 minor divisions";
  EXPECT_EQ(a.major_divisions, 7);
  EXPECT_EQ(a.line_width, 1);
  EXPECT_TRUE(pl_is_hidden(a.style));
  EXPECT_EQ(a.minor_grid_shown, 1);
  EXPECT_STREQ(a.title.text, L"F (Hz)");
  // One pick fills both the grid colour and the tick colour.
  EXPECT_EQ(a.major_grid_color, pl_rgb(255, 0, 0));
  EXPECT_EQ(a.major_tick_color, pl_rgb(255, 0, 0)) << "one colour for the grid lines and the ticks";
  EXPECT_EQ(target.modified, 1);
}

TEST_F(Pages, LinkExpressionCheckedAndTheUsersXPutBack) {
  AxisPage page(&target);
  page.f.choice[PL_AXIS_BOTTOM] = 1;
  // The bottom axis is chosen before OnPaint, so the link field belongs to link[0].
  page.OnPaint();
  plot()->axis[PL_AXIS_BOTTOM].minimum = 100.0;
  // The user's x holds more digits than a short printout keeps. The apply evaluates the link with
  // x set to the axis minimum, then must put the user's value back bit for bit, together with its
  // set flag.
  target.calculator.vars[L'x'] = {0.123456789012345678, true};
  page.f.link = L"3*x";
  page.Changed();
  page.OnApply();
  EXPECT_STREQ(plot()->link[0], L"3*x");
  // 3*x with the bottom minimum of 100 gives 300. This is shown as the result line, and the
  // document's busy mark is cleared again.
  EXPECT_EQ(page.f.link_result, L"300") << "the value at the axis minimum";
  EXPECT_EQ(target.calculator.vars[L'x'].first, 0.123456789012345678) << "at full precision";
  EXPECT_TRUE(target.calculator.vars[L'x'].second);
  EXPECT_EQ(target.doc_busy, 0);

  page.f.link = L"x)(";
  page.Changed();
  page.OnApply();
  // A link that does not parse leaves the stored expression untouched. Only the result line
  // reports it.
  EXPECT_EQ(page.f.link_result, L"Invalid expression.");
  EXPECT_STREQ(plot()->link[0], L"3*x") << "the stored expression stays";

  // With x removed from the calculator, x+1 is still stored, and x is left unset afterwards.
  target.calculator.vars.erase(L'x');
  page.f.link = L"x+1";
  page.Changed();
  page.OnApply();
  EXPECT_FALSE(target.calculator.vars[L'x'].second) << "an unset x stays unset";

  // While the document is busy the link cannot be evaluated. The result reads "Internal error."
  // and the stored x+1 stays.
  target.doc_busy = 1;
  page.f.link = L"2*x";
  page.Changed();
  page.OnApply();
  EXPECT_EQ(page.f.link_result, L"Internal error.");
  EXPECT_STREQ(plot()->link[0], L"x+1");
  target.doc_busy = 0;

  page.f.link = std::wstring(64, L'x');
  // The 64-character text goes straight to ApplyLinkExpression, without Changed. It returns 0 and
  // sets the invalid-expression message.
  EXPECT_EQ(page.ApplyLinkExpression(), 0);
  EXPECT_EQ(page.f.link_result, L"Invalid expression.");

  // A link of fewer than 3 characters is removed, both from the field and from the record.
  page.f.link = L"x";
  page.Changed();
  page.OnApply();
  EXPECT_EQ(page.f.link, L"");
  EXPECT_STREQ(plot()->link[0], L"") << "a link shorter than 3 characters is taken away";
}

// A link that does not use its axis's variable would never be run by the
// read-out: the apply refuses it with a message and keeps the stored one.
TEST_F(Pages, LinkWithoutItsVariableIsRefusedWithAMessage) {
  // The bottom axis's link must use x and the left axis's link must use y. "max" contains an x
  // only inside a longer name and is refused, so the check looks for the variable as a name of its
  // own, not as a letter.
  struct Case {
    int axis;
    const wchar_t* link;
    bool stored;
  } cases[] = {{PL_AXIS_BOTTOM, L"2+3", false},  {PL_AXIS_BOTTOM, L"2*y", false}, {PL_AXIS_BOTTOM, L"max", false},
               {PL_AXIS_LEFT, L"3*x", false},    {PL_AXIS_LEFT, L"2+3", false},   {PL_AXIS_BOTTOM, L"x+1", true},
               {PL_AXIS_LEFT, L"2*y", true}};
  for (const Case& c : cases) {
    const std::string name(c.link, c.link + std::wcslen(c.link));
    // Both stored links are reset before each case, so "stays" compares against a known text.
    std::wcscpy(plot()->link[0], L"4*x");
    std::wcscpy(plot()->link[1], L"4*y");
    target.prompter.messages.clear();
    target.calculator.evaluated.clear();
    AxisPage page(&target);
    page.f.choice[c.axis] = 1;
    page.OnPaint();
    page.f.link = c.link;
    page.Changed();
    if (!c.stored) target.prompter.Answer(PromptAnswer::Ok);
    // OnApply returns true even when the link is refused. The refusal shows only as the message
    // and the kept link.
    EXPECT_TRUE(page.OnApply()) << name;
    const wchar_t* stored = plot()->link[c.axis == PL_AXIS_BOTTOM ? 0 : 1];
    if (c.stored) {
      EXPECT_STREQ(stored, c.link) << name;
      EXPECT_TRUE(target.prompter.messages.empty()) << name;
      continue;
    }
    EXPECT_STREQ(stored, c.axis == PL_AXIS_BOTTOM ? L"4*x" : L"4*y") << name << ": the stored link stays";
    ASSERT_EQ(target.prompter.messages.size(), 1u) << name;
    EXPECT_EQ(target.prompter.messages[0].text,
              L"A link must use x (bottom and top axes) or y (left and right axes).");
    EXPECT_EQ(page.f.link, c.link) << name << ": the text stays for mending";
    EXPECT_TRUE(target.calculator.evaluated.empty()) << name << ": never run";
    EXPECT_EQ(target.doc_busy, 0);
  }
  // Done() confirms that every queued Ok was used, so each refused case raised exactly one
  // message.
  EXPECT_TRUE(target.prompter.Done());
}

TEST_F(Pages, ApplyToAllAxesKeepsHiddenTopAndRightHidden) {
  plot()->axis[PL_AXIS_TOP].style = PL_HIDDEN;
  plot()->axis[PL_AXIS_RIGHT].style = PL_HIDDEN;
  AxisPage page(&target);
  // With Show Axis on, Apply To All still leaves a hidden top or right axis hidden. Divisions,
  // width and line colour are written to all four axes.
  page.OnPaint();
  page.f.axis_shown = 1;
  page.f.major_divisions = 3;
  page.f.thickness = 2;
  page.PickColor(kAxisLineColor, 0x00FF00);
  page.OnApplyToAll();
  EXPECT_TRUE(pl_is_hidden(plot()->axis[PL_AXIS_TOP].style));
  EXPECT_TRUE(pl_is_hidden(plot()->axis[PL_AXIS_RIGHT].style));
  for (const PlotAxis& a : plot()->axis) {
    EXPECT_EQ(a.major_divisions, 3);
    EXPECT_EQ(a.line_width, 2);
    EXPECT_EQ(a.line_color, pl_rgb(0, 255, 0));
  }
  // With Show Axis off, all four axes are hidden. Each Apply To All marks the document once, so
  // the total is 2.
  page.f.axis_shown = 0;
  page.Changed();
  page.OnApplyToAll();
  for (const PlotAxis& a : plot()->axis) EXPECT_TRUE(pl_is_hidden(a.style)) << "Show Axis off hides all four";
  EXPECT_EQ(target.modified, 2);
  AxisPageFields f;
  std::wstring message;
  // The three texts are read in order. The first is stored in f.thickness before the empty second
  // text stops the read with "Enter an integer.".
  EXPECT_FALSE(ReadAxisIntegers(L"2", L"", L"5", &f, &message));
  EXPECT_EQ(message, L"Enter an integer.");
  EXPECT_EQ(f.thickness, 2) << "the fields before the refused one are taken";
}

TEST_F(Pages, LinePageAddRemoveAndApply) {
  LinePage page(&target);
  page.f.horizontal = 1;
  // On a graph without reference lines, Remove is disabled, Add is enabled and the page starts
  // unmodified.
  page.OnPaint();
  EXPECT_EQ(page.f.line_count, 0);
  EXPECT_FALSE(page.f.remove_enabled);
  EXPECT_TRUE(page.f.add_enabled);
  EXPECT_EQ(page.modified, 0);
  for (double y : {1.0, 2.0, 3.0}) {
    page.f.position = FullPrecisionText(y);
    page.f.minimum = L"0";
    page.f.maximum = L"10";
    page.OnAdd();
  }
  ASSERT_EQ(plot()->href_count, 3);
  // A horizontal line is stored as {minimum, position, maximum, position}. Position 2 with range
  // 0..10 gives y1 2 and x2 10. Each Add marks the document.
  EXPECT_EQ(plot()->href[1].pos.y1, 2.0);
  EXPECT_EQ(plot()->href[1].pos.x2, 10.0);
  EXPECT_EQ(target.modified, 3) << "Add marks the document";
  page.f.position = L"2";
  page.OnAdd();
  // A position that an existing line already has is refused.
  EXPECT_EQ(plot()->href_count, 3) << "a position already taken adds nothing";

  page.OnSelChangeLine(0);
  EXPECT_EQ(page.f.position, L"1");
  // Removing the selected line shifts the later lines down one slot and lowers the count.
  page.OnRemove();
  ASSERT_EQ(plot()->href_count, 2);
  EXPECT_EQ(plot()->href[0].pos.y1, 2.0) << "the selected line goes, the later ones move down";
  EXPECT_EQ(plot()->href[1].pos.y1, 3.0);

  page.OnSelChangeLine(1);
  // Style item 1 is stored as 0x20. Like the Curve page's drop styles, it stays marked and is
  // written at later applies.
  page.PickStyle(1);
  page.f.position = L"5";
  // Only after NumbersEdited does the apply read the position text back; Changed alone does not.
  page.NumbersEdited();
  page.OnApply();
  EXPECT_EQ(plot()->href[1].pos.y1, 5.0);
  EXPECT_EQ(plot()->href[1].line_style, 0x20);
  EXPECT_TRUE(page.f.style_changed) << "the style is written again at later applies";

  page.f.position = L"7";
  page.f.minimum = L"-1";
  page.Changed();
  // Apply To All writes the edited position and minimum to every horizontal line.
  page.OnApplyToAll();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(plot()->href[i].pos.y1, 7.0);
    EXPECT_EQ(plot()->href[i].pos.x1, -1.0);
  }
  // A text of 30 digits and an empty text both give 0.0.
  EXPECT_EQ(LineNumberValue(std::wstring(30, L'1')), 0.0);
  EXPECT_EQ(LineNumberValue(L""), 0.0);

  // Two lines exist before this loop, so 14 of the 20 distinct positions go in. The slots fill at
  // 16 lines, and Add is then disabled.
  for (int i = 0; i < 20; ++i) {
    page.f.position = FullPrecisionText(100.0 + i);
    page.OnAdd();
  }
  EXPECT_EQ(plot()->href_count, 16) << "a 17th line cannot be added";
  EXPECT_FALSE(page.f.add_enabled);
}

// Reference lines keep their positions through applies that did not edit
// them: the page shows the shortest text that reads back exactly, and
// writes the numbers back only once they were edited.
TEST_F(Pages, LinePageKeepsPositionsItDidNotEdit) {
  struct Case {
    double position, minimum, maximum;
    const wchar_t *position_text, *minimum_text, *maximum_text;
  } cases[] = {
      {9876543.21, 1.23456789e-10, 0.1234567890123456, L"9876543.21", L"1.23456789e-10", L"0.1234567890123456"},
      {-2.2250738585072014e-308, 1e-300, 1.7976931348623157e308, L"-2.2250738585072014e-308", L"1e-300",
       L"1.7976931348623157e+308"},
  };
  for (const Case& c : cases) {
    plot()->href_count = 1;
    // A vertical line swaps the roles: {position, minimum, position, maximum}.
    plot()->href[0].pos = PlotRect{c.minimum, c.position, c.maximum, c.position};
    plot()->vref_count = 1;
    plot()->vref[0].pos = PlotRect{c.position, c.minimum, c.position, c.maximum};
    const PlotRect h = plot()->href[0].pos, v = plot()->vref[0].pos;
    LinePage page(&target);
    page.f.horizontal = 1;
    page.OnPaint();
    // Each number is shown in its shortest exact form, with an explicit exponent sign such as
    // "e+308". The position text fits within kLineNumberLimit.
    EXPECT_EQ(page.f.position, c.position_text);
    EXPECT_EQ(page.f.minimum, c.minimum_text);
    EXPECT_EQ(page.f.maximum, c.maximum_text);
    EXPECT_LE(page.f.position.size(), static_cast<size_t>(kLineNumberLimit)) << "the edit holds the whole text";
    // Changed without NumbersEdited makes the apply write styles only. The positions go through
    // untouched.
    page.Changed();
    page.OnApply();
    // "Vertical", then OK.
    page.f.horizontal = 0;
    page.f.vertical = 1;
    // Switching orientation shows the vertical line, which holds the same position text.
    page.OnOrientation();
    EXPECT_EQ(page.f.position, c.position_text);
    page.OnApply();
    // memcmp compares the bytes, so even a value that reads back equal but differs in its bits
    // would fail this check.
    EXPECT_EQ(std::memcmp(&plot()->href[0].pos, &h, sizeof h), 0);
    EXPECT_EQ(std::memcmp(&plot()->vref[0].pos, &v, sizeof v), 0);

    // A shortened text that is not edited changes nothing either.
    page.f.maximum = L"1";
    page.Changed();
    page.OnApply();
    EXPECT_EQ(plot()->vref[0].pos.y2, c.maximum);
    page.f.maximum = L"2.5";
    page.NumbersEdited();
    page.OnApply();
    // Once NumbersEdited is called, the edited maximum goes into vref's y2, and the position is
    // written back unchanged.
    EXPECT_EQ(plot()->vref[0].pos.y2, 2.5) << "an edited number is written";
    EXPECT_EQ(plot()->vref[0].pos.x1, c.position);
  }
}

// The Line and Scale pages show an infinity as the number texts write it
// and write back only numbers they read: a field that holds no number (an
// infinity as shown, a text with blanks around it that is none) or a number
// beyond the reals leaves what the record held.
TEST_F(Pages, LineAndScalePagesWriteOnlyNumbersTheyRead) {
  // An infinity is shown as U+221E with an optional minus. The readers do not take that text as a
  // number.
  EXPECT_EQ(FullPrecisionText(HUGE_VAL), L"\u221E");
  EXPECT_EQ(FullPrecisionText(-HUGE_VAL), L"-\u221E");
  plot()->href_count = 1;
  plot()->href[0].pos = PlotRect{-HUGE_VAL, HUGE_VAL, 10.0, HUGE_VAL};
  {
    LinePage page(&target);
    page.f.horizontal = 1;
    page.OnPaint();
    EXPECT_EQ(page.f.position, L"\u221E");
    EXPECT_EQ(page.f.minimum, L"-\u221E");
    page.f.maximum = L"2.5";
    page.NumbersEdited();
    // All three fields are read here. Only the maximum holds a number, so only x2 changes, and the
    // infinities already in the record stay.
    page.OnApply();
    EXPECT_EQ(plot()->href[0].pos.y1, HUGE_VAL) << "the position shown was not read as 0";
    EXPECT_EQ(plot()->href[0].pos.x1, -HUGE_VAL);
    EXPECT_EQ(plot()->href[0].pos.x2, 2.5);
  }
  // Blanks around a shown infinity and magnitudes beyond double range are all refused.
  const wchar_t* refused[] = {L" -\u221E", L"-\u221E ", L"1e400", L"-1e400"};
  for (const wchar_t* text : refused) {
    SCOPED_TRACE(std::wcslen(text));
    plot()->href[0].pos = PlotRect{0.0, 1.0, 10.0, 1.0};
    LinePage line(&target);
    line.f.horizontal = 1;
    line.OnPaint();
    line.f.position = text;
    line.f.minimum = text;
    line.NumbersEdited();
    line.OnApply();
    // A refused text leaves the line as it was. The position is not read as 0.
    EXPECT_EQ(plot()->href[0].pos.y1, 1.0);
    EXPECT_EQ(plot()->href[0].pos.x1, 0.0);

    PlotAxis& left = plot()->axis[PL_AXIS_LEFT];
    left.minimum = 1.0;
    left.maximum = 2.0;
    ScalePage scale(&target);
    scale.OnPaint();
    // For the overflow texts, "from" is a valid 1.5 and "to" is refused. For the others, "from" is
    // refused and "to" is 3.
    scale.f.from_text = text[0] == L'1' ? L"1.5" : text;
    scale.f.to_text = text[0] == L'1' ? text : L"3";
    scale.RangeEdited();
    // The apply still succeeds, but neither end of the range moves. The valid 1.5 or 3 is not
    // written alone, so the range changes as a pair or not at all.
    EXPECT_TRUE(scale.OnApply());
    EXPECT_EQ(left.minimum, 1.0);
    EXPECT_EQ(left.maximum, 2.0);
  }
}

// A line added from fields of which one holds no number starts from no
// position: the field gives 0, not what a removed line left in the slot.
TEST_F(Pages, AnAddedLineTakesNothingFromARemovedOne) {
  plot()->href_count = 1;
  plot()->href[0].pos = PlotRect{0.0, 1.0, 10.0, 1.0};
  // The slot past href_count still holds an earlier line's numbers.
  plot()->href[1].pos = PlotRect{5.0, 6.0, 7.0, 6.0};
  LinePage page(&target);
  page.f.horizontal = 1;
  page.OnPaint();
  page.f.position = L"2";
  page.f.minimum = L"-\u221E";
  page.f.maximum = L"3";
  page.NumbersEdited();
  // The minimum "-∞" is no number, and the new line gets 0 for it rather than the slot's leftover
  // 5.
  page.OnAdd();
  ASSERT_EQ(plot()->href_count, 2);
  EXPECT_EQ(plot()->href[1].pos.y1, 2.0);
  EXPECT_EQ(plot()->href[1].pos.x1, 0.0);
  EXPECT_EQ(plot()->href[1].pos.x2, 3.0);
}

TEST_F(Pages, ScalePageFormatsAndRanges) {
  PlotAxis& left = plot()->axis[PL_AXIS_LEFT];
  // The format "%3.2e" is read into width 3, digits 2 and the scientific choice. The minimum is
  // shown at full precision.
  left.minimum = 0.1234567890123;
  left.maximum = 9.87654321e-3 * 1000;
  std::wcscpy(left.format, L"%3.2e");
  ScalePage page(&target);
  page.OnPaint();
  EXPECT_EQ(page.ChosenAxis(), PL_AXIS_LEFT);
  EXPECT_EQ(page.f.pre, 3);
  EXPECT_EQ(page.f.suf, 2);
  EXPECT_EQ(page.f.format, kFormatScientific);
  EXPECT_EQ(page.f.from_text, L"0.1234567890123") << "shown at full precision";

  // Another change never alters the range.
  page.f.absolute = 1;
  // A change to another field alone leaves the range and the label format as stored.
  page.ChangeHandler();
  EXPECT_TRUE(page.OnApply());
  EXPECT_EQ(left.minimum, 0.1234567890123);
  EXPECT_EQ(left.absolute, 1);
  EXPECT_STREQ(left.format, L"%3.2e");

  struct Case {
    int pre, suf, format;
    const wchar_t* expected;
  } formats[] = {{2, 3, kFormatDecimal, L"%2.3f"},
                 {0, 2, kFormatScientific, L"%.2e"},
                 {3, 0, kFormatDecimal, L"%3.0f"},
                 {0, 0, kFormatDecimal, L"%.6f"},
                 {0, 0, kFormatScientific, L"%.6e"}};
  for (const Case& c : formats) EXPECT_EQ(MakeLabelFormat(c.pre, c.suf, c.format), c.expected);

  page.f.from_text = L"5";
  page.f.to_text = L"1";
  // "From" 5 is not below "to" 1, so the range stays. The format, the log flag and the minor
  // divisions of 9 that go with it are still written, and OnApply returns true.
  page.RangeEdited();
  page.f.pre = 0;
  page.f.suf = 0;
  page.f.format = kFormatDecimal;
  page.f.log = 1;
  page.f.linear = 0;
  EXPECT_TRUE(page.OnApply());
  EXPECT_EQ(left.minimum, 0.1234567890123) << "from not below to: the range stays";
  EXPECT_STREQ(left.format, L"%.6f");
  EXPECT_EQ(left.log, 1);
  EXPECT_EQ(left.minor_divisions, 9);

  page.f.from_text = L"0.25";
  page.f.to_text = L"2.5";
  page.RangeEdited();
  page.OnApply();
  EXPECT_EQ(left.minimum, 0.25);
  EXPECT_EQ(left.maximum, 2.5);

  // With no format chosen, OnApply returns false, which keeps the sheet open, and the page stays
  // modified.
  page.f.format = -1;
  page.ChangeHandler();
  EXPECT_FALSE(page.OnApply()) << "no format chosen keeps the sheet open";
  EXPECT_EQ(page.modified, 1);

  // %g is not one of the page's formats. A text that fails the format check gives -1 before it is
  // parsed. A capital F still maps to decimal.
  EXPECT_EQ(LabelFormatChoice(L"%g"), -1);
  EXPECT_EQ(LabelFormatChoice(L"%n%f"), -1) << "a format failing the check is not read";
  EXPECT_EQ(LabelFormatChoice(L"%.3F"), kFormatDecimal);
  std::wstring message;
  int v = 0;
  // A digit field takes 0..9, so 12 is refused with the range message. An empty field gets the
  // plain integer message.
  EXPECT_FALSE(ReadDigitField(L"12", &v, &message));
  EXPECT_EQ(message, L"Enter an integer between 0 and 9.");
  EXPECT_FALSE(ReadDigitField(L"", &v, &message));
  EXPECT_EQ(message, L"Enter an integer.");
}

// Pre and Suf both 0 write the format C's plain conversion prints with (six
// digits after the point), which the format check accepts: the labels use
// it, the page shows it at once and again when reopened, and its OK goes
// through.
TEST_F(Pages, ScalePageBothDigitsZeroWritesSixDigitsAndShowsThem) {
  struct Case {
    int format;
    const wchar_t* stored;
    double value;
    const wchar_t* label;
  } cases[] = {{kFormatDecimal, L"%.6f", 0.5, L"0.500000"}, {kFormatScientific, L"%.6e", 2.5e-12, L"2.500000e-12"}};
  for (const Case& c : cases) {
    PlotAxis& left = plot()->axis[PL_AXIS_LEFT];
    std::wcscpy(left.format, L"%3.2e");
    ScalePage page(&target);
    int shown = 0;
    // show counts repaints. It is reset after ChangeHandler, so only the repaints caused by the
    // apply are counted.
    page.show = [&] { ++shown; };
    page.OnPaint();
    page.f.pre = 0;
    page.f.suf = 0;
    page.f.format = c.format;
    page.ChangeHandler();
    shown = 0;
    ASSERT_TRUE(page.OnApply());
    EXPECT_STREQ(left.format, c.stored);
    // A return of 0 means the check accepts the format. Formatting 0.5 with "%.6f" gives
    // "0.500000".
    EXPECT_EQ(ml_format_check(left.format, nullptr, nullptr), 0) << "the labels take the stored format";
    wchar_t label[64];
    ASSERT_GE(ml_format_one(label, 64, left.format, c.value), 0);
    EXPECT_STREQ(label, c.label);
    // After the apply the fields show 0 and 6, the format actually stored, not the 0 and 0 that
    // were typed.
    EXPECT_EQ(page.f.pre, 0) << "the page shows what it wrote";
    EXPECT_EQ(page.f.suf, 6);
    EXPECT_EQ(page.f.format, c.format);
    EXPECT_GE(shown, 1);

    ScalePage reopened(&target);
    reopened.OnPaint();
    EXPECT_EQ(reopened.f.pre, 0);
    EXPECT_EQ(reopened.f.suf, 6);
    EXPECT_EQ(reopened.f.format, c.format);
    // The reopened page parses the stored "%.6f" or "%.6e" back to the same fields, so applying it
    // again writes the same text.
    reopened.ChangeHandler();
    EXPECT_TRUE(reopened.OnApply()) << "the reopened page's OK goes through";
    EXPECT_STREQ(left.format, c.stored);
  }
}

TEST_F(Pages, ScalePageAutoScaleMarksTheDocumentWhenTheRangeChanged) {
  // Two columns of three rows are filled and tagged as X and Y, then added as a curve so that auto
  // scale has data to fit.
  OwnedColumns cols(2, 3);
  cols.fill(0, {1, 2, 3});
  cols.fill(1, {10, 20, 30});
  cols[0].kind = ML_KIND_X;
  cols[1].kind = ML_KIND_Y;
  ASSERT_GE(pl_curve_add(plot(), &cols[0], &cols[1]), 0);
  ScalePage page(&target);
  page.OnPaint();
  // The first auto scale changes the left range, marks the document once, redraws, and loads the
  // new minimum into the page's "from" field.
  page.OnAutoScale();
  EXPECT_EQ(target.modified, 1);
  EXPECT_EQ(page.f.from, plot()->axis[PL_AXIS_LEFT].minimum);
  EXPECT_EQ(page.modified, 0);
  EXPECT_EQ(target.redraws, 1);
  // A second run finds the same range and leaves the mark count at 1.
  page.OnAutoScale();
  EXPECT_EQ(target.modified, 1) << "an auto scale that changes nothing marks nothing";
}

TEST_F(Pages, GeneralPageClampsThePointsAndTakesColours) {
  GeneralPage page(&target);
  page.OnPaint();
  // The field starts at the stored 128 points. Typed values are clamped to 32..1024: 16 becomes
  // 32, 2000 becomes 1024, and 128 is kept. The field is updated to the stored value.
  EXPECT_EQ(page.f.max_points, 128);
  struct Case {
    int typed, stored;
  } cases[] = {{16, 32}, {2000, 1024}, {128, 128}};
  for (const Case& c : cases) {
    page.f.max_points = c.typed;
    page.Changed();
    page.OnApply();
    EXPECT_EQ(plot()->max_points, c.stored);
    EXPECT_EQ(page.f.max_points, c.stored) << "the correction is shown";
  }
  page.PickColor(kGeneralBackgroundColor, 0x0000FF);
  page.f.title = L"Sample 7";
  page.f.title_shown = 1;
  page.OnApply();
  EXPECT_EQ(plot()->background, pl_rgb(255, 0, 0));
  EXPECT_STREQ(plot()->title.text, L"Sample 7");
  EXPECT_EQ(plot()->title_shown, 1);
  LogFont lf;
  lf.height = -16;
  target.prompter.ChooseFont(lf);
  // A title font of height -16 is stored as size 12, three quarters of its magnitude. The page is
  // left marked modified.
  page.OnTitleFont();
  EXPECT_EQ(plot()->title.font.size, 12);
  EXPECT_EQ(page.modified, 1);
}

// The division counts the graph keeps, by the axes they go to: a linear
// axis 1..20 major and 1..10 minor, a logarithmic one its decades up to a
// byte (its minor count is 9 whatever the page shows); Apply To All Axes
// answers to the linear axes among the four.
TEST_F(Pages, AxesPageWritesOnlyDivisionsTheGraphKeeps) {
  struct Case {
    // The limits differ by axis type. A linear axis takes major 1..20 and minor 1..10. A
    // logarithmic axis takes major up to 255 and stores 9 minor divisions whatever is typed, even
    // 0 or 40.
    bool log;       // the chosen (bottom) axis is logarithmic
    bool all;       // Apply To All Axes instead of the page's apply
    int major, minor;
    const wchar_t* message;  // null: written
  };
  const Case cases[] = {
      {false, false, 20, 10, nullptr},
      {false, false, 21, 5, L"Enter an integer between 1 and 20."},
      {false, false, 256, 5, L"Enter an integer between 1 and 20."},
      {false, false, 5, 11, L"Enter an integer between 1 and 10."},
      {false, false, 5, 0, L"Enter an integer between 1 and 10."},
      {true, false, 25, 0, nullptr},
      {true, false, 255, 40, nullptr},
      {true, false, 256, 5, L"Enter an integer between 1 and 255."},
      {true, true, 25, 5, L"Enter an integer between 1 and 20."},
      {true, true, 5, 0, L"Enter an integer between 1 and 10."},
      {false, true, 20, 10, nullptr},
      {false, true, 261, 5, L"Enter an integer between 1 and 20."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.log ? "log " : "linear ") << (c.all ? "all " : "") << c.major << "/"
                                      << c.minor);
    // Every case starts from four linear axes with 5 major and 4 minor divisions, so "nothing
    // written" can be checked on all of them.
    for (PlotAxis& a : plot()->axis) {
      a.log = 0;
      a.major_divisions = 5;
      a.minor_divisions = 4;
    }
    plot()->axis[PL_AXIS_BOTTOM].log = c.log ? 1 : 0;
    target.prompter.messages.clear();
    const int modified = target.modified;
    AxisPage page(&target);
    page.f.choice[PL_AXIS_BOTTOM] = 1;
    page.OnPaint();
    page.f.major_divisions = c.major;
    page.f.minor_divisions = c.minor;
    page.Changed();
    if (c.message != nullptr) target.prompter.Answer(PromptAnswer::Ok);
    // Apply To All holds the typed counts to the linear limits even when the chosen bottom axis is
    // logarithmic. So 25 major and 0 minor are refused there.
    if (c.all)
      page.OnApplyToAll();
    else
      EXPECT_EQ(page.OnApply(), c.message == nullptr);
    const PlotAxis& a = plot()->axis[PL_AXIS_BOTTOM];
    // A refused count raises one message, writes nothing to any axis, keeps the page modified and
    // leaves the document unmarked. The page's apply then returns false.
    if (c.message != nullptr) {
      ASSERT_EQ(target.prompter.messages.size(), 1u);
      EXPECT_EQ(target.prompter.messages[0].text, c.message);
      for (const PlotAxis& b : plot()->axis) {
        EXPECT_EQ(b.major_divisions, 5) << "nothing written";
        EXPECT_EQ(b.minor_divisions, 4);
      }
      EXPECT_EQ(page.modified, 1);
      EXPECT_EQ(target.modified, modified);
    } else {
      EXPECT_TRUE(target.prompter.messages.empty());
      EXPECT_EQ(a.major_divisions, c.major);
      // The stored minor count is 9 only for a logarithmic axis set through the page's own apply.
      // Apply To All stores the typed minor count.
      EXPECT_EQ(a.minor_divisions, c.log && !c.all ? 9 : c.minor);
      EXPECT_EQ(target.modified, modified + 1);
    }
    EXPECT_TRUE(target.prompter.Done());
  }
}

// The Scale page writes a label format only when its digits or its format
// choice were changed: another change keeps a stored format the page's
// fields cannot spell (flags, a capital letter, a width alone) as it is.
TEST_F(Pages, ScalePageKeepsALabelFormatItDidNotChange) {
  struct Case {
    const wchar_t* stored;
    int suf;                  // typed instead of the stored digits; -1: untouched
    const wchar_t* written;
  };
  const Case cases[] = {
      {L"%+.2e", -1, L"%+.2e"}, {L"%.3E", -1, L"%.3E"},   {L"%5f", -1, L"%5f"},   {L"% .4f", -1, L"% .4f"},
      {L"%-8.3f", -1, L"%-8.3f"}, {L"%#.1e", -1, L"%#.1e"}, {L"%3.2e", -1, L"%3.2e"},
      {L"%+.2e", 3, L"%.3e"},   {L"%5f", 2, L"%5.2f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.suf);
    PlotAxis& left = plot()->axis[PL_AXIS_LEFT];
    std::wcscpy(left.format, c.stored);
    left.absolute = 0;
    ScalePage page(&target);
    page.OnPaint();
    // Each stored format must map to a choice, so the kept text is one the page recognised, not a
    // format it failed to read.
    ASSERT_GE(page.f.format, 0);
    page.f.absolute = 1;
    if (c.suf >= 0) page.f.suf = c.suf;
    page.ChangeHandler();
    EXPECT_TRUE(page.OnApply());
    EXPECT_STREQ(left.format, c.written);
    EXPECT_EQ(left.absolute, 1) << "the other change went in";
    // Reopened and applied again, the page keeps what it wrote.
    ScalePage reopened(&target);
    reopened.OnPaint();
    reopened.f.absolute = 0;
    reopened.ChangeHandler();
    EXPECT_TRUE(reopened.OnApply());
    EXPECT_STREQ(left.format, c.written);
  }
}

// A text stored into a record's field is what a file of that field keeps:
// whole up to 256 units, else the whole characters that fit (a character
// beyond U+FFFF takes two units and is never split).
TEST(RecordTexts, StoredAsAFileKeepsThem) {
  // This character is beyond U+FFFF, so it counts as two units. Four of them make 8 units.
  const wchar_t pi = static_cast<wchar_t>(0x1D6D1);
  struct Case {
    std::wstring text;
    int units;  // of the text
    std::wstring stored;
  };
  // With 255 'a's the character would need units 256 and 257, so it is dropped whole. With 254
  // 'a's it ends exactly at 256 and is kept. The return is the count of wchar_t stored, 128 for
  // the text of 128 characters that makes 256 units.
  const Case cases[] = {
      {std::wstring(256, L'a'), 256, std::wstring(256, L'a')},
      {std::wstring(257, L'a'), 257, std::wstring(256, L'a')},
      {std::wstring(255, L'a') + pi, 257, std::wstring(255, L'a')},
      {std::wstring(254, L'a') + pi, 256, std::wstring(254, L'a') + pi},
      {std::wstring(128, pi), 256, std::wstring(128, pi)},
      {L"", 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(TextFieldUnits(c.text), c.units);
    PlotText t{};
    EXPECT_EQ(StoreFieldText(t.text, PL_TEXT_CHARS, c.text), static_cast<int32_t>(c.stored.size()));
    EXPECT_EQ(std::wstring(t.text), c.stored);
    uint8_t image[PL_TEXT_IMAGE_SIZE];
    // Encoding to the fixed-size image and decoding it again must give back exactly the stored
    // text.
    pl_text_encode(&t, image);
    PlotText back{};
    pl_text_decode(&back, image);
    EXPECT_EQ(std::wstring(back.text), c.stored) << "read back from the stored image as it was";
  }
  // The edit limit is the given limit, raised to the text's length in units, and never above the
  // capacity. 246 with 100 units stays 246, 250 units give 250, 127 of the wide characters give
  // 254, and 300 units are capped at kRecordTextCapacity.
  EXPECT_EQ(TextEditLimit(246, std::wstring(100, L'a'), kRecordTextCapacity), 246);
  EXPECT_EQ(TextEditLimit(246, std::wstring(250, L'a'), kRecordTextCapacity), 250);
  EXPECT_EQ(TextEditLimit(60, std::wstring(127, pi), kRecordTextCapacity), 254) << "in units";
  EXPECT_EQ(TextEditLimit(60, std::wstring(300, L'a'), kRecordTextCapacity), kRecordTextCapacity);
}
