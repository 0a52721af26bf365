// The ASCII column import reads what a file holds or refuses it naming the
// line and the reason: fields that are not wholly a number, first rows of
// more fields than columns, rows to skip beyond the file's end, and whether
// the data ended before the file did.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fl_test_files.h"

using fl_test::Columns;
using fl_test::import;
using fl_test::Outcome;
using fl_test::ScratchDir;

namespace {

std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

constexpr const wchar_t* kFormat = L"Data format not valid.\r\n";
constexpr const wchar_t* kSize = L"Data size outside limits.\r\n";
constexpr const wchar_t* kStopped = L"Data reading...";

// A file of `rows` rows of three numbers each.
std::string rows_of(int rows) {
  std::string s;
  char line[64];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(line, sizeof line, "%d 1e-9 2e-6\n", i + 1);
    s += line;
  }
  return s;
}

}  // namespace

// Each small file gives the rows it holds, or its refusal by line, field and
// reason. `first` is what row 0 reads as where the file is accepted.
TEST(AsciiImportReads, WhatTheFileHoldsOrRefusesItByLineAndReason) {
  const double kEmpty = -1.0;  // a point the row does not fill
  struct Case {
    const char* what;
    std::string content;
    wchar_t sep;
    int skip, titles;
    int result;
    std::wstring message;  // the whole message
    double first[3];
  } cases[] = {
      // Blanks and tabs at the start of a line are no field, whatever the separator.
      {"a tab at the start of each row", "\t1\t2\t3\n\t4\t5\t6\n", L'\t', 0, 0, 2, L"Data read from file: 2 lines.",
       {1, 2, 3}},
      {"blanks and tabs at the start", " \t 1\t2\t3\n\t\t4\t5\t6\n", L'\t', 0, 0, 2,
       L"Data read from file: 2 lines.", {1, 2, 3}},
      {"tabs at the start before a semicolon row", "\t1;2;3\n\t 4;5;6\n", L';', 0, 0, 2,
       L"Data read from file: 2 lines.", {1, 2, 3}},
      {"a tab at the start of a title line", "\tF\tCP\tG\n\t1\t2\t3\n", L'\t', 0, 1, 1,
       L"Data read from file: 1 lines.", {1, 2, 3}},
      // A field is read whole or refused.
      {"decimal commas", "1000,5;0,47e-9;3,3\n2000,5;0,5e-9;3,4\n", L';', 0, 0, 0,
       std::wstring(kFormat) + L"Line 1, field 1: \"1000,5\" is not a number.", {}},
      {"a decimal comma in a later row", "1;2;3\n4;5,5;6\n", L';', 0, 0, 0,
       std::wstring(kFormat) + L"Line 2, field 2: \"5,5\" is not a number.", {}},
      {"text after the number", "1 2 3\n4 5 6V\n", L' ', 0, 0, 0,
       std::wstring(kFormat) + L"Line 2, field 3: \"6V\" is not a number.", {}},
      {"a unit after a blank", "s\ns\nF;CP;G\n1;2;3\n4;5 pF;6\n", L';', 2, 1, 0,
       std::wstring(kFormat) + L"Line 5, field 2: \"5 pF\" is not a number.", {}},
      {"a word", "1;2;3\nabc;5;6\n", L';', 0, 0, 0, std::wstring(kFormat) + L"Line 2, field 1: \"abc\" is not a number.",
       {}},
      {"a letter alone", "1;a;3\n", L';', 0, 0, 0, std::wstring(kFormat) + L"Line 1, field 2: \"a\" is not a number.",
       {}},
      {"a sign alone", "1;2;-\n", L';', 0, 0, 0, std::wstring(kFormat) + L"Line 1, field 3: \"-\" is not a number.",
       {}},
      {"a point alone", "1;.;3\n", L';', 0, 0, 0, std::wstring(kFormat) + L"Line 1, field 2: \".\" is not a number.",
       {}},
      {"a hexadecimal number", "0x10;2;3\n", L';', 0, 0, 0,
       std::wstring(kFormat) + L"Line 1, field 1: \"0x10\" is not a number.", {}},
      {"an exponent without digits", "1;2.5e;3\n", L';', 0, 0, 0,
       std::wstring(kFormat) + L"Line 1, field 2: \"2.5e\" is not a number.", {}},
      {"two numbers in one field", "1;2 3;4\n", L';', 0, 0, 0,
       std::wstring(kFormat) + L"Line 1, field 2: \"2 3\" is not a number.", {}},
      {"blanks around the numbers", "1 ; 2 ;\t3\t\n", L';', 0, 0, 1, L"Data read from file: 1 lines.", {1, 2, 3}},
      {"blanks around tab fields", "1 \t 2\t3\n", L'\t', 0, 0, 1, L"Data read from file: 1 lines.", {1, 2, 3}},
      {"a field of blanks is an empty point", "1; ;3\n4;5;6\n", L';', 0, 0, 2, L"Data read from file: 2 lines.",
       {1, kEmpty, 3}},
      {"forms of numbers", "+.5;-7.;1E-3\n", L';', 0, 0, 1, L"Data read from file: 1 lines.", {0.5, -7, 1e-3}},
      {"a digit alone", "7;8;9\n", L';', 0, 0, 1, L"Data read from file: 1 lines.", {7, 8, 9}},
      // A first row of more fields than columns is refused for its fields.
      {"a fourth column", "1 2 3 4\n5 6 7 8\n", L' ', 0, 0, 0,
       std::wstring(kSize) + L"Line 1 holds 4 fields, more than the 3 columns it is read into.", {}},
      {"a comment after the values", "1 2 3 first row\n", L' ', 0, 0, 0,
       std::wstring(kSize) + L"Line 1 holds 5 fields, more than the 3 columns it is read into.", {}},
      {"a doubled tab", "1\t\t2\t3\n", L'\t', 0, 0, 0,
       std::wstring(kSize) + L"Line 1 holds 4 fields, more than the 3 columns it is read into.", {}},
      {"a doubled semicolon", "1;;2;3\n", L';', 0, 0, 0,
       std::wstring(kSize) + L"Line 1 holds 4 fields, more than the 3 columns it is read into.", {}},
      {"a trailing semicolon", "1;2;3;\n4;5;6;\n", L';', 0, 0, 0,
       std::wstring(kSize) + L"Line 1 holds 4 fields, more than the 3 columns it is read into.", {}},
      {"after skipped lines and titles", "skip\nskip\nF CP G\n1 2 3 4\n", L' ', 2, 1, 0,
       std::wstring(kSize) + L"Line 4 holds 4 fields, more than the 3 columns it is read into.", {}},
      {"lines ended by CR alone", "1 2 3\r4 5 6\r7 8 9\r", L' ', 0, 0, 0,
       std::wstring(kSize) +
           L"Line 1 holds 7 fields, more than the 3 columns it is read into. It holds CRs that end no line: a line "
           L"ends in LF or CR LF.",
       {}},
      // Rows to skip beyond the file's end: refused at the end, by its line count.
      {"more lines to skip than the file holds", "a\nb\n1 2 3\n", L' ', 2147483647, 0, 0,
       L"Data reading...\r\nThe file ends after 3 lines, within the 2147483647 lines to skip.", {}},
      {"the title line past the end", "a\nb\n1 2 3", L' ', 3, 1, 0,
       L"Data reading...\r\nThe file ends after 3 lines, before its title line.", {}},
      {"nothing after the skipped lines", "a\nb\n1 2 3\n", L' ', 3, 0, 0, L"Data reading...", {}},
      {"a title line after the skipped lines", "a\nb\nF CP G\n4 5 6\n", L' ', 2, 1, 1,
       L"Data read from file: 1 lines.", {4, 5, 6}},
      // Whether the data ended before the file did.
      {"a short line before more rows", "1 2 3\n4 5 6\n7\n8 9 10\n", L' ', 0, 0, 2, kStopped, {1, 2, 3}},
      {"an empty line before more rows", "1 2 3\n4 5 6\n\n8 9 10\n", L' ', 0, 0, 2, kStopped, {1, 2, 3}},
      {"a short line at the end", "1 2 3\n4 5 6\n7\n", L' ', 0, 0, 2, kStopped, {1, 2, 3}},
      {"a too long line before more rows", "1 2 3\n4 5 6\n" + std::string(900, '1') + "\n", L' ', 0, 0, 2, kStopped,
       {1, 2, 3}},
      {"blank lines at the end", "1 2 3\n4 5 6\n\n \t\r\n\n", L' ', 0, 0, 2, L"Data read from file: 2 lines.",
       {1, 2, 3}},
      {"CR LF lines and a blank one at the end", "1 2 3\r\n4 5 6\r\n\r\n", L' ', 0, 0, 2,
       L"Data read from file: 2 lines.", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Columns cols(3, 5);
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 5; ++i) {
        cols[k].values[i] = kEmpty;
        cols[k].status[i] = ML_POINT_NEW;
      }
    }
    const Outcome o = import(dir.write("f.txt", c.content), cols, c.sep, c.skip, c.titles);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.status, c.result > 0 ? 0 : 1);
    EXPECT_EQ(o.message, c.message) << narrow(o.message);
    if (c.result > 0) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(cols[k].status[0], c.first[k] == kEmpty ? ML_POINT_NEW : ML_POINT_VALID) << k;
        if (c.first[k] != kEmpty) {
          EXPECT_EQ(cols[k].values[0], c.first[k]) << k;
        }
      }
    }
  }
}

// At the row limit the rest of the file is not read; a file that ends there
// (or holds only blank lines after it) was read whole.
TEST(AsciiImportReads, TheRowLimitSaysWhetherAnythingFollows) {
  const struct {
    const char* what;
    std::string content;
    const wchar_t* message;
  } cases[] = {
      {"8192 rows", rows_of(8192), L"Data read from file: 8192 lines."},
      {"8192 rows, the last without its LF", rows_of(8192).substr(0, rows_of(8192).size() - 1),
       L"Data read from file: 8192 lines."},
      {"8192 rows and blank lines", rows_of(8192) + "\n  \r\n\t\n", L"Data read from file: 8192 lines."},
      {"8193 rows", rows_of(8193), kStopped},
      {"8192 rows and a short line", rows_of(8192) + "\n7\n", kStopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Columns cols(3, 5);
    const Outcome o = import(dir.write("limit.txt", c.content), cols, L' ', 0, 0);
    EXPECT_EQ(o.result, 8192);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(cols[0].length, 8192);
  }
}

// The same in a file whose lines are all decoded (UTF-16): the end of the
// data and the rest of the file are found alike.
TEST(AsciiImportReads, DecodedFilesTellTheRestAlike) {
  auto utf16 = [](const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char ch : ascii) {
      out += ch;
      out += '\0';
    }
    return out;
  };
  const struct {
    std::string content;
    const wchar_t* message;
  } cases[] = {
      {"1 2 3\n4 5 6\n7\n8 9 10\n", kStopped},
      {"1 2 3\n4 5 6\n\n \n", L"Data read from file: 2 lines."},
      {"\t1 2 3\n1,5 2 3\n", L"Data format not valid.\r\nLine 2, field 1: \"1,5\" is not a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    ScratchDir dir;
    Columns cols(3, 5);
    const Outcome o = import(dir.write("w.txt", utf16(c.content)), cols, L' ', 0, 0);
    EXPECT_EQ(o.message, c.message);
  }
}
