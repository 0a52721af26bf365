// Column statistics and their stored image, sorting and reversing of plain
// arrays, and the masking and smoothing of a spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "mathlib/ml_quicksort.h"

namespace {

// Field-by-field equality of two records.
void expect_same(const ColumnStatistics& a, const ColumnStatistics& b) {
  EXPECT_EQ(a.reserved, b.reserved);
  EXPECT_EQ(a.computed, b.computed);
  EXPECT_EQ(a.sorted, b.sorted);
  EXPECT_EQ(a.count, b.count);
  const double* fa[] = {&a.minimum, &a.maximum, &a.sum, &a.mean, &a.median, &a.rms,
                        &a.variance, &a.deviation, &a.variation, &a.skewness, &a.kurtosis};
  const double* fb[] = {&b.minimum, &b.maximum, &b.sum, &b.mean, &b.median, &b.rms,
                        &b.variance, &b.deviation, &b.variation, &b.skewness, &b.kurtosis};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(*fa[k], *fb[k]) << k;
}

class Stats : public ::testing::Test {
 protected:
  void SetUp() override { ml_init(&ctx_); }
  MathContext ctx_{};
};

TEST_F(Stats, SmallKnownSets) {
  struct Case {
    std::vector<double> values;
    double min, max, sum, mean, median, rms, variance, skewness, kurtosis;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 1, 4, 10, 2.5, 2.5, std::sqrt(7.5), 5.0 / 3, 0, 4 * 10.25 / 25 - 3},
      {{4, 1, 3, 2}, 1, 4, 10, 2.5, 2.5, std::sqrt(7.5), 5.0 / 3, 0, 4 * 10.25 / 25 - 3},
      {{-2}, -2, -2, -2, -2, -2, 2, 0, 0, 0},
      {{3, 7}, 3, 7, 10, 5, 5, std::sqrt(29.0), 8, 0, 0},
      {{5, 5, 5, 5, 5}, 5, 5, 25, 5, 5, 5, 0, 0, 0},
      // 1, 2, 6: mean 3, deviations -2, -1, 3: m2 14, m3 18, m4 98.
      {{6, 1, 2}, 1, 6, 9, 3, 2, std::sqrt(41.0 / 3), 7, std::sqrt(3.0) * 18 / std::pow(14.0, 1.5),
       3 * 98 / 196.0 - 3},
  };
  for (const Case& c : cases) {
    ColumnStatistics r{};
    r.skewness = 99;  // earlier values do not survive
    r.kurtosis = 99;
    const std::vector<double> before = c.values;
    ctx_.status = 0;
    ASSERT_EQ(ml_stats(c.values.data(), static_cast<int>(c.values.size()), &r, &ctx_), &r);
    EXPECT_EQ(ctx_.status, 0);
    EXPECT_EQ(c.values, before);  // the caller's order is kept
    EXPECT_EQ(r.count, static_cast<int>(c.values.size()));
    EXPECT_EQ(r.computed, 1);
    EXPECT_DOUBLE_EQ(r.minimum, c.min);
    EXPECT_DOUBLE_EQ(r.maximum, c.max);
    EXPECT_DOUBLE_EQ(r.sum, c.sum);
    EXPECT_DOUBLE_EQ(r.mean, c.mean);
    EXPECT_DOUBLE_EQ(r.median, c.median);
    EXPECT_DOUBLE_EQ(r.rms, c.rms);
    EXPECT_NEAR(r.variance, c.variance, 1e-15);
    EXPECT_NEAR(r.deviation, std::sqrt(c.variance), 1e-15);
    EXPECT_NEAR(r.variation, c.mean != 0 ? std::sqrt(c.variance) / c.mean : 0, 1e-15);
    EXPECT_NEAR(r.skewness, c.skewness, 1e-14);
    EXPECT_NEAR(r.kurtosis, c.kurtosis, 1e-14);
  }
}

// Values of wide ranges: every field whose true value is finite comes out
// finite and right to a few roundings, where the squares, the fourth powers
// or the sum of the values themselves would overflow or underflow.
TEST_F(Stats, WideRangesGiveTheTrueFiniteValues) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> values;
    double sum, mean, rms, variance, deviation, skewness, kurtosis;  // NaN: not checked
  };
  const Case cases[] = {
      {"variance of 1e154, 2e154, 3e154", {1e154, 2e154, 3e154}, 6e154, 2e154, std::sqrt(14.0 / 3) * 1e154, 1e308,
       1e154, 0, -1.5},
      {"rms of 1e200", {1e200, 1e200, 1e200}, 3e200, 1e200, 1e200, 0, 0, 0, 0},
      {"rms of two 1e200", {1e200, 1e200}, 2e200, 1e200, 1e200, 0, 0, 0, 0},
      {"kurtosis of 1e100, 2e100, 3e100", {1e100, 2e100, 3e100}, 6e100, 2e100, std::sqrt(14.0 / 3) * 1e100, 1e200,
       1e100, 0, -1.5},
      {"sum of 1e308, 1e308, -1e308", {1e308, 1e308, -1e308}, 1e308, 1e308 / 3, 1e308, inf,
       std::sqrt(4.0 / 3) * 1e308, nan, nan},
      {"the same in another order", {1e308, -1e308, 1e308}, 1e308, 1e308 / 3, 1e308, inf, std::sqrt(4.0 / 3) * 1e308,
       nan, nan},
      {"mean of two 1.5e308", {1.5e308, 1.5e308}, inf, 1.5e308, 1.5e308, 0, 0, 0, 0},
      // The variance itself, 1.67e-340, is below the smallest real.
      {"rms near 1e-170", {1e-170, 2e-170, 3e-170, 4e-170}, 1e-169, 2.5e-170, std::sqrt(7.5) * 1e-170, 0,
       std::sqrt(5.0 / 3) * 1e-170, 0, 4 * 10.25 / 25 - 3},
      {"kurtosis near 1e-100", {1e-100, 2e-100, 3e-100}, 6e-100, 2e-100, std::sqrt(14.0 / 3) * 1e-100, 1e-200,
       1e-100, 0, -1.5},
      {"a sum that cancels", {1e300, 1, -1e300}, 1, 1.0 / 3, std::sqrt(2.0 / 3) * 1e300, inf, 1e300, nan, nan},
  };
  auto expect_close = [](double got, double want, const char* field) {
    if (std::isnan(want)) return;
    if (std::isinf(want)) {
      EXPECT_EQ(got, want) << field;
      return;
    }
    if (want == 0) {
      EXPECT_NEAR(got, want, 1e-14) << field;
      return;
    }
    EXPECT_TRUE(std::isfinite(got)) << field << " = " << got;
    EXPECT_NEAR(got / want, 1.0, 1e-14) << field << " = " << got << ", not " << want;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ColumnStatistics r{};
    ASSERT_EQ(ml_stats(c.values.data(), static_cast<int>(c.values.size()), &r, &ctx_), &r);
    expect_close(r.sum, c.sum, "sum");
    expect_close(r.mean, c.mean, "mean");
    EXPECT_TRUE(std::isfinite(r.median)) << r.median;
    expect_close(r.rms, c.rms, "rms");
    expect_close(r.variance, c.variance, "variance");
    expect_close(r.deviation, c.deviation, "deviation");
    expect_close(r.skewness, c.skewness, "skewness");
    expect_close(r.kurtosis, c.kurtosis, "kurtosis");
    EXPECT_TRUE(std::isfinite(r.variation)) << r.variation;
  }
}

// The fields where values cancel or are all equal, as the program showed
// them wrongly: the mean is the sum over n, a tiny value is not lost beside
// large ones that cancel, and equal values have no spread at all.
TEST_F(Stats, CancellingAndEqualValuesGiveTheirTrueFields) {
  struct Case {
    std::vector<double> values;
    double sum, mean, variance, skewness, kurtosis;
  };
  const double beyond = std::numeric_limits<double>::infinity();  // 1e600 is beyond the reals
  const Case cases[] = {
      {{1e300, -1e300, 1}, 1, 1.0 / 3, beyond, 0, -1.5},
      {{1e80, -1e80, 1e60}, 1e60, 1e60 / 3, 1e160, 0, -1.5},
      {{1e300, -1e300, 1e-300}, 1e-300, 1e-300 / 3, beyond, 0, -1.5},
      {{3.3, 3.3, 3.3}, 3.3 * 3, 3.3, 0, 0, 0},
      {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 0.7000000000000001, 0.1, 0, 0, 0},
      {{1e-310, 1e-310, 1e-310}, 3e-310, 1e-310, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values[0]);
    ColumnStatistics r{};
    ASSERT_EQ(ml_stats(c.values.data(), static_cast<int>(c.values.size()), &r, &ctx_), &r);
    EXPECT_EQ(r.sum, c.sum);
    EXPECT_EQ(r.mean, c.mean);
    EXPECT_DOUBLE_EQ(r.variance, c.variance);
    if (c.variance == 0) {
      EXPECT_EQ(r.deviation, 0.0);
      EXPECT_EQ(r.variation, 0.0);
    }
    EXPECT_NEAR(r.skewness, c.skewness, 1e-15);
    EXPECT_DOUBLE_EQ(r.kurtosis, c.kurtosis);
  }
}

// A column of the reference file (made by make_statistics_reference.py):
// its values and the true value of each field, from exact rational
// arithmetic on the same doubles.
struct ReferenceColumn {
  std::string name;
  std::vector<double> values;
  double sum, mean, median, rms, variance, deviation, variation, skewness, kurtosis, skewscale;
};

double ReadReal(const std::string& token) {
  double v = 0;
  const char* end = token.data() + token.size();
  const auto r = std::from_chars(token.data(), end, v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == end) << token;
  return v;
}

std::vector<ReferenceColumn> ReadReferenceColumns() {
  std::ifstream in(VELAMOR_TEST_DATA "/statistics-reference.txt");
  EXPECT_TRUE(in.good());
  std::vector<ReferenceColumn> columns;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ReferenceColumn c;
    int n = 0;
    fields >> c.name >> n;
    std::string token;
    for (int i = 0; i < n && fields >> token; ++i) c.values.push_back(ReadReal(token));
    double* out[] = {&c.sum,       &c.mean,      &c.median,   &c.rms,      &c.variance,
                     &c.deviation, &c.variation, &c.skewness, &c.kurtosis, &c.skewscale};
    for (double* f : out) {
      token.clear();
      fields >> token;
      *f = ReadReal(token);
    }
    EXPECT_EQ(static_cast<int>(c.values.size()), n) << c.name;
    columns.push_back(c);
  }
  return columns;
}

// Random columns (of wide ranges, cancelling, with a large common offset,
// equal, near the largest and the smallest reals) against their true
// statistics: each field within a few roundings of its size (the skewness,
// which sums terms that may cancel, of its value plus a few roundings of the
// size of those terms; the kurtosis of its value plus 3, the size of its
// quotient), and infinite exactly where the true value is beyond the reals.
TEST_F(Stats, EveryFieldIsTheTrueValueToAFewRoundings) {
  const std::vector<ReferenceColumn> columns = ReadReferenceColumns();
  ASSERT_GE(columns.size(), 50u);
  constexpr double kFew = 8 * std::numeric_limits<double>::epsilon();
  constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
  auto expect_close = [&](double got, double want, double size, const char* field) {
    if (std::isinf(want)) {
      EXPECT_EQ(got, want) << field;
      return;
    }
    EXPECT_LE(std::fabs(got - want), kFew * std::fabs(size) + 4 * kTiniest)
        << field << " = " << got << ", true value " << want;
  };
  for (const ReferenceColumn& c : columns) {
    SCOPED_TRACE(c.name);
    ColumnStatistics r{};
    ctx_.status = 0;
    ASSERT_EQ(ml_stats(c.values.data(), static_cast<int>(c.values.size()), &r, &ctx_), &r);
    EXPECT_EQ(r.median, c.median);
    expect_close(r.sum, c.sum, c.sum, "sum");
    expect_close(r.mean, c.mean, c.mean, "mean");
    expect_close(r.rms, c.rms, c.rms, "rms");
    expect_close(r.variance, c.variance, c.variance, "variance");
    expect_close(r.deviation, c.deviation, c.deviation, "deviation");
    expect_close(r.variation, c.variation, c.variation, "variation");
    expect_close(r.skewness, c.skewness, std::fabs(c.skewness) + kFew * c.skewscale, "skewness");
    expect_close(r.kurtosis, c.kurtosis, c.kurtosis + 3, "kurtosis");
  }
}

// The skewness and the kurtosis within a few roundings of their own values,
// also where they lie near 0: the excess of a column whose n m4 / m2^2 is
// near 3, the skewness of near-symmetric columns at a large offset, and
// columns of ordinary values. Where the true value lies below the smallest
// real the field is 0 or that value.
TEST_F(Stats, SkewnessAndKurtosisKeepTheirOwnDigits) {
  const std::vector<ReferenceColumn> columns = ReadReferenceColumns();
  constexpr double kFew = 4 * std::numeric_limits<double>::epsilon();
  constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
  int near_zero = 0;
  for (const ReferenceColumn& c : columns) {
    SCOPED_TRACE(c.name);
    ColumnStatistics r{};
    ctx_.status = 0;
    ASSERT_EQ(ml_stats(c.values.data(), static_cast<int>(c.values.size()), &r, &ctx_), &r);
    EXPECT_LE(std::fabs(r.skewness - c.skewness), kFew * std::fabs(c.skewness) + kTiniest)
        << "skewness " << r.skewness << ", true value " << c.skewness;
    EXPECT_LE(std::fabs(r.kurtosis - c.kurtosis), kFew * std::fabs(c.kurtosis) + kTiniest)
        << "kurtosis " << r.kurtosis << ", true value " << c.kurtosis;
    if (std::fabs(c.kurtosis) < 0.02) ++near_zero;
  }
  EXPECT_GE(near_zero, 10) << "columns whose excess lies near 0";
  // The column of six values: 8.88178e-16 where the excess is 3.08e-33.
  const double six[] = {-0.9, 0.1, 0.1, 0.1, 0.1, 1.1};
  ColumnStatistics r{};
  ASSERT_EQ(ml_stats(six, 6, &r, &ctx_), &r);
  EXPECT_NEAR(r.kurtosis, 3.081487911019577e-33, 1e-47);
  EXPECT_NEAR(r.skewness, 9.614813431917819e-17, 1e-30);
}

// The sum is that of the values as they are, whatever their order.
TEST_F(Stats, SumDoesNotDependOnTheOrder) {
  std::vector<double> v = {0.1, 1e16, 0.2, -1e16, 0.3, 1e-9, 7.0, -0.7};
  ColumnStatistics first{};
  ASSERT_NE(ml_stats(v.data(), static_cast<int>(v.size()), &first, &ctx_), nullptr);
  std::sort(v.begin(), v.end());
  do {
    ColumnStatistics r{};
    ASSERT_NE(ml_stats(v.data(), static_cast<int>(v.size()), &r, &ctx_), nullptr);
    EXPECT_EQ(r.sum, first.sum);
  } while (std::next_permutation(v.begin(), v.begin() + 5));
  EXPECT_DOUBLE_EQ(first.sum, 0.1 + 0.2 + 0.3 + 1e-9 + 7.0 - 0.7);
}

TEST_F(Stats, VariationIsZeroForAZeroMean) {
  const double v[] = {-1, 0, 1};
  ColumnStatistics r{};
  ASSERT_NE(ml_stats(v, 3, &r, &ctx_), nullptr);
  EXPECT_EQ(r.mean, 0.0);
  EXPECT_EQ(r.variation, 0.0);
  EXPECT_EQ(r.deviation, 1.0);
}

TEST_F(Stats, SortedFlagReadsTheMedianInPlace) {
  const double v[] = {9, 1, 5, 3, 7};
  ColumnStatistics r{};
  r.sorted = 1;
  ASSERT_NE(ml_stats(v, 5, &r, &ctx_), nullptr);
  EXPECT_EQ(r.median, 5.0);
  const double w[] = {9, 1, 4, 3};
  ASSERT_NE(ml_stats(w, 4, &r, &ctx_), nullptr);
  EXPECT_EQ(r.median, 2.5);
  r.sorted = 0;
  ASSERT_NE(ml_stats(w, 4, &r, &ctx_), nullptr);
  EXPECT_EQ(r.median, 3.5);
}

TEST_F(Stats, FailuresLeaveTheMessage) {
  const double v[] = {1, 2, 3};
  ColumnStatistics r{};
  struct Case {
    const double* values;
    int n;
    ColumnStatistics* record;
  };
  static double big[ML_MAX_POINTS + 1];
  const Case cases[] = {{nullptr, 3, &r}, {v, 3, nullptr}, {v, 0, &r}, {big, ML_MAX_POINTS + 1, &r}};
  for (const Case& c : cases) {
    ctx_.status = 0;
    ml_copy_text(ctx_.message, L"kept", 256);
    EXPECT_EQ(ml_stats(c.values, c.n, c.record, &ctx_), nullptr);
    EXPECT_EQ(ctx_.status, 1);
    EXPECT_STREQ(ctx_.message, L"kept");
  }
  // A set status refuses and changes nothing.
  ctx_.status = 1;
  r.count = 42;
  EXPECT_EQ(ml_stats(v, 3, &r, &ctx_), nullptr);
  EXPECT_EQ(r.count, 42);
}

TEST_F(Stats, LargestColumn) {
  std::vector<double> v(ML_MAX_POINTS);
  for (int i = 0; i < ML_MAX_POINTS; ++i) v[i] = (i * 7919) % ML_MAX_POINTS;  // a permutation of 0..8191
  ColumnStatistics r{};
  ASSERT_NE(ml_stats(v.data(), ML_MAX_POINTS, &r, &ctx_), nullptr);
  EXPECT_EQ(r.minimum, 0.0);
  EXPECT_EQ(r.maximum, 8191.0);
  EXPECT_EQ(r.median, 4095.5);
  EXPECT_NEAR(r.skewness, 0.0, 1e-12);
}

TEST_F(Stats, StoredImageIs104BytesWithFieldsAtTheirOffsets) {
  ColumnStatistics r{};
  r.reserved = -7;
  r.computed = 1;
  r.sorted = 1;
  r.count = 512;
  r.minimum = -1.5;
  r.maximum = 2.5;
  r.sum = 3;
  r.mean = 4;
  r.median = 5;
  r.rms = 6;
  r.variance = 7;
  r.deviation = 8;
  r.variation = 9;
  r.skewness = 10;
  r.kurtosis = -11;
  EXPECT_EQ(ML_STATS_IMAGE_SIZE, 104u);
  uint8_t image[ML_STATS_IMAGE_SIZE + 8];
  std::memset(image, 0xAB, sizeof image);
  ml_stats_encode(&r, image);
  EXPECT_EQ(ml_get_i32(image + 0), -7);
  EXPECT_EQ(image[4], 1);
  EXPECT_EQ(image[5], 1);
  EXPECT_EQ(image[6], 0);  // padding
  EXPECT_EQ(image[7], 0);
  EXPECT_EQ(ml_get_i32(image + 8), 512);
  EXPECT_EQ(ml_get_u32(image + 12), 0u);
  EXPECT_EQ(ml_get_f64(image + 16), -1.5);
  EXPECT_EQ(ml_get_f64(image + 24), 2.5);
  EXPECT_EQ(ml_get_f64(image + 48), 5.0);
  EXPECT_EQ(ml_get_f64(image + 72), 8.0);
  EXPECT_EQ(ml_get_f64(image + 96), -11.0);
  EXPECT_EQ(image[ML_STATS_IMAGE_SIZE], 0xAB);  // nothing past the image
  const uint8_t le[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0xBF};  // -1.5, little-endian
  EXPECT_EQ(std::memcmp(image + 16, le, 8), 0);

  ColumnStatistics back{};
  ml_stats_decode(&back, image);
  expect_same(back, r);
}

TEST_F(Stats, CopyTakesEveryField) {
  const double v[] = {2, 4, 9};
  ColumnStatistics a{}, b{};
  a.reserved = 5;
  ASSERT_NE(ml_stats(v, 3, &a, &ctx_), nullptr);
  EXPECT_EQ(ml_stats_copy(&b, &a), 0);
  expect_same(a, b);
  EXPECT_EQ(ml_stats_copy(nullptr, &a), -1);
  EXPECT_EQ(ml_stats_copy(&b, nullptr), -1);
}

TEST_F(Stats, SortOrdersAscendingInPlace) {
  const std::vector<std::vector<double>> inputs = {
      {1}, {3, 1}, {1, 3}, {3, 1, 2}, {5, 4, 3, 2, 1, 0, -1, -2}, {2, 2, 1, 1, 3, 3, 0, 0, 2}};
  for (std::vector<double> v : inputs) {
    std::vector<double> expected = v;
    std::sort(expected.begin(), expected.end());
    ctx_.status = 0;
    ml_copy_text(ctx_.message, L"", 256);
    ASSERT_EQ(ml_sort(v.data(), static_cast<int>(v.size()), &ctx_), 0);
    EXPECT_EQ(ctx_.status, 0);
    EXPECT_EQ(v, expected);
    EXPECT_STREQ(ctx_.message, v.size() > 2 ? L"Done." : L"");
  }
  // Long inputs of several shapes.
  for (int shape = 0; shape < 4; ++shape) {
    std::vector<double> v(ML_MAX_POINTS);
    for (int i = 0; i < ML_MAX_POINTS; ++i) {
      switch (shape) {
        case 0: v[i] = i; break;
        case 1: v[i] = ML_MAX_POINTS - i; break;
        case 2: v[i] = (i * 2654435761u) % 1000; break;
        default: v[i] = i % 2 ? i : -i; break;
      }
    }
    std::vector<double> expected = v;
    std::sort(expected.begin(), expected.end());
    ctx_.status = 0;
    ASSERT_EQ(ml_sort(v.data(), ML_MAX_POINTS, &ctx_), 0) << shape;
    EXPECT_EQ(v, expected) << shape;
  }
}

TEST_F(Stats, SortFailuresLeaveTheMessage) {
  double v[3] = {3, 2, 1};
  for (int n : {0, -1, ML_MAX_POINTS + 1}) {
    ctx_.status = 0;
    ml_copy_text(ctx_.message, L"kept", 256);
    EXPECT_EQ(ml_sort(v, n, &ctx_), -1);
    EXPECT_EQ(ctx_.status, 1);
    EXPECT_STREQ(ctx_.message, L"kept");
  }
  ctx_.status = 0;
  EXPECT_EQ(ml_sort(nullptr, 3, &ctx_), -1);
  EXPECT_EQ(ctx_.status, 1);
  EXPECT_EQ(v[0], 3.0);
}

// The sorts share one quicksort that takes no context: the statistics sort
// their copy with it inside their own call, so the status word stays the
// statistics' own (busy while they run) and the message is the one a sort
// leaves; with the sorted-input flag nothing is sorted and the message stays.
TEST_F(Stats, StatisticsSortInsideTheirOwnCall) {
  const double v[] = {9, 1, 2, 3, 7, 5};
  for (uint8_t sorted : {0, 1}) {
    ColumnStatistics r{};
    r.sorted = sorted;
    ctx_.status = 0;
    ml_copy_text(ctx_.message, L"kept", 256);
    ASSERT_EQ(ml_stats(v, 6, &r, &ctx_), &r);
    EXPECT_EQ(ctx_.status, 0);
    EXPECT_STREQ(ctx_.message, sorted ? L"kept" : L"Done.");
    EXPECT_EQ(r.median, sorted ? 2.5 : 4.0);  // (2 + 3) / 2 in place, (3 + 5) / 2 sorted
  }
}

// A set whose keys are the values and that counts its exchanges.
struct CountingSet {
  std::vector<double>* values;
  int* swaps;
  double at(int i) const { return (*values)[static_cast<size_t>(i)]; }
  void swap(int i, int j) const {
    std::swap((*values)[static_cast<size_t>(i)], (*values)[static_cast<size_t>(j)]);
    ++*swaps;
  }
};

TEST_F(Stats, SharedQuicksortSortsUpToItsEnd) {
  struct Case {
    std::vector<double> values;
    int end;
  };
  std::vector<double> descending(ML_MAX_POINTS);
  for (int i = 0; i < ML_MAX_POINTS; ++i) descending[static_cast<size_t>(i)] = ML_MAX_POINTS - i;
  std::vector<double> organ(ML_MAX_POINTS);  // rising then falling
  for (int i = 0; i < ML_MAX_POINTS; ++i) organ[static_cast<size_t>(i)] = i < ML_MAX_POINTS / 2 ? i : ML_MAX_POINTS - i;
  const Case cases[] = {
      {{3, 1, 2}, 2},
      {{8, 7, 6, 5, 4, 3, 2, 1, 0}, 8},
      {{8, 7, 6, 5, 4, 3, 2, 1, 0}, 4},  // only the first five points
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},
      {descending, ML_MAX_POINTS - 1},
      {organ, ML_MAX_POINTS - 1},
  };
  for (const Case& c : cases) {
    std::vector<double> v = c.values;
    std::vector<double> expected = c.values;
    std::sort(expected.begin(), expected.begin() + c.end + 1);
    int swaps = 0;
    ASSERT_TRUE(ml_detail::quicksort(CountingSet{&v, &swaps}, c.end)) << c.values.size();
    EXPECT_EQ(v, expected) << c.values.size() << " " << c.end;
  }
}

// The public sorts keep their guards: a set status refuses and moves
// nothing; bad input fails with status 1.
TEST_F(Stats, PublicSortsKeepTheirGuards) {
  std::vector<double> v = {3, 2, 1, 0};
  ColumnStatistics r{};
  ctx_.status = 1;
  ml_copy_text(ctx_.message, L"kept", 256);
  EXPECT_EQ(ml_sort(v.data(), 4, &ctx_), -1);
  EXPECT_EQ(ml_stats(v.data(), 4, &r, &ctx_), nullptr);
  DataColumn column{};
  ml_init(&ctx_);
  ASSERT_EQ(ml_vector_create(&column, 4, 1, L"c", &ctx_), 0);
  for (int i = 0; i < 4; ++i) {
    column.values[i] = 3 - i;
    column.status[i] = 0;
  }
  ctx_.status = 1;
  EXPECT_EQ(ml_vector_sort(&column, 1, 0, 1, nullptr, 0, &ctx_), -1);
  EXPECT_EQ(ctx_.status, 1);
  EXPECT_STREQ(ctx_.message, L"");
  EXPECT_EQ(column.values[0], 3.0);
  EXPECT_EQ(v, (std::vector<double>{3, 2, 1, 0}));
  EXPECT_EQ(r.computed, 0);
  EXPECT_EQ(ml_sort(v.data(), 4, nullptr), -1);
  EXPECT_EQ(ml_stats(v.data(), 4, &r, nullptr), nullptr);
  EXPECT_EQ(ml_vector_sort(&column, 1, 0, 1, nullptr, 0, nullptr), -1);
  ctx_.status = 0;
  ml_vector_delete(&column, &ctx_);
}

TEST_F(Stats, TraceTagsFollowTheMessageWhileTracing) {
  ml_trace = 1;
  double v[3] = {3, 2, 1};
  ml_copy_text(ctx_.message, L"kept", 256);
  EXPECT_EQ(ml_sort(v, 0, &ctx_), -1);
  EXPECT_STREQ(ctx_.message, L"kept   [ml_sort]");
  ctx_.status = 0;
  EXPECT_EQ(ml_reverse(v, 0, &ctx_), -1);
  EXPECT_STREQ(ctx_.message, L"Parameters not valid.   [ml_reverse]");
  ml_trace = 0;
  ctx_.status = 0;
  EXPECT_EQ(ml_reverse(nullptr, 1, &ctx_), -1);
  EXPECT_STREQ(ctx_.message, L"Parameters not valid.");
}

TEST_F(Stats, ReverseExchangesEnds) {
  std::vector<double> v = {1, 2, 3, 4, 5};
  ASSERT_EQ(ml_reverse(v.data(), 5, &ctx_), 0);
  EXPECT_EQ(v, (std::vector<double>{5, 4, 3, 2, 1}));
  EXPECT_STREQ(ctx_.message, L"Done.");
  std::vector<double> w = {1, 2, 3, 4};
  ASSERT_EQ(ml_reverse(w.data(), 4, &ctx_), 0);
  EXPECT_EQ(w, (std::vector<double>{4, 3, 2, 1}));
  ml_copy_text(ctx_.message, L"", 256);
  double one = 7;
  ASSERT_EQ(ml_reverse(&one, 1, &ctx_), 0);
  EXPECT_STREQ(ctx_.message, L"");
  EXPECT_EQ(ml_reverse(nullptr, 3, &ctx_), -1);
  EXPECT_STREQ(ctx_.message, L"Parameters not valid.");
  ctx_.status = 0;
  EXPECT_EQ(ml_reverse(w.data(), 0, &ctx_), -1);
  EXPECT_EQ(ctx_.status, 1);
}

// A pair of columns x = 0, 1, ..., n-1 and y with given values.
struct Pair {
  explicit Pair(int n, MathContext* ctx) {
    ml_vector_create(&x, n, 1, L"x", ctx);
    ctx->status = 0;
    ml_vector_create(&y, n, 2, L"y", ctx);
    ctx->status = 0;
    for (int i = 0; i < n; ++i) {
      x.values[i] = i;
      x.status[i] = 0;
      y.values[i] = i % 3 == 0 ? 3.0 : 0.0;
      y.status[i] = 0;
    }
  }
  ~Pair() {
    MathContext c;
    ml_init(&c);
    ml_vector_delete(&x, &c);
    c.status = 0;
    ml_vector_delete(&y, &c);
  }
  DataColumn x{};
  DataColumn y{};
};

TEST_F(Stats, MaskKeepsThePointsInsideTheInterval) {
  Pair p(20, &ctx_);
  p.y.status[0] = 0x31;      // masked, high nibble kept
  p.y.status[10] = 0xFF;     // empty points stay empty
  p.y.status[15] = 0x0F;
  ml_copy_text(ctx_.message, L"", 256);
  ctx_.status = 0;
  EXPECT_EQ(ml_mask_smooth(&p.x, &p.y, 1, 0, 0, &ctx_, 4, 12.5), 0);
  EXPECT_STREQ(ctx_.message, L"Done.");
  for (int i = 0; i < 20; ++i) {
    uint8_t expected = (i >= 4 && i <= 12) ? 0x00 : 0x01;
    if (i == 0) expected = 0x31;
    if (i == 10) expected = 0xFF;
    if (i == 15) expected = 0x0F;
    EXPECT_EQ(p.y.status[i], expected) << i;
  }
  EXPECT_EQ(p.x.first, 4);
  EXPECT_EQ(p.x.last, 12);
  // The status word is neither read nor written.
  EXPECT_EQ(ctx_.status, 0);
  ctx_.status = 1;
  EXPECT_EQ(ml_mask_smooth(&p.x, &p.y, 1, 0, 0, &ctx_, 0, 19), 0);
  EXPECT_EQ(ctx_.status, 1);
  // Unmasking the whole range again: every valid or masked point becomes valid.
  EXPECT_EQ(ml_mask_smooth(&p.x, &p.y, 1, 0, 0, &ctx_, 0, 18.9), 0);
  EXPECT_EQ(p.y.status[0], 0x30);
  EXPECT_EQ(p.y.status[19], 0x01);
  EXPECT_EQ(p.y.status[10], 0xFF);
}

TEST_F(Stats, MaskRequestsThatAreDropped) {
  struct Case {
    double xmin, xmax;
  };
  const Case cases[] = {
      {0, 19},       // takes in every point
      {0, 30},       // beyond the last x
      {-1, 10},      // below the first x
      {8, 8.1},      // narrower than 1% of the span
      {10, 5},       // reversed
      {5, 5},        // empty
      {std::nan(""), 10},
  };
  for (const Case& c : cases) {
    Pair p(20, &ctx_);
    ml_copy_text(ctx_.message, L"", 256);
    EXPECT_EQ(ml_mask_smooth(&p.x, &p.y, 1, 0, 0, &ctx_, c.xmin, c.xmax), 0) << c.xmin << " " << c.xmax;
    EXPECT_STREQ(ctx_.message, L"Done.");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(p.y.status[i], 0) << i;
    EXPECT_EQ(p.x.first, 0);
    EXPECT_EQ(p.x.last, 19);
  }
}

TEST_F(Stats, SmoothingIsARunningMovingAverage) {
  Pair p(12, &ctx_);
  std::vector<double> y(p.y.values, p.y.values + 12);
  for (int k = 2; k <= 9; ++k) y[k] = (y[k - 2] + y[k - 1] + y[k] + y[k + 1] + y[k + 2]) / 5;
  EXPECT_EQ(ml_mask_smooth(&p.x, &p.y, 0, 1, 2, &ctx_, 0, 0), 0);
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(p.y.values[i], y[i]) << i;
  EXPECT_EQ(p.y.values[0], 3.0);
  EXPECT_EQ(p.y.values[11], 0.0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p.y.status[i], 0);

  // Half-widths outside 1..length/5 are dropped.
  for (int c : {0, 3, -1}) {
    Pair q(12, &ctx_);
    ml_copy_text(ctx_.message, L"", 256);
    EXPECT_EQ(ml_mask_smooth(&q.x, &q.y, 0, 1, c, &ctx_, 0, 0), 0);
    EXPECT_STREQ(ctx_.message, L"Done.");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(q.y.values[i], i % 3 == 0 ? 3.0 : 0.0);
  }
}

// An empty point is no value: it stays as it is, and the means of the
// windows around it take only the values there are; masked points are
// values, smoothed and taken into their neighbours' means.
TEST_F(Stats, SmoothingLeavesEmptyPointsOut) {
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<uint8_t> status;  // by point, 0 where not given
    int halfwidth;
    std::vector<double> smoothed;
  };
  const double e = 1e-9;
  const std::vector<double> flat(20, e);
  std::vector<double> flat_with_hole = flat;
  flat_with_hole[10] = 0;  // the placeholder of an empty point
  std::vector<uint8_t> hole(20, 0);
  hole[10] = ML_POINT_NEW;
  // The ramp 0 .. 11 with point 5 empty, smoothed in place over 5 points:
  // 2 and 3 take (0 + .. + 4) / 5 and (1 + 2 + 3 + 4) / 4.
  const double y4 = (2 + 2.5 + 4 + 6) / 4;
  const double y6 = (y4 + 6 + 7 + 8) / 4;
  const double y7 = (y6 + 7 + 8 + 9) / 4;
  const double y8 = (y6 + y7 + 8 + 9 + 10) / 5;
  const double y9 = (y7 + y8 + 9 + 10 + 11) / 5;
  const Case cases[] = {
      {"twenty of 1e-9, the middle one empty", flat_with_hole, hole, 2, flat_with_hole},
      {"empty by its low nibble", flat_with_hole, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F}, 4, flat_with_hole},
      {"a ramp with point 5 empty",
       {0, 1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 11},
       {0, 0, 0, 0, 0, ML_POINT_EMPTY},
       2,
       {0, 1, 2, 2.5, y4, 0, y6, y7, y8, y9, 10, 11}},
      {"a point between two empty ones keeps its value",
       {5, 5, 5, 0, 7, 0, 5, 5, 5, 5, 5, 5},
       {0, 0, 0, ML_POINT_NEW, 0, ML_POINT_NEW},
       1,
       {5, 5, 5, 0, 7, 0, 5, 5, 5, 5, 5, 5}},
      {"a masked point counts",
       {0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, ML_POINT_MASKED},
       1,
       {0, 0, 0, 0, 10.0 / 3, 40.0 / 9, 40.0 / 27, 40.0 / 81, 40.0 / 243, 40.0 / 729, 40.0 / 2187, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.values.size());
    Pair p(n, &ctx_);
    std::vector<uint8_t> status(c.status);
    status.resize(c.values.size(), 0);
    std::copy(c.values.begin(), c.values.end(), p.y.values);
    std::copy(status.begin(), status.end(), p.y.status);
    ASSERT_EQ(ml_mask_smooth(&p.x, &p.y, 0, 1, c.halfwidth, &ctx_, 0, 0), 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_DOUBLE_EQ(p.y.values[i], c.smoothed[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(p.y.status[i], status[static_cast<size_t>(i)]) << i;
    }
  }
}

// Values whose sum passes the largest real have a mean that does not.
TEST_F(Stats, SmoothingMeansOfLargeValuesStayFinite) {
  Pair p(20, &ctx_);
  for (int i = 0; i < 20; ++i) p.y.values[i] = i % 2 ? 1.7e308 : 1.5e308;
  ASSERT_EQ(ml_mask_smooth(&p.x, &p.y, 0, 1, 3, &ctx_, 0, 0), 0);
  for (int i = 3; i < 17; ++i) {
    EXPECT_TRUE(std::isfinite(p.y.values[i])) << i;
    EXPECT_GE(p.y.values[i], 1.5e308) << i;
    EXPECT_LE(p.y.values[i], 1.7e308) << i;
  }
  EXPECT_NEAR(p.y.values[3] / 1.6e308, 1.0, 0.01);
}

TEST_F(Stats, MaskAndSmoothTogether) {
  Pair p(30, &ctx_);
  EXPECT_EQ(ml_mask_smooth(&p.x, &p.y, 1, 1, 1, &ctx_, 5, 20), 0);
  EXPECT_EQ(p.y.status[4], 1);
  EXPECT_EQ(p.y.status[5], 0);
  EXPECT_NE(p.y.values[1], 0.0);  // masked points are smoothed too
}

TEST_F(Stats, MaskAndSmoothRefusals) {
  Pair small(11, &ctx_);
  ml_copy_text(ctx_.message, L"kept", 256);
  EXPECT_EQ(ml_mask_smooth(&small.x, &small.y, 1, 1, 1, &ctx_, 2, 8), -1);
  EXPECT_STREQ(ctx_.message, L"kept");
  EXPECT_EQ(small.y.status[0], 0);

  Pair a(12, &ctx_);
  Pair b(13, &ctx_);
  EXPECT_EQ(ml_mask_smooth(&a.x, &b.y, 1, 0, 0, &ctx_, 2, 8), -1);
  EXPECT_STREQ(ctx_.message, L"Invalid column dimension.");

  ml_copy_text(ctx_.message, L"", 256);
  EXPECT_EQ(ml_mask_smooth(&a.x, &a.y, 0, 0, 2, &ctx_, 2, 8), -1);
  EXPECT_STREQ(ctx_.message, L"Parameters not valid.");
  ml_copy_text(ctx_.message, L"", 256);
  EXPECT_EQ(ml_mask_smooth(nullptr, &a.y, 1, 0, 2, &ctx_, 2, 8), -1);
  EXPECT_STREQ(ctx_.message, L"Parameters not valid.");
  DataColumn bare{};
  bare.length = 12;
  ml_copy_text(ctx_.message, L"", 256);
  EXPECT_EQ(ml_mask_smooth(&a.x, &bare, 0, 1, 2, &ctx_, 2, 8), -1);
  EXPECT_STREQ(ctx_.message, L"Parameters not valid.");
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a.y.values[i], i % 3 == 0 ? 3.0 : 0.0);
}

}  // namespace
