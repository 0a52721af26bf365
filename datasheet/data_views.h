// The rules of the two data views: how big the grid of a data set is, how
// its columns and rows are first sized, which client size the frame wants,
// where the frame goes and how it is titled. Qt-free.
#pragma once

#include <string>

#include "datasheet/cell_source.h"
#include "datasheet/grid_cells.h"
#include "datasheet/grid_core.h"

namespace velamor::datasheet {

inline constexpr wchar_t kDatasheetSuffix[] = L" : Datasheet";
inline constexpr wchar_t kFitDatasheetSuffix[] = L" : Datasheet (Fit)";

// Rows: one per point and the heading row; columns: one per data column
// and the row-number column.
struct DataSetShape {
  int rows = 1;
  int cols = 1;
};
DataSetShape DataSetShapeOf(const CellSource* source, int kind);

// The document's title without its trailing "*" marks, with the suffix of the kind.
std::wstring DatasheetTitle(const std::wstring& document_title, int kind);

// The first sizes: row numbers as wide as "1234", data columns as wide as
// "123456.123456", rows as high as that text plus 5; never below the minimums.
void SizeGridToText(GridCore* core, DatasheetCells* cells);

// Rows added by a count change take row 1's height.
void GrowNewRows(GridLayout* layout, int old_rows);

// The client size the frame wants: the first 5 columns by the first 14 rows.
GridPoint WantedClientSize(const GridLayout& layout);

// Where a new datasheet frame goes: d pixels (the caption height, 0 once
// the document placed a frame) right of and below the remembered corner P,
// (d, d) when P is still (0, 0); sized W + 2d by H + 2d. P becomes the corner.
struct FramePlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
FramePlacement PlaceDatasheetFrame(int* px, int* py, int caption, bool frames_placed, GridPoint wanted);

// What a frame adds around its grid's area: its borders, caption and the
// grid's frame across and down, and the extent of a scroll bar.
struct FrameDecoration {
  int width = 0;
  int height = 0;
  int scroll_bar = 0;
};

// The width a new datasheet frame takes so that its row header and the
// columns of the wanted client width show whole, beside the vertical scroll
// bar when the rows overflow the frame's height: at least the placement's
// width, and no further than the right edge of the area that holds the
// frames (area_width) when it must grow past that width.
int DatasheetFrameWidth(const FramePlacement& p, const GridLayout& layout, GridPoint wanted, FrameDecoration d,
                        int area_width);

}  // namespace velamor::datasheet
