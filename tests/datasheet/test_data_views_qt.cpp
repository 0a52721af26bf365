// The data views in the running application, offscreen: a new document's
// datasheet is sized to its data set, placed and titled; typing stores into
// the document; the fit datasheet is read-only; printing goes to PDF.
// The calculator names a field "slots", which Qt defines as a macro: it goes first.
#include "console/calculator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "datasheet/datasheet_view.h"
#include "resources/command_ids.h"
#include "shell/app_commands.h"
#include "shell/main_frame_window.h"
#include "shell/shell_host_qt.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"
#include "support/engine_service.h"
#include "support/widget_test_qt.h"

namespace velamor {
namespace {

class DataViewsTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    QDir(testing::DataFolder()).removeRecursively();
    ml_init(&engine_ctx);
    engine = std::make_unique<testing::EngineService>(&engine_ctx);
    app = std::make_unique<CZeltaApp>();
    host = std::make_unique<ShellHost>(app.get());
    commands = std::make_unique<AppCommands>(host.get());
    app->SetPrompter(&prompter);
    app->SetArguments({L"velamor"});
    app->SetCalculator(engine.get());
    app->SetDocumentFactory([this] { return std::make_unique<CZeltaDoc>(host.get()); });
    datasheet::RegisterDataViews(app.get());
    app->AddCommandTarget(commands.get());
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->MainFrame()));
  }
  void TearDown() override {
    for (Document* d : app->GetDocManager().AllDocuments()) d->SetModifiedFlag(false);
    app->ExitInstance();
    Settle();
    app.reset();
    commands.reset();
    host.reset();
    WidgetTest::TearDown();
  }
  CMainFrame* Main() { return app->MainFrame(); }
  void Execute(int id) {
    Main()->Router().Execute(id);
    Settle();
  }
  CZeltaDoc* Active() { return static_cast<CZeltaDoc*>(Main()->ActiveDocument()); }
  datasheet::CZeltaViewDataBase* ViewOf(Document* doc, int kind) {
    return dynamic_cast<datasheet::CZeltaViewDataBase*>(doc->FindView(kind));
  }

  MathContext engine_ctx{};
  std::unique_ptr<testing::EngineService> engine;
  std::unique_ptr<CZeltaApp> app;
  std::unique_ptr<ShellHost> host;
  std::unique_ptr<AppCommands> commands;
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
  QImage picture = frame->grab().toImage();
  const QByteArray out = qgetenv("VELAMOR_TEST_OUTPUT");
  if (!out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(out));
    picture.save(QString::fromLocal8Bit(out) + "/datasheet_view.png");
  }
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

}  // namespace
}  // namespace velamor
