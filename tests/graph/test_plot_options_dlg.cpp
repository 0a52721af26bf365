// The "Graph Options" sheet offscreen: its pages driven with QTest, Apply,
// OK, Cancel, the close box's question, a page that refuses to be left,
// apply to all, the default graph, and a picture of every page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTabBar>
#include <QTest>

#include <cstring>
#include <cwchar>

#include "fake_edit_target.h"
#include "graph/plot_options_dlg.h"
#include "keep_picture_qt.h"
#include "support/widget_test_qt.h"

using namespace velamor;
using namespace velamor::testing;

namespace {

// Each test gets a fresh fixture, so the fake edit target and its plot record start anew. Within
// one test, every sheet the test opens shares that single record, its prompter and its counters.
class OptionsDlgTest : public WidgetTest {
 protected:
  // Gives the record two curves. Curve 0 has a plain blue line. Curve 1 has a red line and a
  // marker. The curve-page test reads curve 0's stroke as style index 0 and curve 1's as index 1
  // (dashed).
  void TwoCurves() {
    PlotRecord* p = target.plot.get();
    p->curve_count = 2;
    std::wcscpy(p->curve[0].legend.text, L"CP");
    std::wcscpy(p->curve[1].legend.text, L"CP (fit)");
    // PlotStroke is filled by aggregate order. The tests only check the third member, which is the
    // colour made with pl_rgb.
    p->curve[0].line = PlotStroke{0x11, 1, pl_rgb(0, 0, 255)};
    p->curve[1].line = PlotStroke{0x21, 2, pl_rgb(255, 0, 0)};
    p->curve[1].marker = PlotStroke{0x11, 3, pl_rgb(0, 0, 0)};
  }
  // The sheet as ShowPlotOptions hands it over, shown without a modal loop.
  std::unique_ptr<CPlotopt> Open(int page, int curve = 0, int axis = 1) {
    // Prepare is given the starting page, the chosen curve and the chosen axis. With the default
    // axis of 1 the Axes and Scale pages open on the left axis; passing 0 opens them on the bottom
    // axis.
    auto sheet = std::make_unique<CPlotopt>(&target);
    sheet->Prepare(page, curve, axis);
    sheet->resize(560, 420);
    sheet->show();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    return sheet;
  }
  // Clicks a button; check boxes and radio buttons on their indicator (a
  // stretched one's centre may lie beyond its text).
  void Click(QWidget* w) {
    // The click lands 6 pixels in from the left edge, at half the height. That is where the check
    // or radio indicator sits, whatever the widget's stretched width.
    if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr)
      QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    else
      QTest::mouseClick(w, Qt::LeftButton);
  }
  // Setting the index goes through the tab widget's own change of page. That lets a page that
  // refuses to be left keep the sheet on itself, as the refused-page test checks.
  void ShowTab(CPlotopt* sheet, int index) { sheet->tabs->setCurrentIndex(index); }
  PlotRecord* plot() { return target.plot.get(); }
  // The record under edit, plus the fake's prompter with its scripted answers and recorded
  // messages. It also counts modifications, redraws and stored defaults, and keeps a copy of the
  // stored default record.
  FakeEditTarget target;
};

}  // namespace

// With no curves in the record, asking for the Curve page opens the Axes page. Only the page
// actually shown is built.
TEST_F(OptionsDlgTest, WithoutCurvesTheSheetOpensOnTheAxesPage) {
  auto sheet = Open(kOptionsCurve);
  EXPECT_EQ(sheet->windowTitle(), "Graph Options");
  EXPECT_EQ(sheet->tabs->currentIndex(), kOptionsAxes);
  EXPECT_EQ(sheet->tabs->tabText(0), "Curve");
  EXPECT_EQ(sheet->tabs->tabText(4), "General");
  EXPECT_TRUE(sheet->axis_page->Created());
  // The Curve page has not been built yet, so only the Axes page's widgets exist at this point.
  EXPECT_FALSE(sheet->curve_page->Created()) << "a page is made when first shown";
  EXPECT_TRUE(sheet->axis_page->axis_button[PL_AXIS_LEFT]->isChecked());
  ShowTab(sheet.get(), kOptionsCurve);
  EXPECT_TRUE(sheet->curve_page->Created());
  EXPECT_EQ(sheet->curve_page->curve_list->count(), 0);
  EXPECT_FALSE(sheet->curve_page->curve_list->isEnabled());
  EXPECT_FALSE(sheet->curve_page->style[kCurveMarker]->isEnabled());
  EXPECT_FALSE(sheet->curve_page->color[kCurveLineColor]->isEnabled());
  // Nothing has been changed yet, so Apply stays disabled.
  EXPECT_FALSE(sheet->apply_button->isEnabled());
  Click(sheet->cancel_button);
  EXPECT_EQ(sheet->result(), QDialog::Rejected);
}

// A pending colour pick follows the curve that is chosen at the time of Apply. Apply all copies
// the legend to every curve. The default stores only what has been applied.
TEST_F(OptionsDlgTest, CurvePagePicksApplyToTheChosenCurve) {
  TwoCurves();
  auto sheet = Open(kOptionsCurve, 0);
  CPlotoptCurve* page = sheet->curve_page;
  EXPECT_EQ(page->legend_edit->text(), "CP");
  EXPECT_EQ(page->style[kCurveLineStyle]->currentIndex(), 0);
  EXPECT_EQ(page->style[kCurveConnect]->currentIndex(), 0);
  EXPECT_EQ(page->color[kCurveLineColor]->currentIndex(), -1) << "colours are not preselected";
  KeepPicture(sheet.get(), "graph_options_curve_page");
  // Picking a colour counts as a change, so Apply becomes enabled.
  Pick(page->color[kCurveLineColor], 13);  // lime
  EXPECT_TRUE(sheet->apply_button->isEnabled());
  // Choosing curve 1 reloads the fields from that curve. The colour picked before the switch is
  // not written to curve 0.
  Pick(page->curve_list, 1);
  EXPECT_EQ(page->legend_edit->text(), "CP (fit)");
  EXPECT_EQ(page->style[kCurveLineStyle]->currentIndex(), 1) << "dashed";
  Type(page->legend_edit, "model");
  Click(sheet->apply_button);
  EXPECT_EQ(plot()->curve[1].line.color, pl_rgb(0, 255, 0)) << "the pick goes to the curve now chosen";
  EXPECT_STREQ(plot()->curve[1].legend.text, L"model");
  // The legend's font colour is written along with the line colour.
  EXPECT_EQ(plot()->curve[1].legend.font.color, pl_rgb(0, 255, 0));
  EXPECT_EQ(plot()->curve[0].line.color, pl_rgb(0, 0, 255));
  // One Apply counts as one modification of the target. Afterwards Apply is disabled again until
  // the next change.
  EXPECT_EQ(target.modified, 1);
  EXPECT_FALSE(sheet->apply_button->isEnabled());

  // Apply all writes the typed legend to both curves, not just the chosen one.
  Type(page->legend_edit, "all");
  Click(page->apply_all_button);
  EXPECT_STREQ(plot()->curve[0].legend.text, L"all");
  EXPECT_STREQ(plot()->curve[1].legend.text, L"all");

  // The typed text is left unapplied, so the stored default must still hold "all".
  Type(page->legend_edit, "not applied");
  Click(page->default_button);
  ASSERT_EQ(target.stores, 1);
  EXPECT_STREQ(target.stored.curve[0].legend.text, L"all") << "unapplied edits are not part of the default";
  Click(sheet->cancel_button);
  EXPECT_STREQ(plot()->curve[0].legend.text, L"all") << "cancel keeps what was applied";
}

// Closing with no change asks nothing. Closing after a change asks "Apply change ?" and writes the
// change only on Yes.
TEST_F(OptionsDlgTest, CloseBoxAsksWhetherToApply) {
  TwoCurves();
  {
    auto sheet = Open(kOptionsGeneral);
    // A close event sent straight to the sheet, as the close box would send it.
    QCloseEvent e;
    QApplication::sendEvent(sheet.get(), &e);
    EXPECT_TRUE(target.prompter.messages.empty()) << "no change: no question";
  }
  // No runs before Yes on purpose. Both runs share one record, so if Yes went first the No run
  // would no longer find an empty title.
  for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
    auto sheet = Open(kOptionsGeneral);
    Type(sheet->general_page->title_edit, "Sample A");
    // The answer is queued before the close, because the question is asked inside close().
    target.prompter.Answer(answer);
    // The redraw count is taken now, so only the redraws caused by this close are counted.
    const int redraws = target.redraws;
    sheet->close();
    ASSERT_FALSE(target.prompter.messages.empty());
    EXPECT_EQ(target.prompter.messages.back().text, L"Apply change ?");
    if (answer == PromptAnswer::Yes) {
      EXPECT_STREQ(plot()->title.text, L"Sample A");
      EXPECT_EQ(target.redraws, redraws + 2) << "repainted twice, not by the page itself";
    } else {
      EXPECT_STREQ(plot()->title.text, L"");
    }
  }
  EXPECT_TRUE(target.prompter.Done());
}

// An empty Suf cannot be read as an integer. The switch of page is refused and the sheet stays on
// Scale until Suf holds a digit.
TEST_F(OptionsDlgTest, ARefusedPageKeepsTheSheetOnIt) {
  auto sheet = Open(kOptionsScale);
  CPlotoptScale* page = sheet->scale_page;
  EXPECT_TRUE(page->axis_button[PL_AXIS_LEFT]->isChecked());
  EXPECT_EQ(page->format_list->currentText(), "Decimal 1000");
  EXPECT_EQ(page->pre_edit->text(), "0");
  EXPECT_EQ(page->suf_edit->text(), "3");
  KeepPicture(sheet.get(), "graph_options_scale_page");
  Type(page->suf_edit, "");
  // This Ok answers the "Enter an integer." message that the refused switch raises.
  target.prompter.Answer(PromptAnswer::Ok);
  ShowTab(sheet.get(), kOptionsGeneral);
  EXPECT_EQ(sheet->tabs->currentIndex(), kOptionsScale) << "the switch is refused";
  ASSERT_EQ(target.prompter.messages.size(), 1u);
  EXPECT_EQ(target.prompter.messages[0].text, L"Enter an integer.");
  Type(page->suf_edit, "2");
  // From 0.5 is not below To 0.25, so the range is not written and the minimum stays at 0.0. The
  // other edits still go through on OK.
  Type(page->from_edit, "0.5");
  Type(page->to_edit, "0.25");
  // Turning on log is followed by minor divisions reading 9 after OK.
  Click(page->log);
  Click(sheet->ok_button);
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  const PlotAxis& left = plot()->axis[PL_AXIS_LEFT];
  // Decimal with Suf 2 is written as "%.2f".
  EXPECT_STREQ(left.format, L"%.2f");
  EXPECT_EQ(left.minimum, 0.0) << "from not below to: the range stays";
  EXPECT_EQ(left.log, 1);
  EXPECT_EQ(left.minor_divisions, 9);
}

// "%.3g" matches no entry of the format list, so nothing is selected there. OK is then refused and
// the sheet returns to the Scale page, even after the Curve page was shown.
TEST_F(OptionsDlgTest, ScalePageWithoutAFormatKeepsTheSheetOpen) {
  std::wcscpy(plot()->axis[PL_AXIS_BOTTOM].format, L"%.3g");
  auto sheet = Open(kOptionsScale, 0, 0);
  CPlotoptScale* page = sheet->scale_page;
  EXPECT_TRUE(page->axis_button[PL_AXIS_BOTTOM]->isChecked());
  EXPECT_EQ(page->format_list->currentIndex(), -1);
  Type(page->from_edit, "0.125");
  ShowTab(sheet.get(), kOptionsCurve);
  Click(sheet->ok_button);
  // result() still reads 0, which is QDialog's value before any accept or reject.
  EXPECT_EQ(sheet->result(), 0) << "not closed";
  EXPECT_EQ(sheet->tabs->currentIndex(), kOptionsScale);
  EXPECT_TRUE(sheet->isVisible());
  // Once Scientific is picked, OK writes "%.3e". The 3 comes from the Suf the page read from
  // "%.3g".
  Pick(page->format_list, kFormatScientific);
  Click(sheet->ok_button);
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  EXPECT_EQ(plot()->axis[PL_AXIS_BOTTOM].minimum, 0.125);
  EXPECT_STREQ(plot()->axis[PL_AXIS_BOTTOM].format, L"%.3e");
}

// Two digits typed into Pre or Suf stay as typed, so a number beyond 9 is
// refused by name and the sheet stays open on the Scale page, the label
// format as it was.
TEST_F(OptionsDlgTest, ScalePageRefusesDigitsBeyondNine) {
  // A digit count typed into Pre or Suf, and which of the two edits takes it.
  struct Case {
    const char* name;
    bool pre;  // typed into Pre, else into Suf
    const char* typed;
  };
  const Case cases[] = {
      {"pre_15", true, "15"}, {"suf_15", false, "15"}, {"pre_10", true, "10"}, {"suf_99", false, "99"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The format is reset on each pass, because every sheet shares the one record and a pass that
    // succeeds ends by writing "%.4f".
    std::wcscpy(plot()->axis[PL_AXIS_LEFT].format, L"%.3f");
    auto sheet = Open(kOptionsScale);
    CPlotoptScale* page = sheet->scale_page;
    QLineEdit* edit = c.pre ? page->pre_edit : page->suf_edit;
    Type(edit, c.typed);
    EXPECT_EQ(edit->text(), QString(c.typed)) << "both digits are kept";
    // Messages pile up across passes, so each pass counts only the one its own OK adds.
    const size_t asked = target.prompter.messages.size();
    target.prompter.Answer(PromptAnswer::Ok);
    Click(sheet->ok_button);
    ASSERT_EQ(target.prompter.messages.size(), asked + 1);
    EXPECT_EQ(target.prompter.messages.back().text, L"Enter an integer between 0 and 9.");
    EXPECT_EQ(sheet->result(), 0) << "not closed";
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->tabs->currentIndex(), kOptionsScale);
    EXPECT_STREQ(plot()->axis[PL_AXIS_LEFT].format, L"%.3f");
    // Only the first case keeps a picture.
    if (std::strcmp(c.name, "pre_15") == 0) KeepPicture(sheet.get(), "graph_options_scale_page_pre_15");
    // Typing 4 over the refused value lets the same sheet accept. The record then holds "%.4f",
    // which the next pass overwrites before it opens.
    Type(edit, "4");
    Click(sheet->ok_button);
    EXPECT_EQ(sheet->result(), QDialog::Accepted) << "a digit within 0..9 goes through";
  }
  EXPECT_TRUE(target.prompter.Done());
}

// Scientific with Pre 0 and Suf 0 is written as "%.6e". The page then shows Suf 6, and a sheet
// opened again reads the same fields back with no message.
TEST_F(OptionsDlgTest, ScalePageWithBothDigitsZeroShowsWhatItWrote) {
  auto sheet = Open(kOptionsScale);
  CPlotoptScale* page = sheet->scale_page;
  Type(page->pre_edit, "0");
  Type(page->suf_edit, "0");
  Pick(page->format_list, kFormatScientific);
  Click(sheet->apply_button);
  EXPECT_STREQ(plot()->axis[PL_AXIS_LEFT].format, L"%.6e");
  EXPECT_EQ(page->pre_edit->text(), "0");
  EXPECT_EQ(page->suf_edit->text(), "6") << "the page shows what it wrote";
  Click(sheet->ok_button);
  EXPECT_EQ(sheet->result(), QDialog::Accepted);

  // A second sheet on the same record reads "%.6e" as Scientific with Pre 0 and Suf 6.
  auto again = Open(kOptionsScale);
  CPlotoptScale* reopened = again->scale_page;
  EXPECT_EQ(reopened->format_list->currentText(), "Scientific 1E3");
  EXPECT_EQ(reopened->pre_edit->text(), "0");
  EXPECT_EQ(reopened->suf_edit->text(), "6");
  KeepPicture(again.get(), "graph_options_scale_page_six_digits");
  // A change that leaves the format fields alone. OK still rewrites the format from those fields,
  // and it stays "%.6e".
  Click(reopened->absolute);
  Click(again->ok_button);
  EXPECT_EQ(again->result(), QDialog::Accepted) << "the reopened page's OK goes through";
  EXPECT_STREQ(plot()->axis[PL_AXIS_LEFT].format, L"%.6e");
  EXPECT_TRUE(target.prompter.messages.empty());
}

// With the bottom minimum at 10, the link "2*x" reads out as 20 after Apply. The top axis has no
// link, so its edit is disabled.
TEST_F(OptionsDlgTest, AxesPageLinkAndApplyToAll) {
  plot()->axis[PL_AXIS_BOTTOM].minimum = 10.0;
  auto sheet = Open(kOptionsAxes, 0, 0);
  CPlotoptAxis* page = sheet->axis_page;
  EXPECT_TRUE(page->link_edit->isEnabled());
  Click(page->axis_button[PL_AXIS_TOP]);
  EXPECT_FALSE(page->link_edit->isEnabled()) << "no link for the top axis";
  Click(page->axis_button[PL_AXIS_BOTTOM]);
  Type(page->link_edit, "2*x");
  Type(page->major_divisions, "4");
  Click(page->minor_grid);
  // Colour index 2 is written as pl_rgb(255, 0, 0).
  Pick(page->color[kAxisMajorColor], 2);
  KeepPicture(sheet.get(), "graph_options_axes_page");
  Click(sheet->apply_button);
  EXPECT_STREQ(plot()->link[0], L"2*x");
  EXPECT_EQ(page->link_result->text(), "20");
  EXPECT_EQ(plot()->axis[PL_AXIS_BOTTOM].major_divisions, 4);
  EXPECT_EQ(plot()->axis[PL_AXIS_BOTTOM].minor_grid_shown, 1);
  EXPECT_EQ(plot()->axis[PL_AXIS_BOTTOM].major_tick_color, pl_rgb(255, 0, 0));
  Type(page->major_divisions, "6");
  // Apply all sets the major count on every axis in the record, not only on the bottom axis.
  Click(page->apply_all_button);
  for (const PlotAxis& a : plot()->axis) EXPECT_EQ(a.major_divisions, 6);
  // An empty minor count cannot be read as an integer. OK raises the message and the sheet is not
  // accepted.
  Type(page->minor_divisions, "");
  target.prompter.Answer(PromptAnswer::Ok);
  Click(sheet->ok_button);
  EXPECT_EQ(target.prompter.messages.back().text, L"Enter an integer.");
  EXPECT_EQ(sheet->result(), 0);
}

// A link that names neither x nor y is refused on Apply. The record keeps "2*x", while the edit
// keeps the refused text and shows no read-out of it.
TEST_F(OptionsDlgTest, AxesPageRefusesALinkWithoutItsVariable) {
  std::wcscpy(plot()->link[0], L"2*x");
  auto sheet = Open(kOptionsAxes, 0, 0);
  CPlotoptAxis* page = sheet->axis_page;
  Type(page->link_edit, "2+3");
  target.prompter.Answer(PromptAnswer::Ok);
  Click(sheet->apply_button);
  ASSERT_EQ(target.prompter.messages.size(), 1u);
  EXPECT_EQ(target.prompter.messages[0].text, L"A link must use x (bottom and top axes) or y (left and right axes).");
  EXPECT_STREQ(plot()->link[0], L"2*x") << "the stored link stays";
  EXPECT_EQ(page->link_edit->text(), "2+3");
  EXPECT_NE(page->link_result->text(), "5");
  KeepPicture(sheet.get(), "graph_options_axes_page_link_refused");
  EXPECT_TRUE(target.prompter.Done());
}

// Each Add writes a horizontal line to the record at once and selects it. Remove deletes the
// selected line. Style and size go in on Apply.
TEST_F(OptionsDlgTest, LinePageAddsAndRemovesLines) {
  auto sheet = Open(kOptionsLine);
  CPlotoptLine* page = sheet->line_page;
  EXPECT_TRUE(page->horizontal->isChecked());
  EXPECT_EQ(page->line_list->count(), 0);
  EXPECT_FALSE(page->remove_button->isEnabled());
  // Three lines at 1e-9, 2e-9 and 3e-9, each spanning 100 to 1e6.
  for (const char* y : {"1e-9", "2e-9", "3e-9"}) {
    Type(page->position_edit, y);
    Type(page->minimum_edit, "100");
    Type(page->maximum_edit, "1e6");
    Click(page->add_button);
  }
  ASSERT_EQ(plot()->href_count, 3);
  EXPECT_EQ(plot()->href[2].pos.y1, 3e-9);
  EXPECT_EQ(page->line_list->count(), 3);
  // The line added last is the one selected.
  EXPECT_EQ(page->line_list->currentIndex(), 2);
  Pick(page->line_list, 0);
  Click(page->remove_button);
  ASSERT_EQ(plot()->href_count, 2);
  // Removing index 0 shifts the rest down, so the line at 2e-9 is now first.
  EXPECT_EQ(plot()->href[0].pos.y1, 2e-9) << "the selected line goes";
  Pick(page->style_list, 2);
  // Style index 2 is written as 0x30. Size index 3 is written as width 4.
  page->size_list->setCurrentIndex(3);
  Click(sheet->apply_button);
  EXPECT_EQ(plot()->href[0].line_style, 0x30);
  EXPECT_EQ(plot()->href[0].width, 4);
  // The vertical list is a separate list, and the record holds no vertical lines yet.
  Click(page->vertical);
  EXPECT_EQ(page->line_list->count(), 0);
  KeepPicture(sheet.get(), "graph_options_line_page");
  // At least three modifications, since each Add already modified the target.
  EXPECT_GE(target.modified, 3);
}

// Positions are shown with all the digits needed to give back the same double. Bytes nobody edited
// are left as they were, so memcmp finds no difference.
TEST_F(OptionsDlgTest, LinePageShowsPositionsExactlyAndKeepsThem) {
  plot()->href_count = 1;
  plot()->href[0].pos = PlotRect{0.5, 1.23456789e-10, 2.5, 1.23456789e-10};
  plot()->vref_count = 1;
  plot()->vref[0].pos = PlotRect{9876543.21, 1.23456789e-10, 9876543.21, 0.1234567890123456};
  const PlotRect h = plot()->href[0].pos, v = plot()->vref[0].pos;
  auto sheet = Open(kOptionsLine);
  CPlotoptLine* page = sheet->line_page;
  EXPECT_EQ(page->position_edit->text(), "1.23456789e-10");
  Click(page->vertical);
  EXPECT_EQ(page->position_edit->text(), "9876543.21");
  EXPECT_EQ(page->minimum_edit->text(), "1.23456789e-10");
  EXPECT_EQ(page->maximum_edit->text(), "0.1234567890123456");
  KeepPicture(sheet.get(), "graph_options_line_page_exact");
  Click(sheet->ok_button);
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  // Compared byte by byte, which catches even a rewrite that would compare equal as a double.
  EXPECT_EQ(std::memcmp(&plot()->href[0].pos, &h, sizeof h), 0);
  EXPECT_EQ(std::memcmp(&plot()->vref[0].pos, &v, sizeof v), 0) << "nothing edited, nothing rewritten";

  // Editing only the position writes x1 and keeps the y2 that was read.
  auto again = Open(kOptionsLine);
  CPlotoptLine* reopened = again->line_page;
  Click(reopened->vertical);
  Type(reopened->position_edit, "5e6");
  Click(again->ok_button);
  EXPECT_EQ(plot()->vref[0].pos.x1, 5e6) << "an edited position is written";
  EXPECT_EQ(plot()->vref[0].pos.y2, 0.1234567890123456);
}

// Typed point counts are corrected on Apply and OK: 16 becomes 32 and 2000 becomes 1024. The edit
// then shows the corrected value.
TEST_F(OptionsDlgTest, GeneralPageShowsTheCorrectedPoints) {
  auto sheet = Open(kOptionsGeneral);
  CPlotoptGeneral* page = sheet->general_page;
  EXPECT_EQ(page->points_edit->text(), "128");
  Type(page->points_edit, "16");
  // Colour index 12 is written as pl_rgb(192, 192, 192).
  Pick(page->color[kGeneralFrameColor], 12);
  KeepPicture(sheet.get(), "graph_options_general_page");
  Click(sheet->apply_button);
  EXPECT_EQ(plot()->max_points, 32);
  EXPECT_EQ(page->points_edit->text(), "32");
  EXPECT_EQ(plot()->frame_color, pl_rgb(192, 192, 192));
  Type(page->points_edit, "2000");
  Click(sheet->ok_button);
  EXPECT_EQ(plot()->max_points, 1024);
}

namespace {

// A text of `length` characters whose places are told apart, so that a cut
// anywhere shows.
std::wstring LongText(int length) {
  // For example, a length of 12 gives "abcdefghi kZ". Place 9 is a space, the letters run through
  // 26, and the last place is 'Z'. An empty text stays empty.
  std::wstring t;
  for (int i = 0; i < length; ++i) t += i % 10 == 9 ? L' ' : static_cast<wchar_t>(L'a' + i % 26);
  if (!t.empty()) t.back() = L'Z';
  return t;
}

// The texts of the pages, each against its record: the page, the field in
// the record, and a change of something else on the page.
enum class PageText { AxisTitle, GeneralTitle, Legend, Link };

}  // namespace

// OK after a change of something else keeps every text of the page as the
// record holds it: a title or legend of up to 256 characters, a link of up
// to 255 (one the read-out does not take is refused, never cut).
TEST_F(OptionsDlgTest, PagesKeepTextsTheUserDidNotEdit) {
  // One record text, and the length of text placed in it before the sheet opens.
  struct Case {
    PageText field;
    int length;
  };
  // The lengths straddle limits on purpose: 246/247, 60/61 and 63/64 around edit limits, 255/256
  // at the record's end, and links of 1 and 2.
  const Case cases[] = {
      {PageText::AxisTitle, 246},    {PageText::AxisTitle, 247},    {PageText::AxisTitle, 255},
      {PageText::AxisTitle, 256},    {PageText::GeneralTitle, 254}, {PageText::GeneralTitle, 255},
      {PageText::GeneralTitle, 256}, {PageText::Legend, 60},        {PageText::Legend, 61},
      {PageText::Legend, 255},       {PageText::Legend, 256},       {PageText::Link, 63},
      {PageText::Link, 64},          {PageText::Link, 255},         {PageText::Link, 1},
      {PageText::Link, 2},
  };
  // The curves are set up once. The Legend cases then overwrite curve 0's legend on each pass.
  TwoCurves();
  for (const Case& c : cases) {
    // Worked example: a link of length 6 is "x+1000", which is x followed by "+1" and 3 zeros.
    // Lengths 1 and 2 give "x" and "xx".
    SCOPED_TRACE(::testing::Message() << "field " << static_cast<int>(c.field) << ", " << c.length << " characters");
    // A link the stand-in calculator takes, "x+1000...", or one too short
    // for the read-out to run.
    const std::wstring text = c.field != PageText::Link ? LongText(c.length)
                              : c.length < 3        ? std::wstring(L"xx").substr(0, c.length)
                                                    : L"x+1" + std::wstring(c.length - 3, L'0');
    // Link is a bare wide-character array with no length member, so length stays null for it.
    wchar_t* field = nullptr;
    int32_t* length = nullptr;
    switch (c.field) {
      case PageText::AxisTitle:
        field = plot()->axis[PL_AXIS_BOTTOM].title.text;
        length = &plot()->axis[PL_AXIS_BOTTOM].title.length;
        break;
      case PageText::GeneralTitle:
        field = plot()->title.text;
        length = &plot()->title.length;
        break;
      case PageText::Legend:
        field = plot()->curve[0].legend.text;
        length = &plot()->curve[0].legend.length;
        break;
      case PageText::Link: field = plot()->link[0]; break;
    }
    std::wcscpy(field, text.c_str());
    if (length != nullptr) *length = c.length;
    std::unique_ptr<CPlotopt> sheet;
    // The flag that the click below toggles. It proves OK actually wrote the page, and did not
    // simply keep everything as it was.
    uint8_t* other = nullptr;  // what the user changed instead
    switch (c.field) {
      case PageText::AxisTitle:
      case PageText::Link: other = &plot()->axis[PL_AXIS_BOTTOM].minor_ticks_shown; break;
      case PageText::GeneralTitle: other = &plot()->title_shown; break;
      case PageText::Legend: other = &plot()->curve[0].legend_shown; break;
    }
    // Taken before the sheet opens, so the check at the end sees the click's toggle.
    const uint8_t other_before = *other;
    switch (c.field) {
      case PageText::AxisTitle:
      case PageText::Link:
        sheet = Open(kOptionsAxes, 0, PL_AXIS_BOTTOM);
        Click(sheet->axis_page->minor_ticks);
        break;
      case PageText::GeneralTitle:
        sheet = Open(kOptionsGeneral);
        Click(sheet->general_page->title_shown);
        break;
      case PageText::Legend:
        sheet = Open(kOptionsCurve);
        Click(sheet->curve_page->legend_check);
        break;
    }
    Click(sheet->ok_button);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(std::wstring(field), text);
    if (length != nullptr) {
      EXPECT_EQ(*length, c.length);
    }
    // The text and its length come back unchanged while the clicked flag has flipped.
    EXPECT_NE(*other, other_before) << "the change the user made went in";
  }
  EXPECT_TRUE(target.prompter.Done());
}

// A division count the graph cannot keep is refused naming its range, and
// the sheet stays open with the record as it was; a count it keeps is
// written as typed.
TEST_F(OptionsDlgTest, AxesPageRefusesDivisionsTheGraphCannotKeep) {
  // The typed count, whether it is the major or minor one, and the value stored or -1 for a
  // refusal. The message names the range: 1..20 for major, 1..10 for minor.
  struct Case {
    bool major;
    const char* typed;
    int stored;               // -1: refused
    const wchar_t* message;
  };
  const Case cases[] = {
      {true, "256", -1, L"Enter an integer between 1 and 20."},
      {true, "261", -1, L"Enter an integer between 1 and 20."},
      {true, "255", -1, L"Enter an integer between 1 and 20."},
      {true, "21", -1, L"Enter an integer between 1 and 20."},
      {true, "0", -1, L"Enter an integer between 1 and 20."},
      {true, "20", 20, nullptr},
      {true, "1", 1, nullptr},
      {false, "11", -1, L"Enter an integer between 1 and 10."},
      {false, "266", -1, L"Enter an integer between 1 and 10."},
      {false, "0", -1, L"Enter an integer between 1 and 10."},
      {false, "10", 10, nullptr},
      {false, "1", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.major ? "major " : "minor ") << c.typed);
    PlotAxis& a = plot()->axis[PL_AXIS_BOTTOM];
    // The counts are reset on each pass, so a refused case can be checked against 5 and 4. The
    // axis is kept linear so both edits take typing.
    a.major_divisions = 5;
    a.minor_divisions = 4;
    a.log = 0;
    target.prompter.messages.clear();
    auto sheet = Open(kOptionsAxes, 0, PL_AXIS_BOTTOM);
    CPlotoptAxis* page = sheet->axis_page;
    Type(c.major ? page->major_divisions : page->minor_divisions, c.typed);
    // The Ok answer is queued only when a refusal is expected. An unexpected message would then
    // find no answer.
    if (c.stored < 0) target.prompter.Answer(PromptAnswer::Ok);
    Click(sheet->ok_button);
    if (c.stored < 0) {
      EXPECT_EQ(target.prompter.messages.size(), 1u);
      if (!target.prompter.messages.empty()) {
        EXPECT_EQ(target.prompter.messages[0].text, c.message);
      }
      EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open";
      EXPECT_EQ(sheet->tabs->currentIndex(), kOptionsAxes);
      EXPECT_EQ(a.major_divisions, 5);
      EXPECT_EQ(a.minor_divisions, 4);
      if (std::strcmp(c.typed, "256") == 0) KeepPicture(sheet.get(), "graph_options_axes_page_divisions_refused");
    } else {
      EXPECT_TRUE(target.prompter.messages.empty());
      EXPECT_EQ(sheet->result(), QDialog::Accepted);
      EXPECT_EQ(c.major ? a.major_divisions : a.minor_divisions, c.stored);
      // The other count keeps its reset value.
      EXPECT_EQ(c.major ? a.minor_divisions : a.major_divisions, c.major ? 4 : 5);
    }
    EXPECT_TRUE(target.prompter.Done());
    // A fresh prompter on each pass, so Done checks only this pass's script.
    target.prompter = ScriptedPrompter{};
  }
}

// A range typed on the Scale page leaves a label format the page's fields
// cannot spell as it was; Suf typed rewrites it from the fields.
TEST_F(OptionsDlgTest, ScalePageKeepsTheLabelFormatWhenOnlyTheRangeChanged) {
  // "%+.2e" reads as Scientific with Suf 2. Its '+' cannot be spelled by the fields, so OK after
  // changing only From keeps the format. Typing Suf 3 rewrites it from the fields as "%.3e".
  PlotAxis& bottom = plot()->axis[PL_AXIS_BOTTOM];
  bottom.minimum = 0.5;
  bottom.maximum = 4.0;
  std::wcscpy(bottom.format, L"%+.2e");
  auto sheet = Open(kOptionsScale, 0, 0);
  CPlotoptScale* page = sheet->scale_page;
  EXPECT_EQ(page->format_list->currentIndex(), kFormatScientific);
  EXPECT_EQ(page->suf_edit->text(), "2");
  Type(page->from_edit, "0.25");
  Click(sheet->ok_button);
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  EXPECT_EQ(bottom.minimum, 0.25);
  EXPECT_STREQ(bottom.format, L"%+.2e");
  auto again = Open(kOptionsScale, 0, 0);
  Type(again->scale_page->suf_edit, "3");
  Click(again->ok_button);
  EXPECT_EQ(again->result(), QDialog::Accepted);
  EXPECT_STREQ(bottom.format, L"%.3e");
  EXPECT_TRUE(target.prompter.messages.empty());
}

// A logarithmic axis's division counts are the graph's own (its decades,
// 9 minor divisions each): shown, not typed, and kept through an apply.
TEST_F(OptionsDlgTest, AxesPageShowsTheCountsOfALogarithmicAxis) {
  // From 100 to 1e8 is six decades, which matches the 6 majors. Both count edits are disabled and
  // still show 6 and 9.
  PlotAxis& bottom = plot()->axis[PL_AXIS_BOTTOM];
  bottom.log = 1;
  bottom.minimum = 100.0;
  bottom.maximum = 1e8;
  bottom.major_divisions = 6;
  bottom.minor_divisions = 9;
  // The left axis is kept linear, so switching to it turns the count edits back on.
  plot()->axis[PL_AXIS_LEFT].log = 0;
  auto sheet = Open(kOptionsAxes, 0, PL_AXIS_BOTTOM);
  CPlotoptAxis* page = sheet->axis_page;
  EXPECT_FALSE(page->major_divisions->isEnabled());
  EXPECT_FALSE(page->minor_divisions->isEnabled());
  EXPECT_EQ(page->major_divisions->text(), "6");
  EXPECT_EQ(page->minor_divisions->text(), "9");
  KeepPicture(sheet.get(), "graph_options_axes_page_log_axis");
  Click(page->minor_ticks);
  Click(sheet->apply_button);
  EXPECT_EQ(bottom.major_divisions, 6);
  EXPECT_EQ(bottom.minor_divisions, 9);
  Click(page->axis_button[PL_AXIS_LEFT]);
  EXPECT_TRUE(page->major_divisions->isEnabled()) << "a linear axis's counts are typed";
  EXPECT_TRUE(page->minor_divisions->isEnabled());
  Click(sheet->cancel_button);
}

// A line width beyond the spin box's 1..7 (from a file) shows as 7 but is
// kept when the user did not turn the thickness; a turned one is written.
TEST_F(OptionsDlgTest, AxesPageKeepsAThicknessTheSpinBoxCannotShow) {
  // A width of 9 shows as 7, the spin box's top. Apply and Apply all keep 9 until the user steps
  // the box. One step down from 7 writes 6.
  PlotAxis& bottom = plot()->axis[PL_AXIS_BOTTOM];
  bottom.line_width = 9;
  auto sheet = Open(kOptionsAxes, 0, PL_AXIS_BOTTOM);
  CPlotoptAxis* page = sheet->axis_page;
  EXPECT_EQ(page->thickness->value(), 7);
  Click(page->minor_ticks);
  Click(sheet->apply_button);
  EXPECT_EQ(bottom.line_width, 9) << "not turned: kept";
  Click(page->apply_all_button);
  EXPECT_EQ(bottom.line_width, 9);
  // The key press needs focus on the spin box to step it.
  page->thickness->setFocus();
  QTest::keyClick(page->thickness, Qt::Key_Down);
  EXPECT_EQ(page->thickness->value(), 6);
  Click(sheet->ok_button);
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  EXPECT_EQ(bottom.line_width, 6);
}
