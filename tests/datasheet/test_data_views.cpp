// The data views' rules: grid shape of a data set, titles, placement.
#include <gtest/gtest.h>

#include "datasheet/data_views.h"
#include "support/test_cell_source.h"

using namespace velamor::datasheet;
using velamor::testing::TestCellSource;

// Columns(3, 100) fills set 0 with three columns of 100 points; the shape adds the heading row and
// the fixed first column, 100 + 1 = 101 rows and 3 + 1 = 4 columns.
TEST(DataViews, ShapeOfADataSet) {
  TestCellSource doc;
  doc.sets[0] = TestCellSource::Columns(3, 100);
  doc.sets[1] = TestCellSource::Columns(3, 0);
  EXPECT_EQ(DataSetShapeOf(&doc, 0).rows, 101);
  EXPECT_EQ(DataSetShapeOf(&doc, 0).cols, 4);
  EXPECT_EQ(DataSetShapeOf(&doc, 1).rows, 1) << "a first column of 0 points gives the heading row";
  doc.sets[1].clear();
  EXPECT_EQ(DataSetShapeOf(&doc, 1).rows, 1) << "no columns: the heading row";
  EXPECT_EQ(DataSetShapeOf(&doc, 1).cols, 1);
  // A null cell source gives the same heading-row shape as an empty set.
  EXPECT_EQ(DataSetShapeOf(nullptr, 0).rows, 1);
}

TEST(DataViews, Titles) {
  struct Case {
    const wchar_t* title;
    int kind;
    const wchar_t* expected;
  } cases[] = {
      {L"Admittance 1**", 0, L"Admittance 1 : Datasheet"},
      {L"run*2", 1, L"run*2 : Datasheet (Fit)"},
      {L"run", 0, L"run : Datasheet"},
  };
  // A trailing run of asterisks is trimmed ("Admittance 1**" gives "Admittance 1"), an inner one
  // stays ("run*2"), and kind 1 adds " (Fit)".
  for (const Case& c : cases) EXPECT_EQ(DatasheetTitle(c.title, c.kind), c.expected);
}

TEST(DataViews, Placement) {
  int px = 0, py = 0;
  const GridPoint wanted{300, 200};
  // px and py carry the position between calls: each unplaced call steps it by the 22 caption, 0
  // to 22 to 44, and widens the wanted 300 by 44 to 344.
  FramePlacement p = PlaceDatasheetFrame(&px, &py, 22, false, wanted);
  EXPECT_EQ(p.x, 22);
  EXPECT_EQ(p.y, 22);
  EXPECT_EQ(p.width, 344);
  p = PlaceDatasheetFrame(&px, &py, 22, false, wanted);
  EXPECT_EQ(p.x, 44) << "the next one further by the caption";
  p = PlaceDatasheetFrame(&px, &py, 22, true, wanted);
  EXPECT_EQ(p.x, 44) << "a document that placed a frame puts the next one exactly on P";
  EXPECT_EQ(p.width, 300);
  EXPECT_EQ(px, 44);
}

TEST(DataViews, NewRowsTakeRowOnesHeight) {
  GridLayout g;
  g.SetRowCount(5, 20);
  g.SetRowHeight(1, 33);
  g.SetRowHeight(3, 40);
  g.SetRowCount(8, 20);
  // Rows 5 to 7 come in at 20 and take row 1's 33, so the height is 20 + 33 + 20 + 40 + 20 + 3 ×
  // 33 = 232.
  GrowNewRows(&g, 5);
  EXPECT_EQ(g.GetRowHeight(6), 33);
  EXPECT_EQ(g.GetRowHeight(3), 40) << "old rows keep their heights";
  GridPoint s = WantedClientSize(g);
  EXPECT_EQ(s.y, 20 + 33 + 20 + 40 + 20 + 33 + 33 + 33);
}

// A new frame is as wide as its row header and columns need, with the
// vertical scroll bar when the rows overflow its height, and grows no
// further than the frames' area.
TEST(DataViews, FrameWidthHoldsTheColumns) {
  GridLayout few;
  few.SetRowCount(5, 20);
  few.SetColumnCount(4, 90);
  // few's 5 × 20 = 100 rows fit the wanted 280 and need no scroll bar; many's 200 × 20 overflow
  // it. Both have 4 × 90 = 360 of columns.
  GridLayout many;
  many.SetRowCount(200, 20);
  many.SetColumnCount(4, 90);
  const GridPoint wanted{360, 280};
  const FrameDecoration d{10, 30, 14};
  struct Case {
    const char* what;
    const GridLayout* layout;
    FramePlacement p;
    int area_width;
    int expected;
  } cases[] = {
      {"wide enough already", &few, {22, 22, 404, 324}, 800, 404},
      {"its borders, no scroll bar", &few, {0, 0, 360, 280}, 800, 370},
      {"its borders and the scroll bar", &many, {0, 0, 360, 280}, 800, 384},
      {"up to the area's right edge", &many, {500, 0, 360, 280}, 870, 370},
      {"never narrower than placed", &many, {600, 0, 360, 280}, 800, 360},
  };
  // Traced: 360 + 10 of borders = 370, plus the 14 bar = 384; at x 500 of 870 only 370 fits; at x
  // 600 of 800 the placed 360 is kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DatasheetFrameWidth(c.p, *c.layout, wanted, d, c.area_width), c.expected);
  }
}
