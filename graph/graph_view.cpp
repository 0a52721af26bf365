#include "graph/graph_view.h"

#include <QAction>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>

#include "graph/plot_drawing.h"
#include "graph/plot_readout.h"
#include "platform/child_frame_qt.h"
#include "platform/dc_qt.h"
#include "platform/zelta_dc_qt.h"
#include "resources/command_ids.h"
#include "shell/main_frame_window.h"
#include "shell/view_kinds.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"

namespace velamor::graph {

CZeltaViewPlot::CZeltaViewPlot(CZeltaApp* app, int kind) : app_(app), kind_(kind) {
  setObjectName(kind == kGraphCapacitance ? "CZeltaViewPlotA" : "CZeltaViewPlotB");
  // The drawing covers the whole client area: nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Delete removes the selected item while the view has the focus, and
  // only then, so that editors elsewhere keep their Delete key.
  delete_action_ = new QAction(this);
  delete_action_->setShortcut(QKeySequence(Qt::Key_Delete));
  delete_action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(delete_action_);
  connect(delete_action_, &QAction::triggered, this, [this] { OnCmdMsg(ID_GRAPH_REMOVE_ITEM, CmdPhase::Execute, nullptr); });
}

CZeltaViewPlot::~CZeltaViewPlot() = default;

int CZeltaViewPlot::ViewKind() const { return kind_ == kGraphCapacitance ? kViewPlotA : kViewPlotB; }

CZeltaDoc* CZeltaViewPlot::document() const { return dynamic_cast<CZeltaDoc*>(GetDocument()); }

PlotHitRect CZeltaViewPlot::client_rect() const { return PlotHitRect{0, 0, width(), height()}; }

void CZeltaViewPlot::MarkModified() {
  if (CZeltaDoc* doc = document()) doc->SetModifiedFlag(true);
}

// ---- Initial update and update ----------------------------------------------------------------

void CZeltaViewPlot::OnInitialUpdate() {
  View::OnInitialUpdate();
  CZeltaDoc* doc = document();
  if (doc == nullptr) return;
  if (GetParentFrame() == nullptr) {
    doc->OnFileClose();
    return;
  }
  PlaceAndTitleFrame();
  if (attached_) return;
  if (!AttachPlot()) {
    doc->OnFileClose();
    return;
  }
  attached_ = 1;
  // The rescale request that came before the plot was attached (a document
  // imported before its graph was first shown) is taken now.
  OnUpdate(nullptr, 0, nullptr);
}

void CZeltaViewPlot::PlaceAndTitleFrame() {
  auto* frame = dynamic_cast<ChildFrame*>(GetParentFrame());
  if (frame == nullptr) return;
  CMainFrame* main = app_ != nullptr ? app_->MainFrame() : nullptr;
  if (main != nullptr && main->MdiArea() != nullptr) {
    const QRect area = main->MdiArea()->viewport()->rect();
    const ClientBox client{0, 0, area.width(), area.height()};
    const ClientBox placed = CascadeFramePlacement(app_->cascade_rect, client);
    frame->setGeometry(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
    frame->show();
  }
  frame->SetFrameTitle(GraphFrameTitle(document()->GetTitle(), kind_));
}

bool CZeltaViewPlot::AttachPlot() {
  CZeltaDoc* doc = document();
  PlotRecord* plot = doc != nullptr ? doc->Plot(kind_) : nullptr;
  if (plot == nullptr) return false;
  plot_ = plot;
  CreatePlotFonts();
  plot_->window = nullptr;  // held only while the view draws
  plot_->dc = nullptr;
  return true;
}

void CZeltaViewPlot::AttachRecord(PlotRecord* plot) {
  plot_ = plot;
  attached_ = plot != nullptr ? 1 : 0;
  Repaint();
}

void CZeltaViewPlot::CreatePlotFonts() {
  if (plot_ != nullptr) pl_fonts_create(plot_);
}

void CZeltaViewPlot::OnUpdate(View*, int64_t, void*) {
  if (plot_ == nullptr) return;
  if (CZeltaDoc* doc = document()) {
    if (doc->RescaleFlag(kind_) != 0) s_.auto_scale_request = 1;
    doc->SetRescaleFlag(kind_, 0);
  }
  Repaint();
}

// ---- Drawing -----------------------------------------------------------------------------------

void CZeltaViewPlot::Repaint() {
  drawing_due_ = true;
  if (isVisible()) repaint();
}

void CZeltaViewPlot::ReportPlotError(const wchar_t* text) {
  if (app_ == nullptr || text == nullptr || text[0] == L'\0') return;
  app_->OutputMessage(text, 1, 0, 0);
  app_->OutputMessage(L"\r\n", 0, 0, 0);
}

void CZeltaViewPlot::DrawPlot(DcContext* dc, int32_t width, int32_t height) {
  if (plot_ == nullptr) return;
  if (dc == nullptr) {
    Repaint();
    return;
  }
  // A printed page: no window, the page's device context, the graph
  // fitted into the page's box. The check and the drawing write what they
  // measure (the client size, the hit boxes, the room each text needs,
  // items moved back inside) into the record they draw, in page units. So
  // the page is drawn from a copy of the document's record and a copy of
  // the view's state: the record, and the boxes the mouse works with, stay
  // as the window drew them, and the next paint and Save find them so.
  if (!printed_page_) printed_page_ = std::make_unique<PlotRecord>();
  PlotRecord* page = printed_page_.get();
  *page = *plot_;
  PlotViewState page_state = s_;
  page->window = nullptr;
  page->dc = dc;
  if (width != 0 && height != 0) FitPlotToPage(page, width, height);
  DrawPlotPass(page, &page_state, false, [this](const wchar_t* t) { ReportPlotError(t); });
  page->dc = nullptr;
  DetachPageCopy(plot_, page);
}

QImage CZeltaViewPlot::RenderImage() {
  if (plot_ == nullptr || width() < 1 || height() < 1) return QImage();
  ImageDc image(width(), height());
  plot_->window = this;
  plot_->dc = &image;
  DrawPlotPass(plot_, &s_, true, [this](const wchar_t* t) { ReportPlotError(t); });
  plot_->dc = nullptr;
  plot_->window = nullptr;
  return image.finish();
}

void CZeltaViewPlot::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  if (plot_ == nullptr) {
    painter.fillRect(e->rect(), Qt::white);
    return;
  }
  if (drawing_due_ || picture_.size() != size()) {
    drawing_due_ = false;
    QtDc target(&painter);
    target.set_paint_box(DcRect{0, 0, width(), height()});
    plot_->window = this;
    auto report = [this](const wchar_t* t) { ReportPlotError(t); };
    if (double_buffering_) {
      CZeltaDC memory(&target);
      if (memory.bound()) {
        plot_->dc = &memory;
        DrawPlotPass(plot_, &s_, true, report);
        picture_ = memory.bitmap().copy();
      }
    } else {
      // Straight on the window: no picture is kept, the next paint draws again.
      plot_->dc = &target;
      DrawPlotPass(plot_, &s_, true, report);
      picture_ = QImage();
    }
    plot_->dc = nullptr;
    plot_->window = nullptr;
  } else {
    painter.drawImage(e->rect().topLeft(), picture_, e->rect());
  }
  PaintOutline(&painter);
}

// ---- Zoom, point conversion, options --------------------------------------------------------

void CZeltaViewPlot::AutoScale() {
  if (plot_ != nullptr) AutoScalePlot(plot_, &s_.zoom_reference);
}

void CZeltaViewPlot::ZoomOut() {
  if (plot_ != nullptr) ZoomOutPlot(plot_, s_.zoom_reference);
}

void CZeltaViewPlot::ZoomToRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (plot_ != nullptr) ZoomPlotToRect(plot_, x1, y1, x2, y2);
}

bool CZeltaViewPlot::PixelToData(int32_t x, int32_t y, double* data_x, double* data_y) const {
  return velamor::PixelToData(plot_, x, y, data_x, data_y);
}

void CZeltaViewPlot::ShowPlotOptions(int page, int curve, int axis) {
  if (plot_ == nullptr) return;
  const PlotEditorHooks& hooks = GraphEditorHooks();
  if (!hooks.show_options) return;
  PlotOptionsCall call;
  call.page = OptionsStartPage(plot_, page);
  call.curve = curve;
  call.axis = axis;
  if (!hooks.show_options(*this, call) && app_ != nullptr)
    app_->OutputMessage(L"Cannot show the 'Plot Options' dialog: insufficient memory.\r\n", 1, 1,
                        static_cast<int>(LogIcon::Error));
}

// ---- What the editor's dialogs use ------------------------------------------------------------

bool CZeltaViewPlot::StoreAsDefaultGraph(PlotRecord* plot) {
  if (app_ == nullptr) return false;
  return StoreDefaultGraph(app_->DefaultGraph(), plot, &app_->Files());
}

Prompter* CZeltaViewPlot::Questions() { return app_ != nullptr ? app_->Services().prompter : nullptr; }

ReadoutCalculator* CZeltaViewPlot::Calculator() {
  EnsureReadoutCalculator();
  return readout_calc_.get();
}

int32_t* CZeltaViewPlot::DocumentBusy() {
  CZeltaDoc* doc = document();
  return doc != nullptr ? doc->GetBusyFlag() : nullptr;
}

bool CZeltaViewPlot::ApplicationBusy() const { return app_ != nullptr && app_->IsBusy(); }

MathContext* CZeltaViewPlot::Context() { return app_ != nullptr ? app_->Context() : nullptr; }

// ---- Registration ------------------------------------------------------------------------------

void RegisterGraphViews(CZeltaApp* app) {
  if (app == nullptr) return;
  app->RegisterView(kViewPlotA, [app](Document*) {
    auto* v = new CZeltaViewPlotA(app);
    return ViewWidget{v, v};
  });
  app->RegisterView(kViewPlotB, [app](Document*) {
    auto* v = new CZeltaViewPlotB(app);
    return ViewWidget{v, v};
  });
}

}  // namespace velamor::graph
