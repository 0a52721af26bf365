/*
 * Hosts a datasheet grid in a document view and wires it to the document, the calculator service
 * and the application's commands and printer. The constructor builds the grid with its cell
 * source, column document, evaluator and menu, properties and statistics callbacks;
 * OnInitialUpdate and OnUpdate attach the document and size the grid to the data set's shape.
 * Initial update also places the frame and may open a capacitance plot beside it. Commands go to
 * the grid first, then to this view's print table, then to the base view; menu commands are
 * checked and run through a command route. ServiceCellEvaluator turns cell text into a value and
 * its shown text through the calculator service.
 */
#include "datasheet/datasheet_view.h"

#include <QMdiArea>
#include <QMenu>
#include <QPrinter>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "datasheet/column_commands.h"
#include "datasheet/data_views.h"
#include "datasheet/set_column_values_dlg.h"
#include "datasheet/stats_dlg.h"
#include "platform/child_frame_qt.h"
#include "resources/command_ids.h"
#include "shell/document_model.h"
#include "shell/main_frame_window.h"
#include "shell/view_kinds.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"

namespace velamor::datasheet {

bool ServiceCellEvaluator::Evaluate(const wchar_t* text, const wchar_t* format, wchar_t* result, int capacity,
                                    double* value, std::wstring* message) {
  // The result is emptied first, so every failure leaves an empty string.
  if (result != nullptr && capacity > 0) result[0] = L'\0';
  if (service_ == nullptr || text == nullptr) {
    if (message != nullptr) *message = L"Invalid expression.";
    return false;
  }
  wchar_t checked[32] = {};
  const wchar_t* fmt = nullptr;
  // The format is used only if ml_format_check accepts it, copied into a 32-character buffer.
  if (format != nullptr && ml_format_check(format, nullptr, nullptr) == 0) {
    ml_copy_text(checked, format, 32);
    fmt = checked;
  }
  wchar_t answer[256] = {};
  double v = 0.0;
  if (service_->EvaluateExpression(text, answer, &v, fmt) == 0) {
    // A failed evaluation reports the service's answer text, or a fixed message when that is
    // empty.
    if (message != nullptr) *message = answer[0] != L'\0' ? answer : L"Invalid expression.";
    return false;
  }
  // Infinite and NaN results are refused.
  if (!std::isfinite(v)) {
    if (message != nullptr) *message = L"The result is not a finite number.";
    return false;
  }
  if (value != nullptr) *value = v;
  if (result != nullptr && capacity > 0) {
    // The service's own answer is shown when there is no format or formatting fails.
    if (fmt == nullptr || ml_format_one(result, static_cast<size_t>(capacity), fmt, v) < 0)
      ml_copy_text(result, answer, static_cast<size_t>(capacity));
  }
  return true;
}

// Without an application there is no printer, and Print and PrintPreview then return at once.
QPrinter* DatasheetPrinter(CZeltaApp* app) { return app != nullptr ? app->Printer().Device() : nullptr; }

CZeltaViewDataBase::CZeltaViewDataBase(CZeltaApp* app, int kind) : app_(app), kind_(kind) {
  setObjectName(kind == DATASHEET_FIT ? "CZeltaViewDataFit" : "CZeltaViewData");
  grid_ = new CDatasheet(this);
  grid_->SetKind(kind);
  // Only the measured datasheet accepts edits.
  grid_->SetEditable(kind == DATASHEET_MEASURED);
  grid_->SetCellSource(&source_);
  grid_->SetColumnDocument(&column_document_);
  if (app_ != nullptr) {
    // Evaluator and formula calculator exist only with an application; otherwise the grid gets
    // null pointers.
    evaluator_ = std::make_unique<ServiceCellEvaluator>(app_->Calc());
    formula_calculator_ = std::make_unique<ServiceFormulaCalculator>(app_->Calc());
    grid_->SetServices(app_->Services());
  }
  grid_->SetEvaluator(evaluator_.get());
  grid_->SetFormulaCalculator(formula_calculator_.get());
  grid_->context_menu_handler = [this](int menu, QPoint global) { ShowGridMenu(menu, global); };
  grid_->column_properties_handler = [this](int) { RunGridCommand(ID_DATASHEET_PROPERTIES); };
  grid_->statistics_dialog = [this](DataColumn* column, ColumnStatistics* record, int32_t* busy) {
    RunStatistics(column, record, busy);
  };
  setFocusProxy(grid_);
}

CZeltaViewDataBase::~CZeltaViewDataBase() {
  // The grid is deleted here, before the members it points at are destroyed; it would otherwise
  // outlive them until the base class deletes its children.
  delete grid_;
  grid_ = nullptr;
}

int CZeltaViewDataBase::ViewKind() const { return kind_ == DATASHEET_FIT ? kViewDataFit : kViewData; }

CZeltaDoc* CZeltaViewDataBase::document() const { return dynamic_cast<CZeltaDoc*>(GetDocument()); }

void CZeltaViewDataBase::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (grid_ != nullptr) grid_->setGeometry(rect());
}

void CZeltaViewDataBase::OnInitialUpdate() {
  // The document is attached before the grid's shape is read from the source.
  source_.SetDocument(document());
  column_document_.SetDocument(document());
  grid_->setGeometry(rect());
  grid_->SetKind(kind_);
  // Without a document the grid stays empty, with only its kind set.
  if (document() == nullptr) return;
  grid_->SetEditable(kind_ == DATASHEET_MEASURED);
  const DataSetShape shape = DataSetShapeOf(&source_, kind_);
  grid_->SetRowCount(shape.rows);
  grid_->SetColumnCount(shape.cols);
  // One fixed row and one fixed column carry the headings, which is why grid indexes run one above
  // the source's.
  grid_->SetFixedRowCount(1);
  grid_->SetFixedColumnCount(1);
  SizeGridToText(&grid_->core(), &grid_->cells());
  grid_->ResetScrollBars();
  if (app_ == nullptr || app_->MainFrame() == nullptr) return;
  // A view with no parent frame closes its document.
  if (GetParentFrame() == nullptr) {
    document()->OnFileClose();
    return;
  }
  if (!PlaceFrame()) return;
  grid_->Refresh();
  // The capacitance plot opens only beside a measured datasheet that got its frame.
  if (kind_ == DATASHEET_MEASURED) OpenCapacitanceGraph();
}

bool CZeltaViewDataBase::PlaceFrame() {
  auto* frame = dynamic_cast<ChildFrame*>(GetParentFrame());
  CMainFrame* main = app_->MainFrame();
  if (frame == nullptr || main == nullptr) return false;
  int caption = frame->CaptionHeight();
  // A caption height of zero or less falls back to the style's title bar height.
  if (caption <= 0) caption = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
  // placed is true only when the document reports exactly one placed frame.
  const bool placed = document()->FramesPlaced() == 1;
  const GridPoint wanted = WantedClientSize(grid_->layout());
  const FramePlacement p = PlaceDatasheetFrame(&main->last_datasheet_x, &main->last_datasheet_y, caption, placed,
                                               wanted);
  // Wide enough for the row header and the columns, within the main window.
  const QMargins m = frame->contentsMargins();
  FrameDecoration d;
  d.width = m.left() + m.right() + 2 * grid_->frameWidth();
  // The larger of the top margin and the caption counts as the top decoration.
  d.height = std::max(m.top(), caption) + m.bottom() + 2 * grid_->frameWidth();
  d.scroll_bar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
  // Without an MDI area, the width limit is the placement's own right edge.
  const int area_width = main->MdiArea() != nullptr ? main->MdiArea()->viewport()->width() : p.x + p.width;
  frame->setGeometry(p.x, p.y, DatasheetFrameWidth(p, grid_->layout(), wanted, d, area_width), p.height);
  frame->raise();
  frame->show();
  frame->SetFrameTitle(DatasheetTitle(document()->GetTitle(), kind_));
  return true;
}

void CZeltaViewDataBase::OpenCapacitanceGraph() {
  CZeltaDoc* doc = document();
  PlotRecord* plot = doc->CapacitancePlot();
  // Nothing opens without a plot that has at least one curve.
  if (plot == nullptr || plot->curve_count < 1) return;
  auto* frame = dynamic_cast<ChildFrame*>(GetParentFrame());
  CMainFrame* main = app_->MainFrame();
  if (frame == nullptr || main == nullptr) return;
  // Beside the datasheet: right of its frame, level with its top.
  const QRect g = frame->geometry();
  // The plot goes right of the datasheet frame plus a caption height, level with its top.
  main->ShowViewOfDocument(doc, false, app_->TemplateOfViewKind(kViewPlotA), kViewPlotA, false,
                           g.x() + g.width() + frame->CaptionHeight(), g.y());
}

void CZeltaViewDataBase::OnUpdate(View*, int64_t hint, void*) {
  // The end-editing hint only closes the editor, storing its text, and changes nothing else.
  if (hint == kHintEndCellEditing) {
    grid_->EndEditing();
    return;
  }
  source_.SetDocument(document());
  column_document_.SetDocument(document());
  if (document() == nullptr) return;
  const int old_rows = grid_->GetRowCount();
  const DataSetShape shape = DataSetShapeOf(&source_, grid_->kind());
  grid_->SetRowCount(shape.rows);
  grid_->SetColumnCount(shape.cols);
  // Rows added since the old count are grown to their size.
  GrowNewRows(&grid_->layout(), old_rows);
  grid_->ResetScrollBars();
  const int reselect = grid_->column_to_reselect;
  // A column to reselect must be a data column, 1 to count-1; selection and focus are cleared,
  // then the old rows are selected in that column.
  if (reselect >= 1 && reselect < grid_->GetColumnCount()) {
    const CellRange r = grid_->core().GetSelectedCellRange();
    grid_->core().SetSelectedRange(-1, -1, -1, -1);
    grid_->core().SetFocusCell(-1, -1);
    grid_->core().SetSelectedRange(r.min_row, reselect, r.max_row, reselect);
  }
  // The refresh waits while redraw is not allowed.
  if (grid_->redraw_allowed) grid_->Refresh();
}

bool CZeltaViewDataBase::OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
  static const CommandEntry<CZeltaViewDataBase> table[] = {
      OnCommand(ID_FILE_PRINT, &CZeltaViewDataBase::OnFilePrint),
      OnCommand(ID_FILE_PRINT_DIRECT, &CZeltaViewDataBase::OnFilePrint),
      OnCommand(ID_FILE_PRINT_PREVIEW, &CZeltaViewDataBase::OnFilePrintPreview),
  };
  // The grid first: its column commands and clipboard.
  if (grid_ != nullptr && grid_->OnCmdMsg(id, phase, ui)) return true;
  // Print commands the grid leaves go to this view's table, then to the base view.
  return DispatchCommand(this, table, id, phase, ui) || View::OnCmdMsg(id, phase, ui);
}

std::vector<CommandTarget*> CZeltaViewDataBase::GridRoute() {
  CommandTarget* main = app_ != nullptr ? app_->MainFrame() : nullptr;
  return MakeCommandRoute(this, GetParentFrame(), app_, main);
}

bool CZeltaViewDataBase::RunGridCommand(int id) {
  // The route is built by the lambda when the router needs it.
  const CommandRouter router([this] { return GridRoute(); });
  return router.Execute(id);
}

void CZeltaViewDataBase::ShowGridMenu(int menu_id, const QPoint& global) {
  const std::vector<ColumnMenuItem>& items = ColumnMenuItems(menu_id);
  if (items.empty()) return;
  const CommandRouter router([this] { return GridRoute(); });
  QMenu menu(this);
  for (const ColumnMenuItem& item : items) {
    // An item with id 0 is a separator.
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromWCharArray(item.text));
    action->setData(item.id);
    // Each item is enabled by asking the route whether the command can run now.
    action->setEnabled(router.Update(item.id).IsEnabled());
  }
  // menu_runner, when set, replaces the menu's own exec.
  QAction* chosen = menu_runner ? menu_runner(&menu, global) : menu.exec(global);
  // No choice, or a disabled item, runs nothing.
  if (chosen == nullptr || !chosen->isEnabled()) return;
  const int id = chosen->data().toInt();
  router.Execute(id);
  // After the command the main frame updates its command states.
  if (app_ != nullptr && app_->MainFrame() != nullptr) app_->MainFrame()->UpdateCommandUi();
}

void CZeltaViewDataBase::OnFilePrint() {
  // The print title is the document title with its modified mark trimmed.
  const std::wstring title = document() != nullptr ? TrimModifiedMark(document()->GetTitle()) : std::wstring();
  grid_->Print(DatasheetPrinter(app_), title);
}

void CZeltaViewDataBase::OnFilePrintPreview() { grid_->PrintPreview(DatasheetPrinter(app_)); }

void CZeltaViewDataBase::RunStatistics(DataColumn* column, ColumnStatistics* record, int32_t* busy) {
  if (app_ == nullptr) return;
  CZeltaApp* app = app_;
  // Statistics values are shown in the application's number format, in a 32-character buffer.
  auto format = [app](double v) {
    wchar_t text[32] = {};
    app->FormatNumber(text, 32, v);
    return std::wstring(text);
  };
  RunColumnStatistics(column, record, busy, app_->Services(), app_->Context(), format, this);
}

void RegisterDataViews(CZeltaApp* app) {
  if (app == nullptr) return;
  // Each view kind gets its own factory; the document argument is not used.
  app->RegisterView(kViewData, [app](Document*) {
    auto* v = new CZeltaViewData(app);
    return ViewWidget{v, v};
  });
  app->RegisterView(kViewDataFit, [app](Document*) {
    auto* v = new CZeltaViewDataFit(app);
    return ViewWidget{v, v};
  });
}

}  // namespace velamor::datasheet
