// The two Import ASCII dialogs offscreen: the set-up from the settings, the
// file chooser and preview, the checks of the fields, OK and Cancel, with
// every question answered through the prompt service and every report
// read from the output log.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <climits>
#include <memory>
#include <cmath>
#include <string>

#include "datasheet/field_numbers.h"
#include "datasheet/import_dlg.h"
#include "shell/shell_host_qt.h"
#include "shell/settings.h"
#include "support/owned_columns.h"
#include "support/scratch_dir.h"
#include "support/system_texts.h"
#include "support/widget_test_qt.h"

using namespace velamor;
using namespace velamor::datasheet;

namespace {

// Three admittance rows with a title line.
constexpr const char* kSemicolonFile = "F;CP;G\n100;1e-9;1e-6\n1000;2e-9;2e-6\n10000;3e-9;3e-6\n";
// Two data rows under a title line, with tabs between the fields.
constexpr const char* kTabFile = "F\tCP\tG\n100\t1e-9\t1e-6\n1000\t2e-9\t2e-6\n";

// Selecting all and deleting first makes the typed text replace the old text; typing key by key
// goes through the edit's input filter, unlike setText.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void Click(QWidget* dlg, const char* name) { QTest::mouseClick(dlg->findChild<QPushButton*>(name), Qt::LeftButton); }

// services, log and prompter come from WidgetTest: questions are answered from the prompter's
// queue and reports land in log.
class ImportDlgTest : public velamor::testing::WidgetTest {
 protected:
  ImportDlgTest() : columns(3, 1) {
    // ml_init runs first because SetDefaultOptions is given the context to fill in the options.
    ml_init(&ctx);
    SetDefaultOptions(&options, &ctx);
    note[0] = L'\0';
  }
  // The caller's inputs, all present.
  template <class Dlg>
  void Fill(Dlg& dlg) {
    dlg.targets.note = note;
    dlg.targets.columns = columns.data();
    dlg.targets.column_count = &count;
    dlg.targets.next_id = &next_id;
    dlg.targets.data_changed = &data_changed;
    dlg.targets.busy = &busy;
    dlg.targets.options = &options;
    dlg.targets.ctx = &ctx;
  }
  // A substring search over the whole log, so a report matches wherever it appears.
  bool Logged(const std::wstring& text) const { return log.All().find(text) != std::wstring::npos; }

  velamor::testing::ScratchDir dir{"velamor-import"};
  velamor::testing::OwnedColumns columns;
  MathContext ctx{};
  AppOptions options{};
  wchar_t note[1024];
  int count = 3;
  int32_t next_id = 7, data_changed = 0, busy = 0;
};

}  // namespace

TEST_F(ImportDlgTest, MissingInputsEndTheDialogWithItsMessage) {
  // Each of five required inputs is left null in turn; each time exec returns -1 at once with one
  // logged message.
  for (int missing = 0; missing < 5; ++missing) {
    log.entries.clear();
    CImportDlg dlg(services);
    Fill(dlg);
    if (missing == 0) dlg.targets.note = nullptr;
    if (missing == 1) dlg.targets.columns = nullptr;
    if (missing == 2) dlg.targets.data_changed = nullptr;
    if (missing == 3) dlg.targets.busy = nullptr;
    if (missing == 4) dlg.targets.column_count = nullptr;
    EXPECT_EQ(dlg.exec(), -1) << missing;
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, kImportOpenError);
    EXPECT_EQ(log.entries[0].stamp, 1);
    EXPECT_EQ(log.entries[0].box, 1);
    EXPECT_EQ(log.entries[0].icon, 2);
  }
  // The short dialog ends silently, also without a file name.
  for (int missing = 0; missing < 2; ++missing) {
    log.entries.clear();
    CImportDropDlg drop(services);
    Fill(drop);
    drop.file_name = dir.write("data.txt", kTabFile);
    if (missing == 0) drop.targets.busy = nullptr;
    if (missing == 1) drop.file_name.clear();
    EXPECT_EQ(drop.exec(), -1);
    EXPECT_TRUE(log.entries.empty());
  }
}

TEST_F(ImportDlgTest, SetUpFollowsTheSettings) {
  struct Case {
    uint16_t separator;
    int index;
    int32_t titles;
    bool checked;
  } cases[] = {{9, 0, 1, true}, {59, 1, 0, false}, {32, 2, 2, false}, {44, 0, 1, true}};
  for (const Case& c : cases) {
    options.import_separator = c.separator;
    options.import_titles = c.titles;
    options.import_rows = 48;
    options.import_skip = 3;
    options.import_option = 5;
    CImportDlg dlg(services);
    Fill(dlg);
    // OnInitDialog is called directly rather than through exec, so the dialog is set up without
    // being shown or run.
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.windowTitle(), "Import ASCII");
    ASSERT_EQ(dlg.separator_list->count(), 3);
    EXPECT_EQ(dlg.separator_list->itemText(0), "TAB");
    EXPECT_EQ(dlg.separator_list->itemText(1), ";");
    EXPECT_EQ(dlg.separator_list->itemText(2), "SPACE");
    // A stored separator selects the matching entry; 44 matches none of the three and leaves index
    // 0.
    EXPECT_EQ(dlg.separator_list->currentIndex(), c.index) << c.separator;
    // A titles value of 2 leaves the box unchecked, as 0 does.
    EXPECT_EQ(dlg.titles_check->isChecked(), c.checked);
    EXPECT_EQ(dlg.rows_edit->text(), "48");
    EXPECT_EQ(dlg.skip_edit->text(), "3");
    EXPECT_EQ(dlg.carried_option, 5);
    EXPECT_EQ(dlg.file_name_edit->text(), "");
  }
}

TEST_F(ImportDlgTest, BrowseShowsThePreviewAndRefillsTheControls) {
  std::string lines;
  for (int i = 0; i < 600; ++i) lines += "1\t2\t3\n";
  const std::wstring path = dir.write("many.txt", lines);
  CImportDlg dlg(services);
  Fill(dlg);
  ASSERT_TRUE(dlg.OnInitDialog());
  // A choice made in the controls before is shown again as it was.
  dlg.separator_list->setCurrentIndex(2);
  dlg.titles_check->setChecked(false);
  // Queues the path as the answer to the next file question.
  prompter.ChooseFile(path);
  // The button named import_1687 asks the prompt service for a file to open that must exist, with
  // the import filter.
  Click(&dlg, "import_1687");
  ASSERT_EQ(prompter.files.size(), 1u);
  EXPECT_TRUE(prompter.files[0].open);
  EXPECT_TRUE(prompter.files[0].must_exist);
  EXPECT_EQ(prompter.files[0].filter, kImportFilter);
  // The choices made above do not survive choosing a file: the list is back at index 0 and the box
  // is checked again.
  EXPECT_EQ(dlg.separator_list->currentIndex(), 0);
  EXPECT_TRUE(dlg.titles_check->isChecked());
  EXPECT_EQ(dlg.file_name_edit->text().toStdWString(), path);
  EXPECT_EQ(dlg.rows_edit->text(), "513");  // the line that stopped the reading counts
  EXPECT_EQ(dlg.preview_edit->text().count('\n'), 512);
  // 600 lines of 6 bytes are 3600 bytes, which are shown as 3 KB.
  EXPECT_TRUE(dlg.file_info_edit->text().startsWith("Size: 3 KB, Created: "));
  EXPECT_TRUE(Logged(L"Text file read: 513 lines.\r\n"));

  // A file that cannot be previewed leaves the fields as they were.
  prompter.ChooseFile(dir.write("tiny.txt", "1\t2\n"));
  Click(&dlg, "import_1687");
  EXPECT_TRUE(Logged(L"Couldn't read file: invalid size.\r\n"));
  EXPECT_EQ(dlg.file_name_edit->text().toStdWString(), path);
  // Cancel in the file dialog changes nothing.
  prompter.CancelFile();
  Click(&dlg, "import_1687");
  EXPECT_EQ(dlg.file_name_edit->text().toStdWString(), path);
}

// File names are UTF-8 on the desktop, whatever the C library's locale.
TEST_F(ImportDlgTest, FileNamesBeyondAsciiAreFound) {
  // The name is written as UTF-8 bytes and looked up through the wide path built from the same
  // letters, in both dialogs.
  dir.write("caf\xC3\xA9.txt", kTabFile);
  const std::wstring path = dir.wpath("caf") + L"\u00E9.txt";
  CImportDlg dlg(services);
  Fill(dlg);
  ASSERT_TRUE(dlg.OnInitDialog());
  ASSERT_TRUE(dlg.ShowFileInfo(path));
  EXPECT_EQ(dlg.file_name_edit->text().toStdWString(), path);
  CImportDropDlg drop(services);
  Fill(drop);
  drop.file_name = path;
  EXPECT_TRUE(drop.OnInitDialog());
}

TEST_F(ImportDlgTest, PreviewCutsLongLinesAndStopsAtAnEmptyLine) {
  const std::string line200(200, '7');
  // A 200-character line, a data line, an empty line, then a data line that the preview never
  // reaches.
  const std::wstring path = dir.write("long.txt", line200 + "\n1\t2\t3\n\n4\t5\t6\n");
  CImportDlg dlg(services);
  Fill(dlg);
  dlg.file_name = path;
  ASSERT_TRUE(dlg.OnInitDialog());
  const QStringList shown = dlg.preview_edit->text().split('\n');
  ASSERT_GE(shown.size(), 4);
  // The long line is split into pieces of at most 93 characters: 93 + 93 + 14 = 200.
  EXPECT_EQ(shown[0].size(), 93);
  EXPECT_EQ(shown[1].size(), 93);
  EXPECT_EQ(shown[2].size(), 14);
  EXPECT_EQ(shown[3], "1\t2\t3");
  EXPECT_EQ(dlg.preview_edit->text().count('\n'), 4);  // the empty line ends it
  // As with 513 above, the logged count is one more than the line feeds shown.
  EXPECT_TRUE(Logged(L"Text file read: 5 lines.\r\n"));

  // A line of exactly 93 characters: the line feed that only ends it is no
  // empty line, so the preview goes on.
  prompter.ChooseFile(dir.write("exact.txt", std::string(93, '8') + "\n1\t2\t3\n4\t5\t6\n"));
  Click(&dlg, "import_1687");
  // The whole file is shown unchanged and gives 3 rows: the 93-character line is not split.
  EXPECT_EQ(dlg.preview_edit->text(), QString(93, '8') + "\n1\t2\t3\n4\t5\t6\n");
  EXPECT_EQ(dlg.rows_edit->text(), "3");
}

TEST_F(ImportDlgTest, OkStoresTheOptionsAndImports) {
  options.import_rows = 32;
  CImportDlg dlg(services);
  Fill(dlg);
  dlg.file_name = dir.write("semi.txt", kSemicolonFile);
  ASSERT_TRUE(dlg.OnInitDialog());
  // Index 1 is the semicolon, which the file uses between its fields.
  dlg.separator_list->setCurrentIndex(1);
  // With no rows skipped, only the title setting accounts for the first line.
  Type(dlg.skip_edit, "0");
  Click(&dlg, "ok");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.import_result, 1);
  EXPECT_EQ(options.import_separator, 59);
  EXPECT_EQ(options.import_titles, 1);
  // The stored row count becomes the 3 rows read, replacing the 32 set before the dialog opened.
  EXPECT_EQ(options.import_rows, 3);  // the rows read
  ASSERT_EQ(columns[0].length, 3);
  EXPECT_EQ(columns[0].values[2], 10000.0);
  // The third column holds G / (2 pi f): for the first row, 1e-6 / (2 pi x 100).
  EXPECT_NEAR(columns[2].values[0], 1e-6 / (6.283185307179586 * 100), 1e-20);
  EXPECT_STREQ(columns[0].label, L"F (Hz)");
}

TEST_F(ImportDlgTest, FailedImportStillClosesAndKeepsTheOptions) {
  CImportDlg dlg(services);
  Fill(dlg);
  dlg.file_name = dir.write("semi.txt", kSemicolonFile);
  ASSERT_TRUE(dlg.OnInitDialog());
  // The title line is now read as data, and the import is refused.
  dlg.titles_check->setChecked(false);  // the title line is read as data now
  Click(&dlg, "ok");
  // Even so, OK closes the dialog as accepted; import_result 0 reports the failure.
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.import_result, 0);
  // A refused import stores none of the dialog's choices.
  EXPECT_EQ(options.import_titles, 1);
  EXPECT_EQ(options.import_separator, 9);
}

TEST_F(ImportDlgTest, FieldsWithoutAWholeNumberKeepTheDialogOpen) {
  struct Case {
    const char* rows;
    const char* skip;
  } cases[] = {{"", "0"}, {"0", ""}, {"99999999999", "0"}, {"0", "3000000000"}};
  for (const Case& c : cases) {
    const AppOptions before = options;
    CImportDlg dlg(services);
    Fill(dlg);
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.rows_edit->setText(c.rows);
    dlg.skip_edit->setText(c.skip);
    // Queues the Ok that answers the message box the click will show.
    prompter.Answer(PromptAnswer::Ok);
    Click(&dlg, "ok");
    ASSERT_EQ(prompter.messages.size(), 1u) << c.rows << " " << c.skip;
    EXPECT_EQ(prompter.messages.back().text, kEnterIntegerMessage);
    prompter.messages.clear();
    // result() is still 0 because the dialog was neither accepted nor rejected.
    EXPECT_EQ(dlg.result(), 0);  // still open
    EXPECT_EQ(dlg.import_result, 0);
    EXPECT_EQ(options.import_rows, before.import_rows);
  }
  // Letters never reach the number fields.
  CImportDlg dlg(services);
  Fill(dlg);
  ASSERT_TRUE(dlg.OnInitDialog());
  Type(dlg.rows_edit, "1e3x-");
  // The filter drops every character except digits, so 1e3x- arrives as 13.
  EXPECT_EQ(dlg.rows_edit->text(), "13");
}

// Rows to skip beyond the lines an ASCII data file can hold are refused in
// both dialogs, which stay open without importing; up to that many, the
// import runs and refuses a file that ends within them by its line count.
TEST_F(ImportDlgTest, RowsToSkipBeyondWhatAFileCanHoldAreRefused) {
  const std::wstring limit = SkipLimitMessage();
  EXPECT_EQ(limit, L"Please enter at most 13205503 rows to skip: an ASCII data file holds no more lines.");
  const std::wstring ends =
      L"Admittance data not valid (Please verify the ASCII file content).\r\nThe file ends after 4 lines, within "
      L"the 13205503 lines to skip.";
  struct Case {
    bool drop;
    const char* skip;
    std::wstring message;  // the dialog's box, or the import's refusal in the log
    bool closed;
  } cases[] = {
      {false, "2147483647", limit, false}, {false, "13205504", limit, false}, {false, "13205503", ends, true},
      {true, "2147483647", limit, false},  {true, "13205504", limit, false},  {true, "13205503", ends, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drop ? "drop dialog, " : "dialog, ") + c.skip);
    const AppOptions before = options;
    // Both dialogs derive from ImportDlgBase, so one loop drives either one through the shared
    // separator_list and skip_edit.
    std::unique_ptr<ImportDlgBase> dlg;
    if (c.drop) {
      auto* d = new CImportDropDlg(services);
      dlg.reset(d);
      Fill(*d);
      d->file_name = dir.write("semi.txt", kSemicolonFile);
      ASSERT_TRUE(d->OnInitDialog());
    } else {
      auto* d = new CImportDlg(services);
      dlg.reset(d);
      Fill(*d);
      d->file_name = dir.write("semi.txt", kSemicolonFile);
      ASSERT_TRUE(d->OnInitDialog());
    }
    dlg->separator_list->setCurrentIndex(1);
    // Only the INT_MAX refusals are shown on screen, so a picture of the refused dialog can be
    // saved.
    const bool picture = !c.closed && std::string(c.skip) == "2147483647";
    if (picture) {
      dlg->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    Type(dlg->skip_edit, c.skip);
    // Each digit string gets through the key filter whole.
    EXPECT_EQ(dlg->skip_edit->text(), c.skip);
    // A message box is only expected when the value is refused, so an answer is queued only then.
    if (!c.closed) prompter.Answer(PromptAnswer::Ok);
    // Clearing the log lets the checks below see only what this click reported.
    log.entries.clear();
    Click(dlg.get(), "ok");
    if (c.closed) {
      // At the limit there is no box: the import runs and the 4-line file ends within the lines to
      // skip, which the log reports.
      EXPECT_TRUE(prompter.messages.empty());
      const std::wstring all = log.All();
      EXPECT_TRUE(Logged(c.message)) << std::string(all.begin(), all.end());
    } else {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, c.message);
      EXPECT_FALSE(Logged(L"Admittance data not valid"));
      // The field is chosen again for a new number.
      EXPECT_EQ(dlg->skip_edit->selectedText(), c.skip);
    }
    if (picture) {
      velamor::testing::SavePicture(dlg.get(), c.drop ? "import_drop_dialog_skip_refused" : "import_dialog_skip_refused");
      dlg->hide();
    }
    prompter.messages.clear();
    EXPECT_EQ(dlg->result(), c.closed ? QDialog::Accepted : 0);
    EXPECT_EQ(dlg->import_result, 0);
    // The skip count is not stored in any case, not even when the dialog closes.
    EXPECT_EQ(options.import_skip, before.import_skip);
  }
}

TEST_F(ImportDlgTest, CancelLeavesTheSettings) {
  const uint16_t separator = options.import_separator;
  CImportDlg dlg(services);
  Fill(dlg);
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.separator_list->setCurrentIndex(1);
  // Cancel rejects the dialog, does not import and leaves the separator setting as it was.
  Click(&dlg, "cancel");
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.import_result, 0);
  EXPECT_EQ(options.import_separator, separator);
}

TEST_F(ImportDlgTest, DropDialogShowsTheFileAndKeepsTheRowCount) {
  options.import_rows = 32;
  CImportDropDlg dlg(services);
  Fill(dlg);
  dlg.file_name = dir.write("tab.txt", kTabFile);
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.windowTitle(), "Import ASCII");
  EXPECT_EQ(dlg.findChild<QWidget*>("import_1670"), nullptr);  // no preview
  EXPECT_EQ(dlg.findChild<QWidget*>("import_1681"), nullptr);  // no row count
  EXPECT_EQ(dlg.file_name_edit->text().toStdWString(), dlg.file_name);
  // A file this small is reported in bytes, unlike the 3 KB of the large preview file.
  const QString size = QString("Size: %1 B, Created: ").arg(std::string(kTabFile).size());
  EXPECT_TRUE(dlg.file_info_edit->text().startsWith(size)) << dlg.file_info_edit->text().toStdString();
  // Rows to skip is unsigned.
  Type(dlg.skip_edit, "");
  prompter.Answer(PromptAnswer::Ok);
  Click(&dlg, "ok");
  ASSERT_EQ(prompter.messages.size(), 1u);
  // The drop dialog asks for a positive integer, a different message from the main dialog's.
  EXPECT_EQ(prompter.messages[0].text, kEnterPositiveIntegerMessage);
  Type(dlg.skip_edit, "0");
  Click(&dlg, "ok");
  EXPECT_EQ(dlg.import_result, 1);
  // The drop dialog keeps the stored row count at 32, unlike the main dialog, which stores the
  // rows read.
  EXPECT_EQ(options.import_rows, 32);
  EXPECT_EQ(columns[0].length, 2);
}

TEST_F(ImportDlgTest, DropDialogEndsWhenTheFileCannotBeOpened) {
  CImportDropDlg dlg(services);
  Fill(dlg);
  dlg.file_name = dir.wpath("missing.txt");
  EXPECT_EQ(dlg.exec(), -1);
  ASSERT_EQ(log.entries.size(), 1u);
  // The message starts with the fixed text and ends in CRLF; the system's reason in between is not
  // checked here.
  EXPECT_EQ(log.entries[0].text.rfind(L"Couldn't read file: ", 0), 0u);
  EXPECT_EQ(log.entries[0].text.substr(log.entries[0].text.size() - 2), L"\r\n");
  EXPECT_EQ(log.entries[0].box, 1);
}

// The system's reason reads as the user's language writes it, umlauts
// whole, in the dialog that opens a dropped file and in the Browse preview.
TEST_F(ImportDlgTest, TheSystemsReasonReadsInTheUsersLanguage) {
  // The system's messages are switched to German for this test, and the test stops if that cannot
  // be done.
  velamor::testing::GermanMessages german;
  ASSERT_TRUE(german.ok());
  const velamor::testing::SocketFile socket(dir.path("socket.txt"));
  // Both routes must log the same line: the fixed English prefix, then the German reason, whole.
  const std::wstring expected = L"Couldn't read file: " + std::wstring(velamor::testing::kGermanNoDevice) + L"\r\n";
  CImportDropDlg drop(services);
  Fill(drop);
  drop.file_name = socket.wpath();
  EXPECT_EQ(drop.exec(), -1);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, expected);
  log.entries.clear();
  EXPECT_FALSE(ReadTextFilePreview(socket.wpath(), true, &log).ok);
  ASSERT_FALSE(log.entries.empty());
  EXPECT_EQ(log.entries.back().text, expected);
}

TEST_F(ImportDlgTest, Pictures) {
  CImportDlg dlg(services);
  Fill(dlg);
  dlg.file_name = dir.write("semi.txt", kSemicolonFile);
  ASSERT_TRUE(dlg.OnInitDialog());
  // A fixed size before showing gives the saved picture the same dimensions each run.
  dlg.resize(520, 440);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  velamor::testing::SavePicture(&dlg, "import_dialog");
  dlg.hide();

  CImportDropDlg drop(services);
  Fill(drop);
  drop.file_name = dlg.file_name;
  ASSERT_TRUE(drop.OnInitDialog());
  drop.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&drop));
  velamor::testing::SavePicture(&drop, "import_drop_dialog");
}

TEST(ImportDialogsRegistration, EnableTheDialogCommand) {
  ShellHost host(nullptr);
  // A host built with no window has no import dialog until the dialogs are registered.
  EXPECT_FALSE(host.HasImportDialog());
  RegisterImportDialogs(&host, nullptr);
  EXPECT_TRUE(host.HasImportDialog());
}

// Both dialogs take a file on a path of any length and read the file that
// the whole path names, never the one that its first 255 characters name.
TEST_F(ImportDlgTest, ALongPathIsPreviewedAndImportedWhole) {
  const std::string spectrum = "F\tCP\tG\n100\t1e-9\t1e-6\n200\t1e-9\t1e-6\n300\t1e-9\t1e-6\n400\t1e-9\t1e-6\n";
  // Same columns as the spectrum but with frequencies 7 to 9, so reading this file instead would
  // show in the values checked below.
  const std::string trap = "F\tCP\tG\n7\t1e-9\t1e-6\n8\t1e-9\t1e-6\n9\t1e-9\t1e-6\n";
  const std::wstring path = dir.write_long(".txt", spectrum, trap, {249, 255});
  ASSERT_GT(path.size(), 300u);
  {
    CImportDlg dlg(services);
    Fill(dlg);
    ASSERT_TRUE(dlg.OnInitDialog());
    prompter.ChooseFile(path);
    Click(&dlg, "import_1687");
    EXPECT_EQ(dlg.file_name_edit->text().toStdWString(), path);
    // Only the spectrum has a 400 row, so the preview shows that the whole path was read.
    EXPECT_TRUE(dlg.preview_edit->text().contains("400\t1e-9"));
    velamor::testing::SavePicture(&dlg, "import_dialog_long_path");
    Click(&dlg, "ok");
    EXPECT_EQ(dlg.import_result, 1);
    ASSERT_EQ(columns[0].length, 4);
    EXPECT_EQ(columns[0].values[0], 100.0);
  }
  // Zeroing the first value makes the drop dialog write 100 again for the check below to pass.
  columns[0].values[0] = 0.0;
  CImportDropDlg drop(services);
  Fill(drop);
  drop.file_name = path;
  ASSERT_TRUE(drop.OnInitDialog());
  EXPECT_EQ(drop.file_name_edit->text().toStdWString(), path);
  Click(&drop, "ok");
  EXPECT_EQ(drop.import_result, 1);
  ASSERT_EQ(columns[0].length, 4);
  EXPECT_EQ(columns[0].values[0], 100.0);
}
