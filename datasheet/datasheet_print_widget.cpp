// The datasheet's printing: its pages in the 7-point print font, the print
// and preview jobs, and each page's header, rows and footer.
#include "datasheet/datasheet_widget.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cwchar>

#include "platform/app_printer_qt.h"
#include "platform/dc_qt.h"
#include "platform/file_dialogs.h"
#include "platform/print_band.h"

namespace velamor::datasheet {

namespace {

int ScreenDpi(bool vertical) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen 96 DPI is assumed.
  if (screen == nullptr) return 96;
  return static_cast<int>(vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX());
}

}  // namespace

// ----- Printing -----------------------------------------------------------------------------

std::wstring CDatasheet::PrintTitle() const {
  // The title comes from the nearest widget, this or a parent, with a non-empty window title.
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
  // Any zero resolution stops preparation before any division by it.
  if (screen_y == 0 || device.printer_dpi_x == 0 || device.printer_dpi_y == 0 || screen_x == 0) return false;
  // The 7-point print font, sized in page units (screen pixels).
  print_font_ = DcFontSpec{};
  std::wcscpy(print_font_.face, L"Times New Roman");
  // Seven points at screen DPI: 7/72 inch, about 9 pixels at 96 DPI.
  print_font_.pixel_height = dc_muldiv(7, screen_y, 72);
  print_font_.weight = 400;
  has_print_font_ = true;
  DcFont* font = dc_create_font(print_font_);
  if (font == nullptr) return false;
  DcFont* old = measure_->select_font(font);
  DcSize letters;
  // The average character width is the width of the 52 letters divided by 52; the height comes
  // from the same extent.
  measure_->text_extent(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &letters);
  // The measuring context gets its old font back before the new font is released.
  if (old != nullptr) measure_->select_font(old);
  font->release();
  device.char_width = letters.cx / 52;
  device.char_height = letters.cy;
  if (!ComputePrintPages(core_.layout(), print_layout, device, &pages_)) return false;
  // Device pixels per page unit; the smaller of the two keeps the page within the device both
  // ways, e.g. 4800 device pixels over a 800-unit page give 6.
  const double sx = pages_.page_width > 0 ? static_cast<double>(device.device_width) / pages_.page_width : 1.0;
  const double sy = pages_.page_height > 0 ? static_cast<double>(device.device_height) / pages_.page_height : 1.0;
  print_scale_ = std::min(sx, sy);
  // Grayscale printers get printer_colors 2, others 0.
  cells_.printer_colors = printer->colorMode() == QPrinter::GrayScale ? 2 : 0;
  return true;
}

void CDatasheet::OnBeginPrinting(QPrinter* printer, DatasheetPrintInfo* info) {
  if (printer == nullptr || info == nullptr) return;
  // An open editor is ended so its text is stored before the pages are built.
  EndEditing();
  if (!PreparePages(printer)) return;
  info->max_page = pages_.page_count;
  info->current_page = 1;
}

void CDatasheet::OnEndPrinting(DatasheetPrintInfo*) {
  has_print_font_ = false;
  cells_.printer_colors = 0;
}

bool CDatasheet::Print(QPrinter* printer, const std::wstring& title) {
  if (printer == nullptr || services_.prompter == nullptr) return false;
  // Pages are prepared before asking, so the dialog offers the real page range, never less than 1.
  if (!PreparePages(printer)) return false;
  PrintQuestion q;
  q.min_page = 1;
  q.max_page = std::max(1, pages_.page_count);
  // A declined question ends printing without output.
  if (!AskPrint(services_, title, &q)) return false;
  UsePrintAnswer(printer, q);
  // A job the printer refuses (a file that cannot be written, no print
  // system) is reported with its reason, in the log and in a box.
  std::wstring failure = kNoPrintSystemText;
  // The no-print-system text stays when the printer has no output; PrintJob clears it and sets it
  // only when the painter cannot start.
  const bool printed = PrinterHasOutput(*printer) && PrintJob(printer, q.from_page, q.to_page, &failure);
  if (!printed && !failure.empty() && services_.log != nullptr)
    services_.log->OutputMessage(PrintFailureText(L"datasheet", failure).c_str(), 1, 1,
                                 static_cast<int>(LogIcon::Error), -1);
  return printed;
}

bool CDatasheet::PrintJob(QPrinter* printer, int from_page, int to_page, std::wstring* failure) {
  if (failure != nullptr) failure->clear();
  if (printer == nullptr) return false;
  QPainter painter;
  if (!painter.begin(printer)) {
    if (failure != nullptr) *failure = PrintFailureReason(*printer);
    return false;
  }
  DatasheetPrintInfo info;
  OnBeginPrinting(printer, &info);
  // Without the print font there is nothing to draw, so the painter is closed and false returned.
  if (!has_print_font_) {
    painter.end();
    return false;
  }
  // A page bound of 0 or less means no limit; others are clamped to the job's range, e.g. 2 to 9
  // with 5 pages prints 2 to 5.
  const int first = from_page > 0 ? std::max(from_page, info.min_page) : info.min_page;
  const int last = to_page > 0 ? std::min(to_page, info.max_page) : info.max_page;
  for (int page = first; page <= last; ++page) {
    // A new sheet is started between pages, never before the first.
    if (page != first) printer->newPage();
    info.current_page = page;
    OnPrint(&painter, &info);
  }
  // OnEndPrinting clears the font flag and sets printer_colors back to 0.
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
  // Each page starts from an identity transform, then scales page units to device pixels.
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
  // The body starts below the header and gap lines: with 3 header lines, 1 gap and ch 10 it begins
  // at y 40.
  dc.set_window_org(-cw * print_layout.left_margin, -(print_layout.header_lines + print_layout.gap_lines) * ch);
  int top = 0;
  // The fixed rows head every page; only the first of them is marked as the first row.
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
  // Cells are inclusive, so a 20-pixel row at top 40 ends at 59.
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
      // Lines of later columns start one pixel left to join the previous column's right line; the
      // top line is drawn only on row 0.
      dc->move_to(col > 0 ? left - 1 : left, bottom);
      dc->line_to(right, bottom);
      if (row == 0) {
        dc->move_to(col > 0 ? left - 1 : left, top);
        dc->line_to(right, top);
      }
    }
    if (vertical) {
      // Vertical lines start one pixel higher except on the first row, so they meet the bottom
      // line of the row above; the left edge is drawn only for column 0.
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
  // The page's columns while they fit the printable width: a column whose
  // right edge lies past it is left out with all after it (a column wider
  // than the printable width, which has a page of its own, is never printed).
  const int body_left = left;
  for (int col = page.first_col; col < page.end_col; ++col) {
    const int width = g.GetColumnWidth(col);
    // With a printable width of 500, 450 pixels used and a 60-pixel column, the right edge 509
    // passes the width and printing stops.
    if (width > 0 && left - body_left + width - 1 > pages_.printable_width) break;
    print_col(col);
  }
}

void CDatasheet::PrintHeader(DcContext* dc, const DcRect& rect, const DatasheetPrintInfo&) {
  const std::wstring title = PrintTitle();
  wchar_t date[64] = {};
  LocalTime t;
  // The time comes from the clock service if there is one, otherwise from the system clock.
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
  // The date keeps its room; a title too long for the rest is shortened.
  DrawPrintBand(dc, DcRect{rect.left, rect.top, rect.right, rect.bottom - 2}, title, date, DC_DT_BOTTOM,
                BandKeeps::Right);
  DcPen* old_pen = dc->select_pen(dc->default_pen());
  dc->move_to(rect.left, rect.bottom);
  dc->line_to(rect.right, rect.bottom);
  if (old_pen != nullptr) dc->select_pen(old_pen);
  // Text colour and background mode are restored in reverse order after drawing.
  dc->set_text_color(old_text);
  dc->set_bk_mode(old_mode);
}

void CDatasheet::PrintFooter(DcContext* dc, const DcRect& rect, const DatasheetPrintInfo& info) {
  DcPen* old_pen = dc->select_pen(dc->default_pen());
  // The rule is drawn on the footer's top edge, above the page number.
  dc->move_to(rect.left, rect.top);
  dc->line_to(rect.right, rect.top);
  if (old_pen != nullptr) dc->select_pen(old_pen);
  const int32_t old_mode = dc->set_bk_mode(DC_TRANSPARENT);
  const DcColor old_text = dc->set_text_color(dc_rgb(0, 0, 0));
  wchar_t page[64] = {};
  std::swprintf(page, 64, L"Page %d of %d", info.current_page, pages_.page_count);
  // The page number keeps its room; the credit line is shortened to the rest.
  DrawPrintBand(dc, rect, page, kPrintCredit, DC_DT_TOP, BandKeeps::Left);
  dc->set_text_color(old_text);
  dc->set_bk_mode(old_mode);
}
}  // namespace velamor::datasheet
