// The shared context: its start values and the status protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "mathlib/mathlib.h"

namespace {

// Counts how many times the pump callback below has run.
int g_pumped = 0;
void count_pump() { ++g_pumped; }

}  // namespace

TEST(MathContext, InitSetsEveryFieldWhateverItHeld) {
  MathContext ctx;
  // Filling with 0x5A shows that every field checked below is set by ml_init and not left over;
  // the three globals are given other values first so that their reset shows too.
  std::memset(&ctx, 0x5A, sizeof ctx);
  ml_copy_text(ml_fixed_format, L"%.2f", 16);
  ml_copy_text(ml_exp_format, L"%.1e", 16);
  ml_trace = 1;
  ml_init(&ctx);
  EXPECT_EQ(ctx.status, 0);
  EXPECT_EQ(ctx.refuse, 0);
  EXPECT_EQ(ctx.progress, 0);
  EXPECT_STREQ(ctx.message, L"");
  EXPECT_EQ(ctx.pump, 1);
  EXPECT_EQ(ctx.echo, 0);
  EXPECT_EQ(ctx.reserved[0], 1);
  EXPECT_EQ(ctx.reserved[1], 1);
  EXPECT_EQ(ctx.reserved[2], 0);
  EXPECT_EQ(ctx.reserved[3], 0);
  EXPECT_EQ(ctx.maxiter, 256);
  EXPECT_DOUBLE_EQ(ctx.tol, 1e-9);
  EXPECT_DOUBLE_EQ(ctx.reltol, 0.001);
  EXPECT_DOUBLE_EQ(ctx.reserved_real[0], 1.0);
  EXPECT_DOUBLE_EQ(ctx.reserved_real[1], 100.0);
  EXPECT_EQ(ml_trace, 0);
  EXPECT_STREQ(ml_fixed_format, L"%.9f");
  EXPECT_STREQ(ml_exp_format, L"%.5e");
}

TEST(MathContext, FailureAppendsTagOnlyWhileTracing) {
  MathContext ctx;
  ml_init(&ctx);
  // ml_enter accepts the idle context and sets its status to 1; with the last argument 0 the tag
  // is left off.
  ASSERT_TRUE(ml_enter(&ctx));
  ml_fail(&ctx, L"Invalid column.", L"   [ml_vector_add]", 0);
  EXPECT_EQ(ctx.status, 1);
  EXPECT_STREQ(ctx.message, L"Invalid column.");
  // The status is cleared again because ml_enter refuses while it is set.
  ctx.status = 0;
  ASSERT_TRUE(ml_enter(&ctx));
  ml_fail(&ctx, L"Invalid column.", L"   [ml_vector_add]", 1);
  EXPECT_STREQ(ctx.message, L"Invalid column.   [ml_vector_add]");
}

TEST(MathContext, TagIsCutAt255Characters) {
  MathContext ctx;
  ml_init(&ctx);
  std::wstring longtext(250, L'x');
  // 250 characters plus the 18-character tag would make 268, so the message is cut at 255 and
  // keeps only the first five characters of the tag.
  ml_fail(&ctx, longtext.c_str(), L"   [ml_vector_add]", 1);
  EXPECT_EQ(std::wcslen(ctx.message), 255u);
  EXPECT_EQ(std::wstring(ctx.message).substr(250), L"   [m");
}

TEST(MathContext, EnterRefusesWhileBusyOrAbsent) {
  MathContext ctx;
  ml_init(&ctx);
  EXPECT_FALSE(ml_enter(nullptr));
  ctx.status = 1;
  // A set status is refused and left at 1; an accepted call takes the status from 0 to 1.
  EXPECT_FALSE(ml_enter(&ctx));
  EXPECT_EQ(ctx.status, 1);
  ctx.status = 0;
  EXPECT_TRUE(ml_enter(&ctx));
  EXPECT_EQ(ctx.status, 1);
}

TEST(MathContext, MessagePumpCallsTheInstalledCallbackOnly) {
  g_pumped = 0;
  // With no callback installed, pumping does nothing.
  ml_set_pump_callback(nullptr);
  ml_pump_messages();
  EXPECT_EQ(g_pumped, 0);
  ml_set_pump_callback(&count_pump);
  ml_pump_messages();
  EXPECT_EQ(g_pumped, 1);
  // The callback is global, so it is removed again to keep it out of later tests.
  ml_set_pump_callback(nullptr);
}

TEST(MathContext, PrintWritesTextAsItStands) {
  testing::internal::CaptureStdout();
  // The text is printed as it stands and is not used as a format, so % sequences come out
  // literally and ² is written as the UTF-8 bytes C2 B2.
  ml_print(L"100% sure %s %n \u00B2");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% sure %s %n \xC2\xB2");
}
