// The owner-drawn style lists offscreen: items, selection by code, the
// colour pick through the prompt service, the status text, pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include "graph/style_combo_widget.h"
#include "keep_picture_qt.h"
#include "support/widget_test_qt.h"

using namespace velamor;
using namespace velamor::testing;

namespace {

// WidgetTest supplies the prompter and log that the tests below hand to the lists.
class StyleComboWidgetTest : public WidgetTest {};

// The pictures of every item of a list, one row each, in one image.
QImage ItemSheet(StyleComboBase* combo) {
  // Each item gets its own 18-pixel row 120 wide on white, drawn unselected, so item i's middle
  // row is i*18 + 9.
  const int h = 18, w = 120;
  QImage img(w, h * combo->count(), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  for (int i = 0; i < combo->count(); ++i) combo->DrawStyleItem(&p, QRect(0, i * h, w, h), i, false);
  return img;
}

}  // namespace

// The lists fill on construction, so FillList adds nothing. An unknown code returns false and
// leaves the current index. Item data carries each item's code, such as 0x20 for line item 1.
TEST_F(StyleComboWidgetTest, ItemsAreFilledOnceAndCarryTheirCodes) {
  CComboBoxDot dots;
  EXPECT_EQ(dots.count(), 20);
  dots.FillList();
  EXPECT_EQ(dots.count(), 20) << "a second fill adds nothing";
  EXPECT_EQ(dots.currentIndex(), -1);
  EXPECT_EQ(dots.GetSelectedCode(), 0x10);
  EXPECT_TRUE(dots.SelectCode(0));
  EXPECT_EQ(dots.currentIndex(), 0) << "code 0 selects None";
  EXPECT_FALSE(dots.SelectCode(0x33));
  EXPECT_EQ(dots.currentIndex(), 0) << "an unknown code leaves the selection";
  dots.SetCurSel(19);
  EXPECT_EQ(dots.GetSelectedCode(), 0);
  EXPECT_TRUE(dots.itemText(3).isEmpty()) << "no item texts";
  CComboBoxLine lines;
  EXPECT_TRUE(lines.SelectCode(0));
  EXPECT_EQ(lines.currentIndex(), 5);
  EXPECT_EQ(lines.itemData(1).toUInt(), 0x20u);
  CComboBoxConnect connect;
  EXPECT_EQ(connect.count(), 5);
  CComboBoxColor colours;
  EXPECT_EQ(colours.count(), 18);
  EXPECT_EQ(colours.GetSelectedColor(), 0u);
}

// The picked signal fires once per confirmed pick, plain or custom. A custom pick also writes the
// colour into the custom item's data. A cancelled pick changes neither the index, the colour nor
// the signal count.
TEST_F(StyleComboWidgetTest, PickingACustomColourAndCancellingOne) {
  CComboBoxColor list;
  list.SetServices(&prompter, &log);
  QSignalSpy picked(&list, &CComboBoxColor::picked);
  Pick(&list, 4);
  EXPECT_EQ(list.GetSelectedColor(), 0xFF0000u) << "blue";
  prompter.ChooseColor(0x336699);
  Pick(&list, kColorPickItem);
  EXPECT_EQ(list.currentIndex(), kColorCustomItem);
  EXPECT_EQ(list.GetSelectedColor(), 0x336699u);
  EXPECT_EQ(list.itemData(kColorCustomItem).toUInt(), 0x336699u);
  EXPECT_EQ(picked.count(), 2);
  prompter.ChooseColor(0, false);
  Pick(&list, kColorPickItem);
  EXPECT_EQ(list.currentIndex(), kColorCustomItem) << "a cancelled pick keeps the previous colour";
  EXPECT_EQ(list.GetSelectedColor(), 0x336699u);
  EXPECT_EQ(picked.count(), 2) << "and reports no pick";
  EXPECT_TRUE(prompter.Done());
}

// grab paints the list, and painting writes the colour's name to pane 0 of the log. More than 10
// pure red pixels along the middle row show the swatch. In the sheet, x 0 of item 4 stays white
// because the swatch starts 2 pixels in.
TEST_F(StyleComboWidgetTest, DrawingAColourNamesItInTheStatusBar) {
  CComboBoxColor list;
  list.SetServices(&prompter, &log);
  list.resize(120, 24);
  list.SetCurSel(2);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.grab();
  ASSERT_FALSE(log.panes.empty());
  EXPECT_EQ(log.panes[0], L"Color: Red");
  QImage img = list.grab().toImage();
  // The swatch fills the edit field with red.
  int red = 0;
  for (int x = 0; x < img.width(); ++x)
    if (img.pixelColor(x, img.height() / 2) == QColor(255, 0, 0)) ++red;
  EXPECT_GT(red, 10);
  KeepPicture(&list, "style_combo_color_closed");
  QImage sheet = ItemSheet(&list);
  EXPECT_EQ(sheet.pixelColor(60, 4 * 18 + 9), QColor(0, 0, 255)) << "item 4 is blue";
  EXPECT_EQ(sheet.pixelColor(0, 4 * 18 + 9), QColor(255, 255, 255)) << "2 pixels kept free";
}

// Each sheet is saved as a PNG under VELAMOR_TEST_OUTPUT, or "test-output" when that is unset or
// empty. Row 9 is the middle of connect item 0. Its sample colour 0x0000FF, red in the low byte,
// shows there as pure red.
TEST_F(StyleComboWidgetTest, PicturesOfEveryList) {
  CComboBoxColor colours;
  CComboBoxConnect connect;
  CComboBoxDot dots;
  CComboBoxLine lines;
  connect.SetSampleColor(0x0000FF);
  dots.SetSampleColor(0x800000);
  lines.SetSampleColor(0x008000);
  const char* names[4] = {"style_combo_color_items", "style_combo_connect_items", "style_combo_marker_items",
                          "style_combo_line_items"};
  StyleComboBase* combos[4] = {&colours, &connect, &dots, &lines};
  const char* env = std::getenv("VELAMOR_TEST_OUTPUT");
  const QString dir = env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QStringLiteral("test-output");
  QDir().mkpath(dir);
  for (int i = 0; i < 4; ++i) {
    QImage sheet = ItemSheet(combos[i]);
    EXPECT_TRUE(sheet.save(QString("%1/%2.png").arg(dir, names[i]), "PNG"));
  }
  // A connect picture is drawn in its sample colour.
  QImage sheet = ItemSheet(&connect);
  bool red = false;
  for (int x = 0; x < sheet.width(); ++x)
    if (sheet.pixelColor(x, 9) == QColor(255, 0, 0)) red = true;
  EXPECT_TRUE(red);
}
