#pragma once
// A new document as the column tools see it: the document model with its
// six columns of 100 points, the column-document hooks counting views
// updates and modified marks, and a grid sized to the measured set.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "datasheet/column_commands.h"
#include "datasheet/grid_core.h"
#include "mathlib/mathlib.h"
#include "plotlib/plotlib.h"
#include "shell/document_model.h"
#include "support/fake_services.h"

namespace column_test {

struct ColumnDoc : velamor::datasheet::ColumnDocument {
  ColumnDoc() : model(&ctx, &log) {
    ml_init(&ctx);
    std::memset(static_cast<void*>(graph.get()), 0, sizeof(PlotRecord));
    pl_init(graph.get());
    EXPECT_TRUE(model.InitDocumentData());
    EXPECT_TRUE(model.CreatePlots(graph.get()));
    EXPECT_TRUE(model.MakeNewDocument(1, FitDefaults{}));
  }
  DataSets* Sets() override { return &model; }
  bool SaveUndoState() override {
    ++snapshots;
    return model.SaveUndoState() != 0;
  }
  void UpdateAllViews() override { ++views_updated; }
  void SetModifiedFlag() override { ++modified; }
  int32_t* BusyFlag() override { return model.GetBusyFlag(); }
  void ForgetResultsChangedSinceSnapshot() override { model.ForgetResultsChangedSinceSnapshot(); }
  DataColumn& Col(int set, int i) { return set == 0 ? model.Data()->data[i] : model.Data()->fit[i]; }

  MathContext ctx{};
  velamor::testing::RecordingLog log;
  std::unique_ptr<PlotRecord> graph = std::make_unique<PlotRecord>();
  DocumentModel model;
  int snapshots = 0;
  int views_updated = 0;
  int modified = 0;
};

// A grid of the set's columns and points, heading row and column fixed.
inline void SizeGrid(velamor::datasheet::GridCore& grid, DataSets& sets, int kind) {
  int n = 0;
  sets.GetColumns(kind, &n);
  const int points = n > 0 ? sets.GetRowCount(kind, 0) : 0;
  grid.SetRowCount(points + 1, 20);
  grid.SetColumnCount(n + 1, 80);
  grid.SetFixedRowCount(1, 20);
  grid.SetFixedColumnCount(1, 40);
}

}  // namespace column_test
