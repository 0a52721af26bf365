/*
 * Lets the grid read and write a CZeltaDoc through the CellSource calls. Every call except
 * SetModifiedFlag first checks that a document with data is attached, then forwards to it. Without
 * one, reads give 0, false or POINT_NEW and writes return false. Text passes through a fixed local
 * buffer and is then copied into the caller's buffer within its capacity.
 */
#include "datasheet/document_cell_source.h"

#include <cwchar>

#include "shell/zelta_doc.h"

namespace velamor::datasheet {

// A document counts only when it holds data.
bool DocumentCellSource::HasDocument() const { return doc_ != nullptr && doc_->Data() != nullptr; }

int DocumentCellSource::ColumnCount(int kind) const {
  if (!HasDocument()) return 0;
  int count = 0;
  if (doc_->GetColumns(kind, &count) == nullptr) return 0;
  return count;
}

// The point count is the row count of column 0, and 0 when the data set has no columns.
int DocumentCellSource::PointCount(int kind) const {
  return ColumnCount(kind) > 0 ? doc_->GetRowCount(kind, 0) : 0;
}

bool DocumentCellSource::GetColumnHeading(int kind, int col, wchar_t* text, int capacity) const {
  if (!HasDocument() || text == nullptr || capacity <= 0) return false;
  wchar_t heading[DOC_HEADING_CHARS] = {};
  // A zero answer from the document means no heading, and the caller's buffer is left untouched.
  if (doc_->GetColumnHeading(kind, col, heading, DOC_HEADING_CHARS) == 0) return false;
  ml_copy_text(text, heading, static_cast<size_t>(capacity));
  return true;
}

bool DocumentCellSource::GetColumnFormat(int kind, int col, wchar_t* format, int capacity) const {
  if (!HasDocument() || format == nullptr || capacity <= 0) return false;
  wchar_t text[DOC_FORMAT_CHARS] = {};
  if (doc_->GetColumnFormat(kind, col, text, DOC_FORMAT_CHARS) == 0) return false;
  ml_copy_text(format, text, static_cast<size_t>(capacity));
  return true;
}

uint8_t DocumentCellSource::GetMask(int kind, int col, int point) const {
  return HasDocument() ? static_cast<uint8_t>(doc_->GetMask(kind, col, point)) : POINT_NEW;
}

double DocumentCellSource::GetValue(int kind, int col, int point) const {
  return HasDocument() ? doc_->GetValue(kind, col, point) : 0.0;
}

bool DocumentCellSource::SetValue(int kind, int col, int point, double value) {
  return HasDocument() && doc_->SetValue(kind, col, point, value) != 0;
}

bool DocumentCellSource::SetMask(int kind, int col, int point, uint8_t status) {
  return HasDocument() && doc_->SetMask(kind, col, point, status) != 0;
}

void DocumentCellSource::ClearColumnEmptyFlag(int kind, int col) {
  if (HasDocument()) doc_->ClearColumnEmptyFlag(kind, col);
}

void DocumentCellSource::SetDataChanged() {
  // Raises the document's data-changed flag by writing 1 through its pointer.
  if (HasDocument()) *doc_->DataChangedFlag() = 1;
}

void DocumentCellSource::SetModifiedFlag(bool modified) {
  // Unlike the other calls, this needs only a document, not its data.
  if (doc_ != nullptr) doc_->SetModifiedFlag(modified);
}

bool DocumentCellSource::TakeUndoSnapshot() { return HasDocument() && doc_->SaveUndoState() != 0; }

}  // namespace velamor::datasheet
