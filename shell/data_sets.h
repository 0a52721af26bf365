// The data-set accessors: the datasheets, column tools and dialogs address a
// document's columns by data set and number through these, never through
// the record itself. Data set 0 is the three measured columns, data set 1
// the three fit columns. Every accessor answers its failure value for any
// other set, a column outside the set or a point outside the column, and
// reports nothing (sorting logs its outcome). Qt-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "shell/document_data.h"

inline constexpr int DOC_SET_DATA = 0;
inline constexpr int DOC_SET_FIT = 1;
// Room for a column heading: "[" name "X] " label and the terminator.
inline constexpr size_t DOC_HEADING_CHARS = 64;
inline constexpr size_t DOC_FORMAT_CHARS = 16;

class DataSets {
 public:
  DataSets(MathContext* ctx, velamor::OutputLog* log) : ctx_(ctx), log_(log) {}
  virtual ~DataSets() = default;

  double GetValue(int set, int column, int point) const;
  int SetValue(int set, int column, int point, double value);
  int GetMask(int set, int column, int point) const;
  int SetMask(int set, int column, int point, uint8_t status);
  int ClearColumnEmptyFlag(int set, int column);
  // Copies the number format (capacity DOC_FORMAT_CHARS or more).
  int GetColumnFormat(int set, int column, wchar_t* text, size_t capacity = DOC_FORMAT_CHARS) const;
  // The heading by the column's heading mode (capacity DOC_HEADING_CHARS or more).
  int GetColumnHeading(int set, int column, wchar_t* text, size_t capacity = DOC_HEADING_CHARS) const;
  int GetRowCount(int set, int column) const;
  // A row of 0.0 (status 0xFF) after `point` in every column of the set;
  // the new row's index, or -1 with the set unchanged.
  int InsertRow(int set, int point);
  // Removes row `point` from every column of the set; the point, or -1
  // with the set unchanged.
  int DeleteRow(int set, int point);
  // Sorts the set on the key column, moving the columns flagged 1.
  int SortColumns(int set, int key, int descending, const uint8_t* moves);
  DataColumn* GetColumns(int set, int* count);
  // With id above 0 the set's column of that id, else the column at index.
  DataColumn* GetColumn(int set, int index, int id);
  ColumnStatistics* GetColumnStatistics(int set, int column);
  FitModel* GetFitModel(int index);
  int GetFitColumnCount(int set) const;
  int GetFitColumnCount() const;

  DocumentData* Data() const { return data_; }
  MathContext* Context() const { return ctx_; }

 protected:
  // The record the accessors work on; its owner sets it once.
  void SetRecord(DocumentData* data) { data_ = data; }
  velamor::OutputLog* Log() const { return log_; }

 private:
  int SetCount(int set) const;
  DataColumn* SetColumns(int set) const;
  DataColumn* Column(int set, int column) const;
  DataColumn* Point(int set, int column, int point) const;

  DocumentData* data_ = nullptr;
  MathContext* ctx_;
  velamor::OutputLog* log_;
};
