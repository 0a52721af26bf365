// What the datasheet stores reaches the graphs at once: in the running
// program, offscreen, with a measured spectrum in the datasheet and both
// graphs open, a typed cell, a paste, a clear and each column command that
// changes the data draw both graphs anew, and never rescale them (the
// ranges stay as they were, even for a value outside them). The pictures of
// the capacitance graph before and after a typed cell go to the test output.
#include "support/engine_service.h"  // first: the engine names a field "slots"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "datasheet/datasheet_view.h"
#include "datasheet/series_dlg.h"
#include "datasheet/set_column_values_dlg.h"
#include "graph/graph_view.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/library_state.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

using datasheet::CDatasheet;
using datasheet::CellRect;

// Select all then Delete empties the edit first, so the key clicks replace its whole text instead
// of adding to it, and every change arrives as key events the way a user's would.
void TypeInto(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// The button is looked up by object name among the dialog's children; if none is found, the failed
// assertion carries the name and ends this helper before any click.
void ClickButton(QWidget* dlg, const char* name) {
  auto* b = dlg->findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

// The axis ranges of a graph, bottom, left, top, right.
std::vector<double> Ranges(const PlotRecord* plot) {
  // Two entries per axis, minimum then maximum, in the order of the plot's axis list, so comparing
  // two such vectors with EXPECT_EQ asks for every bound to be exactly equal.
  std::vector<double> r;
  for (const PlotAxis& a : plot->axis) {
    r.push_back(a.minimum);
    r.push_back(a.maximum);
  }
  return r;
}

// SetUp checks the imported row count against this, and the column commands below select grid rows
// 1 through kPoints.
constexpr int kPoints = 40;

class DataEditsRedrawGraphsTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void RegisterMore() override {
    // The context is initialised before the service is built on it; engine_ctx is declared before
    // engine, so the service is destroyed before the context it points to.
    ml_init(&engine_ctx);
    engine = std::make_unique<testing::EngineService>(&engine_ctx);
    app->SetCalculator(engine.get());
  }
  void SetUp() override {
    RunningAppTest::SetUp();
    // A fatal failure in the base setup leaves no running app to drive, so the rest is skipped.
    if (HasFatalFailure()) return;
    Execute(ID_FILE_NEW);
    doc = static_cast<CZeltaDoc*>(app->MainFrame()->ActiveDocument());
    ASSERT_NE(doc, nullptr);
    // The prompter answers the import's file dialog with the spectrum written here, so it must be
    // queued before the import command runs.
    prompter.ChooseFile(WriteSpectrum());
    Execute(ID_DATASHEET_IMPORT_ASCII);
    ASSERT_EQ(doc->GetRowCount(DOC_SET_DATA, 0), kPoints);
    Execute(ID_VIEW_GRAPH_CONDUCTANCE);
    Execute(ID_VIEW_GRAPH_CAPACITANCE);
    cp = dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kViewPlotA));
    gw = dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kViewPlotB));
    ASSERT_NE(cp, nullptr);
    ASSERT_NE(gw, nullptr);
    // The main window is enlarged first so that both 560 x 420 graph frames fit and can be exposed
    // before any picture is read.
    app->MainFrame()->resize(1400, 1000);
    for (QWidget* w : {static_cast<QWidget*>(cp), static_cast<QWidget*>(gw)}) {
      for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
        if (sub->isAncestorOf(w)) sub->resize(560, 420);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    Settle();
    auto* view = dynamic_cast<datasheet::CZeltaViewDataBase*>(doc->FindView(kViewData));
    ASSERT_NE(view, nullptr);
    grid = view->grid();
    // The grid's dialogs are handed to this runner instead of running modally: the current case's
    // `drive` fills them in and presses buttons, and the dialog's result (accepted or rejected) is
    // what the grid gets back.
    grid->dialog_runner = [this](QDialog* dlg) {
      if (drive) drive(dlg);
      return dlg->result();
    };
    // The graph frames were opened after the datasheet, so its frame is made active again;
    // otherwise Delete and Ctrl+V would not reach the grid.
    for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
      if (sub->isAncestorOf(grid)) app->MainFrame()->MdiArea()->setActiveSubWindow(sub);
    Settle();
  }
  std::wstring WriteSpectrum() {
    const std::wstring path = (QDir::homePath() + "/spectrum.txt").toStdWString();
    QString text = "F (Hz)\tCP (F)\tG (S)\n";
    for (int i = 0; i < kPoints; ++i) {
      // Log-spaced frequencies: i = 0 gives 100 Hz, i = 39 gives 100 * 10^5 = 1e7 Hz, each step a
      // factor of 10^(5/39).
      const double f = 100.0 * std::pow(10.0, 5.0 * i / (kPoints - 1));
      // Capacitance falls with frequency: at 100 Hz it is 1e-9 + 4e-9 / 1.01 = 4.960396e-9, and at
      // 1e7 Hz about 1.004e-9.
      const double cp_value = 1e-9 + 4e-9 / (1 + f / 1e4);
      // Conductance grows linearly, e.g. 1e-8 + 2e-8 = 3e-8 S at 100 Hz.
      const double g = 1e-8 + 2e-10 * f;
      text += QString::number(f, 'e', 12) + "\t" + QString::number(cp_value, 'e', 12) + "\t" +
              QString::number(g, 'e', 12) + "\n";
    }
    QFile file(QString::fromStdWString(path));
    // EXPECT rather than ASSERT because this helper returns the path; the QFile closes and flushes
    // when it leaves scope.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
  }
  QPoint At(int row, int col) {
    CellRect r;
    EXPECT_TRUE(grid->layout().GetCellRect(row, col, &r));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Click(int row, int col) {
    // The cell is scrolled into view first so that its rectangle, and the click at its centre, lie
    // inside the viewport.
    grid->core().EnsureVisible(row, col);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, At(row, col));
    Settle();
  }
  double Cp(int point) const { return doc->GetValue(DOC_SET_DATA, 1, point); }
  // Six decimals in exponent form, e.g. 4.960396e-9 becomes "4.960396e-09", so a typed value
  // reproduces a point's value to that precision.
  static QString Text(double v) { return QString::number(v, 'e', 6); }

  testing::LibraryStateGuard library_state;
  MathContext engine_ctx{};
  std::unique_ptr<testing::EngineService> engine;
  CZeltaDoc* doc = nullptr;
  graph::CZeltaViewPlot* cp = nullptr;
  graph::CZeltaViewPlot* gw = nullptr;
  CDatasheet* grid = nullptr;
  // Set by a case before it opens a dialog, and left set afterwards until another case replaces
  // it.
  std::function<void(QDialog*)> drive;
};

TEST_F(DataEditsRedrawGraphsTest, StoredChangesRedrawBothGraphsWithoutRescaling) {
  struct Case {
    const char* name;
    std::function<void()> act;
    bool cp_changes;  // the capacitance graph shows something else afterwards
  };
  // The cases run in order on one document, so each starts from the data the earlier ones left;
  // ranges and pictures are captured afresh for each.
  const std::vector<Case> cases = {
      {"a typed cell", [this] { Click(11, 2); TypeAndEnter(grid, Text(Cp(30))); }, true},
      {"a paste outside the ranges",
       [this] {
         // Two CRLF-separated values pasted down from the clicked cell; the first is 100 times the
         // largest capacitance (about 4.96e-7), far above the left axis set at import.
         app->Services().clipboard->SetText(Text(Cp(0) * 100).toStdWString() + L"\r\n" + Text(Cp(5)).toStdWString());
         Click(13, 2);
         QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
         Settle();
       },
       true},
      {"a clear with Delete",
       [this] {
         Click(20, 2);
         QTest::keyClick(grid, Qt::Key_Delete);
         Settle();
       },
       true},
      {"set column values",
       [this] {
         drive = [](QDialog* d) {
           auto* dlg = qobject_cast<datasheet::CFormulaDlg*>(d);
           ASSERT_NE(dlg, nullptr);
           TypeInto(dlg->formula_edit, "b*0.9");
           ClickButton(dlg, "ok");
         };
         // Rows 1 to kPoints of grid column 2 are selected before the command, which works on the
         // selection.
         grid->core().SetSelectedRange(1, 2, kPoints, 2);
         grid->OnDatasheetSetColumnValues();
         Settle();
       },
       true},
      {"set column values failing on the way",
       [this] {
         // Computed below 1000 Hz, then the square root of a negative
         // number ends the run; the dialog stays until Cancel.
         drive = [](QDialog* d) {
           auto* dlg = qobject_cast<datasheet::CFormulaDlg*>(d);
           ASSERT_NE(dlg, nullptr);
           TypeInto(dlg->formula_edit, "b*1.2+0*sqrt(1000-a)");
           ClickButton(dlg, "ok");
           ClickButton(dlg, "cancel");
         };
         // Answered before the command, so the message raised when the run fails partway finds its
         // answer waiting.
         prompter.Answer(PromptAnswer::Ok);
         grid->core().SetSelectedRange(1, 2, kPoints, 2);
         grid->OnDatasheetSetColumnValues();
         Settle();
       },
       true},
      {"create series",
       [this] {
         drive = [this](QDialog* d) {
           auto* dlg = qobject_cast<datasheet::CSeriesDlg*>(d);
           ASSERT_NE(dlg, nullptr);
           // Starting from the first point's own text with a zero increment leaves the multiplier
           // as the only source of change.
           TypeInto(dlg->from_edit, Text(Cp(0)));
           TypeInto(dlg->increment_edit, "0");
           TypeInto(dlg->multiplier_edit, "0.97");
           ClickButton(dlg, "ok");
         };
         grid->core().SetSelectedRange(1, 2, kPoints, 2);
         grid->OnDatasheetCreateSeries();
         Settle();
       },
       true},
      {"insert row",
       [this] {
         // One whole row, from column 1 to the last, is selected so that the insert acts on row 5.
         grid->core().SetSelectedRange(5, 1, 5, grid->GetColumnCount() - 1);
         grid->OnDatasheetInsertRow();
         Settle();
       },
       false},
      {"append rows",
       [this] {
         drive = [](QDialog* d) {
           auto* dlg = qobject_cast<datasheet::CInputRealDlg*>(d);
           ASSERT_NE(dlg, nullptr);
           TypeInto(dlg->first_edit, "2");
           ClickButton(dlg, "ok");
         };
         grid->OnDatasheetAppendRows();
         Settle();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> cp_ranges = Ranges(cp->plot());
    const std::vector<double> gw_ranges = Ranges(gw->plot());
    // copy() keeps the pixels as they are now, unaffected by any later redraw; the cache keys
    // change whenever an image is drawn anew, even when its pixels come out the same.
    const QImage cp_before = cp->Picture().copy();
    const qint64 cp_drawing = cp->Picture().cacheKey();
    const qint64 gw_drawing = gw->Picture().cacheKey();
    if (std::string(c.name) == "a typed cell") testing::SaveImage(cp_before, "data_edit_cp_before");
    c.act();
    EXPECT_NE(cp->Picture().cacheKey(), cp_drawing) << "the capacitance graph is drawn anew";
    EXPECT_NE(gw->Picture().cacheKey(), gw_drawing) << "the conductance graph is drawn anew";
    if (c.cp_changes) {
      // QImage comparison is by pixels, so this holds only when the graph shows something
      // different; insert and append skip it and check the redraw alone.
      EXPECT_NE(cp->Picture(), cp_before) << "and shows the new data";
    }
    EXPECT_EQ(Ranges(cp->plot()), cp_ranges) << "no rescale";
    EXPECT_EQ(Ranges(gw->plot()), gw_ranges) << "no rescale";
    if (std::string(c.name) == "a typed cell") testing::SaveImage(cp->Picture(), "data_edit_cp_after");
  }
  // After every case, neither graph is marked for a rescale.
  EXPECT_EQ(doc->RescaleFlag(DOC_GRAPH_CAPACITANCE), 0);
  EXPECT_EQ(doc->RescaleFlag(DOC_GRAPH_CONDUCTANCE), 0);
}

// A Delete on cells already empty stores nothing: no undo snapshot (the
// redo copy stays), no modified mark, no drawing.
TEST_F(DataEditsRedrawGraphsTest, ADeleteThatChangesNothingMarksNothing) {
  // Rows 20 and 21 are cleared and Undo takes back the later Delete, leaving a redo copy that a
  // fresh undo snapshot would discard.
  Click(20, 2);
  QTest::keyClick(grid, Qt::Key_Delete);
  Click(21, 2);
  QTest::keyClick(grid, Qt::Key_Delete);
  Settle();
  Execute(ID_EDIT_UNDO);
  ASSERT_TRUE(doc->CanRedo());
  EXPECT_EQ(doc->GetMask(DOC_SET_DATA, 1, 20), 0);
  // The flag is cleared here so that only the Delete below could set it again.
  doc->SetModifiedFlag(false);
  const qint64 cp_drawing = cp->Picture().cacheKey();
  // Row 20 is still empty from the first Delete, so this Delete finds nothing to clear.
  Click(20, 2);
  QTest::keyClick(grid, Qt::Key_Delete);
  Settle();
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->CanRedo()) << "no undo snapshot dropped the redo copy";
  // An unchanged cache key shows the graph was not drawn again.
  EXPECT_EQ(cp->Picture().cacheKey(), cp_drawing);
}

}  // namespace
}  // namespace velamor
