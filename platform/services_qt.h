// The desktop side of the services: the clipboard as text, the local clock,
// the "open with the desktop" hook, the recent-file store in the settings
// under the company key, and the run of an application (InitInstance, the
// event loop, ExitInstance also after a failed start).
#pragma once

#include <QString>

#include <functional>

#include "platform/document.h"
#include "platform/recent_file_list.h"
#include "platform/services.h"

namespace velamor {

inline constexpr const char* kCompanyKey = "Quarntel";
inline constexpr const char* kProductKey = "Velamor";

class QtClipboard : public Clipboard {
 public:
  bool HasText() const override;
  std::wstring Text() const override;
  bool SetText(const std::wstring& text) override;
};

class QtClock : public Clock {
 public:
  LocalTime Now() const override;
};

// Opens files with the desktop's program (xdg-open or a portal). The hook
// replaces the desktop for the whole process (tests open nothing).
class QtDesktopOpener : public DesktopOpener {
 public:
  using Hook = std::function<bool(const QString& path)>;
  bool Open(const std::wstring& path) override;
  // Returns the previous hook; an empty hook puts the desktop back.
  static Hook SetHook(Hook hook);
};

// The recent-file entries in ~/.config/Quarntel/Velamor.conf.
class SettingsRecentStore : public RecentFileStore {
 public:
  std::vector<std::wstring> Load() override;
  void Save(const std::vector<std::wstring>& entries) override;
};

// The file dialogs' folders in ~/.config/Quarntel/Velamor.conf (group
// "FileDialogs"), written as soon as a file is chosen. A kept folder that
// is gone gives way to the documents folder: QStandardPaths's, when it is
// there, else the home folder.
class SettingsDialogFolders : public FileDialogFolders {
 public:
  std::wstring StartFolder(const std::wstring& dialog) const override;
  void Remember(const std::wstring& dialog, const std::wstring& chosen_path) override;
  // The documents folder as the desktop names it, else the home folder.
  static std::wstring DocumentsFolder();
};

// Sets LC_NUMERIC back to "C" after QApplication took the user's locale;
// false when that failed.
bool SetNumericLocaleC();

// InitInstance; the event loop when it succeeded; ExitInstance in any case.
// The result is the exit code (1 after a failed start).
int RunApplication(Application& app);

}  // namespace velamor
