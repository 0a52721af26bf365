// A document's records, graphs, flags, undo and redo, and a new document.
#include "shell/document_model.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Allocates sizeof(T) bytes without throwing and zeroes them; no constructor of T runs, and the
// answer is null when the allocation fails.
template <class T>
std::unique_ptr<T> make_zeroed() {
  T* p = static_cast<T*>(::operator new(sizeof(T), std::nothrow));
  if (p == nullptr) return nullptr;
  std::memset(static_cast<void*>(p), 0, sizeof(T));
  return std::unique_ptr<T>(p);
}

// A record without a measured column counts as empty: Undo and Redo drop such a copy and mark it
// unavailable instead of restoring it.
bool holds_measured_column(const DocumentData* d) { return d != nullptr && d->data_count >= 1; }

}  // namespace

DocumentModel::DocumentModel(MathContext* ctx, velamor::OutputLog* log) : DataSets(ctx, log) {}

DocumentModel::~DocumentModel() {
  ClearDocumentData();
  for (auto& plot : plots_) ReleasePlotFonts(plot.get());
}

// The current record is made only on the first call; later calls free its columns and reuse the
// same object, so pointers to it held elsewhere stay valid.
bool DocumentModel::InitDocumentData() {
  if (!current_) current_ = make_zeroed<DocumentData>();
  if (!current_) return false;
  FreeDocumentData(current_.get(), Context());
  FreeDocumentData(undo_.get(), Context());
  FreeDocumentData(redo_.get(), Context());
  SetRecord(current_.get());
  return true;
}

bool DocumentModel::MakeSpare(std::unique_ptr<DocumentData>& spare) {
  if (!spare) spare = make_zeroed<DocumentData>();
  return spare != nullptr;
}

// Index g doubles as the graph number (0 capacitance, 1 conductance). When the second record
// cannot be made, the first stays made and already set up.
bool DocumentModel::CreatePlots(PlotRecord* default_graph) {
  if (default_graph == nullptr) return false;
  for (int g = 0; g < 2; ++g) {
    if (!plots_[g]) plots_[g] = make_zeroed<PlotRecord>();
    if (!plots_[g]) return false;
    MakeDocumentPlot(plots_[g].get(), default_graph, g);
  }
  return true;
}

// The busy and changed flags are cleared before the columns are made, so a failed column leaves a
// freed, freshly initialised record with clear flags.
bool DocumentModel::MakeNewDocument(int number, const FitDefaults& defaults) {
  if (!current_) return false;
  FreeDocumentData(current_.get(), Context());
  InitNewDocumentRecord(current_.get(), number, defaults);
  busy_ = 0;
  data_changed_ = 0;
  if (CreateNewDocumentColumns(current_.get(), Context()) == 0) {
    if (Log() != nullptr)
      Log()->OutputMessage(L"Couldn't create new document: insufficient memory.\r\n", 1, 1,
                           static_cast<int>(velamor::LogIcon::Error), -1);
    return false;
  }
  return true;
}

void DocumentModel::AddMeasuredCurves() {
  if (current_ && plots_[0] && plots_[1])
    ::AddMeasuredCurves(current_.get(), plots_[0].get(), plots_[1].get());
}

// Only the current record gets next id 1; the undo and redo records are freed but keep their other
// fields.
void DocumentModel::ClearDocumentData() {
  FreeDocumentData(current_.get(), Context());
  FreeDocumentData(undo_.get(), Context());
  FreeDocumentData(redo_.get(), Context());
  if (current_) current_->next_id = 1;
  undo_available_ = redo_available_ = 0;
  busy_ = data_changed_ = 0;
  rescale_[0] = rescale_[1] = 0;
  import_on_new = 0;
  handed_over_path.clear();
  own_path_.clear();
}

int DocumentModel::SaveUndoState() {
  // Redo is dropped first, so any new snapshot ends the redo chain even when the undo copy then
  // fails.
  redo_available_ = 0;
  if (!current_ || !MakeSpare(undo_)) {
    undo_available_ = 0;
    return 0;
  }
  undo_available_ = CopyDocumentData(undo_.get(), current_.get(), Context());
  undo_graphs_ = CaptureGraphs(CapacitancePlot(), ConductancePlot());
  return undo_available_;
}

void DocumentModel::ForgetResultsChangedSinceSnapshot() {
  ForgetResultsChangedSince(Data(), CanUndo() ? undo_.get() : nullptr);
}

// Order matters: the redo copy and redo graphs are taken from the current state before the swap,
// and the graphs are restored only after the record holds the restored data.
void DocumentModel::Undo() {
  if (!CanUndo()) return;
  if (!holds_measured_column(undo_.get())) {
    undo_available_ = 0;
    return;
  }
  // The restore is staged first: a copy that fails leaves everything as it was.
  std::unique_ptr<DocumentData> staged = make_zeroed<DocumentData>();
  if (!staged || CopyDocumentData(staged.get(), undo_.get(), Context()) == 0) {
    if (staged) FreeDocumentData(staged.get(), Context());
    return;
  }
  undo_available_ = 0;
  // A failed redo copy does not stop the undo; it only leaves nothing to redo.
  redo_available_ = MakeSpare(redo_) ? CopyDocumentData(redo_.get(), current_.get(), Context()) : 0;
  redo_graphs_ = CaptureGraphs(CapacitancePlot(), ConductancePlot());
  // After the swap, staged holds the replaced record, so freeing it releases the old columns, not
  // the restored ones.
  std::swap(*current_, *staged);
  FreeDocumentData(staged.get(), Context());
  RestoreGraphs(CapacitancePlot(), ConductancePlot(), undo_graphs_, current_.get());
  OnRecordRestored();
}

void DocumentModel::Redo() {
  if (!CanRedo()) return;
  if (!holds_measured_column(redo_.get())) {
    redo_available_ = 0;
    return;
  }
  // Mirrors Undo with the roles of the two snapshots exchanged.
  std::unique_ptr<DocumentData> staged = make_zeroed<DocumentData>();
  if (!staged || CopyDocumentData(staged.get(), redo_.get(), Context()) == 0) {
    if (staged) FreeDocumentData(staged.get(), Context());
    return;
  }
  redo_available_ = 0;
  undo_available_ = MakeSpare(undo_) ? CopyDocumentData(undo_.get(), current_.get(), Context()) : 0;
  undo_graphs_ = CaptureGraphs(CapacitancePlot(), ConductancePlot());
  std::swap(*current_, *staged);
  FreeDocumentData(staged.get(), Context());
  RestoreGraphs(CapacitancePlot(), ConductancePlot(), redo_graphs_, current_.get());
  OnRecordRestored();
}

// Any index other than the two graph numbers answers null; RescaleFlag answers 0 and
// SetRescaleFlag does nothing for such an index.
PlotRecord* DocumentModel::Plot(int graph) const {
  if (graph != DOC_GRAPH_CAPACITANCE && graph != DOC_GRAPH_CONDUCTANCE) return nullptr;
  return plots_[graph].get();
}

void DocumentModel::SetRescaleFlag(int graph, int value) {
  if (graph == DOC_GRAPH_CAPACITANCE || graph == DOC_GRAPH_CONDUCTANCE) rescale_[graph] = value;
}

void DocumentModel::RescaleBothGraphs() {
  SetRescaleFlag(DOC_GRAPH_CAPACITANCE, 1);
  SetRescaleFlag(DOC_GRAPH_CONDUCTANCE, 1);
}

int DocumentModel::RescaleFlag(int graph) const {
  return graph == DOC_GRAPH_CAPACITANCE || graph == DOC_GRAPH_CONDUCTANCE ? rescale_[graph] : 0;
}

// Every trailing '*' goes, not only one: "Run 3**" gives "Run 3", and "***" gives "".
std::wstring TrimModifiedMark(const std::wstring& title) {
  size_t n = title.size();
  while (n > 0 && title[n - 1] == L'*') --n;
  return title.substr(0, n);
}

std::wstring DocumentTitle(const std::wstring& text) {
  // A title of exactly 255 characters is still kept.
  if (text.empty() || text.size() > 255) return DOC_PRODUCT_NAME;
  return text;
}

std::wstring ModifiedTitle(const std::wstring& title, bool modified) {
  const std::wstring trimmed = TrimModifiedMark(title);
  return modified ? trimmed + L"*" : trimmed;
}

// Both separators count, and the cut is at the first dot: "C:\data\run.1.vlm" gives "run", and a
// name starting with a dot gives "".
std::wstring TitleFromPath(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return name;
}
