// Data columns: growth and removal at the limits, copies, checks, sorting,
// reversal and the stored image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"

namespace {

class Columns : public ::testing::Test {
 protected:
  void SetUp() override { ml_init(&ctx); }
  void TearDown() override {
    for (auto* c : {&a, &b, &c3}) {
      // The status is cleared before each delete because a call made while it is set returns -1
      // and does nothing (see CallWhileStatusSetDoesNothing), which would leave the column's
      // arrays allocated after a failing test.
      ctx.status = 0;
      ml_vector_delete(c, &ctx);
    }
  }

  // A column holding the given values, every point valid.
  void fill(DataColumn* col, const std::vector<double>& v, int id = 1) {
    // Cleared so that a failure reported earlier in the same test cannot make create refuse this
    // column.
    ctx.status = 0;
    // A fatal assertion inside this helper returns only from fill, so the calling test goes on
    // with a column that may hold no arrays.
    ASSERT_EQ(ml_vector_create(col, static_cast<int>(v.size()), id, L"c", &ctx), 0);
    for (size_t i = 0; i < v.size(); ++i) {
      col->values[i] = v[i];
      col->status[i] = ML_POINT_VALID;
    }
  }
  // Copies exactly length values, so whole columns compare with one EXPECT_EQ against a vector
  // literal.
  std::vector<double> values(const DataColumn& col) const {
    return std::vector<double>(col.values, col.values + col.length);
  }
  // Widens each status byte to int so a column's statuses compare against literal lists such as
  // {0, 0, 1, 0}.
  std::vector<int> statuses(const DataColumn& col) const {
    return std::vector<int>(col.status, col.status + col.length);
  }

  // Every ml_ call in the fixture reports its status and message through this one context.
  MathContext ctx{};
  // Value-initialised so the arrays start null and the length 0; create refuses a column that
  // already holds points, so a column must start empty for fill to succeed.
  DataColumn a{};
  DataColumn b{};
  DataColumn c3{};
};

}  // namespace

TEST_F(Columns, CreateSetsTheRecordAndDefinedPoints) {
  a.mark = 99;
  // The name has 26 characters; only the first 15 are kept, which leaves room for the terminator
  // in a 16-unit name field (the size ml_copy_text is given for name elsewhere).
  ASSERT_EQ(ml_vector_create(&a, 3, 7, L"a name longer than fifteen", &ctx), 0);
  EXPECT_EQ(ctx.status, 0);
  EXPECT_EQ(a.length, 3);
  EXPECT_EQ(a.first, 0);
  EXPECT_EQ(a.last, 2);
  EXPECT_EQ(a.kind, ML_KIND_Y);
  EXPECT_EQ(a.id, 7);
  // a.mark was set to 99 above, so this shows create overwrites mark with 0 instead of keeping the
  // old value.
  EXPECT_EQ(a.mark, 0);
  EXPECT_STREQ(a.format, L"%.3f");
  EXPECT_STREQ(a.name, L"a name longer t");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.values[i], 0.0);
    // New points start at 0.0 with ML_POINT_NEW; fill sets ML_POINT_VALID itself because create
    // does not.
    EXPECT_EQ(a.status[i], ML_POINT_NEW);
  }
}

TEST_F(Columns, CreateFailures) {
  EXPECT_EQ(ml_vector_create(nullptr, 3, 1, nullptr, &ctx), -1);
  EXPECT_STREQ(ctx.message, L"Invalid column.");
  // 0 and -1 lie below the range, and 8193 is one past ML_MAX_POINTS (8192, the size used in
  // SortLargeInputs); each gets the same status and message.
  for (int count : {0, -1, 8193}) {
    ctx.status = 0;
    EXPECT_EQ(ml_vector_create(&a, count, 1, nullptr, &ctx), -1);
    EXPECT_EQ(ctx.status, 1);
    EXPECT_STREQ(ctx.message, L"Data size outside limits.");
  }
  fill(&a, {1, 2});
  ctx.status = 0;
  // Creating over a column that already holds points is refused with the size message, and the
  // column keeps its two points.
  EXPECT_EQ(ml_vector_create(&a, 5, 1, nullptr, &ctx), -1);
  EXPECT_STREQ(ctx.message, L"Data size outside limits.");
  EXPECT_EQ(a.length, 2);
}

TEST_F(Columns, CreateFromTakesThePointsOfInterleavedArrays) {
  // Two columns interleaved, as an import stages its rows: the second one's
  // points at every other place.
  const double v[6] = {1.5, -2, 3.25, 0, 1e-9, 7};
  const uint8_t s[6] = {ML_POINT_VALID, ML_POINT_NEW, ML_POINT_MASKED, ML_POINT_VALID, ML_POINT_VALID, ML_POINT_EMPTY};
  a.mark = 99;
  // Starting at v + 1 and s + 1 with stride 2 reads entries 1, 3 and 5, so the column gets -2, 0,
  // 7 with NEW, VALID, EMPTY; entries 0, 2 and 4 belong to the other interleaved column.
  ASSERT_EQ(ml_vector_create_from(&a, 3, 4, L"from", v + 1, s + 1, 2, &ctx), 0);
  EXPECT_EQ(ctx.status, 0);
  EXPECT_EQ(values(a), (std::vector<double>{-2, 0, 7}));
  EXPECT_EQ(statuses(a), (std::vector<int>{ML_POINT_NEW, ML_POINT_VALID, ML_POINT_EMPTY}));
  // The record is set as a created one is.
  EXPECT_EQ(a.length, 3);
  EXPECT_EQ(a.first, 0);
  EXPECT_EQ(a.last, 2);
  EXPECT_EQ(a.kind, ML_KIND_Y);
  EXPECT_EQ(a.id, 4);
  EXPECT_EQ(a.mark, 0);
  EXPECT_STREQ(a.format, L"%.3f");
  EXPECT_STREQ(a.name, L"from");

  // Each row spoils one argument: a null column, null values or a zero stride give "Invalid
  // column.", while a count out of range or a column that already holds points gives the size
  // message.
  const struct {
    DataColumn* column;
    int count;
    const double* values;
    int stride;
    const wchar_t* message;
  } failures[] = {
      {nullptr, 3, v, 1, L"Invalid column."},
      {&b, 3, nullptr, 1, L"Invalid column."},
      {&b, 3, v, 0, L"Invalid column."},
      {&b, 0, v, 1, L"Data size outside limits."},
      {&b, 8193, v, 1, L"Data size outside limits."},
      {&a, 3, v, 1, L"Data size outside limits."},  // already holds points
  };
  for (const auto& f : failures) {
    ctx.status = 0;
    // The status array s is valid in every row, so each refusal comes from the spoiled argument;
    // streaming f.count labels the failing row.
    EXPECT_EQ(ml_vector_create_from(f.column, f.count, 1, nullptr, f.values, s, f.stride, &ctx), -1) << f.count;
    EXPECT_EQ(ctx.status, 1);
    EXPECT_STREQ(ctx.message, f.message);
  }
  // No refused call allocated arrays for b.
  EXPECT_EQ(b.values, nullptr);
  // The refused call on a, which already held points, left its three points in place.
  EXPECT_EQ(a.length, 3);
}

TEST_F(Columns, CreateStoredTakesTheLittleEndianImage) {
  // 1.0, -2.5 and the smallest subnormal as stored, then three status bytes.
  const uint8_t image[27] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0xC0,
                             1, 0, 0, 0, 0, 0, 0,    0,    ML_POINT_VALID, ML_POINT_MASKED, ML_POINT_NEW};
  a.mark = 99;
  // image + 24 is where the three 8-byte value images end and the three status bytes begin.
  ASSERT_EQ(ml_vector_create_stored(&a, 3, 6, L"stored", image, image + 24, &ctx), 0);
  EXPECT_EQ(ctx.status, 0);
  // The smallest subnormal compares exactly, so the conversion keeps every bit of the stored
  // image, not just a nearby value.
  EXPECT_EQ(values(a), (std::vector<double>{1.0, -2.5, 4.9406564584124654e-324}));
  EXPECT_EQ(statuses(a), (std::vector<int>{ML_POINT_VALID, ML_POINT_MASKED, ML_POINT_NEW}));
  // The record is set as a created one is.
  EXPECT_EQ(a.length, 3);
  EXPECT_EQ(a.first, 0);
  EXPECT_EQ(a.last, 2);
  EXPECT_EQ(a.kind, ML_KIND_Y);
  EXPECT_EQ(a.id, 6);
  EXPECT_EQ(a.mark, 0);
  EXPECT_STREQ(a.format, L"%.3f");
  EXPECT_STREQ(a.name, L"stored");

  // Same refusals as create_from, with a null status image standing in for the zero stride.
  const struct {
    DataColumn* column;
    int count;
    const uint8_t* values;
    const uint8_t* status;
    const wchar_t* message;
  } failures[] = {
      {nullptr, 3, image, image + 24, L"Invalid column."},
      {&b, 3, nullptr, image + 24, L"Invalid column."},
      {&b, 3, image, nullptr, L"Invalid column."},
      {&b, 0, image, image + 24, L"Data size outside limits."},
      {&b, 8193, image, image + 24, L"Data size outside limits."},
      {&a, 3, image, image + 24, L"Data size outside limits."},  // already holds points
  };
  for (const auto& f : failures) {
    ctx.status = 0;
    EXPECT_EQ(ml_vector_create_stored(f.column, f.count, 1, nullptr, f.values, f.status, &ctx), -1) << f.count;
    EXPECT_EQ(ctx.status, 1);
    EXPECT_STREQ(ctx.message, f.message);
  }
  // As before, no refused call allocated arrays for b, and a kept its points.
  EXPECT_EQ(b.values, nullptr);
  EXPECT_EQ(a.length, 3);
}

// A column whose points a reader fills in place: its arrays hold `count`
// points, its record is a created one, and the refusals are create's.
TEST_F(Columns, CreateUnfilledLeavesThePointsToTheCaller) {
  a.mark = 99;
  ASSERT_EQ(ml_vector_create_unfilled(&a, 3, 6, L"unfilled", &ctx), 0);
  EXPECT_EQ(ctx.status, 0);
  // The arrays must exist because the caller writes straight into them below.
  ASSERT_NE(a.values, nullptr);
  ASSERT_NE(a.status, nullptr);
  // The stored image of 1.0, -2.5 and the smallest subnormal, as read raw.
  const uint8_t image[24] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0xC0, 1, 0, 0, 0, 0, 0, 0, 0};
  // The 24 raw bytes are the images of three doubles; ml_f64_block_from_image then turns the three
  // images in place into doubles, giving the same values create_stored produced from the same
  // bytes.
  std::memcpy(a.values, image, sizeof image);
  ml_f64_block_from_image(a.values, 3);
  const uint8_t status[3] = {ML_POINT_VALID, ML_POINT_MASKED, ML_POINT_NEW};
  std::memcpy(a.status, status, sizeof status);
  EXPECT_EQ(values(a), (std::vector<double>{1.0, -2.5, 4.9406564584124654e-324}));
  EXPECT_EQ(statuses(a), (std::vector<int>{ML_POINT_VALID, ML_POINT_MASKED, ML_POINT_NEW}));
  EXPECT_EQ(a.length, 3);
  EXPECT_EQ(a.first, 0);
  EXPECT_EQ(a.last, 2);
  EXPECT_EQ(a.kind, ML_KIND_Y);
  EXPECT_EQ(a.id, 6);
  EXPECT_EQ(a.mark, 0);
  EXPECT_STREQ(a.format, L"%.3f");
  EXPECT_STREQ(a.name, L"unfilled");

  // unfilled takes no value or status arrays, so only the column, the count and an occupied column
  // can be refused.
  const struct {
    DataColumn* column;
    int count;
    const wchar_t* message;
  } failures[] = {
      {nullptr, 3, L"Invalid column."},
      {&b, 0, L"Data size outside limits."},
      {&b, 8193, L"Data size outside limits."},
      {&a, 3, L"Data size outside limits."},  // already holds points
  };
  for (const auto& f : failures) {
    ctx.status = 0;
    EXPECT_EQ(ml_vector_create_unfilled(f.column, f.count, 1, nullptr, &ctx), -1) << f.count;
    EXPECT_EQ(ctx.status, 1);
    EXPECT_STREQ(ctx.message, f.message);
  }
  EXPECT_EQ(b.values, nullptr);
  EXPECT_EQ(a.length, 3);
}

TEST(RealImages, BlockCodecMatchesTheSingleValueCodec) {
  const double reals[] = {0.0, -0.0, 1.0, -2.5, 1e300, 4.9406564584124654e-324,
                          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                          123456.789};
  constexpr size_t n = sizeof reals / sizeof reals[0];
  // One guard byte before the images and two after: the n images occupy bytes 1 to 8n, so bytes 0,
  // 8n+1 and 8n+2 must keep their fill.
  uint8_t block[8 * n + 3];
  // Filling with 0xAB makes any write outside the n images visible.
  std::memset(block, 0xAB, sizeof block);
  ml_put_f64_block(block + 1, reals, n);  // any alignment
  EXPECT_EQ(block[0], 0xAB);
  EXPECT_EQ(block[8 * n + 1], 0xAB);  // nothing written past the n images
  // The images are little-endian: 1.0 ends in 0xF0 0x3F.
  EXPECT_EQ(block[1 + 16 + 6], 0xF0);
  EXPECT_EQ(block[1 + 16 + 7], 0x3F);
  double back[n];
  ml_get_f64_block(back, block + 1, n);
  for (size_t i = 0; i < n; ++i) {
    uint8_t one[8];
    ml_put_f64(one, reals[i]);
    // Each image in the block must match what the single-value encoder writes for the same value
    // at offset 8i.
    EXPECT_EQ(std::memcmp(one, block + 1 + 8 * i, 8), 0) << i;
    // memcmp is used instead of ==, because NaN never equals itself and -0.0 compares equal to
    // 0.0, so == would hide wrong bits.
    EXPECT_EQ(std::memcmp(&back[i], &reals[i], 8), 0) << i;  // bit for bit, NaN and -0 included
    // Decoding each image on its own must give back the same bits as the block decoder did.
    const double single = ml_get_f64(block + 1 + 8 * i);
    EXPECT_EQ(std::memcmp(&single, &reals[i], 8), 0) << i;
  }
}

TEST_F(Columns, CallWhileStatusSetDoesNothing) {
  fill(&a, {1, 2});
  // A message is set first so the test can see that the refused calls leave it unchanged.
  ml_message(&ctx, L"earlier");
  ctx.status = 1;
  // With the status already set, add, rem and delete all return -1 without touching the column,
  // its message or the status.
  EXPECT_EQ(ml_vector_add(&a, 5, &ctx), -1);
  EXPECT_EQ(ml_vector_rem(&a, 0, 0, &ctx), -1);
  EXPECT_EQ(ml_vector_delete(&a, &ctx), -1);
  EXPECT_EQ(a.length, 2);
  EXPECT_STREQ(ctx.message, L"earlier");
  EXPECT_EQ(ctx.status, 1);
}

// The tag names a family of functions rather than the call itself: rev reports under
// ml_vector_sort and dup_attr under ml_vector_dup.
TEST_F(Columns, TraceTagsAppearOnlyWhileTracing) {
  ml_trace = 1;
  ctx.status = 0;
  ml_vector_add(nullptr, 1, &ctx);
  EXPECT_STREQ(ctx.message, L"Invalid column.   [ml_vector_add]");
  ctx.status = 0;
  ml_vector_rev(nullptr, 3, &ctx);
  EXPECT_STREQ(ctx.message, L"Invalid column.   [ml_vector_sort]");
  ctx.status = 0;
  ml_vector_dup_attr(nullptr, &a, &ctx);
  EXPECT_STREQ(ctx.message, L"Invalid column.   [ml_vector_dup]");
  // ml_trace is global, so it is switched off here; left on, it would add tags to the messages
  // checked in later tests. The insert that follows shows no tag is added once tracing is off.
  ml_trace = 0;
  ctx.status = 0;
  ml_vector_insert(nullptr, 0, 1, &ctx);
  EXPECT_STREQ(ctx.message, L"Invalid column.");
}

TEST_F(Columns, AddAppendsValidPointAndStopsAtTheLimit) {
  fill(&a, {1});
  a.first = 0;
  // A successful add leaves this message untouched, unlike the insert and rem calls in later tests
  // that write "Done."
  ml_message(&ctx, L"before");
  ASSERT_EQ(ml_vector_add(&a, 2.5, &ctx), 0);
  EXPECT_EQ(values(a), (std::vector<double>{1, 2.5}));
  EXPECT_EQ(a.status[1], ML_POINT_VALID);
  EXPECT_EQ(a.last, 1);
  EXPECT_STREQ(ctx.message, L"before");
  // Each round appends the current length as the value, so from index 2 on values[i] equals i; for
  // example values[4] is 4.0.
  while (a.length < ML_MAX_POINTS) {
    ctx.status = 0;
    // Cleared each round so that any status a call leaves behind cannot make the next add refuse.
    ASSERT_EQ(ml_vector_add(&a, a.length, &ctx), 0);
  }
  ctx.status = 0;
  EXPECT_EQ(ml_vector_add(&a, 1, &ctx), -1);
  EXPECT_STREQ(ctx.message, L"Data size outside limits.");
  EXPECT_EQ(a.length, ML_MAX_POINTS);
  ctx.status = 0;
  // Inserting into a full column is refused as well; values[4] still being 4.0 shows no point was
  // shifted before the refusal.
  EXPECT_EQ(ml_vector_insert(&a, 3, 1, &ctx), -1);
  EXPECT_STREQ(ctx.message, L"Data size outside limits.");
  EXPECT_EQ(a.length, ML_MAX_POINTS);
  EXPECT_EQ(a.values[4], 4.0);
}

TEST_F(Columns, AddNeedsArrays) {
  // A column with no arrays cannot grow: add does not create them, and it reports the size
  // message.
  EXPECT_EQ(ml_vector_add(&a, 1, &ctx), -1);
  EXPECT_STREQ(ctx.message, L"Data size outside limits.");
}

TEST_F(Columns, InsertPlacesAndMovesStatusBytes) {
  fill(&a, {1, 2, 3});
  a.status[1] = ML_POINT_MASKED;
  // An insert after -1 puts the point at the front: {1, 2, 3} becomes {0, 1, 2, 3}, and the masked
  // status at index 1 moves with its value to index 2.
  ASSERT_EQ(ml_vector_insert(&a, -1, 0, &ctx), 0);
  EXPECT_EQ(values(a), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(statuses(a), (std::vector<int>{0, 0, 1, 0}));
  ml_message(&ctx, L"");
  // An insert after index 1 puts 1.5 at index 2; this insert leaves the empty message as it was.
  ASSERT_EQ(ml_vector_insert(&a, 1, 1.5, &ctx), 0);
  EXPECT_EQ(values(a), (std::vector<double>{0, 1, 1.5, 2, 3}));
  EXPECT_EQ(statuses(a), (std::vector<int>{0, 0, 0, 1, 0}));
  EXPECT_STREQ(ctx.message, L"");
  // An insert after the last index (4) appends, so last becomes 5, and this one writes "Done."
  ASSERT_EQ(ml_vector_insert(&a, 4, 4, &ctx), 0);
  EXPECT_EQ(values(a), (std::vector<double>{0, 1, 1.5, 2, 3, 4}));
  EXPECT_STREQ(ctx.message, L"Done.");
  EXPECT_EQ(a.last, 5);
  // The allowed range for after is -1 to length - 1, here -1 to 5; -2 and 6 each fall one outside
  // it.
  for (int after : {-2, 6}) {
    ctx.status = 0;
    EXPECT_EQ(ml_vector_insert(&a, after, 9, &ctx), -1);
    EXPECT_STREQ(ctx.message, L"Invalid column index.");
  }
  EXPECT_EQ(a.length, 6);
}

TEST_F(Columns, RemoveRangeInEitherOrder) {
  fill(&a, {0, 1, 2, 3, 4, 5, 6, 7});
  a.status[6] = ML_POINT_MASKED;
  a.status[7] = ML_POINT_EMPTY;
  // The bounds may come in either order: (5, 2) removes indices 2 to 5, four points, leaving {0,
  // 1, 6, 7}, and the statuses of 6 and 7 move down with their values.
  ASSERT_EQ(ml_vector_rem(&a, 5, 2, &ctx), 0);
  EXPECT_EQ(values(a), (std::vector<double>{0, 1, 6, 7}));
  EXPECT_EQ(statuses(a), (std::vector<int>{0, 0, 1, 0xF}));
  EXPECT_EQ(a.last, 3);
  ml_message(&ctx, L"");
  // A range of one index removes a single point, here the last, and writes "Done."
  ASSERT_EQ(ml_vector_rem(&a, 3, 3, &ctx), 0);
  EXPECT_STREQ(ctx.message, L"Done.");
  EXPECT_EQ(a.length, 3);
  // Out-of-range bounds (-1, and 3, which equals the length) give "Invalid column.", not the index
  // message that insert uses.
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, 3}}) {
    ctx.status = 0;
    EXPECT_EQ(ml_vector_rem(&a, x, y, &ctx), -1);
    EXPECT_STREQ(ctx.message, L"Invalid column.");
  }
  EXPECT_EQ(a.length, 3);
}

TEST_F(Columns, RemovingEveryPointZeroesTheRecord) {
  fill(&a, {4}, 5);
  ml_copy_text(a.label, L"F (Hz)", 32);
  // Removing the only point frees both arrays and clears the id and label as well, unlike delete
  // on a column that never had arrays.
  ASSERT_EQ(ml_vector_rem(&a, 0, 0, &ctx), 0);
  EXPECT_EQ(a.length, 0);
  EXPECT_EQ(a.values, nullptr);
  EXPECT_EQ(a.status, nullptr);
  EXPECT_EQ(a.id, 0);
  EXPECT_STREQ(a.label, L"");
  ctx.status = 0;
  // The emptied column has no points left to remove, so a second rem gets the size message.
  EXPECT_EQ(ml_vector_rem(&a, 0, 0, &ctx), -1);
  EXPECT_STREQ(ctx.message, L"Data size outside limits.");
}

TEST_F(Columns, DeleteWithoutArraysOnlyClearsLength) {
  a.length = 5;
  a.id = 3;
  // With no arrays, delete only clears the length; the id stays 3.
  ASSERT_EQ(ml_vector_delete(&a, &ctx), 0);
  EXPECT_EQ(a.length, 0);
  EXPECT_EQ(a.id, 3);
  fill(&a, {1, 2});
  ctx.status = 0;
  // With arrays, delete frees them and clears the id as well.
  ASSERT_EQ(ml_vector_delete(&a, &ctx), 0);
  EXPECT_EQ(a.id, 0);
  EXPECT_EQ(a.values, nullptr);
}

TEST_F(Columns, DuplicateGrowsOrShrinksToTheSource) {
  std::vector<double> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  fill(&a, ten, 4);
  a.status[9] = ML_POINT_MASKED;
  ml_copy_text(a.label, L"CP (F)", 32);
  // The formula is set on the source only; b.formula stays empty after dup, so dup does not carry
  // a's formula over.
  ml_copy_text(a.formula, L"not copied", 64);
  a.first = 2;
  a.last = 6;
  a.empty = 0xFF;
  a.heading = ML_HEADING_BOTH;
  // The destination has 4 points in one round and 20 in the other, and both end up holding the
  // source's 10.
  for (int destination : {4, 20}) {
    fill(&b, std::vector<double>(static_cast<size_t>(destination), -1.0), 9);
    ctx.status = 0;
    ASSERT_EQ(ml_vector_dup(&b, &a, &ctx), 0) << destination;
    EXPECT_EQ(values(b), ten);
    EXPECT_EQ(statuses(b), statuses(a));
    EXPECT_EQ(b.id, 4);
    EXPECT_STREQ(b.label, L"CP (F)");
    EXPECT_STREQ(b.formula, L"");
    EXPECT_EQ(b.first, 2);
    EXPECT_EQ(b.last, 6);
    EXPECT_EQ(b.empty, 0xFF);
    EXPECT_EQ(b.heading, ML_HEADING_BOTH);
    ctx.status = 0;
    // b is deleted each round so the next fill can create it again; create refuses a column that
    // already holds points.
    ml_vector_delete(&b, &ctx);
  }
  ctx.status = 0;
  // After the loop b has no arrays, and dup into it fails with the size message instead of
  // creating them.
  EXPECT_EQ(ml_vector_dup(&b, &a, &ctx), -1);
  EXPECT_STREQ(ctx.message, L"Data size outside limits.");
}

TEST_F(Columns, CheckRefusesBadRecordsAndRepairsTheRange) {
  fill(&a, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  a.first = 7;
  a.last = 3;
  // first (7) above last (3) is not refused; check resets the range to 0 and length - 1, here 0 to
  // 9.
  EXPECT_EQ(ml_vector_check(&a), 0);
  EXPECT_EQ(a.first, 0);
  EXPECT_EQ(a.last, 9);
  a.first = 2;
  a.last = 5;
  // A range that is already in order, 2 to 5, is kept as it stands.
  EXPECT_EQ(ml_vector_check(&a), 0);
  EXPECT_EQ(a.first, 2);
  EXPECT_EQ(a.last, 5);

  struct Bad {
    const char* what;
    void (*spoil)(DataColumn*);
  };
  // Each entry spoils one field of a copy of a valid record, and that single change must make
  // check return -1.
  const Bad bad[] = {
      {"id 0", [](DataColumn* c) { c->id = 0; }},
      {"negative x id", [](DataColumn* c) { c->xid = -1; }},
      {"negative pair id", [](DataColumn* c) { c->pairid = -1; }},
      {"negative link id", [](DataColumn* c) { c->linkid = -2; }},
      {"negative mark", [](DataColumn* c) { c->mark = -2; }},
      {"hostile format", [](DataColumn* c) { ml_copy_text(c->format, L"%s%n", 16); }},
      {"length 0", [](DataColumn* c) { c->length = 0; }},
      {"length 8193", [](DataColumn* c) { c->length = 8193; }},
  };
  for (const auto& x : bad) {
    // The copy shares a's arrays but only its record fields are changed, and only a is freed in
    // TearDown.
    DataColumn copy = a;
    x.spoil(&copy);
    EXPECT_EQ(ml_vector_check(&copy), -1) << x.what;
  }
  EXPECT_EQ(ml_vector_check(nullptr), -1);
}

TEST_F(Columns, SortCarriesMovingColumnsAndStatusBytes) {
  DataColumn cols[3]{};
  const std::vector<double> key{5, 3, 9, 1, 7, 2, 8, 6, 4, 0, 11, 10};
  std::vector<double> other;
  for (double k : key) other.push_back(k * 10);
  fill(&cols[0], key, 1);
  fill(&cols[1], other, 2);
  fill(&cols[2], key, 3);
  // The key 9 sits at index 2, so after an ascending sort it and its masked status must end up at
  // index 9.
  cols[0].status[2] = ML_POINT_MASKED;  // the point with key 9
  // Column 1 is flagged to move with the key and column 2 is not; column 0, the key column, is
  // sorted even though its own flag is 0.
  const uint8_t moves[3] = {0, 1, 0};
  ctx.status = 0;
  // The key column is 0 and ascending is 1.
  ASSERT_EQ(ml_vector_sort(cols, 3, 0, 1, moves, 0, &ctx), 0);
  std::vector<double> sorted{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(values(cols[0]), sorted);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(cols[1].values[i], sorted[i] * 10);
  EXPECT_EQ(values(cols[2]), key);  // not moving
  EXPECT_EQ(cols[0].status[9], ML_POINT_MASKED);

  ctx.status = 0;
  // In descending order the key 9 lands at index 2 (11, 10, 9, ...), and the moving column starts
  // with 110, ten times the largest key.
  ASSERT_EQ(ml_vector_sort(cols, 3, 0, 0, moves, -1, &ctx), 0);
  std::vector<double> descending(sorted.rbegin(), sorted.rend());
  EXPECT_EQ(values(cols[0]), descending);
  EXPECT_EQ(cols[1].values[0], 110.0);
  EXPECT_EQ(cols[0].status[2], ML_POINT_MASKED);
  for (auto& c : cols) {
    ctx.status = 0;
    ml_vector_delete(&c, &ctx);
  }
}

TEST_F(Columns, SortLargeInputs) {
  // Sorted, reversed, constant, saw-tooth, organ-pipe and pseudo-random
  // inputs of 8192 points: each must come out fully sorted.
  const int n = ML_MAX_POINTS;
  std::vector<std::vector<double>> inputs(6, std::vector<double>(n));
  uint32_t seed = 12345;
  for (int i = 0; i < n; ++i) {
    inputs[0][i] = i;
    inputs[1][i] = n - i;
    inputs[2][i] = 1.0;
    // The multiplier and the modulus give repeating values from 0 to 100, so this input has many
    // equal keys.
    inputs[3][i] = (i * 7919) % 101;
    inputs[4][i] = i < n / 2 ? i : n - i;
    seed = seed * 1664525u + 1013904223u;
    // A linear congruential step; the top 24 bits divided by 65536 give values from 0 up to just
    // under 256.
    inputs[5][i] = static_cast<double>(seed >> 8) / 65536.0;
  }
  for (auto& in : inputs) {
    fill(&a, in);
    ctx.status = 0;
    // The result is compared with std::sort of the same input, so every input must come out
    // exactly in order.
    ASSERT_EQ(ml_vector_sort(&a, 1, 0, 1, nullptr, 0, &ctx), 0);
    std::vector<double> expect = in;
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(values(a), expect);
    ctx.status = 0;
    ml_vector_delete(&a, &ctx);
  }
}

TEST_F(Columns, SortOfOneAndTwoPoints) {
  fill(&a, {4});
  // A single point is already sorted and must be accepted.
  ASSERT_EQ(ml_vector_sort(&a, 1, 0, 1, nullptr, 0, &ctx), 0);
  ctx.status = 0;
  ml_vector_delete(&a, &ctx);
  for (int ascending : {1, 0}) {
    fill(&a, {3, 1});
    a.status[0] = ML_POINT_MASKED;
    ml_message(&ctx, L"");
    ctx.status = 0;
    // For two points, the masked status stays with the value 3, whichever order is asked for.
    ASSERT_EQ(ml_vector_sort(&a, 1, 0, ascending, nullptr, 0, &ctx), 0);
    EXPECT_STREQ(ctx.message, L"Done.");
    if (ascending) {
      EXPECT_EQ(values(a), (std::vector<double>{1, 3}));
      EXPECT_EQ(statuses(a), (std::vector<int>{0, 1}));
    } else {
      EXPECT_EQ(values(a), (std::vector<double>{3, 1}));
      EXPECT_EQ(statuses(a), (std::vector<int>{1, 0}));
    }
    ctx.status = 0;
    ml_vector_delete(&a, &ctx);
  }
}

TEST_F(Columns, DescendingSortKeepsEmptyEndsInPlace) {
  fill(&a, {0, 0, 5, 1, 4, 2, 3, 0, 0, 0});
  for (int i : {0, 1, 7, 8, 9}) a.status[i] = ML_POINT_NEW;
  // Empty points hold 0, so the ascending pass brings them to the front;
  // give them large values to keep them at the ends through the sort.
  for (int i : {0, 1}) a.values[i] = -1;
  for (int i : {7, 8, 9}) a.values[i] = 100;
  // Only the five valid points in the middle are sorted, into 5, 4, 3, 2, 1, while the new points
  // keep indices 0, 1 and 7 to 9.
  ASSERT_EQ(ml_vector_sort(&a, 1, 0, 0, nullptr, 0, &ctx), 0);
  EXPECT_EQ(values(a), (std::vector<double>{-1, -1, 5, 4, 3, 2, 1, 100, 100, 100}));
  EXPECT_EQ(statuses(a), (std::vector<int>{0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}));
}

TEST_F(Columns, SortFailsBeforeAnythingMoves) {
  DataColumn cols[2]{};
  fill(&cols[0], {3, 2, 1});
  fill(&cols[1], {3, 2});
  const uint8_t moves[2] = {0, 1};
  ctx.status = 0;
  // Column 1 is flagged to move but holds 2 points against the key's 3; the sort is refused and
  // the key column stays unchanged.
  EXPECT_EQ(ml_vector_sort(cols, 2, 0, 1, moves, 0, &ctx), -1);
  EXPECT_STREQ(ctx.message, L"Invalid column size.");
  EXPECT_EQ(values(cols[0]), (std::vector<double>{3, 2, 1}));
  // A count of 0 or 27 is refused, as are key indices 2 (equal to the count) and -1.
  for (auto [count, key] : {std::pair{0, 0}, std::pair{27, 0}, std::pair{2, 2}, std::pair{2, -1}}) {
    ctx.status = 0;
    EXPECT_EQ(ml_vector_sort(cols, count, key, 1, moves, 0, &ctx), -1);
    EXPECT_STREQ(ctx.message, L"Invalid column.");
  }
  for (auto& c : cols) {
    ctx.status = 0;
    ml_vector_delete(&c, &ctx);
  }
}

TEST_F(Columns, ReverseRespectsCountAndLimits) {
  fill(&a, {1, 2, 3, 4, 5});
  // Only the first count points are reversed: with a count of 3, {1, 2, 3, 4, 5} becomes {3, 2, 1,
  // 4, 5}.
  ASSERT_EQ(ml_vector_rev(&a, 3, &ctx), 0);
  EXPECT_EQ(values(a), (std::vector<double>{3, 2, 1, 4, 5}));
  // A count of 0, a count above the length 5, and one above the maximum are all refused with the
  // size message.
  for (int count : {0, 6, 8193}) {
    ctx.status = 0;
    EXPECT_EQ(ml_vector_rev(&a, count, &ctx), -1);
    EXPECT_STREQ(ctx.message, L"Data size outside limits.");
  }
  ctx.status = 0;
  ml_message(&ctx, L"");
  ASSERT_EQ(ml_vector_rev(&a, 2, &ctx), 0);
  EXPECT_STREQ(ctx.message, L"Done.");
  EXPECT_EQ(values(a), (std::vector<double>{2, 3, 1, 4, 5}));
}

TEST(ColumnImage, LayoutAndRoundTrip) {
  DataColumn c{};
  // Four distinct bytes make the byte order visible: the image must hold 04 03 02 01, least
  // significant first.
  c.id = 0x01020304;
  c.xid = 2;
  c.pairid = 3;
  c.linkid = 4;
  c.mark = 5;
  c.kind = 0x20;
  ml_copy_text(c.name, L"CP", 16);
  ml_copy_text(c.label, L"G/w (F) \u00B5", 32);
  ml_copy_text(c.format, L"%.5e", 16);
  ml_copy_text(c.formula, L"a*2", 64);
  c.length = 100;
  c.first = 1;
  c.last = 98;
  double v = 1.0;
  uint8_t s = 0;
  // Non-null pointers show that encode stores zeros in their place instead of the addresses.
  c.values = &v;
  c.status = &s;
  c.empty = 0xFF;
  c.heading = 0x20;

  // Eight bytes past the image are filled too, so a write beyond byte 303 would show.
  uint8_t image[ML_COLUMN_IMAGE_SIZE + 8];
  std::memset(image, 0xAA, sizeof image);
  ml_vector_encode(&c, image);
  EXPECT_EQ(ML_COLUMN_IMAGE_SIZE, 304u);
  EXPECT_EQ(image[304], 0xAA);  // nothing written past the image
  const uint8_t id[4] = {0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(image, id, 4), 0);
  EXPECT_EQ(image[4], 2);
  EXPECT_EQ(image[16], 5);
  EXPECT_EQ(image[20], 0x20);
  EXPECT_EQ(image[21], 0);
  // Text is stored in 16-bit units, least significant byte first; the name starts at byte 22.
  EXPECT_EQ(image[22], 'C');
  EXPECT_EQ(image[23], 0);
  EXPECT_EQ(image[24], 'P');
  // The fields follow one another: a 16-unit name from 22 to 53, a 32-unit label from 54, a
  // 16-unit format from 118, and a 64-unit formula from 150 to 277.
  EXPECT_EQ(image[54], 'G');
  // µ is the ninth character of the label (index 8), so its unit starts at 54 + 2 * 8.
  EXPECT_EQ(image[54 + 2 * 8], 0xB5);  // U+00B5 as UTF-16LE
  EXPECT_EQ(image[54 + 2 * 8 + 1], 0x00);
  EXPECT_EQ(image[118], '%');
  EXPECT_EQ(image[150], 'a');
  EXPECT_EQ(image[278], 0);
  // Length, first and last are three 32-bit integers at 280, 284 and 288.
  EXPECT_EQ(ml_get_i32(image + 280), 100);
  EXPECT_EQ(ml_get_i32(image + 284), 1);
  EXPECT_EQ(ml_get_i32(image + 288), 98);
  for (int i = 292; i < 300; ++i) EXPECT_EQ(image[i], 0) << i;  // pointers stored as 0
  EXPECT_EQ(image[300], 0xFF);
  EXPECT_EQ(image[301], 0x20);
  EXPECT_EQ(image[302], 0);
  EXPECT_EQ(image[303], 0);

  DataColumn back;
  // Filling with 0x55 makes any field that decode does not set show up as garbage.
  std::memset(&back, 0x55, sizeof back);
  ml_vector_decode(&back, image);
  EXPECT_EQ(back.id, c.id);
  EXPECT_EQ(back.linkid, 4);
  EXPECT_STREQ(back.label, c.label);
  EXPECT_STREQ(back.formula, L"a*2");
  EXPECT_EQ(back.length, 100);
  // Decode sets both pointers to null, since the image holds no addresses.
  EXPECT_EQ(back.values, nullptr);
  EXPECT_EQ(back.status, nullptr);
  EXPECT_EQ(back.heading, 0x20);
  uint8_t again[ML_COLUMN_IMAGE_SIZE];
  ml_vector_encode(&back, again);
  // Encoding the decoded record again gives the same 304 bytes, so the round trip loses nothing.
  EXPECT_EQ(std::memcmp(image, again, ML_COLUMN_IMAGE_SIZE), 0);
}

TEST(ColumnImage, HostileTextFieldsAreTerminatedOnReading) {
  uint8_t image[ML_COLUMN_IMAGE_SIZE];
  std::memset(image, 0, sizeof image);
  // All 16 units of the name are 'x', with no terminator inside the field.
  for (int i = 0; i < 16; ++i) ml_put_u16(image + 22 + 2 * i, 'x');  // name with no terminator
  ml_put_u16(image + 54, 0xD800);                                       // lone surrogate
  ml_put_u16(image + 56, 'y');
  DataColumn c;
  ml_vector_decode(&c, image);
  // Only 15 characters are kept, so the terminator always fits.
  EXPECT_EQ(std::wcslen(c.name), 15u);
  // The lone high surrogate, not followed by a low one, is read as U+FFFD, and the 'y' after it is
  // kept.
  EXPECT_EQ(c.label[0], static_cast<wchar_t>(0xFFFD));
  EXPECT_EQ(c.label[1], L'y');
}

// A text field read from a file holds only whole characters that fit with
// their terminator, so what is read is what the next write stores; and
// what is written reads back as itself, so every write from the first gives
// the same bytes. A character beyond U+FFFF takes two units and is never
// cut in half; a lone surrogate in memory is written as U+FFFD.
TEST(TextFields, ReadAndWrittenWholeCharactersThatFit) {
  // 16 units is the size of the name field, 32 bytes in a file.
  constexpr int kUnits = 16;
  const wchar_t smile = static_cast<wchar_t>(0x1F600);
  const std::wstring x14(14, L'x'), x13(13, L'x'), x15(15, L'x');
  // Builds n 'x' units followed by the given tail units.
  auto xs = [](int n, std::vector<uint16_t> tail) {
    std::vector<uint16_t> u(static_cast<size_t>(n), u'x');
    u.insert(u.end(), tail.begin(), tail.end());
    return u;
  };
  const struct {
    const char* name;
    std::vector<uint16_t> stored;  // the field's units in a file, zero-filled after
    std::wstring read;             // the text read from it
  } files[] = {
      {"a pair in the last two units, no terminator", xs(14, {0xD83D, 0xDE00}), x14},
      {"a pair and the terminator", xs(13, {0xD83D, 0xDE00}), x13 + smile},
      {"a full field of single units", xs(16, {}), x15},
      {"a high surrogate in the last unit", xs(15, {0xD83D}), x15},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    uint8_t field[2 * kUnits] = {};
    for (size_t i = 0; i < f.stored.size(); ++i) ml_put_u16(field + 2 * i, f.stored[i]);
    wchar_t text[kUnits];
    ml_get_text(text, field, kUnits);
    EXPECT_EQ(std::wstring(text), f.read);
    uint8_t written[2 * kUnits];
    // Writing the text that was read and reading it back must give the same text.
    ml_put_text(written, text, kUnits);
    wchar_t again[kUnits];
    ml_get_text(again, written, kUnits);
    EXPECT_EQ(std::wstring(again), std::wstring(text));
  }

  const struct {
    const char* name;
    std::wstring text;  // in memory
  } texts[] = {
      {"a pair that no longer fits", x14 + smile},
      {"lone surrogates that would pair", {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}},
      {"beyond U+10FFFF", {L'a', static_cast<wchar_t>(0x110000)}},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.name);
    uint8_t first[2 * kUnits], second[2 * kUnits];
    ml_put_text(first, t.text.c_str(), kUnits);
    wchar_t read[kUnits];
    ml_get_text(read, first, kUnits);
    ml_put_text(second, read, kUnits);
    // The first write already stores what later writes will: writing what was read gives identical
    // bytes.
    EXPECT_EQ(std::memcmp(first, second, sizeof first), 0);
    wchar_t again[kUnits];
    ml_get_text(again, second, kUnits);
    EXPECT_EQ(std::wstring(again), std::wstring(read));
    // Only the 15-character text loses its last character: 14 'x' plus a two-unit pair leave no
    // unit for the terminator. Each of the other texts keeps its character count.
    EXPECT_EQ(std::wstring(read).size(), t.text.size() == 15 ? 14u : t.text.size());
  }
}

TEST(ColumnImage, CharactersBeyondTheBasicPlaneTakeTwoUnits) {
  DataColumn c{};
  const wchar_t name[] = {L'a', static_cast<wchar_t>(0x1F600), L'b', 0};
  ml_copy_text(c.name, name, 16);
  uint8_t image[ML_COLUMN_IMAGE_SIZE];
  ml_vector_encode(&c, image);
  // 'a' takes the unit at 22 and the character beyond U+FFFF takes the two units at 24 and 26, so
  // 'b' lands at 28.
  EXPECT_EQ(ml_get_u16(image + 24), 0xD83D);
  EXPECT_EQ(ml_get_u16(image + 26), 0xDE00);
  EXPECT_EQ(ml_get_u16(image + 28), 'b');
  DataColumn back;
  ml_vector_decode(&back, image);
  EXPECT_STREQ(back.name, name);
}
