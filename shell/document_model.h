// What one admittance document holds beyond its windows: the current data
// record with its undo and redo copies, the capacitance and conductance
// graphs, the document's flags and its own path, and the steps that make a
// new document. The document class of the application builds on it. Qt-free.
#pragma once

#include <memory>
#include <string>

#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"
#include "shell/data_sets.h"
#include "shell/document_data.h"
#include "shell/graph_undo.h"

inline constexpr int DOC_GRAPH_CAPACITANCE = 0;
inline constexpr int DOC_GRAPH_CONDUCTANCE = 1;

class DocumentModel : public DataSets {
 public:
  DocumentModel(MathContext* ctx, velamor::OutputLog* log);
  ~DocumentModel() override;
  DocumentModel(const DocumentModel&) = delete;
  DocumentModel& operator=(const DocumentModel&) = delete;

  // Gives the document its current record (made once, then reused),
  // zeroed, and empties the undo and redo records, which are made only when
  // a first snapshot needs them. False when the record cannot be made.
  bool InitDocumentData();
  // The two graphs as copies of the default graph with a new document's
  // titles, axes and curve styles. False when a record cannot be made.
  bool CreatePlots(PlotRecord* default_graph);
  // A new document's record: number, header, models and the six columns.
  // Logs "Couldn't create new document: insufficient memory." and answers
  // false when a column cannot be made.
  bool MakeNewDocument(int number, const FitDefaults& defaults);
  // The measured curves of both graphs (a new or imported document).
  void AddMeasuredCurves();

  // Frees every column of the three records, zeroes them, clears the flags,
  // the handed-over path and the own path; next column id 1.
  void ClearDocumentData();

  // Undo snapshot: undo available := the deep copy of the current record
  // into the undo record; redo available := 0. Answers the copy's result.
  // The graphs' fit curves and tool texts go with each copy (graph_undo.h).
  int SaveUndoState();
  void Undo();
  void Redo();
  // The measured columns may have changed since the undo snapshot: the
  // models whose points changed lose their fit results (every model, where
  // there is no snapshot to compare with).
  void ForgetResultsChangedSinceSnapshot();
  bool CanUndo() const { return undo_available_ != 0 && undo_ != nullptr; }
  bool CanRedo() const { return redo_available_ != 0 && redo_ != nullptr; }

  PlotRecord* CapacitancePlot() const { return plots_[DOC_GRAPH_CAPACITANCE].get(); }
  PlotRecord* ConductancePlot() const { return plots_[DOC_GRAPH_CONDUCTANCE].get(); }
  PlotRecord* Plot(int graph) const;
  DocumentData* UndoRecord() const { return undo_.get(); }
  DocumentData* RedoRecord() const { return redo_.get(); }

  int32_t* GetBusyFlag() { return &busy_; }
  int32_t* DataChangedFlag() { return &data_changed_; }
  void SetRescaleFlag(int graph, int value);
  int RescaleFlag(int graph) const;
  // Both graphs rescale to the data at their next drawing (after an import
  // or a copy of another document's data).
  void RescaleBothGraphs();
  int calculated = 0;
  int32_t frames_placed = 0;

  // The file that Save writes; empty for a new or imported document.
  const std::wstring& OwnPath() const { return own_path_; }
  void SetOwnPath(const std::wstring& path) { own_path_ = path; }
  std::wstring GetFilePath() const { return own_path_; }

  // The ASCII file that the next new document imports, its whole path.
  int import_on_new = 0;
  std::wstring handed_over_path;

 protected:
  // Called after Undo and Redo changed the record: the views redraw.
  virtual void OnRecordRestored() {}

 private:
  // Makes an undo or redo record, zeroed, when there is none yet.
  static bool MakeSpare(std::unique_ptr<DocumentData>& spare);

  std::unique_ptr<DocumentData> current_;
  std::unique_ptr<DocumentData> undo_;
  std::unique_ptr<DocumentData> redo_;
  std::unique_ptr<PlotRecord> plots_[2];
  GraphUndoPart undo_graphs_;
  GraphUndoPart redo_graphs_;
  int32_t undo_available_ = 0;
  int32_t redo_available_ = 0;
  int32_t busy_ = 0;
  int32_t data_changed_ = 0;
  int32_t rescale_[2] = {0, 0};
  std::wstring own_path_;
};

// ---- Titles -----------------------------------------------------------------

// The title without its trailing run of "*".
std::wstring TrimModifiedMark(const std::wstring& title);
// A document title: an empty title or one longer than 255 characters
// becomes "Velamor".
std::wstring DocumentTitle(const std::wstring& text);
// The title with the modified mark: the trimmed title, with "*" when set.
std::wstring ModifiedTitle(const std::wstring& title, bool modified);
// The file name of a path (after its last '/' or '\'), cut at its first dot.
std::wstring TitleFromPath(const std::wstring& path);
