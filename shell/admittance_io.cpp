// Admittance data import and export.
#include "shell/admittance_io.h"

#include <sys/stat.h>

#include <clocale>
#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "filelib/filelib.h"
#include "shell/library_call.h"

namespace {

constexpr int kAdmittanceColumns = 3;
// The characters of a message, without its terminator.
constexpr size_t kMessageRoom = 255;
constexpr const wchar_t* kReading = L"Data reading...";

void log_line(velamor::OutputLog* log, const wchar_t* text, bool error_box) {
  if (log == nullptr) return;
  log->OutputMessage(text, 1, error_box ? 1 : 0, static_cast<int>(error_box ? velamor::LogIcon::Error
                                                                            : velamor::LogIcon::Information),
                     -1);
  log->OutputMessage(L"\r\n", 0, 0, 0, -1);
}

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// A number as the messages show it, as a file would write it: at least six
// significant digits (so 1000 reads "1000", 2e12 "2e+12"), more only where
// the number needs them to read back the same, in the C locale's form.
std::wstring num(double v) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const locale_t old = c_locale != static_cast<locale_t>(nullptr) ? uselocale(c_locale) : static_cast<locale_t>(nullptr);
  wchar_t buf[40];
  for (int digits = 6; digits <= 17; ++digits) {
    std::swprintf(buf, 40, L"%.*g", digits, v);
    if (std::wcstod(buf, nullptr) == v) break;
  }
  if (old != static_cast<locale_t>(nullptr)) uselocale(old);
  return buf;
}

// The file's line (counted from 1) that holds data row `row` (from 0): the
// skipped lines and the title line come first. Counted wide, so that no
// count of lines to skip overflows it.
long long file_line(int row, const AsciiImportSettings& settings) {
  return (settings.skip > 0 ? static_cast<long long>(settings.skip) : 0LL) + (settings.titles > 0 ? 1 : 0) + row + 1;
}

std::wstring line_prefix(int row, const AsciiImportSettings& settings) {
  return L"Line " + std::to_wstring(file_line(row, settings)) + L": ";
}

// What of one value fails its limits, or an empty text.
std::wstring out_of_limits(const wchar_t* name, double v, double lo, double hi) {
  if (v < lo) return std::wstring(name) + L" = " + num(v) + L" is below " + num(lo) + L".";
  if (v > hi) return std::wstring(name) + L" = " + num(v) + L" is above " + num(hi) + L".";
  if (!within(v, lo, hi)) return std::wstring(name) + L" is not a number.";
  return std::wstring();
}

// The row has all three values: the import gives each point it fills the
// status 0 (the points were marked new before it ran, and a short line
// leaves empty points).
bool row_read(const DataColumn* c, int i) {
  for (int k = 0; k < kAdmittanceColumns; ++k) {
    if (i >= c[k].length || c[k].values == nullptr || c[k].status == nullptr) return false;
    if (c[k].status[i] != ML_POINT_VALID) return false;
  }
  return true;
}

// The row checks in order, converting each row that passes to G/w; row 0
// is converted last. Empty when every row passes, else why the first row
// that fails does, naming its line of the file.
std::wstring check_and_convert(DataColumn* c, const AsciiImportSettings& settings) {
  double* f = c[0].values;
  double* cp = c[1].values;
  double* g = c[2].values;
  int n = 0;
  for (int k = 0; k < kAdmittanceColumns; ++k) n = c[k].length > n ? c[k].length : n;
  if (n < 1) return line_prefix(0, settings) + L"the file holds no row of data.";
  for (int i = 0; i < n; ++i) {
    if (!row_read(c, i))
      return line_prefix(i, settings) + L"the row holds fewer than three values (F, CP and G are needed).";
    if (i > 0 && !(f[i] > f[i - 1]))
      return line_prefix(i, settings) + L"the frequency " + num(f[i]) + L" must be above the one before it (" +
             num(f[i - 1]) + L"). The frequencies must rise: sort the rows by frequency.";
    std::wstring why = out_of_limits(L"F", f[i], ADM_F_MIN, ADM_F_MAX);
    if (why.empty()) why = out_of_limits(L"CP", cp[i], ADM_CP_MIN, ADM_CP_MAX);
    if (why.empty()) why = out_of_limits(L"G", g[i], ADM_G_MIN, ADM_G_MAX);
    if (!why.empty()) return line_prefix(i, settings) + why;
    if (i > 0) g[i] = g[i] / (ADM_TWO_PI * f[i]);
  }
  g[0] = g[0] / (ADM_TWO_PI * f[0]);
  return std::wstring();
}

// The refusal: the first line says the data is not valid, the second (when
// there is one) why.
void refuse(MathContext* ctx, velamor::OutputLog* log, const std::wstring& why = std::wstring()) {
  std::wstring text = ADM_NOT_VALID;
  if (!why.empty()) text += L"\r\n" + why;
  ml_copy_text(ctx->message, text.c_str(), 256);
  ctx->status = 1;
  log_line(log, ctx->message, true);
}

// Says why the column import refused the file where its message alone
// would not: the size limits with the file's size (only where the size is
// outside them), the first data line that is not one (the library leaves
// its progress text, with the reason as its second line where the file
// ends before the first row).
void explain_library_failure(const wchar_t* path, MathContext* ctx, const AsciiImportSettings& settings) {
  std::wstring text = ctx->message;
  const std::wstring reading_why = std::wstring(kReading) + L"\r\n";
  if (text == kReading) {
    text = std::wstring(ADM_NOT_VALID) + L"\r\n" + line_prefix(0, settings) +
           L"no row of data: the file ends there, or the line holds fewer than 3 or more than 830 characters.";
  } else if (text.compare(0, reading_why.size(), reading_why) == 0) {
    text = std::wstring(ADM_NOT_VALID) + L"\r\n" + text.substr(reading_why.size());
  } else if (text == L"Data size outside limits.") {
    const int64_t size = fl_get_file_size(path);
    if (size < 5 || size > FL_MAX_IMPORT_SIZE)
      text += L"\r\nThe file holds " + std::to_wstring(size) + L" bytes; an ASCII data file holds 5 to " +
              std::to_wstring(FL_MAX_IMPORT_SIZE) + L".";
  }
  ml_copy_text(ctx->message, text.c_str(), 256);
}

// The refusal of a file the system cannot open or write: the library's
// text, the system's reason and the whole path.
std::wstring naming_file(const wchar_t* text, const wchar_t* path, int error) {
  return std::wstring(text) + L"\r\n" + fl_reason_and_path(error, path);
}
std::wstring cannot_open(const wchar_t* path, int error) { return naming_file(L"Cannot open file.", path, error); }

// A refusal that names a file: the log and its box take it whole; the
// context's message, of 255 characters, the path's end after "..." where
// the whole path has no room in it.
void refuse_naming(MathContext* ctx, velamor::OutputLog* log, const std::wstring& text, const wchar_t* path) {
  const size_t at = text.rfind(path);
  std::wstring in_room = text;
  if (text.size() > kMessageRoom && at != std::wstring::npos)
    in_room = text.substr(0, at) + fl_path_in_text(path, at < kMessageRoom ? kMessageRoom - at : 0);
  ml_copy_text(ctx->message, in_room.c_str(), 256);
  ctx->status = 1;
  log_line(log, text.c_str(), true);
}

// Why a named file cannot be read, or empty when it can.
std::wstring unreadable(const wchar_t* path) {
  if (path[0] == L'\0') return L"Cannot import data: no file was named.";
  if (const int error = fl_path_length_error(path); error != 0) return cannot_open(path, error);
  const std::string bytes = ml_to_utf8(path);
  errno = 0;
  int error = 0;
  if (std::FILE* f = std::fopen(bytes.c_str(), "rb")) {
    std::fclose(f);
    struct stat st {};
    if (::stat(bytes.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::wstring();
    error = EISDIR;  // a folder opens, but holds no lines
  } else {
    error = errno != 0 ? errno : ENOENT;
  }
  return cannot_open(path, error);
}

}  // namespace

int ImportAdmittanceData(const wchar_t* path, DataColumn* columns, int* column_count, int* row_count,
                         DocumentData* /*unused*/, wchar_t* note, const AsciiImportSettings& settings,
                         MathContext* ctx, velamor::OutputLog* log) {
  if (ctx == nullptr) return 0;
  if (path == nullptr || columns == nullptr || column_count == nullptr || row_count == nullptr ||
      *column_count < kAdmittanceColumns) {
    refuse(ctx, log);
    return 0;
  }
  // The path is taken whole: a shorter one would name another file.
  if (const std::wstring why = unreadable(path); !why.empty()) {
    refuse_naming(ctx, log, why, path);
    return 0;
  }
  for (int k = 0; k < kAdmittanceColumns; ++k) {
    if (columns[k].status != nullptr && columns[k].length > 0)
      std::memset(columns[k].status, ML_POINT_NEW, static_cast<size_t>(columns[k].length));
  }

  const bool read = LibraryCall(ctx, [&] {
    fl_import_asciiv(path, columns, column_count, row_count, note, settings.separator, settings.skip,
                     settings.titles, ctx);
  });
  if (!read) {
    explain_library_failure(path, ctx, settings);
    log_line(log, ctx->message, true);
    return 0;
  }
  // Where the data ended before the file did, the library leaves its
  // reading message.
  const bool rest_unread = std::wcscmp(ctx->message, kReading) == 0;
  if (const std::wstring why = check_and_convert(columns, settings); !why.empty()) {
    refuse(ctx, log, why);
    return 0;
  }
  ml_copy_text(columns[0].label, L"F (Hz)", 32);
  ml_copy_text(columns[1].label, L"CP (F)", 32);
  ml_copy_text(columns[2].label, L"G/w (F)", 32);
  for (int k = 0; k < kAdmittanceColumns; ++k) ml_copy_text(columns[k].format, L"%.5e", 16);
  if (rest_unread) {
    const std::wstring text =
        L"Data read from file: " + std::to_wstring(*row_count) + L" lines." + ADM_REST_NOT_READ;
    ml_copy_text(ctx->message, text.c_str(), 256);
  }
  log_line(log, ctx->message, false);
  return 1;
}

int ExportDataToAscii(const wchar_t* path, const DataColumn* columns, int count, wchar_t separator,
                      MathContext* ctx, velamor::OutputLog* log) {
  if (ctx == nullptr) return 0;
  const wchar_t* name = path != nullptr ? path : L"";
  // The path is taken whole, or the export is refused naming it: a path the
  // system cannot take is not written under a shorter name.
  if (const int error = fl_path_length_error(name); error != 0) {
    refuse_naming(ctx, log, cannot_open(name, error), name);
    return 0;
  }
  errno = 0;
  const bool ok = LibraryCall(ctx, [&] { fl_export_asciiv(name, columns, count, separator, ctx); });
  const int error = errno;
  // A file that cannot be made or written: why, and which.
  const bool file_failed =
      std::wcscmp(ctx->message, L"Cannot open file.") == 0 || std::wcscmp(ctx->message, L"Cannot write file.") == 0;
  if (!ok && name[0] != L'\0' && file_failed) {
    const std::wstring head = ctx->message;
    refuse_naming(ctx, log, naming_file(head.c_str(), name, error != 0 ? error : EIO), name);
    return 0;
  }
  log_line(log, ctx->message, !ok);
  return ok ? 1 : 0;
}
