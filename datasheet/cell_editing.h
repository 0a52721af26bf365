// The rules of in-place cell editing: how the editor opens for the key or
// character that started it, which keys end it, and how an edited or set
// text is evaluated and stored in the document through the cell source.
// Qt-free.
#pragma once

#include <cstdint>
#include <string>

#include "datasheet/cell_source.h"
#include "datasheet/grid_types.h"

namespace velamor::datasheet {

// How the editor opens. A typed character and a key code never share a
// code space: the character that opened the editor is always kept.
struct EditStart {
  bool select_all = false;     // the whole text selected (else the caret after the last character)
  bool delete_last = false;    // Backspace: the last character is deleted
  bool replace = false;        // the character replaces the text
  wchar_t ch = 0;              // the character that replaces it
  bool started_by_key = true;  // false for the mouse and F2
};
// key: a key code (VK_LBUTTON for the mouse and F2, or the key that ended
// the previous edit); ch: a typed character (key is VK_NONE then).
EditStart EditStartFor(unsigned key, wchar_t ch);

// What a key does inside the editor.
enum class EditorKey { Default, End };
EditorKey EditorKeyAction(unsigned key, bool ctrl, bool started_by_key);

// Ending keys after which the grid moves on and opens the next editor.
bool EndingKeyMovesOn(unsigned key);

// The outcome of storing an edited text.
enum class StoreResult {
  Unchanged,  // nothing changed: no snapshot, no modified mark
  Stored,     // stored after an undo snapshot; the document is modified
  Refused,    // the calculator refused the text (reported); nothing stored
  NoDocument,
};

struct EditCell {
  int kind = 0;
  int row = 0;  // grid row (point row - 1)
  int col = 0;  // grid column (data column col - 1)
};

// What setting a cell's text stores: a value, or an empty point.
struct CellWrite {
  double value = 0.0;
  bool empty = false;
};

class CellEditing {
 public:
  CellEditing(CellSource* source, CellEvaluator* evaluator) : source_(source), evaluator_(evaluator) {}

  // The in-place editor ended with text: marks the document's data as
  // changed and the column as holding data, evaluates the text in the
  // expression-only mode and, when the value's text differs from the
  // cell's, takes an undo snapshot and stores it (an empty point becomes
  // valid). A refused expression stores nothing, takes no snapshot and
  // leaves the modified mark; message then tells why.
  StoreResult FinishEdit(const EditCell& cell, const std::wstring& text, std::wstring* message);

  // A text set without the editor (no snapshot here: the callers take one).
  // An empty text makes the point empty; a refused text stores nothing.
  // Unchanged when the cell holds what the text would store already (see
  // EvaluateCellText).
  StoreResult SetCellText(const EditCell& cell, const std::wstring& text, std::wstring* message);

  // What a text set without the editor would store, nothing stored yet:
  // Stored with *write filled when it changes the cell; Unchanged when the
  // cell shows that very text, or holds that value already (by the stored
  // value and the empty state, so "1.0" over a stored 1 changes nothing);
  // Refused when the calculator refuses the text (message tells why).
  StoreResult EvaluateCellText(const EditCell& cell, const std::wstring& text, CellWrite* write,
                               std::wstring* message);
  // Stores an evaluated write and marks the document modified (no snapshot).
  StoreResult StoreCellWrite(const EditCell& cell, const CellWrite& write);

  // Evaluates a text with the column's format into the value that is
  // stored: the result written in the format and read back, so that the
  // stored value keeps the precision of the column's format.
  bool ValueOf(const EditCell& cell, const std::wstring& text, double* value, std::wstring* result_text,
               std::wstring* message);

  // The cell's text as the grid shows it.
  std::wstring CurrentText(const EditCell& cell) const;

  // Editable: a document exists, the grid is editable and the point is not masked.
  bool IsCellEditable(const EditCell& cell, bool grid_editable) const;

 private:
  bool Store(const EditCell& cell, double value, bool empty);

  CellSource* source_;
  CellEvaluator* evaluator_;
};

}  // namespace velamor::datasheet
