// The Curve page (CPlotoptCurve) of the graph options sheet.
#pragma once

#include <QCheckBox>
#include <QLineEdit>

#include "graph/curve_page.h"
#include "graph/options_page_widget.h"

namespace velamor {

// The Qt controls of the Curve page. The class owns a CurvePage model and gives it to the sheet
// through Model. StoreFields copies the controls into the model's fields and ShowFields copies
// them back. The style, colour and size arrays are indexed by the enums of curve_page.h.
class CPlotoptCurve : public OptionsPageWidget {
  Q_OBJECT
 public:
  explicit CPlotoptCurve(PlotEditTarget* target, QWidget* parent = nullptr);
  OptionsPage* Model() override { return &page; }
  QString Caption() const override { return QStringLiteral("Curve"); }

  CurvePage page;
  QComboBox* curve_list;
  QLineEdit* legend_edit;
  QCheckBox* legend_check;
  QPushButton* font_button;
  SampleComboBase* style[kCurveStyleLists];
  CComboBoxColor* color[kCurveColorLists];
  QComboBox* size[kCurveSizeLists];
  QPushButton* apply_all_button;
  QPushButton* default_button;

 protected:
  void OnCreate() override;
  bool StoreFields() override;
  void ShowFields() override;
};

}  // namespace velamor
