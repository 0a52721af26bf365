// The Line (CPlotoptLine), Scale (CPlotoptScale) and General
// (CPlotoptGeneral) pages of the graph options sheet.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "graph/general_page.h"
#include "graph/line_page.h"
#include "graph/options_page_widget.h"
#include "graph/scale_page.h"

namespace velamor {

// CPlotoptLine owns its LinePage by value. Model hands that page to the shared base, so the base's
// exchange and Refuse work through it.
class CPlotoptLine : public OptionsPageWidget {
  Q_OBJECT
 public:
  explicit CPlotoptLine(PlotEditTarget* target, QWidget* parent = nullptr);
  OptionsPage* Model() override { return &page; }
  QString Caption() const override { return QStringLiteral("Line"); }

  // The page is built from the target in the constructor. The widget's pointers below are created
  // there with this widget as their Qt parent.
  LinePage page;
  QRadioButton* horizontal;
  QRadioButton* vertical;
  QComboBox* line_list;
  QPushButton* add_button;
  QPushButton* remove_button;
  CComboBoxLine* style_list;
  // Item i of this list stands for line width i + 1.
  QComboBox* size_list;
  CComboBoxColor* color_list;
  QLineEdit* position_edit;
  QLineEdit* minimum_edit;
  QLineEdit* maximum_edit;
  QPushButton* apply_all_button;
  QPushButton* default_button;

 protected:
  void OnCreate() override;
  bool StoreFields() override;
  void ShowFields() override;
};

// CPlotoptScale works like the Line page: its ScalePage model is reached through Model and
// exchanges with the controls through StoreFields and ShowFields.
class CPlotoptScale : public OptionsPageWidget {
  Q_OBJECT
 public:
  explicit CPlotoptScale(PlotEditTarget* target, QWidget* parent = nullptr);
  OptionsPage* Model() override { return &page; }
  QString Caption() const override { return QStringLiteral("Scale"); }

  ScalePage page;
  // The axes are indexed 0 to 3 as Bottom, Left, Top, Right, matching ScalePageFields::choice.
  QRadioButton* axis_button[4];
  QLineEdit* from_edit;
  QLineEdit* to_edit;
  QPushButton* autoscale_button;
  QRadioButton* linear;
  QRadioButton* log;
  QCheckBox* absolute;
  QComboBox* format_list;
  QLineEdit* pre_edit;
  QLineEdit* suf_edit;
  QPushButton* default_button;

 protected:
  void OnCreate() override;
  bool StoreFields() override;
  void ShowFields() override;
};

// CPlotoptGeneral covers the title, its font and colour, the two background colours and the points
// limit, all through its GeneralPage.
class CPlotoptGeneral : public OptionsPageWidget {
  Q_OBJECT
 public:
  explicit CPlotoptGeneral(PlotEditTarget* target, QWidget* parent = nullptr);
  OptionsPage* Model() override { return &page; }
  QString Caption() const override { return QStringLiteral("General"); }

  GeneralPage page;
  QLineEdit* title_edit;
  QCheckBox* title_shown;
  QPushButton* font_button;
  // The lists are indexed by kGeneralTitleColor, kGeneralFrameColor and kGeneralBackgroundColor.
  CComboBoxColor* color[kGeneralColorLists];
  QLineEdit* points_edit;
  QPushButton* default_button;

 protected:
  void OnCreate() override;
  bool StoreFields() override;
  void ShowFields() override;
};

}  // namespace velamor
