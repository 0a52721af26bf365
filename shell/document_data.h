// The document data record: everything of one admittance document that is
// not a graph (header, number, note, the three measured and three fit
// columns, their statistics and the two fitted models), the contents of a
// new document and of its two graphs, and the deep copy between records.
// Qt-free.
#pragma once

#include <cstdint>

#include "mathlib/mathlib.h"
#include "plotlib/plotlib.h"

// ---- Header ---------------------------------------------------------------

inline constexpr uint32_t DOC_VERSION = 0x2040;
inline constexpr int DOC_PRODUCT_CHARS = 64;
inline constexpr int DOC_DESCRIPTION_CHARS = 256;
inline constexpr int DOC_OWNER_CHARS = 256;
inline constexpr int DOC_DATE_CHARS = 64;
inline constexpr int DOC_TIME_CHARS = 64;
inline constexpr int DOC_RESERVED_TEXT_CHARS = 256;
inline constexpr size_t DOC_HEADER_IMAGE_SIZE = 1924;

inline constexpr const wchar_t* DOC_PRODUCT_NAME = L"Velamor";
inline constexpr const wchar_t* DOC_DESCRIPTION = L"Admittance Spectroscopy Analysis software.";
inline constexpr const wchar_t* DOC_OWNER_LINE = L"Morvangel";

// At the start of every document record and every document file.
struct DocumentHeader {
  uint32_t version;
  wchar_t product[DOC_PRODUCT_CHARS];
  wchar_t description[DOC_DESCRIPTION_CHARS];
  wchar_t owner[DOC_OWNER_CHARS];
  wchar_t build_date[DOC_DATE_CHARS];   // "Mmm dd yyyy"
  wchar_t build_time[DOC_TIME_CHARS];   // "hh:mm:ss"
  wchar_t reserved_text[DOC_RESERVED_TEXT_CHARS];  // always empty
};

// Fills a header with the program's version, its three texts and its build
// date and time.
void FillProgramHeader(DocumentHeader* header);

// ---- Record ---------------------------------------------------------------

inline constexpr int DOC_DATA_COLUMNS = 3;  // measured F, CP, G/w
inline constexpr int DOC_FIT_COLUMNS = 3;   // fit F, CP, G/w
inline constexpr int DOC_FIT_MODELS = DOC_FIT_COLUMNS - 1;
inline constexpr int DOC_NOTE_CHARS = 1024;
inline constexpr int DOC_RESERVED_BLOCK = 512;
inline constexpr int DOC_RESERVED_SMALL = 28;
inline constexpr int DOC_NEW_POINTS = 100;

// Columns of a set, in order.
inline constexpr int DOC_COL_F = 0;
inline constexpr int DOC_COL_CP = 1;
inline constexpr int DOC_COL_GW = 2;

// Fitted models: 0 for the capacitance graph (CP), 1 for the conductance graph (G/w).
inline constexpr int DOC_MODEL_CP = 0;
inline constexpr int DOC_MODEL_GW = 1;

// The record never moves while its document lives: plot curves point at
// its column records. Copies go into it, never replace it.
struct DocumentData {
  DocumentHeader header;
  int32_t number;                          // document number, 1 or more
  uint8_t reserved[DOC_RESERVED_BLOCK];    // zero
  wchar_t note[DOC_NOTE_CHARS];            // at most 1023 characters
  int32_t reserved_int;                    // zero (a file holds 0 or more)
  uint8_t reserved_byte;                   // zero
  uint8_t reserved_a[DOC_RESERVED_SMALL];  // zero
  uint8_t reserved_b[DOC_RESERVED_SMALL];  // zero
  int32_t next_id;                         // next column id, 1 or more
  int32_t data_count;                      // measured columns (3)
  int32_t fit_count;                       // fit columns (3)
  DataColumn data[DOC_DATA_COLUMNS];
  DataColumn fit[DOC_FIT_COLUMNS];
  ColumnStatistics stats[DOC_DATA_COLUMNS];
  FitModel models[DOC_FIT_MODELS];
};

// Frees the arrays of every column of the record and zeroes it whole.
void FreeDocumentData(DocumentData* data, MathContext* ctx);

// Deep copy of one record into another that already exists: 1, or 0 when
// either record is missing, the source's counts are out of range (nothing
// changed then) or a column cannot be created or copied (the destination
// then holds what was copied so far and must not be used).
int CopyDocumentData(DocumentData* destination, const DocumentData* source, MathContext* ctx);

// ---- What a fit result is known for --------------------------------------

// The result a fitted model keeps where none is known.
inline constexpr double DOC_NO_FIT_RESULT = 1.0;

// A model's fit result is known only for the measured points it was
// computed on. Each measured column holds points of these models: F of
// both, CP of model 0, G/w of model 1.
bool ColumnHoldsPointsOf(int column, int model);
// No fit result is known for the model (its result becomes the one it
// keeps where none is known): its points changed, or its parameters did
// other than by a fit (Guess, the calculation, the graph's guesses).
void ForgetModelResult(FitModel* model);
// Measured column `column` changed: the models it holds points of lose
// their results.
void ForgetResultsOfColumn(DocumentData* data, int column);
// Every measured column that differs from its copy in `before` (length,
// values or status bytes, bit for bit) makes the models it holds points of
// lose their results; a record without measured columns to compare makes
// every model lose its result.
void ForgetResultsChangedSince(DocumentData* data, const DocumentData* before);

// The fitting defaults a new document's models take.
struct FitDefaults {
  int32_t max_iterations = 10;
  double lambda = 10.0;
};

// The fixed part of a new document: header, number, the default models and
// next column id 1. The record must be zeroed (no column arrays).
void InitNewDocumentRecord(DocumentData* data, int number, const FitDefaults& defaults);

// The six columns of a new document with their ids, labels, formats,
// links, the frequency sweep and the placeholder marks, and the models'
// column ids and point counts. 1, or 0 when a column cannot be created
// (the columns made so far stay in the record for its owner to free).
int CreateNewDocumentColumns(DocumentData* data, MathContext* ctx);

// The frequency sweep of a new document: n points from `first` to `last`
// on a logarithmic scale.
void FillFrequencySweep(double* values, int n, double first, double last);

// ---- The two graphs ---------------------------------------------------------

// Makes the capacitance (graph 0) or conductance (graph 1) plot of a new
// document from the default graph. The copy owns no font and shows no curve.
void MakeDocumentPlot(PlotRecord* plot, PlotRecord* default_graph, int graph);

// Releases every font that a plot record holds (texts, title, axes, legends).
void ReleasePlotFonts(PlotRecord* plot);

// Adds the measured curves (capacitance: F against CP; conductance: F
// against G/w) after clearing each plot's busy word.
void AddMeasuredCurves(DocumentData* data, PlotRecord* capacitance, PlotRecord* conductance);
// Adds the measured and then the fit curves, as after reading a file.
void AddAllCurves(DocumentData* data, PlotRecord* capacitance, PlotRecord* conductance);
