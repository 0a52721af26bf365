#include "datasheet/datasheet_widget.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cwchar>

#include "datasheet/in_edit_widget.h"
#include "platform/dc_qt.h"
#include "platform/zelta_dc_qt.h"

namespace velamor::datasheet {

unsigned GridKeyFromQt(int qt_key, bool keypad) {
  switch (qt_key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F2: return VK_F2;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_NONE;
    default: break;
  }
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return static_cast<unsigned>('A' + (qt_key - Qt::Key_A));
  return VK_NONE;
}

namespace {

GridModifiers ModsOf(Qt::KeyboardModifiers m) {
  return GridModifiers{(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0};
}

GridPoint PointOf(const QPointF& p) { return GridPoint{static_cast<int>(p.x()), static_cast<int>(p.y())}; }

DcFontSpec DescOfFont(const QFont& font) {
  DcFontSpec desc;
  const std::wstring face = font.family().left(31).toStdWString();
  std::wcsncpy(desc.face, face.c_str(), 31);
  const QFontInfo info(font);
  desc.pixel_height = std::max(1, info.pixelSize());
  desc.weight = font.weight();
  desc.italic = font.italic();
  desc.underline = font.underline();
  return desc;
}

int ScreenDpi(bool vertical) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96;
  return static_cast<int>(vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX());
}

}  // namespace

// ----- Construction ---------------------------------------------------------------------

CDatasheet::CDatasheet(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("CDatasheet");
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_InputMethodEnabled);
  measure_ = std::make_unique<ImageDc>(4, 4);
  cells_.measure = measure_.get();
  core_.wheel_lines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 3;
  ApplyPalette();
  ApplyFont();
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(true, action); });
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(false, action); });
  SetRowCount(0);
  SetColumnCount(0);
  SetFixedRowCount(0);
  SetFixedColumnCount(0);
}

CDatasheet::~CDatasheet() {
  cells_.destroying = true;
  if (editor_) {
    editor_->blockSignals(true);
    delete editor_.data();
  }
  core_.selection().Clear();
}

void CDatasheet::SetCellSource(CellSource* source) {
  source_ = source;
  cells_.source = source;
  Refresh();
}

void CDatasheet::ApplyPalette() {
  const QPalette& p = palette();
  GridColors c;
  c.window_text = dc_color_of(p.color(QPalette::Text));
  c.window = dc_color_of(p.color(QPalette::Base));
  c.btn_face = dc_color_of(p.color(QPalette::Button));
  c.btn_shadow = dc_color_of(p.color(QPalette::Dark));
  c.light3d = dc_color_of(p.color(QPalette::Midlight));
  c.highlight = dc_color_of(p.color(QPalette::Highlight));
  c.highlight_text = dc_color_of(p.color(QPalette::HighlightedText));
  c.btn_highlight = dc_color_of(p.color(QPalette::Light));
  c.dk_shadow3d = dc_color_of(p.color(QPalette::Shadow));
  if (cells_.defaults[0].GetBackClr() == CLR_DEFAULT || cells_.colors.window != c.window ||
      cells_.colors.window_text != c.window_text) {
    cells_.OnSysColorChange(c, c.btn_shadow);
  } else {
    cells_.colors = c;
  }
  cells_.outside_color = c.light3d;
  cells_.InitDefaultCells();
}

void CDatasheet::ApplyFont() {
  const DcFontSpec desc = DescOfFont(font());
  cells_.SetFont(desc, &core_.layout());
  Refresh();
}

void CDatasheet::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::PaletteChange) {
    ApplyPalette();
    Refresh();
  } else if (e->type() == QEvent::FontChange) {
    ApplyFont();
  }
}

// ----- Counts, sizes, cells ----------------------------------------------------------------

bool CDatasheet::SetRowCount(int n) {
  return core_.SetRowCount(n, cells_.defaults[DatasheetCells::NORMAL].GetHeight());
}
bool CDatasheet::SetColumnCount(int n) {
  return core_.SetColumnCount(n, cells_.defaults[DatasheetCells::ROW_HEADING].GetWidth());
}
bool CDatasheet::SetFixedRowCount(int n) {
  return core_.SetFixedRowCount(n, cells_.defaults[DatasheetCells::NORMAL].GetHeight());
}
bool CDatasheet::SetFixedColumnCount(int n) {
  return core_.SetFixedColumnCount(n, cells_.defaults[DatasheetCells::ROW_HEADING].GetWidth());
}

bool CDatasheet::SetRowHeight(int row, int height) {
  if (!core_.layout().SetRowHeight(row, height)) return false;
  ScrollBarsChanged();
  return true;
}

bool CDatasheet::SetColumnWidth(int col, int width) {
  if (!core_.layout().SetColumnWidth(col, width)) return false;
  ScrollBarsChanged();
  return true;
}

std::wstring CDatasheet::CellText(int row, int col) {
  CCell cell;
  DatasheetDispInfo info;
  if (!cells_.GetCell(row, col, &cell, &info)) return std::wstring();
  return cell.GetText();
}

uint32_t CDatasheet::GetItemState(int row, int col) {
  if (!core_.layout().IsValid(row, col)) return 0;
  return core_.CellState(row, col);
}

bool CDatasheet::IsItemEditing(int row, int col) const {
  return editor_ && !editor_->ended() && editor_->row() == row && editor_->col() == col;
}

void CDatasheet::SetModified(int row, int col) {
  if (row >= 0 && col >= 0 && core_.IsCellSelected(row, col)) core_.selection().Insert(row, col);
  modified = true;
  if (source_ != nullptr && source_->HasDocument()) source_->SetModifiedFlag(true);
}

void CDatasheet::Refresh() {
  if (redraw_allowed) viewport()->update();
}

void CDatasheet::ResetScrollBars() {
  core_.layout().ResetScrollBars();
  ScrollBarsChanged();
}

bool CDatasheet::InvalidateCellRect(int row, int col) {
  if (!redraw_allowed || !core_.layout().IsValid(row, col) || !core_.layout().IsCellVisible(row, col)) return false;
  CellRect r;
  if (!core_.layout().GetCellRect(row, col, &r)) return false;
  viewport()->update(QRect(r.left, r.top, r.right - r.left + 2, r.bottom - r.top + 2));
  return true;
}

// ----- GridHost ---------------------------------------------------------------------------

void CDatasheet::RedrawCell(int row, int col) { InvalidateCellRect(row, col); }

void CDatasheet::InvalidateAll() { Refresh(); }

void CDatasheet::InvalidateScrolled(bool vertical) {
  if (!redraw_allowed) return;
  // The cells and the headings along the scrolled direction move.
  const int h = core_.layout().GetFixedRowHeight();
  const int f = core_.layout().GetFixedColumnWidth();
  const QRect all = viewport()->rect();
  viewport()->update(vertical ? all.adjusted(0, h, 0, 0) : all.adjusted(f, 0, 0, 0));
}

void CDatasheet::ScrollBarsChanged() {
  const GridLayout& g = core_.layout();
  syncing_bars_ = true;
  setVerticalScrollBarPolicy(g.vbar_shown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(g.hbar_shown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, g.vmax_pos());
  v->setPageStep(std::max(1, g.vpage()));
  v->setSingleStep(20);
  v->setValue(g.vpos());
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, g.hmax_pos());
  h->setPageStep(std::max(1, g.hpage()));
  h->setValue(g.hpos());
  syncing_bars_ = false;
}

void CDatasheet::OnScrollAction(bool vertical, int action) {
  QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
  int code = SB_ENDSCROLL;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: break;
  }
  const int thumb = bar->sliderPosition();
  if (vertical)
    core_.VScroll(code, thumb);
  else
    core_.HScroll(code, thumb);
  bar->setSliderPosition(vertical ? core_.layout().vpos() : core_.layout().hpos());
}

int CDatasheet::SendNotify(int row, int col, int code) {
  return notify_handler ? notify_handler(row, col, code) : 0;
}

void CDatasheet::SetCursorShape(GridCursor cursor) {
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (cursor == GridCursor::SizeWE) shape = Qt::SizeHorCursor;
  if (cursor == GridCursor::SizeNS) shape = Qt::SizeVerCursor;
  if (cursor == GridCursor::Wait) shape = Qt::WaitCursor;
  if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

bool CDatasheet::IsCellEditable(int row, int col) {
  if (!core_.layout().IsValid(row, col)) return false;
  if ((GetItemState(row, col) & GVIS_READONLY) != 0) return false;
  return Editing().IsCellEditable(EditCell{cells_.kind, row, col}, core_.editable);
}

void CDatasheet::AutoSizeColumns() {
  cells_.AutoSizeColumns();
  ScrollBarsChanged();
}

void CDatasheet::AutoSizeColumn(int col) {
  cells_.AutoSizeColumn(col, 0);
  ScrollBarsChanged();
}

void CDatasheet::AutoSizeRow(int row) {
  cells_.AutoSizeRow(row);
  ScrollBarsChanged();
}

void CDatasheet::ColumnProperties(int col) {
  if (column_properties_handler) column_properties_handler(col);
}

void CDatasheet::ShowContextMenu(int menu, GridPoint pt) {
  if (context_menu_handler) context_menu_handler(menu, viewport()->mapToGlobal(QPoint(pt.x, pt.y)));
}

void CDatasheet::TrackingLine(bool vertical_line, int at, bool shown) {
  tracking_ = shown;
  tracking_vertical_ = vertical_line;
  tracking_at_ = at;
  viewport()->update();
}

// ----- Painting -----------------------------------------------------------------------------

void CDatasheet::paintEvent(QPaintEvent* e) {
  QPainter painter(viewport());
  QtDc target(&painter);
  const QRect r = e->rect();
  target.set_paint_box(DcRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  if (double_buffering) {
    CZeltaDC memory(&target);
    if (memory.bound()) OnDraw(&memory);
  } else {
    OnDraw(&target);
  }
  if (tracking_) {
    const GridPoint extent = core_.layout().GetLeadingVisibleExtent();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (tracking_vertical_)
      painter.fillRect(QRect(tracking_at_, 0, 2, extent.y), Qt::white);
    else
      painter.fillRect(QRect(0, tracking_at_, extent.x, 2), Qt::white);
  }
}

void CDatasheet::EraseBkgnd(DcContext* dc, const DcRect& clip) {
  GridLayout& g = core_.layout();
  const int f = g.GetFixedColumnWidth();
  const int h = g.GetFixedRowHeight();
  CellRect vis;
  g.GetVisibleNonFixedCellRange(&vis);
  const int right = vis.right;
  const int bottom = vis.bottom;
  auto fill = [dc](DcRect r, DcColor c) {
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
  fill(DcRect{std::max(f, clip.left), std::max(h, clip.top), std::min(right, clip.right), std::min(bottom, clip.bottom)},
       normal);
  if (right < clip.right) fill(DcRect{right, clip.top, clip.right, clip.bottom}, cells_.outside_color);
  if (bottom < clip.bottom && clip.left < right) fill(DcRect{clip.left, bottom, right, clip.bottom}, cells_.outside_color);
}

void CDatasheet::OnDraw(DcContext* dc) {
  if (!redraw_allowed || dc == nullptr) return;
  const DcRect clip = dc->clip_box();
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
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
  SendNotify(vis.min_row, vis.min_col, LVN_ODCACHEHINT);
  auto pass = [&](int row_first, int row_last, int y0, int col_first, int col_last, int x0) {
    int y = y0;
    for (int row = row_first; row <= row_last; ++row) {
      const int rh = g.GetRowHeight(row);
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
        if (!cells_.GetCell(row, col, &cell, &info)) continue;
        cell.SetPosition(row, col);
        cell.Draw(dc, row, col, DcRect{left, top, right, bottom}, false);
      }
    }
  };
  pass(0, fr - 1, -1, 0, fc - 1, -1);
  if (vis.min_row < g.row_count()) pass(vis.min_row, vis.max_row, h - 1, 0, fc - 1, -1);
  if (vis.min_col < g.column_count()) pass(0, fr - 1, -1, vis.min_col, vis.max_col, f - 1);
  if (vis.min_row < g.row_count() && vis.min_col < g.column_count())
    pass(vis.min_row, vis.max_row, h - 1, vis.min_col, vis.max_col, f - 1);
  SendNotify(-1, -1, LVN_ODCACHEHINT);
}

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
  if (old != nullptr) dc->select_pen(old);
  dc->delete_pen(pen);
}

// ----- Size and events ---------------------------------------------------------------------

void CDatasheet::resizeEvent(QResizeEvent* e) {
  if (in_size_) return;
  in_size_ = true;
  EndEditing();
  QAbstractScrollArea::resizeEvent(e);
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QRect area = contentsRect();
  core_.layout().SetArea(area.width(), area.height(), extent, extent);
  ScrollBarsChanged();
  in_size_ = false;
}

bool CDatasheet::focusNextPrevChild(bool next) {
  if (core_.keeps_tab) return false;
  return QAbstractScrollArea::focusNextPrevChild(next);
}

bool CDatasheet::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress && core_.keeps_tab) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (k->modifiers() & Qt::ControlModifier) == 0) {
      keyPressEvent(k);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void CDatasheet::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) core_.OnLButtonDown(PointOf(e->position()), ModsOf(e->modifiers()));
  e->accept();
}

void CDatasheet::mouseMoveEvent(QMouseEvent* e) {
  core_.OnMouseMove(PointOf(e->position()), (e->buttons() & Qt::LeftButton) != 0);
  e->accept();
}

void CDatasheet::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) core_.OnLButtonUp(PointOf(e->position()));
  if (e->button() == Qt::RightButton) core_.OnRButtonUp(PointOf(e->position()));
  e->accept();
}

void CDatasheet::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) core_.OnLButtonDblClk(PointOf(e->position()));
  e->accept();
}

void CDatasheet::wheelEvent(QWheelEvent* e) {
  core_.OnMouseWheel(e->angleDelta().y());
  e->accept();
}

void CDatasheet::keyPressEvent(QKeyEvent* e) {
  const GridModifiers mods = ModsOf(e->modifiers());
  unsigned key = GridKeyFromQt(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
  GridModifiers m = mods;
  if (e->key() == Qt::Key_Backtab) m.shift = true;
  bool handled = false;
  if (key != VK_NONE && key != VK_BACK && key != VK_RETURN && key != VK_ESCAPE) handled = core_.OnKeyDown(key, m);
  if (!handled && !mods.ctrl) {
    const QString text = e->text();
    if (!text.isEmpty()) {
      const std::wstring w = text.toStdWString();
      if (!w.empty() && w[0] != 0x7F) handled = core_.OnChar(w[0], m);
    }
  }
  if (handled)
    e->accept();
  else
    QAbstractScrollArea::keyPressEvent(e);
}

// ----- Editing ----------------------------------------------------------------------------

void CDatasheet::BeginEdit(int row, int col, GridPoint, unsigned key, wchar_t ch) {
  if (!core_.editable || !core_.layout().IsValid(row, col) || !IsCellEditable(row, col)) return;
  core_.EnsureVisible(row, col);
  CellRect r;
  if (!core_.layout().IsCellVisible(row, col) || !core_.layout().GetCellRect(row, col, &r)) return;
  if (SendNotify(row, col, LVN_BEGINLABELEDITW) < 0) return;
  if (IsItemEditing(row, col)) {
    if (key == VK_NONE && ch != 0) editor_->insert(QString::fromWCharArray(&ch, 1));
    return;
  }
  EndEditing();
  const QRect rect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
  editor_ = new CInEdit(this, viewport(), rect, row, col, CellText(row, col), key, ch);
}

void CDatasheet::OnChangeInPlaceEdit() {
  if (source_ != nullptr && source_->HasDocument()) source_->SetDataChanged();
}

void CDatasheet::OnEndInPlaceEdit(CInEdit* ed) {
  if (ed == nullptr) return;
  const int row = ed->row();
  const int col = ed->col();
  const unsigned key = ed->ending_key();
  const bool shift = ed->ending_shift();
  const std::wstring text = ed->EditText();
  if (editor_ == ed) editor_ = nullptr;
  if (hasFocus() == false && key != 0) setFocus(Qt::OtherFocusReason);
  if (source_ == nullptr || !source_->HasDocument()) return;
  EndEdit(row, col, text, key, shift);
}

void CDatasheet::EndEdit(int row, int col, const std::wstring& text, unsigned ending_key, bool shift) {
  const EditCell cell{cells_.kind, row, col};
  const uint8_t old_mask = source_->GetMask(cells_.kind, col - 1, row - 1);
  const double old_value = source_->GetValue(cells_.kind, col - 1, row - 1);
  std::wstring message;
  const StoreResult r = Editing().FinishEdit(cell, text, &message);
  if (r == StoreResult::Stored) {
    if (ValidateEdit(row, col, text.c_str()) && SendNotify(row, col, LVN_ENDLABELEDITW) >= 0) {
      SetModified(row, col);
    } else {
      source_->SetValue(cells_.kind, col - 1, row - 1, old_value);
      source_->SetMask(cells_.kind, col - 1, row - 1, old_mask);
    }
    RedrawCell(row, col);
    RedrawDocumentViews();
  } else if (r == StoreResult::Refused) {
    if (services_.log != nullptr) services_.log->SetStatusText(message.c_str(), 0);
  }
  if (EndingKeyMovesOn(ending_key)) {
    core_.OnKeyDown(ending_key, GridModifiers{shift, false});
    const CellId focus = core_.focus();
    BeginEdit(focus.row, focus.col, GridPoint{-1, -1}, ending_key, 0);
  }
}

bool CDatasheet::ValidateEdit(int row, int col, const wchar_t* text) {
  CCell cell;
  DatasheetDispInfo info;
  if (!cells_.GetCell(row, col, &cell, &info)) return true;
  return cell.ValidateEdit(text);
}

void CDatasheet::EndEditing() {
  if (editor_ && !editor_->ended()) editor_->EndEdit();
}

void CDatasheet::SetCellText(int row, int col, const std::wstring& text) {
  if (!IsCellEditable(row, col) || SendNotify(row, col, LVN_BEGINLABELEDITW) < 0) return;
  const uint8_t old_mask = source_->GetMask(cells_.kind, col - 1, row - 1);
  const double old_value = source_->GetValue(cells_.kind, col - 1, row - 1);
  std::wstring message;
  if (Editing().SetCellText(EditCell{cells_.kind, row, col}, text, &message) != StoreResult::Stored) return;
  if (ValidateEdit(row, col, text.c_str()) && SendNotify(row, col, LVN_ENDLABELEDITW) >= 0) {
    SetModified(row, col);
  } else {
    source_->SetValue(cells_.kind, col - 1, row - 1, old_value);
    source_->SetMask(cells_.kind, col - 1, row - 1, old_mask);
  }
  RedrawCell(row, col);
}

// ----- Printing -----------------------------------------------------------------------------

std::wstring CDatasheet::PrintTitle() const {
  for (const QWidget* w = this; w != nullptr; w = w->parentWidget()) {
    if (!w->windowTitle().isEmpty()) return w->windowTitle().toStdWString();
  }
  return std::wstring();
}

bool CDatasheet::PreparePages(QPrinter* printer) {
  const int screen_x = ScreenDpi(false);
  const int screen_y = ScreenDpi(true);
  PrintDevice device;
  device.printer_dpi_x = printer->logicalDpiX();
  device.printer_dpi_y = printer->logicalDpiY();
  device.screen_dpi_x = screen_x;
  device.screen_dpi_y = screen_y;
  device.device_width = printer->width();
  device.device_height = printer->height();
  if (screen_y == 0 || device.printer_dpi_x == 0 || device.printer_dpi_y == 0 || screen_x == 0) return false;
  // The 7-point print font, sized in page units (screen pixels).
  print_font_ = DcFontSpec{};
  std::wcscpy(print_font_.face, L"Times New Roman");
  print_font_.pixel_height = dc_muldiv(7, screen_y, 72);
  print_font_.weight = 400;
  has_print_font_ = true;
  DcFont* font = dc_create_font(print_font_);
  if (font == nullptr) return false;
  DcFont* old = measure_->select_font(font);
  DcSize letters;
  measure_->text_extent(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &letters);
  if (old != nullptr) measure_->select_font(old);
  font->release();
  device.char_width = letters.cx / 52;
  device.char_height = letters.cy;
  if (!ComputePrintPages(core_.layout(), print_layout, device, &pages_)) return false;
  const double sx = pages_.page_width > 0 ? static_cast<double>(device.device_width) / pages_.page_width : 1.0;
  const double sy = pages_.page_height > 0 ? static_cast<double>(device.device_height) / pages_.page_height : 1.0;
  print_scale_ = std::min(sx, sy);
  cells_.printer_colors = printer->colorMode() == QPrinter::GrayScale ? 2 : 0;
  return true;
}

void CDatasheet::OnBeginPrinting(QPrinter* printer, DatasheetPrintInfo* info) {
  if (printer == nullptr || info == nullptr) return;
  EndEditing();
  if (!PreparePages(printer)) return;
  info->max_page = pages_.page_count;
  info->current_page = 1;
}

void CDatasheet::OnEndPrinting(DatasheetPrintInfo*) {
  has_print_font_ = false;
  cells_.printer_colors = 0;
}

bool CDatasheet::Print(QPrinter* printer) {
  if (printer == nullptr || services_.prompter == nullptr) return false;
  if (!PreparePages(printer)) return false;
  PrintQuestion q;
  q.min_page = 1;
  q.max_page = std::max(1, pages_.page_count);
  if (!services_.prompter->Print(&q)) return false;
  return PrintJob(printer, q.from_page, q.to_page);
}

bool CDatasheet::PrintJob(QPrinter* printer, int from_page, int to_page) {
  if (printer == nullptr) return false;
  QPainter painter;
  if (!painter.begin(printer)) return false;
  DatasheetPrintInfo info;
  OnBeginPrinting(printer, &info);
  if (!has_print_font_) {
    painter.end();
    return false;
  }
  const int first = from_page > 0 ? std::max(from_page, info.min_page) : info.min_page;
  const int last = to_page > 0 ? std::min(to_page, info.max_page) : info.max_page;
  for (int page = first; page <= last; ++page) {
    if (page != first) printer->newPage();
    info.current_page = page;
    OnPrint(&painter, &info);
  }
  OnEndPrinting(&info);
  painter.end();
  return true;
}

void CDatasheet::PrintPreview(QPrinter* printer) {
  if (printer == nullptr) return;
  QPrintPreviewDialog dialog(printer, this);
  // Every refresh reruns the whole job, so nothing carries over between runs.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintJob(p); });
  dialog.exec();
}

void CDatasheet::OnPrint(QPainter* painter, DatasheetPrintInfo* info) {
  if (painter == nullptr || info == nullptr || !has_print_font_) return;
  GridLayout& g = core_.layout();
  const PrintPages& p = pages_;
  const int cw = p.char_width;
  const int ch = p.char_height;
  const int text_width = p.page_width - (print_layout.left_margin + print_layout.right_margin) * cw;
  painter->save();
  painter->resetTransform();
  painter->scale(print_scale_, print_scale_);
  QtDc dc(painter, true);
  DcFont* font = dc_create_font(print_font_);
  if (font != nullptr) {
    dc.select_font(font);
    font->release();
  }
  // Header.
  dc.set_window_org(-cw * print_layout.left_margin, 0);
  DcRect rect{0, 0, text_width, ch * print_layout.header_lines};
  info->draw = rect;
  PrintHeader(&dc, rect, *info);
  // Column headings and body, below the header and a gap.
  const PageCells page = CellsOfPage(g, p, info->current_page);
  dc.set_window_org(-cw * print_layout.left_margin, -(print_layout.header_lines + print_layout.gap_lines) * ch);
  int top = 0;
  for (int row = 0; row < g.fixed_row_count(); ++row) {
    PrintRow(&dc, row, top, page, row == 0);
    top += g.GetRowHeight(row);
  }
  for (int row = page.first_row; row < page.end_row; ++row) {
    PrintRow(&dc, row, top, page, false);
    top += g.GetRowHeight(row);
  }
  // Footer at the bottom of the page.
  dc.set_window_org(-cw * print_layout.left_margin, ch * print_layout.footer_lines - p.page_height);
  rect = DcRect{0, 0, text_width, ch * print_layout.footer_lines};
  info->draw = rect;
  PrintFooter(&dc, rect, *info);
  dc.detach();
  painter->restore();
}

// One printed row: its fixed columns, then the page's columns, with their
// grid lines. Each cell lies on one page only (the pagination cut there).
void CDatasheet::PrintRow(DcContext* dc, int row, int top, const PageCells& page, bool first_row) {
  GridLayout& g = core_.layout();
  const int height = g.GetRowHeight(row);
  if (height <= 0) return;
  const int bottom = top + height - 1;
  const bool horizontal = cells_.grid_lines == GVL_HORZ || cells_.grid_lines == GVL_BOTH;
  const bool vertical = cells_.grid_lines == GVL_VERT || cells_.grid_lines == GVL_BOTH;
  int left = 0;
  auto print_col = [&](int col) {
    const int width = g.GetColumnWidth(col);
    if (width <= 0) return;
    const int right = left + width - 1;
    CCell cell;
    DatasheetDispInfo info;
    if (cells_.GetCell(row, col, &cell, &info)) {
      cell.SetPosition(row, col);
      cell.PrintCell(dc, row, col, DcRect{left, top, right, bottom});
    }
    if (horizontal) {
      dc->move_to(col > 0 ? left - 1 : left, bottom);
      dc->line_to(right, bottom);
      if (row == 0) {
        dc->move_to(col > 0 ? left - 1 : left, top);
        dc->line_to(right, top);
      }
    }
    if (vertical) {
      dc->move_to(right, first_row || row == 0 ? top : top - 1);
      dc->line_to(right, bottom);
      if (col == 0) {
        dc->move_to(left, first_row || row == 0 ? top : top - 1);
        dc->line_to(left, bottom);
      }
    }
    left = right + 1;
  };
  for (int col = 0; col < g.fixed_column_count(); ++col) print_col(col);
  for (int col = page.first_col; col < page.end_col; ++col) print_col(col);
}

void CDatasheet::PrintHeader(DcContext* dc, const DcRect& rect, const DatasheetPrintInfo&) {
  const std::wstring title = PrintTitle();
  wchar_t date[64] = {};
  LocalTime t;
  if (services_.clock != nullptr) {
    t = services_.clock->Now();
  } else {
    const QDateTime now = QDateTime::currentDateTime();
    t = LocalTime{now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute(),
                  now.time().second(), 0};
  }
  std::swprintf(date, 64, L"%04d/%02d/%02d - %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  const int32_t old_mode = dc->set_bk_mode(DC_TRANSPARENT);
  const DcColor old_text = dc->set_text_color(dc_rgb(0, 0, 0));
  DcRect r{rect.left, rect.top, rect.right, rect.bottom - 2};
  dc->draw_text(title.c_str(), -1, &r, DC_DT_SINGLELINE | DC_DT_BOTTOM | DC_DT_LEFT | DC_DT_NOPREFIX);
  r = DcRect{rect.left, rect.top, rect.right, rect.bottom - 2};
  dc->draw_text(date, -1, &r, DC_DT_SINGLELINE | DC_DT_BOTTOM | DC_DT_RIGHT | DC_DT_NOPREFIX);
  DcPen* old_pen = dc->select_pen(dc->default_pen());
  dc->move_to(rect.left, rect.bottom);
  dc->line_to(rect.right, rect.bottom);
  if (old_pen != nullptr) dc->select_pen(old_pen);
  dc->set_text_color(old_text);
  dc->set_bk_mode(old_mode);
}

void CDatasheet::PrintFooter(DcContext* dc, const DcRect& rect, const DatasheetPrintInfo& info) {
  DcPen* old_pen = dc->select_pen(dc->default_pen());
  dc->move_to(rect.left, rect.top);
  dc->line_to(rect.right, rect.top);
  if (old_pen != nullptr) dc->select_pen(old_pen);
  const int32_t old_mode = dc->set_bk_mode(DC_TRANSPARENT);
  const DcColor old_text = dc->set_text_color(dc_rgb(0, 0, 0));
  wchar_t page[64] = {};
  std::swprintf(page, 64, L"Page %d of %d", info.current_page, pages_.page_count);
  DcRect r = rect;
  dc->draw_text(page, -1, &r, DC_DT_SINGLELINE | DC_DT_TOP | DC_DT_LEFT | DC_DT_NOPREFIX);
  r = rect;
  dc->draw_text(kPrintCredit, -1, &r, DC_DT_SINGLELINE | DC_DT_TOP | DC_DT_RIGHT | DC_DT_NOPREFIX);
  dc->set_text_color(old_text);
  dc->set_bk_mode(old_mode);
}

}  // namespace velamor::datasheet
