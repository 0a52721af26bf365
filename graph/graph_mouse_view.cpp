// The graph view's mouse: the read-out in the status bar, the presses,
// drags, releases and double clicks of the mouse editing (their rules are
// plot_mouse's), the drag outline over the last picture, the cursor shape
// and the end of a drag when the view loses the focus.
#include <QCursor>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "graph/graph_view.h"
#include "graph/plot_readout.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"

namespace velamor::graph {

namespace {

// The read-out's calculator: the application's calculator service.
class ServiceReadoutCalculator : public ReadoutCalculator {
 public:
  // Stores the service pointer without owning it, and each override forwards its call to that
  // service unchanged.
  explicit ServiceReadoutCalculator(CalculatorService* service) : service_(service) {}
  int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) override {
    return service_->EvaluateExpression(text, result, value, format);
  }
  bool Variable(wchar_t letter, double* value) const override { return service_->Variable(letter, value); }
  void BindVariable(wchar_t letter, double value) override { service_->BindVariable(letter, value); }
  void RestoreVariable(wchar_t letter, double value, bool set) override {
    service_->RestoreVariable(letter, value, set);
  }

 private:
  CalculatorService* service_;
};

// Qt's toPoint rounds the fractional position to the nearest pixel, so a press at x 10.6 becomes
// 11.
DcPoint PointOf(const QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  return DcPoint{p.x(), p.y()};
}

// PlotCursor::Arrow, and any value not listed here, ends at the arrow cursor.
Qt::CursorShape ShapeOf(PlotCursor c) {
  switch (c) {
    case PlotCursor::Cross: return Qt::CrossCursor;
    case PlotCursor::SizeAll: return Qt::SizeAllCursor;
    case PlotCursor::SizeWE: return Qt::SizeHorCursor;
    case PlotCursor::SizeNS: return Qt::SizeVerCursor;
    case PlotCursor::Arrow: break;
  }
  return Qt::ArrowCursor;
}

// Puts the two drag corners in order, whichever way the drag went: a (30,40) and b (10,5) give a
// rectangle from (10,5) to (30,40).
QRect Ordered(DcPoint a, DcPoint b) {
  return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
}

}  // namespace

// Made lazily and only once. It stays null while the application or its calculator service is
// missing, so callers can be handed null.
void CZeltaViewPlot::EnsureReadoutCalculator() {
  if (!readout_calc_ && app_ != nullptr && app_->Calc() != nullptr)
    readout_calc_ = std::make_unique<ServiceReadoutCalculator>(app_->Calc());
}

// The test clock wins when one is set. Otherwise a single static timer is used, started on the
// first call. Integer division drops the rest: 2500 ns elapsed gives 2 + 1 = 3.
int64_t CZeltaViewPlot::NowMicros() const {
  if (micros_) return micros_();
  static QElapsedTimer timer;
  if (!timer.isValid()) timer.start();
  // Never 0: a stamp of 0 means none.
  return timer.nsecsElapsed() / 1000 + 1;
}

// ---- Read-out ----------------------------------------------------------------------------------

void CZeltaViewPlot::ShowReadout(DcPoint p) {
  // Without an output log the read-out has nowhere to go and nothing happens.
  OutputLog* log = app_ != nullptr ? app_->Services().log : nullptr;
  if (log == nullptr) return;
  double x = 0.0, y = 0.0;
  // A point that does not convert to data values clears both panes rather than leaving the last
  // values shown.
  if (!PixelToData(p.x, p.y, &x, &y)) {
    log->SetStatusText(L"", 1);
    log->SetStatusText(L"", 2);
    return;
  }
  EnsureReadoutCalculator();
  CZeltaDoc* doc = document();
  std::wstring bottom, left;
  // app_ cannot be null here, because the log was taken from it. The link read-out fills bottom
  // and left, and ok tells ReadoutPaneText whether to use them.
  const bool ok = GetLinkReadout(readout_calc_.get(), doc != nullptr ? doc->GetBusyFlag() : nullptr, app_->IsBusy(),
                                 plot_, x, y, &bottom, &left);
  const std::wstring pane1 = ReadoutPaneText(L"x = ", x, ok, bottom, app_->Context());
  const std::wstring pane2 = ReadoutPaneText(L"y = ", y, ok, left, app_->Context());
  // Each pane is sized to its text before the text is set, so the whole read-out fits.
  log->FitStatusPaneToText(1, pane1.c_str());
  log->SetStatusText(pane1.c_str(), 1);
  log->FitStatusPaneToText(2, pane2.c_str());
  log->SetStatusText(pane2.c_str(), 2);
}

// ---- Events ------------------------------------------------------------------------------------

void CZeltaViewPlot::mousePressEvent(QMouseEvent* e) {
  // Presses of other buttons go to the base class untouched.
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  // Taking the focus lets Escape reach keyPressEvent, and lets a later loss of focus end the drag
  // through focusOutEvent.
  setFocus(Qt::MouseFocusReason);
  const DcPoint p = PointOf(e);
  // plot_mouse decides what the press means and CarryOut performs it. The cursor is set afterwards
  // because the press may have changed the mode.
  CarryOut(MousePress(&s_, plot_, p, NowMicros()));
  ApplyCursor(p);
}

void CZeltaViewPlot::mouseMoveEvent(QMouseEvent* e) {
  const DcPoint p = PointOf(e);
  // The cursor follows every move, even one the throttle then drops.
  ApplyCursor(p);
  // A move dropped by the throttle neither updates the read-out nor advances a drag.
  if (!ThrottleMove(&s_, NowMicros())) return;
  if (plot_ != nullptr && attached_) ShowReadout(p);
  // A drag goes on only while the left button is held and the state still holds the capture.
  if ((e->buttons() & Qt::LeftButton) && s_.captured) CarryOut(MouseDrag(&s_, plot_, p));
}

void CZeltaViewPlot::mouseReleaseEvent(QMouseEvent* e) {
  const DcPoint p = PointOf(e);
  if (e->button() == Qt::RightButton) {
    // The guess commands read this point.
    s_.button_down = p;
    QWidget::mouseReleaseEvent(e);
    return;
  }
  // Releases of the middle and other buttons are ignored.
  if (e->button() != Qt::LeftButton) return;
  CarryOut(MouseRelease(&s_, plot_, p, document() != nullptr));
  ApplyCursor(p);
}

void CZeltaViewPlot::mouseDoubleClickEvent(QMouseEvent* e) {
  // The base would take the double click for a second press.
  if (e->button() != Qt::LeftButton) return;
  const DcPoint p = PointOf(e);
  // plot_mouse is given a way to ask whether a column belongs to the document's fit set.
  CarryOut(MouseDoubleClick(&s_, plot_, p, document() != nullptr, [this](int32_t id) { return IsFitColumn(id); }));
}

void CZeltaViewPlot::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  // A context menu takes the focus while the view keeps its state.
  if (e->reason() != Qt::PopupFocusReason) CancelMode();
}

void CZeltaViewPlot::keyPressEvent(QKeyEvent* e) {
  // Escape ends only a capture. Otherwise the key goes on to the base class.
  if (e->key() == Qt::Key_Escape && s_.captured) {
    CancelMode();
    return;
  }
  QWidget::keyPressEvent(e);
}

// The capture goes, and the drag with it: its outline, its cursor and the
// boxes it moved.
void CZeltaViewPlot::CancelMode() {
  // Without a capture there is no drag, outline or moved box to undo.
  if (!s_.captured) return;
  // When EndCapture reports changes the graph is drawn anew. Otherwise a plain repaint copies the
  // kept picture, and PaintOutline now draws nothing because the capture is gone.
  if (EndCapture(&s_, plot_))
    Repaint();
  else if (isVisible())
    repaint();
  // No event supplies a point here, so the global cursor position is mapped into the view.
  ApplyCursor(DcPoint{mapFromGlobal(QCursor::pos()).x(), mapFromGlobal(QCursor::pos()).y()});
}

void CZeltaViewPlot::ApplyCursor(DcPoint p) {
  // setCursor is called only when the shape actually changes.
  const PlotCursor c = CursorAt(&s_, p);
  if (c == cursor_) return;
  cursor_ = c;
  setCursor(ShapeOf(c));
}

bool CZeltaViewPlot::IsFitColumn(int32_t id) const {
  CZeltaDoc* doc = document();
  if (doc == nullptr) return false;
  int count = 0;
  DataColumn* fit = doc->GetColumns(DOC_SET_FIT, &count);
  // Only a fit set of one to three columns is searched; any other count means no column is a fit
  // column.
  if (fit == nullptr || count < 1 || count > 3) return false;
  for (int i = 0; i < count; ++i)
    if (fit[i].id == id) return true;
  return false;
}

// ---- What an event asks for --------------------------------------------------------------------

void CZeltaViewPlot::CarryOut(const MouseOutcome& out) {
  // The document is marked first and the picture redrawn next, so a dialog the outcome asks for
  // opens over the current graph.
  if (out.modified) MarkModified();
  // An outline-only change leaves drawing_due_ unset. The paint therefore copies picture_ and XORs
  // the outline over it.
  if (out.repaint)
    Repaint();
  else if (out.outline && isVisible())
    repaint();  // only the outline over the last picture
  switch (out.request) {
    // Index -1 asks RunTextDialog for a new text. The anchor is where the drag started.
    case PlotRequest::NewText: RunTextDialog(-1, s_.drag_anchor); break;
    case PlotRequest::EditText: RunTextDialog(out.index, s_.drag_anchor); break;
    case PlotRequest::EditLine: RunItemDialog(PlotItemDialogKind::Line, out.index, s_.drag_anchor); break;
    case PlotRequest::EditRect: RunItemDialog(PlotItemDialogKind::Rectangle, out.index, s_.drag_anchor); break;
    case PlotRequest::EditEllipse: RunItemDialog(PlotItemDialogKind::Ellipse, out.index, s_.drag_anchor); break;
    case PlotRequest::Options: ShowPlotOptions(out.page, out.curve, out.axis); break;
    case PlotRequest::None: break;
  }
}

// The view rectangle and the anchor are converted to screen coordinates. A view at screen
// (100,200) of 400x300 gives {100,200,500,500}, and anchor (10,20) gives (110,220).
PlotItemCall CZeltaViewPlot::MakeItemCall(PlotItemDialogKind kind, int index, DcPoint anchor) const {
  PlotItemCall call;
  call.kind = kind;
  call.index = index;
  const QPoint tl = mapToGlobal(QPoint(0, 0));
  call.view_screen = PlotHitRect{tl.x(), tl.y(), tl.x() + width(), tl.y() + height()};
  const QPoint a = mapToGlobal(QPoint(anchor.x, anchor.y));
  call.anchor_x = a.x();
  call.anchor_y = a.y();
  return call;
}

// The text dialog for a new text (index -1) or text `index`. It runs only
// when the anchor lies within the view's client area (edges included).
void CZeltaViewPlot::RunTextDialog(int index, DcPoint anchor) {
  if (plot_ == nullptr) return;
  const bool is_new = index < 0;
  PlotItemCall call = MakeItemCall(is_new ? PlotItemDialogKind::NewText : PlotItemDialogKind::Text, index, anchor);
  call.label = L"Text:";
  // Only an existing text inside PL_MAX_ITEMS whose owner is above 0 is shown read-only.
  call.read_only = !is_new && index < PL_MAX_ITEMS && plot_->text[index].owner > 0;
  const PlotHitRect& r = call.view_screen;
  // An empty view rectangle always fails, and so does an anchor outside it.
  const bool inside = r.right > r.left && r.bottom > r.top && call.anchor_x >= r.left && call.anchor_x <= r.right &&
                      call.anchor_y >= r.top && call.anchor_y <= r.bottom;
  if (!inside) return;
  // The add-text flags are cleared before the hook runs, so they stay cleared even if the dialog
  // does not show.
  if (is_new) s_.add_mode[kAddText] = s_.add_armed[kAddText] = 0;
  const PlotEditorHooks& hooks = GraphEditorHooks();
  // A missing hook, or one that returns false, leaves the document unmarked and the graph undrawn.
  if (!hooks.show_item || !hooks.show_item(*this, call)) return;
  if (is_new) {
    MarkModified();
  } else if (index < plot_->text_count && plot_->text[index].text[0] == L'\0') {
    s_.index[kSelectedText] = -1;
  }
  Repaint();
}

void CZeltaViewPlot::RunItemDialog(PlotItemDialogKind kind, int index, DcPoint anchor) {
  const PlotEditorHooks& hooks = GraphEditorHooks();
  if (plot_ == nullptr || !hooks.show_item) return;
  if (hooks.show_item(*this, MakeItemCall(kind, index, anchor))) Repaint();
}

// ---- The drag outline --------------------------------------------------------------------------

void CZeltaViewPlot::PaintOutline(QPainter* painter) {
  const DragOutline& o = s_.outline;
  // The outline is drawn only while a capture is held, so it disappears on the first paint after
  // the capture ends.
  if (o.kind == DragOutline::None || !s_.captured) return;
  painter->save();
  // An inverting dotted pen, as drag outlines are drawn over a graph.
  QPen pen(Qt::white);
  pen.setDashPattern({1, 1});
  pen.setCapStyle(Qt::FlatCap);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  // A white pen with XOR composition inverts the pixels under it, so the outline shows on any
  // colour.
  painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  const QRect r = Ordered(o.a, o.b);
  switch (o.kind) {
    case DragOutline::Line: painter->drawLine(o.a.x, o.a.y, o.b.x, o.b.y); break;
    // Qt strokes a rectangle one pixel wider and taller than its size. Shrinking it by one makes
    // the outline end on the far corner: corners (10,5) and (30,40) are stroked from x 10 to 30.
    case DragOutline::FocusRect: painter->drawRect(r.adjusted(0, 0, -1, -1)); break;
    case DragOutline::Ellipse: painter->drawEllipse(r.adjusted(0, 0, -1, -1)); break;
    case DragOutline::None: break;
  }
  painter->restore();
}

}  // namespace velamor::graph
