// CDatasheet's frame: construction, palette and font, the counts, sizes
// and cells it hands out, and the GridHost side the core calls back into.
// Beside it: the drawing in datasheet_paint_widget.cpp, the size and input
// events in datasheet_events_widget.cpp, the in-place editing in
// datasheet_editing_widget.cpp, the printing in datasheet_print_widget.cpp,
// and the commands and clipboard in datasheet_commands_widget.cpp.
#include "datasheet/datasheet_widget.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <cwchar>

#include "datasheet/in_edit_widget.h"
#include "platform/dc_qt.h"

namespace velamor::datasheet {

namespace {

// Builds the grid's font spec from a Qt font. The family is cut to 31 characters before the copy
// into the face array. The pixel height comes from QFontInfo, which gives the size the font
// actually resolved to, so a font given in points still yields a height, and it is never less than
// 1.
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
  // Text is measured on this small image device context. cells_ keeps only the raw pointer, while
  // measure_ owns it, so the device lives as long as the grid.
  measure_ = std::make_unique<ImageDc>(4, 4);
  cells_.measure = measure_.get();
  // A positive system setting is used as it stands; zero or less falls back to 3 lines per wheel
  // step.
  core_.wheel_lines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 3;
  ApplyPalette();
  ApplyFont();
  // The bars' actions go to OnScrollAction rather than moving the view directly, so the core
  // decides the new position.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(true, action); });
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(false, action); });
  // The counts are set only after ApplyFont, because each setter passes a default cell's height or
  // width to the core.
  SetRowCount(0);
  SetColumnCount(0);
  SetFixedRowCount(0);
  SetFixedColumnCount(0);
}

CDatasheet::~CDatasheet() {
  // Set before the editor is deleted, so cells_ can tell that the grid is being destroyed. The
  // editor's signals are blocked so its end of editing cannot call back into a half-destroyed
  // grid. The QPointer is null if the editor is already gone.
  cells_.destroying = true;
  if (editor_) {
    editor_->blockSignals(true);
    delete editor_.data();
  }
  core_.selection().Clear();
}

// The grid and its cells share the same source, and the grid repaints from it at once.
void CDatasheet::SetCellSource(CellSource* source) {
  source_ = source;
  cells_.source = source;
  Refresh();
}

// Maps the Qt palette roles onto the grid's colour slots.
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
  // Runs the full system-colour change when the default background is still CLR_DEFAULT or the
  // window or text colour differs. Otherwise only the colours are stored. In both cases the
  // outside colour is taken from Midlight and the default cells are rebuilt.
  if (cells_.defaults[0].GetBackClr() == CLR_DEFAULT || cells_.colors.window != c.window ||
      cells_.colors.window_text != c.window_text) {
    cells_.OnSysColorChange(c, c.btn_shadow);
  } else {
    cells_.colors = c;
  }
  cells_.outside_color = c.light3d;
  cells_.InitDefaultCells();
}

// Passes the core's layout along with the font spec; the repaint comes from here, not from
// changeEvent.
void CDatasheet::ApplyFont() {
  const DcFontSpec desc = DescOfFont(font());
  cells_.SetFont(desc, &core_.layout());
  Refresh();
}

// The base handler runs first. A palette change needs an explicit repaint, while ApplyFont already
// refreshes.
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
  // New rows take the height of the NORMAL default cell; new columns take the width of the
  // ROW_HEADING default cell.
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

// When the layout refuses the size, the result is false and the bars are left alone. Otherwise the
// bars are resynced to the new extent.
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

// The text is what cells_ produces for the cell; a cell it cannot give yields an empty string.
std::wstring CDatasheet::CellText(int row, int col) {
  CCell cell;
  DatasheetDispInfo info;
  if (!cells_.GetCell(row, col, &cell, &info)) return std::wstring();
  return cell.GetText();
}

// Coordinates outside the layout give state 0.
uint32_t CDatasheet::GetItemState(int row, int col) {
  if (!core_.layout().IsValid(row, col)) return 0;
  return core_.CellState(row, col);
}

// The QPointer is null once the editor is deleted, and an editor that has ended counts as not
// editing.
bool CDatasheet::IsItemEditing(int row, int col) const {
  return editor_ && !editor_->ended() && editor_->row() == row && editor_->col() == col;
}

void CDatasheet::SetModified(int row, int col) {
  // The grid's modified flag is always raised. The document's flag is raised only when the source
  // has a document.
  if (row >= 0 && col >= 0 && core_.IsCellSelected(row, col)) core_.selection().Insert(row, col);
  modified = true;
  if (source_ != nullptr && source_->HasDocument()) source_->SetModifiedFlag(true);
}

void CDatasheet::Refresh() {
  // While redraw_allowed is false, refreshes are dropped.
  if (redraw_allowed) viewport()->update();
}

void CDatasheet::ResetScrollBars() {
  core_.layout().ResetScrollBars();
  ScrollBarsChanged();
}

bool CDatasheet::InvalidateCellRect(int row, int col) {
  // No repaint for cells that are invalid or off screen. The rectangle is 2 pixels wider and
  // taller than the cell: a cell from x 0 to 100 repaints 102 pixels, so the pixels just past its
  // right and bottom edges are repainted too.
  if (!redraw_allowed || !core_.layout().IsValid(row, col) || !core_.layout().IsCellVisible(row, col)) return false;
  CellRect r;
  if (!core_.layout().GetCellRect(row, col, &r)) return false;
  viewport()->update(QRect(r.left, r.top, r.right - r.left + 2, r.bottom - r.top + 2));
  return true;
}

// ----- GridHost ---------------------------------------------------------------------------

void CDatasheet::RedrawCell(int row, int col) { InvalidateCellRect(row, col); }

void CDatasheet::InvalidateAll() { Refresh(); }

// When scrolling vertically, everything below the fixed rows is repainted; when scrolling
// horizontally, everything right of the fixed columns. For example, fixed rows 20 high give the
// rectangle from y 20 down.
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
  // Raised while the bars are set from the layout, because setting their range and value can emit
  // signals back into the grid.
  syncing_bars_ = true;
  setVerticalScrollBarPolicy(g.vbar_shown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(g.hbar_shown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, g.vmax_pos());
  // The page step is at least 1 even when the layout's page is 0; the vertical line step is 20.
  v->setPageStep(std::max(1, g.vpage()));
  v->setSingleStep(20);
  v->setValue(g.vpos());
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, g.hmax_pos());
  h->setPageStep(std::max(1, g.hpage()));
  h->setValue(g.hpos());
  syncing_bars_ = false;
}

// Turns a Qt slider action into the core's scroll code, with SB_ENDSCROLL for any other action.
// The core scrolls from that code and the thumb position, and then the slider is put back at the
// core's position, so the layout stays the one authority on where the view is.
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
  // Without a handler, every notification is answered with 0.
  return notify_handler ? notify_handler(row, col, code) : 0;
}

void CDatasheet::SetCursorShape(GridCursor cursor) {
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (cursor == GridCursor::SizeWE) shape = Qt::SizeHorCursor;
  if (cursor == GridCursor::SizeNS) shape = Qt::SizeVerCursor;
  if (cursor == GridCursor::Wait) shape = Qt::WaitCursor;
  // The cursor is set only when its shape changes.
  if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

bool CDatasheet::IsCellEditable(int row, int col) {
  if (!core_.layout().IsValid(row, col)) return false;
  // Read-only cells are refused before the editing rules are asked. Those rules then get the
  // grid's kind, the cell and the editable flag.
  if ((GetItemState(row, col) & GVIS_READONLY) != 0) return false;
  return Editing().IsCellEditable(EditCell{cells_.kind, row, col}, core_.editable);
}

// After any auto-size, the bars are resynced to the new extent.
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
  // The viewport point is mapped to screen coordinates before it reaches the handler.
  if (context_menu_handler) context_menu_handler(menu, viewport()->mapToGlobal(QPoint(pt.x, pt.y)));
}

// Only records the line; the paint code draws it, so the whole viewport is repainted.
void CDatasheet::TrackingLine(bool vertical_line, int at, bool shown) {
  tracking_ = shown;
  tracking_vertical_ = vertical_line;
  tracking_at_ = at;
  viewport()->update();
}
}  // namespace velamor::datasheet
