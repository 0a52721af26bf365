// The note window.
#include "shell/note_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTextCursor>

#include "resources/toolbar_icons.h"
#include "shell/note.h"
#include "shell/placement.h"
#include "shell/placement_qt.h"

namespace velamor {

// ---- NoteEdit ---------------------------------------------------------------

NoteEdit::NoteEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Files dropped here would come in as their names; files go to the main
  // window.
  setAcceptDrops(false);
}

// Stored units still free if the selection is replaced: the maximum minus the whole text plus the
// selection. With 1000 units used and a 5-unit selection, that is 1023 - 1000 + 5 = 28.
long NoteEdit::Room() const {
  const long all = static_cast<long>(NoteStoredLength(toPlainText().toStdWString()));
  // The selection text marks line breaks with U+2029. Turning them into LF makes each count two
  // units, as in the stored note.
  const long selected = static_cast<long>(NoteStoredLength(textCursor().selectedText().replace(
                                                               QChar::ParagraphSeparator, QLatin1Char('\n'))
                                                           .toStdWString()));
  return kNoteMaxLength - all + selected;
}

void NoteEdit::keyPressEvent(QKeyEvent* event) {
  // Keys with Ctrl, Alt or Meta are shortcuts and never count as insertions.
  const bool shortcut = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  std::wstring typed = enter ? std::wstring(L"\n") : event->text().toStdWString();
  // Control characters other than tab, and DEL, insert nothing. Backspace and Delete therefore
  // still work on a full note.
  const bool inserts = !shortcut && !typed.empty() && (enter || typed[0] >= L' ' || typed[0] == L'\t') &&
                       typed[0] != 0x7F;
  // If the typed text would be cut short, the key is dropped whole. With a room of 1, Enter needs
  // 2 units and is swallowed.
  if (inserts && NoteFitting(typed, Room()).size() < typed.size()) {
    event->accept();  // the note is full
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

bool NoteEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void NoteEdit::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  std::wstring text = source->text().toStdWString();
  std::wstring flat;
  // CR LF and lone CR become LF before measuring, so each line end counts two units once.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r') {
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      flat += L'\n';
    } else {
      flat += text[i];
    }
  }
  // A paste that is too long is clipped to the room rather than refused.
  const std::wstring fits = NoteFitting(flat, Room());
  textCursor().insertText(QString::fromStdWString(fits));
  ensureCursorVisible();
}

// ---- CZeltaNote -------------------------------------------------------------

CZeltaNote::CZeltaNote(NoteHost* host, QWidget* main_frame)
    : QDialog(main_frame, Qt::Tool), host_(host), edit_(new NoteEdit(this)) {
  setObjectName(QStringLiteral("NoteWindow"));
  setWindowIcon(QIcon(QPixmap(icon_note_xpm)));
  setSizeGripEnabled(true);
  setMinimumSize(kTextWindowMinWidth, kTextWindowMinHeight);
  edit_->setObjectName(QStringLiteral("NoteEdit"));
  resize(kNoteWindowWidth, kNoteWindowHeight);
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
    // Edits count as modifications only after Initialize has loaded the note.
    if (initialized_ && host_ != nullptr) host_->NoteModified();
  });
}

bool CZeltaNote::Initialize() {
  if (host_ == nullptr) return false;
  {
    // Loading the note must not report a change to the host.
    const QSignalBlocker quiet(edit_);
    edit_->setPlainText(QString::fromStdWString(NoteDisplayText(host_->NoteText())));
  }
  Retitle();
  initialized_ = true;
  return true;
}

void CZeltaNote::Retitle() {
  if (host_ != nullptr) setWindowTitle(QString::fromStdWString(NoteWindowTitle(host_->NoteDocumentTitle())));
}

void CZeltaNote::TakeTextIntoNote() {
  // Before Initialize the edit holds nothing of the note, so it must not overwrite it.
  if (host_ != nullptr && initialized_) StoreNoteText(edit_->toPlainText().toStdWString(), host_->NoteText());
}

void CZeltaNote::ForwardShortcuts(const QList<QAction*>& actions) { addActions(actions); }

// Escape hides the window and first writes the text into the note; the window object stays.
void CZeltaNote::reject() {
  TakeTextIntoNote();
  hide();
}

void CZeltaNote::closeEvent(QCloseEvent* event) {
  // The close box only hides the window, through reject, so the window is never destroyed this
  // way.
  event->ignore();
  reject();
}

// Reached only when the edit passes Enter on; the dialog's default-button handling never sees it.
void CZeltaNote::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the edit (a new line), never to the dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CZeltaNote::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The edit has no layout and is kept covering the whole dialog by hand.
  edit_->setGeometry(rect());
}

// ---- Opening and closing with the document ---------------------------------

bool ShowNoteWindow(QPointer<CZeltaNote>* window, NoteHost* host, QWidget* main_frame, const Placement& fractions,
                    Prompter* prompter) {
  if (window == nullptr) return false;
  // A window is made only when none exists. Placement by fractions happens only then, and later
  // calls just show the existing window.
  if (window->isNull()) {
    auto* w = new CZeltaNote(host, main_frame);
    // If Initialize fails, the new window is deleted and the error goes to the prompter when there
    // is one.
    if (!w->Initialize()) {
      delete w;
      if (prompter != nullptr) {
        MessageQuestion q;
        q.text = kNoteWindowError;
        q.icon = PromptIcon::Error;
        prompter->Message(q);
      }
      return false;
    }
    *window = w;
    PlaceNewWindow(w, main_frame, fractions, false);
  }
  (*window)->show();
  (*window)->raise();
  (*window)->activateWindow();
  return true;
}

void CloseNoteWindow(QPointer<CZeltaNote>* window, const QWidget* main_frame, Placement* fractions) {
  if (window == nullptr || window->isNull()) return;
  // The placement is read while the window still exists.
  StoreWindowPlacement(*window, main_frame, fractions);
  (*window)->TakeTextIntoNote();
  // Deleting through the QPointer clears it, so the next ShowNoteWindow makes a fresh window.
  delete window->data();
}

}  // namespace velamor
