// The "Graph Options" property sheet (CPlotopt) with its five pages: Curve,
// Axes, Line, Scale and General. The pages write straight into the graph's
// plot record; OK and Apply apply every page that has been shown, Cancel
// and Escape close without applying, the close box asks "Apply change ?".
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

#include "graph/axis_page_widget.h"
#include "graph/curve_page_widget.h"
#include "graph/line_page_widget.h"

namespace velamor {

class CPlotopt : public QDialog {
  Q_OBJECT
 public:
  explicit CPlotopt(PlotEditTarget* target, QWidget* parent = nullptr);
  // The hand-over of ShowPlotOptions: the Curve page's curve, the Axes and
  // Scale pages' axis (0 bottom, 1 left, 2 top, 3 right; none outside),
  // the Line page's horizontal lines, every mark cleared, and the page
  // shown first (Curve becomes Axes without curves).
  void Prepare(int page, int curve, int axis);
  // The status-bar pane the colour lists name their colours in.
  void SetStatusLog(OutputLog* status);
  // Apply: the current page is left (its fields checked), then every page
  // shown so far applies in page order; a page that refuses is shown and
  // the sheet stays open. False when a page refused.
  bool ApplyPages();
  void OnOK();

  OptionsPageWidget* Page(int index) const;
  CPlotoptCurve* curve_page;
  CPlotoptAxis* axis_page;
  CPlotoptLine* line_page;
  CPlotoptScale* scale_page;
  CPlotoptGeneral* general_page;
  QTabWidget* tabs;
  QPushButton* ok_button;
  QPushButton* cancel_button;
  QPushButton* apply_button;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnTabChanged(int index);
  PlotEditTarget* target_;
  int shown_ = 0;
  bool switching_ = false;
};

// ShowPlotOptions' sheet: made, handed the graph, run modally on the page
// and destroyed. False when the sheet could not be made (the caller reports
// it). `status` (may be null): the pane the colour lists name colours in.
bool RunPlotOptions(PlotEditTarget* target, int page, int curve, int axis, QWidget* parent, OutputLog* status);

}  // namespace velamor
