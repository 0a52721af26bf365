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

// Removes from `folder` the temporary files of `final_name` whose writers
// no longer run: a writer killed before its rename leaves its temporary
// file, and nothing else would ever remove it. Those of a running process
// (this one included) and those of other files stay, and so does anything
// that cannot be looked at or removed.
void remove_abandoned_temporaries(const std::string& folder, const std::string& final_name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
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

// An unnamed file in the folder, or -1 where the file system cannot make
// one (EOPNOTSUPP, EISDIR or ENOENT from kernels without them, ...). Its
// name is given through /proc/self/fd, so without /proc it is not used.
int open_unnamed(const std::string& folder) {
  if (!unnamed_allowed || ::access("/proc/self/fd", X_OK) != 0) return -1;
  const std::string where = folder.empty() ? std::string(".") : folder;
  return ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Gives the unnamed file open as `fd` its temporary name beside
// `final_name`; the name is returned, or "" when no link could be made.
std::string name_unnamed(int fd, const std::string& final_name) {
  static std::minstd_rand random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  const std::string prefix = folder_of(final_name) + temporary_prefix(final_name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno != EEXIST) break;
  }
  return std::string();
}

}  // namespace

void fl_replace_allow_unnamed(bool allow) { unnamed_allowed = allow; }

void fl_replace_before_rename(void (*hook)()) { before_rename_hook = hook; }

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
  // file system. Named, it has a short hidden name of a fixed length, so a
  // final name near the length limit still gets a partner.
  const std::string folder = folder_of(final_);
  remove_abandoned_temporaries(folder, final_);
  int fd = open_unnamed(folder);
  unnamed_ = fd >= 0;
  if (!unnamed_) {
    std::string pattern = folder + temporary_prefix(final_) + "XXXXXX";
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
    temp_ = name_unnamed(fd, final_);
    ok = !temp_.empty();
  }
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (ok && before_rename_hook != nullptr) before_rename_hook();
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
