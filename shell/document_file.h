// The document file (".vlm"): the pieces of a document record and its two
// graphs, little-endian, each block behind a 16-character tag. One field
// list per block, run by the writer and the reader alike. Qt-free.
//
//   0      DocumentHeader (1924 bytes)
//   1924   tag "ZeltaDoc_VLM", number, reserved 512, note, reserved int32,
//          reserved byte, two reserved 28-byte blocks, next column id,
//          counts of measured and fit columns (3, 3)
//   4593   tag "ZeltaDoc_DATA", per measured column its 304-byte record,
//          its values (8 bytes each) and status bytes (1 each)
//          tag "ZeltaDoc_FitCol", the fit columns alike
//          tag "ZeltaDoc_StatsC", three 104-byte statistics records
//          tag "ZeltaDoc_FitRep", two 976-byte fitted models
//          tag "ZeltaDoc_PLOT", two 35616-byte plot records (no curves)
//          tag "ZeltaDoc_END"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"
#include "shell/document_data.h"

inline constexpr int DOC_TAG_CHARS = 16;
inline constexpr size_t DOC_TAG_SIZE = 2 * DOC_TAG_CHARS;
// The header part: header, tag and the fixed fields up to the fit count.
inline constexpr size_t DOC_HEADER_PART_SIZE = 4593;
// A file is this plus 9 bytes per point of the six columns.
inline constexpr size_t DOC_FILE_FIXED_SIZE = 80105;
inline constexpr size_t DOC_FILE_BYTES_PER_POINT = 9;
// Smaller files are refused before they are opened.
inline constexpr size_t DOC_FILE_MIN_SIZE = 37540;
// The largest file the writer makes: six columns of 8192 points.
inline constexpr size_t DOC_FILE_MAX_SIZE =
    DOC_FILE_FIXED_SIZE + DOC_FILE_BYTES_PER_POINT * (DOC_DATA_COLUMNS + DOC_FIT_COLUMNS) * ML_MAX_POINTS;

inline constexpr const wchar_t* DOC_TAG_VLM = L"ZeltaDoc_VLM";
inline constexpr const wchar_t* DOC_TAG_DATA = L"ZeltaDoc_DATA";
inline constexpr const wchar_t* DOC_TAG_FIT_COLUMNS = L"ZeltaDoc_FitCol";
inline constexpr const wchar_t* DOC_TAG_STATISTICS = L"ZeltaDoc_StatsC";
inline constexpr const wchar_t* DOC_TAG_FIT_MODELS = L"ZeltaDoc_FitRep";
inline constexpr const wchar_t* DOC_TAG_PLOT = L"ZeltaDoc_PLOT";
inline constexpr const wchar_t* DOC_TAG_END = L"ZeltaDoc_END";

// Iteration limits a stored fitted model may hold.
inline constexpr int32_t DOC_MODEL_MIN_ITERATIONS = 1;
inline constexpr int32_t DOC_MODEL_MAX_ITERATIONS = 512;
// The fit result a stored model holds where its fit gave none that is a
// finite number (files of earlier versions hold NaN or infinity there): the
// fitting engine's result when it has none. The writer writes it so, and
// the reader takes it so.
inline constexpr double DOC_MODEL_RESULT_NOT_KNOWN = 1.0;

// A document file being written (bytes appended) or read (bytes taken from
// memory). Once a read falls short or a field is refused, every later
// field does nothing and ok() stays false. Writing and reading run every
// record through the same checks: what the reader would refuse is never
// written.
class DocumentStream {
 public:
  explicit DocumentStream(std::vector<uint8_t>* out) : out_(out) {}
  DocumentStream(const uint8_t* bytes, size_t size) : in_(bytes), size_(size) {}

  bool writing() const { return out_ != nullptr; }
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  // A record that a file may not hold: the reader refuses the file, the
  // writer the document (invalid data).
  void check(bool valid) {
    if (valid) return;
    ok_ = false;
    refused_ = true;
  }
  bool refused() const { return refused_; }
  size_t position() const { return writing() ? out_->size() : pos_; }

  void u8(uint8_t& v);
  void i32(int32_t& v);
  void u32(uint32_t& v);
  void f64(double& v);
  void bytes(uint8_t* p, size_t n);
  // A wide text of `units` UTF-16 code units; read, it must be terminated
  // within its field.
  void text(wchar_t* t, int units);
  // A 16-character tag; read, it must equal `tag` up to its terminator,
  // without regard to case.
  void tag(const wchar_t* tag);
  // A raw block: written from `image`, read into it.
  void block(uint8_t* image, size_t n);
  // `n` reals as one block of little-endian images.
  void f64_block(double* values, size_t n);
  // Reading: the next `n` bytes where they lie, or null (and the stream
  // failed) when fewer are left.
  const uint8_t* read_in_place(size_t n) { return take(n); }

  // Reading a file whose points were read ahead straight into the columns
  // of the record: the stream holds the file without them, and each column
  // block takes its column as it finds it. A column found other than the
  // reading ahead made it fails the stream as off plan; the file is then
  // read again as it lies.
  void set_points_in_place() { points_in_place_ = true; }
  bool points_in_place() const { return points_in_place_; }
  void leave_plan() {
    off_plan_ = true;
    ok_ = false;
  }
  bool off_plan() const { return off_plan_; }

 private:
  const uint8_t* take(size_t n);
  uint8_t* put(size_t n);

  std::vector<uint8_t>* out_ = nullptr;
  const uint8_t* in_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
  bool refused_ = false;
  bool points_in_place_ = false;
  bool off_plan_ = false;
};

// The header and its field list.
void EncodeDocumentHeader(const DocumentHeader* header, uint8_t* image);
void DecodeDocumentHeader(DocumentHeader* header, const uint8_t* image);

// Writes or reads the header part. Both check, in order: the three texts
// and the empty reserved text, the version (sets *version_refused), the
// tag (reading), the number, the reserved int32, the next column id and the
// two counts. 1, or 0.
int SerializeDocumentHeader(DocumentStream* stream, DocumentData* data, int write,
                            bool* version_refused = nullptr);

// Why a document image was refused.
enum class DocumentReadError { None, Format, Version };

// The whole file of a document, from deep copies (the document is not
// changed). Answers the message to report ("" when done): insufficient
// memory or invalid data.
std::wstring EncodeDocumentFile(const DocumentData* data, PlotRecord* capacitance,
                                PlotRecord* conductance, std::vector<uint8_t>* out, MathContext* ctx);

// Reads a whole file image into the document's records: the record (its
// columns are freed first) and the two plots, then adds the four curves.
// A refused image changes nothing.
DocumentReadError DecodeDocumentFile(const uint8_t* bytes, size_t size, DocumentData* data,
                                     PlotRecord* capacitance, PlotRecord* conductance, MathContext* ctx);

// The file operations with their messages through the output log. 1 when
// the whole file was written or read, else 0.
int SaveDocumentFile(const wchar_t* path, const DocumentData* data, PlotRecord* capacitance,
                     PlotRecord* conductance, MathContext* ctx, velamor::OutputLog* log);
int LoadDocumentFile(const wchar_t* path, DocumentData* data, PlotRecord* capacitance,
                     PlotRecord* conductance, MathContext* ctx, velamor::OutputLog* log);

// The read-only mark of a written document file (the owner's write bit).
bool SetFileReadOnly(const wchar_t* path, bool read_only);
bool IsFileReadOnly(const wchar_t* path);
