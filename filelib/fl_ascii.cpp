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
#include <type_traits>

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

// The first byte at or above 0x80 in [p, end), or end.
const uint8_t* first_high_byte(const uint8_t* p, const uint8_t* end) {
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  for (; p < end; ++p)
    if (*p >= 0x80) return p;
  return end;
}

// The lines of a file being imported, read in chunks of the file's bytes.
// A UTF-8 file (the usual one) is read a chunk at a time into one buffer
// that stays small: every line is found whole in it, from its first byte to
// its LF, before it is read. A line of plain ASCII is used in place, as its
// bytes: the decoder would give the same characters, so a row is read
// straight from the file's bytes. Any other line goes through the decoder
// into the line buffer, which reads a line's bytes alone exactly as it
// reads them inside the whole text (an LF is never part of a longer
// sequence). A UTF-16 file is read whole and decoded. Lengths are those of
// TextLines::next: the characters with one LF (a CR before the LF is no
// character), 0 at the end, FL_LINE_TOO_LONG.
class FileLines {
 public:
  // The bytes a chunk holds: a line that does not fit in it is longer than
  // any line a buffer holds (its 831 characters take at most 4 bytes each).
  static constexpr size_t kChunk = 64 * 1024;

  // Reads the first chunk (the byte-order mark chooses the encoding) from a
  // file of `size` bytes, of which no more are read. False when memory runs
  // out (no_memory set) or reading fails.
  bool open(std::FILE* file, size_t size, bool* no_memory) {
    file_ = file;
    left_ = size;
    *no_memory = false;
    chunk_.reset(new (std::nothrow) uint8_t[kChunk]);
    if (!chunk_) return *no_memory = true, false;
    fill();
    if (failed_) return false;
    size_t mark = 0;
    encoding_ = fl_text_encoding(chunk_.get(), end_, &mark);
    pos_ = mark;
    if (encoding_ == TextEncoding::kUtf8) return true;
    // UTF-16: the whole file, its first chunk included.
    const size_t total = end_ + left_;
    whole_.reset(new (std::nothrow) uint8_t[total == 0 ? 1 : total]);
    if (!whole_) return *no_memory = true, false;
    std::memcpy(whole_.get(), chunk_.get(), end_);
    const size_t got = std::fread(whole_.get() + end_, 1, left_, file_);
    if (std::ferror(file_) != 0) return false;
    left_ = 0;
    chunk_.reset();
    whole_size_ = end_ - mark + got;
    text_ = TextLines(whole_.get() + mark, whole_size_, encoding_);
    return true;
  }

  // True once reading the file has failed.
  bool failed() const { return failed_; }
  // Bytes of the file not read as lines yet.
  size_t remaining() const {
    return whole_ ? whole_size_ - text_.offset() : end_ - pos_ + left_;
  }

  // The next line decoded into buffer (FL_LINE_CAPACITY characters).
  int next(wchar_t* buffer) {
    const char* narrow = nullptr;
    return next(&narrow, buffer, false);
  }

  // The next line: *narrow points at its bytes when it is plain ASCII and
  // `in_place` allows it (until the next call), else it is in the buffer.
  int next(const char** narrow, wchar_t* buffer, bool in_place = true) {
    *narrow = nullptr;
    buffer[0] = L'\0';
    if (whole_) return text_.next(buffer, FL_LINE_CAPACITY);
    const uint8_t* line = nullptr;
    size_t n = 0;
    const int found = find_line(&line, &n);
    if (found <= 0) return found;
    // n bytes from `line`, its LF included when the file has one there.
    const bool lf = line[n - 1] == '\n';
    size_t chars = lf ? n - 1 : n;
    if (in_place && plain_ascii(line, line + chars)) {
      if (lf && chars > 0 && line[chars - 1] == '\r') --chars;
      if (chars >= static_cast<size_t>(FL_LINE_CAPACITY - 1)) return FL_LINE_TOO_LONG;
      *narrow = reinterpret_cast<const char*>(line);
      return static_cast<int>(chars) + 1;
    }
    TextLines decoder(line, n, TextEncoding::kUtf8);
    return decoder.next(buffer, FL_LINE_CAPACITY);
  }

 private:
  // True when [line, end) holds no byte at or above 0x80. The chunk is
  // searched once for such bytes, and again only after a line that holds
  // one: no byte of [high_from_, high_) is one.
  bool plain_ascii(const uint8_t* line, const uint8_t* end) {
    const size_t from = static_cast<size_t>(line - chunk_.get());
    if (!high_known_ || from < high_from_ || from > high_) {
      high_known_ = true;
      high_from_ = from;
      high_ = static_cast<size_t>(first_high_byte(line, chunk_.get() + end_) - chunk_.get());
    }
    return static_cast<size_t>(end - chunk_.get()) <= high_;
  }

  // Moves the bytes not yet read to the start of the chunk and reads more
  // after them; false when nothing more could be read or reading failed.
  bool fill() {
    high_known_ = false;  // searched again
    if (pos_ > 0) {
      std::memmove(chunk_.get(), chunk_.get() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    if (left_ == 0 || end_ == kChunk) return false;
    const size_t want = std::min(kChunk - end_, left_);
    const size_t got = std::fread(chunk_.get() + end_, 1, want, file_);
    if (std::ferror(file_) != 0) failed_ = true;
    left_ = got < want || failed_ ? 0 : left_ - got;
    end_ += got;
    return got > 0 && !failed_;
  }

  // The bytes of the next line, through its LF (or to the end of the file).
  // Returns 1 with the line, 0 at the end and FL_LINE_TOO_LONG for a line
  // longer than a chunk, which is passed over to its end.
  int find_line(const uint8_t** line, size_t* n) {
    for (;;) {
      const uint8_t* begin = chunk_.get() + pos_;
      const size_t have = end_ - pos_;
      if (const void* lf = std::memchr(begin, '\n', have)) {
        *line = begin;
        *n = static_cast<size_t>(static_cast<const uint8_t*>(lf) - begin) + 1;
        pos_ += *n;
        return 1;
      }
      if (have == kChunk) break;  // no LF in a whole chunk
      if (!fill()) {
        if (failed_ || end_ == pos_) return 0;
        // The file's last line, without an LF.
        *line = chunk_.get() + pos_;
        *n = end_ - pos_;
        pos_ = end_;
        return 1;
      }
    }
    // A line longer than a chunk: its bytes are dropped up to its LF.
    for (;;) {
      pos_ = end_;
      if (!fill()) return FL_LINE_TOO_LONG;
      if (const void* lf = std::memchr(chunk_.get(), '\n', end_)) {
        pos_ = static_cast<size_t>(static_cast<const uint8_t*>(lf) - chunk_.get()) + 1;
        return FL_LINE_TOO_LONG;
      }
    }
  }

  std::FILE* file_ = nullptr;
  size_t left_ = 0;  // bytes of the file not read into the chunk yet
  std::unique_ptr<uint8_t[]> chunk_;
  size_t pos_ = 0, end_ = 0;
  size_t high_from_ = 0, high_ = 0;
  bool high_known_ = false;
  bool failed_ = false;
  TextEncoding encoding_ = TextEncoding::kUtf8;
  std::unique_ptr<uint8_t[]> whole_;
  size_t whole_size_ = 0;
  TextLines text_{nullptr, 0, TextEncoding::kUtf8};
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

// White space as the number reader steps over it before a number.
template <typename C>
bool is_white(C c) {
  return c == C(' ') || (c >= C('\t') && c <= C('\r'));
}

// True when [s, end) holds nothing but white space.
template <typename C>
bool only_white(const C* s, const C* end) {
  for (; s < end; ++s)
    if (!is_white(*s)) return false;
  return true;
}

// What reading a field found: a finite number that the whole field holds,
// a field that is not wholly a number (a word, a decimal comma, text after
// the number), or a number beyond the range of a double or a name of
// infinity or not-a-number.
enum class FieldRead { kNumber, kNoNumber, kNotFinite };

// The field read by ml_strtod itself, from a terminated copy. The number
// must take the whole field: only white space may follow it.
template <typename C>
FieldRead read_field_by_strtod(const C* start, int len, double* value) {
  wchar_t text[kFieldLimit];
  for (int k = 0; k < len; ++k) text[k] = static_cast<wchar_t>(start[k]);
  text[len] = L'\0';
  if (names_non_finite(text, text + len)) return FieldRead::kNotFinite;
  int overflow = 0;
  const wchar_t* stop = text;
  const double v = ml_strtod(text, &overflow, &stop);
  if (stop == text || !only_white(stop, static_cast<const wchar_t*>(text + len))) return FieldRead::kNoNumber;
  if (overflow != 0 || !std::isfinite(v)) return FieldRead::kNotFinite;
  *value = v;
  return FieldRead::kNumber;
}

template <typename C>
bool is_digit(C c) {
  return c >= C('0') && c <= C('9');
}

// A field of one character is a digit. A longer field whose text after its
// blanks and tabs begins a decimal number (a digit, or a sign or point
// before one) is read by std::from_chars, whose subject sequence is that of
// strtod's decimal numbers less the leading white space and the plus sign
// (both stepped over here); its value is the correctly rounded one that
// strtod gives. Where from_chars takes the whole field (white space may
// follow) that is the value; every other field (one that starts with other
// white space, a word, a number with more after it) and every value that
// from_chars refuses as out of range goes to ml_strtod itself, which
// decides. So a field is never read as its leading part: "1,5" or "12abc"
// is no number.
template <typename C>
FieldRead read_number(const C* field, int len, double* value) {
  if (len == 1) {
    if (!is_digit(field[0])) return FieldRead::kNoNumber;
    *value = static_cast<double>(static_cast<int>(field[0]) - static_cast<int>(L'0'));
    return FieldRead::kNumber;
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
  bool whole = false;
  if constexpr (sizeof(C) == 1) {
    const auto r = std::from_chars(reinterpret_cast<const char*>(number), reinterpret_cast<const char*>(end), v);
    whole = r.ec == std::errc() && only_white(r.ptr, reinterpret_cast<const char*>(end));
  } else {
    // The characters up to the first one beyond ASCII, which ends the
    // number anyway.
    char text[kFieldLimit];
    int n = 0;
    for (const C* k = number; k < end && *k >= 0 && *k < 0x80; ++k) text[n++] = static_cast<char>(*k);
    const auto r = std::from_chars(text, text + n, v);
    whole = r.ec == std::errc() && r.ptr == text + n && only_white(number + n, end);
  }
  if (!whole) return read_field_by_strtod(field, len, value);
  *value = v;
  return FieldRead::kNumber;
}

}  // namespace

bool fl_read_field(const wchar_t* field, int len, double* value) {
  if (field == nullptr || value == nullptr || len < 1 || len >= kFieldLimit) return false;
  return read_number(field, len, value) == FieldRead::kNumber;
}

namespace {

// Reads a field of 1..31 characters.
template <typename C>
FieldRead read_field(const C* start, int len, double* value) {
  return read_number(start, len, value);
}

// The state of one import. Each row is split and read into a row of its
// own first and goes into the columns only once all its fields have been
// read, so a faulty row leaves the columns as the rows before it left them.
// The columns grow once, to the rows that the file is expected to hold
// (again, by doubling, only should that fall short), and take their final
// length at the end; every point below it is written by a row.
struct Import {
  DataColumn* columns;
  int count;
  wchar_t separator;
  MathContext* ctx;
  FormatChooser chooser;
  bool exponent[FL_MAX_COLUMNS] = {};
  const wchar_t* chosen[FL_MAX_COLUMNS] = {};  // the format each column was given last
  // The row being read.
  double row_values[FL_MAX_COLUMNS] = {};
  uint8_t row_status[FL_MAX_COLUMNS] = {};
  // Each column as the import found it: its length and active range.
  int old_length[FL_MAX_COLUMNS] = {};
  int old_first[FL_MAX_COLUMNS] = {};
  int old_last[FL_MAX_COLUMNS] = {};

  // Every data line takes at least kMinLine bytes with its line end (the
  // last one, whose LF may be missing, one less), so a file of `bytes`
  // bytes holds at most bytes / kMinLine + 1 rows.
  static int rows_for(size_t bytes) {
    const size_t rows = bytes / kMinLine + 1;
    return rows > static_cast<size_t>(ML_MAX_POINTS) ? ML_MAX_POINTS : static_cast<int>(rows);
  }

  // The rows a file is expected to hold: as many more as lines of the first
  // data line's length fit in the bytes after it, with a margin of a
  // quarter, never more than the file can hold.
  static int rows_expected(size_t first_line, size_t rest, size_t bytes) {
    const size_t line = std::max(first_line, static_cast<size_t>(kMinLine));
    size_t rows = 1 + rest / line;
    rows += rows / 4 + 16;
    const int most = rows_for(bytes);
    return rows > static_cast<size_t>(most) ? most : static_cast<int>(rows);
  }

  void remember_columns() {
    for (int c = 0; c < count; ++c) {
      old_length[c] = columns[c].length;
      old_first[c] = columns[c].first;
      old_last[c] = columns[c].last;
    }
  }

  // Room for row r in every column; false when memory runs out. A column
  // grows to the `expected` rows first, and doubles beyond them. `room` is
  // the shortest column's length: no column needs to grow below it (it is
  // taken again after every growth and after messages were drained, while
  // which a column may have changed).
  bool reserve(int r, int expected) {
    if (r < room) return true;
    for (int c = 0; c < count; ++c) {
      DataColumn& col = columns[c];
      if (r < col.length) continue;
      int rows = expected > r ? expected : 2 * col.length;
      if (rows <= r) rows = r + 1;
      if (rows > ML_MAX_POINTS) rows = ML_MAX_POINTS;
      if (ml_vector_resize(&col, rows) != 0) return false;
    }
    measure_room();
    return true;
  }
  void measure_room() {
    room = ML_MAX_POINTS;
    for (int c = 0; c < count; ++c) room = std::min(room, columns[c].length);
  }
  int room = 0;

  // Field c of the row being read gets a value (status 0) or an empty point.
  void put(int c, double v, uint8_t point_status) {
    row_values[c] = v;
    row_status[c] = point_status;
    if (point_status == ML_POINT_VALID && !exponent[c]) exponent[c] = chooser.choose(columns[c], v, &chosen[c]);
  }

  // The row read goes to point r of every column.
  void commit(int r) {
    for (int c = 0; c < count; ++c) {
      columns[c].values[r] = row_values[c];
      columns[c].status[r] = row_status[c];
    }
  }

  // The columns end with the first `rows` rows. With `exact` every column
  // ends with exactly those rows; otherwise a longer column keeps its later
  // points. A column that ends with its old length keeps its active range.
  // Columns change their size only through the column operations.
  bool finish(int rows, bool exact) {
    for (int c = 0; c < count; ++c) {
      DataColumn& col = columns[c];
      const int target = exact ? rows : std::max(old_length[c], rows);
      if (col.length != target && ml_vector_resize(&col, target) != 0) {
        ml_message(ctx, kNoMemory);
        return false;
      }
      if (target == old_length[c]) {
        col.first = old_first[c];
        col.last = old_last[c];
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
  // open it, whatever the separator (so a row indented by a tab reads as
  // one that is not).
  template <typename C>
  int first_field(const C* line, int end) const {
    int i = 0;
    while (i < end && is_blank(line[i])) ++i;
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

  // The file's line (from 1) that the row being read stands on.
  int line_number = 0;
  // The refusal of the row being read: the format's message, then the line
  // and the field that could not be read.
  std::wstring refusal = {};

  const wchar_t* refuse(const std::wstring& why) {
    refusal = std::wstring(kBadFormat) + L"\r\nLine " + std::to_wstring(line_number) + why;
    return refusal.c_str();
  }
  // A field of `len` characters that is too long, not wholly a number
  // (`read` kNoNumber) or not a finite one, named by its number (from 1) and
  // its text as read; of a long field only the start is shown.
  template <typename C>
  const wchar_t* refuse_field(int c, const C* field, int len, FieldRead read = FieldRead::kNotFinite) {
    constexpr int kShown = 25;
    std::wstring text;
    for (int k = 0; k < len && k < kShown; ++k)
      text += static_cast<wchar_t>(static_cast<std::make_unsigned_t<C>>(field[k]));
    std::wstring why = L", field " + std::to_wstring(c + 1) + L": \"" + text;
    if (len >= kFieldLimit)
      why += L"...\" holds " + std::to_wstring(len) + L" characters; a field holds at most " +
             std::to_wstring(kFieldLimit - 1) + L".";
    else if (read == FieldRead::kNoNumber)
      why += L"\" is not a number.";
    else
      why += L"\" cannot be read as a finite number.";
    return refuse(why);
  }

  // Splits a trimmed line (its LF at `end`) into the row being read. Fills
  // the columns that the line does not reach with empty points. Returns
  // null on success, else the failure's message.
  template <typename C>
  const wchar_t* read_row(const C* line, int end, int r) {
    int blank = 0;
    while (blank < end && is_blank(line[blank])) ++blank;
    if (blank == end && r == 0) return refuse(L", field 1 is empty: the first row holds no value.");
    int i = first_field(line, end);
    int c = 0;
    while (c < count) {
      const int start = i;
      i = find_separator(line, i, end);
      const int len = i - start;
      if (len >= kFieldLimit) return refuse_field(c, line + start, len);
      int filled = start;
      while (filled < i && is_blank(line[filled])) ++filled;
      if (filled == i) {
        // An empty field, or one of blanks and tabs only: no value.
        put(c, 0.0, ML_POINT_NEW);
      } else {
        double v = 0.0;
        const FieldRead read = read_field(line + start, len, &v);
        if (read != FieldRead::kNumber) return refuse_field(c, line + start, len, read);
        put(c, v, ML_POINT_VALID);
      }
      ++c;
      if (i >= end) break;
      i = next_field(line, i, end);
    }
    for (; c < count; ++c) put(c, 0.0, ML_POINT_NEW);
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

  // The refusal of a first row of more fields than columns, naming its
  // line and its fields. A line that holds a CR before its end says so: a
  // file whose lines end in CR alone reads as one line.
  template <typename C>
  const wchar_t* refuse_fields(int fields, const C* line, int end) {
    bool cr = false;
    for (int k = 0; k < end; ++k) cr = cr || line[k] == C('\r');
    refusal = std::wstring(kSizeLimits) + L"\r\nLine " + std::to_wstring(line_number) + L" holds " +
              std::to_wstring(fields) + L" fields, more than the " + std::to_wstring(count) +
              (count == 1 ? L" column" : L" columns") + L" it is read into.";
    if (cr) refusal += L" It holds CRs that end no line: a line ends in LF or CR LF.";
    return refusal.c_str();
  }

  // The refusal of a file that ends before its first row of data, after
  // `lines` lines.
  const wchar_t* refuse_early_end(int lines, const std::wstring& where) {
    refusal = std::wstring(kReading) + L"\r\nThe file ends after " + std::to_wstring(lines) +
              (lines == 1 ? L" line, " : L" lines, ") + where + L".";
    return refusal.c_str();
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

// True when the characters of a line before its LF (`len` with the LF) are
// all blanks, tabs or CRs.
template <typename C>
bool blank_line(const C* line, int len) {
  for (int k = 0; k + 1 < len; ++k)
    if (!is_blank(line[k]) && line[k] != C('\r')) return false;
  return true;
}

// True when every line left in the file is blank, so that nothing the file
// holds was left unread. A line too long to read, or a failure to read,
// counts as something left.
bool rest_is_blank(FileLines& lines, wchar_t* buffer) {
  for (;;) {
    const char* narrow = nullptr;
    const int len = lines.next(&narrow, buffer);
    if (lines.failed() || len < 0) return false;
    if (len == 0) return true;
    if (narrow != nullptr ? !blank_line(narrow, len) : !blank_line(buffer, len)) return false;
  }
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
  if (!line) return fail_import(ctx, kNoMemory);
  FileLines lines;
  bool no_memory = false;
  if (!lines.open(file.get(), static_cast<size_t>(size), &no_memory))
    return fail_import(ctx, no_memory ? kNoMemory : kCannotOpen);

  Import im{columns, count, separator, ctx, FormatChooser{}};
  wchar_t* buf = line.get();

  if (note != nullptr) write_note_stamp(note, path);

  // The lines to skip end with the file: no more are read than it holds.
  for (int i = 0; i < skip; ++i) {
    const int len = lines.next(buf);
    if (lines.failed()) return fail_import(ctx, kCannotOpen);
    if (len == 0)
      return fail_import(ctx, im.refuse_early_end(im.line_number, L"within the " + std::to_wstring(skip) +
                                                                      (skip == 1 ? L" line" : L" lines") +
                                                                      L" to skip"));
    if (note != nullptr && len > 0) note_skipped_line(note, buf, len);
    if (ctx->pump != 0 && i % kPumpEvery == 0) ml_pump_messages();
    ++im.line_number;
  }

  if (titles > 0) {
    const int len = lines.next(buf);
    if (lines.failed()) return fail_import(ctx, kCannotOpen);
    if (len == 0) return fail_import(ctx, im.refuse_early_end(im.line_number, L"before its title line"));
    if (len >= kMinLine && len <= kTitleMax) im.read_titles(buf, len);
    ++im.line_number;
  }

  // The first row decides how many fields a row has.
  const size_t before_first = lines.remaining();
  const char* narrow = nullptr;
  int len = lines.next(&narrow, buf);
  ++im.line_number;
  // A file that cannot be read to its end is no end of the data.
  if (lines.failed()) return fail_import(ctx, kCannotOpen);
  if (len < kMinLine || len > kLineLimit) return fail_import(ctx, kReading);
  const int fields = narrow != nullptr ? im.field_count(narrow, trimmed_end(narrow, len))
                                       : im.field_count(buf, trimmed_end(buf, len));
  if (fields < 1) return fail_import(ctx, kSizeLimits);
  if (fields > count)
    return fail_import(ctx, narrow != nullptr ? im.refuse_fields(fields, narrow, trimmed_end(narrow, len))
                                              : im.refuse_fields(fields, buf, trimmed_end(buf, len)));
  for (int c = 0; c < count; ++c) {
    const DataColumn& col = columns[c];
    if (col.length < 1 || col.values == nullptr || col.status == nullptr) return fail_import(ctx, kInvalidColumn);
  }
  im.remember_columns();
  const int expected = Import::rows_expected(before_first - lines.remaining(), lines.remaining(),
                                             static_cast<size_t>(size));
  auto read_row = [&](int r) {
    return narrow != nullptr ? im.read_row(narrow, trimmed_end(narrow, len), r)
                             : im.read_row(buf, trimmed_end(buf, len), r);
  };
  if (const wchar_t* error = read_row(0)) return fail_import(ctx, error);
  if (!im.reserve(0, expected)) {
    im.finish(0, false);
    return fail_import(ctx, kNoMemory);
  }
  im.commit(0);

  int rows = 1;
  bool limit = false;
  for (;;) {
    if (rows == ML_MAX_POINTS) {
      limit = true;
      break;
    }
    len = lines.next(&narrow, buf);
    ++im.line_number;
    const wchar_t* error = lines.failed() ? kCannotOpen : nullptr;
    if (error == nullptr && len < kMinLine) break;
    if (error == nullptr) error = read_row(rows);
    if (error == nullptr && !im.reserve(rows, expected)) error = kNoMemory;
    if (error != nullptr) {
      // The rows before the faulty one stay in the columns.
      if (!im.finish(rows, false)) return fail_import(ctx, nullptr);
      return fail_import(ctx, error);
    }
    im.commit(rows);
    if (ctx->pump != 0 && rows % kPumpEvery == 0) {
      ml_pump_messages();
      im.measure_room();
    }
    ++rows;
  }
  // The data ends at the row limit, a short or too long line or the end of
  // the file. Where the file holds more than blank lines after the last
  // row read (the line that ended the data included), the message stays
  // "Data reading...": the rest of the file was not read.
  bool rest_unread = false;
  if (limit)
    rest_unread = !rest_is_blank(lines, buf);
  else if (len < 0)
    rest_unread = true;
  else if (len > 0)
    rest_unread = !(narrow != nullptr ? blank_line(narrow, len) : blank_line(buf, len)) || !rest_is_blank(lines, buf);
  if (!im.finish(rows, true)) return fail_import(ctx, nullptr);
  if (!rest_unread) std::swprintf(ctx->message, 256, L"Data read from file: %d lines.", rows);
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
  // would move that value one column left: such a row is not written. Tabs
  // at the start of a line are no field on reading either, so with a tab
  // separator a row whose first value follows empty fields is not written.
  const bool runs_merge = separator == L' ';
  const bool opening_tabs_dropped = separator == L'\t';
  for (int i = 0; i < length; ++i) {
    text.clear();
    bool empty_before = false;
    bool value_before = false;
    for (int c = 0; c < count; ++c) {
      const DataColumn& col = columns[c];
      if ((col.status[i] & 0x0F) == ML_POINT_EMPTY) {
        empty_before = true;
      } else {
        if (empty_before && (runs_merge || (opening_tabs_dropped && !value_before)))
          return fail_export(ctx, kBadFormat);
        value_before = true;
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
