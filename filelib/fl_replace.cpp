// Writing a file through a temporary file beside it and a rename, so that a
// failed write never spoils the file that was there. Where the file system
// makes unnamed files, the temporary file has no name until just before the
// rename, so a writer killed in mid-write leaves nothing behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "filelib/filelib.h"

namespace {

bool unnamed_allowed = true;

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// The folder part of a path, with its slash ("" for a bare name).
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An unnamed file in the folder, or -1 where the file system cannot make
// one (EOPNOTSUPP, EISDIR or ENOENT from kernels without them, ...). Its
// name is given through /proc/self/fd, so without /proc it is not used.
int open_unnamed(const std::string& folder) {
  if (!unnamed_allowed || ::access("/proc/self/fd", X_OK) != 0) return -1;
  const std::string where = folder.empty() ? std::string(".") : folder;
  return ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Gives the unnamed file open as `fd` a short hidden name in `folder`; the
// name is returned, or "" when no link could be made.
std::string name_unnamed(int fd, const std::string& folder) {
  static std::minstd_rand random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = folder + ".velamor-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno != EEXIST) break;
  }
  return std::string();
}

}  // namespace

void fl_replace_allow_unnamed(bool allow) { unnamed_allowed = allow; }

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
  // The temporary file is in the same folder, so the rename stays on one
  // file system. Named, it has a short hidden name, so a final name near
  // the length limit still gets a partner.
  const std::string folder = folder_of(final_);
  int fd = open_unnamed(folder);
  unnamed_ = fd >= 0;
  if (!unnamed_) {
    std::string pattern = folder + ".velamor-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    temp_ = pattern;
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    ::close(fd);
    if (!temp_.empty()) ::unlink(temp_.c_str());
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
  // An unnamed file gets its name now, while it is still open.
  if (ok && unnamed_) {
    temp_ = name_unnamed(fd, folder_of(final_));
    ok = !temp_.empty();
  }
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  ok = ok && ::rename(temp_.c_str(), final_.c_str()) == 0;
  if (!ok && !temp_.empty()) ::unlink(temp_.c_str());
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
