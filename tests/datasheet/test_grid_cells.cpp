// Cells built on demand from a small document: texts, formats, empty and
// masked points and their colours, extents, drawing and printing through the
// recording device context.
#include <gtest/gtest.h>

#include <string>

#include "datasheet/grid_cells.h"
#include "datasheet/grid_core.h"
#include "platform/dc_record.h"
#include "support/test_cell_source.h"

using namespace velamor::datasheet;
using velamor::testing::TestCellSource;

namespace {

DcFontSpec Font(int pixels = 12) {
  DcFontSpec f;
  std::wcscpy(f.face, L"DejaVu Sans");
  f.pixel_height = pixels;
  return f;
}

struct Sheet {
  TestCellSource doc;
  // The core is built with a null host, and cells keeps a pointer to it. Members are initialised
  // in the order they are declared, so core must stay above cells.
  GridCore core{nullptr};
  DatasheetCells cells{&core};
  RecordingDc measure;
  Sheet() {
    // Both data sets get three columns of five points, with headings prefixed "M" and "F". With
    // one fixed row and one fixed column, grid cell (r, c) shows point r-1 of column c-1. For
    // example, (1, 1) reads sets[0][0].values[0].
    doc.sets[0] = TestCellSource::Columns(3, 5, L"M");
    doc.sets[1] = TestCellSource::Columns(3, 5, L"F");
    cells.source = &doc;
    cells.measure = &measure;
    // SetFont gets the core's layout because setting a font can also raise the layout's minimum
    // column width and row height, as MinimumSizesFollowTheBoldFont checks.
    cells.SetFont(Font(), &core.layout());
    core.SetRowCount(6, 20);
    core.SetColumnCount(4, 80);
    core.SetFixedRowCount(1, 20);
    core.SetFixedColumnCount(1, 80);
  }
  std::wstring Text(int row, int col) {
    CCell cell;
    DatasheetDispInfo info;
    if (!cells.GetCell(row, col, &cell, &info)) return L"<none>";
    return cell.GetText();
  }
};

}  // namespace

TEST(GridCells, TextsFromTheDocument) {
  Sheet s;
  s.doc.sets[0][0].values[0] = 1.5;
  s.doc.sets[0][0].values[1] = 2.0 / 3.0;
  s.doc.sets[0][1].format = L"%.2e";
  s.doc.sets[0][1].values[0] = 12345.678;
  // Status 0xFF marks an empty point, which shows no text. Status 0x01 marks a masked point, which
  // still shows its value, as case (4, 3) expects.
  s.doc.sets[0][2].status[2] = 0xFF;  // empty
  s.doc.sets[0][2].status[3] = 0x01;  // masked
  s.doc.sets[0][2].values[3] = 7.25;
  s.doc.sets[0][2].format = L"%d";   // refused: the house style stands in
  s.doc.sets[0][2].values[4] = 0.125;
  // Expected texts cover every kind of cell. Row 0 holds the heading prefix plus the column index,
  // column 0 holds the row number, and the corner (0, 0) is blank. The default format shows 2/3 as
  // "0.667", and "%.2e" shows 12345.678 as "1.23e+4".
  struct Case {
    int row, col;
    const wchar_t* text;
  } cases[] = {
      {0, 0, L""},         {0, 1, L"M1"},       {0, 3, L"M3"},        {1, 0, L"1"},
      {5, 0, L"5"},        {1, 1, L"1.5"},      {2, 1, L"0.667"},     {1, 2, L"1.23e+4"},
      {3, 3, L""},         {4, 3, L"7.25"},     {5, 3, L"0.125"},     {6, 1, L"<none>"},
      {1, 4, L"<none>"},
  };
  // Streaming the row and column into the failure message names the failing case.
  for (const Case& c : cases) EXPECT_EQ(s.Text(c.row, c.col), c.text) << c.row << "," << c.col;
  // The fit grid reads the other data set.
  s.cells.kind = DATASHEET_FIT;
  EXPECT_EQ(s.Text(0, 2), L"F2");
  // Without a document only the row numbers show.
  s.doc.has_document = false;
  EXPECT_EQ(s.Text(0, 1), L"");
  EXPECT_EQ(s.Text(2, 1), L"");
  EXPECT_EQ(s.Text(2, 0), L"2");
}

TEST(GridCells, StatesAndColours) {
  Sheet s;
  // Status index 1 of column 0 is grid cell (2, 1), which is both focused and selected below. Its
  // text turns red, but its back colour stays the normal default rather than a selection colour.
  s.doc.sets[0][0].status[1] = 0x01;
  s.core.SetFocusCell(2, 1);
  s.core.SetSelectedRange(2, 1, 3, 1);
  CCell cell;
  DatasheetDispInfo info;
  ASSERT_TRUE(s.cells.GetCell(2, 1, &cell, &info));
  EXPECT_EQ(cell.GetState(), GVIS_SELECTED | GVIS_FOCUSED);
  EXPECT_EQ(cell.GetTextClr(), dc_rgb(255, 0, 0)) << "a masked point shows red";
  EXPECT_EQ(cell.GetBackClr(), s.cells.defaults[DatasheetCells::NORMAL].GetBackClr());
  ASSERT_TRUE(s.cells.GetCell(3, 1, &cell, &info));
  EXPECT_EQ(cell.GetTextClr(), s.cells.colors.window_text);
  ASSERT_TRUE(s.cells.GetCell(0, 0, &cell, &info));
  // The corner cell carries all three fixed flags and takes its defaults from CORNER. Headings use
  // COLUMN_HEADING or ROW_HEADING instead.
  EXPECT_EQ(cell.GetState(), GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
  EXPECT_EQ(cell.GetDefaultCell(), &s.cells.defaults[DatasheetCells::CORNER]);
  ASSERT_TRUE(s.cells.GetCell(0, 2, &cell, &info));
  EXPECT_EQ(cell.GetDefaultCell(), &s.cells.defaults[DatasheetCells::COLUMN_HEADING]);
  EXPECT_EQ(cell.GetBackClr(), s.cells.colors.btn_face);
  ASSERT_TRUE(s.cells.GetCell(4, 0, &cell, &info));
  EXPECT_EQ(cell.GetDefaultCell(), &s.cells.defaults[DatasheetCells::ROW_HEADING]);
  // A default cell reports read-only although its own state is 0.
  EXPECT_EQ(s.cells.defaults[0].GetState(), GVIS_READONLY);
  // With selection disabled, cell (3, 1) lies inside the selected range yet reports itself
  // unselected.
  s.core.selection_enabled = false;
  ASSERT_TRUE(s.cells.GetCell(3, 1, &cell, &info));
  EXPECT_FALSE(cell.IsSelected());
}

TEST(GridCells, DefaultCellMeasuresItsFont) {
  Sheet s;
  RecordingDc dc;
  DcSize blank, wide;
  dc.text_extent(L" ", 1, &blank);
  dc.text_extent(L" WWWWWWWWW ", 11, &wide);
  const CCellDefault& d = s.cells.defaults[0];
  // The measuring context holds the same 12-pixel font as the cells.
  DcFont* f = dc_create_font(Font());
  dc.select_font(f);
  f->release();
  dc.text_extent(L" ", 1, &blank);
  dc.text_extent(L" WWWWWWWWW ", 11, &wide);
  EXPECT_EQ(d.GetMargin(), blank.cx);
  EXPECT_EQ(d.GetWidth(), wide.cx);
  EXPECT_EQ(d.GetHeight(), wide.cy * 3 / 2);
  // With no measuring context, SetFont falls back to fixed sizes: a margin of 3, a width of 40 and
  // a height of 16.
  CCellDefault unmeasured;
  const DcFontSpec font = Font();
  unmeasured.SetFont(&font, nullptr);
  EXPECT_EQ(unmeasured.GetMargin(), 3);
  EXPECT_EQ(unmeasured.GetWidth(), 40);
  EXPECT_EQ(unmeasured.GetHeight(), 16);
}

TEST(GridCells, MinimumSizesFollowTheBoldFont) {
  struct Case {
    int pixels;
    bool taken;
  } cases[] = {{12, true}, {3, false}};
  for (const Case& c : cases) {
    Sheet s;
    // Both minimums start at 20 so that any change made by SetFont can be seen. A 12-pixel font
    // changes them; a 3-pixel font does not.
    s.core.layout().min_column_width = 20;
    s.core.layout().min_row_height = 20;
    s.cells.SetFont(Font(c.pixels), &s.core.layout());
    if (c.taken) {
      EXPECT_NE(s.core.layout().min_column_width, 20);
    } else {
      EXPECT_EQ(s.core.layout().min_column_width, 20) << "a bold \"S \" under 5 pixels changes nothing";
      EXPECT_EQ(s.core.layout().min_row_height, 20);
    }
  }
}

TEST(GridCells, Extents) {
  Sheet s;
  // Text shorter than five characters is measured as five. So "7" is as wide as "77777", and only
  // longer text grows wider.
  const DcSize seven = s.cells.GetCellTextExtent(1, 1, L"7");
  const DcSize five = s.cells.GetCellTextExtent(1, 1, L"77777");
  EXPECT_EQ(seven.cx, five.cx) << "a short text measures at least five characters";
  const DcSize longer = s.cells.GetCellTextExtent(1, 1, L"123456.123456");
  EXPECT_GT(longer.cx, five.cx);
  CCell data, fixed;
  DatasheetDispInfo info;
  ASSERT_TRUE(s.cells.GetCell(1, 1, &data, &info));
  ASSERT_TRUE(s.cells.GetCell(0, 1, &fixed, &info));
  data.SetText(L"12345678");
  fixed.SetText(L"12345678");
  const DcSize a = data.GetCellExtent(&s.measure);
  const DcSize b = fixed.GetCellExtent(&s.measure);
  // A fixed cell measures one pixel more than a data cell in each dimension, for the same text.
  EXPECT_EQ(b.cx, a.cx + 1);
  EXPECT_EQ(b.cy, a.cy + 1);
  EXPECT_EQ(s.cells.GetCellTextExtent(9, 9, L"x").cx, 0) << "outside the grid";
}

TEST(GridCells, AutoSize) {
  Sheet s;
  // Column 1, point 3 (grid cell (4, 2)) gets the widest text, so auto-sizing makes grid column 2
  // exactly as wide as that cell's extent.
  s.doc.sets[0][1].values[3] = 123456789.123;
  s.doc.sets[0][1].format = L"%.3f";
  ASSERT_TRUE(s.cells.AutoSizeColumn(2, 0));
  CCell cell;
  DatasheetDispInfo info;
  s.cells.GetCell(4, 2, &cell, &info);
  EXPECT_EQ(s.core.layout().GetColumnWidth(2), cell.GetCellExtent(&s.measure).cx);
  EXPECT_FALSE(s.cells.AutoSizeColumn(9, 0));
  // A width of 0 hides the column, and AutoSizeColumn refuses to widen it. It also refuses index
  // 9, which is beyond the four columns.
  s.core.layout().SetColumnWidthRaw(3, 0);
  EXPECT_FALSE(s.cells.AutoSizeColumn(3, 0)) << "a hidden column stays hidden";
  ASSERT_TRUE(s.cells.AutoSizeRow(0));
  EXPECT_GT(s.core.layout().GetRowHeight(0), 0);
}

TEST(GridCells, DrawingSelectedFocusedAndHeadings) {
  Sheet s;
  s.core.SetFocusCell(2, 2);
  s.core.SetSelectedRange(2, 2, 2, 2);
  RecordingDc dc;
  CCell cell;
  DatasheetDispInfo info;
  ASSERT_TRUE(s.cells.GetCell(2, 2, &cell, &info));
  // The rectangle is inclusive. The recorded fill is {80, 40, 160, 60}: right and bottom one past
  // the edge, then 0, then the highlight colour.
  ASSERT_TRUE(cell.Draw(&dc, 2, 2, DcRect{80, 40, 159, 59}, false));
  auto fills = dc.calls(DcOp::fill_rect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].args, (std::vector<int32_t>{80, 40, 160, 60, 0, static_cast<int32_t>(s.cells.colors.highlight)}));
  auto texts = dc.calls(DcOp::draw_text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text_color, s.cells.colors.highlight_text);
  // Data text is drawn right-aligned, with no prefix processing. Headings, as shown below, are
  // centred.
  EXPECT_EQ(texts[0].args[4], static_cast<int32_t>(DC_DT_NOPREFIX | DC_DT_RIGHT));
  EXPECT_EQ(dc.bk_mode(), DC_OPAQUE) << "the context's state is put back";
  // The heading of the focus column is etched and bold; another is not.
  RecordingDc h;
  ASSERT_TRUE(s.cells.GetCell(0, 2, &cell, &info));
  cell.Draw(&h, 0, 2, DcRect{80, 0, 159, 19}, false);
  auto heading = h.calls(DcOp::draw_text);
  ASSERT_EQ(heading.size(), 1u);
  // The heading of the focus column (column 2) is drawn at weight 700 and etched, which records
  // more line segments. The heading of column 1 stays at weight 400.
  EXPECT_EQ(heading[0].font.weight, 700);
  EXPECT_EQ(heading[0].args[4], static_cast<int32_t>(DC_DT_NOPREFIX | DC_DT_CENTER));
  RecordingDc o;
  ASSERT_TRUE(s.cells.GetCell(0, 1, &cell, &info));
  cell.Draw(&o, 0, 1, DcRect{0, 0, 79, 19}, false);
  EXPECT_EQ(o.calls(DcOp::draw_text)[0].font.weight, 400);
  EXPECT_LT(o.segments().size(), h.segments().size());
  // Nothing is drawn in an empty rectangle.
  EXPECT_FALSE(cell.Draw(&o, 0, 1, DcRect{5, 5, 5, 9}, false));
}

TEST(GridCells, PrintingOnAMonochromePrinterScalesTheText) {
  Sheet s;
  s.doc.sets[0][0].status[0] = 0x01;  // red text
  // A printer_colors value of 2 takes the monochrome path, so the masked red text prints as
  // dc_rgb(76, 0, 0).
  s.cells.printer_colors = 2;
  RecordingDc dc;
  dc.set_printing(true);
  CCell cell;
  DatasheetDispInfo info;
  ASSERT_TRUE(s.cells.GetCell(1, 1, &cell, &info));
  ASSERT_TRUE(cell.PrintCell(&dc, 1, 1, DcRect{0, 0, 79, 19}));
  auto texts = dc.calls(DcOp::draw_text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text_color, dc_rgb(76, 0, 0));
  EXPECT_EQ(dc.count(DcOp::fill_rect), 0) << "a data cell on the normal colour is not filled";
  // A heading prints its back colour and raised border.
  RecordingDc h;
  h.set_printing(true);
  ASSERT_TRUE(s.cells.GetCell(0, 1, &cell, &info));
  cell.PrintCell(&h, 0, 1, DcRect{0, 0, 79, 19});
  // A printed heading fills its back colour once and draws four border segments. With grid_lines
  // set to GVL_NONE, it draws no segments.
  EXPECT_EQ(h.count(DcOp::fill_rect), 1);
  EXPECT_EQ(h.segments().size(), 4u);
  s.cells.grid_lines = GVL_NONE;
  RecordingDc n;
  cell.PrintCell(&n, 0, 1, DcRect{0, 0, 79, 19});
  EXPECT_EQ(n.segments().size(), 0u);
}

TEST(GridCells, CopyFromAndReset) {
  CCell a, b;
  // The 70-character text is cut to 63 characters.
  a.SetText(L"0123456789012345678901234567890123456789012345678901234567890123456789");
  EXPECT_EQ(std::wcslen(a.GetText()), 63u) << "texts are cut to 63 characters";
  a.SetTextClr(dc_rgb(1, 2, 3));
  const DcFontSpec font = Font(20);
  a.SetFont(&font);
  a.SetMargin(7);
  b.CopyFrom(a);
  EXPECT_STREQ(b.GetText(), a.GetText());
  EXPECT_EQ(b.GetTextClr(), dc_rgb(1, 2, 3));
  ASSERT_NE(b.GetFont(), nullptr);
  EXPECT_EQ(b.GetFont()->pixel_height, 20);
  // CopyFrom gives b its own font record, equal in pixel height to a's but at a different address.
  EXPECT_NE(b.GetFont(), a.GetFont()) << "the font record is copied";
  // Copying a cell onto itself must be harmless. Reset then restores the empty text, the default
  // format, the default colour and the default font.
  b.CopyFrom(b);
  b.Reset();
  EXPECT_STREQ(b.GetText(), L"");
  EXPECT_EQ(b.GetFormat(), CELL_DEFAULT_FORMAT);
  EXPECT_EQ(b.GetTextClr(), CLR_DEFAULT);
  EXPECT_TRUE(b.IsDefaultFont());
}
