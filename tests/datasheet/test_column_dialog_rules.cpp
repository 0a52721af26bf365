// The rules behind the column dialogs: properties, series, set column
// values, statistics and the import preview.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "column_fixture.h"
#include "datasheet/column_properties.h"
#include "datasheet/field_numbers.h"
#include "datasheet/import_options.h"
#include "datasheet/series.h"
#include "datasheet/set_column_values.h"
#include "datasheet/statistics_text.h"
#include "support/scratch_dir.h"

using namespace velamor::datasheet;
using column_test::ColumnDoc;

// ----- Column properties ----------------------------------------------------------------

TEST(ColumnPropertiesRules, FormatsBuiltFromNotationAndDigits) {
  // Each case gives the digits before and after the point, the notation and the format
  // BuildColumnFormat must return: a count of 0 before the point leaves the width out, so 0 and 3
  // in decimal give %.3f, while 4 and 2 give %4.2f.
  struct Case {
    int before, after, notation;
    const wchar_t* format;
  } cases[] = {{0, 3, kNotationDecimal, L"%.3f"},    {2, 0, kNotationScientific, L"%2.0e"},
               {0, 0, kNotationDecimal, L"%.0f"},    {0, 0, kNotationScientific, L"%.0e"},
               {4, 2, kNotationDecimal, L"%4.2f"}};
  for (const Case& c : cases) {
    const std::wstring f = BuildColumnFormat(c.before, c.after, c.notation);
    EXPECT_EQ(f, c.format);
    EXPECT_EQ(ml_format_check(f.c_str(), nullptr, nullptr), 0) << "the document file accepts it";
  }
  // A %g format maps to no notation, while the upper-case %E is taken as scientific just as %e is.
  EXPECT_EQ(NotationOfFormat(L"%.3g"), kNotationNone);
  EXPECT_EQ(NotationOfFormat(L"%.3E"), kNotationScientific);
}

// The texts 9e9 and 1e300 get the range message, not the integer message, so a digit count is read
// as a real number and then range-checked; only a fractional, non-numeric or empty text gets
// "Please enter an integer."
TEST(ColumnPropertiesRules, DigitCountsAreCheckedAsReals) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int value;
    const wchar_t* message;
  } cases[] = {{L"3", true, 3, L""}, {L"0", true, 0, L""}, {L"9", true, 9, L""},
               {L"10", false, 0, L"Please enter an integer between 0 and 9."},
               {L"9e9", false, 0, L"Please enter an integer between 0 and 9."},
               {L"1e300", false, 0, L"Please enter an integer between 0 and 9."},
               {L"-1", false, 0, L"Please enter an integer between 0 and 9."},
               {L"2.5", false, 0, L"Please enter an integer."}, {L"x", false, 0, L"Please enter an integer."},
               {L"", false, 0, L"Please enter an integer."}};
  for (const Case& c : cases) {
    // v starts at -1 so that a successful parse has to overwrite it; on failure only the message
    // is compared.
    int v = -1;
    std::wstring message;
    EXPECT_EQ(ParseDigitCount(c.text, &v, &message), c.ok) << std::wstring(c.text).size();
    if (c.ok) EXPECT_EQ(v, c.value);
    else EXPECT_EQ(message, c.message);
  }
}

// The column's format starts as %.3f, so ReadColumnProperties must show the decimal notation with
// 0 digits before the point and 3 after.
TEST(ColumnPropertiesRules, ApplyStoresAndMirrorsTheLabel) {
  ColumnDoc doc;
  DataColumn& cp = doc.Col(0, 1);
  ml_copy_text(cp.format, L"%.3f", 16);
  ColumnProperties p = ReadColumnProperties(cp);
  EXPECT_EQ(p.notation, kNotationDecimal);
  EXPECT_EQ(p.before, 0);
  EXPECT_EQ(p.after, 3);
  // A 25-character label plus the " - Fit" suffix comes to 31 characters on the paired fit column.
  p.label = std::wstring(25, L'L');
  p.heading = HeadingChoice::Both;
  // Apply gets the document's fit set so that the label can be mirrored onto the fit column found
  // through the column's pairid.
  ASSERT_TRUE(ApplyColumnProperties(p, &cp, doc.model.Data()->fit, 3));
  const DataColumn* fit = doc.model.GetColumn(DOC_SET_FIT, 0, cp.pairid);
  ASSERT_NE(fit, nullptr);
  EXPECT_EQ(std::wstring(fit->label), std::wstring(25, L'L') + L" - Fit");
  // Only the upper four bits of heading are compared, so the low bits cannot affect this check.
  EXPECT_EQ(cp.heading & 0xF0, ML_HEADING_BOTH);
  // At 26 characters the suffixed label would be 32 long, and the fit column is then expected to
  // show its own name instead.
  p.label = std::wstring(26, L'L');
  ASSERT_TRUE(ApplyColumnProperties(p, &cp, doc.model.Data()->fit, 3));
  EXPECT_EQ(std::wstring(fit->label), std::wstring(fit->name));
  // A format without a notation stores nothing, not even the label.
  ml_copy_text(cp.format, L"%.3g", 16);
  ColumnProperties g = ReadColumnProperties(cp);
  g.label = L"changed";
  EXPECT_FALSE(ApplyColumnProperties(g, &cp, nullptr, 0));
  EXPECT_NE(std::wstring(cp.label), L"changed");
  // With a second argument of 1, index 1 of three columns steps to 2, but index 2 stays at 2; with
  // 0, index 0 stays at 0.
  EXPECT_EQ(StepColumnIndex(2, 1, 3), 2);
  EXPECT_EQ(StepColumnIndex(0, 0, 3), 0);
  EXPECT_EQ(StepColumnIndex(1, 1, 3), 2);
}

// ----- Series ---------------------------------------------------------------------------

TEST(SeriesRules, ChecksAndFills) {
  // filled is the number of points FillSeries writes and last is the value at the final one; a
  // non-empty message means CheckSeries refuses the input and nothing is filled.
  struct Case {
    SeriesInput in;
    int length;
    const wchar_t* message;
    int filled;
    double last;
  } cases[] = {
      {{0, true, 1, 0.1, 1}, 100, L"", 11, 0.9999999999999999},
      {{0, true, 1, 0.1, 1}, 5, L"", 5, 0.4},
      {{0, false, 1, 0.5, 1}, 100, L"", 100, 49.5},
      {{1, false, 1, 0, 10}, 4, L"", 4, 1000},
      {{0, true, 1, 0, 1}, 100, kSeriesBadIncrement, 0, 0},
      {{1, true, 1, 0.1, 1}, 100, kSeriesBadFromTo, 0, 0},
      {{0, true, 1000, 1, 1}, 100, kSeriesBadCount, 0, 0},
      {{0, true, 1e300, 1e-300, 1}, 100, kSeriesBadCount, 0, 0},
      {{0, true, 1, 2, 1}, 100, kSeriesBadIncrement, 0, 0},
  };
  for (const Case& c : cases) {
    MathContext ctx{};
    ml_init(&ctx);
    DataColumn col{};
    ASSERT_EQ(ml_vector_create(&col, c.length, 1, L"A", &ctx), 0);
    // Every status starts at 0xFF and empty at 0xFF, so the test can tell which points the fill
    // marks with 0 and see the column flagged as holding data; the point just after the last
    // filled one keeps 0xFF.
    for (int i = 0; i < c.length; ++i) col.status[i] = 0xFF;
    col.empty = 0xFF;
    int n = 0;
    // CheckSeries hands the number of points back through n; an empty message means the input is
    // accepted.
    const std::wstring m = CheckSeries(c.in, &n);
    EXPECT_EQ(m, c.message);
    if (m.empty()) {
      ASSERT_TRUE(FillSeries(c.in, n, &col));
      // Exact equality pins the rounding the fill produces: the first case expects
      // 0.9999999999999999 at its eleventh point, not 1, and the same input stops at 5 points in a
      // 5-point column.
      EXPECT_EQ(col.values[c.filled - 1], c.last);
      EXPECT_EQ(col.status[c.filled - 1], 0);
      if (c.filled < c.length) {
        EXPECT_EQ(col.status[c.filled], 0xFF);
      }
      EXPECT_EQ(col.empty, 0) << "the column holds data";
    }
    ml_vector_delete(&col, &ctx);
  }
}

// A series whose values would not all be finite numbers is refused for its
// column before any point is written; the check counts only the points
// that the column takes.
TEST(SeriesRules, ASeriesThatWouldOverflowIsRefused) {
  // refused says whether CheckSeriesValues must return kSeriesOverflow for a column of the given
  // length.
  struct Case {
    SeriesInput in;
    int length;
    bool refused;
  } cases[] = {
      {{1, false, 1, 0, 10}, 308, false},    // 1e307 at the last point
      {{1, false, 1, 0, 10}, 310, true},     // 1e309 does not exist
      {{1, true, 100, 1, 1e10}, 100, true},  // To counts 100 points
      {{1, true, 30, 1, 1e10}, 100, false},  // 30 points reach 1e290
      {{1e308, false, 1, 1e308, 1}, 2, true},
      {{-1e300, false, 1, 0, -1e10}, 40, true},
  };
  for (const Case& c : cases) {
    MathContext ctx{};
    ml_init(&ctx);
    DataColumn col{};
    ASSERT_EQ(ml_vector_create(&col, c.length, 1, L"A", &ctx), 0);
    for (int i = 0; i < c.length; ++i) {
      // Every value starts at -1 and every status at 0xFF, so a refused series can be shown to
      // have left the first point as it was.
      col.values[i] = -1;
      col.status[i] = 0xFF;
    }
    col.empty = 0xFF;
    int n = 0;
    ASSERT_EQ(CheckSeries(c.in, &n), L"");
    // The value check is tried on its own first; FillSeries must then return the opposite of
    // refused, so the fill makes the same decision.
    EXPECT_EQ(CheckSeriesValues(c.in, n, &col), c.refused ? kSeriesOverflow : L"") << c.length;
    EXPECT_EQ(FillSeries(c.in, n, &col), !c.refused);
    if (c.refused) {
      EXPECT_EQ(col.values[0], -1.0) << "nothing written";
      EXPECT_EQ(col.status[0], 0xFF);
      EXPECT_EQ(col.empty, 0xFF);
    } else {
      // When n lies between 0 and the column length only n points are checked, as with 30 points
      // in a 100-point column; otherwise, including n of 0, all points of the column are checked.
      for (int i = 0; i < (n > 0 && n < c.length ? n : c.length); ++i) EXPECT_TRUE(std::isfinite(col.values[i]));
    }
    ml_vector_delete(&col, &ctx);
  }
}

// ----- Set column values ----------------------------------------------------------------

namespace {

// A calculator over a, b and c that knows the few formulas the tests use.
class FakeCalc : public FormulaCalculator {
 public:
  // The exact formula text is matched: known formulas set *value and return 1, and any other text
  // returns 0 with a message in result. 1/(a-9) at a == 9 reports division by zero, while sqrt, ln
  // and 1/(a-5) hand back NaN or infinities as plain doubles.
  int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value) override {
    const std::wstring t = text;
    if (t == L"a*2") *value = vars[L'a'] * 2;
    else if (t == L"b+c") *value = vars[L'b'] + vars[L'c'];
    // Results that are not finite numbers, as the calculator gives them.
    else if (t == L"sqrt(9-a)") *value = std::sqrt(9 - vars[L'a']);
    else if (t == L"ln(3-a)") *value = std::log(3 - vars[L'a']);
    else if (t == L"1/(a-5)") *value = 1 / (vars[L'a'] - 5);
    else if (t == L"1/(a-9)" && vars[L'a'] == 9) {
      // The message is copied with a bound of 256 characters, so result must hold at least that
      // many.
      ml_copy_text(result, L"! Division by zero.", 256);
      return 0;
    } else if (t == L"1/(a-9)") *value = 1 / (vars[L'a'] - 9);
    else {
      ml_copy_text(result, L"! Invalid expression.", 256);
      return 0;
    }
    return 1;
  }
  // An unset letter returns false, so a caller can tell an unset variable from one holding 0.
  bool Variable(wchar_t letter, double* value) const override {
    auto it = vars.find(letter);
    if (it == vars.end()) return false;
    *value = it->second;
    return true;
  }
  void BindVariable(wchar_t letter, double value) override { vars[letter] = value; }
  // With set false the letter is erased, so a variable that was unset before a run is unset again
  // after it.
  void RestoreVariable(wchar_t letter, double value, bool set) override {
    if (set) vars[letter] = value;
    else vars.erase(letter);
  }
  // The calculator's variables by letter; tests read and write this map directly.
  std::map<wchar_t, double> vars;
};

}  // namespace

TEST(SetColumnValuesRules, SetupAndRows) {
  ColumnDoc doc;
  DataColumn* cols[3] = {&doc.Col(0, 0), &doc.Col(0, 1), &doc.Col(0, 2)};
  int32_t busy = 0;
  // Target 1 of three columns with a busy flag passes; target 3, which is past the last column,
  // and a null busy flag both give the open error.
  EXPECT_EQ(CheckFormulaSetup(cols, 3, 1, &busy), L"");
  EXPECT_EQ(CheckFormulaSetup(cols, 3, 3, &busy), kFormulaOpenError);
  EXPECT_EQ(CheckFormulaSetup(cols, 3, 1, nullptr), kFormulaOpenError);
  // With these rows inserted, the same setup that passed above now gives the dimension error.
  doc.model.InsertRow(0, 5);
  for (int k = 0; k < 420; ++k) doc.model.InsertRow(0, 5);
  EXPECT_EQ(CheckFormulaSetup(cols, 3, 1, &busy), kFormulaDimensionError);
  // ParseFormulaRows takes rows of a 100-point column: from must be below to, to must be at most
  // 99, and both must be non-negative whole numbers, so 5..5, 0..100, -1, 9e9, 1e300, 0.5 and an
  // empty field are all refused.
  struct Case {
    const wchar_t* from;
    const wchar_t* to;
    bool ok;
  } cases[] = {{L"0", L"99", true}, {L"5", L"5", false}, {L"0", L"100", false}, {L"-1", L"3", false},
               {L"0", L"9e9", false}, {L"1e300", L"2", false}, {L"0.5", L"3", false}, {L"", L"3", false}};
  for (const Case& c : cases) {
    int f = -1, t = -1;
    EXPECT_EQ(ParseFormulaRows(c.from, c.to, 100, &f, &t), c.ok) << c.from << " " << c.to;
  }
}

TEST(SetColumnValuesRules, RunBindsColumnsAndRestoresTheUsersVariables) {
  ColumnDoc doc;
  DataColumn* cols[3] = {&doc.Col(0, 0), &doc.Col(0, 1), &doc.Col(0, 2)};
  for (int p = 0; p < 100; ++p) doc.model.SetValue(0, 0, p, p + 0.123456789012345);
  FakeCalc calc;
  calc.vars[L'a'] = 1.5e-12 + 1e-27;  // more digits than "%e" keeps
  calc.vars[L'c'] = 7;                // b is not set
  int32_t busy = 0;
  velamor::testing::RecordingLog log;
  // Column 0 is bound as a and column 1 is the target, over rows 0 to 99.
  FormulaRun run = RunFormula(cols, 3, 1, 0, 99, L"a*2", &calc, &busy, &log);
  EXPECT_EQ(run.result, 1);
  // Point 42 of column 0 holds 42.123456789012345, so column 1 must get exactly twice that.
  EXPECT_EQ(doc.model.GetValue(0, 1, 42), (42 + 0.123456789012345) * 2) << "bound at full precision";
  EXPECT_EQ(doc.model.GetMask(0, 1, 42), 0);
  EXPECT_EQ(cols[1]->empty, 0);
  // Exact equality requires the user's a to come back bit for bit after the run bound the column's
  // values to it.
  EXPECT_EQ(calc.vars[L'a'], 1.5e-12 + 1e-27);
  EXPECT_EQ(calc.vars.count(L'b'), 0u) << "b was not set and is not set after";
  EXPECT_EQ(calc.vars[L'c'], 7) << "c is saved on its own although b was unset";
  // The busy flag goes back to 0 once the run ends.
  EXPECT_EQ(busy, 0);
  // A failure at the tenth point keeps the first nine and logs the calculator's text.
  for (int p = 0; p < 100; ++p) doc.model.SetValue(0, 0, p, p);
  // Column 0 now holds p at point p, so a reaches 9 at point 9 and the calculator reports division
  // by zero there; point 8 keeps 1/(8-9), which is -1.
  run = RunFormula(cols, 3, 2, 0, 99, L"1/(a-9)", &calc, &busy, &log);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.log_message, L"Cannot evaluate expression: ! Division by zero.\r\n");
  EXPECT_EQ(doc.model.GetValue(0, 2, 8), 1.0 / (8 - 9));
  EXPECT_EQ(doc.model.GetMask(0, 2, 9), 0xFF);
  // A result that is not a finite number fails that point's evaluation:
  // the points before it keep their new values, it and the rest are left.
  struct NotFinite {
    const wchar_t* formula;
    int failing;
  } not_finite[] = {{L"sqrt(9-a)", 10}, {L"ln(3-a)", 3}, {L"1/(a-5)", 5}};
  for (const NotFinite& c : not_finite) {
    // The target's masks are reset to 0xFF for each formula, so each check sees only that
    // formula's run.
    for (int p = 0; p < 100; ++p) doc.model.SetMask(0, 2, p, 0xFF);
    log.entries.clear();
    run = RunFormula(cols, 3, 2, 0, 99, c.formula, &calc, &busy, &log);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.log_message, L"Cannot evaluate expression: ! The result is not a finite number.\r\n");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].box, 1);
    // The guard keeps the check off index -1 when the very first point fails.
    if (c.failing > 0) {
      EXPECT_EQ(doc.model.GetMask(0, 2, c.failing - 1), 0);
    }
    EXPECT_EQ(doc.model.GetMask(0, 2, c.failing), 0xFF) << c.formula;
    EXPECT_EQ(doc.model.GetMask(0, 2, 99), 0xFF);
    EXPECT_EQ(busy, 0);
  }
  // One-character formulas.
  run = RunFormula(cols, 3, 2, 0, 99, L"A", &calc, &busy, &log);
  // The upper-case A reads column 0 just as a does, so point 50 gets 50.
  EXPECT_EQ(doc.model.GetValue(0, 2, 50), 50.0);
  // The constant 7 is written only over rows 0 to 9; point 10 keeps the 10 left by the run of A.
  run = RunFormula(cols, 3, 2, 0, 9, L"7", &calc, &busy, &log);
  EXPECT_EQ(doc.model.GetValue(0, 2, 9), 7.0);
  EXPECT_EQ(doc.model.GetValue(0, 2, 10), 10.0);
  // A letter the calculator does not know fails with kFormulaBadExpression in box_message rather
  // than with a log message.
  run = RunFormula(cols, 3, 2, 0, 9, L"q", &calc, &busy, &log);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.box_message, kFormulaBadExpression);
  std::wstring text;
  int back = 0;
  // The template pow(,) is six characters long and back is 2, which leaves the caret after "pow(",
  // at position 4, as the dialog test expects.
  ASSERT_TRUE(FormulaInsertion(32331, &text, &back));
  EXPECT_EQ(text, L"pow(,)");
  EXPECT_EQ(back, 2);
  // The same identifier switches the dialog's angle unit to degrees.
  EXPECT_EQ(FormulaAngleUnit(32473), ML_DEGREE);
}

// ----- Statistics -----------------------------------------------------------------------

TEST(StatisticsRules, EmptyPointsLeftOutMaskedPointsCount) {
  ColumnDoc doc;
  DataColumn& c = doc.Col(0, 1);
  for (int p = 0; p < 100; ++p) {
    // Points 0 to 3 hold 1 to 4 with status 0; the rest hold 999 with status 0xFF and are left out
    // as empty, so count is 4, sum 10 and maximum 4.
    c.values[p] = p < 4 ? p + 1 : 999;
    c.status[p] = p < 4 ? 0 : 0xFF;
  }
  c.status[3] = 0x01;  // masked, still measured
  ColumnStatistics record{};
  EXPECT_EQ(CheckStatisticsColumn(&c, &record), L"");
  ASSERT_TRUE(ComputeColumnStatistics(c, &record, &doc.ctx));
  EXPECT_EQ(record.count, 4);
  EXPECT_EQ(record.sum, 10.0);
  EXPECT_EQ(record.maximum, 4.0);
  EXPECT_EQ(record.computed, 1);
  // The formatter turns each value into an integer string, so texts[2], the sum, reads "10".
  const auto texts = StatisticsTexts(record, [](double v) { return std::to_wstring(static_cast<int>(v)); });
  EXPECT_EQ(texts[2], L"10");
  // The clipboard text is a tab-separated header row ending with Kurtosis, then a row of values
  // that begins with the count 4 and then 1, 4 and 10, each row ending in \r\n.
  const std::wstring copy = StatisticsClipboardText(record.count, texts);
  EXPECT_EQ(copy.substr(0, 7), L"Points\t");
  EXPECT_EQ(copy.substr(copy.size() - 2), L"\r\n");
  EXPECT_NE(copy.find(L"Kurtosis\r\n4\t1\t4\t10\t"), std::wstring::npos);
  // A null column gives the open error before anything is computed.
  EXPECT_EQ(CheckStatisticsColumn(nullptr, &record), kStatsOpenError);
  // With these rows inserted, the same column that was accepted above gives the dimension error.
  for (int k = 0; k < 413; ++k) doc.model.InsertRow(0, 5);
  EXPECT_EQ(CheckStatisticsColumn(&c, &record), kStatsDimensionError);
}

// ----- Import preview -------------------------------------------------------------------

TEST(ImportPreviewRules, PiecesLinesAndLimits) {
  // A line of 200 characters comes out as pieces of 93, 93 and 14, each ending in \r\n and each
  // counted as a line; a line of exactly 93 characters stays one line with no empty piece after
  // it.
  struct Case {
    std::wstring content;
    int lines;
    std::wstring text;
  } cases[] = {
      {L"a1\nb2\n", 2, L"a1\r\nb2\r\n"},
      {std::wstring(200, L'x') + L"\n", 3,
       std::wstring(93, L'x') + L"\r\n" + std::wstring(93, L'x') + L"\r\n" + std::wstring(14, L'x') + L"\r\n"},
      {std::wstring(93, L'y') + L"\nzz\n", 2, std::wstring(93, L'y') + L"\r\nzz\r\n"},  // not an empty line
      {L"a1\n\nb2\n", 2, L"a1\r\n"},
  };
  for (const Case& c : cases) {
    // The case with an empty line shows the text ending after "a1" while lines still reads 2.
    const PreviewResult r = PreviewOfText(c.content, true);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.text, c.text);
  }
  // 600 lines of "12" give a count of 513 and keep 512 lines of 3 characters each, so with false
  // the line ends are not turned into \r\n as in the cases above.
  std::wstring many;
  for (int i = 0; i < 600; ++i) many += L"12\n";
  const PreviewResult r = PreviewOfText(many, false);
  EXPECT_EQ(r.lines, 513);
  EXPECT_EQ(r.text.size(), 512u * 3);
}

TEST(ImportPreviewRules, FileSizesAndInformation) {
  const velamor::testing::ScratchDir dir("velamor-import");
  // A newline goes in every tenth byte, so the file is lines of nine '1' characters.
  auto write = [&](const std::string& name, size_t bytes) {
    std::string content(bytes, '1');
    for (size_t i = 9; i < bytes; i += 10) content[i] = '\n';
    return dir.write(name, content);
  };
  velamor::testing::RecordingLog log;
  // A 4-byte file is refused as an invalid size, and so is one of 95232 bytes, while 1024 bytes
  // are read.
  EXPECT_FALSE(ReadTextFilePreview(write("four.txt", 4), true, &log).ok);
  EXPECT_NE(log.All().find(L"Couldn't read file: invalid size.\r\n"), std::wstring::npos);
  EXPECT_FALSE(ReadTextFilePreview(write("big.txt", 95232), true, &log).ok);
  const PreviewResult ok = ReadTextFilePreview(write("ok.txt", 1024), true, &log);
  ASSERT_TRUE(ok.ok);
  EXPECT_NE(log.All().find(L"Text file read: "), std::wstring::npos);
  // Sizes up to 1024 bytes are shown in bytes; at 1025 the size is shown as 1 KB.
  EXPECT_EQ(FileInfoLine(ok.status).substr(0, 22), L"Size: 1024 B, Created:");
  FileStatus kb = ok.status;
  kb.size = 1025;
  EXPECT_EQ(FileInfoLine(kb).substr(0, 20), L"Size: 1 KB, Created:");
  // A missing file fails with the system's description in the last log entry, and that entry goes
  // to a message box.
  EXPECT_FALSE(ReadTextFilePreview(dir.wpath("missing.txt"), true, &log).ok);
  ASSERT_FALSE(log.entries.empty());
  EXPECT_EQ(log.entries.back().text.substr(0, 20), L"Couldn't read file: ") << "with the system's description";
  EXPECT_EQ(log.entries.back().box, 1);
  // A file time always formats to 19 characters; here it is tried with 0.
  EXPECT_EQ(FormatFileTime(0).size(), 19u);
  // ';' is separator index 1; index 2 gives a space, and index 7 gives back the character passed
  // in.
  EXPECT_EQ(SeparatorIndex(L';'), 1);
  EXPECT_EQ(SeparatorOfIndex(2, L'\t'), L' ');
  EXPECT_EQ(SeparatorOfIndex(7, L';'), L';');
}
