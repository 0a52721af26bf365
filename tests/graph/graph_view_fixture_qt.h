// The running application offscreen with the data and graph views
// registered, and a document that holds a measured admittance spectrum and
// its fit, for the tests of the graph views.
#pragma once

// The calculator names a field "slots", which Qt defines as a macro: it goes first.
#include "console/calculator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMouseEvent>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "datasheet/datasheet_view.h"
#include "graph/graph_view.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/engine_service.h"
#include "support/running_app_qt.h"

namespace velamor::testing {

// A clock that moves 60 ms at every reading, so every mouse move passes
// the throttle.
class SteppingClock {
 public:
  int64_t operator()() { return now_ += step; }
  int64_t step = 60000;

 private:
  int64_t now_ = 1000000;
};

class GraphViewTest : public RunningAppTest {
 protected:
  GraphViewTest() { main_size = QSize(1100, 820); }
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void RegisterMore() override {
    ml_init(&engine_ctx);
    engine = std::make_unique<EngineService>(&engine_ctx);
    app->SetCalculator(engine.get());
    // The editor's dialogs would wait for the user: the hooks record instead.
    saved_hooks_ = GraphEditorHooks();
    GraphEditorHooks().show_item = [this](PlotEditSite& site, const PlotItemCall& call) {
      item_calls.push_back(call);
      if (on_item) on_item(site, call);
      return apply_items;
    };
    GraphEditorHooks().show_options = [this](PlotEditSite&, const PlotOptionsCall& call) {
      options_calls.push_back(call);
      return options_made;
    };
  }
  void TearDown() override {
    RunningAppTest::TearDown();
    GraphEditorHooks() = saved_hooks_;
  }

  // ---- The mouse ----------------------------------------------------------------------------
  // Every reading of the view's counter is 60 ms after the one before, so
  // each move passes the throttle (tests of the throttle set the step).
  void UseTestClock(graph::CZeltaViewPlot* v) {
    v->SetMicrosClock([this] { return now_us += step_us; });
  }
  static void Press(QWidget* v, QPoint p) { QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, p); }
  static void Release(QWidget* v, QPoint p) { QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, p); }
  static void Move(QWidget* v, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(v->mapToGlobal(p)), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(v, &e);
  }
  static void Drag(QWidget* v, QPoint from, QPoint to) {
    Press(v, from);
    Move(v, (from + to) / 2, Qt::LeftButton);
    Move(v, to, Qt::LeftButton);
    Release(v, to);
  }
  static void DoubleClick(QWidget* v, QPoint p) { QTest::mouseDClick(v, Qt::LeftButton, Qt::NoModifier, p); }
  static QPoint Centre(const PlotHitRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  // Makes the view's frame big enough for items and repaints.
  void Enlarge(graph::CZeltaViewPlot* v, int w = 700, int h = 520) {
    FrameOf(v)->resize(w, h);
    Settle();
    v->Repaint();
  }
  // Activates the view's frame and runs a command through the main route.
  void RunOn(graph::CZeltaViewPlot* v, int id) {
    Main()->MdiArea()->setActiveSubWindow(FrameOf(v));
    Settle();
    Execute(id);
  }
  CmdUi UpdateOn(graph::CZeltaViewPlot* v, int id) {
    Main()->MdiArea()->setActiveSubWindow(FrameOf(v));
    Settle();
    return Main()->Router().Update(id);
  }
  // One text, line, rectangle and ellipse placed in the graph (fractions of
  // the client area), with the text's font made; the view repaints.
  void PlaceItems(graph::CZeltaViewPlot* v) {
    PlotRecord* p = v->plot();
    p->text_count = 1;
    PlotText& t = p->text[0];
    ml_copy_text(t.text, L"Label", PL_TEXT_CHARS);
    t.style = 0;
    t.owner = 0;
    t.rect = PlotRect{0.30, 0.25, 0.42, 0.30};
    p->line_count = 1;
    p->line[0].pos = PlotRect{0.50, 0.22, 0.62, 0.40};
    p->line[0].style = 0;
    p->line[0].line_style = 0;
    p->line[0].width = 1;
    p->line[0].direction = 0;
    p->rect_count = 1;
    p->rect[0].pos = PlotRect{0.28, 0.50, 0.38, 0.64};
    p->rect[0].style = 0;
    p->rect[0].width = 1;
    p->ellipse_count = 1;
    p->ellipse[0].pos = PlotRect{0.52, 0.52, 0.64, 0.66};
    p->ellipse[0].style = 0;
    p->ellipse[0].width = 1;
    v->CreatePlotFonts();
    v->Repaint();
  }

  graph::CZeltaViewPlot* GraphOf(Document* doc, int view_kind) {
    return dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(view_kind));
  }
  QMdiSubWindow* FrameOf(QWidget* view) {
    for (QWidget* w = view; w != nullptr; w = w->parentWidget())
      if (auto* f = qobject_cast<QMdiSubWindow*>(w)) return f;
    return nullptr;
  }

  // A new document whose measured columns hold a two-branch relaxation
  // spectrum of `points` points from 100 Hz to 1e8 Hz and whose fit
  // columns hold the model of slightly different parameters, with the fit
  // curves in both graphs; both graphs are shown and auto scaled.
  CZeltaDoc* NewMeasuredDocument() {
    Execute(ID_FILE_NEW);
    CZeltaDoc* doc = Active();
    if (doc == nullptr) return nullptr;
    double measured[8] = {10.0, 1e-7, 1e-6, 1e-10, 5e-10, 1e-4, 2e-10, 1e-6};
    double fit[8] = {10.0, 1e-7, 1.1e-6, 1.05e-10, 4.8e-10, 1.1e-4, 2.1e-10, 0.9e-6};
    Fill(doc, DOC_SET_DATA, measured);
    Fill(doc, DOC_SET_FIT, fit);
    DocumentData* d = doc->Data();
    for (int g = 0; g < 2; ++g) {
      PlotRecord* p = doc->Plot(g);
      p->busy = 0;
      pl_curve_add(p, &d->fit[DOC_COL_F], &d->fit[g == 0 ? DOC_COL_CP : DOC_COL_GW]);
      p->busy = 0;
      doc->SetRescaleFlag(g, 1);
    }
    Execute(ID_VIEW_GRAPH_CONDUCTANCE);
    doc->UpdateAllViews(nullptr);
    Settle();
    return doc;
  }
  static void Fill(CZeltaDoc* doc, int set, const double* parameters) {
    const int n = doc->GetRowCount(set, 0);
    for (int i = 0; i < n; ++i) {
      const double f = 100.0 * std::pow(10.0, 6.0 * i / (n - 1));
      const double values[3] = {f, ml_admittance_cp(parameters, f), ml_admittance_gw(parameters, f)};
      for (int c = 0; c < 3; ++c) {
        doc->SetValue(set, c, i, values[c]);
        doc->SetMask(set, c, i, 0);
      }
    }
    for (int c = 0; c < 3; ++c) doc->ClearColumnEmptyFlag(set, c);
  }
  static void SavePicture(const QImage& image, const QString& name) {
    QDir().mkpath(TestOutputFolder());
    image.save(TestOutputFolder() + "/" + name);
  }

  std::vector<PlotItemCall> item_calls;
  std::vector<PlotOptionsCall> options_calls;
  std::function<void(PlotEditSite&, const PlotItemCall&)> on_item;
  bool apply_items = false;
  bool options_made = true;
  int64_t now_us = 1000000;
  int64_t step_us = 60000;

  MathContext engine_ctx{};
  std::unique_ptr<EngineService> engine;

 private:
  PlotEditorHooks saved_hooks_;
};

}  // namespace velamor::testing
