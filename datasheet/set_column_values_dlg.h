// The "Set Column Values" dialog (CFormulaDlg): one column of a data set
// computed row by row from a formula through the calculator's
// expression-only mode, with the set's columns bound to a, b and c. Its
// menu inserts function templates and constants and sets the angle unit.
// The rules live in set_column_values.h; every message goes through the
// prompt service.
#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <cstdint>
#include <functional>

#include "datasheet/set_column_values.h"
#include "platform/services.h"

namespace velamor {
class CalculatorService;
}

namespace velamor::datasheet {

// The dialog's calculator over the application's calculator service: only
// expressions and queries, the user's variables read, bound and put back at
// full precision.
class ServiceFormulaCalculator : public FormulaCalculator {
 public:
  explicit ServiceFormulaCalculator(CalculatorService* service) : service_(service) {}
  int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value) override;
  bool Variable(wchar_t letter, double* value) const override;
  void BindVariable(wchar_t letter, double value) override;
  void RestoreVariable(wchar_t letter, double value, bool set) override;

 private:
  CalculatorService* service_;
};

class CFormulaDlg : public QDialog {
  Q_OBJECT
 public:
  // The set's columns for a, b and c (count 1 to 3; entries beyond it
  // null), the target's index, the document's busy flag, the calculator;
  // update_views updates all views of the grid's document.
  CFormulaDlg(DataColumn* const* columns, int count, int target, int32_t* busy, FormulaCalculator* calculator,
              const AppServices& services, std::function<void()> update_views, QWidget* parent = nullptr);

  bool OnInitDialog();
  int exec() override;

  // Computes the target over the rows (when something changed since the
  // last Apply); result() tells whether the dialog may close.
  void OnApply();
  void OnOK();
  void OnCancel();
  // A function or constant command of the menu (its id).
  void InsertFromMenu(int id);
  // An angle-unit command of the menu (its id).
  void SetAngleUnit(int id);

  int apply_result() const { return result_; }
  bool changed() const { return changed_; }
  QAction* MenuAction(int id) const;

  QLineEdit* from_edit;
  QLineEdit* to_edit;
  QLabel* label;
  QLineEdit* formula_edit;
  QPushButton* apply_button;
  QMenuBar* menu_bar;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override { OnCancel(); }

 private:
  bool Busy() const;
  void Error(const std::wstring& text);
  void BuildMenu();
  void MarkChanged();
  void ShowAngleUnit(int unit);
  // Reads the row fields; false (message shown) when they are refused.
  bool ReadRows(int* from, int* to);

  DataColumn* columns_[kFormulaMaxColumns] = {};
  int count_;
  int target_;
  int32_t* busy_;
  FormulaCalculator* calculator_;
  AppServices services_;
  std::function<void()> update_views_;
  int result_ = 0;
  bool changed_ = false;
  QList<QAction*> menu_actions_;
};

}  // namespace velamor::datasheet
