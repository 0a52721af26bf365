// The graph editor in the running program: a graph view's edit site and
// the application object as the edit target of the dialogs and pages, and
// the registration that fills the graph view's editor hooks.
#pragma once

#include <memory>

#include "graph/plot_edit_target.h"
#include "graph/plot_editor_hooks.h"

namespace velamor {

class CZeltaApp;

// What a dialog needs of a graph, from the view's site and the application:
// the default graph and "plotdef.par", the prompt service, the calculator,
// the busy flags and the shared context.
class SiteEditTarget : public PlotEditTarget {
 public:
  SiteEditTarget(PlotEditSite* site, CZeltaApp* app);
  PlotRecord* Plot() override;
  bool HasDocument() const override;
  void SetModified() override;
  void Redraw() override;
  bool StoreAsDefaultGraph(PlotRecord* plot) override;
  Prompter* Questions() override;
  ReadoutCalculator* Calculator() override;
  int32_t* DocumentBusy() override;
  bool ApplicationBusy() const override;
  MathContext* Context() override;

 private:
  class AppCalculator;
  PlotEditSite* site_;
  CZeltaApp* app_;
  std::unique_ptr<ReadoutCalculator> calc_;
};

// Runs the sheet or an item dialog for a view (what the hooks call).
bool ShowPlotOptionsFor(PlotEditSite& site, const PlotOptionsCall& call, CZeltaApp* app);
bool ShowItemDialogFor(PlotEditSite& site, const PlotItemCall& call, CZeltaApp* app);

// Installs the graph editor in the graph views' hooks.
void RegisterGraphEditor(CZeltaApp* app);

}  // namespace velamor
