/*
 * Lays out the keypad's twenty buttons from kKeys in a grid and names each by its id, so that
 * Button finds it with findChild. A click reaches OnButton, which inserts the key's text at the
 * edit's caret or, for "=" and "C", sends the edit a Return or Backspace key press. The window
 * never takes the focus from the console and is hidden rather than closed.
 */
#include "console/numpad_dlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "console/console_edit_widget.h"

namespace velamor {

namespace {

struct Key {
  int id;
  const char* caption;
  const wchar_t* inserted;  // null for "=" and "C"
  int row, column;
};

// The "E" key inserts a lowercase "e".
const Key kKeys[] = {
    {CNumPadDlg::kKey7, "7", L"7", 0, 0},     {CNumPadDlg::kKey8, "8", L"8", 0, 1},
    {CNumPadDlg::kKey9, "9", L"9", 0, 2},     {CNumPadDlg::kKeyDivide, "/", L"/", 0, 3},
    {CNumPadDlg::kKeyBack, "C", nullptr, 0, 4}, {CNumPadDlg::kKey4, "4", L"4", 1, 0},
    {CNumPadDlg::kKey5, "5", L"5", 1, 1},     {CNumPadDlg::kKey6, "6", L"6", 1, 2},
    {CNumPadDlg::kKeyMultiply, "*", L"*", 1, 3}, {CNumPadDlg::kKeyOpen, "(", L"(", 1, 4},
    {CNumPadDlg::kKey1, "1", L"1", 2, 0},     {CNumPadDlg::kKey2, "2", L"2", 2, 1},
    {CNumPadDlg::kKey3, "3", L"3", 2, 2},     {CNumPadDlg::kKeyMinus, "-", L"-", 2, 3},
    {CNumPadDlg::kKeyClose, ")", L")", 2, 4}, {CNumPadDlg::kKey0, "0", L"0", 3, 0},
    {CNumPadDlg::kKeyPoint, ".", L".", 3, 1}, {CNumPadDlg::kKeyExponent, "E", L"e", 3, 2},
    {CNumPadDlg::kKeyPlus, "+", L"+", 3, 3},  {CNumPadDlg::kKeyEnter, "=", nullptr, 3, 4},
};

}  // namespace

CNumPadDlg::CNumPadDlg(CConsoleEdit* target, QWidget* parent) : QDialog(parent, Qt::Tool), target_(target) {
  setWindowTitle(QStringLiteral("Numeric Keypad"));
  setModal(false);
  auto* grid = new QGridLayout(this);
  grid->setSpacing(2);
  for (const Key& k : kKeys) {
    auto* b = new QPushButton(QString::fromUtf8(k.caption), this);
    b->setObjectName(QString::number(k.id));
    b->setFocusPolicy(Qt::NoFocus);  // the console keeps the input focus
    b->setAutoDefault(false);
    b->setFixedSize(32, 26);
    // The "=" button is the only default one, since autoDefault is off for every button.
    if (k.id == kKeyEnter) b->setDefault(true);
    grid->addWidget(b, k.row, k.column);
    const int id = k.id;
    connect(b, &QPushButton::clicked, this, [this, id] { OnButton(id); });
  }
}

bool CNumPadDlg::OnInitDialog() { return target_ != nullptr; }

QPushButton* CNumPadDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

void CNumPadDlg::OnButton(int id) {
  // Nothing happens without a target or for an id not in kKeys.
  if (target_ == nullptr) return;
  for (const Key& k : kKeys) {
    if (k.id != id) continue;
    if (k.inserted != nullptr) {
      target_->InsertAtCaret(k.inserted);
      return;
    }
    const bool enter = id == kKeyEnter;
    // The synthetic key press goes through the edit's own key handling, so "=" runs the line as
    // Enter would.
    QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key_Backspace, Qt::NoModifier,
                    enter ? QStringLiteral("\r") : QStringLiteral("\b"));
    QCoreApplication::sendEvent(target_, &press);
    return;
  }
}

void CNumPadDlg::closeEvent(QCloseEvent* event) {
  // Ignored and hidden, so the console's keypad_ keeps a live object.
  event->ignore();
  hide();
}

void CNumPadDlg::reject() { hide(); }

// Left empty so that nothing closes the keypad through accept.
void CNumPadDlg::accept() {}

}  // namespace velamor
