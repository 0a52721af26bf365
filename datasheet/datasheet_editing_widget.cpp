// The datasheet's in-place editing: the editor opens over a cell, and its
// text is stored through the editing rules when it ends.
#include "datasheet/datasheet_widget.h"

#include "datasheet/in_edit_widget.h"

namespace velamor::datasheet {

// ----- Editing ----------------------------------------------------------------------------

void CDatasheet::BeginEdit(int row, int col, GridPoint, unsigned key, wchar_t ch) {
  // Nothing opens unless the sheet is editable, the row and column exist in the layout, and the
  // cell itself accepts editing.
  if (!core_.editable || !core_.layout().IsValid(row, col) || !IsCellEditable(row, col)) return;
  // The cell is scrolled into view first, so the visibility and rect checks below see the layout
  // after scrolling.
  core_.EnsureVisible(row, col);
  CellRect r;
  if (!core_.layout().IsCellVisible(row, col) || !core_.layout().GetCellRect(row, col, &r)) return;
  // A negative answer to the begin-edit notification vetoes the edit.
  if (SendNotify(row, col, LVN_BEGINLABELEDITW) < 0) return;
  // When this very cell is already being edited, a typed character with no key code is inserted
  // into the open editor instead of reopening it.
  if (IsItemEditing(row, col)) {
    if (key == VK_NONE && ch != 0) editor_->insert(QString::fromWCharArray(&ch, 1));
    return;
  }
  // Any other open editor is ended first, which stores its text through OnEndInPlaceEdit before
  // editor_ is replaced.
  EndEditing();
  // CellRect edges are inclusive, so a cell from left 10 to right 59 gives a width of 50.
  const QRect rect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
  editor_ = new CInEdit(this, viewport(), rect, row, col, CellText(row, col), key, ch);
}

void CDatasheet::OnChangeInPlaceEdit() {
  if (source_ != nullptr && source_->HasDocument()) source_->SetDataChanged();
}

void CDatasheet::OnEndInPlaceEdit(CInEdit* ed) {
  if (ed == nullptr) return;
  // Everything needed from the editor is read before editor_ is cleared, so the rest works only on
  // copies.
  const int row = ed->row();
  const int col = ed->col();
  const unsigned key = ed->ending_key();
  const bool shift = ed->ending_shift();
  const std::wstring text = ed->EditText();
  if (editor_ == ed) editor_ = nullptr;
  // Focus returns to the grid only when a key ended the edit.
  if (hasFocus() == false && key != 0) setFocus(Qt::OtherFocusReason);
  // Without a document the text is dropped and nothing is stored.
  if (source_ == nullptr || !source_->HasDocument()) return;
  EndEdit(row, col, text, key, shift);
}

void CDatasheet::EndEdit(int row, int col, const std::wstring& text, unsigned ending_key, bool shift) {
  const EditCell cell{cells_.kind, row, col};
  // The old mask and value are kept so a stored edit can be rolled back; the source takes column
  // before row, each one less than the grid's.
  const uint8_t old_mask = source_->GetMask(cells_.kind, col - 1, row - 1);
  const double old_value = source_->GetValue(cells_.kind, col - 1, row - 1);
  std::wstring message;
  const StoreResult r = Editing().FinishEdit(cell, text, &message);
  if (r == StoreResult::Stored) {
    // Stored text is kept only if the cell's validation and the end-edit notification both accept
    // it; otherwise the old value and mask are put back.
    if (ValidateEdit(row, col, text.c_str()) && SendNotify(row, col, LVN_ENDLABELEDITW) >= 0) {
      SetModified(row, col);
    } else {
      source_->SetValue(cells_.kind, col - 1, row - 1, old_value);
      source_->SetMask(cells_.kind, col - 1, row - 1, old_mask);
    }
    RedrawCell(row, col);
    RedrawDocumentViews();
  } else if (r == StoreResult::Refused) {
    // A refused edit changes nothing; its reason goes to the status text.
    if (services_.log != nullptr) services_.log->SetStatusText(message.c_str(), 0);
  }
  // A key that moves on is replayed in the grid to move focus, then the editor reopens on the new
  // focus cell.
  if (EndingKeyMovesOn(ending_key)) {
    core_.OnKeyDown(ending_key, GridModifiers{shift, false});
    const CellId focus = core_.focus();
    BeginEdit(focus.row, focus.col, GridPoint{-1, -1}, ending_key, 0);
  }
}

bool CDatasheet::ValidateEdit(int row, int col, const wchar_t* text) {
  CCell cell;
  DatasheetDispInfo info;
  // A cell with no cell description passes validation.
  if (!cells_.GetCell(row, col, &cell, &info)) return true;
  return cell.ValidateEdit(text);
}

void CDatasheet::EndEditing() {
  if (editor_ && !editor_->ended()) editor_->EndEdit();
}

}  // namespace velamor::datasheet
