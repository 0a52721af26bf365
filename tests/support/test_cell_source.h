// A small document for grid tests: two data sets of columns with headings,
// formats, values and status bytes, and the marks the grid sets (data
// changed, modified, undo snapshots, columns holding data). Qt-free.
#pragma once

#include <cwchar>
#include <string>
#include <vector>

#include "datasheet/cell_source.h"

namespace velamor::testing {

// One column of a data set. values and status run in parallel by point, and placeholder stays true
// until SetMask stores a status whose low four bits are not all set, or until ClearColumnEmptyFlag
// runs.
struct TestColumn {
  std::wstring heading;
  std::wstring format = L"%.3f";
  std::vector<double> values;
  std::vector<uint8_t> status;
  bool placeholder = true;
};

class TestCellSource : public datasheet::CellSource {
 public:
  // A set of `cols` columns of `points` points: value = col * 1000 + point, all valid.
  static std::vector<TestColumn> Columns(int cols, int points, const wchar_t* prefix = L"C") {
    // For example, Columns(2, 3) gives C1 {0, 1, 2} and C2 {1000, 1001, 1002}, with status 0 and
    // placeholder left true.
    std::vector<TestColumn> out;
    for (int c = 0; c < cols; ++c) {
      TestColumn col;
      col.heading = std::wstring(prefix) + std::to_wstring(c + 1);
      for (int p = 0; p < points; ++p) {
        col.values.push_back(c * 1000.0 + p);
        col.status.push_back(0);
      }
      out.push_back(col);
    }
    return out;
  }

  bool has_document = true;
  // Indexed by kind; Valid accepts only 0 and 1, and any other kind reads as having no columns.
  std::vector<TestColumn> sets[2];
  int data_changed = 0;
  int modified_calls = 0;
  bool modified = false;
  int undo_snapshots = 0;

  bool HasDocument() const override { return has_document; }
  int ColumnCount(int kind) const override { return Valid(kind) ? static_cast<int>(sets[kind].size()) : 0; }
  int PointCount(int kind) const override {
    // Counted from the first column only. Other columns are bounds-checked against their own
    // lengths on each access.
    return ColumnCount(kind) > 0 ? static_cast<int>(sets[kind][0].values.size()) : 0;
  }
  bool GetColumnHeading(int kind, int col, wchar_t* text, int capacity) const override {
    const TestColumn* c = Col(kind, col);
    if (c == nullptr || capacity <= 0) return false;
    // Copies at most capacity - 1 characters and always terminates the text, so with capacity 3
    // the heading "C12" comes back as "C1".
    std::wcsncpy(text, c->heading.c_str(), static_cast<size_t>(capacity - 1));
    text[capacity - 1] = L'\0';
    return true;
  }
  bool GetColumnFormat(int kind, int col, wchar_t* format, int capacity) const override {
    const TestColumn* c = Col(kind, col);
    if (c == nullptr || capacity <= 0) return false;
    std::wcsncpy(format, c->format.c_str(), static_cast<size_t>(capacity - 1));
    format[capacity - 1] = L'\0';
    return true;
  }
  uint8_t GetMask(int kind, int col, int point) const override {
    const TestColumn* c = Col(kind, col);
    // A point out of range reads as 0, the same as a valid status.
    if (c == nullptr || point < 0 || point >= static_cast<int>(c->status.size())) return 0;
    return c->status[static_cast<size_t>(point)];
  }
  double GetValue(int kind, int col, int point) const override {
    const TestColumn* c = Col(kind, col);
    // A point out of range reads as 0.0, which cannot be told apart from a stored zero.
    if (c == nullptr || point < 0 || point >= static_cast<int>(c->values.size())) return 0.0;
    return c->values[static_cast<size_t>(point)];
  }
  bool SetValue(int kind, int col, int point, double value) override {
    TestColumn* c = Col(kind, col);
    if (c == nullptr || point < 0 || point >= static_cast<int>(c->values.size())) return false;
    c->values[static_cast<size_t>(point)] = value;
    return true;
  }
  bool SetMask(int kind, int col, int point, uint8_t status) override {
    TestColumn* c = Col(kind, col);
    if (c == nullptr || point < 0 || point >= static_cast<int>(c->status.size())) return false;
    c->status[static_cast<size_t>(point)] = status;
    // For example, status 0x0F keeps placeholder, while 0x0E clears it.
    if ((status & 0x0F) != 0x0F) c->placeholder = false;
    return true;
  }
  void ClearColumnEmptyFlag(int kind, int col) override {
    if (TestColumn* c = Col(kind, col)) c->placeholder = false;
  }
  void SetDataChanged() override { ++data_changed; }
  void SetModifiedFlag(bool m) override {
    ++modified_calls;
    modified = m;
  }
  bool TakeUndoSnapshot() override {
    ++undo_snapshots;
    // Each snapshot overwrites the previous copy of both sets, so only the latest one is kept;
    // undo_snapshots counts the calls.
    undo_copy[0] = sets[0];
    undo_copy[1] = sets[1];
    return true;
  }
  std::vector<TestColumn> undo_copy[2];

 private:
  static bool Valid(int kind) { return kind == 0 || kind == 1; }
  // Returns null for a kind other than 0 or 1, or a column out of range. The const and non-const
  // overloads make the same checks, for the getters and setters respectively.
  const TestColumn* Col(int kind, int col) const {
    if (!Valid(kind) || col < 0 || col >= static_cast<int>(sets[kind].size())) return nullptr;
    return &sets[kind][static_cast<size_t>(col)];
  }
  TestColumn* Col(int kind, int col) {
    if (!Valid(kind) || col < 0 || col >= static_cast<int>(sets[kind].size())) return nullptr;
    return &sets[kind][static_cast<size_t>(col)];
  }
};

}  // namespace velamor::testing
