// A new document's record and graphs, the deep copy, undo and redo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "doc_fixture.h"
#include "shell/document_data.h"
#include "shell/document_model.h"

using doc_test::AppState;
using doc_test::NewDocument;

namespace {

// One expected column: name, id, kind, the id of its set's X column, the id of its partner in the
// other set, label and format.
struct ColumnRow {
  const wchar_t* name;
  int id;
  uint8_t kind;
  int xid;
  int pairid;
  const wchar_t* label;
  const wchar_t* format;
};

// Also requires no link and no mark, 100 points, and mask 0xFF on each point. ASSERT leaves the
// helper at the first bad point, so one broken column does not flood the output.
void expect_column(const DataColumn& c, const ColumnRow& row) {
  EXPECT_STREQ(c.name, row.name);
  EXPECT_EQ(c.id, row.id);
  EXPECT_EQ(c.kind, row.kind);
  EXPECT_EQ(c.xid, row.xid);
  EXPECT_EQ(c.pairid, row.pairid);
  EXPECT_EQ(c.linkid, 0);
  EXPECT_EQ(c.mark, 0);
  EXPECT_STREQ(c.label, row.label);
  EXPECT_STREQ(c.format, row.format);
  EXPECT_EQ(c.length, 100);
  for (int i = 0; i < c.length; ++i) ASSERT_EQ(c.status[i], 0xFF) << row.id << " point " << i;
}

}  // namespace

TEST(NewDocument, ColumnsIdsLinksLabelsAndFormats) {
  AppState app;
  NewDocument doc(app);
  const DocumentData* d = doc.data();
  // Measured columns have ids 1 to 3 and fit columns 4 to 6. pairid links each column to its
  // partner in the other set, such as 2 with 5. xid names the set's X column: 1 for measured Y
  // columns, 4 for fit ones, and 0 for the X columns.
  const ColumnRow rows[6] = {
      {L"A", 1, 0x10, 0, 4, L"F(Hz)", L"%.1e"},   {L"B", 2, 0x20, 1, 5, L"CP (F)", L"%.2e"},
      {L"C", 3, 0x20, 1, 6, L"G/w (F)", L"%.2e"}, {L"A", 4, 0x10, 0, 1, L"F(Hz)", L"%.1e"},
      {L"B", 5, 0x20, 4, 2, L"CP (F)", L"%.2e"},  {L"C", 6, 0x20, 4, 3, L"G/w (F)", L"%.2e"},
  };
  for (int i = 0; i < 3; ++i) expect_column(d->data[i], rows[i]);
  for (int i = 0; i < 3; ++i) expect_column(d->fit[i], rows[3 + i]);
  // next_id is one past the highest id given out, which is 6.
  EXPECT_EQ(d->next_id, 7);
  EXPECT_EQ(d->data_count, 3);
  EXPECT_EQ(d->fit_count, 3);
  EXPECT_EQ(d->number, 1);
  // Placeholder columns; a column plotted as Y holds data for the plot library.
  EXPECT_EQ(d->data[0].empty, 0xFF);
  EXPECT_EQ(d->fit[1].empty, 0xFF);
  EXPECT_EQ(d->data[1].empty, 0);
}

TEST(NewDocument, FrequencySweepOfSixDecades) {
  AppState app;
  NewDocument doc(app);
  const DataColumn& f = doc.data()->data[0];
  EXPECT_EQ(f.values[0], 100.0);
  EXPECT_EQ(f.values[99], 1e8);
  // Points are spaced evenly on a log scale: point i is 10^(2 + 6i/99), so point 33 is 10^4. The
  // ends are compared exactly and the rest within a relative 1e-13.
  for (int i = 1; i < 99; ++i) EXPECT_NEAR(f.values[i] / std::pow(10.0, 2.0 + 6.0 * i / 99.0), 1.0, 1e-13) << i;
  for (int i = 0; i < 100; ++i) {
    // The fit X column starts as a copy of the sweep, while both Y columns checked here start at
    // zero.
    EXPECT_EQ(doc.data()->fit[0].values[i], f.values[i]);
    EXPECT_EQ(doc.data()->data[1].values[i], 0.0);
    EXPECT_EQ(doc.data()->fit[2].values[i], 0.0);
  }
}

TEST(NewDocument, HeaderAndModels) {
  AppState app;
  // The second argument sets the document number, 4 here.
  NewDocument doc(app, 4);
  const DocumentData* d = doc.data();
  EXPECT_EQ(d->header.version, 0x2040u);
  EXPECT_STREQ(d->header.product, L"Velamor");
  EXPECT_STREQ(d->header.description, L"Admittance Spectroscopy Analysis software.");
  EXPECT_STREQ(d->header.owner, L"Morvangel");
  EXPECT_EQ(std::wcslen(d->header.build_date), 11u);  // "Mmm dd yyyy"
  EXPECT_EQ(std::wcslen(d->header.build_time), 8u);   // "hh:mm:ss"
  EXPECT_EQ(d->header.reserved_text[0], L'\0');
  EXPECT_EQ(d->number, 4);
  // Both models start from the same eight parameters, all marked free, with 10 iterations, lambda
  // 10 and all 100 points.
  const double start[8] = {10.0, 1e-7, 1e-9, 1e-9, 1e-9, 1e-6, 1e-9, 1e-4};
  for (int m = 0; m < 2; ++m) {
    const FitModel& model = d->models[m];
    EXPECT_EQ(model.code, m == 0 ? 85 : 86);
    // yid is 2 for model 0 and 3 for model 1, the ids of the measured CP and G/w columns.
    EXPECT_EQ(model.yid, m == 0 ? 2 : 3);
    EXPECT_EQ(model.count, 8);
    EXPECT_EQ(model.points, 100);
    EXPECT_EQ(model.iterations, 10);
    EXPECT_EQ(model.lambda, 10.0);
    for (int p = 0; p < 8; ++p) {
      EXPECT_EQ(model.parameters[p], start[p]);
      EXPECT_EQ(model.free_flags[p], 1);
    }
  }
}

TEST(NewDocument, GraphsFromTheDefaultGraph) {
  AppState app;
  // The default graph is changed first, so the test can see what the new document's graphs take
  // from it.
  app.default_graph->axis[PL_AXIS_LEFT].log = 1;
  app.default_graph->background = pl_rgb(1, 2, 3);
  NewDocument doc(app);
  for (int g = 0; g < 2; ++g) {
    const PlotRecord* p = doc.model.Plot(g);
    SCOPED_TRACE(g);
    EXPECT_STREQ(p->title.text, g == 0 ? L"CP" : L"G/w (F)");
    EXPECT_EQ(p->title_shown, 0);
    // The background comes from the default graph, while titles, axis ranges and formats are set
    // separately for each graph.
    EXPECT_EQ(p->background, pl_rgb(1, 2, 3));
    const PlotAxis& bottom = p->axis[PL_AXIS_BOTTOM];
    EXPECT_STREQ(bottom.title.text, L"F (Hz)");
    EXPECT_EQ(bottom.minimum, 100.0);
    EXPECT_EQ(bottom.maximum, 1e7);
    EXPECT_STREQ(bottom.format, L"%.1e");
    EXPECT_EQ(bottom.log, 1);
    const PlotAxis& left = p->axis[PL_AXIS_LEFT];
    EXPECT_STREQ(left.title.text, g == 0 ? L"CP (F)" : L"G/w (F)");
    EXPECT_EQ(left.minimum, g == 0 ? 1e-12 : 1e-9);
    EXPECT_EQ(left.maximum, g == 0 ? 1e-8 : 0.001);
    EXPECT_STREQ(left.format, g == 0 ? L"%.2e" : L"%.3f");
    EXPECT_EQ(left.log, 1);
    // Curve 0 draws blue markers with no line, and curve 1 draws a red line with no markers.
    EXPECT_EQ(p->curve[0].line.style, 0);
    EXPECT_EQ(p->curve[0].marker.style, 0x20);
    EXPECT_EQ(p->curve[0].marker.width, 2);
    EXPECT_EQ(p->curve[0].marker.color, pl_rgb(0, 0, 255));
    EXPECT_EQ(p->curve[1].line.style, 0x11);
    EXPECT_EQ(p->curve[1].line.width, 2);
    EXPECT_EQ(p->curve[1].line.color, pl_rgb(255, 0, 0));
    EXPECT_EQ(p->curve[1].marker.style, 0);
    // The measured curve of each graph.
    ASSERT_EQ(p->curve_count, 1);
    EXPECT_EQ(p->curve[0].x, &doc.data()->data[0]);
    EXPECT_EQ(p->curve[0].y, &doc.data()->data[g == 0 ? 1 : 2]);
  }
  // The capacitance graph's left axis follows the default graph.
  app.default_graph->axis[PL_AXIS_LEFT].log = 0;
  NewDocument linear(app);
  // With the default graph made linear, only the capacitance graph's left axis follows it. The
  // conductance graph stays logarithmic.
  EXPECT_EQ(linear.model.CapacitancePlot()->axis[PL_AXIS_LEFT].log, 0);
  EXPECT_EQ(linear.model.ConductancePlot()->axis[PL_AXIS_LEFT].log, 1);
}

TEST(CopyDocumentData, DeepCopyOfEveryPart) {
  AppState app;
  NewDocument src(app), dst(app, 2);
  DocumentData* s = src.data();
  // Each part is changed in the source, so a copy that skipped any of them would fail below.
  ml_copy_text(s->note, L"a note", DOC_NOTE_CHARS);
  s->reserved[7] = 9;
  s->stats[1].mean = 3.5;
  s->models[1].result = 0.25;
  s->data[1].values[5] = 1e-9;
  // The copy returns 1 and replaces the destination's number with the source's, 1 here.
  ASSERT_EQ(CopyDocumentData(dst.data(), s, &app.ctx), 1);
  const DocumentData* d = dst.data();
  EXPECT_EQ(d->number, 1);
  EXPECT_STREQ(d->note, L"a note");
  EXPECT_EQ(d->reserved[7], 9);
  EXPECT_EQ(d->stats[1].mean, 3.5);
  EXPECT_EQ(d->models[1].result, 0.25);
  EXPECT_EQ(d->data[1].values[5], 1e-9);
  // The points are copied into a buffer of their own, not shared with the source.
  EXPECT_NE(d->data[1].values, s->data[1].values);
  EXPECT_EQ(d->fit_count, 3);
  EXPECT_EQ(d->fit[2].id, 6);
}

// A data count of 0 or 4, or a fit count of -1 or 4, is refused with 0. The destination then keeps
// its number and its points.
TEST(CopyDocumentData, RefusedSourcesChangeNothing) {
  AppState app;
  NewDocument src(app), dst(app, 2);
  struct Case {
    int data_count, fit_count;
  } cases[] = {{0, 3}, {4, 3}, {3, -1}, {3, 4}};
  for (const Case& c : cases) {
    src.data()->data_count = c.data_count;
    src.data()->fit_count = c.fit_count;
    EXPECT_EQ(CopyDocumentData(dst.data(), src.data(), &app.ctx), 0);
    EXPECT_EQ(dst.data()->number, 2);
    EXPECT_EQ(dst.data()->data[0].length, 100);
  }
  src.data()->data_count = 3;
  src.data()->fit_count = 3;
  // A null destination or a null source is refused as well.
  EXPECT_EQ(CopyDocumentData(nullptr, src.data(), &app.ctx), 0);
  EXPECT_EQ(CopyDocumentData(dst.data(), nullptr, &app.ctx), 0);
}

// A fit count of 1 is accepted but yields an empty fit set: no fit column is copied, its buffer
// stays null, and the models are not taken from the source.
TEST(CopyDocumentData, OneFitColumnGivesNoFitColumnsAndNoModels) {
  AppState app;
  NewDocument src(app), dst(app, 2);
  src.data()->fit_count = 1;
  src.data()->models[0].result = 7.0;
  ASSERT_EQ(CopyDocumentData(dst.data(), src.data(), &app.ctx), 1);
  EXPECT_EQ(dst.data()->fit_count, 0);
  EXPECT_EQ(dst.data()->fit[0].values, nullptr);
  EXPECT_NE(dst.data()->models[0].result, 7.0);
  src.data()->fit_count = 3;
}

// The product field is filled with no terminator. The copy keeps one character fewer than the
// field size and ends the text there.
TEST(CopyDocumentData, TextWithoutTerminatorIsCutAtItsField) {
  AppState app;
  NewDocument src(app), dst(app, 2);
  for (wchar_t& c : src.data()->header.product) c = L'x';
  ASSERT_EQ(CopyDocumentData(dst.data(), src.data(), &app.ctx), 1);
  EXPECT_EQ(std::wcslen(dst.data()->header.product), size_t(DOC_PRODUCT_CHARS - 1));
}

// One fit column with length 0 makes the whole copy return 0. The saved record is written back
// afterwards.
TEST(CopyDocumentData, FailsWhenAColumnCannotBeCopied) {
  AppState app;
  NewDocument src(app), dst(app, 2);
  // A column record without points cannot be re-created.
  DataColumn saved = src.data()->fit[2];
  src.data()->fit[2].length = 0;
  EXPECT_EQ(CopyDocumentData(dst.data(), src.data(), &app.ctx), 0);
  src.data()->fit[2] = saved;
}

// ---- Undo and redo ------------------------------------------------------------------

TEST(UndoRedo, StateTable) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  DataColumn* cp = &doc.data()->data[1];
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.CanRedo());

  // SaveUndoState keeps a single snapshot of the document and makes undo available.
  ASSERT_EQ(m.SaveUndoState(), 1);
  cp->values[3] = 42.0;
  EXPECT_TRUE(m.CanUndo());
  EXPECT_FALSE(m.CanRedo());

  // Undo brings back the snapshot, so the change to row 3 is gone and redo becomes available.
  m.Undo();
  EXPECT_EQ(cp->values[3], 0.0);
  EXPECT_FALSE(m.CanUndo());
  EXPECT_TRUE(m.CanRedo());

  m.Undo();  // no longer available: nothing happens
  EXPECT_EQ(cp->values[3], 0.0);

  // Redo restores the state from before the undo, 42.0.
  m.Redo();
  EXPECT_EQ(cp->values[3], 42.0);
  EXPECT_TRUE(m.CanUndo());
  EXPECT_FALSE(m.CanRedo());

  m.Undo();
  EXPECT_TRUE(m.CanRedo());
  ASSERT_EQ(m.SaveUndoState(), 1);  // a snapshot clears redo
  EXPECT_FALSE(m.CanRedo());
}

TEST(UndoRedo, GraphsKeepDrawingFromTheSameColumnRecords) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  DataColumn* f = &doc.data()->data[0];
  ASSERT_EQ(m.SaveUndoState(), 1);
  // After the inserted row, the sweep column is 101 long.
  ASSERT_EQ(m.InsertRow(DOC_SET_DATA, 10), 11);
  EXPECT_EQ(f->length, 101);
  // Undo writes the snapshot back into the same column records. The graph curves still point at
  // data[0] and data[1], and those again hold the old 100 points.
  m.Undo();
  EXPECT_EQ(m.CapacitancePlot()->curve[0].x, f);
  EXPECT_EQ(m.CapacitancePlot()->curve[0].y, &doc.data()->data[1]);
  EXPECT_EQ(f->length, 100);
  EXPECT_EQ(doc.data()->data[1].length, 100);
  EXPECT_EQ(f->values[99], 1e8);
}

TEST(UndoRedo, FailedSnapshotLeavesUndoUnavailable) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  ASSERT_EQ(m.SaveUndoState(), 1);
  DataColumn saved = doc.data()->fit[1];
  doc.data()->fit[1].length = 0;  // cannot be copied
  // A failed snapshot returns 0 and also drops the good one taken before it, so undo becomes
  // unavailable and Undo changes nothing.
  EXPECT_EQ(m.SaveUndoState(), 0);
  doc.data()->fit[1] = saved;
  EXPECT_FALSE(m.CanUndo());
  doc.data()->data[1].values[0] = 5.0;
  m.Undo();
  EXPECT_EQ(doc.data()->data[1].values[0], 5.0);
  EXPECT_EQ(doc.data()->data[1].length, 100);
}

TEST(UndoRedo, UndoRecordWithoutMeasuredColumnsDoesNothing) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  ASSERT_EQ(m.SaveUndoState(), 1);
  // The snapshot is made to hold no measured columns. Undo then restores nothing and leaves both
  // undo and redo unavailable.
  m.UndoRecord()->data_count = 0;
  doc.data()->data[2].values[1] = 8.0;
  m.Undo();
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.CanRedo());
  EXPECT_EQ(doc.data()->data[2].values[1], 8.0);
  m.UndoRecord()->data_count = 3;
}

TEST(UndoRedo, ClearDocumentDataEmptiesEverything) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  m.SaveUndoState();
  m.SetOwnPath(L"/tmp/x.vlm");
  m.import_on_new = 1;
  m.handed_over_path = L"/tmp/a.txt";
  *m.GetBusyFlag() = 1;
  m.SetRescaleFlag(1, 1);
  // ClearDocumentData nulls the points and resets next_id to 1. It also empties the undo snapshot
  // and resets the busy flag, the rescale flag, the own path, import_on_new and handed_over_path.
  m.ClearDocumentData();
  EXPECT_EQ(doc.data()->data[0].values, nullptr);
  EXPECT_EQ(doc.data()->data_count, 0);
  EXPECT_EQ(doc.data()->next_id, 1);
  EXPECT_EQ(m.UndoRecord()->data[0].values, nullptr);
  EXPECT_FALSE(m.CanUndo());
  EXPECT_EQ(*m.GetBusyFlag(), 0);
  EXPECT_EQ(m.RescaleFlag(1), 0);
  EXPECT_TRUE(m.OwnPath().empty());
  EXPECT_EQ(m.import_on_new, 0);
  EXPECT_TRUE(m.handed_over_path.empty());
}

TEST(DocumentTitles, MarksAndNames) {
  // Every trailing '*' is trimmed, so "*" alone becomes empty.
  EXPECT_EQ(TrimModifiedMark(L"Admittance 3**"), L"Admittance 3");
  EXPECT_EQ(TrimModifiedMark(L"*"), L"");
  // An empty title, or one over 255 characters, falls back to the program name; a 255-character
  // title is kept whole.
  EXPECT_EQ(DocumentTitle(std::wstring(300, L'a')), L"Velamor");
  EXPECT_EQ(DocumentTitle(L""), L"Velamor");
  EXPECT_EQ(DocumentTitle(std::wstring(255, L'a')), std::wstring(255, L'a'));
  // ModifiedTitle adds one '*' only when it is missing, and removes it when the flag is false.
  EXPECT_EQ(ModifiedTitle(L"Admittance 1", true), L"Admittance 1*");
  EXPECT_EQ(ModifiedTitle(L"Admittance 1*", true), L"Admittance 1*");
  EXPECT_EQ(ModifiedTitle(L"Admittance 1*", false), L"Admittance 1");
  // The title is the text after the last '/' or '\\' up to the first '.', so "run.2.vlm" gives
  // "run".
  EXPECT_EQ(TitleFromPath(L"/home/u/run.2.vlm"), L"run");
  EXPECT_EQ(TitleFromPath(L"C:\\data\\probe.csv"), L"probe");
  EXPECT_EQ(TitleFromPath(L"plain"), L"plain");
}
