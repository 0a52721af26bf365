// CInEdit: the in-place editor laid over one cell of the grid. It opens by
// the first-key rules, ends on Enter, Tab, Esc, the moving keys and the loss
// of the focus (but not to its own context menu), and hands its text and
// ending key to the grid once.
#pragma once

#include <QLineEdit>

#include <string>

#include "datasheet/grid_types.h"

namespace velamor::datasheet {

class CDatasheet;

class CInEdit : public QLineEdit {
  Q_OBJECT

 public:
  // key: the starting key code (VK_NONE when a character started it);
  // ch: the typed character.
  CInEdit(CDatasheet* grid, QWidget* parent, const QRect& rect, int row, int col, const std::wstring& text,
          unsigned key, wchar_t ch);

  int row() const { return row_; }
  int col() const { return col_; }
  unsigned ending_key() const { return ending_key_; }
  bool ending_shift() const { return ending_shift_; }
  bool started_by_key() const { return started_by_key_; }
  const std::wstring& initial_text() const { return initial_; }
  // The text, at most 254 characters.
  std::wstring EditText() const;
  // Sends the text to the grid once and closes.
  void EndEdit();
  bool ended() const { return ended_; }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void EndWith(unsigned key, bool shift = false);
  void Widen();

  CDatasheet* grid_;
  int row_;
  int col_;
  std::wstring initial_;
  unsigned ending_key_ = 0;
  bool ending_shift_ = false;
  bool started_by_key_ = true;
  bool ended_ = false;
  // The editor's own context menu is shown (or was, and the editor has not
  // had the focus back yet): the focus it takes away does not end the edit.
  bool menu_shown_ = false;
};

}  // namespace velamor::datasheet
