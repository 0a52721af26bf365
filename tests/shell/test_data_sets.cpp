// The data-set accessors of a document.
#include <gtest/gtest.h>

#include <cstring>

#include "doc_fixture.h"
#include "doc_grow.h"
#include "shell/data_sets.h"

using doc_test::AppState;
using doc_test::NewDocument;

// Reads and writes check the set, column and row. Rows 0 to 99 exist, so row 100, column 3, set 2
// or a negative index gives 0.0 on a read. Row 99 of the first measured column holds the top of
// the sweep, 1e8.
TEST(DataSetAccess, ValuesMasksAndTheirLimits) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  EXPECT_EQ(m.GetValue(DOC_SET_DATA, 0, 99), 1e8);
  EXPECT_EQ(m.GetValue(DOC_SET_DATA, 0, 100), 0.0);
  EXPECT_EQ(m.GetValue(2, 0, 0), 0.0);
  EXPECT_EQ(m.GetValue(DOC_SET_DATA, 3, 0), 0.0);
  EXPECT_EQ(m.GetValue(DOC_SET_DATA, -1, 0), 0.0);
  EXPECT_EQ(m.GetValue(DOC_SET_FIT, 0, -1), 0.0);
  // Setters return 1 when the value is stored and 0 when the position is refused.
  EXPECT_EQ(m.SetValue(DOC_SET_FIT, 2, 5, 2.5e-9), 1);
  EXPECT_EQ(m.GetValue(DOC_SET_FIT, 2, 5), 2.5e-9);
  EXPECT_EQ(m.SetValue(DOC_SET_FIT, 2, 100, 1.0), 0);
  EXPECT_EQ(m.SetValue(-1, 0, 0, 1.0), 0);
  // Each point of a new column starts with mask 0xFF, and an out-of-range row reads as 0.
  EXPECT_EQ(m.GetMask(DOC_SET_DATA, 1, 0), 0xFF);
  EXPECT_EQ(m.GetMask(DOC_SET_DATA, 1, 100), 0);
  // The row count is the column's length, or 0 for a column the set lacks.
  EXPECT_EQ(m.GetRowCount(DOC_SET_FIT, 2), 100);
  EXPECT_EQ(m.GetRowCount(DOC_SET_FIT, 3), 0);
}

// Only some masks clear the column's empty flag: 0x0F leaves it at 0xFF while 0x10 clears it, and
// the mask is stored either way.
TEST(DataSetAccess, ValidMaskClearsTheEmptyColumnFlag) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  DataColumn& f = doc.data()->data[0];
  ASSERT_EQ(f.empty, 0xFF);
  EXPECT_EQ(m.SetMask(DOC_SET_DATA, 0, 3, 0x0F), 1);
  EXPECT_EQ(f.empty, 0xFF);
  EXPECT_EQ(m.SetMask(DOC_SET_DATA, 0, 3, 0x10), 1);
  EXPECT_EQ(f.empty, 0);
  EXPECT_EQ(m.GetMask(DOC_SET_DATA, 0, 3), 0x10);
  DataColumn& fit_f = doc.data()->fit[0];
  // ClearColumnEmptyFlag clears the flag directly and refuses column 3, which the set lacks.
  EXPECT_EQ(m.ClearColumnEmptyFlag(DOC_SET_FIT, 0), 1);
  EXPECT_EQ(fit_f.empty, 0);
  EXPECT_EQ(m.ClearColumnEmptyFlag(DOC_SET_FIT, 3), 0);
}

// Mode 0x00 gives the label and 0x10 the name. Mode 0x20 puts the name and a role letter in
// brackets before the label: X for kind 0x10, Y for 0x20, none for 0x30, so column B of kind 0x20
// reads "[BY] CP (F)". 0x2F acts like 0x20, and mode 0x30 returns 1 yet writes nothing.
TEST(DataSetAccess, HeadingsByMode) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  struct Case {
    int set, column;
    uint8_t kind, mode;
    const wchar_t* heading;
  } cases[] = {
      {DOC_SET_DATA, 1, 0x20, 0x00, L"CP (F)"},        {DOC_SET_DATA, 1, 0x20, 0x10, L"B"},
      {DOC_SET_DATA, 1, 0x20, 0x20, L"[BY] CP (F)"},   {DOC_SET_FIT, 0, 0x10, 0x20, L"[AX] F(Hz)"},
      {DOC_SET_FIT, 2, 0x30, 0x2F, L"[C] G/w (F)"},    {DOC_SET_DATA, 2, 0x20, 0x30, L"unchanged"},
  };
  for (const Case& c : cases) {
    DataColumn* col = m.GetColumn(c.set, c.column, 0);
    col->kind = c.kind;
    col->heading = c.mode;
    // The buffer is preset so that a mode which writes nothing shows up as "unchanged".
    wchar_t text[DOC_HEADING_CHARS] = L"unchanged";
    EXPECT_EQ(m.GetColumnHeading(c.set, c.column, text), 1);
    EXPECT_STREQ(text, c.heading);
  }
  wchar_t text[DOC_HEADING_CHARS] = L"x";
  // A column outside the set returns 0.
  EXPECT_EQ(m.GetColumnHeading(DOC_SET_DATA, 5, text), 0);
  wchar_t format[DOC_FORMAT_CHARS];
  EXPECT_EQ(m.GetColumnFormat(DOC_SET_DATA, 1, format), 1);
  EXPECT_STREQ(format, L"%.2e");
}

TEST(DataSetAccess, ColumnsModelsAndCounts) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  int count = -1;
  // GetColumns returns the set's own array with its count, or null with a count of 0 for an
  // unknown set.
  EXPECT_EQ(m.GetColumns(DOC_SET_FIT, &count), doc.data()->fit);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(m.GetColumns(2, &count), nullptr);
  EXPECT_EQ(count, 0);
  // With a nonzero third argument the column is found by id within the set and the index is
  // ignored. Id 5 is the second fit column; id 2 exists only in the measured set, so the fit set
  // gives null. With id 0 the index chooses the column.
  EXPECT_EQ(m.GetColumn(DOC_SET_FIT, 0, 5), &doc.data()->fit[1]);
  EXPECT_EQ(m.GetColumn(DOC_SET_FIT, 0, 2), nullptr);  // id 2 is a measured column
  EXPECT_EQ(m.GetColumn(DOC_SET_DATA, 2, 0), &doc.data()->data[2]);
  // Statistics are kept only for measured columns, one record per column.
  EXPECT_EQ(m.GetColumnStatistics(DOC_SET_DATA, 2), &doc.data()->stats[2]);
  EXPECT_EQ(m.GetColumnStatistics(DOC_SET_FIT, 0), nullptr);
  // Only two fit models exist, at indexes 0 and 1.
  EXPECT_EQ(m.GetFitModel(0), &doc.data()->models[0]);
  EXPECT_EQ(m.GetFitModel(1), &doc.data()->models[1]);
  EXPECT_EQ(m.GetFitModel(2), nullptr);
  EXPECT_EQ(m.GetFitModel(-1), nullptr);
  EXPECT_EQ(m.GetFitColumnCount(DOC_SET_FIT), 3);
  EXPECT_EQ(m.GetFitColumnCount(DOC_SET_DATA), 0);
  EXPECT_EQ(m.GetFitColumnCount(), 3);
  // Each call hands back the same flag pointer, so a caller can keep it.
  EXPECT_EQ(m.GetBusyFlag(), m.GetBusyFlag());
}

TEST(DataSetRows, InsertAndDelete) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  DocumentData* d = doc.data();
  d->data[1].values[5] = 5.0;
  d->data[1].values[6] = 6.0;
  // InsertRow adds a zero row after the given one in every column of the set and returns its
  // index. After row 5 the new row is 6 with mask 0xFF, and the old row 6 moves to 7. The fit set
  // keeps its 100 rows.
  EXPECT_EQ(m.InsertRow(DOC_SET_DATA, 5), 6);
  for (const DataColumn& c : d->data) {
    EXPECT_EQ(c.length, 101);
    EXPECT_EQ(c.values[6], 0.0);
    EXPECT_EQ(c.status[6], 0xFF);
  }
  EXPECT_EQ(d->data[1].values[7], 6.0);
  EXPECT_EQ(d->fit[0].length, 100);
  // DeleteRow removes that row from each column of the set and returns its index, so 6.0 is back
  // at row 6.
  EXPECT_EQ(m.DeleteRow(DOC_SET_DATA, 6), 6);
  for (const DataColumn& c : d->data) EXPECT_EQ(c.length, 100);
  EXPECT_EQ(d->data[1].values[6], 6.0);
  // Row 100 lies past the last row and set 3 does not exist, so each call returns -1.
  EXPECT_EQ(m.InsertRow(DOC_SET_DATA, 100), -1);
  EXPECT_EQ(m.DeleteRow(DOC_SET_DATA, 100), -1);
  EXPECT_EQ(m.InsertRow(3, 0), -1);
  // Inserting after the last row, 99, appends row 100.
  EXPECT_EQ(m.InsertRow(DOC_SET_FIT, 99), 100);  // after the last row
  EXPECT_EQ(d->fit[2].length, 101);
}

TEST(DataSetRows, ASetIsNeverLeftHalfChanged) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  DocumentData* d = doc.data();
  // The last column is shorter than the point: no column may change.
  MathContext& ctx = app.ctx;
  ctx.status = 0;
  // Points 50 to 99 are dropped here, which leaves the third column 50 long.
  ASSERT_EQ(ml_vector_rem(&d->data[2], 50, 99, &ctx), 0);
  // Row 60 exists in the first two columns but not in the third, so the whole set is refused and
  // no column changes length.
  EXPECT_EQ(m.InsertRow(DOC_SET_DATA, 60), -1);
  EXPECT_EQ(m.DeleteRow(DOC_SET_DATA, 60), -1);
  EXPECT_EQ(d->data[0].length, 100);
  EXPECT_EQ(d->data[1].length, 100);
  EXPECT_EQ(d->data[2].length, 50);
  // A full column refuses the row for the whole set.
  ASSERT_TRUE(doc_test::grow_column(&d->fit[1], ML_MAX_POINTS, 1.0, &ctx));
  EXPECT_EQ(m.InsertRow(DOC_SET_FIT, 0), -1);
  EXPECT_EQ(d->fit[0].length, 100);
  EXPECT_EQ(d->fit[1].length, ML_MAX_POINTS);
}

TEST(DataSetRows, TheLastRowStays) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  DocumentData* d = doc.data();
  // Deleting from the top down keeps each index valid, and every call returns the row it removed.
  for (int i = 99; i > 0; --i) ASSERT_EQ(m.DeleteRow(DOC_SET_FIT, i), i);
  // A set keeps at least one row: deleting the only one is refused, and the buffers, labels and
  // ids stay.
  EXPECT_EQ(m.DeleteRow(DOC_SET_FIT, 0), -1);
  for (const DataColumn& c : d->fit) {
    EXPECT_EQ(c.length, 1);
    EXPECT_NE(c.values, nullptr);
  }
  EXPECT_STREQ(d->fit[1].label, L"CP (F)");
  EXPECT_EQ(d->fit[2].id, 6);
}

TEST(DataSetSort, SortsTheSetAndLogs) {
  AppState app;
  NewDocument doc(app);
  DocumentModel& m = doc.model;
  DocumentData* d = doc.data();
  // The CP column runs from 100 down to 1, so its smallest value sits at row 99.
  for (int i = 0; i < 100; ++i) d->data[1].values[i] = 100 - i;
  // moves marks the columns reordered with the key: the first two move and the third stays.
  const uint8_t moves[3] = {1, 1, 0};
  // Column 1 is the key, and with 0 as the third argument it ends ascending. Row 99 comes first
  // and brings its frequency of 1e8 with it.
  EXPECT_EQ(m.SortColumns(DOC_SET_DATA, 1, 0, moves), 1);
  EXPECT_EQ(d->data[1].values[0], 1.0);
  EXPECT_EQ(d->data[0].values[0], 1e8);  // moved with the key
  // A sort writes one log line, stamped with 1, box 0 and pane -1.
  ASSERT_EQ(app.log.entries.size(), 1u);
  EXPECT_EQ(app.log.entries[0].text, L"Column sorting done.\r\n");
  EXPECT_EQ(app.log.entries[0].stamp, 1);
  EXPECT_EQ(app.log.entries[0].box, 0);
  EXPECT_EQ(app.log.entries[0].pane, -1);

  MathContext& ctx = app.ctx;
  ctx.status = 0;
  // Dropping points 0 to 9 leaves a moving column 90 long against the key's 100.
  ASSERT_EQ(ml_vector_rem(&d->data[0], 0, 9, &ctx), 0);  // a moving column of another length
  // The sort is then refused with 0 and logs an error line that keeps the same line ending.
  EXPECT_EQ(m.SortColumns(DOC_SET_DATA, 1, 1, moves), 0);
  ASSERT_EQ(app.log.entries.size(), 2u);
  EXPECT_EQ(app.log.entries[1].text.rfind(L"Column sorting error: ", 0), 0u);
  EXPECT_EQ(app.log.entries[1].text.substr(app.log.entries[1].text.size() - 2), L"\r\n");
  // Column 3 as the key lies outside the set and is refused.
  EXPECT_EQ(m.SortColumns(DOC_SET_DATA, 3, 0, moves), 0);
}
