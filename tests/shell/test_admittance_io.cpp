// Admittance import: the row checks, the conversion to G/w and the refusals;
// the export of the measured columns.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>

#include "doc_fixture.h"
#include "filelib/filelib.h"
#include "shell/admittance_io.h"
#include "support/system_texts.h"

using doc_test::AppState;
using doc_test::NewDocument;
using doc_test::Scratch;

namespace {

// Widens strerror's text char by char so it can be compared with the log's wide messages.
std::wstring system_reason(int error) {
  const char* text = std::strerror(error);
  return std::wstring(text, text + std::strlen(text));
}

// The first line of the box for every refused row check, before the line that names the failing
// row.
constexpr const wchar_t* kNotValid = L"Admittance data not valid (Please verify the ASCII file content).";

std::string rows(const std::vector<std::string>& lines) {
  std::string s = "F\tCP\tG\n";
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// result is what the import returned, 1 or 0; rows is the row count it wrote back.
struct Import {
  int result;
  int rows;
};

// count starts at the three measured columns and row_count at the first column's current length;
// both go by pointer, and only row_count is read back.
Import import(AppState& app, NewDocument& doc, const std::wstring& path) {
  int count = 3;
  int row_count = doc.data()->data[0].length;
  AsciiImportSettings settings;  // Tab, no lines skipped, a title line
  const int r = ImportAdmittanceData(path.c_str(), doc.data()->data, &count, &row_count, doc.data(),
                                     doc.data()->note, settings, &app.ctx, &app.log);
  return {r, row_count};
}

}  // namespace

// The checks of every row. A refusal keeps the import's message as its first
// line; the second names the file's line of the first row that fails (the
// title line is line 1) and what failed.
TEST(AdmittanceImport, RowLimitsAndOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const wchar_t* why;  // null: accepted
  } cases[] = {
      {"equal frequencies", {"100\t1e-9\t1e-6", "100\t1e-9\t1e-6", "1000\t1e-9\t1e-6"},
       L"Line 3: the frequency 100 must be above the one before it (100). The frequencies must rise: sort the rows "
       L"by frequency."},
      {"falling frequencies", {"2000\t1e-9\t1e-6", "1000\t1e-9\t1e-6", "10000\t1e-9\t1e-6"},
       L"Line 3: the frequency 1000 must be above the one before it (2000). The frequencies must rise: sort the "
       L"rows by frequency."},
      {"CP at both limits", {"100\t-1e-6\t1e-6", "200\t0.1\t1e-6", "300\t1e-9\t1e-6"}, nullptr},
      {"CP above", {"100\t1e-9\t1e-6", "200\t0.1000001\t1e-6", "300\t1e-9\t1e-6"},
       L"Line 3: CP = 0.1000001 is above 0.1."},
      {"CP below in row 0", {"100\t-1.1e-6\t1e-6", "200\t1e-9\t1e-6", "300\t1e-9\t1e-6"},
       L"Line 2: CP = -1.1e-06 is below -1e-06."},
      {"G at its lower limit", {"100\t1e-9\t1e-12", "200\t1e-9\t1e-6", "300\t1e-9\t1e12"}, nullptr},
      {"G zero", {"100\t1e-9\t1e-6", "200\t1e-9\t0", "300\t1e-9\t1e-6"}, L"Line 3: G = 0 is below 1e-12."},
      {"G negative", {"100\t1e-9\t1e-6", "200\t1e-9\t1e-6", "300\t1e-9\t-3.2e-09"},
       L"Line 4: G = -3.2e-09 is below 1e-12."},
      {"G zero in row 0", {"100\t1e-9\t0", "200\t1e-9\t1e-6", "300\t1e-9\t1e-6"}, L"Line 2: G = 0 is below 1e-12."},
      {"F below 1e-6", {"1e-7\t1e-9\t1e-6", "200\t1e-9\t1e-6", "300\t1e-9\t1e-6"},
       L"Line 2: F = 1e-07 is below 1e-06."},
      {"F above 1e12", {"100\t1e-9\t1e-6", "200\t1e-9\t1e-6", "2e12\t1e-9\t1e-6"},
       L"Line 4: F = 2e+12 is above 1e+12."},
      {"two fields a row", {"100\t1e-9", "200\t1e-9", "300\t1e-9"},
       L"Line 2: the row holds fewer than three values (F, CP and G are needed)."},
      {"one short row", {"100\t1e-9\t1e-6", "200\t1e-9", "300\t1e-9\t1e-6"},
       L"Line 3: the row holds fewer than three values (F, CP and G are needed)."},
      {"two rows only", {"100\t1e-9\t1e-6", "200\t1e-9\t1e-6"}, nullptr},
  };
  // Each case gets its own state, document and folder, so no log entry or column content carries
  // over to the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState app;
    NewDocument doc(app);
    Scratch dir;
    const Import r = import(app, doc, dir.write("a.txt", rows(c.lines)));
    EXPECT_EQ(r.result, c.why == nullptr ? 1 : 0);
    if (c.why != nullptr) {
      // A refusal logs two entries: the error box, then a lone CR LF without a time stamp.
      ASSERT_EQ(app.log.entries.size(), 2u);
      EXPECT_EQ(app.log.entries[0].text, std::wstring(kNotValid) + L"\r\n" + c.why);
      EXPECT_EQ(app.log.entries[0].box, 1);
      EXPECT_EQ(app.log.entries[0].icon, 2);
      EXPECT_EQ(app.log.entries[1].text, L"\r\n");
      EXPECT_EQ(app.log.entries[1].stamp, 0);
      // The context's message holds the same text as the box.
      EXPECT_EQ(std::wstring(app.ctx.message), app.log.entries[0].text);
    }
  }
}

// The line named counts the skipped lines and the title line.
TEST(AdmittanceImport, TheLineNamedCountsSkippedAndTitleLines) {
  struct Case {
    int skip;
    int titles;
    const wchar_t* why;
  } cases[] = {
      {0, 0, L"Line 2: "}, {0, 1, L"Line 3: "}, {2, 1, L"Line 5: "}, {3, 0, L"Line 5: "},
  };
  for (const Case& c : cases) {
    // The trace reads skip * 10 + titles: 21 is skip 2 with a title line.
    SCOPED_TRACE(c.skip * 10 + c.titles);
    AppState app;
    NewDocument doc(app);
    Scratch dir;
    std::string text;
    for (int i = 0; i < c.skip; ++i) text += "skipped line\n";
    if (c.titles) text += "F\tCP\tG\n";
    text += "100\t1e-9\t1e-6\n50\t1e-9\t1e-6\n";
    int count = 3;
    int row_count = doc.data()->data[0].length;
    AsciiImportSettings settings;
    settings.skip = c.skip;
    settings.titles = c.titles;
    const std::wstring path = dir.write("s.txt", text);
    EXPECT_EQ(ImportAdmittanceData(path.c_str(), doc.data()->data, &count, &row_count, doc.data(), doc.data()->note,
                                   settings, &app.ctx, &app.log),
              0);
    ASSERT_FALSE(app.log.entries.empty());
    // The text after the first CR LF, the line that names the row.
    const std::wstring second = app.log.entries[0].text.substr(app.log.entries[0].text.find(L"\r\n") + 2);
    EXPECT_EQ(second.substr(0, std::wcslen(c.why)), c.why);
  }
}

// A thousand valid rows are read whole: the lengths, values, labels, formats and report are each
// checked.
TEST(AdmittanceImport, ConvertsEveryRowToGOverOmega) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  std::vector<std::string> lines;
  // Numbers written without the locale: the test also runs under a decimal comma.
  for (int i = 0; i < 1000; ++i) {
    // Row i holds F = 10 (i + 1), CP = (1000 + i)e-12 and G = (1 + i mod 7)e-6; F rises from 10 to
    // 10000, so every row passes.
    lines.push_back(std::to_string(10 * (i + 1)) + "\t" + std::to_string(1000 + i) + "e-12\t" +
                    std::to_string(1 + i % 7) + "e-6");
  }
  const Import r = import(app, doc, dir.write("k.txt", rows(lines)));
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.rows, 1000);
  const DocumentData* d = doc.data();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(d->data[k].length, 1000);
  // G/w is G over 2 pi F and is compared exactly: row 0 gives 1e-6 / (2 pi * 10).
  EXPECT_EQ(d->data[2].values[0], 1e-6 / (6.283185307179586 * 10.0));
  // Row 999: F is 10000 and 999 mod 7 is 5, so G is 6e-6.
  EXPECT_EQ(d->data[2].values[999], (1e-6 * (1 + 999 % 7)) / (6.283185307179586 * 10000.0));
  // The import renames the three columns with their units.
  EXPECT_STREQ(d->data[0].label, L"F (Hz)");
  EXPECT_STREQ(d->data[1].label, L"CP (F)");
  EXPECT_STREQ(d->data[2].label, L"G/w (F)");
  // The import sets every measured column's format to %.5e.
  for (int k = 0; k < 3; ++k) EXPECT_STREQ(d->data[k].format, L"%.5e");
  ASSERT_EQ(app.log.entries.size(), 2u);
  // A success logs a stamped report without a box, then the CR LF line.
  EXPECT_EQ(app.log.entries[0].text, L"Data read from file: 1000 lines.");
  EXPECT_EQ(app.log.entries[0].box, 0);
  EXPECT_EQ(app.log.entries[0].stamp, 1);
  EXPECT_EQ(app.log.entries[1].text, L"\r\n");
  // The import's dated note names the file.
  EXPECT_NE(std::wstring(d->note).find(dir.wpath("k.txt")), std::wstring::npos);
}

TEST(AdmittanceImport, FileOfTwoFieldsIsRefusedAfterAGoodImport) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  ASSERT_EQ(import(app, doc, dir.write("three.txt",
                                       rows({"100\t1e-9\t1e-6", "200\t1e-9\t2e-6", "300\t1e-9\t3e-6", "400\t1e-9\t4e-6"})))
                .result,
            1);
  // A file of two fields gives no G values: refused, whatever the column
  // held before (the caller restores it).
  app.log.entries.clear();
  EXPECT_EQ(import(app, doc, dir.write("two.txt", rows({"100\t1e-9", "200\t1e-9", "300\t1e-9", "400\t1e-9"}))).result,
            0);
  ASSERT_FALSE(app.log.entries.empty());
  EXPECT_EQ(app.log.entries[0].text,
            std::wstring(kNotValid) + L"\r\nLine 2: the row holds fewer than three values (F, CP and G are needed).");
}

// A file the column import refuses: one error box that says why, never the
// import's progress text. The system's reasons are in the user's language.
TEST(AdmittanceImport, RefusedFilesSayWhy) {
  auto reason = [](int error) {
    const char* text = std::strerror(error);
    return std::wstring(text, text + std::strlen(text));
  };
  Scratch dir;
  // One byte over FL_MAX_IMPORT_SIZE: the case below names 13205504 bytes against the limit
  // 13205503.
  const std::string big(FL_MAX_IMPORT_SIZE + 1, '1');
  struct Case {
    const char* what;
    std::function<std::wstring()> path;
    std::wstring text;
  } cases[] = {
      {"no file name", [] { return std::wstring(); }, L"Cannot import data: no file was named."},
      {"missing file", [&] { return dir.wpath("missing.txt"); },
       L"Cannot open file.\r\n" + reason(ENOENT) + L": " + dir.wpath("missing.txt")},
      {"a folder", [&] { return dir.wpath(""); }, L"Cannot open file.\r\n" + reason(EISDIR) + L": " + dir.wpath("")},
      {"4 bytes", [&] { return dir.write("tiny.txt", "1\t2\n"); },
       L"Data size outside limits.\r\nThe file holds 4 bytes; an ASCII data file holds 5 to 13205503."},
      {"too big", [&] { return dir.write("big.txt", big); },
       L"Data size outside limits.\r\nThe file holds 13205504 bytes; an ASCII data file holds 5 to 13205503."},
      {"titles only", [&] { return dir.write("titles.txt", "F\tCP\tG\n"); },
       std::wstring(kNotValid) + L"\r\nLine 2: no row of data: the file ends there, or the line holds fewer than 3 "
                                 L"or more than 830 characters."},
      {"a short first row", [&] { return dir.write("short.txt", "F\tCP\tG\n12\n300\t1e-9\t1e-6\n"); },
       std::wstring(kNotValid) + L"\r\nLine 2: no row of data: the file ends there, or the line holds fewer than 3 "
                                 L"or more than 830 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState app;
    NewDocument doc(app);
    // c.path() runs here, so each file is written only when its case runs, and the missing one
    // never is.
    EXPECT_EQ(import(app, doc, c.path()).result, 0);
    ASSERT_EQ(app.log.entries.size(), 2u);
    EXPECT_EQ(app.log.entries[0].text, c.text);
    EXPECT_EQ(app.log.entries[0].box, 1);
    EXPECT_EQ(app.log.entries[0].icon, 2);
    EXPECT_EQ(app.log.entries[1].text, L"\r\n");
  }
}

// A file the system refuses: its reason as the user's language writes it.
TEST(AdmittanceImport, TheSystemsReasonReadsInTheUsersLanguage) {
  // The test stops when the German messages can't be set up.
  velamor::testing::GermanMessages german;
  ASSERT_TRUE(german.ok());
  Scratch dir;
  // Opening a socket as a file fails with the system's no-device reason, expected here in its
  // German text.
  const velamor::testing::SocketFile socket(dir.path("socket"));
  AppState app;
  NewDocument doc(app);
  EXPECT_EQ(import(app, doc, socket.wpath()).result, 0);
  ASSERT_FALSE(app.log.entries.empty());
  EXPECT_EQ(app.log.entries[0].text,
            L"Cannot open file.\r\n" + std::wstring(velamor::testing::kGermanNoDevice) + L": " + socket.wpath());
}

// 8200 rows against a limit of 8192: the last 8 are left unread and the report says so.
TEST(AdmittanceImport, RowLimitSaysTheRestWasNotRead) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  std::string text = "F\tCP\tG\n";
  // Frequencies from 100 to 8299 rise, so every row is valid and only the limit stops the read.
  for (int i = 0; i < 8200; ++i) text += std::to_string(100 + i) + "\t1e-9\t1e-6\n";
  const Import r = import(app, doc, dir.write("long.txt", text));
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.rows, 8192);
  EXPECT_EQ(doc.data()->data[2].length, 8192);
  ASSERT_EQ(app.log.entries.size(), 2u);
  EXPECT_EQ(app.log.entries[0].text, L"Data read from file: 8192 lines. The rest of the file was not read.");
}

// Small files read as they hold, or refused by line and reason: the size is
// named only where the size is outside the limits, and "The rest of the
// file was not read." only where reading stopped before the file's end.
TEST(AdmittanceImport, ReadsWhatTheFileHoldsOrSaysWhyNot) {
  const std::wstring kFormat = L"Data format not valid.\r\n";
  const std::wstring kSize = L"Data size outside limits.\r\n";
  const std::wstring kFields = L" holds 4 fields, more than the 3 columns it is read into.";
  const std::string good = "100\t1e-9\t1e-6\n200\t2e-9\t2e-6\n";
  // sep, skip and titles go into the import settings; rows of 0 marks a refusal, which also
  // expects an error box.
  struct Case {
    const char* what;
    std::string content;
    wchar_t sep;
    int skip, titles;
    std::wstring text;  // the log's line: a refusal with a box, else the report
    int rows;           // 0: refused
  } cases[] = {
      {"decimal commas", "F;CP;G\n1000,5;0,47e-9;3,3\n2000,5;0,5e-9;3,4\n", L';', 0, 1,
       kFormat + L"Line 2, field 1: \"1000,5\" is not a number.", 0},
      {"text after a number", "F\tCP\tG\n100\t1e-9\t1e-6\n200\t2e-9 F\t2e-6\n", L'\t', 0, 1,
       kFormat + L"Line 3, field 2: \"2e-9 F\" is not a number.", 0},
      {"words", "one\ttwo\tthree\nfour\tfive\tsix\n", L'\t', 0, 0,
       kFormat + L"Line 1, field 1: \"one\" is not a number.", 0},
      {"a fourth column", "F\tCP\tG\n100\t1e-9\t1e-6\t7\n", L'\t', 0, 1, kSize + L"Line 2" + kFields, 0},
      {"a comment after the values", "100 1e-9 1e-6 #\n", L' ', 0, 0, kSize + L"Line 1" + kFields, 0},
      {"a doubled tab", "100\t\t1e-9\t1e-6\n", L'\t', 0, 0, kSize + L"Line 1" + kFields, 0},
      {"a doubled semicolon", "x\n100;;1e-9;1e-6\n", L';', 1, 0, kSize + L"Line 2" + kFields, 0},
      {"a trailing semicolon", "100;1e-9;1e-6;\n", L';', 0, 0, kSize + L"Line 1" + kFields, 0},
      {"a CR-only file", "100\t1e-9\t1e-6\r200\t2e-9\t2e-6\r", L'\t', 0, 0,
       kSize + L"Line 1 holds 5 fields, more than the 3 columns it is read into. It holds CRs that end no line: a "
               L"line ends in LF or CR LF.",
       0},
      {"a tab at the start of each row", "\t100\t1e-9\t1e-6\n\t200\t2e-9\t2e-6\n", L'\t', 0, 0,
       L"Data read from file: 2 lines.", 2},
      {"more rows to skip than lines", good, L'\t', 2147483647, 1,
       std::wstring(kNotValid) + L"\r\nThe file ends after 2 lines, within the 2147483647 lines to skip.", 0},
      {"no title line after the skipped lines", good, L'\t', 2, 1,
       std::wstring(kNotValid) + L"\r\nThe file ends after 2 lines, before its title line.", 0},
      {"a short line before more rows", good + "7\n300\t3e-9\t3e-6\n", L'\t', 0, 0,
       L"Data read from file: 2 lines. The rest of the file was not read.", 2},
      {"an empty line before more rows", good + "\n300\t3e-9\t3e-6\n", L'\t', 0, 0,
       L"Data read from file: 2 lines. The rest of the file was not read.", 2},
      {"blank lines at the end", good + "\n\r\n\t\n", L'\t', 0, 0, L"Data read from file: 2 lines.", 2},
  };
  // A doubled tab makes an empty field, so a line of three values holds 4 fields. With CRs alone
  // the file is one line, which the tabs split into 100, 1e-9, "1e-6 CR 200", 2e-9 and "2e-6 CR",
  // 5 fields. A leading tab is accepted, while a trailing semicolon counts as a fourth field.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState app;
    NewDocument doc(app);
    Scratch dir;
    const std::wstring path = dir.write("f.txt", c.content);
    int count = 3;
    int row_count = doc.data()->data[0].length;
    AsciiImportSettings settings;
    settings.separator = c.sep;
    settings.skip = c.skip;
    settings.titles = c.titles;
    const int r = ImportAdmittanceData(path.c_str(), doc.data()->data, &count, &row_count, doc.data(),
                                       doc.data()->note, settings, &app.ctx, &app.log);
    // Blank lines at the end leave the report plain, while an empty or short line followed by more
    // rows stops the read and adds "The rest of the file was not read."
    EXPECT_EQ(r, c.rows > 0 ? 1 : 0);
    ASSERT_EQ(app.log.entries.size(), 2u);
    EXPECT_EQ(app.log.entries[0].text, c.text);
    EXPECT_EQ(app.log.entries[0].box, c.rows > 0 ? 0 : 1);
    if (c.rows > 0) {
      EXPECT_EQ(row_count, c.rows);
      EXPECT_EQ(doc.data()->data[0].length, c.rows);
      // The good rows hold F = 100 r, so the last row read, row 2, must hold 200.
      EXPECT_EQ(doc.data()->data[0].values[c.rows - 1], 100.0 * c.rows);
    }
  }
}

// A file of exactly as many rows as the import takes was read whole.
TEST(AdmittanceImport, AFileOfExactlyTheRowLimitWasReadWhole) {
  // Exactly 8192 rows, alone or followed by blank lines, give the plain report: the blank lines
  // don't count as an unread rest.
  for (const bool blank_after : {false, true}) {
    SCOPED_TRACE(blank_after);
    AppState app;
    NewDocument doc(app);
    Scratch dir;
    std::string text = "F\tCP\tG\n";
    for (int i = 0; i < 8192; ++i) text += std::to_string(100 + i) + "\t1e-9\t1e-6\n";
    // The blank lines after the last row are one CR LF and one LF.
    if (blank_after) text += "\r\n\n";
    const Import r = import(app, doc, dir.write("exact.txt", text));
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.rows, 8192);
    ASSERT_EQ(app.log.entries.size(), 2u);
    EXPECT_EQ(app.log.entries[0].text, L"Data read from file: 8192 lines.");
  }
}

TEST(AdmittanceExport, WritesTheMeasuredColumns) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  ASSERT_EQ(import(app, doc, dir.write("in.txt", rows({"100\t1e-9\t1e-6", "200\t2e-9\t2e-6", "300\t3e-9\t3e-6"})))
                .result,
            1);
  app.log.entries.clear();
  const std::wstring out = dir.wpath("out.txt");
  // Writes three columns with a tab between values; 1 means written.
  EXPECT_EQ(ExportDataToAscii(out.c_str(), doc.data()->data, 3, L'\t', &app.ctx, &app.log), 1);
  const std::vector<uint8_t> bytes = doc_test::read_bytes(dir.path("out.txt"));
  const std::string text(bytes.begin(), bytes.end());
  // The first line holds the labels the import gave the columns.
  EXPECT_EQ(text.substr(0, text.find('\n')), "F (Hz)\tCP (F)\tG/w (F)");
  // Values are written in the columns' %.5e format.
  EXPECT_NE(text.find("2.00000e+02\t2.00000e-09\t"), std::string::npos);
  ASSERT_EQ(app.log.entries.size(), 2u);
  EXPECT_EQ(app.log.entries[0].box, 0);

  app.log.entries.clear();
  // A folder that doesn't exist makes the open fail with ENOENT.
  const std::wstring bad = dir.wpath("no/folder/out.txt");
  EXPECT_EQ(ExportDataToAscii(bad.c_str(), doc.data()->data, 3, L'\t', &app.ctx, &app.log), 0);
  ASSERT_EQ(app.log.entries.size(), 2u);
  // The library's text, then why and which file.
  EXPECT_EQ(app.log.entries[0].text, L"Cannot open file.\r\n" + system_reason(ENOENT) + L": " + bad);
  EXPECT_EQ(app.log.entries[0].box, 1);
}

namespace {

// A spectrum of five rows, and the one of three rows that the files named by
// a cut path hold.
const std::string kLongSpectrum = "F\tCP\tG\n100\t1e-9\t1e-6\n200\t1e-9\t1e-6\n300\t1e-9\t1e-6\n400\t1e-9\t1e-6\n"
                                  "500\t1e-9\t1e-6\n";
// Its F values 7, 8 and 9 differ from the long spectrum's, so rows read from a cut path show at
// once.
const std::string kTrapSpectrum = "F\tCP\tG\n7\t1e-9\t1e-6\n8\t1e-9\t1e-6\n9\t1e-9\t1e-6\n";

// A path longer than the system takes: a name of 5000 characters.
std::wstring beyond_the_system(const Scratch& dir) { return dir.wpath(std::string(4990, 'y') + ".txt"); }

}  // namespace

// A path of any length reads the file it names, never the one that its
// first 249 or 255 characters name; a path the system cannot take is
// refused with a message that names it whole.
TEST(AdmittanceImport, ALongPathReadsItsOwnFile) {
  Scratch dir;
  // write_long returns the long path, whose file holds kLongSpectrum.
  const std::wstring path = dir.write_long(".txt", kLongSpectrum, kTrapSpectrum, {249, 255});
  // A path of over 300 characters, past both cut lengths, 249 and 255.
  ASSERT_GT(path.size(), 300u);
  AppState app;
  NewDocument doc(app);
  const Import r = import(app, doc, path);
  ASSERT_EQ(r.result, 1) << (app.log.entries.empty() ? L"" : app.log.entries[0].text);
  EXPECT_EQ(r.rows, 5);
  // Five rows starting at F 100 come only from the long file; a trap file would give three rows
  // starting at 7.
  EXPECT_EQ(doc.data()->data[0].values[0], 100.0);
  // The note names the whole path.
  EXPECT_NE(std::wstring(doc.data()->note).find(path + L"\r\n"), std::wstring::npos);

  AppState refused;
  NewDocument other(refused);
  const std::wstring long_name = beyond_the_system(dir);
  EXPECT_EQ(import(refused, other, long_name).result, 0);
  ASSERT_FALSE(refused.log.entries.empty());
  // The box names the whole path; the context's message, of 255
  // characters, its end after "...".
  const std::wstring head = L"Cannot open file.\r\n" + system_reason(ENAMETOOLONG) + L": ";
  EXPECT_EQ(refused.log.entries[0].text, head + long_name);
  const std::wstring message = refused.ctx.message;
  ASSERT_EQ(message.substr(0, head.size() + 3), head + L"...");
  EXPECT_EQ(message.size(), 255u);
  // The message's tail is the path's last 255 - head - 3 characters.
  EXPECT_EQ(long_name.substr(long_name.size() - (message.size() - head.size() - 3)), message.substr(head.size() + 3));
}

// The export writes the file that the whole path names; the file that its
// first 255 characters name keeps its bytes. A path the system cannot take
// is refused naming the whole path.
TEST(AdmittanceExport, ALongPathWritesItsOwnFile) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  // The document gets the five-row spectrum to export.
  ASSERT_EQ(import(app, doc, dir.write("in.txt", kLongSpectrum)).result, 1);
  const std::wstring path = dir.write_long(".txt", "", kTrapSpectrum, {249, 255});
  // The path is ASCII, so copying it char by char names the same file.
  const std::string narrow(path.begin(), path.end());
  // The long path's file is removed first, so any bytes found there afterwards come from the
  // export.
  std::filesystem::remove(narrow);
  app.log.entries.clear();
  EXPECT_EQ(ExportDataToAscii(path.c_str(), doc.data()->data, 3, L'\t', &app.ctx, &app.log), 1);
  const std::vector<uint8_t> bytes = doc_test::read_bytes(narrow);
  // The last row, F 500, shows that the exported rows reached the long file.
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("5.00000e+02\t1.00000e-09\t"), std::string::npos);
  // Both trap files at the cut lengths must still hold their three rows.
  for (size_t cut : {249u, 255u}) {
    const std::vector<uint8_t> trap = doc_test::read_bytes(narrow.substr(0, cut));
    EXPECT_EQ(std::string(trap.begin(), trap.end()), kTrapSpectrum) << cut;
  }

  app.log.entries.clear();
  const std::wstring long_name = beyond_the_system(dir);
  EXPECT_EQ(ExportDataToAscii(long_name.c_str(), doc.data()->data, 3, L'\t', &app.ctx, &app.log), 0);
  ASSERT_FALSE(app.log.entries.empty());
  EXPECT_EQ(app.log.entries[0].text, L"Cannot open file.\r\n" + system_reason(ENAMETOOLONG) + L": " + long_name);
  EXPECT_EQ(app.log.entries[0].box, 1);
}
