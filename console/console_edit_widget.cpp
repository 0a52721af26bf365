/*
 * Turns a plain-text field into a console whose last line is the prompt followed by the input.
 * Key, paste and context-menu handlers hold edits and the caret to that input, while Up and Down
 * swap it for history entries. Enter passes the text after the prompt to RunConsoleCommand, which
 * evaluates it and records it; any answer, then a fresh prompt, is appended. Program writes go
 * through AppendText, which trims the oldest lines past kTextLimit and clears undo. The context
 * menu's actions only emit their command ids for the owner to act on.
 */
#include "console/console_edit_widget.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "resources/command_ids.h"

namespace velamor {

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

}  // namespace

CConsoleEdit::CConsoleEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setUndoRedoEnabled(true);
  // The constructor writes no prompt; the field stays empty until a prompt is appended or
  // ResetText runs.
  MoveCaretToEnd();
}

int CConsoleEdit::LineCount() const { return document()->blockCount(); }

std::wstring CConsoleEdit::LineText(int line) const {
  return document()->findBlockByNumber(line).text().toStdWString();
}

bool CConsoleEdit::IsCaretOnLastLine() const {
  const QTextCursor c = textCursor();
  // Uses the selection's start, so a selection running from an older line into the input counts as
  // off the last line.
  return document()->findBlock(c.selectionStart()).blockNumber() == document()->blockCount() - 1;
}

bool CConsoleEdit::IsCaretInPrompt(int n) const {
  const QTextCursor c = textCursor();
  const QTextBlock block = document()->findBlock(c.selectionStart());
  if (block.blockNumber() != document()->blockCount() - 1) return false;
  // The column is measured from the block's start. With a two-character prompt, n = 0 covers
  // columns 0 and 1, and n = 1 also covers column 2, right after the prompt.
  return c.selectionStart() - block.position() < static_cast<int>(prompt_.size()) + n;
}

void CConsoleEdit::GetCaretLineColumn(int* line, int* column) const {
  const QTextCursor c = textCursor();
  if (line != nullptr) *line = c.blockNumber();
  if (column != nullptr) *column = c.positionInBlock();
}

void CConsoleEdit::SetCaretColumn(int column) {
  QTextCursor c = textCursor();
  const QTextBlock block = c.block();
  // block.length() counts the block separator, so the clamp stops at the line's last column.
  c.setPosition(block.position() + std::min(column, block.length() - 1));
  setTextCursor(c);
}

void CConsoleEdit::MoveCaretToEnd() {
  QTextCursor c = textCursor();
  c.movePosition(QTextCursor::End);
  setTextCursor(c);
}

int CConsoleEdit::PromptEnd() const {
  const QTextBlock last = document()->lastBlock();
  // The min keeps the position inside the block when the last line is shorter than the prompt.
  return last.position() + std::min(static_cast<int>(prompt_.size()), last.length() - 1);
}

// Undo and redo act only inside the line being typed: whenever the program
// itself writes outside it (an answer, a fresh prompt, lines dropped at the
// limit), the edit's undo steps are forgotten, so no step can take back an
// answer or a prompt, nor land at a place that has moved.
void CConsoleEdit::ForgetUndoSteps() { document()->clearUndoRedoStacks(); }

void CConsoleEdit::AppendText(const std::wstring& text) {
  MoveCaretToEnd();
  QTextCursor c = textCursor();
  c.insertText(Q(text));
  setTextCursor(c);
  // Trimming runs after the insert and before the caret is set, so the caret ends at the true end.
  TrimToLimit();
  MoveCaretToEnd();
  // A wide line scrolled the view sideways: the view goes back to its left
  // edge, and only as far right again as the caret needs.
  horizontalScrollBar()->setValue(0);
  ensureCursorVisible();
  ForgetUndoSteps();
}

void CConsoleEdit::AppendResult(const std::wstring& text) {
  std::wstring lines;
  // Every CR is dropped, so CRLF answers give single line breaks.
  for (wchar_t ch : text)
    if (ch != L'\r') lines += ch;
  AppendText(lines);
}

void CConsoleEdit::NewLine() { AppendText(L"\n"); }

// The line break comes first, so the prompt opens a new last block.
void CConsoleEdit::AppendPrompt() { AppendText(L"\n" + prompt_); }

void CConsoleEdit::ReplaceInput(const std::wstring& text) {
  QTextCursor c = textCursor();
  // Selects from the prompt's end to the document's end and types over it. The undo steps are
  // kept, so a recalled entry can be undone.
  c.setPosition(PromptEnd());
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  c.insertText(Q(text));
  setTextCursor(c);
  MoveCaretToEnd();
  ensureCursorVisible();
}

// The oldest lines go until the text is within its limit; the input line
// always stays.
void CConsoleEdit::TrimToLimit() {
  bool trimmed = false;
  // characterCount includes one extra end character, hence the -1. The blockCount check keeps the
  // last block even when it alone passes 8192 characters.
  while (document()->characterCount() - 1 > kTextLimit && document()->blockCount() > 1) {
    QTextCursor c(document());
    c.movePosition(QTextCursor::Start);
    // Selects the first block together with its separator, so no empty line is left at the top.
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    trimmed = true;
  }
  if (trimmed) ForgetUndoSteps();
}

void CConsoleEdit::ExecuteLine(int offset) {
  // An offset above 254 runs nothing.
  if (offset > 254) return;
  MoveCaretToEnd();
  const std::wstring line = LineText(LineCount() - 1);
  // An offset past the line's end gives an empty command, which RunConsoleCommand refuses, so
  // nothing is shown.
  const std::wstring command = line.size() > static_cast<size_t>(offset) ? line.substr(static_cast<size_t>(offset)) : L"";
  std::wstring shown;
  // A quiet command ending in ';' gives an empty answer, so no answer line is added.
  if (RunConsoleCommand(calc_, &history_, command, &shown) && !shown.empty()) {
    NewLine();
    AppendResult(shown);
  }
}

// Enter runs the whole input line, wherever the caret is.
void CConsoleEdit::OnEnter() {
  ExecuteLine(static_cast<int>(prompt_.size()));
  // A prompt follows every Enter, including one on an empty input.
  AppendPrompt();
}

bool CConsoleEdit::InsertAtCaret(const std::wstring& text, int back) {
  // The caret may sit right at the prompt's end; only columns inside the prompt are refused.
  if (!IsCaretOnLastLine() || IsCaretInPrompt(0)) return false;
  QTextCursor c = textCursor();
  c.insertText(Q(text));
  // back moves the caret left after the insert: inserting "()" with back 1 leaves the caret
  // between the brackets.
  c.setPosition(c.position() - back);
  setTextCursor(c);
  TrimToLimit();
  return true;
}

void CConsoleEdit::ResetText() {
  history_.Clear();
  setPlainText(Q(prompt_));
  // Clearing undo here stops an undo from bringing back the old text.
  document()->clearUndoRedoStacks();
  MoveCaretToEnd();
}

void CConsoleEdit::KeepCaretOutOfPrompt() {
  if (!IsCaretOnLastLine()) return;
  QTextCursor c = textCursor();
  const int end = PromptEnd();
  if (!c.hasSelection()) {
    // A bare caret inside the prompt, or right at its end, is placed just after the prompt.
    if (IsCaretInPrompt(1)) {
      c.setPosition(end);
      setTextCursor(c);
    }
    return;
  }
  // Both ends are clamped to the prompt's end while the selection keeps its direction. A selection
  // lying wholly inside the prompt shrinks to an empty one at the prompt's end.
  if (c.selectionStart() >= end) return;
  const int start = std::max(end, c.selectionStart());
  const int finish = std::max(end, c.selectionEnd());
  const bool leftwards = c.position() < c.anchor();
  c.setPosition(leftwards ? finish : start);
  c.setPosition(leftwards ? start : finish, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void CConsoleEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    OnEnter();
    return;
  }
  if (key == Qt::Key_Backspace) {
    // Backspace removes the character before the caret, so n = 1 blocks it right after the prompt.
    // Delete removes the character after it, so n = 0 lets it act there.
    if (!IsCaretOnLastLine() || IsCaretInPrompt(1)) return;
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  if (key == Qt::Key_Delete) {
    if (!IsCaretOnLastLine() || IsCaretInPrompt(0)) return;
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    std::wstring entry;
    // Up and Down never move between lines; they replace the input with a history entry, or do
    // nothing when the history is empty.
    if (key == Qt::Key_Up ? history_.Up(&entry) : history_.Down(&entry)) ReplaceInput(entry);
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    // The key is consumed either way; cut acts only on a selection that starts on the input line
    // past the prompt.
    if (IsCaretOnLastLine() && !IsCaretInPrompt(1)) cut();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    // paste ends in insertFromMimeData, which moves the caret into the input first.
    paste();
    return;
  }
  const QString text = event->text();
  // Printable text without Ctrl or Alt counts as typing. Other keys, such as Home or the arrows,
  // go to the default handler and then have the caret pulled out of the prompt.
  const bool typed = !text.isEmpty() && text[0].isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier));
  if (typed) {
    // Typing while the caret is on an older line continues at the end of the input.
    if (!IsCaretOnLastLine()) MoveCaretToEnd();
    KeepCaretOutOfPrompt();
    if (IsCaretInPrompt(0)) MoveCaretToEnd();
    QPlainTextEdit::keyPressEvent(event);
    TrimToLimit();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
  KeepCaretOutOfPrompt();
}

// Pasted text goes into the input line, never into older lines or the prompt.
void CConsoleEdit::insertFromMimeData(const QMimeData* source) {
  if (!IsCaretOnLastLine() || IsCaretInPrompt(0)) MoveCaretToEnd();
  QPlainTextEdit::insertFromMimeData(source);
  TrimToLimit();
}

QMenu* CConsoleEdit::BuildContextMenu(AngleUnit unit) {
  auto* menu = new QMenu(this);
  auto add = [&](const char* title, int id) {
    QAction* a = menu->addAction(QString::fromUtf8(title));
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { emit commandRequested(id); });
    return a;
  };
  // Copy is enabled only with a selection.
  add("&Copy", ID_CONSOLE_COPY)->setEnabled(textCursor().hasSelection());
  QAction* paste_action = add("&Paste", ID_CONSOLE_PASTE);
  const bool pasting_allowed = IsCaretOnLastLine() && !IsCaretInPrompt(0);
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  // Paste is enabled only where the input can change and only when the clipboard holds text.
  paste_action->setEnabled(pasting_allowed && clip != nullptr && clip->hasText());
  menu->addSeparator();
  add("Rese&t", ID_CONSOLE_RESET);
  menu->addSeparator();
  add("&Save As...", ID_CONSOLE_SAVE_AS);
  add("&Open...", ID_CONSOLE_OPEN);
  menu->addSeparator();
  const struct {
    const char* title;
    int id;
    AngleUnit unit;
  } units[] = {{"&Radians", ID_CONSOLE_RADIAN, ML_RADIAN},
               {"&Degrees", ID_CONSOLE_DEGREE, ML_DEGREE},
               {"&Gradian", ID_CONSOLE_GRAD, ML_GRAD}};
  for (const auto& u : units) {
    QAction* a = add(u.title, u.id);
    a->setCheckable(true);
    // The check marks mirror the unit passed in; choosing an entry only emits its id.
    a->setChecked(u.unit == unit);
  }
  return menu;
}

void CConsoleEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = BuildContextMenu(ml_angle_unit);
  // The menu is deleted once it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

}  // namespace velamor
