// The column commands of the datasheet on the grid's selection.
#include "datasheet/column_commands.h"

#include <cmath>

namespace velamor::datasheet {

namespace {

using Items = std::vector<ColumnMenuItem>;
// A separator item: id 0 with no text.
constexpr ColumnMenuItem kSep{0, nullptr};

// Column heading menu of an editable grid; each text is shown as the item, with & before the
// access key.
const Items kColumnHeadingMenu = {
    {ID_GRID_EDIT_COPY, L"&Copy"}, {ID_GRID_EDIT_PASTE, L"&Paste"}, kSep,
    {ID_DATASHEET_IMPORT_ASCII, L"Import ASCII..."}, {ID_DATASHEET_IMPORT_ASCII_DIALOG, L"Import ASCII Dialo&g..."},
    kSep, {ID_DATASHEET_SET_COLUMN_VALUES, L"Set Column &Values..."},
    {ID_DATASHEET_CREATE_SERIES, L"Create &Series..."}, kSep,
    {ID_DATASHEET_SORT_ASCENDING, L"S&ort Column - Ascending"},
    {ID_DATASHEET_SORT_DESCENDING, L"Sort Co&lumn - Descending"}, kSep, {ID_DATASHEET_MASK, L"&Mask"},
    {ID_DATASHEET_UNMASK, L"&Unmask"}, {ID_DATASHEET_INVERT_MASK, L"Invert Mas&k"}, kSep,
    {ID_DATASHEET_STATISTICS, L"St&atistics..."}, kSep, {ID_DATASHEET_PROPERTIES, L"Proper&ties..."}};
// The column heading menu of a read-only grid keeps only Copy, Paste and Statistics.
const Items kColumnHeadingReadOnlyMenu = {
    {ID_GRID_EDIT_COPY, L"&Copy"}, {ID_GRID_EDIT_PASTE, L"&Paste"}, kSep, {ID_DATASHEET_STATISTICS, L"St&atistics..."}};
const Items kRowHeadingMenu = {
    {ID_GRID_EDIT_COPY, L"&Copy"}, {ID_GRID_EDIT_PASTE, L"&Paste"}, kSep,
    {ID_DATASHEET_INSERT_ROW, L"Insert Ro&w"}, {ID_DATASHEET_DELETE_ROW, L"D&elete Row"},
    {ID_DATASHEET_APPEND_ROWS, L"Append &Rows..."}, kSep, {ID_DATASHEET_MASK, L"&Mask"},
    {ID_DATASHEET_UNMASK, L"&Unmask"}, {ID_DATASHEET_INVERT_MASK, L"Invert M&ask"}};
const Items kRowHeadingReadOnlyMenu = {
    {ID_GRID_EDIT_COPY, L"&Copy"}, {ID_GRID_EDIT_PASTE, L"&Paste"}, kSep, {ID_DATASHEET_DELETE_ROW, L"D&elete Row"}};
const Items kCellMenu = {{ID_DATASHEET_CELL_COPY, L"&Copy"}, {ID_DATASHEET_CELL_PASTE, L"&Paste"}, kSep,
                         {ID_DATASHEET_MASK, L"&Mask"}, {ID_DATASHEET_UNMASK, L"&Unmask"},
                         {ID_DATASHEET_INVERT_MASK, L"Invert Mas&k"}};
// The read-only cell menu has no mask items, only the cell clipboard commands.
const Items kCellReadOnlyMenu = {{ID_DATASHEET_CELL_COPY, L"&Copy"}, {ID_DATASHEET_CELL_PASTE, L"&Paste"}};
const Items kOutsideMenu = {{ID_DATASHEET_IMPORT_ASCII, L"Import ASCII..."},
                            {ID_DATASHEET_IMPORT_ASCII_DIALOG, L"Import ASCII Dialo&g..."}};
const Items kDatasheetMenu = {
    {ID_GRID_EDIT_COPY, L"&Copy"}, {ID_GRID_EDIT_PASTE, L"&Paste"}, kSep,
    {ID_DATASHEET_INSERT_ROW, L"Insert Ro&w"}, {ID_DATASHEET_DELETE_ROW, L"D&elete Row"},
    {ID_DATASHEET_APPEND_ROWS, L"Append &Rows..."}, kSep, {ID_DATASHEET_IMPORT_ASCII, L"Import ASCII..."},
    {ID_DATASHEET_IMPORT_ASCII_DIALOG, L"Import ASCII Dialo&g..."}, kSep,
    {ID_DATASHEET_SET_COLUMN_VALUES, L"Set Column &Values..."}, {ID_DATASHEET_CREATE_SERIES, L"Create &Series..."},
    kSep, {ID_DATASHEET_SORT_ASCENDING, L"S&ort Column - Ascending"},
    {ID_DATASHEET_SORT_DESCENDING, L"Sort Co&lumn - Descending"}, kSep, {ID_DATASHEET_MASK, L"&Mask"},
    {ID_DATASHEET_UNMASK, L"&Unmask"}, {ID_DATASHEET_INVERT_MASK, L"Invert Mas&k"}, kSep,
    {ID_DATASHEET_STATISTICS, L"St&atistics..."}, kSep, {ID_DATASHEET_PROPERTIES, L"Proper&ties..."}};
// Returned for every menu id without items of its own, so callers always get a valid (empty) list.
const Items kNoMenu = {};

}  // namespace

// Returns references to vectors that live for the whole program; the callers never own or free
// them.
const std::vector<ColumnMenuItem>& ColumnMenuItems(int menu) {
  switch (menu) {
    case 0: return kDatasheetMenu;
    case MENU_COLUMN_HEADING: return kColumnHeadingMenu;
    case MENU_COLUMN_HEADING_READONLY: return kColumnHeadingReadOnlyMenu;
    case MENU_ROW_HEADING: return kRowHeadingMenu;
    case MENU_ROW_HEADING_READONLY: return kRowHeadingReadOnlyMenu;
    case MENU_CELL: return kCellMenu;
    case MENU_CELL_READONLY: return kCellReadOnlyMenu;
    case MENU_OUTSIDE: return kOutsideMenu;
    default: return kNoMenu;
  }
}

// ----- What the commands look at ----------------------------------------------------------

int ColumnCommands::SetColumnCount() const {
  // Without a document or a data record the set has no columns, so every check built on this count
  // refuses.
  DataSets* sets = Sets();
  if (sets == nullptr || sets->Data() == nullptr) return 0;
  int count = 0;
  sets->GetColumns(kind_, &count);
  return count;
}

int ColumnCommands::PointCount() const {
  DataSets* sets = Sets();
  // Asked only when the set has columns, so column 0 always exists when its row count is read;
  // otherwise 0.
  return sets != nullptr && SetColumnCount() > 0 ? sets->GetRowCount(kind_, 0) : 0;
}

int ColumnCommands::FirstSelectedIndex() const {
  if (grid_ == nullptr) return -1;
  const CellRange r = grid_->GetSelectedCellRange();
  // Grid column 1 holds data column 0, so a selection starting in grid column 3 gives index 2; a
  // negative range edge means no selection and gives -1.
  return r.min_col >= 0 && r.max_col >= 0 ? r.min_col - 1 : -1;
}

// Valid against the data set's column count, which can differ from the grid's column count checked
// below.
bool ColumnCommands::FirstSelectedValidForSet() const {
  const int c = FirstSelectedIndex();
  return c >= 0 && c < SetColumnCount();
}

bool ColumnCommands::FirstSelectedValidForGrid() const {
  const int c = FirstSelectedIndex();
  return grid_ != nullptr && c >= 0 && c < grid_->layout().column_count();
}

DataColumn* ColumnCommands::GetSelectedColumn(int* index) const {
  // Reset first so that every failure path leaves the caller with -1; it becomes c only when a
  // column record comes back.
  if (index != nullptr) *index = -1;
  DataSets* sets = Sets();
  if (!FirstSelectedValidForGrid() || sets == nullptr) return nullptr;
  const int c = FirstSelectedIndex();
  DataColumn* column = sets->GetColumn(kind_, c, 0);
  if (column != nullptr && index != nullptr) *index = c;
  return column;
}

bool ColumnCommands::IsEnabled(int id) const {
  if (grid_ == nullptr) return false;
  const CellRange r = grid_->GetSelectedCellRange();
  switch (id) {
    case ID_DATASHEET_IMPORT_ASCII:
    case ID_DATASHEET_IMPORT_ASCII_DIALOG:
    case ID_DATASHEET_APPEND_ROWS:
      // Available whenever there is a grid, editable or not and whatever is selected.
      return true;
    case ID_DATASHEET_PROPERTIES:
    case ID_DATASHEET_STATISTICS:
    case ID_DATASHEET_SORT_ASCENDING:
    case ID_DATASHEET_SORT_DESCENDING:
    case ID_DATASHEET_CREATE_SERIES:
    case ID_DATASHEET_SET_COLUMN_VALUES: {
      // Rule A: the selection reaches the last point of its first column.
      const bool read_only_allowed = id == ID_DATASHEET_PROPERTIES || id == ID_DATASHEET_STATISTICS;
      // Properties and Statistics also work on a read-only grid; the others need an editable one.
      if (!grid_->editable && !read_only_allowed) return false;
      if (!FirstSelectedValidForSet()) return false;
      // Grid row r shows point r - 1, so with 10 points the selection must end on grid row 10 to
      // reach the last point. Sets() is not null here because FirstSelectedValidForSet needs a
      // positive column count.
      return Sets()->GetRowCount(kind_, FirstSelectedIndex()) == r.max_row;
    }
    case ID_DATASHEET_MASK:
    case ID_DATASHEET_UNMASK:
    case ID_DATASHEET_INVERT_MASK:
      return grid_->editable && FirstSelectedValidForSet();  // rule B
    case ID_DATASHEET_INSERT_ROW:
    case ID_DATASHEET_DELETE_ROW: {
      // Rule C: whole rows are selected.
      const int n = SetColumnCount();
      // The selection's width must equal the set's column count: with 3 columns, grid columns 1 to
      // 3 give 3 - 1 + 1 = 3.
      return n > 0 && r.max_col >= 0 && r.min_col >= 0 && r.max_col - r.min_col + 1 == n;
    }
    default:
      return false;
  }
}

// ----- Masks ------------------------------------------------------------------------------

namespace {

// A column whose empty field has low nibble 0xF holds placeholder data, not values.
bool IsPlaceholder(const DataColumn* c) { return c != nullptr && (c->empty & 0x0F) == 0x0F; }

}  // namespace

bool ColumnCommands::ApplyMask(MaskOp op, GridEffects* effects) {
  DataSets* sets = Sets();
  if (!Editable() || sets == nullptr) return false;
  const CellRange r = grid_->GetSelectedCellRange();
  const int rows = grid_->layout().row_count();
  const int cols = grid_->layout().column_count();
  const int c0 = r.min_col - 1, c1 = r.max_col - 1, p0 = r.min_row - 1, p1 = r.max_row - 1;
  // Grid coordinates become data indices (minus 1 each) and must lie inside the grid, so a refused
  // call takes no snapshot.
  if (c0 < 0 || c1 < c0 || c1 >= cols || p0 < 0 || p1 < p0 || p1 >= rows) return false;
  document_->SaveUndoState();
  for (int j = p0; j <= p1; ++j) {
    for (int i = c0; i <= c1; ++i) {
      const DataColumn* column = sets->GetColumn(kind_, i, 0);
      // Points past the end of a shorter column are skipped.
      if (column == nullptr || j >= column->length) continue;  // only existing points
      // Mask and Unmask leave placeholder columns alone; Invert still toggles their points.
      if (op != MaskOp::Invert && IsPlaceholder(column)) continue;
      // Mask touches only the cells actually selected, while Unmask and Invert cover the whole
      // bounding range.
      if (op == MaskOp::Mask && !grid_->IsCellSelected(j + 1, i + 1)) continue;
      const uint8_t m = static_cast<uint8_t>(sets->GetMask(kind_, i, j));
      if ((m & 0x0F) == ML_POINT_EMPTY) continue;  // an empty point never becomes a value
      // The high nibble is kept and the low nibble cleared, which is Unmask; Invert toggles, so
      // 0x21 becomes 0x20 and 0x20 becomes 0x21.
      uint8_t next = static_cast<uint8_t>(m & 0xF0);
      if (op == MaskOp::Mask || (op == MaskOp::Invert && (m & 0x0F) != ML_POINT_MASKED)) next |= ML_POINT_MASKED;
      sets->SetMask(kind_, i, j, next);
    }
  }
  // The views, modified flag and effects are updated even when no point changed.
  document_->UpdateAllViews();
  document_->SetModifiedFlag();
  if (effects != nullptr) effects->grid_modified = true;
  return true;
}

// ----- Sorting ----------------------------------------------------------------------------

bool ColumnCommands::Sort(bool ascending, GridEffects* effects) {
  if (!Editable()) return false;
  const int rows = grid_->layout().row_count();
  const int cols = grid_->layout().column_count();
  const CellId focus = grid_->focus();
  const CellRange r = grid_->GetSelectedCellRange();
  int key = FirstSelectedIndex();
  // A focus cell inside the grid picks the sort key: focus in grid column 2 sorts by data column
  // 1.
  if (focus.row >= 0 && focus.col >= 0 && focus.row < rows && focus.col < cols) key = focus.col - 1;
  if (key < 0 || key >= cols) return false;
  // The selection must lie within grid columns 1 to cols.
  if (r.min_col < 1 || r.max_col > cols || r.min_col > r.max_col) return false;
  uint8_t moves[kMaxGridDataColumns] = {};
  // With a single selected column no move flags are passed; with several, only the wholly selected
  // columns get a 1.
  const bool several = r.max_col > r.min_col;
  if (several) {
    // The flags array has 26 entries, so columns beyond it are never flagged.
    for (int c = r.min_col; c <= r.max_col && c - 1 < kMaxGridDataColumns; ++c)
      moves[c - 1] = grid_->IsColumnSelected(c) ? 1 : 0;
  }
  DataSets* sets = Sets();
  if (sets == nullptr) return false;
  document_->SaveUndoState();
  // Mode 0 sorts ascending, 1 descending.
  sets->SortColumns(kind_, key, ascending ? 0 : 1, several ? moves : nullptr);
  document_->UpdateAllViews();
  document_->SetModifiedFlag();
  if (effects != nullptr) {
    effects->repaint = true;
    effects->grid_modified = true;
  }
  return true;
}

// ----- Rows -------------------------------------------------------------------------------

int ColumnCommands::AppendCountOf(double typed) {
  // NaN and infinities are refused before ceil.
  if (!std::isfinite(typed)) return 0;
  const double n = std::ceil(typed);
  // The range is checked while still a double so a huge value never reaches the int cast: 2.3
  // gives 3, 0.5 gives 1, 512.1 gives 513 and is refused.
  if (n < 1.0 || n > kMaxColumnPoints) return 0;
  return static_cast<int>(n);
}

void ColumnCommands::InsertGridRow(int grid_row, int height) {
  GridLayout& layout = grid_->layout();
  const int rows = layout.row_count();
  const CellId focus = grid_->focus();
  grid_->SetRowCount(rows + 1, height);
  // Heights move down from the bottom so none is overwritten: with 5 rows and grid_row 3, row 5
  // takes row 4's height, row 4 takes row 3's, then row 3 gets the new height.
  for (int r = rows; r > grid_row; --r) layout.SetRowHeightRaw(r, layout.GetRowHeight(r - 1));
  layout.SetRowHeightRaw(grid_row, height);
  // The focus follows its row when the new row lands at or above it.
  if (focus.row >= grid_row) grid_->SetFocusCell(focus.row + 1, focus.col);
  // Row heights changed, so the cached top-left position is dropped.
  layout.ClearTopLeftCache();
}

void ColumnCommands::RemoveGridRow(int grid_row) {
  GridLayout& layout = grid_->layout();
  const int rows = layout.row_count();
  const CellId focus = grid_->focus();
  for (int r = grid_row; r + 1 < rows; ++r) layout.SetRowHeightRaw(r, layout.GetRowHeight(r + 1));
  // A focus on the removed row is cleared before the row count shrinks.
  if (focus.row == grid_row) grid_->SetFocusCell(-1, -1);
  grid_->SetRowCount(rows - 1, 0);
  if (focus.row > grid_row) grid_->SetFocusCell(focus.row - 1, focus.col);
  layout.ClearTopLeftCache();
}

int ColumnCommands::AppendRows(int n, GridEffects* effects) {
  DataSets* sets = Sets();
  if (!Editable() || sets == nullptr || SetColumnCount() < 1) return 0;
  const int length = PointCount();
  // A set without points cannot be appended to, and the column may not pass kMaxColumnPoints.
  if (n < 1 || length < 1 || length + n > kMaxColumnPoints) return 0;
  document_->SaveUndoState();
  int appended = 0;
  for (int k = 0; k < n; ++k) {
    // Re-read each pass because every insertion lengthens the column.
    const int last = sets->GetRowCount(kind_, 0) - 1;
    // A failed insertion stops the loop; the snapshot and modified flag still stand and the count
    // returned can be less than n.
    if (sets->InsertRow(kind_, last) < 0) break;
    const int rows = grid_->layout().row_count();
    const int height = rows > 0 ? grid_->layout().GetRowHeight(rows - 1) : 0;
    // The new grid row goes at the end with the last row's height.
    InsertGridRow(rows, height);
    ++appended;
  }
  document_->SetModifiedFlag();
  if (effects != nullptr) {
    effects->repaint = effects->reset_scroll_bars = effects->grid_modified = effects->redraw_views = true;
  }
  return appended;
}

int ColumnCommands::InsertRow(int a, GridEffects* effects) {
  DataSets* sets = Sets();
  if (!Editable() || sets == nullptr || SetColumnCount() < 1) return 0;
  // a is a point index, checked against the grid's row count.
  if (a < 0 || a >= grid_->layout().row_count()) return 0;
  // A full column is refused before any snapshot is taken.
  if (PointCount() >= kMaxColumnPoints) return 0;
  document_->SaveUndoState();
  if (sets->InsertRow(kind_, a) < 0) return 0;
  // The new point a + 1 shows on grid row a + 2 and copies the height of point a's row: for a = 0,
  // grid row 2 gets grid row 1's height.
  InsertGridRow(a + 2, grid_->layout().GetRowHeight(a + 1));
  document_->SetModifiedFlag();
  if (effects != nullptr) {
    effects->repaint = effects->reset_scroll_bars = effects->grid_modified = effects->redraw_views = true;
  }
  return 1;
}

int ColumnCommands::InsertRowAtSelection(GridEffects* effects) {
  if (grid_ == nullptr) return 0;
  // The first selected grid row minus 1 is its point, so the new row goes below it.
  return InsertRow(grid_->GetSelectedCellRange().min_row - 1, effects);
}

bool ColumnCommands::DeleteRow(int d, GridEffects* effects) {
  DataSets* sets = Sets();
  if (grid_ == nullptr || sets == nullptr) return false;
  // No snapshot here; with two grid rows or fewer only one point is left and it always stays.
  if (grid_->layout().row_count() <= 2 || d < 0 || d >= grid_->layout().row_count()) return false;
  if (sets->DeleteRow(kind_, d) < 0) return false;
  // Point d is shown on grid row d + 1.
  RemoveGridRow(d + 1);
  document_->SetModifiedFlag();
  if (effects != nullptr) {
    effects->repaint = effects->reset_scroll_bars = effects->grid_modified = true;
  }
  return true;
}

bool ColumnCommands::DeleteSelectedRows(GridEffects* effects) {
  if (grid_ == nullptr || grid_->layout().column_count() < 1 || Sets() == nullptr) return false;
  const int rows = grid_->layout().row_count();
  const CellRange r = grid_->GetSelectedCellRange();
  // Grid rows become point indices: rows 3 to 5 are points 2 to 4.
  const int d1 = r.min_row - 1, d2 = r.max_row - 1;
  if (rows <= 2 || d1 < 0 || d2 < d1 || d2 >= rows) return false;
  // One snapshot covers every deletion of the selection.
  document_->SaveUndoState();
  for (int k = d1; k <= d2; ++k) {
    // Later points move up into d1 after each deletion, so d1 is deleted d2 - d1 + 1 times; the
    // loop stops at the first refusal, such as the last remaining point, and the call still
    // returns true.
    if (!DeleteRow(d1, effects)) break;
  }
  document_->UpdateAllViews();
  return true;
}

// ----- Dialog commands -------------------------------------------------------------------

bool ColumnCommands::TakeSnapshot() {
  if (document_ == nullptr) return false;
  document_->SaveUndoState();
  return true;
}

void ColumnCommands::AfterColumnDialog(GridEffects* effects) {
  // The grid is told to repaint even without a document.
  if (effects != nullptr) effects->repaint = effects->grid_modified = effects->redraw_views = true;
  if (document_ == nullptr) return;
  // Only the measured set drops the fit results of its changed points; a fit set just gets the
  // modified flag.
  if (kind_ == DOC_SET_DATA) document_->ForgetResultsChangedSinceSnapshot();
  document_->SetModifiedFlag();
}

}  // namespace velamor::datasheet
