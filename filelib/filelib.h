// Velamor file library: text decoding, ASCII column files, the line reader,
// files written whole, BMP export, file sizes and the local date and time.
// Follows the math library's context and status protocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "mathlib/mathlib.h"

// ===========================================================================
// Text files
// ===========================================================================

// The encodings a text file is read in: UTF-8 unless a byte-order mark at
// its start names UTF-16 in one byte order or the other.
enum class TextEncoding { kUtf8, kUtf16Le, kUtf16Be };

// The encoding that the first bytes of a file name and the length of their
// byte-order mark: EF BB BF (UTF-8), FF FE (UTF-16 little-endian) or FE FF
// (UTF-16 big-endian); UTF-8 and 0 without a mark.
TextEncoding fl_text_encoding(const uint8_t* bytes, size_t size, size_t* mark_length);

// What TextLines::next gives for a line that does not fit its buffer.
inline constexpr int FL_LINE_TOO_LONG = -1;

// The one decoder of text files: reads bytes as lines of wide characters.
// UTF-8, where every byte that is not part of a valid sequence (overlong
// forms, encoded surrogates, cut sequences included) reads as its Latin-1
// character; or UTF-16, where a surrogate pair is one character, any other
// unit stands for itself and a lone last byte reads as its Latin-1
// character. LF ends a line and a CR LF pair reads as one LF; a lone CR is
// an ordinary character. The bytes are not copied and must outlive the
// reader.
class TextLines {
 public:
  // The whole text of a file: a byte-order mark at its start chooses the
  // encoding and is dropped.
  TextLines(const uint8_t* bytes, size_t size);
  // Text in a known encoding, read from its first byte.
  TextLines(const uint8_t* bytes, size_t size, TextEncoding encoding);

  // Reads the next line into `buffer` of `capacity` characters (2 or more):
  // its characters, one LF (added when the text ends without one) and a
  // terminator. Returns the length with the LF; 0 at the end of the text;
  // FL_LINE_TOO_LONG when capacity - 1 characters come before the LF
  // (counted after a CR LF became the LF): that line is read to its end and
  // dropped, the buffer holds an empty text and the next call reads the
  // next line.
  int next(wchar_t* buffer, int capacity);

  bool at_end() const { return p_ == end_; }
  TextEncoding encoding() const { return encoding_; }
  // Bytes read so far, the byte-order mark included.
  size_t offset() const { return static_cast<size_t>(p_ - begin_); }

 private:
  int32_t next_char();  // -1 at the end
  int32_t next_utf8_sequence();
  int32_t next_utf16();
  bool next_is_lf();
  void skip_line();

  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  TextEncoding encoding_ = TextEncoding::kUtf8;
};

// ===========================================================================
// Texts of the system
// ===========================================================================

// A text that the system gives in the locale's encoding (an error reason
// from strerror, a path from the environment or a link) as wide characters:
// the one decoder of such texts. A UTF-8 locale, and the C locale, whose
// messages are ASCII and whose paths the desktop writes in UTF-8, read
// UTF-8; any other locale reads its own multibyte encoding. A byte that is
// not part of a valid sequence keeps its Latin-1 value.
std::wstring fl_system_text(const char* bytes, size_t length);
std::wstring fl_system_text(const char* text);  // NUL-terminated; null reads ""
// The system's reason for an error number, in the user's language.
std::wstring fl_system_reason(int error);
// A path as a text of at most `room` characters names it: the whole path
// where it fits, else "..." and as much of its end as fits (the file's name
// and the folders nearest it), never a shorter path that names another file.
std::wstring fl_path_in_text(const std::wstring& path, size_t room);
// What a refusal says of a file: the system's reason for `error`, ": " and
// the whole path.
std::wstring fl_reason_and_path(int error, const std::wstring& path);
// 0 when the system takes the path as a name (each part of it at most
// NAME_MAX bytes, the whole less than PATH_MAX bytes in UTF-8), else
// ENAMETOOLONG.
int fl_path_length_error(const wchar_t* path);

// ===========================================================================
// ASCII column files, line reader, file size, date and time
// ===========================================================================

// Room of a line buffer: a line of at most 830 characters, its LF and a
// terminator.
inline constexpr int FL_LINE_CAPACITY = 832;
// Most columns an import or export handles.
inline constexpr int FL_MAX_COLUMNS = 26;
// Room of an import's note: at most 1023 characters and a terminator.
inline constexpr int FL_NOTE_CAPACITY = 1024;
// Files outside 5 .. FL_MAX_IMPORT_SIZE bytes are not imported.
inline constexpr int64_t FL_MAX_IMPORT_SIZE = 13205503;

// The local date and time.
struct DateTimeRecord {
  int32_t year;
  int32_t month;        // 1..12
  int32_t day;          // 1..31
  int32_t hour;         // 0..23
  int32_t minute;
  int32_t second;
  int32_t millisecond;
};

// Fills the record from the local clock (the TZ rules of the process).
// Returns 0, or -1 without a record or when the clock cannot be read.
int fl_get_datetime(DateTimeRecord* record);

// The size in bytes of a regular file, or 0 when it cannot be opened.
int64_t fl_get_file_size(const wchar_t* path);
// Opens a named file for reading and measures it as fl_get_file_size does,
// on the one descriptor: answers the descriptor (the caller closes it) with
// *size the file's size, or -1 with *size 0 when the file cannot be opened.
// Anything but a regular file measures 0.
int fl_open_measured(const wchar_t* path, int64_t* size);

// Reads one line of text from a file opened for reading into a buffer of at
// least FL_LINE_CAPACITY characters, decoded as TextLines decodes: the
// encoding is the one that the mark at the start of the file names (a
// stream that cannot seek is read as UTF-8), a mark at the start is dropped,
// CR LF reads as LF and a missing LF at the end of the file is added. Reads
// no byte past the line's LF. Returns the line's length including its LF,
// terminated in the buffer; 0 at the end of the file and for a line of 831
// or more characters before its LF (that line is read to its end and
// dropped, so the next call reads the next line).
int fl_read_line(std::FILE* file, wchar_t* buffer);

// Reads a file of rows into the columns: `skip` lines first (they go into
// the note when one is given, after a dated stamp and the path), a title
// line when `titles` > 0 (its tokens become the labels of the columns), then
// one row per line, fields split at `separator`. Blanks and tabs at the
// start of a line are no field. A run of blanks counts as one separator
// when the separator is a blank; with any other separator each separator
// ends one field, and an empty field (or one of blanks and tabs only) is an
// empty point. A field must be wholly a number (white space may stand
// around it); any other field is refused naming its line and field. A
// first row of more fields than columns is refused naming its line and
// field count, and a file that ends within the lines to skip or before the
// title line is refused naming its line count. A row with fewer fields than
// columns leaves empty points in the columns it does not reach. On success
// every column holds exactly the rows read (at most 8192), `*row_count` is
// that number and so is the result; the message is "Data read from file:
// %d lines." where the file was read to its end (blank lines after the
// data included), and stays "Data reading..." where the data ended before
// it (at the row limit, or at a short or too long line with more after it).
// Returns 0 on failure, with the reason in the context's message.
int fl_import_asciiv(const wchar_t* path, DataColumn* columns, int* column_count, int* row_count,
                     wchar_t* note, wchar_t separator, int skip, int titles, MathContext* ctx);

// Reads one field of an import (1 to 31 characters, not terminated) as the
// import reads it: a one-character field is a digit (its character code
// minus 48); a longer one reads as ml_strtod reads it, and the decimal
// number must take the whole field (only white space before and after it).
// False for a field that is not wholly a number ("1,5", "12abc", "a"), for a
// value beyond the range of a double and for a field that names infinity
// or not-a-number.
bool fl_read_field(const wchar_t* field, int length, double* value);

// Writes `count` columns of equal length as a heading line of their labels
// and one line per point, fields separated by `separator`; empty points
// leave their field empty. The file is written beside its final name and
// replaces it only once it is whole. Returns the number of lines of points
// written, or 0 on failure with the reason in the context's message.
int fl_export_asciiv(const wchar_t* path, const DataColumn* columns, int count, wchar_t separator,
                     MathContext* ctx);

// ===========================================================================
// Files written whole
// ===========================================================================

// What became of a file written through a FileReplacer or fl_replace_file.
inline constexpr int FL_REPLACE_OK = 0;
// The file cannot be written there: a folder that does not exist, a
// write-protected file, a folder of that name, no room for the temporary file.
inline constexpr int FL_REPLACE_CANNOT_OPEN = 1;
// Writing, syncing or renaming the temporary file failed.
inline constexpr int FL_REPLACE_CANNOT_WRITE = 2;

// A file written beside its final name and put in its place only once it is
// whole. open() makes a temporary file in the same folder: an unnamed one
// where the file system has them, which commit() names just before the
// rename, so a writer killed before that leaves no file behind; elsewhere a
// hidden one beside the final name. A temporary file's name,
// ".velamor-<file>-<host>-<process id>-xxxxxx", tells which final name it is
// for and which process wrote it: open() first removes those of the same
// final name whose writers no longer run (a writer killed between the
// naming and the rename leaves its temporary file), never one of a running
// process nor one of another file. write() adds
// bytes; commit() flushes them, syncs them to the disk, gives the file the
// permissions of the file it replaces (a new file gets 0666 less the umask)
// and renames it over the final name. A symbolic link stays a link: the file
// it names is the one replaced. Without a successful commit the temporary
// file is removed and a file of the final name stays whole as it was.
// Every file beside the final one is reached by its name within the
// folder, so any path the system takes (fl_path_length_error) is written
// there; a longer one is refused by open() before anything is made.
class FileReplacer {
 public:
  FileReplacer() = default;
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // False when the final name cannot be written or the temporary file
  // cannot be made.
  bool open(const wchar_t* path);
  // The temporary file, for callers that write through stdio; null before
  // open() and after commit() or abandon().
  std::FILE* file() const { return file_; }
  // Writes bytes; false when the write fails (commit() then fails too).
  bool write(const void* data, size_t size);
  // False when flushing, syncing, closing or renaming fails; the temporary
  // file is then removed.
  bool commit();
  // Drops the temporary file; the final name stays as it was.
  void abandon();
  // The system's reason (an errno value) of the last failure of open(),
  // write() or commit(), 0 while none failed; errno holds it too right
  // after the failing call.
  int error() const { return error_; }

 private:
  bool fail(int error);  // notes the reason, abandons, false

  std::string final_;
  std::string name_;  // the final file's name within its folder
  std::string temp_;  // the temporary file's name within the folder
  std::FILE* file_ = nullptr;
  int folder_fd_ = -1;  // the final file's folder, which every name is taken in
  unsigned mode_ = 0;
  int error_ = 0;
  bool failed_ = false;
  bool unnamed_ = false;
};

// Whether FileReplacer may use unnamed temporary files (true at start);
// false makes it write through a named one, as on a file system without
// them. For tests.
void fl_replace_allow_unnamed(bool allow);

// For tests: a function that commit() calls once the temporary file has its
// name beside the final one, just before the rename (null: none, at start).
void fl_replace_before_rename(void (*hook)());

// Replaces the file at `path` by `size` bytes as one whole (a FileReplacer
// opened, written and committed). Returns FL_REPLACE_OK, or
// FL_REPLACE_CANNOT_OPEN / FL_REPLACE_CANNOT_WRITE with the previous file
// left as it was and the system's reason in errno.
int fl_replace_file(const wchar_t* path, const void* data, size_t size);

// ===========================================================================
// BMP export
// ===========================================================================

// A captured picture: the pixels of an off-screen bitmap and the depth of
// the display it was taken from. The platform layer implements it over an
// image; tests implement it over a plain array.
class PictureSource {
 public:
  virtual ~PictureSource() = default;
  virtual int32_t width() const = 0;           // pixels
  virtual int32_t height() const = 0;          // pixels
  virtual int32_t planes() const = 0;          // 1 on every display in use
  virtual int32_t bits_per_pixel() const = 0;  // depth of the display
  // Copies row y (0 the top row) as width() pixels 0x00RRGGBB (the top byte
  // is ignored). Returns false when the row cannot be read.
  virtual bool read_row(int32_t y, uint32_t* pixels) const = 0;
};

// A window whose client area can be captured as it shows.
class WindowSource {
 public:
  virtual ~WindowSource() = default;
  // The client area as a picture, or null when none can be taken.
  virtual std::unique_ptr<PictureSource> capture_client_area() = 0;
};

// Sizes of the BMP file's two headers.
inline constexpr int FL_BMP_FILE_HEADER_SIZE = 14;
inline constexpr int FL_BMP_INFO_HEADER_SIZE = 40;

// The bits per pixel of the file for a bitmap of the given planes and bits
// per pixel: their product rounded up to 1, 4, 8, 16, 24 or 32.
int fl_bmp_bits(int32_t planes, int32_t bits_per_pixel);

// A newly allocated, zero-filled block holding the 40-byte information
// header of the picture (little-endian) followed by room for its colour
// table (4 bytes a colour: 2, 16, 256 or 65536 colours below 24 bits, none
// at 24 and 32 bits). Null when the picture cannot be described or the
// block cannot be allocated. Release it with std::free.
uint8_t* fl_bitmap_info(const PictureSource* picture);

// Writes the picture as an uncompressed BMP file: rows bottom-up, each
// padded to a multiple of 4 bytes, converted to the bits per pixel that the
// header gives. Returns 0 on success, 1 on failure with the reason in the
// message; it neither reads nor writes `status`. A failed write leaves an
// existing file of that name as it was.
int fl_write_bmp(const wchar_t* path, const PictureSource* picture, MathContext* ctx);

// Captures the window's client area and writes it as a BMP file. Status
// protocol: `status` becomes 0 only when the file was written. Returns 0 on
// success, 1 on failure (also when refused because `status` was set).
int fl_export_bitmap(WindowSource* window, const wchar_t* path, MathContext* ctx);
