// The datasheet's drawing: the paint event through the memory device
// context, the background, the cells in their four passes and the grid lines.
#include "datasheet/datasheet_widget.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "platform/dc_qt.h"
#include "platform/zelta_dc_qt.h"

namespace velamor::datasheet {

// ----- Painting -----------------------------------------------------------------------------

void CDatasheet::paintEvent(QPaintEvent* e) {
  QPainter painter(viewport());
  QtDc target(&painter);
  const QRect r = e->rect();
  // Qt's rect is inclusive while the paint box is exclusive, so right and bottom gain one.
  target.set_paint_box(DcRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  if (double_buffering) {
    CZeltaDC memory(&target);
    // When the memory context cannot bind, nothing is drawn on this pass.
    if (memory.bound()) OnDraw(&memory);
  } else {
    OnDraw(&target);
  }
  // The resize tracking line is two pixels wide and XORed in white, so drawing it again at the
  // same place removes it.
  if (tracking_) {
    const GridPoint extent = core_.layout().GetLeadingVisibleExtent();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (tracking_vertical_)
      painter.fillRect(QRect(tracking_at_, 0, 2, extent.y), Qt::white);
    else
      painter.fillRect(QRect(0, tracking_at_, extent.x, 2), Qt::white);
  }
}

// The clip is filled in regions, corner, row headings, column headings and cells, then the outside
// colour right of and below the last visible cell.
void CDatasheet::EraseBkgnd(DcContext* dc, const DcRect& clip) {
  GridLayout& g = core_.layout();
  const int f = g.GetFixedColumnWidth();
  const int h = g.GetFixedRowHeight();
  CellRect vis;
  g.GetVisibleNonFixedCellRange(&vis);
  const int right = vis.right;
  const int bottom = vis.bottom;
  auto fill = [dc](DcRect r, DcColor c) {
    // Empty rectangles and a brush that cannot be made are skipped.
    if (r.right <= r.left || r.bottom <= r.top) return;
    DcBrush* b = dc->create_solid_brush(c);
    if (b == nullptr) return;
    dc->fill_rect(r, b);
    dc->delete_brush(b);
  };
  const DcColor corner = cells_.defaults[DatasheetCells::CORNER].GetBackClr();
  const DcColor col_heading = cells_.defaults[DatasheetCells::COLUMN_HEADING].GetBackClr();
  const DcColor row_heading = cells_.defaults[DatasheetCells::ROW_HEADING].GetBackClr();
  const DcColor normal = cells_.defaults[DatasheetCells::NORMAL].GetBackClr();
  if (clip.left < f && clip.top < h) fill(DcRect{clip.left, clip.top, f, h}, corner);
  if (clip.left < f && clip.top < bottom) fill(DcRect{clip.left, clip.top, f, bottom}, row_heading);
  if (clip.top < h && clip.right > f && clip.left < right) fill(DcRect{f - 1, clip.top, right, h}, col_heading);
  // The cell area is clamped to the clip: with f 40, h 20 and a clip from 0, 0 it starts at 40,
  // 20.
  fill(DcRect{std::max(f, clip.left), std::max(h, clip.top), std::min(right, clip.right), std::min(bottom, clip.bottom)},
       normal);
  if (right < clip.right) fill(DcRect{right, clip.top, clip.right, clip.bottom}, cells_.outside_color);
  if (bottom < clip.bottom && clip.left < right) fill(DcRect{clip.left, bottom, right, clip.bottom}, cells_.outside_color);
}

void CDatasheet::OnDraw(DcContext* dc) {
  // Nothing is drawn while redraw_allowed is false or without a context.
  if (!redraw_allowed || dc == nullptr) return;
  const DcRect clip = dc->clip_box();
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  // Grid lines come last so they lie over the cells.
  EraseBkgnd(dc, clip);
  DrawCells(dc, clip);
  DrawGridLines(dc);
}

// The four passes: corner, row headings, column headings, cells. Only cells
// that meet the clip box are built; a pass stops at the first row below and
// the first column right of it.
void CDatasheet::DrawCells(DcContext* dc, const DcRect& clip) {
  GridLayout& g = core_.layout();
  const CellRange vis = g.GetVisibleNonFixedCellRange();
  const int fr = g.fixed_row_count();
  const int fc = g.fixed_column_count();
  const int f = g.GetFixedColumnWidth();
  const int h = g.GetFixedRowHeight();
  // The cache hint is sent with the first visible non-fixed cell before drawing and with -1, -1
  // after it.
  SendNotify(vis.min_row, vis.min_col, LVN_ODCACHEHINT);
  // y0 and x0 are the line before the first cell, so a cell spans y+1 to y+rh inclusive: with y0
  // -1 and rh 20 the row covers 0 to 19 and the next starts at 20.
  auto pass = [&](int row_first, int row_last, int y0, int col_first, int col_last, int x0) {
    int y = y0;
    for (int row = row_first; row <= row_last; ++row) {
      const int rh = g.GetRowHeight(row);
      // Hidden rows and columns take no room and do not advance the position.
      if (rh <= 0) continue;
      const int top = y + 1;
      const int bottom = y + rh;
      y = bottom;
      if (top >= clip.bottom) break;
      if (bottom < clip.top) continue;
      int x = x0;
      for (int col = col_first; col <= col_last; ++col) {
        const int cw = g.GetColumnWidth(col);
        if (cw <= 0) continue;
        const int left = x + 1;
        const int right = x + cw;
        x = right;
        if (left >= clip.right) break;
        if (right < clip.left) continue;
        CCell cell;
        DatasheetDispInfo info;
        // A cell the source cannot describe is skipped, leaving its background.
        if (!cells_.GetCell(row, col, &cell, &info)) continue;
        cell.SetPosition(row, col);
        cell.Draw(dc, row, col, DcRect{left, top, right, bottom}, false);
      }
    }
  };
  pass(0, fr - 1, -1, 0, fc - 1, -1);
  // Each pass that uses the visible range runs only when that range starts inside the grid.
  if (vis.min_row < g.row_count()) pass(vis.min_row, vis.max_row, h - 1, 0, fc - 1, -1);
  if (vis.min_col < g.column_count()) pass(0, fr - 1, -1, vis.min_col, vis.max_col, f - 1);
  if (vis.min_row < g.row_count() && vis.min_col < g.column_count())
    pass(vis.min_row, vis.max_row, h - 1, vis.min_col, vis.max_col, f - 1);
  SendNotify(-1, -1, LVN_ODCACHEHINT);
}

// Each line lies one pixel left of or above the next cell: with f 40 and a 50-pixel column, the
// line is at x 89, running from the fixed row height to the visible bottom.
void CDatasheet::DrawGridLines(DcContext* dc) {
  GridLayout& g = core_.layout();
  CellRect rect;
  const CellRange vis = g.GetVisibleNonFixedCellRange(&rect);
  const int f = g.GetFixedColumnWidth();
  const int h = g.GetFixedRowHeight();
  DcPen* pen = dc->create_pen(DC_PEN_SOLID, 1, cells_.grid_line_color);
  if (pen == nullptr) return;
  DcPen* old = dc->select_pen(pen);
  if (cells_.grid_lines == GVL_VERT || cells_.grid_lines == GVL_BOTH) {
    int x = f;
    for (int col = vis.min_col; col <= vis.max_col && col < g.column_count(); ++col) {
      const int w = g.GetColumnWidth(col);
      if (w <= 0) continue;
      x += w;
      dc->move_to(x - 1, h);
      dc->line_to(x - 1, rect.bottom);
    }
  }
  if (cells_.grid_lines == GVL_HORZ || cells_.grid_lines == GVL_BOTH) {
    int y = h;
    for (int row = vis.min_row; row <= vis.max_row && row < g.row_count(); ++row) {
      const int rh = g.GetRowHeight(row);
      if (rh <= 0) continue;
      y += rh;
      dc->move_to(f, y - 1);
      dc->line_to(rect.right, y - 1);
    }
  }
  // The old pen is restored before the new one is deleted.
  if (old != nullptr) dc->select_pen(old);
  dc->delete_pen(pen);
}
}  // namespace velamor::datasheet
