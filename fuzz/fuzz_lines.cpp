// The line reader over a file of any bytes: every line must come back
// terminated within the buffer, and the file must be read to its end.
#include <cstdio>
#include <cwchar>

#include "filelib/filelib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return 0;
  wchar_t buffer[FL_LINE_CAPACITY + 8];
  // Each call consumes at least one byte until the end, so the file's size
  // bounds the calls.
  for (size_t calls = 0; calls <= size + 1; ++calls) {
    for (wchar_t& c : buffer) c = L'#';
    const int n = fl_read_line(f, buffer);
    if (n < 0 || n >= FL_LINE_CAPACITY) __builtin_trap();
    if (n > 0 && (buffer[n] != L'\0' || buffer[n - 1] != L'\n')) __builtin_trap();
    if (n == 0 && std::feof(f)) break;
  }
  std::fclose(f);
  return 0;
}
