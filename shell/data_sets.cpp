// The data-set accessors of a document.
#include "shell/data_sets.h"

#include <cstring>
#include <string>

#include "shell/library_call.h"

namespace {

// Whether a point's status byte lets a fit use it: neither masked nor empty.
bool point_used(uint8_t status) {
  const int low = status & 0x0F;
  return low != ML_POINT_MASKED && low != ML_POINT_EMPTY;
}

// A measured row of these status bytes leaves: the models that used its
// point (F and the model's own column both used) lose their results.
void forget_results_of_row(DocumentData* data, const uint8_t* status, int count) {
  if (data == nullptr || count < DOC_DATA_COLUMNS) return;
  for (int k = 0; k < DOC_FIT_MODELS; ++k)
    if (point_used(status[DOC_COL_F]) && point_used(status[k + 1])) ForgetModelResult(&data->models[k]);
}

bool usable(const DataColumn* c) {
  return c != nullptr && c->values != nullptr && c->status != nullptr && c->length >= 1 &&
         c->length <= ML_MAX_POINTS;
}

void copy_out(wchar_t* text, size_t capacity, const std::wstring& s) {
  if (text == nullptr || capacity == 0) return;
  ml_copy_text(text, s.c_str(), capacity);
}

}  // namespace

int DataSets::SetCount(int set) const {
  if (data_ == nullptr) return 0;
  int n = set == DOC_SET_DATA ? data_->data_count : set == DOC_SET_FIT ? data_->fit_count : 0;
  const int room = set == DOC_SET_DATA ? DOC_DATA_COLUMNS : DOC_FIT_COLUMNS;
  return n < 0 ? 0 : (n > room ? room : n);
}

DataColumn* DataSets::SetColumns(int set) const {
  if (data_ == nullptr) return nullptr;
  if (set == DOC_SET_DATA) return data_->data;
  if (set == DOC_SET_FIT) return data_->fit;
  return nullptr;
}

DataColumn* DataSets::Column(int set, int column) const {
  if (column < 0 || column >= SetCount(set)) return nullptr;
  return &SetColumns(set)[column];
}

DataColumn* DataSets::Point(int set, int column, int point) const {
  DataColumn* c = Column(set, column);
  if (!usable(c) || point < 0 || point >= c->length) return nullptr;
  return c;
}

double DataSets::GetValue(int set, int column, int point) const {
  const DataColumn* c = Point(set, column, point);
  return c != nullptr ? c->values[point] : 0.0;
}

int DataSets::SetValue(int set, int column, int point, double value) {
  DataColumn* c = Point(set, column, point);
  if (c == nullptr) return 0;
  // A measured value that changes leaves no fit result known for it.
  if (set == DOC_SET_DATA && std::memcmp(&c->values[point], &value, sizeof value) != 0)
    ForgetResultsOfColumn(data_, column);
  c->values[point] = value;
  return 1;
}

int DataSets::GetMask(int set, int column, int point) const {
  const DataColumn* c = Point(set, column, point);
  return c != nullptr ? c->status[point] : 0;
}

int DataSets::SetMask(int set, int column, int point, uint8_t status) {
  DataColumn* c = Point(set, column, point);
  if (c == nullptr) return 0;
  // A mask set or cleared, or a point emptied or filled, changes the points a fit uses.
  if (set == DOC_SET_DATA && c->status[point] != status) ForgetResultsOfColumn(data_, column);
  c->status[point] = status;
  if ((status & 0x0F) == ML_POINT_VALID) c->empty = 0;
  return 1;
}

int DataSets::ClearColumnEmptyFlag(int set, int column) {
  DataColumn* c = Column(set, column);
  if (c == nullptr) return 0;
  c->empty = 0;
  return 1;
}

int DataSets::GetColumnFormat(int set, int column, wchar_t* text, size_t capacity) const {
  const DataColumn* c = Column(set, column);
  if (c == nullptr || text == nullptr || capacity == 0) return 0;
  ml_copy_text(text, c->format, capacity);
  return 1;
}

int DataSets::GetColumnHeading(int set, int column, wchar_t* text, size_t capacity) const {
  const DataColumn* c = Column(set, column);
  if (c == nullptr || text == nullptr || capacity == 0) return 0;
  const std::wstring name = c->name;
  const std::wstring label = c->label;
  switch (c->heading & 0xF0) {
    case ML_HEADING_LABEL:
      copy_out(text, capacity, label);
      break;
    case ML_HEADING_NAME:
      copy_out(text, capacity, name);
      break;
    case ML_HEADING_BOTH: {
      const uint8_t kind = c->kind & 0xF0;
      const wchar_t* mark = kind == ML_KIND_X ? L"X" : kind == ML_KIND_Y ? L"Y" : L"";
      copy_out(text, capacity, L"[" + name + mark + L"] " + label);
      break;
    }
    default:
      break;  // the text stays as it was
  }
  return 1;
}

int DataSets::GetRowCount(int set, int column) const {
  const DataColumn* c = Column(set, column);
  return c != nullptr ? c->length : 0;
}

int DataSets::InsertRow(int set, int point) {
  const int n = SetCount(set);
  DataColumn* columns = SetColumns(set);
  if (n < 1 || !usable(&columns[0]) || point < 0 || point >= columns[0].length) return -1;
  // Every column must take the row before any does.
  for (int i = 0; i < n; ++i) {
    const DataColumn& c = columns[i];
    if (!usable(&c) || point >= c.length || c.length >= ML_MAX_POINTS) return -1;
  }
  for (int i = 0; i < n; ++i) {
    DataColumn* c = &columns[i];
    if (!LibraryCall(ctx_, [&] { ml_vector_insert(c, point, 0.0, ctx_); })) {
      // Take the row out of the columns that got it, so the set stays whole.
      for (int j = 0; j < i; ++j) LibraryCall(ctx_, [&] { ml_vector_rem(&columns[j], point + 1, point + 1, ctx_); });
      return -1;
    }
    c->status[point + 1] = ML_POINT_NEW;
  }
  return point + 1;
}

int DataSets::DeleteRow(int set, int point) {
  const int n = SetCount(set);
  DataColumn* columns = SetColumns(set);
  if (n < 1 || !usable(&columns[0]) || point < 0 || point >= columns[0].length) return -1;
  // Removing a column's last point would wipe the column record itself
  // (ids, name, label, format), so a set keeps at least one row.
  for (int i = 0; i < n; ++i) {
    const DataColumn& c = columns[i];
    if (!usable(&c) || point >= c.length || c.length < 2) return -1;
  }
  double values[DOC_DATA_COLUMNS];
  uint8_t status[DOC_DATA_COLUMNS];
  for (int i = 0; i < n; ++i) {
    values[i] = columns[i].values[point];
    status[i] = columns[i].status[point];
  }
  for (int i = 0; i < n; ++i) {
    DataColumn* c = &columns[i];
    if (!LibraryCall(ctx_, [&] { ml_vector_rem(c, point, point, ctx_); })) {
      // Put the row back into the columns that lost it.
      for (int j = 0; j < i; ++j) {
        DataColumn* back = &columns[j];
        if (LibraryCall(ctx_, [&] { ml_vector_insert(back, point - 1, values[j], ctx_); }))
          back->status[point] = status[j];
      }
      return -1;
    }
  }
  // The models that used the point lose their results.
  if (set == DOC_SET_DATA) forget_results_of_row(data_, status, n);
  return point;
}

int DataSets::SortColumns(int set, int key, int descending, const uint8_t* moves) {
  const int n = SetCount(set);
  DataColumn* columns = SetColumns(set);
  if (n < 1 || key < 0 || key >= n) return 0;
  const int end = columns[0].length - 1;
  const bool ok = LibraryCall(ctx_, [&] { ml_vector_sort(columns, n, key, descending ? 0 : 1, moves, end, ctx_); });
  // Sorted, the points pair other values or add up in another order.
  if (set == DOC_SET_DATA)
    for (int i = 0; i < n; ++i) ForgetResultsOfColumn(data_, i);
  if (log_ != nullptr) {
    if (ok) {
      log_->OutputMessage(L"Column sorting done.\r\n", 1, 0, 0, -1);
    } else {
      const std::wstring text = std::wstring(L"Column sorting error: ") + ctx_->message + L"\r\n";
      log_->OutputMessage(text.c_str(), 1, 0, 0, -1);
    }
  }
  return ok ? 1 : 0;
}

DataColumn* DataSets::GetColumns(int set, int* count) {
  const int n = SetCount(set);
  DataColumn* columns = n > 0 ? SetColumns(set) : nullptr;
  if (count != nullptr) *count = columns != nullptr ? n : 0;
  return columns;
}

DataColumn* DataSets::GetColumn(int set, int index, int id) {
  if (id > 0) {
    DataColumn* columns = SetColumns(set);
    for (int i = 0; i < SetCount(set); ++i) {
      if (columns[i].id == id) return &columns[i];
    }
    return nullptr;
  }
  return Column(set, index);
}

ColumnStatistics* DataSets::GetColumnStatistics(int set, int column) {
  if (set != DOC_SET_DATA || Column(set, column) == nullptr) return nullptr;
  return &data_->stats[column];
}

FitModel* DataSets::GetFitModel(int index) {
  if (data_ == nullptr || index < 0 || index >= SetCount(DOC_SET_FIT) - 1) return nullptr;
  return &data_->models[index];
}

int DataSets::GetFitColumnCount(int set) const { return set == DOC_SET_FIT ? SetCount(DOC_SET_FIT) : 0; }

int DataSets::GetFitColumnCount() const { return SetCount(DOC_SET_FIT); }
