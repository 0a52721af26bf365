// The grid's commands: the column commands of the "&Datasheet" and "&Edit"
// menus and of the context menus, with their update rules, and the
// clipboard operations (Tab-separated text through the clipboard service).
// The rules are the Qt-free ColumnCommands and grid clipboard; this file
// finds the document, runs the dialogs and repaints.
#include "datasheet/datasheet_widget.h"

#include "datasheet/column_properties_dlg.h"
#include "datasheet/grid_clipboard.h"
#include "datasheet/series_dlg.h"
#include "datasheet/set_column_values_dlg.h"

namespace velamor::datasheet {

// ----- The command table ------------------------------------------------------------------

bool CDatasheet::OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
  // All column commands share OnUpdateColumnCommand; the cell-menu copy and paste ids reuse Copy
  // and Paste and have no update entry.
  static const CommandEntry<CDatasheet> table[] = {
      OnCommand(ID_DATASHEET_PROPERTIES, &CDatasheet::OnDatasheetProperties),
      OnUpdate(ID_DATASHEET_PROPERTIES, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_STATISTICS, &CDatasheet::OnDatasheetStatistics),
      OnUpdate(ID_DATASHEET_STATISTICS, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_SORT_ASCENDING, &CDatasheet::OnDatasheetSortAscending),
      OnUpdate(ID_DATASHEET_SORT_ASCENDING, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_SORT_DESCENDING, &CDatasheet::OnDatasheetSortDescending),
      OnUpdate(ID_DATASHEET_SORT_DESCENDING, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_CREATE_SERIES, &CDatasheet::OnDatasheetCreateSeries),
      OnUpdate(ID_DATASHEET_CREATE_SERIES, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_SET_COLUMN_VALUES, &CDatasheet::OnDatasheetSetColumnValues),
      OnUpdate(ID_DATASHEET_SET_COLUMN_VALUES, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_MASK, &CDatasheet::OnDatasheetMask),
      OnUpdate(ID_DATASHEET_MASK, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_UNMASK, &CDatasheet::OnDatasheetUnmask),
      OnUpdate(ID_DATASHEET_UNMASK, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_INVERT_MASK, &CDatasheet::OnDatasheetInvertMask),
      OnUpdate(ID_DATASHEET_INVERT_MASK, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_INSERT_ROW, &CDatasheet::OnDatasheetInsertRow),
      OnUpdate(ID_DATASHEET_INSERT_ROW, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_DELETE_ROW, &CDatasheet::OnDatasheetDeleteRow),
      OnUpdate(ID_DATASHEET_DELETE_ROW, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_DATASHEET_APPEND_ROWS, &CDatasheet::OnDatasheetAppendRows),
      OnUpdate(ID_DATASHEET_APPEND_ROWS, &CDatasheet::OnUpdateColumnCommand),
      OnCommand(ID_GRID_EDIT_COPY, &CDatasheet::Copy),
      OnUpdate(ID_GRID_EDIT_COPY, &CDatasheet::OnUpdateEditCopy),
      OnCommand(ID_DATASHEET_CELL_COPY, &CDatasheet::Copy),
      OnCommand(ID_GRID_EDIT_CUT, &CDatasheet::Cut),
      OnUpdate(ID_GRID_EDIT_CUT, &CDatasheet::OnUpdateEditCut),
      OnCommand(ID_GRID_EDIT_PASTE, &CDatasheet::Paste),
      OnUpdate(ID_GRID_EDIT_PASTE, &CDatasheet::OnUpdateEditPaste),
      OnCommand(ID_DATASHEET_CELL_PASTE, &CDatasheet::Paste),
      OnCommand(ID_GRID_EDIT_SELECT_ALL, &CDatasheet::SelectAll),
      OnUpdate(ID_GRID_EDIT_SELECT_ALL, &CDatasheet::OnUpdateEditSelectAll),
  };
  return DispatchCommand(this, table, id, phase, ui);
}

ColumnDocument* CDatasheet::Doc() const {
  // Returns null when there is no column document or it has no data sets, so one null test covers
  // both cases.
  return column_document_ != nullptr && column_document_->Sets() != nullptr ? column_document_ : nullptr;
}

// Builds a new ColumnCommands on each call, over the current grid, set kind and document.
ColumnCommands CDatasheet::Commands() { return ColumnCommands(&core_, cells_.kind, Doc()); }

void CDatasheet::ApplyEffects(const GridEffects& effects) {
  // Scroll bars are reset before the repaint, and this grid's repaint comes before the other views
  // are redrawn.
  if (effects.reset_scroll_bars) ResetScrollBars();
  if (effects.grid_modified) modified = true;
  if (effects.repaint) Refresh();
  if (effects.redraw_views) RedrawDocumentViews();
}

void CDatasheet::RedrawDocumentViews() {
  if (ColumnDocument* doc = Doc()) doc->UpdateAllViews();
}

// ColumnCommands decides the enabling of each column command from its id.
void CDatasheet::OnUpdateColumnCommand(CmdUi* ui) { ui->Enable(Commands().IsEnabled(ui->Id())); }

// ----- Column commands ----------------------------------------------------------------------

void CDatasheet::OnDatasheetProperties() {
  ColumnCommands commands = Commands();
  ColumnDocument* doc = Doc();
  // Needs an editable grid, a valid first selected column and a document with data sets.
  if (!core_.editable || !commands.FirstSelectedValidForGrid() || doc == nullptr) return;
  const int index = commands.FirstSelectedIndex();
  int count = 0;
  DataColumn* columns = doc->Sets()->GetColumns(cells_.kind, &count);
  // The dialog indexes the records directly, so the index must fall within the set's count.
  if (columns == nullptr || count == 0 || index >= count) return;
  // One undo snapshot is taken before the dialog, covering all of its Apply and spinner steps.
  doc->SaveUndoState();
  CColumnDlg dlg(doc, columns, count, index, &column_to_reselect, services_, this);
  RunDialog(&dlg, [&dlg] { return dlg.OnInitDialog(); });
  Refresh();
  // While the dialog ran, it kept column_to_reselect at the grid column it showed; setting -1 ends
  // that.
  column_to_reselect = -1;
}

void CDatasheet::OnDatasheetStatistics() {
  ColumnCommands commands = Commands();
  ColumnDocument* doc = Doc();
  if (!commands.FirstSelectedValidForGrid() || doc == nullptr) return;
  int index = -1;
  // GetSelectedColumn also gives the set index used to look up the statistics record.
  DataColumn* column = commands.GetSelectedColumn(&index);
  if (column == nullptr) return;
  // The fit set keeps no statistics: its numbers go to a record of the command's own.
  ColumnStatistics local{};
  ColumnStatistics* statistics = doc->Sets()->GetColumnStatistics(cells_.kind, index);
  if (statistics == nullptr) statistics = &local;
  // Without a statistics_dialog callback the command does nothing.
  if (statistics_dialog) statistics_dialog(column, statistics, doc->BusyFlag());
}

void CDatasheet::OnDatasheetSort(bool ascending) {
  GridEffects effects;
  // Effects are applied only when the sort reports success; the mask command below follows the
  // same rule.
  if (Commands().Sort(ascending, &effects)) ApplyEffects(effects);
}

void CDatasheet::OnDatasheetMaskOp(MaskOp op) {
  GridEffects effects;
  if (Commands().ApplyMask(op, &effects)) ApplyEffects(effects);
}

void CDatasheet::OnDatasheetCreateSeries() {
  ColumnCommands commands = Commands();
  if (!core_.editable) return;
  DataColumn* column = commands.GetSelectedColumn(nullptr);
  // The dialog runs only when a column is selected and the snapshot is taken.
  if (column == nullptr || !commands.TakeSnapshot()) return;
  CSeriesDlg dlg(column, services_, this);
  RunDialog(&dlg, [&dlg] { return dlg.OnInitDialog(); });
  GridEffects effects;
  // The after-dialog effects apply whether the dialog was accepted or not.
  commands.AfterColumnDialog(&effects);
  ApplyEffects(effects);
}

void CDatasheet::OnDatasheetSetColumnValues() {
  ColumnCommands commands = Commands();
  ColumnDocument* doc = Doc();
  if (!core_.editable || doc == nullptr) return;
  int target = -1;
  if (commands.GetSelectedColumn(&target) == nullptr) return;
  commands.TakeSnapshot();
  // The set's columns for a, b and c: grid columns 1 .. count - 1, at most three.
  const int count = GetColumnCount() - 1;
  DataColumn* columns[kFormulaMaxColumns] = {};
  // Slots past the count stay null.
  for (int i = 0; i < count && i < kFormulaMaxColumns; ++i) columns[i] = doc->Sets()->GetColumn(cells_.kind, i, 0);
  // The callback lets the dialog redraw every view while it stays open.
  CFormulaDlg dlg(columns, count, target, doc->BusyFlag(), formula_calculator_, services_,
                  [doc] { doc->UpdateAllViews(); }, this);
  RunDialog(&dlg, [&dlg] { return dlg.OnInitDialog(); });
  GridEffects effects;
  commands.AfterColumnDialog(&effects);
  ApplyEffects(effects);
}

void CDatasheet::OnDatasheetAppendRows() {
  // Needs an editable grid with at least one column.
  if (!core_.editable || GetColumnCount() < 1) return;
  double rows = 1.0;
  CInputRealDlg dlg(services_, this);
  dlg.first_prompt = L"Number of rows:";
  dlg.first_target = &rows;
  dlg.text_limit = 3;
  dlg.range_checked = true;
  dlg.min_value = 1;
  dlg.max_value = kMaxColumnPoints;
  RunDialog(&dlg, [&dlg] { return dlg.OnInitDialog(); });
  // A cancelled dialog appends nothing.
  if (!dlg.accepted) return;
  // AppendCountOf turns the entered real into a row count; a count of zero or less appends
  // nothing.
  const int n = ColumnCommands::AppendCountOf(rows);
  if (n > 0) AppendRows(n);
}

int CDatasheet::AppendRows(int n) {
  GridEffects effects;
  // Returns the number of rows ColumnCommands appended; the effects are applied whatever that
  // number is.
  const int appended = Commands().AppendRows(n, &effects);
  ApplyEffects(effects);
  return appended;
}

void CDatasheet::OnDatasheetInsertRow() {
  if (!core_.editable || GetColumnCount() < 1) return;
  // The selection's top grid row less one is its data row, because grid row 0 is the heading row.
  InsertRow(core_.GetSelectedCellRange().min_row - 1);
}

int CDatasheet::InsertRow(int a) {
  GridEffects effects;
  const int inserted = Commands().InsertRow(a, &effects);
  ApplyEffects(effects);
  return inserted;
}

void CDatasheet::OnDatasheetDeleteRow() {
  GridEffects effects;
  // Unlike DeleteRow, the selected-rows command applies effects only when it reports success.
  if (Commands().DeleteSelectedRows(&effects)) ApplyEffects(effects);
}

bool CDatasheet::DeleteRow(int d) {
  GridEffects effects;
  const bool deleted = Commands().DeleteRow(d, &effects);
  ApplyEffects(effects);
  return deleted;
}

int CDatasheet::RunDialog(QDialog* dialog, const std::function<bool()>& init) {
  // Without a dialog_runner, the dialog's own exec is relied on for its checks; with one, init
  // runs here first, and a false result returns -1 without showing the dialog.
  if (!dialog_runner) return dialog->exec();
  if (!init()) return -1;
  return dialog_runner(dialog);
}

// ----- Clipboard ----------------------------------------------------------------------------

void CDatasheet::OnUpdateEditCopy(CmdUi* ui) { ui->Enable(!core_.selection().empty()); }

void CDatasheet::OnUpdateEditCut(CmdUi* ui) { ui->Enable(core_.editable && !core_.selection().empty()); }

void CDatasheet::OnUpdateEditPaste(CmdUi* ui) {
  // Paste needs a selection and text on the clipboard.
  ui->Enable(!core_.selection().empty() && services_.clipboard != nullptr && services_.clipboard->HasText());
}

void CDatasheet::OnUpdateEditSelectAll(CmdUi* ui) { ui->Enable(core_.selection_enabled); }

std::optional<std::wstring> CDatasheet::CopyTextFromGrid() {
  const CellRange r = core_.GetSelectedCellRange();
  // The cache hint names the selection's top-left cell before the cells are read, and -1, -1
  // after.
  SendNotify(r.min_row, r.min_col, LVN_ODCACHEHINT);
  std::optional<std::wstring> text =
      datasheet::CopyTextFromGrid(core_, [this](int row, int col) { return CellText(row, col); });
  SendNotify(-1, -1, LVN_ODCACHEHINT);
  return text;
}

void CDatasheet::Copy() {
  const std::optional<std::wstring> text = CopyTextFromGrid();
  // Nothing reaches the clipboard when the grid gives no text or there is no clipboard service.
  if (text && services_.clipboard != nullptr) services_.clipboard->SetText(*text);
}

void CDatasheet::Cut() {
  if (!core_.editable) return;
  const std::optional<std::wstring> text = CopyTextFromGrid();
  if (!text || services_.clipboard == nullptr) return;
  services_.clipboard->SetText(*text);
  // Cells are cleared only after their text is on the clipboard.
  ClearSelectedCells();
}

void CDatasheet::Paste() {
  const CellId cell = PasteCell(core_);
  // Nothing happens when the paste cell is outside the grid or there is no clipboard service.
  if (!core_.layout().IsValid(cell.row, cell.col) || services_.clipboard == nullptr) return;
  // While the paste cell is being edited, the text goes into the editor, not into the grid.
  if (IsItemEditing(cell.row, cell.col)) {
    // Into the text being typed.
    if (services_.clipboard->HasText()) editor_->insert(QString::fromStdWString(services_.clipboard->Text()));
    return;
  }
  if (!services_.clipboard->HasText()) return;
  PasteTextToGrid(cell.row, cell.col, services_.clipboard->Text(), true);
}

int CDatasheet::PasteTextToGrid(int row, int col, const std::wstring& text, bool select) {
  // Without a cell source nothing is pasted and 0 is returned.
  if (source_ == nullptr) return 0;
  const GridCellTarget target{&core_, source_, evaluator_, cells_.kind};
  bool changed = false;
  const int taken = datasheet::PasteTextToGrid(target, row, col, text, select, &changed);
  // Like a clear, a paste that changes no cell leaves the document as it was.
  if (!changed) return taken;
  SetModified(-1, -1);
  Refresh();
  RedrawDocumentViews();
  return taken;
}

void CDatasheet::ClearSelectedCells() {
  if (source_ == nullptr) return;
  const GridCellTarget target{&core_, source_, evaluator_, cells_.kind};
  // A false result means no cell changed; the document is then neither marked nor redrawn.
  if (!datasheet::ClearSelectedCells(target)) return;
  SetModified(-1, -1);
  Refresh();
  RedrawDocumentViews();
}

}  // namespace velamor::datasheet
