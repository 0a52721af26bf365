// The ASCII column import: line ends, separators, titles, skipped lines and
// the note, short rows, limits, encodings, number formats and every failure.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "fl_test_files.h"

using fl_test::Columns;
using fl_test::import;
using fl_test::Outcome;
using fl_test::ScratchDir;

namespace {

// Formats the pattern n times, passing the row index three times, so a pattern may use up to three
// %d. snprintf cuts off any line longer than 127 characters.
std::string rows_of(int n, const char* pattern) {
  std::string s;
  char line[128];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, pattern, i, i, i);
    s += line;
  }
  return s;
}

}  // namespace

TEST(AsciiImport, ReadsRowsWithLfOrCrLfAlike) {
  // The third file mixes CR LF and LF endings and has no newline at its end. It must read the same
  // 3 rows as the other two files.
  const char* files[] = {"1.5 2.5 3.5\n4 5 6\n7 8 9\n", "1.5 2.5 3.5\r\n4 5 6\r\n7 8 9\r\n",
                         "1.5 2.5 3.5\r\n4 5 6\n7 8 9"};
  for (const char* content : files) {
    SCOPED_TRACE(content);
    ScratchDir dir;
    Columns cols(3, 100);
    const Outcome o = import(dir.write("a.txt", content), cols, L' ');
    EXPECT_EQ(o.result, 3);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.rows, 3);
    // The final message counts the rows read, 3 here.
    EXPECT_EQ(o.message, L"Data read from file: 3 lines.");
    const double want[3][3] = {{1.5, 4, 7}, {2.5, 5, 8}, {3.5, 6, 9}};
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(cols[c].length, 3);
      EXPECT_EQ(cols[c].first, 0);
      EXPECT_EQ(cols[c].last, 2);
      EXPECT_EQ(cols[c].empty, 0);
      for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(cols[c].values[r], want[c][r]);
        EXPECT_EQ(cols[c].status[r], ML_POINT_VALID);
      }
    }
  }
}

TEST(AsciiImport, SplitsFieldsAtTheSeparator) {
  struct Case {
    const char* name;
    wchar_t sep;
    const char* content;
    double row1[3];
  };
  const Case cases[] = {
      {"tab", L'\t', "1\t2\t3\n10\t20\t30\n", {10, 20, 30}},
      {"blank run counts once", L' ', "1 2 3\n10    20   30\n", {10, 20, 30}},
      {"leading blanks and tabs", L' ', "1 2 3\n \t 10 20 30\n", {10, 20, 30}},
      {"trailing blanks, tabs and CR", L'\t', "1\t2\t3\n10\t20\t30 \t \r\r\n", {10, 20, 30}},
      {"semicolon", L';', "1;2;3\n10;20;30\n", {10, 20, 30}},
      {"comma keeps blanks inside a field", L',', "1,2,3\n10, 20 ,30\n", {10, 20, 30}},
      {"blank inside tab fields", L'\t', "1\t2\t3\n1e1 \t 2e1\t3e1\n", {10, 20, 30}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    Columns cols(3, 10);
    const Outcome o = import(dir.write("s.txt", k.content), cols, k.sep);
    ASSERT_EQ(o.status, 0) << std::string(o.message.begin(), o.message.end());
    ASSERT_EQ(o.result, 2);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(cols[c].values[0], c + 1.0);
      EXPECT_EQ(cols[c].values[1], k.row1[c]);
      EXPECT_EQ(cols[c].status[1], ML_POINT_VALID);
    }
  }
}

TEST(AsciiImport, EachTabEndsOneFieldWhileBlankRunsMerge) {
  const uint8_t E = ML_POINT_NEW;
  // In each case the first row has three fields, and the row under test is the second. With tab
  // separators, "\t20\t30" puts 20 and 30 in columns 0 and 1 and leaves column 2 empty. "10\t\t30"
  // leaves column 1 empty.
  const struct {
    const char* name;
    wchar_t sep;
    const char* row;
    double want[3];
    uint8_t status[3];
  } cases[] = {
      {"two tabs leave an empty point", L'\t', "10\t\t30\n", {10, 0, 30}, {0, E, 0}},
      {"a leading tab is no field", L'\t', "\t20\t30\n", {20, 30, 0}, {0, 0, E}},
      {"leading tabs and blanks are no field", L'\t', "\t \t20\t30\t40\n", {20, 30, 40}, {0, 0, 0}},
      {"leading blanks before a tab field", L'\t', "  10\t20\t30\n", {10, 20, 30}, {0, 0, 0}},
      {"blank run counts once", L' ', "10   20  30\n", {10, 20, 30}, {0, 0, 0}},
      {"leading tabs before blank fields", L' ', "\t\t10 20 30\n", {10, 20, 30}, {0, 0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    Columns cols(3, 10);
    const std::string first = k.sep == L'\t' ? "1\t2\t3\n" : "1 2 3\n";
    const Outcome o = import(dir.write("tab.txt", first + k.row), cols, k.sep);
    ASSERT_EQ(o.status, 0) << std::string(o.message.begin(), o.message.end());
    ASSERT_EQ(o.result, 2);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(cols[c].status[1], k.status[c]) << c;
      EXPECT_EQ(cols[c].values[1], k.want[c]) << c;
    }
  }
  // Tabs at the start of the first row count no field either.
  ScratchDir dir;
  Columns two(2, 10);
  // The leading tab of "\t22" is skipped, so 22 lands in column 0 and column 1 of row 0 is an
  // empty point.
  EXPECT_EQ(import(dir.write("f.txt", "\t22\n3\t4\n"), two, L'\t').result, 2);
  EXPECT_EQ(two[0].values[0], 22);
  EXPECT_EQ(two[0].status[0], 0);
  EXPECT_EQ(two[1].status[0], E);
  Columns one(1, 10);
  const Outcome o = import(dir.write("g.txt", "\t22\n3\t4\n"), one, L'\t');
  EXPECT_EQ(o.message, L"Data read from file: 2 lines.");
  EXPECT_EQ(one[0].values[0], 22);
  // After its leading tab is skipped, "\t22\t\t5" still holds 22, an empty field and 5: three
  // fields for one column, which is refused.
  EXPECT_EQ(import(dir.write("g2.txt", "\t22\t\t5\n3\t4\n"), one, L'\t').message,
            L"Data size outside limits.\r\nLine 1 holds 3 fields, more than the 1 column it is read into.");
  // A first row of nothing but tabs and blanks holds no value.
  Columns three(3, 10);
  EXPECT_EQ(import(dir.write("h.txt", "\t\t \n3\t4\n"), three, L'\t').message,
            L"Data format not valid.\r\nLine 1, field 1 is empty: the first row holds no value.");
}

TEST(AsciiImport, EmptyFieldsWithOtherSeparatorsAreEmptyPoints) {
  ScratchDir dir;
  Columns cols(3, 10);
  // Traced by row: "1;;3" empties column 1, ";5;6" empties column 0, and "7;8;" empties column 2.
  // Row 3 is complete.
  const Outcome o = import(dir.write("e.csv", "1;;3\n;5;6\n7;8;\n10;11;12\n"), cols, L';');
  ASSERT_EQ(o.status, 0) << std::string(o.message.begin(), o.message.end());
  ASSERT_EQ(o.result, 4);
  const uint8_t E = ML_POINT_NEW;
  const uint8_t want_status[3][4] = {{0, E, 0, 0}, {E, 0, 0, 0}, {0, 0, E, 0}};
  // Every empty point is read as the value 0.
  const double want[3][4] = {{1, 0, 7, 10}, {0, 5, 8, 11}, {3, 6, 0, 12}};
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(cols[c].length, 4);
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(cols[c].status[r], want_status[c][r]) << c << "," << r;
      EXPECT_EQ(cols[c].values[r], want[c][r]) << c << "," << r;
    }
  }
}

TEST(AsciiImport, ShortRowsLeaveEmptyPointsInTheirOwnRow) {
  // The 9 of the last row must stay in row 2, and every column ends with 3 points.
  const struct {
    wchar_t sep;
    const char* content;
  } cases[] = {{L' ', "1 2 3\n4 5\n7 8 9\n"}, {L'\t', "1\t2\t3\n4\t5\t\n7\t8\t9\n"}, {L';', "1;2;3\n4;5\n7;8;9\n"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.content);
    ScratchDir dir;
    Columns cols(3, 100);
    // Old values in the columns must not show through.
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 100; ++r) {
        cols[c].values[r] = -1;
        cols[c].status[r] = 0;
      }
    }
    const Outcome o = import(dir.write("short.txt", k.content), cols, k.sep);
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(o.result, 3);
    for (int c = 0; c < 3; ++c) ASSERT_EQ(cols[c].length, 3);
    EXPECT_EQ(cols[1].values[1], 5);
    EXPECT_EQ(cols[2].status[1], ML_POINT_NEW);
    // An empty point reads as 0, not as the -1 put there beforehand.
    EXPECT_EQ(cols[2].values[1], 0);
    EXPECT_EQ(cols[2].values[2], 9);
    EXPECT_EQ(cols[2].status[2], ML_POINT_VALID);
  }
}

TEST(AsciiImport, FewerFieldsThanColumnsLeavesTheRestEmpty) {
  ScratchDir dir;
  Columns cols(3, 100);
  // The first row has two fields, so column 2 starts with empty points. Only the first row is held
  // against the column count: the four fields of the third row are not refused.
  const Outcome o = import(dir.write("two.txt", "1 2\n3 4\n5 6 7 8\n"), cols, L' ');
  ASSERT_EQ(o.status, 0);
  ASSERT_EQ(o.result, 3);
  ASSERT_EQ(cols[2].length, 3);
  EXPECT_EQ(cols[2].status[0], ML_POINT_NEW);
  EXPECT_EQ(cols[2].status[1], ML_POINT_NEW);
  // A later row may reach further; fields beyond the column count are ignored.
  EXPECT_EQ(cols[2].values[2], 7);
  EXPECT_EQ(cols[2].status[2], ML_POINT_VALID);
}

TEST(AsciiImport, ColumnsHoldExactlyTheRowsRead) {
  const struct {
    int rows;
    int length;
  } cases[] = {{1, 100}, {2, 100}, {3, 100}, {100, 100}, {150, 100}, {50, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.rows);
    ScratchDir dir;
    Columns cols(2, k.length);
    const Outcome o = import(dir.write("n.txt", rows_of(k.rows, "%d.25 %d.5\n")), cols, L' ');
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.result, k.rows);
    EXPECT_EQ(o.rows, k.rows);
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(cols[c].length, k.rows);
      EXPECT_EQ(cols[c].last, k.rows - 1);
      // Values of the form i.25 and i.5 are exact in binary, so exact equality holds.
      EXPECT_EQ(cols[c].values[k.rows - 1], (k.rows - 1) + (c == 0 ? 0.25 : 0.5));
      EXPECT_EQ(cols[c].status[k.rows - 1], ML_POINT_VALID);
    }
  }
}

TEST(AsciiImport, StopsAtTheRowLimit) {
  ScratchDir dir;
  Columns cols(3, 100);
  // 10000 rows, of which the read stops at 8192. The message stays at "Data reading..." and shows
  // no line count, though the status is 0.
  const Outcome o = import(dir.write("big.txt", rows_of(10000, "%d 1 2\n")), cols, L' ');
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.result, 8192);
  EXPECT_EQ(o.rows, 8192);
  EXPECT_EQ(o.message, L"Data reading...");
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(cols[c].length, 8192);
    EXPECT_EQ(cols[c].empty, 0);
  }
  EXPECT_EQ(cols[0].values[8191], 8191);

  // At the limit with short rows the result still counts every row read.
  Columns short_cols(3, 100);
  // The rows here have two fields each. Column 2 still grows to 8192 points, all of them empty.
  const Outcome s = import(dir.write("big2.txt", rows_of(9000, "%d 1\n")), short_cols, L' ');
  EXPECT_EQ(s.result, 8192);
  EXPECT_EQ(short_cols[2].length, 8192);
}

TEST(AsciiImport, DataEndsAtAShortOrTooLongLine) {
  // Each case has two good rows and then a line that ends the data: an empty line, "5 " with its
  // LF (three characters), or 900 digits. The rows after that line are not read.
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty line", "1 2\n3 4\n\n5 6\n"},
      {"line of three characters", "1 2\n3 4\n5 \n7 8\n"},
      {"too long line", "1 2\n3 4\n" + std::string(900, '7') + "\n9 9\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    Columns cols(2, 10);
    const Outcome o = import(dir.write("end.txt", k.content), cols, L' ');
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(cols[0].length, 2);
    // Rows follow: the message says the file was not read to its end.
    EXPECT_EQ(o.message, L"Data reading...");
  }
}

TEST(AsciiImport, ReadsFieldsByTheNumberRules) {
  const struct {
    const char* field;
    double value;
  } cases[] = {
      {"5", 5},   {"-3.5e-3", -3.5e-3},
      {"+7", 7},  {"1e-999", 0.0}, {"1234567890123456789012345678901", 1234567890123456789012345678901.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.field);
    ScratchDir dir;
    Columns cols(2, 5);
    const Outcome o = import(dir.write("f.txt", std::string("1;") + k.field + "\n2;3\n"), cols, L';');
    ASSERT_EQ(o.status, 0) << std::string(o.message.begin(), o.message.end());
    EXPECT_DOUBLE_EQ(cols[1].values[0], k.value);
  }
}

TEST(AsciiImport, RefusesFieldsThatAreNoFiniteNumber) {
  const char* fields[] = {"1e999", "-1e999", "nan", "NaN", "-nan", "inf", "-Infinity"};
  for (const char* field : fields) {
    for (int row = 0; row < 2; ++row) {
      SCOPED_TRACE(std::string(field) + (row == 0 ? " in the first row" : " in a later row"));
      ScratchDir dir;
      Columns cols(2, 5);
      // The bad field sits either in the first row or in a later row, since the first row goes
      // through its own checks.
      const std::string content = row == 0 ? std::string("1 ") + field + "\n2 3\n" : std::string("1 2\n3 ") + field + "\n";
      const Outcome o = import(dir.write("bad.txt", content), cols, L' ');
      EXPECT_EQ(o.result, 0);
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.message, L"Data format not valid.\r\nLine " + std::to_wstring(row + 1) + L", field 2: \"" +
                               std::wstring(field, field + std::strlen(field)) +
                               L"\" cannot be read as a finite number.");
      // Whatever the refusal, no NaN or infinity is stored at the row of the bad field.
      for (int c = 0; c < 2; ++c) EXPECT_FALSE(std::isnan(cols[c].values[row]) || std::isinf(cols[c].values[row]));
      if (row == 1) {
        EXPECT_EQ(cols[0].values[0], 1);  // the rows before stay
      }
    }
  }
}

// The refusal of a field names the file's line (from 1: the skipped lines
// and the title line count) and the field (from 1) with its text, so that
// the value can be found in a file of many lines.
TEST(AsciiImport, RefusalNamesTheLineAndTheField) {
  const std::string long_field(40, '7');
  struct Case {
    const char* what;
    int bad_row;  // data row, from 0
    std::string field;
    int column;  // from 0
    int skip, titles;
    wchar_t sep;
    const wchar_t* why;
  } cases[] = {
      {"nan on line 3", 2, "nan", 1, 0, 0, L'\t', L"Line 3, field 2: \"nan\" cannot be read as a finite number."},
      {"inf on line 700", 699, "inf", 2, 0, 0, L'\t', L"Line 700, field 3: \"inf\" cannot be read as a finite number."},
      {"after skipped lines and titles", 2, "-inf", 0, 4, 1, L'\t',
       L"Line 8, field 1: \"-inf\" cannot be read as a finite number."},
      {"a value out of range", 9, "1e400", 1, 0, 1, L';',
       L"Line 11, field 2: \"1e400\" cannot be read as a finite number."},
      {"blank separators", 3, "NAN", 2, 1, 0, L' ', L"Line 5, field 3: \"NAN\" cannot be read as a finite number."},
      {"a field too long", 5, long_field, 1, 0, 0, L'\t',
       L"Line 6, field 2: \"7777777777777777777777777...\" holds 40 characters; a field holds at most 31."},
      {"a field of 32 characters in the first row", 0, "12345678901234567890123456789012", 1, 0, 0, L' ',
       L"Line 1, field 2: \"1234567890123456789012345...\" holds 32 characters; a field holds at most 31."},
      {"a word in the first row", 0, "nan", 0, 2, 0, L'\t',
       L"Line 3, field 1: \"nan\" cannot be read as a finite number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    for (int i = 0; i < c.skip; ++i) text += "a line skipped\n";
    if (c.titles) text += std::string("F") + static_cast<char>(c.sep) + "CP" + static_cast<char>(c.sep) + "G\n";
    // The 1000 rows place bad row 699 deep in the file and make the 5-point columns grow.
    for (int r = 0; r < 1000; ++r) {
      std::string fields[3] = {std::to_string(r + 1), "1e-9", "2.5e-6"};
      if (r == c.bad_row) fields[c.column] = c.field;
      text += fields[0] + static_cast<char>(c.sep) + fields[1] + static_cast<char>(c.sep) + fields[2] + "\n";
    }
    ScratchDir dir;
    Columns cols(3, 5);
    const Outcome o = import(dir.write("many.txt", text), cols, c.sep, c.skip, c.titles);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.message, std::wstring(L"Data format not valid.\r\n") + c.why);
  }
  // A line of characters beyond ASCII is named the same way (a lone
  // character that is no digit is no number).
  ScratchDir dir;
  Columns cols(2, 5);
  const Outcome o = import(dir.write("u.txt", "1 2\n3 4\n5 -nan\n"), cols, L' ');
  EXPECT_EQ(o.message, L"Data format not valid.\r\nLine 3, field 2: \"-nan\" cannot be read as a finite number.");
  // µ comes as the two UTF-8 bytes and is named as one character. Its message reads "is not a
  // number", not the "cannot be read as a finite number" given for -nan.
  const Outcome u = import(dir.write("u2.txt", "1 2\n3 4\n\xC2\xB5 -nan\n"), cols, L' ');
  EXPECT_EQ(u.message, L"Data format not valid.\r\nLine 3, field 1: \"\u00B5\" is not a number.");
}

TEST(AsciiImport, ReportsEveryFailure) {
  const struct {
    const char* name;
    std::string content;
    wchar_t sep;
    int count;
    int result_status;
    const wchar_t* message;
  } cases[] = {
      {"file of 4 bytes", "1 2\n", L' ', 2, 1, L"Data size outside limits."},
      {"first line too short", "5\n6 7 8 9\n", L' ', 2, 1, L"Data reading..."},
      {"first line of 2 characters and LF", "12\n12345\n", L' ', 1, 1, L"Data reading..."},
      {"first line too long", std::string(840, '1') + "\n1 2\n", L' ', 2, 1, L"Data reading..."},
      {"more fields than columns", "1 2 3\n4 5 6\n", L' ', 2, 1,
       L"Data size outside limits.\r\nLine 1 holds 3 fields, more than the 2 columns it is read into."},
      {"trailing separator counts a field", "1;2;\n4;5\n", L';', 2, 1,
       L"Data size outside limits.\r\nLine 1 holds 3 fields, more than the 2 columns it is read into."},
      {"blank first line", "    \n1 2\n", L' ', 2, 1,
       L"Data format not valid.\r\nLine 1, field 1 is empty: the first row holds no value."},
      {"bad field in row 3", "1 2\n3 4\n5 1e400\n", L' ', 2, 1,
       L"Data format not valid.\r\nLine 3, field 2: \"1e400\" cannot be read as a finite number."},
      {"column count 0", "1 2\n3 4\n", L' ', 0, 1, L"Data size outside limits."},
      {"column count 27", "1 2\n3 4\n", L' ', 27, 1, L"Data size outside limits."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    // 27 columns, so that the column count alone decides the cases with 0 and 27.
    Columns cols(27, 5);
    const Outcome o = import(dir.write("x.txt", k.content), cols, k.sep, 0, 0, nullptr, k.count);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.status, k.result_status);
    EXPECT_EQ(o.message, k.message);
  }

  ScratchDir dir;
  Columns cols(2, 5);
  // A missing file and a folder both give the size message, just as a file that is too small does.
  EXPECT_EQ(import(dir.wpath("missing.txt"), cols, L' ').message, L"Data size outside limits.");
  EXPECT_EQ(import(fl_test::widen("/tmp"), cols, L' ').message, L"Data size outside limits.");
  const std::wstring good = dir.write("good.txt", "1 2\n3 4\n");

  MathContext ctx;
  ml_init(&ctx);
  int n = 2, rows = 0;
  // A null column array, count pointer or rows pointer is each refused with "Invalid column." and
  // status 1. The status is cleared between these calls so that each one runs.
  EXPECT_EQ(fl_import_asciiv(good.c_str(), nullptr, &n, &rows, nullptr, L' ', 0, 0, &ctx), 0);
  EXPECT_STREQ(ctx.message, L"Invalid column.");
  ctx.status = 0;
  EXPECT_EQ(fl_import_asciiv(good.c_str(), cols.data(), nullptr, &rows, nullptr, L' ', 0, 0, &ctx), 0);
  EXPECT_STREQ(ctx.message, L"Invalid column.");
  ctx.status = 0;
  EXPECT_EQ(fl_import_asciiv(good.c_str(), cols.data(), &n, nullptr, nullptr, L' ', 0, 0, &ctx), 0);
  EXPECT_STREQ(ctx.message, L"Invalid column.");
  EXPECT_EQ(ctx.status, 1);

  // A column to be filled that holds no points.
  Columns empty(2, 0);
  ctx.status = 0;
  // The columns to be filled hold 0 points, which is refused like the null pointers are.
  EXPECT_EQ(fl_import_asciiv(good.c_str(), empty.data(), &n, &rows, nullptr, L' ', 0, 0, &ctx), 0);
  EXPECT_STREQ(ctx.message, L"Invalid column.");

  // A call while the status is set changes nothing.
  ctx.status = 1;
  ml_message(&ctx, L"earlier");
  EXPECT_EQ(fl_import_asciiv(good.c_str(), cols.data(), &n, &rows, nullptr, L' ', 0, 0, &ctx), 0);
  EXPECT_STREQ(ctx.message, L"earlier");
  // The columns keep their old length of 5, so this call wrote nothing into them.
  EXPECT_EQ(cols[0].length, 5);
}

TEST(AsciiImport, TracingAppendsTheTag) {
  ScratchDir dir;
  Columns cols(2, 5);
  fl_trace = 1;
  const Outcome o = import(dir.write("t.txt", "1 2 3\n"), cols, L' ');
  fl_trace = 0;
  // The tag is appended after the detail line, with three blanks before it.
  EXPECT_EQ(o.message,
            L"Data size outside limits.\r\nLine 1 holds 3 fields, more than the 2 columns it is read into.   "
            L"[fl_import_asciiv]");
  fl_trace = 1;
  const Outcome r = import(dir.write("r.txt", "5\n6 7 8\n"), cols, L' ');
  fl_trace = 0;
  EXPECT_EQ(r.message, L"Data reading...   [fl_import_asciiv]");
}

TEST(AsciiImport, FailureKeepsTheRowsBefore) {
  ScratchDir dir;
  Columns cols(2, 5);
  // The 35 x's of row 3 go past the 31-character limit. The first three rows fit in the old length
  // of 5, so that length stays.
  const Outcome o = import(dir.write("p.txt", "1 2\n3 4\n5 6\n7 xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"), cols, L' ');
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(cols[0].values[2], 5);
  EXPECT_EQ(cols[1].values[2], 6);
  EXPECT_EQ(cols[0].length, 5);
}

TEST(AsciiImport, SkippedLinesGoIntoTheDatedNote) {
  ScratchDir dir;
  Columns cols(2, 5);
  wchar_t note[FL_NOTE_CAPACITY];
  ml_copy_text(note, L"old text", FL_NOTE_CAPACITY);
  const std::wstring path = dir.write("n.txt", "Sample 7\r\nT = 300 K\n1 2\n3 4\n");
  DateTimeRecord before{};
  // The date is taken before the import, so the comparison holds as long as the day does not
  // change during the call.
  fl_get_datetime(&before);
  const Outcome o = import(path, cols, L' ', 2, 0, note);
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.result, 2);
  EXPECT_EQ(cols[0].values[0], 1);
  // "[dd/mm/yyyy hh:mm:ss]" CR LF, the path, CR LF, then each skipped line with CR LF.
  const std::wstring text = note;
  ASSERT_GE(text.size(), 23u);
  wchar_t want[32];
  std::swprintf(want, 32, L"[%02d/%02d/%04d ", before.day, before.month, before.year);
  EXPECT_EQ(text.substr(0, 12), want);
  // Indexes 12 to 19 hold hh:mm:ss, so only the digits and colons are checked there. The hour
  // itself may differ from the one in `before`.
  for (size_t i : {12u, 13u, 15u, 16u, 18u, 19u}) EXPECT_TRUE(std::iswdigit(text[i])) << i;
  EXPECT_EQ(text[14], L':');
  EXPECT_EQ(text[17], L':');
  // CR LF follows each part, even for a skipped line that ended in a plain LF.
  EXPECT_EQ(text.substr(20), L"]\r\n" + path + L"\r\nSample 7\r\nT = 300 K\r\n");
}

TEST(AsciiImport, NoteStopsTakingLinesAtItsRoom) {
  ScratchDir dir;
  Columns cols(1, 5);
  wchar_t note[FL_NOTE_CAPACITY];
  std::string content;
  // 20 lines of 98 letters, 'a' to 't', need 2000 characters with their CR LF, which is more than
  // the note's 1023. The first line fits, the twentieth does not, and the note still ends on a
  // whole CR LF.
  for (int i = 0; i < 20; ++i) content += std::string(98, 'a' + i) + "\n";
  content += "1.5\n2.5\n";
  const Outcome o = import(dir.write("room.txt", content), cols, L' ', 20, 0, note);
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(cols[0].values[0], 1.5);
  const std::wstring text = note;
  EXPECT_LE(text.size(), 1023u);
  EXPECT_NE(text.find(std::wstring(98, L'a')), std::wstring::npos);
  EXPECT_EQ(text.find(std::wstring(98, L't')), std::wstring::npos);
  EXPECT_EQ(text.substr(text.size() - 2), L"\r\n");
}

TEST(AsciiImport, TitleLineGivesTheLabels) {
  const struct {
    const char* name;
    wchar_t sep;
    std::string content;
    const wchar_t* labels[3];
  } cases[] = {
      {"tabs", L'\t', "F (Hz)\tCP (F)\tG (S)\n1\t2\t3\n", {L"F (Hz)", L"CP (F)", L"G (S)"}},
      {"blank runs", L' ', "  F   CP  G  \n1 2 3\n", {L"F", L"CP", L"G"}},
      {"CR LF", L';', "F;CP;G\r\n1;2;3\r\n", {L"F", L"CP", L"G"}},
      {"UTF-8 label", L'\t', "Fr\xC3\xA9quence\t\xCE\xA9\tG\n1\t2\t3\n", {L"Fr\u00E9quence", L"\u03A9", L"G"}},
      {"Latin-1 byte", L'\t', "T (\xB0""C)\tCP\tG\n1\t2\t3\n", {L"T (\u00B0C)", L"CP", L"G"}},
      {"more tokens than columns", L' ', "A B C D E\n1 2 3\n", {L"A", L"B", L"C"}},
      {"empty token with semicolons", L';', "A;;C\n1;2;3\n", {L"A", L"", L"C"}},
      {"empty token with tabs", L'\t', "A\t\tC\n1\t2\t3\n", {L"A", L"", L"C"}},
      {"a leading tab is no label", L'\t', "\tB\tC\n1\t2\t3\n", {L"B", L"C", L"old"}},
      {"a blank run in a title line counts once", L' ', "A  C\n1 2 3\n", {L"A", L"C", L"old"}},
      {"31 characters", L' ', "A " + std::string(31, 'x') + " C\n1 2 3\n", {L"A", L"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", L"C"}},
      {"32 characters end the line", L' ', "A " + std::string(32, 'x') + " C\n1 2 3\n", {L"A", L"old", L"old"}},
      {"short title line is skipped", L' ', "AB\n1 2 3\n", {L"old", L"old", L"old"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    Columns cols(3, 5);
    for (int c = 0; c < 3; ++c) ml_copy_text(cols[c].label, L"old", 32);
    const Outcome o = import(dir.write("t.txt", k.content), cols, k.sep, 0, 1);
    ASSERT_EQ(o.status, 0) << std::string(o.message.begin(), o.message.end());
    // Each file has one data row after its title line.
    EXPECT_EQ(o.result, 1);
    for (int c = 0; c < 3; ++c) EXPECT_STREQ(cols[c].label, k.labels[c]) << c;
    EXPECT_EQ(cols[0].values[0], 1);
  }
}

TEST(AsciiImport, TextEncodingsOfDataLines) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" "1 2\n3 4\n"},
      {"UTF-16 LE", std::string("\xFF\xFE" "1\0 \0" "2\0\r\0\n\0" "3\0 \0" "4\0\n\0", 20)},
      {"UTF-16 BE", std::string("\xFE\xFF" "\0" "1\0 \0" "2\0\n" "\0" "3\0 \0" "4\0\n", 18)},
      {"a 0x1A byte is an ordinary character", "1 2\n3 4\n\x1A\x1A\x1A\x1A\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    Columns cols(2, 5);
    const Outcome o = import(dir.write("enc.txt", k.content), cols, L' ');
    if (std::string(k.name).find("0x1A") != std::string::npos) {
      // "\x1A\x1A\x1A\x1A" reads as a third row, whose field is no number.
      EXPECT_EQ(o.result, 0);
      EXPECT_EQ(o.message, L"Data format not valid.\r\nLine 3, field 1: \"\x1A\x1A\x1A\x1A\" is not a number.");
      continue;
    }
    ASSERT_EQ(o.status, 0) << std::string(o.message.begin(), o.message.end());
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(cols[0].values[0], 1);
    EXPECT_EQ(cols[1].values[1], 4);
  }
}

TEST(AsciiImport, ColumnFormatsFollowTheValues) {
  ScratchDir dir;
  Columns cols(3, 5);
  // Column 0 holds 1, 2 and 3 and takes %.9f. The 1e-7 of column 1 and the 5e5 of column 2 each
  // turn that column to %.5e.
  const Outcome o = import(dir.write("fmt.txt", "1 2 0\n2 1e-7 0\n3 4 5e5\n"), cols, L' ');
  ASSERT_EQ(o.status, 0);
  EXPECT_STREQ(cols[0].format, L"%.9f");
  EXPECT_STREQ(cols[1].format, L"%.5e");  // one small value turns it for good
  EXPECT_STREQ(cols[2].format, L"%.5e");

  // A fixed format too short for a value in the fixed range: the value
  // formats as zero, so the column takes the exponent format.
  Columns short_fixed(2, 5);
  const std::wstring path = dir.write("fmt2.txt", "0.001 5\n");
  MathContext ctx;
  ml_init(&ctx);
  // ml_fixed_format is a global, so it is put back to %.9f right after the call, even if the
  // import failed.
  ml_copy_text(ml_fixed_format, L"%.2f", 16);
  int count = 2, rows = 0;
  fl_import_asciiv(path.c_str(), short_fixed.data(), &count, &rows, nullptr, L' ', 0, 0, &ctx);
  ml_copy_text(ml_fixed_format, L"%.9f", 16);
  ASSERT_EQ(ctx.status, 0);
  // 0.001 printed with %.2f gives 0.00, so column 0 switches to the exponent format, while 5 keeps
  // the shortened fixed format.
  EXPECT_STREQ(short_fixed[0].format, L"%.5e");
  EXPECT_STREQ(short_fixed[1].format, L"%.2f");
}

namespace {
int g_pumps = 0;
void count_pump() { ++g_pumps; }
}  // namespace

TEST(AsciiImport, DrainsMessagesEvery101RowsWhilePumpIsSet) {
  ScratchDir dir;
  std::string content;
  for (int i = 0; i < 102; ++i) content += "skip\n";
  content += rows_of(303, "%d 1\n");
  const std::wstring path = dir.write("pump.txt", content);
  ml_set_pump_callback(&count_pump);
  for (int pump = 0; pump < 2; ++pump) {
    Columns cols(2, 5);
    MathContext ctx;
    ml_init(&ctx);
    ctx.pump = static_cast<uint8_t>(pump);
    int n = 2, rows = 0;
    g_pumps = 0;
    EXPECT_EQ(fl_import_asciiv(path.c_str(), cols.data(), &n, &rows, nullptr, L' ', 102, 0, &ctx), 303);
    // Skipped lines 0 and 101, rows 101 and 202.
    EXPECT_EQ(g_pumps, pump == 1 ? 4 : 0);
  }
  ml_set_pump_callback(nullptr);
}

TEST(AsciiImport, ReadsTheFixtureFile) {
  // Written by a Windows tool: CR LF, a skipped header, titles with a
  // Latin-1 byte and a tab-separated body with a short row.
  Columns cols(3, 100);
  wchar_t note[FL_NOTE_CAPACITY] = L"";
  const Outcome o =
      import(fl_test::widen(VELAMOR_TEST_DATA "/admittance_crlf.txt"), cols, L'\t', 2, 1, note);
  ASSERT_EQ(o.status, 0) << std::string(o.message.begin(), o.message.end());
  EXPECT_EQ(o.result, 5);
  EXPECT_STREQ(cols[0].label, L"F (Hz)");
  EXPECT_STREQ(cols[1].label, L"CP (\u00B5F)");
  EXPECT_EQ(cols[0].values[4], 1e5);
  EXPECT_EQ(cols[2].status[3], ML_POINT_NEW);
  // The note must hold a skipped line whose Latin-1 é was decoded, with CR LF after it.
  EXPECT_NE(std::wstring(note).find(L"Sample: Z\u00E9olite 4\r\n"), std::wstring::npos);
}

TEST(AsciiImport, GrowingColumnsKeepTheirRecord) {
  ScratchDir dir;
  Columns cols(2, 3);
  DataColumn& c = cols[1];
  const int id = c.id;
  c.xid = 1;
  c.pairid = 4;
  c.linkid = 5;
  c.mark = 6;
  c.kind = ML_KIND_Y | 0x02;
  c.heading = ML_HEADING_BOTH;
  // empty is set to 0xFF beforehand. After the import it must be 0, while the other fields set
  // here come through unchanged.
  c.empty = 0xFF;
  ml_copy_text(c.name, L"CP", 16);
  ml_copy_text(c.formula, L"a*2", 64);
  // 500 rows in 3-point columns force the column to grow, and the title line's second token
  // becomes its label.
  const Outcome o = import(dir.write("g.txt", "F\tCP (F)\n" + rows_of(500, "%d\t%d.5e-9\n")), cols, L'\t', 0, 1);
  ASSERT_EQ(o.status, 0);
  ASSERT_EQ(c.length, 500);
  EXPECT_EQ(c.id, id);
  EXPECT_EQ(c.xid, 1);
  EXPECT_EQ(c.pairid, 4);
  EXPECT_EQ(c.linkid, 5);
  EXPECT_EQ(c.mark, 6);
  EXPECT_EQ(c.kind, ML_KIND_Y | 0x02);
  EXPECT_EQ(c.heading, ML_HEADING_BOTH);
  EXPECT_EQ(c.empty, 0);
  EXPECT_EQ(c.first, 0);
  EXPECT_EQ(c.last, 499);
  EXPECT_STREQ(c.name, L"CP");
  EXPECT_STREQ(c.label, L"CP (F)");
  EXPECT_STREQ(c.formula, L"a*2");
  EXPECT_STREQ(c.format, L"%.5e");
  EXPECT_EQ(c.values[499], 499.5e-9);
  // The grown column must also pass the library's own consistency check.
  EXPECT_EQ(ml_vector_check(&c), 0);
}

namespace {

// A file of `rows` rows "i<sep>value" as written below, larger than one read
// of the import: lines end in LF or CR LF, some carry trailing blanks, some
// hold a UTF-8 unit in a third field, which no column takes (a line the
// decoder reads), and
// the CR LF of one line stands on the two sides of byte 65536. The last
// line has no LF. `values` receives what each row's second field reads as.
std::string mixed_file(int rows, std::vector<double>& values) {
  std::string s;
  values.clear();
  char text[96];
  for (int i = 0; i < rows; ++i) {
    // The sine varies the sign, and i % 13 scales the magnitude from 10^-6 to 10^6.
    const double v = std::sin(0.37 * i) * std::pow(10.0, (i % 13) - 6);
    // Written in the C locale's form, whatever the test's locale is; the
    // shortest form reads back as the same value.
    const auto written = std::to_chars(text, text + sizeof text, v);
    values.push_back(v);
    std::string line = std::to_string(i) + " " + std::string(text, written.ptr);
    if (i % 7 == 3) line += " \xC2\xB5""F";  // a unit in a field beyond the columns
    if (i % 5 == 1) line += "   ";        // trailing blanks
    std::string end = i % 3 == 0 ? "\r\n" : "\n";
    // The line whose CR is the last byte of the first 65536.
    const size_t at = s.size() + line.size();
    // When that end falls within 40 bytes short of 65535, the line is padded with blanks to end at
    // 65535. Its CR then sits at byte 65535 and its LF at byte 65536.
    if (at < 65535 && at + 40 > 65535 && s.size() < 65535) {
      line.append(65535 - at, ' ');
      end = "\r\n";
    }
    if (i + 1 == rows) end = "";
    s += line + end;
  }
  return s;
}

}  // namespace

// 7000 rows in more than 131072 bytes, read at least three reads deep. Every row must come back
// with both values valid.
TEST(AsciiImport, FilesLargerThanOneReadReadLikeSmallOnes) {
  ScratchDir dir;
  std::vector<double> values;
  const std::string content = mixed_file(7000, values);
  ASSERT_GT(content.size(), 2u * 65536u);
  ASSERT_EQ(content.substr(65535, 2), "\r\n");
  Columns cols(2, 100);
  const Outcome o = import(dir.write("mixed.txt", content), cols, L' ');
  ASSERT_EQ(o.status, 0) << std::string(o.message.begin(), o.message.end());
  EXPECT_EQ(o.result, 7000);
  EXPECT_EQ(o.message, L"Data read from file: 7000 lines.");
  ASSERT_EQ(cols[0].length, 7000);
  ASSERT_EQ(cols[1].length, 7000);
  int wrong = 0;
  for (int r = 0; r < 7000; ++r) {
    wrong += cols[0].values[r] != r || cols[1].values[r] != values[static_cast<size_t>(r)] ||
             cols[0].status[r] != ML_POINT_VALID || cols[1].status[r] != ML_POINT_VALID;
  }
  EXPECT_EQ(wrong, 0);

  // The same rows in UTF-16, which is read whole.
  std::string utf16 = "\xFF\xFE";
  // Bytes of 0x80 and above are dropped and each ASCII byte gets a zero byte after it, which forms
  // little-endian units. " µF" becomes " F", still a field beyond the columns.
  for (unsigned char ch : content) {
    if (ch >= 0x80) continue;  // the unit's bytes; its field is still beyond the columns
    utf16 += static_cast<char>(ch);
    utf16 += '\0';
  }
  Columns wide(2, 100);
  const Outcome w = import(dir.write("mixed16.txt", utf16), wide, L' ');
  ASSERT_EQ(w.status, 0) << std::string(w.message.begin(), w.message.end());
  EXPECT_EQ(w.result, 7000);
  ASSERT_EQ(wide[1].length, 7000);
  wrong = 0;
  for (int r = 0; r < 7000; ++r) wrong += wide[1].values[r] != values[static_cast<size_t>(r)];
  EXPECT_EQ(wrong, 0);
}

TEST(AsciiImport, LinesLongerThanOneReadAreTooLong) {
  ScratchDir dir;
  // 100000 bytes is more than one 65536-byte read.
  const std::string huge(100000, '5');
  // A data line that long ends the data; as a skipped line it is passed over.
  Columns a(2, 10);
  const Outcome end = import(dir.write("a.txt", "1 2\n3 4\n" + huge + "\n5 6\n"), a, L' ');
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.result, 2);
  EXPECT_EQ(a[0].length, 2);
  Columns b(2, 10);
  // Here the long line is the one skipped line, so all three rows after it are read.
  const Outcome skipped = import(dir.write("b.txt", huge + "\n1 2\n3 4\n5 6\n"), b, L' ', 1);
  EXPECT_EQ(skipped.status, 0);
  EXPECT_EQ(skipped.result, 3);
  EXPECT_EQ(b[1].values[2], 6);
  // The same line without an LF at the end of the file.
  Columns c(2, 10);
  const Outcome last = import(dir.write("c.txt", "1 2\n3 4\n" + huge), c, L' ');
  // Without an LF, the long last line still ends the data after the first two rows.
  EXPECT_EQ(last.result, 2);
}

TEST(AsciiImport, ColumnsGrowBeyondAnEstimateFromTheFirstLine) {
  // The first line's length guides how far the columns grow at first; rows
  // much shorter or longer than it read all the same.
  const struct {
    const char* name;
    std::string first;
    const char* pattern;
  } cases[] = {
      {"short rows after a long first line", "0 0" + std::string(300, ' ') + "\n", "%d %d\n"},
      {"long rows after a short first line", "0 0\n", "%d %d.00000000000000000000000\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    Columns cols(2, 100);
    std::string content = k.first;
    char line[96];
    for (int i = 1; i < 5000; ++i) {
      // Row i holds i and 2*i, and the first line holds row 0's 0 and 0.
      std::snprintf(line, sizeof line, k.pattern, i, 2 * i);
      content += line;
    }
    const Outcome o = import(dir.write("g.txt", content), cols, L' ');
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.result, 5000);
    ASSERT_EQ(cols[1].length, 5000);
    EXPECT_EQ(cols[1].last, 4999);
    int wrong = 0;
    for (int r = 0; r < 5000; ++r) wrong += cols[0].values[r] != r || cols[1].values[r] != 2 * r;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(AsciiImport, AFaultyRowLeavesItsOwnPointsAlone) {
  const std::string bad(40, 'x');
  ScratchDir dir;
  // Inside the columns' old length: the faulty row's first fields do not
  // replace the points at its index, and the later points stay.
  Columns cols(3, 10);
  // Each column's 10 points are set to 99, which shows which points the failed import wrote.
  for (int c = 0; c < 3; ++c) cols.fill(c, std::vector<double>(10, 99.0));
  const Outcome o = import(dir.write("f.txt", "1 2 3\n4 5 6\n7 8 " + bad + "\n"), cols, L' ');
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.message,
            L"Data format not valid.\r\nLine 3, field 3: \"xxxxxxxxxxxxxxxxxxxxxxxxx...\" holds 40 characters; a field "
            L"holds at most 31.");
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(cols[c].length, 10);
    // Rows 0 and 1 were written. The 7 and 8 of the faulty row 2 were not, so index 2 still holds
    // 99.
    EXPECT_EQ(cols[c].values[1], 4 + c);
    EXPECT_EQ(cols[c].values[2], 99.0);
    EXPECT_EQ(cols[c].status[2], ML_POINT_VALID);
    EXPECT_EQ(cols[c].values[9], 99.0);
  }
  // Beyond it: the columns end with the rows before the faulty one.
  Columns grown(2, 5);
  // 250 rows grow the 5-point columns before the faulty row 251. The columns end at the 250 rows
  // read before it.
  const Outcome g = import(dir.write("g.txt", rows_of(250, "%d %d.5\n") + "1 " + bad + "\n"), grown, L' ');
  EXPECT_EQ(g.status, 1);
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(grown[c].length, 250);
    EXPECT_EQ(grown[c].last, 249);
  }
  EXPECT_EQ(grown[1].values[249], 249.5);
}
