// Number texts: the house style, tidying, reading, the format check and the
// rounding of axis limits. Every case also runs under a decimal-comma locale
// (the test program's second pass) and must give the same texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "mathlib/mathlib.h"

namespace {

// Fixture whose SetUp runs ml_init on a fresh context, so each test starts from the default status
// and settings whatever an earlier test left behind.
class NumberTexts : public ::testing::Test {
 protected:
  void SetUp() override { ml_init(&ctx); }
  MathContext ctx{};
};

constexpr double kInf = std::numeric_limits<double>::infinity();
// One-character text that the formatter and the tidier give for plus infinity; the tables compare
// against it rather than spelling the sign out.
const std::wstring kInfSign(1, ML_INFINITY_SIGN);
// Minus infinity keeps its sign.
const std::wstring kMinusInfSign = L"-" + kInfSign;

// One row: the value, the expected tidied text, and the expected exponent flag, which also fixes
// the format name expected back at the check of used.
struct FormatCase {
  double x;
  const wchar_t* text;
  int exponent;
};

}  // namespace

TEST_F(NumberTexts, FormatRealPicksFixedOrExponentAndTidies) {
  // The rows pin the switch points: 0.0001 and 10000 already take the exponent format, while
  // 0.00010001 and 9999.99 stay fixed. Zero stays fixed, and infinities and NaN report exponent 1.
  // Example: 12345.678 under %.5e prints 1.23457e+04, and tidying drops the exponent's leading
  // zero to give 1.23457e+4.
  const FormatCase cases[] = {
      {0.0, L"0", 0},
      {12345.678, L"1.23457e+4", 1},
      {0.0001, L"1e-4", 1},
      {0.00010001, L"0.00010001", 0},
      {1.5, L"1.5", 0},
      {-2.25, L"-2.25", 0},
      {3.0, L"3", 0},
      {9999.99, L"9999.99", 0},
      {10000.0, L"1e+4", 1},
      {-10000.0, L"-1e+4", 1},
      {1e-7, L"1e-7", 1},
      {2.5e-12, L"2.5e-12", 1},
      {1.234e100, L"1.234e+100", 1},
      {-1e-300, L"-1e-300", 1},
      {kInf, kInfSign.c_str(), 1},
      {-kInf, kMinusInfSign.c_str(), 1},
      {std::nan(""), L"?", 1},
  };
  for (const auto& c : cases) {
    wchar_t text[64];
    wchar_t used[16];
    // Exponent starts at -1 and status at 1 so the checks below prove that the call wrote both,
    // clearing the status on success.
    int exponent = -1;
    ctx.status = 1;
    const int n = ml_format_real(text, 64, used, &exponent, &ctx, c.x);
    SCOPED_TRACE(c.x);
    EXPECT_STREQ(text, c.text);
    // The returned count is the length of the tidied text, not of the raw printf output.
    EXPECT_EQ(n, static_cast<int>(std::wcslen(c.text)));
    EXPECT_EQ(exponent, c.exponent);
    EXPECT_STREQ(used, c.exponent ? L"%.5e" : L"%.9f");
    EXPECT_EQ(ctx.status, 0);
  }
}

// ml_fixed_format and ml_exp_format are program-wide, so a change here reaches every later call.
// Example: 123456789.123 under %.9e prints 1.234567891e+08 and is tidied to e+8. Null used and
// exponent pointers are accepted.
TEST_F(NumberTexts, FormatRealFollowsTheProgramWideFormats) {
  ml_copy_text(ml_fixed_format, L"%.15f", 16);
  ml_copy_text(ml_exp_format, L"%.9e", 16);
  wchar_t text[64];
  ml_format_real(text, 64, nullptr, nullptr, &ctx, 1.0 / 3.0);
  EXPECT_STREQ(text, L"0.333333333333333");
  ml_format_real(text, 64, nullptr, nullptr, &ctx, 123456789.123);
  EXPECT_STREQ(text, L"1.234567891e+8");
  // Restores the program-wide formats, because the tests that follow expect the defaults %.9f and
  // %.5e.
  ml_init(&ctx);
}

// Capacities of 0, -1, 257 and 300 are refused. The call returns 0 and leaves both the text and
// the status as they were.
TEST_F(NumberTexts, FormatRealCapacityOutsideLimitsChangesNothing) {
  wchar_t text[300] = L"keep";
  for (int capacity : {0, -1, 257, 300}) {
    ctx.status = 1;
    EXPECT_EQ(ml_format_real(text, capacity, nullptr, nullptr, &ctx, 1.5), 0);
    EXPECT_EQ(ctx.status, 1);
    EXPECT_STREQ(text, L"keep");
  }
}

TEST_F(NumberTexts, FormatRealCutsToCapacity) {
  wchar_t text[4];
  // A capacity of 4 holds three characters and the terminator, so 1.25 is cut to 1.2 and the call
  // returns 3.
  EXPECT_EQ(ml_format_real(text, 4, nullptr, nullptr, &ctx, 1.25), 3);
  EXPECT_STREQ(text, L"1.2");
}

TEST_F(NumberTexts, FormatRealSwitchesToExponentWhenFixedReadsZero) {
  // A fixed format too short for the value: the text reads back as 0, so the
  // caller is told to use the exponent format instead.
  ml_copy_text(ml_fixed_format, L"%.2f", 16);
  wchar_t text[64];
  wchar_t used[16];
  int exponent = -1;
  // Under %.2f, 0.001 prints 0.00 and is tidied to 0. The text stays 0, yet the caller is told
  // exponent 1 and %.5e.
  ml_format_real(text, 64, used, &exponent, &ctx, 0.001);
  EXPECT_STREQ(text, L"0");
  EXPECT_EQ(exponent, 1);
  EXPECT_STREQ(used, L"%.5e");
  ml_init(&ctx);
}

// The result column is the new length when trailing zeros were trimmed, for example 12.500000 to
// 12.5 gives 4. Texts that are replaced, such as inf, nan and -0.000, and texts left alone give 0.
TEST(NumberTidy, TableOfTexts) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
    int result;
  };
  const std::wstring inf(1, ML_INFINITY_SIGN);
  const std::wstring minus_inf = L"-" + inf;
  // Example: in 1.234500e+005 the mantissa loses its zeros and the exponent keeps its sign but
  // loses its leading zeros, giving 1.2345e+5 of length 9. An exponent of +000 disappears
  // entirely, as in 2.500000e+000 to 2.5.
  const Case cases[] = {
      {L"-1.#INF00", minus_inf.c_str(), 0},
      {L"1.#INF00", inf.c_str(), 0},
      {L"-1.#IND00", L"?", 0},
      {L"1.#QNAN0", L"?", 0},
      {L"inf", inf.c_str(), 0},
      {L"-inf", minus_inf.c_str(), 0},
      {L"      -inf", minus_inf.c_str(), 0},
      {L"+inf", inf.c_str(), 0},
      {L"-INFINITY", minus_inf.c_str(), 0},
      {minus_inf.c_str(), minus_inf.c_str(), 0},  // tidied again, it stays
      {L"INF", inf.c_str(), 0},
      {L"nan", L"?", 0},
      {L"-nan", L"?", 0},
      {L"100", L"100", 0},
      {L"0.000000000", L"0", 0},
      {L"-0.000", L"0", 0},
      {L"1.0", L"1", 1},
      {L"12.500000", L"12.5", 4},
      {L"3.000", L"3", 1},
      {L"0.000120000", L"0.00012", 7},
      {L"1.234500e+005", L"1.2345e+5", 9},
      {L"2.500000e+000", L"2.5", 3},
      {L"1.500000e-007", L"1.5e-7", 6},
      {L"1.500000e+012", L"1.5e+12", 7},
      {L"1.23457e+04", L"1.23457e+4", 10},
      {L"1.00000e-04", L"1e-4", 4},
      {L"1.50000e+00", L"1.5", 3},
      {L"1.5e+123", L"1.5e+123", 8},
      // Longer exponent parts are kept whole after the mantissa's zeros go.
      {L"2.421070e+000001", L"2.42107e+000001", 15},
      {L"1.500e-0000000000000000000000000000000000000000000000000000007", L"1.5e-0000000000000000000000000000000000000000000000000000007", 60},
      {L"1.5E+05", L"1.5E+5", 6},
      {L"1.5e05", L"1.5e5", 5},
      {L"1.5e005", L"1.5e5", 5},
      {L"1.5e000", L"1.5", 3},
      {L"1.5e+0", L"1.5", 3},
      {L"100e+05", L"100e+5", 6},
      {L"1e5", L"1e5", 0},
      {L"1e400", L"1e400", 0},
      {L"7", L"7", 0},
  };
  for (const auto& c : cases) {
    wchar_t text[80];
    ml_copy_text(text, c.in, 80);
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.in)));
    EXPECT_EQ(ml_number_tidy(text), c.result);
    EXPECT_STREQ(text, c.out);
    // The core that the axis labels share gives the same text and tells a
    // replacement from a text left alone.
    ml_copy_text(text, c.in, 80);
    bool replaced = false;
    const int n = ml_tidy_text(text, &replaced);
    EXPECT_STREQ(text, c.out);
    // When ml_tidy_text replaces the whole text it returns the new length; otherwise it returns
    // the same count as ml_number_tidy.
    EXPECT_EQ(n, replaced ? static_cast<int>(std::wcslen(c.out)) : c.result);
    EXPECT_EQ(replaced, c.result == 0 && std::wcscmp(c.in, c.out) != 0);
  }
}

TEST(NumberTidy, LeavesTextsOutsideTwoToSixtyFourCharactersAlone) {
  // "1." plus 63 zeros is 65 characters, one over the limit, so nothing is trimmed and 0 comes
  // back.
  std::wstring longtext = L"1." + std::wstring(63, L'0');
  wchar_t text[80];
  ml_copy_text(text, longtext.c_str(), 80);
  EXPECT_EQ(ml_number_tidy(text), 0);
  EXPECT_EQ(std::wstring(text), longtext);
}

TEST(NumberRead, TableOfTexts) {
  struct Case {
    const wchar_t* in;
    double value;
    int overflow;
    int consumed;
  };
  // Overflow is flagged only when the magnitude reaches infinity: 1e-400 reads as 0 without the
  // flag, and 4.9e-324 reads as given. Reading stops at a comma, at an exponent with no digits
  // (2.5e consumes 3, 1e+ consumes 1), and after the 0 of 0x1A. The texts inf, nan and --1 consume
  // nothing.
  const Case cases[] = {
      {L"", 0.0, 0, 0},
      {L".", -2.0, 0, 1},
      {L"-", -3.0, 0, 1},
      {L"7", 7.0, 0, 1},
      {L"a", 49.0, 0, 1},
      {L"12.5", 12.5, 0, 4},
      {L"  -3.25e2xyz", -325.0, 0, 9},
      {L"1e400", kInf, 1, 5},
      {L"-1e400", -kInf, 1, 6},
      {L"1e-400", 0.0, 0, 6},
      {L"4.9e-324", 4.9e-324, 0, 8},
      {L"1,5", 1.0, 0, 1},
      {L"2.5e", 2.5, 0, 3},
      {L"1e+", 1.0, 0, 1},
      {L"0x1A", 0.0, 0, 1},
      {L"inf", 0.0, 0, 0},
      {L"nan", 0.0, 0, 0},
      {L"+.5", 0.5, 0, 3},
      {L"--1", 0.0, 0, 0},
  };
  for (const auto& c : cases) {
    int overflow = -1;
    const wchar_t* end = nullptr;
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.in)));
    const double v = ml_strtod(c.in, &overflow, &end);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(overflow, c.overflow);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end - c.in, c.consumed);
  }
  // Both out-pointers may be null.
  EXPECT_EQ(ml_strtod(L"12", nullptr, nullptr), 12.0);
}

TEST(FormatCheck, AcceptsOnlyOneRealConversion) {
  struct Case {
    const wchar_t* format;
    int result;
    int width;
    int precision;
  };
  // Accepted: one f, F, e, E, g or G conversion, with flags, a width and a precision of at most
  // 99, and nothing before or after it. A bare %f is refused, yet %5f and %.f pass. A leading zero
  // counts as a flag (%-05.10e gives width 5), and %.099f is refused although its value is 99.
  const Case cases[] = {
      {L"%.3f", 0, 0, 3},
      {L"%10.4e", 0, 10, 4},
      {L"%5f", 0, 5, 0},
      {L"%.f", 0, 0, 0},
      {L"%-10.3f", 0, 10, 3},
      {L"%+08.2E", 0, 8, 2},
      {L"%#.12g", 0, 0, 12},
      {L"% .3G", 0, 0, 3},
      {L"%.15F", 0, 0, 15},
      {L"%d", -1, 0, 0},
      {L"%f", -1, 0, 0},
      {L"abc", -1, 0, 0},
      {L"%.3d", -1, 0, 0},
      {L"%s%n", -1, 0, 0},
      {L"%.3s", -1, 0, 0},
      {L"%n.3f", -1, 0, 0},
      {L"%.3lf", -1, 0, 0},
      {L"%.3Lf", -1, 0, 0},
      {L"%*.*f", -1, 0, 0},
      {L"%.3f%", -1, 0, 0},
      {L"%.3f ", -1, 0, 0},
      {L"x%.3f", -1, 0, 0},
      {L"%%.3f", -1, 0, 0},
      {L"%1.2.3f", -1, 0, 0},
      {L"%99.99f", 0, 99, 99},
      {L"%-05.10e", 0, 5, 10},
      {L"%100f", -1, 0, 0},
      {L"%.100f", -1, 0, 0},
      {L"%.099f", -1, 0, 0},
      {L"%.999999999f", -1, 0, 0},
      {L"%999999999.1f", -1, 0, 0},
      {L"%12345678901.f", -1, 0, 0},
      {L"%1234567890123.f", -1, 0, 0},
      {L"", -1, 0, 0},
  };
  for (const auto& c : cases) {
    int width = -1;
    int precision = -1;
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
    EXPECT_EQ(ml_format_check(c.format, &width, &precision), c.result);
    // Refused formats still write 0 to both width and precision, replacing the -1 presets.
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(precision, c.precision);
  }
  int w = -1, p = -1;
  // A null format is refused the same way, zeroing both outputs.
  EXPECT_EQ(ml_format_check(nullptr, &w, &p), -1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(p, 0);
}

TEST(FormatCheck, FormatOneRefusesWhatTheCheckRefuses) {
  wchar_t text[32] = L"x";
  // A refused format leaves an empty text and returns -1.
  EXPECT_EQ(ml_format_one(text, 32, L"%s%n", 1.0), -1);
  EXPECT_STREQ(text, L"");
  EXPECT_EQ(ml_format_one(text, 32, L"%.2f", 2.345), 4);
  EXPECT_STREQ(text, L"2.35");
  // 2.000000 needs eight characters and the capacity holds three, so the call refuses.
  EXPECT_EQ(ml_format_one(text, 4, L"%.6f", 2.0), -1);
  // A huge precision is refused before anything is formatted, so it costs
  // neither gigabytes nor seconds.
  EXPECT_EQ(ml_format_one(text, 32, L"%.999999999f", 1.0), -1);
  EXPECT_STREQ(text, L"");
  EXPECT_EQ(ml_format_one(text, 32, L"%.99f", 1.0), -1);  // fits no 32 characters
  wchar_t wide[256];
  // A width of 99 fits a 256-character buffer, and the call returns 99.
  EXPECT_EQ(ml_format_one(wide, 256, L"%99.2f", 1.0), 99);
}

TEST(RemoveSpaces, KeepsOrderOfTheRest) {
  wchar_t text[32] = L" 1 +\t2 *\n3 ";
  // The return is the count of whitespace characters removed: six here (spaces, a tab and a
  // newline), leaving 1+2*3.
  EXPECT_EQ(ml_remove_spaces(text), 6);
  EXPECT_STREQ(text, L"1+2*3");
  wchar_t empty[2] = L"";
  EXPECT_EQ(ml_remove_spaces(empty), 0);
  std::wstring huge(4097, L' ');
  // A text of 4097 characters is refused whole: the call returns 0 and the first space stays. At
  // 4096 characters every space is removed.
  EXPECT_EQ(ml_remove_spaces(huge.data()), 0);
  EXPECT_EQ(huge.size(), 4097u);
  EXPECT_EQ(huge[0], L' ');
  std::wstring limit(4096, L' ');
  EXPECT_EQ(ml_remove_spaces(limit.data()), 4096);
}

TEST(RoundLimits, DownAndUp) {
  struct Case {
    double x;
    double down;
    double up;
  };
  // Limits round to one significant digit: 0.0372 goes down to 0.03 and up to 0.04, and negatives
  // mirror this. One-digit values such as 100 and 0.1 stay, and 5.0000001 snaps to 5 both ways.
  // Very small and very large magnitudes are left unchanged; the cut-off differs by sign, since
  // -2.5e-32 rounds but 2.5e-32 does not.
  const Case cases[] = {
      {123.4, 123.0, 124.0},
      {0.0372, 0.03, 0.04},
      {-0.0372, -0.04, -0.03},
      {-123.4, -124.0, -123.0},
      {0.35, 0.3, 0.4},
      {-0.35, -0.4, -0.3},
      {-3.5, -4.0, -3.0},
      {100.0, 100.0, 100.0},
      {0.1, 0.1, 0.1},
      {0.0, 0.0, 0.0},
      {5.0000001, 5.0, 5.0},
      {2.5e-20, 2e-20, 3e-20},
      {1e-40, 1e-40, 1e-40},
      {3e35, 3e35, 3e35},
      {-2.5e-32, -3e-32, -2e-32},
      {2.5e-32, 2.5e-32, 2.5e-32},
      {-2.5e-33, -2.5e-33, -2.5e-33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    double d = c.x;
    double u = c.x;
    ml_round_down(&d);
    ml_round_up(&u);
    EXPECT_EQ(d, c.down);
    EXPECT_EQ(u, c.up);
  }
  double nan = std::nan("");
  // NaN passes through rounding unchanged.
  ml_round_up(&nan);
  EXPECT_TRUE(std::isnan(nan));
}
