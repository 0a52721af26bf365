/*
 * Implements the desktop services on Qt: clipboard text, the local clock, and file opening that a
 * process-wide hook can replace. It also provides the recent-file store and the per-dialog start
 * folders, the numeric locale reset and the application run. The recent store and the dialog
 * folders each open the settings under the same company and product keys, so they share one
 * settings store, and their writes are synced at once.
 */
#include "platform/services_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <clocale>
#include <cstring>

#include "platform/file_dialogs.h"

namespace velamor {

namespace {
// A function-local static is built on first use. Every QtDesktopOpener shares this one hook.
QtDesktopOpener::Hook& OpenHook() {
  static QtDesktopOpener::Hook hook;
  return hook;
}
const char* const kRecentKey = "RecentFiles";
const char* const kDialogFoldersGroup = "FileDialogs/";

// An empty path counts as no folder.
bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }
}  // namespace

bool QtClipboard::HasText() const {
  // mimeData can be null, so it is checked before hasText.
  const QMimeData* m = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  return m && m->hasText();
}

std::wstring QtClipboard::Text() const {
  return QGuiApplication::clipboard()->text(QClipboard::Clipboard).toStdWString();
}

bool QtClipboard::SetText(const std::wstring& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdWString(text), QClipboard::Clipboard);
  // Qt's setText reports no result, so this always answers true.
  return true;
}

LocalTime QtClock::Now() const {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return LocalTime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

bool QtDesktopOpener::Open(const std::wstring& path) {
  const QString p = QString::fromStdWString(path);
  // While a hook is set, it answers instead of the desktop and its result is returned.
  if (OpenHook()) return OpenHook()(p);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(p));
}

QtDesktopOpener::Hook QtDesktopOpener::SetHook(Hook hook) {
  // The old hook is moved out before the new one goes in, so the caller can hand it back later to
  // restore it.
  Hook old = std::move(OpenHook());
  OpenHook() = std::move(hook);
  return old;
}

std::vector<std::wstring> SettingsRecentStore::Load() {
  QSettings s(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kProductKey));
  std::vector<std::wstring> out;
  // A missing key gives an empty string list, hence an empty result.
  for (const QString& e : s.value(QString::fromLatin1(kRecentKey)).toStringList()) out.push_back(e.toStdWString());
  return out;
}

void SettingsRecentStore::Save(const std::vector<std::wstring>& entries) {
  QSettings s(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kProductKey));
  QStringList list;
  for (const std::wstring& e : entries) list << QString::fromStdWString(e);
  s.setValue(QString::fromLatin1(kRecentKey), list);
  s.sync();
}

std::wstring SettingsDialogFolders::DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (IsFolder(documents)) return QDir::cleanPath(documents).toStdWString();
  return QDir::homePath().toStdWString();
}

std::wstring SettingsDialogFolders::StartFolder(const std::wstring& dialog) const {
  QSettings s(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kProductKey));
  // The key is the group prefix followed by the dialog's name, one value per dialog.
  const QString kept = s.value(QString::fromLatin1(kDialogFoldersGroup) + QString::fromStdWString(dialog)).toString();
  // A kept folder that is no longer a directory, or none kept, falls back to the documents folder.
  if (IsFolder(kept)) return kept.toStdWString();
  return DocumentsFolder();
}

void SettingsDialogFolders::Remember(const std::wstring& dialog, const std::wstring& chosen_path) {
  const std::wstring folder = FolderOfPath(chosen_path);
  // When FolderOfPath yields nothing, the previously kept folder stays untouched.
  if (folder.empty()) return;
  QSettings s(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kProductKey));
  s.setValue(QString::fromLatin1(kDialogFoldersGroup) + QString::fromStdWString(dialog), QString::fromStdWString(folder));
  s.sync();
}

bool SetNumericLocaleC() {
  const char* r = std::setlocale(LC_NUMERIC, "C");
  // setlocale returns null on failure; the comparison confirms that "C" is what took effect.
  return r && std::strcmp(r, "C") == 0;
}

int RunApplication(Application& app) {
  int code = 1;
  if (app.InitInstance()) code = QApplication::exec();
  const int exit_code = app.ExitInstance();
  // A failed start gives 1. Otherwise a nonzero loop code wins over ExitInstance's: exec 0 and
  // ExitInstance 3 give 3.
  return code != 0 ? code : exit_code;
}

}  // namespace velamor
