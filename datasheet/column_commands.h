// The column commands of the datasheet: which of them are enabled for the
// grid's selection, and the mask, sort and row commands that change the
// data set the grid shows. Each command that changes the data record takes
// one undo snapshot before its first change and refuses silently when the
// selection, the document or a size limit does not allow it. The grid
// widget (CDatasheet) routes its menu commands here and repaints as the
// outcome says. Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datasheet/grid_core.h"
#include "shell/data_sets.h"

namespace velamor::datasheet {

// A column holds at most this many points; every column tool keeps to it.
inline constexpr int kMaxColumnPoints = 512;
// Data columns a grid can show (companion flags of a sort).
inline constexpr int kMaxGridDataColumns = 26;

// Command ids of the column commands and of the grid clipboard.
enum ColumnCommandId : int {
  ID_DATASHEET_STATISTICS = 32805,
  ID_DATASHEET_IMPORT_ASCII = 32819,
  ID_DATASHEET_IMPORT_ASCII_DIALOG = 32821,
  ID_DATASHEET_MASK = 32837,
  ID_DATASHEET_UNMASK = 32838,
  ID_DATASHEET_INVERT_MASK = 32839,
  ID_DATASHEET_INSERT_ROW = 32844,
  ID_DATASHEET_DELETE_ROW = 32845,
  ID_DATASHEET_APPEND_ROWS = 32846,
  ID_DATASHEET_CREATE_SERIES = 32847,
  ID_DATASHEET_SORT_ASCENDING = 32849,
  ID_DATASHEET_SORT_DESCENDING = 32850,
  ID_DATASHEET_SET_COLUMN_VALUES = 32853,
  ID_DATASHEET_PROPERTIES = 32854,
  ID_DATASHEET_CELL_COPY = 32883,
  ID_DATASHEET_CELL_PASTE = 32884,
  ID_GRID_EDIT_COPY = 57634,
  ID_GRID_EDIT_CUT = 57635,
  ID_GRID_EDIT_PASTE = 57637,
  ID_GRID_EDIT_SELECT_ALL = 57642,
  ID_GRID_EDIT_UNDO = 57643,
  ID_GRID_EDIT_REDO = 57644,
};

// One item of a context menu: a command with its text, or a separator (id 0).
struct ColumnMenuItem {
  int id = 0;
  const wchar_t* text = nullptr;
};
// The items of the grid's context menus (301, 329, 307, 330, 308, 327,
// 335) and of the main menu's "&Datasheet" pop-up (menu id 0); empty for
// another id.
const std::vector<ColumnMenuItem>& ColumnMenuItems(int menu);

// What the column commands need of the document beyond its data sets.
class ColumnDocument {
 public:
  virtual ~ColumnDocument() = default;
  virtual DataSets* Sets() = 0;
  // The data record into its undo copy; the redo copy is dropped.
  virtual bool SaveUndoState() = 0;
  virtual void UpdateAllViews() = 0;
  virtual void SetModifiedFlag() = 0;
  // The document's busy flag (a dialog's run raises it).
  virtual int32_t* BusyFlag() = 0;
  // After a dialog wrote into the set's columns: the fit results of the
  // measured points that differ from the undo snapshot are no longer known.
  virtual void ForgetResultsChangedSinceSnapshot() = 0;
};

// What a command asks of the grid window after it ran.
struct GridEffects {
  bool repaint = false;            // the whole grid drawn again
  bool reset_scroll_bars = false;  // the row count changed
  bool grid_modified = false;      // the grid's modified flag is set
  bool redraw_views = false;       // the document's views draw the changed data
};

enum class MaskOp { Mask, Unmask, Invert };

class ColumnCommands {
 public:
  // The grid, the data set it shows (DatasheetKind) and the document (null:
  // every command does nothing).
  ColumnCommands(GridCore* grid, int kind, ColumnDocument* document)
      : grid_(grid), kind_(kind), document_(document) {}

  // ----- What the commands look at -------------------------------------------------
  // Columns of the set the grid shows.
  int SetColumnCount() const;
  // Data column index of the first selected column (range's first column
  // - 1); -1 when nothing is selected.
  int FirstSelectedIndex() const;
  bool FirstSelectedValidForSet() const;
  bool FirstSelectedValidForGrid() const;
  // The first selected column's record (against the grid's column count).
  DataColumn* GetSelectedColumn(int* index) const;

  // The update rule of a command id: true when enabled.
  bool IsEnabled(int id) const;

  // ----- Commands that change the data set -------------------------------------------
  // Mask, Unmask or Invert Mask over the selection. Empty points (low
  // nibble 0xF) stay as they are: no mask command turns an empty point into
  // a value. True when the command ran.
  bool ApplyMask(MaskOp op, GridEffects* effects);
  // Sorts by the focus cell's column (else the first selected column),
  // moving along each other selected column that is selected whole.
  bool Sort(bool ascending, GridEffects* effects);
  // Appends n rows after the last point: n at least 1 and the column at
  // most kMaxColumnPoints points afterwards. The rows appended.
  int AppendRows(int n, GridEffects* effects);
  // The count typed into the Append Rows input as it becomes the number of
  // rows: rounded up; 0 when it is not a finite number within 1 ..
  // kMaxColumnPoints (checked as a real before it becomes an integer).
  static int AppendCountOf(double typed);
  // Inserts a row below point a (the first selected row's point) unless the
  // column is full. The rows inserted (0 or 1).
  int InsertRow(int a, GridEffects* effects);
  // Insert Row on the selection's first row.
  int InsertRowAtSelection(GridEffects* effects);
  // Deletes the selected rows (the last point always stays).
  bool DeleteSelectedRows(GridEffects* effects);
  // Deletes point d and its grid row; false when refused.
  bool DeleteRow(int d, GridEffects* effects);

  // Undo snapshot before a dialog that changes columns (properties, series,
  // formula). False without a document.
  bool TakeSnapshot();
  // After the series or formula dialog, whatever its result.
  void AfterColumnDialog(GridEffects* effects);

 private:
  DataSets* Sets() const { return document_ != nullptr ? document_->Sets() : nullptr; }
  int PointCount() const;  // points of the set's first column
  bool Editable() const { return grid_ != nullptr && grid_->editable; }
  void InsertGridRow(int grid_row, int height);
  void RemoveGridRow(int grid_row);

  GridCore* grid_;
  int kind_;
  ColumnDocument* document_;
};

}  // namespace velamor::datasheet
