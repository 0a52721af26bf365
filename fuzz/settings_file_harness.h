// The shared body of the harnesses of the two settings files ("options.par"
// and "plotdef.par"): a scratch data folder of the process, the settings
// files that point at it, and the input written there as the file the
// reader loads. An input no longer than the record is laid over the image
// of the record's defaults (so a short input is the defaults with their
// first bytes changed); a longer one is written as it stands, and the
// reader must ignore it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/settings.h"

class SettingsFileHarness {
 public:
  // The folder $TMPDIR/velamor-fuzz-<name>-<pid>/ holds `file_name`.
  SettingsFileHarness(const char* name, const wchar_t* file_name) {
    const char* tmp = std::getenv("TMPDIR");
    folder_ = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/velamor-fuzz-" + name + "-" +
              std::to_string(::getpid()) + "/";
    ::mkdir(folder_.c_str(), 0700);
    path_ = folder_ + ml_to_utf8(file_name);
  }

  // Settings files of the scratch folder, as a new start of the program sees them.
  velamor::SettingsFiles Files() const {
    velamor::SettingsFiles files;
    ml_copy_text(files.data_folder, std::wstring(folder_.begin(), folder_.end()).c_str(),
                 velamor::kFolderCapacity);
    return files;
  }

  // Writes the input as the file: laid over `defaults`, or as it stands when
  // it is longer than them. True for an input longer than the record.
  bool WriteInput(const std::vector<uint8_t>& defaults, const uint8_t* data, size_t size) const {
    if (size > defaults.size()) {
      Write(data, size);
      return true;
    }
    std::vector<uint8_t> image = defaults;
    if (size > 0) std::memcpy(image.data(), data, size);
    Write(image.data(), image.size());
    return false;
  }

 private:
  void Write(const uint8_t* data, size_t size) const {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f == nullptr) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
  }

  std::string folder_;
  std::string path_;
};
