/*
 * Decides how a key or character starts and ends a cell edit, and turns edited text into a stored
 * cell value. Cells are addressed with 1-based row and column and passed 0-based to the source.
 * FinishEdit checks, evaluates and stores in one call with an undo snapshot; EvaluateCellText only
 * computes a CellWrite, which StoreCellWrite then stores without a snapshot, and SetCellText
 * chains the two.
 */
#include "datasheet/cell_editing.h"

#include "datasheet/grid_cells.h"
#include "mathlib/mathlib.h"

namespace velamor::datasheet {

EditStart EditStartFor(unsigned key, wchar_t ch) {
  EditStart s;
  if (key == VK_NONE) {
    // A typed character.
    if (ch == L'\b') {
      s.delete_last = true;
    } else if (ch == L'\r') {
      // the caret goes after the last character
    } else {
      // Any other character replaces the whole text with itself.
      s.select_all = true;
      s.replace = true;
      s.ch = ch;
    }
    return s;
  }
  // Only a mouse click counts as not started by a key.
  s.started_by_key = key != VK_LBUTTON;
  if (key == VK_LBUTTON || key == VK_RETURN) return s;
  if (key == VK_BACK) {
    s.delete_last = true;
    return s;
  }
  // Tab, the page and arrow keys, Delete: the whole text selected.
  s.select_all = true;
  return s;
}

// Page and arrow keys end the edit when it was started by a key or with Ctrl; other keys end it
// only with Ctrl.
EditorKey EditorKeyAction(unsigned key, bool ctrl, bool started_by_key) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return (started_by_key || ctrl) ? EditorKey::End : EditorKey::Default;
    default:
      return ctrl ? EditorKey::End : EditorKey::Default;
  }
}

// 0x21 to 0x28 are Page Up, Page Down, End, Home and the four arrows.
bool EndingKeyMovesOn(unsigned key) { return key == VK_TAB || (key >= 0x21 && key <= 0x28) || key == VK_DELETE; }

std::wstring CellEditing::CurrentText(const EditCell& cell) const {
  wchar_t text[CELL_TEXT_CAPACITY] = {};
  CellTextFromSource(source_, cell.kind, cell.row, cell.col, text, nullptr);
  return text;
}

bool CellEditing::IsCellEditable(const EditCell& cell, bool grid_editable) const {
  // Not editable without a document, in a read-only grid, in row or column 0 or on a masked point.
  if (source_ == nullptr || !source_->HasDocument() || !grid_editable) return false;
  if (cell.row < 1 || cell.col < 1) return false;
  return !IsMaskedPoint(source_->GetMask(cell.kind, cell.col - 1, cell.row - 1));
}

bool CellEditing::ValueOf(const EditCell& cell, const std::wstring& text, double* value, std::wstring* result_text,
                          std::wstring* message) {
  if (evaluator_ == nullptr) {
    if (message != nullptr) *message = L"Invalid expression.";
    return false;
  }
  wchar_t format[32] = {};
  const bool has_format = source_->GetColumnFormat(cell.kind, cell.col - 1, format, 32);
  wchar_t result[CELL_TEXT_CAPACITY] = {};
  double v = 0.0;
  if (text.size() == 1) {
    // One character: a digit is that digit; no other single character is a number.
    if (text[0] < L'0' || text[0] > L'9') {
      if (message != nullptr) *message = L"Invalid entry: " + text;
      return false;
    }
    // "7" gives 7, formatted like any other value.
    v = text[0] - L'0';
    FormatCellValue(v, has_format ? format : nullptr, result, CELL_TEXT_CAPACITY);
    if (value != nullptr) *value = v;
    if (result_text != nullptr) *result_text = result;
    return true;
  }
  if (!evaluator_->Evaluate(text.c_str(), has_format ? format : nullptr, result, CELL_TEXT_CAPACITY, &v, message))
    return false;
  // Read the written result back, so the value carries the format's precision.
  int overflow = 0;
  const wchar_t* end = nullptr;
  // With a two-decimal format, 1/3 may be written "0.33", and 0.33 becomes the value; a result
  // that does not parse whole keeps the evaluator's value.
  const double rounded = ml_strtod(result, &overflow, &end);
  if (!overflow && end != nullptr && end != result && *end == L'\0') v = rounded;
  if (value != nullptr) *value = v;
  if (result_text != nullptr) *result_text = result;
  return true;
}

bool CellEditing::Store(const EditCell& cell, double value, bool empty) {
  const int col = cell.col - 1;
  const int point = cell.row - 1;
  // The mark is read before the value is set; a failing SetValue leaves it as it was.
  const uint8_t status = source_->GetMask(cell.kind, col, point);
  if (!source_->SetValue(cell.kind, col, point, value)) return false;
  // An empty write marks the point POINT_NEW; a value turns an empty point POINT_VALID and keeps
  // any other mark.
  if (empty)
    source_->SetMask(cell.kind, col, point, POINT_NEW);
  else if (IsEmptyPoint(status))
    source_->SetMask(cell.kind, col, point, POINT_VALID);
  return true;
}

StoreResult CellEditing::FinishEdit(const EditCell& cell, const std::wstring& text, std::wstring* message) {
  if (source_ == nullptr || !source_->HasDocument() || cell.row < 1 || cell.col < 1) return StoreResult::NoDocument;
  // Marked as changed on every call that has a document, even when nothing is stored.
  source_->SetDataChanged();
  const std::wstring current = CurrentText(cell);
  // Empty text or the cell's own text stores nothing.
  if (text.empty() || text == current) {
    source_->ClearColumnEmptyFlag(cell.kind, cell.col - 1);
    return StoreResult::Unchanged;
  }
  double value = 0.0;
  std::wstring result;
  // A text the calculator refuses changes nothing of the column, its marks
  // included.
  if (!ValueOf(cell, text, &value, &result, message)) return StoreResult::Refused;
  source_->ClearColumnEmptyFlag(cell.kind, cell.col - 1);
  // Compare as the cell would show the new value.
  wchar_t shown[CELL_TEXT_CAPACITY] = {};
  wchar_t format[32] = {};
  const bool has_format = source_->GetColumnFormat(cell.kind, cell.col - 1, format, 32);
  FormatCellValue(value, has_format ? format : nullptr, shown, CELL_TEXT_CAPACITY);
  const bool was_empty = IsEmptyPoint(source_->GetMask(cell.kind, cell.col - 1, cell.row - 1));
  // Typing "1.5" into a cell shown as "1.50" formats to "1.50" and stores nothing, unless the
  // point was empty.
  if (!was_empty && current == shown) return StoreResult::Unchanged;
  // The snapshot comes before the store; a store that then fails still returns Unchanged.
  source_->TakeUndoSnapshot();
  if (!Store(cell, value, false)) return StoreResult::Unchanged;
  source_->SetModifiedFlag(true);
  return StoreResult::Stored;
}

StoreResult CellEditing::EvaluateCellText(const EditCell& cell, const std::wstring& text, CellWrite* write,
                                          std::wstring* message) {
  if (source_ == nullptr || !source_->HasDocument() || cell.row < 1 || cell.col < 1) return StoreResult::NoDocument;
  // The cell's own text keeps the value behind it, digits the format hides included.
  if (text == CurrentText(cell)) return StoreResult::Unchanged;
  const bool was_empty = IsEmptyPoint(source_->GetMask(cell.kind, cell.col - 1, cell.row - 1));
  CellWrite w;
  // Empty text clears a cell that holds a value; an empty one stays as it is.
  if (text.empty()) {
    if (was_empty) return StoreResult::Unchanged;
    w.empty = true;
  } else {
    if (!ValueOf(cell, text, &w.value, nullptr, message)) return StoreResult::Refused;
    // Compares the stored value itself, not its shown text, unlike FinishEdit.
    if (!was_empty && source_->GetValue(cell.kind, cell.col - 1, cell.row - 1) == w.value)
      return StoreResult::Unchanged;
  }
  // Nothing is written to the source here.
  if (write != nullptr) *write = w;
  return StoreResult::Stored;
}

StoreResult CellEditing::StoreCellWrite(const EditCell& cell, const CellWrite& write) {
  if (source_ == nullptr || !source_->HasDocument() || cell.row < 1 || cell.col < 1) return StoreResult::NoDocument;
  // No undo snapshot is taken; an empty write stores 0.0 under the POINT_NEW mark.
  if (!Store(cell, write.empty ? 0.0 : write.value, write.empty)) return StoreResult::Unchanged;
  source_->SetModifiedFlag(true);
  return StoreResult::Stored;
}

StoreResult CellEditing::SetCellText(const EditCell& cell, const std::wstring& text, std::wstring* message) {
  CellWrite write;
  const StoreResult r = EvaluateCellText(cell, text, &write, message);
  // Anything but Stored from the evaluation is returned as it is.
  return r == StoreResult::Stored ? StoreCellWrite(cell, write) : r;
}

}  // namespace velamor::datasheet
