// CNumPadDlg: the numeric keypad, a small modeless window whose buttons type
// into the console's input line; "=" is Enter and "C" Backspace. Its close
// box and Esc only hide it; the console owns and deletes it.
#pragma once

#include <QDialog>

class QPushButton;

namespace velamor {

class CConsoleEdit;

class CNumPadDlg : public QDialog {
  Q_OBJECT

 public:
  // Button ids of the keypad's layout.
  enum ButtonId {
    kKey7 = 1812, kKey8 = 1814, kKey9 = 1815,
    kKey4 = 1816, kKey5 = 1817, kKey6 = 1818,
    kKey1 = 1819, kKey2 = 1820, kKey3 = 1821,
    kKeyDivide = 1822, kKeyMultiply = 1823, kKeyMinus = 1824, kKey0 = 1825,
    kKeyPoint = 1827, kKeyPlus = 1828, kKeyOpen = 1829, kKeyClose = 1830,
    kKeyExponent = 1831, kKeyEnter = 1832, kKeyBack = 1833,
  };

  // target: the console's edit (not owned); without one the keypad ends at
  // once (OnInitDialog gives false).
  CNumPadDlg(CConsoleEdit* target, QWidget* parent = nullptr);
  bool OnInitDialog();
  QPushButton* Button(int id) const;
  CConsoleEdit* Target() const { return target_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;  // Esc hides
  void accept() override;  // OK does nothing

 private:
  void OnButton(int id);

  CConsoleEdit* target_;
};

}  // namespace velamor
