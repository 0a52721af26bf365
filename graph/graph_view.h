// The graph views of a document: CZeltaViewPlotA shows the capacitance
// graph (CP against F), CZeltaViewPlotB the conductance graph (G/w against
// F). The view attaches to the document's plot record (never a copy),
// draws it through the memory device context, reads out the data values
// under the cursor, edits the graph's items with the mouse, zooms, runs
// the graph commands and context menus, prints and exports BMP files. The
// rules live in the Qt-free models beside it (plot_geometry, plot_mouse,
// plot_readout, plot_drawing).
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graph/plot_edit_target.h"
#include "graph/plot_editor_hooks.h"
#include "graph/plot_geometry.h"
#include "graph/plot_mouse.h"
#include "platform/document.h"
#include "plotlib/plotlib.h"

class QMenu;
class QAction;
class QPainter;
class QPrinter;
class QtDc;

namespace velamor {
class CZeltaApp;
class CZeltaDoc;
class ReadoutCalculator;
}  // namespace velamor

namespace velamor::graph {

// Graph kinds.
inline constexpr int kGraphCapacitance = 0;
inline constexpr int kGraphConductance = 1;

// The resources of the three context menus.
enum GraphContextMenu : int { kMenuItem = 323, kMenuCurve = 325, kMenuGraph = 204 };

class CZeltaViewPlot : public QWidget, public View, public PlotWindow, public PlotEditSite, public PlotEditTarget {
  Q_OBJECT

 public:
  CZeltaViewPlot(CZeltaApp* app, int kind);
  ~CZeltaViewPlot() override;

  // ---- View ---------------------------------------------------------------------------
  int ViewKind() const override;
  void OnInitialUpdate() override;
  void OnUpdate(View* sender, int64_t hint, void* hint_object) override;
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override;

  // ---- PlotWindow: the client area the plot is drawn in ---------------------------------
  PlotHitRect client_rect() const override;

  // ---- PlotEditSite: what the editor's dialogs get --------------------------------------
  PlotRecord* EditedPlot() override { return plot_; }
  Document* EditedDocument() override { return GetDocument(); }
  int GraphKind() const override { return kind_; }
  void MarkModified() override;
  void Redraw() override { Repaint(); }
  QWidget* DialogParent() override { return this; }

  // ---- PlotEditTarget: what the editor's dialogs and pages use -----------------------------
  PlotRecord* Plot() override { return plot_; }
  bool HasDocument() const override { return GetDocument() != nullptr; }
  void SetModified() override { MarkModified(); }
  bool StoreAsDefaultGraph(PlotRecord* plot) override;
  Prompter* Questions() override;
  ReadoutCalculator* Calculator() override;
  int32_t* DocumentBusy() override;
  bool ApplicationBusy() const override;
  MathContext* Context() override;

  // ---- The graph ----------------------------------------------------------------------
  // Takes the document's record of the view's kind, makes its fonts and
  // gives it the view's window; false without a document or record.
  bool AttachPlot();
  // Shows a record that no document holds (benchmarks, previews); the
  // caller keeps it, with its fonts, while the view shows it.
  void AttachRecord(PlotRecord* plot);
  void CreatePlotFonts();
  // Draws for the window (dc null) into the view's picture, or on a given
  // device context (a printed page of width x height).
  void DrawPlot(DcContext* dc, int32_t width, int32_t height);
  // The record as the last printed page drew it: its client size and hit
  // boxes in page units (the document's record keeps the window's). Its
  // fonts and columns are not held; null before the first page.
  const PlotRecord* PrintedPage() const { return printed_page_.get(); }
  // The graph as the window shows it, drawn anew into an image.
  QImage RenderImage();
  // The picture of the last window drawing (what paint copies).
  const QImage& Picture() const { return picture_; }
  // Redraws at once (the program's repaint: a paint, not an invalidation).
  void Repaint();

  void AutoScale();
  void ZoomOut();
  void ZoomToRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // A client point inside the frame as bottom-axis and left-axis values.
  bool PixelToData(int32_t x, int32_t y, double* data_x, double* data_y) const;
  // The graph options sheet on a page (0 Curve .. 4 General), a curve and
  // an axis (0 bottom .. 3 right).
  void ShowPlotOptions(int page, int curve, int axis);

  PlotRecord* plot() const { return plot_; }
  int kind() const { return kind_; }
  bool attached() const { return attached_ != 0; }
  CZeltaDoc* document() const;
  PlotViewState& state() { return s_; }
  // The point of the last right-button release (the guess commands read it).
  DcPoint RightClickPoint() const { return s_.button_down; }

  // ---- Commands -----------------------------------------------------------------------
  void OnGraphOptions();
  void OnAutoScale();
  void OnZoomIn();
  void OnZoomOut();
  void OnAddText();
  void OnAddLine();
  void OnAddRectangle();
  void OnAddEllipse();
  void OnRemoveItem();
  void OnCurveProperties();
  void OnExportGraph();
  void OnSetCurrentCurve();
  void OnFilePrint();
  void OnFilePrintPreview();

  // ---- Printing -----------------------------------------------------------------------
  bool OnPreparePrinting();
  // One whole job on the printer (the print and every preview refresh).
  // False when nothing was printed; *failure then says why the printer
  // refused the job (empty when it was not asked).
  bool PrintJob(QPrinter* printer, std::wstring* failure = nullptr);
  PrintLayout print_layout;
  const PrintMetrics& print_metrics() const { return print_metrics_; }

  // ---- Seams for tests ----------------------------------------------------------------
  // Runs a context menu at a screen point and returns the chosen action.
  using MenuRunner = std::function<QAction*(QMenu* menu, const QPoint& global)>;
  static MenuRunner& ContextMenuRunner();
  // Runs the print preview of a job; the job may be run any number of times.
  using PreviewRunner = std::function<void(QWidget* parent, QPrinter* printer, const std::function<void(QPrinter*)>& job)>;
  static PreviewRunner& PrintPreviewRunner();
  // The high-resolution counter of the mouse throttle, in microseconds.
  void SetMicrosClock(std::function<int64_t()> clock) { micros_ = std::move(clock); }
  // The titles of the last context menu's items, as shown.
  const QStringList& LastMenuTexts() const { return last_menu_texts_; }
  int LastMenuResource() const { return last_menu_resource_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Drawing.
  void PlaceAndTitleFrame();
  void ReportPlotError(const wchar_t* text);
  void PaintOutline(QPainter* painter);
  // Mouse.
  int64_t NowMicros() const;
  void EnsureReadoutCalculator();
  void ShowReadout(DcPoint p);
  void CarryOut(const MouseOutcome& out);
  void RunTextDialog(int index, DcPoint anchor);
  void RunItemDialog(PlotItemDialogKind kind, int index, DcPoint anchor);
  PlotItemCall MakeItemCall(PlotItemDialogKind kind, int index, DcPoint anchor) const;
  bool IsFitColumn(int32_t id) const;
  void CancelMode();
  void ApplyCursor(DcPoint p);
  // Commands.
  void UpdateCurves(CmdUi* ui);
  void UpdateZoomIn(CmdUi* ui);
  void UpdateAdd(CmdUi* ui, int kind);
  void OnUpdateAddText(CmdUi* ui) { UpdateAdd(ui, kAddText); }
  void OnUpdateAddLine(CmdUi* ui) { UpdateAdd(ui, kAddLine); }
  void OnUpdateAddRectangle(CmdUi* ui) { UpdateAdd(ui, kAddRect); }
  void OnUpdateAddEllipse(CmdUi* ui) { UpdateAdd(ui, kAddEllipse); }
  void ToggleAdd(int kind);
  void OnContextMenu(const QPoint& global);
  void RunContextMenu(int resource, const QPoint& global);
  void ExportTo(const std::wstring& path);
  // Printing.
  bool OnBeginPrinting(QPrinter* printer);
  void OnPrint(QPainter* painter);
  void OnEndPrinting();
  void PrintHeader(DcContext* dc, const DcRect& rect);
  void PrintFooter(DcContext* dc, const DcRect& rect);
  std::wstring PrintTitle() const;

  CZeltaApp* app_;
  int kind_;
  int attached_ = 0;
  PlotRecord* plot_ = nullptr;
  PlotViewState s_;
  int double_buffering_ = 1;
  QImage picture_;            // the last drawing for the window
  bool drawing_due_ = true;   // the next paint draws the graph anew
  std::function<int64_t()> micros_;
  PlotCursor cursor_ = PlotCursor::Arrow;
  std::unique_ptr<ReadoutCalculator> readout_calc_;
  std::unique_ptr<PlotRecord> printed_page_;  // the copy the last page was drawn from
  PrintMetrics print_metrics_{};
  DcFontSpec print_font_{};
  bool has_print_font_ = false;
  QAction* delete_action_ = nullptr;
  QStringList last_menu_texts_;
  int last_menu_resource_ = 0;
};

class CZeltaViewPlotA : public CZeltaViewPlot {
  Q_OBJECT
 public:
  explicit CZeltaViewPlotA(CZeltaApp* app) : CZeltaViewPlot(app, kGraphCapacitance) {}
};

class CZeltaViewPlotB : public CZeltaViewPlot {
  Q_OBJECT
 public:
  explicit CZeltaViewPlotB(CZeltaApp* app) : CZeltaViewPlot(app, kGraphConductance) {}
};

// The printer the graphs print on: the application's one printer (null
// without an application).
QPrinter* GraphPrinter(CZeltaApp* app);

// Registers both graph views with the application (app/main.cpp calls it).
// The graph editor connects its sheet and dialogs to the hooks
// (plot_editor_hooks.h) with its own registration.
void RegisterGraphViews(CZeltaApp* app);

}  // namespace velamor::graph
