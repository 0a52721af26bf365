// CConsoleEdit: the console's text field. The last line holds the prompt
// "$ " and the input behind it; Enter hands the input to the calculator and
// shows the answer; Up and Down recall the history. The prompt cannot be
// deleted or typed into, and older lines are never edited by typing.
#pragma once

#include <QPlainTextEdit>

#include <string>

#include "console/calculator.h"
#include "console/console_files.h"

class QMenu;

namespace velamor {

class CConsoleEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  // The text limit: when the text grows past it the oldest lines go.
  static constexpr int kTextLimit = 8192;

  explicit CConsoleEdit(QWidget* parent = nullptr);

  void SetCalculator(Calculator* calc) { calc_ = calc; }
  ConsoleHistory& History() { return history_; }
  const std::wstring& Prompt() const { return prompt_; }

  bool IsCaretOnLastLine() const;
  // The caret (the selection's start) is on the last line at a column below
  // the prompt's length plus n.
  bool IsCaretInPrompt(int n) const;
  void AppendText(const std::wstring& text);
  void AppendResult(const std::wstring& text);
  void NewLine();
  void ReplaceInput(const std::wstring& text);
  void GetCaretLineColumn(int* line, int* column) const;
  void SetCaretColumn(int column);
  // Runs the last line less its first `offset` characters as a command.
  void ExecuteLine(int offset);
  // Appends the line end and a fresh prompt.
  void AppendPrompt();
  // Inserts text over the selection where the input may be edited (the caret
  // on the last line and not inside the prompt); false elsewhere.
  bool InsertAtCaret(const std::wstring& text, int back = 0);
  // Empties the text down to a prompt.
  void ResetText();

  int LineCount() const;
  std::wstring LineText(int line) const;

  // The context menu as it would open now (the caller owns it); its actions
  // carry their command ids and raise commandRequested.
  QMenu* BuildContextMenu(AngleUnit unit);

 signals:
  void commandRequested(int id);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void OnEnter();
  void KeepCaretOutOfPrompt();
  void MoveCaretToEnd();
  void TrimToLimit();
  void ForgetUndoSteps();
  int PromptEnd() const;  // position right after the last line's prompt

  Calculator* calc_ = nullptr;
  ConsoleHistory history_;
  std::wstring prompt_ = kConsolePrompt;
};

}  // namespace velamor
