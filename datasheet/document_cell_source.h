// The cell source of a datasheet over an admittance document: the grid's
// questions answered through the document's data-set accessors, its marks
// (data changed, modified, undo snapshot) set on the document. Qt-free.
#pragma once

#include "datasheet/cell_source.h"

namespace velamor {
class CZeltaDoc;
}

namespace velamor::datasheet {

class DocumentCellSource : public CellSource {
 public:
  explicit DocumentCellSource(CZeltaDoc* doc = nullptr) : doc_(doc) {}
  void SetDocument(CZeltaDoc* doc) { doc_ = doc; }
  CZeltaDoc* document() const { return doc_; }

  bool HasDocument() const override;
  int ColumnCount(int kind) const override;
  int PointCount(int kind) const override;
  bool GetColumnHeading(int kind, int col, wchar_t* text, int capacity) const override;
  bool GetColumnFormat(int kind, int col, wchar_t* format, int capacity) const override;
  uint8_t GetMask(int kind, int col, int point) const override;
  double GetValue(int kind, int col, int point) const override;
  bool SetValue(int kind, int col, int point, double value) override;
  bool SetMask(int kind, int col, int point, uint8_t status) override;
  void ClearColumnEmptyFlag(int kind, int col) override;
  void SetDataChanged() override;
  void SetModifiedFlag(bool modified) override;
  bool TakeUndoSnapshot() override;

 private:
  CZeltaDoc* doc_;
};

}  // namespace velamor::datasheet
