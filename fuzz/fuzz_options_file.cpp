// The reader of "options.par": the input laid over the image of the default
// settings (so a short input is the defaults with their first bytes
// changed), written to a scratch data folder and loaded. An input longer
// than the record is written as it stands and must be ignored. Whatever was
// read, the repaired record holds only values the program can use, and
// writing and reading it again gives the same record.
#include <cmath>
#include <cstring>
#include <vector>

#include "settings_file_harness.h"

namespace {

using velamor::AppOptions;
using velamor::SettingsFiles;

std::vector<uint8_t> default_image() {
  MathContext ctx;
  ml_init(&ctx);
  AppOptions o;
  velamor::SetDefaultOptions(&o, &ctx);
  std::vector<uint8_t> image(velamor::kAppOptionsImageSize);
  velamor::EncodeAppOptions(&o, image.data());
  return image;
}

void check_usable(const AppOptions& o, const MathContext& ctx) {
  if (o.window_state > 2 || o.angle_unit > 2) __builtin_trap();
  if (o.import_separator != 9 && o.import_separator != 59 && o.import_separator != 32) __builtin_trap();
  if (o.import_skip != 0 || o.import_ask != 1 || o.import_rows == 0) __builtin_trap();
  if (!(o.tol >= velamor::kMinTolerance && o.tol <= 1.0)) __builtin_trap();
  if (!(o.reltol >= velamor::kMinTolerance && o.reltol <= 1.0)) __builtin_trap();
  if (!(o.fit.lambda >= 1e-12 && o.fit.lambda <= 1e12)) __builtin_trap();
  if (o.fit.iterations < 1 || o.fit.iterations > 512) __builtin_trap();
  if (o.console_font.size < 1 || o.console_font.size > 72 || o.console_font.handle != nullptr) __builtin_trap();
  if (std::wcslen(o.console_font.face) >= PL_FACE_CHARS) __builtin_trap();
  if (ctx.tol != o.tol || ctx.reltol != o.reltol || ctx.maxiter != o.fit.iterations) __builtin_trap();
}

std::vector<uint8_t> image_of(const AppOptions& o) {
  std::vector<uint8_t> image(velamor::kAppOptionsImageSize);
  velamor::EncodeAppOptions(&o, image.data());
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const SettingsFileHarness harness("options", velamor::kOptionsFileName);
  static const std::vector<uint8_t> defaults = default_image();
  SettingsFiles files = harness.Files();
  MathContext ctx;
  ml_init(&ctx);
  AppOptions options;

  if (harness.WriteInput(defaults, data, size)) {
    if (velamor::LoadOptions(&files, &options, &ctx)) __builtin_trap();
    return 0;
  }
  if (!velamor::LoadOptions(&files, &options, &ctx)) __builtin_trap();
  check_usable(options, ctx);

  // Written and read again, the repaired record comes back unchanged.
  if (!velamor::SaveOptions(&files, &options)) __builtin_trap();
  SettingsFiles next = harness.Files();
  MathContext ctx2;
  ml_init(&ctx2);
  AppOptions again;
  if (!velamor::LoadOptions(&next, &again, &ctx2)) __builtin_trap();
  if (image_of(options) != image_of(again)) __builtin_trap();
  return 0;
}
