// Mask && Smooth and its undo.
#include "fitting/fit_mask.h"

#include "fitting/analysis_log.h"
#include "fitting/fit_texts.h"

namespace velamor::fitting {

namespace {
// A masked range must span at least this share of the data's frequency span. With data from 10 Hz
// to 1e6 Hz, the range must be about 1e4 Hz wide or more.
constexpr double kMinMaskShare = 0.01;
// The smoothing order may be at most the point count over this. For example, 100 points allow
// orders 1 to 20, and 12 points allow 1 to 2.
constexpr int kSmoothShare = 5;
const wchar_t* const kUndoNames[3] = {L"UndoA", L"UndoB", L"UndoC"};
}  // namespace

FitMask::FitMask(CZeltaDoc* doc, DataColumn* const* data, int32_t* data_changed, int32_t* busy)
    : doc_(doc),
      data_{data[0], data[1], data[2]},
      data_changed_(data_changed),
      busy_(busy) {}

// Deletes only the undo copies that were created, and only when a context is reachable. The status
// is cleared before each delete and again at the end, so the context is left at 0.
FitMask::~FitMask() {
  MathContext* ctx = doc_ != nullptr ? doc_->Context() : nullptr;
  for (DataColumn& c : undo_) {
    if (c.values == nullptr || ctx == nullptr) continue;
    ctx->status = 0;
    ml_vector_delete(&c, ctx);
  }
  if (ctx != nullptr) ctx->status = 0;
}

void FitMask::OnInitPage() {
  const DataColumn* f = data_[DOC_COL_F];
  fields.points = f->length;
  fields.from = f->values[0];
  fields.to = f->values[f->length - 1];
  fields.order = kMaskStartOrder;
  undo_valid = 0;
  MathContext* ctx = doc_->Context();
  bool made = true;
  // Copies from an earlier showing are kept and only refilled. A failed create stops both loops,
  // and undo_valid stays 0.
  for (int i = 0; i < 3 && made; ++i) {
    if (undo_[i].values != nullptr) continue;
    ctx->status = 0;
    ml_vector_create(&undo_[i], data_[i]->length, i + 1, kUndoNames[i], ctx);
    made = ctx->status == 0;
  }
  for (int i = 0; i < 3 && made; ++i) {
    ctx->status = 0;
    ml_vector_dup(&undo_[i], data_[i], ctx);
    made = ctx->status == 0;
  }
  // Undo is offered only after all three columns were created and copied.
  if (made) undo_valid = 1;
  ctx->status = 0;
  // The change flag is shared with the other pages. Undo is enabled when the data was already
  // changed before this showing.
  undo_enabled = *data_changed_ == 1;
}

// Example with data from 10 to 1e6 Hz: 5 to 2e6 becomes the whole span and says "outside". 1000 to
// 1005 is narrower than 1e4, so it is reset and the mask is turned off. A low bound held up to f0
// alone sets no text.
void FitMask::CheckRange() {
  const DataColumn* f = data_[DOC_COL_F];
  const double f0 = f->values[0];
  const double fn = f->values[f->length - 1];
  // A bound beyond the data is held to the data; the mask stays on.
  if (fields.from <= f0 && fields.to >= fn) {
    fields.from = f0;
    fields.to = fn;
    status_text = kMaskOutside;
    return;
  }
  if (fields.from < f0) fields.from = f0;
  if (fields.to > fn) {
    fields.to = fn;
    status_text = kMaskOutside;
  }
  // A range that is empty or too narrow starts over from the whole span.
  if (fields.from >= fields.to || fields.to - fields.from < kMinMaskShare * (fn - f0)) {
    fields.from = f0;
    fields.to = fn;
    fields.mask = 0;
    status_text = kMaskInvalid;
  }
}

void FitMask::MaskAndSmooth() {
  // The busy flag is shared with the session: a press while another operation runs is ignored.
  if (*busy_ == 1) return;
  *busy_ = 1;
  status_text.clear();
  const int n = data_[DOC_COL_F]->length;
  // An order outside 1 to n/5 turns smoothing off silently, and masking may still run.
  if (fields.smooth == 1 && (fields.order < 1 || fields.order > n / kSmoothShare)) fields.smooth = 0;
  if (fields.mask == 1) CheckRange();
  if (fields.mask == 1 || fields.smooth == 1) {
    MathContext* ctx = doc_->Context();
    ctx->status = 0;
    // CP and G/w are each masked and smoothed against F, with the same range and order.
    const int first = ml_mask_smooth(data_[DOC_COL_F], data_[DOC_COL_CP], fields.mask, fields.smooth, fields.order,
                                     ctx, fields.from, fields.to);
    // Only the G/w call's result decides whether "Done." is shown.
    const int second = ml_mask_smooth(data_[DOC_COL_F], data_[DOC_COL_GW], fields.mask, fields.smooth, fields.order,
                                      ctx, fields.from, fields.to);
    (void)first;
    // A correction of the range stays on show over the plain "Done.".
    if (second == 0 && status_text.empty()) status_text = kMaskDone;
    // Masked or smoothed, CP and G/w hold other points than a fit before used.
    ForgetResults();
    doc_->SetModifiedFlag(true);
    doc_->UpdateAllViews(nullptr);
    *data_changed_ = 1;
    undo_enabled = true;
  }
  *busy_ = 0;
}

// Restores F, CP and G/w from the copies in column order and stops at the first copy that fails.
// Results are forgotten even then, but the graphs and the flags change only when all three were
// restored.
void FitMask::Undo() {
  if (*busy_ == 1) return;
  *busy_ = 1;
  status_text.clear();
  if (undo_valid == 1 && *data_changed_ == 1) {
    MathContext* ctx = doc_->Context();
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      ctx->status = 0;
      ml_vector_dup(data_[i], &undo_[i], ctx);
      ok = ctx->status == 0;
    }
    ctx->status = 0;
    // The columns as the page found them: not what a fit since then used.
    ForgetResults();
    if (ok) {
      doc_->SetRescaleFlag(DOC_GRAPH_CAPACITANCE, 1);
      doc_->SetRescaleFlag(DOC_GRAPH_CONDUCTANCE, 1);
      doc_->UpdateAllViews(nullptr);
      status_text = kMaskDone;
      *data_changed_ = 0;
      undo_enabled = false;
    }
  }
  *busy_ = 0;
}

// Does nothing where the document has no data record.
void FitMask::ForgetResults() {
  if (DocumentData* data = doc_->Data()) {
    ForgetResultsOfColumn(data, DOC_COL_CP);
    ForgetResultsOfColumn(data, DOC_COL_GW);
  }
}

// Asks the stop question only while an operation is running.
void FitMask::OnClose() {
  if (*busy_ == 1) AskYesNo(doc_->Host()->Services().prompter, kFitStopQuestion);
}

}  // namespace velamor::fitting
