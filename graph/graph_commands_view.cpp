// The graph view's commands with their enabling, the three context menus,
// removing the selected item, the BMP export and printing with header and
// footer.
#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "filelib/filelib.h"
#include "graph/graph_view.h"
#include "graph/plot_drawing.h"
#include "platform/app_printer_qt.h"
#include "platform/bitmap_source_qt.h"
#include "platform/dc_qt.h"
#include "platform/file_dialogs.h"
#include "resources/command_ids.h"
#include "resources/menus.h"
#include "shell/document_model.h"
#include "shell/main_frame_window.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"

namespace velamor::graph {

namespace {

// The point size of the header and footer font, which is turned into pixels at the screen's
// vertical dpi.
constexpr int kPrintFontPoints = 8;

QString Q(const wchar_t* text) { return QString::fromWCharArray(text); }

// Looks through kMenus in order for the resource id and returns null when none has it.
const MenuDef* FindMenu(int resource) {
  for (const MenuDef& def : kMenus)
    if (def.resource == resource) return &def;
  return nullptr;
}

// Returns the logical dpi rounded to an integer, or 96 when there is no primary screen.
int ScreenDpi(bool vertical) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96;
  return static_cast<int>(std::lround(vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX()));
}

}  // namespace

// A static, replaceable function object. By default it shows the menu modally and returns the
// chosen action, or null when the menu is dismissed.
CZeltaViewPlot::MenuRunner& CZeltaViewPlot::ContextMenuRunner() {
  static MenuRunner runner = [](QMenu* menu, const QPoint& global) { return menu->exec(global); };
  return runner;
}

// A static, replaceable function object. By default it shows a modal preview that calls the print
// job whenever the page must be painted.
CZeltaViewPlot::PreviewRunner& CZeltaViewPlot::PrintPreviewRunner() {
  static PreviewRunner runner = [](QWidget* parent, QPrinter* printer, const std::function<void(QPrinter*)>& job) {
    QPrintPreviewDialog dialog(printer, parent);
    // Every refresh reruns the whole job, so nothing carries over between runs.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&job](QPrinter* p) { job(p); });
    dialog.exec();
  };
  return runner;
}

// ---- The command table -----------------------------------------------------------------------

bool CZeltaViewPlot::OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
  using V = CZeltaViewPlot;
  // Both print commands map to OnFilePrint. Commands with no update entry here are left to
  // DispatchCommand's own handling.
  static const CommandEntry<V> table[] = {
      OnCommand(ID_GRAPH_OPTIONS, &V::OnGraphOptions),
      OnCommand(ID_GRAPH_AUTO_SCALE, &V::OnAutoScale),
      velamor::OnUpdate(ID_GRAPH_AUTO_SCALE, &V::UpdateCurves),
      OnCommand(ID_GRAPH_ZOOM_IN, &V::OnZoomIn),
      velamor::OnUpdate(ID_GRAPH_ZOOM_IN, &V::UpdateZoomIn),
      OnCommand(ID_GRAPH_ZOOM_OUT, &V::OnZoomOut),
      velamor::OnUpdate(ID_GRAPH_ZOOM_OUT, &V::UpdateCurves),
      OnCommand(ID_GRAPH_ADD_TEXT, &V::OnAddText),
      velamor::OnUpdate(ID_GRAPH_ADD_TEXT, &V::OnUpdateAddText),
      OnCommand(ID_GRAPH_ADD_LINE, &V::OnAddLine),
      velamor::OnUpdate(ID_GRAPH_ADD_LINE, &V::OnUpdateAddLine),
      OnCommand(ID_GRAPH_ADD_RECTANGLE, &V::OnAddRectangle),
      velamor::OnUpdate(ID_GRAPH_ADD_RECTANGLE, &V::OnUpdateAddRectangle),
      OnCommand(ID_GRAPH_ADD_ELLIPSE, &V::OnAddEllipse),
      velamor::OnUpdate(ID_GRAPH_ADD_ELLIPSE, &V::OnUpdateAddEllipse),
      OnCommand(ID_GRAPH_REMOVE_ITEM, &V::OnRemoveItem),
      OnCommand(ID_GRAPH_CURVE_PROPERTIES, &V::OnCurveProperties),
      OnCommand(ID_EXPORT_GRAPH, &V::OnExportGraph),
      OnCommand(ID_GRAPH_SET_CURRENT_CURVE, &V::OnSetCurrentCurve),
      OnCommand(ID_FILE_PRINT, &V::OnFilePrint),
      OnCommand(ID_FILE_PRINT_DIRECT, &V::OnFilePrint),
      OnCommand(ID_FILE_PRINT_PREVIEW, &V::OnFilePrintPreview),
  };
  // An id that this table does not handle goes on to the base view.
  return DispatchCommand(this, table, id, phase, ui) || View::OnCmdMsg(id, phase, ui);
}

// Enabled only when there is a plot record with at least one curve.
void CZeltaViewPlot::UpdateCurves(CmdUi* ui) { ui->Enable(plot_ != nullptr && plot_->curve_count > 0); }

void CZeltaViewPlot::UpdateZoomIn(CmdUi* ui) {
  UpdateCurves(ui);
  ui->SetCheck(s_.zoom_mode ? 1 : 0);
}

// Enabled when UpdateAddMode allows it for the document's record of this view's kind, and checked
// while that add mode is on.
void CZeltaViewPlot::UpdateAdd(CmdUi* ui, int kind) {
  CZeltaDoc* doc = document();
  const PlotRecord* record = doc != nullptr ? doc->Plot(kind_) : nullptr;
  ui->Enable(UpdateAddMode(&s_, record, kind));
  ui->SetCheck(s_.add_mode[kind] ? 1 : 0);
}

// ---- The commands -----------------------------------------------------------------------------

void CZeltaViewPlot::OnGraphOptions() { ShowPlotOptions(kOptionsCurve, 0, PL_AXIS_LEFT); }

// Only a request flag is set here; the repaint is where the scaling is done.
void CZeltaViewPlot::OnAutoScale() {
  s_.auto_scale_request = 1;
  Repaint();
}

void CZeltaViewPlot::OnZoomIn() { ToggleZoomMode(&s_); }

void CZeltaViewPlot::OnZoomOut() {
  // Ignored while a zoom rectangle is being dragged.
  if (s_.zoom_drag) return;
  ZoomOut();
  Repaint();
}

void CZeltaViewPlot::ToggleAdd(int kind) {
  // The selection is checked before the toggle because the toggle clears it.
  const bool marks = s_.AnyItemSelected();
  ToggleAddMode(&s_, kind);
  if (marks) Repaint();  // the selection it cleared is no longer marked
}

void CZeltaViewPlot::OnAddText() { ToggleAdd(kAddText); }
void CZeltaViewPlot::OnAddLine() { ToggleAdd(kAddLine); }
void CZeltaViewPlot::OnAddRectangle() { ToggleAdd(kAddRect); }
void CZeltaViewPlot::OnAddEllipse() { ToggleAdd(kAddEllipse); }

// The defaults graph is passed when the app has one. The document is marked modified only when an
// item was removed, but the view is always repainted.
void CZeltaViewPlot::OnRemoveItem() {
  if (document() == nullptr) return;
  const PlotRecord* defaults = app_ != nullptr ? app_->DefaultGraph() : nullptr;
  if (RemoveSelectedItem(&s_, plot_, defaults)) MarkModified();
  Repaint();
}

// Opens the Curve page at the curve whose legend the context menu was opened on.
void CZeltaViewPlot::OnCurveProperties() { ShowPlotOptions(kOptionsCurve, s_.index[kLegendCurve], PL_AXIS_LEFT); }

// Sets the curve under the legend click as the record's current curve, ignoring a missing plot or
// an index outside the curve count.
void CZeltaViewPlot::OnSetCurrentCurve() {
  const int c = s_.index[kLegendCurve];
  if (plot_ == nullptr || c < 0 || c >= plot_->curve_count) return;
  plot_->current_curve = c;
  Repaint();
}

// ---- Context menus ----------------------------------------------------------------------------

void CZeltaViewPlot::contextMenuEvent(QContextMenuEvent* e) {
  // The menu comes with the press here; the point is kept as the release's.
  s_.button_down = DcPoint{e->pos().x(), e->pos().y()};
  OnContextMenu(e->globalPos());
}

// The tests run in order: a hit on an item gives the item menu, a curve's legend gives the curve
// menu, and anything else gives the graph menu. The legend index is reset first so that a stale
// curve index is never used.
void CZeltaViewPlot::OnContextMenu(const QPoint& global) {
  if (plot_ == nullptr) return;
  s_.index[kLegendCurve] = -1;
  const QPoint local = mapFromGlobal(global);
  const DcPoint p{local.x(), local.y()};
  if (HitTestItem(&s_, plot_, p)) {
    RunContextMenu(kMenuItem, global);
    return;
  }
  if (plot_->curve_count > 0 && InHitRect(s_.legend_box, p.x, p.y)) {
    s_.index[kLegendCurve] = LegendCurveAt(&s_, plot_, p);
    // Within the legend block but on no curve's legend: the graph menu.
    if (s_.index[kLegendCurve] >= 0) {
      RunContextMenu(kMenuCurve, global);
      return;
    }
  }
  RunContextMenu(kMenuGraph, global);
}

// A Popup line opens a submenu that takes the following items until an End line returns to the top
// menu. Each item's enabling and check state come from the command route, and the data sheet
// command is also disabled when the document has fewer than one measured column. The shown texts
// and the resource are kept in last_menu_texts_ and last_menu_resource_.
void CZeltaViewPlot::RunContextMenu(int resource, const QPoint& global) {
  const MenuDef* def = FindMenu(resource);
  if (def == nullptr) return;
  // The commands take the route of this view, whether or not its frame is
  // the active one.
  CommandRouter router([this] {
    return MakeCommandRoute(this, GetParentFrame(), app_, app_ != nullptr ? app_->MainFrame() : nullptr);
  });
  CZeltaDoc* doc = document();
  int measured = 0;
  if (doc != nullptr) doc->GetColumns(DOC_SET_DATA, &measured);
  QMenu menu(this);
  QMenu* current = &menu;
  last_menu_texts_.clear();
  for (int i = 0; i < def->count; ++i) {
    const MenuLineDef& line = def->lines[i];
    if (line.kind == MenuLine::Separator) current->addSeparator();
    if (line.kind == MenuLine::Popup) current = current->addMenu(Q(line.text));
    if (line.kind == MenuLine::End) current = &menu;
    if (line.kind != MenuLine::Item) continue;
    const int id = line.id;
    QString text = Q(line.text);
    // The first line of the item menu takes its text from RemoveMenuText rather than from the menu
    // table.
    if (resource == kMenuItem && i == 0) text = Q(RemoveMenuText(&s_));
    QAction* a = current->addAction(text);
    const CmdUi ui = router.Update(id);
    a->setEnabled(ui.IsEnabled() && !(id == ID_VIEW_DATASHEET && measured < 1));
    if (ui.Check()) {
      a->setCheckable(true);
      a->setChecked(*ui.Check() != 0);
    }
    a->setData(id);
    last_menu_texts_.append(text);
  }
  last_menu_resource_ = resource;
  QAction* chosen = ContextMenuRunner()(&menu, global);
  // The command id comes from the action's data, and only an enabled action is run.
  if (chosen != nullptr && chosen->isEnabled()) router.Execute(chosen->data().toInt());
}

// ---- BMP export ---------------------------------------------------------------------------------

void CZeltaViewPlot::OnExportGraph() {
  if (app_ == nullptr) return;
  FileQuestion q;
  q.open = false;
  q.confirm_overwrite = true;
  q.filter = L"Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||";
  q.default_ext = L"bmp";
  q.initial_name = L"*.bmp";
  std::wstring path;
  // A cancelled dialog or an empty path exports nothing.
  if (!AskFile(app_->Services(), kDialogExportGraph, q, &path) || path.empty()) return;
  ExportTo(path);
}

// The graph is drawn anew into an image through the device context, as
// the window shows it, and written by the file library's BMP writer.
void CZeltaViewPlot::ExportTo(const std::wstring& path) {
  MathContext* ctx = app_->Context();
  if (ctx == nullptr) return;
  ctx->status = 0;
  ctx->message[0] = L'\0';
  // The path is written whole; one that the system cannot take as a name
  // is refused naming it, never written under a shorter one. A file that
  // cannot be made or written is named with the system's reason.
  std::wstring failure;
  // A path the system cannot take is refused with its reason before any image is drawn.
  if (const int error = fl_path_length_error(path.c_str()); error != 0) {
    failure = ExportFailureText(fl_reason_and_path(error, path).c_str());
  } else {
    RenderedWindowSource window(RenderImage(), bitmap_display_depth(this));
    // errno is cleared so that any value left after the export comes from the export; EIO stands
    // in when it failed without setting one.
    errno = 0;
    fl_export_bitmap(&window, path.c_str(), ctx);
    const int why = errno != 0 ? errno : EIO;
    if (ctx->status != 0) {
      failure = ExportFailureText(ctx->message);
      // A file that could not be opened also gets the system's reason and the path.
      if (std::wcscmp(ctx->message, L"Cannot open file.") == 0) failure += fl_reason_and_path(why, path) + L"\r\n";
    }
  }
  // The status is cleared afterwards, so a failure is reported only through the output message.
  ctx->status = 0;
  if (!failure.empty()) {
    app_->OutputMessage(failure.c_str(), 1, 1, static_cast<int>(LogIcon::Error));
  } else {
    app_->OutputMessage(L"Graph exported.\r\n", 1, 0, 0);
  }
}

// ---- Printing -----------------------------------------------------------------------------------

QPrinter* GraphPrinter(CZeltaApp* app) { return app != nullptr ? app->Printer().Device() : nullptr; }

// The graph always prints as a single page, so the dialog offers pages 1 to 1.
bool CZeltaViewPlot::OnPreparePrinting() {
  if (document() == nullptr || app_ == nullptr) return false;
  PrintQuestion q;
  q.min_page = 1;
  q.max_page = 1;
  if (!AskPrint(app_->Services(), TrimModifiedMark(document()->GetTitle()), &q)) return false;
  UsePrintAnswer(GraphPrinter(app_), q);
  return true;
}

void CZeltaViewPlot::OnFilePrint() {
  if (!OnPreparePrinting()) return;
  // A job the printer refuses (a file that cannot be written, no print
  // system) is reported with its reason, in the log and in a box.
  QPrinter* printer = GraphPrinter(app_);
  std::wstring failure;
  if (printer == nullptr || !PrinterHasOutput(*printer)) {
    failure = kNoPrintSystemText;
  } else {
    PrintJob(printer, &failure);
  }
  if (!failure.empty())
    app_->OutputMessage(PrintFailureText(L"graph", failure).c_str(), 1, 1, static_cast<int>(LogIcon::Error));
}

// Nothing is shown without a document or a printer.
void CZeltaViewPlot::OnFilePrintPreview() {
  QPrinter* printer = GraphPrinter(app_);
  if (document() == nullptr || printer == nullptr) return;
  PrintPreviewRunner()(this, printer, [this](QPrinter* p) { PrintJob(p); });
}

// Any earlier failure text is cleared first. Once the painter has begun, OnEndPrinting always
// runs, even when preparation failed. The result tells whether the page was drawn.
bool CZeltaViewPlot::PrintJob(QPrinter* printer, std::wstring* failure) {
  if (failure != nullptr) failure->clear();
  if (plot_ == nullptr) return false;
  if (printer == nullptr) {
    if (failure != nullptr) *failure = kNoPrintSystemText;
    return false;
  }
  QPainter painter;
  if (!painter.begin(printer)) {
    if (failure != nullptr) *failure = PrintFailureReason(*printer);
    return false;
  }
  const bool ready = OnBeginPrinting(printer);
  if (ready) OnPrint(&painter);
  OnEndPrinting();
  painter.end();
  return ready;
}

// A vertical screen dpi of 0 is refused before it is used as a divisor. The font height is 8
// points in screen pixels, which is about 8 × 96 / 72 ≈ 10.7 at 96 dpi.
bool CZeltaViewPlot::OnBeginPrinting(QPrinter* printer) {
  PrintDevice device;
  device.printer_dpi_x = printer->logicalDpiX();
  device.printer_dpi_y = printer->logicalDpiY();
  device.screen_dpi_x = ScreenDpi(false);
  device.screen_dpi_y = ScreenDpi(true);
  device.device_width = printer->width();
  device.device_height = printer->height();
  if (device.screen_dpi_y == 0) return false;
  print_font_ = DcFontSpec{};
  std::wcscpy(print_font_.face, L"Times New Roman");
  print_font_.pixel_height = dc_muldiv(kPrintFontPoints, device.screen_dpi_y, 72);
  print_font_.weight = 400;
  // The letters are measured in page units: screen pixels.
  ImageDc measure(1, 1);
  DcFont* font = dc_create_font(print_font_);
  if (font == nullptr) return false;
  measure.select_font(font);
  font->release();
  DcSize letters;
  // All 52 letters are measured, and their width and height are passed to ComputePrintMetrics.
  measure.text_extent(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &letters);
  device.letters_width = letters.cx;
  device.letters_height = letters.cy;
  if (!ComputePrintMetrics(device, print_layout, &print_metrics_)) return false;
  // Printing goes ahead only with a page of positive width and height.
  has_print_font_ = print_metrics_.page_width > 0 && print_metrics_.page_height > 0;
  return has_print_font_;
}

// A window origin of (x, y) places logical point (x, y) at the device origin, so the negative left
// margin shifts everything right by that many characters. The scale fits the whole page: a device
// of 4800 × 6600 and a page of 800 × 1000 give ratios of 6 and 6.6, so the scale is 6.
void CZeltaViewPlot::OnPrint(QPainter* painter) {
  const PrintMetrics& m = print_metrics_;
  const int cw = m.char_width, ch = m.char_height;
  painter->save();
  painter->resetTransform();
  // One logical unit is the same in x and y: the page is drawn in page
  // units, scaled by the smaller of the two ratios.
  const double scale = std::min(static_cast<double>(m.device_width) / m.page_width,
                                static_cast<double>(m.device_height) / m.page_height);
  painter->scale(scale, scale);
  QtDc dc(painter, true);
  if (DcFont* font = dc_create_font(print_font_)) {
    dc.select_font(font);
    font->release();
  }
  dc.set_window_org(-cw * print_layout.left_margin, 0);
  PrintHeader(&dc, DcRect{0, 0, m.printable_width, ch * print_layout.header_lines});
  dc.set_window_org(-cw * print_layout.left_margin, -(print_layout.header_lines + print_layout.gap_lines) * ch);
  DrawPlot(&dc, m.printable_width, m.printable_height);
  // This origin puts logical y = 0 at page_height minus the footer's height, so the footer ends at
  // the bottom of the page.
  dc.set_window_org(-cw * print_layout.left_margin, ch * print_layout.footer_lines - m.page_height);
  PrintFooter(&dc, DcRect{0, 0, m.printable_width, ch * print_layout.footer_lines});
  dc.set_window_org(0, 0);
  // The context is detached before the painter is restored.
  dc.detach();
  painter->restore();
}

void CZeltaViewPlot::OnEndPrinting() { has_print_font_ = false; }

// Returns the first non-empty window title found going up from the view through its parents, or an
// empty string when none has one.
std::wstring CZeltaViewPlot::PrintTitle() const {
  for (const QWidget* w = this; w != nullptr; w = w->parentWidget())
    if (!w->windowTitle().isEmpty()) return w->windowTitle().toStdWString();
  return std::wstring();
}

void CZeltaViewPlot::PrintHeader(DcContext* dc, const DcRect& rect) {
  LocalTime t;
  // The app's clock service is used when there is one, and the system clock otherwise; the last
  // field is always 0 on the system clock path.
  if (app_ != nullptr && app_->Services().clock != nullptr) {
    t = app_->Services().clock->Now();
  } else {
    const QDateTime now = QDateTime::currentDateTime();
    t = LocalTime{now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute(),
                  now.time().second(), 0};
  }
  DrawPrintHeader(dc, rect, PrintTitle(), PrintDateText(t));
}

void CZeltaViewPlot::PrintFooter(DcContext* dc, const DcRect& rect) { DrawPrintFooter(dc, rect); }

}  // namespace velamor::graph
