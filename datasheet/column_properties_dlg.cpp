// The column properties dialog.
#include "datasheet/column_properties_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace velamor::datasheet {

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

void ShowError(const AppServices& services, const std::wstring& text) {
  // Without a prompter the message is dropped and nothing is shown.
  if (services.prompter == nullptr) return;
  MessageQuestion q;
  q.text = text;
  q.icon = PromptIcon::Error;
  services.prompter->Message(q);
}

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
  auto* b = new QToolButton(parent);
  b->setArrowType(arrow);
  b->setObjectName(QLatin1String(name));
  // Auto-repeat makes a held arrow fire clicked again and again, and each click is a full Step
  // with its Apply.
  b->setAutoRepeat(true);
  return b;
}

}  // namespace

CColumnDlg::CColumnDlg(ColumnDocument* document, DataColumn* columns, int count, int current, int* column_to_reselect,
                       const AppServices& services, QWidget* parent)
    : QDialog(parent),
      document_(document),
      columns_(columns),
      count_(count),
      current_(current),
      column_to_reselect_(column_to_reselect),
      services_(services) {
  // The constructor only builds and connects the controls; nothing is read through the pointers
  // until OnInitDialog has checked them.
  setWindowTitle(QStringLiteral("Column Properties"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Label"), this), 0, 0, 1, 4);
  label_edit = new QLineEdit(this);
  label_edit->setObjectName(QStringLiteral("label"));
  grid->addWidget(label_edit, 1, 0, 1, 4);

  grid->addWidget(new QLabel(QStringLiteral("Show:"), this), 2, 0);
  label_radio = new QRadioButton(QStringLiteral("&Label"), this);
  name_radio = new QRadioButton(QStringLiteral("&Name"), this);
  both_radio = new QRadioButton(QStringLiteral("&Both"), this);
  label_radio->setObjectName(QStringLiteral("show_label"));
  name_radio->setObjectName(QStringLiteral("show_name"));
  both_radio->setObjectName(QStringLiteral("show_both"));
  // The group makes the heading radios exclusive, so checking one unchecks the others.
  auto* group = new QButtonGroup(this);
  group->addButton(label_radio);
  group->addButton(name_radio);
  group->addButton(both_radio);
  grid->addWidget(label_radio, 2, 1);
  grid->addWidget(name_radio, 2, 2);
  grid->addWidget(both_radio, 2, 3);

  grid->addWidget(new QLabel(QStringLiteral("Format"), this), 3, 0, 1, 4);
  notation_list = new QComboBox(this);
  notation_list->setObjectName(QStringLiteral("notation"));
  grid->addWidget(notation_list, 4, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Pre:"), this), 5, 0);
  before_edit = new QLineEdit(this);
  before_edit->setObjectName(QStringLiteral("pre"));
  grid->addWidget(before_edit, 5, 1);
  grid->addWidget(new QLabel(QStringLiteral("Suf:"), this), 5, 2);
  after_edit = new QLineEdit(this);
  after_edit->setObjectName(QStringLiteral("suf"));
  grid->addWidget(after_edit, 5, 3);

  auto* spin = new QHBoxLayout;
  step_back = ArrowButton(this, Qt::LeftArrow, "step_back");
  step_forward = ArrowButton(this, Qt::RightArrow, "step_forward");
  spin->addStretch(1);
  spin->addWidget(step_back);
  spin->addWidget(step_forward);
  grid->addLayout(spin, 6, 0, 1, 4);
  // Both arrows go through Step, which applies the shown column before moving.
  connect(step_back, &QToolButton::clicked, this, [this] { Step(-1); });
  connect(step_forward, &QToolButton::clicked, this, [this] { Step(1); });

  auto* box = new QDialogButtonBox(this);
  apply_button = box->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
  QPushButton* ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  apply_button->setObjectName(QStringLiteral("apply"));
  ok->setObjectName(QStringLiteral("ok"));
  cancel->setObjectName(QStringLiteral("cancel"));
  ok->setDefault(true);
  // Apply never becomes the default button on focus, so Enter keeps running OK and its checks.
  apply_button->setAutoDefault(false);
  connect(apply_button, &QPushButton::clicked, this, [this] { ApplyChanges(); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  grid->addWidget(box, 7, 0, 1, 4);
}

bool CColumnDlg::OnInitDialog() {
  // Every pointer and the index are checked because ShowColumn and ApplyChanges dereference them
  // without checks; a failure is logged and the dialog is not shown.
  if (document_ == nullptr || columns_ == nullptr || column_to_reselect_ == nullptr || count_ < 1 || current_ < 0 ||
      current_ >= count_) {
    if (services_.log != nullptr) services_.log->OutputMessage(kColumnDlgOpenError, 1, 1, 2, -1);
    return false;
  }
  label_edit->setMaxLength(kColumnLabelChars);
  notation_list->clear();
  // The item order must match the notation constants, index 0 decimal and 1 scientific, because
  // the combo index is used as the notation in both directions.
  notation_list->addItem(Q(kNotationDecimalText));
  notation_list->addItem(Q(kNotationScientificText));
  *column_to_reselect_ = current_ + 1;
  // The grid column to reselect, set just above, is the index plus one, because grid column 0
  // holds the row numbers.
  ShowColumn();
  return true;
}

int CColumnDlg::exec() {
  // A return of -1 tells a refused set-up apart from QDialog's accepted (1) and rejected (0).
  if (!OnInitDialog()) return -1;
  return QDialog::exec();
}

void CColumnDlg::ShowColumn() {
  const ColumnProperties p = ReadColumnProperties(*Current());
  // The grid marks the column shown.
  document_->UpdateAllViews();
  label_edit->setText(Q(p.label));
  notation_list->setCurrentIndex(p.notation);  // -1: no selection
  before_edit->setText(QString::number(p.before));
  after_edit->setText(QString::number(p.after));
  label_radio->setChecked(p.heading == HeadingChoice::Label);
  name_radio->setChecked(p.heading == HeadingChoice::Name);
  both_radio->setChecked(p.heading == HeadingChoice::Both);
  // With a single column every step would land on it again, so both arrows are disabled.
  step_back->setEnabled(count_ > 1);
  step_forward->setEnabled(count_ > 1);
}

ApplyOutcome CColumnDlg::ApplyChanges() {
  ColumnProperties p;
  std::wstring message;
  QLineEdit* digits[2] = {before_edit, after_edit};
  int* counts[2] = {&p.before, &p.after};
  // Both digit fields are checked before anything is read or stored; the first bad one gets the
  // focus with its text selected.
  for (int i = 0; i < 2; ++i) {
    if (!ParseDigitCount(digits[i]->text().toStdWString(), counts[i], &message)) {
      ShowError(services_, message);
      digits[i]->setFocus();
      digits[i]->selectAll();
      return ApplyOutcome::Refused;
    }
  }
  p.notation = notation_list->currentIndex();
  // A missing notation skips the store without refusing it, so Step and OnOK still move on or
  // close.
  if (p.notation != kNotationDecimal && p.notation != kNotationScientific) return ApplyOutcome::NoNotation;
  p.label = label_edit->text().left(kColumnLabelChars).toStdWString();
  // When no radio is checked, the heading counts as Label.
  p.heading = name_radio->isChecked()   ? HeadingChoice::Name
              : both_radio->isChecked() ? HeadingChoice::Both
                                        : HeadingChoice::Label;
  DataColumn* fit = nullptr;
  int fit_count = 0;
  // Without data sets no fit columns are passed, and the label is not mirrored.
  if (DataSets* sets = document_->Sets()) fit = sets->GetColumns(DOC_SET_FIT, &fit_count);
  if (!ApplyColumnProperties(p, Current(), fit, fit_count)) return ApplyOutcome::NoNotation;
  // Views are redrawn and the document is marked only after a stored change.
  document_->UpdateAllViews();
  document_->SetModifiedFlag();
  return ApplyOutcome::Applied;
}

void CColumnDlg::Step(int delta) {
  if (ApplyChanges() == ApplyOutcome::Refused) return;  // stays on the column
  // At either end the index stays the same, and ShowColumn reloads that column from what was
  // stored.
  current_ = StepColumnIndex(current_, delta, count_);
  *column_to_reselect_ = current_ + 1;
  ShowColumn();
}

void CColumnDlg::OnOK() {
  if (ApplyChanges() == ApplyOutcome::Refused) return;
  accept();
}

void CColumnDlg::keyPressEvent(QKeyEvent* e) {
  // The spinner's arrow keys.
  QWidget* focus = focusWidget();
  // Left and Right step only while an arrow button has the focus; elsewhere they reach the base
  // class, so the line edits keep their caret keys.
  if ((focus == step_back || focus == step_forward) && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
    Step(e->key() == Qt::Key_Left ? -1 : 1);
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace velamor::datasheet
