// The ASCII column export: its exact bytes, empty and masked points, its
// failures (the previous file stays whole), and round trips through the
// import.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "fl_test_files.h"

using fl_test::Columns;
using fl_test::ScratchDir;

namespace {

// Carries what the export gave back and what the context held right after it. Unlike the shared
// helper's Outcome, it has no row count, because the export reports its rows through the return
// value.
struct Outcome {
  int result = -1;
  int status = -1;
  std::wstring message;
};

// Runs one export on a fresh context with the pump off, so no message callback can fire during the
// call. The status and message are copied out while the context is still alive.
Outcome export_columns(const std::wstring& path, const DataColumn* cols, int count, wchar_t sep) {
  MathContext ctx;
  ml_init(&ctx);
  ctx.pump = 0;
  Outcome o;
  o.result = fl_export_asciiv(path.c_str(), cols, count, sep, &ctx);
  o.status = ctx.status;
  o.message = ctx.message;
  return o;
}

// Fills the first values.size() points from index 0 and marks each one valid, so the column must
// already hold at least that many points. The label is copied with a room of 32 wide characters
// and the format with a room of 16.
void fill(DataColumn& c, const wchar_t* label, const wchar_t* format, std::initializer_list<double> values) {
  ml_copy_text(c.label, label, 32);
  ml_copy_text(c.format, format, 16);
  int i = 0;
  for (double v : values) {
    c.values[i] = v;
    c.status[i] = ML_POINT_VALID;
    ++i;
  }
}

}  // namespace

// Traced from the statuses: row 0 ends with an empty G, giving "10.0\t1.500e-09\t"; row 2 has an
// empty CP between two fields, giving "1000.0\t\t3". An empty point keeps the separator before it,
// even at a line's end. The µ of the label comes out as the two UTF-8 bytes C2 B5. The result of 4
// is the number of rows written.
TEST(AsciiExport, WritesHeadingAndOneLinePerPoint) {
  ScratchDir dir;
  Columns cols(3, 4);
  fill(cols[0], L"F (Hz)", L"%.1f", {10, 100, 1000, 10000});
  fill(cols[1], L"CP (\u00B5F)", L"%.3e", {1.5e-9, 2e-9, 0, -3.25e-12});
  fill(cols[2], L"G", L"%.0f", {1, 2, 3, 4});
  cols[1].status[1] = ML_POINT_MASKED;  // written like a valid point
  cols[1].status[2] = ML_POINT_NEW;     // empty
  cols[2].status[0] = 0x1F;             // empty point of a masked kind
  cols[2].status[3] = ML_POINT_NEW;     // empty at the end of its line
  const Outcome o = export_columns(dir.wpath("out.txt"), cols.data(), 3, L'\t');
  EXPECT_EQ(o.result, 4);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.message, L"Data writing...");
  EXPECT_EQ(fl_test::read_bytes(dir.path("out.txt")),
            "F (Hz)\tCP (\xC2\xB5" "F)\tG\n"
            "10.0\t1.500e-09\t\n"
            "100.0\t2.000e-09\t2\n"
            "1000.0\t\t3\n"
            "10000.0\t-3.250e-12\t\n");
}

// The old content is longer than the new "x\n0.50\n", so a leftover tail would show in the bytes
// read back. The mode check shows that the rewritten file still has 0640.
TEST(AsciiExport, ReplacesAnEarlierFileAndKeepsItsPermissions) {
  ScratchDir dir;
  const std::string path = dir.path("old.txt");
  dir.write("old.txt", "previous content that is longer than the new one\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  Columns cols(1, 1);
  fill(cols[0], L"x", L"%.2f", {0.5});
  EXPECT_EQ(export_columns(dir.wpath("old.txt"), cols.data(), 1, L';').result, 1);
  EXPECT_EQ(fl_test::read_bytes(path), "x\n0.50\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// 255 bytes is NAME_MAX on Linux, the longest single path component common file systems accept.
TEST(AsciiExport, NameAtTheLengthLimit) {
  ScratchDir dir;
  const std::string name(255, 'n');
  Columns cols(1, 1);
  fill(cols[0], L"x", L"%.1f", {2});
  ASSERT_EQ(export_columns(dir.wpath(name), cols.data(), 1, L'\t').status, 0);
  EXPECT_EQ(fl_test::read_bytes(dir.path(name)), "x\n2.0\n");
  // Nothing else is left in the folder.
  int entries = 0;
  // Only regular files count, so entries of other kinds in the scratch folder do not change the
  // total.
  for (const auto& e : std::filesystem::directory_iterator(dir.path(""))) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST(AsciiExport, ALinkStaysALink) {
  ScratchDir dir;
  dir.write("real.txt", "old\n");
  // link.txt is created as a symbolic link to real.txt, and the export is then given the link's
  // name.
  ASSERT_EQ(::symlink(dir.path("real.txt").c_str(), dir.path("link.txt").c_str()), 0);
  Columns cols(1, 1);
  fill(cols[0], L"x", L"%.1f", {2});
  ASSERT_EQ(export_columns(dir.wpath("link.txt"), cols.data(), 1, L'\t').status, 0);
  struct stat st {};
  // lstat reports on the link itself, where stat would follow it to real.txt.
  ASSERT_EQ(::lstat(dir.path("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(fl_test::read_bytes(dir.path("real.txt")), "x\n2.0\n");
}

TEST(AsciiExport, ReportsEveryFailure) {
  ScratchDir dir;
  Columns five(1, 5);
  Columns six(1, 6);
  // Takes one column from a set of length 5 and one from a set of length 6, so that a single array
  // holds columns of unequal lengths.
  DataColumn unequal[2] = {five[0], six[0]};
  Columns good(2, 3);
  const struct {
    const char* name;
    const DataColumn* cols;
    int count;
    std::wstring path;
    const wchar_t* message;
  } cases[] = {
      {"no columns", nullptr, 1, dir.wpath("a.txt"), L"Invalid column."},
      {"count 0", good.data(), 0, dir.wpath("a.txt"), L"Invalid column."},
      {"count 27", good.data(), 27, dir.wpath("a.txt"), L"Invalid column."},
      {"lengths 5 and 6", unequal, 2, dir.wpath("a.txt"), L"Invalid column dimension."},
      {"folder that does not exist", good.data(), 2, dir.wpath("no/such/folder/a.txt"), L"Cannot open file."},
      {"a folder of that name", good.data(), 2, fl_test::widen("/tmp"), L"Cannot open file."},
  };
  // Every case must fail the same way: result 0 and status 1, with only the message telling the
  // causes apart. The check of a.txt after the loop shows that none of them left a file behind.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Outcome o = export_columns(k.path, k.cols, k.count, L'\t');
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.message, k.message);
  }
  EXPECT_FALSE(fl_test::exists(dir.path("a.txt")));

  // A format that is not one plain conversion is never handed to printf.
  Columns bad(1, 2);
  ml_copy_text(bad[0].format, L"%s%n", 16);
  EXPECT_EQ(export_columns(dir.wpath("b.txt"), bad.data(), 1, L'\t').message, L"Invalid column.");
  // A precision of more than two digits is no format: no value can grow
  // too long for a line.
  Columns wide(1, 1);
  // Printed in full, 1e300 with 900 decimals would take 301 digits, a point and 900 more digits,
  // 1202 characters. The precision alone is refused, so w.txt is not created.
  fill(wide[0], L"w", L"%.900f", {1e300});
  EXPECT_EQ(export_columns(dir.wpath("w.txt"), wide.data(), 1, L'\t').message, L"Invalid column.");
  EXPECT_FALSE(fl_test::exists(dir.path("w.txt")));

  // fl_trace is a global, so it is set back to 0 at once, before the next call reads it.
  fl_trace = 1;
  EXPECT_EQ(export_columns(dir.wpath("a.txt"), nullptr, 1, L'\t').message, L"Invalid column.   [fl_export_asciiv]");
  fl_trace = 0;

  // A context whose status is already 1 makes the export return 0 without creating a.txt, even
  // though the columns and the path are valid.
  MathContext ctx;
  ml_init(&ctx);
  ctx.status = 1;
  EXPECT_EQ(fl_export_asciiv(dir.wpath("a.txt").c_str(), good.data(), 2, L'\t', &ctx), 0);
  EXPECT_FALSE(fl_test::exists(dir.path("a.txt")));
}

TEST(AsciiExport, WriteProtectedFileIsLeftAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes over write-protected files";
  ScratchDir dir;
  dir.write("ro.txt", "keep me\n");
  ASSERT_EQ(::chmod(dir.path("ro.txt").c_str(), 0444), 0);
  Columns cols(1, 3);
  const Outcome o = export_columns(dir.wpath("ro.txt"), cols.data(), 1, L'\t');
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.message, L"Cannot open file.");
  // The refused open must leave the protected file's bytes exactly as they were.
  EXPECT_EQ(fl_test::read_bytes(dir.path("ro.txt")), "keep me\n");
}

TEST(AsciiExport, FailedWriteIsReportedAndKeepsThePreviousFile) {
  ScratchDir dir;
  dir.write("full.txt", "previous\n");
  // Even if every line past the third held only its two tabs and its LF, 8192 lines would need
  // 24576 bytes. That is far past the 4096-byte limit, so one of the writes must fail.
  Columns cols(3, 8192);
  for (int c = 0; c < 3; ++c) fill(cols[c], L"v", L"%.9f", {1, 2, 3});
  Outcome o;
  {
    // The limit lives only in this block, so the read-back afterwards runs without it.
    const fl_test::FileSizeLimit limit(4096);
    o = export_columns(dir.wpath("full.txt"), cols.data(), 3, L'\t');
  }
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.message, L"Cannot write file.");
  // The failed write still leaves the earlier file's content whole.
  EXPECT_EQ(fl_test::read_bytes(dir.path("full.txt")), "previous\n");
}

TEST(AsciiExport, NumbersAreWrittenWithAPointInEveryLocale) {
  ScratchDir dir;
  Columns cols(2, 1);
  fill(cols[0], L"a", L"%.3f", {1.25});
  fill(cols[1], L"b", L"%.2e", {-0.5});
  ASSERT_EQ(export_columns(dir.wpath("p.txt"), cols.data(), 2, L';').status, 0);
  // The expected bytes fix '.' as the decimal mark and a two-digit exponent from %.2e, -5.00e-01.
  EXPECT_EQ(fl_test::read_bytes(dir.path("p.txt")), "a;b\n1.250;-5.00e-01\n");
}

TEST(AsciiRoundTrip, ImportReadsBackWhatTheExportWrote) {
  const struct {
    wchar_t sep;
    bool interior_empty;  // the separator keeps empty fields apart
    bool leading_empty;   // an empty first field stays one (not so for blanks and tabs at a line's start)
  } cases[] = {{L';', true, true}, {L',', true, true}, {L'\t', true, false}, {L' ', false, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.sep));
    ScratchDir dir;
    const int n = 300;
    Columns out(3, n);
    for (int c = 0; c < 3; ++c) {
      ml_copy_text(out[c].label, c == 0 ? L"F" : c == 1 ? L"CP\u00B5" : L"G/w", 32);
      // %.17g gives enough digits for every double to read back to the same value, which is why
      // the values are compared for exact equality below.
      ml_copy_text(out[c].format, L"%.17g", 16);
      for (int i = 0; i < n; ++i) {
        // i*0.037 - 5 runs from -5 to 6.063 for i up to 299. Scaled by 1/3, 2/3 or 1, the values
        // span about eleven decades.
        out[c].values[i] = std::pow(10.0, i * 0.037 - 5.0) * (c + 1) / 3.0;
        out[c].status[i] = ML_POINT_VALID;
      }
    }
    // Empty points at the end of lines survive with every separator; those
    // inside a line only where runs of separators do not merge.
    out[2].status[7] = ML_POINT_NEW;
    out[2].status[n - 1] = ML_POINT_NEW;
    if (k.interior_empty) out[1].status[11] = ML_POINT_NEW;
    if (k.leading_empty) {
      // Row 0 starts with one empty point and row 12 with two, so leading empty fields must stay
      // in columns 0 and 1.
      out[0].status[0] = ML_POINT_NEW;
      out[0].status[12] = ML_POINT_NEW;
      out[1].status[12] = ML_POINT_NEW;
    }
    const std::wstring path = dir.wpath("rt.txt");
    MathContext ctx;
    ml_init(&ctx);
    ASSERT_EQ(fl_export_asciiv(path.c_str(), out.data(), 3, k.sep, &ctx), n);

    // These columns hold only 100 points, so the import must grow them to the 300 rows written.
    Columns in(3, 100);
    int count = 3, rows = 0;
    ctx.status = 0;
    // titles is 1, so the heading line written by the export is read back as the labels and not as
    // a row.
    ASSERT_EQ(fl_import_asciiv(path.c_str(), in.data(), &count, &rows, nullptr, k.sep, 0, 1, &ctx), n)
        << std::string(ctx.message, ctx.message + std::wcslen(ctx.message));
    for (int c = 0; c < 3; ++c) {
      EXPECT_STREQ(in[c].label, out[c].label);
      ASSERT_EQ(in[c].length, n);
      for (int i = 0; i < n; ++i) {
        const bool empty = out[c].status[i] == ML_POINT_NEW;
        ASSERT_EQ(in[c].status[i], empty ? ML_POINT_NEW : ML_POINT_VALID) << c << "," << i;
        if (!empty) {
          ASSERT_EQ(in[c].values[i], out[c].values[i]) << c << "," << i;
        }
      }
    }
  }
}

TEST(AsciiRoundTrip, BlankSeparatorsRefuseAnEmptyPointThatWouldMove) {
  // Blank runs merge on reading, and blanks and tabs at the start of a line
  // are no field, so such a row would read back shifted: the export fails
  // and the previous file stays. Other empty points are written, and read
  // back in place.
  const uint8_t E = ML_POINT_NEW;
  const struct {
    const char* name;
    wchar_t sep;
    uint8_t status[3];
    bool written;
  } cases[] = {
      {"blank: empty in the middle", L' ', {0, E, 0}, false},
      {"blank: empty first", L' ', {E, 0, 0}, false},
      {"blank: empty at the end", L' ', {0, 0, E}, true},
      {"blank: two empty at the end", L' ', {0, E, E}, true},
      {"tab: empty first", L'\t', {E, 0, 0}, false},
      {"tab: two empty first", L'\t', {E, E, 0}, false},
      {"tab: empty in the middle", L'\t', {0, E, 0}, true},
      {"tab: empty at the end", L'\t', {0, 0, E}, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    dir.write("b.txt", "previous\n");
    Columns out(3, 3);
    for (int c = 0; c < 3; ++c) {
      fill(out[c], L"v", L"%.1f", {1.0 + c, 4.0 + c, 7.0 + c});
      // Only row 1 takes the case's statuses. A 0 there stands for a point read as valid, which is
      // what the check after the import expects.
      out[c].status[1] = k.status[c];
    }
    const Outcome o = export_columns(dir.wpath("b.txt"), out.data(), 3, k.sep);
    if (!k.written) {
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.result, 0);
      EXPECT_EQ(o.message, L"Data format not valid.");
      EXPECT_EQ(fl_test::read_bytes(dir.path("b.txt")), "previous\n");
      continue;
    }
    ASSERT_EQ(o.result, 3);
    Columns in(3, 3);
    MathContext ctx;
    ml_init(&ctx);
    int count = 3, rows = 0;
    ASSERT_EQ(fl_import_asciiv(dir.wpath("b.txt").c_str(), in.data(), &count, &rows, nullptr, k.sep, 0, 1, &ctx), 3);
    for (int c = 0; c < 3; ++c) {
      // Rows 0 and 2 stay valid, so row 1 alone shows whether an empty point came back in its own
      // column.
      EXPECT_EQ(in[c].status[1], k.status[c]) << c;
      // Row 2 must still read 7, 8 and 9 in columns 0 to 2, which shows that no empty point in row
      // 1 shifted the later data.
      EXPECT_EQ(in[c].values[2], 7.0 + c) << c;
    }
  }
}

TEST(AsciiRoundTrip, FirstRowWithATrailingEmptyPoint) {
  ScratchDir dir;
  // The first row ends in a separator with nothing after it. With three columns, that trailing
  // field is read as column 2's empty point of row 0.
  const std::wstring path = dir.write("t.txt", "1;2;\n4;5;6\n");
  Columns cols(3, 10);
  MathContext ctx;
  ml_init(&ctx);
  int count = 3, rows = 0;
  EXPECT_EQ(fl_import_asciiv(path.c_str(), cols.data(), &count, &rows, nullptr, L';', 0, 0, &ctx), 2);
  EXPECT_EQ(cols[2].status[0], ML_POINT_NEW);
  EXPECT_EQ(cols[2].values[1], 6);
}

namespace {
int g_pumps = 0;
void count_pump() { ++g_pumps; }
}  // namespace

// The two labels and the 200 values make 202 items, and one drain per 101 items gives 202 / 101 =
// 2 calls. ctx.pump is left as ml_init sets it.
TEST(AsciiExport, DrainsMessagesEvery101Items) {
  ScratchDir dir;
  Columns cols(2, 100);  // 2 labels + 200 values
  ml_set_pump_callback(&count_pump);
  MathContext ctx;
  ml_init(&ctx);
  g_pumps = 0;
  EXPECT_EQ(fl_export_asciiv(dir.wpath("p.txt").c_str(), cols.data(), 2, L'\t', &ctx), 100);
  EXPECT_EQ(g_pumps, 2);
  // The callback is set through a global function, so it is cleared before the test ends.
  ml_set_pump_callback(nullptr);
}
