// The grid clipboard: the selected block as Tab-separated text (rows joined
// by CR LF, none after the last), such text pasted into the grid one value
// per cell through the cell-editing rules (so every value goes through the
// calculator's expression-only mode and no pasted text can run a command),
// and the clearing of selected cells. Empty points travel as empty fields
// both ways. Qt-free.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "datasheet/cell_editing.h"
#include "datasheet/cell_source.h"
#include "datasheet/grid_core.h"

namespace velamor::datasheet {

// The largest clipboard text taken by a paste, terminator included.
inline constexpr size_t kPasteMaxBytes = 0x20000;
// Pasted lines longer than this are skipped.
inline constexpr size_t kPasteMaxLine = 831;

// The text a cell shows (headings, row numbers, values; empty points empty).
using CellTextFn = std::function<std::wstring(int row, int col)>;

// The selected block's text; none when the selection range is not a valid
// block inside the grid. Rows of height 0 and columns of width 0 are left
// out; an unselected cell inside the block gives an empty field.
std::optional<std::wstring> CopyTextFromGrid(GridCore& grid, const CellTextFn& cell_text);

// Where a paste or clear writes.
struct GridCellTarget {
  GridCore* grid = nullptr;
  CellSource* source = nullptr;
  CellEvaluator* evaluator = nullptr;
  int kind = 0;
};

// The cell a paste starts at: the selection's top-left cell when the range
// is well formed, else the focus cell inside the grid, else the top-left
// non-fixed cell shown; (-1, -1) when none lies inside the grid.
CellId PasteCell(GridCore& grid);

// Pastes the text at (row, col): 1 when text was taken, else 0 (no
// document, a cell outside the grid or not editable, an empty text or one
// of kPasteMaxBytes or more, a grid of more than 512 points or 26 data
// columns). One undo snapshot covers the whole paste; values that land
// outside the grid are dropped; a masked cell keeps its value; an empty
// field, and an empty line, makes the point empty (a line end at the very
// end of the text starts no line); every column reached is marked as holding
// data. A value that its cell holds already (see
// CellEditing::EvaluateCellText) is not written, and a paste that changes no
// cell takes no snapshot and marks nothing; changed (optional) tells whether
// a cell changed. With select the block reached is selected, else the
// selection and focus are cleared.
int PasteTextToGrid(const GridCellTarget& target, int row, int col, const std::wstring& text, bool select,
                    bool* changed = nullptr);

// Empties the selected cells that can be edited (masked points and the
// headings keep theirs) after one undo snapshot; cells already empty are
// left alone, and a clear that would change no cell takes no snapshot and
// marks nothing. True when cells were cleared.
bool ClearSelectedCells(const GridCellTarget& target);

}  // namespace velamor::datasheet
