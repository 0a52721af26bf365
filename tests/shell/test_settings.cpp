// The settings record's stored image, its defaults and repairs, the data
// folder and the two settings files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "support/scratch_dir.h"

namespace velamor {
namespace {

// A fresh folder under /tmp, removed with its files afterwards; its path
// with a trailing "/", as the data folder has one.
class TempFolder {
 public:
  // Every test builds a file path by appending a bare name such as "options.par" to this, so the
  // slash belongs here and not in the callers.
  std::string path() const { return dir_.dir() + "/"; }
  // The wide form is what SettingsFiles and the data-folder functions take, and what their results
  // are compared against.
  std::wstring wide() const { return testing::widen(path()); }

 private:
  // Held by value, so the folder lasts exactly as long as the fixture or test that owns it.
  testing::ScratchDir dir_{"velamor-settings"};
};

// A missing or unreadable file yields an empty vector rather than a failure, so tests can compare
// sizes or contents without checking first.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int, so that EOF stays distinct from a stored byte 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

// Opened with "wb", which truncates, so a shorter image fully replaces a longer file left by an
// earlier case in the same test.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // An ASSERT in a void helper returns only from the helper; the calling test carries on.
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Also true for folders, which the data-folder tests rely on to see that "Velamor" was created.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Each test gets its own empty folder, a freshly initialised math context, and SettingsFiles
// pointed at that folder.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context must be initialised before any load, because LoadOptions falls back to its
    // tolerances and also writes repaired values into it.
    ml_init(&ctx);
    // The copy is bounded by kFolderCapacity; the folder path already ends in "/", so file names
    // are appended straight onto it.
    ml_copy_text(files.data_folder, folder.wide().c_str(), kFolderCapacity);
  }
  std::string OptionsPath() const { return folder.path() + "options.par"; }
  std::string PlotPath() const { return folder.path() + "plotdef.par"; }
  // The image of the defaults, for a test to change and store.
  std::vector<uint8_t> DefaultImage() {
    // A separate record and context keep the fixture's ctx and options untouched by this helper.
    AppOptions o;
    MathContext c;
    ml_init(&c);
    SetDefaultOptions(&o, &c);
    // Sized exactly to the record; the first test shows EncodeAppOptions writes no byte past it.
    std::vector<uint8_t> image(kAppOptionsImageSize);
    EncodeAppOptions(&o, image.data());
    return image;
  }

  TempFolder folder;
  // Starts with no load recorded, so SaveOptions and SavePlotDefaults refuse until a load has been
  // attempted through this same object.
  SettingsFiles files;
  MathContext ctx;
  AppOptions options;
};

// ---- Stored image -------------------------------------------------------------

TEST_F(SettingsTest, ImageIs1408BytesWithFieldsAtTheirOffsets) {
  // Defaults come first so that every field not set below, such as the console font, has a known
  // stored value.
  SetDefaultOptions(&options, &ctx);
  options.window_state = 1;
  options.console_place = {0.1, 0.2, 0.3, 0.4};
  options.output_place.left = 0.5;
  options.note_place.bottom = 0.75;
  options.import_separator = 59;
  options.import_rows = 77;
  options.import_ask = 0;
  options.angle_unit = 2;
  options.tol = 1e-9;
  options.reltol = 1e-7;
  options.fit.iterations = 123;
  options.fit.lambda = 0.25;
  // Eight extra bytes filled with 0xEE act as a sentinel that reveals any write past the record.
  std::vector<uint8_t> image(kAppOptionsImageSize + 8, 0xEE);
  EncodeAppOptions(&options, image.data());

  EXPECT_EQ(image[kAppOptionsImageSize], 0xEE);  // nothing past the record
  EXPECT_EQ(ml_get_u8(&image[0]), 1);
  // window_state is one byte followed by seven zero bytes, so the doubles that follow start at
  // offset 8.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(image[i], 0) << "padding " << i;
  EXPECT_EQ(ml_get_f64(&image[8]), 0.1);
  // console_place holds four doubles at 8..39 (left at 8, bottom at 32); output_place follows at
  // 40..71, and note_place at 72..103, which puts its bottom at 96.
  EXPECT_EQ(ml_get_f64(&image[32]), 0.4);
  EXPECT_EQ(ml_get_f64(&image[40]), 0.5);
  EXPECT_EQ(ml_get_f64(&image[96]), 0.75);
  EXPECT_EQ(ml_get_u16(&image[172]), 59);
  // With import_titles defaulting to 1 and import_option to 2, offsets 180 and 184 hold those
  // fields; 188 holds import_rows and 200 holds import_ask.
  EXPECT_EQ(ml_get_i32(&image[180]), 1);
  EXPECT_EQ(ml_get_i32(&image[184]), 2);
  EXPECT_EQ(ml_get_i32(&image[188]), 77);
  EXPECT_EQ(ml_get_i32(&image[200]), 0);
  EXPECT_EQ(ml_get_u8(&image[208]), 2);
  wchar_t face[32];
  // The face is 32 wide characters of two bytes each, starting at 212, so it ends at 276 and the
  // size follows at 280.
  ml_get_text(face, &image[212], 32);
  EXPECT_STREQ(face, L"Lucida Sans Unicode");
  EXPECT_EQ(ml_get_i32(&image[212 + 68]), 9);  // console font size
  // The font handle is stored as a zero word; the repair table shows that a stored value is
  // discarded on load.
  EXPECT_EQ(ml_get_u32(&image[212 + 80]), 0u);  // handle
  EXPECT_EQ(ml_get_f64(&image[296]), 1e-9);
  EXPECT_EQ(ml_get_f64(&image[304]), 1e-7);
  EXPECT_EQ(ml_get_i32(&image[1344]), 123);
  EXPECT_EQ(ml_get_f64(&image[1352]), 0.25);
  // Both reserved ranges must encode as zeros so that stored files stay byte-stable.
  for (size_t i = 312; i < 400; ++i) EXPECT_EQ(image[i], 0) << "reserved " << i;
  for (size_t i = 1376; i < 1408; ++i) EXPECT_EQ(image[i], 0) << "reserved " << i;

  AppOptions back;
  DecodeAppOptions(&back, image.data());
  std::vector<uint8_t> again(kAppOptionsImageSize);
  EncodeAppOptions(&back, again.data());
  // Decoding and encoding again must reproduce the image byte for byte, including padding and
  // reserved areas.
  EXPECT_TRUE(std::equal(again.begin(), again.end(), image.begin()));
}

// ---- Defaults and repairs ------------------------------------------------------

TEST_F(SettingsTest, NoFileGivesTheDefaults) {
  // Without a file, the result is false, yet the record is still filled with defaults and the
  // tolerances are taken from the context.
  EXPECT_FALSE(LoadOptions(&files, &options, &ctx));
  EXPECT_EQ(options.window_state, 0);
  EXPECT_EQ(options.console_place.right, 0.0);
  EXPECT_EQ(options.import_separator, 9);
  EXPECT_EQ(options.import_skip, 0);
  EXPECT_EQ(options.import_titles, 1);
  EXPECT_EQ(options.import_option, 2);
  EXPECT_EQ(options.import_rows, 32);
  EXPECT_EQ(options.import_ask, 1);
  EXPECT_EQ(options.angle_unit, ML_RADIAN);
  EXPECT_STREQ(options.console_font.face, L"Lucida Sans Unicode");
  EXPECT_EQ(options.console_font.size, 9);
  EXPECT_EQ(options.console_font.handle, nullptr);
  EXPECT_EQ(options.tol, ctx.tol);
  EXPECT_EQ(options.reltol, ctx.reltol);
  EXPECT_EQ(options.fit.iterations, 256);
  EXPECT_EQ(options.fit.lambda, 10.0);
}

TEST_F(SettingsTest, FilesOfAnotherSizeAreIgnoredWhole) {
  // Sizes of one byte short, one byte long and empty are all rejected before any field is read.
  for (size_t size : {size_t{1407}, size_t{1409}, size_t{0}}) {
    std::vector<uint8_t> image = DefaultImage();
    image.resize(size, 0);
    // The guard keeps the zero-size case from indexing an empty vector; in the other sizes, angle
    // byte 1 would show up if the image were decoded.
    if (size > 208) image[208] = 1;  // degree: would show if taken
    WriteAll(OptionsPath(), image);
    EXPECT_FALSE(LoadOptions(&files, &options, &ctx)) << size;
    EXPECT_EQ(options.angle_unit, ML_RADIAN) << size;
  }
}

struct RepairCase {
  const char* name;
  // Edits the default image in place before it is written out; check then receives the loaded
  // options and the context that LoadOptions may have changed.
  std::function<void(uint8_t*)> store;  // changes the stored image
  std::function<void(const AppOptions&, const MathContext&)> check;
};

// Combines the fixture's folder and context with one table row per test.
class OptionRepairTest : public SettingsTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(OptionRepairTest, LoadedFileIsRepaired) {
  std::vector<uint8_t> image = DefaultImage();
  GetParam().store(image.data());
  WriteAll(OptionsPath(), image);
  // Each row holds a file of the correct size, so the load must succeed and only the repairs
  // differ.
  ASSERT_TRUE(LoadOptions(&files, &options, &ctx));
  GetParam().check(options, ctx);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// A fresh context gives the library's starting tolerances, independent of the fixture's ctx, which
// the load itself may overwrite.
MathContext StartContext() {
  MathContext c;
  ml_init(&c);
  return c;
}

// The last argument names each test after its row, so every name must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionRepairTest,
    ::testing::Values(
        RepairCase{"RowCountZeroResetsImport",
                   [](uint8_t* b) {
                     ml_put_u16(b + 172, 59);
                     // Offsets 168 and 192 are the two reserved import words; nonzero values here
                     // must be cleared along with the rest.
                     ml_put_i32(b + 168, 5);
                     ml_put_i32(b + 176, 3);
                     ml_put_i32(b + 180, 0);
                     ml_put_i32(b + 184, 7);
                     // A row count of zero sends every import field back to its default, even the
                     // ones set to valid values above.
                     ml_put_i32(b + 188, 0);
                     ml_put_i32(b + 192, 4);
                   },
                   [](const AppOptions& o, const MathContext&) {
                     EXPECT_EQ(o.import_separator, 9);
                     EXPECT_EQ(o.import_skip, 0);
                     EXPECT_EQ(o.import_titles, 1);
                     EXPECT_EQ(o.import_option, 2);
                     EXPECT_EQ(o.import_rows, 32);
                     EXPECT_EQ(o.reserved192, 0);
                     EXPECT_EQ(o.reserved168, 0);
                   }},
        RepairCase{"ImportSettingsKeptWithRows",
                   [](uint8_t* b) {
                     // With a nonzero row count the import fields are kept, except skip and ask,
                     // which are reset whatever was stored.
                     ml_put_u16(b + 172, 32);
                     ml_put_i32(b + 176, 3);
                     ml_put_i32(b + 180, 0);
                     ml_put_i32(b + 184, 1);
                     ml_put_i32(b + 188, 12);
                     ml_put_i32(b + 200, 0);
                   },
                   [](const AppOptions& o, const MathContext&) {
                     EXPECT_EQ(o.import_separator, 32);
                     EXPECT_EQ(o.import_skip, 0);  // always reset
                     EXPECT_EQ(o.import_titles, 0);
                     EXPECT_EQ(o.import_option, 1);
                     EXPECT_EQ(o.import_rows, 12);
                     EXPECT_EQ(o.import_ask, 1);  // always reset
                   }},
        RepairCase{"ToleranceZeroTakesContext", [](uint8_t* b) { ml_put_f64(b + 296, 0.0); },
                   [](const AppOptions& o, const MathContext& c) {
                     EXPECT_EQ(o.tol, StartContext().tol);
                     EXPECT_EQ(c.tol, StartContext().tol);
                   }},
        RepairCase{"ToleranceNaNTakesContext",
                   [](uint8_t* b) {
                     // Both tolerances set to NaN must fall back, and the NaN must not leak into
                     // the context.
                     ml_put_f64(b + 296, kNaN);
                     ml_put_f64(b + 304, kNaN);
                   },
                   [](const AppOptions& o, const MathContext& c) {
                     EXPECT_EQ(o.tol, StartContext().tol);
                     EXPECT_EQ(o.reltol, StartContext().reltol);
                     EXPECT_FALSE(std::isnan(c.tol));
                   }},
        RepairCase{"ToleranceAboveOneTakesContext", [](uint8_t* b) { ml_put_f64(b + 304, 1.5); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.reltol, StartContext().reltol); }},
        RepairCase{"ValidTolerancesReachContext",
                   [](uint8_t* b) {
                     // Accepted tolerances are pushed into the context, not just kept in the
                     // options.
                     ml_put_f64(b + 296, 1e-6);
                     ml_put_f64(b + 304, 1.0);
                   },
                   [](const AppOptions& o, const MathContext& c) {
                     EXPECT_EQ(o.tol, 1e-6);
                     EXPECT_EQ(c.tol, 1e-6);
                     EXPECT_EQ(c.reltol, 1.0);
                   }},
        RepairCase{"LambdaAboveLimit", [](uint8_t* b) { ml_put_f64(b + 1352, 1e13); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.fit.lambda, 10.0); }},
        RepairCase{"LambdaAtLimitKept", [](uint8_t* b) { ml_put_f64(b + 1352, 1e12); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.fit.lambda, 1e12); }},
        RepairCase{"LambdaNaN", [](uint8_t* b) { ml_put_f64(b + 1352, kNaN); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.fit.lambda, 10.0); }},
        RepairCase{"LambdaBelowLimit", [](uint8_t* b) { ml_put_f64(b + 1352, 1e-13); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.fit.lambda, 10.0); }},
        RepairCase{"IterationsAboveLimitTakeContext", [](uint8_t* b) { ml_put_i32(b + 1344, 1000); },
                   [](const AppOptions& o, const MathContext& c) {
                     EXPECT_EQ(o.fit.iterations, 256);
                     EXPECT_EQ(c.maxiter, 256);
                   }},
        RepairCase{"IterationsZeroTakeContext", [](uint8_t* b) { ml_put_i32(b + 1344, 0); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.fit.iterations, 256); }},
        RepairCase{"ValidIterationsReachContext", [](uint8_t* b) { ml_put_i32(b + 1344, 512); },
                   [](const AppOptions& o, const MathContext& c) {
                     EXPECT_EQ(o.fit.iterations, 512);
                     EXPECT_EQ(c.maxiter, 512);
                   }},
        RepairCase{"WindowStateOutOfRange", [](uint8_t* b) { b[0] = 7; },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.window_state, 0); }},
        RepairCase{"WindowStateMaximizedKept", [](uint8_t* b) { b[0] = 1; },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.window_state, 1); }},
        RepairCase{"AngleUnitOutOfRange", [](uint8_t* b) { b[208] = 3; },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.angle_unit, ML_RADIAN); }},
        RepairCase{"AngleUnitGradKept", [](uint8_t* b) { b[208] = 2; },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.angle_unit, ML_GRAD); }},
        RepairCase{"SeparatorOther", [](uint8_t* b) { ml_put_u16(b + 172, 44); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.import_separator, 9); }},
        RepairCase{"SeparatorSemicolonKept", [](uint8_t* b) { ml_put_u16(b + 172, 59); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.import_separator, 59); }},
        RepairCase{"ConsoleFontFaceUnterminated",
                   [](uint8_t* b) {
                     // All 32 slots are filled with no terminator, so the load must end the face
                     // at 31 characters.
                     for (int i = 0; i < 32; ++i) ml_put_u16(b + 212 + 2 * i, 'A');
                   },
                   [](const AppOptions& o, const MathContext&) {
                     EXPECT_EQ(std::wcslen(o.console_font.face), 31u);
                   }},
        RepairCase{"ConsoleFontSizeZero", [](uint8_t* b) { ml_put_i32(b + 212 + 68, 0); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.console_font.size, 1); }},
        RepairCase{"ConsoleFontSizeHuge", [](uint8_t* b) { ml_put_i32(b + 212 + 68, 5000); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.console_font.size, 72); }},
        RepairCase{"ConsoleFontHandleMeansNothing", [](uint8_t* b) { ml_put_u32(b + 212 + 80, 0xDEADBEEF); },
                   [](const AppOptions& o, const MathContext&) { EXPECT_EQ(o.console_font.handle, nullptr); }}),
    [](const ::testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

// ---- Writing options.par -------------------------------------------------------

TEST_F(SettingsTest, OptionsAreWrittenOnlyAfterTheyWereLoaded) {
  SetDefaultOptions(&options, &ctx);
  // Saving before any load is refused and creates no file.
  EXPECT_FALSE(SaveOptions(&files, &options));
  EXPECT_FALSE(Exists(OptionsPath()));

  // This load finds no file and returns false, yet the save below succeeds: the attempt itself,
  // not its success, enables writing.
  LoadOptions(&files, &options, &ctx);
  options.window_state = 1;
  options.output_place = {0.25, 0.5, 0.75, 0.9};
  ASSERT_TRUE(SaveOptions(&files, &options));
  EXPECT_EQ(ReadAll(OptionsPath()).size(), kAppOptionsImageSize);

  // A fresh SettingsFiles on the same folder stands in for the next start of the program.
  SettingsFiles next_run;
  ml_copy_text(next_run.data_folder, files.data_folder, kFolderCapacity);
  AppOptions again;
  ASSERT_TRUE(LoadOptions(&next_run, &again, &ctx));
  EXPECT_EQ(again.window_state, 1);
  EXPECT_EQ(again.output_place.right, 0.75);
}

TEST_F(SettingsTest, FailedWriteKeepsThePreviousFile) {
  LoadOptions(&files, &options, &ctx);
  ASSERT_TRUE(SaveOptions(&files, &options));
  const std::vector<uint8_t> before = ReadAll(OptionsPath());
  // root ignores folder permissions, so the read-only case runs only for other users.
  if (geteuid() != 0) {
    ::chmod(folder.path().c_str(), 0500);  // no temporary file can be made
    options.window_state = 2;
    EXPECT_FALSE(SaveOptions(&files, &options));
    ::chmod(folder.path().c_str(), 0700);
    // The failed save must leave the earlier file's bytes unchanged.
    EXPECT_EQ(ReadAll(OptionsPath()), before);
  }
  // A folder in the way of the file.
  SettingsFiles blocked;
  // A folder named options.par sits where the file should go, so the write cannot replace it.
  const std::string sub = folder.path() + "sub/";
  ::mkdir(sub.c_str(), 0700);
  ::mkdir((sub + "options.par").c_str(), 0700);
  ml_copy_text(blocked.data_folder, std::wstring(sub.begin(), sub.end()).c_str(), kFolderCapacity);
  // Set directly, so the refusal here comes from the blocked path and not from a missing load.
  blocked.options_loaded = true;
  EXPECT_FALSE(SaveOptions(&blocked, &options));
}

// ---- Data folder ------------------------------------------------------------------

// The user's data folder by the desktop's rule, from the two variables.
TEST(DataFolder, DataHomeFollowsXdgDataHomeElseTheHomeFolder) {
  struct Case {
    const char* what;
    const char* xdg;
    const char* home;
    const wchar_t* data_home;
  } cases[] = {
      {"a normal home", nullptr, "/home/user", L"/home/user/.local/share"},
      {"a short home (root's)", nullptr, "/root", L"/root/.local/share"},
      {"a home ending in a slash", nullptr, "/home/u/", L"/home/u/.local/share"},
      {"XDG_DATA_HOME", "/srv/data", "/root", L"/srv/data"},
      {"an empty XDG_DATA_HOME", "", "/root", L"/root/.local/share"},
      {"a relative XDG_DATA_HOME", "data", "/root", L"/root/.local/share"},
      {"neither", nullptr, nullptr, L""},
      {"an empty home", nullptr, "", L""},
  };
  // XDG_DATA_HOME is used only when it is non-empty and absolute; otherwise ".local/share" goes
  // under the home folder without a doubled slash, and an empty or missing home gives an empty
  // string.
  for (const Case& c : cases) EXPECT_EQ(DataHomeFolder(c.xdg, c.home), c.data_home) << c.what;
}

// "Velamor" in the user's data folder, made with the folders above it when
// they are missing; any absolute path up to 225 characters is taken.
TEST_F(SettingsTest, DataFolderInTheUsersDataFolder) {
  wchar_t data[256], program[256];
  // Without the trailing "/", so each case controls its own ending.
  const std::wstring base = folder.wide().substr(0, folder.wide().size() - 1);  // without "/"
  struct Case {
    const char* what;
    std::wstring data_home;
  } cases[] = {
      {"missing folders above", base + L"/home/.local/share"},
      {"a trailing slash", base + L"/home/.local/share/"},
      {"225 characters", base + L"/" + std::wstring(225 - base.size() - 1, L'p')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int capacity = 256;
    // capacity goes in as the buffer size and comes back as the length of the data folder.
    ASSERT_EQ(GetDataFolderFrom(L"/opt/velamor/bin/velamor", c.data_home.c_str(), data, program, &capacity), 1);
    std::wstring expected = c.data_home;
    // The result gains a "/" only when the data home lacks one, so the trailing-slash case gives
    // the same folder.
    if (expected.back() != L'/') expected += L'/';
    EXPECT_EQ(std::wstring(data), expected + L"Velamor/");
    // The program folder is the program path cut after its last "/".
    EXPECT_STREQ(program, L"/opt/velamor/bin/");
    EXPECT_EQ(capacity, static_cast<int>(std::wcslen(data)));
    struct stat st {};
    // The folder, along with any missing ones above it, must really exist on disk.
    EXPECT_EQ(::stat(ml_to_utf8(data).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
  }
}

TEST_F(SettingsTest, DataFolderFailures) {
  wchar_t data[256], program[256];
  // A capacity of 257 is refused, returning 0 and setting capacity to 0.
  int capacity = 257;
  EXPECT_EQ(GetDataFolderFrom(L"/opt/v/velamor", L"/home/user", data, program, &capacity), 0);
  EXPECT_EQ(capacity, 0);

  // One character over the 225 accepted above.
  const std::wstring long_home = L"/" + std::wstring(225, L'p');  // 226 characters
  capacity = 256;
  EXPECT_EQ(GetDataFolderFrom(L"/opt/v/velamor", long_home.c_str(), data, program, &capacity), 0);
  EXPECT_EQ(capacity, 0);
  capacity = 256;
  EXPECT_EQ(GetDataFolderFrom(L"/opt/v/velamor", L"relative/share", data, program, &capacity), 0);
  EXPECT_EQ(capacity, 0);

  // No data folder of the user: the program's folder; without that either,
  // failure.
  capacity = 256;
  const std::wstring program_path = folder.wide() + L"velamor";
  // With no data home, "Velamor/" goes under the program's own folder.
  ASSERT_EQ(GetDataFolderFrom(program_path.c_str(), nullptr, data, program, &capacity), 1);
  EXPECT_EQ(std::wstring(data), folder.wide() + L"Velamor/");
  capacity = 256;
  // A bare program name has no folder to fall back to, so the call fails and leaves the program
  // path empty.
  EXPECT_EQ(GetDataFolderFrom(L"velamor", nullptr, data, program, &capacity), 0);
  EXPECT_EQ(capacity, 0);
  EXPECT_STREQ(program, L"");
}

// The running program reads its environment: $XDG_DATA_HOME, else the home
// folder's ".local/share", whose bytes are read as UTF-8, with every byte
// outside a valid sequence taken as its Latin-1 character; an LF in the
// name stays.
TEST_F(SettingsTest, DataFolderFromTheEnvironment) {
  struct Case {
    const char* name;
    const wchar_t* wide;
    bool utf8;  // the folder is made where the name says
  } cases[] = {
      {"caf\xC3\xA9", L"caf\u00E9", true},
      {"a\xFF" "b", L"a\u00FF" L"b", false},           // not UTF-8
      {"cut\xE2\x82", L"cut\u00E2\u0082", false},      // a cut sequence
      {"over\xC0\xAF", L"over\u00C0\u00AF", false},    // an overlong form
      {"sur\xED\xA0\x80", L"sur\u00ED\u00A0\u0080", false},  // an encoded surrogate
      {"two\nlines", L"two\nlines", true},
      {"end\n", L"end\n", true},
  };
  const char* old_home = std::getenv("HOME");
  // Copied, because a pointer from getenv can be invalidated by the setenv calls below.
  const std::string kept_home = old_home != nullptr ? old_home : "";
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const std::string kept_xdg = old_xdg != nullptr ? old_xdg : "";
  // Unset, so that HOME decides each case until XDG_DATA_HOME is set at the end.
  ASSERT_EQ(::unsetenv("XDG_DATA_HOME"), 0);
  for (const Case& c : cases) {
    // The folder is created from the raw bytes of the name, exactly as the environment will hold
    // them.
    const std::string home = folder.path() + c.name;
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0) << c.name;
    ASSERT_EQ(::setenv("HOME", home.c_str(), 1), 0);
    wchar_t data[256], program[256];
    int capacity = 256;
    ASSERT_EQ(GetDataFolder(data, program, &capacity), 1) << c.name;
    std::wstring expected = folder.wide() + c.wide;
    if (expected.back() != L'/') expected += L'/';
    EXPECT_EQ(std::wstring(data), expected + L".local/share/Velamor/") << c.name;
    // Only names that are valid UTF-8 convert back to the same bytes, so only for those is the
    // created folder looked up at the raw path.
    if (c.utf8) {
      EXPECT_TRUE(Exists(home + "/.local/share/Velamor")) << c.name;
    }
  }
  // $XDG_DATA_HOME before the home folder.
  const std::string xdg = folder.path() + "xdg";
  // The xdg folder does not exist yet; GetDataFolder has to create it together with "Velamor".
  ASSERT_EQ(::setenv("XDG_DATA_HOME", xdg.c_str(), 1), 0);
  wchar_t data[256], program[256];
  int capacity = 256;
  ASSERT_EQ(GetDataFolder(data, program, &capacity), 1);
  EXPECT_EQ(std::wstring(data), folder.wide() + L"xdg/Velamor/");
  EXPECT_TRUE(Exists(xdg + "/Velamor"));
  // The process environment is restored so that later tests see their original values.
  if (old_home != nullptr) ::setenv("HOME", kept_home.c_str(), 1);
  else ::unsetenv("HOME");
  if (old_xdg != nullptr) ::setenv("XDG_DATA_HOME", kept_xdg.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

TEST(DataFolder, ProgramPathIsTheRunningFile) {
  wchar_t path[256];
  // The path found for the running test binary must name the test executable.
  GetProgramPath(path, 256);
  EXPECT_NE(std::wcsstr(path, L"test_shell"), nullptr);
}

// ---- plotdef.par -------------------------------------------------------------------

TEST_F(SettingsTest, PlotDefaultsWithoutFileAreTheLibraryDefaults) {
  // With no file the record is allocated and initialised the same way pl_init does it; the caller
  // owns it and frees it with DeletePlotRecord.
  PlotRecord* plot = LoadPlotDefaults(&files);
  ASSERT_NE(plot, nullptr);
  PlotRecord expected{};
  pl_init(&expected);
  // Compared through encoded images, so every stored field is checked at once.
  std::vector<uint8_t> a(PL_RECORD_IMAGE_SIZE), b(PL_RECORD_IMAGE_SIZE);
  pl_record_encode(plot, a.data());
  pl_record_encode(&expected, b.data());
  EXPECT_EQ(a, b);
  DeletePlotRecord(plot);
}

TEST_F(SettingsTest, SetAsDefaultKeepsAxesAndShapesButNoTextsCurvesOrReferences) {
  PlotRecord* plot = LoadPlotDefaults(&files);
  ASSERT_NE(plot, nullptr);
  plot->axis[PL_AXIS_BOTTOM].line_color = pl_rgb(1, 2, 3);
  plot->axis[PL_AXIS_LEFT].minimum = -5.0;
  plot->text_count = 2;
  ml_copy_text(plot->text[0].text, L"hello", PL_TEXT_CHARS);
  plot->curve_count = 3;
  plot->vref_count = 1;
  plot->href_count = 2;
  plot->line_count = 1;
  plot->line[0].color = pl_rgb(9, 8, 7);
  plot->rect_count = 1;
  plot->rect[0].fill_color = pl_rgb(4, 5, 6);
  // A new font begins with one reference, which the test itself holds.
  DcFont* title = new DcFont(DcFontSpec{});
  plot->title.font.handle = title;  // belongs to the graph view it was copied from
  // This save succeeds because LoadPlotDefaults was called through the same files object just
  // above.
  ASSERT_TRUE(SavePlotDefaults(&files, plot));
  EXPECT_EQ(plot->title.font.handle, nullptr);
  // Saving clears the handle without releasing it, so the test's single reference remains.
  EXPECT_EQ(title->refs(), 1);  // cleared, not released
  title->release();
  // The file is exactly one record image, since loading rejects any other size.
  EXPECT_EQ(ReadAll(PlotPath()).size(), static_cast<size_t>(PL_RECORD_IMAGE_SIZE));
  DeletePlotRecord(plot);

  SettingsFiles next_run;
  ml_copy_text(next_run.data_folder, files.data_folder, kFolderCapacity);
  PlotRecord* loaded = LoadPlotDefaults(&next_run);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->axis[PL_AXIS_BOTTOM].line_color, pl_rgb(1, 2, 3));
  EXPECT_EQ(loaded->axis[PL_AXIS_LEFT].minimum, -5.0);
  // Texts, curves and both reference counts come back at zero, while lines and rectangles are kept
  // with their colours.
  EXPECT_EQ(loaded->text_count, 0);
  EXPECT_STREQ(loaded->text[0].text, L"");
  EXPECT_EQ(loaded->curve_count, 0);
  EXPECT_EQ(loaded->vref_count, 0);
  EXPECT_EQ(loaded->href_count, 0);
  EXPECT_EQ(loaded->line_count, 1);
  EXPECT_EQ(loaded->line[0].color, pl_rgb(9, 8, 7));
  EXPECT_EQ(loaded->rect[0].fill_color, pl_rgb(4, 5, 6));
  DeletePlotRecord(loaded);
}

TEST_F(SettingsTest, PlotDefaultsAreWrittenOnlyAfterTheyWereLoaded) {
  PlotRecord* plot = new PlotRecord{};
  pl_init(plot);
  // With no load recorded through files, the save is refused and no file appears.
  EXPECT_FALSE(SavePlotDefaults(&files, plot));
  EXPECT_FALSE(Exists(PlotPath()));
  DeletePlotRecord(plot);
}

TEST_F(SettingsTest, BadPlotDefaultsLeaveTheLibraryDefaults) {
  PlotRecord stored{};
  pl_init(&stored);
  stored.axis[PL_AXIS_BOTTOM].line_color = pl_rgb(1, 2, 3);
  std::vector<uint8_t> image(PL_RECORD_IMAGE_SIZE);

  // One byte short, one byte long: ignored.
  pl_record_encode(&stored, image.data());
  // Files one byte short and one byte long are both rejected, leaving the library defaults.
  for (size_t size : {image.size() - 1, image.size() + 1}) {
    std::vector<uint8_t> wrong = image;
    wrong.resize(size, 0);
    WriteAll(PlotPath(), wrong);
    PlotRecord* plot = LoadPlotDefaults(&files);
    EXPECT_NE(plot->axis[PL_AXIS_BOTTOM].line_color, pl_rgb(1, 2, 3)) << size;
    DeletePlotRecord(plot);
  }

  // A record that fails the check (its busy word set): ignored.
  stored.busy = 1;
  pl_record_encode(&stored, image.data());
  WriteAll(PlotPath(), image);
  PlotRecord* plot = LoadPlotDefaults(&files);
  EXPECT_NE(plot->axis[PL_AXIS_BOTTOM].line_color, pl_rgb(1, 2, 3));
  EXPECT_EQ(plot->busy, 0);
  DeletePlotRecord(plot);
}

TEST_F(SettingsTest, StoredItemCountsAreHeldToTheirSlots) {
  PlotRecord stored{};
  pl_init(&stored);
  // Out-of-range counts are clamped into 0..PL_MAX_ITEMS: the two large values become PL_MAX_ITEMS
  // and -3 becomes 0.
  stored.text_count = 0x7A7A7A;
  stored.line_count = 1000;
  stored.rect_count = -3;
  std::vector<uint8_t> image(PL_RECORD_IMAGE_SIZE);
  pl_record_encode(&stored, image.data());
  WriteAll(PlotPath(), image);
  PlotRecord* plot = LoadPlotDefaults(&files);
  EXPECT_EQ(plot->text_count, PL_MAX_ITEMS);
  EXPECT_EQ(plot->line_count, PL_MAX_ITEMS);
  EXPECT_EQ(plot->rect_count, 0);
  DeletePlotRecord(plot);  // walks the texts below the count
}

TEST(DeletePlotRecord, ReleasesEveryFontItHolds) {
  PlotRecord* plot = new PlotRecord{};
  pl_init(plot);
  DcFont* shared = new DcFont(DcFontSpec{});
  plot->title.font.handle = shared->add_ref();
  plot->axis[PL_AXIS_LEFT].label_font.handle = shared->add_ref();
  plot->axis[PL_AXIS_RIGHT].title.font.handle = shared->add_ref();
  plot->text_count = 1;
  plot->text[0].font.handle = shared->add_ref();
  plot->curve_count = 1;
  plot->curve[0].legend.font.handle = shared->add_ref();
  // Slots beyond the counts hold fonts too (a removed curve, a text past a
  // held count): they are released as well.
  plot->curve[5].legend.font.handle = shared->add_ref();
  plot->text[9].font.handle = shared->add_ref();
  // One reference from creation plus seven add_ref calls.
  EXPECT_EQ(shared->refs(), 8);
  DeletePlotRecord(plot);
  // All seven held references are released, including the slots past curve_count and text_count.
  EXPECT_EQ(shared->refs(), 1);
  shared->release();
  // A null record is accepted and does nothing.
  DeletePlotRecord(nullptr);
}

}  // namespace
}  // namespace velamor
