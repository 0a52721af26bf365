// Admittance data import and export.
#include "shell/admittance_io.h"

#include <cstring>
#include <cwchar>

#include "filelib/filelib.h"
#include "shell/library_call.h"

namespace {

constexpr int kPathChars = 256;
constexpr int kAdmittanceColumns = 3;
constexpr const wchar_t* kReading = L"Data reading...";

void log_line(velamor::OutputLog* log, const wchar_t* text, bool error_box) {
  if (log == nullptr) return;
  log->OutputMessage(text, 1, error_box ? 1 : 0, static_cast<int>(error_box ? velamor::LogIcon::Error
                                                                            : velamor::LogIcon::Information),
                     -1);
  log->OutputMessage(L"\r\n", 0, 0, 0, -1);
}

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

bool row_in_limits(double f, double cp, double g) {
  return within(f, ADM_F_MIN, ADM_F_MAX) && within(cp, ADM_CP_MIN, ADM_CP_MAX) && within(g, ADM_G_MIN, ADM_G_MAX);
}

// Every row of the three columns received a value from the file: the
// import gives each point it fills the status 0, and the points were
// marked new before it ran. A file of fewer than three fields, a short row
// or old points past a short file never reach the checks.
bool every_row_read(const DataColumn* c) {
  const int n = c[0].length;
  for (int k = 0; k < kAdmittanceColumns; ++k) {
    if (c[k].length != n || c[k].values == nullptr || c[k].status == nullptr) return false;
    for (int i = 0; i < n; ++i) {
      if (c[k].status[i] != ML_POINT_VALID) return false;
    }
  }
  return n >= 1;
}

// The row checks in order, converting each row that passes to G/w; row 0
// is converted last.
bool check_and_convert(DataColumn* c) {
  double* f = c[0].values;
  double* cp = c[1].values;
  double* g = c[2].values;
  const int n = c[0].length;
  if (!row_in_limits(f[0], cp[0], g[0])) return false;
  for (int i = 1; i < n; ++i) {
    if (!(f[i] > f[i - 1]) || !row_in_limits(f[i], cp[i], g[i])) return false;
    g[i] = g[i] / (ADM_TWO_PI * f[i]);
  }
  g[0] = g[0] / (ADM_TWO_PI * f[0]);
  return true;
}

void refuse(MathContext* ctx, velamor::OutputLog* log) {
  ml_copy_text(ctx->message, ADM_NOT_VALID, 256);
  ctx->status = 1;
  log_line(log, ctx->message, true);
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
  wchar_t name[kPathChars];
  ml_copy_text(name, path, kPathChars);
  for (int k = 0; k < kAdmittanceColumns; ++k) {
    if (columns[k].status != nullptr && columns[k].length > 0)
      std::memset(columns[k].status, ML_POINT_NEW, static_cast<size_t>(columns[k].length));
  }

  const bool read = LibraryCall(ctx, [&] {
    fl_import_asciiv(name, columns, column_count, row_count, note, settings.separator, settings.skip,
                     settings.titles, ctx);
  });
  if (!read) {
    log_line(log, ctx->message, true);
    return 0;
  }
  const bool at_limit = *row_count == ML_MAX_POINTS && std::wcscmp(ctx->message, kReading) == 0;
  if (!every_row_read(columns) || !check_and_convert(columns)) {
    refuse(ctx, log);
    return 0;
  }
  ml_copy_text(columns[0].label, L"F (Hz)", 32);
  ml_copy_text(columns[1].label, L"CP (F)", 32);
  ml_copy_text(columns[2].label, L"G/w (F)", 32);
  for (int k = 0; k < kAdmittanceColumns; ++k) ml_copy_text(columns[k].format, L"%.5e", 16);
  // At the row limit the library leaves its reading message: say what happened.
  if (at_limit) ml_copy_text(ctx->message, ADM_ROW_LIMIT, 256);
  log_line(log, ctx->message, false);
  return 1;
}

int ExportDataToAscii(const wchar_t* path, const DataColumn* columns, int count, wchar_t separator,
                      MathContext* ctx, velamor::OutputLog* log) {
  if (ctx == nullptr) return 0;
  wchar_t name[kPathChars] = {};
  if (path != nullptr) ml_copy_text(name, path, kPathChars);
  const bool ok = LibraryCall(ctx, [&] { fl_export_asciiv(name, columns, count, separator, ctx); });
  log_line(log, ctx->message, !ok);
  return ok ? 1 : 0;
}
