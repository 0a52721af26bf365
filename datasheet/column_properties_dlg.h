// The "Column Properties" dialog (CColumnDlg): label, heading mode and
// number format of one column of a data set, with a spinner that steps
// through the set's columns. Apply, OK and every step store the shown
// column's changes (column_properties.h holds the rules); every message goes
// through the prompt service.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "datasheet/column_commands.h"
#include "datasheet/column_properties.h"
#include "platform/services.h"

namespace velamor::datasheet {

// What Apply did with the shown column.
enum class ApplyOutcome {
  Applied,     // stored, views updated, document marked modified
  NoNotation,  // the notation list has no selection: nothing stored
  Refused,     // a digit count is not within 0 .. 9: the message was shown
};

class CColumnDlg : public QDialog {
  Q_OBJECT
 public:
  // The document, the set's column records (consecutive) and their count,
  // the column to show, and the grid's column to reselect (the grid column
  // shown while the dialog is open).
  CColumnDlg(ColumnDocument* document, DataColumn* columns, int count, int current, int* column_to_reselect,
             const AppServices& services, QWidget* parent = nullptr);

  // The set-up checks; false (logged) when the dialog must not run.
  bool OnInitDialog();
  int exec() override;

  // Loads the current column into the controls.
  void ShowColumn();
  // Stores the controls into the current column.
  ApplyOutcome ApplyChanges();
  // One step of the spinner (delta <= 0 back, > 0 forward): the shown
  // column's changes first; a refused change stays on the column.
  void Step(int delta);
  void OnOK();

  int current_column() const { return current_; }

  QLineEdit* label_edit;
  QRadioButton* label_radio;
  QRadioButton* name_radio;
  QRadioButton* both_radio;
  QComboBox* notation_list;
  QLineEdit* before_edit;  // "Pre:"
  QLineEdit* after_edit;   // "Suf:"
  QToolButton* step_back;
  QToolButton* step_forward;
  QPushButton* apply_button;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  DataColumn* Current() const { return columns_ + current_; }

  ColumnDocument* document_;
  DataColumn* columns_;
  int count_;
  int current_;
  int* column_to_reselect_;
  AppServices services_;
};

}  // namespace velamor::datasheet
