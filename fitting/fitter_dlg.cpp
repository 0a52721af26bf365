// The fitting session's sheet and its three pages.
#include "fitting/fitter_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "fitting/analysis_widgets_qt.h"
#include "fitting/fit_texts.h"

namespace velamor::fitting {

namespace {

// The options page writes lambda and the tolerances with one digit after the point, coarser than
// the parameters page's kFitPageFormat.
constexpr wchar_t kOptionsFormat[] = L"%.1e";

struct ParameterRow {
  int parameter;
  const char* label;
  const char* name;
};
// Each entry gives a parameter's index in the model, the label shown beside its field, and the
// name used in the object names of its edit and check box (for example "r" and "fixed_r"). The
// constructor reads ML_FIT_MAX_PARAMETERS entries, so the table must hold at least that many; it
// holds eight.
constexpr ParameterRow kRows[] = {
    {ML_PAR_R, "r (Ohms)", "r"},    {ML_PAR_L, "L (H)", "L"},       {ML_PAR_GLF, "GLF (S)", "GLF"},
    {ML_PAR_CHF, "CHF (F)", "CHF"}, {ML_PAR_C1, "C1 (F)", "C1"},    {ML_PAR_TAU1, "Tau1 (sec.)", "Tau1"},
    {ML_PAR_C2, "C2 (F)", "C2"},    {ML_PAR_TAU2, "Tau2 (sec.)", "Tau2"},
};

// Every std::wstring shown on these pages passes through this conversion.
QString Q(const std::wstring& s) { return QString::fromStdWString(s); }
// A text with its line ends as an edit shows them.
QString Lines(const std::wstring& s) { return Q(s).remove(QLatin1Char('\r')); }

}  // namespace

// ---- Fitting parameters ------------------------------------------------------------------

CFitterModel::CFitterModel(FitSession* session, const AppServices& services, MathContext* ctx, QWidget* parent)
    : QWidget(parent), session_(session), services_(services), ctx_(ctx) {
  // The parameters group sits on the left. The points field, the interval, the report switch, the
  // circuit pictures, the result field and the buttons are stacked on the right.
  auto* top = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Fitting Parameters"), this);
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i) {
    const ParameterRow& row = kRows[i];
    auto* edit = new CEditReal(group);
    edit->setObjectName(QString::fromLatin1(row.name));
    // Only the first row's check box carries the text "Fixed", so it heads the whole column of
    // check boxes.
    auto* fixed = new QCheckBox(i == 0 ? QStringLiteral("Fixed") : QString(), group);
    fixed->setObjectName(QStringLiteral("fixed_") + QString::fromLatin1(row.name));
    // The widgets are stored by the model's parameter index, not by grid row. ShowPage and
    // ReadPage can therefore index them in the same way as FitFields.parameters and
    // FitFields.fixed.
    parameter_edits[row.parameter] = edit;
    fixed_checks[row.parameter] = fixed;
    grid->addWidget(new QLabel(QString::fromLatin1(row.label), group), i, 0);
    grid->addWidget(edit, i, 1);
    grid->addWidget(fixed, i, 2);
  }
  auto* side = new QGridLayout;
  points_edit = new QLineEdit(this);
  points_edit->setObjectName(QStringLiteral("points"));
  from_edit = new CEditReal(this);
  from_edit->setObjectName(QStringLiteral("from"));
  to_edit = new CEditReal(this);
  to_edit->setObjectName(QStringLiteral("to"));
  side->addWidget(new QLabel(QStringLiteral("Fitting points"), this), 0, 0);
  side->addWidget(points_edit, 0, 1);
  side->addWidget(new QLabel(QStringLiteral("Fitting Interval"), this), 1, 0);
  side->addWidget(from_edit, 1, 1);
  side->addWidget(to_edit, 2, 1);
  report_check = new QCheckBox(QStringLiteral("Show Fitting Report on Graph"), this);
  report_check->setObjectName(QStringLiteral("show_report"));
  side->addWidget(report_check, 3, 0, 1, 2);
  auto* pictures = new QHBoxLayout;
  pictures->addWidget(MakeCircuitPicture(false, this));
  pictures->addWidget(MakeCircuitPicture(true, this));
  side->addLayout(pictures, 4, 0, 1, 2);
  // The result text can run to several lines, such as the check and then a line of advice, so the
  // field gets a minimum height.
  result_edit = new CReadonlyEdit(true, this);
  result_edit->setObjectName(QStringLiteral("result"));
  result_edit->setMinimumHeight(60);
  side->addWidget(result_edit, 5, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  guess_button = MakeButton(QStringLiteral("&Guess"), "guess", this);
  fit_button = MakeButton(QStringLiteral("&Fit"), "fit", this);
  reset_button = MakeButton(QStringLiteral("&Reset"), "reset", this);
  buttons->addWidget(guess_button);
  buttons->addWidget(fit_button);
  buttons->addWidget(reset_button);
  side->addLayout(buttons, 6, 0, 1, 2);
  auto* row = new QHBoxLayout;
  row->addWidget(group);
  row->addLayout(side);
  top->addLayout(row);
  // Fit and Guess read the page before calling the session. Reset calls the session directly.
  connect(fit_button, &QPushButton::clicked, this, [this] { OnFit(); });
  connect(guess_button, &QPushButton::clicked, this, [this] { OnGuess(); });
  connect(reset_button, &QPushButton::clicked, this, [this] { OnReset(); });
}

// The field lengths are limited first. The session then fills FitFields (points, interval, model
// values), and only after that does ShowPage write them into the widgets.
void CFitterModel::OnInitDialog() {
  for (CEditReal* e : parameter_edits) e->setMaxLength(kFitRealChars);
  from_edit->setMaxLength(kFitRealChars);
  to_edit->setMaxLength(kFitRealChars);
  session_->OnInitPage();
  ShowPage();
}

// Every widget is rewritten from the session's fields. A check box is ticked only when its flag is
// exactly 1.
void CFitterModel::ShowPage() {
  const FitFields& f = session_->fields;
  points_edit->setText(QString::number(f.points));
  SetEditRealValue(from_edit, f.from, kFitPageFormat, ctx_);
  SetEditRealValue(to_edit, f.to, kFitPageFormat, ctx_);
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i) {
    SetEditRealValue(parameter_edits[i], f.parameters[i], kFitPageFormat, ctx_);
    fixed_checks[i]->setChecked(f.fixed[i] == 1);
  }
  report_check->setChecked(f.show_report == 1);
  result_edit->setText(Lines(session_->result_text));
}

// The session refreshes its text first. If the mask page has changed the points since the last
// fit, the chi-square shown becomes "not known" instead of a stale number.
void CFitterModel::ShowResult() {
  session_->RefreshResultText();
  result_edit->setText(Lines(session_->result_text));
}

// This method only checks that each parameter field holds a number; a null target means nothing is
// stored. On failure it returns the first refusing field, so the caller can focus it. The points
// and interval fields are not checked here.
bool CFitterModel::KillActive(QLineEdit** refused) {
  for (CEditReal* e : parameter_edits) {
    if (ReadRealField(e, services_, nullptr)) continue;
    if (refused != nullptr) *refused = e;
    return false;
  }
  return true;
}

// Points and parameters are read into locals first. A refused field therefore returns false with
// the session's fields left untouched. The interval bounds are taken as the edits give them,
// without a refusal.
bool CFitterModel::ReadPage() {
  FitFields& f = session_->fields;
  int points = 0;
  if (!ReadIntField(points_edit, services_, &points)) return false;
  // A parameter field without a number is refused, never read as 0.
  double parameters[ML_FIT_MAX_PARAMETERS];
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i)
    if (!ReadRealField(parameter_edits[i], services_, &parameters[i])) return false;
  f.points = points;
  f.from = GetEditRealValue(from_edit);
  f.to = GetEditRealValue(to_edit);
  for (int i = 0; i < ML_FIT_MAX_PARAMETERS; ++i) {
    f.parameters[i] = parameters[i];
    f.fixed[i] = fixed_checks[i]->isChecked() ? 1 : 0;
  }
  f.show_report = report_check->isChecked() ? 1 : 0;
  return true;
}

// If a field is refused, nothing runs. After the session's Fit, ShowPage writes back the fitted
// values and the new result text.
void CFitterModel::OnFit() {
  if (!ReadPage()) return;
  session_->Fit();
  ShowPage();
}

// Guess runs only on a fully read page, because the session's guess changes only free parameters
// and those flags come from the page.
void CFitterModel::OnGuess() {
  if (!ReadPage()) return;
  session_->Guess();
  ShowPage();
}

void CFitterModel::OnReset() { session_->Reset(); }

// ---- Mask and smooth -----------------------------------------------------------------------------

CFitterMask::CFitterMask(FitMask* mask, const AppServices& services, QWidget* parent)
    : QWidget(parent), mask_(mask), services_(services) {
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  points_edit = new QLineEdit(this);
  points_edit->setObjectName(QStringLiteral("points"));
  points_edit->setReadOnly(true);
  head->addWidget(new QLabel(QStringLiteral("Points #:"), this));
  head->addWidget(points_edit);
  top->addLayout(head);

  auto* mask_group = new QGroupBox(QStringLiteral("Mask"), this);
  auto* mg = new QGridLayout(mask_group);
  mask_check = new QCheckBox(QStringLiteral("&Mask"), mask_group);
  mask_check->setObjectName(QStringLiteral("mask"));
  from_edit = new CEditReal(mask_group);
  from_edit->setObjectName(QStringLiteral("from"));
  to_edit = new CEditReal(mask_group);
  to_edit->setObjectName(QStringLiteral("to"));
  mg->addWidget(mask_check, 0, 0);
  mg->addWidget(new QLabel(QStringLiteral("X-Range"), mask_group), 0, 1);
  mg->addWidget(new QLabel(QStringLiteral("From:"), mask_group), 1, 0);
  mg->addWidget(from_edit, 1, 1);
  mg->addWidget(new QLabel(QStringLiteral("To:"), mask_group), 2, 0);
  mg->addWidget(to_edit, 2, 1);
  top->addWidget(mask_group);

  auto* smooth_group = new QGroupBox(QStringLiteral("Smooth"), this);
  auto* sg = new QGridLayout(smooth_group);
  smooth_check = new QCheckBox(QStringLiteral("Smoo&th"), smooth_group);
  smooth_check->setObjectName(QStringLiteral("smooth"));
  order_edit = new QLineEdit(smooth_group);
  order_edit->setObjectName(QStringLiteral("order"));
  sg->addWidget(smooth_check, 0, 0);
  sg->addWidget(new QLabel(QStringLiteral("Order:"), smooth_group), 1, 0);
  sg->addWidget(order_edit, 1, 1);
  top->addWidget(smooth_group);

  auto* buttons = new QHBoxLayout;
  mask_button = MakeButton(QStringLiteral("Mask && Smooth"), "mask_smooth", this);
  undo_button = MakeButton(QStringLiteral("&Undo"), "undo", this);
  buttons->addWidget(mask_button);
  buttons->addWidget(undo_button);
  top->addLayout(buttons);
  status_label = new QLabel(this);
  status_label->setObjectName(QStringLiteral("status"));
  top->addWidget(status_label);
  top->addStretch();
  connect(mask_button, &QPushButton::clicked, this, [this] { OnMaskSmooth(); });
  connect(undo_button, &QPushButton::clicked, this, [this] { OnUndo(); });
}

// The sheet calls this lazily, the first time the mask tab is shown. Setting initialised_ before
// ShowPage makes that first call the only one.
void CFitterMask::OnInitDialog() {
  from_edit->setMaxLength(kMaskRealChars * 2);
  to_edit->setMaxLength(kMaskRealChars * 2);
  order_edit->setMaxLength(kMaskOrderChars);
  mask_->OnInitPage();
  initialised_ = true;
  ShowPage();
}

// The Undo button follows the mask session's state each time the page is shown, for example after
// Mask & Smooth or after Undo itself.
void CFitterMask::ShowPage() {
  const MaskFields& f = mask_->fields;
  points_edit->setText(QString::number(f.points));
  // Shown at full precision: a bound read back is the bound shown.
  SetFullPrecision(from_edit, f.from);
  SetFullPrecision(to_edit, f.to);
  order_edit->setText(QString::number(f.order));
  mask_check->setChecked(f.mask == 1);
  smooth_check->setChecked(f.smooth == 1);
  status_label->setText(Q(mask_->status_text));
  undo_button->setEnabled(mask_->undo_enabled);
}

// Only the order field can refuse the read. The flags and bounds are stored as the widgets give
// them.
bool CFitterMask::ReadPage() {
  MaskFields& f = mask_->fields;
  int order = 0;
  if (!ReadIntField(order_edit, services_, &order)) return false;
  f.order = order;
  f.mask = mask_check->isChecked() ? 1 : 0;
  f.smooth = smooth_check->isChecked() ? 1 : 0;
  f.from = GetEditRealValue(from_edit);
  f.to = GetEditRealValue(to_edit);
  return true;
}

// The fields are read before MaskAndSmooth so it works on what the page shows. ShowPage then shows
// the new point count and status.
void CFitterMask::OnMaskSmooth() {
  if (!ReadPage()) return;
  mask_->MaskAndSmooth();
  ShowPage();
}

// Undo does not read the page; ShowPage afterwards shows the mask session's restored fields.
void CFitterMask::OnUndo() {
  mask_->Undo();
  ShowPage();
}

// ---- Fitting options -----------------------------------------------------------------------------

CFitterOptions::CFitterOptions(FitOptions* options, const AppServices& services, MathContext* ctx, QWidget* parent)
    : QWidget(parent), options_(options), services_(services), ctx_(ctx) {
  auto* grid = new QGridLayout(this);
  iterations_edit = new QLineEdit(this);
  iterations_edit->setObjectName(QStringLiteral("iterations"));
  lambda_edit = new CEditReal(this);
  lambda_edit->setObjectName(QStringLiteral("lambda"));
  tol_edit = new CEditReal(this);
  tol_edit->setObjectName(QStringLiteral("tol"));
  reltol_edit = new CEditReal(this);
  reltol_edit->setObjectName(QStringLiteral("reltol"));
  grid->addWidget(new QLabel(QStringLiteral("Maximum number of iterations"), this), 0, 0);
  grid->addWidget(iterations_edit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Fitting Algorithm Parameter"), this), 1, 0);
  grid->addWidget(lambda_edit, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Between 1e-12 and 1e12"), this), 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Tolerance"), this), 3, 0);
  grid->addWidget(tol_edit, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Relative Tolerance"), this), 4, 0);
  grid->addWidget(reltol_edit, 4, 1);
  grid->setRowStretch(5, 1);
  for (QLineEdit* e : {iterations_edit, static_cast<QLineEdit*>(lambda_edit), static_cast<QLineEdit*>(tol_edit),
                       static_cast<QLineEdit*>(reltol_edit)}) {
    // Typing in any options field marks the options as changed and lets the sheet enable Apply.
    // showing_ makes ShowPage's own setText calls count as no change.
    connect(e, &QLineEdit::textChanged, this, [this] {
      if (showing_) return;
      options_->OnFieldChanged();
      emit Changed();
    });
  }
}

void CFitterOptions::OnInitDialog() {
  lambda_edit->setMaxLength(kOptionsRealChars);
  tol_edit->setMaxLength(kOptionsRealChars);
  reltol_edit->setMaxLength(kOptionsRealChars);
  iterations_edit->setMaxLength(kOptionsIterationsChars);
  ShowPage();
}

// The showing_ flag brackets every setText below, so a redisplay never reports a change.
void CFitterOptions::ShowPage() {
  showing_ = true;
  const FitOptionsFields& f = options_->fields;
  iterations_edit->setText(QString::number(f.max_iterations));
  SetEditRealValue(lambda_edit, f.lambda, kOptionsFormat, ctx_);
  SetEditRealValue(tol_edit, f.tol, kOptionsFormat, ctx_);
  SetEditRealValue(reltol_edit, f.reltol, kOptionsFormat, ctx_);
  showing_ = false;
}

bool CFitterOptions::ReadPage() {
  int iterations = 0;
  if (!ReadIntField(iterations_edit, services_, &iterations)) return false;
  FitOptionsFields& f = options_->fields;
  f.max_iterations = iterations;
  f.lambda = GetEditRealValue(lambda_edit);
  f.tol = GetEditRealValue(tol_edit);
  f.reltol = GetEditRealValue(reltol_edit);
  return true;
}

// If no field has changed since the last apply, this does nothing and returns true. A refused
// iteration count returns false, which keeps OK from closing the sheet.
bool CFitterOptions::OnApply(AppOptions* settings) {
  if (options_->changed == 0) return true;
  if (!ReadPage()) return false;
  options_->OnApply(settings, ctx_);
  ShowPage();
  return true;
}

// ---- The sheet -------------------------------------------------------------------------------------

CFitter::CFitter(FitSession* session, FitMask* mask, FitOptions* options, AppOptions* settings,
                 const AppServices& services, MathContext* ctx, QWidget* parent)
    : QDialog(parent), session_(session), mask_(mask), settings_(settings) {
  // The sheet owns the three pages through the tab widget and passes each one its own session
  // object.
  setWindowTitle(QString::fromWCharArray(kFitterCaption));
  auto* top = new QVBoxLayout(this);
  tabs = new QTabWidget(this);
  model_page = new CFitterModel(session, services, ctx, tabs);
  mask_page = new CFitterMask(mask, services, tabs);
  options_page = new CFitterOptions(options, services, ctx, tabs);
  tabs->addTab(model_page, QString::fromWCharArray(kFitModelCaption));
  tabs->addTab(mask_page, QString::fromWCharArray(kMaskCaption));
  tabs->addTab(options_page, QString::fromWCharArray(kOptionsCaption));
  top->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  ok_button = MakeButton(QStringLiteral("OK"), "ok", this);
  cancel_button = MakeButton(QStringLiteral("Cancel"), "cancel", this);
  apply_button = MakeButton(QStringLiteral("&Apply"), "apply", this);
  // Apply stays disabled until the options page reports a change, and it is disabled again after a
  // successful apply.
  apply_button->setEnabled(false);
  buttons->addStretch();
  buttons->addWidget(ok_button);
  buttons->addWidget(cancel_button);
  buttons->addWidget(apply_button);
  top->addLayout(buttons);
  // Fit is the default button, so Enter on the parameters page runs a Fit.
  model_page->fit_button->setDefault(true);
  connect(ok_button, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel_button, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(apply_button, &QPushButton::clicked, this, [this] { OnApply(); });
  connect(options_page, &CFitterOptions::Changed, this, [this] { apply_button->setEnabled(true); });
  connect(tabs, &QTabWidget::currentChanged, this, [this](int index) { PageShown(index); });
  // A 1×1 image context is lent to the session for the sheet's lifetime, so that report placement
  // can measure the legends. The destructor withdraws it before the unique_ptr member destroys it.
  legend_dc_ = std::make_unique<ImageDc>(1, 1);
  session_->SetLegendContext(legend_dc_.get());
}

CFitter::~CFitter() { session_->SetLegendContext(nullptr); }

// If the session cannot start, started_ stays false and exec returns -1 without showing anything.
// The mask page is set up later, on its first showing.
bool CFitter::OnInitDialog() {
  if (!session_->OnInitSheet()) return false;
  model_page->OnInitDialog();
  options_page->OnInitDialog();
  started_ = true;
  return true;
}

int CFitter::exec() {
  if (!started_) return -1;
  return QDialog::exec();
}

// shown_ holds the page last shown. Leaving page 0 for another tab is allowed only when every
// parameter field holds a number. switching_ stops the currentChanged fired by setCurrentIndex(0)
// from running this check again.
void CFitter::PageShown(int index) {
  if (switching_) return;
  QLineEdit* refused = nullptr;
  if (shown_ == 0 && index != 0 && !model_page->KillActive(&refused)) {
    // The parameters page refused to be left: it stays shown, the field
    // without a number has the focus.
    switching_ = true;
    tabs->setCurrentIndex(0);
    switching_ = false;
    refused->setFocus();
    refused->selectAll();
    return;
  }
  shown_ = index;
  // Coming back to page 0 refreshes the result field, because the mask page may have changed the
  // points in the meantime.
  if (index == 0) model_page->ShowResult();
  if (index == 1 && !mask_page->Initialised()) mask_page->OnInitDialog();
}

void CFitter::OnApply() {
  if (options_page->OnApply(settings_)) apply_button->setEnabled(false);
}

// The parameter fields are checked only when page 0 is current, since leaving that page already
// checks them. The options are applied before the session is told to close.
void CFitter::OnOK() {
  if (tabs->currentIndex() == 0 && !model_page->KillActive()) return;
  if (!options_page->OnApply(settings_)) return;
  session_->OnClose();
  accept();
}

// Cancel closes the session without applying changed options.
void CFitter::OnCancel() {
  session_->OnClose();
  QDialog::reject();
}

}  // namespace velamor::fitting
