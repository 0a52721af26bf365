#pragma once
// Gives every column of a document record `n` points of distinct values
// (no test framework needed, so the benchmarks use it too).
#include "mathlib/mathlib.h"
#include "shell/document_data.h"

namespace doc_test {

inline bool grow_column(DataColumn* c, int n, double base, MathContext* ctx) {
  DataColumn attributes = *c;
  ctx->status = 0;
  ml_vector_delete(c, ctx);
  ctx->status = 0;
  if (ml_vector_create(c, n, attributes.id, attributes.name, ctx) != 0) return false;
  ctx->status = 0;
  attributes.first = 0;
  attributes.last = n - 1;
  ml_vector_dup_attr(c, &attributes, ctx);
  for (int i = 0; i < n; ++i) {
    c->values[i] = base * (1.0 + i);
    c->status[i] = 0;
  }
  return true;
}

inline bool grow_document(DocumentData* d, int n, MathContext* ctx) {
  for (int k = 0; k < DOC_DATA_COLUMNS; ++k) {
    if (!grow_column(&d->data[k], n, 100.0 * (k + 1), ctx)) return false;
    if (!grow_column(&d->fit[k], n, 0.5 * (k + 1), ctx)) return false;
  }
  return true;
}

}  // namespace doc_test
