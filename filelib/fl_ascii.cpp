// ASCII column files: the import of 1 to 26 columns from a text file of rows
// and the export of equal-length columns as text.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "filelib/filelib.h"

namespace {

constexpr const wchar_t* kInvalidColumn = L"Invalid column.";
constexpr const wchar_t* kSizeLimits = L"Data size outside limits.";
constexpr const wchar_t* kCannotOpen = L"Cannot open file.";
constexpr const wchar_t* kCannotWrite = L"Cannot write file.";
constexpr const wchar_t* kNoMemory = L"Insufficient memory";
constexpr const wchar_t* kBadFormat = L"Data format not valid.";
constexpr const wchar_t* kInvalidDimension = L"Invalid column dimension.";
constexpr const wchar_t* kReading = L"Data reading...";
constexpr const wchar_t* kWriting = L"Data writing...";
constexpr const wchar_t* kTagImport = L"   [fl_import_asciiv]";
constexpr const wchar_t* kTagExport = L"   [fl_export_asciiv]";

constexpr int kFieldLimit = 32;     // a field holds fewer characters
constexpr int kMinLine = 4;         // shorter lines (with their LF) end the data
constexpr int kTitleMax = 830;      // longer title lines are not split
constexpr int kLineLimit = FL_LINE_CAPACITY - 1;  // the longest line with its LF
constexpr int kPumpEvery = 101;

int fail_import(MathContext* ctx, const wchar_t* text) {
  ml_fail(ctx, text, kTagImport, fl_trace);
  return 0;
}

int fail_export(MathContext* ctx, const wchar_t* text) {
  ml_fail(ctx, text, kTagExport, fl_trace);
  return 0;
}

template <typename C>
bool is_blank(C c) {
  return c == C(' ') || c == C('\t');
}

// The end of a line's last field: the run of blanks, tabs and CR before
// the LF at len - 1 counts as the line end, when the character before it is
// not the line's first. Returns the position where the line ends. Only the
// characters before the LF are read.
template <typename C>
int trimmed_end(const C* line, int len) {
  int e = len - 1;
  while (e > 0 && (is_blank(line[e - 1]) || line[e - 1] == C('\r') || line[e - 1] == C('\n'))) --e;
  if (e <= 1) return len - 1;  // nothing but white space, or one character: left as it is
  return e;
}

// True when every byte is below 0x80.
bool plain_ascii(const uint8_t* p, const uint8_t* end) {
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if ((word & 0x8080808080808080ull) != 0) return false;
  }
  for (; p < end; ++p)
    if (*p >= 0x80) return false;
  return true;
}

// The data lines of a file, from where the skipped and title lines end. A
// line of plain ASCII in UTF-8 text is used in place, as its bytes: the
// decoder would give the same characters, so the row is read straight from
// the file's bytes. Any other line goes through the decoder into the line
// buffer. Lengths are those of TextLines::next: the characters with one LF
// (a CR before the LF is no character), 0 at the end, FL_LINE_TOO_LONG.
class DataLines {
 public:
  DataLines(const uint8_t* bytes, size_t size, size_t offset, TextEncoding encoding, wchar_t* buffer)
      : p_(bytes + offset), end_(bytes + size), encoding_(encoding), buffer_(buffer) {}

  // The next line: *narrow points at its bytes, or is null when the line is
  // in the buffer.
  int next(const char** narrow) {
    *narrow = nullptr;
    buffer_[0] = L'\0';
    if (p_ == end_) return 0;
    if (encoding_ == TextEncoding::kUtf8) {
      const auto* lf = static_cast<const uint8_t*>(std::memchr(p_, '\n', static_cast<size_t>(end_ - p_)));
      const uint8_t* stop = lf != nullptr ? lf : end_;
      if (plain_ascii(p_, stop)) {
        size_t n = static_cast<size_t>(stop - p_);
        if (lf != nullptr && n > 0 && p_[n - 1] == '\r') --n;
        const char* line = reinterpret_cast<const char*>(p_);
        p_ = lf != nullptr ? lf + 1 : end_;
        if (n >= static_cast<size_t>(FL_LINE_CAPACITY - 1)) return FL_LINE_TOO_LONG;
        *narrow = line;
        return static_cast<int>(n) + 1;
      }
    }
    TextLines rest(p_, static_cast<size_t>(end_ - p_), encoding_);
    const int len = rest.next(buffer_, FL_LINE_CAPACITY);
    p_ += rest.offset();
    return len;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  TextEncoding encoding_;
  wchar_t* buffer_;
};

// The program-wide formats as the import picks them for a column. Reading
// the fixed format once lets a value in the fixed range take it without
// formatting the value, which gives the same choice as ml_format_real
// whenever the fixed format shows at least four decimals.
class FormatChooser {
 public:
  FormatChooser() {
    int width = 0, precision = 0;
    const size_t n = wcsnlen(ml_fixed_format, 16);
    fast_ = ml_format_check(ml_fixed_format, &width, &precision) == 0 && n > 0 &&
            (ml_fixed_format[n - 1] == L'f' || ml_fixed_format[n - 1] == L'F') &&
            std::wcschr(ml_fixed_format, L'.') != nullptr && precision >= 4;
  }

  // Sets the column's format from the value; true once the value needs
  // the exponent format.
  // `last` remembers the format the column was given last, so that the
  // same choice again costs no comparison of texts.
  bool choose(DataColumn& column, double x, const wchar_t** last) const {
    if (fast_) {
      const double a = std::fabs(x);
      const bool fixed = (a > 1e-4 && a < 1e4) || x == 0.0;
      const wchar_t* format = fixed ? ml_fixed_format : ml_exp_format;
      if (*last != format) {
        if (std::wcscmp(column.format, format) != 0) ml_copy_text(column.format, format, 16);
        *last = format;
      }
      return !fixed;
    }
    wchar_t text[64];
    wchar_t used[16];
    int exponent = 0;
    ml_format_real(text, 64, used, &exponent, nullptr, x);
    ml_copy_text(column.format, used, 16);
    return exponent != 0;
  }

 private:
  bool fast_ = false;
};

// A field that names a value that is no number ("nan", "inf", "infinity").
bool names_non_finite(const wchar_t* s, const wchar_t* end) {
  while (s < end && (*s == L' ' || (*s >= L'\t' && *s <= L'\r'))) ++s;
  if (s < end && (*s == L'+' || *s == L'-')) ++s;
  auto starts = [s, end](const char* word) {
    for (int i = 0; word[i]; ++i) {
      if (s + i >= end) return false;
      const wchar_t c = s[i] >= L'A' && s[i] <= L'Z' ? static_cast<wchar_t>(s[i] + 32) : s[i];
      if (c != static_cast<wchar_t>(word[i])) return false;
    }
    return true;
  };
  return starts("nan") || starts("inf");
}

// The field read by ml_strtod itself, from a terminated copy.
template <typename C>
bool read_field_by_strtod(const C* start, int len, double* value) {
  wchar_t text[kFieldLimit];
  for (int k = 0; k < len; ++k) text[k] = static_cast<wchar_t>(start[k]);
  text[len] = L'\0';
  int overflow = 0;
  const double v = ml_strtod(text, &overflow, nullptr);
  if (overflow != 0 || !std::isfinite(v)) return false;
  if (len > 1 && names_non_finite(text, text + len)) return false;
  *value = v;
  return true;
}

template <typename C>
bool is_digit(C c) {
  return c >= C('0') && c <= C('9');
}

// A field whose text after its blanks and tabs begins a decimal number (a
// digit, or a sign or point before one) is read by std::from_chars, whose
// subject sequence is that of strtod's decimal numbers less the leading
// white space and the plus sign (both stepped over here); its value is the
// correctly rounded one that strtod gives, and it stops where ml_strtod's
// scan stops (so "0x10" reads as its leading 0). Every other field (one
// that starts with other white space, a word or no number at all) and every
// value that from_chars refuses as out of range goes to ml_strtod itself,
// so each field reads as it always did.
template <typename C>
bool read_number(const C* field, int len, double* value) {
  if (len == 1) {
    *value = static_cast<double>(static_cast<int>(field[0]) - static_cast<int>(L'0'));
    return true;
  }
  const C* end = field + len;
  const C* s = field;
  while (s < end && (*s == C(' ') || *s == C('\t'))) ++s;
  if (s == end) return read_field_by_strtod(field, len, value);
  const C* number = s;
  if (*s == C('+') || *s == C('-')) ++s;
  if (s == end) return read_field_by_strtod(field, len, value);
  const bool starts_number = is_digit(*s) || (*s == C('.') && s + 1 < end && is_digit(s[1]));
  if (!starts_number) return read_field_by_strtod(field, len, value);
  if (*number == C('+')) ++number;
  double v = 0.0;
  bool ok = false;
  if constexpr (sizeof(C) == 1) {
    const auto r = std::from_chars(reinterpret_cast<const char*>(number), reinterpret_cast<const char*>(end), v);
    ok = r.ec == std::errc();
  } else {
    // The characters up to the first one beyond ASCII, which ends the
    // number anyway.
    char text[kFieldLimit];
    int n = 0;
    for (const C* k = number; k < end && *k >= 0 && *k < 0x80; ++k) text[n++] = static_cast<char>(*k);
    const auto r = std::from_chars(text, text + n, v);
    ok = r.ec == std::errc();
  }
  if (!ok) return read_field_by_strtod(field, len, value);
  *value = v;
  return true;
}

}  // namespace

bool fl_read_field(const wchar_t* field, int len, double* value) {
  if (field == nullptr || value == nullptr || len < 1 || len >= kFieldLimit) return false;
  return read_number(field, len, value);
}

namespace {

// Reads a field of 1..31 characters; false for a value out of range or one
// that is not a finite number.
template <typename C>
bool read_field(const C* start, int len, double* value) {
  return read_number(start, len, value);
}

// The state of one import. Rows are read into a staging area first, and
// the columns take them in one step at the end, so no column grows point by
// point. The area is sized once, for as many rows as the file can hold.
struct Import {
  DataColumn* columns;
  int count;
  wchar_t separator;
  MathContext* ctx;
  FormatChooser chooser;
  std::unique_ptr<double, decltype(&std::free)> values{nullptr, &std::free};
  std::unique_ptr<uint8_t, decltype(&std::free)> status{nullptr, &std::free};
  int capacity = 0;  // rows the staging area holds
  bool exponent[FL_MAX_COLUMNS] = {};
  const wchar_t* chosen[FL_MAX_COLUMNS] = {};  // the format each column was given last

  // Every data line takes at least kMinLine bytes with its line end (the
  // last one, whose LF may be missing, one less), so a file of `bytes`
  // bytes holds at most bytes / kMinLine + 1 rows.
  static int rows_for(size_t bytes) {
    const size_t rows = bytes / kMinLine + 1;
    return rows > static_cast<size_t>(ML_MAX_POINTS) ? ML_MAX_POINTS : static_cast<int>(rows);
  }

  // Room for row r; false when memory runs out. The first call sizes the
  // area for the whole file; it grows only should a row go beyond that.
  bool reserve(int r, int rows_expected) {
    if (r < capacity) return true;
    int rows = capacity == 0 ? std::max(rows_expected, 1) : 2 * capacity;
    while (rows <= r) rows *= 2;
    if (rows > ML_MAX_POINTS) rows = ML_MAX_POINTS;
    const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(count);
    auto* v = static_cast<double*>(std::realloc(values.get(), n * sizeof(double)));
    if (v == nullptr) return false;
    values.release();
    values.reset(v);
    auto* s = static_cast<uint8_t*>(std::realloc(status.get(), n));
    if (s == nullptr) return false;
    status.release();
    status.reset(s);
    capacity = rows;
    return true;
  }
  int rows_expected = 1;

  // Point r of column c gets a value (status 0) or an empty point.
  void put(int c, int r, double v, uint8_t point_status) {
    const size_t at = static_cast<size_t>(r) * static_cast<size_t>(count) + static_cast<size_t>(c);
    values.get()[at] = v;
    status.get()[at] = point_status;
    if (point_status == ML_POINT_VALID && !exponent[c]) exponent[c] = chooser.choose(columns[c], v, &chosen[c]);
  }

  // The columns take the first `rows` rows. With `exact` every column ends
  // with exactly those rows; otherwise a longer column keeps its later
  // points. Columns change their size only through the column operations.
  bool apply(int rows, bool exact) {
    if (rows < 1) return true;
    for (int c = 0; c < count; ++c) {
      DataColumn& col = columns[c];
      const double* v = values.get() + c;
      const uint8_t* s = status.get() + c;
      // A column grows when it is shorter than the rows read; with `exact`
      // a longer one loses its later points. Attributes stay either way.
      if ((col.length < rows || (exact && col.length > rows)) && ml_vector_resize(&col, rows) != 0) {
        ml_message(ctx, kNoMemory);
        return false;
      }
      for (int r = 0; r < rows; ++r) {
        col.values[r] = v[static_cast<size_t>(r) * static_cast<size_t>(count)];
        col.status[r] = s[static_cast<size_t>(r) * static_cast<size_t>(count)];
      }
      if (exact) col.empty = 0;
    }
    return true;
  }

  // Only with a blank separator does a run of separators count as one; a
  // tab, like any other separator, ends one field each, so an empty field
  // between two tabs is an empty point in its own column.
  bool collapses() const { return separator == L' '; }

  // Where the first field of a line begins: after the blanks and tabs that
  // open it, except that with a tab separator a tab there ends an empty
  // first field.
  template <typename C>
  int first_field(const C* line, int end) const {
    int i = 0;
    while (i < end && (line[i] == C(' ') || (line[i] == C('\t') && separator != L'\t'))) ++i;
    return i;
  }

  // The position of the next separator at or after `i`, or `end`.
  int find_separator(const char* line, int i, int end) const {
    if (separator >= 0x80) return end;  // an ASCII line holds none
    const void* at = std::memchr(line + i, static_cast<int>(separator), static_cast<size_t>(end - i));
    return at != nullptr ? static_cast<int>(static_cast<const char*>(at) - line) : end;
  }
  int find_separator(const wchar_t* line, int i, int end) const {
    const wchar_t* at = std::wmemchr(line + i, separator, static_cast<size_t>(end - i));
    return at != nullptr ? static_cast<int>(at - line) : end;
  }

  // The position after the separator at `i`, past the whole run of them
  // where runs count as one.
  template <typename C>
  int next_field(const C* line, int i, int end) const {
    ++i;
    if (collapses()) {
      while (i < end && static_cast<wchar_t>(line[i]) == separator) ++i;
    }
    return i;
  }

  // Splits a trimmed line (its LF at `end`) into row r. Fills the columns
  // that the line does not reach with empty points. Returns null on
  // success, else the failure's message.
  template <typename C>
  const wchar_t* read_row(const C* line, int end, int r) {
    int blank = 0;
    while (blank < end && is_blank(line[blank])) ++blank;
    if (blank == end && r == 0) return kBadFormat;  // a first row without a value
    if (!reserve(r, rows_expected)) return kNoMemory;
    int i = first_field(line, end);
    int c = 0;
    while (c < count) {
      const int start = i;
      i = find_separator(line, i, end);
      const int len = i - start;
      if (len >= kFieldLimit) return kBadFormat;
      if (len == 0) {
        put(c, r, 0.0, ML_POINT_NEW);
      } else {
        double v = 0.0;
        if (!read_field(line + start, len, &v)) return kBadFormat;
        put(c, r, v, ML_POINT_VALID);
      }
      ++c;
      if (i >= end) break;
      i = next_field(line, i, end);
    }
    for (; c < count; ++c) put(c, r, 0.0, ML_POINT_NEW);
    return nullptr;
  }

  // The number of fields of the first line.
  template <typename C>
  int field_count(const C* line, int end) const {
    int i = first_field(line, end);
    int fields = 1;
    while (i < end) {
      if (line[i] == separator) {
        ++fields;
        i = next_field(line, i, end);
      } else {
        ++i;
      }
    }
    return fields;
  }

  // The title line's tokens become the labels of the columns, column 0
  // first. A token of 32 characters or more ends the line unstored.
  void read_titles(wchar_t* line, int len) {
    int end = len - 1;  // the LF
    while (end > 0 && (is_blank(line[end - 1]) || line[end - 1] == L'\r')) --end;
    int blank = 0;
    while (blank < end && is_blank(line[blank])) ++blank;
    if (blank == end) return;
    int i = first_field(line, end);
    int c = 0;
    for (;;) {
      const int start = i;
      while (i < end && line[i] != separator) ++i;
      const int n = i - start;
      if (n >= kFieldLimit) return;
      if (n == 0 && collapses()) return;
      if (c < count) {
        std::wmemcpy(columns[c].label, line + start, static_cast<size_t>(n));
        columns[c].label[n] = L'\0';
      }
      ++c;
      if (i >= end) return;
      i = next_field(line, i, end);
      if (collapses() && i >= end) return;
    }
  }
};

// Appends a skipped line to the note while the note stays within its room.
void note_skipped_line(wchar_t* note, const wchar_t* line, int len) {
  size_t n = std::wcslen(note);
  if (n + static_cast<size_t>(len) + 1 > FL_NOTE_CAPACITY - 1) return;
  std::wmemcpy(note + n, line, static_cast<size_t>(len));
  n += static_cast<size_t>(len);
  if (n > 1 && (note[n - 1] == L'\r' || note[n - 1] == L'\n')) --n;
  note[n++] = L'\r';
  note[n++] = L'\n';
  note[n] = L'\0';
}

void write_note_stamp(wchar_t* note, const wchar_t* path) {
  DateTimeRecord now {};
  fl_get_datetime(&now);
  wchar_t stamp[64];
  std::swprintf(stamp, 64, L"[%02d/%02d/%04d %02d:%02d:%02d]\r\n", now.day, now.month, now.year, now.hour,
                now.minute, now.second);
  std::wstring text = stamp;
  text += path;
  text += L"\r\n";
  ml_copy_text(note, text.c_str(), FL_NOTE_CAPACITY);
}

}  // namespace

int fl_import_asciiv(const wchar_t* path, DataColumn* columns, int* column_count, int* row_count,
                     wchar_t* note, wchar_t separator, int skip, int titles, MathContext* ctx) {
  if (!ml_enter(ctx)) return 0;
  if (columns == nullptr || column_count == nullptr || row_count == nullptr)
    return fail_import(ctx, kInvalidColumn);
  const int count = *column_count;
  if (count < 1 || count > FL_MAX_COLUMNS) return fail_import(ctx, kSizeLimits);
  ml_message(ctx, kReading);

  const int64_t size = fl_get_file_size(path);
  if (size < 5 || size > FL_MAX_IMPORT_SIZE) return fail_import(ctx, kSizeLimits);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(ml_to_utf8(path).c_str(), "rb"),
                                                           &std::fclose);
  if (!file) return fail_import(ctx, kCannotOpen);
  ctx->progress = 0;
  std::unique_ptr<wchar_t[]> line(new (std::nothrow) wchar_t[FL_LINE_CAPACITY]);
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
  if (!line || !bytes) return fail_import(ctx, kNoMemory);
  // The whole file at once (its size is bounded above); a read that fails
  // is no end of the data.
  const size_t got = std::fread(bytes.get(), 1, static_cast<size_t>(size), file.get());
  if (std::ferror(file.get()) != 0) return fail_import(ctx, kCannotOpen);
  file.reset();

  Import im{columns, count, separator, ctx, FormatChooser{}};
  im.rows_expected = Import::rows_for(got);
  TextLines chars(bytes.get(), got);
  wchar_t* buf = line.get();

  if (note != nullptr) write_note_stamp(note, path);

  for (int i = 0; i < skip; ++i) {
    const int len = chars.next(buf, FL_LINE_CAPACITY);
    if (note != nullptr && len > 0) note_skipped_line(note, buf, len);
    if (ctx->pump != 0 && i % kPumpEvery == 0) ml_pump_messages();
  }

  if (titles > 0) {
    const int len = chars.next(buf, FL_LINE_CAPACITY);
    if (len >= kMinLine && len <= kTitleMax) im.read_titles(buf, len);
  }

  // The first row decides how many fields a row has.
  DataLines data(bytes.get(), got, chars.offset(), chars.encoding(), buf);
  const char* narrow = nullptr;
  int len = data.next(&narrow);
  if (len < kMinLine || len > kLineLimit) return fail_import(ctx, kReading);
  const int fields = narrow != nullptr ? im.field_count(narrow, trimmed_end(narrow, len))
                                       : im.field_count(buf, trimmed_end(buf, len));
  if (fields < 1 || fields > count) return fail_import(ctx, kSizeLimits);
  for (int c = 0; c < count; ++c) {
    const DataColumn& col = columns[c];
    if (col.length < 1 || col.values == nullptr || col.status == nullptr) return fail_import(ctx, kInvalidColumn);
  }
  auto read_row = [&](int r) {
    return narrow != nullptr ? im.read_row(narrow, trimmed_end(narrow, len), r)
                             : im.read_row(buf, trimmed_end(buf, len), r);
  };
  if (const wchar_t* error = read_row(0)) return fail_import(ctx, error);

  int rows = 1;
  bool limit = false;
  for (;;) {
    if (rows == ML_MAX_POINTS) {
      limit = true;
      break;
    }
    len = data.next(&narrow);
    if (len < kMinLine) break;
    if (const wchar_t* error = read_row(rows)) {
      // The rows before the faulty one stay in the columns.
      if (!im.apply(rows, false)) return fail_import(ctx, nullptr);
      return fail_import(ctx, error);
    }
    if (ctx->pump != 0 && rows % kPumpEvery == 0) ml_pump_messages();
    ++rows;
  }
  if (!im.apply(rows, true)) return fail_import(ctx, nullptr);
  // At the row limit the message stays "Data reading...": the rest of the
  // file was not read.
  if (!limit) std::swprintf(ctx->message, 256, L"Data read from file: %d lines.", rows);
  *row_count = rows;
  ctx->status = 0;
  return rows;
}

int fl_export_asciiv(const wchar_t* path, const DataColumn* columns, int count, wchar_t separator,
                     MathContext* ctx) {
  if (!ml_enter(ctx)) return 0;
  if (columns == nullptr || count < 1 || count > FL_MAX_COLUMNS) return fail_export(ctx, kInvalidColumn);
  const int length = columns[0].length;
  for (int c = 0; c < count; ++c) {
    const DataColumn& col = columns[c];
    if (col.length < 1 || col.length > ML_MAX_POINTS || col.length != length)
      return fail_export(ctx, kInvalidDimension);
  }
  for (int c = 0; c < count; ++c) {
    const DataColumn& col = columns[c];
    if (col.values == nullptr || col.status == nullptr || ml_format_check(col.format, nullptr, nullptr) != 0)
      return fail_export(ctx, kInvalidColumn);
  }
  ml_message(ctx, kWriting);

  FileReplacer out;
  if (!out.open(path)) return fail_export(ctx, kCannotOpen);
  ctx->progress = 0;
  std::unique_ptr<wchar_t[]> field(new (std::nothrow) wchar_t[FL_LINE_CAPACITY]);
  if (!field) return fail_export(ctx, kNoMemory);

  std::string text;
  text.reserve(64 * static_cast<size_t>(count));
  int items = 0;
  auto item_written = [&]() {
    ++items;
    if (ctx->pump != 0 && items % kPumpEvery == 0) ml_pump_messages();
  };
  auto end_field = [&](int c) {
    ml_append_utf8(text, static_cast<uint32_t>(c + 1 < count ? separator : L'\n'));
    item_written();
  };

  for (int c = 0; c < count; ++c) {
    text += ml_to_utf8(columns[c].label);
    end_field(c);
  }
  if (!out.write(text.data(), text.size())) return fail_export(ctx, kCannotWrite);

  // Blank separators merge on reading, so an empty field before a value
  // would move that value one column left: such a row is not written.
  const bool runs_merge = separator == L' ';
  for (int i = 0; i < length; ++i) {
    text.clear();
    bool empty_before = false;
    for (int c = 0; c < count; ++c) {
      const DataColumn& col = columns[c];
      if ((col.status[i] & 0x0F) == ML_POINT_EMPTY) {
        empty_before = true;
      } else {
        if (runs_merge && empty_before) return fail_export(ctx, kBadFormat);
        const int n = ml_format_one(field.get(), FL_LINE_CAPACITY, col.format, col.values[i]);
        if (n < 0) return fail_export(ctx, kBadFormat);
        for (int k = 0; k < n; ++k) text += static_cast<char>(field[k]);
      }
      end_field(c);
    }
    if (!out.write(text.data(), text.size())) return fail_export(ctx, kCannotWrite);
  }
  if (!out.commit()) return fail_export(ctx, kCannotWrite);
  ctx->status = 0;
  return length;
}
