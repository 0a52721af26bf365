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
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <initializer_list>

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

// What the line and the shape dialogs share: the style, colour and size
// lists with their labels, the Apply, OK and Cancel row, the check and the
// loading before the dialog runs, and the width selected again when it
// first shows. State is the dialog's state of plot_item_edit.h.
template <class State>
class CGeometricItemDlg : public QDialog {
 public:
  // The checks and the loading; false: the dialog must not run (exec gives -1).
  virtual bool OnInitDialog() = 0;
  int exec() override;
  virtual void OnApply() = 0;
  void OnOK();

  ItemDialogPlace place;
  State state;
  OutputLog* status = nullptr;

  CComboBoxLine* style_list;
  QComboBox* size_list;
  QPushButton* apply_button;
  QPushButton* ok_button;

 protected:
  CGeometricItemDlg(PlotEditTarget* target, QWidget* parent, const char* const* icon);
  // The style list, a colour list named "color" and the size list, one a
  // row from `row` down in the grid's first two columns; returns the colour list.
  CComboBoxColor* AddStyleColorSize(QGridLayout* grid, int row);
  // Apply, OK (the default) and Cancel at the right of `row`, across `columns`.
  void AddButtons(QGridLayout* grid, int row, int columns);
  // The loading the two share once the state is read: the colour lists'
  // services, the size list, the style list's sample colour and selection.
  void LoadLists(std::initializer_list<CComboBoxColor*> colours);
  void showEvent(QShowEvent* event) override;

  PlotEditTarget* target_;

 private:
  bool size_shown_ = false;
};

class CGeometricLineDlg : public CGeometricItemDlg<LineDialogState> {
  Q_OBJECT
 public:
  CGeometricLineDlg(PlotEditTarget* target, QWidget* parent = nullptr);
  bool OnInitDialog() override;
  void OnApply() override;

  QRadioButton* arrow[4];   // Begin, End, Both, None
  QRadioButton* shape[2];   // filled, open
  CComboBoxColor* color_list;

 private:
  void ReadControls();
};

class CGeometricRectDlg : public CGeometricItemDlg<ShapeDialogState> {
  Q_OBJECT
 public:
  CGeometricRectDlg(PlotEditTarget* target, QWidget* parent = nullptr);
  bool OnInitDialog() override;
  void OnApply() override;

  QCheckBox* fill_check;
  CComboBoxColor* line_color_list;
  CComboBoxColor* fill_color_list;

 private:
  void ReadControls();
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
