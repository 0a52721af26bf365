// The Axes page (CPlotoptAxis) of the graph options sheet.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "graph/axis_page.h"
#include "graph/options_page_widget.h"

namespace velamor {

class CPlotoptAxis : public OptionsPageWidget {
  Q_OBJECT
 public:
  explicit CPlotoptAxis(PlotEditTarget* target, QWidget* parent = nullptr);
  OptionsPage* Model() override { return &page; }
  QString Caption() const override { return QStringLiteral("Axes"); }

  AxisPage page;
  QRadioButton* axis_button[4];  // bottom, left, top, right
  QCheckBox* axis_shown;
  QCheckBox* title_shown;
  QCheckBox* major_grid;
  QCheckBox* major_ticks;
  QCheckBox* minor_grid;
  QCheckBox* minor_ticks;
  QCheckBox* labels_shown;
  QLineEdit* title_edit;
  QSpinBox* thickness;
  QLineEdit* major_divisions;
  QLineEdit* minor_divisions;
  CComboBoxColor* color[kAxisColorLists];
  QPushButton* title_font_button;
  QPushButton* label_font_button;
  QLineEdit* link_edit;
  QLabel* link_result;
  QPushButton* apply_all_button;
  QPushButton* default_button;

 protected:
  void OnCreate() override;
  bool StoreFields() override;
  void ShowFields() override;

 private:
  QCheckBox* Check(const char* text, const char* name);
  // The user turned the thickness since it was shown: a line width the
  // spin box cannot show (beyond 1..7) is kept until then.
  bool thickness_turned_ = false;
};

}  // namespace velamor
