// The grid clipboard: copied blocks as Tab-separated text, pastes through
// the expression-only evaluator, empty points as empty fields, one undo
// snapshot per paste or clear.
#include <gtest/gtest.h>

#include <string>

#include "datasheet/grid_cells.h"
#include "datasheet/grid_clipboard.h"
#include "support/test_cell_source.h"

using namespace velamor::datasheet;
using velamor::testing::TestCellSource;
using velamor::testing::TestColumn;

namespace {

// An evaluator that refuses anything but a plain number, standing for the
// calculator's expression-only mode (which gives "! Invalid expression."
// for a command word).
class NumbersOnly : public CellEvaluator {
 public:
  bool Evaluate(const wchar_t* text, const wchar_t* format, wchar_t* result, int capacity, double* value,
                std::wstring* message) override {
    ++calls;
    wchar_t* end = nullptr;
    const double v = std::wcstod(text, &end);
    if (end == text || *end != L'\0') {
      if (message) *message = L"! Invalid expression.";
      return false;
    }
    FormatCellValue(v, format, result, capacity);
    if (value) *value = v;
    return true;
  }
  int calls = 0;
};

struct Sheet {
  explicit Sheet(int cols = 3, int points = 10) {
    source.sets[0] = TestCellSource::Columns(cols, points);
    for (auto& c : source.sets[0]) c.format = L"%.1f";
    grid.SetRowCount(points + 1, 20);
    grid.SetColumnCount(cols + 1, 60);
    grid.SetFixedRowCount(1, 20);
    grid.SetFixedColumnCount(1, 40);
  }
  GridCellTarget Target() { return GridCellTarget{&grid, &source, &eval, 0}; }
  std::wstring Text(int row, int col) {
    wchar_t t[CELL_TEXT_CAPACITY] = {};
    CellTextFromSource(&source, 0, row, col, t, nullptr);
    return t;
  }
  std::wstring Copy() {
    auto text = CopyTextFromGrid(grid, [this](int r, int c) { return Text(r, c); });
    return text ? *text : L"<none>";
  }
  TestCellSource source;
  NumbersOnly eval;
  GridHost host;
  GridCore grid{&host};
};

}  // namespace

TEST(GridClipboard, CopyGivesTabsAndCrLfWithEmptyPointsEmpty) {
  Sheet s;
  s.source.sets[0][1].status[1] = 0xFF;  // point 1 of column 1 empty
  s.grid.SetSelectedRange(1, 1, 3, 2);
  EXPECT_EQ(s.Copy(), L"0\t1000\r\n1\t\r\n2\t1002");
  s.grid.layout().SetColumnWidthRaw(2, 0);
  s.grid.layout().SetRowHeightRaw(2, 0);
  s.grid.SetSelectedRange(1, 1, 3, 3);
  EXPECT_EQ(s.Copy(), L"0\t2000\r\n2\t2002") << "hidden rows and columns are left out";
  s.grid.ResetSelectedRange();
  EXPECT_EQ(s.Copy(), L"<none>");
}

TEST(GridClipboard, PasteRoundTripsACopiedBlock) {
  Sheet s;
  s.source.sets[0][0].status[2] = 0xFF;
  s.grid.SetSelectedRange(1, 1, 3, 2);
  const std::wstring copied = s.Copy();
  ASSERT_EQ(PasteTextToGrid(s.Target(), 5, 2, copied, true), 1);
  EXPECT_EQ(s.source.undo_snapshots, 1);
  EXPECT_EQ(s.source.sets[0][1].values[4], 0.0);
  EXPECT_EQ(s.source.sets[0][2].values[4], 1000.0);
  EXPECT_EQ(s.source.sets[0][1].status[6], 0xFF) << "an empty field pastes as an empty point";
  EXPECT_EQ(s.source.sets[0][2].values[6], 1002.0) << "a leading Tab is an empty first field";
  EXPECT_EQ(s.grid.GetSelectedCellRange(), (CellRange{5, 2, 7, 3}));
}

TEST(GridClipboard, PasteSeparatorsAndLimits) {
  struct Case {
    const wchar_t* text;
    int row, col;
    int result;
    std::vector<std::pair<int, double>> expect;  // (grid column in row `row`, value)
  } cases[] = {
      {L"5;6", 1, 1, 1, {{1, 5}, {2, 6}}},
      {L"5 6", 1, 1, 1, {{1, 5}, {2, 6}}},
      {L";5;6", 1, 1, 1, {{1, 5}, {2, 6}}},   // a leading ";" or space is skipped
      {L" 5 6", 1, 1, 1, {{1, 5}, {2, 6}}},
      {L"\t5\t6", 1, 1, 1, {{2, 5}, {3, 6}}},  // a leading Tab is an empty first field
      {L"5;;7", 1, 1, 1, {{1, 5}, {3, 7}}},
      {L"5;6;7;8;9", 1, 2, 1, {{2, 5}, {3, 6}}},  // beyond the grid: dropped
      {L"", 1, 1, 0, {}},
  };
  for (const Case& c : cases) {
    Sheet s;
    EXPECT_EQ(PasteTextToGrid(s.Target(), c.row, c.col, c.text, false), c.result);
    for (auto [col, v] : c.expect) EXPECT_EQ(s.source.sets[0][col - 1].values[c.row - 1], v);
  }
  Sheet two;
  ASSERT_EQ(PasteTextToGrid(two.Target(), 1, 1, L"5;;7", false), 1);
  EXPECT_EQ(two.source.sets[0][1].status[0], 0xFF) << "two semicolons give an empty middle value";
  Sheet big;
  EXPECT_EQ(PasteTextToGrid(big.Target(), 1, 1, std::wstring(kPasteMaxBytes, L'1'), false), 0);
  EXPECT_EQ(big.source.undo_snapshots, 0);
}

TEST(GridClipboard, PasteOfCommandWordsChangesNothing) {
  Sheet s;
  const std::vector<double> before = s.source.sets[0][0].values;
  ASSERT_EQ(PasteTextToGrid(s.Target(), 1, 1, L"reset\r\nclear\r\nquit", false), 1);
  EXPECT_EQ(s.source.sets[0][0].values, before);
  EXPECT_EQ(s.eval.calls, 3);
}

TEST(GridClipboard, PasteSkipsMaskedCellsAndStopsAtTheLastRow) {
  Sheet s(2, 12);
  s.source.sets[0][0].status[3] = 0x01;
  std::wstring column;
  for (int i = 0; i < 20; ++i) column += std::to_wstring(100 + i) + L"\r\n";
  ASSERT_EQ(PasteTextToGrid(s.Target(), 2, 1, column, true), 1);
  EXPECT_EQ(s.source.sets[0][0].values[1], 100.0);
  EXPECT_EQ(s.source.sets[0][0].values[3], 3.0) << "the masked cell keeps its value";
  EXPECT_EQ(s.source.sets[0][0].values[11], 110.0);
  EXPECT_EQ(s.grid.GetSelectedCellRange().max_row, 12);
  Sheet masked(2, 12);
  masked.source.sets[0][0].status[0] = 0x01;
  EXPECT_EQ(PasteTextToGrid(masked.Target(), 1, 1, L"1", false), 0) << "the paste cell itself is masked";
}

TEST(GridClipboard, PasteRefusesColumnsOver512Points) {
  Sheet ok(1, 512);
  EXPECT_EQ(PasteTextToGrid(ok.Target(), 1, 1, L"1", false), 1);
  Sheet over(1, 513);
  EXPECT_EQ(PasteTextToGrid(over.Target(), 1, 1, L"1", false), 0);
}

// Inside pasted text an empty line is a row with one empty field; only a
// line end at the very end of the text is ignored.
TEST(GridClipboard, EmptyLinesPasteAsEmptyPoints) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> rows;  // column 2, grid rows 1 to 4 afterwards
  } cases[] = {
      {L"5\r\n\r\n7", {L"5", L"", L"7", L"1003"}},
      {L"5\n\n7", {L"5", L"", L"7", L"1003"}},
      {L"5\r\n", {L"5", L"1001", L"1002", L"1003"}},
      {L"5\r\n\r\n", {L"5", L"", L"1002", L"1003"}},
      {L"\r\n", {L"", L"1001", L"1002", L"1003"}},
      {L"\r\n\r\n6", {L"", L"", L"6", L"1003"}},
  };
  for (const Case& c : cases) {
    Sheet s;
    ASSERT_EQ(PasteTextToGrid(s.Target(), 1, 2, c.text, false), 1);
    std::vector<std::wstring> rows;
    for (int r = 1; r <= 4; ++r) rows.push_back(s.Text(r, 2));
    EXPECT_EQ(rows, c.rows);
  }
  // A one-column block holding an empty point comes back from Copy then Paste.
  Sheet s;
  s.source.sets[0][1].status[1] = 0xFF;
  s.grid.SetSelectedRange(1, 2, 3, 2);
  const std::wstring copied = s.Copy();
  EXPECT_EQ(copied, L"1000\r\n\r\n1002");
  ASSERT_EQ(PasteTextToGrid(s.Target(), 6, 2, copied, true), 1);
  EXPECT_EQ(s.Text(6, 2), L"1000");
  EXPECT_EQ(s.source.sets[0][1].status[6], 0xFF);
  EXPECT_EQ(s.Text(8, 2), L"1002");
  EXPECT_EQ(s.grid.GetSelectedCellRange(), (CellRange{6, 2, 8, 2}));
}

// Clear empties the selected cells that can be edited: masked points and
// the headings keep what they hold. One snapshot covers the whole clear,
// and a clear that changes no cell takes none and marks nothing.
TEST(GridClipboard, ClearEmptiesEditableSelectedCellsWithOneSnapshot) {
  Sheet s;
  s.source.sets[0][1].status[2] = 0x01;  // masked
  s.grid.SetSelectedRange(0, 0, 4, 2);   // with the headings
  ASSERT_TRUE(ClearSelectedCells(s.Target()));
  EXPECT_EQ(s.source.undo_snapshots, 1);
  EXPECT_TRUE(s.source.modified);
  EXPECT_EQ(s.source.sets[0][0].status[1], 0xFF);
  EXPECT_EQ(s.source.sets[0][1].status[3], 0xFF);
  EXPECT_EQ(s.source.sets[0][1].status[2], 0x01) << "a masked point stays masked";
  EXPECT_EQ(s.source.sets[0][1].values[2], 1002.0) << "and keeps its value";
  EXPECT_EQ(s.source.sets[0][0].status[4], 0x00);

  struct Case {
    const char* name;
    std::vector<CellId> selected;
  } unchanged[] = {
      {"cells already empty", {{2, 1}, {3, 1}, {4, 1}}},
      {"a masked cell", {{3, 2}}},
      {"headings", {{0, 1}, {0, 2}, {5, 0}, {0, 0}}},
  };
  for (const Case& c : unchanged) {
    s.source.undo_snapshots = 0;
    s.source.modified = false;
    s.grid.selection().Clear();
    for (const CellId& cell : c.selected) s.grid.selection().Insert(cell.row, cell.col);
    EXPECT_FALSE(ClearSelectedCells(s.Target())) << c.name;
    EXPECT_EQ(s.source.undo_snapshots, 0) << c.name;
    EXPECT_FALSE(s.source.modified) << c.name;
  }
  s.grid.ResetSelectedRange();
  EXPECT_FALSE(ClearSelectedCells(s.Target()));
  s.grid.SetSelectedRange(5, 1, 5, 1);
  s.grid.editable = false;
  EXPECT_FALSE(ClearSelectedCells(s.Target()));
  EXPECT_EQ(s.source.sets[0][0].status[4], 0x00);
}

// A paste whose cells all end up holding what they held changes nothing:
// no undo snapshot (so a redo stays), no modified mark, no column newly
// marked as holding data. A cell counts as changed by its stored value and
// its empty state, not by the text pasted: "1.0" over a stored 1 changes
// nothing, and neither does a cell's own shown text over a value that holds
// more digits than the format shows.
TEST(GridClipboard, PasteThatChangesNoCellChangesNothing) {
  struct Case {
    const char* name;
    int row, col;
    const wchar_t* text;  // none: the copied block (1, 1) to (3, 2)
  } unchanged[] = {
      {"the copied block back onto itself", 1, 1, nullptr},
      {"the same numbers written otherwise", 2, 1, L"1.0\t1001.00\r\n2e0\t+1002"},
      {"an empty field over an empty point", 4, 1, L"\t1003"},
      {"words the calculator refuses", 1, 1, L"reset\tclear\r\nquit"},
      {"the shown text over a value with more digits", 6, 2, L"1005.3"},
      {"a masked cell and a value beyond the grid", 7, 1, L"6\t99\t2006\t9"},
  };
  for (const Case& c : unchanged) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.source.sets[0][0].status[3] = 0xFF;      // empty
    s.source.sets[0][1].values[5] = 1005.26;  // shown as "1005.3"
    s.source.sets[0][1].status[6] = 0x01;      // masked
    s.grid.SetSelectedRange(1, 1, 3, 2);
    const std::wstring text = c.text != nullptr ? std::wstring(c.text) : s.Copy();
    const std::vector<TestColumn> before = s.source.sets[0];
    bool changed = true;
    ASSERT_EQ(PasteTextToGrid(s.Target(), c.row, c.col, text, true, &changed), 1) << "the text is taken";
    EXPECT_FALSE(changed);
    EXPECT_EQ(s.source.undo_snapshots, 0);
    EXPECT_EQ(s.source.modified_calls, 0);
    for (size_t k = 0; k < before.size(); ++k) {
      EXPECT_EQ(s.source.sets[0][k].values, before[k].values) << "column " << k;
      EXPECT_EQ(s.source.sets[0][k].status, before[k].status) << "column " << k;
      EXPECT_TRUE(s.source.sets[0][k].placeholder) << "column " << k;
    }
  }

  // One changed cell among unchanged ones: one snapshot, taken before it.
  struct Changing {
    const char* name;
    const wchar_t* text;
    int col, point;
    double value;
    uint8_t status;
  } changing[] = {
      {"a new value", L"0\t1000\r\n1\t7", 1, 1, 7.0, 0x00},
      {"the stored value over an empty point", L"0\r\n1\r\n2\r\n3", 0, 3, 3.0, 0x00},
      {"an empty field over a value", L"0\t1000\r\n\t1001", 0, 1, 0.0, 0xFF},
  };
  for (const Changing& c : changing) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.source.sets[0][0].status[3] = 0xFF;
    const std::vector<TestColumn> before = s.source.sets[0];
    bool changed = false;
    ASSERT_EQ(PasteTextToGrid(s.Target(), 1, 1, c.text, true, &changed), 1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(s.source.undo_snapshots, 1);
    EXPECT_TRUE(s.source.modified);
    EXPECT_EQ(s.source.sets[0][c.col].values[c.point], c.value);
    EXPECT_EQ(s.source.sets[0][c.col].status[c.point], c.status);
    ASSERT_EQ(s.source.undo_copy[0].size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
      EXPECT_EQ(s.source.undo_copy[0][k].values, before[k].values) << "the snapshot holds the sheet before";
      EXPECT_EQ(s.source.undo_copy[0][k].status, before[k].status) << "the snapshot holds the sheet before";
    }
  }
}
