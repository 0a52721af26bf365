// The "Create Series" dialog (CSeriesDlg) and the "Input" dialog
// (CInputRealDlg) of the column commands. Their rules are in series.h and
// field_numbers.h; every message goes through the prompt service.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>

#include "datasheet/series.h"
#include "platform/services.h"
#include "shell/edit_real_qt.h"

namespace velamor::datasheet {

class CSeriesDlg : public QDialog {
  Q_OBJECT
 public:
  CSeriesDlg(DataColumn* column, const AppServices& services, QWidget* parent = nullptr);
  // The set-up: false (logged) without a column; the dialog must not run then.
  bool OnInitDialog();
  // Reads and checks the fields; fills the column and closes with OK, or
  // shows the message and stays open.
  void OnOK();
  int exec() override;

  SeriesInput input;
  CEditReal* from_edit;
  CEditReal* to_edit;
  CEditReal* increment_edit;
  CEditReal* multiplier_edit;
  QCheckBox* to_check;

 private:
  bool ReadFields();
  void Error(const wchar_t* text);

  DataColumn* column_;
  AppServices services_;
};

class CInputRealDlg : public QDialog {
  Q_OBJECT
 public:
  CInputRealDlg(const AppServices& services, QWidget* parent = nullptr);
  bool OnInitDialog();
  void OnOK();
  int exec() override;

  double* first_target = nullptr;
  double* second_target = nullptr;
  std::wstring first_prompt;
  std::wstring second_prompt;
  int text_limit = 0;
  int accepted = 0;
  // A check of the first number (Append Rows: a count within 1 .. 512);
  // empty: any number.
  double min_value = 0, max_value = 0;
  bool range_checked = false;

  QLabel* first_label;
  QLabel* second_label;
  CEditReal* first_edit;
  CEditReal* second_edit;

 private:
  AppServices services_;
};

// Append Rows: asks "Number of rows:" and answers the count (0: nothing to append).
int AskAppendRowCount(const AppServices& services, QWidget* parent);

}  // namespace velamor::datasheet
