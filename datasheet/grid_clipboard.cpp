// Tab-separated text between the grid and the clipboard.
#include "datasheet/grid_clipboard.h"

#include <vector>

namespace velamor::datasheet {

std::optional<std::wstring> CopyTextFromGrid(GridCore& grid, const CellTextFn& cell_text) {
  const GridLayout& layout = grid.layout();
  const CellRange r = grid.GetSelectedCellRange();
  if (!r.IsValid() || r.max_row >= layout.row_count() || r.max_col >= layout.column_count()) return std::nullopt;
  std::wstring text;
  for (int row = r.min_row; row <= r.max_row; ++row) {
    if (layout.GetRowHeight(row) <= 0) continue;
    std::wstring line;
    for (int col = r.min_col; col <= r.max_col; ++col) {
      if (layout.GetColumnWidth(col) <= 0) continue;
      if (grid.IsCellSelected(row, col)) line += cell_text(row, col);
      if (col != r.max_col) line += L'\t';
    }
    if (row != r.max_row) line += L"\r\n";
    text += line;
  }
  return text;
}

CellId PasteCell(GridCore& grid) {
  GridLayout& layout = grid.layout();
  const CellRange r = grid.GetSelectedCellRange();
  if (r.IsValid()) return CellId{r.min_row, r.min_col};
  const CellId focus = grid.focus();
  if (layout.IsValid(focus.row, focus.col)) return focus;
  const CellId top_left = layout.GetTopLeftNonFixedCell();
  if (layout.IsValid(top_left.row, top_left.col)) return top_left;
  return CellId{};
}

namespace {

// The text's lines: split at LF, a CR before the LF dropped. Every line
// counts, an empty one too (a copied empty point of a one-column block);
// only a line end at the very end of the text starts no line.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool IsSeparator(wchar_t c) { return c == L'\t' || c == L';' || c == L' '; }

// A line's values: every separator ends one, except a ";" or blank at the
// very start. A Tab at the start ends an empty first value, so that a copied
// row whose first cell is an empty point pastes back into the same columns.
std::vector<std::wstring> SplitValues(const std::wstring& line) {
  std::vector<std::wstring> values;
  size_t i = (!line.empty() && (line[0] == L';' || line[0] == L' ')) ? 1 : 0;
  std::wstring value;
  for (; i < line.size(); ++i) {
    if (IsSeparator(line[i])) {
      values.push_back(value);
      value.clear();
    } else {
      value += line[i];
    }
  }
  values.push_back(value);
  return values;
}

}  // namespace

namespace {

// A pasted value that changes its cell.
struct PastedCell {
  EditCell cell;
  CellWrite write;
};

// The block a paste reached becomes the selection; a selection that is that
// block already is left as it is, so nothing is repainted for it.
void SelectPastedBlock(GridCore* grid, const CellRange& block) {
  const size_t cells = static_cast<size_t>(block.max_row - block.min_row + 1) *
                       static_cast<size_t>(block.max_col - block.min_col + 1);
  if (grid->GetSelectedCellRange() == block && grid->selection().size() == cells) return;
  grid->SetSelectedRange(block.min_row, block.min_col, block.max_row, block.max_col);
}

}  // namespace

int PasteTextToGrid(const GridCellTarget& target, int row, int col, const std::wstring& text, bool select,
                    bool* changed) {
  if (changed != nullptr) *changed = false;
  GridCore* grid = target.grid;
  CellSource* source = target.source;
  if (grid == nullptr || source == nullptr) return 0;
  GridLayout& layout = grid->layout();
  CellEditing editing(source, target.evaluator);
  if (!layout.IsValid(row, col) || !editing.IsCellEditable(EditCell{target.kind, row, col}, grid->editable)) return 0;
  if (text.empty() || text.size() + 1 > kPasteMaxBytes) return 0;
  if (!source->HasDocument()) return 0;
  const int rows = layout.row_count();
  const int cols = layout.column_count();
  if (rows < 1 || rows > 513 || cols < 1 || cols > 27) return 0;
  // First what each value would store; only the cells it changes are written.
  std::vector<PastedCell> writes;
  std::vector<bool> reached(static_cast<size_t>(cols), false);
  int max_row = row, max_col = col;
  const std::vector<std::wstring> lines = SplitLines(text);
  for (size_t k = 0; k < lines.size() && static_cast<int>(k) <= rows; ++k) {
    const std::wstring& line = lines[k];
    if (line.size() > kPasteMaxLine) continue;
    const int r = row + static_cast<int>(k);
    const std::vector<std::wstring> values = SplitValues(line);
    for (size_t m = 0; m < values.size() && static_cast<int>(m) <= cols; ++m) {
      const int c = col + static_cast<int>(m);
      if (!layout.IsValid(r, c) || r < 1 || c < 1) continue;
      const EditCell cell{target.kind, r, c};
      CellWrite write;
      std::wstring message;
      if (editing.IsCellEditable(cell, grid->editable) &&
          editing.EvaluateCellText(cell, values[m], &write, &message) == StoreResult::Stored)
        writes.push_back(PastedCell{cell, write});
      reached[static_cast<size_t>(c)] = true;
      if (r > max_row) max_row = r;
      if (c > max_col) max_col = c;
    }
  }
  // A paste that changes no cell changes nothing: no snapshot, no mark.
  if (!writes.empty()) {
    source->TakeUndoSnapshot();
    bool stored = false;
    for (const PastedCell& p : writes)
      if (editing.StoreCellWrite(p.cell, p.write) == StoreResult::Stored) stored = true;
    for (int c = 1; c < cols; ++c)
      if (reached[static_cast<size_t>(c)]) source->ClearColumnEmptyFlag(target.kind, c - 1);
    if (changed != nullptr) *changed = stored;
  }
  if (select) {
    SelectPastedBlock(grid, CellRange{row, col, max_row, max_col});
  } else {
    grid->ResetSelectedRange();
    grid->SetFocusCell(-1, -1);
  }
  return 1;
}

bool ClearSelectedCells(const GridCellTarget& target) {
  GridCore* grid = target.grid;
  if (grid == nullptr || target.source == nullptr || !grid->editable || grid->selection().empty()) return false;
  CellEditing editing(target.source, target.evaluator);
  // The cells the clear changes: editable ones (a masked point keeps its
  // value) that are not empty already.
  std::vector<EditCell> cells;
  for (const auto& entry : grid->selection().cells()) {
    const EditCell cell{target.kind, entry.second.row, entry.second.col};
    if (!grid->layout().IsValid(cell.row, cell.col) || !editing.IsCellEditable(cell, grid->editable)) continue;
    if (editing.CurrentText(cell).empty()) continue;
    cells.push_back(cell);
  }
  // A clear that changes no cell changes nothing: no snapshot, no mark.
  if (cells.empty()) return false;
  target.source->TakeUndoSnapshot();
  bool cleared = false;
  for (const EditCell& cell : cells)
    if (editing.SetCellText(cell, L"", nullptr) == StoreResult::Stored) cleared = true;
  return cleared;
}

}  // namespace velamor::datasheet
