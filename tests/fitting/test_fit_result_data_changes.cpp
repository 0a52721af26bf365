// A fit result is known only for the measured points it was computed on:
// each way the datasheet, the import, the calculation and the mask page
// change the measured columns makes the results of the models whose points
// changed not known (F holds points of both models, CP of model 0, G/w of
// model 1), leaves the other model's alone, and Undo brings back what each
// model had. The routes run through the datasheet's own cell editing,
// clipboard and column commands on a document's data sets.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "datasheet/cell_editing.h"
#include "datasheet/column_document.h"
#include "datasheet/document_cell_source.h"
#include "datasheet/grid_cells.h"
#include "datasheet/grid_clipboard.h"
#include "fit_fixture.h"
#include "fitting/fit_report.h"
#include "fitting/fit_texts.h"

using namespace fit_test;
using namespace velamor::datasheet;

namespace {

const double kTruth[8] = {25.0, 2e-7, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};
const double kOther[8] = {40.0, 1e-7, 2e-9, 1e-9, 3e-9, 1e-5, 1e-9, 1e-3};
constexpr int kPoints = 60;
// The results the models hold before each route: as a fit leaves them.
constexpr double kResults[2] = {3.31275e-11, 9.28203e-12};

// The calculator's part in a cell edit or a paste: plain numbers only.
class PlainNumbers : public CellEvaluator {
 public:
  bool Evaluate(const wchar_t* text, const wchar_t* format, wchar_t* result, int capacity, double* value,
                std::wstring* message) override {
    // Read as the program reads numbers, in any locale.
    const wchar_t* end = nullptr;
    int overflow = 0;
    const double v = ml_strtod(text, &overflow, &end);
    if (end == text || *end != L'\0') {
      if (message != nullptr) *message = L"! Invalid expression.";
      return false;
    }
    FormatCellValue(v, format, result, capacity);
    if (value != nullptr) *value = v;
    return true;
  }
};

struct Routes {
  Routes() : target([this] { return d.host.ActiveChildFrame(); }, &dialogs) {
    d.Calculate(kTruth, kPoints, 100.0, 1e8, 1e-3);
    d.host.ShowDocumentView(d.doc, kViewPlotA, true);
    grid.SetRowCount(kPoints + 1, 20);
    grid.SetColumnCount(DOC_DATA_COLUMNS + 1, 80);
    grid.SetFixedRowCount(1, 20);
    grid.SetFixedColumnCount(1, 40);
    for (int k = 0; k < 2; ++k) {
      d.model(k)->result = kResults[k];
      d.model(k)->result_known = 1;
    }
  }
  GridCellTarget Cells() { return GridCellTarget{&grid, &source, &numbers, DOC_SET_DATA}; }
  // The text a cell shows (its column's format).
  std::wstring Shown(int row, int col) {
    wchar_t t[CELL_TEXT_CAPACITY] = {};
    CellTextFromSource(&source, DOC_SET_DATA, row, col, t, nullptr);
    return t;
  }
  // A cell typed as the grid's editor ends: the stored result of the text.
  void Type(int row, int col, const std::wstring& text) {
    CellEditing editing(&source, &numbers);
    std::wstring message;
    editing.FinishEdit(EditCell{DOC_SET_DATA, row, col}, text, &message);
  }
  ColumnCommands Commands() { return ColumnCommands(&grid, DOC_SET_DATA, &columns); }
  double& Value(int column, int point) { return d.measured(column)->values[point]; }

  FitDocument d;
  ScriptedDialogs dialogs;
  AnalysisCommands target;
  DocumentCellSource source{d.doc};
  PlainNumbers numbers;
  GridHost host;
  GridCore grid{&host};
  ZeltaColumnDocument columns{d.doc};
};

// The mask page of a session over the document's measured columns.
struct MaskPage {
  explicit MaskPage(Routes* r)
      : cols{r->d.measured(0), r->d.measured(1), r->d.measured(2)},
        mask(r->d.doc, cols, r->d.doc->DataChangedFlag(), r->d.doc->GetBusyFlag()) {
    mask.OnInitPage();
  }
  DataColumn* cols[3];
  FitMask mask;
};

}  // namespace

TEST(FitResultDataChanges, EachRouteForgetsTheResultsOfTheModelsWhosePointsChanged) {
  struct Case {
    const char* name;
    std::function<void(Routes&)> act;
    bool forgets[2];  // model 0 (CP), model 1 (G/w)
  };
  const std::vector<Case> cases = {
      {"a CP cell typed", [](Routes& r) { r.Type(11, 2, L"1.5e-9"); }, {true, false}},
      {"a G/w cell typed", [](Routes& r) { r.Type(11, 3, L"2.5e-10"); }, {false, true}},
      {"an F cell typed", [](Routes& r) { r.Type(11, 1, L"12345"); }, {true, true}},
      {"a cell typed as it shows already", [](Routes& r) { r.Type(11, 2, r.Shown(11, 2)); }, {false, false}},
      {"a paste into CP", [](Routes& r) { PasteTextToGrid(r.Cells(), 5, 2, L"1e-9\r\n2e-9", false); }, {true, false}},
      {"a paste into G/w", [](Routes& r) { PasteTextToGrid(r.Cells(), 5, 3, L"1e-10", false); }, {false, true}},
      {"a CP cell cleared",
       [](Routes& r) {
         r.grid.SetSelectedRange(7, 2, 7, 2);
         ClearSelectedCells(r.Cells());
       },
       {true, false}},
      {"G/w cells masked",
       [](Routes& r) {
         r.grid.SetSelectedRange(7, 3, 9, 3);
         GridEffects effects;
         r.Commands().ApplyMask(MaskOp::Mask, &effects);
       },
       {false, true}},
      {"CP unmasked where nothing is masked",
       [](Routes& r) {
         r.grid.SetSelectedRange(1, 2, kPoints, 2);
         GridEffects effects;
         r.Commands().ApplyMask(MaskOp::Unmask, &effects);
       },
       {false, false}},
      {"the rows sorted", [](Routes& r) { r.d.doc->SortColumns(DOC_SET_DATA, DOC_COL_F, 1, nullptr); }, {true, true}},
      {"a row deleted", [](Routes& r) { r.d.doc->DeleteRow(DOC_SET_DATA, 10); }, {true, true}},
      {"a row inserted", [](Routes& r) { r.d.doc->InsertRow(DOC_SET_DATA, 10); }, {false, false}},
      {"CP values set by a column dialog",
       [](Routes& r) {
         r.columns.SaveUndoState();
         for (int i = 0; i < kPoints; ++i) r.Value(DOC_COL_CP, i) *= 0.9;
         GridEffects effects;
         r.Commands().AfterColumnDialog(&effects);
       },
       {true, false}},
      {"a column dialog that set nothing",
       [](Routes& r) {
         r.columns.SaveUndoState();
         GridEffects effects;
         r.Commands().AfterColumnDialog(&effects);
       },
       {false, false}},
      {"an import",
       [](Routes& r) {
         r.d.host.prompter.ChooseFile(VELAMOR_TEST_DATA L"/noise-free-spectrum.txt");
         r.d.doc->OnImportAscii();
         EXPECT_EQ(r.d.measured(0)->length, 41);
       },
       {true, true}},
      {"Calculate Admittance with other values",
       [](Routes& r) {
         r.dialogs.calculation = [](CZeltaDoc*, CalcModel* calc) {
           std::memcpy(calc->fields.parameters, kOther, sizeof kOther);
           calc->fields.points = kPoints;
           calc->fields.first = 100.0;
           calc->fields.last = 1e8;
           ASSERT_TRUE(calc->Apply());
         };
         Exec(&r.target, ID_CALCULATE_ADMITTANCE);
       },
       {true, true}},
      {"the mask page's range masked",
       [](Routes& r) {
         MaskPage page(&r);
         page.mask.fields.mask = 1;
         page.mask.fields.from = r.Value(DOC_COL_F, 10);
         page.mask.fields.to = r.Value(DOC_COL_F, 50);
         page.mask.MaskAndSmooth();
         EXPECT_EQ(page.mask.status_text, kMaskDone);
       },
       {true, true}},
      {"the mask page's smoothing",
       [](Routes& r) {
         MaskPage page(&r);
         page.mask.fields.smooth = 1;
         page.mask.fields.order = 2;
         page.mask.MaskAndSmooth();
       },
       {true, true}},
      {"the mask page's Undo after a fit",
       [](Routes& r) {
         MaskPage page(&r);
         page.mask.fields.smooth = 1;
         page.mask.MaskAndSmooth();
         // A fit of the smoothed points, then the columns as they were.
         for (int k = 0; k < 2; ++k) r.d.model(k)->result_known = 1;
         page.mask.Undo();
       },
       {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Routes r;
    // The snapshot the command before took; each route takes its own too.
    r.d.doc->SaveUndoState();
    c.act(r);
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      const FitModel& m = *r.d.model(k);
      EXPECT_EQ(m.result_known, c.forgets[k] ? 0 : 1);
      EXPECT_EQ(m.result, c.forgets[k] ? 1.0 : kResults[k]);
      // The report says what the model knows.
      const std::wstring report = FitReportText(&m, &r.d.host.ctx);
      EXPECT_EQ(report.find(kChiSquareNotKnown) != std::wstring::npos, c.forgets[k]);
    }
    // Undo brings back the points and the results they had.
    r.d.doc->Undo();
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(r.d.model(k)->result_known, 1) << k;
      EXPECT_EQ(r.d.model(k)->result, kResults[k]) << k;
    }
  }
}

// The parameters page says so too: a Fit, then the mask page smooths the
// points; shown again, the result field no longer gives that chi-square,
// and what the document keeps after OK is not known.
TEST(FitResultDataChanges, ThePageSaysTheChiSquareIsNotKnownAfterTheMaskPageChangedThePoints) {
  Routes r;
  FitModel* model = r.d.model(DOC_MODEL_CP);
  std::memcpy(model->parameters, kTruth, sizeof kTruth);
  auto session = r.d.Session(DOC_GRAPH_CAPACITANCE);
  session->ShowPage();
  for (int i = 0; i < 8; ++i) session->fields.fixed[i] = i < 2 ? 1 : 0;
  session->Fit();
  ASSERT_EQ(session->fitted, 1) << std::string(session->result_text.begin(), session->result_text.end());
  ASSERT_EQ(model->result_known, 1);
  const std::wstring fitted = session->result_text;
  // Shown again without a change: the same text.
  session->RefreshResultText();
  EXPECT_EQ(session->result_text, fitted);
  MaskPage page(&r);
  page.mask.fields.smooth = 1;
  page.mask.MaskAndSmooth();
  session->RefreshResultText();
  EXPECT_EQ(session->result_text, std::wstring(L"Chi\u00B2 = ") + kChiSquareNotKnown);
  EXPECT_TRUE(session->Finish());
  EXPECT_EQ(model->result_known, 0);
  // A Fit over the smoothed points knows its result again.
  session->Fit();
  ASSERT_EQ(session->fitted, 1);
  EXPECT_EQ(model->result_known, 1);
  EXPECT_EQ(session->result_text.find(kChiSquareNotKnown), std::wstring::npos);
}
