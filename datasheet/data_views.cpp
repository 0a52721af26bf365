/*
 * Computes a data set's grid size, the first column widths and row heights from measured text, and
 * the frame's client size, corner and width; WantedClientSize sums the sizes the layout holds, so
 * it follows the sizing calls.
 */
#include "datasheet/data_views.h"

#include <algorithm>

namespace velamor::datasheet {

DataSetShape DataSetShapeOf(const CellSource* source, int kind) {
  DataSetShape s;
  if (source == nullptr || !source->HasDocument()) return s;
  const int n = source->ColumnCount(kind);
  // Points are asked for only when there are columns: 3 columns of 50 points give 51 rows by 4
  // columns, and no columns give a 1 by 1 grid.
  const int points = n > 0 ? source->PointCount(kind) : 0;
  s.rows = std::max(0, points) + 1;
  s.cols = std::max(0, n) + 1;
  return s;
}

std::wstring DatasheetTitle(const std::wstring& document_title, int kind) {
  std::wstring title = document_title;
  while (!title.empty() && title.back() == L'*') title.pop_back();
  return title + (kind == DATASHEET_FIT ? kFitDatasheetSuffix : kDatasheetSuffix);
}

void SizeGridToText(GridCore* core, DatasheetCells* cells) {
  GridLayout& g = core->layout();
  if (g.column_count() >= 1) {
    const DcSize e = cells->GetCellTextExtent(1, 0, L"1234");
    if (e.cx > 10) g.SetColumnWidth(0, std::max(e.cx, g.min_column_width));
  }
  for (int c = 1; c < g.column_count(); ++c) {
    const DcSize e = cells->GetCellTextExtent(1, c, L"123456.123456");
    if (e.cx > 10) g.SetColumnWidth(c, std::max(e.cx, g.min_column_width));
  }
  for (int r = 0; r < g.row_count(); ++r) {
    const DcSize e = cells->GetCellTextExtent(r, 0, L"123456.123456");
    if (e.cy > 10) g.SetRowHeightRaw(r, std::max(e.cy + 5, g.min_row_height));
  }
  g.ResetScrollBars();
}

void GrowNewRows(GridLayout* layout, int old_rows) {
  // Row 1 supplies the model height, so a grid with just the heading row, or with no added rows,
  // is left alone.
  if (layout->row_count() <= 1 || layout->row_count() <= old_rows) return;
  const int h = layout->GetRowHeight(1);
  if (h <= 0) return;
  for (int r = std::max(old_rows, 0); r < layout->row_count(); ++r)
    layout->SetRowHeightRaw(r, std::max(h, layout->min_row_height));
  layout->ResetScrollBars();
}

GridPoint WantedClientSize(const GridLayout& layout) {
  GridPoint s;
  for (int c = 0; c < std::min(layout.column_count(), 5); ++c) s.x += layout.GetColumnWidth(c);
  for (int r = 0; r < std::min(layout.row_count(), 14); ++r) s.y += layout.GetRowHeight(r);
  return s;
}

FramePlacement PlaceDatasheetFrame(int* px, int* py, int caption, bool frames_placed, GridPoint wanted) {
  const int d = frames_placed ? 0 : caption;
  FramePlacement p;
  // Only x decides: with caption 20, P at (40, 40) and no frame placed yet, a wanted 300 by 200
  // gives a frame at (60, 60) of 340 by 240.
  if (*px != 0) {
    p.x = *px + d;
    p.y = *py + d;
  } else {
    p.x = d;
    p.y = d;
  }
  p.width = wanted.x + 2 * d;
  p.height = wanted.y + 2 * d;
  *px = p.x;
  *py = p.y;
  return p;
}

int DatasheetFrameWidth(const FramePlacement& p, const GridLayout& layout, GridPoint wanted, FrameDecoration d,
                        int area_width) {
  // The vertical bar counts when the grid's virtual height exceeds the frame height less its
  // decoration.
  const bool vbar = p.height - d.height < layout.GetVirtualHeight();
  const int needed = wanted.x + d.width + (vbar ? d.scroll_bar : 0);
  if (needed <= p.width) return p.width;
  // The width grows toward needed but never drops below the placement width: width 340, needed
  // 400, area 380 and x 60 give max(340, 320) = 340.
  return std::max(p.width, std::min(needed, area_width - p.x));
}

}  // namespace velamor::datasheet
