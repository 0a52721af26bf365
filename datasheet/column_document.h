// The column commands' view of an admittance document: its data sets, its
// undo snapshot, its views, its modified mark and its busy flag, through
// CZeltaDoc. Without a document every answer is empty. Qt-free.
#pragma once

#include "datasheet/column_commands.h"

namespace velamor {
class CZeltaDoc;
}

namespace velamor::datasheet {

class ZeltaColumnDocument : public ColumnDocument {
 public:
  explicit ZeltaColumnDocument(CZeltaDoc* doc = nullptr) : doc_(doc) {}
  void SetDocument(CZeltaDoc* doc) { doc_ = doc; }
  CZeltaDoc* document() const { return doc_; }
  bool HasDocument() const;

  DataSets* Sets() override;
  bool SaveUndoState() override;
  void UpdateAllViews() override;
  void SetModifiedFlag() override;
  int32_t* BusyFlag() override;
  void ForgetResultsChangedSinceSnapshot() override;

 private:
  CZeltaDoc* doc_;
};

}  // namespace velamor::datasheet
