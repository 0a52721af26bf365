// The two data views of a document: CZeltaViewData shows the measured data
// set and lets the user edit it, CZeltaViewDataFit shows the fit data set
// read-only. Each owns one grid that fills it, sizes the grid to its data
// set, places and titles its child frame, hands commands to the grid first
// and prints through it.
#pragma once

#include <QWidget>

#include <memory>

#include "datasheet/datasheet_widget.h"
#include "datasheet/document_cell_source.h"
#include "platform/document.h"

namespace velamor {
class CZeltaApp;
class CZeltaDoc;
class CalculatorService;
}  // namespace velamor

namespace velamor::datasheet {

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
  // Statistics of the first selected column (also in the read-only grid).
  void OnDatasheetStatistics();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Places, sizes and titles the child frame; false without a frame.
  bool PlaceFrame();
  void OpenCapacitanceGraph();

  CZeltaApp* app_;
  int kind_;
  CDatasheet* grid_;
  DocumentCellSource source_;
  std::unique_ptr<CellEvaluator> evaluator_;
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

// The printer the datasheets print on (the application's default printer).
QPrinter* DatasheetPrinter();

// Registers both data views with the application (app/main.cpp calls it).
void RegisterDataViews(CZeltaApp* app);

}  // namespace velamor::datasheet
