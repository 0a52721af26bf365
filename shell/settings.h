// The settings record and the two settings files of the data folder:
// "options.par" (AppOptions, 1408 bytes) and "plotdef.par" (the default
// graph, one stored plot record). Qt-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mathlib/mathlib.h"
#include "plotlib/plotlib.h"

namespace velamor {

inline constexpr size_t kAppOptionsImageSize = 1408;
inline constexpr int kFolderCapacity = 256;  // data and program folder texts, terminator included

inline constexpr wchar_t kOptionsFileName[] = L"options.par";
inline constexpr wchar_t kPlotDefaultsFileName[] = L"plotdef.par";
inline constexpr wchar_t kProductName[] = L"Velamor";

// Main window state at start.
enum WindowStateCode : uint8_t { kWindowNormal = 0, kWindowMaximized = 1, kWindowMinimized = 2 };

// Column separators of the ASCII import.
inline constexpr uint16_t kSeparatorTab = 9;
inline constexpr uint16_t kSeparatorSemicolon = 59;
inline constexpr uint16_t kSeparatorBlank = 32;

// Placement fractions of a window relative to the main window's outer
// rectangle: left, top, right, bottom.
struct Placement {
  double left;
  double top;
  double right;
  double bottom;
};

// The settings record, fields in their stored order (offsets in comments).
struct AppOptions {
  uint8_t window_state;        // 0: WindowStateCode
  Placement console_place;     // 8
  Placement output_place;      // 40
  Placement note_place;        // 72
  double reserved104[8];       // 104
  int32_t reserved168;         // 168
  uint16_t import_separator;   // 172: 9, 59 or 32
  int32_t import_skip;         // 176: rows to skip
  int32_t import_titles;       // 180: 1 = the first row holds titles
  int32_t import_option;       // 184: the import dialog's option
  int32_t import_rows;         // 188: rows shown by the import dialogs
  int32_t reserved192;         // 192
  int32_t import_ask;          // 200: 1 = ask with the import dialog first
  uint8_t angle_unit;          // 208: AngleUnit
  PlotFont console_font;       // 212: its handle is never stored
  double tol;                  // 296: the context's tol
  double reltol;               // 304: the context's reltol
  FitModel fit;                // 400: fitting defaults (iterations at 1344, lambda at 1352)
};

// Offsets of the fields that other code (and the tests) refer to.
inline constexpr size_t kOptOffWindowState = 0;
inline constexpr size_t kOptOffConsolePlace = 8;
inline constexpr size_t kOptOffOutputPlace = 40;
inline constexpr size_t kOptOffNotePlace = 72;
inline constexpr size_t kOptOffReserved104 = 104;
inline constexpr size_t kOptOffReserved168 = 168;
inline constexpr size_t kOptOffSeparator = 172;
inline constexpr size_t kOptOffSkip = 176;
inline constexpr size_t kOptOffTitles = 180;
inline constexpr size_t kOptOffImportOption = 184;
inline constexpr size_t kOptOffImportRows = 188;
inline constexpr size_t kOptOffReserved192 = 192;
inline constexpr size_t kOptOffImportAsk = 200;
inline constexpr size_t kOptOffAngleUnit = 208;
inline constexpr size_t kOptOffConsoleFont = 212;
inline constexpr size_t kOptOffTol = 296;
inline constexpr size_t kOptOffReltol = 304;
inline constexpr size_t kOptOffFit = 400;
inline constexpr size_t kOptOffIterations = 1344;
inline constexpr size_t kOptOffLambda = 1352;

// Limits of the stored values.
inline constexpr double kMinTolerance = 2.220446049250313e-15;
inline constexpr double kMaxTolerance = 1.0;
inline constexpr double kMinLambda = 1e-12;
inline constexpr double kMaxLambda = 1e12;
inline constexpr double kDefaultLambda = 10.0;
inline constexpr int32_t kMinIterations = 1;
inline constexpr int32_t kMaxIterations = 512;
inline constexpr int32_t kMinConsoleFontPoints = 1;
inline constexpr int32_t kMaxConsoleFontPoints = 72;

// The stored image (exactly kAppOptionsImageSize bytes, little-endian,
// paddings and reserved bytes 0, the console font's handle 0).
void EncodeAppOptions(const AppOptions* options, uint8_t* image);
// Fills the record from an image; the console font's handle becomes null.
void DecodeAppOptions(AppOptions* options, const uint8_t* image);

// The defaults of a start without "options.par"; tolerances and maximum
// iterations come from the context (which ml_init has set up).
void SetDefaultOptions(AppOptions* options, const MathContext* ctx);
// The repairs of a record read from a file, in their order; values that the
// context needs are pushed into it, values out of range are replaced by the
// context's. Every range test fails for NaN.
void RepairOptions(AppOptions* options, MathContext* ctx);

// Where the settings live and what this run has loaded: a settings file is
// written only after it was loaded in the same run, so a start that fails
// early never overwrites the user's files with defaults.
struct SettingsFiles {
  wchar_t data_folder[kFolderCapacity] = L"";     // with a trailing "/"
  wchar_t program_folder[kFolderCapacity] = L"";  // with a trailing "/"
  bool options_loaded = false;
  bool plot_defaults_loaded = false;
};

// The upper limit of the user's data folder's path (the folder the
// program's own folder goes into).
inline constexpr int kMaxDataHomeLength = 225;

// The user's data folder as the desktop defines it: $XDG_DATA_HOME when it
// is an absolute path, else the home folder's ".local/share"; empty when
// neither is there. The arguments are the two variables' values (null: not
// set), read as UTF-8.
std::wstring DataHomeFolder(const char* xdg_data_home, const char* home);
// Finds the data folder ("Velamor" in the user's data folder, else in the
// program's folder) and the program folder, and creates the data folder
// with any folders above it that are missing. `capacity` (at most 256) is
// the room of both texts; it comes back as the data folder's length, or 0 on
// failure. Returns 1, or 0 on failure.
int GetDataFolder(wchar_t* data_folder, wchar_t* program_folder, int* capacity);
// The same with the program file's path and the user's data folder given
// (null: not found). Any absolute path of up to 225 characters is taken;
// a relative or longer one fails.
int GetDataFolderFrom(const wchar_t* program_path, const wchar_t* data_home,
                      wchar_t* data_folder, wchar_t* program_folder, int* capacity);
// The running program file's full path ("" when it cannot be found).
void GetProgramPath(wchar_t* path, int capacity);

// Sets the defaults, then takes data folder + "options.par" when it exists
// and is exactly 1408 bytes long, and repairs what it read. Never fails;
// returns true when the file was taken.
bool LoadOptions(SettingsFiles* files, AppOptions* options, MathContext* ctx);
// Writes the record to data folder + "options.par" through a temporary file
// and a rename; does nothing before LoadOptions ran. True when written.
bool SaveOptions(const SettingsFiles* files, const AppOptions* options);

// A new default graph: the plot library's defaults, replaced by
// "plotdef.par" when it is exactly one stored record that passes the
// detaching check. Null only when the record cannot be allocated. Release
// it with DeletePlotRecord.
PlotRecord* LoadPlotDefaults(SettingsFiles* files);
// Strips the default graph of what belongs to one window and one document
// (handles cleared, not released: they belong to the graph view it was
// copied from; curves, reference lines and texts go) and writes it to
// "plotdef.par" through a temporary file and a rename. Does nothing before
// LoadPlotDefaults ran. True when written.
bool SavePlotDefaults(const SettingsFiles* files, PlotRecord* plot);

// Releases every font that a record made with new holds, then deletes it.
void DeletePlotRecord(PlotRecord* plot);

// Writes a file whole through a temporary file beside it and a rename; a
// failed write leaves a file of that name as it was. True when written.
bool WriteFileReplacing(const wchar_t* path, const uint8_t* data, size_t size);

}  // namespace velamor
