// The Create Series and Input dialogs.
#include "datasheet/series_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>

#include <cmath>

#include "datasheet/column_commands.h"
#include "datasheet/field_numbers.h"

namespace velamor::datasheet {

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// Answers ParseFieldReal's verdict on the field's text; *value is used only when it answers true.
bool FieldValue(const QLineEdit* edit, double* value) {
  return ParseFieldReal(edit->text().toStdWString(), value);
}

// When the services carry no prompter, the message is dropped and nothing is shown.
void ShowError(const AppServices& services, const std::wstring& text) {
  if (services.prompter == nullptr) return;
  MessageQuestion q;
  q.text = text;
  q.icon = PromptIcon::Error;
  services.prompter->Message(q);
}

// OK is connected to the caller's handler instead of accept(), so the handler decides whether the
// dialog closes; Cancel rejects at once.
QDialogButtonBox* OkCancel(QDialog* dlg, const std::function<void()>& ok) {
  auto* box = new QDialogButtonBox(dlg);
  QPushButton* b_ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  b_ok->setDefault(true);
  b_ok->setObjectName(QStringLiteral("ok"));
  QObject::connect(b_ok, &QPushButton::clicked, dlg, ok);
  QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
  return box;
}

}  // namespace

// ----- Create Series -------------------------------------------------------------------

CSeriesDlg::CSeriesDlg(DataColumn* column, const AppServices& services, QWidget* parent)
    : QDialog(parent), column_(column), services_(services) {
  // Only the widgets are built here; their values are set by OnInitDialog, which exec runs before
  // the dialog is shown.
  setWindowTitle(QStringLiteral("Create Series"));
  auto* grid = new QGridLayout(this);
  from_edit = new CEditReal(this);
  to_edit = new CEditReal(this);
  increment_edit = new CEditReal(this);
  multiplier_edit = new CEditReal(this);
  to_check = new QCheckBox(this);
  from_edit->setObjectName(QStringLiteral("from"));
  to_edit->setObjectName(QStringLiteral("to"));
  increment_edit->setObjectName(QStringLiteral("increment"));
  multiplier_edit->setObjectName(QStringLiteral("multiplier"));
  grid->addWidget(new QLabel(QStringLiteral("From:"), this), 0, 0);
  grid->addWidget(from_edit, 0, 2);
  grid->addWidget(to_check, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("To:"), this), 1, 0);
  grid->addWidget(to_edit, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Increment:"), this), 2, 0);
  grid->addWidget(increment_edit, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("Multiplier:"), this), 3, 0);
  grid->addWidget(multiplier_edit, 3, 2);
  grid->addWidget(OkCancel(this, [this] { OnOK(); }), 4, 0, 1, 3);
}

bool CSeriesDlg::OnInitDialog() {
  if (column_ == nullptr) {
    if (services_.log != nullptr) services_.log->OutputMessage(kSeriesOpenError, 1, 1, 2, -1);
    return false;
  }
  // Fifteen significant digits keep the shown text close to the stored double, so reading it back
  // changes little.
  from_edit->setText(QString::number(input.from, 'g', 15));
  to_check->setChecked(input.to_used);
  to_edit->setText(QString::number(input.to, 'g', 15));
  increment_edit->setText(QString::number(input.increment, 'g', 15));
  multiplier_edit->setText(QString::number(input.multiplier, 'g', 15));
  return true;
}

int CSeriesDlg::exec() {
  // -1 tells the caller that the dialog never ran.
  if (!OnInitDialog()) return -1;
  return QDialog::exec();
}

void CSeriesDlg::Error(const wchar_t* text) { ShowError(services_, text); }

bool CSeriesDlg::ReadFields() {
  // A field that holds no number keeps the dialog open; nothing is filled.
  SeriesInput in = input;
  CEditReal* edits[4] = {from_edit, to_edit, increment_edit, multiplier_edit};
  double* targets[4] = {&in.from, &in.to, &in.increment, &in.multiplier};
  for (int i = 0; i < 4; ++i) {
    if (!FieldValue(edits[i], targets[i])) {
      Error(kEnterNumberMessage);
      edits[i]->setFocus();
      return false;
    }
  }
  in.to_used = to_check->isChecked();
  input = in;
  return true;
}

// Order: parse the fields, check From, To and Increment, check the column, check for overflow,
// then fill. Only the column check closes the dialog after showing an error.
void CSeriesDlg::OnOK() {
  if (!ReadFields()) return;
  int points = 0;
  const std::wstring message = CheckSeries(input, &points);
  if (!message.empty()) {
    Error(message.c_str());
    return;
  }
  // No input can make an unusable column fillable, so the message is shown and the dialog closes
  // instead of staying open.
  if (column_->length < 1 || column_->length > kMaxColumnPoints) {
    Error(kSeriesBadColumn);
    accept();
    return;
  }
  // A series that would overflow is refused before any point is written.
  const std::wstring values = CheckSeriesValues(input, points, column_);
  if (!values.empty()) {
    Error(values.c_str());
    return;
  }
  // FillSeries repeats the column and overflow checks already passed here, so its result is not
  // read.
  FillSeries(input, points, column_);
  accept();
}

// ----- Input ----------------------------------------------------------------------------

CInputRealDlg::CInputRealDlg(const AppServices& services, QWidget* parent) : QDialog(parent), services_(services) {
  setWindowTitle(QStringLiteral("Input"));
  auto* grid = new QGridLayout(this);
  first_label = new QLabel(QStringLiteral("Input:"), this);
  second_label = new QLabel(QStringLiteral("Input:"), this);
  first_edit = new CEditReal(this);
  second_edit = new CEditReal(this);
  first_edit->setObjectName(QStringLiteral("first"));
  second_edit->setObjectName(QStringLiteral("second"));
  grid->addWidget(first_label, 0, 0);
  grid->addWidget(first_edit, 0, 1);
  grid->addWidget(second_label, 1, 0);
  grid->addWidget(second_edit, 1, 1);
  grid->addWidget(OkCancel(this, [this] { OnOK(); }), 2, 0, 1, 2);
}

bool CInputRealDlg::OnInitDialog() {
  if (first_target == nullptr) return false;
  // Clamps the limit to 2 .. 249 characters for both fields.
  if (text_limit < 2) text_limit = 2;
  if (text_limit >= 250) text_limit = 249;
  first_edit->setMaxLength(text_limit);
  first_label->setText(Q(first_prompt));
  first_edit->setText(QString::number(*first_target, 'g', 15));
  if (second_target != nullptr) {
    second_edit->setMaxLength(text_limit);
    second_label->setText(Q(second_prompt));
    second_edit->setText(QString::number(*second_target, 'g', 15));
  } else {
    second_label->setText(QString());
    second_edit->hide();
  }
  return true;
}

int CInputRealDlg::exec() {
  if (!OnInitDialog()) return -1;
  return QDialog::exec();
}

// A first field that is empty or longer than text_limit skips every check: the dialog closes
// through accept() with nothing stored and accepted left at 0.
void CInputRealDlg::OnOK() {
  const QString first = first_edit->text();
  if (!first.isEmpty() && first.size() <= text_limit) {
    double v = 0.0;
    if (!FieldValue(first_edit, &v)) {
      ShowError(services_, kEnterNumberMessage);
      return;  // stays open; nothing stored
    }
    if (range_checked && (v < min_value || v > max_value)) {
      // The bounds are shown cut to whole numbers, so a fractional limit reads as its integer
      // part.
      ShowError(services_, L"Please enter a number between " + std::to_wstring(static_cast<long long>(min_value)) +
                               L" and " + std::to_wstring(static_cast<long long>(max_value)) + L".");
      return;
    }
    double second = second_target != nullptr ? *second_target : 0.0;
    const QString second_text = second_edit->text();
    // The second field allows one character fewer than the first. When it is empty or too long,
    // *second_target keeps its old value and is not written.
    const bool has_second = second_target != nullptr && !second_text.isEmpty() && second_text.size() <= text_limit - 1;
    if (has_second && !FieldValue(second_edit, &second)) {
      ShowError(services_, kEnterNumberMessage);
      return;
    }
    *first_target = v;
    if (has_second) *second_target = second;
    // accept() runs in both branches, so accepted, not the exec result, tells callers whether
    // values were stored.
    accepted = 1;
  }
  accept();
}

int AskAppendRowCount(const AppServices& services, QWidget* parent) {
  double rows = 1.0;
  CInputRealDlg dlg(services, parent);
  dlg.first_prompt = L"Number of rows:";
  dlg.first_target = &rows;
  // Three characters allow at most 999, and the range check narrows this further to 1 ..
  // kMaxColumnPoints. The field starts at 1.
  dlg.text_limit = 3;
  dlg.range_checked = true;
  dlg.min_value = 1;
  dlg.max_value = kMaxColumnPoints;
  dlg.exec();
  // Cancel, or OK with an empty field, leaves accepted at 0 and answers 0; otherwise AppendCountOf
  // turns the typed real number into the count.
  return dlg.accepted ? ColumnCommands::AppendCountOf(rows) : 0;
}

}  // namespace velamor::datasheet
