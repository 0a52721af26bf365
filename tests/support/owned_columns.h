// Data columns that a test or benchmark owns: made by the math library's
// column operations, each of `length` points (values 0, status "no value
// yet"), ids 1, 2, ... in order, deleted when the set goes. Qt-free.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "mathlib/mathlib.h"

namespace velamor::testing {

class OwnedColumns {
 public:
  // `length` 0 leaves the records empty, for operations that make columns.
  OwnedColumns(int count, int length) : cols_(static_cast<size_t>(count)) {
    ml_init(&ctx_);
    for (int c = 0; c < count && length > 0; ++c) {
      ctx_.status = 0;
      EXPECT_EQ(ml_vector_create(&cols_[static_cast<size_t>(c)], length, c + 1, nullptr, &ctx_), 0);
    }
  }
  ~OwnedColumns() {
    for (auto& c : cols_) {
      ctx_.status = 0;
      ml_vector_delete(&c, &ctx_);
    }
  }
  OwnedColumns(const OwnedColumns&) = delete;
  OwnedColumns& operator=(const OwnedColumns&) = delete;

  DataColumn* data() { return cols_.data(); }
  DataColumn& operator[](int i) { return cols_[static_cast<size_t>(i)]; }
  int count() const { return static_cast<int>(cols_.size()); }

  // Sets the points of column c from `values` (as many as fit), each valid.
  void fill(int c, const std::vector<double>& values) {
    DataColumn& col = (*this)[c];
    for (int i = 0; i < col.length && i < static_cast<int>(values.size()); ++i) {
      col.values[i] = values[static_cast<size_t>(i)];
      col.status[i] = ML_POINT_VALID;
    }
  }

 private:
  MathContext ctx_{};
  std::vector<DataColumn> cols_;
};

}  // namespace velamor::testing
