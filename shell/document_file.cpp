// The document file: its stream, the field lists of its blocks, the
// renumbering of the columns on writing, the reader's checks, and the file
// operations with their messages.
#include "shell/document_file.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "filelib/filelib.h"
#include "shell/library_call.h"

namespace {

constexpr const wchar_t* kSaveNoMemory = L"Cannot save document: insufficient memory.\r\n";
constexpr const wchar_t* kSaveInvalidData = L"Cannot save document: invalid data.\r\n";
constexpr const wchar_t* kSaveCannotOpen = L"Cannot save document: file opening failed.\r\n";
constexpr const wchar_t* kSaveFailed = L"Cannot save document.\r\n";
constexpr const wchar_t* kOpenFormat = L"Cannot open document: invalid file format.\r\n";
constexpr const wchar_t* kOpenFailed = L"Cannot open document.\r\n";
constexpr const wchar_t* kOpenVersion = L"Cannot open document: invalid file version.\r\n";

constexpr uint32_t kVersionMask = 0xF000;
constexpr uint32_t kNewestVersion = 0x2000;  // after the mask

// Text fields of the stored column and fitted-model images (offset, units):
// the reader insists that each is terminated within its field.
struct TextField {
  size_t offset;
  int units;
};
constexpr TextField kColumnTexts[] = {{22, 16}, {54, 32}, {118, 16}, {150, 64}};
constexpr TextField kModelTexts[] = {{8, 32}, {72, 32}, {136, 256}, {648, 32}};

void report(velamor::OutputLog* log, const wchar_t* text) {
  if (log != nullptr) log->OutputMessage(text, 1, 1, static_cast<int>(velamor::LogIcon::Error), -1);
}

bool terminated(const uint8_t* p, int units) {
  for (int i = 0; i < units; ++i) {
    if (p[2 * i] == 0 && p[2 * i + 1] == 0) return true;
  }
  return false;
}

template <size_t N>
bool texts_terminated(const uint8_t* image, const TextField (&fields)[N]) {
  for (const TextField& f : fields) {
    if (!terminated(image + f.offset, f.units)) return false;
  }
  return true;
}

wchar_t fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool same_text_nocase(const wchar_t* a, const wchar_t* b) {
  for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
    if (fold(*a) != fold(*b)) return false;
  }
  return *a == *b;
}

template <class T>
std::unique_ptr<T> make_unset() {
  return std::unique_ptr<T>(static_cast<T*>(::operator new(sizeof(T), std::nothrow)));
}

template <class T>
std::unique_ptr<T> make_zeroed() {
  T* p = static_cast<T*>(::operator new(sizeof(T), std::nothrow));
  if (p == nullptr) return nullptr;
  std::memset(static_cast<void*>(p), 0, sizeof(T));
  return std::unique_ptr<T>(p);
}

// ---- Field lists -------------------------------------------------------------

void header_fields(DocumentStream& s, DocumentHeader& h) {
  s.u32(h.version);
  s.text(h.product, DOC_PRODUCT_CHARS);
  s.text(h.description, DOC_DESCRIPTION_CHARS);
  s.text(h.owner, DOC_OWNER_CHARS);
  s.text(h.build_date, DOC_DATE_CHARS);
  s.text(h.build_time, DOC_TIME_CHARS);
  s.text(h.reserved_text, DOC_RESERVED_TEXT_CHARS);
}

// After the header: the tag and the fixed fields up to the fit count.
void fixed_fields(DocumentStream& s, DocumentData& d) {
  s.tag(DOC_TAG_VLM);
  s.i32(d.number);
  s.bytes(d.reserved, sizeof d.reserved);
  s.text(d.note, DOC_NOTE_CHARS);
  s.i32(d.reserved_int);
  s.u8(d.reserved_byte);
  s.bytes(d.reserved_a, sizeof d.reserved_a);
  s.bytes(d.reserved_b, sizeof d.reserved_b);
  s.i32(d.next_id);
  s.i32(d.data_count);
  s.i32(d.fit_count);
}

bool header_texts_valid(const DocumentHeader& h) {
  return same_text_nocase(h.product, DOC_PRODUCT_NAME) && same_text_nocase(h.description, DOC_DESCRIPTION) &&
         same_text_nocase(h.owner, DOC_OWNER_LINE) && h.reserved_text[0] == L'\0';
}

bool fixed_fields_valid(const DocumentData& d) {
  return d.number >= 1 && d.reserved_int >= 0 && d.next_id >= 1 && d.data_count == DOC_DATA_COLUMNS &&
         d.fit_count == DOC_FIT_COLUMNS;
}

// A stored column record, decoded into `stored`: its texts end within
// their fields and it passes the column check (which puts its first and
// last index in order).
bool stored_column(const uint8_t* image, DataColumn* stored) {
  ml_vector_decode(stored, image);
  return texts_terminated(image, kColumnTexts) && ml_vector_check(stored) == 0;
}

// One column: its record, its values and its status bytes. Reading
// re-creates the column through the column operations.
void column_block(DocumentStream& s, DataColumn& c, MathContext* ctx) {
  uint8_t image[ML_COLUMN_IMAGE_SIZE];
  DataColumn stored{};
  if (s.writing()) {
    ml_vector_encode(&c, image);
    s.check(stored_column(image, &stored));
    s.block(image, sizeof image);
  } else {
    s.block(image, sizeof image);
    if (!s.ok()) return;
    s.check(stored_column(image, &stored));
    if (!s.ok()) return;
    const size_t n = static_cast<size_t>(stored.length);
    if (s.points_in_place()) {
      // Made and filled ahead: taken when it has the length the record says.
      if (c.values == nullptr || c.length != stored.length) return s.leave_plan();
      ml_f64_block_from_image(c.values, n);
    } else {
      // The values and the status bytes follow the record; the new column
      // takes them as they lie.
      const uint8_t* points = s.read_in_place(n * 9);
      if (points == nullptr) return;
      if (!LibraryCall(ctx, [&] {
            ml_vector_create_stored(&c, stored.length, stored.id, stored.name, points, points + n * 8, ctx);
          }))
        return s.fail();
    }
    // The stored attributes go back over the new record; the formula is not kept.
    LibraryCall(ctx, [&] { ml_vector_dup_attr(&c, &stored, ctx); });
    return;
  }
  s.f64_block(c.values, static_cast<size_t>(c.length));
  s.bytes(c.status, static_cast<size_t>(c.length));
}

bool finite_all(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// A fitted model that the fitting session can run as it stands.
bool model_valid(const FitModel& m) {
  if (m.count != ML_FIT_MAX_PARAMETERS) return false;
  if (m.code != ML_MODEL_CP && m.code != ML_MODEL_GW) return false;
  if (m.iterations < DOC_MODEL_MIN_ITERATIONS || m.iterations > DOC_MODEL_MAX_ITERATIONS) return false;
  return finite_all(m.parameters, 8) && finite_all(m.errors, 8) && finite_all(m.reserved_reals, 8) &&
         std::isfinite(m.lambda);
}

// A stored fitted model, decoded into `m`: its texts end within their
// fields, and it is a model the session can run. Whether its result is
// known the record's own mark tells (in files of earlier versions, the
// value). A fit result that is not a finite number tells nothing of the
// fit: it is not known, and the model keeps its parameters.
bool stored_model(const uint8_t* image, FitModel* m) {
  if (!texts_terminated(image, kModelTexts)) return false;
  ml_fit_model_decode(m, image);
  if (!std::isfinite(m->result)) m->result = DOC_MODEL_RESULT_NOT_KNOWN;
  return model_valid(*m);
}

// The writer writes the model as the reader takes it; the document's own
// record is not changed.
void model_block(DocumentStream& s, FitModel& m) {
  uint8_t image[ML_FIT_MODEL_IMAGE_SIZE];
  if (s.writing()) {
    ml_fit_model_encode(&m, image);
    FitModel stored{};
    s.check(stored_model(image, &stored));
    ml_fit_model_encode(&stored, image);
    s.block(image, sizeof image);
    return;
  }
  s.block(image, sizeof image);
  if (s.ok()) s.check(stored_model(image, &m));
}

void statistics_block(DocumentStream& s, ColumnStatistics& st) {
  uint8_t image[ML_STATS_IMAGE_SIZE];
  if (s.writing()) ml_stats_encode(&st, image);
  s.block(image, sizeof image);
  if (!s.writing() && s.ok()) ml_stats_decode(&st, image);
}

// The detaching check of a plot in its stored form; true when it passes.
bool plot_checked(PlotRecord* p) {
  PlotErrorFlag = 0;
  pl_check(p, 1);
  return p->busy == 0 && PlotErrorFlag == 0;
}

// A plot in its stored form: detached, no handles, no curves. The writer
// hands in a detached copy that passed the check; the reader detaches what
// it read and takes it only when the check passes.
void plot_block(DocumentStream& s, PlotRecord& p) {
  if (s.writing()) {
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[PL_RECORD_IMAGE_SIZE]);
    if (!image) return s.fail();
    pl_record_encode(&p, image.get());
    s.block(image.get(), PL_RECORD_IMAGE_SIZE);
    return;
  }
  const uint8_t* image = s.read_in_place(PL_RECORD_IMAGE_SIZE);
  if (image == nullptr) return;
  pl_record_decode(&p, image);
  s.check(plot_checked(&p));
}

bool lengths_equal(const DataColumn* columns, int n) {
  for (int i = 1; i < n; ++i) {
    if (columns[i].length != columns[0].length) return false;
  }
  return true;
}

constexpr int kAllColumns = DOC_DATA_COLUMNS + DOC_FIT_COLUMNS;

// The columns of a record, measured then fit.
int columns_of(DocumentData& d, DataColumn* columns[kAllColumns]) {
  int n = 0;
  for (int i = 0; i < d.data_count && i < DOC_DATA_COLUMNS; ++i) columns[n++] = &d.data[i];
  for (int i = 0; i < d.fit_count && i < DOC_FIT_COLUMNS; ++i) columns[n++] = &d.fit[i];
  return n;
}

// Every column of the record holds an id of its own: links name columns
// by id, and the writer's renumbering follows them.
bool ids_unique(DocumentData& d) {
  DataColumn* columns[kAllColumns];
  const int n = columns_of(d, columns);
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (columns[i]->id == columns[j]->id) return false;
    }
  }
  return true;
}

// ---- Links that name no column ---------------------------------------------------

// The link fields of a column: its X column, its pair and its linked column.
constexpr int32_t DataColumn::*kLinkFields[] = {&DataColumn::xid, &DataColumn::pairid, &DataColumn::linkid};

bool id_held(DataColumn* const* columns, int n, int id) {
  for (int i = 0; i < n; ++i) {
    if (columns[i]->id == id) return true;
  }
  return false;
}

// A pair, link or X id that names no column of the file is none: a save
// gives every column a new id, and one of them would make a link of it.
void drop_links_to_no_column(DocumentData& d) {
  DataColumn* columns[kAllColumns];
  const int n = columns_of(d, columns);
  for (int i = 0; i < n; ++i) {
    for (auto field : kLinkFields) {
      int32_t& id = columns[i]->*field;
      if (id > 0 && !id_held(columns, n, id)) id = 0;
    }
  }
}

// ---- Renumbering on writing ----------------------------------------------------

DataColumn* first_unmarked(DataColumn* columns, int n, int id, int kind = -1) {
  for (int i = 0; i < n; ++i) {
    DataColumn& c = columns[i];
    if (c.mark == 0 && c.id == id && (kind < 0 || (c.kind & 0xF0) == kind)) return &c;
  }
  return nullptr;
}

// The renumbering of the copy being written. Ids become 1, 2, 3, ... in
// the order in which the columns are met: each measured column in order
// and the columns its links reach; then the columns no link reached. Every
// column written is marked as met.
//
// The links are then written by the ids of the columns they name, so that
// each names the column it named before, and one that names no column is
// none: the file holds no id that the reader would take as none, and a
// file read back is met in the same order and written with the same bytes.
// The fit columns' pairs back to their measured columns, which the
// renumbering does not follow, keep their numbers while a written column
// holds them, as files have always held them; only one that no written
// column holds follows its column.
class Renumbering {
 public:
  explicit Renumbering(DocumentData& d) : d_(d) {
    n_ = columns_of(d, columns_);
    measured_ = std::min(d.data_count, DOC_DATA_COLUMNS);
    for (int i = 0; i < n_; ++i) {
      old_ids_[i] = columns_[i]->id;
      columns_[i]->mark = 0;
    }
  }

  void run() {
    // While the columns are met, the links hold the ids of before: a column
    // not yet met still holds its own.
    for (int i = 0; i < d_.data_count; ++i) {
      if (d_.data[i].mark == 0) measured(d_.data[i]);
    }
    for (int i = 0; i < n_; ++i) {
      if (columns_[i]->mark == 0) number(*columns_[i]);
    }
    for (int i = 0; i < n_; ++i) rename_links(i);
  }

 private:
  void number(DataColumn& c) {
    c.id = counter_++;
    c.mark = 1;
  }

  // The id the column holds now that held `old` before; 0 when none did.
  int renamed(int old) const {
    for (int i = 0; i < n_; ++i) {
      if (old > 0 && old_ids_[i] == old) return columns_[i]->id;
    }
    return 0;
  }

  void rename_links(int i) {
    DataColumn& c = *columns_[i];
    c.xid = renamed(c.xid);
    c.linkid = renamed(c.linkid);
    const bool fit_pair_kept = i >= measured_ && id_held(columns_, n_, c.pairid);
    if (!fit_pair_kept) c.pairid = renamed(c.pairid);
  }

  void measured(DataColumn& c) {
    const int kind = c.kind & 0xF0;
    if (kind == ML_KIND_X) {
      number(c);
      linked(c, ML_KIND_X_ERROR);
    } else if (kind == ML_KIND_Y) {
      number(c);
      linked(c, ML_KIND_Y_ERROR);
      pair(c);
    }
  }

  void linked(const DataColumn& c, int kind) {
    if (c.linkid <= 0) return;
    if (DataColumn* l = first_unmarked(d_.data, d_.data_count, c.linkid, kind)) number(*l);
  }

  // The fit column paired with measured `c`, then that one's X column; the
  // fitted model of the pair's column follows its new id.
  void pair(const DataColumn& c) {
    if (d_.fit_count <= 0 || c.pairid <= 0) return;
    DataColumn* f = first_unmarked(d_.fit, d_.fit_count, c.pairid);
    if (f == nullptr) return;
    number(*f);
    if (DataColumn* fx = first_unmarked(d_.fit, d_.fit_count, f->xid)) number(*fx);
    for (int k = 0; k < d_.fit_count - 1 && k < DOC_FIT_MODELS; ++k) {
      if (d_.models[k].yid == c.pairid) {
        d_.models[k].yid = f->id;
        break;
      }
    }
  }

  DocumentData& d_;
  DataColumn* columns_[kAllColumns];
  int old_ids_[kAllColumns];
  int n_ = 0;
  int measured_ = 0;  // the first n_ columns that are measured ones
  int counter_ = 1;
};

void renumber_columns(DocumentData& d) { Renumbering(d).run(); }

// ---- Naming what is invalid data -----------------------------------------------

constexpr const wchar_t* kSaveInvalidDataLead = L"Cannot save document: invalid data. ";
constexpr const wchar_t* kGraphNames[2] = {L"capacitance", L"conductance"};
constexpr const wchar_t* kAxisNames[4] = {L"bottom", L"left", L"top", L"right"};
constexpr const wchar_t* kIntoANewDocument =
    L"export the data with File > Export Data... and import them into a new document.";

// A text field as the messages quote it: at most its width.
std::wstring field_text(const wchar_t* text, int capacity) {
  int n = 0;
  while (n < capacity && text[n] != L'\0') ++n;
  return std::wstring(text, static_cast<size_t>(n));
}

std::wstring column_heading(const DataColumn& c) {
  const std::wstring label = field_text(c.label, static_cast<int>(std::size(c.label)));
  return label.empty() ? field_text(c.name, static_cast<int>(std::size(c.name))) : label;
}

// What the writer refuses of a column that the user can change: its
// number of rows and its number format.
std::wstring column_refusal(const DataColumn& c, const wchar_t* set) {
  const std::wstring column = std::wstring(L"The ") + set + L" column \"" + column_heading(c) + L"\"";
  if (c.length < 1 || c.length > ML_MAX_POINTS)
    return column + L" holds " + std::to_wstring(c.length) + L" rows: give it 1 to " +
           std::to_wstring(ML_MAX_POINTS) + L".";
  const std::wstring format = field_text(c.format, static_cast<int>(std::size(c.format)));
  if (format.size() >= std::size(c.format) || ml_format_check(format.c_str(), nullptr, nullptr) != 0)
    return column + L" has the number format \"" + format +
           L"\": choose its notation and digits in Column Properties.";
  return L"";
}

std::wstring model_refusal(const FitModel& m, int graph) {
  if (model_valid(m)) return L"";
  const std::wstring fit = std::wstring(L"The fit of the ") + kGraphNames[graph] + L" graph";
  if (m.iterations < DOC_MODEL_MIN_ITERATIONS || m.iterations > DOC_MODEL_MAX_ITERATIONS)
    return fit + L" allows " + std::to_wstring(m.iterations) + L" iterations: give it " +
           std::to_wstring(DOC_MODEL_MIN_ITERATIONS) + L" to " + std::to_wstring(DOC_MODEL_MAX_ITERATIONS) +
           L" on the page Fitting Options of Fit Spectrum.";
  if (!finite_all(m.parameters, 8) || !finite_all(m.errors, 8) || !finite_all(m.reserved_reals, 8) ||
      !std::isfinite(m.lambda))
    return fit + L" holds a value that is not a finite number: enter its parameters anew in Fit Spectrum, or "
                 L"fit again.";
  return fit + L" is not one of the program's models: " + kIntoANewDocument;
}

// An axis the check refuses: a range that is empty or not finite.
std::wstring plot_refusal(const PlotRecord& p, int graph) {
  for (int i = 0; i < 4; ++i) {
    const PlotAxis& a = p.axis[i];
    if (a.minimum < a.maximum && std::isfinite(a.minimum) && std::isfinite(a.maximum)) continue;
    return std::wstring(L"The ") + kGraphNames[graph] + L" graph's " + kAxisNames[i] +
           L" axis has no range: give it a From below its To on the Scale page of Graph Options.";
  }
  return L"";
}

// The message of a document that is invalid data: the first record in the
// file's order that the writer refuses, with what to change. Where nothing
// in the program can mend a record, the data go into a new document.
std::wstring invalid_data_message(const DocumentData& d, const PlotRecord* plots[2]) {
  std::wstring why;
  if (!header_texts_valid(d.header))
    why = std::wstring(L"The document's header is not this program's: ") + kIntoANewDocument;
  else if (d.number < 1)
    why = L"The document's number is " + std::to_wstring(d.number) +
          L": make a copy with Window > Duplicate and save that.";
  for (int i = 0; why.empty() && i < d.data_count && i < DOC_DATA_COLUMNS; ++i)
    why = column_refusal(d.data[i], L"measured");
  for (int i = 0; why.empty() && i < d.fit_count && i < DOC_FIT_COLUMNS; ++i) why = column_refusal(d.fit[i], L"fit");
  if (why.empty() && !lengths_equal(d.data, std::min(d.data_count, DOC_DATA_COLUMNS)))
    why = L"The measured columns hold different numbers of rows: give each the same.";
  if (why.empty() && !lengths_equal(d.fit, std::min(d.fit_count, DOC_FIT_COLUMNS)))
    why = L"The fit columns hold different numbers of rows: fit the spectrum again.";
  for (int m = 0; why.empty() && m < d.data_count - 1 && m < DOC_FIT_MODELS; ++m) why = model_refusal(d.models[m], m);
  for (int g = 0; why.empty() && g < 2; ++g) why = plot_refusal(*plots[g], g);
  if (why.empty()) return kSaveInvalidData;
  return kSaveInvalidDataLead + why + L"\r\n";
}

// ---- The whole file --------------------------------------------------------------

// The reader gives each graph its curves over the measured and the fit
// columns, and a curve marks its Y column as holding data: the writer
// writes those columns so, and a document saved, opened and saved again
// writes the same bytes (a new document's fit columns hold no data yet).
void mark_curve_columns(DocumentData& d) {
  for (DataColumn* c : {&d.data[DOC_COL_CP], &d.data[DOC_COL_GW], &d.fit[DOC_COL_CP], &d.fit[DOC_COL_GW]}) c->empty = 0;
}

// The blocks of the file in order, for both directions. Writing renumbers
// the columns first; reading checks as it goes.
bool document_blocks(DocumentStream& s, DocumentData& d, PlotRecord* plots[2], MathContext* ctx,
                     bool* version_refused) {
  if (SerializeDocumentHeader(&s, &d, s.writing() ? 1 : 0, version_refused) == 0) return false;

  s.tag(DOC_TAG_DATA);
  if (s.writing()) {
    renumber_columns(d);
    mark_curve_columns(d);
  }
  for (int i = 0; i < d.data_count && s.ok(); ++i) column_block(s, d.data[i], ctx);
  s.tag(DOC_TAG_FIT_COLUMNS);
  for (int i = 0; i < d.fit_count && s.ok(); ++i) column_block(s, d.fit[i], ctx);
  if (s.ok()) s.check(lengths_equal(d.data, d.data_count) && lengths_equal(d.fit, d.fit_count) && ids_unique(d));
  if (!s.writing() && s.ok()) {
    drop_links_to_no_column(d);
    d.next_id = d.data_count + d.fit_count + 1;
  }

  s.tag(DOC_TAG_STATISTICS);
  for (int i = 0; i < d.data_count && s.ok(); ++i) statistics_block(s, d.stats[i]);
  s.tag(DOC_TAG_FIT_MODELS);
  for (int i = 0; i < d.data_count - 1 && s.ok(); ++i) model_block(s, d.models[i]);
  s.tag(DOC_TAG_PLOT);
  for (int g = 0; g < 2 && s.ok(); ++g) plot_block(s, *plots[g]);
  s.tag(DOC_TAG_END);
  return s.ok();
}

// A plot copy in its stored form, or false when the plot is invalid data.
bool stored_plot(PlotRecord* copy, PlotRecord* plot) {
  plot->busy = 0;
  PlotErrorFlag = 0;
  pl_copy(copy, plot);
  if (copy->busy != 0 || PlotErrorFlag != 0) return false;
  // Detached before anything is written, by the reader's check: a record
  // that fails it would make a file that cannot be read back.
  return plot_checked(copy);
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// ---- Stream ------------------------------------------------------------------------

const uint8_t* DocumentStream::take(size_t n) {
  if (!ok_ || writing() || n > size_ - pos_) {
    ok_ = false;
    return nullptr;
  }
  const uint8_t* p = in_ + pos_;
  pos_ += n;
  return p;
}

uint8_t* DocumentStream::put(size_t n) {
  if (!ok_ || !writing()) return nullptr;
  const size_t at = out_->size();
  out_->resize(at + n);
  return out_->data() + at;
}

void DocumentStream::u8(uint8_t& v) {
  if (writing()) {
    if (uint8_t* p = put(1)) ml_put_u8(p, v);
  } else if (const uint8_t* p = take(1)) {
    v = ml_get_u8(p);
  }
}

void DocumentStream::i32(int32_t& v) {
  if (writing()) {
    if (uint8_t* p = put(4)) ml_put_i32(p, v);
  } else if (const uint8_t* p = take(4)) {
    v = ml_get_i32(p);
  }
}

void DocumentStream::u32(uint32_t& v) {
  if (writing()) {
    if (uint8_t* p = put(4)) ml_put_u32(p, v);
  } else if (const uint8_t* p = take(4)) {
    v = ml_get_u32(p);
  }
}

void DocumentStream::f64(double& v) {
  if (writing()) {
    if (uint8_t* p = put(8)) ml_put_f64(p, v);
  } else if (const uint8_t* p = take(8)) {
    v = ml_get_f64(p);
  }
}

void DocumentStream::f64_block(double* values, size_t n) {
  if (n == 0) return;
  if (writing()) {
    if (uint8_t* p = put(n * 8)) ml_put_f64_block(p, values, n);
  } else if (const uint8_t* p = take(n * 8)) {
    ml_get_f64_block(values, p, n);
  }
}

void DocumentStream::bytes(uint8_t* data, size_t n) {
  if (n == 0) return;
  if (writing()) {
    if (uint8_t* p = put(n)) std::memcpy(p, data, n);
  } else if (const uint8_t* p = take(n)) {
    std::memcpy(data, p, n);
  }
}

void DocumentStream::block(uint8_t* image, size_t n) { bytes(image, n); }

void DocumentStream::text(wchar_t* t, int units) {
  const size_t n = static_cast<size_t>(units) * 2;
  if (writing()) {
    if (uint8_t* p = put(n)) {
      ml_put_text(p, t, units);
      check(terminated(p, units));
    }
    return;
  }
  const uint8_t* p = take(n);
  if (p == nullptr) return;
  check(terminated(p, units));
  if (ok_) ml_get_text(t, p, units);
}

void DocumentStream::tag(const wchar_t* tag) {
  if (writing()) {
    if (uint8_t* p = put(DOC_TAG_SIZE)) ml_put_text(p, tag, DOC_TAG_CHARS);
    return;
  }
  const uint8_t* p = take(DOC_TAG_SIZE);
  if (p == nullptr) return;
  wchar_t stored[DOC_TAG_CHARS];
  if (!terminated(p, DOC_TAG_CHARS)) {
    ok_ = false;
    return;
  }
  ml_get_text(stored, p, DOC_TAG_CHARS);
  if (!same_text_nocase(stored, tag)) ok_ = false;
}

// ---- Header ------------------------------------------------------------------------

void EncodeDocumentHeader(const DocumentHeader* header, uint8_t* image) {
  std::vector<uint8_t> out;
  out.reserve(DOC_HEADER_IMAGE_SIZE);
  DocumentStream s(&out);
  DocumentHeader h = *header;
  header_fields(s, h);
  std::memcpy(image, out.data(), DOC_HEADER_IMAGE_SIZE);
}

void DecodeDocumentHeader(DocumentHeader* header, const uint8_t* image) {
  std::memset(static_cast<void*>(header), 0, sizeof *header);
  DocumentStream s(image, DOC_HEADER_IMAGE_SIZE);
  header_fields(s, *header);
}

int SerializeDocumentHeader(DocumentStream* stream, DocumentData* d, int write, bool* version_refused) {
  if (version_refused != nullptr) *version_refused = false;
  if (stream == nullptr || d == nullptr || (write != 0) != stream->writing()) return 0;
  DocumentStream& s = *stream;
  header_fields(s, d->header);
  if (!s.ok()) return 0;
  s.check(header_texts_valid(d->header));
  if (!s.ok()) return 0;
  if ((d->header.version & kVersionMask) > kNewestVersion) {
    if (version_refused != nullptr) *version_refused = true;
    s.check(false);
    return 0;
  }
  fixed_fields(s, *d);
  if (s.ok()) s.check(fixed_fields_valid(*d));
  return s.ok() ? 1 : 0;
}

// ---- Whole file ------------------------------------------------------------------------

std::wstring EncodeDocumentFile(const DocumentData* data, PlotRecord* capacitance, PlotRecord* conductance,
                                std::vector<uint8_t>* out, MathContext* ctx) {
  std::unique_ptr<DocumentData> copy = make_zeroed<DocumentData>();
  std::unique_ptr<PlotRecord> plots[2] = {make_zeroed<PlotRecord>(), make_zeroed<PlotRecord>()};
  if (!copy || !plots[0] || !plots[1]) return kSaveNoMemory;

  std::wstring error;
  const PlotRecord* shown[2] = {capacitance, conductance};
  if (CopyDocumentData(copy.get(), data, ctx) == 0 || !stored_plot(plots[0].get(), capacitance) ||
      !stored_plot(plots[1].get(), conductance)) {
    error = invalid_data_message(*data, shown);
  } else {
    size_t points = 0;
    for (const DataColumn& c : copy->data) points += static_cast<size_t>(c.length);
    for (const DataColumn& c : copy->fit) points += static_cast<size_t>(c.length);
    out->clear();
    out->reserve(DOC_FILE_FIXED_SIZE + DOC_FILE_BYTES_PER_POINT * points);
    DocumentStream s(out);
    PlotRecord* p[2] = {plots[0].get(), plots[1].get()};
    // A record that the reader would refuse is invalid data: the file is
    // not written.
    if (!document_blocks(s, *copy, p, ctx, nullptr))
      error = s.refused() ? invalid_data_message(*data, shown) : kSaveNoMemory;
  }
  FreeDocumentData(copy.get(), ctx);
  ReleasePlotFonts(plots[0].get());
  ReleasePlotFonts(plots[1].get());
  return error;
}

namespace {

// What a read builds before anything reaches the document: the record and
// the two plots. The plots are decoded whole over whatever they hold, and a
// decoded record holds no fonts, so they start unset.
struct StagedDocument {
  std::unique_ptr<DocumentData> data = make_zeroed<DocumentData>();
  std::unique_ptr<PlotRecord> plots[2] = {make_unset<PlotRecord>(), make_unset<PlotRecord>()};

  bool made() const { return data && plots[0] && plots[1]; }
};

// Reads the blocks of a file into the staged records, checking as it goes.
DocumentReadError read_blocks(DocumentStream& s, StagedDocument& staged, MathContext* ctx) {
  bool version_refused = false;
  PlotRecord* p[2] = {staged.plots[0].get(), staged.plots[1].get()};
  if (document_blocks(s, *staged.data, p, ctx, &version_refused)) return DocumentReadError::None;
  FreeDocumentData(staged.data.get(), ctx);
  return version_refused ? DocumentReadError::Version : DocumentReadError::Format;
}

// Only a whole, checked file reaches the document. Its record stays in
// place; the read columns and graphs move into it.
void take_staged(StagedDocument& staged, DocumentData* data, PlotRecord* capacitance, PlotRecord* conductance,
                 MathContext* ctx) {
  FreeDocumentData(data, ctx);
  // The staged record's columns now belong to the document's; the staged
  // record goes without freeing them.
  *data = *staged.data;
  staged.data.reset();
  ReleasePlotFonts(capacitance);
  ReleasePlotFonts(conductance);
  *capacitance = *staged.plots[0];
  *conductance = *staged.plots[1];
  AddAllCurves(data, capacitance, conductance);
}

DocumentReadError read_image(const uint8_t* bytes, size_t size, DocumentData* data, PlotRecord* capacitance,
                             PlotRecord* conductance, MathContext* ctx) {
  StagedDocument staged;
  if (!staged.made()) return DocumentReadError::Format;
  DocumentStream s(bytes, size);
  const DocumentReadError e = read_blocks(s, staged, ctx);
  if (e == DocumentReadError::None) take_staged(staged, data, capacitance, conductance, ctx);
  return e;
}

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads from `offset` until `n` bytes are in or the file ends; the bytes read.
size_t read_at(int fd, uint8_t* into, size_t n, off_t offset) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, into + got, n - got, offset + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

// Reads the parts in order from `offset` on, all of them, in one call as a
// rule.
bool read_parts_at(int fd, iovec* parts, int count, off_t offset) {
  while (count > 0) {
    const ssize_t r = ::preadv(fd, parts, count, offset);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    offset += static_cast<off_t>(r);
    size_t got = static_cast<size_t>(r);
    while (count > 0 && got >= parts->iov_len) {
      got -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<uint8_t*>(parts->iov_base) + got;
      parts->iov_len -= got;
    }
  }
  return true;
}

// The file up to and with the first column's record.
constexpr size_t kFirstColumn = DOC_HEADER_PART_SIZE + DOC_TAG_SIZE;
constexpr size_t kPlanPrefix = kFirstColumn + ML_COLUMN_IMAGE_SIZE;

// The column lengths of a file as the writer makes it, from the first
// column's length and the file's size: the measured columns of that length,
// the fit columns of the length the rest of the size gives. False when the
// size gives none.
bool planned_lengths(const uint8_t* prefix, size_t size, int* measured, int* fit) {
  DataColumn first{};
  ml_vector_decode(&first, prefix + kFirstColumn);
  if (first.length < 1 || first.length > ML_MAX_POINTS || size < DOC_FILE_FIXED_SIZE) return false;
  const size_t points = size - DOC_FILE_FIXED_SIZE;
  if (points % DOC_FILE_BYTES_PER_POINT != 0) return false;
  const size_t measured_points = static_cast<size_t>(first.length) * DOC_DATA_COLUMNS;
  const size_t all = points / DOC_FILE_BYTES_PER_POINT;
  if (all <= measured_points || (all - measured_points) % DOC_FIT_COLUMNS != 0) return false;
  const size_t each_fit = (all - measured_points) / DOC_FIT_COLUMNS;
  if (each_fit > static_cast<size_t>(ML_MAX_POINTS)) return false;
  *measured = first.length;
  *fit = static_cast<int>(each_fit);
  return true;
}

// Reads a file as the writer lays it out with its points straight into
// the staged record's columns, made ahead with the planned lengths, and the
// rest of the file into `fixed` (DOC_FILE_FIXED_SIZE bytes): two reads in
// all. False when the file is not laid out so or cannot be read so.
bool read_ahead(int fd, size_t size, uint8_t* fixed, DocumentData& staged, MathContext* ctx) {
  if (read_at(fd, fixed, kPlanPrefix, 0) != kPlanPrefix) return false;
  int measured = 0, fit = 0;
  if (!planned_lengths(fixed, size, &measured, &fit)) return false;
  DataColumn* columns[DOC_DATA_COLUMNS + DOC_FIT_COLUMNS];
  for (int i = 0; i < DOC_DATA_COLUMNS; ++i) columns[i] = &staged.data[i];
  for (int i = 0; i < DOC_FIT_COLUMNS; ++i) columns[DOC_DATA_COLUMNS + i] = &staged.fit[i];
  iovec parts[3 * (DOC_DATA_COLUMNS + DOC_FIT_COLUMNS)];
  int count = 0;
  uint8_t* next = fixed + kPlanPrefix;
  for (int i = 0; i < DOC_DATA_COLUMNS + DOC_FIT_COLUMNS; ++i) {
    const int n = i < DOC_DATA_COLUMNS ? measured : fit;
    DataColumn& c = *columns[i];
    if (!LibraryCall(ctx, [&] { ml_vector_create_unfilled(&c, n, 1, nullptr, ctx); })) return false;
    parts[count++] = {c.values, static_cast<size_t>(n) * 8};
    parts[count++] = {c.status, static_cast<size_t>(n)};
    // What lies between these points and the next column's: its record,
    // after the fit columns' tag for the first of them; after the last
    // column, the rest of the file.
    const bool last = i == DOC_DATA_COLUMNS + DOC_FIT_COLUMNS - 1;
    size_t between = ML_COLUMN_IMAGE_SIZE + (i == DOC_DATA_COLUMNS - 1 ? DOC_TAG_SIZE : 0);
    if (last) between = static_cast<size_t>(fixed + DOC_FILE_FIXED_SIZE - next);
    parts[count++] = {next, between};
    next += between;
  }
  return read_parts_at(fd, parts, count, static_cast<off_t>(kPlanPrefix));
}

// Reads an open file of `size` bytes into the document: as the writer lays
// it out, its points straight into place; any other file whole into memory
// and from there, so that every file gets the same checks and verdict.
// *no_buffer tells that no buffer for the file's bytes could be had.
DocumentReadError read_file(int fd, size_t size, DocumentData* data, PlotRecord* capacitance,
                            PlotRecord* conductance, MathContext* ctx, bool* no_buffer) {
  *no_buffer = false;
  {
    StagedDocument staged;
    if (!staged.made()) return DocumentReadError::Format;
    std::unique_ptr<uint8_t[]> fixed(new (std::nothrow) uint8_t[DOC_FILE_FIXED_SIZE]);
    if (!fixed) {
      *no_buffer = true;
      return DocumentReadError::Format;
    }
    if (read_ahead(fd, size, fixed.get(), *staged.data, ctx)) {
      DocumentStream s(fixed.get(), DOC_FILE_FIXED_SIZE);
      s.set_points_in_place();
      const DocumentReadError e = read_blocks(s, staged, ctx);
      if (e == DocumentReadError::None) take_staged(staged, data, capacitance, conductance, ctx);
      if (!s.off_plan()) return e;
    }
    FreeDocumentData(staged.data.get(), ctx);
  }
  // Every byte is read over, so the buffer is not cleared first.
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
  if (!bytes) {
    *no_buffer = true;
    return DocumentReadError::Format;
  }
  const size_t got = read_at(fd, bytes.get(), size, 0);
  return read_image(bytes.get(), got, data, capacitance, conductance, ctx);
}

}  // namespace

DocumentReadError DecodeDocumentFile(const uint8_t* bytes, size_t size, DocumentData* data,
                                     PlotRecord* capacitance, PlotRecord* conductance, MathContext* ctx) {
  if (bytes == nullptr || data == nullptr || capacitance == nullptr || conductance == nullptr)
    return DocumentReadError::Format;
  return read_image(bytes, size, data, capacitance, conductance, ctx);
}

// ---- File operations ------------------------------------------------------------------

bool SetFileReadOnly(const wchar_t* path, bool read_only) {
  if (path == nullptr) return false;
  const std::string name = ml_to_utf8(path);
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  if (read_only) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else mode |= S_IWUSR;
  return ::chmod(name.c_str(), mode) == 0;
}

bool IsFileReadOnly(const wchar_t* path) {
  struct stat st {};
  if (path == nullptr || ::stat(ml_to_utf8(path).c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0;
}

int SaveDocumentFile(const wchar_t* path, const DocumentData* data, PlotRecord* capacitance,
                     PlotRecord* conductance, MathContext* ctx, velamor::OutputLog* log) {
  if (path == nullptr || path[0] == L'\0' || data == nullptr || capacitance == nullptr || conductance == nullptr)
    return 0;
  if (data->data_count != DOC_DATA_COLUMNS || data->fit_count != DOC_FIT_COLUMNS) return 0;

  std::vector<uint8_t> bytes;
  const std::wstring error = EncodeDocumentFile(data, capacitance, conductance, &bytes, ctx);
  if (!error.empty()) {
    report(log, error.c_str());
    return 0;
  }
  const std::string name = ml_to_utf8(path);
  if (file_exists(name)) SetFileReadOnly(path, false);
  // The file library writes beside the target and renames, so a failed
  // write leaves the previous file whole.
  // A failure names the file and the system's reason after the message.
  errno = 0;
  const int written = fl_replace_file(path, bytes.data(), bytes.size());
  const int why = errno != 0 ? errno : EIO;
  if (file_exists(name)) SetFileReadOnly(path, true);
  if (written == FL_REPLACE_OK) return 1;
  const wchar_t* head = written == FL_REPLACE_CANNOT_OPEN ? kSaveCannotOpen : kSaveFailed;
  report(log, (head + fl_reason_and_path(why, path) + L"\r\n").c_str());
  return 0;
}

int LoadDocumentFile(const wchar_t* path, DocumentData* data, PlotRecord* capacitance, PlotRecord* conductance,
                     MathContext* ctx, velamor::OutputLog* log) {
  if (path == nullptr || data == nullptr || capacitance == nullptr || conductance == nullptr) return 0;
  // The file is measured on the descriptor it is then read from; one that
  // cannot be opened measures 0, and so does anything but a regular file.
  int64_t size = 0;
  const Descriptor file(fl_open_measured(path, &size));
  if (size < static_cast<int64_t>(DOC_FILE_MIN_SIZE) || size > static_cast<int64_t>(DOC_FILE_MAX_SIZE)) {
    report(log, kOpenFormat);
    return 0;
  }
  if (file.get() < 0) {
    report(log, kOpenFailed);
    return 0;
  }
  bool no_buffer = false;
  const DocumentReadError e = read_file(file.get(), static_cast<size_t>(size), data, capacitance, conductance, ctx,
                                        &no_buffer);
  if (no_buffer) {
    report(log, kOpenFailed);
    return 0;
  }
  switch (e) {
    case DocumentReadError::None:
      return 1;
    case DocumentReadError::Version:
      report(log, kOpenVersion);
      return 0;
    case DocumentReadError::Format:
      break;
  }
  report(log, kOpenFormat);
  return 0;
}
