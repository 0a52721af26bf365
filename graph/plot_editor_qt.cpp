// The graph editor wired to the graph views and the application object.
#include "graph/plot_editor_qt.h"

#include "graph/plot_item_dlg.h"
#include "graph/plot_options_dlg.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"

namespace velamor {

// The application's calculator as the link check uses it.
class SiteEditTarget::AppCalculator : public ReadoutCalculator {
 public:
  // Forwards each call to the application's calculator service and does not own it.
  explicit AppCalculator(CalculatorService* calc) : calc_(calc) {}
  int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) override {
    return calc_->EvaluateExpression(text, result, value, format);
  }
  bool Variable(wchar_t letter, double* value) const override { return calc_->Variable(letter, value); }
  void BindVariable(wchar_t letter, double value) override { calc_->BindVariable(letter, value); }
  void RestoreVariable(wchar_t letter, double value, bool set) override { calc_->RestoreVariable(letter, value, set); }

 private:
  CalculatorService* calc_;
};

SiteEditTarget::SiteEditTarget(PlotEditSite* site, CZeltaApp* app) : site_(site), app_(app) {
  // The adapter is made only when the application has a calculator; otherwise Calculator() returns
  // null.
  if (app_ != nullptr && app_->Calc() != nullptr) calc_ = std::make_unique<AppCalculator>(app_->Calc());
}

// Each accessor tolerates a null site or application and gives null, false or does nothing.
PlotRecord* SiteEditTarget::Plot() { return site_ != nullptr ? site_->EditedPlot() : nullptr; }
bool SiteEditTarget::HasDocument() const { return site_ != nullptr && site_->EditedDocument() != nullptr; }
void SiteEditTarget::SetModified() {
  if (site_ != nullptr) site_->MarkModified();
}
void SiteEditTarget::Redraw() {
  if (site_ != nullptr) site_->Redraw();
}

bool SiteEditTarget::StoreAsDefaultGraph(PlotRecord* plot) {
  if (app_ == nullptr) return false;
  // False without an application; otherwise the copy goes into the application's default graph and
  // is written through its settings files.
  return StoreDefaultGraph(app_->DefaultGraph(), plot, &app_->Files());
}

Prompter* SiteEditTarget::Questions() { return app_ != nullptr ? app_->Services().prompter : nullptr; }
ReadoutCalculator* SiteEditTarget::Calculator() { return calc_.get(); }

int32_t* SiteEditTarget::DocumentBusy() {
  // Only a document of CZeltaDoc type has a busy flag here; any other document, or none, gives
  // null.
  auto* doc = site_ != nullptr ? dynamic_cast<CZeltaDoc*>(site_->EditedDocument()) : nullptr;
  return doc != nullptr ? doc->GetBusyFlag() : nullptr;
}

bool SiteEditTarget::ApplicationBusy() const { return app_ != nullptr && app_->IsBusy(); }
MathContext* SiteEditTarget::Context() { return app_ != nullptr ? app_->Context() : nullptr; }

namespace {

// The edit target of a site: the graph view itself when it is one (it
// implements what the dialogs need of its own record), else the adapter.
PlotEditTarget* TargetOf(PlotEditSite& site, std::unique_ptr<SiteEditTarget>* adapter, CZeltaApp* app) {
  // A view that implements PlotEditTarget is used directly. Otherwise the caller's unique_ptr owns
  // a new adapter, which lives until the Show function returns, through the whole modal run.
  if (auto* own = dynamic_cast<PlotEditTarget*>(&site)) return own;
  *adapter = std::make_unique<SiteEditTarget>(&site, app);
  return adapter->get();
}

}  // namespace

bool ShowPlotOptionsFor(PlotEditSite& site, const PlotOptionsCall& call, CZeltaApp* app) {
  std::unique_ptr<SiteEditTarget> adapter;
  PlotEditTarget* target = TargetOf(site, &adapter, app);
  // The status log comes from the application's services and is null without an application.
  OutputLog* status = app != nullptr ? app->Services().log : nullptr;
  return RunPlotOptions(target, call.page, call.curve, call.axis, site.DialogParent(), status);
}

bool ShowItemDialogFor(PlotEditSite& site, const PlotItemCall& call, CZeltaApp* app) {
  std::unique_ptr<SiteEditTarget> adapter;
  PlotEditTarget* target = TargetOf(site, &adapter, app);
  OutputLog* status = app != nullptr ? app->Services().log : nullptr;
  ItemDialogPlace place;
  place.view = ScreenRect{call.view_screen.left, call.view_screen.top, call.view_screen.right, call.view_screen.bottom};
  place.anchor = DcPoint{call.anchor_x, call.anchor_y};
  QWidget* parent = site.DialogParent();
  // An empty label falls back to "Text:".
  const std::wstring label = call.label.empty() ? std::wstring(L"Text:") : call.label;
  switch (call.kind) {
    case PlotItemDialogKind::NewText:
      // A new text always uses index -1 and is never read-only.
      return RunTextDialog(target, place, -1, false, parent, status, label);
    case PlotItemDialogKind::Text:
      return RunTextDialog(target, place, call.index, call.read_only, parent, status, label);
    case PlotItemDialogKind::Line:
      return RunLineDialog(target, place, call.index, parent, status);
    case PlotItemDialogKind::Rectangle:
      // Rectangles and ellipses share one dialog, with the flag choosing the ellipse.
      return RunShapeDialog(target, place, call.index, false, parent, status);
    case PlotItemDialogKind::Ellipse:
      return RunShapeDialog(target, place, call.index, true, parent, status);
  }
  // Reached only for a kind outside the enum, which reports no change.
  return false;
}

void RegisterGraphEditor(CZeltaApp* app) {
  PlotEditorHooks& hooks = GraphEditorHooks();
  // The options hook is always replaced. Both lambdas keep the app pointer, so the application
  // must outlive the hooks.
  hooks.show_options = [app](PlotEditSite& site, const PlotOptionsCall& call) {
    return ShowPlotOptionsFor(site, call, app);
  };
  // The graph views may have installed the item dialogs already.
  if (!hooks.show_item)
    hooks.show_item = [app](PlotEditSite& site, const PlotItemCall& call) { return ShowItemDialogFor(site, call, app); };
}

}  // namespace velamor
