// Print Setup in the running program, offscreen: the command is there with
// and without a document, its page set-up question goes through the prompt
// service, and the set-up chosen is the one the next graph print, graph
// preview and datasheet print use (PDF output, whose page boxes show it).
// A print to a file is proposed the document's title in the folder it last
// printed to, as the file dialogs start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "datasheet/datasheet_view.h"
#include "graph/graph_view.h"
#include "platform/file_dialogs.h"
#include "platform/services_qt.h"
#include "resources/command_ids.h"
#include "shell/document_model.h"
#include "shell/zelta_doc.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// A5 on its side with margins of its own: far from any printer's default.
PageSetupQuestion A5Landscape() {
  PageSetupQuestion q;
  q.paper_width_mm = 148.0;
  q.paper_height_mm = 210.0;
  q.landscape = true;
  q.margin_left_mm = 20.0;
  q.margin_top_mm = 15.0;
  q.margin_right_mm = 10.0;
  q.margin_bottom_mm = 12.0;
  return q;
}

// The width and height, in points, of every page box of a PDF file.
std::vector<QSizeF> PdfPageBoxes(const QString& path) {
  QFile file(path);
  std::vector<QSizeF> boxes;
  if (!file.open(QIODevice::ReadOnly)) return boxes;
  const QString text = QString::fromLatin1(file.readAll());
  static const QRegularExpression box(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
  for (auto it = box.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    boxes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
  }
  return boxes;
}

void ExpectA5Landscape(const std::vector<QSizeF>& boxes, const char* what) {
  ASSERT_FALSE(boxes.empty()) << what;
  for (const QSizeF& b : boxes) {
    EXPECT_NEAR(b.width(), 210.0 * kPointsPerMm, 1.0) << what;
    EXPECT_NEAR(b.height(), 148.0 * kPointsPerMm, 1.0) << what;
  }
}

class PrintSetupTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void SetUp() override {
    RunningAppTest::SetUp();
    if (HasFatalFailure()) return;
    Main()->resize(1200, 900);
    QPrinter* printer = Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(300);
  }
  void TearDown() override {
    graph::CZeltaViewPlot::PrintPreviewRunner() = saved_preview;
    RunningAppTest::TearDown();
  }
  QPrinter* Printer() { return app->Printer().Device(); }
  // A new document with its datasheet and its capacitance graph open.
  void NewDocumentWithGraph(CZeltaDoc** doc, graph::CZeltaViewPlot** cp, QWidget** sheet) {
    Execute(ID_FILE_NEW);
    *doc = Active();
    ASSERT_NE(*doc, nullptr);
    Execute(ID_VIEW_GRAPH_CAPACITANCE);
    *cp = dynamic_cast<graph::CZeltaViewPlot*>((*doc)->FindView(kViewPlotA));
    *sheet = dynamic_cast<QWidget*>((*doc)->FindView(kViewData));
    ASSERT_NE(*cp, nullptr);
    ASSERT_NE(*sheet, nullptr);
  }
  void Activate(QWidget* view) {
    for (QMdiSubWindow* w : Main()->MdiArea()->subWindowList())
      if (w->widget() == view || w->isAncestorOf(view)) Main()->MdiArea()->setActiveSubWindow(w);
    Settle();
  }

  graph::CZeltaViewPlot::PreviewRunner saved_preview = graph::CZeltaViewPlot::PrintPreviewRunner();
};

TEST_F(PrintSetupTest, EnabledWithAndWithoutADocument) {
  EXPECT_TRUE(Enabled(ID_FILE_PRINT_SETUP));
  prompter.ChoosePageSetup(A5Landscape(), false);
  EXPECT_TRUE(Execute(ID_FILE_PRINT_SETUP));
  EXPECT_EQ(prompter.page_setups.size(), 1u);

  Execute(ID_FILE_NEW);
  ASSERT_NE(Active(), nullptr);
  EXPECT_TRUE(Enabled(ID_FILE_PRINT_SETUP));  // the datasheet is active
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  auto* cp = dynamic_cast<graph::CZeltaViewPlot*>(Active()->FindView(kViewPlotA));
  ASSERT_NE(cp, nullptr);
  Activate(cp);
  EXPECT_TRUE(Enabled(ID_FILE_PRINT_SETUP));  // the graph is active
  prompter.ChoosePageSetup(A5Landscape(), false);
  EXPECT_TRUE(Execute(ID_FILE_PRINT_SETUP));
  EXPECT_EQ(prompter.page_setups.size(), 2u);
  EXPECT_TRUE(prompter.Done());
}

TEST_F(PrintSetupTest, TheQuestionStartsFromThePrinterAndCancelKeepsIt) {
  const PageSetupQuestion before = app->Printer().PageSetup();
  prompter.ChoosePageSetup(A5Landscape(), false);
  Execute(ID_FILE_PRINT_SETUP);
  ASSERT_EQ(prompter.page_setups.size(), 1u);
  const PageSetupQuestion& asked = prompter.page_setups[0];
  EXPECT_DOUBLE_EQ(asked.paper_width_mm, before.paper_width_mm);
  EXPECT_DOUBLE_EQ(asked.paper_height_mm, before.paper_height_mm);
  EXPECT_EQ(asked.landscape, before.landscape);
  EXPECT_DOUBLE_EQ(asked.margin_left_mm, before.margin_left_mm);
  const PageSetupQuestion after = app->Printer().PageSetup();
  EXPECT_DOUBLE_EQ(after.paper_width_mm, before.paper_width_mm);
  EXPECT_EQ(after.landscape, before.landscape);

  // Confirmed: the printer takes the set-up, and the next question starts from it.
  prompter.ChoosePageSetup(A5Landscape());
  Execute(ID_FILE_PRINT_SETUP);
  const QPageLayout layout = Printer()->pageLayout();
  EXPECT_EQ(layout.pageSize().id(), QPageSize::A5);
  EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  EXPECT_NEAR(margins.left(), 20.0, 0.01);
  EXPECT_NEAR(margins.top(), 15.0, 0.01);
  EXPECT_NEAR(margins.right(), 10.0, 0.01);
  EXPECT_NEAR(margins.bottom(), 12.0, 0.01);
  prompter.ChoosePageSetup(A5Landscape(), false);
  Execute(ID_FILE_PRINT_SETUP);
  ASSERT_EQ(prompter.page_setups.size(), 3u);
  EXPECT_NEAR(prompter.page_setups[2].paper_width_mm, 148.0, 0.01);
  EXPECT_TRUE(prompter.page_setups[2].landscape);
  EXPECT_NEAR(prompter.page_setups[2].margin_top_mm, 15.0, 0.01);
  EXPECT_TRUE(prompter.Done());
}

TEST_F(PrintSetupTest, TheChosenSetUpIsWhatTheGraphAndTheDatasheetPrintOn) {
  QTemporaryDir dir;
  CZeltaDoc* doc = nullptr;
  graph::CZeltaViewPlot* cp = nullptr;
  QWidget* sheet = nullptr;
  ASSERT_NO_FATAL_FAILURE(NewDocumentWithGraph(&doc, &cp, &sheet));

  // Chosen once, from whichever window.
  prompter.ChoosePageSetup(A5Landscape());
  Execute(ID_FILE_PRINT_SETUP);

  // The graph's print: on the A5 page, inside the margins chosen.
  Activate(cp);
  const QString graph_pdf = dir.filePath("graph.pdf");
  Printer()->setOutputFileName(graph_pdf);
  prompter.ChoosePrint();
  Execute(ID_FILE_PRINT);
  ExpectA5Landscape(PdfPageBoxes(graph_pdf), "graph print");
  const double dots_per_mm = 300.0 / 25.4;
  EXPECT_NEAR(cp->print_metrics().device_width, (210.0 - 20.0 - 10.0) * dots_per_mm, 2.0);
  EXPECT_NEAR(cp->print_metrics().device_height, (148.0 - 15.0 - 12.0) * dots_per_mm, 2.0);

  // The graph's preview is handed the same printer.
  QPrinter* previewed = nullptr;
  graph::CZeltaViewPlot::PrintPreviewRunner() = [&](QWidget*, QPrinter* printer, const std::function<void(QPrinter*)>&) {
    previewed = printer;
  };
  Execute(ID_FILE_PRINT_PREVIEW);
  EXPECT_EQ(previewed, Printer());

  // The datasheet's print: the same page.
  Activate(sheet);
  const QString sheet_pdf = dir.filePath("datasheet.pdf");
  Printer()->setOutputFileName(sheet_pdf);
  prompter.ChoosePrint();
  Execute(ID_FILE_PRINT);
  ExpectA5Landscape(PdfPageBoxes(sheet_pdf), "datasheet print");
  EXPECT_TRUE(prompter.Done());
}


// File > Print of the datasheet and of the graph proposes, for a print to a
// file, the document's title with ".pdf" where the other dialogs start: in
// the folder of the last file printed to, at first the documents folder;
// never in the data folder, which keeps the settings.
TEST_F(PrintSetupTest, APrintToAFileIsProposedTheTitleWhereTheLastPrintWent) {
  QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kProductKey)).remove("FileDialogs");
  const QString home = QDir::homePath();
  for (const char* folder : {"Documents", "Messungen A", "Messungen B"}) ASSERT_TRUE(QDir(home).mkpath(folder));
  auto in = [&](const char* folder, const std::wstring& name = std::wstring()) {
    const std::wstring f = (home + "/" + folder).toStdWString();
    return name.empty() ? f : f + L"/" + name;
  };
  QTemporaryDir dir;
  Printer()->setOutputFileName(dir.filePath("job.pdf"));
  CZeltaDoc* doc = nullptr;
  graph::CZeltaViewPlot* cp = nullptr;
  QWidget* sheet = nullptr;
  ASSERT_NO_FATAL_FAILURE(NewDocumentWithGraph(&doc, &cp, &sheet));
  ASSERT_TRUE(doc->IsModified());  // its title carries the mark, the file's name does not
  const std::wstring pdf = TrimModifiedMark(doc->GetTitle()) + L".pdf";

  struct Step {
    const char* what;
    QWidget* view;
    std::wstring printed_to;  // empty: to a printer
    std::wstring proposed;
  } steps[] = {
      {"the datasheet, the first time", sheet, in("Messungen A", L"sheet.pdf"), in("Documents", pdf)},
      {"the graph, after the datasheet", cp, in("Messungen B", L"graph.pdf"), in("Messungen A", pdf)},
      {"the graph, to a printer", cp, L"", in("Messungen B", pdf)},
      {"the datasheet, after the printer", sheet, L"", in("Messungen B", pdf)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Activate(step.view);
    if (step.printed_to.empty())
      prompter.ChoosePrint();
    else
      prompter.ChoosePrintToFile(step.printed_to);
    const size_t asked = prompter.prints.size();
    Execute(ID_FILE_PRINT);
    ASSERT_EQ(prompter.prints.size(), asked + 1);
    const std::wstring& proposed = prompter.prints.back().output_file;
    EXPECT_EQ(proposed, step.proposed);
    EXPECT_NE(proposed.rfind(testing::DataFolder().toStdWString(), 0), 0u) << "proposed in the data folder";
  }
  // A cancelled print leaves the folder, and the next run starts there.
  prompter.ChoosePrint(0, 0, false);
  Execute(ID_FILE_PRINT);
  EXPECT_EQ(SettingsDialogFolders().StartFolder(kDialogPrint), in("Messungen B"));
  EXPECT_TRUE(prompter.Done());
}

// A document opened from a path of more than 255 characters is titled with
// its file's name, and File > Print of its datasheet and of its graph
// proposes that name. A file whose name is only its extension gives the
// document the program's name, and the print "Velamor.pdf": a proposed
// file always has a name before ".pdf".
TEST_F(PrintSetupTest, APrintToAFileIsProposedTheFilesNameHoweverLongItsPath) {
  const QString deep = QDir::homePath() + "/" + QString(120, 'a') + "/" + QString(120, 'b');
  ASSERT_TRUE(QDir().mkpath(deep));
  QTemporaryDir out;
  const struct {
    const char* what;
    std::wstring path;
    std::wstring title;
  } cases[] = {
      {"a long path", (deep + "/spectrum.run.vlm").toStdWString(), L"spectrum"},
      {"a name that is only its extension", (deep + "/.vlm").toStdWString(), L"Velamor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.path.size(), 255u);
    Execute(ID_FILE_NEW);
    prompter.ChooseFile(c.path);
    Execute(ID_FILE_SAVE_AS);
    ASSERT_TRUE(QFile::exists(QString::fromStdWString(c.path)));
    Execute(ID_FILE_CLOSE);
    prompter.ChooseFile(c.path);
    Execute(ID_FILE_OPEN);
    CZeltaDoc* doc = Active();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->OwnPath(), c.path);
    EXPECT_EQ(doc->GetTitle(), c.title);
    Execute(ID_VIEW_GRAPH_CAPACITANCE);
    QWidget* cp = dynamic_cast<QWidget*>(doc->FindView(kViewPlotA));
    QWidget* sheet = dynamic_cast<QWidget*>(doc->FindView(kViewData));
    ASSERT_NE(cp, nullptr);
    ASSERT_NE(sheet, nullptr);
    for (QWidget* view : {sheet, cp}) {
      Activate(view);
      prompter.ChoosePrintToFile(out.filePath("job.pdf").toStdWString());
      const size_t asked = prompter.prints.size();
      Execute(ID_FILE_PRINT);
      ASSERT_EQ(prompter.prints.size(), asked + 1);
      const std::wstring& proposed = prompter.prints.back().output_file;
      EXPECT_EQ(proposed.substr(proposed.rfind(L'/') + 1), c.title + L".pdf");
    }
    Execute(ID_FILE_CLOSE);
  }
  EXPECT_TRUE(prompter.Done());
}

// Asked with no title, the print question still proposes a file with a
// name: the one the program gives a document without a title.
TEST_F(PrintSetupTest, APrintWithoutATitleIsProposedTheProgramsName) {
  QTemporaryDir out;
  PrintQuestion q;
  prompter.ChoosePrintToFile(out.filePath("job.pdf").toStdWString());
  EXPECT_TRUE(AskPrint(app->Services(), L"", &q));
  ASSERT_EQ(prompter.prints.size(), 1u);
  const std::wstring& proposed = prompter.prints.back().output_file;
  EXPECT_EQ(proposed.substr(proposed.rfind(L'/') + 1), L"Velamor.pdf");
}

}  // namespace
}  // namespace velamor
