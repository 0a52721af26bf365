// The calculation dialog's widgets.
#include "fitting/calculation_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "fitting/analysis_widgets_qt.h"
#include "fitting/fit_texts.h"

namespace velamor::fitting {

namespace {

// The parameter fields in the order of the dialog's template.
struct ParameterRow {
  // The ML_PAR_ index of the parameter the row edits.
  int parameter;
  // The text of the row's label.
  const char* label;
  // The object name given to the row's edit.
  const char* name;
};
// The table's order fixes each row's place in the grid. Edits are stored by row.parameter, so
// parameter_edits stays indexed by parameter whatever the table's order.
constexpr ParameterRow kRows[] = {
    {ML_PAR_R, "r (Ohms)", "r"},       {ML_PAR_L, "L (H)", "L"},         {ML_PAR_GLF, "GLF (S)", "GLF"},
    {ML_PAR_CHF, "CHF (F)", "CHF"},    {ML_PAR_C1, "C1 (F)", "C1"},      {ML_PAR_TAU1, "Tau1 (sec.)", "Tau1"},
    {ML_PAR_C2, "C2 (F)", "C2"},       {ML_PAR_TAU2, "Tau2 (sec.)", "Tau2"},
};

}  // namespace

CCalcDlg::CCalcDlg(CalcModel* model, const AppServices& services, MathContext* ctx, QWidget* parent)
    : QDialog(parent), model_(model), services_(services), ctx_(ctx) {
  setWindowTitle(QString::fromWCharArray(kCalcCaption));
  auto* top = new QVBoxLayout(this);

  auto* sweep = new QGroupBox(QStringLiteral("Sweep"), this);
  auto* sg = new QGridLayout(sweep);
  first_edit = new CEditReal(sweep);
  last_edit = new CEditReal(sweep);
  points_edit = new QLineEdit(sweep);
  first_edit->setObjectName(QStringLiteral("initial"));
  last_edit->setObjectName(QStringLiteral("final"));
  points_edit->setObjectName(QStringLiteral("points"));
  sg->addWidget(new QLabel(QStringLiteral("Initial (Hz)"), sweep), 0, 0);
  sg->addWidget(first_edit, 0, 1);
  sg->addWidget(new QLabel(QStringLiteral("Final (Hz)"), sweep), 1, 0);
  sg->addWidget(last_edit, 1, 1);
  sg->addWidget(new QLabel(QStringLiteral("Points"), sweep), 2, 0);
  sg->addWidget(points_edit, 2, 1);

  auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
  auto* pg = new QGridLayout(params);
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i) {
    const ParameterRow& row = kRows[i];
    auto* edit = new CEditReal(params);
    edit->setObjectName(QString::fromLatin1(row.name));
    parameter_edits[row.parameter] = edit;
    // Two parameters go on each grid row. For example, i=5 (Tau1) puts its label in row 2, column
    // 2 and its edit in column 3.
    pg->addWidget(new QLabel(QString::fromLatin1(row.label), params), i / 2, (i % 2) * 2);
    pg->addWidget(edit, i / 2, (i % 2) * 2 + 1);
  }

  auto* pictures = new QHBoxLayout;
  pictures->addWidget(MakeCircuitPicture(false, this));
  // The equivalent circuit comes first, then the measured circuit; the stretch keeps both at the
  // left.
  pictures->addWidget(MakeCircuitPicture(true, this));
  pictures->addStretch();

  auto* buttons = new QHBoxLayout;
  plot_options_button = MakeButton(QStringLiteral("&Plot Options"), "plot_options", this);
  apply_button = MakeButton(QStringLiteral("&Apply"), "apply", this);
  ok_button = MakeButton(QStringLiteral("&OK"), "ok", this);
  cancel_button = MakeButton(QStringLiteral("&Cancel"), "cancel", this);
  // Enter presses Apply; MakeButton turned auto-default off, so the focus does not move the
  // default to another button.
  apply_button->setDefault(true);
  buttons->addWidget(plot_options_button);
  buttons->addStretch();
  buttons->addWidget(apply_button);
  buttons->addWidget(ok_button);
  buttons->addWidget(cancel_button);

  top->addWidget(sweep);
  top->addWidget(params);
  top->addLayout(pictures);
  top->addLayout(buttons);

  connect(apply_button, &QPushButton::clicked, this, [this] { OnApply(); });
  connect(ok_button, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel_button, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(plot_options_button, &QPushButton::clicked, this, [this] { OnPlotOptions(); });
  // 11 fields: points, first and last, then the parameter edits. textEdited is emitted only for
  // the user's edits, not for setText, so ShowFields does not mark the model modified.
  QLineEdit* all[11] = {points_edit, first_edit, last_edit};
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i) all[3 + i] = parameter_edits[i];
  for (QLineEdit* e : all) connect(e, &QLineEdit::textEdited, this, [this] { FieldChanged(); });
}

bool CCalcDlg::OnInitDialog(const double* parameters) {
  // exec answers -1 unless this was called with parameters.
  parameters_ = parameters;
  if (!model_->OnInitDialog(parameters)) return false;
  // Real fields take at most 20 characters and the points field 6.
  for (CEditReal* e : parameter_edits) e->setMaxLength(kCalcRealChars);
  first_edit->setMaxLength(kCalcRealChars);
  last_edit->setMaxLength(kCalcRealChars);
  points_edit->setMaxLength(kCalcPointsChars);
  ShowFields();
  // The model starts modified, so Apply is enabled and the first OK computes with the shown
  // values.
  apply_button->setEnabled(true);
  return true;
}

int CCalcDlg::exec() {
  if (parameters_ == nullptr) return -1;
  return QDialog::exec();
}

void CCalcDlg::ShowFields() {
  points_edit->setText(QString::number(model_->fields.points));
  SetEditRealValue(first_edit, model_->fields.first, nullptr, ctx_);
  SetEditRealValue(last_edit, model_->fields.last, nullptr, ctx_);
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i)
    SetEditRealValue(parameter_edits[i], model_->fields.parameters[i], nullptr, ctx_);
}

bool CCalcDlg::ReadFields() {
  int points = 0;
  // A bad integer stops here with a warning. The real fields are taken as GetEditRealValue gives
  // them; their ranges are checked in the model's Apply.
  if (!ReadIntField(points_edit, services_, &points)) return false;
  model_->fields.points = points;
  model_->fields.first = GetEditRealValue(first_edit);
  model_->fields.last = GetEditRealValue(last_edit);
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i) model_->fields.parameters[i] = GetEditRealValue(parameter_edits[i]);
  return true;
}

void CCalcDlg::FieldChanged() {
  // Any edit marks the model modified and enables Apply again.
  model_->OnFieldChanged();
  apply_button->setEnabled(true);
}

void CCalcDlg::OnApply() {
  if (!ReadFields()) return;
  // Apply is disabled only after a successful calculation; a failure leaves it enabled for another
  // try.
  if (model_->Apply()) apply_button->setEnabled(false);
}

void CCalcDlg::OnOK() {
  // The fields are read only when edited; a bad integer keeps the dialog open.
  if (model_->modified == 1 && !ReadFields()) return;
  if (model_->OnOK() == CalcClose::CloseOk) accept();
}

void CCalcDlg::OnCancel() {
  // The reject override (Escape or the close box) also comes here, so closing while busy asks too.
  // QDialog::reject is called directly so it does not loop back through the override.
  if (model_->OnCancel() == CalcClose::CloseCancel) QDialog::reject();
}

void CCalcDlg::OnPlotOptions() {
  const int graph = model_->NextPlotOptions();
  // Without a callback the press only flips the model's toggle.
  if (show_plot_options) show_plot_options(graph);
}

}  // namespace velamor::fitting
