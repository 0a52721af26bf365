// Column statistics and their 104-byte stored image, sorting and reversing
// of plain arrays of reals, and the masking and smoothing of a spectrum.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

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

// The exact sum of finite reals, whatever their range and order: a fixed-
// point integer in units of 2^-1152, held as 32-bit digits in 64-bit limbs
// that take the carries of up to 2^28 additions before they are settled at
// the end, with room above the largest real for the sum of that many of
// them. A sum that is not 0 is at least the smallest real, 2^-1074, so its
// quotient by a count of up to 8192 still has 64 bits above the unit, more
// than a real's 53 and the bits that round them.
class ExactSum {
 public:
  void add(double x);
  // The sum divided by a count and by 2^scale, correctly rounded (infinite
  // beyond the largest real).
  double quotient(int divisor, int scale = 0) const;
  // The sum times a count of 1 to 8192, exactly.
  void multiply(int factor);
  bool is_zero() const;

 private:
  static constexpr int kUnit = -1152;  // the power of two of bit 0
  static constexpr int kLimbs = 70;    // 2240 bits: down to the unit, up to 2^1024 times 2^28, and the sign
  using Digits = std::array<int64_t, kLimbs>;
  static void settle(Digits* d);
  static double round(const Digits& q, bool inexact, int scale);
  Digits limb_{};
};

void ExactSum::add(double x) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased != 0) mantissa |= uint64_t{1} << 52;
  if (mantissa == 0) return;
  const int position = (biased != 0 ? biased - 1075 : -1074) - kUnit;
  const int at = position / 32;
  const int shift = position % 32;
  // The mantissa's two halves, shifted into three digits.
  const uint64_t low = (mantissa & 0xFFFFFFFF) << shift;
  const uint64_t high = (mantissa >> 32) << shift;
  const int64_t digit[3] = {static_cast<int64_t>(low & 0xFFFFFFFF),
                            static_cast<int64_t>((low >> 32) + (high & 0xFFFFFFFF)),
                            static_cast<int64_t>(high >> 32)};
  const bool negative = (bits >> 63) != 0;
  for (int k = 0; k < 3; ++k) limb_[static_cast<size_t>(at + k)] += negative ? -digit[k] : digit[k];
}

// Carries every limb into the next, so that all but the top one hold a
// digit of 0 .. 2^32-1 and the top one the sign.
void ExactSum::settle(Digits* d) {
  for (size_t i = 0; i + 1 < d->size(); ++i) {
    const int64_t carry = (*d)[i] >> 32;  // rounds down, also below 0
    (*d)[i] &= 0xFFFFFFFF;
    (*d)[i + 1] += carry;
  }
}

void ExactSum::multiply(int factor) {
  // Settled digits of 32 bits times a factor of at most 2^13 leave room for the
  // carries of further additions.
  settle(&limb_);
  for (int64_t& v : limb_) v *= factor;
}

bool ExactSum::is_zero() const {
  Digits d = limb_;
  settle(&d);
  for (const int64_t v : d)
    if (v != 0) return false;
  return true;
}

double ExactSum::quotient(int divisor, int scale) const {
  Digits d = limb_;
  settle(&d);
  const bool negative = d.back() < 0;
  if (negative) {
    for (int64_t& v : d) v = -v;
    settle(&d);
  }
  // Long division by the divisor, from the top digit down.
  uint64_t rest = 0;
  for (size_t i = d.size(); i-- > 0;) {
    const uint64_t current = (rest << 32) | static_cast<uint64_t>(d[i]);
    d[i] = static_cast<int64_t>(current / static_cast<uint64_t>(divisor));
    rest = current % static_cast<uint64_t>(divisor);
  }
  const double magnitude = round(d, rest != 0, scale);
  return negative ? -magnitude : magnitude;
}

// The nearest real to the digits times 2^-scale (ties to even); `inexact`
// tells that a nonzero remainder lies below them.
double ExactSum::round(const Digits& q, bool inexact, int scale) {
  auto bit = [&q](int i) { return i >= 0 && ((q[static_cast<size_t>(i / 32)] >> (i % 32)) & 1) != 0; };
  int top = -1;
  for (int i = kLimbs - 1; i >= 0 && top < 0; --i) {
    const auto digit = static_cast<uint64_t>(q[static_cast<size_t>(i)]);
    if (digit != 0) top = 32 * i + std::bit_width(digit) - 1;
  }
  if (top < 0) return 0.0;
  // 53 significant bits, or fewer where the value lies below the normal reals.
  const int lowest = std::max(top - 52, -1074 - kUnit + scale);
  uint64_t kept = 0;
  for (int i = top; i >= lowest; --i) kept = kept << 1 | static_cast<uint64_t>(bit(i));
  const bool half = bit(lowest - 1);
  bool below = inexact;
  for (int i = 0; i < lowest - 1 && !below; ++i) below = bit(i);
  if (half && (below || (kept & 1) != 0)) ++kept;
  return std::ldexp(static_cast<double>(kept), lowest + kUnit - scale);
}

// The sums the statistics are made of, in the values' own scale: `scale`
// is the power of two they were divided by (exactly), so that the largest
// lies in [1, 2) and no power of a deviation overflows.
struct Moments {
  int scale = 0;
  double sum = 0, mean = 0;       // of the values as they are
  double mean_fraction = 0;       // the mean over 2^mean_power, to full precision
  int mean_power = 0;             // (also where the mean lies below the normal reals)
  double mean_square = 0;         // of the scaled values
  double variance = 0;            // of the scaled values, divisor n - 1
  double m2 = 0, m3 = 0, m4 = 0;  // central moments of the scaled values (m3, m4 of
                                  // values that are not all finite)
  bool shape = false;             // skewness and kurtosis below are the fields'
  double skewness = 0, kurtosis = 0;
};

// A deviation from the exact mean as a pair of reals whose sum it is to
// twice the precision of one: x - mean split exactly into its rounded value
// and the rest, less the mean's rounding error `mean_error`.
struct Deviation {
  double hi, lo;
};

Deviation deviation(double x, double mean, double mean_error) {
  const double d = x - mean;
  const double back = d - x;
  const double rest = (x - (d - back)) + (-mean - back);
  const double t = rest - mean_error;
  const double hi = d + t;
  const double part = hi - d;
  return {hi, (d - (hi - part)) + (t - part)};
}

// Adds the square of a deviation to its sum, as the exact square of its
// rounded value (by a fused multiply-add) and the term of its rest.
void add_square(const Deviation& e, ExactSum* s2) {
  const double p = e.hi * e.hi;  // p + q = hi^2
  const double q = std::fma(e.hi, e.hi, -p);
  for (double t : {p, q, 2 * e.hi * e.lo}) s2->add(t);
}

// A real as an exact sum of a few (an expansion): parts of increasing
// magnitude whose bits do not overlap, the largest one the value rounded.
// The exact deviations of the shape below take two or three parts in
// ordinary columns; parts far below the largest (beyond kShapeParts of
// them, 2^-200 of it and less) are dropped.
constexpr int kShapeParts = 4;
constexpr int kGrowRoom = 2 * (2 * kShapeParts) * (2 * kShapeParts) + 8;

struct Expansion {
  std::array<double, kGrowRoom> part{};
  int count = 0;

  // Adds a real exactly (the sum of two reals is their rounded sum and its
  // exact error).
  void grow(double b) {
    if (b == 0) return;
    double q = b;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      const double e = part[static_cast<size_t>(i)];
      const double sum = q + e;
      const double back = sum - q;
      const double error = (q - (sum - back)) + (e - back);
      q = sum;
      if (error != 0) part[static_cast<size_t>(kept++)] = error;
    }
    if (q != 0 && kept < kGrowRoom) part[static_cast<size_t>(kept++)] = q;
    count = kept;
  }

  // The same value in as few parts as their bits take, then the largest
  // kShapeParts of them.
  void compress() {
    if (count <= 1) return;
    std::array<double, kGrowRoom> g{};
    int bottom = count - 1;
    double q = part[static_cast<size_t>(count - 1)];
    for (int i = count - 2; i >= 0; --i) {
      const double e = part[static_cast<size_t>(i)];
      const double sum = q + e;
      const double small = e - (sum - q);
      if (small != 0) {
        g[static_cast<size_t>(bottom--)] = sum;
        q = small;
      } else {
        q = sum;
      }
    }
    g[static_cast<size_t>(bottom)] = q;
    int top = 0;
    for (int i = bottom + 1; i < count; ++i) {
      const double h = g[static_cast<size_t>(i)];
      const double sum = h + q;
      const double small = q - (sum - h);
      if (small != 0) part[static_cast<size_t>(top++)] = small;
      q = sum;
    }
    part[static_cast<size_t>(top++)] = q;
    count = top;
    if (count > kShapeParts) {
      std::copy(part.begin() + (count - kShapeParts), part.begin() + count, part.begin());
      count = kShapeParts;
    }
  }
};

// Adds the exact product of two reals (its rounded value and the rest, by a
// fused multiply-add) `times` times.
void add_product(ExactSum* s, double a, double b, int times = 1) {
  const double p = a * b;
  const double e = std::fma(a, b, -p);
  for (int k = 0; k < times; ++k) {
    s->add(p);
    s->add(e);
  }
}

// The exact sum as an expansion of up to kShapeParts reals.
Expansion parts_of(ExactSum sum) {
  Expansion e;
  for (int k = 0; k < kShapeParts; ++k) {
    const double r = sum.quotient(1);
    if (r == 0) break;
    e.grow(r);
    sum.add(-r);
  }
  e.compress();
  return e;
}

// Skewness and kurtosis of finite values x (the values v over 2^scale, so
// that no power overflows) from the exact deviations of n x from the exact sum S:
// D = n x - S, a dyadic number, is n times the deviation from the exact
// mean, and with S2, S3, S4 the exact sums of its powers the skewness is
// sqrt(n) S3 / S2^1.5 and the kurtosis (n S4 - 3 S2^2) / S2^2, where the
// difference n S4 - 3 S2^2 is formed exactly and divided once, so that an
// excess near 0 keeps its own digits.
void exact_shape(const double* v, int n, int scale, Moments* m) {
  ExactSum total;
  for (int i = 0; i < n; ++i) total.add(std::ldexp(v[i], -scale));
  const Expansion sum = parts_of(total);
  const auto count = static_cast<double>(n);
  ExactSum s2, s3, s4;
  for (int i = 0; i < n; ++i) {
    Expansion d;
    const double x = std::ldexp(v[i], -scale);
    const double nx = count * x;
    d.grow(std::fma(count, x, -nx));
    d.grow(nx);
    for (int k = 0; k < sum.count; ++k) d.grow(-sum.part[static_cast<size_t>(k)]);
    d.compress();
    // D^2 as an expansion of the exact products of D's parts.
    Expansion square;
    for (int p = 0; p < d.count; ++p) {
      for (int q = p; q < d.count; ++q) {
        const double a = d.part[static_cast<size_t>(p)];
        const double b = q == p ? d.part[static_cast<size_t>(q)] : 2 * d.part[static_cast<size_t>(q)];
        const double prod = a * b;
        square.grow(std::fma(a, b, -prod));
        square.grow(prod);
      }
    }
    square.compress();
    for (int p = 0; p < square.count; ++p) {
      const double e = square.part[static_cast<size_t>(p)];
      s2.add(e);
      for (int q = 0; q < d.count; ++q) add_product(&s3, e, d.part[static_cast<size_t>(q)]);
      for (int q = 0; q < square.count; ++q) add_product(&s4, e, square.part[static_cast<size_t>(q)]);
    }
  }
  if (s2.is_zero()) return;  // equal values: no shape
  const Expansion spread = parts_of(s2);
  ExactSum excess = s4, spread_squared;
  excess.multiply(n);
  for (int p = 0; p < spread.count; ++p) {
    for (int q = 0; q < spread.count; ++q) {
      const double a = spread.part[static_cast<size_t>(p)], b = spread.part[static_cast<size_t>(q)];
      add_product(&excess, -a, b, 3);
      add_product(&spread_squared, a, b);
    }
  }
  const double v2 = s2.quotient(1);
  m->skewness = std::sqrt(count) * s3.quotient(1) / (v2 * std::sqrt(v2));
  m->kurtosis = excess.quotient(1) / spread_squared.quotient(1);
}

// Finite values. The sum and the mean are those of the values as they are,
// rounded once. The second moment is taken about the exact mean: each
// deviation from the rounded mean is its rounded difference plus the exact
// rest of that difference, less the mean's own rounding error (the mean of
// the exact deviations), so that a large common offset costs no digits and
// equal values have no deviation at all; their squares are summed exactly.
// The skewness and the kurtosis come from the exact deviations (above).
Moments finite_moments(const double* v, int n) {
  Moments m;
  ExactSum total;
  double largest = 0;
  for (int i = 0; i < n; ++i) {
    total.add(v[i]);
    largest = std::max(largest, std::fabs(v[i]));
  }
  m.sum = total.quotient(1);
  m.mean = total.quotient(n);
  if (largest == 0) return m;
  if (m.mean != 0) {
    m.mean_power = std::ilogb(m.mean);
    m.mean_fraction = total.quotient(n, m.mean_power);
  }
  for (int i = 0; i < n; ++i) total.add(-m.mean);
  m.scale = std::ilogb(largest);
  const double mean = std::ldexp(m.mean, -m.scale);
  const double mean_error = total.quotient(n, m.scale);
  ExactSum squares, s2;
  for (int i = 0; i < n; ++i) {
    const double x = std::ldexp(v[i], -m.scale);
    squares.add(x * x);
    add_square(deviation(x, mean, mean_error), &s2);
  }
  if (n > 2) {
    exact_shape(v, n, m.scale, &m);
    m.shape = true;
  }
  m.mean_square = squares.quotient(n);
  m.variance = n > 1 ? s2.quotient(n - 1) : 0.0;
  m.m2 = s2.quotient(1);
  return m;
}

// Where some value is not finite: the plain sums, whose results are not
// finite either.
Moments plain_moments(const double* v, int n) {
  Moments m;
  for (int i = 0; i < n; ++i) {
    m.sum += v[i];
    m.mean_square += v[i] * v[i];
  }
  m.mean = m.sum / n;
  m.mean_fraction = m.mean;
  m.mean_square /= n;
  for (int i = 0; i < n; ++i) {
    const double d = v[i] - m.mean;
    m.m2 += d * d;
    m.m3 += d * d * d;
    m.m4 += d * d * d * d;
  }
  m.variance = n > 1 ? m.m2 / (n - 1) : 0.0;
  return m;
}

Moments measure(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return plain_moments(v, n);
  return finite_moments(v, n);
}

// The fields that follow from the sums, each scaled back by its power.
void fill_from_moments(const Moments& m, int n, ColumnStatistics* r) {
  r->sum = m.sum;
  r->mean = m.mean;
  r->rms = std::ldexp(std::sqrt(m.mean_square), m.scale);
  const double deviation = std::sqrt(m.variance);
  r->variance = std::ldexp(m.variance, 2 * m.scale);
  r->deviation = std::ldexp(deviation, m.scale);
  // The quotient of the scaled deviation and the mean's fraction, so that
  // neither a tiny mean nor a large deviation overflows before the end.
  r->variation = m.mean != 0 ? std::ldexp(deviation / m.mean_fraction, m.scale - m.mean_power) : 0.0;
  if (n <= 2 || m.m2 == 0) {
    r->skewness = 0.0;
    r->kurtosis = 0.0;
  } else if (m.shape) {
    r->skewness = m.skewness;
    r->kurtosis = m.kurtosis;
  } else {
    r->skewness = std::sqrt(static_cast<double>(n)) * m.m3 / (m.m2 * std::sqrt(m.m2));
    r->kurtosis = n * m.m4 / (m.m2 * m.m2) - 3;
  }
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
  fill_from_moments(measure(copy, n), n, r);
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

namespace {

bool is_empty(const DataColumn* y, int k) {
  return y->status != nullptr && (y->status[k] & 0x0F) == ML_POINT_EMPTY;
}

// The mean of the values of the window lo .. hi that are not empty points.
// Where their sum passes the largest real, they are summed again scaled
// down by a power of two (exactly, but for digits far below the sum's).
double window_mean(const DataColumn* y, int lo, int hi) {
  const double* v = y->values;
  double sum = 0;
  int count = 0;
  for (int j = lo; j <= hi; ++j) {
    if (is_empty(y, j)) continue;
    sum += v[j];
    ++count;
  }
  if (std::isinf(sum)) {
    constexpr int kDown = 16;  // the widest window, 3277 points, sums to less than 2^16 times the largest real
    double scaled = 0;
    for (int j = lo; j <= hi; ++j)
      if (!is_empty(y, j)) scaled += std::ldexp(v[j], -kDown);
    if (std::isfinite(scaled)) return std::ldexp(scaled / count, kDown);
  }
  return sum / count;
}

// The moving average of 2c+1 points, in place from point c on (the points
// before k are already smoothed when k's window is taken). An empty point
// has no value: it is neither smoothed nor taken into a mean.
void smooth_in_place(DataColumn* y, int c) {
  const int n = y->length;
  for (int k = c; k <= n - c - 1; ++k)
    if (!is_empty(y, k)) y->values[k] = window_mean(y, k - c, k + c);
}

}  // namespace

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
  if (smooth) smooth_in_place(y, halfwidth);
  ml_message(ctx, L"Done.");
  return 0;
}
