// The editing rules: how the editor opens, which keys end it, and what an
// edited text stores in the document.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datasheet/cell_editing.h"
#include "mathlib/mathlib.h"
#include "support/test_cell_source.h"

using namespace velamor::datasheet;
using velamor::testing::TestCellSource;
using velamor::testing::TestColumn;

// A key of VK_NONE means a typed character. Such a character replaces the cell's whole text,
// except '\b', which deletes the last character. ch is compared only for replacing cases.
TEST(CellEditing, FirstKeyRules) {
  struct Case {
    unsigned key;
    wchar_t ch;
    bool select_all, delete_last, replace, by_key;
  } cases[] = {
      {VK_LBUTTON, 0, false, false, false, false},  // mouse and F2: caret at the end
      {VK_RETURN, 0, false, false, false, true},
      {VK_BACK, 0, false, true, false, true},
      {VK_TAB, 0, true, false, false, true},
      {VK_DOWN, 0, true, false, false, true},
      {VK_PRIOR, 0, true, false, false, true},
      {VK_DELETE, 0, true, false, false, true},     // a key, never a typed full stop
      {VK_NONE, L'2', true, false, true, true},
      {VK_NONE, L'(', true, false, true, true},     // same code as the Down key, still a character
      {VK_NONE, L'!', true, false, true, true},
      {VK_NONE, L'\'', true, false, true, true},
      {VK_NONE, L' ', true, false, true, true},
      {VK_NONE, L'\b', false, true, false, true},
      {VK_NONE, L'\u00e9', true, false, true, true},
  };
  for (const Case& c : cases) {
    const EditStart s = EditStartFor(c.key, c.ch);
    EXPECT_EQ(s.select_all, c.select_all) << c.key << "/" << static_cast<int>(c.ch);
    EXPECT_EQ(s.delete_last, c.delete_last) << c.key << "/" << static_cast<int>(c.ch);
    EXPECT_EQ(s.replace, c.replace) << c.key << "/" << static_cast<int>(c.ch);
    EXPECT_EQ(s.started_by_key, c.by_key) << c.key << "/" << static_cast<int>(c.ch);
    if (c.replace) {
      EXPECT_EQ(s.ch, c.ch);
    }
  }
}

// The same Up key moves the caret in an edit opened by mouse or F2 but ends an edit opened by a
// key. 0x21 and 0x28 are the Page Up and Down codes, and ending with them moves on to another
// cell. Return, Escape and 0 do not move on.
TEST(CellEditing, EditorKeys) {
  struct Case {
    unsigned key;
    bool ctrl, by_key;
    EditorKey action;
  } cases[] = {
      {VK_UP, false, false, EditorKey::Default},  {VK_UP, false, true, EditorKey::End},
      {VK_DOWN, true, false, EditorKey::End},     {VK_NEXT, false, true, EditorKey::End},
      {VK_HOME, false, true, EditorKey::Default}, {'V', true, false, EditorKey::End},
      {VK_CONTROL, true, false, EditorKey::End},  {'V', false, false, EditorKey::Default},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorKeyAction(c.key, c.ctrl, c.by_key), c.action) << c.key;
  for (unsigned k : {static_cast<unsigned>(VK_TAB), 0x21u, 0x28u, static_cast<unsigned>(VK_DELETE)})
    EXPECT_TRUE(EndingKeyMovesOn(k)) << k;
  for (unsigned k : {0u, static_cast<unsigned>(VK_RETURN), static_cast<unsigned>(VK_ESCAPE), 'V' + 0u})
    EXPECT_FALSE(EndingKeyMovesOn(k)) << k;
}

namespace {

// A cell is {set, row, column}, with row 0 and column 0 as headings. {0, 2, 1} therefore writes
// col(0).values[1], and {0, 3, 2} writes col(1).values[2].
struct Doc {
  TestCellSource source;
  MathCellEvaluator evaluator;
  CellEditing editing{&source, &evaluator};
  Doc() { source.sets[0] = TestCellSource::Columns(2, 4); }
  const TestColumn& col(int c) const { return source.sets[0][static_cast<size_t>(c)]; }
};

}  // namespace

// The stored value is rounded to the column's format. For example, %.2e turns 12345 into 1.23e4,
// which is 12300. One snapshot is taken before the store and holds the old 1.0.
TEST(CellEditing, StoredValuesKeepTheFormatsPrecision) {
  struct Case {
    const wchar_t* format;
    const wchar_t* typed;
    double stored;
  } cases[] = {
      {L"%.3f", L"1/3", 0.333},     {L"%.3f", L"2", 2.0},         {L"%.9f", L"2*pi()", 6.283185307},
      {L"%.2e", L"12345", 12300.0}, {L"%.3f", L"-1.5+0.25", -1.25},
  };
  for (const Case& c : cases) {
    Doc d;
    d.source.sets[0][0].format = c.format;
    EXPECT_EQ(d.editing.FinishEdit(EditCell{0, 2, 1}, c.typed, nullptr), StoreResult::Stored) << c.typed;
    EXPECT_DOUBLE_EQ(d.col(0).values[1], c.stored) << c.typed;
    EXPECT_TRUE(d.source.modified);
    EXPECT_EQ(d.source.undo_snapshots, 1);
    EXPECT_EQ(d.source.undo_copy[0][0].values[1], 1.0) << "the snapshot holds the value before";
  }
}

// "1" and "1.000" both equal the value the cell shows, so they store nothing. In every case
// data_changed rises once. A refusal gives a message and keeps placeholder, while every other case
// clears it.
TEST(CellEditing, UnchangedEmptyAndRefusedTexts) {
  struct Case {
    const wchar_t* typed;
    StoreResult result;
  } cases[] = {
      {L"", StoreResult::Unchanged},         // a cleared editor stores nothing
      {L"1", StoreResult::Unchanged},        // the text the cell shows
      {L"1.000", StoreResult::Unchanged},    // the same value as the cell shows it
      {L"2*", StoreResult::Refused},
      {L"1/0", StoreResult::Refused},        // infinity is not stored
      {L"sqrt(-1)", StoreResult::Refused},   // nor not-a-number
      {L"hello", StoreResult::Refused},
  };
  for (const Case& c : cases) {
    Doc d;
    std::wstring message;
    EXPECT_EQ(d.editing.FinishEdit(EditCell{0, 2, 1}, c.typed, &message), c.result) << c.typed;
    EXPECT_EQ(d.col(0).values[1], 1.0) << c.typed;
    EXPECT_EQ(d.source.undo_snapshots, 0) << c.typed;
    EXPECT_FALSE(d.source.modified) << c.typed;
    EXPECT_EQ(d.source.data_changed, 1) << "every ended edit marks the data as changed";
    if (c.result == StoreResult::Refused) {
      EXPECT_FALSE(message.empty()) << c.typed;
      EXPECT_TRUE(d.col(0).placeholder) << c.typed << ": a refused text leaves the column's marks alone";
    } else {
      EXPECT_FALSE(d.col(0).placeholder) << c.typed << ": the column holds data from now on";
    }
  }
}

// Status 0xFF makes the point at row 3 empty, and editing it makes it valid. Status 0x01 on row 4
// makes that point non-editable, as the message says.
TEST(CellEditing, EmptyAndMaskedPoints) {
  Doc d;
  d.source.sets[0][1].status[2] = 0xFF;
  d.source.sets[0][1].status[3] = 0x01;
  EXPECT_EQ(d.editing.FinishEdit(EditCell{0, 3, 2}, L"5", nullptr), StoreResult::Stored);
  EXPECT_EQ(d.col(1).values[2], 5.0);
  EXPECT_EQ(d.col(1).status[2], POINT_VALID) << "an edited empty point becomes valid";
  EXPECT_TRUE(d.editing.IsCellEditable(EditCell{0, 3, 2}, true));
  EXPECT_FALSE(d.editing.IsCellEditable(EditCell{0, 4, 2}, true)) << "a masked point cannot be edited";
  EXPECT_FALSE(d.editing.IsCellEditable(EditCell{0, 1, 1}, false)) << "nor a read-only grid";
  EXPECT_FALSE(d.editing.IsCellEditable(EditCell{0, 0, 1}, true)) << "nor a heading";
  d.source.has_document = false;
  EXPECT_FALSE(d.editing.IsCellEditable(EditCell{0, 1, 1}, true));
  EXPECT_EQ(d.editing.FinishEdit(EditCell{0, 1, 1}, L"5", nullptr), StoreResult::NoDocument);
}

// SetCellText takes no snapshot. An empty text sets the low four status bits to 0x0F, and a
// refused "(" leaves the old 1.0.
TEST(CellEditing, SetCellTextWithoutTheEditor) {
  Doc d;
  EXPECT_EQ(d.editing.SetCellText(EditCell{0, 1, 1}, L"4.5", nullptr), StoreResult::Stored);
  EXPECT_EQ(d.col(0).values[0], 4.5);
  EXPECT_EQ(d.source.undo_snapshots, 0) << "the callers take the snapshot";
  EXPECT_EQ(d.editing.SetCellText(EditCell{0, 1, 1}, L"", nullptr), StoreResult::Stored);
  EXPECT_EQ(d.col(0).status[0] & 0x0F, 0x0F) << "an empty text makes an empty point, not a valid zero";
  EXPECT_EQ(d.editing.SetCellText(EditCell{0, 2, 1}, L"(", nullptr), StoreResult::Refused);
  EXPECT_EQ(d.col(0).values[1], 1.0);
}

// The variables are global, so a's value is restored after the test for the tests that follow.
TEST(CellEditing, VariablesAreRead) {
  Doc d;
  const double saved = ml_variable(L'a');
  ml_set_variable(L'a', 2.5);
  EXPECT_EQ(d.editing.FinishEdit(EditCell{0, 1, 2}, L"a*2", nullptr), StoreResult::Stored);
  EXPECT_EQ(d.col(1).values[0], 5.0);
  ml_set_variable(L'a', saved);
}

#include "console/calculator.h"

// Through the calculator, "2*pi" is accepted without parentheses. Each case first puts 1.0 back,
// so every refusal is checked against the same value.
TEST(CellEditing, ThroughTheCalculatorsExpressionMode) {
  MathContext ctx;
  ml_init(&ctx);
  velamor::Calculator calculator(&ctx, nullptr);
  CalculatorCellEvaluator evaluator(&calculator);
  TestCellSource source;
  source.sets[0] = TestCellSource::Columns(1, 3);
  CellEditing editing(&source, &evaluator);
  struct Case {
    const wchar_t* typed;
    StoreResult result;
    double stored;
  } cases[] = {
      {L"2*pi", StoreResult::Stored, 6.283},
      {L"1/3", StoreResult::Stored, 0.333},
      {L"7", StoreResult::Stored, 7.0},
      {L"a", StoreResult::Refused, 1.0},       // no single letter is read as a digit
      {L"x=5", StoreResult::Refused, 1.0},     // no assignments in a cell
      {L"1/0", StoreResult::Refused, 1.0},
      {L"format long", StoreResult::Refused, 1.0},
  };
  for (const Case& c : cases) {
    source.sets[0][0].values[1] = 1.0;
    EXPECT_EQ(editing.FinishEdit(EditCell{0, 2, 1}, c.typed, nullptr), c.result) << c.typed;
    EXPECT_DOUBLE_EQ(source.sets[0][0].values[1], c.stored) << c.typed;
  }
}
