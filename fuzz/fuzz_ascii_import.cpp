// The ASCII import over a file of any bytes. The first four bytes choose
// what the settings record would: the separator (0..3 pick tab, blank,
// comma, semicolon; any other byte is the separator itself), the lines to
// skip (0..7), the column count (1..26) and, in the fourth byte, the titles
// switch (bit 0) and the columns' starting length (1..64). The rest is the
// file.
#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "filelib/filelib.h"
#include "fuzz_input.h"

namespace {

const std::wstring& scratch_path() {
  static const std::wstring path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string p = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/velamor-fuzz-import-" +
                    std::to_string(::getpid()) + ".txt";
    return std::wstring(p.begin(), p.end());
  }();
  return path;
}

bool write_file(const std::wstring& path, const uint8_t* data, size_t size) {
  const std::string name(path.begin(), path.end());
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t s = in.byte();
  const wchar_t separators[4] = {L'\t', L' ', L',', L';'};
  const wchar_t separator = s < 4 ? separators[s] : static_cast<wchar_t>(s);
  const int skip = in.small(0, 7);
  int count = in.small(1, FL_MAX_COLUMNS);
  const uint8_t b = in.byte();
  const int titles = b & 1;
  const int length = 1 + (b >> 1) % 64;
  if (!write_file(scratch_path(), in.data(), in.left())) return 0;

  MathContext ctx;
  ml_init(&ctx);
  ctx.pump = 0;
  std::vector<DataColumn> columns(FL_MAX_COLUMNS);
  for (int i = 0; i < count; ++i) {
    columns[i] = DataColumn{};
    ctx.status = 0;
    if (ml_vector_create(&columns[i], length, i + 1, L"column", &ctx) != 0) __builtin_trap();
  }
  wchar_t note[FL_NOTE_CAPACITY];
  note[0] = L'\0';
  int rows = 0;
  ctx.status = 0;
  const int result = fl_import_asciiv(scratch_path().c_str(), columns.data(), &count, &rows, note, separator,
                                      skip, titles, &ctx);
  if (result > 0) {
    if (ctx.status != 0 || rows < 1 || rows > ML_MAX_POINTS) __builtin_trap();
    // Read to the end of the file, or stopped before it (the reading
    // message stays): nothing else.
    wchar_t read_whole[64];
    std::swprintf(read_whole, 64, L"Data read from file: %d lines.", result);
    if (std::wcscmp(ctx.message, read_whole) != 0 && std::wcscmp(ctx.message, L"Data reading...") != 0)
      __builtin_trap();
    for (int i = 0; i < count; ++i)
      if (ml_vector_check(&columns[i]) != 0 && columns[i].length < rows) __builtin_trap();
  } else if (ctx.status != 1) {
    __builtin_trap();
  }
  if (std::wcslen(note) >= FL_NOTE_CAPACITY) __builtin_trap();
  for (DataColumn& c : columns) {
    if (c.values == nullptr) continue;
    ctx.status = 0;
    ml_vector_delete(&c, &ctx);
  }
  return 0;
}
