// The set column values dialog.
#include "datasheet/set_column_values_dlg.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMenu>

#include "datasheet/field_numbers.h"
#include "shell/zelta_app.h"

namespace velamor::datasheet {

// ----- The calculator -------------------------------------------------------------------

int ServiceFormulaCalculator::EvaluateExpression(const wchar_t* text, wchar_t* result, double* value) {
  if (service_ == nullptr) {
    // Without a service every expression fails with a result text in the 256-wide buffer
    // RunFormula passes, so the failure is logged like any other.
    if (result != nullptr) ml_copy_text(result, L"! Invalid expression.", 256);
    return 0;
  }
  return service_->EvaluateExpression(text, result, value, nullptr);
}

bool ServiceFormulaCalculator::Variable(wchar_t letter, double* value) const {
  // Without a service every variable reads as unset, so RunFormula later restores it as unset.
  return service_ != nullptr && service_->Variable(letter, value);
}

void ServiceFormulaCalculator::BindVariable(wchar_t letter, double value) {
  if (service_ != nullptr) service_->BindVariable(letter, value);
}

void ServiceFormulaCalculator::RestoreVariable(wchar_t letter, double value, bool set) {
  if (service_ != nullptr) service_->RestoreVariable(letter, value, set);
}

// ----- The dialog -----------------------------------------------------------------------

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// Entries with id 0 become separators in BuildMenu; every other id is a command that
// FormulaInsertion or FormulaAngleUnit looks up.
struct MenuEntry {
  int id;  // 0: separator
  const wchar_t* text;
};

// These tables fix the menu order. Functions gets kFunctionsBefore, then the Trigonometric
// submenu, then kFunctionsAfter, so the submenu sits between the two groups.
const MenuEntry kFunctionsBefore[] = {{32330, L"&exp"}, {32310, L"&ln"}, {0, nullptr},
                                      {32390, L"&sqrt"}, {32331, L"&pow"}, {0, nullptr}};
const MenuEntry kTrigonometric[] = {{32311, L"sin"},  {32312, L"cos"},  {32313, L"tan"},
                                    {32314, L"asin"}, {32315, L"acos"}, {32316, L"atan"}};
const MenuEntry kFunctionsAfter[] = {{0, nullptr}, {32391, L"&abs"}, {32393, L"&ceil"}, {32394, L"&int"}};
const MenuEntry kConstants[] = {{32401, L"PI\t3.14159..."},
                                {0, nullptr},
                                {32461, L"Electron charge\t_q"},
                                {32462, L"Electron mass\t_m"},
                                {32463, L"Boltzmann\t_k"},
                                {32464, L"Planck\t_h"},
                                {32465, L"Light Celerity\t_c"},
                                {32466, L"Permittivity\t_e"},
                                {32467, L"Avogadro\t_n"}};
const MenuEntry kOptions[] = {{32472, L"&Radian"}, {32473, L"&Degree"}, {32474, L"&Gradian"}};

}  // namespace

CFormulaDlg::CFormulaDlg(DataColumn* const* columns, int count, int target, int32_t* busy,
                         FormulaCalculator* calculator, const AppServices& services,
                         std::function<void()> update_views, QWidget* parent)
    : QDialog(parent),
      count_(count),
      target_(target),
      busy_(busy),
      calculator_(calculator),
      services_(services),
      update_views_(std::move(update_views)) {
  // Only the first count columns, at most kFormulaMaxColumns, are copied; the rest of columns_
  // stays null from its initializer. A null array leaves every entry null, so OnInitDialog refuses
  // to open.
  if (columns != nullptr)
    for (int i = 0; i < kFormulaMaxColumns && i < count; ++i) columns_[i] = columns[i];
  setWindowTitle(QStringLiteral("Set Column Values"));
  auto* grid = new QGridLayout(this);
  menu_bar = new QMenuBar(this);
  grid->setMenuBar(menu_bar);
  BuildMenu();
  grid->addWidget(new QLabel(QStringLiteral("From row:"), this), 0, 0);
  from_edit = new QLineEdit(this);
  from_edit->setObjectName(QStringLiteral("from"));
  grid->addWidget(from_edit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("To:"), this), 0, 2);
  to_edit = new QLineEdit(this);
  to_edit->setObjectName(QStringLiteral("to"));
  grid->addWidget(to_edit, 0, 3);
  // The text here is a placeholder; OnInitDialog replaces it with the target's name.
  label = new QLabel(QStringLiteral("CX = "), this);
  label->setObjectName(QStringLiteral("label"));
  grid->addWidget(label, 1, 0);
  formula_edit = new QLineEdit(this);
  formula_edit->setObjectName(QStringLiteral("formula"));
  formula_edit->setMinimumWidth(260);
  grid->addWidget(formula_edit, 1, 1, 1, 3);

  auto* box = new QDialogButtonBox(this);
  apply_button = box->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
  QPushButton* ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  apply_button->setObjectName(QStringLiteral("apply"));
  ok->setObjectName(QStringLiteral("ok"));
  cancel->setObjectName(QStringLiteral("cancel"));
  // Apply is the default button, so Enter in a field runs Apply, not OK. OK and Cancel are kept
  // from becoming default when they get focus.
  apply_button->setDefault(true);
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  connect(apply_button, &QPushButton::clicked, this, [this] { OnApply(); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  grid->addWidget(box, 2, 0, 1, 4);

  // Any edit to the formula or a row field marks the dialog changed and re-enables Apply; OnApply
  // recomputes only when that flag is set.
  for (QLineEdit* e : {formula_edit, from_edit, to_edit})
    connect(e, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
}

void CFormulaDlg::BuildMenu() {
  // Each non-separator action carries its id as data and is remembered in menu_actions_ for
  // MenuAction. insert chooses whether the command goes to InsertFromMenu or SetAngleUnit.
  auto add = [this](QMenu* menu, const MenuEntry* entries, size_t n, bool insert) {
    for (size_t i = 0; i < n; ++i) {
      if (entries[i].id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(Q(entries[i].text));
      const int id = entries[i].id;
      a->setData(id);
      menu_actions_.push_back(a);
      if (insert)
        connect(a, &QAction::triggered, this, [this, id] { InsertFromMenu(id); });
      else
        connect(a, &QAction::triggered, this, [this, id] { SetAngleUnit(id); });
    }
  };
  QMenu* functions = menu_bar->addMenu(QStringLiteral("F&unctions"));
  add(functions, kFunctionsBefore, std::size(kFunctionsBefore), true);
  QMenu* trig = functions->addMenu(QStringLiteral("&Trigonometric"));
  add(trig, kTrigonometric, std::size(kTrigonometric), true);
  add(functions, kFunctionsAfter, std::size(kFunctionsAfter), true);
  QMenu* constants = menu_bar->addMenu(QStringLiteral("&Constants"));
  add(constants, kConstants, std::size(kConstants), true);
  QMenu* options = menu_bar->addMenu(QStringLiteral("&Options"));
  add(options, kOptions, std::size(kOptions), false);
  // Only the Options actions are checkable; ShowAngleUnit decides which of them shows a check.
  for (QAction* a : options->actions()) a->setCheckable(true);
}

QAction* CFormulaDlg::MenuAction(int id) const {
  // A linear lookup by the id stored in each action's data. Separators are not in the list, so id
  // 0 finds nothing.
  for (QAction* a : menu_actions_)
    if (a->data().toInt() == id) return a;
  return nullptr;
}

bool CFormulaDlg::OnInitDialog() {
  const std::wstring problem = CheckFormulaSetup(columns_, count_, target_, busy_);
  // A refused set-up is logged before any field is filled, and exec then returns -1 without
  // showing the dialog.
  if (!problem.empty()) {
    if (services_.log != nullptr) services_.log->OutputMessage(problem.c_str(), 1, 1, 2, -1);
    return false;
  }
  const DataColumn* target = columns_[target_];
  formula_edit->setMaxLength(kFormulaChars);
  // The stored formula is cut to kFormulaChars, the same limit as the edit's maximum length.
  formula_edit->setText(Q(std::wstring(target->formula).substr(0, kFormulaChars)));
  formula_edit->selectAll();
  formula_edit->setFocus();
  label->setText(Q(std::wstring(target->name) + L" = "));
  from_edit->setText(QStringLiteral("0"));
  // The default range covers the whole column: with 100 points the fields read 0 and 99.
  to_edit->setText(QString::number(target->length - 1));
  // The check marks follow the global unit current when the dialog opens.
  ShowAngleUnit(static_cast<int>(ml_angle_unit));
  // Filling the fields counts as a change: the first Apply or OK computes.
  MarkChanged();
  return true;
}

int CFormulaDlg::exec() {
  if (!OnInitDialog()) return -1;
  return QDialog::exec();
}

void CFormulaDlg::MarkChanged() {
  changed_ = true;
  apply_button->setEnabled(true);
}

bool CFormulaDlg::Busy() const {
  // Either the document's own busy flag or an operation running in the log counts as busy.
  return (busy_ != nullptr && *busy_ != 0) || (services_.log != nullptr && services_.log->IsBusy());
}

void CFormulaDlg::Error(const std::wstring& text) {
  // Without a prompter, errors are dropped without any message.
  if (services_.prompter == nullptr) return;
  MessageQuestion q;
  q.text = text;
  q.icon = PromptIcon::Error;
  services_.prompter->Message(q);
}

bool CFormulaDlg::ReadRows(int* from, int* to) {
  // Each field must hold a number at all; then the range is checked as reals.
  for (QLineEdit* e : {from_edit, to_edit}) {
    // First pass: each field must parse as a number at all. The first field that fails gets focus
    // with its text selected, ready to retype.
    if (!ParseFieldReal(e->text().toStdWString(), nullptr)) {
      Error(kEnterIntegerMessage);
      e->setFocus();
      e->selectAll();
      return false;
    }
  }
  // Second pass: the integer and range rules, checked against the target's length, which the
  // set-up check made equal for every column.
  if (!ParseFormulaRows(from_edit->text().toStdWString(), to_edit->text().toStdWString(), columns_[target_]->length,
                        from, to)) {
    Error(kFormulaBadRows);
    return false;
  }
  return true;
}

void CFormulaDlg::OnApply() {
  // With nothing changed since the last Apply, the result is success without recomputing, so OK
  // closes straight away.
  if (!changed_) {
    result_ = 1;
    return;
  }
  if (Busy()) {
    Error(kFormulaBusy);
    result_ = 0;
    return;
  }
  const std::wstring formula = formula_edit->text().left(kFormulaChars).toStdWString();
  // An empty formula gives 0 without any message, so OK keeps the dialog open.
  if (formula.empty()) {
    result_ = 0;
    return;
  }
  int from = 0, to = 0;
  if (!ReadRows(&from, &to)) {
    result_ = 0;
    return;
  }
  const FormulaRun run =
      RunFormula(columns_, count_, target_, from, to, formula, calculator_, busy_, services_.log);
  result_ = run.result;
  // Only one-character formulas produce a box message; calculator failures reach the user through
  // the log written by RunFormula.
  if (!run.box_message.empty()) Error(run.box_message);
  if (result_ == 1 && update_views_) update_views_();
  DataColumn* target = columns_[target_];
  // The formula is stored on the target after any run that got this far, whatever its result, into
  // a buffer of kFormulaChars + 1 characters.
  ml_copy_text(target->formula, formula.c_str(), kFormulaChars + 1);
  // The flag is cleared whatever the result. A later Apply or OK with no edit then returns 1
  // without recomputing, and OK closes.
  changed_ = false;
  apply_button->setEnabled(false);
}

void CFormulaDlg::OnOK() {
  // Busy is tested before OnApply, so OK while busy shows the close message rather than Apply's
  // busy message.
  if (Busy()) {
    Error(kFormulaCloseBusy);
    return;
  }
  OnApply();
  if (result_ == 1) accept();
}

void CFormulaDlg::OnCancel() {
  if (Busy()) {
    Error(kFormulaCloseBusy);
    return;
  }
  // reject() is overridden to call OnCancel, so Escape also goes through the busy check. Calling
  // the base reject here avoids looping back into OnCancel.
  QDialog::reject();
}

void CFormulaDlg::closeEvent(QCloseEvent* e) {
  if (Busy()) {
    Error(kFormulaCloseBusy);
    // Closing from the window frame while busy is refused by ignoring the event.
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void CFormulaDlg::InsertFromMenu(int id) {
  std::wstring text;
  int back = 0;
  if (!FormulaInsertion(id, &text, &back)) return;
  // The text goes in at the caret, replacing any selection. The caret ends after it and then steps
  // back: inserting "pow(,)" at the end of "a+" leaves it between "(" and ",".
  formula_edit->insert(Q(text));
  // The caret goes back into the template: inside the parentheses, or
  // before the comma of pow(,).
  formula_edit->setCursorPosition(formula_edit->cursorPosition() - back);
  formula_edit->setFocus();
}

void CFormulaDlg::SetAngleUnit(int id) {
  const int unit = FormulaAngleUnit(id);
  if (unit < 0) return;
  // The unit is the global ml_angle_unit, not a setting of this dialog, so the change outlives the
  // dialog.
  ml_angle_unit = static_cast<AngleUnit>(unit);
  ShowAngleUnit(unit);
}

void CFormulaDlg::ShowAngleUnit(int unit) {
  for (int id : {32472, 32473, 32474})
    if (QAction* a = MenuAction(id)) a->setChecked(FormulaAngleUnit(id) == unit);
}

}  // namespace velamor::datasheet
