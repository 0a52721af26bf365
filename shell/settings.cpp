// The settings record's codec, its defaults and repairs, the data folder and
// the reading and writing of "options.par" and "plotdef.par".
#include "shell/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "filelib/filelib.h"

namespace velamor {

namespace {

// ---- The one field list of the stored record ------------------------------

// A placement: four fractions.
template <class Codec, class Place>
void PlacementFields(const Codec& c, Place& p) {
  c.f64(0, p.left);
  c.f64(8, p.top);
  c.f64(16, p.right);
  c.f64(24, p.bottom);
}

// The parts that the libraries store with their own codecs, each run in the
// direction of the codec.
void FontPart(const ImageWriter& c, size_t off, const PlotFont& f) { pl_font_encode(&f, c.image + off); }
void FontPart(const ImageReader& c, size_t off, PlotFont& f) {
  pl_font_decode(&f, c.image + off);  // a stored handle means nothing in this run
}
void FitPart(const ImageWriter& c, size_t off, const FitModel& m) { ml_fit_model_encode(&m, c.image + off); }
void FitPart(const ImageReader& c, size_t off, FitModel& m) { ml_fit_model_decode(&m, c.image + off); }

// Runs the field list of AppOptions over a codec: the encoder and the
// decoder walk the same list, so no offset is written twice.
template <class Codec, class Options>
void OptionFields(const Codec& c, Options& o) {
  c.u8(kOptOffWindowState, o.window_state);
  PlacementFields(c.at(kOptOffConsolePlace), o.console_place);
  PlacementFields(c.at(kOptOffOutputPlace), o.output_place);
  PlacementFields(c.at(kOptOffNotePlace), o.note_place);
  for (int i = 0; i < 8; ++i) c.f64(kOptOffReserved104 + 8 * i, o.reserved104[i]);
  c.i32(kOptOffReserved168, o.reserved168);
  c.u16(kOptOffSeparator, o.import_separator);
  c.i32(kOptOffSkip, o.import_skip);
  c.i32(kOptOffTitles, o.import_titles);
  c.i32(kOptOffImportOption, o.import_option);
  c.i32(kOptOffImportRows, o.import_rows);
  c.i32(kOptOffReserved192, o.reserved192);
  c.i32(kOptOffImportAsk, o.import_ask);
  c.u8(kOptOffAngleUnit, o.angle_unit);
  FontPart(c, kOptOffConsoleFont, o.console_font);
  c.f64(kOptOffTol, o.tol);
  c.f64(kOptOffReltol, o.reltol);
  FitPart(c, kOptOffFit, o.fit);
}

// ---- Paths and files --------------------------------------------------------

int TextLength(const wchar_t* s) { return static_cast<int>(std::wcslen(s)); }

std::wstring Joined(const wchar_t* folder, const wchar_t* name) {
  std::wstring path = folder;
  path += name;
  return path;
}

// Reads a file of exactly `size` bytes; false when it has another size or
// cannot be read whole.
bool ReadExactFile(const std::wstring& path, size_t size, std::vector<uint8_t>* out) {
  if (fl_get_file_size(path.c_str()) != static_cast<int64_t>(size)) return false;
  std::FILE* f = std::fopen(ml_to_utf8(path.c_str()).c_str(), "rb");
  if (f == nullptr) return false;
  out->assign(size, 0);
  const bool whole = std::fread(out->data(), 1, size, f) == size;
  std::fclose(f);
  return whole;
}

// The length of a text cut after its last "/", or 0 when it has none.
int FolderLength(const wchar_t* path) {
  const wchar_t* slash = std::wcsrchr(path, L'/');
  return slash == nullptr ? 0 : static_cast<int>(slash - path) + 1;
}

// ---- Option repairs, one step each -------------------------------------------

// A text of a fixed field ends inside its field.
template <size_t N>
void Terminate(wchar_t (&text)[N]) {
  text[N - 1] = L'\0';
}

// The import settings of a record whose row count is 0.
void ResetImportSettings(AppOptions* o) {
  o->import_separator = kSeparatorTab;
  o->reserved192 = 0;
  o->import_option = 2;
  o->import_rows = 32;
  o->import_titles = 1;
  o->reserved168 = 0;
}

// Written so that NaN fails: !(in range) takes the default.
bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

void RepairTolerance(double* stored, double* context_value) {
  if (!InRange(*stored, kMinTolerance, kMaxTolerance)) {
    *stored = *context_value;
  } else {
    *context_value = *stored;
  }
}

}  // namespace

// ---- Codec --------------------------------------------------------------------

void EncodeAppOptions(const AppOptions* options, uint8_t* image) {
  std::memset(image, 0, kAppOptionsImageSize);
  OptionFields(ImageWriter{image}, *options);
}

void DecodeAppOptions(AppOptions* options, const uint8_t* image) {
  OptionFields(ImageReader{image}, *options);
}

// ---- Defaults and repairs --------------------------------------------------------

void SetDefaultOptions(AppOptions* o, const MathContext* ctx) {
  *o = AppOptions{};
  o->window_state = kWindowNormal;
  o->import_separator = kSeparatorTab;
  o->import_skip = 0;
  o->import_titles = 1;
  o->import_option = 2;
  o->import_rows = 32;
  o->import_ask = 1;
  o->angle_unit = ML_RADIAN;
  pl_font_describe(&o->console_font, L"Lucida Sans Unicode", 9, 0, 0, pl_rgb(0, 0, 0));
  o->console_font.handle = nullptr;
  o->tol = ctx->tol;
  o->reltol = ctx->reltol;
  o->fit.iterations = ctx->maxiter;
  o->fit.lambda = kDefaultLambda;
}

void RepairOptions(AppOptions* o, MathContext* ctx) {
  if (o->import_rows == 0) ResetImportSettings(o);
  o->import_skip = 0;
  o->import_ask = 1;
  RepairTolerance(&o->tol, &ctx->tol);
  RepairTolerance(&o->reltol, &ctx->reltol);
  if (!InRange(o->fit.lambda, kMinLambda, kMaxLambda)) o->fit.lambda = kDefaultLambda;
  if (o->fit.iterations < kMinIterations || o->fit.iterations > kMaxIterations) {
    o->fit.iterations = ctx->maxiter;
  } else {
    ctx->maxiter = o->fit.iterations;
  }
  // Values the rest of the program switches on or sizes with.
  if (o->window_state > kWindowMinimized) o->window_state = kWindowNormal;
  if (o->angle_unit > ML_GRAD) o->angle_unit = ML_RADIAN;
  if (o->import_separator != kSeparatorTab && o->import_separator != kSeparatorSemicolon &&
      o->import_separator != kSeparatorBlank) {
    o->import_separator = kSeparatorTab;
  }
  Terminate(o->console_font.face);
  if (o->console_font.size < kMinConsoleFontPoints) o->console_font.size = kMinConsoleFontPoints;
  if (o->console_font.size > kMaxConsoleFontPoints) o->console_font.size = kMaxConsoleFontPoints;
  o->console_font.handle = nullptr;
}

// ---- Data folder ------------------------------------------------------------------

void GetProgramPath(wchar_t* path, int capacity) {
  if (path == nullptr || capacity < 1) return;
  path[0] = L'\0';
  char buf[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return;
  ml_copy_text(path, fl_system_text(buf, static_cast<size_t>(n)).c_str(), static_cast<size_t>(capacity));
}

namespace {

// Makes a folder and the folders above it that are missing; an existing
// folder is fine, a failure is not looked at.
void MakeFolderPath(const std::wstring& folder) {
  const std::string path = ml_to_utf8(folder.c_str());
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0777);
  ::mkdir(path.c_str(), 0777);
}

}  // namespace

std::wstring DataHomeFolder(const char* xdg_data_home, const char* home) {
  // The desktop's rule: $XDG_DATA_HOME when it is an absolute path, else
  // ~/.local/share; a relative $XDG_DATA_HOME is ignored.
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/')
    return fl_system_text(xdg_data_home);
  if (home == nullptr || home[0] == '\0') return std::wstring();
  std::wstring folder = fl_system_text(home);
  if (folder.back() != L'/') folder += L'/';
  return folder + L".local/share";
}

int GetDataFolderFrom(const wchar_t* program_path, const wchar_t* data_home,
                      wchar_t* data_folder, wchar_t* program_folder, int* capacity) {
  if (capacity == nullptr) return 0;
  if (*capacity > kFolderCapacity || *capacity < 1 || data_folder == nullptr || program_folder == nullptr) {
    *capacity = 0;
    return 0;
  }
  const size_t room = static_cast<size_t>(*capacity);
  data_folder[0] = L'\0';
  program_folder[0] = L'\0';

  // The program folder: the program file's path cut after its last "/".
  const wchar_t* program = program_path != nullptr ? program_path : L"";
  const int program_length = TextLength(program);
  if (program_length >= 7 && program_length <= 225) {
    std::wstring folder(program, static_cast<size_t>(FolderLength(program)));
    ml_copy_text(program_folder, folder.c_str(), room);
  }

  std::wstring data;
  if (data_home != nullptr && data_home[0] != L'\0') {
    // Any absolute path up to the upper limit (a home folder as short as
    // "/root" gives one well inside it).
    const int length = TextLength(data_home);
    if (data_home[0] != L'/' || length > kMaxDataHomeLength) {
      *capacity = 0;
      return 0;
    }
    data = data_home;
    if (data.back() != L'/') data += L'/';
  } else {
    data = program_folder;
    if (data.empty()) {
      *capacity = 0;
      return 0;
    }
  }
  data += kProductName;
  MakeFolderPath(data);  // made when missing, with the folders above it
  data += L'/';
  ml_copy_text(data_folder, data.c_str(), room);
  *capacity = TextLength(data_folder);
  return 1;
}

int GetDataFolder(wchar_t* data_folder, wchar_t* program_folder, int* capacity) {
  wchar_t program[kFolderCapacity];
  GetProgramPath(program, kFolderCapacity);
  // The user's data folder of the desktop; without a home folder and
  // $XDG_DATA_HOME it is not found.
  const std::wstring data_home = DataHomeFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  return GetDataFolderFrom(program, data_home.empty() ? nullptr : data_home.c_str(), data_folder, program_folder,
                           capacity);
}

// ---- options.par ---------------------------------------------------------------------

bool LoadOptions(SettingsFiles* files, AppOptions* options, MathContext* ctx) {
  SetDefaultOptions(options, ctx);
  files->options_loaded = true;
  std::vector<uint8_t> image;
  if (!ReadExactFile(Joined(files->data_folder, kOptionsFileName), kAppOptionsImageSize, &image)) return false;
  DecodeAppOptions(options, image.data());
  RepairOptions(options, ctx);
  return true;
}

bool SaveOptions(const SettingsFiles* files, const AppOptions* options) {
  if (files == nullptr || options == nullptr || !files->options_loaded) return false;
  uint8_t image[kAppOptionsImageSize];
  EncodeAppOptions(options, image);
  return WriteFileReplacing(Joined(files->data_folder, kOptionsFileName).c_str(), image, sizeof image);
}

// ---- plotdef.par -----------------------------------------------------------------------

PlotRecord* LoadPlotDefaults(SettingsFiles* files) {
  PlotErrorFlag = 0;
  std::unique_ptr<PlotRecord> plot(new (std::nothrow) PlotRecord{});
  if (!plot) return nullptr;
  pl_init(plot.get());
  files->plot_defaults_loaded = true;

  std::vector<uint8_t> image;
  if (ReadExactFile(Joined(files->data_folder, kPlotDefaultsFileName), PL_RECORD_IMAGE_SIZE, &image)) {
    std::unique_ptr<PlotRecord> stored(new (std::nothrow) PlotRecord{});
    if (stored) {
      pl_record_decode(stored.get(), image.data());
      // The detaching check clamps every item count to its 16 slots.
      pl_check(stored.get(), 1);
      if (PlotErrorFlag == 0 && stored->busy == 0) *plot = *stored;
    }
  }
  return plot.release();
}

bool SavePlotDefaults(const SettingsFiles* files, PlotRecord* p) {
  if (files == nullptr || p == nullptr || !files->plot_defaults_loaded) return false;
  // What belongs to one window and one document is cleared, not released.
  p->window = nullptr;
  p->dc = nullptr;
  p->title.font.handle = nullptr;
  for (PlotAxis& a : p->axis) {
    a.title.font.handle = nullptr;
    a.label_font.handle = nullptr;
  }
  p->curve_count = 0;
  p->current_curve = 0;
  for (int i = 0; i < 2; ++i) {
    PlotCurve& c = p->curve[i];
    c.points = 0;
    c.x = c.y = c.x_error = c.y_error = nullptr;
    c.legend.font.handle = nullptr;
  }
  p->vref_count = 0;
  p->href_count = 0;
  const int texts = p->text_count < 0 ? 0 : (p->text_count > PL_MAX_ITEMS ? PL_MAX_ITEMS : p->text_count);
  for (int i = 0; i < texts; ++i) {
    p->text[i].font.handle = nullptr;
    std::memset(p->text[i].text, 0, sizeof p->text[i].text);
  }
  p->text_count = 0;

  std::vector<uint8_t> image(PL_RECORD_IMAGE_SIZE, 0);
  pl_record_encode(p, image.data());
  return WriteFileReplacing(Joined(files->data_folder, kPlotDefaultsFileName).c_str(), image.data(), image.size());
}

void DeletePlotRecord(PlotRecord* p) {
  if (p == nullptr) return;
  pl_fonts_release(p);
  delete p;
}

// ---- Writing a file whole ----------------------------------------------------------------

bool WriteFileReplacing(const wchar_t* path, const uint8_t* data, size_t size) {
  return fl_replace_file(path, data, size) == FL_REPLACE_OK;
}

}  // namespace velamor
