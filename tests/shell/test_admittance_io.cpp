// Admittance import: the row checks, the conversion to G/w and the refusals;
// the export of the measured columns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "doc_fixture.h"
#include "shell/admittance_io.h"

using doc_test::AppState;
using doc_test::NewDocument;
using doc_test::Scratch;

namespace {

constexpr const wchar_t* kNotValid = L"Admittance data not valid (Please verify the ASCII file content).";

std::string rows(const std::vector<std::string>& lines) {
  std::string s = "F\tCP\tG\n";
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

struct Import {
  int result;
  int rows;
};

Import import(AppState& app, NewDocument& doc, const std::wstring& path) {
  int count = 3;
  int row_count = doc.data()->data[0].length;
  AsciiImportSettings settings;  // Tab, no lines skipped, a title line
  const int r = ImportAdmittanceData(path.c_str(), doc.data()->data, &count, &row_count, doc.data(),
                                     doc.data()->note, settings, &app.ctx, &app.log);
  return {r, row_count};
}

}  // namespace

TEST(AdmittanceImport, RowLimitsAndOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool accepted;
  } cases[] = {
      {"equal frequencies", {"100\t1e-9\t1e-6", "100\t1e-9\t1e-6", "1000\t1e-9\t1e-6"}, false},
      {"falling frequencies", {"1000\t1e-9\t1e-6", "100\t1e-9\t1e-6", "10000\t1e-9\t1e-6"}, false},
      {"CP at both limits", {"100\t-1e-6\t1e-6", "200\t0.1\t1e-6", "300\t1e-9\t1e-6"}, true},
      {"CP above", {"100\t1e-9\t1e-6", "200\t0.1000001\t1e-6", "300\t1e-9\t1e-6"}, false},
      {"CP below in row 0", {"100\t-1.1e-6\t1e-6", "200\t1e-9\t1e-6", "300\t1e-9\t1e-6"}, false},
      {"G at its lower limit", {"100\t1e-9\t1e-12", "200\t1e-9\t1e-6", "300\t1e-9\t1e12"}, true},
      {"G zero", {"100\t1e-9\t1e-6", "200\t1e-9\t0", "300\t1e-9\t1e-6"}, false},
      {"G zero in row 0", {"100\t1e-9\t0", "200\t1e-9\t1e-6", "300\t1e-9\t1e-6"}, false},
      {"F below 1e-6", {"1e-7\t1e-9\t1e-6", "200\t1e-9\t1e-6", "300\t1e-9\t1e-6"}, false},
      {"F above 1e12", {"100\t1e-9\t1e-6", "200\t1e-9\t1e-6", "2e12\t1e-9\t1e-6"}, false},
      {"two fields a row", {"100\t1e-9", "200\t1e-9", "300\t1e-9"}, false},
      {"one short row", {"100\t1e-9\t1e-6", "200\t1e-9", "300\t1e-9\t1e-6"}, false},
      {"two rows only", {"100\t1e-9\t1e-6", "200\t1e-9\t1e-6"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState app;
    NewDocument doc(app);
    Scratch dir;
    const Import r = import(app, doc, dir.write("a.txt", rows(c.lines)));
    EXPECT_EQ(r.result, c.accepted ? 1 : 0);
    if (!c.accepted) {
      ASSERT_EQ(app.log.entries.size(), 2u);
      EXPECT_EQ(app.log.entries[0].text, kNotValid);
      EXPECT_EQ(app.log.entries[0].box, 1);
      EXPECT_EQ(app.log.entries[0].icon, 2);
      EXPECT_EQ(app.log.entries[1].text, L"\r\n");
      EXPECT_EQ(app.log.entries[1].stamp, 0);
    }
  }
}

TEST(AdmittanceImport, ConvertsEveryRowToGOverOmega) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  std::vector<std::string> lines;
  // Numbers written without the locale: the test also runs under a decimal comma.
  for (int i = 0; i < 1000; ++i) {
    lines.push_back(std::to_string(10 * (i + 1)) + "\t" + std::to_string(1000 + i) + "e-12\t" +
                    std::to_string(1 + i % 7) + "e-6");
  }
  const Import r = import(app, doc, dir.write("k.txt", rows(lines)));
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.rows, 1000);
  const DocumentData* d = doc.data();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(d->data[k].length, 1000);
  EXPECT_EQ(d->data[2].values[0], 1e-6 / (6.283185307179586 * 10.0));
  EXPECT_EQ(d->data[2].values[999], (1e-6 * (1 + 999 % 7)) / (6.283185307179586 * 10000.0));
  EXPECT_STREQ(d->data[0].label, L"F (Hz)");
  EXPECT_STREQ(d->data[1].label, L"CP (F)");
  EXPECT_STREQ(d->data[2].label, L"G/w (F)");
  for (int k = 0; k < 3; ++k) EXPECT_STREQ(d->data[k].format, L"%.5e");
  ASSERT_EQ(app.log.entries.size(), 2u);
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
  EXPECT_EQ(app.log.entries[0].text, kNotValid);
}

TEST(AdmittanceImport, LibraryFailuresAreLoggedWithTheirMessage) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  EXPECT_EQ(import(app, doc, dir.wpath("missing.txt")).result, 0);
  ASSERT_EQ(app.log.entries.size(), 2u);
  EXPECT_EQ(app.log.entries[0].text, L"Data size outside limits.");
  EXPECT_EQ(app.log.entries[0].box, 1);
  EXPECT_EQ(app.log.entries[1].text, L"\r\n");
}

TEST(AdmittanceImport, RowLimitSaysTheRestWasNotRead) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  std::string text = "F\tCP\tG\n";
  for (int i = 0; i < 8200; ++i) text += std::to_string(100 + i) + "\t1e-9\t1e-6\n";
  const Import r = import(app, doc, dir.write("long.txt", text));
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.rows, 8192);
  EXPECT_EQ(doc.data()->data[2].length, 8192);
  ASSERT_EQ(app.log.entries.size(), 2u);
  EXPECT_EQ(app.log.entries[0].text, L"Data read from file: 8192 lines. The rest of the file was not read.");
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
  EXPECT_EQ(ExportDataToAscii(out.c_str(), doc.data()->data, 3, L'\t', &app.ctx, &app.log), 1);
  const std::vector<uint8_t> bytes = doc_test::read_bytes(dir.path("out.txt"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, text.find('\n')), "F (Hz)\tCP (F)\tG/w (F)");
  EXPECT_NE(text.find("2.00000e+02\t2.00000e-09\t"), std::string::npos);
  ASSERT_EQ(app.log.entries.size(), 2u);
  EXPECT_EQ(app.log.entries[0].box, 0);

  app.log.entries.clear();
  const std::wstring bad = dir.wpath("no/folder/out.txt");
  EXPECT_EQ(ExportDataToAscii(bad.c_str(), doc.data()->data, 3, L'\t', &app.ctx, &app.log), 0);
  ASSERT_EQ(app.log.entries.size(), 2u);
  EXPECT_EQ(app.log.entries[0].text, L"Cannot open file.");
  EXPECT_EQ(app.log.entries[0].box, 1);
}
