// The document data record: a new document's contents, its two graphs and
// the deep copy between records.
#include "shell/document_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shell/library_call.h"

namespace {

// Copies byte by byte and stops one short of capacity, so the text is always terminated; capacity
// must be at least 1. Each byte becomes the code point of the same value.
void widen(wchar_t* out, const char* in, int capacity) {
  int i = 0;
  for (; in[i] != '\0' && i + 1 < capacity; ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(in[i]));
  out[i] = L'\0';
}

// The six columns of a new document, in creation order.
struct NewColumn {
  const wchar_t* name;
  uint8_t kind;
  const wchar_t* label;
  const wchar_t* format;
};
// Indexed by column position and used for both the measured and the fit set, so the two sets get
// the same names, kinds, labels and formats.
constexpr NewColumn kNewColumns[DOC_DATA_COLUMNS] = {
    {L"A", ML_KIND_X, L"F(Hz)", L"%.1e"},
    {L"B", ML_KIND_Y, L"CP (F)", L"%.2e"},
    {L"C", ML_KIND_Y, L"G/w (F)", L"%.2e"},
};

constexpr double kSweepFirst = 100.0;
constexpr double kSweepLast = 1e8;

// Starting parameters of both fitted models: r, L, GLF, CHF, C1, Tau1, C2, Tau2.
constexpr double kStartParameters[ML_FIT_MAX_PARAMETERS] = {10.0, 1e-7, 1e-9, 1e-9, 1e-9, 1e-6, 1e-9, 1e-4};

// Zeroing after the delete leaves null pointers and length 0. FreeDocumentData and
// CopyDocumentData free every slot, whether used or not, so unused slots must stay zeroed.
void free_column(DataColumn* column, MathContext* ctx) {
  LibraryCall(ctx, [&] { ml_vector_delete(column, ctx); });
  std::memset(static_cast<void*>(column), 0, sizeof *column);
}

// Every status byte becomes ML_POINT_NEW, and the column is marked empty with 0xFF.
void placeholder_points(DataColumn* c) {
  std::memset(c->status, ML_POINT_NEW, static_cast<size_t>(c->length));
  c->empty = 0xFF;
}

// One column of the destination as a deep copy of the source's.
bool copy_column(DataColumn* destination, const DataColumn* source, MathContext* ctx) {
  // Fails on either step. A failed create leaves the destination as free_column left it.
  if (!LibraryCall(ctx, [&] { ml_vector_create(destination, source->length, source->id, source->name, ctx); }))
    return false;
  return LibraryCall(ctx, [&] { ml_vector_dup(destination, source, ctx); });
}

void copy_header(DocumentHeader* d, const DocumentHeader* s) {
  d->version = s->version;
  ml_copy_text(d->product, s->product, DOC_PRODUCT_CHARS);
  ml_copy_text(d->description, s->description, DOC_DESCRIPTION_CHARS);
  ml_copy_text(d->owner, s->owner, DOC_OWNER_CHARS);
  ml_copy_text(d->build_date, s->build_date, DOC_DATE_CHARS);
  ml_copy_text(d->build_time, s->build_time, DOC_TIME_CHARS);
  ml_copy_text(d->reserved_text, s->reserved_text, DOC_RESERVED_TEXT_CHARS);
}

void set_axis(PlotAxis* a, const wchar_t* title, double minimum, double maximum, const wchar_t* format) {
  ml_copy_text(a->title.text, title, PL_TEXT_CHARS);
  a->minimum = minimum;
  a->maximum = maximum;
  ml_copy_text(a->format, format, PL_FORMAT_CHARS);
}

void add_curve(PlotRecord* plot, DataColumn* x, DataColumn* y) {
  plot->busy = 0;
  pl_curve_add(plot, x, y);
}

}  // namespace

// Zeroing first keeps the reserved text empty and every string terminated. The build date and time
// come from the compiler's __DATE__ and __TIME__ macros.
void FillProgramHeader(DocumentHeader* h) {
  std::memset(static_cast<void*>(h), 0, sizeof *h);
  h->version = DOC_VERSION;
  ml_copy_text(h->product, DOC_PRODUCT_NAME, DOC_PRODUCT_CHARS);
  ml_copy_text(h->description, DOC_DESCRIPTION, DOC_DESCRIPTION_CHARS);
  ml_copy_text(h->owner, DOC_OWNER_LINE, DOC_OWNER_CHARS);
  widen(h->build_date, __DATE__, DOC_DATE_CHARS);
  widen(h->build_time, __TIME__, DOC_TIME_CHARS);
}

// Frees all slots of both sets regardless of data_count and fit_count. It then zeroes the whole
// record, so both counts become 0.
void FreeDocumentData(DocumentData* data, MathContext* ctx) {
  if (data == nullptr) return;
  for (DataColumn& c : data->data) free_column(&c, ctx);
  for (DataColumn& c : data->fit) free_column(&c, ctx);
  std::memset(static_cast<void*>(data), 0, sizeof *data);
}

// Self-copy and out-of-range counts are rejected before the destination is touched. After that the
// destination's columns are freed first. On a failure the counts of the sets not finished stay 0,
// and the columns created so far remain.
int CopyDocumentData(DocumentData* d, const DocumentData* s, MathContext* ctx) {
  if (d == nullptr || s == nullptr || d == s) return 0;
  if (s->data_count < 1 || s->data_count > DOC_DATA_COLUMNS) return 0;
  if (s->fit_count < 0 || s->fit_count > DOC_FIT_COLUMNS) return 0;

  for (DataColumn& c : d->data) free_column(&c, ctx);
  d->data_count = 0;
  for (DataColumn& c : d->fit) free_column(&c, ctx);
  d->fit_count = 0;

  copy_header(&d->header, &s->header);
  std::memcpy(d->reserved, s->reserved, sizeof d->reserved);
  ml_copy_text(d->note, s->note, DOC_NOTE_CHARS);
  d->number = s->number;
  d->reserved_int = s->reserved_int;
  d->reserved_byte = s->reserved_byte;
  std::memcpy(d->reserved_a, s->reserved_a, sizeof d->reserved_a);
  std::memcpy(d->reserved_b, s->reserved_b, sizeof d->reserved_b);
  d->next_id = s->next_id;

  // A column that cannot be copied fails the whole copy: a snapshot with
  // missing columns must never be offered for undo.
  for (int i = 0; i < s->data_count; ++i) {
    if (!copy_column(&d->data[i], &s->data[i], ctx)) return 0;
    ml_stats_copy(&d->stats[i], &s->stats[i]);
  }
  d->data_count = s->data_count;

  // A fit set of 0 or 1 columns is not copied and leaves fit_count 0. With 3 columns, three
  // columns and two models are copied: one model per fit column after F.
  if (s->fit_count > 1) {
    for (int i = 0; i < s->fit_count; ++i) {
      if (!copy_column(&d->fit[i], &s->fit[i], ctx)) return 0;
    }
    for (int i = 0; i < s->fit_count - 1; ++i) ml_fit_model_copy(&d->models[i], &s->models[i]);
    d->fit_count = s->fit_count;
  }
  return 1;
}

// Only the record is set up here; CreateNewDocumentColumns adds the columns afterwards. next_id
// starts at 1, and both models get the same starting parameters and fit defaults.
void InitNewDocumentRecord(DocumentData* data, int number, const FitDefaults& defaults) {
  std::memset(static_cast<void*>(data), 0, sizeof *data);
  data->number = number;
  data->next_id = 1;
  FillProgramHeader(&data->header);
  for (int m = 0; m < DOC_FIT_MODELS; ++m) {
    FitModel& model = data->models[m];
    std::memcpy(model.parameters, kStartParameters, sizeof model.parameters);
    model.iterations = defaults.max_iterations;
    model.lambda = defaults.lambda;
    model.code = m == DOC_MODEL_CP ? ML_MODEL_CP : ML_MODEL_GW;
  }
}

// Points are spaced evenly on a log scale. Example: n=7, 100 to 1e8 gives step log10(1e6)/6 = 1,
// so the points are 100, 1e3, …, 1e8. The endpoints are stored exactly rather than through pow.
// For n<1 nothing is written; for n=1 only first.
void FillFrequencySweep(double* v, int n, double first, double last) {
  if (n < 1) return;
  v[0] = first;
  if (n == 1) return;
  v[n - 1] = last;
  const double step = std::log10(last / first) / (n - 1);
  for (int i = 1; i < n - 1; ++i) v[i] = first * std::pow(10.0, i * step);
}

// Starting from next_id 1, measured F, CP and G/w get ids 1–3 and the fit columns 4–6. On a create
// failure it returns 0; earlier columns stay allocated, and only a set finished in full has its
// count set.
int CreateNewDocumentColumns(DocumentData* data, MathContext* ctx) {
  // Measured columns first, then the fit columns, ids in creation order.
  for (int set = 0; set < 2; ++set) {
    DataColumn* columns = set == 0 ? data->data : data->fit;
    for (int i = 0; i < DOC_DATA_COLUMNS; ++i) {
      DataColumn* c = &columns[i];
      const NewColumn& kind_of = kNewColumns[i];
      if (!LibraryCall(ctx, [&] { ml_vector_create(c, DOC_NEW_POINTS, data->next_id, kind_of.name, ctx); }))
        return 0;
      ++data->next_id;
      ml_copy_text(c->label, kind_of.label, 32);
      ml_copy_text(c->format, kind_of.format, 16);
      c->kind = kind_of.kind;
    }
    if (set == 0) data->data_count = DOC_DATA_COLUMNS;
    else data->fit_count = DOC_FIT_COLUMNS;
  }
  // Links: the Y columns are plotted against their set's F column; each
  // measured column is paired with the fit column of its kind and back.
  for (int i = 0; i < DOC_DATA_COLUMNS; ++i) {
    DataColumn& m = data->data[i];
    DataColumn& f = data->fit[i];
    // An F column has xid 0, and the Y columns point at the F column of their own set.
    m.xid = i == DOC_COL_F ? 0 : data->data[DOC_COL_F].id;
    f.xid = i == DOC_COL_F ? 0 : data->fit[DOC_COL_F].id;
    m.pairid = f.id;
    f.pairid = m.id;
  }
  for (int k = 0; k < DOC_FIT_MODELS; ++k) {
    FitModel& model = data->models[k];
    // Model k is tied to measured column k+1, the same pairing ColumnHoldsPointsOf uses. Its point
    // count is that column's length.
    const DataColumn& y = data->data[k + 1];
    model.yid = y.id;
    model.count = ML_FIT_MAX_PARAMETERS;
    for (int32_t& free_flag : model.free_flags) free_flag = 1;
    model.result_known = 0;
    model.points = y.length;
  }
  // The frequency sweep and zeros, all points placeholders.
  FillFrequencySweep(data->data[DOC_COL_F].values, DOC_NEW_POINTS, kSweepFirst, kSweepLast);
  // The fit F column takes the measured frequencies, so both sets share the same X values.
  std::memcpy(data->fit[DOC_COL_F].values, data->data[DOC_COL_F].values, sizeof(double) * DOC_NEW_POINTS);
  for (int i = DOC_COL_CP; i <= DOC_COL_GW; ++i) {
    std::fill(data->data[i].values, data->data[i].values + DOC_NEW_POINTS, 0.0);
    std::fill(data->fit[i].values, data->fit[i].values + DOC_NEW_POINTS, 0.0);
  }
  for (DataColumn& c : data->data) placeholder_points(&c);
  for (DataColumn& c : data->fit) placeholder_points(&c);
  return 1;
}

// Curves are reset to none, and AddMeasuredCurves or AddAllCurves fill them later. Graph 0 is
// capacitance and any other value is conductance. Only the conductance left axis is forced to log;
// the capacitance graph keeps the default graph's setting.
void MakeDocumentPlot(PlotRecord* p, PlotRecord* default_graph, int graph) {
  pl_copy(p, default_graph);
  const bool capacitance = graph == 0;
  p->curve_count = 0;
  p->current_curve = 0;
  ml_copy_text(p->title.text, capacitance ? L"CP" : L"G/w (F)", PL_TEXT_CHARS);
  p->title_shown = 0;
  PlotAxis& bottom = p->axis[PL_AXIS_BOTTOM];
  set_axis(&bottom, L"F (Hz)", 100.0, 1e7, L"%.1e");
  bottom.log = 1;
  PlotAxis& left = p->axis[PL_AXIS_LEFT];
  if (capacitance) {
    set_axis(&left, L"CP (F)", 1e-12, 1e-8, L"%.2e");
  } else {
    set_axis(&left, L"G/w (F)", 1e-9, 0.001, L"%.3f");
    left.log = 1;
  }
  // Curve 0 is styled as blue measured markers and curve 1 as a red fit line. This matches the
  // adding order of AddAllCurves: measured first, then fit.
  PlotCurve& measured = p->curve[0];
  measured.line.style = 0;
  measured.marker.style = PL_MARKER_SQUARE;
  measured.marker.width = 2;
  measured.marker.color = pl_rgb(0, 0, 255);
  PlotCurve& fit = p->curve[1];
  fit.line.style = static_cast<uint8_t>(PL_LINE_SOLID) | static_cast<uint8_t>(PL_CONNECT_STRAIGHT);
  fit.line.width = 2;
  fit.line.color = pl_rgb(255, 0, 0);
  fit.marker.style = PL_MARKER_NONE;
}

// Releases the font of every title, axis title, axis label, legend and text item. A null plot is
// ignored.
void ReleasePlotFonts(PlotRecord* p) {
  if (p == nullptr) return;
  pl_font_release(&p->title.font);
  for (PlotAxis& a : p->axis) {
    pl_font_release(&a.title.font);
    pl_font_release(&a.label_font);
  }
  for (PlotCurve& c : p->curve) pl_font_release(&c.legend.font);
  for (PlotText& t : p->text) pl_font_release(&t.font);
}

void AddMeasuredCurves(DocumentData* d, PlotRecord* capacitance, PlotRecord* conductance) {
  add_curve(capacitance, &d->data[DOC_COL_F], &d->data[DOC_COL_CP]);
  add_curve(conductance, &d->data[DOC_COL_F], &d->data[DOC_COL_GW]);
}

void AddAllCurves(DocumentData* d, PlotRecord* capacitance, PlotRecord* conductance) {
  // Clears PlotErrorFlag before the four adds; AddMeasuredCurves leaves it as it was.
  PlotErrorFlag = 0;
  add_curve(capacitance, &d->data[DOC_COL_F], &d->data[DOC_COL_CP]);
  add_curve(capacitance, &d->fit[DOC_COL_F], &d->fit[DOC_COL_CP]);
  add_curve(conductance, &d->data[DOC_COL_F], &d->data[DOC_COL_GW]);
  add_curve(conductance, &d->fit[DOC_COL_F], &d->fit[DOC_COL_GW]);
}

// ---- What a fit result is known for --------------------------------------

bool ColumnHoldsPointsOf(int column, int model) {
  // F belongs to every model. For example, column 2 belongs only to model 1, and any out-of-range
  // model belongs to none.
  if (model < 0 || model >= DOC_FIT_MODELS) return false;
  return column == DOC_COL_F || column == model + 1;
}

void ForgetModelResult(FitModel* model) {
  if (model == nullptr) return;
  model->result = DOC_NO_FIT_RESULT;
  model->result_known = 0;
}

void ForgetResultsOfColumn(DocumentData* data, int column) {
  if (data == nullptr) return;
  for (int k = 0; k < DOC_FIT_MODELS; ++k)
    if (ColumnHoldsPointsOf(column, k)) ForgetModelResult(&data->models[k]);
}

namespace {

// Compares raw bytes, so 0.0 and -0.0 differ. When a pointer is null, the two columns match only
// if both pairs of pointers are identical. Lengths of 0 or less always match.
bool same_column(const DataColumn& a, const DataColumn& b) {
  if (a.length != b.length) return false;
  if (a.length <= 0) return true;
  if (a.values == nullptr || b.values == nullptr || a.status == nullptr || b.status == nullptr)
    return a.values == b.values && a.status == b.status;
  const size_t n = static_cast<size_t>(a.length);
  return std::memcmp(a.values, b.values, n * sizeof(double)) == 0 && std::memcmp(a.status, b.status, n) == 0;
}

}  // namespace

// With no earlier record, a different column count, or fewer than DOC_DATA_COLUMNS columns, every
// column counts as changed and all results are forgotten. Otherwise, a changed CP column clears
// only the model of that column, while a changed F column clears all of them.
void ForgetResultsChangedSince(DocumentData* data, const DocumentData* before) {
  if (data == nullptr) return;
  const bool comparable = before != nullptr && before->data_count == data->data_count &&
                          data->data_count >= DOC_DATA_COLUMNS;
  for (int c = 0; c < DOC_DATA_COLUMNS; ++c)
    if (!comparable || !same_column(data->data[c], before->data[c])) ForgetResultsOfColumn(data, c);
}
