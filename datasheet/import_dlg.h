// The two "Import ASCII" dialogs: CImportDlg (the command "Import ASCII
// Dialog...": a file chooser, a preview of the file's first lines and the
// number of lines) and CImportDropDlg (the short dialog for a file already
// named by the command line, Open or a drop). Both take their options from
// the settings record, write them back on OK and run the admittance import
// into the document's measured columns. The rules are in import_options.h;
// every question and message goes through the prompt service and the
// output log.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "datasheet/import_options.h"
#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "shell/edit_real_qt.h"
#include "shell/settings.h"

namespace velamor {
class CZeltaApp;
class CZeltaDoc;
class ShellHost;
}  // namespace velamor

namespace velamor::datasheet {

// Controls of the two templates.
enum ImportControl : int {
  IDC_IMPORT_PREVIEW = 1670,
  IDC_IMPORT_FILE_NAME = 1671,
  IDC_IMPORT_FILE_INFO = 1672,
  IDC_IMPORT_SEPARATOR = 1673,
  IDC_IMPORT_SKIP = 1675,
  IDC_IMPORT_ROWS = 1681,
  IDC_IMPORT_BROWSE = 1687,
  IDC_IMPORT_TITLES = 1765,
};

// Both dialogs take a file name of at least this many characters, whole.
inline constexpr size_t kImportMinFileNameChars = 5;
inline constexpr const wchar_t* kEnterPositiveIntegerMessage = L"Please enter a positive integer.";

// What the caller fills before running either dialog: pointers into the
// document, and the settings record, context and services of the program.
struct ImportTargets {
  wchar_t* note = nullptr;
  DataColumn* columns = nullptr;
  int* column_count = nullptr;
  int32_t* next_id = nullptr;  // CImportDlg only
  int32_t* data_changed = nullptr;
  int32_t* busy = nullptr;
  AppOptions* options = nullptr;
  MathContext* ctx = nullptr;
};

// The parts both dialogs share: the file-name and file-information fields,
// the separator list, rows to skip, Read Titles and OK / Cancel.
class ImportDlgBase : public QDialog {
  Q_OBJECT
 public:
  // The field of a control id, or null.
  QWidget* Control(int id) const;
  int exec() override;
  virtual bool OnInitDialog() = 0;
  virtual void OnOK() = 0;

  // Fields.
  std::wstring file_name;
  int separator_index = 0;
  long long rows_to_skip = 0;
  int titles = 1;
  int carried_option = 0;
  ImportTargets targets;
  int import_result = 0;  // 1 when the import succeeded

  CReadonlyEdit* file_name_edit;
  CReadonlyEdit* file_info_edit;
  QComboBox* separator_list;
  QLineEdit* skip_edit;
  QCheckBox* titles_check;

 protected:
  ImportDlgBase(const AppServices& services, QWidget* parent);
  // Steps 4 and 5 of the set-up shared by both: the separator index, the
  // list and the settings' skip, carried option and titles.
  void LoadOptions();
  // The fields into the controls, and back (false: a message was shown).
  virtual void FillControls();
  virtual bool ReadControls() = 0;
  // Writes the options chosen into the settings record.
  void StoreOptions();
  // The admittance import with the options chosen in the dialog (not yet
  // stored) and the row count given.
  int Import(int* row_count);
  // Reads an integer field; false after showing the field's message.
  bool ReadCount(QLineEdit* edit, long long lo, long long hi, const wchar_t* message, long long* value);
  // False after showing its message where the rows to skip read are more
  // than a file can hold lines (the import would read past its end).
  bool SkipWithinFile();
  // The line "Size: ..., Created: ..., Modified: ..." into its field.
  void ShowInfoLine(const FileStatus& status);
  void Message(const std::wstring& text);
  void LogError(const wchar_t* text);
  QPushButton* MakeButtons(QGridLayout* grid, int row, int columns);

  AppServices services_;
};

class CImportDlg : public ImportDlgBase {
  Q_OBJECT
 public:
  CImportDlg(const AppServices& services, QWidget* parent = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnBrowse();
  // The file's preview, line count, name and information; false (nothing
  // else changed) when the file cannot be previewed.
  bool ShowFileInfo(const std::wstring& path);

  int row_count = 0;
  CReadonlyEdit* preview_edit;
  QLineEdit* rows_edit;
  QPushButton* browse_button;

 protected:
  void FillControls() override;
  bool ReadControls() override;
};

class CImportDropDlg : public ImportDlgBase {
  Q_OBJECT
 public:
  CImportDropDlg(const AppServices& services, QWidget* parent = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;
  // The file's name and information; false (logged) when the file cannot
  // be opened or its status read.
  bool ShowFileInfo(const std::wstring& path);

 protected:
  bool ReadControls() override;
};

// The document's import dialogs in the running program: the full dialog
// for Import ASCII Dialog, the drop dialog for a handed-over file. Registers
// them with the documents' host, which then enables the command.
void RegisterImportDialogs(ShellHost* host, CZeltaApp* app);

}  // namespace velamor::datasheet
