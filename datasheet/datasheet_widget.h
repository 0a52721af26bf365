// CDatasheet: the grid window that shows one data set of a document. A
// QAbstractScrollArea whose viewport it paints through the memory device
// context; its rules live in the Qt-free core (grid_core.h), its cells in
// grid_cells.h, its editing rules in cell_editing.h and its pagination in
// print_pagination.h. The grid reads and writes cells only through the
// CellSource its host hands it.
#pragma once

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "datasheet/cell_editing.h"
#include "datasheet/cell_source.h"
#include "datasheet/column_commands.h"
#include "datasheet/grid_cells.h"
#include "datasheet/grid_core.h"
#include "datasheet/in_edit_widget.h"
#include "datasheet/print_pagination.h"
#include "datasheet/set_column_values.h"
#include "platform/command.h"
#include "platform/services.h"

class QDialog;
class QPrinter;
class QPainter;
class ImageDc;

namespace velamor::datasheet {


// The print information of one job: its page range and the current page.
struct DatasheetPrintInfo {
  int min_page = 1;
  int max_page = 0xFFFF;
  int current_page = 1;
  DcRect draw{};
};

// The credit line at the bottom right of every printed page.
inline constexpr const wchar_t* kPrintCredit = L"Velamor admittance spectroscopy - Morvangel, morvangel.example";

// Converts a Qt key to the grid's key code (VK_NONE for keys it has no use for).
unsigned GridKeyFromQt(int qt_key, bool keypad);

class CDatasheet : public QAbstractScrollArea, public GridHost, public CommandTarget {
  Q_OBJECT

 public:
  explicit CDatasheet(QWidget* parent = nullptr);
  ~CDatasheet() override;

  // ----- What the host hands in ----------------------------------------------
  void SetCellSource(CellSource* source);
  void SetEvaluator(CellEvaluator* evaluator) { evaluator_ = evaluator; }
  void SetServices(const AppServices& services) { services_ = services; }
  // The owner's answers to the notifications (none: every answer is 0).
  std::function<int(int row, int col, int code)> notify_handler;
  // The context menus and the column properties command of the column tools.
  std::function<void(int menu, QPoint global)> context_menu_handler;
  std::function<void(int col)> column_properties_handler;

  // ----- Fields -------------------------------------------------------------------
  int kind() const { return cells_.kind; }
  void SetKind(int kind) { cells_.kind = kind; }
  bool editable() const { return core_.editable; }
  void SetEditable(bool editable) { core_.editable = editable; }
  int column_to_reselect = -1;
  bool modified = false;
  bool redraw_allowed = true;
  bool double_buffering = true;
  GridCore& core() { return core_; }
  DatasheetCells& cells() { return cells_; }
  GridLayout& layout() { return core_.layout(); }

  // ----- Counts and sizes --------------------------------------------------------
  bool SetRowCount(int n);
  bool SetColumnCount(int n);
  bool SetFixedRowCount(int n);
  bool SetFixedColumnCount(int n);
  int GetRowCount() const { return core_.layout().row_count(); }
  int GetColumnCount() const { return core_.layout().column_count(); }
  int GetFixedRowCount() const { return core_.layout().fixed_row_count(); }
  int GetFixedColumnCount() const { return core_.layout().fixed_column_count(); }
  int GetRowHeight(int row) const { return core_.layout().GetRowHeight(row); }
  int GetColumnWidth(int col) const { return core_.layout().GetColumnWidth(col); }
  bool SetRowHeight(int row, int height);
  bool SetColumnWidth(int col, int width);
  DcSize GetCellTextExtent(int row, int col, const wchar_t* text) { return cells_.GetCellTextExtent(row, col, text); }

  // ----- Cells ----------------------------------------------------------------------
  bool GetCell(int row, int col, CCell* cell, DatasheetDispInfo* info) { return cells_.GetCell(row, col, cell, info); }
  std::wstring CellText(int row, int col);
  uint32_t GetItemState(int row, int col);
  bool IsItemEditing(int row, int col) const;
  void SetModified(int row, int col);
  void Refresh();
  void ResetScrollBars();
  bool InvalidateCellRect(int row, int col);
  CInEdit* editor() const { return editor_; }

  // ----- Painting --------------------------------------------------------------------
  virtual void OnDraw(DcContext* dc);

  // ----- Editing ---------------------------------------------------------------------
  void BeginEdit(int row, int col, GridPoint pt, unsigned key, wchar_t ch) override;
  virtual void EndEdit(int row, int col, const std::wstring& text, unsigned ending_key, bool shift);
  virtual bool ValidateEdit(int row, int col, const wchar_t* text);
  void EndEditing() override;
  // The editor ended with its text and ending key.
  void OnEndInPlaceEdit(CInEdit* editor);
  // The user typed in the editor.
  void OnChangeInPlaceEdit();

  // ----- Cell operations the keys reach --------------------------------------------------
  // Clear (Delete): the grid clipboard's clear of the selected cells.
  void ClearSelectedCells() override;
  void SelectAll() override { core_.SelectAllCells(); }

  // ----- Column commands (datasheet_commands_widget.cpp) --------------------------------------
  // The document the column commands work on, and the calculator of the
  // Set Column Values dialog.
  void SetColumnDocument(ColumnDocument* document) { column_document_ = document; }
  void SetFormulaCalculator(FormulaCalculator* calculator) { formula_calculator_ = calculator; }
  // The statistics dialog: the column, its statistics record and the
  // document's busy flag. None: the Statistics command does nothing.
  std::function<void(DataColumn* column, ColumnStatistics* statistics, int32_t* busy)> statistics_dialog;
  // Runs a dialog of the column commands once it is set up (tests drive the
  // dialog in place and answer its result). None: the dialog's own exec.
  std::function<int(QDialog* dialog)> dialog_runner;
  // Runs a dialog: its exec, or its set-up and the runner.
  int RunDialog(QDialog* dialog, const std::function<bool()>& init);

  // The grid's command table: the column commands and the clipboard.
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override;
  void OnDatasheetProperties();
  void OnDatasheetStatistics();
  void OnDatasheetSortAscending() { OnDatasheetSort(true); }
  void OnDatasheetSortDescending() { OnDatasheetSort(false); }
  void OnDatasheetCreateSeries();
  void OnDatasheetSetColumnValues();
  void OnDatasheetMask() { OnDatasheetMaskOp(MaskOp::Mask); }
  void OnDatasheetUnmask() { OnDatasheetMaskOp(MaskOp::Unmask); }
  void OnDatasheetInvertMask() { OnDatasheetMaskOp(MaskOp::Invert); }
  void OnDatasheetInsertRow();
  void OnDatasheetDeleteRow();
  void OnDatasheetAppendRows();
  // The rows appended (n at least 1, the column at most 512 points after).
  int AppendRows(int n);
  // A row below point a; the rows inserted (0 or 1).
  int InsertRow(int a);
  // Point d and its grid row; false when refused.
  bool DeleteRow(int d);

  // ----- Clipboard ---------------------------------------------------------------------------
  // The selected block as Tab-separated text (none without a valid block).
  std::optional<std::wstring> CopyTextFromGrid();
  // Pastes text at a cell through the cells' expression-only evaluation: 1 when taken.
  int PasteTextToGrid(int row, int col, const std::wstring& text, bool select);
  void Copy() override;
  void Cut() override;
  void Paste() override;

  // ----- Printing ------------------------------------------------------------------------
  // The print dialog through the prompt service, then the job; nothing is
  // printed unless the set-up completed. A print to a file is proposed the
  // title with ".pdf". False when nothing was printed.
  bool Print(QPrinter* printer, const std::wstring& title);
  // The job without a dialog: pages from..to (0, 0: all).
  // False when nothing was printed; *failure then says why the printer
  // refused the job (empty when it was not asked).
  bool PrintJob(QPrinter* printer, int from_page = 0, int to_page = 0, std::wstring* failure = nullptr);
  // The print preview dialog (modal).
  void PrintPreview(QPrinter* printer);
  virtual void OnBeginPrinting(QPrinter* printer, DatasheetPrintInfo* info);
  virtual void OnPrint(QPainter* painter, DatasheetPrintInfo* info);
  virtual void OnEndPrinting(DatasheetPrintInfo* info);
  const PrintPages& print_pages() const { return pages_; }
  PrintLayout print_layout;
  // The title the printed header shows: the nearest ancestor window's title.
  std::wstring PrintTitle() const;

 protected:
  // GridHost.
  void RedrawCell(int row, int col) override;
  void InvalidateAll() override;
  void InvalidateScrolled(bool vertical) override;
  void ScrollBarsChanged() override;
  int SendNotify(int row, int col, int code) override;
  void SetCursorShape(GridCursor cursor) override;
  void TakeFocus() override { setFocus(Qt::MouseFocusReason); }
  bool IsCellEditable(int row, int col) override;
  void AutoSizeColumns() override;
  void AutoSizeColumn(int col) override;
  void AutoSizeRow(int row) override;
  void ColumnProperties(int col) override;
  void ShowContextMenu(int menu, GridPoint pt) override;
  void TrackingLine(bool vertical_line, int at, bool shown) override;

  // Qt events.
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int, int) override {}
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
  void changeEvent(QEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void EraseBkgnd(DcContext* dc, const DcRect& clip);
  void DrawCells(DcContext* dc, const DcRect& clip);
  void DrawGridLines(DcContext* dc);
  void OnScrollAction(bool vertical, int action);
  void ApplyPalette();
  void ApplyFont();
  CellEditing Editing() { return CellEditing(source_, evaluator_); }
  ColumnDocument* Doc() const;
  ColumnCommands Commands();
  void ApplyEffects(const GridEffects& effects);
  // After a stored change of the data: the document's other views (its
  // graphs) draw the data anew, at the scales they have.
  void RedrawDocumentViews();
  void OnDatasheetSort(bool ascending);
  void OnDatasheetMaskOp(MaskOp op);
  void OnUpdateColumnCommand(CmdUi* ui);
  void OnUpdateEditCopy(CmdUi* ui);
  void OnUpdateEditCut(CmdUi* ui);
  void OnUpdateEditPaste(CmdUi* ui);
  void OnUpdateEditSelectAll(CmdUi* ui);
  void PrintHeader(DcContext* dc, const DcRect& rect, const DatasheetPrintInfo& info);
  void PrintFooter(DcContext* dc, const DcRect& rect, const DatasheetPrintInfo& info);
  void PrintRow(DcContext* dc, int row, int top, const PageCells& page, bool first_row);
  bool PreparePages(QPrinter* printer);

  GridCore core_{this};
  DatasheetCells cells_{&core_};
  std::unique_ptr<ImageDc> measure_;
  CellSource* source_ = nullptr;
  CellEvaluator* evaluator_ = nullptr;
  ColumnDocument* column_document_ = nullptr;
  FormulaCalculator* formula_calculator_ = nullptr;
  AppServices services_{};
  QPointer<CInEdit> editor_;
  bool syncing_bars_ = false;
  bool in_size_ = false;
  // The divider drag's tracking line.
  bool tracking_ = false;
  bool tracking_vertical_ = true;
  int tracking_at_ = 0;
  // Printing.
  PrintPages pages_{};
  DcFontSpec print_font_{};
  bool has_print_font_ = false;
  double print_scale_ = 1.0;
};

}  // namespace velamor::datasheet
