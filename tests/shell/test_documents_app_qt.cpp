// Documents in the running application, offscreen: New, Save, Open, recent
// files, Duplicate, Undo and Redo, Close and the main close from the menus
// and keys, with the prompt service answering every question. The views are
// small stand-ins; the documents and commands are the program's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>

#include <cwchar>
#include <fstream>
#include <memory>

#include "platform/file_dialogs.h"
#include "resources/command_ids.h"
#include "shell/note_window.h"
#include "support/running_app_qt.h"
#include "support/scratch_dir.h"

namespace velamor {
namespace {

class DocumentsAppTest : public testing::RunningAppTest {
 protected:
  std::vector<CZeltaDoc*> Docs() {
    std::vector<CZeltaDoc*> out;
    for (Document* d : app->GetDocManager().AllDocuments()) out.push_back(static_cast<CZeltaDoc*>(d));
    return out;
  }
  std::wstring Path(const char* name) { return (QDir::homePath() + "/" + name).toStdWString(); }
};

TEST_F(DocumentsAppTest, NewFromTheKeyboardShowsTheDatasheet) {
  QTest::keyClick(Main(), Qt::Key_N, Qt::ControlModifier);
  Settle();
  ASSERT_EQ(Docs().size(), 1u);
  CZeltaDoc* doc = Docs()[0];
  EXPECT_EQ(doc->GetTitle(), L"Admittance 1*");
  EXPECT_EQ(app->open_documents, 1);
  EXPECT_EQ(app->next_document_number, 2);
  ASSERT_EQ(Main()->MdiArea()->subWindowList().size(), 1);
  EXPECT_TRUE(Main()->MdiArea()->subWindowList()[0]->isVisible());
  EXPECT_EQ(Active(), doc);
  EXPECT_TRUE(Enabled(ID_FILE_SAVE));
  EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
  EXPECT_FALSE(Enabled(ID_PASTE_FORMAT));
  EXPECT_TRUE(Enabled(ID_COPY_FORMAT));
}

TEST_F(DocumentsAppTest, SaveOpenRecentAndTheOpenFileGuard) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  doc->SetValue(DOC_SET_DATA, 1, 4, 2.5e-10);
  const std::wstring path = Path("bench.vlm");
  prompter.ChooseFile(path);
  Execute(ID_FILE_SAVE);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(Main()->StatusPaneText(0), L"Velamor document saved.");
  EXPECT_TRUE(QFile::exists(QString::fromStdWString(path)));
  EXPECT_FALSE(Enabled(ID_FILE_SAVE));
  // A Save to the document's own file puts it into the recent files.
  doc->SetModifiedFlag(true);
  Execute(ID_FILE_SAVE);
  EXPECT_FALSE(doc->IsModified());

  // Open through the dialog: the file is already open, so its datasheet
  // comes to the front and no document is made.
  Execute(ID_FILE_NEW);
  ASSERT_EQ(Docs().size(), 2u);
  prompter.ChooseFile(path);
  Execute(ID_FILE_OPEN);
  EXPECT_EQ(Docs().size(), 2u);
  EXPECT_EQ(Active(), doc);

  // Closed, then opened again from the recent-file entry.
  Execute(ID_FILE_CLOSE);
  EXPECT_EQ(Docs().size(), 1u);
  EXPECT_EQ(app->open_documents, 1);
  ASSERT_FALSE(app->Recent().List().empty());
  EXPECT_EQ(app->Recent().At(0), path);
  Execute(ID_FILE_MRU_FIRST);
  ASSERT_EQ(Docs().size(), 2u);
  CZeltaDoc* again = Active();
  EXPECT_EQ(again->GetTitle(), L"bench");
  EXPECT_EQ(again->GetValue(DOC_SET_DATA, 1, 4), 2.5e-10);
  EXPECT_EQ(again->CapacitancePlot()->curve_count, 2);
  EXPECT_TRUE(prompter.Done());
}

// Save As gives the document, its frames, the main window and its note
// window the new title at once, also for frames that are not active and a
// note window that stays open.
TEST_F(DocumentsAppTest, SaveAsRetitlesTheFramesAndTheNoteAtOnce) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  Execute(ID_VIEW_GRAPH_CAPACITANCE);
  Execute(ID_VIEW_NOTE);
  auto* note = Main()->findChild<CZeltaNote*>();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->windowTitle(), "Admittance 1 : Note");
  // The capacitance graph is active; the datasheet frame is not.
  View* data = doc->FindView(kViewData);
  View* graph = doc->FindView(kViewPlotA);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(graph, nullptr);
  prompter.ChooseFile(Path("renamed.vlm"));
  Execute(ID_FILE_SAVE_AS);
  EXPECT_EQ(doc->GetTitle(), L"renamed");
  EXPECT_EQ(data->GetParentFrame()->GetFrameTitle(), L"renamed : Datasheet");
  EXPECT_EQ(graph->GetParentFrame()->GetFrameTitle(), L"renamed : CP");
  EXPECT_EQ(note->windowTitle(), "renamed : Note");
  EXPECT_EQ(Main()->windowTitle(), "Velamor - renamed");
  // An edit marks it; the frames keep the name without the mark.
  doc->SetModifiedFlag(true);
  Settle();
  EXPECT_EQ(Main()->windowTitle(), "Velamor - renamed*");
  EXPECT_EQ(note->windowTitle(), "renamed : Note");
}

// Every file that File > Open refuses gives one error box that says why
// (never a progress text) and leaves no document behind.
TEST_F(DocumentsAppTest, EveryRefusedOpenSaysWhyInOneBox) {
  app->Options().import_ask = 0;  // text files import at once
  testing::ScratchDir dir{"velamor-open"};
  struct Case {
    const char* name;
    const char* content;
    const wchar_t* begins;
  } cases[] = {
      {"README", "Hello world\nthis is a note\n", L"Cannot open document.\r\nOnly Velamor documents"},
      {"notes.text", "Hello world\nthis is a note\n", L"Cannot open document.\r\nOnly Velamor documents"},
      {"letters.txt", "Hello world\nthis is a note\nnot data at all\n",
       L"Data format not valid.\r\nLine 2, field 1: \"this is a note\" is not a number."},
      {"words.txt", "F\tCP\tG\nfive\tsix\tseven\n", L"Data format not valid.\r\nLine 2, field 1: \"five\" is not a number."},
      {"titles.csv", "F\tCP\tG\n", L"Admittance data not valid (Please verify the ASCII file content).\r\nLine 2: "},
      {"empty.dat", "", L"Data size outside limits.\r\nThe file holds 0 bytes"},
      {"broken.vlm", "this is no document", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter.messages.clear();
    prompter.ChooseFile(testing::widen(dir.path(c.name)));
    prompter.Answer(PromptAnswer::Ok);
    { std::ofstream(dir.path(c.name), std::ios::binary) << c.content; }
    Execute(ID_FILE_OPEN);
    EXPECT_TRUE(prompter.Done());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_EQ(prompter.messages[0].text.substr(0, std::wcslen(c.begins)), c.begins);
    EXPECT_EQ(prompter.messages[0].text.find(L"Data reading..."), std::wstring::npos);
    EXPECT_TRUE(Docs().empty());
    EXPECT_EQ(app->open_documents, 0);
  }
}

TEST_F(DocumentsAppTest, DuplicateUndoAndRedo) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  doc->SaveUndoState();
  doc->SetValue(DOC_SET_DATA, 2, 0, 1e-11);
  EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
  Execute(ID_EDIT_UNDO);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, 2, 0), 0.0);
  EXPECT_TRUE(Enabled(ID_EDIT_REDO));
  Execute(ID_EDIT_REDO);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, 2, 0), 1e-11);

  Execute(ID_WINDOW_DUPLICATE);
  ASSERT_EQ(Docs().size(), 2u);
  CZeltaDoc* copy = Docs()[1];
  EXPECT_EQ(copy->GetTitle(), L"Admittance 2*");
  EXPECT_EQ(copy->GetValue(DOC_SET_DATA, 2, 0), 1e-11);
}

TEST_F(DocumentsAppTest, CloseQuestionKeepsADocumentWhoseSaveWroteNothing) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_TRUE(doc->IsModified());
  prompter.Answer(PromptAnswer::Yes).CancelFile();
  Execute(ID_FILE_CLOSE);
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_TRUE(doc->IsModified());
  // The main close asks again; a failed save keeps the program open too.
  prompter.Answer(PromptAnswer::Yes).ChooseFile(Path("missing/folder.vlm")).Answer(PromptAnswer::Ok);
  EXPECT_FALSE(Main()->QueryCloseMainFrame());
  EXPECT_EQ(Docs().size(), 1u);
  EXPECT_TRUE(Main()->isVisible());
  // No closes it.
  prompter.Answer(PromptAnswer::No);
  Execute(ID_FILE_CLOSE);
  EXPECT_TRUE(Docs().empty());
  EXPECT_EQ(app->open_documents, 0);
  EXPECT_TRUE(prompter.Done());
}

TEST_F(DocumentsAppTest, ImportAndExportFromTheMenus) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  QFile in(QDir::homePath() + "/spectrum.txt");
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  in.write("F\tCP\tG\n100\t1e-9\t1e-6\n1000\t9e-10\t2e-6\n10000\t8e-10\t4e-6\n");
  in.close();
  prompter.ChooseFile(Path("spectrum.txt"));
  Execute(ID_DATASHEET_IMPORT_ASCII);
  EXPECT_EQ(doc->GetRowCount(DOC_SET_DATA, 0), 3);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, 0, 2), 10000.0);
  EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
  prompter.ChooseFile(Path("out.txt"));
  Execute(ID_EXPORT_DATA);
  EXPECT_TRUE(QFile::exists(QDir::homePath() + "/out.txt"));
  EXPECT_EQ(Main()->StatusPaneText(0), L"Data exported.");
  EXPECT_TRUE(prompter.Done());
}

// Each file dialog starts in the folder of the last file chosen in it and
// at first in the user's documents folder, never in the data folder (which
// keeps the settings); the folders outlast the run. The save dialog
// proposes the document's title as the file's name.
TEST_F(DocumentsAppTest, EachFileDialogStartsWhereItsLastFileWas) {
  QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kProductKey)).remove("FileDialogs");
  const QString home = QDir::homePath();
  for (const char* folder : {"Documents", "Messungen A", "Messungen B"}) ASSERT_TRUE(QDir(home).mkpath(folder));
  auto in = [&](const char* folder, const char* name = nullptr) {
    const QString f = home + "/" + folder;
    return (name ? f + "/" + name : f).toStdWString();
  };
  QFile spectrum(QString::fromStdWString(in("Messungen B", "ice.txt")));
  ASSERT_TRUE(spectrum.open(QIODevice::WriteOnly));
  spectrum.write("F\tCP\tG\n100\t1e-9\t1e-6\n1000\t9e-10\t2e-6\n10000\t8e-10\t4e-6\n");
  spectrum.close();
  const std::wstring documents = in("Documents");
  const std::wstring data_folder = testing::DataFolder().toStdWString();

  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  const std::wstring title = TrimModifiedMark(doc->GetTitle());
  struct Step {
    const char* what;
    int command;
    std::wstring choose;
    std::wstring starts_in;
    std::wstring proposed;  // the name the dialog proposes, when it proposes one
  } steps[] = {
      {"Save As, the first time", ID_FILE_SAVE_AS, in("Messungen A", "ice fit.vlm"), documents, title + L".vlm"},
      {"Save As, again", ID_FILE_SAVE_AS, in("Messungen A", "ice fit 2.vlm"), in("Messungen A"), L"ice fit.vlm"},
      {"Import ASCII, the first time", ID_DATASHEET_IMPORT_ASCII, in("Messungen B", "ice.txt"), documents, L""},
      {"Import ASCII, again", ID_DATASHEET_IMPORT_ASCII, in("Messungen B", "ice.txt"), in("Messungen B"), L""},
      {"Export Data, the first time", ID_EXPORT_DATA, in("Messungen A", "ice.txt"), documents, L""},
      {"Export Data, again", ID_EXPORT_DATA, in("Messungen B", "ice out.txt"), in("Messungen A"), L""},
      {"Open, the first time", ID_FILE_OPEN, in("Messungen A", "ice fit.vlm"), documents, L""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    prompter.ChooseFile(step.choose);
    Execute(step.command);
    ASSERT_FALSE(prompter.files.empty());
    const FileQuestion& q = prompter.files.back();
    EXPECT_EQ(q.initial_folder, step.starts_in);
    EXPECT_NE(q.initial_folder, data_folder);
    if (!step.proposed.empty()) {
      EXPECT_EQ(q.initial_name, step.proposed);
    }
  }
  EXPECT_TRUE(QFile::exists(QString::fromStdWString(in("Messungen B", "ice out.txt"))));
  EXPECT_EQ(Docs().size(), 2u) << "the saved document opened again";
  // The next run starts where this one left each dialog.
  SettingsDialogFolders next_run;
  EXPECT_EQ(next_run.StartFolder(kDialogOpen), in("Messungen A"));
  EXPECT_EQ(next_run.StartFolder(kDialogSaveAs), in("Messungen A"));
  EXPECT_EQ(next_run.StartFolder(kDialogImportAscii), in("Messungen B"));
  EXPECT_EQ(next_run.StartFolder(kDialogExportData), in("Messungen B"));
  EXPECT_EQ(next_run.StartFolder(kDialogConsole), documents);
  // A folder that is gone gives way to the documents folder, and without
  // one the home folder.
  ASSERT_TRUE(QDir(QString::fromStdWString(in("Messungen B"))).removeRecursively());
  EXPECT_EQ(next_run.StartFolder(kDialogImportAscii), documents);
  ASSERT_TRUE(QDir(QString::fromStdWString(documents)).removeRecursively());
  EXPECT_EQ(next_run.StartFolder(kDialogImportAscii), home.toStdWString());
  EXPECT_TRUE(prompter.Done());
}

}  // namespace
}  // namespace velamor
