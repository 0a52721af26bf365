// Writing a file through a temporary file beside it and a rename, so that a
// failed write never spoils the file that was there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "filelib/filelib.h"

namespace {

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

FileReplacer::~FileReplacer() { abandon(); }

bool FileReplacer::open(const wchar_t* path) {
  abandon();
  failed_ = false;
  if (path == nullptr || path[0] == L'\0') return false;
  final_ = ml_to_utf8(path);
  // A symbolic link stays a link: the file it names is the one replaced.
  struct stat link {};
  if (::lstat(final_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* target = ::realpath(final_.c_str(), nullptr);
    if (target == nullptr) return false;
    final_ = target;
    std::free(target);
  }
  struct stat st {};
  if (::stat(final_.c_str(), &st) == 0) {
    // An existing file is replaced only where it could be written over.
    if (!S_ISREG(st.st_mode) || ::access(final_.c_str(), W_OK) != 0) return false;
    mode_ = static_cast<unsigned>(st.st_mode & 07777);
  } else {
    mode_ = static_cast<unsigned>(new_file_mode());
  }
  // A short hidden name in the same folder, so the rename stays on one file
  // system and a final name near the length limit still gets a partner.
  const size_t slash = final_.rfind('/');
  std::string pattern = (slash == std::string::npos ? std::string() : final_.substr(0, slash + 1)) + ".velamor-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temp_ = pattern;
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  return true;
}

bool FileReplacer::write(const void* data, size_t size) {
  if (file_ == nullptr) return false;
  if (size == 0) return true;
  const bool ok = std::fwrite(data, 1, size, file_) == size;
  if (!ok) failed_ = true;
  return ok;
}

bool FileReplacer::commit() {
  if (file_ == nullptr) return false;
  bool ok = !failed_ && std::fflush(file_) == 0 && std::ferror(file_) == 0;
  const int fd = ::fileno(file_);
  ok = ok && ::fchmod(fd, static_cast<mode_t>(mode_)) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  ok = ok && ::rename(temp_.c_str(), final_.c_str()) == 0;
  if (!ok) ::unlink(temp_.c_str());
  temp_.clear();
  return ok;
}

void FileReplacer::abandon() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

int fl_replace_file(const wchar_t* path, const void* data, size_t size) {
  if (data == nullptr && size != 0) return FL_REPLACE_CANNOT_WRITE;
  FileReplacer out;
  if (!out.open(path)) return FL_REPLACE_CANNOT_OPEN;
  if (!out.write(data, size) || !out.commit()) return FL_REPLACE_CANNOT_WRITE;
  return FL_REPLACE_OK;
}
