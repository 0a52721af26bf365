// Data columns: creation, growth, removal, copies, checks, sorting and
// reversal, and the 304-byte stored image of the record.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "mathlib/mathlib.h"
#include "mathlib/ml_quicksort.h"

namespace {

// Each failure text goes to ml_fail together with a tag naming the entry point that failed.
constexpr const wchar_t* kInvalidColumn = L"Invalid column.";
constexpr const wchar_t* kSizeLimits = L"Data size outside limits.";
constexpr const wchar_t* kNoMemory = L"Insufficient memory";

// ml_vector_rev also reports its failures under kTagSort.
constexpr const wchar_t* kTagCreate = L"   [ml_vector_create]";
constexpr const wchar_t* kTagDelete = L"   [ml_vector_delete]";
constexpr const wchar_t* kTagAdd = L"   [ml_vector_add]";
constexpr const wchar_t* kTagInsert = L"   [ml_vector_insert]";
constexpr const wchar_t* kTagRem = L"   [ml_vector_rem]";
constexpr const wchar_t* kTagDup = L"   [ml_vector_dup]";
constexpr const wchar_t* kTagSort = L"   [ml_vector_sort]";

// Passes ml_trace to ml_fail and returns -1, so each entry point can end with `return fail(...)`.
int fail(MathContext* ctx, const wchar_t* text, const wchar_t* tag) {
  ml_fail(ctx, text, tag, ml_trace);
  return -1;
}

// Clears the context status on every successful path; failing paths leave it to ml_fail.
int succeed(MathContext* ctx) {
  ctx->status = 0;
  return 0;
}

// Zero points is not a valid length, so a live column always has at least one point; a column with
// none is zeroed and holds no arrays.
bool valid_length(int n) { return n >= 1 && n <= ML_MAX_POINTS; }

// Value-initializes every field, including both array pointers and length, without freeing
// anything, so callers free the arrays first or have none.
void zero_record(DataColumn* c) { *c = DataColumn{}; }

// Replaces both arrays by new ones of n points, keeping the first `keep`
// points. On failure nothing changes.
bool reallocate(DataColumn* c, int n, int keep) {
  // Both new arrays are obtained before the old ones are freed, which is why a failed allocation
  // leaves the column untouched; `keep` must not exceed `n` or the old length.
  auto* v = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
  auto* s = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
  if (v == nullptr || s == nullptr) {
    std::free(v);
    std::free(s);
    return false;
  }
  if (keep > 0) {
    std::memcpy(v, c->values, sizeof(double) * static_cast<size_t>(keep));
    std::memcpy(s, c->status, static_cast<size_t>(keep));
  }
  std::free(c->values);
  std::free(c->status);
  c->values = v;
  c->status = s;
  return true;
}

// Grows both arrays by one point at the end; on failure nothing changes.
bool grow_by_one(DataColumn* c) {
  // c->values is stored before the second realloc, so the moved value block is not lost if the
  // status realloc fails.
  const size_t n = static_cast<size_t>(c->length) + 1;
  auto* v = static_cast<double*>(std::realloc(c->values, sizeof(double) * n));
  if (v == nullptr) return false;
  c->values = v;
  auto* s = static_cast<uint8_t*>(std::realloc(c->status, n));
  if (s == nullptr) return false;  // the value array is one larger; length still says old size
  c->status = s;
  return true;
}

// Reverses the first `count` points (2 or more); empty points at both ends
// stay where they are.
void reverse_points(DataColumn* c, int count) {
  // Two points are swapped directly, whatever their status.
  if (count == 2) {
    std::swap(c->values[0], c->values[1]);
    std::swap(c->status[0], c->status[1]);
    return;
  }
  // lo skips leading ML_POINT_NEW points but stops at count-2; if it passes that, it restarts at
  // 0. For N,N,V,V,N lo stops at 2 and hi at 3, so only points 2 and 3 swap.
  int lo = 0;
  while (lo <= count - 2 && c->status[lo] == ML_POINT_NEW) ++lo;
  if (lo > count - 2) lo = 0;
  int hi = count - 1;
  while (hi > lo && c->status[hi] == ML_POINT_NEW) --hi;
  // When only one point from lo onward is filled, hi falls back to the last point, so the span
  // lo..count-1 is reversed as a whole.
  if (hi == lo) hi = count - 1;
  for (; lo < hi; ++lo, --hi) {
    std::swap(c->values[lo], c->values[hi]);
    std::swap(c->status[lo], c->status[hi]);
  }
}

// The attributes of a column, without its points or length.
void copy_attributes(DataColumn* d, const DataColumn* s) {
  // Copies ids, mark, the three capped texts, the flags and the active range; formula, length and
  // the arrays are not copied.
  d->id = s->id;
  d->xid = s->xid;
  d->pairid = s->pairid;
  d->linkid = s->linkid;
  d->mark = s->mark;
  ml_copy_text(d->name, s->name, 16);
  ml_copy_text(d->label, s->label, 32);
  ml_copy_text(d->format, s->format, 16);
  d->empty = s->empty;
  d->kind = s->kind;
  d->first = s->first;
  d->last = s->last;
  d->heading = s->heading;
}

// Swaps points i and j of the key and of every moving column, values and
// status bytes together.
struct SortSet {
  // moves holds one flag per column; the key column always moves, and a null moves means only the
  // key moves.
  DataColumn* columns;
  int count;
  int key;
  const uint8_t* moves;

  bool moving(int c) const { return c == key || (moves != nullptr && moves[c] == 1); }
  double at(int i) const { return columns[key].values[i]; }
  // Swapping every moving column at the same indices keeps each row aligned with its key value.
  void swap(int i, int j) const {
    for (int c = 0; c < count; ++c) {
      if (!moving(c)) continue;
      std::swap(columns[c].values[i], columns[c].values[j]);
      std::swap(columns[c].status[i], columns[c].status[j]);
    }
  }
};

}  // namespace

namespace {

// The stored image of a column, 302 bytes used of ML_COLUMN_IMAGE_SIZE.
template <class Codec, class Column>
void column_fields(const Codec& c, Column& r) {
  // One field list drives both the writer and the reader, so their offsets cannot drift apart.
  // Text fields take two bytes per unit: name spans bytes 22..53, label 54..117, format 118..149
  // and formula 150..277. Bytes 21, 278 and 279 stay unused.
  c.i32(0, r.id);
  c.i32(4, r.xid);
  c.i32(8, r.pairid);
  c.i32(12, r.linkid);
  c.i32(16, r.mark);
  c.u8(20, r.kind);
  c.text(22, r.name, 16);
  c.text(54, r.label, 32);
  c.text(118, r.format, 16);
  c.text(150, r.formula, 64);
  c.i32(280, r.length);
  c.i32(284, r.first);
  c.i32(288, r.last);
  c.pointer(292, r.values);
  c.pointer(296, r.status);
  c.u8(300, r.empty);
  c.u8(301, r.heading);
}

}  // namespace

void ml_vector_encode(const DataColumn* c, uint8_t* b) {
  // The image is zeroed first, so the gap bytes and everything past byte 301 are written as zero.
  std::memset(b, 0, ML_COLUMN_IMAGE_SIZE);
  column_fields(ImageWriter{b}, *c);
}

void ml_vector_decode(DataColumn* c, const uint8_t* b) {
  // Zeroing first means any field that the image does not hold starts at zero.
  zero_record(c);
  column_fields(ImageReader{b}, *c);
}

namespace {

// The checks and the new arrays of a column of `count` points, whose points
// the caller then fills; false (with the failure reported) when they fail.
bool create_arrays(DataColumn* c, int count, MathContext* ctx) {
  if (c == nullptr) {
    fail(ctx, kInvalidColumn, kTagCreate);
    return false;
  }
  // A column that already holds arrays is refused, so those arrays are never overwritten.
  if (c->values != nullptr || !valid_length(count)) {
    fail(ctx, kSizeLimits, kTagCreate);
    return false;
  }
  zero_record(c);
  if (!reallocate(c, count, 0)) {
    zero_record(c);
    fail(ctx, kNoMemory, kTagCreate);
    return false;
  }
  return true;
}

// The attributes of a new column.
void set_new_attributes(DataColumn* c, int count, int id, const wchar_t* name) {
  // A new column's active range covers all of its points; its name stays empty unless one is
  // given.
  c->length = count;
  c->first = 0;
  c->last = count - 1;
  c->kind = ML_KIND_Y;
  c->id = id;
  ml_copy_text(c->format, L"%.3f", 16);
  if (name != nullptr) ml_copy_text(c->name, name, 16);
}

}  // namespace

int ml_vector_create_from(DataColumn* c, int count, int id, const wchar_t* name, const double* values,
                          const uint8_t* status, int stride, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  // stride counts elements in both source arrays: with stride 3, points are read from indices 0,
  // 3, 6 and so on.
  if (values == nullptr || status == nullptr || stride < 1) return fail(ctx, kInvalidColumn, kTagCreate);
  if (!create_arrays(c, count, ctx)) return -1;
  const size_t step = static_cast<size_t>(stride);
  for (int i = 0; i < count; ++i) {
    c->values[i] = values[static_cast<size_t>(i) * step];
    c->status[i] = status[static_cast<size_t>(i) * step];
  }
  set_new_attributes(c, count, id, name);
  return succeed(ctx);
}

int ml_vector_create_stored(DataColumn* c, int count, int id, const wchar_t* name, const uint8_t* values,
                            const uint8_t* status, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (values == nullptr || status == nullptr) return fail(ctx, kInvalidColumn, kTagCreate);
  if (!create_arrays(c, count, ctx)) return -1;
  // Values arrive as little-endian 8-byte images; status bytes are copied as they are.
  ml_get_f64_block(c->values, values, static_cast<size_t>(count));
  std::memcpy(c->status, status, static_cast<size_t>(count));
  set_new_attributes(c, count, id, name);
  return succeed(ctx);
}

// The points are left unset, so the caller must fill all `count` of them before anything reads
// them.
int ml_vector_create_unfilled(DataColumn* c, int count, int id, const wchar_t* name, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (!create_arrays(c, count, ctx)) return -1;
  set_new_attributes(c, count, id, name);
  return succeed(ctx);
}

int ml_vector_create(DataColumn* c, int count, int id, const wchar_t* name, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (!create_arrays(c, count, ctx)) return -1;
  // New points are defined: value 0, status "no value yet".
  for (int i = 0; i < count; ++i) c->values[i] = 0.0;
  std::memset(c->status, ML_POINT_NEW, static_cast<size_t>(count));
  set_new_attributes(c, count, id, name);
  return succeed(ctx);
}

int ml_vector_delete(DataColumn* c, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (c == nullptr) return fail(ctx, kInvalidColumn, kTagDelete);
  // A column without arrays only has its length reset; its other attributes are kept.
  if (c->values == nullptr) {
    c->length = 0;
    return succeed(ctx);
  }
  std::free(c->values);
  std::free(c->status);
  zero_record(c);
  return succeed(ctx);
}

int ml_vector_add(DataColumn* c, double value, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (c == nullptr) return fail(ctx, kInvalidColumn, kTagAdd);
  // The upper bound leaves room for one more point. Unlike insert, length 0 passes here, but the
  // arrays must exist.
  if (c->values == nullptr || c->status == nullptr || c->length < 0 || c->length > ML_MAX_POINTS - 1)
    return fail(ctx, kSizeLimits, kTagAdd);
  if (!grow_by_one(c)) return fail(ctx, kNoMemory, kTagAdd);
  c->values[c->length] = value;
  c->status[c->length] = ML_POINT_VALID;
  ++c->length;
  c->first = 0;
  c->last = c->length - 1;
  return succeed(ctx);
}

int ml_vector_insert(DataColumn* c, int after, double value, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (c == nullptr) return fail(ctx, kInvalidColumn, kTagInsert);
  if (c->values == nullptr || c->status == nullptr || !valid_length(c->length) || c->length == ML_MAX_POINTS)
    return fail(ctx, kSizeLimits, kTagInsert);
  // after = -1 inserts at the front and after = length-1 appends. With length 4 and after 1, at is
  // 2 and tail is 2, so points 2 and 3 shift to 3 and 4.
  if (after < -1 || after >= c->length) return fail(ctx, L"Invalid column index.", kTagInsert);
  if (!grow_by_one(c)) return fail(ctx, kNoMemory, kTagInsert);
  const int at = after + 1;
  const size_t tail = static_cast<size_t>(c->length - at);
  std::memmove(c->values + at + 1, c->values + at, sizeof(double) * tail);
  std::memmove(c->status + at + 1, c->status + at, tail);
  c->values[at] = value;
  c->status[at] = ML_POINT_VALID;
  // This must be computed before length grows, since it compares against the old last index.
  const bool appended = after == c->length - 1;
  ++c->length;
  c->first = 0;
  c->last = c->length - 1;
  if (appended) ml_message(ctx, L"Done.");
  return succeed(ctx);
}

int ml_vector_rem(DataColumn* c, int a, int b, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (c == nullptr) return fail(ctx, kInvalidColumn, kTagRem);
  if (c->values == nullptr || c->status == nullptr || !valid_length(c->length))
    return fail(ctx, kSizeLimits, kTagRem);
  // a and b may come in either order; the inclusive span between them is removed.
  if (a < 0 || a >= c->length || b < 0 || b >= c->length) return fail(ctx, kInvalidColumn, kTagRem);
  if (a > b) std::swap(a, b);
  const int removed = b - a + 1;
  const int n = c->length - removed;
  // Removing every point frees the arrays and zeroes the record, which leaves no zero-length
  // column behind.
  if (n == 0) {
    std::free(c->values);
    std::free(c->status);
    zero_record(c);
    return succeed(ctx);
  }
  const bool single_last = a == b && b == c->length - 1;
  auto* v = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
  auto* s = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
  if (v == nullptr || s == nullptr) {
    std::free(v);
    std::free(s);
    return fail(ctx, kNoMemory, kTagRem);
  }
  // With length 5, a 1 and b 3, n is 2 and the new arrays hold old points 0 and 4.
  std::memcpy(v, c->values, sizeof(double) * static_cast<size_t>(a));
  std::memcpy(s, c->status, static_cast<size_t>(a));
  std::memcpy(v + a, c->values + b + 1, sizeof(double) * static_cast<size_t>(c->length - b - 1));
  std::memcpy(s + a, c->status + b + 1, static_cast<size_t>(c->length - b - 1));
  std::free(c->values);
  std::free(c->status);
  c->values = v;
  c->status = s;
  c->length = n;
  c->first = 0;
  c->last = n - 1;
  if (single_last) ml_message(ctx, L"Done.");
  return succeed(ctx);
}

int ml_vector_dup_attr(DataColumn* d, const DataColumn* s, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (d == nullptr || s == nullptr) return fail(ctx, kInvalidColumn, kTagDup);
  copy_attributes(d, s);
  return succeed(ctx);
}

int ml_vector_dup(DataColumn* d, const DataColumn* s, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (d == nullptr || s == nullptr) return fail(ctx, kInvalidColumn, kTagDup);
  if (d->values == nullptr || s->values == nullptr || !valid_length(d->length) || !valid_length(s->length))
    return fail(ctx, kSizeLimits, kTagDup);
  // A failed resize is reported as a memory failure.
  if (d->length != s->length && ml_vector_resize(d, s->length) != 0) return fail(ctx, kNoMemory, kTagDup);
  std::memcpy(d->values, s->values, sizeof(double) * static_cast<size_t>(s->length));
  std::memcpy(d->status, s->status, static_cast<size_t>(s->length));
  // The attributes come last, so the active range is the source's too.
  copy_attributes(d, s);
  return succeed(ctx);
}

int ml_vector_resize(DataColumn* c, int length) {
  // values and status must be both null or both set.
  if (c == nullptr || !valid_length(length) || (c->values == nullptr) != (c->status == nullptr)) return -1;
  const int old = c->values == nullptr || c->length < 0 ? 0 : c->length;
  // The arrays are also reallocated when the length matches but none exist. Growing from 3 to 5
  // points keeps points 0..2 and sets points 3 and 4 to 0 with status ML_POINT_NEW.
  if (length != old || c->values == nullptr) {
    if (!reallocate(c, length, old < length ? old : length)) return -1;
    for (int i = old; i < length; ++i) {
      c->values[i] = 0.0;
      c->status[i] = ML_POINT_NEW;
    }
  }
  c->length = length;
  c->first = 0;
  c->last = length - 1;
  return 0;
}

int ml_vector_check(DataColumn* c) {
  // id must be at least 1; the other ids and mark may be 0.
  if (c == nullptr || c->id < 1 || c->xid < 0 || c->pairid < 0 || c->linkid < 0 || c->mark < 0) return -1;
  if (ml_format_check(c->format, nullptr, nullptr) != 0) return -1;
  if (!valid_length(c->length)) return -1;
  // Any range that is not strictly first < last within the column is repaired to cover the whole
  // column, not rejected. A one-point column therefore always gets 0..0.
  if (!(c->first >= 0 && c->first < c->last && c->last < c->length)) {
    c->first = 0;
    c->last = c->length - 1;
  }
  return 0;
}

int ml_vector_rev(DataColumn* c, int count, MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  if (c == nullptr) return fail(ctx, kInvalidColumn, kTagSort);
  if (!valid_length(count) || count > c->length || c->values == nullptr || c->status == nullptr)
    return fail(ctx, kSizeLimits, kTagSort);
  // A count of 1 passes the checks and leaves the column unchanged.
  if (count >= 2) reverse_points(c, count);
  if (count == 2) ml_message(ctx, L"Done.");
  return succeed(ctx);
}

int ml_vector_sort(DataColumn* columns, int count, int key, int ascending, const uint8_t* moves, int end,
                   MathContext* ctx) {
  if (!ml_enter(ctx)) return -1;
  // At most 26 columns take part in one sort.
  if (columns == nullptr || count < 1 || count > 26 || key < 0 || key >= count)
    return fail(ctx, kInvalidColumn, kTagSort);
  const SortSet set{columns, count, key, moves};
  const int length = columns[key].length;
  for (int c = 0; c < count; ++c) {
    if (!set.moving(c)) continue;
    const DataColumn& col = columns[c];
    // Every moving column must match the key's length, since rows are swapped by index across all
    // of them.
    if (!valid_length(col.length) || col.length != length || col.values == nullptr || col.status == nullptr)
      return fail(ctx, L"Invalid column size.", kTagSort);
  }
  // Any end outside 1..length-1 falls back to length-1.
  if (end < 1 || end > length - 1) end = length - 1;

  // A descending sort is an ascending sort followed by reversing each moving column.
  // reverse_points keeps ML_POINT_NEW points at both ends in place, and the lambda always returns
  // true.
  auto reverse_all = [&]() {
    for (int c = 0; c < count; ++c) {
      if (set.moving(c) && columns[c].length >= 2) reverse_points(&columns[c], columns[c].length);
    }
    return true;
  };

  if (length == 1) return succeed(ctx);
  // Two points are ordered by a single compare-and-swap without quicksort.
  if (length == 2) {
    if (set.at(0) > set.at(1)) set.swap(0, 1);
    if (!ascending && !reverse_all()) return -1;
    ml_message(ctx, L"Done.");
    return succeed(ctx);
  }

  // Running out of stack or rounds leaves the range partly sorted: a
  // failure, never a success.
  if (!ml_detail::quicksort(set, end)) return fail(ctx, L"Vector sorting limit reached.", kTagSort);
  if (!ascending && !reverse_all()) return -1;
  return succeed(ctx);
}
