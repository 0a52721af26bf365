// Resizing with an undo of a failed attempt.
#include "fitting/column_resize.h"

#include <vector>

namespace velamor::fitting {

namespace {

// One column's values, status bytes and range as they were.
struct ColumnBackup {
  // Copies of the column's values and status bytes, empty when it had none.
  std::vector<double> values;
  std::vector<uint8_t> status;
  int32_t first = 0;
  int32_t last = 0;
  uint8_t empty = 0;
};

ColumnBackup Keep(const DataColumn* c) {
  ColumnBackup b;
  // A column without values or points keeps only its range and empty flag, and PutBack then leaves
  // it alone.
  if (c->values != nullptr && c->length > 0) {
    b.values.assign(c->values, c->values + c->length);
    b.status.assign(c->status, c->status + c->length);
  }
  b.first = c->first;
  b.last = c->last;
  b.empty = c->empty;
  return b;
}

void PutBack(DataColumn* c, const ColumnBackup& b) {
  const int n = static_cast<int>(b.values.size());
  if (n == 0) return;
  // The column is resized back only when its length differs; if that fails, this column stays as
  // the failed attempt left it.
  if (c->length != n && ml_vector_resize(c, n) != 0) return;
  for (int i = 0; i < n; ++i) {
    c->values[i] = b.values[i];
    c->status[i] = b.status[i];
  }
  c->first = b.first;
  c->last = b.last;
  c->empty = b.empty;
}

bool ResizeOne(DataColumn* c, int points, MathContext* ctx) {
  const int n = c->length;
  // Shrinking removes the indices from points to n-1 in one call; for example, n=100 and points=40
  // remove 40 to 99.
  if (points < n) {
    ctx->status = 0;
    ml_vector_rem(c, points, n - 1, ctx);
    return ctx->status == 0;
  }
  for (int i = n; i < points; ++i) {
    // The status is reset before each append so that an earlier value does not read as this call's
    // failure.
    ctx->status = 0;
    ml_vector_add(c, 0.0, ctx);
    if (ctx->status != 0) return false;
    c->status[c->length - 1] = ML_POINT_NEW;
  }
  return true;
}

}  // namespace

bool ResizeColumns(DataColumn* const* columns, int count, int points, MathContext* ctx) {
  if (ctx == nullptr || columns == nullptr) return false;
  std::vector<ColumnBackup> kept;
  kept.reserve(static_cast<size_t>(count));
  // Every column is backed up before any change, so a failure on the third column also restores
  // the first two.
  for (int i = 0; i < count; ++i) kept.push_back(Keep(columns[i]));
  for (int i = 0; i < count; ++i) {
    if (columns[i]->length == points) continue;
    if (!ResizeOne(columns[i], points, ctx)) {
      // The library's message stays in the context for the caller's report.
      const int32_t status = ctx->status;
      for (int k = 0; k < count; ++k) PutBack(columns[k], kept[static_cast<size_t>(k)]);
      ctx->status = status != 0 ? status : 1;
      return false;
    }
  }
  ctx->status = 0;
  return true;
}

}  // namespace velamor::fitting
