// The data views in the running application, offscreen: a new document's
// datasheet is sized to its data set, placed and titled; typing stores into
// the document; the fit datasheet is read-only; printing goes to PDF.
// The calculator names a field "slots", which Qt defines as a macro: it goes first.
#include "console/calculator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "datasheet/datasheet_view.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/engine_service.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

class DataViewsTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
  }
  void RegisterMore() override {
    ml_init(&engine_ctx);
    engine = std::make_unique<testing::EngineService>(&engine_ctx);
    app->SetCalculator(engine.get());
  }
  datasheet::CZeltaViewDataBase* ViewOf(Document* doc, int kind) {
    return dynamic_cast<datasheet::CZeltaViewDataBase*>(doc->FindView(kind));
  }

  MathContext engine_ctx{};
  std::unique_ptr<testing::EngineService> engine;
};

TEST_F(DataViewsTest, NewDocumentShowsItsSizedPlacedAndTitledDatasheet) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  auto* view = ViewOf(doc, kViewData);
  ASSERT_NE(view, nullptr);
  datasheet::CDatasheet* grid = view->grid();
  EXPECT_EQ(grid->GetRowCount(), doc->GetRowCount(DOC_SET_DATA, 0) + 1);
  EXPECT_EQ(grid->GetColumnCount(), 4);
  EXPECT_EQ(grid->GetFixedRowCount(), 1);
  EXPECT_TRUE(grid->editable());
  auto* frame = dynamic_cast<ChildFrame*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->GetFrameTitle().rfind(L" : Datasheet"), frame->GetFrameTitle().size() - 12);
  EXPECT_EQ(frame->GetFrameTitle().find(L"*"), std::wstring::npos);
  const int c = frame->geometry().x();
  EXPECT_GT(c, 0);
  EXPECT_EQ(frame->geometry().y(), c);
  EXPECT_EQ(Main()->last_datasheet_x, c);
  // The next document's frame goes one step further.
  Execute(ID_FILE_NEW);
  auto* second = ViewOf(Active(), kViewData);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(dynamic_cast<ChildFrame*>(second->GetParentFrame())->geometry().x(), 2 * c);
  EXPECT_EQ(grid->CellText(0, 1).empty(), false) << "headings come from the document";
  testing::SavePicture(frame, "datasheet_view");
}

TEST_F(DataViewsTest, TypingStoresIntoTheDocument) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  datasheet::CDatasheet* grid = ViewOf(doc, kViewData)->grid();
  datasheet::CellRect r;
  ASSERT_TRUE(grid->layout().GetCellRect(2, 2, &r));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  QTest::keyClicks(grid, "3");
  QTest::keyClicks(QApplication::focusWidget(), "*2");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  Settle();
  EXPECT_DOUBLE_EQ(doc->GetValue(DOC_SET_DATA, 1, 1), 6.0);
  EXPECT_EQ(doc->GetMask(DOC_SET_DATA, 1, 1) & 0x0F, 0);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(doc->CanUndo());
}

TEST_F(DataViewsTest, ARefusedTextLeavesANewDocumentAsItWas) {
  // "1+" typed into a cell of each column of a new document: the calculator
  // refuses it, and the columns keep their values, status bytes and
  // placeholder marks (F's placeholder sweep has one), with no undo copy,
  // and the modified mark stays as it was.
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  datasheet::CDatasheet* grid = ViewOf(doc, kViewData)->grid();
  const DocumentData* data = doc->Data();
  ASSERT_NE(data->data[DOC_COL_F].empty, 0) << "a new document's frequencies are placeholders";
  const bool modified = doc->IsModified();
  std::vector<double> values[3];
  std::vector<uint8_t> status[3];
  uint8_t empty[3];
  for (int c = 0; c < 3; ++c) {
    empty[c] = data->data[c].empty;
    values[c].assign(data->data[c].values, data->data[c].values + data->data[c].length);
    status[c].assign(data->data[c].status, data->data[c].status + data->data[c].length);
  }
  for (int c = 0; c < 3; ++c) {
    datasheet::CellRect r;
    ASSERT_TRUE(grid->layout().GetCellRect(3, c + 1, &r));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    QTest::keyClicks(grid, "1");
    QTest::keyClicks(QApplication::focusWidget(), "+");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
  }
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const DataColumn& col = data->data[c];
    EXPECT_EQ(col.empty, empty[c]) << "the placeholder mark stays";
    ASSERT_EQ(col.length, static_cast<int>(values[c].size()));
    EXPECT_TRUE(std::equal(values[c].begin(), values[c].end(), col.values));
    EXPECT_TRUE(std::equal(status[c].begin(), status[c].end(), col.status));
  }
  EXPECT_EQ(doc->IsModified(), modified);
  EXPECT_FALSE(doc->CanUndo());
}

TEST_F(DataViewsTest, FitDatasheetIsReadOnly) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  Execute(ID_VIEW_FIT_DATASHEET);
  auto* view = ViewOf(doc, kViewDataFit);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->grid()->editable());
  EXPECT_EQ(view->grid()->kind(), datasheet::DATASHEET_FIT);
  EXPECT_NE(view->GetParentFrame()->GetFrameTitle().find(L" : Datasheet (Fit)"), std::wstring::npos);
}

TEST_F(DataViewsTest, PrintCommandPrintsToPdf) {
  Execute(ID_FILE_NEW);
  QTemporaryDir dir;
  QPrinter* printer = datasheet::DatasheetPrinter(app.get());
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(300);
  const QString path = dir.filePath("view.pdf");
  printer->setOutputFileName(path);
  prompter.ChoosePrint();
  Execute(ID_FILE_PRINT);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(prompter.Done());
}

// The data views with stand-ins of the graph views: a new document opens
// its capacitance graph beside the datasheet, which places its frames.
class DataViewsWithGraphsTest : public DataViewsTest {
 protected:
  void RegisterViews() override {
    DataViewsTest::RegisterViews();
    for (int kind : {kViewPlotA, kViewPlotB})
      app->RegisterView(kind, [kind](Document*) {
        auto* v = new testing::StandInView(kind);
        return ViewWidget{v, v};
      });
  }
};

// A datasheet frame opens wide enough for its row header and its columns
// beside its vertical scroll bar (a new document's 100 points overflow it):
// no column cut, no horizontal scroll bar, inside the main window. The fit
// datasheet opens where the document placed its frames, without the
// caption's offset that widens the first one.
TEST_F(DataViewsWithGraphsTest, DatasheetFramesOpenWideEnoughForTheirColumns) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->FindView(kViewPlotA), nullptr);
  EXPECT_EQ(doc->FramesPlaced(), 1);
  Execute(ID_VIEW_FIT_DATASHEET);
  for (int kind : {kViewData, kViewDataFit}) {
    SCOPED_TRACE(kind == kViewData ? "datasheet" : "fit datasheet");
    auto* view = ViewOf(doc, kind);
    ASSERT_NE(view, nullptr);
    datasheet::CDatasheet* grid = view->grid();
    auto* frame = dynamic_cast<ChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    Settle();
    int columns = 0;
    for (int c = 0; c < grid->GetColumnCount(); ++c) columns += grid->GetColumnWidth(c);
    EXPECT_GE(grid->viewport()->width(), columns);
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_LE(frame->geometry().right(), Main()->MdiArea()->viewport()->width());
    testing::SavePicture(frame, kind == kViewData ? "datasheet_frame_width" : "fit_datasheet_frame_width");
  }
}

}  // namespace
}  // namespace velamor
