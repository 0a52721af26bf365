// Admittance data in and out of a document: the import of F, CP and G
// columns from an ASCII file with the checks of every row and the
// conversion of G to G/w, and the export of the measured columns. Qt-free.
#pragma once

#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "shell/document_data.h"

// The import settings of the settings record.
struct AsciiImportSettings {
  wchar_t separator = L'\t';
  int skip = 0;
  int titles = 1;
};

// Limits of an admittance row (inclusive).
inline constexpr double ADM_F_MIN = 1e-6;
inline constexpr double ADM_F_MAX = 1e12;
inline constexpr double ADM_CP_MIN = -1e-6;
inline constexpr double ADM_CP_MAX = 0.1;
inline constexpr double ADM_G_MIN = 1e-12;
inline constexpr double ADM_G_MAX = 1e12;
inline constexpr double ADM_TWO_PI = 6.283185307179586;

inline constexpr const wchar_t* ADM_NOT_VALID =
    L"Admittance data not valid (Please verify the ASCII file content).";
// Follows "Data read from file: %d lines." where the data ended before the
// file did (at the row limit, or at a short or too long line with more
// after it).
inline constexpr const wchar_t* ADM_REST_NOT_READ = L" The rest of the file was not read.";

// Reads F, CP and G into the first three columns (the column count must be
// 3 or more), checks every row and converts G to G/w. Every row must give
// all three values. 1, or 0 with the reason logged (the columns then hold
// partly read data; the caller restores or drops them). The document
// record is not used.
int ImportAdmittanceData(const wchar_t* path, DataColumn* columns, int* column_count, int* row_count,
                         DocumentData* unused, wchar_t* note, const AsciiImportSettings& settings,
                         MathContext* ctx, velamor::OutputLog* log);

// Writes the columns as text with the separator; 1 on success. The
// library's message is logged either way (with an error box on failure).
int ExportDataToAscii(const wchar_t* path, const DataColumn* columns, int count, wchar_t separator,
                      MathContext* ctx, velamor::OutputLog* log);
