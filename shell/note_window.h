// A document's note window (CZeltaNote): a modeless tool window with one
// multi-line edit of at most 1023 characters (typed or pasted) over the
// document's note.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <string>

#include "platform/services.h"
#include "shell/settings.h"

class QAction;

namespace velamor {

inline constexpr int kNoteWindowWidth = 320;  // the window's own size
inline constexpr int kNoteWindowHeight = 200;

// What the note window needs of its document.
class NoteHost {
 public:
  virtual ~NoteHost() = default;
  virtual std::wstring NoteDocumentTitle() const = 0;
  // The document's note: kNoteCapacity characters, terminated.
  virtual wchar_t* NoteText() = 0;
  // A change of the edit's text marks the document modified.
  virtual void NoteModified() = 0;
};

// The note's edit: the limit holds for typing, pasting and drops.
class NoteEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit NoteEdit(QWidget* parent = nullptr);
  // Room left in the stored note, with the selection replaced.
  long Room() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

class CZeltaNote : public QDialog {
  Q_OBJECT
 public:
  CZeltaNote(NoteHost* host, QWidget* main_frame);

  // Loads the document's note and the title; false without a document (the
  // window is then not shown).
  bool Initialize();
  // Copies the edit's text (at most 1023 characters) into the note.
  void TakeTextIntoNote();
  // The title again from the document's title.
  void Retitle();
  NoteEdit* Edit() const { return edit_; }
  void ForwardShortcuts(const QList<QAction*>& actions);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void accept() override {}

 private:
  NoteHost* host_;
  NoteEdit* edit_;
  bool initialized_ = false;
};

// View > Note: makes the document's note window when there is none (placed
// by the note fractions, keeping its size) and shows it. A window that
// cannot be made or loaded is reported with "Cannot show note window:
// internal error." and the error icon; false then.
bool ShowNoteWindow(QPointer<CZeltaNote>* window, NoteHost* host, QWidget* main_frame, const Placement& fractions,
                    Prompter* prompter);
// When the document closes: the window's placement goes into the fractions
// (while the main window is large enough), its text into the note, and the
// window is destroyed.
void CloseNoteWindow(QPointer<CZeltaNote>* window, const QWidget* main_frame, Placement* fractions);

}  // namespace velamor
