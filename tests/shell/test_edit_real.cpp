// Number fields' key filter and texts, font conversions, the pickers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/dc.h"
#include "shell/edit_real.h"
#include "support/fake_services.h"

namespace velamor {
namespace {

// A text for a failure message, with its blanks and non-ASCII characters
// visible.
std::string QuotedText(const wchar_t* text) {
  std::string out = "\"";
  for (const wchar_t* p = text; *p != L'\0'; ++p) {
    if (*p >= 0x21 && *p < 0x7F) out += static_cast<char>(*p);
    else out.append("<").append(std::to_string(static_cast<int>(*p))).append(">");
  }
  return out + "\"";
}

TEST(EditReal, KeyFilter) {
  for (wchar_t c : std::wstring(L"0123456789,.eE+-")) EXPECT_FALSE(EditRealSwallows(c)) << char(c);
  for (wchar_t c : std::wstring(L"xXaZ/*"))
    EXPECT_TRUE(EditRealSwallows(c)) << char(c);
  // Control keys, blanks and other signs go to the edit as usual.
  for (wchar_t c : std::wstring(L"\b\t\r \x7F()%=!")) EXPECT_FALSE(EditRealSwallows(c)) << int(c);
  EXPECT_EQ(EditRealFiltered(L"1.5e-3"), L"1.5e-3");
  EXPECT_EQ(EditRealFiltered(L"x=1,5*2/3"), L"=1,523");
}

struct TextCase {
  double value;
  const wchar_t* format;
  const wchar_t* text;
};

class EditRealTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EditRealTextTest, Text) {
  MathContext ctx;
  ml_init(&ctx);
  ctx.status = 1;
  const TextCase& c = GetParam();
  EXPECT_EQ(EditRealText(c.value, c.format, &ctx), c.text);
  if (c.format == nullptr) {
    EXPECT_EQ(ctx.status, 0);
  }
}

// The expected texts are the formatted values after the number tidying.
std::wstring Tidied(const wchar_t* format, double v) {
  wchar_t text[64];
  ml_format_one(text, 64, format, v);
  ml_number_tidy(text);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditRealTextTest,
    ::testing::Values(TextCase{0.5, nullptr, L"0.5"}, TextCase{0.0, nullptr, L"0"},
                      TextCase{-2.25, nullptr, L"-2.25"}, TextCase{1.5, L"%.3f", L"1.5"},
                      TextCase{9999.0, nullptr, L"9999"}, TextCase{-0.001, nullptr, L"-0.001"},
                      // Formats the column check refuses fall back to the house rule.
                      TextCase{0.5, L"%s", L"0.5"}, TextCase{0.5, L"%n", L"0.5"},
                      // Too long for the field: the house rule.
                      TextCase{0.5, L"%.40f", L"0.5"},
                      // Minus infinity keeps its sign.
                      TextCase{-HUGE_VAL, nullptr, L"-\u221E"}, TextCase{-HUGE_VAL, L"%.3f", L"-\u221E"},
                      TextCase{HUGE_VAL, L"%.3e", L"\u221E"}));

TEST(EditReal, ExponentFormsAreTheTidiedExponentFormat) {
  MathContext ctx;
  ml_init(&ctx);
  EXPECT_EQ(EditRealText(12345.0, nullptr, &ctx), Tidied(L"%.5e", 12345.0));
  EXPECT_NE(EditRealText(12345.0, nullptr, &ctx).find(L'e'), std::wstring::npos);
  EXPECT_EQ(EditRealText(1e-4, nullptr, &ctx), Tidied(L"%.5e", 1e-4));
  EXPECT_EQ(EditRealText(1e-7, L"%.2e", &ctx), Tidied(L"%.2e", 1e-7));
  // A value too large for the fixed form in 29 characters still fits.
  EXPECT_FALSE(EditRealText(1e300, L"%.3f", &ctx).empty());
}

TEST(EditReal, ValueReadsTheWholeText) {
  EXPECT_EQ(EditRealValue(L""), 0.0);
  EXPECT_EQ(EditRealValue(L"0.5"), 0.5);
  EXPECT_EQ(EditRealValue(L"1.5e-3"), 1.5e-3);
  EXPECT_EQ(EditRealValue(L"7"), 7.0);
  for (const wchar_t* t : {L"-", L".", L"e", L"+"}) EXPECT_TRUE(std::isnan(EditRealValue(t))) << int(t[0]);
  // The texts of the infinities, as a field shows them, read as no number
  // (not as 0), and so does any other text that is not a number as a whole,
  // whatever white space surrounds it.
  for (const wchar_t* t : {L"\u221E", L"-\u221E", L" -\u221E", L"-\u221E ", L"\t\u221E\t", L" - ", L"  ", L"1,5",
                           L"2.5x", L"1e", L"--1", L"1.5 2"})
    EXPECT_TRUE(std::isnan(EditRealValue(t))) << QuotedText(t);
  // White space around a number is no part of it.
  struct Spaced {
    const wchar_t* text;
    double value;
  } spaced[] = {{L" 0.5", 0.5}, {L"0.5 ", 0.5}, {L"\t-2e3\t", -2e3}, {L" 7 ", 7.0}};
  for (const Spaced& c : spaced) EXPECT_EQ(EditRealValue(c.text), c.value) << QuotedText(c.text);
  // More than 29 characters are read whole, never a cut part of them.
  const std::wstring long_text = L"1." + std::wstring(30, L'0') + L"1e5";
  EXPECT_EQ(EditRealValue(long_text), 1.0000000000000000000000000000001e5);
  EXPECT_EQ(EditRealValue(L"0.00000000000000000000000000012345"), 1.2345e-28);
}

TEST(FontConversion, Table) {
  struct Case {
    int dpi;
    int32_t points;
    uint8_t style;
    int32_t height;
    int32_t weight;
    uint8_t italic, underline;
  } cases[] = {
      {96, 9, 0x00, -12, 400, 0, 0},  {96, 10, 0x10, -13, 700, 0, 0}, {96, 12, 0x11, -16, 700, 1, 0},
      {96, 8, 0x02, -11, 400, 0, 1},  {96, 14, 0x13, -19, 700, 1, 1}, {120, 9, 0x00, -15, 400, 0, 0},
      {72, 9, 0x01, -9, 400, 1, 0},
  };
  const int32_t saved = dc_screen_dpi_y_value;
  for (const Case& c : cases) {
    dc_screen_dpi_y_value = c.dpi;
    PlotFont pf{};
    pl_font_describe(&pf, L"Tahoma", c.points, 0, c.style, pl_rgb(0, 0, 0));
    LogFont lf;
    ASSERT_EQ(LogFontFromPlotFont(&pf, &lf), 1);
    EXPECT_EQ(lf.height, c.height) << c.points << "pt at " << c.dpi;
    EXPECT_EQ(lf.weight, c.weight);
    EXPECT_EQ(lf.italic, c.italic);
    EXPECT_EQ(lf.underline, c.underline);
    EXPECT_STREQ(lf.face, L"Tahoma");
    PlotFont back{};
    ASSERT_EQ(PlotFontFromLogFont(&lf, &back), 1);
    EXPECT_EQ(back.size, c.points);
    EXPECT_EQ(back.style, c.style & 0x13);
    EXPECT_STREQ(back.face, L"Tahoma");
  }
  dc_screen_dpi_y_value = saved;
}

TEST(FontConversion, EdgesOfTheRules) {
  // Italic and underline are only set, never cleared.
  PlotFont plain{};
  pl_font_describe(&plain, L"Arial", 9, 0, 0, pl_rgb(0, 0, 0));
  LogFont lf;
  lf.italic = 1;
  lf.underline = 1;
  lf.escapement = 900;
  LogFontFromPlotFont(&plain, &lf);
  EXPECT_EQ(lf.italic, 1);
  EXPECT_EQ(lf.underline, 1);
  EXPECT_EQ(lf.escapement, 900);  // other fields are left as they were
  // Weight 600 is not bold, nor is 800.
  for (int32_t w : {600, 800, 400}) {
    lf = LogFont{};
    lf.height = -12;
    lf.weight = w;
    PlotFont pf{};
    PlotFontFromLogFont(&lf, &pf);
    EXPECT_EQ(pf.style, 0) << w;
  }
  EXPECT_EQ(LogFontFromPlotFont(&plain, nullptr), 0);
  EXPECT_EQ(PlotFontFromLogFont(&lf, nullptr), 0);
}

TEST(Pickers, FontAndColourOnlyChangeWhenConfirmed) {
  velamor::testing::ScriptedPrompter prompter;
  LogFont chosen;
  chosen.height = -16;
  ml_copy_text(chosen.face, L"DejaVu Sans", 32);
  LogFont font;
  font.height = -12;
  prompter.ChooseFont(chosen, false).ChooseFont(chosen, true);
  EXPECT_EQ(ChooseFontDialog(&prompter, &font), 0);
  EXPECT_EQ(font.height, -12);
  EXPECT_EQ(ChooseFontDialog(&prompter, &font), 1);
  EXPECT_EQ(font.height, -16);
  EXPECT_STREQ(font.face, L"DejaVu Sans");

  ColorRef color = 0x0000FF;
  prompter.ChooseColor(0x00FF00, false).ChooseColor(0x00FF00, true);
  EXPECT_EQ(ChooseColorDialog(&prompter, &color), 0);
  EXPECT_EQ(color, 0x0000FFu);
  EXPECT_EQ(ChooseColorDialog(&prompter, &color), 1);
  EXPECT_EQ(color, 0x00FF00u);
  EXPECT_TRUE(prompter.Done());
}

}  // namespace
}  // namespace velamor
