// Text helpers shared inside the file library: reading UTF-8 (with the
// Latin-1 fallback) and the one line-assembly rule that the line reader and
// the import share. Writing UTF-8 is the math library's ml_to_utf8.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "filelib/filelib.h"

namespace fl_detail {

// Length of the UTF-8 sequence that starts with `lead` and the check of its
// second byte (overlong forms and surrogates are not valid); 0 for a byte
// that cannot start a sequence.
inline int utf8_sequence_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}
inline bool utf8_second_ok(uint8_t lead, uint8_t b) {
  if ((b & 0xC0) != 0x80) return false;
  if (lead == 0xE0) return b >= 0xA0;
  if (lead == 0xED) return b <= 0x9F;
  if (lead == 0xF0) return b >= 0x90;
  if (lead == 0xF4) return b <= 0x8F;
  return true;
}

inline constexpr int kLineLimit = FL_LINE_CAPACITY - 1;  // 831 characters stored means too long

// Assembles one line from a character source into `buffer` (FL_LINE_CAPACITY
// characters): CR LF becomes LF, a missing LF at the end is added. Returns
// the length with the LF, or 0 at the end of the source and for a line that
// reaches 831 characters before its LF; such a line is read to its end.
// Source: int next() gives the next character or -1 at the end; bool
// next_is_lf() consumes a following LF and says whether there was one.
template <class Source>
int assemble_line(Source& src, wchar_t* buffer) {
  int n = 0;
  for (;;) {
    int32_t c = src.next();
    if (c < 0) {
      if (n == 0) {
        buffer[0] = L'\0';
        return 0;
      }
      buffer[n++] = L'\n';
      buffer[n] = L'\0';
      return n;
    }
    if (c == '\r' && src.next_is_lf()) c = '\n';
    buffer[n++] = static_cast<wchar_t>(c);
    if (c == '\n') {
      buffer[n] = L'\0';
      return n;
    }
    if (n == kLineLimit) {
      // Too long: drop the rest of this line.
      for (int32_t d = src.next(); d >= 0 && d != '\n'; d = src.next()) {
      }
      buffer[0] = L'\0';
      return 0;
    }
  }
}

}  // namespace fl_detail

namespace fl_detail {

// A file written beside its final name and put in its place only once it is
// whole: open() makes the temporary file, commit() flushes it to the disk
// and renames it; without a commit the temporary file goes and a file of
// the final name stays as it was.
class FileReplacer {
 public:
  FileReplacer() = default;
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // False when the final name cannot be written (a folder that does not
  // exist, a write-protected file, a folder of that name) or the
  // temporary file cannot be made.
  bool open(const wchar_t* path);
  std::FILE* file() const { return file_; }
  // Writes bytes; false when the write fails.
  bool write(const void* data, size_t size);
  // False when flushing, closing or renaming fails; the temporary file is
  // then removed.
  bool commit();
  void abandon();

 private:
  std::string final_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  unsigned mode_ = 0;
};

}  // namespace fl_detail
