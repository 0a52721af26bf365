// Column statistics and their 104-byte stored image, sorting and reversing
// of plain arrays of reals, and the masking and smoothing of a spectrum.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <algorithm>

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

namespace {

// The sum of n finite reals, correctly rounded, whatever their order: the
// running sum is kept exactly as a few non-overlapping partial sums, which
// are added up at the end with one rounding. The caller keeps the values
// small enough that no partial sum overflows.
double exact_sum(const double* values, int n) {
  std::vector<double> partials;
  partials.reserve(64);
  for (int i = 0; i < n; ++i) {
    double x = values[i];
    size_t kept = 0;
    for (double y : partials) {
      if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
      const double hi = x + y;
      const double lo = y - (hi - x);
      if (lo != 0.0) partials[kept++] = lo;
      x = hi;
    }
    partials.resize(kept);
    partials.push_back(x);
  }
  if (partials.empty()) return 0.0;
  // From the largest partial down, until a rounding error is left over.
  size_t k = partials.size();
  double hi = partials[--k];
  double lo = 0.0;
  while (k > 0) {
    const double x = hi;
    const double y = partials[--k];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0.0) break;
  }
  // Halfway cases round the way the partials below them lean.
  if (k > 0 && ((lo < 0 && partials[k - 1] < 0) || (lo > 0 && partials[k - 1] > 0))) {
    const double y = lo * 2;
    const double x = hi + y;
    if (y == x - hi) hi = x;
  }
  return hi;
}

// Magnitudes between these keep every sum of the statistics (of up to 8192
// values: the fourth powers of the deviations, the squared second moment)
// clear of overflow, and of an underflow that would lose their digits.
constexpr double kPlainLowest = 0x1p-150;
constexpr double kPlainHighest = 0x1p240;

// The moments of values in their own scale.
struct Moments {
  double sum = 0, mean = 0, squares = 0, m2 = 0, m3 = 0, m4 = 0;
};

// The second, third and fourth central moments about m's mean.
void add_central_moments(const double* v, int n, Moments* m) {
  for (int i = 0; i < n; ++i) {
    const double d = v[i] - m->mean;
    const double d2 = d * d;
    m->m2 += d2;
    m->m3 += d2 * d;
    m->m4 += d2 * d2;
  }
}

// The sums of the statistics over values that are finite and within the
// plain magnitudes (`refine`: the mean is corrected by the mean deviation
// from it, so that equal values have no deviation at all).
Moments moments_of(const double* v, int n, bool refine) {
  Moments m;
  m.sum = exact_sum(v, n);
  m.mean = m.sum / n;
  for (int i = 0; i < n; ++i) m.squares += v[i] * v[i];
  if (refine) {
    double off = 0;
    for (int i = 0; i < n; ++i) off += v[i] - m.mean;
    m.mean += off / n;
  }
  add_central_moments(v, n, &m);
  return m;
}

// The same sums where some value is not finite: the plain sums, whose
// result is not finite either.
Moments plain_moments(const double* v, int n) {
  Moments m;
  for (int i = 0; i < n; ++i) {
    m.sum += v[i];
    m.squares += v[i] * v[i];
  }
  m.mean = m.sum / n;
  add_central_moments(v, n, &m);
  return m;
}

// The fields that follow from the moments. Values too large or too small
// for plain sums are scaled by 2^-scale first (exactly: a power of two), so
// that the largest lies in [1, 2); each field is scaled back by its power,
// and the ratios need no scaling.
void fill_from_moments(const Moments& m, int n, int scale, ColumnStatistics* r) {
  r->sum = std::ldexp(m.sum, scale);
  r->mean = std::ldexp(m.mean, scale);
  r->rms = std::ldexp(std::sqrt(m.squares / n), scale);
  const double variance = n > 1 ? m.m2 / (n - 1) : 0.0;
  r->variance = std::ldexp(variance, 2 * scale);
  r->deviation = std::ldexp(std::sqrt(variance), scale);
  r->variation = m.mean != 0 ? std::sqrt(variance) / m.mean : 0.0;
  if (n <= 2) {
    r->skewness = 0.0;
    r->kurtosis = 0.0;
  } else {
    r->skewness = m.m2 != 0 ? std::sqrt(static_cast<double>(n)) * m.m3 / std::pow(m.m2, 1.5) : 0.0;
    r->kurtosis = m.m2 != 0 ? n * m.m4 / (m.m2 * m.m2) - 3 : 0.0;
  }
}

// The moments of the values and the power of two they were scaled by.
Moments measure(const double* values, int n, int* scale) {
  *scale = 0;
  double largest = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(values[i])) return plain_moments(values, n);
    largest = std::max(largest, std::fabs(values[i]));
  }
  if (largest == 0 || (largest >= kPlainLowest && largest <= kPlainHighest)) return moments_of(values, n, false);
  *scale = std::ilogb(largest);
  std::vector<double> scaled(values, values + n);
  for (double& v : scaled) v = std::ldexp(v, -*scale);
  return moments_of(scaled.data(), n, true);
}

// The middle of two reals, also where their sum would overflow.
double midpoint(double a, double b) {
  const double s = a + b;
  return std::isfinite(s) || !std::isfinite(a) || !std::isfinite(b) ? s / 2 : a / 2 + b / 2;
}

}  // namespace

ColumnStatistics* ml_stats(const double* values, int n, ColumnStatistics* r, MathContext* ctx) {
  if (!ml_enter(ctx)) return nullptr;
  if (values == nullptr || r == nullptr || !valid_count(n)) return nullptr;

  if (n == 1) {
    const double a = values[0];
    r->count = 1;
    r->minimum = r->maximum = r->sum = r->mean = r->median = a;
    r->rms = std::fabs(a);
    r->variance = r->deviation = r->variation = 0.0;
    r->skewness = r->kurtosis = 0.0;
    r->computed = 1;
    ctx->status = 0;
    return r;
  }

  auto* copy = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, values, sizeof(double) * static_cast<size_t>(n));
  double lo = copy[0], hi = copy[0];
  for (int i = 0; i < n; ++i) {
    if (copy[i] < lo) lo = copy[i];
    if (copy[i] > hi) hi = copy[i];
  }
  int scale = 0;
  const Moments m = measure(copy, n, &scale);
  fill_from_moments(m, n, scale, r);
  if (n == 2) {
    r->median = r->mean;
  } else {
    if (r->sorted != 1) {
      if (!sort_values(copy, n)) {
        std::free(copy);
        fail_silently(ctx, kTagSort);
        return nullptr;
      }
      ml_message(ctx, L"Done.");  // what the array sort leaves
    }
    r->median = n % 2 == 1 ? copy[n / 2] : midpoint(copy[n / 2 - 1], copy[n / 2]);
  }
  std::free(copy);

  r->count = n;
  r->minimum = lo;
  r->maximum = hi;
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
