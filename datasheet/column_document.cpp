/*
 * Forwards the column commands' document calls to a CZeltaDoc when one is set; without one, each
 * call does nothing or answers null or false.
 */
#include "datasheet/column_document.h"

#include "shell/zelta_doc.h"

namespace velamor::datasheet {

// A null Data() counts as no document for Sets, SaveUndoState and
// ForgetResultsChangedSinceSnapshot; the other calls test the pointer alone.
bool ZeltaColumnDocument::HasDocument() const { return doc_ != nullptr && doc_->Data() != nullptr; }

DataSets* ZeltaColumnDocument::Sets() { return HasDocument() ? doc_ : nullptr; }

bool ZeltaColumnDocument::SaveUndoState() { return HasDocument() && doc_->SaveUndoState() != 0; }

void ZeltaColumnDocument::UpdateAllViews() {
  if (doc_ != nullptr) doc_->UpdateAllViews(nullptr);
}

void ZeltaColumnDocument::SetModifiedFlag() {
  if (doc_ != nullptr) doc_->SetModifiedFlag(true);
}

void ZeltaColumnDocument::ForgetResultsChangedSinceSnapshot() {
  if (HasDocument()) doc_->ForgetResultsChangedSinceSnapshot();
}

int32_t* ZeltaColumnDocument::BusyFlag() { return doc_ != nullptr ? doc_->GetBusyFlag() : nullptr; }

}  // namespace velamor::datasheet
