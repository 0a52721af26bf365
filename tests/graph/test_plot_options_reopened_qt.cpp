// The text dialog and the graph options on a document's own graph in the
// running application: long texts and the division counts closed with OK,
// then the document saved, closed and opened again; what the pages showed
// and wrote reads back the same. (A curve's legend is its column's heading
// at every drawing, so it is not among them.)
#include "graph_view_fixture_qt.h"

#include <QDir>

#include <cwchar>
#include <string>

#include "graph/plot_item_dlg.h"
#include "graph/plot_options_dlg.h"
#include "keep_picture_qt.h"

namespace velamor {
namespace {

using testing::GraphViewTest;
using testing::KeepPicture;
using testing::Type;

// A text of `units` characters whose every place is told apart from its
// neighbours; a line feed ends every line of `line` characters.
std::wstring LongText(int units, int line, wchar_t first) {
  std::wstring t;
  for (int i = 0; i < units; ++i) {
    if (line > 0 && i % line == line - 1)
      t += L'\n';
    else
      t += i % 10 == 9 ? L' ' : static_cast<wchar_t>(first + i % 26);
  }
  t.back() = L'Z';
  return t;
}

void SetText(PlotText* t, const std::wstring& text) {
  ml_copy_text(t->text, text.c_str(), PL_TEXT_CHARS);
  t->length = static_cast<int32_t>(text.size());
}

class ReopenedTest : public GraphViewTest {
 protected:
  void Click(QWidget* w) {
    if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr)
      QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    else
      QTest::mouseClick(w, Qt::LeftButton);
  }
  // The sheet on the view's record as ShowPlotOptions hands it over,
  // shown without a modal loop.
  std::unique_ptr<CPlotopt> Sheet(graph::CZeltaViewPlot* v, int page, int axis) {
    auto sheet = std::make_unique<CPlotopt>(v);
    sheet->Prepare(page, 0, axis);
    sheet->resize(560, 420);
    sheet->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    return sheet;
  }
  void ShowTab(CPlotopt* sheet, int index) {
    sheet->tabs->setCurrentIndex(index);
    Settle();
  }
};

TEST_F(ReopenedTest, LongTextsAndDivisionsReadBackAfterOkSaveAndOpen) {
  CZeltaDoc* doc = NewMeasuredDocument();
  ASSERT_NE(doc, nullptr);
  graph::CZeltaViewPlot* cp = GraphOf(doc, kViewPlotA);
  ASSERT_NE(cp, nullptr);
  Enlarge(cp, 820, 620);
  PlaceItems(cp);
  // Texts as a file holds them: every one of the 256 characters the record
  // keeps, longer than any edit's typing limit.
  const std::wstring item = LongText(256, 52, L'a');
  const std::wstring axis_title = LongText(256, 0, L'A');
  const std::wstring title = LongText(256, 0, L'b');
  PlotRecord* p = cp->plot();
  SetText(&p->text[0], item);
  p->text[0].rect = PlotRect{0.12, 0.12, 0.5, 0.3};
  SetText(&p->axis[PL_AXIS_BOTTOM].title, axis_title);
  SetText(&p->title, title);
  PlotAxis& left = p->axis[PL_AXIS_LEFT];
  left.log = 0;  // a linear axis keeps the divisions it is given
  cp->Repaint();

  // The text dialog: opened on the text and closed with OK.
  const QRect client = cp->rect();
  const QPoint corner = cp->mapToGlobal(QPoint(0, 0));
  ItemDialogPlace place{{corner.x(), corner.y(), corner.x() + client.width(), corner.y() + client.height()},
                        {corner.x() + 20, corner.y() + 20}};
  {
    CTextDlg dlg(cp);
    dlg.place = place;
    dlg.state.index = 0;
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    EXPECT_EQ(dlg.text_edit->text(), QString::fromStdWString(item)) << "shown whole";
    QTest::mouseClick(dlg.ok_button, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  EXPECT_EQ(std::wstring(p->text[0].text), item);

  // The sheet: the divisions typed on the Axes page, a change on the
  // General and Curve pages beside the titles and the legend, OK.
  {
    auto sheet = Sheet(cp, kOptionsAxes, PL_AXIS_BOTTOM);
    CPlotoptAxis* axes = sheet->axis_page;
    EXPECT_EQ(axes->title_edit->text(), QString::fromStdWString(axis_title));
    Click(axes->minor_ticks);
    Click(axes->axis_button[PL_AXIS_LEFT]);
    Type(axes->major_divisions, "12");
    Type(axes->minor_divisions, "3");
    Click(axes->major_grid);
    ShowTab(sheet.get(), kOptionsGeneral);
    Click(sheet->general_page->title_shown);
    Click(sheet->ok_button);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
  }
  EXPECT_EQ(std::wstring(p->axis[PL_AXIS_BOTTOM].title.text), axis_title);
  EXPECT_EQ(std::wstring(p->title.text), title);
  EXPECT_EQ(left.major_divisions, 12);
  EXPECT_EQ(left.minor_divisions, 3);
  const uint8_t title_shown = p->title_shown;
  const uint8_t major_grid = left.major_grid_shown;
  cp->Repaint();
  SavePicture(FrameOf(cp)->grab().toImage(), "graph_long_text_after_ok.png");

  const std::wstring path = (QDir::homePath() + "/long-texts.vlm").toStdWString();
  prompter.ChooseFile(path);
  RunOn(cp, ID_FILE_SAVE);
  EXPECT_FALSE(doc->IsModified());
  Execute(ID_FILE_CLOSE);
  prompter.ChooseFile(path);
  Execute(ID_FILE_OPEN);
  CZeltaDoc* again = Active();
  ASSERT_NE(again, nullptr);
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  graph::CZeltaViewPlot* reopened = GraphOf(again, kViewPlotA);
  ASSERT_NE(reopened, nullptr);
  Enlarge(reopened, 820, 620);
  const PlotRecord* q = reopened->plot();
  EXPECT_EQ(std::wstring(q->text[0].text), item);
  EXPECT_EQ(std::wstring(q->axis[PL_AXIS_BOTTOM].title.text), axis_title);
  EXPECT_EQ(std::wstring(q->title.text), title);
  EXPECT_EQ(q->axis[PL_AXIS_LEFT].major_divisions, 12);
  EXPECT_EQ(q->axis[PL_AXIS_LEFT].minor_divisions, 3);
  EXPECT_EQ(q->title_shown, title_shown);
  EXPECT_EQ(q->axis[PL_AXIS_LEFT].major_grid_shown, major_grid);
  SavePicture(FrameOf(reopened)->grab().toImage(), "graph_long_text_reopened.png");

  // The pages of the reopened graph show what they wrote.
  auto sheet = Sheet(reopened, kOptionsAxes, PL_AXIS_BOTTOM);
  EXPECT_EQ(sheet->axis_page->title_edit->text(), QString::fromStdWString(axis_title));
  Click(sheet->axis_page->axis_button[PL_AXIS_LEFT]);
  EXPECT_EQ(sheet->axis_page->major_divisions->text(), "12");
  EXPECT_EQ(sheet->axis_page->minor_divisions->text(), "3");
  KeepPicture(sheet.get(), "graph_options_axes_page_reopened");
  ShowTab(sheet.get(), kOptionsGeneral);
  EXPECT_EQ(sheet->general_page->title_edit->text(), QString::fromStdWString(title));
  Click(sheet->cancel_button);
  EXPECT_TRUE(prompter.Done());
}

}  // namespace
}  // namespace velamor
