// The text, line and rectangle or ellipse dialogs offscreen: fields, OK,
// Cancel, Apply, the read-only report text, the font and colour dialogs
// answered through the prompt service, pictures.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <cwchar>

#include "fake_edit_target.h"
#include "graph/plot_item_dlg.h"
#include "keep_picture_qt.h"
#include "support/widget_test_qt.h"

using namespace velamor;
using namespace velamor::testing;

namespace {

// Each test's dialogs edit the plot of a FakeEditTarget whose counters and prompter record what
// they did. The placement is an 800 x 600 screen with the anchor at 100, 100.
class ItemDlgTest : public WidgetTest {
 protected:
  // Appends at text_count and renews the font for the copied string. Callers keep the text within
  // the record's units, as the whole-text test asserts before calling.
  void AddText(const wchar_t* text) {
    PlotText& t = target.plot->text[target.plot->text_count++];
    std::wcscpy(t.text, text);
    t.length = static_cast<int32_t>(std::wcslen(text));
    pl_font_renew(&t.font);
  }
  // Buttons are found by object name: "ok", "cancel", "apply" and "font".
  void Click(QWidget* dlg, const char* name) {
    QTest::mouseClick(dlg->findChild<QPushButton*>(name), Qt::LeftButton);
  }
  ItemDialogPlace place{{0, 0, 800, 600}, {100, 100}};
  FakeEditTarget target;
};

}  // namespace

// state.index is left at its default, so OK adds a new text, and the client size lets it be
// measured.
TEST_F(ItemDlgTest, NewTextTypedAndAdded) {
  target.plot->client_width = 800;
  target.plot->client_height = 600;
  CTextDlg dlg(&target);
  dlg.place = place;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.windowTitle(), "Text");
  EXPECT_EQ(dlg.label_static->text(), "Text:");
  EXPECT_TRUE(dlg.orientation[0]->isChecked());
  EXPECT_EQ(dlg.text_edit->maxLength(), 249);
  dlg.show();
  Type(dlg.text_edit, QString(250, 'x'));
  // The edit is capped at 249 units, so typing 250 stops one short.
  EXPECT_EQ(dlg.text_edit->text().size(), 249) << "a text of 250 characters cannot be typed";
  Type(dlg.text_edit, "C = 1 nF");
  // An orientation button writes to the plot and redraws at once, before OK.
  QTest::mouseClick(dlg.orientation[1], Qt::LeftButton);
  EXPECT_EQ(target.plot->text[0].font.orientation, 9) << "turned at once";
  EXPECT_EQ(target.redraws, 1);
  KeepPicture(&dlg, "text_dialog");
  Click(&dlg, "ok");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(dlg.state.applied);
  EXPECT_EQ(target.plot->text_count, 1);
  EXPECT_STREQ(target.plot->text[0].text, L"C = 1 nF");
  EXPECT_EQ(target.modified, 1);
  EXPECT_GT(target.plot->text[0].rect.x2, target.plot->text[0].rect.x1) << "measured";
}

// The prompter is scripted: each ChooseColor or ChooseFont answers the next colour or font dialog
// the text dialog opens.
TEST_F(ItemDlgTest, CancelKeepsTheTurnColourAndFont) {
  AddText(L"label");
  CTextDlg dlg(&target);
  dlg.place = place;
  dlg.state.index = 0;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.text_edit->text(), "label");
  dlg.show();
  QTest::mouseClick(dlg.orientation[2], Qt::LeftButton);
  target.prompter.ChooseColor(0x0000FF);
  Pick(dlg.color_list, kColorPickItem);
  // The prompter's colour 0x0000FF arrives in the record as pl_rgb(255, 0, 0).
  EXPECT_EQ(target.plot->text[0].font.color, pl_rgb(255, 0, 0));
  LogFont lf;
  lf.height = -20;
  lf.weight = 700;
  std::wcscpy(lf.face, L"DejaVu Serif");
  target.prompter.ChooseFont(lf);
  Click(&dlg, "font");
  EXPECT_STREQ(target.plot->text[0].font.face, L"DejaVu Serif");
  // The second font answer is given with false; the test then only checks what Cancel leaves.
  target.prompter.ChooseFont(lf, false);
  Click(&dlg, "font");
  Click(&dlg, "cancel");
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  // Cancel leaves the orientation from the third button and the font size as the dialog wrote
  // them; it only marks nothing.
  EXPECT_EQ(target.plot->text[0].font.orientation, 0x27);
  EXPECT_EQ(target.plot->text[0].font.size, 15);
  EXPECT_EQ(target.modified, 0) << "cancel marks nothing";
  // Done checks that every scripted answer was used.
  EXPECT_TRUE(target.prompter.Done());
}

// The owner value and read_only lock the text and orientation but leave colour and font free. OK
// sets applied without touching the text or marking the document.
TEST_F(ItemDlgTest, ReportTextIsReadOnly) {
  AddText(L"Fit report");
  target.plot->text[0].owner = 2;
  CTextDlg dlg(&target);
  dlg.place = place;
  dlg.state.index = 0;
  dlg.state.read_only = true;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_FALSE(dlg.text_edit->isEnabled());
  for (QRadioButton* b : dlg.orientation) EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(dlg.color_list->isEnabled());
  EXPECT_TRUE(dlg.font_button->isEnabled());
  Click(&dlg, "ok");
  EXPECT_TRUE(dlg.state.applied);
  EXPECT_STREQ(target.plot->text[0].text, L"Fit report");
  EXPECT_EQ(target.modified, 0);
}

TEST_F(ItemDlgTest, DialogsThatCannotRunAreNotShown) {
  CTextDlg outside(&target);
  outside.place = {{0, 0, 800, 600}, {900, 100}};
  EXPECT_EQ(outside.exec(), -1);
  target.has_document = false;
  EXPECT_FALSE(RunTextDialog(&target, place, -1, false, nullptr));
  CGeometricLineDlg line(&target);
  line.state.index = 0;
  EXPECT_EQ(line.exec(), -1) << "no line item";
  EXPECT_FALSE(RunShapeDialog(&target, place, 0, true, nullptr));
}

// With the anchor at x 790 the dialog is shifted left until its right edge meets the screen's 800;
// y stays at the anchor's 20.
TEST_F(ItemDlgTest, DialogNearTheRightEdgeMovesLeft) {
  AddText(L"t");
  CTextDlg dlg(&target);
  dlg.place = {{0, 0, 800, 600}, {790, 20}};
  dlg.state.index = 0;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.x() + dlg.width(), 800);
  EXPECT_EQ(dlg.y(), 20);
}

// Apply writes colour, arrows and width into the line at once, and a later Cancel undoes none of
// it. applied stays false and modified stays 0; only redraws count.
TEST_F(ItemDlgTest, LineDialogApplyThenCancelKeepsWhatWasApplied) {
  target.plot->line_count = 1;
  PlotLineItem& line = target.plot->line[0];
  line.line_style = 0x20;
  line.arrows = 0x22;
  line.width = 2;
  CGeometricLineDlg dlg(&target);
  dlg.place = place;
  dlg.state.index = 0;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.windowTitle(), "Line Properties");
  // The record's style 0x20 shows as row 1 of the style list.
  EXPECT_EQ(dlg.style_list->currentIndex(), 1) << "the dashed style";
  EXPECT_TRUE(dlg.arrow[kArrowEnd]->isChecked());
  EXPECT_TRUE(dlg.shape[kArrowOpen]->isChecked());
  EXPECT_EQ(dlg.size_list->currentText(), "2");
  EXPECT_EQ(dlg.size_list->count(), 7);
  dlg.show();
  KeepPicture(&dlg, "line_dialog");
  Pick(dlg.color_list, 2);
  QTest::mouseClick(dlg.arrow[kArrowBoth], Qt::LeftButton);
  QTest::mouseClick(dlg.shape[kArrowFilled], Qt::LeftButton);
  dlg.size_list->setCurrentIndex(4);
  Click(&dlg, "apply");
  EXPECT_EQ(line.color, pl_rgb(255, 0, 0));
  // The style list's sample holds the chosen colour in its own form, 0x0000FF, while the record
  // holds pl_rgb(255, 0, 0).
  EXPECT_EQ(dlg.style_list->SampleColor(), 0x0000FFu) << "the sample takes the colour";
  EXPECT_EQ(line.arrows, 0x31);
  EXPECT_EQ(line.width, 5);
  EXPECT_EQ(line.line_style, 0x20);
  Click(&dlg, "cancel");
  EXPECT_EQ(line.arrows, 0x31) << "what Apply wrote stays";
  EXPECT_FALSE(dlg.state.applied);
  EXPECT_EQ(target.modified, 0) << "the line dialog does not mark the document";
  EXPECT_GE(target.redraws, 1);
}

// A stored shape_style of 0x11 opens with fill checked. Clicking fill and picking fill colour row
// 5 and style row 3 leaves 0x40 and a yellow fill after OK.
TEST_F(ItemDlgTest, RectangleAndEllipseDialogs) {
  target.plot->rect_count = 1;
  target.plot->rect[0].shape_style = 0x11;
  target.plot->ellipse_count = 1;
  CGeometricRectDlg rect(&target);
  rect.place = place;
  rect.state.index = 0;
  ASSERT_TRUE(rect.OnInitDialog());
  EXPECT_EQ(rect.windowTitle(), "Rectangle Properties");
  EXPECT_TRUE(rect.fill_check->isChecked());
  rect.show();
  KeepPicture(&rect, "rectangle_dialog");
  QTest::mouseClick(rect.fill_check, Qt::LeftButton);
  Pick(rect.fill_color_list, 5);
  Pick(rect.style_list, 3);
  Click(&rect, "ok");
  EXPECT_TRUE(rect.state.applied);
  EXPECT_EQ(target.plot->rect[0].shape_style, 0x40);
  EXPECT_EQ(target.plot->rect[0].fill_color, pl_rgb(255, 255, 0));

  CGeometricRectDlg ellipse(&target);
  ellipse.place = place;
  ellipse.state.index = 0;
  // The same class serves ellipses; state.ellipse switches the title.
  ellipse.state.ellipse = true;
  ASSERT_TRUE(ellipse.OnInitDialog());
  EXPECT_EQ(ellipse.windowTitle(), "Ellipse Properties");
  ellipse.show();
  KeepPicture(&ellipse, "ellipse_dialog");
}

namespace {

// A text of `units` UTF-16 units whose every place is told apart from its
// neighbours, so that a cut anywhere shows; `astral` puts a character beyond
// U+FFFF (two units) at its start, `tail` ends it with white space.
std::wstring LongText(int units, bool astral = false, const wchar_t* tail = L"") {
  std::wstring t;
  if (astral) t += static_cast<wchar_t>(0x1D6D1);  // MATHEMATICAL BOLD SMALL PI
  const int tail_units = static_cast<int>(std::wcslen(tail));
  // The astral character takes two of the units. For example, 256 units with astral leaves 254
  // plain characters.
  const int plain = units - tail_units - (astral ? 2 : 0);
  // Letters cycle a to z with a space at every tenth place. For example, 12 plain units give
  // "abcdefghi kl".
  for (int i = 0; i < plain; ++i) t += i % 10 == 9 ? L' ' : static_cast<wchar_t>(L'a' + i % 26);
  // Without a tail the last character becomes 'Z', so a dropped final unit shows.
  if (!t.empty() && tail_units == 0) t.back() = L'Z';
  return t + tail;
}

}  // namespace

// OK on a text the user did not touch keeps every character the record
// holds (256 units with the terminator's place), and its white space.
TEST_F(ItemDlgTest, OkOnAnUntouchedTextKeepsItWhole) {
  struct Case {
    int units;
    bool astral;
    const wchar_t* tail;
  };
  // The cases sit around the typing limit (249, 250) and the record's end (255, 256). Others add
  // an astral start, trailing space and tab, and newlines with LF or CRLF.
  const Case cases[] = {
      {249, false, L""},  {250, false, L""}, {255, false, L""},   {256, false, L""},
      {256, true, L""},   {40, false, L"  "}, {256, false, L" \t"}, {3, false, L"\n"}, {9, false, L"two\nlines"},
      {10, false, L"two\r\nlines"},
  };
  for (const Case& c : cases) {
    const std::wstring text = LongText(c.units, c.astral, c.tail);
    SCOPED_TRACE(::testing::Message() << c.units << " units, astral " << c.astral << ", tail of "
                                    << std::wcslen(c.tail));
    // QString size counts UTF-16 units; it must leave room for the terminator before AddText
    // copies.
    ASSERT_LE(QString::fromStdWString(text).size(), PL_TEXT_CHARS - 1);
    // Each case starts from an empty text array, so index 0 is the new text.
    target.plot->text_count = 0;
    AddText(text.c_str());
    CTextDlg dlg(&target);
    dlg.place = place;
    dlg.state.index = 0;
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    Click(&dlg, "ok");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(target.plot->text_count, 1);
    EXPECT_EQ(std::wstring(target.plot->text[0].text), text);
    EXPECT_EQ(target.plot->text[0].length, static_cast<int32_t>(text.size()));
  }
}

// A long text from a file is edited as a whole: the edit takes no more
// than it holds (a new text's typing limit of 249 stays), and a character
// changed by the user is stored with all the others.
TEST_F(ItemDlgTest, ALongTextIsEditedWhole) {
  // 253 units exceed the typing limit of 249, so the edit's limit becomes the text's own length.
  // Typing "123" at the end adds nothing; Backspace drops the last unit and "!" takes its place.
  // The result is the first 252 units plus "!", length 253, marked once.
  const std::wstring text = LongText(253);
  AddText(text.c_str());
  CTextDlg dlg(&target);
  dlg.place = place;
  dlg.state.index = 0;
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  dlg.text_edit->setFocus();
  dlg.text_edit->end(false);
  QTest::keyClicks(dlg.text_edit, "123");
  EXPECT_EQ(dlg.text_edit->text().size(), 253) << "nothing more than the text held";
  QTest::keyClick(dlg.text_edit, Qt::Key_Backspace);
  QTest::keyClicks(dlg.text_edit, "!");
  KeepPicture(&dlg, "text_dialog_long_text");
  Click(&dlg, "ok");
  EXPECT_EQ(std::wstring(target.plot->text[0].text), text.substr(0, 252) + L"!");
  EXPECT_EQ(target.plot->text[0].length, 253);
  EXPECT_EQ(target.modified, 1);
}
