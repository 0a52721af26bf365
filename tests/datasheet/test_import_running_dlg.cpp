// The Import ASCII dialogs as the running program opens them, modal, from
// the document's command "Import ASCII Dialog..." and from opening a text
// file: the test answers each dialog as a user (fields filled, the file
// chosen through the prompt service, OK or Cancel pressed) when it opens,
// and reads the document and the settings afterwards. The views are small
// stand-ins; the documents, commands and dialogs are the program's own.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "datasheet/import_dlg.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/running_app_qt.h"
#include "support/scratch_dir.h"

namespace velamor {
namespace {

using datasheet::CImportDlg;
using datasheet::CImportDropDlg;

// Three admittance rows under a title line, in semicolons and in tabs.
constexpr const char* kSemicolonFile = "F;CP;G\n100;1e-9;1e-6\n1000;2e-9;2e-6\n10000;3e-9;3e-6\n";
constexpr const char* kTabFile = "F\tCP\tG\n50\t4e-9\t5e-6\n500\t5e-9\t6e-6\n";
constexpr double kTwoPi = 6.283185307179586;

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void Click(QWidget* dlg, const char* name) {
  QPushButton* button = dlg->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// The separator chosen from the list with the keyboard, as a user does.
void ChooseSeparator(QComboBox* list, int index) {
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentIndex(), index);
}

class ImportRunningTest : public testing::RunningAppTest {
 protected:
  // As the composition root registers them.
  void RegisterMore() override { datasheet::RegisterImportDialogs(host.get(), app.get()); }
  size_t DocumentCount() { return app->GetDocManager().AllDocuments().size(); }
  AppOptions& Options() { return app->Options(); }

  // The next modal window as the dialog of class Dlg, given to `answer`;
  // `opened` counts it.
  template <class Dlg>
  void Answer(std::function<void(Dlg*)> answer) {
    OnNextModal([this, answer](QWidget* modal) {
      ++opened;
      Dlg* dlg = qobject_cast<Dlg*>(modal);
      ASSERT_NE(dlg, nullptr) << "another window opened: " << modal->metaObject()->className();
      EXPECT_TRUE(dlg->isVisible());
      answer(dlg);
    });
  }

  testing::ScratchDir dir{"velamor-import"};
  int opened = 0;
};

TEST_F(ImportRunningTest, DialogCommandImportsTheChosenFile) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(Enabled(ID_DATASHEET_IMPORT_ASCII_DIALOG));
  const int new_rows = doc->GetRowCount(DOC_SET_DATA, DOC_COL_F);
  const std::wstring path = dir.write("semi.txt", kSemicolonFile);
  Answer<CImportDlg>([&](CImportDlg* dlg) {
    prompter.ChooseFile(path);
    Click(dlg, "import_1687");
    EXPECT_EQ(dlg->file_name_edit->text().toStdWString(), path);
    EXPECT_EQ(dlg->rows_edit->text(), "4");
    ChooseSeparator(dlg->separator_list, 1);  // ";"
    Type(dlg->skip_edit, "0");
    EXPECT_TRUE(dlg->titles_check->isChecked());
    Click(dlg, "ok");
  });
  EXPECT_TRUE(Execute(ID_DATASHEET_IMPORT_ASCII_DIALOG));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(prompter.files.size(), 1u);
  EXPECT_EQ(prompter.files[0].filter, datasheet::kImportFilter);
  ASSERT_EQ(doc->GetRowCount(DOC_SET_DATA, DOC_COL_F), 3);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_F, 0), 100.0);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_F, 2), 10000.0);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_CP, 1), 2e-9);
  EXPECT_NEAR(doc->GetValue(DOC_SET_DATA, DOC_COL_GW, 2), 3e-6 / (kTwoPi * 10000), 1e-22);
  EXPECT_EQ(Options().import_separator, L';');
  EXPECT_EQ(Options().import_skip, 0);
  EXPECT_EQ(Options().import_rows, 3);  // the rows read
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
  // Undo takes the import back.
  Execute(ID_EDIT_UNDO);
  EXPECT_EQ(doc->GetRowCount(DOC_SET_DATA, DOC_COL_F), new_rows);
}

TEST_F(ImportRunningTest, CancelInTheDialogChangesNothing) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  // Rows from the plain import first.
  prompter.ChooseFile(dir.write("tab.txt", kTabFile));
  Execute(ID_DATASHEET_IMPORT_ASCII);
  ASSERT_EQ(doc->GetRowCount(DOC_SET_DATA, DOC_COL_F), 2);
  const AppOptions before = Options();
  const std::wstring other = dir.write("semi.txt", kSemicolonFile);
  Answer<CImportDlg>([&](CImportDlg* dlg) {
    prompter.ChooseFile(other);
    Click(dlg, "import_1687");
    ChooseSeparator(dlg->separator_list, 1);
    Type(dlg->skip_edit, "1");
    QTest::mouseClick(dlg->titles_check, Qt::LeftButton);
    Click(dlg, "cancel");
  });
  Execute(ID_DATASHEET_IMPORT_ASCII_DIALOG);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(doc->GetRowCount(DOC_SET_DATA, DOC_COL_F), 2);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_F, 0), 50.0);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_F, 1), 500.0);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_CP, 1), 5e-9);
  EXPECT_EQ(Options().import_separator, before.import_separator);
  EXPECT_EQ(Options().import_skip, before.import_skip);
  EXPECT_EQ(Options().import_titles, before.import_titles);
  EXPECT_EQ(Options().import_rows, before.import_rows);
  // Escape closes it the same way.
  Answer<CImportDlg>([&](CImportDlg* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
  Execute(ID_DATASHEET_IMPORT_ASCII_DIALOG);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(doc->GetRowCount(DOC_SET_DATA, DOC_COL_F), 2);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_F, 1), 500.0);
}

TEST_F(ImportRunningTest, OpeningATextFileAsksOnceWithTheDropDialog) {
  ASSERT_EQ(Options().import_ask, 1);
  const std::wstring path = dir.write("tab.txt", kTabFile);
  Answer<CImportDropDlg>([&](CImportDropDlg* dlg) {
    EXPECT_EQ(dlg->file_name_edit->text().toStdWString(), path);
    EXPECT_TRUE(dlg->file_info_edit->text().startsWith("Size: "));
    Type(dlg->skip_edit, "0");
    Click(dlg, "ok");
  });
  prompter.ChooseFile(path);
  Execute(ID_FILE_OPEN);
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(DocumentCount(), 1u);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->GetRowCount(DOC_SET_DATA, DOC_COL_F), 2);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_F, 1), 500.0);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, DOC_COL_CP, 0), 4e-9);
  EXPECT_EQ(Options().import_ask, 0);  // later text files import directly
  // So the next text file opens without a dialog (an opened one would fail the test).
  prompter.ChooseFile(dir.write("semi.txt", kSemicolonFile));
  Options().import_separator = L';';
  Execute(ID_FILE_OPEN);
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(DocumentCount(), 2u);
  EXPECT_EQ(Active()->GetRowCount(DOC_SET_DATA, DOC_COL_F), 3);
}

TEST_F(ImportRunningTest, CancelInTheDropDialogMakesNoDocument) {
  const AppOptions before = Options();
  Answer<CImportDropDlg>([&](CImportDropDlg* dlg) {
    ChooseSeparator(dlg->separator_list, 2);
    Click(dlg, "cancel");
  });
  prompter.ChooseFile(dir.write("tab.txt", kTabFile));
  Execute(ID_FILE_OPEN);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(DocumentCount(), 0u);
  EXPECT_EQ(Options().import_ask, 1);  // asked again next time
  EXPECT_EQ(Options().import_separator, before.import_separator);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A dialog's choices reach the settings only when its import succeeds: a
// refused one (500 rows to skip in a file of three lines) leaves them as
// they were, so the next one-click import of a good file works.
TEST_F(ImportRunningTest, ARefusedImportLeavesTheSettingsAsTheyWere) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  const AppOptions before = Options();
  const std::wstring good = dir.write("tab.txt", kTabFile);
  Answer<CImportDlg>([&](CImportDlg* dlg) {
    prompter.ChooseFile(good);
    Click(dlg, "import_1687");
    ChooseSeparator(dlg->separator_list, 2);
    Type(dlg->skip_edit, "500");
    QTest::mouseClick(dlg->titles_check, Qt::LeftButton);
    prompter.Answer(PromptAnswer::Ok);  // the refusal's box
    Click(dlg, "ok");
  });
  Execute(ID_DATASHEET_IMPORT_ASCII_DIALOG);
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text.substr(0, prompter.messages[0].text.find(L'\r')),
            L"Admittance data not valid (Please verify the ASCII file content).");
  EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
  EXPECT_EQ(Options().import_skip, before.import_skip);
  EXPECT_EQ(Options().import_separator, before.import_separator);
  EXPECT_EQ(Options().import_titles, before.import_titles);
  EXPECT_EQ(Options().import_rows, before.import_rows);
  prompter.ChooseFile(good);
  Execute(ID_DATASHEET_IMPORT_ASCII);
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(doc->GetRowCount(DOC_SET_DATA, DOC_COL_F), 2);

  // The same through the short dialog of an opened text file: no document,
  // the settings as they were, the dialog asked again next time.
  Answer<CImportDropDlg>([&](CImportDropDlg* dlg) {
    Type(dlg->skip_edit, "500");
    prompter.Answer(PromptAnswer::Ok);
    Click(dlg, "ok");
  });
  prompter.ChooseFile(good);
  Execute(ID_FILE_OPEN);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(DocumentCount(), 1u);
  EXPECT_EQ(prompter.messages.size(), 2u);
  EXPECT_EQ(Options().import_skip, before.import_skip);
  EXPECT_EQ(Options().import_ask, 1);
}

// A dialog the user leaves open never blocks a test: the widget fixture
// fails the test and closes it, which is Cancel.
TEST_F(ImportRunningTest, ADialogLeftOpenIsEndedByTheWatchdog) {
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  const int rows = doc->GetRowCount(DOC_SET_DATA, DOC_COL_F);
  const int32_t skip = Options().import_skip;
  Answer<CImportDlg>([](CImportDlg* dlg) { Type(dlg->skip_edit, "3"); });
  static CMainFrame* main;  // the failure check takes no locals
  main = Main();
  EXPECT_NONFATAL_FAILURE(main->Router().Execute(ID_DATASHEET_IMPORT_ASCII_DIALOG), "a modal window is open");
  Settle();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(doc->GetRowCount(DOC_SET_DATA, DOC_COL_F), rows);
  EXPECT_EQ(Options().import_skip, skip);
}

}  // namespace
}  // namespace velamor
