// The line reader, file sizes and the local date and time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "filelib/filelib.h"

namespace {

// The encoding of the file that `file` reads, from the mark at its start,
// with the file positioned past that mark when it was at the start. A
// stream that cannot seek is read as UTF-8 from where it stands.
TextEncoding encoding_of(std::FILE* file) {
  const long at = std::ftell(file);
  if (at < 0 || std::fseek(file, 0, SEEK_SET) != 0) return TextEncoding::kUtf8;
  uint8_t head[3] = {0, 0, 0};
  const size_t got = std::fread(head, 1, sizeof head, file);
  size_t mark = 0;
  const TextEncoding encoding = fl_text_encoding(head, got, &mark);
  std::fseek(file, at < static_cast<long>(mark) ? static_cast<long>(mark) : at, SEEK_SET);
  return encoding;
}

// Bytes a line may take before it is too long whatever they hold: no
// character takes more than four.
constexpr size_t kLineBytes = 4 * FL_LINE_CAPACITY;

}  // namespace

int fl_read_line(std::FILE* file, wchar_t* buffer) {
  if (buffer == nullptr) return 0;
  buffer[0] = L'\0';
  if (file == nullptr) return 0;
  const TextEncoding encoding = encoding_of(file);
  // The line's bytes up to its LF (a byte, or a unit of two bytes), read one
  // at a time so that the next call starts at the next line.
  uint8_t bytes[kLineBytes];
  size_t n = 0;
  bool too_long = false;
  const bool wide = encoding != TextEncoding::kUtf8;
  for (;;) {
    const int b = getc_unlocked(file);
    if (b == EOF) break;
    const int b2 = wide ? getc_unlocked(file) : 0;
    const size_t size = wide && b2 != EOF ? 2 : 1;
    if (n + size > kLineBytes) {
      too_long = true;
    } else {
      bytes[n++] = static_cast<uint8_t>(b);
      if (size == 2) bytes[n++] = static_cast<uint8_t>(b2);
    }
    if (wide && b2 == EOF) break;
    const bool lf = !wide ? b == '\n'
                          : encoding == TextEncoding::kUtf16Le ? (b == '\n' && b2 == 0) : (b == 0 && b2 == '\n');
    if (lf) break;
  }
  if (too_long) return 0;
  TextLines line(bytes, n, encoding);
  const int len = line.next(buffer, FL_LINE_CAPACITY);
  return len > 0 ? len : 0;
}

int fl_open_measured(const wchar_t* path, int64_t* size) {
  if (size != nullptr) *size = 0;
  if (path == nullptr || path[0] == L'\0') return -1;
  const std::string name = ml_to_utf8(path);
  // Non-blocking, so that a named pipe is measured (as 0) instead of
  // waiting for a writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (size != nullptr && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) *size = static_cast<int64_t>(st.st_size);
  return fd;
}

int64_t fl_get_file_size(const wchar_t* path) {
  int64_t size = 0;
  const int fd = fl_open_measured(path, &size);
  if (fd >= 0) ::close(fd);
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
