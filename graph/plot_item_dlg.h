// The item dialogs of a graph: "Text" (CTextDlg), "Line Properties"
// (CGeometricLineDlg) and "Rectangle Properties" or "Ellipse Properties"
// (CGeometricRectDlg). They edit one item of the graph's plot record in
// place through plot_item_edit.h; every question goes through the prompt
// service of the edit target.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "graph/plot_edit_target.h"
#include "graph/plot_item_edit.h"
#include "graph/style_combo_widget.h"

namespace velamor {

// What the caller fills before a dialog runs (screen coordinates).
struct ItemDialogPlace {
  ScreenRect view;  // the graph view's client area
  DcPoint anchor;   // where the dialog is to appear
};

class CTextDlg : public QDialog {
  Q_OBJECT
 public:
  CTextDlg(PlotEditTarget* target, QWidget* parent = nullptr);
  // The checks and the loading; false: the dialog must not run (exec gives -1).
  bool OnInitDialog();
  int exec() override;
  void OnOK();
  void OnFont();
  void OnOrientation(int choice);
  void OnColor();

  // Caller fields.
  ItemDialogPlace place;
  std::wstring label = L"Text:";
  TextDialogState state;
  OutputLog* status = nullptr;  // the status-bar texts of the colour list

  QLabel* label_static;
  QLineEdit* text_edit;
  QRadioButton* orientation[3];
  CComboBoxColor* color_list;
  QPushButton* font_button;
  QPushButton* ok_button;

 private:
  PlotEditTarget* target_;
};

class CGeometricLineDlg : public QDialog {
  Q_OBJECT
 public:
  CGeometricLineDlg(PlotEditTarget* target, QWidget* parent = nullptr);
  bool OnInitDialog();
  int exec() override;
  void OnApply();
  void OnOK();

  ItemDialogPlace place;
  LineDialogState state;
  OutputLog* status = nullptr;

  QRadioButton* arrow[4];   // Begin, End, Both, None
  QRadioButton* shape[2];   // filled, open
  CComboBoxLine* style_list;
  CComboBoxColor* color_list;
  QComboBox* size_list;
  QPushButton* apply_button;
  QPushButton* ok_button;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ReadControls();
  PlotEditTarget* target_;
  bool size_shown_ = false;
};

class CGeometricRectDlg : public QDialog {
  Q_OBJECT
 public:
  CGeometricRectDlg(PlotEditTarget* target, QWidget* parent = nullptr);
  bool OnInitDialog();
  int exec() override;
  void OnApply();
  void OnOK();

  ItemDialogPlace place;
  ShapeDialogState state;
  OutputLog* status = nullptr;

  QCheckBox* fill_check;
  CComboBoxLine* style_list;
  CComboBoxColor* line_color_list;
  CComboBoxColor* fill_color_list;
  QComboBox* size_list;
  QPushButton* apply_button;
  QPushButton* ok_button;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ReadControls();
  PlotEditTarget* target_;
  bool size_shown_ = false;
};

// The dialogs as the graph view runs them for an item; each returns whether
// the dialog applied (the view then repaints), false also when it did not run.
// `status` (may be null) is the status-bar pane the colour lists name colours in.
bool RunTextDialog(PlotEditTarget* target, const ItemDialogPlace& place, int index, bool read_only,
                   QWidget* parent, OutputLog* status = nullptr, const std::wstring& label = L"Text:");
bool RunLineDialog(PlotEditTarget* target, const ItemDialogPlace& place, int index, QWidget* parent,
                   OutputLog* status = nullptr);
bool RunShapeDialog(PlotEditTarget* target, const ItemDialogPlace& place, int index, bool ellipse,
                    QWidget* parent, OutputLog* status = nullptr);

}  // namespace velamor
