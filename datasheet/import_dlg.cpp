// The Import ASCII dialogs.
#include "datasheet/import_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpressionValidator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "datasheet/field_numbers.h"
#include "filelib/filelib.h"
#include "platform/file_dialogs.h"
#include "resources/toolbar_icons.h"
#include "shell/admittance_io.h"
#include "shell/main_frame_window.h"
#include "shell/shell_host_qt.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"

namespace velamor::datasheet {

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// Paths shorter than kImportMinFileNameChars are refused before any file access: a four-character
// path such as "a.tx" makes either ShowFileInfo return false at once.
bool PathLengthUsable(const std::wstring& path) { return path.size() >= kImportMinFileNameChars; }

// A number edit: digits only, typed or pasted.
QLineEdit* NumberEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // The validator is parented to the edit, so it is deleted with it. The pattern also accepts an
  // empty text, which is left for ReadCount to reject.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

// Reasons longer than 1024 characters are cut to that length before they go into a log line.
std::wstring SystemReason(int error) { return fl_system_reason(error).substr(0, 1024); }

}  // namespace

// ----- Shared parts -------------------------------------------------------------------------

ImportDlgBase::ImportDlgBase(const AppServices& services, QWidget* parent) : QDialog(parent), services_(services) {
  setWindowTitle(QStringLiteral("Import ASCII"));
  // The dialog's big and small icons: the 16 x 16 import icon.
  setWindowIcon(QIcon(QPixmap(icon_import_dialog_xpm)));
  // The shared fields are created here so that each subclass can place them in its own grid. Each
  // object name "import_<id>" matches an ImportControl value, which is what Control looks up.
  file_name_edit = new CReadonlyEdit(false, this);
  file_info_edit = new CReadonlyEdit(false, this);
  separator_list = new QComboBox(this);
  skip_edit = NumberEdit(this, "import_1675");
  titles_check = new QCheckBox(QStringLiteral("&Read Titles"), this);
  file_name_edit->setObjectName(QStringLiteral("import_1671"));
  file_info_edit->setObjectName(QStringLiteral("import_1672"));
  separator_list->setObjectName(QStringLiteral("import_1673"));
  titles_check->setObjectName(QStringLiteral("import_1765"));
  file_name_edit->setMinimumWidth(360);
}

// Finds a child by the object name "import_<id>": Control(1673) returns separator_list. The OK and
// Cancel buttons are named "ok" and "cancel", so no id reaches them and the result is null.
QWidget* ImportDlgBase::Control(int id) const { return findChild<QWidget*>(QString("import_%1").arg(id)); }

// When OnInitDialog fails, the dialog is never shown and -1 is returned. import_result then keeps
// its 0, which the caller reads as a cancel.
int ImportDlgBase::exec() {
  if (!OnInitDialog()) return -1;
  return QDialog::exec();
}

// OK is not wired to accept: OnOK may leave the dialog open when ReadControls fails. Cancel
// rejects without touching import_result. Cancel is not auto-default, so Enter goes to OK.
QPushButton* ImportDlgBase::MakeButtons(QGridLayout* grid, int row, int columns) {
  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  ok->setObjectName(QStringLiteral("ok"));
  cancel->setObjectName(QStringLiteral("cancel"));
  ok->setDefault(true);
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  grid->addWidget(box, row, 0, 1, columns);
  return ok;
}

// Needs targets.options to be non-null, which each OnInitDialog checks first. The list is cleared
// before it is filled, so a second call does not double the items. Any stored titles value other
// than 1 becomes 0.
void ImportDlgBase::LoadOptions() {
  const AppOptions& o = *targets.options;
  separator_index = SeparatorIndex(static_cast<wchar_t>(o.import_separator));
  separator_list->clear();
  for (const wchar_t* name : kSeparatorNames) separator_list->addItem(Q(name));
  separator_list->setCurrentIndex(separator_index);
  rows_to_skip = o.import_skip;
  carried_option = o.import_option;
  titles = o.import_titles == 1 ? 1 : 0;
}

void ImportDlgBase::FillControls() {
  file_name_edit->setText(Q(file_name));
  separator_list->setCurrentIndex(separator_index);
  skip_edit->setText(QString::number(rows_to_skip));
  titles_check->setChecked(titles == 1);
}

// On failure the field gets focus with its text selected, ready for retyping, and *value is left
// unchanged.
bool ImportDlgBase::ReadCount(QLineEdit* edit, long long lo, long long hi, const wchar_t* message, long long* value) {
  long long v = 0;
  // Read as a real first, so 9e9 or 1e300 never wrap; out of range is the
  // field's own message.
  if (!ParseFieldInt(edit->text().toStdWString(), static_cast<double>(lo), static_cast<double>(hi), &v, nullptr)) {
    Message(message);
    edit->setFocus();
    edit->selectAll();
    return false;
  }
  *value = v;
  return true;
}

// Compares the value already read into rows_to_skip with MaxRowsToSkip; the message text is built
// from the same limit.
bool ImportDlgBase::SkipWithinFile() {
  if (rows_to_skip <= MaxRowsToSkip()) return true;
  Message(SkipLimitMessage());
  skip_edit->setFocus();
  skip_edit->selectAll();
  return false;
}

void ImportDlgBase::StoreOptions() {
  AppOptions& o = *targets.options;
  // An index matching no separator (such as -1 from an empty list) keeps the separator already
  // stored.
  o.import_separator = static_cast<uint16_t>(SeparatorOfIndex(separator_index, static_cast<wchar_t>(o.import_separator)));
  o.import_skip = static_cast<int32_t>(rows_to_skip);
  o.import_option = carried_option;
  o.import_titles = titles == 1 ? 1 : 0;
}

int ImportDlgBase::Import(int* row_count) {
  // The dialog's choices, not yet the settings': they are stored only once
  // the import has succeeded.
  const AppOptions& o = *targets.options;
  AsciiImportSettings settings;
  // This uses the same mapping and fallback as StoreOptions, so the import runs with exactly the
  // separator that a success would then store.
  settings.separator = SeparatorOfIndex(separator_index, static_cast<wchar_t>(o.import_separator));
  settings.skip = static_cast<int>(rows_to_skip);
  settings.titles = titles == 1 ? 1 : 0;
  // row_count is both input and output. The returned status is copied into import_result by the
  // callers, and only 1 counts as success.
  return ImportAdmittanceData(file_name.c_str(), targets.columns, targets.column_count, row_count, nullptr,
                              targets.note, settings, targets.ctx, services_.log);
}

void ImportDlgBase::ShowInfoLine(const FileStatus& status) { file_info_edit->setText(Q(FileInfoLine(status))); }

void ImportDlgBase::Message(const std::wstring& text) {
  // Without a prompter, nothing is shown, but ReadCount and SkipWithinFile still return false and
  // keep the dialog open.
  if (services_.prompter == nullptr) return;
  MessageQuestion q;
  q.text = text;
  q.icon = PromptIcon::Error;
  services_.prompter->Message(q);
}

void ImportDlgBase::LogError(const wchar_t* text) {
  if (services_.log != nullptr) services_.log->OutputMessage(text, 1, 1, 2, -1);
}

// ----- CImportDlg ---------------------------------------------------------------------------

CImportDlg::CImportDlg(const AppServices& services, QWidget* parent) : ImportDlgBase(services, parent) {
  setObjectName(QStringLiteral("CImportDlg"));
  preview_edit = new CReadonlyEdit(true, this);
  preview_edit->setObjectName(QStringLiteral("import_1670"));
  // The preview keeps each file line on one row, with both scroll bars shown all the time, so long
  // lines scroll instead of wrapping.
  preview_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  preview_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  preview_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  preview_edit->setMinimumHeight(180);
  rows_edit = NumberEdit(this, "import_1681");
  browse_button = new QPushButton(QStringLiteral("..."), this);
  browse_button->setObjectName(QStringLiteral("import_1687"));
  browse_button->setAutoDefault(false);
  connect(browse_button, &QPushButton::clicked, this, [this] { OnBrowse(); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("File Name:"), this), 0, 0);
  grid->addWidget(file_name_edit, 0, 1, 1, 2);
  grid->addWidget(browse_button, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("File Info:"), this), 1, 0);
  grid->addWidget(file_info_edit, 1, 1, 1, 3);
  grid->addWidget(preview_edit, 2, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("ASCII Delimiter"), this), 3, 0);
  grid->addWidget(separator_list, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Number of rows"), this), 4, 0);
  grid->addWidget(rows_edit, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Rows to skip"), this), 5, 0);
  grid->addWidget(skip_edit, 5, 1);
  grid->addWidget(titles_check, 6, 0, 1, 2);
  // The buttons span all four columns of the grid laid out above.
  MakeButtons(grid, 7, 4);
}

// next_id and ctx are not checked here. A missing pointer logs kImportOpenError and makes exec
// return -1 without showing the dialog.
bool CImportDlg::OnInitDialog() {
  const ImportTargets& t = targets;
  if (t.note == nullptr || t.columns == nullptr || t.column_count == nullptr || t.data_changed == nullptr ||
      t.busy == nullptr || t.options == nullptr) {
    LogError(kImportOpenError);
    return false;
  }
  // A file name set before exec is previewed before the options are loaded. Without one, the
  // dialog opens empty until Browse is used.
  if (!file_name.empty()) ShowFileInfo(file_name);
  LoadOptions();
  // The Number of rows field starts from the settings' import_rows.
  row_count = t.options->import_rows;
  FillControls();
  return true;
}

bool CImportDlg::ShowFileInfo(const std::wstring& path) {
  if (!PathLengthUsable(path)) return false;
  row_count = 0;
  // The preview in the text edit's own line ends (LF).
  const PreviewResult preview = ReadTextFilePreview(path, false, services_.log);
  if (!preview.ok) return false;
  preview_edit->setText(Q(preview.text));
  preview_edit->moveCursor(QTextCursor::Start);  // no selection
  row_count = preview.lines;
  // The name is taken only after a successful preview, so a failed browse keeps the earlier file
  // in the name field.
  file_name = path;
  file_name_edit->setText(Q(file_name));
  ShowInfoLine(preview.status);
  return true;
}

void CImportDlg::OnBrowse() {
  if (services_.prompter == nullptr) return;
  FileQuestion q;
  q.open = true;
  q.must_exist = true;
  q.filter = kImportFilter;
  std::wstring path;
  if (!AskFile(services_, kDialogImportAscii, q, &path)) return;
  ShowFileInfo(path);
  // FillControls rewrites every field from the members. Values typed but not yet read by
  // ReadControls are therefore replaced, and the rows field now shows the new preview's line
  // count.
  FillControls();
}

void CImportDlg::FillControls() {
  ImportDlgBase::FillControls();
  rows_edit->setText(QString::number(row_count));
}

bool CImportDlg::ReadControls() {
  // In the order of the data exchange: separator, row count, rows to skip, titles.
  separator_index = separator_list->currentIndex();
  long long rows = 0;
  // A failure here returns before rows to skip is read. The [INT_MIN, INT_MAX] range keeps the
  // cast below within int.
  if (!ReadCount(rows_edit, INT_MIN, INT_MAX, kEnterIntegerMessage, &rows)) return false;
  row_count = static_cast<int>(rows);
  if (!ReadCount(skip_edit, INT_MIN, INT_MAX, kEnterIntegerMessage, &rows_to_skip)) return false;
  // This runs only after rows_to_skip holds the value just read, so the check sees what was typed.
  if (!SkipWithinFile()) return false;
  titles = titles_check->isChecked() ? 1 : 0;
  return true;
}

void CImportDlg::OnOK() {
  if (!ReadControls()) return;
  // The result is reset before each attempt, so an earlier result never survives a failed one.
  import_result = 0;
  // The import replaces the row count with the number of rows read; the
  // choices go into the settings only when it succeeds.
  int rows = row_count;
  import_result = Import(&rows);
  if (import_result == 1) {
    StoreOptions();
    // The count the import reports replaces the stored one, so the next full dialog starts from
    // the number of rows actually read.
    targets.options->import_rows = rows;
  }
  // The dialog closes whether or not the import succeeded; the caller tells the two apart through
  // import_result.
  accept();
}

// ----- CImportDropDlg -----------------------------------------------------------------------

CImportDropDlg::CImportDropDlg(const AppServices& services, QWidget* parent) : ImportDlgBase(services, parent) {
  setObjectName(QStringLiteral("CImportDropDlg"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("File Name:"), this), 0, 0);
  grid->addWidget(file_name_edit, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("File Info:"), this), 1, 0);
  grid->addWidget(file_info_edit, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("ASCII Delimiter"), this), 2, 0);
  grid->addWidget(separator_list, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Rows to skip"), this), 3, 0);
  grid->addWidget(skip_edit, 3, 1);
  grid->addWidget(titles_check, 4, 0, 1, 2);
  // The drop dialog has no preview, Browse or rows field, so its grid and buttons span three
  // columns.
  MakeButtons(grid, 5, 3);
}

bool CImportDropDlg::OnInitDialog() {
  const ImportTargets& t = targets;
  // This dialog needs its file name set before exec. A missing pointer or name fails without any
  // log line, unlike CImportDlg.
  if (t.note == nullptr || t.columns == nullptr || t.column_count == nullptr || t.data_changed == nullptr ||
      t.busy == nullptr || t.options == nullptr || file_name.empty())
    return false;
  if (!ShowFileInfo(file_name)) return false;
  LoadOptions();
  FillControls();
  return true;
}

bool CImportDropDlg::ShowFileInfo(const std::wstring& path) {
  if (!PathLengthUsable(path)) return false;
  // The name is shown before the file is opened, so it stays visible even when opening fails.
  file_name = path;
  file_name_edit->setText(Q(file_name));
  // The file is opened only to test that it can be read; its status is then read by path, and the
  // handle is closed either way.
  std::FILE* file = std::fopen(ml_to_utf8(path.c_str()).c_str(), "rb");
  if (file == nullptr) {
    const std::wstring line = L"Couldn't read file: " + SystemReason(errno) + L"\r\n";
    LogError(line.c_str());
    return false;
  }
  FileStatus status;
  std::wstring reason;
  const bool known = ReadFileStatus(path, &status, &reason);
  std::fclose(file);
  if (!known) {
    LogError(L"Couldn't read file: access denied.\r\n");
    return false;
  }
  ShowInfoLine(status);
  return true;
}

bool CImportDropDlg::ReadControls() {
  // The data exchange: separator, rows to skip (unsigned), titles.
  separator_index = separator_list->currentIndex();
  // Unlike the full dialog, the range here starts at 0, and a value outside it shows the
  // positive-integer message.
  if (!ReadCount(skip_edit, 0, INT_MAX, kEnterPositiveIntegerMessage, &rows_to_skip)) return false;
  if (!SkipWithinFile()) return false;
  titles = titles_check->isChecked() ? 1 : 0;
  return true;
}

void CImportDropDlg::OnOK() {
  if (!ReadControls()) return;
  import_result = 0;
  // The settings' row count is not changed: the import gets a copy. The
  // choices go into the settings only when the import succeeds.
  int rows = targets.options->import_rows;
  import_result = Import(&rows);
  if (import_result == 1) StoreOptions();
  accept();
}

// ----- In the running program ---------------------------------------------------------------

namespace {

ImportDialogOutcome RunDocumentImportDialog(CZeltaDoc* doc, bool drop, DocumentHost* host, QWidget* parent) {
  // Without a document or its data, no dialog is created and the outcome is Cancelled.
  if (doc == nullptr || doc->Data() == nullptr) return ImportDialogOutcome::Cancelled;
  DocumentData* data = doc->Data();
  // The import may report another count of columns read; the document keeps its three.
  int count = DOC_DATA_COLUMNS;
  ImportTargets t;
  t.note = data->note;
  t.columns = data->data;
  // The targets hold a pointer to this local. That pointer stays valid because exec is modal and
  // returns before the function does.
  t.column_count = &count;
  t.next_id = &data->next_id;
  t.data_changed = doc->DataChangedFlag();
  t.busy = doc->GetBusyFlag();
  t.options = &host->Options();
  t.ctx = host->Context();
  int result = 0;
  if (drop) {
    CImportDropDlg dlg(host->Services(), parent);
    dlg.targets = t;
    // An empty handed-over path makes CImportDropDlg::OnInitDialog fail, so the result is
    // Cancelled.
    dlg.file_name = doc->handed_over_path;
    dlg.exec();
    result = dlg.import_result;
  } else {
    CImportDlg dlg(host->Services(), parent);
    dlg.targets = t;
    dlg.exec();
    result = dlg.import_result;
  }
  // Any result other than 1, including the 0 left after a cancel or a failed set-up, maps to
  // Cancelled.
  return result == 1 ? ImportDialogOutcome::Imported : ImportDialogOutcome::Cancelled;
}

}  // namespace

void RegisterImportDialogs(ShellHost* host, CZeltaApp* app) {
  // With a null host nothing is registered.
  if (host == nullptr) return;
  // The runner captures host and app as raw pointers, so both must outlive it. When app is null,
  // the dialogs run with no parent window.
  host->SetImportDialogRunner([host, app](CZeltaDoc* doc, bool drop) {
    QWidget* parent = app != nullptr ? app->MainFrame() : nullptr;
    return RunDocumentImportDialog(doc, drop, host, parent);
  });
}

}  // namespace velamor::datasheet
