// Writing a file through a temporary file beside it and a rename, so that a
// failed write never spoils the file that was there. Where the file system
// makes unnamed files, the temporary file has no name until just before the
// rename, so a writer killed in mid-write leaves nothing behind. A named
// temporary file tells which file it is for and which process wrote it, so
// that the next write of that file removes those that killed writers left.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "filelib/filelib.h"

namespace {

bool unnamed_allowed = true;
void (*before_rename_hook)() = nullptr;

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

// The name part of a path.
std::string base_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t fnv1a(const char* text, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(text[i]);
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex(uint64_t v, int digits) {
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = "0123456789abcdef"[v & 0xF];
  return out;
}

// The start of the names of the temporary files for one final file:
// ".velamor-<file>-<host>-", where <file> is a hash of the final file's
// name (any name fits in a short one) and <host> one of the machine's name.
// The writing process's id follows, then "-" and six letters that make the
// name unique.
std::string temporary_stem(const std::string& final_name) {
  const std::string base = base_of(final_name);
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return ".velamor-" + hex(fnv1a(base.data(), base.size()), 16) + "-" +
         hex(fnv1a(host, std::strlen(host)), 8) + "-";
}

std::string temporary_prefix(const std::string& final_name) {
  return temporary_stem(final_name) + std::to_string(::getpid()) + "-";
}

// The process that wrote a temporary file named `stem` + "<pid>-xxxxxx",
// or 0 when the name is not of that form.
pid_t writer_of(const char* name, const std::string& stem) {
  if (std::strncmp(name, stem.c_str(), stem.size()) != 0) return 0;
  const char* p = name + stem.size();
  long long pid = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    pid = pid * 10 + (*p - '0');
    if (pid > INT_MAX) return 0;
  }
  if (*p != '-' || std::strlen(p + 1) != 6) return 0;
  return static_cast<pid_t>(pid);
}

// Removes from the folder open as `folder_fd` the temporary files of
// `final_name` whose writers no longer run: a writer killed before its
// rename leaves its temporary file, and nothing else would ever remove it.
// Those of a running process (this one included) and those of other files
// stay, and so does anything that cannot be looked at or removed.
void remove_abandoned_temporaries(int folder_fd, const std::string& final_name) {
  const int list_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  DIR* dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return;
  }
  const std::string stem = temporary_stem(final_name);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = writer_of(entry->d_name, stem);
    if (writer <= 0 || writer == ::getpid()) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to ask about
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// An unnamed file in the folder open as `folder_fd`, or -1 where the file
// system cannot make one (EOPNOTSUPP, EISDIR or ENOENT from kernels
// without them, ...). Its name is given through /proc/self/fd, so without
// /proc it is not used.
int open_unnamed(int folder_fd) {
  if (!unnamed_allowed || ::access("/proc/self/fd", X_OK) != 0) return -1;
  return ::openat(folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// A temporary name for `final_name`: its prefix and six random letters.
std::string random_temporary_name(const std::string& final_name) {
  static std::minstd_rand random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = temporary_prefix(final_name);
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// A new named temporary file in the folder open as `folder_fd`; its name
// goes to `*name`. -1 with errno set when none can be made.
int open_named(int folder_fd, const std::string& final_name, std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = random_temporary_name(final_name);
    const int fd = ::openat(folder_fd, name->c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the unnamed file open as `fd` its temporary name in the folder open
// as `folder_fd`; the name is returned, or "" when no link could be made.
std::string name_unnamed(int fd, int folder_fd, const std::string& final_name) {
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = random_temporary_name(final_name);
    if (::linkat(AT_FDCWD, proc, folder_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno != EEXIST) break;
  }
  return std::string();
}

// The reason of a failure: errno where the system set one, else `fallback`.
int reason(int fallback) { return errno != 0 ? errno : fallback; }

}  // namespace

void fl_replace_allow_unnamed(bool allow) { unnamed_allowed = allow; }

void fl_replace_before_rename(void (*hook)()) { before_rename_hook = hook; }

FileReplacer::~FileReplacer() { abandon(); }

bool FileReplacer::open(const wchar_t* path) {
  abandon();
  failed_ = false;
  error_ = 0;
  if (path == nullptr || path[0] == L'\0') return fail(ENOENT);
  // A path the system cannot take is refused before anything is made.
  if (const int error = fl_path_length_error(path); error != 0) return fail(error);
  final_ = ml_to_utf8(path);
  errno = 0;
  // A symbolic link stays a link: the file it names is the one replaced.
  struct stat link {};
  if (::lstat(final_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* target = ::realpath(final_.c_str(), nullptr);
    if (target == nullptr) return fail(reason(ENOENT));
    final_ = target;
    std::free(target);
  }
  // Everything beside the final name is reached through its folder, by
  // names within it: the temporary file's name, longer than many final
  // names, never makes a path the system would have to take whole.
  const std::string folder = folder_of(final_);
  name_ = base_of(final_);
  if (name_.empty() || name_ == "." || name_ == "..") return fail(EISDIR);
  errno = 0;
  folder_fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) return fail(reason(ENOENT));
  struct stat st {};
  if (::fstatat(folder_fd_, name_.c_str(), &st, 0) == 0) {
    // An existing file is replaced only where it could be written over.
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(EINVAL);
    if (::faccessat(folder_fd_, name_.c_str(), W_OK, 0) != 0) return fail(reason(EACCES));
    mode_ = static_cast<unsigned>(st.st_mode & 07777);
  } else if (errno != ENOENT) {
    return fail(reason(ENOENT));
  } else {
    mode_ = static_cast<unsigned>(new_file_mode());
  }
  // The temporary file is in the same folder, so the rename stays on one
  // file system.
  remove_abandoned_temporaries(folder_fd_, final_);
  int fd = open_unnamed(folder_fd_);
  unnamed_ = fd >= 0;
  if (!unnamed_) {
    errno = 0;
    fd = open_named(folder_fd_, final_, &temp_);
    if (fd < 0) {
      temp_.clear();
      return fail(reason(EIO));
    }
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int error = reason(ENOMEM);
    ::close(fd);
    if (!temp_.empty()) ::unlinkat(folder_fd_, temp_.c_str(), 0);
    temp_.clear();
    return fail(error);
  }
  return true;
}

bool FileReplacer::fail(int error) {
  error_ = error;
  abandon();
  errno = error;
  return false;
}

bool FileReplacer::write(const void* data, size_t size) {
  if (file_ == nullptr) return false;
  if (size == 0) return true;
  errno = 0;
  const bool ok = std::fwrite(data, 1, size, file_) == size;
  if (!ok && !failed_) {
    failed_ = true;
    error_ = reason(EIO);
  }
  if (!ok) errno = error_;
  return ok;
}

bool FileReplacer::commit() {
  if (file_ == nullptr) {
    if (error_ == 0) error_ = EBADF;
    errno = error_;
    return false;
  }
  errno = 0;
  int error = failed_ ? error_ : 0;
  const auto step = [&error](bool ok) {
    if (!ok && error == 0) error = reason(EIO);
  };
  if (error == 0) step(std::fflush(file_) == 0 && std::ferror(file_) == 0);
  const int fd = ::fileno(file_);
  if (error == 0) step(::fchmod(fd, static_cast<mode_t>(mode_)) == 0);
  if (error == 0) step(::fsync(fd) == 0);
  // An unnamed file gets its name now, while it is still open.
  if (error == 0 && unnamed_) {
    temp_ = name_unnamed(fd, folder_fd_, final_);
    step(!temp_.empty());
  }
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (error == 0) step(closed);
  if (error == 0 && before_rename_hook != nullptr) before_rename_hook();
  if (error == 0) step(::renameat(folder_fd_, temp_.c_str(), folder_fd_, name_.c_str()) == 0);
  if (error == 0) temp_.clear();  // renamed: nothing of it is left to remove
  if (error != 0) return fail(error);
  abandon();
  return true;
}

void FileReplacer::abandon() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    if (folder_fd_ >= 0) ::unlinkat(folder_fd_, temp_.c_str(), 0);
    temp_.clear();
  }
  if (folder_fd_ >= 0) {
    ::close(folder_fd_);
    folder_fd_ = -1;
  }
}

int fl_replace_file(const wchar_t* path, const void* data, size_t size) {
  if (data == nullptr && size != 0) {
    errno = EINVAL;
    return FL_REPLACE_CANNOT_WRITE;
  }
  FileReplacer out;
  if (!out.open(path)) return FL_REPLACE_CANNOT_OPEN;
  if (!out.write(data, size) || !out.commit()) {
    // The temporary goes first: its close may set errno again.
    const int error = out.error();
    out.abandon();
    errno = error;
    return FL_REPLACE_CANNOT_WRITE;
  }
  return FL_REPLACE_OK;
}
