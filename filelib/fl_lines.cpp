// The line reader, file sizes and the local date and time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "filelib/filelib.h"
#include "filelib/fl_text.h"

namespace {

// Characters of a file read byte by byte: UTF-8, with every byte of an
// invalid sequence taken as its Latin-1 character.
class FileChars {
 public:
  explicit FileChars(std::FILE* f) : f_(f) {}

  int32_t next() {
    if (head_ < count_) return pending_[head_++];
    head_ = count_ = 0;
    const int b = getc_unlocked(f_);
    if (b == EOF) return -1;
    if (b < 0x80) return b;
    const int len = fl_detail::utf8_sequence_length(static_cast<uint8_t>(b));
    if (len == 0) return b;
    uint32_t code = static_cast<uint32_t>(b) & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    uint8_t taken[4] = {static_cast<uint8_t>(b), 0, 0, 0};
    for (int k = 1; k < len; ++k) {
      const int c = getc_unlocked(f_);
      const bool ok = c != EOF && (k == 1 ? fl_detail::utf8_second_ok(static_cast<uint8_t>(b), static_cast<uint8_t>(c))
                                          : (c & 0xC0) == 0x80);
      if (!ok) {
        // Not a sequence: the lead byte and the continuation bytes taken so
        // far each stand for themselves; the offending byte is read again.
        if (c != EOF) ungetc(c, f_);
        for (int j = 1; j < k; ++j) pending_[count_++] = taken[j];
        return b;
      }
      taken[k] = static_cast<uint8_t>(c);
      code = (code << 6) | (static_cast<uint32_t>(c) & 0x3F);
    }
    return static_cast<int32_t>(code);
  }

  bool next_is_lf() {
    if (head_ < count_) return false;  // pending bytes are never LF
    const int c = getc_unlocked(f_);
    if (c == '\n') return true;
    if (c != EOF) ungetc(c, f_);
    return false;
  }

 private:
  std::FILE* f_;
  int32_t pending_[4] = {0, 0, 0, 0};
  int head_ = 0;
  int count_ = 0;
};

// Skips a byte-order mark that the file starts with.
class FileCharsAtStart {
 public:
  FileCharsAtStart(std::FILE* f, bool at_start) : chars_(f), first_(at_start) {}
  int32_t next() {
    int32_t c = chars_.next();
    if (first_) {
      first_ = false;
      if (c == 0xFEFF) c = chars_.next();
    }
    return c;
  }
  bool next_is_lf() { return chars_.next_is_lf(); }

 private:
  FileChars chars_;
  bool first_;
};

}  // namespace

int fl_read_line(std::FILE* file, wchar_t* buffer) {
  if (buffer == nullptr) return 0;
  buffer[0] = L'\0';
  if (file == nullptr) return 0;
  FileCharsAtStart chars(file, std::ftell(file) == 0);
  return fl_detail::assemble_line(chars, buffer);
}

int64_t fl_get_file_size(const wchar_t* path) {
  if (path == nullptr || path[0] == L'\0') return 0;
  const std::string name = ml_to_utf8(path);
  // Non-blocking, so that a named pipe is measured (as 0) instead of
  // waiting for a writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat st {};
  int64_t size = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<int64_t>(st.st_size);
  ::close(fd);
  return size;
}

int fl_get_datetime(DateTimeRecord* record) {
  if (record == nullptr) return -1;
  timespec now {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
  const time_t seconds = now.tv_sec;
  tm local {};
  if (::localtime_r(&seconds, &local) == nullptr) return -1;
  record->year = local.tm_year + 1900;
  record->month = local.tm_mon + 1;
  record->day = local.tm_mday;
  record->hour = local.tm_hour;
  record->minute = local.tm_min;
  record->second = local.tm_sec;
  record->millisecond = static_cast<int32_t>(now.tv_nsec / 1000000);
  return 0;
}
