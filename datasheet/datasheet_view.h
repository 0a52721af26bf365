// The two data views of a document: CZeltaViewData shows the measured data
// set and lets the user edit it, CZeltaViewDataFit shows the fit data set
// read-only. Each owns one grid that fills it, sizes the grid to its data
// set, places and titles its child frame, hands commands to the grid first
// and prints through it.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "datasheet/column_document.h"
#include "datasheet/datasheet_widget.h"
#include "datasheet/document_cell_source.h"
#include "platform/document.h"

class QAction;
class QMenu;

namespace velamor {
class CZeltaApp;
class CZeltaDoc;
class CalculatorService;
}  // namespace velamor

namespace velamor::datasheet {

class ServiceFormulaCalculator;

// The cells' evaluator over the application's calculator service.
class ServiceCellEvaluator : public CellEvaluator {
 public:
  explicit ServiceCellEvaluator(CalculatorService* service) : service_(service) {}
  bool Evaluate(const wchar_t* text, const wchar_t* format, wchar_t* result, int capacity, double* value,
                std::wstring* message) override;

 private:
  CalculatorService* service_;
};

class CZeltaViewDataBase : public QWidget, public View {
  Q_OBJECT

 public:
  CZeltaViewDataBase(CZeltaApp* app, int kind);
  ~CZeltaViewDataBase() override;

  int ViewKind() const override;
  void OnInitialUpdate() override;
  void OnUpdate(View* sender, int64_t hint, void* hint_object) override;
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override;

  CDatasheet* grid() const { return grid_; }
  CZeltaDoc* document() const;

  void OnFilePrint();
  void OnFilePrintPreview();
  // The statistics dialog of the grid's Statistics command (the command
  // finds the column and its record).
  void RunStatistics(DataColumn* column, ColumnStatistics* record, int32_t* busy);

  // The grid's context menu of an id (301, 329, 307, 330, 308, 327, 335)
  // at a screen point: its items enabled by their update rules, the chosen
  // command run along this view's route.
  void ShowGridMenu(int menu, const QPoint& global);
  // Runs a command along this view's route (grid, view, document, frame,
  // application, main frame); false when nothing ran it.
  bool RunGridCommand(int id);
  // Shows a context menu and answers the chosen action (none: nothing
  // chosen). Tests answer it; by default the menu's own exec.
  std::function<QAction*(QMenu* menu, const QPoint& global)> menu_runner;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Places, sizes and titles the child frame; false without a frame.
  bool PlaceFrame();
  void OpenCapacitanceGraph();
  std::vector<CommandTarget*> GridRoute();

  CZeltaApp* app_;
  int kind_;
  CDatasheet* grid_;
  DocumentCellSource source_;
  ZeltaColumnDocument column_document_;
  std::unique_ptr<CellEvaluator> evaluator_;
  std::unique_ptr<ServiceFormulaCalculator> formula_calculator_;
};

class CZeltaViewData : public CZeltaViewDataBase {
  Q_OBJECT
 public:
  explicit CZeltaViewData(CZeltaApp* app) : CZeltaViewDataBase(app, DATASHEET_MEASURED) {}
};

class CZeltaViewDataFit : public CZeltaViewDataBase {
  Q_OBJECT
 public:
  explicit CZeltaViewDataFit(CZeltaApp* app) : CZeltaViewDataBase(app, DATASHEET_FIT) {}
};

// The printer the datasheets print on: the application's one printer (null
// without an application).
QPrinter* DatasheetPrinter(CZeltaApp* app);

// Registers both data views with the application (app/main.cpp calls it).
void RegisterDataViews(CZeltaApp* app);

}  // namespace velamor::datasheet
