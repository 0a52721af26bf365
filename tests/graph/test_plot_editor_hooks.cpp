// The seam to the graph editor: empty hooks leave a graph untouched, and an
// installed hook gets the view's site and the call as the view made it.
#include "graph/plot_editor_hooks.h"

#include <gtest/gtest.h>

#include "support/plot_fixture.h"

namespace velamor {
namespace {

class CountingSite : public PlotEditSite {
 public:
  explicit CountingSite(PlotRecord* plot) : plot_(plot) {}
  PlotRecord* EditedPlot() override { return plot_; }
  Document* EditedDocument() override { return nullptr; }
  int GraphKind() const override { return 1; }
  void MarkModified() override { ++modified; }
  void Redraw() override { ++redraws; }
  QWidget* DialogParent() override { return nullptr; }
  int modified = 0;
  int redraws = 0;

 private:
  PlotRecord* plot_;
};

// Puts the program's hooks back whatever a test installed.
class HooksGuard {
 public:
  HooksGuard() : saved_(GraphEditorHooks()) {}
  ~HooksGuard() { GraphEditorHooks() = saved_; }

 private:
  PlotEditorHooks saved_;
};

TEST(PlotEditorHooks, EmptyUntilTheEditorInstallsThem) {
  HooksGuard guard;
  GraphEditorHooks() = PlotEditorHooks{};
  EXPECT_FALSE(GraphEditorHooks().show_options);
  EXPECT_FALSE(GraphEditorHooks().show_item);
}

TEST(PlotEditorHooks, AnInstalledHookEditsThroughTheSite) {
  HooksGuard guard;
  testing::PlotWithFonts plot;
  CountingSite site(plot.get());
  PlotItemCall seen;
  GraphEditorHooks().show_item = [&](PlotEditSite& s, const PlotItemCall& call) {
    seen = call;
    s.EditedPlot()->line[call.index].width = 3;
    s.MarkModified();
    s.Redraw();
    return true;
  };
  PlotItemCall call;
  call.kind = PlotItemDialogKind::Line;
  call.index = 2;
  EXPECT_TRUE(GraphEditorHooks().show_item(site, call));
  EXPECT_EQ(seen.kind, PlotItemDialogKind::Line);
  EXPECT_EQ(plot->line[2].width, 3);
  EXPECT_EQ(site.modified, 1);
  EXPECT_EQ(site.redraws, 1);
}

}  // namespace
}  // namespace velamor
