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

// Runs the field list of AppOptions over a codec: the encoder and the
// decoder walk the same list, so no offset is written twice.
template <class Codec, class Options>
void VisitOptionFields(Codec& c, Options& o) {
  c.U8(kOptOffWindowState, o.window_state);
  c.Place(kOptOffConsolePlace, o.console_place);
  c.Place(kOptOffOutputPlace, o.output_place);
  c.Place(kOptOffNotePlace, o.note_place);
  for (int i = 0; i < 8; ++i) c.F64(kOptOffReserved104 + 8 * i, o.reserved104[i]);
  c.I32(kOptOffReserved168, o.reserved168);
  c.U16(kOptOffSeparator, o.import_separator);
  c.I32(kOptOffSkip, o.import_skip);
  c.I32(kOptOffTitles, o.import_titles);
  c.I32(kOptOffImportOption, o.import_option);
  c.I32(kOptOffImportRows, o.import_rows);
  c.I32(kOptOffReserved192, o.reserved192);
  c.I32(kOptOffImportAsk, o.import_ask);
  c.U8(kOptOffAngleUnit, o.angle_unit);
  c.Font(kOptOffConsoleFont, o.console_font);
  c.F64(kOptOffTol, o.tol);
  c.F64(kOptOffReltol, o.reltol);
  c.Fit(kOptOffFit, o.fit);
}

struct OptionsEncoder {
  uint8_t* image;
  void U8(size_t off, uint8_t v) { ml_put_u8(image + off, v); }
  void U16(size_t off, uint16_t v) { ml_put_u16(image + off, v); }
  void I32(size_t off, int32_t v) { ml_put_i32(image + off, v); }
  void F64(size_t off, double v) { ml_put_f64(image + off, v); }
  void Place(size_t off, const Placement& p) {
    F64(off, p.left);
    F64(off + 8, p.top);
    F64(off + 16, p.right);
    F64(off + 24, p.bottom);
  }
  void Font(size_t off, const PlotFont& f) { pl_font_encode(&f, image + off); }
  void Fit(size_t off, const FitModel& m) { ml_fit_model_encode(&m, image + off); }
};

struct OptionsDecoder {
  const uint8_t* image;
  void U8(size_t off, uint8_t& v) { v = ml_get_u8(image + off); }
  void U16(size_t off, uint16_t& v) { v = ml_get_u16(image + off); }
  void I32(size_t off, int32_t& v) { v = ml_get_i32(image + off); }
  void F64(size_t off, double& v) { v = ml_get_f64(image + off); }
  void Place(size_t off, Placement& p) {
    F64(off, p.left);
    F64(off + 8, p.top);
    F64(off + 16, p.right);
    F64(off + 24, p.bottom);
  }
  void Font(size_t off, PlotFont& f) {
    pl_font_decode(&f, image + off);
    f.handle = nullptr;  // a stored handle means nothing in this run
  }
  void Fit(size_t off, FitModel& m) { ml_fit_model_decode(&m, image + off); }
};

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

// Bytes of a path as UTF-8; a byte that is not part of a valid sequence
// keeps its Latin-1 value.
std::wstring FromUtf8(const char* bytes, size_t n) {
  std::wstring wide;
  for (size_t i = 0; i < n;) {
    const uint8_t lead = static_cast<uint8_t>(bytes[i]);
    const size_t len = lead < 0x80 ? 1 : (lead >= 0xC2 && lead <= 0xDF) ? 2 : (lead >= 0xE0 && lead <= 0xEF) ? 3
                     : (lead >= 0xF0 && lead <= 0xF4) ? 4 : 0;
    uint32_t c = lead;
    bool ok = len > 0 && i + len <= n;
    if (ok && len > 1) {
      c = lead & (0xFFu >> (len + 1));
      for (size_t k = 1; k < len && ok; ++k) {
        const uint8_t b = static_cast<uint8_t>(bytes[i + k]);
        ok = (b & 0xC0) == 0x80;
        c = (c << 6) | (b & 0x3F);
      }
      ok = ok && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF &&
           c >= (len == 2 ? 0x80u : len == 3 ? 0x800u : 0x10000u);
    }
    wide += static_cast<wchar_t>(ok ? c : lead);
    i += ok ? len : 1;
  }
  return wide;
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
  OptionsEncoder c{image};
  VisitOptionFields(c, *options);
}

void DecodeAppOptions(AppOptions* options, const uint8_t* image) {
  OptionsDecoder c{image};
  VisitOptionFields(c, *options);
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
  ml_copy_text(path, FromUtf8(buf, static_cast<size_t>(n)).c_str(), static_cast<size_t>(capacity));
}

int GetDataFolderFrom(const wchar_t* program_path, const wchar_t* profile_folder,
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
  if (profile_folder != nullptr && profile_folder[0] != L'\0') {
    const int length = TextLength(profile_folder);
    if (length < 7 || length > 225) {
      *capacity = 0;
      return 0;
    }
    data = profile_folder;
    if (data.back() != L'/') data += L'/';
  } else {
    data = program_folder;
    if (data.empty()) {
      *capacity = 0;
      return 0;
    }
  }
  data += kProductName;
  ::mkdir(ml_to_utf8(data.c_str()).c_str(), 0777);  // an existing folder is fine
  data += L'/';
  ml_copy_text(data_folder, data.c_str(), room);
  *capacity = TextLength(data_folder);
  return 1;
}

int GetDataFolder(wchar_t* data_folder, wchar_t* program_folder, int* capacity) {
  wchar_t program[kFolderCapacity];
  GetProgramPath(program, kFolderCapacity);
  // The profile folder is the home folder; without one it is not found.
  const char* home = std::getenv("HOME");
  const std::wstring profile = home != nullptr ? FromUtf8(home, std::strlen(home)) : std::wstring();
  return GetDataFolderFrom(program, home != nullptr ? profile.c_str() : nullptr, data_folder, program_folder,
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
  const auto bounded = [](int32_t n) { return n < 0 ? 0 : (n > PL_MAX_ITEMS ? PL_MAX_ITEMS : n); };
  for (int i = 0; i < bounded(p->text_count); ++i) pl_font_release(&p->text[i].font);
  pl_font_release(&p->title.font);
  for (PlotAxis& a : p->axis) {
    pl_font_release(&a.title.font);
    pl_font_release(&a.label_font);
  }
  for (int i = 0; i < bounded(p->curve_count); ++i) pl_font_release(&p->curve[i].legend.font);
  delete p;
}

// ---- Writing a file whole ----------------------------------------------------------------

bool WriteFileReplacing(const wchar_t* path, const uint8_t* data, size_t size) {
  return fl_replace_file(path, data, size) == FL_REPLACE_OK;
}

}  // namespace velamor
