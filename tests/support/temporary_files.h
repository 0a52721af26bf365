#pragma once
// The two ways a whole-file writer makes its temporary file: unnamed where
// the file system has unnamed files, else named beside the final file. A
// guard picks one for a test; a probe tells whether a folder can hold
// unnamed files at all; a count of a folder's entries shows what was left.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "filelib/filelib.h"

namespace velamor::testing {

enum class TemporaryWay { Unnamed, Named };

inline const char* WayName(TemporaryWay way) { return way == TemporaryWay::Unnamed ? "Unnamed" : "Named"; }

// While it lives, writers use the given way (Named: as where the file
// system makes no unnamed files).
class TemporaryWayGuard {
 public:
  explicit TemporaryWayGuard(TemporaryWay way) { fl_replace_allow_unnamed(way == TemporaryWay::Unnamed); }
  ~TemporaryWayGuard() { fl_replace_allow_unnamed(true); }
  TemporaryWayGuard(const TemporaryWayGuard&) = delete;
  TemporaryWayGuard& operator=(const TemporaryWayGuard&) = delete;
};

// Whether the file system of `folder` makes unnamed files.
inline bool FolderTakesUnnamedFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The entries of a folder, hidden ones included.
inline int EntriesIn(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++n;
  }
  return n;
}

}  // namespace velamor::testing
