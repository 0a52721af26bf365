// The shared fixtures of tests/support that tests and benchmarks build on:
// the owned columns, the plot record with its fonts and the guard of the
// libraries' global state.
#include <gtest/gtest.h>

#include "support/library_state.h"
#include "support/owned_columns.h"
#include "support/plot_fixture.h"
#include "test_record_util.h"

using velamor::testing::LibraryStateGuard;
using velamor::testing::OwnedColumns;
using velamor::testing::PlotWithFonts;

namespace {
// A pump callback that does nothing, installed inside the guard's scope so the test can see
// ml_pump_callback() read null again once the guard is gone.
void no_pump() {}
// A font factory that makes no font; installing it lets the test check that dc_font_factory is
// back to null after the guard.
DcFont* no_font(const DcFontSpec&) { return nullptr; }
}  // namespace

TEST(SharedFixtures, OwnedColumnsAreMadeByTheColumnOperations) {
  // Three columns of four points each; ids are given from 1, so column c holds id c + 1.
  OwnedColumns cols(3, 4);
  ASSERT_EQ(cols.count(), 3);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(cols[c].id, c + 1);
    EXPECT_EQ(cols[c].length, 4);
    EXPECT_EQ(cols[c].status[3], ML_POINT_NEW);
  }
  // fill writes 1.5 and 2.5 into column 1 from index 0 and marks only those two points valid, so
  // index 2 is still new.
  cols.fill(1, {1.5, 2.5});
  EXPECT_EQ(cols[1].values[1], 2.5);
  EXPECT_EQ(cols[1].status[1], ML_POINT_VALID);
  EXPECT_EQ(cols[1].status[2], ML_POINT_NEW);
  // With zero points no value array exists, so values stays null.
  OwnedColumns empty(2, 0);
  EXPECT_EQ(empty[0].values, nullptr);
}

TEST(SharedFixtures, PlotWithFontsOwnsEveryFontItMade) {
  FontTracker fonts;
  {
    PlotWithFonts plot;
    EXPECT_EQ(plot.failed_fonts(), 0);
    EXPECT_NE(plot->title.font.handle, nullptr);
    EXPECT_NE(plot->axis[PL_AXIS_BOTTOM].label_font.handle, nullptr);
    // The record's fonts come to nine; after text_count is set to 1, renewing them leaves one font
    // more, ten in all, and once the record goes out of scope none stays live.
    EXPECT_EQ(fonts.live(), 9);
    plot->text_count = 1;
    EXPECT_EQ(plot.renew_fonts(), 0);
    EXPECT_EQ(fonts.live(), 10);
  }
  EXPECT_EQ(fonts.live(), 0);
}

TEST(SharedFixtures, GuardPutsTheLibrariesStateBack) {
  // Each value the guard must restore is read before the guarded block changes it.
  const std::wstring fixed = ml_fixed_format;
  const double a = ml_variable(L'a');
  const FitModel first = GenericFitModels[0];
  const int32_t flag = PlotErrorFlag;
  {
    LibraryStateGuard guard;
    ml_trace = fl_trace = pl_trace = 1;
    ml_copy_text(ml_fixed_format, L"%.2f", 16);
    ml_copy_text(ml_exp_format, L"%.1e", 16);
    ml_angle_unit = ML_DEGREE;
    ml_set_variable(L'a', a + 42);
    GenericFitModels[0].parameters[0] += 1;
    ml_set_pump_callback(&no_pump);
    pl_init(nullptr);  // sets the plot library's error flag and text
    dc_font_factory = &no_font;
    dc_screen_dpi_y_value = 144;
  }
  EXPECT_EQ(ml_trace, 0);
  EXPECT_EQ(fl_trace, 0);
  EXPECT_EQ(pl_trace, 0);
  EXPECT_EQ(std::wstring(ml_fixed_format), fixed);
  // The exponent format, the angle unit and the screen's dpi are compared with fixed values rather
  // than saved copies, so the test assumes the libraries start from "%.5e", radians and 96.
  EXPECT_STREQ(ml_exp_format, L"%.5e");
  EXPECT_EQ(ml_angle_unit, ML_RADIAN);
  EXPECT_EQ(ml_variable(L'a'), a);
  EXPECT_EQ(GenericFitModels[0].parameters[0], first.parameters[0]);
  EXPECT_EQ(ml_pump_callback(), nullptr);
  EXPECT_EQ(PlotErrorFlag, flag);
  EXPECT_EQ(dc_font_factory, nullptr);
  EXPECT_EQ(dc_screen_dpi_y_value, 96);
}
