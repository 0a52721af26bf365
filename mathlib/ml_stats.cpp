// Column statistics and their 104-byte stored image, sorting and reversing
// of plain arrays of reals, and the masking and smoothing of a spectrum.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "mathlib/mathlib.h"
#include "mathlib/ml_quicksort.h"

namespace {

constexpr const wchar_t* kTagSort = L"   [ml_sort]";
constexpr const wchar_t* kTagReverse = L"   [ml_reverse]";
constexpr const wchar_t* kNotValid = L"Parameters not valid.";

bool valid_count(int n) { return n >= 1 && n <= ML_MAX_POINTS; }

// A failure that keeps the message (the tag is still added while tracing).
int fail_silently(MathContext* ctx, const wchar_t* tag) {
  ml_fail(ctx, nullptr, tag, ml_trace);
  return -1;
}

// A plain array of reals as the quicksort's set: the values are the keys.
struct ArraySet {
  double* values;
  double at(int i) const { return values[i]; }
  void swap(int i, int j) const { std::swap(values[i], values[j]); }
};

// Sorts n reals (1..8192) ascending in place: the work of ml_sort without
// its protocol, for ml_sort and for the median of ml_stats. False when the
// sort ran out of room (the values are then partly sorted).
bool sort_values(double* values, int n) {
  if (n == 2 && values[0] > values[1]) std::swap(values[0], values[1]);
  if (n <= 2) return true;
  return ml_detail::quicksort(ArraySet{values}, n - 1);
}

}  // namespace

namespace {

template <class Codec, class Stats>
void stats_fields(const Codec& c, Stats& r) {
  c.i32(0, r.reserved);
  c.u8(4, r.computed);
  c.u8(5, r.sorted);
  c.i32(8, r.count);
  c.f64(16, r.minimum);
  c.f64(24, r.maximum);
  c.f64(32, r.sum);
  c.f64(40, r.mean);
  c.f64(48, r.median);
  c.f64(56, r.rms);
  c.f64(64, r.variance);
  c.f64(72, r.deviation);
  c.f64(80, r.variation);
  c.f64(88, r.skewness);
  c.f64(96, r.kurtosis);
}

}  // namespace

void ml_stats_encode(const ColumnStatistics* r, uint8_t* image) {
  if (r == nullptr || image == nullptr) return;
  std::memset(image, 0, ML_STATS_IMAGE_SIZE);
  stats_fields(ImageWriter{image}, *r);
}

void ml_stats_decode(ColumnStatistics* r, const uint8_t* image) {
  if (r == nullptr || image == nullptr) return;
  *r = ColumnStatistics{};
  stats_fields(ImageReader{image}, *r);
}

ColumnStatistics* ml_stats(const double* values, int n, ColumnStatistics* r, MathContext* ctx) {
  if (!ml_enter(ctx)) return nullptr;
  if (values == nullptr || r == nullptr || !valid_count(n)) return nullptr;

  if (n <= 2) {
    const double a = values[0];
    const double b = n == 2 ? values[1] : a;
    r->count = n;
    r->minimum = a < b ? a : b;
    r->maximum = a < b ? b : a;
    r->sum = n == 2 ? a + b : a;
    r->mean = n == 2 ? (a + b) / 2 : a;
    r->median = r->mean;
    r->rms = n == 2 ? std::sqrt((a * a + b * b) / 2) : std::fabs(a);
    r->variance = n == 2 ? (a - r->mean) * (a - r->mean) + (b - r->mean) * (b - r->mean) : 0.0;
    r->deviation = std::sqrt(r->variance);
    r->variation = r->mean != 0 ? r->deviation / r->mean : 0.0;
    r->skewness = 0.0;
    r->kurtosis = 0.0;
    r->computed = 1;
    ctx->status = 0;
    return r;
  }

  auto* copy = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, values, sizeof(double) * static_cast<size_t>(n));
  double lo = copy[0], hi = copy[0], sum = 0, squares = 0;
  for (int i = 0; i < n; ++i) {
    const double v = copy[i];
    if (v < lo) lo = v;
    if (v > hi) hi = v;
    sum += v;
    squares += v * v;
  }
  const double mean = sum / n;
  if (r->sorted != 1) {
    if (!sort_values(copy, n)) {
      std::free(copy);
      fail_silently(ctx, kTagSort);
      return nullptr;
    }
    ml_message(ctx, L"Done.");  // what the array sort leaves
  }
  const double median = n % 2 == 1 ? copy[n / 2] : (copy[n / 2 - 1] + copy[n / 2]) / 2;
  double m2 = 0, m3 = 0, m4 = 0;
  for (int i = 0; i < n; ++i) {
    const double d = copy[i] - mean;
    const double d2 = d * d;
    m2 += d2;
    m3 += d2 * d;
    m4 += d2 * d2;
  }
  std::free(copy);

  r->count = n;
  r->minimum = lo;
  r->maximum = hi;
  r->sum = sum;
  r->mean = mean;
  r->median = median;
  r->rms = std::sqrt(squares / n);
  r->variance = m2 / (n - 1);
  r->deviation = std::sqrt(r->variance);
  r->variation = mean != 0 ? r->deviation / mean : 0.0;
  r->skewness = m2 != 0 ? std::sqrt(static_cast<double>(n)) * m3 / std::pow(m2, 1.5) : 0.0;
  r->kurtosis = m2 != 0 ? n * m4 / (m2 * m2) - 3 : 0.0;
  r->computed = 1;
  ctx->status = 0;
  return r;
}

int ml_stats_copy(ColumnStatistics* destination, const ColumnStatistics* source) {
  if (destination == nullptr || source == nullptr) return -1;
  *destination = *source;
  return 0;
}

int ml_sort(double* values, int n, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (values == nullptr || !valid_count(n)) return fail_silently(ctx, kTagSort);
  if (!sort_values(values, n)) return fail_silently(ctx, kTagSort);
  if (n > 2) ml_message(ctx, L"Done.");
  ctx->status = 0;
  return 0;
}

int ml_reverse(double* values, int n, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (values == nullptr || !valid_count(n)) {
    ml_fail(ctx, kNotValid, kTagReverse, ml_trace);
    return -1;
  }
  for (int i = 0; i < n - 1 - i; ++i) std::swap(values[i], values[n - 1 - i]);
  if (n >= 2) ml_message(ctx, L"Done.");
  ctx->status = 0;
  return 0;
}

int ml_mask_smooth(DataColumn* x, DataColumn* y, int mask, int smooth, int halfwidth, MathContext* ctx,
                   double xmin, double xmax) {
  if (ctx == nullptr) return -1;
  if ((!mask && !smooth) || x == nullptr || y == nullptr || x->values == nullptr || y->values == nullptr ||
      (mask && y->status == nullptr)) {
    ml_message(ctx, kNotValid);
    return -1;
  }
  const int n = x->length;
  if (n < 12 || n > ML_MAX_POINTS - 1) return -1;
  if (y->length != n) {
    ml_message(ctx, L"Invalid column dimension.");
    return -1;
  }

  const double* xv = x->values;
  const double x0 = xv[0];
  const double xn = xv[n - 1];
  // Written so that a NaN bound drops the request.
  if (mask) {
    if (!(xmin < xmax) || !(xmin >= x0) || !(xmax <= xn) || !(xmax - xmin >= 0.01 * (xn - x0)) ||
        (xmin <= x0 && xmax >= xn))
      mask = 0;
  }
  if (smooth && (halfwidth < 1 || halfwidth > n / 5)) smooth = 0;

  if (mask) {
    int first = -1;
    int above = n;
    for (int k = 0; k < n; ++k) {
      const bool inside = xmin <= xv[k] && xv[k] <= xmax;
      if (inside && first < 0) first = k;
      if (xv[k] > xmax && above == n) above = k;
      uint8_t& s = y->status[k];
      if ((s & 0x0F) == ML_POINT_EMPTY) continue;  // an empty point stays empty
      s = static_cast<uint8_t>((s & 0xF0) | (inside ? ML_POINT_VALID : ML_POINT_MASKED));
    }
    if (first >= 0) {
      x->first = first;
      if (above - 1 > first) x->last = above - 1;
    }
  }
  if (smooth) {
    const int c = halfwidth;
    double* yv = y->values;
    for (int k = c; k <= n - c - 1; ++k) {
      double s = 0;
      for (int j = k - c; j <= k + c; ++j) s += yv[j];
      yv[k] = s / (2 * c + 1);
    }
  }
  ml_message(ctx, L"Done.");
  return 0;
}
